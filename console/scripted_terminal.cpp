/*
 * Plays a prepared list of steps to the program as its keyboard and keeps copies of the screens it
 * is given, for tests to examine. parse_keys turns the notation into steps, the add methods append
 * them to script_, and next_key takes them in order through next_. Screens pass through snap,
 * which also hands the bells counted since the last wait to the snapshot.
 */
#include "console/scripted_terminal.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "os/cp437.h"
#include "console/keys.h"
#include "console/terminal_decode.h"

uint16_t screen_snapshot::cell(int row, int column) const {
    // Zero outside the screen, so text() yields zero bytes there instead of running into the next
    // row; row_text cuts those off like blanks.
    if (row < 0 || row >= rows || column < 0 || column >= columns) return 0;
    return cells[size_t(row) * columns + column];
}

std::string screen_snapshot::text(int row, int column, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) out += char(char_at(row, column + i));
    return out;
}

std::string screen_snapshot::row_text(int row) const {
    std::string s = text(row, 0, columns);
    while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
    return s;
}

std::string screen_snapshot::dump() const {
    std::string out;
    for (int r = 0; r < rows; ++r) out += cp437_to_utf8(row_text(r)) + "\n";
    return out;
}

std::vector<script_step> parse_keys(std::string_view notation) {
    static const std::map<std::string, int, std::less<>> named = {
        {"Esc", scan::esc},     {"Enter", scan::enter}, {"Tab", scan::tab},     {"BS", scan::backspace},
        {"Ins", scan::ins},     {"Del", scan::del},     {"Home", scan::home},   {"End", scan::end},
        {"PgUp", scan::pgup},   {"PgDn", scan::pgdn},   {"Up", scan::up},       {"Down", scan::down},
        {"Left", scan::left},   {"Right", scan::right},
    };
    std::vector<script_step> out;
    // Decoded as the terminal decodes what it reads: an invalid byte is a character refused.
    std::vector<raw_input> typed;
    utf8_reader reader;
    for (char b : notation) reader.feed(uint8_t(b), typed);
    // The closing zero byte comes out as an input of its own, which pop_back then removes.
    reader.feed(0, typed);  // ends a character left unfinished
    typed.pop_back();
    // Lies above the highest Unicode code point, 0x10FFFF, so it cannot be mistaken for a typed
    // character.
    constexpr char32_t refused_mark = 0xFFFFFFFF;
    std::vector<char32_t> cps;
    for (const raw_input& in : typed) cps.push_back(in.kind == raw_input::invalid ? refused_mark : in.ch);
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        if (c == '{') {
            size_t close = i + 1;
            // Tested before names are read, as the name would otherwise come out as "{". For "{{}"
            // at position 0, `close` is 1 and `i` becomes 2, the closing brace; the loop then
            // steps past it.
            if (close < cps.size() && cps[close] == '{' && close + 1 < cps.size() && cps[close + 1] == '}') {
                out.push_back({*key_for_ascii('{'), false});
                i = close + 1;
                continue;
            }
            std::string name;
            while (close < cps.size() && cps[close] != '}') name += char(cps[close++]);
            if (close >= cps.size()) throw std::invalid_argument("unclosed { in key script");
            i = close;
            if (name == "HUP") {
                out.push_back({{}, true});
            } else if (name == "Space") {
                out.push_back({*key_for_ascii(' '), false});
            } else if (auto it = named.find(name); it != named.end()) {
                // These four keys carry a control character besides their scan code; the other
                // named keys have 0.
                uint8_t ch = name == "Esc" ? 27 : name == "Enter" ? 13 : name == "Tab" ? 9 : name == "BS" ? 8 : 0;
                out.push_back({{uint8_t(it->second), ch}, false});
            } else if (name.size() >= 2 && name[0] == 'F' && std::isdigit(uint8_t(name[1]))) {
                int n = std::stoi(name.substr(1));
                if (n < 1 || n > 10) throw std::invalid_argument("no key " + name);
                out.push_back({function_key(n), false});
            } else if (name.size() >= 4 && name.rfind("S-F", 0) == 0) {
                int n = std::stoi(name.substr(3));
                if (n < 1 || n > 10) throw std::invalid_argument("no key " + name);
                // S-F3 gives 84 + 3 - 1 = 86.
                out.push_back({{uint8_t(scan::shift_f1 + n - 1), 0}, false});
            } else if (name.size() == 3 && name.rfind("C-", 0) == 0 && std::isalpha(uint8_t(name[2]))) {
                // Either case gives the control character: C-c and C-C are both 'c' - 'a' + 1 = 3.
                out.push_back({*key_for_ascii(uint8_t(std::tolower(uint8_t(name[2])) - 'a' + 1)), false});
            } else {
                throw std::invalid_argument("no key named {" + name + "}");
            }
            continue;
        }
        if (c < 128) {
            auto k = key_for_ascii(uint8_t(c));
            if (!k) throw std::invalid_argument("no key types this character");
            out.push_back({*k, false});
        } else {
            // A key of its own, decoded as the terminal decodes a key pressed alone.
            int refused = 0;
            std::vector<key_event> keys;
            // Characters are decoded one at a time, so they stay separate keys; add_pasted decodes
            // its whole batch together. No key at all means a refused step, which rings the bell
            // when it is played.
            if (c != refused_mark) keys = decode_inputs({raw_input::chr(c)}, false, &refused);
            if (keys.empty()) out.push_back({{}, false, true});
            for (const key_event& k : keys) out.push_back({k, false});
        }
    }
    return out;
}

void scripted_terminal::add_keys(std::string_view notation) {
    // The whole notation is parsed before the first step is added, so a bad name throws and leaves
    // the script as it was.
    for (auto& step : parse_keys(notation)) script_.push_back(step);
}

void scripted_terminal::add_pasted(std::string_view text) {
    std::vector<raw_input> batch;
    utf8_reader reader;
    for (char b : text) reader.feed(uint8_t(b), batch);
    int refused = 0;
    for (key_event& k : decode_inputs(batch, false, &refused)) script_.push_back({std::move(k), false});
    // One refused step stands for the whole paste, however many characters were refused.
    if (refused) script_.push_back({{}, false, true});
}

screen_snapshot scripted_terminal::snap(const screen_image& screen) {
    screen_snapshot s;
    s.rows = screen.rows;
    s.columns = screen.columns;
    // Copied because the image points into the console's own cells, which change with the next
    // drawing.
    s.cells.assign(screen.cells, screen.cells + size_t(screen.rows) * screen.columns);
    s.cursor_row = screen.cursor_row;
    s.cursor_column = screen.cursor_column;
    s.cursor_visible = screen.cursor_visible;
    s.blink = screen.blink;
    s.monochrome = screen.monochrome;
    s.bells = bells_since_wait_;
    // Taking a snapshot uses up the count; refresh has to put it back.
    bells_since_wait_ = 0;
    return s;
}

key_event scripted_terminal::next_key(const screen_image& screen) {
    // Recorded before the script is looked at, so the wait at which the input ends or the terminal
    // hangs up is kept too.
    waits.push_back(snap(screen));
    if (keep_waits && waits.size() > keep_waits) waits.erase(waits.begin());
    if (next_ >= script_.size()) throw input_ended();
    for (;;) {
        // The step counts as read even when it throws, so a call after a hang-up goes on with the
        // step behind it.
        const script_step& step = script_[next_++];
        if (step.hangup) throw terminal_hangup();
        if (!step.refused) return step.key;
        // The bell rings within the same wait: no new screen is recorded, and the next wait's
        // snapshot counts it.
        bell();  // a character the terminal has no key for
        if (next_ >= script_.size()) throw input_ended();
    }
}

void scripted_terminal::refresh(const screen_image& screen) {
    const int bells = bells_since_wait_;  // they belong to the next wait
    progress.push_back(snap(screen));
    bells_since_wait_ = bells;
    // The limit set for waits holds for progress screens too, each list counted by itself; the
    // oldest goes first.
    if (keep_waits && progress.size() > keep_waits) progress.erase(progress.begin());
}

void scripted_terminal::show(const screen_image& screen) {
    final_screen = snap(screen);
    ended = true;
}

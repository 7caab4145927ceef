#include "console/terminal_decode.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "os/cp437.h"
#include "os/transliterate.h"

cell_look look_for_attribute(uint8_t attribute, bool monochrome, bool blink, int colours) {
    cell_look look;
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x0F;
    look.blink = blink && (attribute & 0x80);
    // Bit 7 is spent on blinking here, so the background keeps only colours 0-7.
    if (blink) bg &= 7;
    if (monochrome || colours < 8) {
        // As a monochrome display shows it: black on black is invisible, black on grey is
        // reverse video, blue on black is underlined; bit 3 is high intensity.
        look.fg = look.bg = -1;
        int fg3 = fg & 7, bg3 = bg & 7;
        // Only the low three bits of each colour count, so 0x08 is invisible too; the return
        // leaves bold unset, while blink may stay set.
        if (fg3 == 0 && bg3 == 0) {
            look.invisible = true;
            return look;
        }
        if (fg3 == 0 && bg3 == 7) look.reverse = true;
        else if (fg3 == 1 && bg3 == 0) look.underline = true;
        look.bold = fg & 8;
        return look;
    }
    if (colours >= 16) {
        look.fg = pc_to_ansi(fg);
        look.bg = pc_to_ansi(bg);
    } else {
        // With 8 colours the bright bit of the foreground becomes bold and that of the background
        // is lost: 0x1E gives fg 3, bold, on bg 4, where 16 colours give fg 11 on bg 4.
        look.fg = pc_to_ansi(fg & 7);
        look.bg = pc_to_ansi(bg & 7);
        look.bold = fg & 8;
    }
    return look;
}

std::optional<key_event> key_for_function_number(int n, bool xterm_layout) {
    auto f = [](int k) -> key_event {  // plain F1..F12
        // The codes of F11 and F12 do not follow that of F10, so they are counted from 133: F12 is
        // 134.
        return {uint8_t(k <= 10 ? scan::f1 + k - 1 : 133 + k - 11), 0};
    };
    if (n >= 1 && n <= 12) return f(n);
    if (!xterm_layout) return std::nullopt;
    // Splits the number into a key and a group of twelve: kf15 gives k 3 in group 1, Shift+F3;
    // kf59 gives k 11 in group 4, code 139. Zero and negative numbers land in group 0 or below and
    // give nothing.
    int k = (n - 1) % 12 + 1;
    int group = (n - 1) / 12;  // 1 Shift, 2 Ctrl, 3 Ctrl+Shift, 4 Alt
    switch (group) {
    case 1: return key_event{uint8_t(k <= 10 ? scan::shift_f1 + k - 1 : 135 + k - 11), 0};
    case 2: return key_event{uint8_t(k <= 10 ? scan::ctrl_f1 + k - 1 : 137 + k - 11), 0};
    case 4: return key_event{uint8_t(k <= 10 ? scan::alt_f1 + k - 1 : 139 + k - 11), 0};
    default: return std::nullopt;
    }
}

namespace {
struct special {
    uint8_t plain, ctrl, alt;
};
// Cursor and editing keys: plain scan code, and the codes with Ctrl and with Alt.
const std::map<std::string, special, std::less<>>& specials() {
    static const std::map<std::string, special, std::less<>> table = {
        {"UP", {72, 141, 152}},  {"DN", {80, 145, 160}},  {"LFT", {75, 115, 155}}, {"RIT", {77, 116, 157}},
        {"HOM", {71, 119, 151}}, {"END", {79, 117, 159}}, {"PRV", {73, 132, 153}}, {"NXT", {81, 118, 161}},
        {"IC", {82, 146, 162}},  {"DC", {83, 147, 163}},
    };
    return table;
}
// Every value here must also be a key of specials(): key_for_capability looks it up with at(),
// which throws when it is absent.
const std::map<std::string, std::string, std::less<>>& standard_names() {
    // Standard terminfo names of the plain keys, and the Shift forms of the standard set.
    static const std::map<std::string, std::string, std::less<>> table = {
        {"kcuu1", "UP"}, {"kcud1", "DN"}, {"kcub1", "LFT"}, {"kcuf1", "RIT"}, {"khome", "HOM"},
        {"kend", "END"}, {"kpp", "PRV"},  {"knp", "NXT"},   {"kich1", "IC"},  {"kdch1", "DC"},
        {"ka1", "HOM"},  {"ka3", "PRV"},  {"kc1", "END"},   {"kc3", "NXT"},
    };
    return table;
}
}  // namespace

std::optional<key_event> key_for_capability(std::string_view name) {
    if (name == "kbs") return key_event{scan::backspace, 8};
    if (name == "kent") return key_event{scan::enter, 13};
    if (name == "kcbt") return key_event{scan::tab, 0};  // Shift+Tab
    if (name == "kb2") return key_event{76, 0};          // keypad centre
    if (name == "kri") return key_event{scan::up, 0};    // Shift+Up in the standard set
    if (name == "kind") return key_event{scan::down, 0};
    if (auto it = standard_names().find(name); it != standard_names().end())
        return key_event{specials().at(it->second).plain, 0};
    // Extended names: k + key + modifier digit (none = Shift, 2 Shift, 3 Alt, 4 Shift+Alt,
    // 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt, 8 all three).
    if (name.size() < 3 || name[0] != 'k') return std::nullopt;
    std::string_view body = name.substr(1);
    int modifier = 2;
    if (body.back() >= '2' && body.back() <= '8') {
        modifier = body.back() - '0';
        body.remove_suffix(1);
    }
    auto it = specials().find(body);
    if (it == specials().end()) return std::nullopt;
    int bits = modifier - 1;  // 1 Shift, 2 Alt, 4 Ctrl
    // Ctrl is tested before Alt and so wins when both are held: kUP7 gives bits 6 and code 141,
    // not 152. Shift alone gives the plain code.
    if (bits & 4) return key_event{it->second.ctrl, 0};
    if (bits & 2) return key_event{it->second.alt, 0};
    return key_event{it->second.plain, 0};
}

std::optional<key_event> key_for_character(char32_t c) {
    if (c < 0x80) return key_for_ascii(uint8_t(c));
    auto code = unicode_to_cp437(c);
    if (!code) return std::nullopt;
    return key_event{0, *code};
}

// Each continuation byte adds six bits: E2 82 AC starts with value 2, becomes 0x82, then 0x20AC,
// and only then is put out.
void utf8_reader::feed(uint8_t b, std::vector<raw_input>& out) {
    if (needed_ > 0) {
        if (b >= low_ && b <= high_) {
            value_ = value_ << 6 | (b & 0x3F);
            low_ = 0x80;
            high_ = 0xBF;
            if (--needed_ == 0) out.push_back(raw_input::chr(value_));
            return;
        }
        // The character stops short: it is refused, and this byte starts afresh.
        needed_ = 0;
        out.push_back(raw_input::bad());
    }
    // A character cut short may have left a narrowed range, so it is reset before this byte is
    // read as a first byte. E2 41 gives one invalid input and then A.
    low_ = 0x80;
    high_ = 0xBF;
    if (b < 0x80) {
        out.push_back(raw_input::chr(b));
    } else if (b >= 0xC2 && b <= 0xDF) {
        value_ = b & 0x1F;
        needed_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        value_ = b & 0x0F;
        needed_ = 2;
        if (b == 0xE0) low_ = 0xA0;   // no overlong forms
        if (b == 0xED) high_ = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        value_ = b & 0x07;
        needed_ = 3;
        if (b == 0xF0) low_ = 0x90;
        if (b == 0xF4) high_ = 0x8F;  // nothing beyond U+10FFFF
    } else {
        out.push_back(raw_input::bad());  // a continuation byte alone, C0, C1, F5..FF
    }
}

std::optional<key_event> alt_key(const key_event& plain) {
    if (plain.ch >= '1' && plain.ch <= '9') return function_key(plain.ch - '0');
    if (plain.ch == '0') return function_key(10);
    if (plain.ch == 'i' || plain.ch == 'I') return key_event{scan::ins, 0};
    return std::nullopt;
}

namespace {
std::optional<key_event> plain_key(const raw_input& in, bool xterm_layout) {
    switch (in.kind) {
    case raw_input::character: return key_for_character(in.ch);
    case raw_input::function: return key_for_function_number(in.number, xterm_layout);
    case raw_input::capability: return key_for_capability(in.name);
    case raw_input::resize:
    case raw_input::invalid: break;
    }
    return std::nullopt;
}
bool is_char(const raw_input& in, char32_t c) { return in.kind == raw_input::character && in.ch == c; }
// A character that types text (not a control).
bool is_text(const raw_input& in) { return in.kind == raw_input::character && in.ch >= 0x20 && in.ch != 0x7F; }
}  // namespace

std::vector<key_event> decode_inputs(const std::vector<raw_input>& batch, bool xterm_layout, int* refused) {
    std::vector<key_event> keys;
    for (size_t i = 0; i < batch.size(); ++i) {
        const raw_input& in = batch[i];
        if (in.kind == raw_input::resize) continue;
        if (is_text(in) && in.ch != ' ') {
            // A word that arrived together (a paste, or one key): one holding letters that
            // code page 437 lacks is one key of text, spelt by the line that takes it.
            size_t end = i;
            std::vector<char32_t> word;
            bool lacking = false;
            while (end < batch.size() && is_text(batch[end]) && batch[end].ch != ' ') {
                word.push_back(batch[end].ch);
                lacking = lacking || !unicode_to_cp437(batch[end].ch);
                ++end;
            }
            if (lacking) {
                std::string utf8;
                for (char32_t c : word) utf8 += utf8_encode(c);
                const cp437_spelling spelled = spell_in_cp437(utf8);
                if (!spelled.dropped.empty()) {
                    // What has no spelling at all is refused here, once for the word.
                    if (refused) ++*refused;
                    utf8.clear();
                    for (char32_t c : word)
                        if (spelled.dropped.find(utf8_encode(c)) == std::string::npos) utf8 += utf8_encode(c);
                }
                if (!utf8.empty()) keys.push_back(key_event{0, 0, utf8});
                i = end - 1;
                continue;
            }
        }
        if (in.kind == raw_input::invalid) {
            if (refused) ++*refused;
            continue;
        }
        if (is_text(in)) {
            keys.push_back(*key_for_character(in.ch));
            continue;
        }
        if (is_char(in, 0x1B) && i + 1 < batch.size() && batch[i + 1].kind != raw_input::resize &&
            !is_char(batch[i + 1], 0x1B)) {
            const raw_input& next = batch[i + 1];
            if (is_char(next, '[') || is_char(next, 'O')) {
                // An escape sequence nobody knows: skip its parameters up to the final byte.
                size_t j = i + 2;
                if (is_char(next, '['))
                    while (j < batch.size() && batch[j].kind == raw_input::character && batch[j].ch >= 0x20 &&
                           batch[j].ch <= 0x3F)
                        ++j;
                i = j < batch.size() ? j : batch.size() - 1;
                continue;
            }
            if (auto plain = plain_key(next, xterm_layout)) {
                if (auto k = alt_key(*plain)) {
                    keys.push_back(*k);
                    ++i;
                    continue;
                }
            }
            // Esc, then the next input as a key of its own.
        }
        if (auto k = plain_key(in, xterm_layout)) keys.push_back(*k);
    }
    return keys;
}

int escape_delay_ms(const char* escdelay) {
    if (escdelay && *escdelay) {
        char* end = nullptr;
        long v = std::strtol(escdelay, &end, 10);
        // The whole string must be a number in range: 100ms and 10001 both give 25, while 0 is
        // accepted. A number too large for a long comes back as the largest one and fails the
        // range test.
        if (end && *end == 0 && v >= 0 && v <= 10000) return int(v);
    }
    return 25;
}

std::string size_notice(int need_rows, int need_columns, int width) {
    std::string text = "Please enlarge the terminal to " + std::to_string(need_columns) + "x" +
                       std::to_string(need_rows);
    // For 25 rows and 80 columns the full notice has 36 characters; a narrower width gets 80x25,
    // and width 3 gets 80x.
    if (int(text.size()) > width) text = std::to_string(need_columns) + "x" + std::to_string(need_rows);
    // A negative width would become a huge size in the cast, so the text then stays uncut.
    if (width >= 0 && int(text.size()) > width) text.resize(size_t(width));
    return text;
}

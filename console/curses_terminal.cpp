// The only file that talks to ncurses. It shows the text screen the console keeps, sends
// only what changed since the last wait, and turns what the terminal sends into PC keys.
#include "console/curses_terminal.h"

#include <algorithm>
#include <optional>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cwchar>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these names are the program's own here.
#undef lines
#undef columns
#undef bell
#undef cursor_visible
#undef newline

#include "os/cp437.h"
#include "os/failure.h"
#include "console/terminal_decode.h"

namespace {

// Set by SIGHUP, SIGTERM, SIGQUIT and SIGINT; the next wait for a key ends the program's input.
volatile sig_atomic_t hangup_signalled = 0;
extern "C" void on_hangup_signal(int) { hangup_signalled = 1; }

// ncurses key codes of the standard set, by their terminfo names.
const char* capability_of(int code) {
    switch (code) {
    case KEY_UP: return "kcuu1";
    case KEY_DOWN: return "kcud1";
    case KEY_LEFT: return "kcub1";
    case KEY_RIGHT: return "kcuf1";
    case KEY_HOME: return "khome";
    case KEY_END: return "kend";
    case KEY_PPAGE: return "kpp";
    case KEY_NPAGE: return "knp";
    case KEY_IC: return "kich1";
    case KEY_DC: return "kdch1";
    case KEY_BACKSPACE: return "kbs";
    case KEY_ENTER: return "kent";
    case KEY_BTAB: return "kcbt";
    case KEY_A1: return "ka1";
    case KEY_A3: return "ka3";
    case KEY_B2: return "kb2";
    case KEY_C1: return "kc1";
    case KEY_C3: return "kc3";
    case KEY_SR: return "kri";
    case KEY_SF: return "kind";
    case KEY_SLEFT: return "kLFT";
    case KEY_SRIGHT: return "kRIT";
    case KEY_SHOME: return "kHOM";
    case KEY_SEND: return "kEND";
    case KEY_SPREVIOUS: return "kPRV";
    case KEY_SNEXT: return "kNXT";
    case KEY_SIC: return "kIC";
    case KEY_SDC: return "kDC";
    default: return nullptr;
    }
}

// Sequences that terminals send for the editing and function keys even where their terminfo
// entry names others (tmux sends ESC [ 1 ~ for Home, the Linux console ESC [ [ A for F1, ...).
// Each is added only when the entry does not use it already.
void add_common_key_sequences() {
    static const struct {
        const char* seq;
        int code;
    } common[] = {
        {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},
        {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},    {"\033OF", KEY_END},
        {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
        {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
        {"\033OP", KEY_F(1)},  {"\033OQ", KEY_F(2)},  {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
        {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
        {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},
        {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)},
        {"\033[[C", KEY_F(3)}, {"\033[[D", KEY_F(4)}, {"\033[[E", KEY_F(5)},  {"\033[Z", KEY_BTAB},
    };
    for (const auto& k : common)
        if (key_defined(k.seq) == 0) define_key(k.seq, k.code);
}

// xterm's Shift (kf13-24), Ctrl (kf25-36), Ctrl+Shift (kf37-48) and Alt (kf49-60) F1-F12.
void add_modified_function_keys() {
    static const char* const final_part[12] = {"P", "Q", "R", "S", "15", "17", "18", "19", "20", "21", "23", "24"};
    static const int modifiers[4] = {2, 5, 6, 3};
    for (int group = 0; group < 4; ++group)
        for (int k = 0; k < 12; ++k) {
            std::string seq = k < 4 ? "\033[1;" + std::to_string(modifiers[group]) + final_part[k]
                                    : "\033[" + std::string(final_part[k]) + ";" + std::to_string(modifiers[group]) + "~";
            if (key_defined(seq.c_str()) == 0) define_key(seq.c_str(), KEY_F(13 + group * 12 + k));
        }
}

bool capability_present(const char* name) {
    char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<char*>(-1) && *s;
}

// What the terminal type and the terminal say, read without starting anything on it.
struct terminal_facts {
    int lines = 25, columns = 80;
    int colours = 0;  // colours the full screen can show (0: none)
};

bool capability_present(const char* name);

// Why ncurses could not start, as far as the system tells: its last error is often that of
// a terminal description it did not find on the way, so a descriptor or memory that has run
// out is looked for first.
std::string why_no_screen(int last_error) {
    const int fd = ::dup(STDIN_FILENO);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) return system_reason(errno);
    if (fd >= 0) ::close(fd);
    if (last_error == ENOMEM) return system_reason(last_error);
    return "ncurses cannot start on it";
}

// Checks that the terminal type can be used (it must place the cursor) and reads its size
// and colours; nothing is sent to the terminal and its modes stay as they are.
std::optional<terminal_facts> probe_terminal(const char* type, int fd, std::string& error) {
    int err = 0;
    if (!type || !*type) {
        error = "TERM is not set";
        return std::nullopt;
    }
    errno = 0;
    if (setupterm(type, fd, &err) != OK) {
        const int why = errno;
        // The description could not be read for want of a descriptor or of memory: that is
        // no fault of TERM.
        if (why == EMFILE || why == ENFILE || why == ENOMEM)
            error = std::string("cannot read the terminal type \"") + type + "\": " + system_reason(why);
        else
            error = std::string("cannot use the terminal type \"") + type + "\" (check TERM)";
        return std::nullopt;
    }
    terminal_facts facts;
    bool cup = capability_present("cup");
    int lines = tigetnum("lines"), columns = tigetnum("cols");
    if (lines > 0) facts.lines = lines;
    if (columns > 0) facts.columns = columns;
    // As ncurses will find them: colours need a way to set them and pairs enough for
    // every combination of two different colours.
    int colours = tigetnum("colors"), pairs = tigetnum("pairs");
    bool settable = (capability_present("setaf") && capability_present("setab")) ||
                    (capability_present("setf") && capability_present("setb")) || capability_present("scp");
    if (settable && colours >= 8) {
        int n = colours >= 16 && pairs >= 16 * 15 + 1 ? 16 : 8;
        if (pairs >= n * (n - 1) + 1) facts.colours = n;
    }
    del_curterm(cur_term);
    if (!cup) {
        error = std::string("the terminal type \"") + type + "\" cannot place the cursor (check TERM)";
        return std::nullopt;
    }
    return facts;
}

// How each attribute byte is drawn: ncurses attributes and colour pair.
struct drawn_look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool blank = false;  // the character does not show (invisible, or colour on the same colour)
};

class curses_terminal final : public terminal {
public:
    // `facts`: the terminal at start; `forced_*` (when not 0) the size ncurses is to take
    // whatever the terminal says (measurements on files).
    curses_terminal(std::string type, std::FILE* in, std::FILE* out, bool own_signals, bool colour_wanted,
                    const terminal_facts& facts, int forced_rows, int forced_columns, int escape_delay)
        : type_(std::move(type)), in_(in), out_(out), in_fd_(fileno(in)), own_signals_(own_signals),
          colour_wanted_(colour_wanted), promised_colours_(facts.colours), forced_rows_(forced_rows),
          forced_columns_(forced_columns), escape_delay_(escape_delay) {
        int rows = forced_rows > 0 ? forced_rows : facts.lines;
        int columns = forced_columns > 0 ? forced_columns : facts.columns;
        // The program is offered a PC screen of at most 132 x 67: a larger window shows it
        // in its top-left part.
        rows_ = std::clamp(rows, 1, max_rows);
        columns_ = std::clamp(columns, 1, max_columns);
        utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    }

    ~curses_terminal() override {
        if (started_) {
            set_term(screen_);
            if (!gone_) leave_last_screen();
            else endwin();
            delscreen(screen_);
        } else {
            leave_plain_lines();
            // The shell's prompt comes on a line of its own, after the unfinished question.
            if (plain_line_open_) write_plain("\n");
        }
        if (own_signals_) {
            sigaction(SIGHUP, &old_hup_, nullptr);
            sigaction(SIGTERM, &old_term_, nullptr);
            sigaction(SIGINT, &old_int_, nullptr);
            sigaction(SIGQUIT, &old_quit_, nullptr);
        }
    }

    void keep_signals(const struct sigaction& hup, const struct sigaction& term, const struct sigaction& intr,
                      const struct sigaction& quit) {
        old_hup_ = hup;
        old_term_ = term;
        old_int_ = intr;
        old_quit_ = quit;
    }

    int rows() const override { return rows_; }
    int columns() const override { return columns_; }
    // Before the full screen starts: what the terminal type promises.
    bool has_colour() const override { return started_ ? colours_ >= 8 : promised_colours_ >= 8; }

    key_event next_key(const screen_image& screen) override {
        if (!enter(screen)) return next_plain_key();
        for (;;) {
            while (!pending_.empty()) {
                key_event k = pending_.front();
                pending_.pop_front();
                // Under the notice the screen cannot be seen: keys are dropped, so that
                // nothing happens that the user does not see, except the way out.
                if (notice_shown_ && (screen.way_out == 0 || k.scan != screen.way_out)) continue;
                return k;
            }
            draw(screen, false);
            std::vector<raw_input> batch;
            wait_for_input(batch);
            bool resized = false;
            for (const raw_input& in : batch)
                if (in.kind == raw_input::resize) resized = true;
            if (resized) {
                redraw_all();
                draw(screen, false);  // the keys that came with it meet the screen as it is now
            }
            int refused = 0;
            std::vector<key_event> keys = decode_inputs(batch, xterm_layout_, &refused);
            if (refused) beep();  // a character the code page has no spelling for
            for (const key_event& k : keys) {
                if (k.ch == 26 && k.scan == 44) {  // Ctrl-Z: suspend, as the shell would
                    suspend();
                    continue;
                }
                pending_.push_back(k);
            }
        }
    }

    void show(const screen_image& screen) override {
        if (!enter(screen)) return;
        draw(screen, true);
    }

    void refresh(const screen_image& screen) override {
        if (!enter(screen)) return;
        draw(screen, false);
    }

    void bell() override {
        if (!started_) {
            write_plain("\a");
            return;
        }
        set_term(screen_);
        beep();
    }

    bool hangup_pending() const override { return hangup_signalled != 0; }

private:
    static constexpr int max_rows = 67, max_columns = 132;

    // Shows the plain lines the image brings; starts the full screen when the image asks
    // for it. False while the terminal still shows plain lines.
    bool enter(const screen_image& img) {
        if (!started_) {
            if (!img.plain_output.empty()) write_plain(img.plain_output);
            if (!img.full_screen) return false;
            start_full_screen();
        }
        set_term(screen_);
        return true;
    }

    void start_full_screen() {
        leave_plain_lines();
        errno = 0;
        screen_ = newterm(type_.c_str(), out_, in_);
        if (!screen_) {
            // ncurses could not start on the terminal (it reads the terminal type again,
            // and needs a file descriptor and memory for that): the program cannot go on.
            throw terminal_unusable("cannot set up the terminal: " + why_no_screen(errno));
        }
        started_ = true;
        set_term(screen_);
        set_escdelay(escape_delay_);
        if (forced_rows_ > 0) resizeterm(forced_rows_, forced_columns_);
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        // No meta(): on xterm it would switch Alt to sending 8-bit characters, and Alt is
        // to arrive as Esc and the key (the tty's 8-bit setting already passes UTF-8).
        add_common_key_sequences();
        scrollok(stdscr, FALSE);
        idlok(stdscr, FALSE);
        leaveok(stdscr, FALSE);
        // Function keys with Shift, Ctrl and Alt: as the terminfo entry numbers them when it
        // has xterm's layout; an entry without any (screen, for instance) gets xterm's sequences,
        // which is what terminals of today send.
        xterm_layout_ = capability_present("kf49") || !capability_present("kf13");
        if (!capability_present("kf13")) add_modified_function_keys();
        keep_main_screen();
        int colours = tigetnum("colors");
        if (has_colors() && colours >= 8) colours_ = colours >= 16 ? 16 : 8;
        if (colours_ && colour_wanted_) start_colours();
        const char* sgr = tigetstr("sgr");
        protect_is_silent_ = !capability_present("prot") &&
                             !(sgr && sgr != reinterpret_cast<char*>(-1) && std::strstr(sgr, "%p8"));
        build_glyphs();
    }

    // ---- Plain lines, before the full screen starts ----

    // Console output as the shell's lines show it: code page 437 text at the terminal's
    // cursor, line breaks as CR LF, a backspace as a backspace.
    void write_plain(std::string_view text) {
        std::string out;
        for (char ch : text) {
            uint8_t c = uint8_t(ch);
            if (c == '\n') out += "\r\n";
            else if (c == '\r' || c == '\b' || c == '\a') out += char(c);
            else if (utf8_) out += utf8_encode(cp437_to_unicode(c));
            else out += c >= 0x20 && c < 0x7F ? char(c) : '?';
        }
        std::fputs(out.c_str(), out_);
        std::fflush(out_);
        if (!text.empty() && text.back() != '\a') plain_line_open_ = text.back() != '\n';
    }

    // Keys for a typed line: the terminal reads byte by byte without echo (the console
    // echoes), as it does under ncurses.
    void enter_plain_keys() {
        if (plain_raw_ || !isatty(in_fd_)) return;
        if (tcgetattr(in_fd_, &plain_saved_) != 0) return;
        struct termios t = plain_saved_;
        t.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
        t.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(in_fd_, TCSADRAIN, &t) == 0) plain_raw_ = true;
    }

    void leave_plain_lines() {
        if (!plain_raw_) return;
        tcsetattr(in_fd_, TCSADRAIN, &plain_saved_);
        plain_raw_ = false;
    }

    key_event next_plain_key() {
        for (;;) {
            if (!pending_.empty()) {
                key_event k = pending_.front();
                pending_.pop_front();
                return k;
            }
            enter_plain_keys();
            std::vector<raw_input> batch;
            wait_for_plain_input(batch);
            int refused = 0;
            std::vector<key_event> keys = decode_inputs(batch, false, &refused);
            if (refused) write_plain("\a");
            for (const key_event& k : keys) {
                if (k.ch == 26 && k.scan == 44) {  // Ctrl-Z
                    leave_plain_lines();
                    stop_job();
                    continue;
                }
                pending_.push_back(k);
            }
        }
    }

    // Waits up to a second for the terminal's input: its poll events, 0 when none came (or
    // a signal broke the wait). A hang-up, signalled or met by the poll, ends the waiting.
    short poll_input() {
        if (hangup_signalled) throw terminal_hangup();
        pollfd p{in_fd_, POLLIN, 0};
        int n = poll(&p, 1, 1000);
        if (n < 0 && errno != EINTR) {
            gone_ = true;
            throw terminal_hangup();
        }
        return n > 0 ? p.revents : 0;
    }

    void wait_for_plain_input(std::vector<raw_input>& batch) {
        for (;;) {
            if (!poll_input()) continue;
            unsigned char buffer[256];
            ssize_t got = read(in_fd_, buffer, sizeof buffer);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                gone_ = true;  // end of file, hang-up
                throw terminal_hangup();
            }
            for (ssize_t i = 0; i < got; ++i) {
                if (utf8_) {
                    utf8_in_.feed(buffer[i], batch);
                } else {
                    wint_t wc = btowc(buffer[i]);
                    batch.push_back(wc == WEOF ? raw_input::bad() : raw_input::chr(char32_t(wc)));
                }
            }
            if (!batch.empty()) return;
        }
    }

    static void stop_job() {
        struct sigaction dfl{}, old{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGTSTP, &dfl, &old);
        kill(0, SIGTSTP);
        sigaction(SIGTSTP, &old, nullptr);
    }

    // ncurses switches to the terminal's alternate screen, whose contents vanish when the
    // program ends. Let it make the switch it has queued, switch straight back and drop the
    // two strings, so the program draws on the terminal's own screen and its last screen
    // stays there when it ends.
    void keep_main_screen() {
        char* enter = tigetstr("smcup");
        char* leave = tigetstr("rmcup");
        if (!enter || enter == reinterpret_cast<char*>(-1) || !*enter) return;
        wnoutrefresh(stdscr);
        doupdate();
        if (leave && leave != reinterpret_cast<char*>(-1) && *leave) {
            std::fputs(leave, out_);
            std::fflush(out_);
        }
        for (char* s : {enter, leave})
            if (s && s != reinterpret_cast<char*>(-1)) *s = 0;
        clearok(curscr, TRUE);
    }

    void start_colours() {
        if (start_color() == ERR) {
            colours_ = 0;
            return;
        }
        if (colours_ == 16 && COLOR_PAIRS < 16 * 15 + 1) colours_ = 8;  // too few pairs for 16 colours
        int n = colours_;
        if (COLOR_PAIRS < n * (n - 1) + 1) {
            colours_ = 0;
            return;
        }
        // The terminal's own colours are never used for the screen: every cell names its
        // colour pair, and pair 0 is left to the terminal, except where the pairs just suffice
        // for every combination (64 on 8 colours): there pair 0 is black on black.
        colours_on_colour_ = COLOR_PAIRS >= n * n;
        first_pair_ = COLOR_PAIRS > n * n ? 1 : 0;
        if (first_pair_ == 0) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        else use_default_colors();
        colours_ready_ = true;
        for (int bg = 0; bg < n; ++bg)
            for (int fg = 0; fg < n; ++fg) {
                int p = pair_number(fg, bg);
                if (p > 0 && p < COLOR_PAIRS) init_pair(short(p), short(fg), short(bg));
            }
    }

    // The pair of foreground and background ANSI colours. With pairs enough every
    // combination has one; with fewer, the combinations of a colour on itself are drawn
    // as blanks on that background and need no pair of their own.
    int pair_number(int fg, int bg) const {
        int n = colours_;
        if (colours_on_colour_) return first_pair_ + fg + n * bg;
        if (fg == bg) return -1;
        int index = bg * (n - 1) + (fg < bg ? fg : fg - 1);
        return 1 + index;
    }

    drawn_look look_for(uint8_t attribute, bool monochrome, bool blink) const {
        cell_look l = look_for_attribute(attribute, monochrome || !colours_ready_, blink, colours_);
        drawn_look d;
        if (l.bold) d.attrs |= A_BOLD;
        if (l.underline) d.attrs |= A_UNDERLINE;
        if (l.reverse) d.attrs |= A_REVERSE;
        if (l.blink) d.attrs |= A_BLINK;
        d.blank = l.invisible;
        // A_PROTECT shows nothing on terminals without a protected mode, but keeps ncurses
        // from erasing blanks with the current background instead of sending them: a
        // terminal keeps no foreground for erased cells, and every cell is to show both
        // its colours.
        if (colours_ready_ && protect_is_silent_) d.attrs |= A_PROTECT;
        if (l.fg < 0 && colours_ready_ && first_pair_ == 0) {
            d.pair = short(pair_number(7, 0));  // pair 0 is black on black: grey on black
        } else if (l.fg >= 0) {
            int p = pair_number(l.fg, l.bg);
            if (p < 0) {
                // A colour on itself: a blank on that background (any other foreground).
                d.blank = true;
                p = pair_number(l.bg == 0 ? 7 : 0, l.bg);
                d.attrs &= ~attr_t(A_BOLD | A_UNDERLINE);
            }
            d.pair = short(p);
        }
        return d;
    }

    void rebuild_looks(bool monochrome, bool blink) {
        for (int a = 0; a < 256; ++a) looks_[a] = look_for(uint8_t(a), monochrome, blink);
        looks_mono_ = monochrome;
        looks_blink_ = blink;
        looks_ready_ = true;
    }

    // The character shown for each code page 437 code: its glyph in a UTF-8 locale;
    // otherwise ASCII as it is, the line-drawing set where ncurses has it, "?" for the rest.
    void build_glyphs() {
        for (int c = 0; c < 256; ++c) {
            glyph_[c] = {wchar_t(cp437_to_unicode(uint8_t(c))), A_NORMAL};
            if (utf8_) continue;
            char32_t u = cp437_to_unicode(uint8_t(c));
            if (u >= 0x20 && u < 0x7F) glyph_[c] = {wchar_t(u), A_NORMAL};
            else if (u == 0xA0) glyph_[c] = {L' ', A_NORMAL};
            else glyph_[c] = {L'?', A_NORMAL};
        }
        if (utf8_) return;
        struct alt {
            int code;
            const cchar_t* wacs;
        } alts[] = {
            {179, WACS_VLINE},    {186, WACS_VLINE},    {196, WACS_HLINE},    {205, WACS_HLINE},
            {218, WACS_ULCORNER}, {201, WACS_ULCORNER}, {213, WACS_ULCORNER}, {214, WACS_ULCORNER},
            {191, WACS_URCORNER}, {187, WACS_URCORNER}, {184, WACS_URCORNER}, {183, WACS_URCORNER},
            {192, WACS_LLCORNER}, {200, WACS_LLCORNER}, {212, WACS_LLCORNER}, {211, WACS_LLCORNER},
            {217, WACS_LRCORNER}, {188, WACS_LRCORNER}, {190, WACS_LRCORNER}, {189, WACS_LRCORNER},
            {195, WACS_LTEE},     {204, WACS_LTEE},     {198, WACS_LTEE},     {199, WACS_LTEE},
            {180, WACS_RTEE},     {185, WACS_RTEE},     {181, WACS_RTEE},     {182, WACS_RTEE},
            {194, WACS_TTEE},     {203, WACS_TTEE},     {209, WACS_TTEE},     {210, WACS_TTEE},
            {193, WACS_BTEE},     {202, WACS_BTEE},     {207, WACS_BTEE},     {208, WACS_BTEE},
            {197, WACS_PLUS},     {206, WACS_PLUS},     {215, WACS_PLUS},     {216, WACS_PLUS},
            {176, WACS_BOARD},    {177, WACS_CKBOARD},  {178, WACS_CKBOARD},  {219, WACS_BLOCK},
            {16, WACS_RARROW},    {17, WACS_LARROW},    {24, WACS_UARROW},    {25, WACS_DARROW},
            {30, WACS_UARROW},    {31, WACS_DARROW},    {26, WACS_RARROW},    {27, WACS_LARROW},
            {4, WACS_DIAMOND},    {248, WACS_DEGREE},   {241, WACS_PLMINUS},  {249, WACS_BULLET},
            {250, WACS_BULLET},   {7, WACS_BULLET},     {227, WACS_PI},       {243, WACS_LEQUAL},
            {242, WACS_GEQUAL},   {156, WACS_STERLING}, {254, WACS_BLOCK},
        };
        for (const alt& a : alts) {
            wchar_t wch[CCHARW_MAX + 1] = {};
            attr_t attrs = 0;
            short pair = 0;
            if (getcchar(a.wacs, wch, &attrs, &pair, nullptr) == OK && wch[0])
                glyph_[a.code] = {wch[0], attr_t(attrs & A_ALTCHARSET)};
        }
    }

    void put_cell(int row, int column, uint16_t cell) {
        uint8_t ch = cell_char(cell);
        const drawn_look& look = looks_[cell_attr(cell)];
        wchar_t wch[2] = {look.blank ? L' ' : glyph_[ch].ch, 0};
        attr_t attrs = look.attrs | (look.blank ? 0 : glyph_[ch].extra);
        cchar_t cc;
        setcchar(&cc, wch, attrs, look.pair, nullptr);
        mvwadd_wch(stdscr, row, column, &cc);
    }

    void set_cursor_visible(bool visible) {
        if (visible == cursor_on_) return;
        curs_set(visible ? 1 : 0);
        cursor_on_ = visible;
    }

    void redraw_all() {
        full_ = true;
        clearok(curscr, TRUE);
    }

    // Puts the screen on the terminal: only the cells that differ from the last drawing,
    // and ncurses sends only what differs from what the terminal shows.
    void draw(const screen_image& img, bool cut_if_small) {
        if (!looks_ready_ || img.monochrome != looks_mono_ || img.blink != looks_blink_) {
            rebuild_looks(img.monochrome, img.blink);
            full_ = true;
        }
        if (!cut_if_small && (LINES < img.rows || COLS < img.columns)) {
            show_size_notice(img);
            return;
        }
        if (notice_shown_ || img.rows != last_rows_ || img.columns != last_columns_) full_ = true;
        notice_shown_ = false;
        size_t count = size_t(img.rows) * size_t(img.columns);
        if (full_) {
            // A plain background: characters of pair 0 keep it (ncurses gives a character of
            // pair 0 the background's pair), and no cell of the screen equals it.
            cchar_t background;
            wchar_t sp[2] = {L' ', 0};
            setcchar(&background, sp, A_NORMAL, 0, nullptr);
            wbkgrndset(stdscr, &background);
            werase(stdscr);
            last_.assign(img.cells, img.cells + count);
        }
        int shown_rows = std::min(img.rows, LINES), shown_columns = std::min(img.columns, COLS);
        for (int r = 0; r < shown_rows; ++r) {
            const uint16_t* row = img.cells + size_t(r) * img.columns;
            uint16_t* before = last_.data() + size_t(r) * img.columns;
            for (int c = 0; c < shown_columns; ++c) {
                if (!full_ && before[c] == row[c]) continue;
                put_cell(r, c, row[c]);
                before[c] = row[c];
            }
        }
        last_rows_ = img.rows;
        last_columns_ = img.columns;
        last_cursor_row_ = img.cursor_row;
        last_cursor_column_ = img.cursor_column;
        full_ = false;
        bool on_screen = img.cursor_row >= 0 && img.cursor_row < shown_rows && img.cursor_column >= 0 &&
                         img.cursor_column < shown_columns;
        set_cursor_visible(img.cursor_visible && on_screen);
        if (on_screen) wmove(stdscr, img.cursor_row, img.cursor_column);
        wrefresh(stdscr);
    }

    void show_size_notice(const screen_image& img) {
        if (notice_shown_ && notice_lines_ == LINES && notice_columns_ == COLS) return;
        cchar_t background;
        wchar_t sp[2] = {L' ', 0};
        setcchar(&background, sp, looks_[0x07].attrs, looks_[0x07].pair, nullptr);
        wbkgrndset(stdscr, &background);
        werase(stdscr);
        std::string text = size_notice(img.rows, img.columns, COLS);
        int row = LINES / 2, column = (COLS - int(text.size())) / 2;
        mvwaddnstr(stdscr, row, column < 0 ? 0 : column, text.c_str(), int(text.size()));
        set_cursor_visible(false);
        wrefresh(stdscr);
        notice_shown_ = true;
        notice_lines_ = LINES;
        notice_columns_ = COLS;
        full_ = true;
    }

    // Reads what the terminal has sent; waits for it when nothing is there yet.
    void wait_for_input(std::vector<raw_input>& batch) {
        int empty_reads = 0;
        for (;;) {
            if (hangup_signalled) throw terminal_hangup();
            read_available(batch);
            if (!batch.empty()) return;
            const short events = poll_input();
            if (!events) continue;
            read_available(batch);
            if (!batch.empty()) return;
            // Readable but nothing to read: the terminal is gone (end of file, hang-up).
            if ((events & (POLLHUP | POLLERR | POLLNVAL)) || ++empty_reads >= 3) {
                gone_ = true;
                throw terminal_hangup();
            }
        }
    }

    // Bytes are read one by one and decoded here, so that a byte that is not valid UTF-8
    // is refused alone and the rest of what came with it still counts.
    void read_available(std::vector<raw_input>& batch) {
        nodelay(stdscr, TRUE);
        for (;;) {
            int code = wgetch(stdscr);
            if (code == ERR) break;
            if (code >= 0 && code <= 0xFF) {
                if (utf8_) {
                    utf8_in_.feed(uint8_t(code), batch);
                } else {
                    wint_t wc = btowc(code);
                    batch.push_back(wc == WEOF ? raw_input::bad() : raw_input::chr(char32_t(wc)));
                }
                continue;
            }
            if (code == KEY_RESIZE) {
                batch.push_back({raw_input::resize, 0, 0, {}});
            } else if (code > KEY_F0 && code <= KEY_F0 + 63) {
                batch.push_back(raw_input::fkey(code - KEY_F0));
            } else if (const char* cap = capability_of(code)) {
                batch.push_back(raw_input::cap(cap));
            } else if (const char* name = keyname(code); name && name[0] == 'k') {
                batch.push_back(raw_input::cap(name));  // an extended key such as kUP5
            }
        }
    }

    // Ctrl-Z: give the terminal back and stop the job; on resume draw everything again.
    void suspend() {
        endwin();
        stop_job();
        redraw_all();
    }

    // The program ended: its last screen stays, and the shell's prompt comes below it, as
    // the DOS command interpreter puts it: on the line after the program's cursor (a line
    // break where the cursor is), or below the last line written when the cursor is parked.
    void leave_last_screen() {
        int rows = std::min(last_rows_, LINES);
        int row = last_cursor_row_, column = last_cursor_column_;
        bool newline = true;
        if (row < 0 || row >= rows || column < 0 || column >= std::min(last_columns_, COLS)) {
            newline = false;
            int last_written = -1;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < last_columns_; ++c) {
                    uint8_t ch = cell_char(last_[size_t(r) * last_columns_ + c]);
                    if (ch != 0 && ch != ' ' && ch != 255) last_written = r;
                }
            row = last_written + 1;
            column = 0;
            if (row >= LINES) {
                row = LINES - 1;
                newline = true;
            }
        }
        endwin();
        auto put = [this](const char* name) {
            const char* s = tigetstr(name);
            if (s && s != reinterpret_cast<const char*>(-1)) std::fputs(s, out_);
        };
        const char* cup = tigetstr("cup");
        if (cup && cup != reinterpret_cast<const char*>(-1)) {
            if (const char* s = tiparm(cup, row, column)) std::fputs(s, out_);
        }
        // What follows is the shell's: the terminal's own colours and attributes, and the
        // rows below the program's last line cleared in them (a line scrolled in by the
        // line break takes them too).
        put("sgr0");
        put("op");
        if (newline) std::fputs("\r\n", out_);
        put("ed");
        std::fflush(out_);
    }

    struct glyph {
        wchar_t ch;
        attr_t extra;
    };

    std::string type_;
    std::FILE* in_;
    std::FILE* out_;
    int in_fd_;
    bool own_signals_;
    bool colour_wanted_;
    int promised_colours_;
    int forced_rows_, forced_columns_;
    int escape_delay_;
    SCREEN* screen_ = nullptr;
    bool started_ = false;  // the full screen has begun (until then, plain lines)
    bool plain_raw_ = false;
    bool plain_line_open_ = false;  // plain output written since the last line break
    struct termios plain_saved_ {};
    struct sigaction old_hup_ {}, old_term_ {}, old_int_ {}, old_quit_ {};
    int rows_ = 25, columns_ = 80;
    bool utf8_ = true;
    bool xterm_layout_ = false;
    int colours_ = 0;             // 16, 8, or 0 (monochrome terminal)
    bool colours_ready_ = false;  // colour pairs are set up
    bool colours_on_colour_ = true;
    bool protect_is_silent_ = false;  // the terminal has no protected mode to switch on
    int first_pair_ = 1;          // the pair of black on black when every combination has one
    std::array<drawn_look, 256> looks_{};
    bool looks_ready_ = false, looks_mono_ = false, looks_blink_ = false;
    std::array<glyph, 256> glyph_{};
    std::vector<uint16_t> last_;
    int last_rows_ = 0, last_columns_ = 0;
    int last_cursor_row_ = 0, last_cursor_column_ = 0;
    bool full_ = true;
    bool cursor_on_ = true;
    bool notice_shown_ = false;
    int notice_lines_ = 0, notice_columns_ = 0;
    bool gone_ = false;
    std::deque<key_event> pending_;
    utf8_reader utf8_in_;
};

int escape_delay(const environment& env) {
    auto it = env.find("ESCDELAY");
    return escape_delay_ms(it != env.end() ? it->second.c_str() : nullptr);
}

}  // namespace

std::unique_ptr<terminal> open_curses_terminal(const environment& env, std::string& error) {
    if (!isatty(STDIN_FILENO)) {
        error = "standard input is not a terminal; run it in a terminal";
        return nullptr;
    }
    if (!isatty(STDOUT_FILENO)) {
        error = "standard output is not a terminal; run it in a terminal";
        return nullptr;
    }
    auto term_it = env.find("TERM");
    if (term_it == env.end() || term_it->second.empty()) {
        error = "TERM is not set";
        return nullptr;
    }
    std::setlocale(LC_ALL, "");
    auto facts = probe_terminal(term_it->second.c_str(), STDOUT_FILENO, error);
    if (!facts) return nullptr;
    // Installed before ncurses starts, so ncurses leaves SIGTERM to us.
    // SIGINT and SIGQUIT can only come from outside (Ctrl-C and Ctrl-\ are ordinary keys in
    // raw mode); they save too, instead of ending the program with the work lost.
    struct sigaction act{}, old_hup{}, old_term{}, old_int{}, old_quit{};
    act.sa_handler = on_hangup_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;  // interrupt the wait for input
    hangup_signalled = 0;
    sigaction(SIGHUP, &act, &old_hup);
    sigaction(SIGTERM, &act, &old_term);
    sigaction(SIGINT, &act, &old_int);
    sigaction(SIGQUIT, &act, &old_quit);
    auto term = std::make_unique<curses_terminal>(term_it->second, stdin, stdout, true, !colour_refused(env), *facts,
                                                  0, 0, escape_delay(env));
    term->keep_signals(old_hup, old_term, old_int, old_quit);
    return term;
}

std::unique_ptr<terminal> open_curses_terminal_on(std::FILE* in, std::FILE* out, const char* term_type, int rows,
                                                  int columns, const environment& env, std::string& error) {
    std::setlocale(LC_ALL, "");
    auto facts = probe_terminal(term_type, fileno(out), error);
    if (!facts) return nullptr;
    return std::make_unique<curses_terminal>(term_type, in, out, false, !colour_refused(env), *facts, rows, columns,
                                             escape_delay(env));
}

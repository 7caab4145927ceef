#include "output/export.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "os/cp437.h"
#include "os/files.h"

namespace {

// The box both exports work in, and the row and column their texts start at.
struct export_frame {
    int row;
    int column;
};

export_frame open_frame(session& s) {
    console& con = s.con;
    con.save_screen();
    int h = con.screen_rows / 2;
    int c = (con.screen_columns - 46) / 2;
    con.draw_box(h - 6, c - 3, h + 7, c + 41, s.highlight_colour, 15);
    return {h - 4, c};
}

next_step close_frame(session& s) {
    s.con.set_cursor(s.con.screen_rows + 5, s.con.screen_columns + 5);
    s.con.restore_screen();
    return next_step::same_page;
}

void say(session& s, int row, int column, std::string_view text) {
    s.con.put_text_at(row, column, s.highlight_colour, text);
}

// Both exports write the fields in this order, not the data file's.
template <typename F>
void for_each_export_field(const address_entry& e, F&& f) {
    f(e.first_name.view());
    f(e.last_name.view());
    f(e.address_1.view());
    f(e.address_2.view());
    f(e.address_3.view());
    f(e.address_4.view());
    f(e.postal_code.view());
    f(e.telephone.view());
    f(e.greeting.view());
}

// One entry of the ASCII export: every field, one blank and the delimiter; no record end.
std::string ascii_record(const address_entry& e, char delimiter) {
    std::string out;
    for_each_export_field(e, [&](std::string_view field) {
        out += field;
        out += ' ';
        out += delimiter;
    });
    return out;
}

// One entry of the dBase text file: the fields between tildes, commas between, CR LF.
std::string dbase_record(const address_entry& e) {
    std::string out;
    bool first = true;
    for_each_export_field(e, [&](std::string_view field) {
        if (!first) out += ',';
        first = false;
        out += '~';
        out += field;
        out += '~';
    });
    out += "\r\n";
    return out;
}

// Writes every record and closes the file. 0 when all went to the file, else the system's
// error number of the first failure (the file is closed either way).
template <typename Record>
int write_records(session& s, std::FILE* file, Record&& record) {
    int error = 0;
    for (int i = 0; i < s.entry_count && error == 0; ++i) {
        std::string bytes = record(s.entry_table[size_t(i)]);
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) error = errno ? errno : EIO;
    }
    if (error == 0) {
        errno = 0;
        if (std::fflush(file) != 0) error = errno ? errno : EIO;
    }
    errno = 0;
    if (std::fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
    return error;
}

// A write or the close failed: say so with the system's reason, inside the box, and wait.
void report_write_failure(session& s, int row, int column, std::string_view what, int error) {
    std::string reason = system_reason(error);
    if (reason.size() > 40) reason.resize(40);
    say(s, row, column, what);
    say(s, row + 1, column, reason);
    say(s, row + 2, column, "Press any key");
    s.con.read_key();
}

}  // namespace

next_step export_ascii(session& s) {
    auto [r, c] = open_frame(s);
    console& con = s.con;
    say(s, r, c, "Press the character you wish to use to");
    say(s, r + 1, c, "delineate fields.                      ");
    say(s, r + 2, c, "(For a line feed, press z)             ");
    con.set_cursor(r + 3, c);
    // The delimiter is a character: keys that type none (function and cursor keys) are
    // passed over and the question waits on.
    key_event key;
    do key = con.read_key_event();
    while (key.ch == 0);
    char delimiter = key.ch == 'z' ? char(10) : char(key.ch);

    say(s, r + 4, c, "Enter name of file to write ");
    con.set_cursor(r + 5, c);
    std::string name = con.read_line(2 * MAX_FILE_NAME);
    // A read-only file stays as it is, also for root, whom the system would let append.
    // A typed name is code page 437 text; the file system spells it in UTF-8.
    const std::string path = cp437_to_utf8(name);
    bool may_open = !name.empty() && name.size() <= MAX_FILE_NAME && !is_read_only_file(path);
    std::FILE* file = may_open ? std::fopen(path.c_str(), "ab") : nullptr;
    if (file) {
        say(s, r + 6, c, "Writing file ...");
        int error = write_records(s, file, [&](const address_entry& e) { return ascii_record(e, delimiter); });
        if (error) report_write_failure(s, r + 7, c, "The file could not be written:", error);
    } else {
        say(s, r + 6, c, "File cannot be opened for writing");
        say(s, r + 7, c, "Press any key");
        con.read_key();
    }
    return close_frame(s);
}

next_step export_dbase(session& s) {
    auto [r, c] = open_frame(s);
    s.con.set_cursor(r, c);
    const std::string name = "KOVBASE.TXT";
    std::FILE* file = is_read_only_file(name) ? nullptr : std::fopen(name.c_str(), "wb");
    if (file) {
        say(s, r + 1, c, "Writing file KOVBASE.TXT...");
        int error = write_records(s, file, dbase_record);
        if (error) report_write_failure(s, r + 2, c, "File KOVBASE.TXT could not be written:", error);
    } else {
        say(s, r + 1, c, "File KOVBASE.TXT cannot be overwritten");
        say(s, r + 2, c, "Press any key");
        s.con.read_key();
    }
    return close_frame(s);
}

#include "output/export.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/file_name.h"
#include "os/made_name.h"
#include "os/output_file.h"
#include "os/printer.h"
#include "output/destination.h"
#include "output/destinations.h"

namespace {

// The box both exports work in, and the row and column their texts start at.
struct export_frame {
    int row;
    int column;
};

export_frame open_frame(session& s) {
    console& con = s.con;
    con.save_screen();
    console::middle_box box = con.draw_middle_box(s.highlight_colour);
    return {box.middle_row - 4, box.text_column};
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

// Writes every record and closes the file: nothing when all went to the file, else the
// first failure (the file is closed either way).
template <typename Record>
os_result<void> write_records(session& s, output_file& file, Record&& record) {
    s.con.show_progress();
    for (int i = 0; i < s.entry_count; ++i) file.write(record(s.entry_table[size_t(i)]));
    return file.close();
}

// A write or the close failed: say so with the system's reason, inside the box, and wait.
// The box holds 40 characters a row; a reason takes up to two rows and returns the row below.
constexpr size_t box_width = 40;
int say_reason(session& s, int row, int column, const std::string& reason) {
    for (const std::string& line : reason_rows(reason, box_width)) say(s, row++, column, line);
    return row;
}

void report_write_failure(session& s, int row, int column, std::string_view what, const os_failure& failure) {
    say(s, row, column, what);
    row = say_reason(s, row + 1, column, system_reason(failure.error));
    say(s, row, column, "Press any key");
    s.con.read_key();
}

// The ASCII export to a printer device ("PRN", "LPT1", "LPT2"), as a print run's output.
void export_to_printer(session& s, int row, int column, const std::string& device, char delimiter) {
    auto opened = open_printer(device, s.con.env());
    if (!opened) {
        say(s, row, column, "File cannot be opened for writing");
        say(s, say_reason(s, row + 1, column, unopened_reason(opened.failure(), true)), column, "Press any key");
        s.con.read_key();
        return;
    }
    s.print.output_stream = std::move(*opened);
    // On paper every byte is to print: the one long line of the export wraps, and fields
    // separated by Enter (CR) each start a line instead of printing over the last.
    s.print.output_stream->details().title = job_title(s, "export");
    s.print.output_stream->details().every_character = true;
    say(s, row, column, "Writing file ...");
    for (int i = 0; i < s.entry_count; ++i) {
        write_output(s, ascii_record(s.entry_table[size_t(i)], delimiter));
    }
    // A job that did not reach the printer is reported; a wait for CUPS is shown two rows
    // below "Writing file ...", inside the box.
    close_output(s, {}, notice_place{row + 2, column, s.highlight_colour});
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
    const file_name name = file_name::typed(con.read_line(2 * MAX_FILE_NAME));
    const std::optional<std::string> onto_book = output_onto_the_book(s, name.path);
    auto device = printer_device_name(name.shown);
    if (device && !onto_book) {
        export_to_printer(s, r + 6, c, *device, delimiter);
        return close_frame(s);
    }
    con.show_progress();
    std::unique_ptr<output_file> file;
    if (name.shown.size() <= MAX_FILE_NAME && !onto_book)
        if (auto opened = output_file::open(name.path, output_file::mode::append)) file = std::move(*opened);
    if (file) {
        say(s, r + 6, c, "Writing file ...");
        auto written = write_records(s, *file, [&](const address_entry& e) { return ascii_record(e, delimiter); });
        if (!written.ok()) report_write_failure(s, r + 7, c, "The file could not be written:", written.failure());
    } else {
        say(s, r + 6, c, "File cannot be opened for writing");
        if (onto_book) say(s, r + 7, c, *onto_book);
        say(s, r + 7 + int(bool(onto_book)), c, "Press any key");
        con.read_key();
    }
    return close_frame(s);
}

next_step export_dbase(session& s) {
    auto [r, c] = open_frame(s);
    s.con.set_cursor(r, c);
    s.con.show_progress();
    // The book itself may be called KOVBASE.TXT: it is never emptied to take the export.
    // The name is the program's own, not the user's: a link another user put there (in a
    // shared directory) is not followed.
    const std::optional<std::string> onto_book = output_onto_the_book(s, "KOVBASE.TXT");
    std::unique_ptr<output_file> file;
    os_failure why;
    if (!onto_book) {
        auto opened = output_file::open("KOVBASE.TXT", output_file::mode::replace, output_file::name_from::program);
        if (opened) file = std::move(*opened);
        else why = opened.failure();
    }
    if (file) {
        say(s, r + 1, c, "Writing file KOVBASE.TXT...");
        auto written = write_records(s, *file, dbase_record);
        if (!written.ok()) report_write_failure(s, r + 2, c, "File KOVBASE.TXT could not be written:", written.failure());
    } else {
        say(s, r + 1, c, "File KOVBASE.TXT cannot be overwritten");
        int row = r + 2;
        if (onto_book) say(s, row++, c, *onto_book);
        else if (why.error == 0 && why.step == foreign_link_refused) say(s, row++, c, output_is_a_foreign_link);
        say(s, row, c, "Press any key");
        s.con.read_key();
    }
    return close_frame(s);
}

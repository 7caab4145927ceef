// kovset: reads a data file, changes or resets the five colours of its header, and
// writes it back with its entries unchanged.
#include "kovset/run_kovset.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "console/word_wrap.h"
#include "os/file_name.h"
#include "kovset/colour_file.h"
#include "kovset/colour_questions.h"
#include "os/book_file.h"
#include "os/cp437.h"
#include "os/files.h"
#include "store/backups.h"
#include "os/visible_text.h"

namespace kovset {
namespace {

// Ends the run where it stands; the final screen stays as it is.
[[noreturn]] void end_run() { throw program_exit{0}; }

// A message of this program's own (a reason from the system in it), broken between words.
void report(console& con, const std::string& text) {
    con.console_write(wrap_words(text, con.cursor_column(), con.screen_columns));
}

// The open-failure message, with the reason on the line below it when there is one.
[[noreturn]] void cannot_open(console& con, const std::string& name, const std::string& reason = "") {
    con.console_write("\n\n File " + name + " cannot be opened - may be protected.\n");
    if (!reason.empty()) report(con, " " + reason + "\n");
    end_run();
}

file_name ask_file_name(console& con, const std::vector<std::string>& args) {
    if (!args.empty()) {
        file_name given = file_name::given(args[0]);
        if (given.shown.size() > max_name_length) {
            report(con, "\n\n File name " + visible_cp437(given.shown) + " is longer than " + std::to_string(max_name_length) +
                              " characters.\n");
            end_run();
        }
        return given;
    }
    con.console_write("\n Enter name of file to be modified (include full path)\n");
    con.console_write("...");
    std::string typed = con.read_line(max_name_length);
    return file_name::typed(typed);
}

// The data file, open and locked for the whole run.
struct open_file {
    std::FILE* stream = nullptr;
    open_file() = default;
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    ~open_file() {
        if (stream) std::fclose(stream);
    }
};

// Opens the file as the program always has ("a+": created when missing), locked against a
// second session, and reads it whole. Only a plain file is a data file: a device or a pipe
// is never read, emptied or deleted; a read-only file is left alone also by root.
std::string read_whole_file(console& con, const file_name& file, open_file& opened) {
    const std::string name = visible_cp437(file.shown);
    os_result<opened_book> book = open_book(file.path, book_backup_options(con.env()).backup_directory);
    if (!book && book.failure().step == book_in_use) {
        report(con, "\n\n File " + name + " is in use - it is open in another session.\n" +
                        " It has been left as it was; end the other session first.\n");
        end_run();
    }
    // What the file is instead of a book is said; the system's own reason is not.
    if (!book) cannot_open(con, name, book.failure().error == 0 ? book.failure().step : std::string());
    opened.stream = book->stream;
    std::FILE* in = book->stream;
    std::rewind(in);
    std::string bytes;
    char buffer[8192];
    size_t n;
    // A full book is some 66 000 bytes; far more than that is no book, and is not read in whole.
    constexpr size_t limit = size_t(16) << 20;
    while (bytes.size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    int error = std::ferror(in) ? errno : 0;
    if (error) {
        report(con, "\n\n File " + name + " cannot be read - " + system_reason(error) + ".\n");
        end_run();
    }
    if (bytes.size() > limit) {
        report(con, "\n\n File " + name + " is far larger than any address book.\n It has been left unchanged.\n");
        end_run();
    }
    return bytes;
}

void edit_colours(console& con, const std::vector<std::string>& args, const kovset_options& options) {
    con.get_display_geometry(con.video_mode, con.screen_rows, con.screen_columns);
    con.display_adapter = int16_t(con.detect_adapter());
    con.set_blink(0);
    con.clear_screen(con.screen_rows, con.screen_columns);
    con.use_bios_output = con.use_bios_requested();

    const file_name named = ask_file_name(con, args);
    const std::string name = visible_cp437(named.shown);  // for messages on the console
    open_file opened;
    const std::string bytes = read_whole_file(con, named, opened);

    colour_file file;
    read_result read = read_colour_file(bytes, file);
    if (read.status == read_status::empty) {
        con.clear_screen(con.screen_rows, con.screen_columns);
        con.console_write("\n\n File " + name + " not found.\n");
        // The open created it when it was missing; through a link, the file it made is the target.
        std::remove(resolve_links(named.path).c_str());
        end_run();
    }
    if (read.status != read_status::ok) {
        // A damaged file is never rewritten nor deleted: only the user can mend it.
        con.clear_screen(con.screen_rows, con.screen_columns);
        report(con, "\n\n File " + name + " is damaged - " + read.fault + ".\n It has been left unchanged.\n");
        if (auto backup = newest_whole_backup(named.path, book_backup_options(con.env()).backup_directory))
            report(con, " The file as it was before its last rewrite is in " +
                            utf8_to_cp437(kept_book_text(*backup), nullptr, '?') + ".\n");
        end_run();
    }

    con.clear_screen(con.screen_rows, con.screen_columns);
    con.console_write("\n\nPress F1 to modify display attributes");
    con.console_write("\n      F2 to restore default values.   ");
    if (con.read_key() == scan::f1) {
        draw_attribute_chart(con);
        ask_colours(con, file.colours);
    } else {
        file.colours = default_colours;
    }

    con.clear_screen(con.screen_rows, con.screen_columns);
    con.show_progress();
    replace_report done;
    if (os_result<void> written =
            replace_file(named.path, write_colour_file(file), options.rewrite_faults, book_backup_options(con.env()), &done);
        !written.ok()) {
        const std::string reason = written.failure().reason();
        if (done.file_changed)
            report(con, "\n File " + name + " not modified - " + reason +
                            ".\n The file may be incomplete; it is kept as it was in " +
                            utf8_to_cp437(done.backup, nullptr, '?') + "\n");
        else
            report(con, "\n File " + name + " not modified - " + reason + ".\n The old file is unchanged.\n");
        end_run();
    }
    con.console_write("\n File " + name + " modified ");
    con.console_write("\n Type  kov " + name + "  to see new display style");
    if (!done.no_backup_reason.empty()) report(con, "\n No backup of the previous file kept: " + done.no_backup_reason);
}

}  // namespace
}  // namespace kovset

int run_kovset(const std::vector<std::string>& args, const environment& env, terminal& term) {
    return run_kovset(args, env, term, kovset_options{});
}

int run_kovset(const std::vector<std::string>& args, const environment& env, terminal& term,
               const kovset_options& options) {
    console con(term, env);
    try {
        kovset::edit_colours(con, args, options);
    } catch (const program_exit& e) {
        con.show_final();
        return e.status;
    } catch (const input_ended&) {
        return 125;
    } catch (const terminal_hangup&) {
        return 0;  // nothing has been written: the file stays as it was
    }
    con.show_final();
    return 0;
}

#include "book/startup.h"
#include "book/startup_steps.h"

#include <algorithm>
#include <cstdio>

#include "book/entry_form.h"
#include "book/name_list.h"
#include "console/word_wrap.h"
#include "os/book_file.h"
#include "os/cp437.h"
#include "output/destinations.h"
#include "os/files.h"
#include "os/fitting_name.h"
#include "os/new_file.h"
#include "os/visible_text.h"
#include "store/backups.h"
#include "store/data_file.h"

namespace {

// The largest screen the program works on: the screen save holds 67 rows of 132 cells.
constexpr int MAX_COLUMNS = 132;
constexpr int MAX_LAST_ROW = 66;
// A typed file name may be longer than a name can be, so that it is refused whole, never cut.
constexpr size_t TYPED_NAME_LIMIT = 255;

constexpr int key_r = 19;  // scan codes of the letter keys R and N
constexpr int key_n = 49;

[[noreturn]] void end_program() { throw program_exit{0}; }

std::string count_text(int count) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%4d  ", count);
    return buffer;
}

// A text with one blank on either side, as the message lines show it.
std::string with_blanks(std::string_view text) {
    std::string out(1, ' ');
    out.append(text);
    out += ' ';
    return out;
}

void clear(session& s) { s.con.clear_screen(s.con.screen_rows, s.con.screen_columns); }

bool nothing_changed(const session& s) { return s.added_count == 0 && s.edited_count == 0 && s.deleted_count == 0; }

// How the saves of this run keep the book as it was: NAME~ beside it, or in the user's state
// directory when the book's directory takes no new file.
replace_options book_save_options(const session& s) { return book_backup_options(s.con.env()); }

// Deleted because its last entry was: the last contents stay as NAME~. A file that this run
// made and that never held a book leaves nothing behind.
void delete_data_file(const session& s) { remove_plain_file(s.data_file_name.path, book_save_options(s)); }

// A message of the program's own on the plain console, broken between words at the
// screen's edge.
void write_wrapped(session& s, const std::string& text) {
    s.con.console_write(wrap_words(text, s.con.cursor_column(), s.con.screen_columns));
}

// Opens and locks the data file for the run; a file that is not a book, or a book open in
// another session, is refused before anything is drawn.
void open_data_file(session& s) {
    console& con = s.con;
    os_result<opened_book> book = open_book(s.data_file_name.path, book_save_options(s).backup_directory);
    if (book) {
        s.load_stream = book->stream;
        s.book_created = book->created;
        return;
    }
    if (book.failure().step == book_in_use) {
        write_wrapped(s, "\n\n File " + visible_cp437(s.data_file_name.shown) + " is in use - it is open in another session.\n " +
                             "It has been left as it was; end the other session first.\n");
        end_program();
    }
    con.console_write("\n\n File " + visible_cp437(s.data_file_name.shown) + " cannot be opened - may be protected.\n");
    // What the file is instead of a book; the system's own reason is not shown here.
    if (book.failure().error == 0) write_wrapped(s, " " + book.failure().step + "\n");
    end_program();
}

// Too large a screen: the refusal, before anything is asked or opened.
[[noreturn]] void refuse_screen_size(session& s) {
    console& con = s.con;
    int colour = con.video_mode == 3 || s.file_colours_forced ? default_display_colours[2] : 112;
    clear(s);
    con.put_text_at(10, 1, colour, " Program will not operate with         ");
    con.put_text_at(11, 1, colour, " more than 132 columns or more than    ");
    con.put_text_at(12, 1, colour, " 66 lines - switch to appropriate mode ");
    con.set_cursor(15, 1);
    end_program();
}

// A book without entries: Ins starts adding, any other key deletes the file and ends.
[[noreturn]] void empty_book_screen(session& s) {
    console& con = s.con;
    clear(s);
    con.put_text_at(10, 12, s.message_colour, "No names on file  " + s.data_file_name.shown);
    con.put_text_at(12, 8, s.message_colour, " Press Ins to add name or Esc to exit to DOS ");
    con.console_write("  ");
    if (con.read_key() == scan::ins) {
        add_entries(s);
        run_name_list(s);
    }
    delete_data_file(s);
    end_program();
}

// A damaged book with a whole copy kept by a save (one killed half way, say): where to find
// the book as it was, the newest copy wherever it is.
void show_backup_hint(session& s) {
    const auto backup = newest_whole_backup(s.data_file_name.path, book_save_options(s).backup_directory);
    if (!backup) return;
    write_wrapped(s, " The book as it was before its last save is in " +
                         visible_cp437(utf8_to_cp437(kept_book_text(*backup), nullptr, '?')) + ".\n");
}

}  // namespace

void prepare_display(session& s) {
    console& con = s.con;
    con.get_display_geometry(con.video_mode, con.screen_rows, con.screen_columns);
    con.display_adapter = int16_t(con.detect_adapter());
    if (con.display_adapter >= 1 && con.display_adapter <= 6) con.set_blink(0);
    s.file_colours_forced = con.file_colours_requested();
    con.use_bios_output = con.use_bios_requested();
    if (con.screen_columns > MAX_COLUMNS || con.screen_rows > MAX_LAST_ROW) refuse_screen_size(s);

    s.added_count = s.deleted_count = s.edited_count = s.redisplay_count = 0;
    con.setup_screen_save(con.video_mode, con.screen_rows, con.screen_columns);
}

void load_book(session& s, const std::vector<std::string>& args) {
    console& con = s.con;
    file_name named;
    if (!args.empty()) {
        named = file_name::given(args[0]);
    } else {
        con.console_write("Enter name of file wanted ... ");
        named = file_name::typed(con.read_line(TYPED_NAME_LIMIT));
    }
    clear(s);
    const std::string& name = named.shown;
    if (name.size() > MAX_FILE_NAME) {
        // A shortened name would open some other file: the name is refused whole.
        write_wrapped(s, "\n\n File name too long - at most " + std::to_string(MAX_FILE_NAME) +
                             " characters, this one has " + std::to_string(name.size()) + ":\n " + visible_cp437(name) + "\n");
        end_program();
    }
    s.data_file_name = named;

    open_data_file(s);
    if (auto damage = load_address_file(s.load_stream, s)) {
        // Not a book this program can read whole: reported, and the file left exactly as it is.
        std::string what = damage->message;
        if (!what.empty() && what[0] >= 'a' && what[0] <= 'z') what[0] = char(what[0] - 'a' + 'A');
        write_wrapped(s, "\n\n File " + visible_cp437(s.data_file_name.shown) + ":\n " + what +
                             ".\n The file is damaged or not an address book; it has been left as it was.\n");
        show_backup_hint(s);
        end_program();
    }
    s.book_loaded = true;
    // The index alone: the cards' bodies stay on disk, carried through the saves by their keys.
    s.book_cards = read_side_index(s.data_file_name.path);
    // What stands at the side file's name and is no file (a FIFO, a device) is never read; a
    // save puts the side file in its place by a rename, as the command-line modes do, and the
    // user hears of it when the screen is given back.
    if (!s.book_cards.passed_over.empty()) s.book_cards.present = true;
    for (const std::string& note : s.book_cards.passed_over) s.notes_after_screen.push_back(note);
    take_uids(s, s.book_cards);
    put_colours_in_effect(s);
}

void run_book(session& s) {
    if (s.entry_count > 0) run_name_list(s);
    empty_book_screen(s);
}

namespace {

// The screen save_and_exit starts from: cleared, with the safety-save notice when asked for.
void show_save_notice(session& s) {
    console& con = s.con;
    clear(s);
    if (!s.safety_save_requested) return;
    con.put_text_at(1, 10, s.message_colour, " Security measure - work being saved ");
    con.put_text_at(2, 10, s.message_colour, " to file as back-up precaution.      ");
    con.put_text_at(4, 10, s.menu_colour, " Type   kov ");
    con.put_text(con.use_bios_output, s.menu_colour, s.data_file_name.shown);
    con.put_text(con.use_bios_output, s.menu_colour, "   to re-run");
}

// The rewrite failed: the old file is as it was. The user tries again (R) or names
// another file to save to (N); nothing else ends the program, so the book is never lost.
void ask_after_failed_save(session& s, const os_failure& failure, const replace_report& save) {
    console& con = s.con;
    const int top = 10, left = 4;
    for (;;) {
        con.scroll_window(top, 0, con.screen_rows, con.screen_columns - 1, 0, 6, 7);
        con.put_text_at(top, left, s.message_colour, " The names could not be saved to file ");
        con.put_text_at(top + 1, left, s.message_colour, with_blanks(s.data_file_name.shown));
        con.put_text_at(top + 2, left, s.message_colour, with_blanks(failure.reason()));
        if (save.file_changed) {
            // A rewrite in place stopped half way: the book as it was is whole in its copy.
            con.put_text_at(top + 3, left, s.message_colour, " The file may be incomplete; the names are still held here. ");
            con.put_text_at(top + 4, left, s.message_colour,
                            with_blanks("The book as it was is kept in " + utf8_to_cp437(save.backup, nullptr, '?')));
        } else {
            con.put_text_at(top + 3, left, s.message_colour, " The file is as it was; the names are still held here. ");
        }
        con.put_text_at(top + 5, left, s.menu_colour, " Press R to try again, or N to save to another file ");
        int key = con.read_key();
        if (key == key_r) return;
        if (key != key_n) {
            con.console_char('\a');
            continue;
        }
        con.put_text_at(top + 7, left, s.entry_colour, " Save to file: ");
        std::string other = con.read_line(MAX_FILE_NAME);
        if (other.empty()) continue;
        s.name_data_file(other);
        return;
    }
}

// The entries' UIDs and cards beside the saved book, when the book has a side file (an
// import or export made it). A side file that cannot be written costs only the matching of
// entries to their cards at the next run, never an entry: the next run finds the book's
// entries are not those of the side file and matches them again.
// In two steps around the book's save, so that the index is on its way to the disk while
// the book is written.
side_file_save begin_saving_side_file(session& s) {
    if (!s.book_cards.present) return {};
    complete_uids(s);
    return begin_side_file_save(s.data_file_name.path, s, s.book_cards, &s.side_file_faults);
}
os_result<void> finish_saving_side_file(session& s, side_file_save& save) {
    return finish_side_file_save(save, s.data_file_name.path, s.book_cards, &s.side_file_faults);
}

// Rewrites the data file, asking the user after each failure until it is saved. Returns
// what the save did with the book as it was. The side file's save that follows flushes the
// directory for both.
replace_report rewrite_data_file(session& s, side_file_save& side) {
    bool failed = false;
    s.con.show_progress();
    replace_report report;
    replace_options options = book_save_options(s);
    options.sync_directory = !side.needed;
    // The book's flush takes the index to the disk with it.
    if (side.index) options.flush_along = &*side.index;
    for (;;) {
        os_result<void> written = write_address_file(s.data_file_name.path, s, &s.save_faults, options, &report);
        if (written.ok()) break;
        failed = true;
        ask_after_failed_save(s, written.failure(), report);
        s.con.show_progress();
    }
    if (failed) show_save_notice(s);
    return report;
}

void show_summary(session& s, const replace_report& save, const os_result<void>& side) {
    console& con = s.con;
    int row = 5;
    con.put_text_at(row++, 10, s.list_colour, count_text(s.entry_count) + "names on file  " + s.data_file_name.shown);
    auto line = [&](int count, const char* what) {
        if (count != 0) con.put_text_at(row++, 10, s.list_colour, count_text(count) + what);
    };
    line(s.added_count, "name(s) added");
    line(s.deleted_count, "name(s) deleted");
    line(s.edited_count, "name(s) edited");
    // A note below, broken between words at the screen's edge.
    auto note = [&](const std::string& text) {
        // Each line starts at column 10: the lines are as wide as the room right of it.
        const std::string wrapped = wrap_words(text, 0, con.screen_columns - 10);
        size_t start = 0;
        for (;;) {
            const size_t end = wrapped.find('\n', start);
            con.put_text_at(row++, 10, s.list_colour, wrapped.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    };
    const std::string dir = book_save_options(s).backup_directory;
    auto shown = [](const std::string& text) { return utf8_to_cp437(text, nullptr, '?'); };
    if (!side.ok())
        note("The UIDs and cards kept beside the book could not be saved (" + shown(side.failure().reason()) +
             "); the next run matches the entries to them again.");
    if (!save.no_backup_reason.empty()) {
        // The user is told when this save kept no copy, and where the newest older one is.
        note("No backup of the previous book kept: " + save.no_backup_reason);
        if (auto older = newest_whole_backup(s.data_file_name.path, dir))
            note("The newest backup is " + shown(kept_book_text(*older)));
    } else if (!save.backup.empty() && save.backup != backup_name(resolve_links(s.data_file_name.path))) {
        // Not beside the book, where the user looks first.
        const auto kept = newest_whole_backup(s.data_file_name.path, dir);
        note("The previous book is kept in " + shown(kept && kept->path == save.backup ? kept_book_text(*kept) : save.backup));
    }
}

// The book as a new file at the first emergency-copy place that takes it, with the book's
// permission bits: a file or link already there, planted by anyone, is never written to.
std::optional<std::string> write_emergency_copy(session& s) {
    const std::string bytes = format_address_file(s);
    unsigned mode = permission_bits(s.load_stream ? fileno(s.load_stream) : -1).value_or(0600);
    for (const std::string& name : emergency_file_names(s)) {
        if (os_result<std::string> written = write_new_file(name, bytes, mode, &s.save_faults)) return *written;
    }
    return std::nullopt;
}

// The exit screen's row for what became of the last quick prints.
int quick_print_note_row(const console& con) { return std::min(11, std::max(0, con.screen_rows - 2)); }

// The exit screen's note that lp did not take the last quick prints, or what it said of them.
void show_unprinted_quick_prints(session& s, const std::string& reason,
                                 const char* headline = " The last quick prints could not be printed: ") {
    console& con = s.con;
    const int row = quick_print_note_row(con);
    con.put_text_at(row, 10, s.message_colour, headline);
    std::string text = " " + reason + " ";
    const size_t room = size_t(std::max(0, con.screen_columns - 10));
    if (text.size() > room) text.resize(room);
    con.put_text_at(row + 1, 10, s.message_colour, text);
    con.set_cursor(std::min<int>(row + 3, con.screen_rows), 0);
}

}  // namespace

void put_colours_in_effect(session& s) {
    if (s.con.video_mode == 3 || s.file_colours_forced) {
        s.menu_colour = s.display_colours[0];
        s.highlight_colour = s.display_colours[1];
        s.message_colour = s.display_colours[2];
        s.list_colour = s.display_colours[3];
        s.entry_colour = s.display_colours[4];
    } else {
        s.menu_colour = 112;
        s.highlight_colour = 112;
        s.message_colour = 112;
        s.list_colour = 7;
        s.entry_colour = 15;
    }
}


void save_and_exit(session& s) {
    show_save_notice(s);
    if (s.entry_count == 0) {
        delete_data_file(s);
        end_program();
    }
    if (nothing_changed(s)) end_program();
    side_file_save side_save = begin_saving_side_file(s);
    const replace_report saved = rewrite_data_file(s, side_save);
    const os_result<void> side = finish_saving_side_file(s, side_save);
    show_summary(s, saved, side);
    end_program();
}

std::vector<std::string> emergency_file_names(const session& s) {
    const std::string& name = s.data_file_name.path;
    size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::vector<std::string> names = {fitting_name(name, ".saved")};
    const environment& env = s.con.env();
    if (auto home = env.find("HOME"); home != env.end() && !home->second.empty())
        names.push_back(fitting_name(home->second + "/" + base, ".saved"));
    auto tmp = env.find("TMPDIR");
    names.push_back(fitting_name((tmp != env.end() && !tmp->second.empty() ? tmp->second : std::string("/tmp")) + "/" + base,
                                 ".saved"));
    return names;
}

hangup_save save_after_hangup(session& s) {
    using outcome = hangup_save::outcome;
    if (!s.book_loaded) return {outcome::unchanged, {}};
    if (s.entry_count == 0) {
        delete_data_file(s);
        return {outcome::deleted, {}};
    }
    if (nothing_changed(s)) return {outcome::unchanged, {}};
    side_file_save side_save = begin_saving_side_file(s);
    if (write_address_file(s.data_file_name.path, s, &s.save_faults, book_save_options(s)).ok()) {
        (void)finish_saving_side_file(s, side_save);
        return {outcome::saved, s.data_file_name.path};
    }
    if (std::optional<std::string> copy = write_emergency_copy(s)) return {outcome::saved, *copy};
    return {outcome::lost, {}};
}

int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term) {
    return run_kov(args, env, term, file_faults{});
}

int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term, const file_faults& faults) {
    return run_kov(args, env, term, faults, nullptr);
}

namespace {

// The run ends before anybody saw the book: it stays as it was found. Work done before that
// is saved as after a hang-up; a file that this run's open made (empty, as nothing is written
// before a save) is removed again.
void leave_book_as_found(session& s) {
    if (s.book_loaded && !nothing_changed(s)) {
        (void)save_after_hangup(s);
        return;
    }
    if (s.book_created) remove_plain_file(resolve_links(s.data_file_name.path));
}

}  // namespace

int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term, const file_faults& faults,
            std::vector<std::string>* notes_after_screen) {
    console con(term, env);
    session s(con);
    s.save_faults = faults;
    int status = 0;
    bool watched = false;  // somebody is at the screen to read what happens at the end
    try {
        try {
            prepare_display(s);
            load_book(s, args);
            run_book(s);
        } catch (const program_exit& e) {
            status = e.status;
            watched = true;
        } catch (const input_ended&) {
            status = 125;
        } catch (const terminal_hangup&) {
            status = save_after_hangup(s).kept() ? 0 : 1;
        }
        // The book is saved: now the quick prints still gathered go to the printer.
        // While lp is waited for, the notice stands where the note on them will go.
        std::optional<notice_place> wait_at;
        if (watched) wait_at = notice_place{quick_print_note_row(con), 10, s.list_colour};
        if (auto failure = hand_over_quick_prints_at_end(s, !watched, wait_at); failure && watched)
            show_unprinted_quick_prints(s, *failure);
        else if (watched && !s.separator_notice.empty())
            show_unprinted_quick_prints(s, s.separator_notice, " The last quick prints went to the printer: ");
        con.show_final();
        if (notes_after_screen) *notes_after_screen = std::move(s.notes_after_screen);
    } catch (const terminal_unusable&) {
        // The full screen could not start, so nobody has seen the book: it stays as it was,
        // and a book that this run's open made is not left behind.
        leave_book_as_found(s);
        throw;
    }
    return status;
}

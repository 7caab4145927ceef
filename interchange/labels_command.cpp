#include "interchange/labels_command.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <variant>

#include <sys/stat.h>

#include "interchange/book_file.h"
#include "interchange/card_categories.h"
#include "interchange/import.h"
#include "interchange/label_files.h"
#include "interchange/text.h"
#include "interchange/to_entry.h"
#include "os/cp437.h"
#include "os/cups_client.h"
#include "os/transliterate.h"
#include "os/file_replace.h"
#include "os/files.h"
#include "os/folder_files.h"
#include "os/run_command.h"
#include "os/visible_text.h"
#include "os/whole_file.h"
#include "store/side_file.h"
#include "sheets/entry_labels.h"
#include "sheets/envelopes.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_job.h"
#include "sheets/sheet_preview.h"
#include "sheets/sheet_types.h"
#include "store/book_files.h"

namespace {

constexpr const char* usage =
    "kov: usage: kov --labels SHEET [--start N|ROW,COLUMN] [--copies N] [--outline] [--offset X,Y]\n"
    "            [--align top-left|centre] [--filter TEXT] [--category NAME] [--order list|postal]\n"
    "            [-d QUEUE | -o FILE.pdf] [--preview] FILE\n"
    "       kov --labels SHEET --repeat FILE|TEXT [options]\n"
    "       kov --envelopes DL|C5|C6|C6/5|10|Monarch [--from SENDER] [options as --labels] FILE\n"
    "       kov --sheets\n";
constexpr size_t largest_file = 64u << 20;
constexpr const char* output_is_the_file_read = "It is the file the labels are read from.";

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" is refused, as are "", "+5" and a number too large for long. A minus sign is accepted, so
// callers test the range themselves.
std::optional<long> whole_number(std::string_view text) {
    long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

// strtod also stops where the number ends, so the end pointer must have reached the end of the
// text: "2.5" passes, "2.5mm" does not. Empty text needs its own test, because there the start is
// also the end.
std::optional<double> millimetres(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || v < -50 || v > 50) return std::nullopt;
    return v;
}

// Letters DejaVu Sans Mono draws: those of code page 437, Latin, Greek and Cyrillic.
bool type_holds(char32_t c) {
    // Plain ASCII letters pass here, being part of code page 437; the ranges below begin at 0xA0.
    if (unicode_to_cp437(c)) return true;
    return (c >= 0xA0 && c <= 0x24F) || (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF) ||
           (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x2010 && c <= 0x2027) || c == 0x20AC;
}

// A value in its own letters when the type holds them all, control characters as blanks.
std::optional<std::string> own_letters(const std::string& utf8) {
    // One letter outside the type refuses the whole value, so that a label never mixes two
    // spellings in one field. "Łódź" stays as it is (Ł is 0x141, within the first range), while a
    // name in Chinese characters gives nothing and the caller takes the stored spelling.
    std::string out;
    for (char32_t c : utf8_decode(utf8)) {
        if (c == 0xFFFD || !type_holds(c)) {
            // A control character that the type lacks becomes a blank instead of refusing the
            // value.
            if (c < 0x20 || c == 0x7F) {
                out += ' ';
                continue;
            }
            return std::nullopt;
        }
        out += utf8_encode(c);
    }
    return out;
}

// A person's label, with what the choice of labels asks of them.
struct person_label {
    std::vector<std::string> lines;
    std::string postal_code;              // UTF-8, as the label shows it
    std::vector<std::string> categories;  // the card's CATEGORIES, when the choice asks for a category
    std::vector<std::string> filtered;    // what the filter searches, when there is one: address lines 2 to 4 and the postal code
};

// A person's label: the values the import would store, each whole (a label has room of its
// own: what still does not fit is reported by the placing), with the values the type can
// show in their own letters put back; what the choice does not look at is not made.
person_label contact_label(const contact& c, const label_choice& choice) {
    const std::array<std::string, 9> values = whole_values(c);
    auto stored = [&](field_id id) { return trimmed(cp437_to_utf8(values[size_t(id)])); };
    auto own = [&](field_id id, const std::string& value, field_id spelt) {
        if (c.exact_of(id)) return stored(spelt);
        auto letters = own_letters(value);
        return letters ? trimmed(*letters) : stored(spelt);
    };
    std::string first = own(field_id::first_name, c.first_name, field_id::first_name);
    std::string last = own(field_id::last_name, c.last_name, field_id::last_name);
    std::vector<std::string> lines(5);
    lines[0] = first.empty() ? last : last.empty() ? first : first + " " + last;
    const field_id address[4] = {field_id::address_1, field_id::address_2, field_id::address_3, field_id::address_4};
    bool any_exact = false;
    for (field_id id : address) any_exact = any_exact || c.exact_of(id).has_value();
    std::string a[4];
    for (size_t i = 0; i < 4; ++i) a[i] = stored(address[i]);
    std::string postal = stored(field_id::postal_code);
    if (!any_exact) {
        // The fourth line holds the rest of a longer address, joined as the import joins it.
        const size_t given = c.address_lines.size();
        for (size_t i = 0; i < 4 && i < given; ++i) {
            std::string value = c.address_lines[i];
            if (i == 3 && given > 4) value = join_present({c.address_lines.begin() + 3, c.address_lines.end()}, ", ");
            a[i] = own(field_id::address_1, value, address[i]);
        }
        postal = own(field_id::postal_code, c.postal_code, field_id::postal_code);
    }
    for (size_t i = 0; i < 3; ++i) lines[i + 1] = a[i];
    lines[4] = a[3].empty() ? postal : a[3] + "  " + postal;
    std::vector<std::string> filtered;
    if (!choice.filter.empty()) filtered = {a[1], a[2], a[3], postal};
    return {std::move(lines), postal, choice.category.empty() ? std::vector<std::string>{} : card_categories(c.card),
            std::move(filtered)};
}

// A book opens with its header: numbers and blanks, ended by "@".
bool looks_like_book(const std::string& bytes) {
    // "120 3 @" passes, with its "@" at index 6. A vCard fails at the "B" of BEGIN or for want of
    // an "@". At most 64 characters may come before the "@", and one of them must be a digit.
    const size_t at = bytes.find('@');
    if (at == std::string::npos || at == 0 || at > 64) return false;
    bool digit = false;
    for (size_t i = 0; i < at; ++i) {
        if (bytes[i] >= '0' && bytes[i] <= '9') digit = true;
        else if (bytes[i] != ' ') return false;
    }
    return digit;
}

// The labels of the people of a file's bytes, each made as the person is read (only the
// labels are kept, whatever the file's length).
std::optional<std::vector<person_label>> labels_of_people(std::string_view bytes, const std::string& where,
                                                          std::string& error, const label_choice& choice) {
    std::vector<person_label> labels;
    const read_handler to{[&](contact&& c) {
                              if (std::optional<converted_entry> made; !converted(c, made).empty)
                                  labels.push_back(contact_label(c, choice));
                          },
                          [](std::string&&) {}};
    if (const std::optional<read_failure> failure = read_people(bytes, to)) {
        error = where + (failure->line ? ", line " + std::to_string(failure->line) : std::string()) + ": " +
                failure->message;
        return std::nullopt;
    }
    return labels;
}

// The labels a choice picks, in the order it asks for.
std::vector<label_lines> chosen(std::vector<person_label> people, const label_choice& choice) {
    std::erase_if(people, [&](const person_label& p) { return !choice.picks(p.filtered, p.categories); });
    if (choice.by_postal_code)
        std::stable_sort(people.begin(), people.end(),
                         [](const person_label& a, const person_label& b) { return a.postal_code < b.postal_code; });
    std::vector<label_lines> labels;
    labels.reserve(people.size());
    for (person_label& p : people) labels.emplace_back(std::move(p.lines));
    return labels;
}

// The categories of each entry of a book, from the cards kept beside it (none for an entry
// without one); what stood at the side files' names and could not be read goes to `facts`.
std::vector<std::vector<std::string>> book_categories(const std::string& path, address_store& book,
                                                      labels_file_facts* facts) {
    side_file side = read_side_file(path);
    if (facts) facts->notes.insert(facts->notes.end(), side.passed_over.begin(), side.passed_over.end());
    take_uids(book, side);
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < book.entry_count; ++i) {
        const side_record* r = side.find(book.entry_uid[size_t(i)]);
        out.push_back(r ? card_categories(r->card) : std::vector<std::string>{});
    }
    return out;
}

// The options of a --labels run, as read from its arguments.
struct labels_options {
    std::string sheet;
    std::string file;
    sheet_run_options run;
    int start_row = 0, start_column = 0;  // --start ROW,COLUMN; 0 when given as a number
    std::string output;                   // -o FILE.pdf: the PDF written there, not printed
    std::string queue;                    // -d QUEUE: the CUPS queue, else lp's default
    label_choice choice;                  // --filter, --category, --order
    bool envelopes = false;               // --envelopes SIZE: `sheet` is the size
    std::string repeat;                   // --repeat FILE|TEXT: one address on every label
    std::string from;                     // --from FILE|TEXT: the sender on every envelope
    bool preview = false;
};
// The options, or the reason they are wrong (for "kov: ..." and the usage).
std::optional<labels_options> read_labels_options(const std::vector<std::string>& args, std::string& error) {
    labels_options o;
    std::vector<std::string> plain;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--preview") o.preview = true;
        else if (a == "--outline") o.run.outline_page = true;
        else if (a == "--repeat" || a == "--from") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty()) return error = a + " needs an address", std::nullopt;
            (a == "--repeat" ? o.repeat : o.from) = *v;
        } else if (a == "--filter" || a == "--category") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty()) return error = a + " needs a text", std::nullopt;
            (a == "--filter" ? o.choice.filter : o.choice.category) = *v;
        } else if (a == "--order") {
            auto v = value();
            if (!v) return std::nullopt;
            if (*v != "list" && *v != "postal") return error = "--order takes list or postal", std::nullopt;
            o.choice.by_postal_code = *v == "postal";
        } else if (a == "--align") {
            auto v = value();
            if (!v) return std::nullopt;
            auto place = label_place_named(*v);
            if (!place) return error = "--align takes top-left or centre", std::nullopt;
            o.run.place = *place;
        }
        else if (a == "--start") {
            auto v = value();
            if (!v) return std::nullopt;
            size_t comma = v->find(',');
            if (comma == std::string::npos) {
                auto n = whole_number(*v);
                if (!n || *n < 1 || *n > 10000) return error = "--start takes a label's number from 1, or ROW,COLUMN", std::nullopt;
                o.run.start_label = int(*n);
            } else {
                auto r = whole_number(std::string_view(*v).substr(0, comma));
                auto c = whole_number(std::string_view(*v).substr(comma + 1));
                if (!r || !c || *r < 1 || *c < 1 || *r > 1000 || *c > 1000)
                    return error = "--start takes ROW,COLUMN counted from 1", std::nullopt;
                o.start_row = int(*r);
                o.start_column = int(*c);
            }
        } else if (a == "--copies") {
            auto v = value();
            if (!v) return std::nullopt;
            auto n = whole_number(*v);
            if (!n || *n < 1 || *n > 999) return error = "--copies takes a number from 1 to 999", std::nullopt;
            o.run.copies = *n;
        } else if (a == "--offset") {
            auto v = value();
            if (!v) return std::nullopt;
            size_t comma = v->find(',');
            auto x = millimetres(v->substr(0, comma));
            auto y = comma == std::string::npos ? std::optional<double>(0) : millimetres(v->substr(comma + 1));
            if (!x || !y) return error = "--offset takes X,Y in millimetres, each from -50 to 50", std::nullopt;
            o.run.offset_x = *x;
            o.run.offset_y = *y;
        } else if (a == "-o") {
            auto v = value();
            if (!v) return std::nullopt;
            o.output = *v;
        } else if (a == "-d") {
            auto v = value();
            if (!v) return std::nullopt;
            o.queue = *v;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return error = "unknown option " + a, std::nullopt;
        } else {
            plain.push_back(a);
        }
    }
    o.envelopes = args[0] == "--envelopes";
    const char* what = o.envelopes ? "a SIZE" : "a SHEET";
    if (!o.output.empty() && !o.queue.empty()) return error = "-o and -d exclude each other", std::nullopt;
    if (o.envelopes && !o.repeat.empty()) return error = "--repeat is for label sheets: --from gives an envelope's sender", std::nullopt;
    if (!o.envelopes && !o.from.empty()) return error = "--from is for envelopes: --repeat fills a sheet with one address", std::nullopt;
    if (!o.repeat.empty()) {
        if (plain.size() != 1) return error = "--repeat takes the place of FILE: a SHEET alone is needed", std::nullopt;
    } else if (plain.size() != 2 && !(plain.size() == 1 && o.run.outline_page)) {
        return error = std::string(what) + " and a FILE are needed", std::nullopt;
    }
    if (plain.empty()) return error = std::string(what) + " and a FILE are needed", std::nullopt;
    o.sheet = plain[0];
    if (plain.size() == 2) o.file = plain[1];
    return o;
}

}  // namespace

std::optional<std::vector<label_lines>> labels_of_file(const std::string& path, std::string& error,
                                                       labels_file_facts* facts, const label_choice& choice) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + system_reason(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        std::vector<person_label> labels;
        std::vector<passed_over_file> passed_over;
        const auto files = read_folder_files(path, ".vcf", largest_file, &passed_over);
        if (facts)
            for (const passed_over_file& p : passed_over)
                facts->notes.push_back(path + "/" + p.name + ": passed over: " + passed_over_reason(p.why));
        for (const auto& [name, bytes] : files) {
            auto some = labels_of_people(bytes, path + "/" + name, error, choice);
            if (!some) return std::nullopt;
            for (auto& l : *some) labels.push_back(std::move(l));
        }
        return chosen(std::move(labels), choice);
    }
    auto bytes = read_whole_file(path, largest_file);
    if (!bytes) {
        error = "cannot read " + path + ": " + system_reason(bytes.failure().error);
        return std::nullopt;
    }
    const std::string& text = *bytes;
    if (looks_like_book(text)) {
        if (facts) facts->book = true;
        auto book = std::make_unique<address_store>();
        if (auto why = read_book(path, *book)) {
            error = *why;
            return std::nullopt;
        }
        std::vector<std::vector<std::string>> categories;
        if (!choice.category.empty()) categories = book_categories(path, *book, facts);
        std::vector<person_label> labels;
        for (int i = 0; i < book->entry_count; ++i) {
            const address_entry& e = book->entry_table[size_t(i)];
            // The filter searches the fields as stored, their blanks included, as F2's does.
            std::vector<std::string> filtered;
            for (std::string_view f : {e.address_2.view(), e.address_3.view(), e.address_4.view(), e.postal_code.view()})
                filtered.push_back(cp437_to_utf8(f));
            labels.push_back({label_text_utf8(e), cp437_to_utf8(e.postal_code.view()),
                              categories.empty() ? std::vector<std::string>{} : categories[size_t(i)], std::move(filtered)});
        }
        return chosen(std::move(labels), choice);
    }
    auto people = labels_of_people(text, path, error, choice);
    if (!people) return std::nullopt;
    return chosen(std::move(*people), choice);
}

bool label_choice::picks(const std::vector<std::string>& fields, const std::vector<std::string>& categories) const {
    if (!filter.empty()) {
        bool found = false;
        for (const std::string& f : fields) found = found || f.find(filter) != std::string::npos;
        if (!found) return false;
    }
    if (!category.empty()) {
        bool found = false;
        for (const std::string& c : categories) found = found || equal_ignoring_case(c, category);
        if (!found) return false;
    }
    return true;
}

namespace {

// Why the PDF may not go where -o says (a file, or "-" the standard output): it is a file the
// labels are read from (FILE, and the files of --repeat and --from), or, when FILE is a book,
// one of the files kov keeps for it.
std::optional<std::string> output_onto_what_is_read(const labels_options& o, bool from_book, const environment& env) {
    if (o.output.empty()) return std::nullopt;
    const bool standard_output = o.output == "-";
    auto onto = [&](const std::string& read) {
        return !read.empty() && (standard_output ? is_same_file(1, read) : leads_to(o.output, read));
    };
    if (from_book) {
        const std::string state_directory = book_backup_options(env).backup_directory;
        if (standard_output)
            if (auto kept = output_fd_onto_book_files(1, o.file, state_directory)) return std::string(kept->what);
        if (!standard_output)
            if (auto kept = output_onto_book_files(o.output, o.file, state_directory)) return kept;
    }
    if (onto(o.file)) return std::string(output_is_the_file_read);
    // --repeat and --from name a file only when there is one; else they are the text itself.
    struct stat st {};
    for (const std::string* read : {&o.repeat, &o.from})
        if (!read->empty() && ::stat(read->c_str(), &st) == 0 && onto(*read)) return std::string(output_is_the_file_read);
    return std::nullopt;
}

// What a choice asks for, in words: "--filter \"Leeds\" and --category Christmas choose".
std::string choice_words(const label_choice& c) {
    std::string words;
    if (!c.filter.empty()) words = "--filter \"" + c.filter + "\"";
    if (!c.category.empty()) words += (words.empty() ? "" : " and ") + std::string("--category \"") + c.category + "\"";
    return words + (!c.filter.empty() && !c.category.empty() ? " choose" : " chooses");
}

// A line typed on the command line as a label shows it: letters the type holds as they are,
// others spelt as the import would store them, control characters as blanks.
std::string typed_line(const std::string& utf8) {
    if (auto own = own_letters(utf8)) return trimmed(*own);
    return trimmed(cp437_to_utf8(spell_in_cp437(utf8).text));
}

// One address, as --repeat and --from take it: a file (a book, a vCard or CSV file of one
// person, or a text file of the address's lines), else the lines themselves, separated by
// "|" or by line ends. Nothing, with the reason, when it gives no address or several.
std::optional<std::vector<std::string>> one_address(const std::string& option, const std::string& given, std::string& error) {
    struct stat st {};
    std::vector<std::string> lines;
    auto split = [&](const std::string& text, bool bars) {
        std::string line;
        for (char c : text + "\n") {
            if (c == '\n' || (bars && c == '|')) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(typed_line(line));
                line.clear();
            } else {
                line += c;
            }
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    };
    if (::stat(given.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        std::string why;
        auto people = labels_of_file(given, why);
        if (people && people->empty()) why = given + " holds no names to print";
        if (people && !people->empty()) {
            if (people->size() != 1)
                return error = option + " takes one address: " + given + " holds " + std::to_string(people->size()) +
                               (people->size() == 1 ? " person" : " people"),
                       std::nullopt;
            for (const std::string& l : *people->front()) lines.push_back(trimmed(l));
        } else {
            auto bytes = read_whole_file(given, largest_file);
            if (!bytes) return error = "cannot read " + given + ": " + system_reason(bytes.failure().error), std::nullopt;
            const std::string text = file_text_as_utf8(*bytes);
            // A file meant as cards or a book that cannot be read says why, rather than print its text.
            if (S_ISDIR(st.st_mode) || looks_like_book(text) || text.find("BEGIN:VCARD") != std::string::npos ||
                text.find("begin:vcard") != std::string::npos)
                return error = why, std::nullopt;
            split(text, false);
        }
    } else {
        split(given, true);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return error = option + " gives no address", std::nullopt;
    return lines;
}

// Names and codes in messages are the user's or a file's: their controls are shown, never sent.
command_result failed(int status, const std::string& why) {
    command_result r;
    r.status = status;
    r.err = "kov: " + visible_text(why) + "\n";
    if (status == 2) r.err += usage;
    return r;
}

}  // namespace

std::optional<command_result> labels_command(const std::vector<std::string>& args, const labels_context& context) {
    if (!asks_for_labels(args)) return std::nullopt;
    if (args[0] == "--sheets") {
        if (args.size() != 1) return failed(2, "--sheets takes no arguments");
        command_result r;
        r.out = sheet_listing(load_sheet_catalogue(context.template_folders));
        return r;
    }
    std::string error;
    auto options = read_labels_options(args, error);
    if (!options) return failed(2, error);
    labels_options& o = *options;
    std::optional<envelope_type> envelope;
    sheet_type sheet;
    if (o.envelopes) {
        envelope = find_envelope(o.sheet);
        if (!envelope) {
            std::string sizes;
            for (const envelope_type& e : built_in_envelopes()) sizes += (sizes.empty() ? "" : ", ") + e.code;
            return failed(1, "no envelope is called " + o.sheet + " (the sizes are " + sizes + ")");
        }
        if (o.start_row || o.run.start_label != 1) return failed(2, "--start is for label sheets: an envelope is one a page");
        sheet = envelope_as_read(*envelope);
    } else {
        const sheet_choice choice = find_sheet_in(context.template_folders, o.sheet);
        if (!choice.sheet) return failed(1, choice.error);
        sheet = *choice.sheet;
    }
    if (o.start_row) {
        if (o.start_row > sheet.rows || o.start_column > sheet.columns)
            return failed(1, sheet.code + " has " + std::to_string(sheet.rows) + " rows of " + std::to_string(sheet.columns) +
                                 " labels: there is no label at row " + std::to_string(o.start_row) + ", column " +
                                 std::to_string(o.start_column));
        o.run.start_label = (o.start_row - 1) * sheet.columns + o.start_column;
    } else if (o.run.start_label > sheet.labels_per_sheet()) {
        return failed(1, sheet.code + " has " + std::to_string(sheet.labels_per_sheet()) + " labels: there is no label " +
                             std::to_string(o.run.start_label));
    }
    std::vector<label_lines> labels;
    labels_file_facts facts;
    if (!o.repeat.empty()) {
        // One address on every label: --copies sheets of it, the first from the start label.
        auto address = one_address("--repeat", o.repeat, error);
        if (!address) return failed(1, error);
        const long count = o.run.copies * sheet.labels_per_sheet() - (o.run.start_label - 1);
        labels.assign(size_t(std::max(1L, count)), *address);
        o.run.copies = 1;
    } else if (!o.file.empty()) {
        auto read = labels_of_file(o.file, error, &facts, o.choice);
        if (!read) return failed(1, error);
        labels = std::move(*read);
        const bool choosing = !o.choice.filter.empty() || !o.choice.category.empty();
        if (labels.empty() && !o.run.outline_page) {
            // What could not be read comes first: it may be why nobody is there.
            command_result none =
                failed(1, o.file + (choosing ? " holds nobody that " + choice_words(o.choice) : std::string(" holds no names to print")));
            std::string notes;
            for (const std::string& note : facts.notes) notes += "kov: " + visible_text(note) + "\n";
            none.err = notes + none.err;
            return none;
        }
    }
    std::vector<std::string> sender;
    if (!o.from.empty()) {
        auto address = one_address("--from", o.from, error);
        if (!address) return failed(1, error);
        sender = std::move(*address);
    }
    if (auto refused = output_onto_what_is_read(o, facts.book, context.env))
        return failed(1, (o.output == "-" ? std::string("the standard output") : o.output) + " is not written: " +
                             in_line(*refused) + "; nothing was printed");
    sheet_run_report report;
    std::vector<sheet_page> pages;
    std::string job;  // made as the labels are placed when no preview shows their pages: a page at a time
    if (envelope) pages = place_envelopes(*envelope, labels, sender, o.run, report);
    else if (o.preview) pages = place_labels(sheet, labels, o.run, report);
    else {
        job = sheet_job_head(sheet);
        place_labels(sheet, labels, o.run, report, [&](sheet_page&& page) { add_job_page(job, page); });
    }
    std::vector<label_lines>().swap(labels);  // placed: the pages or the job hold them now
    if (o.preview) {
        std::string why;
        std::unique_ptr<terminal> term = context.open_terminal ? context.open_terminal(why) : nullptr;
        if (!term) return failed(2, why.empty() ? "no terminal for the preview" : why);
        console con(*term, context.env);
        bool print = false;
        try {
            print = preview_sheets(con, sheet, pages, report);
        } catch (const terminal_hangup&) {
            return failed(1, "the terminal went away: nothing printed");
        } catch (const input_ended&) {
            command_result r;
            r.status = 125;
            return r;
        }
        if (!print) {
            command_result r;
            r.err = "kov: nothing printed\n";
            return r;
        }
    }
    if (context.sheet_program.empty())
        return failed(1, std::string("label sheets need the program ") + sheet_program_name +
                             ", which was not built (apt-get install libcairo2-dev, then build kov again)");
    // An envelope goes to the printer as it is fed, short edge first; the preview showed it as read.
    if (job.empty())
        job = envelope ? sheet_job(envelope_as_fed(*envelope), turned_for_feeding(*envelope, pages)) : sheet_job(sheet, pages);
    std::vector<sheet_page>().swap(pages);  // the job holds them now, while the PDF is made and printed
    const char* things = envelope ? "envelopes" : "labels";
    const bool to_file = !o.output.empty() && o.output != "-";
    const bool to_standard_output = o.output == "-";
    std::string pdf;
    job_result drawn = run_command({context.sheet_program, to_file ? o.output : "-"}, context.env, job, sheet_program_name,
                                   60, {}, to_file ? nullptr : &pdf);
    if (!drawn.ok()) {
        std::string why = drawn.error_output;
        if (why.rfind("kov-sheet: ", 0) == 0) why.erase(0, 11);
        if (why.empty() && drawn.cause.error) why = system_reason(drawn.cause.error);
        if (why.empty() && drawn.what == job_result::failure::status)
            why = std::string(sheet_program_name) + " ended with status " + std::to_string(drawn.status);
        if (why.empty() && drawn.what == job_result::failure::signal)
            why = std::string(sheet_program_name) + " was stopped by signal " + std::to_string(drawn.status);
        return failed(1, "the PDF could not be made" + (why.empty() ? std::string() : ": " + why));
    }
    if (!to_file && !to_standard_output) {
        if (!on_search_path("lp", context.env)) return failed(1, "lp is not installed (apt-get install cups-client)");
        std::vector<std::string> argv =
            sheet_lp_arguments(std::string("kov ") + things + " - " + (o.file.empty() ? sheet.code : o.file), sheet.paper, o.queue);
        job_result sent = hand_to_lp(argv, context.env, pdf, 120, {});
        if (!sent.ok()) {
            std::string why = sent.error_output;
            if (why.empty() && sent.cause.error) why = system_reason(sent.cause.error);
            if (why.empty() && sent.what == job_result::failure::status) why = "lp ended with status " + std::to_string(sent.status);
            return failed(1, std::string("lp did not take the ") + things + (why.empty() ? std::string() : ": " + why));
        }
    }
    command_result r;
    if (to_standard_output) r.out = std::move(pdf);
    for (const std::string& w : sheet_warnings(sheet, label_inset))
        r.err += "kov: warning: " + visible_text(sheet.code + " " + w) + "\n";
    for (const std::string& note : facts.notes) r.err += "kov: " + visible_text(note) + "\n";
    for (const std::string& note : report.notes) r.err += "kov: " + visible_text(note) + "\n";
    const std::string done = o.run.outline_page ? "the outline of " + sheet.code + (envelope ? " on 1 page" : " on 1 sheet")
                             : report.summary();
    r.done = "kov: " + visible_text(done +
                                    (to_file ? "; written to " + o.output : to_standard_output ? "" : "; sent to lp")) + "\n";
    return r;
}

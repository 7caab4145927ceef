#include "interchange/csv.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_map>

#include "interchange/card_fields.h"
#include "interchange/field_merge.h"
#include "interchange/postal_address.h"
#include "interchange/text.h"
#include "interchange/to_entry.h"
#include "interchange/vcard.h"
#include "interchange/vcard_writer.h"
#include "store/side_file.h"
#include "os/cp437.h"

namespace {

// kov's own columns, in the order of its other exports.
struct own_column {
    field_id id;
    const char* name;
};
constexpr std::array<own_column, 9> own_columns = {{
    {field_id::first_name, "Title and first name"},
    {field_id::last_name, "Last name"},
    {field_id::address_1, "Address line 1"},
    {field_id::address_2, "Address line 2"},
    {field_id::address_3, "Address line 3"},
    {field_id::address_4, "Address line 4"},
    {field_id::postal_code, "Postal code"},
    {field_id::telephone, "Telephone number"},
    {field_id::greeting, "Greeting"},
}};

// The columns of the other programs, each list in the order it is tried.
const std::vector<std::string> last_columns = {"Last Name", "Family Name", "Surname"};
const std::vector<std::string> given_columns = {"First Name", "Given Name"};
const std::vector<std::string> middle_columns = {"Middle Name", "Additional Name"};
const std::vector<std::string> prefix_columns = {"Title", "Name Prefix", "Prefix"};
const std::vector<std::string> full_name_columns = {"Name", "Display Name", "Full Name", "File As"};
const std::vector<std::string> phone_columns = {"Primary Phone", "Home Phone", "Mobile Phone", "Mobile Number",
                                                "Business Phone", "Work Phone", "Home Phone 2", "Business Phone 2",
                                                "Other Phone", "Company Main Phone"};

// The e-mail addresses, which the card kept of a row holds.
const std::vector<std::string> email_columns = {"E-mail Address", "E-mail 1 - Value", "Primary Email", "Email",
                                                "E-mail", "Email Address", "Email Home", "Email Work",
                                                "E-mail 2 Address", "E-mail 3 Address", "Secondary Email"};
// The telephone columns of Outlook and Thunderbird by the types of a card's TEL.
const std::vector<std::pair<std::string, std::vector<std::string>>> typed_phone_columns = {
    {"Primary Phone", {"pref"}},    {"Home Phone", {"home"}},          {"Mobile Phone", {"cell"}},
    {"Mobile Number", {"cell"}},    {"Business Phone", {"work"}},      {"Work Phone", {"work"}},
    {"Home Phone 2", {"home"}},     {"Business Phone 2", {"work"}},    {"Other Phone", {}},
    {"Company Main Phone", {"work"}}, {"Business Fax", {"work", "fax"}}, {"Home Fax", {"home", "fax"}},
    {"Fax Number", {"fax"}},        {"Pager", {"pager"}},              {"Pager Number", {"pager"}}};
const std::vector<std::string> suffix_columns = {"Name Suffix", "Suffix"};
const std::vector<std::string> title_columns = {"Organization 1 - Title", "Job Title"};
const std::vector<std::string> company_columns = {"Company", "Organization", "Organisation", "Organization 1 - Name",
                                                  "Organization Name", "Company Name"};
// The groups a person is in: Google's labels ("* myContacts ::: Friends", its own groups
// marked "* "), in older exports its group membership, Outlook's categories ("Friends;Work").
const std::vector<std::string> category_columns = {"Labels", "Group Membership", "Categories"};
// The name in Latin letters or kana: Google's Yomi and phonetic columns.
const std::vector<std::string> phonetic_last_columns = {"Family Name Yomi", "Phonetic Last Name"};
const std::vector<std::string> phonetic_given_columns = {"Given Name Yomi", "Phonetic First Name"};

// One address as Outlook, Thunderbird or Roundcube write it, by column names: each part in
// the names of each program, for one person's columns may mix them (Roundcube writes
// "Business Street" beside "Work City" and "Home Zip").
struct address_columns {
    std::vector<std::string> lines;  // street lines, PO box
    std::vector<std::string> city, region, postal, country;
};
const std::vector<address_columns> fixed_addresses = {
    {{"Home Street", "Home Street 2", "Home Street 3", "Home Address", "Home Address 2", "Home Address PO Box"},
     {"Home City"},
     {"Home State", "Home Region"},
     {"Home Postal Code", "Home ZipCode", "Home Zip", "Home Zip Code"},
     {"Home Country/Region", "Home Country"}},
    {{"Business Street", "Business Street 2", "Business Street 3", "Work Address", "Work Address 2", "Work Street",
      "Business Address PO Box"},
     {"Business City", "Work City"},
     {"Business State", "Work State"},
     {"Business Postal Code", "Work ZipCode", "Work Zip", "Business Zip", "Work Postal Code"},
     {"Business Country/Region", "Work Country", "Business Country"}},
    {{"Other Street", "Other Street 2", "Other Street 3", "Other Address", "Other Address PO Box"},
     {"Other City"},
     {"Other State"},
     {"Other Postal Code", "Other ZipCode", "Other Zip"},
     {"Other Country/Region", "Other Country"}},
};

struct row {
    int line = 0;
    std::vector<std::string> fields;  // those of the columns kept
    bool any_text = false;  // a field holds something, kept or not
    bool broken = false;  // a quote opened at `broken_line` is never closed
    int broken_line = 0;
};

// The rows of RFC 4180 text, one at a time, read where the text lies; every line end an
// editor counts (see editor_lines) ends a row, and one inside a quoted field is an LF. A
// row with a quote that is never closed would swallow the rest of the file: it is kept as
// broken (`broken`, its line) and the rows go on at the line after its start.
class row_scanner {
public:
    row_scanner(std::string_view text, char separator)
        : text_(text), separator_(separator), never_closed_from_(text.rfind('"')) {
        stops_[0] = separator;
    }

    bool at_end() const { return at_ >= text_.size(); }

    // The next row; each field is handed to `field` with its column (from 0) instead of
    // being kept in the row's fields.
    template <typename field_handler>
    row next(field_handler&& field) {
        row r;
        r.line = line_;
        size_t column = 0;
        auto put = [&](std::string&& f) {
            r.any_text = r.any_text || !f.empty();
            field(column++, std::move(f), r);
        };
        const size_t row_start = at_;
        std::string f;
        bool quoted_field = false;
        for (;;) {
            if (at_ >= text_.size()) {
                put(std::move(f));
                break;
            }
            const char c = text_[at_];
            if (c == '"' && f.empty() && !quoted_field) {
                // A quoted field: up to the lone closing quote; "" is one quote.
                quoted_field = true;
                const std::optional<size_t> length = at_ < never_closed_from_ ? quoted_length() : std::nullopt;
                if (!length) {
                    // The field as far as its line goes, and the next row at the line after the row's first.
                    never_closed_from_ = std::min(never_closed_from_, at_);
                    r.broken = true;
                    r.broken_line = line_;
                    f.assign(text_.substr(at_ + 1, line_end_from(at_) - at_ - 1));
                    put(std::move(f));
                    at_ = line_end_from(row_start);
                    if (at_ < text_.size()) at_ += line_end_at(text_, at_);
                    line_ = r.line + 1;
                    break;
                }
                f.reserve(*length);
                take_quoted(f);
                continue;
            }
            if (c == separator_) {
                put(std::move(f));
                f.clear();
                quoted_field = false;
                ++at_;
                continue;
            }
            if (const size_t end = line_end_at(text_, at_)) {
                put(std::move(f));
                at_ += end;
                ++line_;
                break;
            }
            // Up to the field's end, quotes and all.
            const size_t stop = std::min(text_.find_first_of(std::string_view(stops_, 3), at_ + 1), text_.size());
            f.append(text_.substr(at_, stop - at_));
            at_ = stop;
        }
        return r;
    }

private:
    // Where the line from `from` ends (the text's end where it does not).
    size_t line_end_from(size_t from) const { return std::min(text_.find_first_of("\r\n", from), text_.size()); }

    // The length of the quoted field opening at at_ once read, or nothing where its closing
    // quote never comes.
    std::optional<size_t> quoted_length() const {
        size_t length = 0;
        for (size_t j = at_ + 1; j < text_.size(); ++j, ++length) {
            if (text_[j] == '"') {
                if (j + 1 >= text_.size() || text_[j + 1] != '"') return length;
                ++j;
            } else if (const size_t end = line_end_at(text_, j)) {
                j += end - 1;
            }
        }
        return std::nullopt;
    }

    // The quoted field opening at at_ (its closing quote known to come) added to `f`, and
    // at_ past its closing quote.
    void take_quoted(std::string& f) {
        size_t j = at_ + 1;
        for (;;) {
            const size_t stop = text_.find_first_of("\"\r\n", j);
            f.append(text_.substr(j, stop - j));
            j = stop;
            if (text_[j] == '"') {
                if (j + 1 >= text_.size() || text_[j + 1] != '"') break;
                f += '"';
                j += 2;
            } else {
                f += '\n';
                j += line_end_at(text_, j);
                ++line_;
            }
        }
        at_ = j + 1;
    }

    std::string_view text_;
    char separator_;
    char stops_[3] = {',', '\r', '\n'};  // what ends an unquoted run: the separator and line ends
    // A quote opened here or after it is never closed: the last quote of the text, or one
    // whose closing quote was looked for up to the end (it is not looked for twice).
    size_t never_closed_from_;
    size_t at_ = 0;
    int line_ = 1;
};

// The separator the header row holds most of (outside quotes): comma, semicolon or tab.
char separator_of(std::string_view text) {
    size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && c == ',') ++commas;
        else if (!quoted && c == ';') ++semicolons;
        else if (!quoted && c == '\t') ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs) return ';';
    if (tabs > commas && tabs > semicolons) return '\t';
    return ',';
}

// The parts of Google's numbered groups ("Phone 2 - Value", "Address 1 - City") that kov
// reads; PO Box to Country in the order of a card's ADR.
enum class group_part { label, type, value, formatted, po_box, extended, street, city, region, postal_code, country };
constexpr std::array<const char*, 11> group_part_names = {"Label",  "Type",     "Value",  "Formatted",
                                                          "PO Box", "Extended Address", "Street", "City",
                                                          "Region", "Postal Code", "Country"};

// One numbered group of a header row: its number and the column of each part it has.
struct numbered_group {
    int number = 0;
    std::array<std::optional<size_t>, group_part_names.size()> columns;
    std::optional<size_t> operator[](group_part p) const { return columns[size_t(p)]; }
};

// The header row's columns by name, those kov may read alone (a header row of any length
// costs only those).
class header_map {
public:
    explicit header_map(const std::set<std::string>& wanted) : wanted_(wanted) {}
    void add(size_t column, std::string_view name) {
        const std::string exact = trimmed(name), folded = lower_ascii(exact);
        if (!wanted_.count(folded)) return;
        exact_.emplace(exact, column);
        folded_.emplace(folded, column);
        last_ = std::max(last_, column);
    }
    std::optional<size_t> exact(const std::string& name) const {
        auto it = exact_.find(name);
        return it == exact_.end() ? std::nullopt : std::optional<size_t>(it->second);
    }
    // Each name asked for is looked up once for the file (every row asks for the same ones).
    std::optional<size_t> find(const std::string& name) const {
        auto [known, added] = found_.try_emplace(name);
        if (added) {
            auto it = folded_.find(lower_ascii(name));
            if (it != folded_.end()) known->second = it->second;
        }
        return known->second;
    }
    // The columns of a list of names, in the list's order (those the header has): looked up
    // once for the file, each list by its place (the lists are the constant tables above).
    const std::vector<size_t>& columns_of(const std::vector<std::string>& names) const {
        auto [it, added] = lists_.try_emplace(&names);
        if (added)
            for (const std::string& name : names)
                if (const std::optional<size_t> column = find(name)) it->second.push_back(*column);
        return it->second;
    }
    // The columns a row needs: those up to the last one named here.
    size_t columns() const { return folded_.empty() ? 0 : last_ + 1; }
    // Google's groups of a name ("Phone") that the header has, in the order of their numbers,
    // each with the columns of its parts: found once for the file.
    const std::vector<numbered_group>& groups(const std::string& group) const {
        auto [it, added] = groups_.try_emplace(group);
        if (added)
            for (int n : numbers(group)) {
                numbered_group& g = it->second.emplace_back();
                g.number = n;
                const std::string prefix = group + " " + std::to_string(n) + " - ";
                for (size_t part = 0; part < group_part_names.size(); ++part)
                    g.columns[part] = find(prefix + group_part_names[part]);
            }
        return it->second;
    }
    // The numbers of Google's groups ("Phone 2 - Value", ...) that the header has, from 1 to
    // 20, in order: found among the header's own names (a few), not by asking for each one.
    const std::vector<int>& numbers(const std::string& group) const {
        auto [it, added] = numbers_.try_emplace(group);
        if (added) {
            const std::string prefix = lower_ascii(group) + " ";
            std::set<int> present;
            for (auto name = folded_.lower_bound(prefix); name != folded_.end(); ++name) {
                const std::string_view n(name->first);
                if (n.substr(0, prefix.size()) != prefix) break;
                const size_t digits = n.find(' ', prefix.size());
                if (digits == std::string_view::npos) continue;
                const std::string_view number = n.substr(prefix.size(), digits - prefix.size());
                int value = number.empty() || number[0] == '0' ? 99 : 0;
                for (char c : number) value = c >= '0' && c <= '9' && value <= 20 ? 10 * value + (c - '0') : 99;
                if (value < 1 || value > 20) continue;
                const std::string_view part = n.substr(digits);
                for (const std::string_view p : {" - value", " - street", " - formatted", " - city", " - postal code"})
                    if (part == p) present.insert(value);
            }
            it->second.assign(present.begin(), present.end());
        }
        return it->second;
    }

private:
    const std::set<std::string>& wanted_;
    std::map<std::string, size_t> exact_;
    std::map<std::string, size_t> folded_;  // first of each name wins (emplace keeps it)
    size_t last_ = 0;
    mutable std::map<std::string, std::vector<int>> numbers_;
    mutable std::map<std::string, std::vector<numbered_group>> groups_;
    mutable std::unordered_map<std::string, std::optional<size_t>> found_;
    mutable std::unordered_map<const std::vector<std::string>*, std::vector<size_t>> lists_;
};

struct row_reader {
    const header_map& headers;
    const row& r;
    // The row's field of a column, "" for a column the header or the row lacks.
    const std::string& get(std::optional<size_t> column) const {
        static const std::string none;
        return column && *column < r.fields.size() ? r.fields[*column] : none;
    }
    const std::string& get(const std::string& name) const { return get(headers.find(name)); }
    const std::string& get(const numbered_group& g, group_part part) const { return get(g[part]); }
    std::string first_of(const std::vector<std::string>& names) const {
        for (const size_t column : headers.columns_of(names))
            if (std::string v = trimmed(get(column)); !v.empty()) return v;
        return "";
    }
};

// Google's numbered groups: "Phone 1 - Value", "Address 2 - City", ... with a label (the
// primary one starts with "*"). Numbers in the order to try: primary first, then those
// whose label holds one of `usual`, then the rest.
std::vector<const numbered_group*> google_order(const row_reader& in, const std::string& group,
                                                const std::vector<std::string>& usual) {
    std::vector<std::pair<int, const numbered_group*>> ranked;
    for (const numbered_group& g : in.headers.groups(group)) {
        const std::string label = lower_ascii(in.get(g, group_part::label) + in.get(g, group_part::type));
        int rank = 2;
        if (label.find('*') != std::string::npos) rank = 0;
        else
            for (const std::string& u : usual)
                if (label.find(u) != std::string::npos) rank = 1;
        ranked.emplace_back(rank, &g);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<const numbered_group*> order;
    for (auto& [rank, g] : ranked) order.push_back(g);
    return order;
}

void add_lines(std::vector<std::string>& lines, const std::string& text) {
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        if (std::string l = trimmed(text.substr(start, end - start)); !l.empty()) lines.push_back(l);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// An address of a row: the parts of a card's ADR and the types of its label.
struct row_address {
    std::array<std::string, 7> parts;  // PO box, extended, street, city, region, postal code, country
    std::vector<std::string> lines;   // the lines kov takes, in their order
    std::vector<std::string> types;
};

std::vector<std::string> types_of_label(const std::string& label) {
    const std::string l = lower_ascii(label);
    std::vector<std::string> types;
    if (l.find("home") != std::string::npos) types.push_back("home");
    if (l.find("work") != std::string::npos || l.find("business") != std::string::npos) types.push_back("work");
    if (l.find("mobile") != std::string::npos || l.find("cell") != std::string::npos) types.push_back("cell");
    if (l.find("fax") != std::string::npos) types.push_back("fax");
    if (l.find("pager") != std::string::npos) types.push_back("pager");
    if (l.find("main") != std::string::npos) types.push_back("main");
    return types;
}

// The row's addresses in the order kov tries them (Google's primary and home first, then
// Outlook's and Thunderbird's home, business and other), those without text left out.
std::vector<row_address> addresses_of(const header_map& headers, const row_reader& in) {
    std::vector<row_address> out;
    for (const numbered_group* g : google_order(in, "Address", {"home"})) {
        row_address a;
        for (size_t i = 0; i < a.parts.size(); ++i) a.parts[i] = trimmed(in.get(*g, group_part(size_t(group_part::po_box) + i)));
        for (size_t c : {0, 1, 2, 3, 4, 6}) add_lines(a.lines, a.parts[c]);
        if (a.lines.empty() && a.parts[5].empty()) {
            add_lines(a.lines, in.get(*g, group_part::formatted));
            a.parts[2] = join_present(a.lines, "\n");
        }
        if (a.lines.empty() && a.parts[5].empty()) continue;
        a.types = types_of_label(in.get(*g, group_part::type) + in.get(*g, group_part::label));
        out.push_back(std::move(a));
    }
    static const char* const group_types[] = {"home", "work", ""};
    for (size_t g = 0; g < fixed_addresses.size(); ++g) {
        const address_columns& a = fixed_addresses[g];
        // Outlook and Thunderbird share some names ("Home City"): a group counts in the
        // file that has its street columns.
        const std::vector<size_t>& street_columns = headers.columns_of(a.lines);
        if (street_columns.empty()) continue;
        row_address r;
        std::vector<std::string> street;
        for (const size_t column : street_columns) add_lines(street, in.get(column));
        r.parts = {"", "", join_present(street, "\n"), in.first_of(a.city), in.first_of(a.region), in.first_of(a.postal),
                   in.first_of(a.country)};
        r.lines = street;
        for (const auto* part : {&a.city, &a.region, &a.country}) add_lines(r.lines, in.first_of(*part));
        if (r.lines.empty() && r.parts[5].empty()) continue;
        if (*group_types[g]) r.types.push_back(group_types[g]);
        out.push_back(std::move(r));
    }
    return out;
}

void read_address(const std::vector<row_address>& addresses, contact& c) {
    if (addresses.empty()) return;
    c.address_lines = addresses[0].lines;
    c.postal_code = addresses[0].parts[5];
}

void read_telephone(const row_reader& in, contact& c) {
    for (const numbered_group* g : google_order(in, "Phone", {"home", "mobile", "main", "cell"})) {
        std::string v = in.get(*g, group_part::value);
        if (const size_t more = v.find(":::"); more != std::string::npos) v = v.substr(0, more);  // several numbers
        if (v = trimmed(v); !v.empty()) {
            c.telephone = v;
            return;
        }
    }
    c.telephone = in.first_of(phone_columns);
}

// The names of the columns kov reads, made once (a constant table, like the lists above).
const std::vector<std::string>& known_columns() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto* list : {&last_columns, &given_columns, &middle_columns, &prefix_columns, &full_name_columns,
                                 &phone_columns})
            all.insert(all.end(), list->begin(), list->end());
        for (const char* g : {"Phone 1 - Value", "Address 1 - Street", "Address 1 - City", "Address 1 - Postal Code",
                              "Address 1 - Formatted"})
            all.push_back(g);
        for (const address_columns& a : fixed_addresses) {
            all.insert(all.end(), a.lines.begin(), a.lines.end());
            for (const auto* part : {&a.city, &a.region, &a.postal, &a.country}) all.insert(all.end(), part->begin(), part->end());
        }
        all.insert(all.end(), company_columns.begin(), company_columns.end());
        all.insert(all.end(), email_columns.begin(), email_columns.end());
        for (const auto& [name, types] : typed_phone_columns) all.push_back(name);
        all.insert(all.end(), suffix_columns.begin(), suffix_columns.end());
        all.insert(all.end(), title_columns.begin(), title_columns.end());
        for (const own_column& o : own_columns) all.push_back(o.name);
        std::vector<std::string> unique;
        for (const std::string& n : all)
            if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
        return unique;
    }();
    return names;
}

// The same in small letters, with the phonetic columns and Google's numbered groups: the
// header names a file's reading keeps (a header row of any length costs these alone).
const std::set<std::string>& wanted_columns() {
    static const std::set<std::string> wanted = [] {
        std::set<std::string> names;
        for (const auto* list : {&phonetic_last_columns, &phonetic_given_columns, &category_columns})
            for (const std::string& name : *list) names.insert(lower_ascii(name));
        for (const std::string& name : known_columns()) names.insert(lower_ascii(name));
        // Google's numbered groups, as far as kov looks ("Phone 3 - Value", "Address 12 - City").
        for (const char* group : {"phone", "address", "e-mail"})
            for (int n = 1; n <= 20; ++n)
                for (const char* part : {"value", "type", "label", "formatted", "street", "city", "po box", "region",
                                         "postal code", "country", "extended address"})
                    names.insert(std::string(group) + " " + std::to_string(n) + " - " + part);
        return names;
    }();
    return wanted;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A telephone number and nothing else: "+" then digits, blanks and ( ) - . / only.
bool plain_number(std::string_view text) {
    if (text.empty() || text[0] != '+') return false;
    return text.find_first_not_of("0123456789 ()-./", 1) == std::string_view::npos;
}

// A cell as a spreadsheet must take it: text that a spreadsheet would read as a formula
// (or that starts with the mark itself, so that an added mark is always told from a
// stored one) gets a leading "'".
std::string guarded(std::string_view text, bool telephone) {
    if (text.empty() || std::string_view("=+-@\t\r'").find(text[0]) == std::string_view::npos) return std::string(text);
    if (telephone && plain_number(text)) return std::string(text);
    return "'" + std::string(text);
}

std::string cell(std::string_view text, bool telephone = false) { return quoted(guarded(text, telephone)); }

// The values of a cell that holds several (Google's "a ::: b").
std::vector<std::string> values_of(const std::string& cell) {
    std::vector<std::string> out;
    for (size_t at = 0;;) {
        const size_t more = cell.find(":::", at);
        if (std::string v = trimmed(cell.substr(at, more == std::string::npos ? std::string::npos : more - at)); !v.empty())
            out.push_back(v);
        if (more == std::string::npos) return out;
        at = more + 3;
    }
}

// The categories of a row, from every column of groups, each once (in any case) in the
// order they come: Google's values at ":::" without the "* " of its own groups, Outlook's at ";".
std::vector<std::string> categories_of(const row_reader& in) {
    std::vector<std::string> out;
    auto add = [&](std::string v) {
        if (v.size() > 1 && v[0] == '*') v = trimmed(v.substr(1));
        if (v.empty() || std::any_of(out.begin(), out.end(), [&](const std::string& o) { return equal_ignoring_case(o, v); }))
            return;
        out.push_back(std::move(v));
    };
    for (const std::string& column : category_columns)
        for (const std::string& value : values_of(in.get(column))) {
            if (column != "Categories") {
                add(value);
                continue;
            }
            for (size_t at = 0; at <= value.size();) {
                const size_t end = std::min(value.find(';', at), value.size());
                add(trimmed(value.substr(at, end - at)));
                at = end + 1;
            }
        }
    return out;
}

// The row as a vCard 3.0 of its parts: N, FN, ORG, TITLE, every e-mail, telephone and
// address with the types of its column or label; the telephone and address kov took are
// the preferred ones, so that the card gives the row's entry (where it would not, kov's
// own X-KOV- values go along).
// The named e-mail and telephone columns a file has, found once for all its rows: each
// column's place and the types of a card's property.
struct typed_columns {
    std::vector<std::pair<size_t, std::vector<std::string>>> emails, phones;
};

typed_columns typed_columns_of(const header_map& headers) {
    typed_columns t;
    for (const std::string& column : email_columns) {
        const std::optional<size_t> at = headers.find(column);
        if (!at) continue;
        const std::string l = lower_ascii(column);
        t.emails.emplace_back(*at, l.find("home") != std::string::npos   ? std::vector<std::string>{"home"}
                                   : l.find("work") != std::string::npos ? std::vector<std::string>{"work"}
                                                                         : std::vector<std::string>{});
    }
    for (const auto& [column, types] : typed_phone_columns)
        if (const std::optional<size_t> at = headers.find(column)) t.phones.emplace_back(*at, types);
    return t;
}

// The person's fields as the card gives them are the row's: then so is the entry.
bool same_fields(const contact& a, const contact& b) {
    return a.last_name == b.last_name && a.first_name == b.first_name && a.given_name == b.given_name &&
           a.address_lines == b.address_lines && a.postal_code == b.postal_code && a.telephone == b.telephone &&
           a.organisation == b.organisation && a.phonetic_last == b.phonetic_last && a.phonetic_given == b.phonetic_given;
}

// `c.converted` is the entry of the row when the card was compared with it entry for entry.
vcard card_of_row(const header_map& headers, const typed_columns& columns, const row_reader& in, contact& c,
                  const std::vector<row_address>& addresses) {
    auto field = [&](size_t at) -> const std::string& { return in.get(at); };
    vcard card;
    card.version = std::string(export_version);
    auto add = [&](std::string_view name, const std::vector<std::string>& types, const std::vector<std::string>& parts) {
        card.properties.push_back(new_property(name, types, parts, card));
    };
    const std::string family = in.first_of(last_columns), given = in.first_of(given_columns),
                      additional = in.first_of(middle_columns), prefix = in.first_of(prefix_columns),
                      suffix = in.first_of(suffix_columns);
    std::string full = in.first_of(full_name_columns);
    if (full.empty()) full = join_present({prefix, given, additional, family, suffix}, " ");
    if (full.empty()) full = c.organisation;
    add("FN", {}, {full});
    if (!join_present({family, given, additional, prefix, suffix}, "").empty())
        add("N", {}, {family, given, additional, prefix, suffix});
    if (!c.organisation.empty()) add("ORG", {}, {c.organisation});
    if (const std::string title = in.first_of(title_columns); !title.empty()) add("TITLE", {}, {title});
    if (const std::vector<std::string> categories = categories_of(in); !categories.empty()) {
        std::string list;  // each category escaped, its commas too, the list at ","
        for (const std::string& category : categories) list += (list.empty() ? "" : ",") + escaped_component(category, false);
        vcard_property p = new_property("CATEGORIES", {}, {}, card);
        set_escaped_components(p, {list}, card);
        card.properties.push_back(std::move(p));
    }
    if (!c.phonetic_last.empty()) add("X-PHONETIC-LAST-NAME", {}, {c.phonetic_last});
    if (!c.phonetic_given.empty()) add("X-PHONETIC-FIRST-NAME", {}, {c.phonetic_given});
    std::set<std::string> emails;
    auto add_email = [&](const std::string& cell, std::vector<std::string> types) {
        for (const std::string& v : values_of(cell)) {
            if (emails.insert(v).second) add("EMAIL", types, {v});
            std::erase(types, "pref");  // the first of a cell is the primary one
        }
    };
    for (const numbered_group& g : headers.groups("E-mail")) {
        const std::string label = in.get(g, group_part::type) + in.get(g, group_part::label);
        std::vector<std::string> types = types_of_label(label);
        if (label.find('*') != std::string::npos) types.push_back("pref");
        add_email(in.get(g, group_part::value), types);
    }
    for (const auto& [at, types] : columns.emails) add_email(field(at), types);
    bool shown = false;  // the telephone kov took has its TEL
    auto add_phone = [&](const std::string& cell, std::vector<std::string> types) {
        for (const std::string& v : values_of(cell)) {
            std::vector<std::string> t = types;
            if (!shown && v == c.telephone) {
                shown = true;
                if (std::find(t.begin(), t.end(), "pref") == t.end()) t.push_back("pref");
            } else {
                std::erase(t, "pref");
            }
            add("TEL", t, {v});
        }
    };
    for (const numbered_group* g : google_order(in, "Phone", {"home", "mobile", "main", "cell"}))
        add_phone(in.get(*g, group_part::value), types_of_label(in.get(*g, group_part::type) + in.get(*g, group_part::label)));
    for (const auto& [at, types] : columns.phones) add_phone(field(at), types);
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::vector<std::string> types = addresses[i].types;
        if (i == 0) types.push_back("pref");
        add("ADR", types, std::vector<std::string>(addresses[i].parts.begin(), addresses[i].parts.end()));
    }
    // Whatever the card would not give back as the row does goes along exactly.
    const contact read_back = card_contact(1, card);
    if (same_fields(read_back, c)) return card;
    c.converted = std::make_shared<const converted_entry>(entry_from_contact(c));
    const address_entry& from_row = c.converted->entry;
    const address_entry from_card = entry_from_contact(read_back).entry;
    bool lines_differ = false;
    for (field_id id : {field_id::address_1, field_id::address_2, field_id::address_3, field_id::address_4})
        lines_differ = lines_differ || field_value(from_row, id) != field_value(from_card, id);
    for (const exact_property& x : exact_properties()) {
        const bool address_line = x.id >= field_id::address_1 && x.id <= field_id::address_4;
        if (address_line ? lines_differ : field_value(from_row, x.id) != field_value(from_card, x.id))
            add(x.name, {}, {cp437_to_utf8(field_value(from_row, x.id))});
    }
    return card;
}

}  // namespace

std::optional<read_failure> read_csv(std::string_view bytes, const read_handler& to) {
    std::string converted;
    const std::string_view text = utf8_text_view(bytes, converted);
    // An empty file (such as the export of an empty book) holds nobody.
    if (text.find_first_not_of(" \t\n\r") == std::string_view::npos) return std::nullopt;
    row_scanner rows(text, separator_of(text));
    header_map headers(wanted_columns());
    const row header = rows.next([&](size_t column, std::string&& name, row&) { headers.add(column, name); });
    if (header.broken) return read_failure{header.broken_line, "a quoted field of the header row is not closed"};
    bool own = true;
    for (const own_column& o : own_columns) own = own && headers.exact(o.name);
    bool known = own;
    for (const std::string& name : known_columns()) known = known || headers.find(name);
    if (!known)
        return read_failure{header.line, "not a vCard file, and as CSV its header row names none of the columns kov "
                                         "reads (such as Last Name, First Name, Home Street, Phone 1 - Value)"};
    const size_t columns = headers.columns();
    const typed_columns columns_typed = typed_columns_of(headers);
    while (!rows.at_end()) {
        const row r = rows.next([columns](size_t column, std::string&& field, row& in) {
            if (column < columns) in.fields.push_back(std::move(field));
        });
        if (!r.any_text) continue;
        contact c;
        c.where = "line " + std::to_string(r.line);
        if (r.broken)
            c.unreadable = "a quoted field opened at line " + std::to_string(r.broken_line) +
                           " is never closed; the rows go on at line " + std::to_string(r.line + 1);
        const row_reader in{headers, r};
        if (own) {
            for (const own_column& o : own_columns) {
                const size_t col = *headers.exact(o.name);
                std::string value = col < r.fields.size() ? r.fields[col] : "";
                if (!value.empty() && value[0] == '\'') value.erase(0, 1);  // the mark the export added
                c.exact_of(o.id) = value;
            }
            to.person(std::move(c));
            continue;
        }
        // A name that is only an e-mail address is no name.
        auto name_of = [&](const std::vector<std::string>& columns) {
            const std::string v = in.first_of(columns);
            return is_email_address(v) ? std::string() : v;
        };
        c.last_name = name_of(last_columns);
        c.given_name = name_of(given_columns);
        c.first_name = join_present({name_of(prefix_columns), c.given_name, name_of(middle_columns)}, " ");
        if (c.last_name.empty() && c.first_name.empty()) {
            const std::string full = name_of(full_name_columns);
            const size_t blank = full.find_last_of(' ');
            c.last_name = blank == std::string::npos ? full : trimmed(full.substr(blank + 1));
            c.first_name = blank == std::string::npos ? "" : trimmed(full.substr(0, blank));
            c.given_name = c.first_name;
        }
        c.organisation = name_of(company_columns);
        c.phonetic_last = in.first_of(phonetic_last_columns);
        c.phonetic_given = in.first_of(phonetic_given_columns);
        const std::vector<row_address> addresses = addresses_of(headers, in);
        read_address(addresses, c);
        read_telephone(in, c);
        // The row's parts and e-mails, kept beside the book as a card's are.
        c.card = card_text(card_of_row(headers, columns_typed, in, c, addresses));
        to.person(std::move(c));
    }
    return std::nullopt;
}

read_result read_csv(std::string_view bytes) {
    read_result result;
    result.failure = read_csv(bytes, gathered_into(result));
    return result;
}

std::string write_csv(const address_store& store) {
    std::string out;
    for (const own_column& o : own_columns) out += (o.id == own_columns[0].id ? "" : ",") + quoted(o.name);
    out += "\r\n";
    for (int slot = 0; slot < store.entry_count; ++slot) {
        const address_entry& e = store.entry_table[size_t(slot)];
        for (const own_column& o : own_columns)
            out += (o.id == own_columns[0].id ? "" : ",") +
                   cell(cp437_to_utf8(field_value(e, o.id)), o.id == field_id::telephone);
        out += "\r\n";
    }
    return out;
}

namespace {

// One person as the columns of Google's contacts CSV: the name's parts, each e-mail,
// telephone and address with its label, the organisation.
struct contacts_row {
    std::string name, given, additional, family, prefix, suffix, organisation, title;
    std::vector<std::string> categories;                               // the card's CATEGORIES
    std::vector<std::pair<std::string, std::string>> emails, phones;  // label, value
    struct address {
        std::string label, formatted;
        std::array<std::string, 7> parts;  // ADR's: PO box, extended, street, city, region, postal code, country
    };
    std::vector<address> addresses;
};

// Google's label of a TEL, EMAIL or ADR by its types; "* " marks the one kov shows.
std::string label_of(const vcard_property& p, bool shown) {
    const bool work = p.of_type("work"), home = p.of_type("home");
    std::string label;
    if (p.name == "TEL") {
        if (p.of_type("fax")) label = work ? "Work Fax" : home ? "Home Fax" : "Fax";
        else if (p.of_type("cell") || p.of_type("mobile") || p.of_type("iphone")) label = "Mobile";
        else if (p.of_type("pager")) label = "Pager";
        else if (work) label = "Work";
        else if (home) label = "Home";
        else if (p.of_type("main")) label = "Main";
        else label = "Other";
    } else {
        label = work ? "Work" : home ? "Home" : "Other";
    }
    return shown ? "* " + label : label;
}

// A value without its line ends, for a column of one line.
std::string one_line(const std::string& text) {
    std::string out = trimmed(text);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

contacts_row row_of_card(const vcard& card) {
    contacts_row r;
    const card_sources src = choose_sources(card);
    if (const vcard_property* fn = card.first("FN")) r.name = one_line(text_value(*fn));
    if (const vcard_property* n = card.first("N")) {
        const std::vector<std::string> parts = components(*n);
        r.family = one_line(component(parts, 0));
        r.given = one_line(component(parts, 1));
        r.additional = one_line(component(parts, 2));
        r.prefix = one_line(component(parts, 3));
        r.suffix = one_line(component(parts, 4));
    }
    if (src.org >= 0) r.organisation = one_line(components(card.properties[size_t(src.org)]).front());
    if (r.name.empty()) r.name = src.company ? r.organisation : join_present({r.prefix, r.given, r.additional, r.family, r.suffix}, " ");
    if (const vcard_property* title = card.first("TITLE")) r.title = one_line(text_value(*title));
    // What kov shows comes first: its telephone and address.
    std::vector<size_t> order;
    for (int shown : {src.tel, src.adr})
        if (shown >= 0) order.push_back(size_t(shown));
    for (size_t i = 0; i < card.properties.size(); ++i)
        if (int(i) != src.tel && int(i) != src.adr) order.push_back(i);
    for (size_t i : order) {
        const vcard_property& p = card.properties[i];
        const bool shown = int(i) == src.tel || int(i) == src.adr;
        if (p.name == "CATEGORIES") {
            for (std::string& category : list_values(p)) r.categories.push_back(one_line(category));
        } else if (p.name == "EMAIL") {
            if (const std::string v = one_line(text_value(p)); !v.empty()) r.emails.emplace_back(label_of(p, p.preferred()), v);
        } else if (p.name == "TEL") {
            std::string v = one_line(text_value(p));
            if (lower_ascii(v.substr(0, 4)) == "tel:") v = v.substr(4);
            if (!v.empty()) r.phones.emplace_back(label_of(p, shown), v);
        } else if (p.name == "ADR") {
            contacts_row::address a;
            const std::vector<std::string> parts = components(p);
            for (size_t c = 0; c < a.parts.size(); ++c) a.parts[c] = trimmed(component(parts, c));
            std::vector<std::string> lines;
            for (const address_line_source& l : address_lines_of(p)) lines.push_back(l.text);
            if (!a.parts[5].empty()) lines.insert(lines.end() - (a.parts[6].empty() ? 0 : 1), a.parts[5]);
            a.formatted = join_present(lines, "\n");
            if (a.formatted.empty()) continue;
            a.label = label_of(p, shown);
            r.addresses.push_back(std::move(a));
        }
    }
    return r;
}

// An entry of kov's own: its fields as typed, the address lines as one street.
contacts_row row_of_entry(const address_entry& e) {
    contacts_row r;
    r.given = trimmed(typed_form(e.first_name.view()));
    r.family = trimmed(typed_form(e.last_name.view()));
    r.name = join_present({r.given, r.family}, " ");
    if (const std::string tel = trimmed(typed_form(e.telephone.view())); !tel.empty()) r.phones.emplace_back("Home", tel);
    if (const postal_address a = address_of(e); !a.empty()) {
        contacts_row::address out;
        out.label = "Home";
        out.formatted = a.formatted();
        out.parts[2] = a.street;
        out.parts[5] = a.postal_code;
        r.addresses.push_back(std::move(out));
    }
    return r;
}

}  // namespace

std::string write_contacts_csv(const address_store& store, const side_file* side) {
    std::vector<contacts_row> rows;
    const std::vector<std::string> uids = uids_of(store);
    for (int slot = 0; slot < store.entry_count; ++slot) {
        const address_entry& e = store.entry_table[size_t(slot)];
        const side_record* rec = side ? side->find(uids[size_t(slot)]) : nullptr;
        std::optional<vcard> card = rec && !rec->card.empty() ? parse_card(rec->card) : std::nullopt;
        // A card kov made of an entry of its own (its lines in X-KOV-) is that entry.
        if (!card || card->first("X-KOV-ADDRESS-1")) {
            rows.push_back(row_of_entry(e));
            continue;
        }
        // What kov changed goes into the card's own parts first.
        if (rec->card_fields != entry_bytes(e))
            if (std::optional<address_entry> before = entry_of_fields(rec->card_fields)) put_entry(*card, *before, e);
        rows.push_back(row_of_card(*card));
    }
    size_t emails = 1, phones = 1, addresses = 1;
    for (const contacts_row& r : rows) {
        emails = std::max(emails, r.emails.size());
        phones = std::max(phones, r.phones.size());
        addresses = std::max(addresses, r.addresses.size());
    }
    static const char* const address_parts[] = {"Type", "Formatted", "Street", "City", "PO Box", "Region",
                                                "Postal Code", "Country", "Extended Address"};
    std::vector<std::string> header = {"Name", "Given Name", "Additional Name", "Family Name", "Name Prefix",
                                       "Name Suffix", "Group Membership"};
    for (size_t i = 1; i <= emails; ++i)
        for (const char* part : {"Type", "Value"}) header.push_back("E-mail " + std::to_string(i) + " - " + part);
    for (size_t i = 1; i <= phones; ++i)
        for (const char* part : {"Type", "Value"}) header.push_back("Phone " + std::to_string(i) + " - " + part);
    for (size_t i = 1; i <= addresses; ++i)
        for (const char* part : address_parts) header.push_back("Address " + std::to_string(i) + " - " + part);
    for (const char* part : {"Type", "Name", "Title"}) header.push_back(std::string("Organization 1 - ") + part);
    std::string out;
    for (size_t i = 0; i < header.size(); ++i) out += (i ? "," : "") + quoted(header[i]);
    out += "\r\n";
    for (const contacts_row& r : rows) {
        std::string line;
        auto put = [&](const std::string& v, bool telephone = false) { line += (line.empty() ? "" : ",") + cell(v, telephone); };
        for (const std::string* v : {&r.name, &r.given, &r.additional, &r.family, &r.prefix, &r.suffix}) put(*v);
        // Google's own group, then the labels of the card's categories, Google's own marked "* ".
        std::string groups = "* myContacts";
        for (const std::string& category : r.categories) {
            if (equal_ignoring_case(category, "myContacts") || equal_ignoring_case(category, "My Contacts")) continue;
            groups += std::string(" ::: ") + (equal_ignoring_case(category, "starred") ? "* " : "") + category;
        }
        put(groups);
        for (size_t i = 0; i < emails; ++i) {
            put(i < r.emails.size() ? r.emails[i].first : "");
            put(i < r.emails.size() ? r.emails[i].second : "");
        }
        for (size_t i = 0; i < phones; ++i) {
            put(i < r.phones.size() ? r.phones[i].first : "");
            put(i < r.phones.size() ? r.phones[i].second : "", true);
        }
        for (size_t i = 0; i < addresses; ++i) {
            const contacts_row::address* a = i < r.addresses.size() ? &r.addresses[i] : nullptr;
            put(a ? a->label : "");
            put(a ? a->formatted : "");
            // Street, City, PO Box, Region, Postal Code, Country, Extended Address.
            for (size_t c : {2, 3, 0, 4, 5, 6, 1}) put(a ? a->parts[c] : "");
        }
        put(r.organisation.empty() && r.title.empty() ? "" : "Work");
        put(r.organisation);
        put(r.title);
        out += line + "\r\n";
    }
    return out;
}

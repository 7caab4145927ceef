#include "interchange/csv.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "interchange/postal_address.h"
#include "interchange/text.h"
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

// The columns that show a file of contacts although kov takes nothing from them.
const std::vector<std::string> email_columns = {"E-mail Address", "E-mail 1 - Value", "Primary Email", "Email",
                                                "E-mail", "Email Address", "Email Home", "Email Work"};
const std::vector<std::string> company_columns = {"Company", "Organization", "Organisation", "Organization 1 - Name",
                                                  "Organization Name", "Company Name"};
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

// The rows of RFC 4180 text (line ends made single LFs), one at a time. A row with a quote
// that is never closed would swallow the rest of the file: it is kept as broken (`broken`,
// its line) and the rows go on at the line after its start.
class row_scanner {
public:
    row_scanner(std::string_view text, char separator)
        : text_(text), separator_(separator), never_closed_from_(text.rfind('"')) {}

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
                const int opened = line_;
                bool closed = false;
                size_t j = at_ + 1;
                if (at_ < never_closed_from_) {
                    for (; j < text_.size(); ++j) {
                        if (text_[j] == '"') {
                            if (j + 1 < text_.size() && text_[j + 1] == '"') {
                                f += '"';
                                ++j;
                                continue;
                            }
                            closed = true;
                            break;
                        }
                        if (text_[j] == '\n') ++line_;
                        f += text_[j];
                    }
                }
                if (!closed) {
                    // The field as far as its line goes, and the next row at the line after the row's first.
                    never_closed_from_ = std::min(never_closed_from_, at_);
                    r.broken = true;
                    r.broken_line = opened;
                    const size_t field_end = std::min(text_.find('\n', at_), text_.size());
                    f.assign(text_.substr(at_ + 1, field_end - at_ - 1));
                    put(std::move(f));
                    const size_t end = text_.find('\n', row_start);
                    at_ = end == std::string_view::npos ? text_.size() : end + 1;
                    line_ = r.line + 1;
                    break;
                }
                at_ = j + 1;
                continue;
            }
            if (c == separator_) {
                put(std::move(f));
                f.clear();
                quoted_field = false;
                ++at_;
                continue;
            }
            if (c == '\n') {
                put(std::move(f));
                ++at_;
                ++line_;
                break;
            }
            f += c;
            ++at_;
        }
        return r;
    }

private:
    std::string_view text_;
    char separator_;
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

// The header row's columns by name, those kov may read alone (a header row of any length
// costs only those).
class header_map {
public:
    explicit header_map(const std::set<std::string>& wanted) : wanted_(wanted) {}
    void add(size_t column, std::string_view name) {
        const std::string exact = trimmed(name), folded = lower_ascii(exact);
        if (!wanted_.count(folded) && !numbered_name(folded)) return;
        exact_.emplace(exact, column);
        folded_.emplace(folded, column);
        last_ = std::max(last_, column);
    }
    std::optional<size_t> exact(const std::string& name) const {
        auto it = exact_.find(name);
        return it == exact_.end() ? std::nullopt : std::optional<size_t>(it->second);
    }
    std::optional<size_t> find(const std::string& name) const {
        auto it = folded_.find(lower_ascii(name));
        return it == folded_.end() ? std::nullopt : std::optional<size_t>(it->second);
    }
    // The columns a row needs: those up to the last one named here.
    size_t columns() const { return folded_.empty() ? 0 : last_ + 1; }
    // The numbers of Google's groups ("Phone 2 - Value", ...) that the header has.
    const std::vector<int>& numbers(const std::string& group) const {
        auto [it, added] = numbers_.try_emplace(group);
        if (added)
            for (int n = 1; n <= 20; ++n) {
                const std::string prefix = group + " " + std::to_string(n) + " - ";
                bool present = false;
                for (const char* part : {"Value", "Street", "Formatted", "City", "Postal Code"})
                    if (find(prefix + part)) present = true;
                if (present) it->second.push_back(n);
            }
        return it->second;
    }

private:
    // "phone 3 - value", "address 12 - city": a name of Google's numbered groups.
    static bool numbered_name(std::string_view name) {
        for (std::string_view group : {"phone ", "address "}) {
            if (name.substr(0, group.size()) != group) continue;
            size_t at = group.size();
            const size_t digits = at;
            while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
            return at > digits && name.substr(at, 3) == " - ";
        }
        return false;
    }
    const std::set<std::string>& wanted_;
    std::map<std::string, size_t> exact_;
    std::map<std::string, size_t> folded_;  // first of each name wins (emplace keeps it)
    size_t last_ = 0;
    mutable std::map<std::string, std::vector<int>> numbers_;
};

struct row_reader {
    const header_map& headers;
    const row& r;
    std::string get(const std::string& name) const {
        auto i = headers.find(name);
        return i && *i < r.fields.size() ? r.fields[*i] : "";
    }
    std::string first_of(const std::vector<std::string>& names) const {
        for (const std::string& n : names)
            if (std::string v = trimmed(get(n)); !v.empty()) return v;
        return "";
    }
};

// Google's numbered groups: "Phone 1 - Value", "Address 2 - City", ... with a label (the
// primary one starts with "*"). Numbers in the order to try: primary first, then those
// whose label holds one of `usual`, then the rest.
std::vector<int> google_order(const header_map& headers, const row_reader& in, const std::string& group,
                              const std::vector<std::string>& usual) {
    std::vector<std::pair<int, int>> ranked;
    for (int n : headers.numbers(group)) {
        const std::string prefix = group + " " + std::to_string(n) + " - ";
        const std::string label = lower_ascii(in.get(prefix + "Label") + in.get(prefix + "Type"));
        int rank = 2;
        if (label.find('*') != std::string::npos) rank = 0;
        else
            for (const std::string& u : usual)
                if (label.find(u) != std::string::npos) rank = 1;
        ranked.emplace_back(rank, n);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<int> order;
    for (auto& [rank, n] : ranked) order.push_back(n);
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

void read_address(const header_map& headers, const row_reader& in, contact& c) {
    for (int n : google_order(headers, in, "Address", {"home"})) {
        const std::string p = "Address " + std::to_string(n) + " - ";
        std::vector<std::string> lines;
        for (const char* part : {"PO Box", "Extended Address", "Street", "City", "Region", "Country"})
            add_lines(lines, in.get(p + part));
        const std::string postal = trimmed(in.get(p + "Postal Code"));
        if (lines.empty() && postal.empty()) add_lines(lines, in.get(p + "Formatted"));
        if (lines.empty() && postal.empty()) continue;
        c.address_lines = lines;
        c.postal_code = postal;
        return;
    }
    for (const address_columns& a : fixed_addresses) {
        // Outlook and Thunderbird share some names ("Home City"): a group counts in the
        // file that has its street columns.
        if (!std::any_of(a.lines.begin(), a.lines.end(), [&](const std::string& l) { return headers.find(l); }))
            continue;
        std::vector<std::string> lines;
        for (const std::string& l : a.lines) add_lines(lines, in.get(l));
        for (const auto* part : {&a.city, &a.region, &a.country}) add_lines(lines, in.first_of(*part));
        const std::string postal = in.first_of(a.postal);
        if (lines.empty() && postal.empty()) continue;
        c.address_lines = lines;
        c.postal_code = postal;
        return;
    }
}

void read_telephone(const header_map& headers, const row_reader& in, contact& c) {
    for (int n : google_order(headers, in, "Phone", {"home", "mobile", "main", "cell"})) {
        std::string v = in.get("Phone " + std::to_string(n) + " - Value");
        if (const size_t more = v.find(":::"); more != std::string::npos) v = v.substr(0, more);  // several numbers
        if (v = trimmed(v); !v.empty()) {
            c.telephone = v;
            return;
        }
    }
    c.telephone = in.first_of(phone_columns);
}

std::vector<std::string> known_columns() {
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
    for (const own_column& o : own_columns) all.push_back(o.name);
    std::vector<std::string> unique;
    for (const std::string& n : all)
        if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
    return unique;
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

}  // namespace

std::optional<read_failure> read_csv(std::string_view bytes, const read_handler& to) {
    std::string text;
    {
        std::string converted;
        text = editor_lines(utf8_text_view(bytes, converted));
    }
    // An empty file (such as the export of an empty book) holds nobody.
    if (text.find_first_not_of(" \t\n\r") == std::string::npos) return std::nullopt;
    row_scanner rows(text, separator_of(text));
    std::set<std::string> wanted;
    for (const auto* list : {&phonetic_last_columns, &phonetic_given_columns})
        for (const std::string& name : *list) wanted.insert(lower_ascii(name));
    for (const std::string& name : known_columns()) wanted.insert(lower_ascii(name));
    header_map headers(wanted);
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
        read_address(headers, in, c);
        read_telephone(headers, in, c);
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

std::string write_contacts_csv(const address_store& store) {
    static const char* const header[] = {
        "Name", "Given Name", "Family Name", "Group Membership", "Phone 1 - Type", "Phone 1 - Value",
        "Address 1 - Type", "Address 1 - Formatted", "Address 1 - Street", "Address 1 - City", "Address 1 - PO Box",
        "Address 1 - Region", "Address 1 - Postal Code", "Address 1 - Country", "Address 1 - Extended Address"};
    std::string out;
    for (const char* name : header) out += (name == header[0] ? "" : ",") + quoted(name);
    out += "\r\n";
    for (int slot = 0; slot < store.entry_count; ++slot) {
        const address_entry& e = store.entry_table[size_t(slot)];
        const std::string first = trimmed(typed_form(e.first_name.view()));
        const std::string last = trimmed(typed_form(e.last_name.view()));
        const std::string telephone = trimmed(typed_form(e.telephone.view()));
        const postal_address a = address_of(e);
        const std::vector<std::string> row = {
            join_present({first, last}, " "), first, last, "* myContacts",
            telephone.empty() ? "" : "Home", telephone,
            a.empty() ? "" : "Home", a.formatted(), a.street, "", "", "", a.postal_code, "", ""};
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + cell(row[i], i == 5);
        out += "\r\n";
    }
    return out;
}

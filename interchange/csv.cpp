#include "interchange/csv.h"

#include <algorithm>
#include <array>
#include <map>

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
    int line;
    std::vector<std::string> fields;
    bool broken = false;  // a quote opened at `broken_line` is never closed
    int broken_line = 0;
};

// Splits RFC 4180 text (line ends made single LFs) into rows. A row with a quote that is never
// closed would swallow the rest of the file: it is kept as broken (`broken`, its line) and the
// rows go on at the line after its start.
void split_rows(std::string_view text, char separator, std::vector<row>& rows) {
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        row r{line, {}, false};
        const size_t row_start = i;
        std::string field;
        bool quoted_field = false;
        for (;;) {
            if (i >= text.size()) {
                r.fields.push_back(field);
                break;
            }
            const char c = text[i];
            if (c == '"' && field.empty() && !quoted_field) {
                // A quoted field: up to the lone closing quote; "" is one quote.
                quoted_field = true;
                const int opened = line;
                size_t j = i + 1;
                bool closed = false;
                for (; j < text.size(); ++j) {
                    if (text[j] == '"') {
                        if (j + 1 < text.size() && text[j + 1] == '"') {
                            field += '"';
                            ++j;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (text[j] == '\n') ++line;
                    field += text[j];
                }
                if (!closed) {
                    // The field as far as its line goes, and the next row at the line after the row's first.
                    r.broken = true;
                    r.broken_line = opened;
                    const size_t field_end = std::min(text.find('\n', i), text.size());
                    r.fields.push_back(std::string(text.substr(i + 1, field_end - i - 1)));
                    const size_t end = text.find('\n', row_start);
                    i = end == std::string_view::npos ? text.size() : end + 1;
                    line = r.line + 1;
                    break;
                }
                i = j + 1;
                continue;
            }
            if (c == separator) {
                r.fields.push_back(field);
                field.clear();
                quoted_field = false;
                ++i;
                continue;
            }
            if (c == '\n') {
                r.fields.push_back(field);
                ++i;
                ++line;
                break;
            }
            field += c;
            ++i;
        }
        rows.push_back(std::move(r));
    }
}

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

class header_map {
public:
    explicit header_map(const std::vector<std::string>& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            exact_.emplace(trimmed(names[i]), i);
            folded_.emplace(lower_ascii(trimmed(names[i])), i);
        }
    }
    std::optional<size_t> exact(const std::string& name) const {
        auto it = exact_.find(name);
        return it == exact_.end() ? std::nullopt : std::optional<size_t>(it->second);
    }
    std::optional<size_t> find(const std::string& name) const {
        auto it = folded_.find(lower_ascii(name));
        return it == folded_.end() ? std::nullopt : std::optional<size_t>(it->second);
    }

private:
    std::map<std::string, size_t> exact_;
    std::map<std::string, size_t> folded_;  // first of each name wins (emplace keeps it)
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
    for (int n = 1; n <= 20; ++n) {
        const std::string prefix = group + " " + std::to_string(n) + " - ";
        bool present = false;
        for (const char* part : {"Value", "Street", "Formatted", "City", "Postal Code"})
            if (headers.find(prefix + part)) present = true;
        if (!present) continue;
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

read_result read_csv(std::string_view bytes) {
    read_result result;
    const std::string text = editor_lines(file_text_as_utf8(bytes));
    // An empty file (such as the export of an empty book) holds nobody.
    if (trimmed(text).empty()) return result;
    std::vector<row> rows;
    split_rows(text, separator_of(text), rows);
    if (rows[0].broken) {
        result.failure = read_failure{rows[0].broken_line, "a quoted field of the header row is not closed"};
        return result;
    }
    const header_map headers(rows[0].fields);
    bool own = true;
    for (const own_column& o : own_columns) own = own && headers.exact(o.name);
    bool known = own;
    for (const std::string& name : known_columns()) known = known || headers.find(name);
    if (!known) {
        result.failure = read_failure{rows[0].line, "not a vCard file, and as CSV its header row names none of the "
                                                    "columns kov reads (such as Last Name, First Name, Home Street, "
                                                    "Phone 1 - Value)"};
        return result;
    }
    for (size_t i = 1; i < rows.size(); ++i) {
        const row& r = rows[i];
        if (std::all_of(r.fields.begin(), r.fields.end(), [](const std::string& f) { return f.empty(); })) continue;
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
            result.people.push_back(std::move(c));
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
        result.people.push_back(std::move(c));
    }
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

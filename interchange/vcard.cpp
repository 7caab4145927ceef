#include "interchange/vcard.h"

#include <algorithm>
#include <array>
#include <utility>

#include "interchange/book_vcards.h"
#include "interchange/postal_address.h"
#include "interchange/text.h"
#include "interchange/vcard_scan.h"
#include "store/side_file.h"
#include "os/charset.h"
#include "os/cp437.h"

namespace {

// kov's own properties: the fields as stored.
struct exact_property {
    field_id id;
    const char* name;
    bool always;  // written for every entry (else only when the standard property cannot carry it)
};
constexpr std::array<exact_property, 9> exact_properties = {{
    {field_id::address_1, "X-KOV-ADDRESS-1", true},
    {field_id::address_2, "X-KOV-ADDRESS-2", true},
    {field_id::address_3, "X-KOV-ADDRESS-3", true},
    {field_id::address_4, "X-KOV-ADDRESS-4", true},
    {field_id::greeting, "X-KOV-GREETING", true},
    {field_id::last_name, "X-KOV-LAST-NAME", false},
    {field_id::first_name, "X-KOV-FIRST-NAME", false},
    {field_id::telephone, "X-KOV-TELEPHONE", false},
    {field_id::postal_code, "X-KOV-POSTAL-CODE", false},
}};

// ---- Reading ----

struct parameter {
    std::string name;   // upper case; TYPE for the bare words of 2.1 cards
    std::string value;  // without quotes
};

struct property {
    int line = 0;
    std::string name;  // upper case, without a group
    std::vector<parameter> parameters;
    std::string value;  // as in the file (escapes and encoding still in place)

    bool has(std::string_view name_, std::string_view value_) const {
        for (const parameter& p : parameters)
            if (p.name == name_ && equal_ignoring_case(p.value, value_)) return true;
        return false;
    }
    const parameter* find(std::string_view name_) const {
        for (const parameter& p : parameters)
            if (p.name == name_) return &p;
        return nullptr;
    }
    bool quoted_printable() const { return has("ENCODING", "QUOTED-PRINTABLE"); }
    bool of_type(std::string_view type) const { return has("TYPE", type); }
    bool preferred() const { return of_type("pref") || find("PREF") != nullptr; }
};

// Splits on a separator outside double quotes.
std::vector<std::string> split_unquoted(std::string_view text, char separator) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

std::string unquoted(std::string_view v) {
    std::string out;
    for (char c : v)
        if (c != '"') out += c;
    return out;
}

// The line's text becomes the value: a value of any length is not copied.
std::optional<property> parse_property(int line, std::string text) {
    const size_t colon = value_start(text);
    if (colon == std::string_view::npos) return std::nullopt;
    property p;
    p.line = line;
    std::vector<std::string> parts = split_unquoted(std::string_view(text).substr(0, colon), ';');
    std::string name = upper_ascii(trimmed(parts[0]));
    if (const size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);  // item1.TEL
    p.name = name;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const size_t eq = part.find('=');
        if (eq == std::string::npos) {
            // The bare words of 2.1 cards: HOME, VOICE, QUOTED-PRINTABLE, ...
            const std::string word = upper_ascii(trimmed(part));
            if (word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT")
                p.parameters.push_back({"ENCODING", word});
            else if (!word.empty())
                p.parameters.push_back({"TYPE", word});
            continue;
        }
        const std::string pname = upper_ascii(trimmed(part.substr(0, eq)));
        for (const std::string& v : split_unquoted(part.substr(eq + 1), ','))
            p.parameters.push_back({pname, unquoted(trimmed(v))});
    }
    text.erase(0, colon + 1);
    p.value = std::move(text);
    return p;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decode_quoted_printable(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '=' && i + 2 < v.size()) {
            const int hi = hex_digit(v[i + 1]), lo = hex_digit(v[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

// The value's bytes as UTF-8: quoted-printable decoded, a CHARSET other than UTF-8
// converted, and bytes that are not UTF-8 read as Windows-1252.
std::string value_bytes(const property& p) {
    std::string bytes = p.quoted_printable() ? decode_quoted_printable(p.value) : p.value;
    if (const parameter* charset = p.find("CHARSET"); charset && !equal_ignoring_case(charset->value, "UTF-8")) {
        if (auto text = charset_to_utf8(bytes, charset->value)) return *text;
    }
    return is_utf8(bytes) ? bytes : file_text_as_utf8(bytes);
}

// The components kov reads of a structured value (ADR has seven); those after them are
// gathered in one part without their semicolons, so that a value of millions of empty
// components costs no more than its text.
constexpr size_t components_read = 8;

// Undoes the escapes of a value; a structured one (split) is cut at unescaped semicolons.
std::vector<std::string> unescaped(std::string_view value, bool split) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            if (n == 'n' || n == 'N') parts.back() += '\n';
            else if (n == ',' || n == ';' || n == '\\' || n == ':') parts.back() += n;
            else {
                parts.back() += '\\';
                parts.back() += n;
            }
        } else if (c == ';' && split) {
            if (parts.size() < components_read) parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::vector<std::string> components(const property& p) { return unescaped(value_bytes(p), true); }
std::string text_value(const property& p) { return unescaped(value_bytes(p), false).front(); }

std::string component(const std::vector<std::string>& parts, size_t i) { return i < parts.size() ? parts[i] : ""; }

const property* pick_address(const std::vector<property>& props) {
    const property* first = nullptr;
    for (const property& p : props) {
        if (p.name != "ADR") continue;
        if (p.of_type("home") || p.preferred()) return &p;
        if (!first) first = &p;
    }
    return first;
}

const property* pick_telephone(const std::vector<property>& props) {
    const property* usual = nullptr;
    const property* first = nullptr;
    for (const property& p : props) {
        if (p.name != "TEL") continue;
        if (p.preferred()) return &p;
        if (!usual && (p.of_type("voice") || p.of_type("home") || p.of_type("cell"))) usual = &p;
        if (!first) first = &p;
    }
    return usual ? usual : first;
}

// A value of 8-bit bytes without a CHARSET of its own is read in the character set that
// another value of the card names (a 2.1 card of a Greek or Cyrillic Windows names it once).
void assume_card_charset(std::vector<property>& props) {
    const parameter* named = nullptr;
    for (const property& p : props)
        if (const parameter* c = p.find("CHARSET"); c && !equal_ignoring_case(c->value, "UTF-8") && !named) named = c;
    if (!named) return;
    const parameter charset = *named;
    for (property& p : props) {
        if (p.find("CHARSET")) continue;
        const std::string bytes = p.quoted_printable() ? decode_quoted_printable(p.value) : p.value;
        if (!is_utf8(bytes) && charset_to_utf8(bytes, charset.value)) p.parameters.push_back(charset);
    }
}

contact card_contact(int number, const std::vector<property>& props) {
    contact c;
    c.where = "card " + std::to_string(number);
    const property* n = nullptr;
    const property* fn = nullptr;
    for (const property& p : props) {
        if (p.name == "N" && !n) n = &p;
        if (p.name == "FN" && !fn) fn = &p;
        if (p.name == "UID" && c.uid.empty()) c.uid = trimmed(text_value(p));
        for (const exact_property& e : exact_properties)
            if (p.name == e.name && !c.exact_of(e.id)) c.exact_of(e.id) = text_value(p);
    }
    // A name that is only an e-mail address is no name.
    auto name_part = [](const std::string& text) { return is_email_address(text) ? std::string() : trimmed(text); };
    if (n) {
        const std::vector<std::string> parts = components(*n);
        c.last_name = name_part(component(parts, 0));
        c.given_name = name_part(component(parts, 1));
        c.first_name = join_present({name_part(component(parts, 3)), c.given_name, name_part(component(parts, 2))}, " ");
        // vCard 4's SORT-AS: the family name and the given name as they sort, here split
        // by commas (or by semicolons, as some phones write it).
        std::string sort_as;
        for (const parameter& q : n->parameters)
            if (q.name == "SORT-AS") sort_as += (sort_as.empty() ? "" : ",") + q.value;
        if (!sort_as.empty()) {
            for (char& ch : sort_as)
                if (ch == ';') ch = ',';
            const size_t comma = sort_as.find(',');
            c.phonetic_last = trimmed(sort_as.substr(0, comma));
            if (comma != std::string::npos) c.phonetic_given = trimmed(sort_as.substr(comma + 1, sort_as.find(',', comma + 1) - comma - 1));
        }
    }
    if (c.last_name.empty() && c.first_name.empty() && fn) {
        // The full name alone: its last word is the last name.
        const std::string full = name_part(text_value(*fn));
        const size_t blank = full.find_last_of(' ');
        c.last_name = blank == std::string::npos ? full : trimmed(full.substr(blank + 1));
        c.first_name = blank == std::string::npos ? "" : trimmed(full.substr(0, blank));
        c.given_name = c.first_name;
    }
    for (const property& p : props) {
        if (p.name == "ORG" && c.organisation.empty()) c.organisation = trimmed(name_part(components(p).front()));
        // The phonetic name of iPhones and Android, and of Japanese 2.1 phones (SOUND;X-IRMC-N).
        if (p.name == "X-PHONETIC-LAST-NAME" && c.phonetic_last.empty()) c.phonetic_last = trimmed(text_value(p));
        if (p.name == "X-PHONETIC-FIRST-NAME" && c.phonetic_given.empty()) c.phonetic_given = trimmed(text_value(p));
        if (p.name == "SOUND" && p.of_type("X-IRMC-N") && c.phonetic_last.empty() && c.phonetic_given.empty()) {
            const std::vector<std::string> parts = components(p);
            c.phonetic_last = trimmed(component(parts, 0));
            c.phonetic_given = trimmed(component(parts, 1));
        }
    }
    // A company's card (KIND:org, or a full name that is the organisation's): the name is
    // the company's, whole, not a first and a last name.
    const bool company = std::any_of(props.begin(), props.end(), [](const property& p) {
        return p.name == "KIND" && equal_ignoring_case(trimmed(p.value), "org");
    });
    if (!c.organisation.empty() && (!n || trimmed(join_present(components(*n), "")).empty()) && fn &&
        (company || trimmed(text_value(*fn)) == c.organisation)) {
        c.last_name = c.organisation;
        c.first_name = c.given_name = "";
    }
    if (const property* adr = pick_address(props)) {
        const std::vector<std::string> parts = components(*adr);
        std::vector<std::string> lines = {component(parts, 0), component(parts, 1)};
        std::string street = component(parts, 2);
        for (size_t start = 0;;) {
            const size_t end = street.find('\n', start);
            lines.push_back(street.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        lines.push_back(component(parts, 3));
        lines.push_back(component(parts, 4));
        lines.push_back(component(parts, 6));
        for (const std::string& l : lines)
            if (!trimmed(l).empty()) c.address_lines.push_back(trimmed(l));
        c.postal_code = trimmed(component(parts, 5));
    }
    if (const property* tel = pick_telephone(props)) {
        std::string number_text = trimmed(text_value(*tel));
        // A URI (the default in 4.0 cards) names the number after "tel:".
        if (!tel->has("VALUE", "text") && equal_ignoring_case(number_text.substr(0, 4), "tel:"))
            number_text = number_text.substr(4);
        c.telephone = number_text;
    }
    return c;
}

// ---- Writing ----

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            // a carriage return has no escape of its own; the glyph stands for it
            out += cp437_to_utf8("\r");
        } else {
            out += c;
        }
    }
    return out;
}

// A content line, folded so that no line is longer than 75 bytes (never inside a letter).
void put_line(std::string& out, std::string_view line) {
    size_t width = 0;
    for (size_t i = 0; i < line.size();) {
        size_t len = 1;
        const auto c = uint8_t(line[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (width + len > 75) {
            out += "\r\n ";
            width = 1;
        }
        out.append(line.substr(i, len));
        width += len;
        i += len;
    }
    out += "\r\n";
}

}  // namespace

bool looks_like_vcard(std::string_view bytes) {
    // A file of cards may start with comment lines, blanks or some other text.
    const std::string text = editor_lines(file_text(bytes.substr(0, 8192)));
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (equal_ignoring_case(trimmed(std::string_view(text).substr(at, end - at)), "BEGIN:VCARD")) return true;
        at = end + 1;
    }
    return false;
}

namespace {

// The person of a scanned card: its content lines read as properties.
contact contact_of_card(scanned_card&& card) {
    std::vector<property> props;
    std::optional<std::string> unreadable;
    for (content_line& l : card.lines) {
        std::optional<property> p =
            looks_like_property(l.text) ? parse_property(l.number, std::move(l.text)) : std::nullopt;
        if (!p) {
            if (!unreadable)
                unreadable = "line " + std::to_string(l.number) + " is no vCard line (it has no name and \":\")";
            continue;
        }
        props.push_back(std::move(*p));
    }
    card.lines.clear();
    assume_card_charset(props);
    contact c = card_contact(card.number, props);
    if (card.cut) c.notes.push_back(*card.cut + ": read as far as it goes");
    c.unreadable = unreadable;
    props.clear();
    // The card as it stands in the file, for an export that gives it back whole.
    if (!card.cut && !unreadable) c.card = card.text();
    return c;
}

}  // namespace

void read_vcards(std::string_view bytes, const read_handler& to) {
    std::string converted;
    const std::string_view text = file_text_view(bytes, converted);
    scan_vcards(text, [&](scanned_card&& card) { to.person(contact_of_card(std::move(card))); },
                [&](std::string&& note) { to.note(std::move(note)); });
}

read_result read_vcards(std::string_view bytes) {
    read_result result;
    read_vcards(bytes, gathered_into(result));
    return result;
}

std::vector<std::string> entry_card_lines(const address_entry& e) {
    std::vector<std::string> lines;
    const std::string last = typed_form(e.last_name.view()), first = typed_form(e.first_name.view());
    // A card's formatted name is never empty: without a name, the first text the entry holds.
    std::string full = join_present({first, last}, " ");
    const bool named = !full.empty();
    for (field_id id : {field_id::address_1, field_id::address_2, field_id::address_3, field_id::address_4,
                        field_id::postal_code, field_id::telephone, field_id::greeting})
        if (full.empty()) full = trimmed(typed_form(field_value(e, id)));
    if (full.empty()) full = "(no name)";
    lines.push_back("FN:" + escaped(full));
    lines.push_back("N:" + escaped(last) + ";" + escaped(first) + ";;;");
    if (const postal_address a = address_of(e); !a.empty())
        lines.push_back("ADR;TYPE=home:;;" + escaped(a.street) + ";;;" + escaped(a.postal_code) + ";");
    if (const std::string tel = typed_form(e.telephone.view()); !trimmed(tel).empty())
        lines.push_back("TEL;TYPE=home,voice;VALUE=text:" + escaped(tel));
    for (const exact_property& x : exact_properties) {
        const std::string stored = field_value(e, x.id);
        // A stand-in formatted name must not come back as a name: the empty names go along.
        const bool name = x.id == field_id::last_name || x.id == field_id::first_name;
        if (x.always || needs_exact_form(stored) || (name && !named))
            lines.push_back(std::string(x.name) + ":" + escaped(cp437_to_utf8(stored)));
    }
    return lines;
}

std::string folded_line(std::string_view line) {
    std::string out;
    put_line(out, line);
    return out;
}

std::string card_of_entry(const address_entry& e, std::string_view uid) {
    std::string out;
    put_line(out, "BEGIN:VCARD");
    put_line(out, "VERSION:4.0");
    put_line(out, "UID:" + escaped(uid));
    for (const std::string& line : entry_card_lines(e)) put_line(out, line);
    put_line(out, "END:VCARD");
    return out;
}

std::string write_vcards(const address_store& store) {
    std::string out;
    const std::vector<std::string> uids = uids_of(store);
    for (int slot = 0; slot < store.entry_count; ++slot) out += card_of_entry(store.entry_table[size_t(slot)], uids[size_t(slot)]);
    return out;
}

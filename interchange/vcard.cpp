#include "interchange/vcard.h"

#include <algorithm>
#include <array>
#include <utility>

#include "interchange/book_vcards.h"
#include "interchange/postal_address.h"
#include "interchange/text.h"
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

struct physical_line {
    int number;
    std::string text;
};

// The lines of a text whose line ends are single LFs (editor_lines), numbered from 1.
std::vector<physical_line> split_lines(std::string_view text) {
    std::vector<physical_line> lines;
    int number = 1;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back({number++, std::string(text.substr(start, end - start))});
        start = end + 1;
    }
    return lines;
}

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

// Where the name and parameters end: the first colon outside double quotes.
size_t value_start(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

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

std::optional<property> parse_property(int line, std::string_view text) {
    const size_t colon = value_start(text);
    if (colon == std::string_view::npos) return std::nullopt;
    property p;
    p.line = line;
    p.value = std::string(text.substr(colon + 1));
    std::vector<std::string> parts = split_unquoted(text.substr(0, colon), ';');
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
            parts.emplace_back();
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

// Nothing but ASCII letters and digits and the characters of `also`.
bool letters_digits_and(std::string_view text, std::string_view also) {
    return std::all_of(text.begin(), text.end(), [also](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               also.find(c) != std::string_view::npos;
    });
}

// A content line: a name (a group before it allowed) of letters, digits and "-", then
// parameters, then ":" and the value.
bool looks_like_property(std::string_view line) {
    const size_t colon = value_start(line);
    if (colon == std::string_view::npos) return false;
    std::string_view head = line.substr(0, colon);
    if (const size_t semicolon = head.find(';'); semicolon != std::string_view::npos) head = head.substr(0, semicolon);
    const std::string name = trimmed(head);
    return !name.empty() && letters_digits_and(name, "-_.");
}

bool is_card_edge(std::string_view line) {
    const std::string t = upper_ascii(trimmed(line));
    return t == "BEGIN:VCARD" || t == "END:VCARD";
}

// The parameters of a line, in capitals, up to its value.
std::string head_of(std::string_view line) {
    const size_t colon = value_start(line);
    return upper_ascii(line.substr(0, colon == std::string_view::npos ? 0 : colon));
}

bool ends_in_soft_break(std::string_view line) {
    return !line.empty() && line.back() == '=' && head_of(line).find("QUOTED-PRINTABLE") != std::string::npos;
}

// A property whose value is base64 (a photo, a sound, a key).
bool holds_base64(std::string_view line) {
    const std::string head = head_of(line);
    return head.find("BASE64") != std::string::npos || head.find("ENCODING=B;") != std::string::npos ||
           (head.size() >= 10 && head.compare(head.size() - 10, 10, "ENCODING=B") == 0);
}

bool is_base64_line(std::string_view line) {
    const std::string t = trimmed(line);
    return !t.empty() && letters_digits_and(t, "+/=");
}

// A value that ends in one backslash (not an escaped one): a 2.1 card continues it on the next line.
bool ends_in_backslash(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && line[line.size() - 1 - n] == '\\') ++n;
    return n % 2 == 1 && value_start(line) != std::string_view::npos;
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
    for (const physical_line& l : split_lines(text))
        if (equal_ignoring_case(trimmed(l.text), "BEGIN:VCARD")) return true;
    return false;
}

read_result read_vcards(std::string_view bytes) {
    read_result result;
    const std::vector<physical_line> lines = split_lines(editor_lines(file_text(bytes)));

    // Logical lines: folded lines joined, and the lines that plainly continue the one before
    // although they are not folded: the soft line breaks of quoted-printable, the base64 of a
    // photo written without indent, a 2.1 value that ends in a backslash. Comment lines go.
    std::vector<physical_line> logical;
    bool soft_break = false;   // the last line ends in a quoted-printable soft line break
    bool blank_skipped = false;
    for (const physical_line& l : lines) {
        if (!logical.empty()) {
            physical_line& last = logical.back();
            if (soft_break) {
                if (trimmed(l.text).empty()) {
                    blank_skipped = true;  // an editor's CR CR LF seen as two line ends
                    continue;
                }
                const bool card_edge = is_card_edge(l.text);
                if (!card_edge && !(blank_skipped && looks_like_property(l.text))) {
                    last.text.pop_back();
                    last.text += l.text;
                    soft_break = ends_in_soft_break(last.text);
                    blank_skipped = false;
                    continue;
                }
                soft_break = blank_skipped = false;
            }
            if (!l.text.empty() && (l.text[0] == ' ' || l.text[0] == '\t') && !trimmed(last.text).empty()) {
                last.text += l.text.substr(1);
                soft_break = ends_in_soft_break(last.text);
                continue;
            }
            if (is_base64_line(l.text) && holds_base64(last.text)) {
                last.text += trimmed(l.text);
                continue;
            }
            if (ends_in_backslash(last.text) && !trimmed(l.text).empty() && !looks_like_property(l.text)) {
                last.text.pop_back();
                last.text += "\\n" + l.text;
                continue;
            }
        }
        if (!l.text.empty() && l.text[0] == '#') continue;  // a comment line
        logical.push_back(l);
        soft_break = ends_in_soft_break(l.text);
        blank_skipped = false;
    }

    int depth = 0, cards = 0, card_line = 0;
    bool outside = false;  // the line before was text outside the cards
    std::vector<property> props;
    std::optional<std::string> unreadable;
    auto finish_card = [&](bool cut_off, int last_line) {
        assume_card_charset(props);
        contact c = card_contact(++cards, props);
        if (cut_off)
            c.notes.push_back("cut off by the end of the file at line " + std::to_string(last_line) +
                              " (the card starts at line " + std::to_string(card_line) + "): read as far as it goes");
        c.unreadable = unreadable;
        if (!cut_off && !unreadable) {
            // The card as it stands in the file, for an export that gives it back whole.
            for (const physical_line& pl : lines)
                if (pl.number >= card_line && pl.number <= last_line) c.card += pl.text + "\r\n";
        }
        result.people.push_back(std::move(c));
    };
    for (const physical_line& l : logical) {
        if (trimmed(l.text).empty()) continue;
        std::optional<property> p = looks_like_property(l.text) ? parse_property(l.number, l.text) : std::nullopt;
        const std::string value = p ? upper_ascii(trimmed(p->value)) : std::string();
        const bool begin = p && p->name == "BEGIN" && value == "VCARD";
        const bool end = p && p->name == "END" && value == "VCARD";
        if (depth == 0) {
            if (begin) {
                depth = 1;
                props.clear();
                unreadable.reset();
                card_line = l.number;
                outside = false;
                continue;
            }
            if (!outside)
                result.notes.push_back("line " + std::to_string(l.number) + ": " +
                                       (end ? "END:VCARD without BEGIN:VCARD" : "text outside the cards") +
                                       "; passed over");
            outside = !end;
            continue;
        }
        if (begin) {
            ++depth;  // a card inside the card (a 2.1 AGENT): not a person of the book
            continue;
        }
        if (end) {
            if (--depth == 0) finish_card(false, l.number);
            continue;
        }
        if (depth > 1) continue;
        if (!p) {
            if (!unreadable)
                unreadable = "line " + std::to_string(l.number) + " is no vCard line (it has no name and \":\")";
            continue;
        }
        props.push_back(std::move(*p));
    }
    if (depth > 0) {
        int last_line = card_line;
        for (const physical_line& l : lines)
            if (!trimmed(l.text).empty()) last_line = l.number;
        finish_card(true, last_line);
    }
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

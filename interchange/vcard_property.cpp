/*
 * Turns one unfolded content line into a vcard_property and later reads its value on demand.
 * parse_property splits the part before the colon and stores the value undecoded; the readers
 * (components, first_component, text_value, list_values) then undo encoding, character set and
 * escapes in that order, on each call. They split only after decoding, so a semicolon or comma
 * that was quoted-printable counts as a separator too. assume_card_charset has to run once the
 * properties are in the card and before values are read, because it adds the CHARSET parameter
 * that value_bytes goes by.
 */
#include "interchange/vcard_property.h"

#include <algorithm>

#include "interchange/text.h"
#include "interchange/vcard_scan.h"
#include "os/charset.h"

namespace {

// Calls `part` with each piece of the text between separators outside double quotes (the
// quotes stay in the pieces).
template <class F>
void for_each_unquoted(std::string_view text, char separator, F&& part) {
    // A quote that is never closed makes all the text after it one piece. `part` is called at
    // least once, with an empty piece for empty text, and again for an empty piece after a final
    // separator.
    bool quoted = false;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            part(text.substr(from, i - from));
            from = i + 1;
        }
    }
    part(text.substr(from));
}

std::string unquoted(std::string_view v) {
    if (v.find('"') == std::string_view::npos) return std::string(v);
    std::string out;
    out.reserve(v.size());
    for (char c : v)
        if (c != '"') out += c;
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "=C3=A9" becomes the two bytes C3 A9. An "=" without two hex digits after it stays as it is, so
// "50=" and "=4G" come through unchanged. The result is raw bytes, not yet in any known character
// set.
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

// With ten components "a;b;c;d;e;f;g;h;i;j" the eighth part becomes "hij".
constexpr size_t components_read = 8;

// Undoes the escapes of a value; a structured one (split) is cut at unescaped semicolons,
// and with `first_only` ends at the first of them.
std::vector<std::string> unescaped(std::string_view value, bool split, bool first_only = false) {
    // One part exists from the start, so the result is never empty and callers may take front()
    // even for an empty value. "a;b\;c" split gives "a" and "b;c".
    std::vector<std::string> parts;
    if (split && !first_only) parts.reserve(components_read);
    parts.emplace_back();
    for (size_t i = 0; i < value.size(); ++i) {
        // The text up to the next backslash (or semicolon) as it stands, at once.
        size_t next = i;
        while (next < value.size() && value[next] != '\\' && !(split && value[next] == ';')) ++next;
        if (next > i) {
            parts.back().append(value.substr(i, next - i));
            // The loop's own ++i then lands on the backslash or semicolon that stopped the run.
            i = next - 1;
            continue;
        }
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            if (n == 'n' || n == 'N') parts.back() += '\n';
            else if (n == ',' || n == ';' || n == '\\' || n == ':') parts.back() += n;
            else {
                // An unknown escape keeps its backslash: "\t" stays two characters.
                parts.back() += '\\';
                parts.back() += n;
            }
        } else if (c == ';' && split) {
            if (first_only) break;
            if (parts.size() < components_read) parts.emplace_back();
        } else {
            // Reached only by a backslash that ends the value, which is kept.
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace

// The parameter name is compared exactly, so callers pass it in upper case, as parse_property
// stores it.
bool vcard_property::has(std::string_view parameter, std::string_view value_) const {
    return std::any_of(parameters.begin(), parameters.end(), [&](const vcard_parameter& p) {
        return p.name == parameter && equal_ignoring_case(p.value, value_);
    });
}

const vcard_parameter* vcard_property::find(std::string_view parameter) const {
    for (const vcard_parameter& p : parameters)
        if (p.name == parameter) return &p;
    return nullptr;
}

// A bare PREF of a 2.1 card counts as well, since parse_property stores it as a TYPE. For a PREF
// parameter its presence is enough; the number is not looked at.
bool vcard_property::preferred() const { return of_type("pref") || find("PREF") != nullptr; }

void vcard_property::remove(std::string_view parameter) {
    // `head` would still spell the removed parameter, so it is emptied, but only when something
    // was in fact removed.
    if (std::erase_if(parameters, [&](const vcard_parameter& p) { return p.name == parameter; })) head.clear();
}

const vcard_property* vcard::first(std::string_view name) const {
    for (const vcard_property& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

vcard_property* vcard::first(std::string_view name) {
    return const_cast<vcard_property*>(static_cast<const vcard&>(*this).first(name));
}

void parse_property(vcard_property& p, int line, std::string text, size_t colon) {
    p.line = line;
    p.head.assign(text, 0, colon);
    // A view into p.head, not into `text`: p.head must stay unchanged until the pieces below are
    // read.
    const std::string_view head = p.head;
    // Room for the parameters at once (at most one for each separator; a head of thousands
    // of separators, most often empty parameters, grows its room as they come).
    const auto separators = size_t(std::count_if(head.begin(), head.end(), [](char c) { return c == ';' || c == ','; }));
    if (separators) p.parameters.reserve(std::min<size_t>(separators, 8));
    bool named = false;
    for_each_unquoted(head, ';', [&](std::string_view part) {
        if (!named) {
            named = true;
            std::string_view name = blanks_trimmed(part);
            // The last dot divides group from name: "a.b.TEL" gives group "a.b" and name "TEL".
            // The group keeps its case, while the name is made upper case for the exact
            // comparisons in vcard::first.
            if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) {  // item1.TEL
                p.group = std::string(name.substr(0, dot));
                name = name.substr(dot + 1);
            }
            p.name = upper_ascii(name);
            return;
        }
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            // The bare words of 2.1 cards: HOME, VOICE, QUOTED-PRINTABLE, ...
            std::string word = upper_ascii(blanks_trimmed(part));
            // Stored under ENCODING so that quoted_printable() finds the bare word just as it
            // finds ENCODING=QUOTED-PRINTABLE.
            if (word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT")
                p.parameters.push_back({"ENCODING", std::move(word)});
            else if (!word.empty())
                p.parameters.push_back({"TYPE", std::move(word)});
            return;
        }
        const std::string pname = upper_ascii(blanks_trimmed(part.substr(0, eq)));
        // Quotes come off only after the split, so a comma inside them stays part of one value.
        // "TYPE=" still adds a parameter, with an empty value.
        for_each_unquoted(part.substr(eq + 1), ',',
                          [&](std::string_view v) { p.parameters.push_back({pname, unquoted(blanks_trimmed(v))}); });
    });
    // Cut in place and moved, so the value takes over the line's own buffer.
    text.erase(0, colon + 1);
    p.value = std::move(text);
}

std::string value_bytes(const vcard_property& p) {
    // Decoding comes first, because CHARSET describes the decoded bytes. When the named set cannot
    // be converted, the bytes go on to the UTF-8 check below, as if no set had been named.
    std::string bytes = p.quoted_printable() ? decode_quoted_printable(p.value) : p.value;
    if (const vcard_parameter* charset = p.find("CHARSET"); charset && !equal_ignoring_case(charset->value, "UTF-8")) {
        if (auto text = charset_to_utf8(bytes, charset->value)) return *text;
    }
    return is_utf8(bytes) ? bytes : file_text_as_utf8(bytes);
}

namespace {

// A value that is UTF-8 as it stands (no encoding, no other character set) is read where it
// is, not copied first.
bool plain_utf8(const vcard_property& p) {
    // Must hold only where value_bytes would return p.value unchanged; a new conversion step there
    // needs its test here, or the readers below would skip it.
    if (p.quoted_printable()) return false;
    if (const vcard_parameter* charset = p.find("CHARSET"); charset && !equal_ignoring_case(charset->value, "UTF-8"))
        return false;
    return is_utf8(p.value);
}

}  // namespace

std::vector<std::string> components(const vcard_property& p) {
    return plain_utf8(p) ? unescaped(p.value, true) : unescaped(value_bytes(p), true);
}
std::string first_component(const vcard_property& p) {
    std::vector<std::string> parts = plain_utf8(p) ? unescaped(p.value, true, true) : unescaped(value_bytes(p), true, true);
    return std::move(parts.front());
}
std::string text_value(const vcard_property& p) {
    const bool plain = plain_utf8(p);
    if (plain && p.value.find('\\') == std::string::npos) return p.value;  // nothing escaped
    std::vector<std::string> parts = plain ? unescaped(p.value, false) : unescaped(value_bytes(p), false);
    return std::move(parts.front());
}
// Walks the value itself instead of using unescaped, which would leave an escaped comma looking
// like a separator. "a\,b, c" gives "a,b" and "c". Unlike there, a backslash before any other
// character is dropped.
std::vector<std::string> list_values(const vcard_property& p) {
    std::vector<std::string> out;
    const std::string value = value_bytes(p);
    std::string one;
    auto end_one = [&] {
        if (std::string t = trimmed(one); !t.empty()) out.push_back(std::move(t));
        one.clear();
    };
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            one += next == 'n' || next == 'N' ? ' ' : next;
        } else if (value[i] == ',') {
            end_one();
        } else {
            one += value[i];
        }
    }
    end_one();
    return out;
}

std::string component(const std::vector<std::string>& parts, size_t i) { return i < parts.size() ? parts[i] : ""; }

// The first character set other than UTF-8 in the card's order is the one used. card_of_scan keeps
// properties that name a CHARSET even when only the person is read, so that it can be found here.
// A second run, as after read_rest, passes over properties that already have one.
void assume_card_charset(vcard& card) {
    const vcard_parameter* named = nullptr;
    for (const vcard_property& p : card.properties)
        if (const vcard_parameter* c = p.find("CHARSET"); c && !equal_ignoring_case(c->value, "UTF-8") && !named) named = c;
    if (!named) return;
    const vcard_parameter charset = *named;
    for (vcard_property& p : card.properties) {
        if (p.find("CHARSET")) continue;
        const std::string bytes = p.quoted_printable() ? decode_quoted_printable(p.value) : p.value;
        // Values that are valid UTF-8, plain ASCII among them, get no parameter, nor do those that
        // do not convert; value_bytes reads these by its own rules.
        if (!is_utf8(bytes) && charset_to_utf8(bytes, charset.value)) p.parameters.push_back(charset);
    }
}

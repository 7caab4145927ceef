#include "interchange/vcard_writer.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "interchange/text.h"
#include "os/charset.h"

namespace {

bool is_ascii_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80 && c != '\n' && c != '\r'; });
}

std::string quoted_printable(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = uint8_t(text[i]);
        if (c == '\n') {
            out += "=0D=0A";
        } else if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += "=0D=0A";
        } else if (c >= 0x20 && c < 0x7F && c != '=') {
            out += char(c);
        } else {
            out += '=';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// A content line broken before `width` bytes into lines ended by CR LF, never inside a
// unit (a letter; an =XX of quoted-printable): folded (the next line starts with a blank)
// or, quoted-printable, by soft line breaks ("=" at the end).
void put_broken(std::string& out, std::string_view line, bool quoted_printable) {
    const size_t limit = quoted_printable ? 74 : 75;
    size_t width = 0;
    for (size_t i = 0; i < line.size();) {
        size_t len = 1;
        const auto c = uint8_t(line[i]);
        if (quoted_printable) len = c == '=' && i + 2 < line.size() ? 3 : 1;
        else if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (width + len > limit) {
            out += quoted_printable ? "=\r\n" : "\r\n ";
            width = quoted_printable ? 0 : 1;
        }
        out.append(line.substr(i, len));
        width += len;
        i += len;
    }
    out += "\r\n";
}

std::string parameter_value(std::string_view v) {
    if (v.find_first_of(",;:") == std::string_view::npos) return std::string(v);
    std::string out = "\"";
    for (char c : v)
        if (c != '"') out += c;
    return out + "\"";
}

// The name and parameters of a property written for the card's version.
std::string head_of(const vcard_property& p, bool old_style) {
    std::string out = p.group.empty() ? p.name : p.group + "." + p.name;
    std::vector<bool> done(p.parameters.size());
    for (size_t i = 0; i < p.parameters.size(); ++i) {
        if (done[i]) continue;
        const vcard_parameter& q = p.parameters[i];
        if (old_style && q.name == "TYPE") {
            out += ";" + q.value;
            continue;
        }
        out += ";" + q.name + "=" + parameter_value(q.value);
        for (size_t j = i + 1; j < p.parameters.size(); ++j)
            if (!done[j] && p.parameters[j].name == q.name) {
                out += "," + parameter_value(p.parameters[j].value);
                done[j] = true;
            }
    }
    return out;
}

// The text without control characters: tabs and line ends become blanks, the rest (ESC,
// DEL, the C1 controls) go.
// The same in the text's own room (never longer): a value of any length is not copied.
void remove_controls(std::string& text) {
    size_t to = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = uint8_t(text[i]);
        if (c == '\t' || c == '\n' || c == '\r') text[to++] = ' ';
        else if (c < 0x20 || c == 0x7F) continue;
        else if (c == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) >= 0x80 && uint8_t(text[i + 1]) < 0xA0) ++i;
        else text[to++] = char(c);
    }
    text.resize(to);
}

std::string without_controls(std::string_view text) {
    std::string out(text);
    remove_controls(out);
    return out;
}

// Properties whose value is one text (not components at ";"); of them the lists at ",".
bool is_plain_text(std::string_view name) {
    for (std::string_view n : {"FN", "NOTE", "TITLE", "ROLE", "EMAIL", "URL", "TEL", "LABEL", "UID", "NICKNAME",
                               "CATEGORIES", "BDAY", "ANNIVERSARY", "REV", "MAILER", "PRODID", "SORT-STRING", "IMPP"})
        if (name == n) return true;
    return name.rfind("X-KOV-", 0) == 0;
}
bool is_list(std::string_view name) { return name == "NICKNAME" || name == "CATEGORIES"; }

bool is_binary(const vcard_property& p) {
    return p.has("ENCODING", "BASE64") || p.has("ENCODING", "B") || p.has("ENCODING", "b");
}

// 3.0's escapes of a decoded component; a list keeps its commas.
std::string escaped_3(std::string_view text, bool list) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ';' || (c == ',' && !list)) {
            out += '\\';
            out += c;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // CR LF is one line end
        } else if (c == '\n' || c == '\r') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return without_controls(out);
}

// vCard 4's data: URI of a photo, logo, sound or key as 3.0's inline base64 and its type.
bool take_data_uri(vcard_property& p) {
    const std::string_view v = blanks_trimmed(p.value);  // a view: most values are no URI, and may be long
    if (lower_ascii(v.substr(0, 5)) != "data:") return false;
    const size_t comma = v.find(',');
    if (comma == std::string::npos) return false;
    const std::string meta = lower_ascii(v.substr(5, comma - 5));
    if (meta.find(";base64") == std::string::npos) return false;
    std::string type = meta.substr(0, meta.find(';'));
    if (const size_t slash = type.find('/'); slash != std::string::npos) type = type.substr(slash + 1);
    p.remove("VALUE");
    p.remove("MEDIATYPE");
    p.remove("ENCODING");
    p.parameters.push_back({"ENCODING", "b"});
    if (!type.empty() && !p.find("TYPE")) p.parameters.push_back({"TYPE", upper_ascii(type)});
    p.value = std::string(v.substr(comma + 1));
    return true;
}

// Base64 without blanks and with its padding, or nothing when it cannot be decoded.
std::optional<std::string> whole_base64(std::string_view value) {
    std::string data;
    data.reserve(value.size() + 3);  // never longer than the value and its padding
    for (char c : value) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=') continue;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '/' || c == '-' || c == '_';
        if (!letter) return std::nullopt;
        data += c;
    }
    if (data.size() % 4 == 1) return std::nullopt;
    while (data.size() % 4) data += '=';
    return data;
}

}  // namespace

std::string escaped_component(std::string_view text, bool old_style) {
    if (!old_style) return escaped_3(text, false);
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ';') out += '\\';
        out += c;
    }
    return out;
}

void set_escaped_components(vcard_property& p, const std::vector<std::string>& escaped, const vcard& card) {
    std::string value;
    for (size_t i = 0; i < escaped.size(); ++i) value += (i ? ";" : "") + escaped[i];
    const bool was_quoted_printable = p.quoted_printable() && p.has("CHARSET", "UTF-8");
    if (card.old_style() && !is_ascii_text(value)) {
        if (!was_quoted_printable) {
            p.remove("ENCODING");
            p.remove("CHARSET");
            p.parameters.push_back({"ENCODING", "QUOTED-PRINTABLE"});
            p.parameters.push_back({"CHARSET", "UTF-8"});
            p.head.clear();
        }
        value = quoted_printable(value);
    } else {
        p.remove("ENCODING");
        p.remove("CHARSET");
    }
    p.value = value;
    p.source.clear();
}

void set_components(vcard_property& p, const std::vector<std::string>& parts, const vcard& card) {
    std::vector<std::string> escaped;
    for (const std::string& part : parts) escaped.push_back(escaped_component(part, card.old_style()));
    set_escaped_components(p, escaped, card);
}

vcard_property new_property(std::string_view name, const std::vector<std::string>& types,
                            const std::vector<std::string>& parts, const vcard& card) {
    vcard_property p;
    p.name = std::string(name);
    for (const std::string& t : types) p.parameters.push_back({"TYPE", card.old_style() ? upper_ascii(t) : t});
    set_components(p, parts, card);
    return p;
}

std::string folded_line(std::string_view line) {
    std::string out;
    put_broken(out, line, false);
    return out;
}

std::string card_text(const vcard& card, bool fold_text) {
    // Room made once: a property's lines as they came, or its value with a fold (3 bytes) in
    // each 64 and room for its name and parameters.
    size_t room = 64 + card.version.size();
    for (const vcard_property& p : card.properties)
        room += p.source.empty() ? p.head.size() + p.value.size() + p.value.size() / 64 * 3 + 128 : p.source.size();
    std::string out;
    out.reserve(room);
    out += "BEGIN:VCARD\r\n";
    if (!card.version.empty() && !card.first("VERSION")) out += "VERSION:" + card.version + "\r\n";
    for (const vcard_property& p : card.properties) {
        if (!p.source.empty()) {
            out += p.source;
            continue;
        }
        const std::string head = p.head.empty() ? head_of(p, card.old_style()) : p.head;
        if ((fold_text && p.folded) || is_binary(p)) {
            std::string line;  // in room of its length: a value of any length is copied once
            line.reserve(head.size() + 1 + p.value.size());
            line += head;
            line += ':';
            line += p.value;
            put_broken(out, line, card.old_style() && p.quoted_printable());
        } else {
            out += head;
            out += ':';
            out += p.value;
            out += "\r\n";
        }
    }
    out += "END:VCARD\r\n";
    return out;
}

vcard card_in_export_version(vcard card) {
    vcard out;
    out.version = std::string(export_version);
    out.begin_line = card.begin_line;
    for (vcard_property& from : card.properties) {
        // The parameters as they came, which tell how its value is to be decoded.
        std::vector<vcard_parameter> given = from.parameters;
        vcard_property p = std::move(from);
        p.source.clear();
        p.head.clear();
        // PROFILE is optional, and some readers refuse it.
        if (p.name == "VERSION" || p.name == "BEGIN" || p.name == "END" || p.name == "PROFILE") continue;
        p.remove("CHARSET");
        p.remove("PID");
        // vCard 4's PREF=1 is 3.0's TYPE=pref.
        if (p.find("PREF")) {
            p.remove("PREF");
            if (!p.of_type("pref")) p.parameters.push_back({"TYPE", "pref"});
        }
        for (vcard_parameter& q : p.parameters) {
            q.value = without_controls(q.value);
            if (q.name == "TYPE" && q.value.find_first_of("\"") != std::string::npos) q.value.clear();
        }
        std::erase_if(p.parameters, [](const vcard_parameter& q) { return q.value.empty(); });
        if (is_binary(p) || take_data_uri(p)) {
            // Base64 that no program can decode (a photo cut short) is left out.
            std::optional<std::string> data = whole_base64(p.value);
            if (!data) continue;
            p.remove("ENCODING");
            p.parameters.push_back({"ENCODING", "b"});
            p.value = std::move(*data);
        } else if (p.name == "TEL") {
            // A tel: URI (4.0's default) as the number itself.
            std::string number = text_value(p);
            if (lower_ascii(number.substr(0, 4)) == "tel:") number = number.substr(4);
            p.remove("VALUE");
            p.remove("ENCODING");
            p.value = escaped_3(number, false);
        } else {
            vcard_property as_given;  // its value, with the parameters it came with
            as_given.parameters = std::move(given);
            const bool recode = p.quoted_printable() || as_given.find("CHARSET") || card.old_style() || !is_utf8(p.value);
            p.remove("ENCODING");
            if (recode) as_given.value = std::move(p.value);
            if (!recode) {
                remove_controls(p.value);
            } else if (is_plain_text(p.name)) {
                p.value = escaped_3(text_value(as_given), is_list(p.name));
            } else {
                std::string value;
                const std::vector<std::string> parts = components(as_given);
                for (size_t i = 0; i < parts.size(); ++i) value += (i ? ";" : "") + escaped_3(parts[i], false);
                p.value = value;
            }
        }
        if (p.name.empty()) continue;
        // vCard 4's own properties have no name in 3.0 but an extension's.
        for (std::string_view only_4 : {"KIND", "GENDER", "ANNIVERSARY", "LANG", "XML", "MEMBER", "RELATED",
                                        "CLIENTPIDMAP", "CALADRURI", "CALURI"})
            if (p.name == only_4) p.name = "X-" + p.name;
        out.properties.push_back(std::move(p));
    }
    return out;
}

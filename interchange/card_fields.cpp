#include "interchange/card_fields.h"

#include <algorithm>

#include "interchange/postal_address.h"
#include "interchange/text.h"
#include "interchange/to_entry.h"
#include "interchange/vcard_writer.h"
#include "os/cp437.h"
#include "os/east_asian_letters.h"

namespace {

// A name that is only an e-mail address is no name.
std::string name_part(const std::string& text) { return is_email_address(text) ? std::string() : trimmed(text); }

// N's components name someone: a family, given or additional name, or a prefix.
bool names_someone(const std::vector<std::string>& parts) {
    return !name_part(component(parts, 0)).empty() || !name_part(component(parts, 1)).empty() ||
           !name_part(component(parts, 2)).empty() || !name_part(component(parts, 3)).empty();
}

bool names_someone(const vcard_property& n) { return names_someone(components(n)); }

// The i-th of the parts, "" beyond them, where it stands.
std::string_view part_of(const std::vector<std::string>& parts, size_t i) {
    return i < parts.size() ? std::string_view(parts[i]) : std::string_view();
}

int index_of(const vcard& card, const vcard_property* p) {
    return p ? int(p - card.properties.data()) : -1;
}

// The typed form of a stored field, trimmed.
std::string typed(const address_entry& e, field_id id) { return trimmed(typed_form(field_value(e, id))); }

// Calls `line` with each line of the street, where it stands, and its number from 0 (a
// street without a line end is one line, an empty one too).
template <class F>
void each_street_line(std::string_view street, F&& line) {
    for (size_t start = 0, number = 0;; ++number) {
        const size_t end = street.find('\n', start);
        line(street.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), number);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::vector<std::string> street_lines(const std::string& street) {
    std::vector<std::string> lines;
    each_street_line(street, [&](std::string_view l, size_t) { lines.emplace_back(l); });
    return lines;
}

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        if (!l.empty()) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// The value's components with their escapes in place (split at unescaped ";").
std::vector<std::string> escaped_components(const vcard_property& p) {
    const std::string value = value_bytes(p);
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    return parts;
}

bool is_address_line(field_id id) { return id >= field_id::address_1 && id <= field_id::address_4; }

constexpr field_id address_fields[4] = {field_id::address_1, field_id::address_2, field_id::address_3,
                                        field_id::address_4};

void put_address(vcard& card, const card_sources& src, const address_entry& before, const address_entry& now) {
    const bool kov_lines = std::any_of(card.properties.begin(), card.properties.end(), [](const vcard_property& p) {
        return p.name.rfind("X-KOV-ADDRESS-", 0) == 0;
    });
    const postal_address whole = address_of(now);
    if (src.adr < 0) {
        if (!whole.empty())
            card.properties.push_back(new_property("ADR", {"home"}, {"", "", whole.street, "", "", whole.postal_code, ""}, card));
        return;
    }
    vcard_property& adr = card.properties[size_t(src.adr)];
    std::vector<std::string> parts = escaped_components(adr);
    parts.resize(std::max<size_t>(parts.size(), 7));
    std::vector<std::string> decoded = components(adr);
    decoded.resize(parts.size());
    std::vector<std::string> street = street_lines(decoded[2]);
    std::vector<bool> changed(parts.size());
    auto set_part = [&](size_t i, const std::string& text) {
        decoded[i] = text;
        changed[i] = true;
    };
    if (kov_lines) {
        // A card kov wrote: the street holds kov's lines, one below the other.
        street = {whole.street};
        changed[2] = true;
    } else {
        const std::vector<address_line_source> sources = address_lines_of(adr);
        std::vector<std::string> extra;
        for (size_t i = 0; i < 4; ++i) {
            const std::string was = typed(before, address_fields[i]), is = typed(now, address_fields[i]);
            if (was == is) continue;
            // The fourth line holds the rest of a longer address, joined.
            const size_t last = i == 3 ? sources.size() : std::min(sources.size(), i + 1);
            if (i >= sources.size()) {
                if (!is.empty()) extra.push_back(is);
                continue;
            }
            // A joined line edited part by part ("Kent, UK") gives each part back to its
            // component; otherwise the first takes the line.
            std::vector<std::string> parts = {is};
            if (last - i > 1) {
                std::vector<std::string> split;
                for (size_t at = 0;;) {
                    const size_t comma = is.find(", ", at);
                    split.push_back(trimmed(is.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
                    if (comma == std::string::npos) break;
                    at = comma + 2;
                }
                if (split.size() == last - i) parts = split;
            }
            for (size_t s = i; s < last; ++s) {
                const address_line_source& from = sources[s];
                const std::string text = s - i < parts.size() ? parts[s - i] : "";
                if (from.component == 2) {
                    street[from.street_line] = text;
                    changed[2] = true;
                } else {
                    set_part(from.component, text);
                }
            }
        }
        for (const std::string& e : extra) street.push_back(e);
        if (!extra.empty()) changed[2] = true;
    }
    if (changed[2]) set_part(2, joined_lines(street));
    if (typed(before, field_id::postal_code) != typed(now, field_id::postal_code))
        set_part(5, typed(now, field_id::postal_code));
    if (std::all_of(decoded.begin(), decoded.end(), [](const std::string& d) { return trimmed(d).empty(); })) {
        card.properties.erase(card.properties.begin() + src.adr);
        return;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        if (changed[i]) parts[i] = escaped_component(decoded[i], card.old_style());
    while (parts.size() > 7 && parts.back().empty()) parts.pop_back();
    set_escaped_components(adr, parts, card);
}

// Only the part of the name that changed in kov is written: the card keeps its own
// spelling of the other (a name in its own script, say).
void put_name(vcard& card, const card_sources& src, const address_entry& before, const address_entry& now) {
    const std::string last = typed(now, field_id::last_name), first = typed(now, field_id::first_name);
    const bool last_changed = field_value(before, field_id::last_name) != field_value(now, field_id::last_name);
    const bool first_changed = field_value(before, field_id::first_name) != field_value(now, field_id::first_name);
    std::string fn_text = join_present({first, last}, " ");
    if (src.company && first.empty()) {
        vcard_property& org = card.properties[size_t(src.org)];
        std::vector<std::string> parts = escaped_components(org);
        parts[0] = escaped_component(last, card.old_style());
        set_escaped_components(org, parts, card);
        fn_text = last;
    } else {
        // Without a name in N (the name came from FN), N takes both of kov's.
        const bool from_n = src.n >= 0;
        if (!card.first("N")) card.properties.insert(card.properties.begin(), new_property("N", {}, {"", "", "", "", ""}, card));
        vcard_property& n = *card.first("N");
        std::vector<std::string> parts = components(n);
        parts.resize(std::max<size_t>(parts.size(), 5));
        if (last_changed || !from_n) parts[0] = last;
        if (first_changed || !from_n) {
            // Title and first name: the card's prefix and additional names stay where the
            // first name still holds them.
            std::string rest = first;
            const std::string prefix = trimmed(parts[3]), additional = trimmed(parts[2]);
            if (!prefix.empty() && (rest == prefix || rest.rfind(prefix + " ", 0) == 0)) rest = trimmed(rest.substr(prefix.size()));
            else parts[3].clear();
            if (!additional.empty() && rest.size() > additional.size() &&
                rest.compare(rest.size() - additional.size() - 1, std::string::npos, " " + additional) == 0)
                rest = trimmed(rest.substr(0, rest.size() - additional.size() - 1));
            else if (rest != additional || additional.empty()) parts[2].clear();
            else rest.clear();
            parts[1] = rest;
        }
        set_components(n, parts, card);
        if (from_n) fn_text = join_present({parts[3], parts[1], parts[2], parts[0], parts[4]}, " ");
    }
    if (fn_text.empty()) fn_text = last;
    if (vcard_property* fn = card.first("FN")) set_components(*fn, {fn_text}, card);
    else card.properties.insert(card.properties.begin(), new_property("FN", {}, {fn_text}, card));
}

void put_telephone(vcard& card, const card_sources& src, const address_entry& now) {
    const std::string number = typed(now, field_id::telephone);
    if (src.tel < 0) {
        if (!number.empty()) card.properties.push_back(new_property("TEL", {"home", "voice"}, {number}, card));
        return;
    }
    if (number.empty()) {
        card.properties.erase(card.properties.begin() + src.tel);
        return;
    }
    vcard_property& tel = card.properties[size_t(src.tel)];
    // A tel: URI cannot hold the blanks of a number as typed: the value becomes text.
    if (tel.has("VALUE", "uri")) {
        tel.remove("VALUE");
        if (card.version == "4.0") tel.parameters.push_back({"VALUE", "text"});
    } else if (card.version == "4.0" && !tel.has("VALUE", "text") && lower_ascii(tel.value.substr(0, 4)) == "tel:") {
        tel.parameters.push_back({"VALUE", "text"});
        tel.head.clear();
    }
    set_components(tel, {number}, card);
}

}  // namespace

const std::vector<exact_property>& exact_properties() {
    static const std::vector<exact_property> table = {
        {field_id::address_1, "X-KOV-ADDRESS-1", true},
        {field_id::address_2, "X-KOV-ADDRESS-2", true},
        {field_id::address_3, "X-KOV-ADDRESS-3", true},
        {field_id::address_4, "X-KOV-ADDRESS-4", true},
        {field_id::greeting, "X-KOV-GREETING", true},
        {field_id::last_name, "X-KOV-LAST-NAME", false},
        {field_id::first_name, "X-KOV-FIRST-NAME", false},
        {field_id::telephone, "X-KOV-TELEPHONE", false},
        {field_id::postal_code, "X-KOV-POSTAL-CODE", false},
    };
    return table;
}

namespace {

// What choosing a card's sources reads on the way, for the person's fields to use again.
struct sources_read {
    card_sources s;
    const vcard_property* n = nullptr;  // the first N
    std::vector<std::string> n_parts;   // its components
    std::string org_name;               // the chosen ORG's first component, as a name
    const vcard_property* lang = nullptr;  // the first LANG
    bool charset = false;  // some property names a CHARSET
};

sources_read read_sources(const vcard& card) {
    sources_read r;
    card_sources& s = r.s;
    const vcard_property* fn = nullptr;
    const vcard_property* org = nullptr;
    bool kind_org = false;
    const vcard_property* adr = nullptr;
    const vcard_property* usual = nullptr;
    const vcard_property* tel = nullptr;
    const vcard_property* first_adr = nullptr;
    const vcard_property* first_tel = nullptr;
    for (const vcard_property& p : card.properties) {
        const std::string_view name = p.name;
        if (name == "N") {
            if (!r.n) r.n = &p;
        } else if (name == "FN") {
            if (!fn) fn = &p;
        } else if (name == "ORG") {
            if (!org)
                if (std::string first = name_part(first_component(p)); !first.empty()) {
                    org = &p;
                    r.org_name = std::move(first);
                }
        } else if (name == "KIND") {
            kind_org = kind_org || equal_ignoring_case(blanks_trimmed(p.value), "org");
        } else if (name == "ADR") {
            if (!adr && (p.of_type("home") || p.preferred())) adr = &p;
            if (!first_adr) first_adr = &p;
        } else if (name == "TEL") {
            if (!tel && p.preferred()) tel = &p;
            if (!usual && (p.of_type("voice") || p.of_type("home") || p.of_type("cell"))) usual = &p;
            if (!first_tel) first_tel = &p;
        } else if (name == "LANG") {
            if (!r.lang) r.lang = &p;
        }
        r.charset = r.charset || p.find("CHARSET");
    }
    if (r.n) r.n_parts = components(*r.n);
    s.n = r.n && names_someone(r.n_parts) ? index_of(card, r.n) : -1;
    s.fn = index_of(card, fn);
    s.org = index_of(card, org);
    // A company's card: no person's name, and an FN that is the organisation's or none.
    if (org && s.n < 0) {
        const std::string full = fn ? trimmed(text_value(*fn)) : std::string();
        s.company = kind_org || full.empty() || full == r.org_name;
    }
    s.adr = index_of(card, adr ? adr : first_adr);
    s.tel = index_of(card, tel ? tel : usual ? usual : first_tel);
    return r;
}

}  // namespace

card_sources choose_sources(const vcard& card) { return read_sources(card).s; }

std::vector<address_line_source> address_lines_of(const vcard_property& adr) { return address_lines_of(components(adr)); }

std::vector<address_line_source> address_lines_of(const std::vector<std::string>& parts) {
    std::vector<address_line_source> lines;
    lines.reserve(8);
    auto add = [&](size_t c, size_t street_line, std::string_view text) {
        if (const std::string_view t = blanks_trimmed(text); !t.empty()) lines.push_back({c, street_line, std::string(t)});
    };
    add(0, 0, part_of(parts, 0));
    add(1, 0, part_of(parts, 1));
    each_street_line(part_of(parts, 2), [&](std::string_view l, size_t number) { add(2, number, l); });
    add(3, 0, part_of(parts, 3));
    add(4, 0, part_of(parts, 4));
    add(6, 0, part_of(parts, 6));
    return lines;
}

namespace {
// A name written in Hangul, Han or kana, whose first word is the family name.
bool family_name_first(const std::string& full) {
    for (char32_t c : utf8_decode(full)) {
        if (c == ' ') continue;
        return is_hangul(c) || is_han(c) || is_kana(c);
    }
    return false;
}
}  // namespace

card_part part_read_of(std::string_view name) {
    if (name.size() >= 6 && equal_ignoring_case(name.substr(0, 6), "X-KOV-")) return card_part::person;
    static constexpr std::string_view person[] = {"N", "FN", "ORG", "KIND", "UID", "VERSION"};
    static constexpr std::string_view rest[] = {"ADR", "TEL", "LANG", "SOUND", "X-PHONETIC-LAST-NAME",
                                                "X-PHONETIC-FIRST-NAME"};
    // The name in capitals (no name read is longer), then compared as it stands.
    char upper[24];
    if (name.size() > sizeof upper) return card_part::neither;
    for (size_t i = 0; i < name.size(); ++i) upper[i] = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 'a' + 'A') : name[i];
    const std::string_view capitals(upper, name.size());
    if (std::find(std::begin(person), std::end(person), capitals) != std::end(person)) return card_part::person;
    if (std::find(std::begin(rest), std::end(rest), capitals) != std::end(rest)) return card_part::rest;
    return card_part::neither;
}

namespace {

contact person_of(int number, const vcard& card, const sources_read& read) {
    contact c;
    c.where = "card " + std::to_string(number);
    const card_sources& src = read.s;
    for (const vcard_property& p : card.properties) {
        const std::string_view name = p.name;
        if (name == "UID" && c.uid.empty()) c.uid = trimmed(text_value(p));
        if (name.starts_with("X-KOV-"))
            for (const exact_property& e : exact_properties())
                if (name == e.name && !c.exact_of(e.id)) c.exact_of(e.id) = text_value(p);
    }
    if (read.n) {
        const std::vector<std::string>& parts = read.n_parts;
        c.last_name = name_part(component(parts, 0));
        c.given_name = name_part(component(parts, 1));
        c.first_name = join_present({name_part(component(parts, 3)), c.given_name, name_part(component(parts, 2))}, " ");
    }
    if (c.last_name.empty() && c.first_name.empty() && src.fn >= 0) {
        // The full name alone: its last word is the last name, but Korean, Chinese and
        // Japanese write the family name first (김 민준, 鈴木 花子).
        const std::string full = name_part(text_value(card.properties[size_t(src.fn)]));
        const size_t blank = full.find_last_of(' ');
        if (const size_t first_blank = full.find(' '); first_blank != std::string::npos && family_name_first(full)) {
            c.last_name = trimmed(full.substr(0, first_blank));
            c.first_name = trimmed(full.substr(first_blank + 1));
        } else {
            c.last_name = blank == std::string::npos ? full : trimmed(full.substr(blank + 1));
            c.first_name = blank == std::string::npos ? "" : trimmed(full.substr(0, blank));
        }
        c.given_name = c.first_name;
    }
    c.organisation = read.org_name;
    if (src.company) {
        // A company's card: the name is the company's, whole, not a first and a last name.
        c.last_name = c.organisation;
        c.first_name = c.given_name = "";
    }
    return c;
}

void complete(const vcard& card, const sources_read& read, contact& c) {
    const card_sources& src = read.s;
    if (const vcard_property* n = read.n) {
        // vCard 4's SORT-AS: the family name and the given name as they sort, here split
        // by commas (or by semicolons, as some phones write it).
        std::string sort_as;
        for (const vcard_parameter& q : n->parameters)
            if (q.name == "SORT-AS") sort_as += (sort_as.empty() ? "" : ",") + q.value;
        if (!sort_as.empty()) {
            for (char& ch : sort_as)
                if (ch == ';') ch = ',';
            const size_t comma = sort_as.find(',');
            c.phonetic_last = trimmed(sort_as.substr(0, comma));
            if (comma != std::string::npos) c.phonetic_given = trimmed(sort_as.substr(comma + 1, sort_as.find(',', comma + 1) - comma - 1));
        }
    }
    for (const vcard_property& p : card.properties) {
        // The phonetic name of iPhones and Android, and of Japanese 2.1 phones (SOUND;X-IRMC-N).
        const std::string_view name = p.name;
        if (name == "X-PHONETIC-LAST-NAME" && c.phonetic_last.empty()) c.phonetic_last = trimmed(text_value(p));
        if (name == "X-PHONETIC-FIRST-NAME" && c.phonetic_given.empty()) c.phonetic_given = trimmed(text_value(p));
        if (name == "SOUND" && p.of_type("X-IRMC-N") && c.phonetic_last.empty() && c.phonetic_given.empty()) {
            const std::vector<std::string> parts = components(p);
            c.phonetic_last = trimmed(component(parts, 0));
            c.phonetic_given = trimmed(component(parts, 1));
        }
    }
    if (src.adr >= 0) {
        const std::vector<std::string> parts = components(card.properties[size_t(src.adr)]);
        std::vector<address_line_source> lines = address_lines_of(parts);
        c.address_lines.reserve(lines.size());
        for (address_line_source& l : lines) c.address_lines.push_back(std::move(l.text));
        c.postal_code = trimmed(part_of(parts, 5));
        c.country = trimmed(part_of(parts, 6));
    }
    // The person's language, for the spelling of their names in Latin letters: the LANGUAGE
    // of their name or address, else the card's LANG.
    for (const vcard_property* p : {read.n, src.adr >= 0 ? &card.properties[size_t(src.adr)] : nullptr})
        if (const vcard_parameter* q = p ? p->find("LANGUAGE") : nullptr; q && c.language.empty())
            c.language = trimmed(q->value);
    if (const vcard_property* lang = read.lang; lang && c.language.empty()) c.language = trimmed(text_value(*lang));
    // A phone's card in the character set of its country's own (Shift_JIS, EUC-KR, GB2312).
    for (const vcard_property& p : card.properties) {
        const vcard_parameter* charset = read.charset ? p.find("CHARSET") : nullptr;
        if (!charset || !c.language.empty()) continue;
        const std::string set = upper_ascii(trimmed(charset->value));
        if (set == "SHIFT_JIS" || set == "ISO-2022-JP" || set == "EUC-JP" || set == "CP932" || set == "WINDOWS-31J")
            c.language = "ja";
        else if (set == "EUC-KR" || set == "ISO-2022-KR" || set == "CP949")
            c.language = "ko";
        else if (set == "GB2312" || set == "GBK" || set == "GB18030" || set == "BIG5")
            c.language = "zh";
    }
    if (src.tel >= 0) {
        const vcard_property& tel = card.properties[size_t(src.tel)];
        std::string number_text = trimmed(text_value(tel));
        // A URI (the default in 4.0 cards) names the number after "tel:".
        if (!tel.has("VALUE", "text") && equal_ignoring_case(number_text.substr(0, 4), "tel:"))
            number_text = number_text.substr(4);
        c.telephone = number_text;
    }
}

}  // namespace

contact card_person(int number, const vcard& card) { return person_of(number, card, read_sources(card)); }

void complete_person(const vcard& card, contact& c) { complete(card, read_sources(card), c); }

contact card_contact(int number, const vcard& card) {
    const sources_read read = read_sources(card);
    contact c = person_of(number, card, read);
    complete(card, read, c);
    return c;
}

void put_entry(vcard& card, const address_entry& before, const address_entry& now) {
    auto changed = [&](field_id id) { return field_value(before, id) != field_value(now, id); };
    card_sources src = choose_sources(card);
    if (changed(field_id::last_name) || changed(field_id::first_name)) put_name(card, src, before, now);
    src = choose_sources(card);
    if (changed(field_id::telephone)) put_telephone(card, src, now);
    src = choose_sources(card);
    bool address = changed(field_id::postal_code);
    for (field_id id : address_fields) address = address || changed(id);
    if (address) put_address(card, src, before, now);
    // kov's own values go in afresh, for the fields the card would not bring back exactly.
    std::erase_if(card.properties, [](const vcard_property& p) {
        return p.name.rfind("X-KOV-", 0) == 0 && p.name != "X-KOV-SUM";
    });
    const address_entry read = entry_from_contact(card_contact(1, card)).entry;
    bool lines_differ = false;
    for (field_id id : address_fields) lines_differ = lines_differ || field_value(read, id) != field_value(now, id);
    for (const exact_property& x : exact_properties()) {
        const bool differs = is_address_line(x.id) ? lines_differ : field_value(read, x.id) != field_value(now, x.id);
        if (differs) card.properties.push_back(new_property(x.name, {}, {cp437_to_utf8(field_value(now, x.id))}, card));
    }
}

namespace {

// A card's formatted name is never empty: without a name, the first text the entry holds.
std::string entry_full_name(const address_entry& e) {
    std::string full = join_present({typed(e, field_id::first_name), typed(e, field_id::last_name)}, " ");
    for (field_id id : {field_id::address_1, field_id::address_2, field_id::address_3, field_id::address_4,
                        field_id::postal_code, field_id::telephone, field_id::greeting})
        if (full.empty()) full = typed(e, id);
    return full.empty() ? "(no name)" : full;
}

}  // namespace

vcard entry_card(const address_entry& e, std::string_view uid) {
    vcard card;
    card.version = std::string(export_version);
    card.properties.push_back(new_property("UID", {}, {std::string(uid)}, card));
    const std::string last = typed_form(e.last_name.view()), first = typed_form(e.first_name.view());
    const bool named = !join_present({first, last}, "").empty();
    card.properties.push_back(new_property("FN", {}, {entry_full_name(e)}, card));
    card.properties.push_back(new_property("N", {}, {last, first, "", "", ""}, card));
    if (const postal_address a = address_of(e); !a.empty())
        card.properties.push_back(new_property("ADR", {"home"}, {"", "", a.street, "", "", a.postal_code, ""}, card));
    if (const std::string tel = typed_form(e.telephone.view()); !trimmed(tel).empty())
        card.properties.push_back(new_property("TEL", {"home", "voice"}, {tel}, card));
    for (const exact_property& x : exact_properties()) {
        const std::string stored = field_value(e, x.id);
        // A stand-in formatted name must not come back as a name: the empty names go along.
        const bool name = x.id == field_id::last_name || x.id == field_id::first_name;
        if (x.always || needs_exact_form(stored) || (name && !named))
            card.properties.push_back(new_property(x.name, {}, {cp437_to_utf8(stored)}, card));
    }
    // Whatever else the standard properties would not bring back (a number that reads as a
    // tel: URI, say) goes along exactly too.
    const address_entry read = entry_from_contact(card_contact(1, card)).entry;
    for (const exact_property& x : exact_properties())
        if (!card.first(x.name) && field_value(read, x.id) != field_value(e, x.id))
            card.properties.push_back(new_property(x.name, {}, {cp437_to_utf8(field_value(e, x.id))}, card));
    return card;
}

void complete_identity(vcard& card, const address_entry& e, std::string_view uid) {
    if (card.version.empty()) card.version = std::string(export_version);
    if (!card.first("UID")) card.properties.insert(card.properties.begin(), new_property("UID", {}, {std::string(uid)}, card));
    const card_sources src = choose_sources(card);
    if (!card.first("N")) {
        const std::vector<std::string> parts =
            src.company ? std::vector<std::string>{"", "", "", "", ""}
                        : std::vector<std::string>{typed(e, field_id::last_name), typed(e, field_id::first_name), "", "", ""};
        card.properties.push_back(new_property("N", {}, parts, card));
    }
    vcard_property* fn = card.first("FN");
    if (fn && !trimmed(text_value(*fn)).empty()) return;
    std::string name;
    if (const vcard_property* n = card.first("N"); n && names_someone(*n)) {
        const std::vector<std::string> p = components(*n);
        name = join_present({component(p, 3), component(p, 1), component(p, 2), component(p, 0), component(p, 4)}, " ");
    }
    if (name.empty() && src.org >= 0) name = trimmed(components(card.properties[size_t(src.org)]).front());
    if (name.empty()) name = entry_full_name(e);
    if (fn) set_components(*fn, {name}, card);
    else card.properties.push_back(new_property("FN", {}, {name}, card));
}

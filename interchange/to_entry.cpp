#include "interchange/to_entry.h"

#include <algorithm>

#include "interchange/text.h"
#include "os/cp437.h"
#include "os/transliterate.h"
#include "store/data_file.h"
#include "store/field_spelling.h"
#include "os/latin_rule.h"

namespace {

bool printable_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

struct field_result {
    std::string stored;
    std::string dropped;  // letters without a spelling, UTF-8
    std::vector<std::string> transliterated;  // words of other scripts written in Latin letters
    bool without_icu = false;
    bool without_japanese_reader = false;
    bool at_sign = false;
    bool cut = false;
};

// `whole`: the value is not cut to the field's length (for a label, which has room of its own).
field_result convert(std::string_view utf8, field_id id, bool exact, const std::string& language = {}, bool whole = false) {
    field_result r;
    std::string bytes;
    if (printable_ascii(utf8)) {
        // Printable ASCII is code page 437 as it stands (most values are).
        bytes.reserve(utf8.size() + 1);
        if (utf8.find('@') == std::string_view::npos) bytes.assign(utf8);
        else
            for (char b : utf8) {
                if (b == '@') r.at_sign = true;
                else bytes += b;
            }
    } else {
        std::string cleaned;
        for (char32_t c : utf8_code_points(utf8)) {
            if (c < 0x20 || c == 0x7F) cleaned += ' ';
            else if (c == '@' || c == 0xFF20) r.at_sign = true;  // the full-width one would be spelt "@"
            else cleaned += utf8_encode(c);
        }
        latin_rule rule;
        rule.language = language;
        rule.what = latin_part_of(id);
        const cp437_spelling spelling = spell_in_cp437(cleaned, rule);
        r.dropped = spelling.dropped;
        r.transliterated = spelling.transliterated;
        r.without_icu = spelling.without_icu;
        r.without_japanese_reader = spelling.without_japanese_reader;
        for (char b : spelling.text) {
            if (b == '@') r.at_sign = true;
            else bytes += b;
        }
    }
    const size_t capacity = whole ? std::string::npos - 1 : field_capacity(id) - 1;  // the longest stored text
    if (exact && bytes.size() <= capacity) {
        if (bytes.empty()) bytes = " ";
        r.stored = std::move(bytes);
        return r;
    }
    if (exact && !bytes.empty() && bytes.back() == ' ') bytes.pop_back();  // its own blank follows
    if (bytes.size() > capacity - 1) {
        bytes.resize(capacity - 1);
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();  // cut between words: one blank follows
        r.cut = true;
    }
    bytes += ' ';
    r.stored = std::move(bytes);
    return r;
}

// True when the name holds a word of another script that code page 437 cannot hold whole.
bool needs_latin_letters(const std::string& name) {
    if (is_ascii(name)) return false;
    for (char32_t ch : utf8_code_points(name))
        if (ch >= 0x0370 && !unicode_to_cp437(ch)) return true;
    return false;
}

// A company can take a label: without a person's name, the organisation is the last name.
bool has_name(const contact& c) {
    return !blanks_trimmed(c.last_name).empty() || !blanks_trimmed(c.first_name).empty();
}

// The entry, and with `whole` each value uncut into `values` instead of the entry's fields.
converted_entry convert_contact(const contact& c, std::array<std::string, 9>* whole) {
    converted_entry out;
    const bool named = has_name(c);
    std::string last_name = named ? c.last_name : c.organisation;
    std::string first_name = c.first_name;
    std::string given_name = c.given_name;
    // A name in a script the book cannot hold: the card's own phonetic spelling first (the
    // Han characters of a Japanese name would otherwise be read as Chinese).
    std::string phonetic_last, phonetic_first;  // what the report says of each
    if (named && !blanks_trimmed(c.phonetic_last).empty() && needs_latin_letters(last_name)) {
        phonetic_last = trimmed(last_name) + " by the card's phonetic name " + trimmed(c.phonetic_last);
        last_name = c.phonetic_last;
    }
    if (!blanks_trimmed(c.phonetic_given).empty() && !given_name.empty() && needs_latin_letters(given_name)) {
        phonetic_first = given_name + " by the card's phonetic name " + trimmed(c.phonetic_given);
        if (const size_t at = first_name.find(given_name); at != std::string::npos)
            first_name.replace(at, given_name.size(), trimmed(c.phonetic_given));
        given_name = trimmed(c.phonetic_given);
    }
    // The romanization suits the person's language, as all their text, the language their
    // card names, their country or their telephone shows it.
    // (Text of ASCII alone shows no language by its letters: it is not gathered.)
    const bool all_ascii = is_ascii(last_name) && is_ascii(first_name) && is_ascii(c.organisation) &&
                           std::all_of(c.address_lines.begin(), c.address_lines.end(),
                                       [](const std::string& s) { return is_ascii(s); });
    const std::string language = language_of_person(
        all_ascii ? std::string()
                  : join_present({last_name, first_name, c.organisation, join_present(c.address_lines, " ")}, " "),
        c.language,
        c.country.empty() && !c.address_lines.empty() ? c.address_lines.back() : c.country, c.telephone);
    std::vector<std::string> lines = c.address_lines;
    if (lines.size() > 4) {
        std::vector<std::string> rest(lines.begin() + 3, lines.end());
        lines.resize(3);
        lines.push_back(join_present(rest, ", "));
    }
    lines.resize(4);
    bool own_address = false;
    for (field_id id : {field_id::address_1, field_id::address_2, field_id::address_3, field_id::address_4})
        own_address = own_address || c.exact_of(id).has_value();

    // A first name of which no letter has a spelling makes no greeting.
    const bool given_spelled = !blanks_trimmed(convert(given_name, field_id::greeting, false, language).stored).empty();
    const std::string greeting = given_spelled ? "Dear " + given_name : "";
    struct source {
        field_id id;
        const std::string* typed;
    } sources[] = {
        {field_id::last_name, &last_name},   {field_id::first_name, &first_name},
        {field_id::address_1, &lines[0]},      {field_id::address_2, &lines[1]},
        {field_id::address_3, &lines[2]},      {field_id::address_4, &lines[3]},
        {field_id::postal_code, &c.postal_code}, {field_id::telephone, &c.telephone},
        {field_id::greeting, &greeting},
    };
    bool name_or_address = false;
    for (const source& s : sources) {
        const std::optional<std::string>& own = c.exact_of(s.id);
        const bool is_address = s.id >= field_id::address_1 && s.id <= field_id::address_4;
        const bool exact = own.has_value() || (is_address && own_address);
        const std::string_view value = own ? std::string_view(*own) : (exact ? std::string_view() : std::string_view(*s.typed));
        const field_result r = convert(value, s.id, exact, language, whole != nullptr);
        if (s.id != field_id::greeting && s.id != field_id::telephone && !blanks_trimmed(r.stored).empty())
            name_or_address = true;
        if (whole) (*whole)[size_t(s.id)] = r.stored;
        else set_field(out.entry, s.id, r.stored);
        out.without_icu = out.without_icu || r.without_icu;
        out.without_japanese_reader = out.without_japanese_reader || r.without_japanese_reader;
        const std::string& phonetic = s.id == field_id::last_name    ? phonetic_last
                                      : s.id == field_id::first_name ? phonetic_first
                                                                     : std::string();
        // The report's name of the field, made only when a line names it.
        const bool said = !phonetic.empty() || !r.transliterated.empty() || !r.dropped.empty() || r.at_sign || r.cut;
        const std::string what = said ? field_description(s.id) : std::string();
        if (!phonetic.empty()) {
            out.transliterations.push_back(what + " in Latin letters (" + phonetic +
                                           (r.transliterated.empty() ? "" : " as " + typed_form(r.stored)) + ")");
        } else if (!r.transliterated.empty() && s.id != field_id::greeting) {
            std::string words;
            for (const std::string& w : r.transliterated) words += (words.empty() ? "" : " ") + w;
            out.transliterations.push_back(what + " in Latin letters (" + words + " as " + typed_form(r.stored) + ")");
        }
        if (!r.dropped.empty()) out.changes.push_back(r.dropped + " dropped from the " + what + " (no such letter in code page 437)");
        if (r.at_sign) out.changes.push_back("\"@\" dropped from the " + what);
        if (r.cut)
            out.changes.push_back(what + " shortened to " + std::to_string(field_capacity(s.id) - 2) + " characters");
    }
    // An entry of kov's own is kept even when every field is a blank, as the entry form keeps it.
    bool own = false;
    for (const auto& e : c.exact) own = own || e.has_value();
    out.empty = !name_or_address && !own;
    return out;
}

}  // namespace

converted_entry entry_from_contact(const contact& c) { return convert_contact(c, nullptr); }

const converted_entry& converted(const contact& c, std::optional<converted_entry>& room) {
    return c.converted ? *c.converted : room.emplace(convert_contact(c, nullptr));
}

std::array<std::string, 9> whole_values(const contact& c) {
    std::array<std::string, 9> values;
    convert_contact(c, &values);
    return values;
}

std::optional<std::string> plain_last_name(const contact& c) {
    // Such a name needs no phonetic spelling nor language, and is converted as it stands.
    const std::string& last_name = has_name(c) ? c.last_name : c.organisation;
    if (c.exact_of(field_id::last_name) || !printable_ascii(last_name)) return std::nullopt;
    return convert(last_name, field_id::last_name, false).stored;
}

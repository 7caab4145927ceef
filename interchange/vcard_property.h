// A vCard read leniently into its properties: group, name, parameters, value and the lines each came from.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct vcard_parameter {
    std::string name;   // upper case; TYPE for the bare words of 2.1 cards (HOME, PREF, ...)
    std::string value;  // one value, without quotes (TYPE=home,pref is two parameters)
};

struct vcard_property {
    std::string group;  // "item1" of item1.ADR; "" for none
    std::string name;   // upper case
    std::vector<vcard_parameter> parameters;
    std::string value;  // as in the file: escapes and encoding still in place
    int line = 0;       // the line it starts on, counted from 1
    // The lines it came from, as the file holds them, each ended by CR LF; "" for a property
    // kov made or changed, which the writer writes from the parts above.
    std::string source;
    // Its group, name and parameters as the line spells them, up to the ":" ("" once kov
    // changed a parameter): a changed value is written after them as they stood.
    std::string head;
    bool folded = true;  // a line of its written longer than 75 bytes is folded (it came folded, or kov made it)

    bool has(std::string_view parameter, std::string_view value) const;  // value in any case
    const vcard_parameter* find(std::string_view parameter) const;
    bool of_type(std::string_view type) const { return has("TYPE", type); }
    bool preferred() const;  // TYPE=pref, or vCard 4's PREF
    bool quoted_printable() const { return has("ENCODING", "QUOTED-PRINTABLE"); }
    void remove(std::string_view parameter);
};

struct vcard {
    std::vector<vcard_property> properties;  // in the card's order, without BEGIN and END
    std::string version;                     // VERSION's value: "2.1", "3.0", "4.0" or "" for none
    int begin_line = 0;                      // the line of its BEGIN:VCARD

    const vcard_property* first(std::string_view name) const;
    vcard_property* first(std::string_view name);
    // The values of a 2.1 card: escaped by a backslash before ";" alone, 8-bit or
    // quoted-printable text of a CHARSET.
    bool old_style() const { return version == "2.1" || version == "1.0"; }
};

// One content line (unfolded, without its line end; see vcard_scan.h) whose name and
// parameters end at `colon` (its value_start, never npos) read into `p`, a new property.
// The line's text becomes the value: a value of any length is not copied.
void parse_property(vcard_property& p, int line, std::string text, size_t colon);

// The value's bytes as UTF-8: quoted-printable decoded, a CHARSET other than UTF-8
// converted, and bytes that are not UTF-8 read as Windows-1252.
std::string value_bytes(const vcard_property& p);
// The value's components (split at unescaped ";") with their escapes undone. Those after
// the eighth (ADR has seven) are gathered in one part without their semicolons, so that a
// value of millions of empty components costs no more than its text.
std::vector<std::string> components(const vcard_property& p);
// The first of the components, the others left unread.
std::string first_component(const vcard_property& p);
// The value as one text, its escapes undone.
std::string text_value(const vcard_property& p);
// The texts of a list value (CATEGORIES, NICKNAME) split at unescaped commas, each with
// its escapes undone (a line end as a blank) and trimmed; empty ones left out.
std::vector<std::string> list_values(const vcard_property& p);
// The i-th of the parts, "" beyond them.
std::string component(const std::vector<std::string>& parts, size_t i);

// A value of 8-bit bytes without a CHARSET of its own is read in the character set that
// another value of the card names (a 2.1 card of a Greek or Cyrillic Windows names it once).
void assume_card_charset(vcard& card);

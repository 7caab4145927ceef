// A card written back: changed properties in the card's own version, the card as its lines, or the card as vCard 3.0.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "interchange/vcard_property.h"

// The version every card of `--export vcard` has.
inline constexpr std::string_view export_version = "3.0";

// A component of a value escaped for a card of the version (`old_style`: 2.1).
std::string escaped_component(std::string_view text, bool old_style);

// Gives the property a value of these components (one for a plain text), escaped for the
// card's version; in a 2.1 card text beyond ASCII or with a line end is quoted-printable
// UTF-8. The property is then written from its parts, its group and other parameters kept.
void set_components(vcard_property& p, const std::vector<std::string>& parts, const vcard& card);
// The same with the value's components given escaped already.
void set_escaped_components(vcard_property& p, const std::vector<std::string>& escaped, const vcard& card);
// A new property of the card's version: TYPE values as 2.1's bare words or as TYPE=.
vcard_property new_property(std::string_view name, const std::vector<std::string>& types,
                            const std::vector<std::string>& parts, const vcard& card);

// A content line folded at 75 bytes (never inside a letter), ended by CR LF.
std::string folded_line(std::string_view line);

// The card's bytes: BEGIN, its VERSION (when it has one), the properties (each as it came,
// or written from its parts), END; lines end in CR LF. A line written from its parts is
// folded at 75 bytes, or, without `fold_text`, only when its value is base64: abook (0.6.1)
// does not unfold lines, so that the export for other programs keeps every text on one line.
std::string card_text(const vcard& card, bool fold_text = true);

// The card as vCard 3.0 for other programs: every value decoded from quoted-printable and
// its CHARSET, 2.1's bare types and escapes written as 3.0's, vCard 4's PREF, data: URIs and
// tel: URIs as 3.0 writes them, and no control character in any value.
// Its properties are moved out of `card` (a copy of a card that stays).
vcard card_in_export_version(vcard card);

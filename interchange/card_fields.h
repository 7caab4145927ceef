// Which property of a card each of kov's fields comes from, and an entry's changes put back where they came from.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/vcard_property.h"
#include "store/address_entry.h"

// The properties that name the person and give the address and the telephone, by their
// place in card.properties (-1 for none):
// - the name: N when it holds one (the family name is the last name; prefix, given and
//   additional names the first), else FN (its last word the last name); a company's card
//   (KIND:org, or an FN that is the organisation's, with an empty N) is named by ORG whole;
// - the address: the first ADR of TYPE home or preferred, else the first;
// - the telephone: the first preferred TEL, else the first voice, home or cell one, else
//   the first.
struct card_sources {
    int n = -1, fn = -1, org = -1, adr = -1, tel = -1;
    bool company = false;  // the last name is ORG's
};
card_sources choose_sources(const vcard& card);

// An address line of an ADR: the component it is (0 PO box, 1 extended, 2 street, 3
// locality, 4 region, 6 country) and, in the street, which of its lines.
struct address_line_source {
    size_t component = 0;
    size_t street_line = 0;
    std::string text;  // trimmed, not empty
};
// The lines of kov's address in their order: PO box, extended address, the street's lines,
// locality, region, country; those without text are left out. The postal code is apart.
std::vector<address_line_source> address_lines_of(const vcard_property& adr);
// The same of ADR's components (vcard_property.h's components).
std::vector<address_line_source> address_lines_of(const std::vector<std::string>& parts);

// The person of a card, as the import makes an entry of them ("card 3" as where).
contact card_contact(int number, const vcard& card);
// The same in two steps, for a reader whose handler may need no more than the first: the
// person's names, organisation, UID and kov's own values; then their phonetic name,
// address, language and telephone.
contact card_person(int number, const vcard& card);
void complete_person(const vcard& card, contact& c);
// Which of the two steps reads the properties of a name (any case; VERSION is the
// person's): those of other names matter to neither but by a CHARSET parameter they have.
enum class card_part { neither, person, rest };
card_part part_read_of(std::string_view name);

// kov's own properties, the fields exactly as stored: the four address lines and the
// greeting are written for every entry of kov's own, the others only where the standard
// properties would not bring them back.
struct exact_property {
    field_id id;
    std::string_view name;
    bool always;
};
const std::vector<exact_property>& exact_properties();

// Puts what changed between `before` (the entry as the card gave it) and `now` into the
// properties it came from: the family or given name into N (FN made anew), a company's
// name into ORG, a changed address line into its component (lines that came from no
// component into the street), the postal code into its component, the telephone into the
// TEL kov showed; groups, parameters and unchanged components stay. A field the card
// cannot bring back exactly then gets kov's X-KOV- property.
void put_entry(vcard& card, const address_entry& before, const address_entry& now);

// The card kov makes for an entry of its own, in the export version: UID, FN (never
// empty), N, one home ADR whose street holds the address lines and whose postal code is a
// component of its own, TEL, and X-KOV- properties.
vcard entry_card(const address_entry& e, std::string_view uid);

// The card as other programs need it: a VERSION, the UID, N and an FN that is never empty
// (a company's ORG, else kov's name of the entry).
void complete_identity(vcard& card, const address_entry& e, std::string_view uid);

// vCard files: cards of versions 2.1, 3.0 and 4.0 read as contacts, and a book written as 4.0.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "store/address_entry.h"

// True when a line near the start of the file opens a card (BEGIN:VCARD).
bool looks_like_vcard(std::string_view bytes);

// Reads every card: folded lines, escaped commas, semicolons and line ends, and the
// CHARSET and ENCODING=QUOTED-PRINTABLE of 2.1 cards. From each card: N (or FN) for the
// names, the first ADR of TYPE home or pref (else the first), the first TEL of pref (else
// voice, home or cell, else the first), and kov's own X-KOV- values. Every card is a
// person of its own, a card inside a card too; each is handed on when it ends.
void read_vcards(std::string_view bytes, const read_handler& to);
// The same, every person gathered.
read_result read_vcards(std::string_view bytes);

// The content lines kov writes for an entry, unfolded and without line ends: FN (never
// empty), N, one home ADR whose street holds the address lines and whose postal code is a
// component of its own, TEL, and X-KOV- properties for the four address lines and the
// greeting as stored (and for any other field the standard properties would not bring back
// exactly).
std::vector<std::string> entry_card_lines(const address_entry& e);

// A content line folded at 75 bytes (never inside a letter), ended by CR LF.
std::string folded_line(std::string_view line);

// The vCard 4.0 of one entry: BEGIN, VERSION, UID, the lines above, END.
std::string card_of_entry(const address_entry& e, std::string_view uid);

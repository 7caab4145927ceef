// vCard files: cards of versions 2.1, 3.0 and 4.0 read as contacts, and a book written as 4.0.
#pragma once
#include <string>
#include <string_view>

#include "interchange/contact.h"
#include "store/entry_table.h"

// True when a line near the start of the file opens a card (BEGIN:VCARD).
bool looks_like_vcard(std::string_view bytes);

// Reads every card: folded lines, escaped commas, semicolons and line ends, and the
// CHARSET and ENCODING=QUOTED-PRINTABLE of 2.1 cards. From each card: N (or FN) for the
// names, the first ADR of TYPE home or pref (else the first), the first TEL of pref (else
// voice, home or cell, else the first), and kov's own X-KOV- values.
read_result read_vcards(std::string_view bytes);

// The book as vCard 4.0, one card per entry in table order, lines ended by CR LF and
// folded at 75 bytes: N, FN, ADR and TEL from the fields, and X-KOV- properties for the
// four address lines and the greeting as stored (and for any other field the standard
// properties would not bring back exactly).
std::string write_vcards(const address_store& store);

// vCard files: cards of versions 2.1, 3.0 and 4.0 read as contacts and as their properties, and a book written as vCard.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/vcard_property.h"
#include "store/address_entry.h"

// True when a line near the start of the file opens a card (BEGIN:VCARD).
bool looks_like_vcard(std::string_view bytes);

// Reads every card (vcard_scan.h) into its properties (vcard_property.h), and each as the
// person card_fields.h makes of it, with kov's own X-KOV- values. Every card is a
// person of its own, a card inside a card too; each is handed on when it ends.
void read_vcards(std::string_view bytes, const read_handler& to);
// The same, every person gathered.
read_result read_vcards(std::string_view bytes);

// One card's own bytes (a vdir's file, the card kept beside the book) read as the import
// reads a file: the first card in them, or nothing when they hold none. Without `sources`,
// its properties do not keep the lines they came from (vcard_property::source).
std::optional<vcard> parse_card(std::string_view bytes, bool sources = true);

// The card kov writes for an entry of its own (card_fields.h's entry_card), as its bytes.
std::string card_of_entry(const address_entry& e, std::string_view uid);

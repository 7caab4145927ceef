// A vdir (a folder of .vcf files, one card each, as vdirsyncer keeps a CardDAV address
// book): read for `kov --import DIR BOOK`, written by `kov --export vdir DIR BOOK`.
#pragma once
#include <string>

#include "interchange/command_result.h"
#include "interchange/contact.h"
#include "store/side_file.h"

// The people of every .vcf file in the folder, each with its file's name as where it stands
// and, when the file holds one card, the file's bytes as the card.
read_result read_vdir(const std::string& folder);

// Writes the book's cards into the folder. An entry that came from a card goes out as that
// card with only what kov holds changed (N, FN, ADR, TEL, X-KOV-), every other line kept
// byte for byte; an entry unchanged in kov since its card was read leaves its file alone; a
// card whose bytes would not change is not rewritten; a card of an entry deleted in kov is
// removed only when kov wrote it and it is unchanged since. When a card changed both in
// kov and in the folder, kov's values win for what kov holds, and the folder's card keeps
// everything else. Every file is written to a temporary name and renamed; names kov makes
// hold only A-Z a-z 0-9 . _ - (a UID never becomes a path).
command_result run_vdir_export(const std::string& folder, const std::string& book);

// The book as vCard, one card per entry: an entry that came from a card goes out as that
// card (its structured ADR, EMAIL, PHOTO, ... as they were) with only what kov changed
// since put in its place; the others as kov writes them.
std::string write_book_cards(const address_store& book, const side_file& side);

// `kov --export vdir DIR BOOK`: the book's cards into a vdir, in step with the folder's changes.
#pragma once
#include <string>

#include "interchange/command_result.h"

// Writes the book's cards into the folder:
// - a card for every entry whose card (by UID) the folder does not hold, whatever the
//   entry came from (into an empty folder, every entry), as `--export vcard` writes it (a
//   card the folder held, in its own version); an entry whose card the folder held
//   at the last sync and has lost since is written again only when it changed in kov since
//   (the next import deletes the others);
// - an entry changed in kov goes into the folder's card of its UID, only what kov changed
//   put in its place and every other line kept; other cards are left alone, and a card whose
//   bytes would not change is not rewritten;
// - the card of an entry deleted in kov is removed when it is as kov last read or wrote it;
//   changed since, it stays and the report names it (the next import adds it again).
// Every file is written to a temporary name and renamed; names kov makes hold only
// A-Z a-z 0-9 . _ - (a UID never becomes a path). The side file then holds each card as
// written or found, the state the next import and export compare with.
// No file kept for the book (store/book_files.h: the book, its copies in and beside
// `state_directory`, its side files), by any name or link, is ever written or removed: a new
// card takes another name, and a card file that is one of them is named and left (status 1).
command_result run_vdir_export(const std::string& folder, const std::string& book,
                               const std::string& state_directory = "");

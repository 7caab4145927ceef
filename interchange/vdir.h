// A vdir (a folder of .vcf files, one card each, as vdirsyncer keeps a CardDAV address
// book): read for `kov --import DIR BOOK`, written by `kov --export vdir DIR BOOK`.
#pragma once
#include <map>
#include <set>
#include <string>

#include "interchange/command_result.h"
#include "interchange/contact.h"
#include "os/folder_files.h"
#include "store/side_file.h"

// The people of every .vcf file in the folder, each with its file's name as where it stands
// and, when the file holds one card, the file's bytes as the card; each file passed over (a
// FIFO, one too large) is a note, and its name goes into `passed_over` when given.
read_result read_vdir(const std::string& folder, std::vector<std::string>* passed_over = nullptr);

// The folder's cards by UID (the files of one card each). Every name listed goes into
// `names`, so that no card is written over a file passed over (a FIFO, say), which
// `passed_over` names.
struct folder_card {
    std::string name;
    std::string bytes;
};
std::map<std::string, folder_card> cards_by_uid(const std::string& folder, std::set<std::string>& names,
                                                std::vector<passed_over_file>& passed_over);

// The card with kov's mark: an X-KOV-SUM line (before END:VCARD) whose value sums the rest,
// so that a card kov wrote is known as such when nothing else tells (is_marked_and_unchanged).
std::string marked_card(const std::string& card);

// The card with what changed in kov since it was read put into the properties it came from
// (card_fields.h's put_entry), in the card's own version: `before_fields` are the entry's
// fields as the card gave them (entry_bytes; "" when not known: every field in which the
// card differs from the entry goes in); the card's UID is `uid` when it has none.
std::string card_with_entry(const std::string& card, const std::string& before_fields, const address_entry& now,
                            const std::string& uid);

// The card an entry goes out as into a folder: the card it came from (its record's) in its
// own version, with kov's changes in place, else kov's own card of it.
std::string exported_card(const address_entry& e, const std::string& uid, const side_record* rec);

// The card `--export vcard` writes for one entry: as above, made vCard 3.0 with VERSION,
// UID, N and an FN that is never empty (vcard_writer.h's card_in_export_version).
std::string card_for_export(const address_entry& e, const std::string& uid, const side_record* rec);

// The book as vCard, one card per entry (card_for_export).
std::string write_book_cards(const address_store& book, const side_file& side);

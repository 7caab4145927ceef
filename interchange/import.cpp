#include "interchange/import.h"

#include <algorithm>
#include <cerrno>
#include <variant>

#include <sys/stat.h>

#include "interchange/adding_people.h"
#include "interchange/book_file.h"
#include "interchange/csv.h"
#include "interchange/text.h"
#include "interchange/to_entry.h"
#include "interchange/vcard.h"
#include "interchange/vdir.h"
#include "os/files.h"
#include "os/icu_latin.h"
#include "os/visible_text.h"
#include "os/whole_file.h"
#include "store/data_file.h"
#include "store/entry_sort.h"

namespace {

// Address files of a few hundred people are a few hundred kilobytes.
constexpr size_t largest_file = 64u << 20;

std::string person_label(const contact& c) {
    std::string name = join_present({c.first_name, c.last_name}, " ");
    if (name.empty()) name = trimmed(c.organisation);
    return name.empty() ? c.where : c.where + " (" + name + ")";
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

}  // namespace

read_result read_people(std::string_view bytes) {
    const bool utf16 = is_utf16(bytes);
    if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos && !utf16) {
        read_result r;
        const std::string before = editor_lines(bytes.substr(0, nul));
        const int line = 1 + int(std::count(before.begin(), before.end(), '\n'));
        r.failure = read_failure{line, "a NUL byte: this is no vCard or CSV text"};
        return r;
    }
    return looks_like_vcard(bytes) ? read_vcards(bytes) : read_csv(bytes);
}

std::string import_report::summary() const {
    std::string s = std::to_string(added) + " added, " + std::to_string(shortened) + " shortened, " +
                    std::to_string(left_out) + " left out";
    if (transliterated) s += ", " + std::to_string(transliterated) + " in Latin letters";
    if (full) s += ": the book is full";
    if (updated) s += ", " + std::to_string(updated) + " updated";
    if (matched) s += ", " + std::to_string(matched) + " matched to entries already in the book";
    return s;
}

namespace {

int slot_of_uid(const address_store& book, const std::string& uid) {
    for (int slot = 0; slot < book.entry_count; ++slot)
        if (book.entry_uid[size_t(slot)] == uid) return slot;
    return -1;
}

// The person of an entry's UID, met again: see import_people.
void update_entry(address_store& book, int slot, const contact& c, const converted_entry& conv, side_file& cards,
                  import_report& r) {
    side_record* rec = cards.find(c.uid);
    if (!rec) {
        rec = &cards.records.emplace_back();
        rec->uid = c.uid;
    }
    address_entry& entry = book.entry_table[size_t(slot)];
    if (!c.card.empty() && rec->card == c.card) return;  // the card kov read last time
    const bool changed_in_kov = !rec->card_fields.empty() && rec->card_fields != entry_bytes(entry);
    const bool same = conv.entry == entry;
    rec->card = c.card;
    if (same || !changed_in_kov) {
        if (!same) {
            entry = conv.entry;
            ++book.edited_count;
            ++r.updated;
            r.lines.push_back(person_label(c) + ": updated from the card of the same UID");
        }
        rec->card_fields = entry_bytes(entry);
        return;
    }
    r.lines.push_back(person_label(c) + ": changed in kov and in the card: kov's entry kept");
}

// The person is the entry at `slot` already, field for field, and that entry has no card
// (a run that added them ended before their cards were kept beside the book, or they were
// typed): the entry takes the person's UID and card. False when the entry has a card.
bool adopt_card(address_store& book, int slot, const contact& c, side_file& cards) {
    std::string& uid = book.entry_uid[size_t(slot)];
    if (const side_record* rec = !uid.empty() ? cards.find(uid) : nullptr;
        rec && (!rec->card.empty() || !rec->card_sum.empty()))
        return false;
    if (!c.uid.empty() && c.uid != uid && slot_of_uid(book, c.uid) < 0) {
        // The UID made for the entry was never a card's: its record goes, not into the deleted.
        cards.records.erase(std::remove_if(cards.records.begin(), cards.records.end(),
                                           [&](const side_record& r) { return r.uid == uid; }),
                            cards.records.end());
        uid = c.uid;
    }
    if (uid.empty()) complete_uids(book);
    side_record* rec = cards.find(uid);
    if (!rec) {
        rec = &cards.records.emplace_back();
        rec->uid = uid;
    }
    rec->card = c.card;
    rec->card_fields = entry_bytes(book.entry_table[size_t(slot)]);
    return true;
}

}  // namespace

import_report import_people(address_store& book, const std::vector<contact>& people, side_file* cards) {
    import_report r;
    const int before = book.entry_count;
    int nameless = 0;
    for (const contact& c : people) {
        const converted_entry conv = entry_from_contact(c);
        if (cards && !c.uid.empty() && !conv.empty && !c.unreadable) {
            if (const int slot = slot_of_uid(book, c.uid); slot >= 0) {
                update_entry(book, slot, c, conv, *cards, r);
                continue;
            }
        }
        const auto old_end = book.entry_table.begin() + before;
        if (cards && !conv.empty && !c.unreadable && (!c.uid.empty() || !c.card.empty())) {
            const int slot = int(std::find(book.entry_table.begin(), old_end, conv.entry) - book.entry_table.begin());
            if (slot < before && adopt_card(book, slot, c, *cards)) {
                ++r.matched;
                r.lines.push_back(person_label(c) + ": already in the book: its card is kept with the entry");
                continue;
            }
        }
        std::vector<std::string> said = c.notes;
        std::string why;
        if (c.unreadable) why = "it cannot be read: " + *c.unreadable;
        else if (conv.empty) {
            // Nothing to put on a label.
            why = "no name or address";
            ++nameless;
            said.insert(said.end(), conv.changes.begin(), conv.changes.end());
        }
        else if (std::find(book.entry_table.begin(), old_end, conv.entry) != old_end) why = "already in the book";
        else if (book.entry_count >= MAX_ENTRIES) {
            why = "the book is full";
            r.full = true;
        }
        if (!why.empty()) {
            ++r.left_out;
            said.insert(said.begin(), "left out: " + why);
            r.lines.push_back(person_label(c) + ": " + joined(said));
            continue;
        }
        book.append_entry(conv.entry, cards ? c.uid : std::string());
        if (cards && !c.card.empty()) {
            // The card is kept with the entry's UID (a card without one gets the entry's own).
            if (c.uid.empty()) complete_uids(book);
            const std::string& uid = book.entry_uid[size_t(book.entry_count - 1)];
            if (!cards->find(uid)) {
                side_record& rec = cards->records.emplace_back();
                rec.uid = uid;
                rec.card = c.card;
                rec.card_fields = entry_bytes(conv.entry);
            }
        }
        ++r.added;
        if (!conv.changes.empty()) ++r.shortened;
        if (!conv.transliterations.empty()) ++r.transliterated;
        r.without_icu = r.without_icu || conv.without_icu;
        said.insert(said.end(), conv.transliterations.begin(), conv.transliterations.end());
        said.insert(said.end(), conv.changes.begin(), conv.changes.end());
        if (!said.empty()) r.lines.push_back(person_label(c) + ": " + joined(said));
    }
    if (nameless > 0 && nameless == int(people.size())) {
        // A file of e-mail addresses, say: no error, and not a line for each of them.
        r.nobody_named = true;
        r.lines = {"nobody in the file has a name or a postal address"};
    }
    return r;
}

command_result run_import(const std::string& file, const std::string& book_path, const replace_options& save_options,
                          file_faults* faults) {
    command_result result;
    auto fail = [&](const std::string& message) {
        result.status = 1;
        result.err = "kov: " + visible_text(message) + "\n";
        return result;
    };
    struct stat st {};
    const bool folder = ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    read_result people;
    if (folder) {
        people = read_vdir(file);  // a vdir: one card a file
        if (people.people.empty() && people.notes.empty())
            return fail("cannot read " + file + ": it holds no .vcf file that kov can read (a vdir holds one for each contact); nothing was imported");
    } else {
        const os_result<std::string> bytes = read_whole_file(file, largest_file);
        if (!bytes) return fail("cannot read " + file + ": " + system_reason(bytes.failure().error) + "; nothing was imported");
        people = read_people(*bytes);
    }
    if (people.failure) {
        const std::string where = people.failure->line ? ", line " + std::to_string(people.failure->line) : "";
        return fail(file + where + ": " + people.failure->message + "; nothing was imported");
    }
    address_store book;
    locked_book locked;
    const auto problem = open_book_to_change(book_path, book, locked, save_options.backup_directory);
    // A book that the open made and that gets nobody is not left behind.
    auto drop_made_book = [&] {
        if (locked.created) remove_plain_file(book_path);
    };
    if (problem) {
        drop_made_book();
        return fail(*problem);
    }
    side_file cards = read_side_file(book_path);
    take_uids(book, cards);
    import_report report = import_people(book, people.people, &cards);
    if (report.added == 0) drop_made_book();
    if (report.added > 0 || report.updated > 0) {
        sort_entries_by_name(book);
        // Saved as kov saves: the old contents kept as NAME~, a failure leaving the book as it was.
        replace_report saved;
        if (os_result<void> written = write_address_file(book_path, book, faults, save_options, &saved); !written.ok()) {
            drop_made_book();
            return fail(book_path + " could not be saved (" + written.failure().reason() + "); it is as it was");
        }
        if (!saved.no_backup_reason.empty())
            result.out += visible_text("no copy of the book as it was could be kept (" + saved.no_backup_reason + ")") + "\n";
    }
    if (book.entry_count > 0) {
        complete_uids(book);
        const side_file now = side_file_for(book, cards);
        if (os_result<void> written = update_side_file(book_path, cards, now, faults); !written.ok()) {
            result.status = 1;
            result.err += side_file_not_saved(written.failure());
        }
    }
    for (const std::string& note : people.notes) result.out += visible_text(note) + "\n";
    if (report.without_icu)
        result.out += icu_missing_reason() + ": names in other scripts kept only the letters code page 437 has\n";
    // Names and values come from the file: their control characters are shown, never sent.
    for (const std::string& line : report.lines) result.out += visible_text(line) + "\n";
    result.out += report.summary() + "\n";
    return result;
}

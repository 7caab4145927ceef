#include "interchange/import.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <variant>

#include <sys/stat.h>

#include "interchange/adding_people.h"
#include "interchange/book_file.h"
#include "interchange/csv.h"
#include "interchange/field_merge.h"
#include "interchange/text.h"
#include "interchange/to_entry.h"
#include "interchange/vcard.h"
#include "interchange/vdir.h"
#include "os/files.h"
#include "os/icu_latin.h"
#include "os/japanese_reading.h"
#include "os/visible_text.h"
#include "os/whole_file.h"
#include "store/data_file.h"
#include "store/entry_sort.h"

namespace {

// Address files of a few hundred people are a few hundred kilobytes.
constexpr size_t largest_file = 64u << 20;

// "card 3 (Ann Smith)", added to the end of `out`.
void append_person_label(std::string& out, const contact& c) {
    const std::string_view first = blanks_trimmed(c.first_name), last = blanks_trimmed(c.last_name);
    out += c.where;
    if (!first.empty() || !last.empty()) {
        out += " (";
        out += first;
        if (!first.empty() && !last.empty()) out += ' ';
        out += last;
        out += ')';
    } else if (const std::string_view org = blanks_trimmed(c.organisation); !org.empty()) {
        out += " (";
        out += org;
        out += ')';
    }
}

std::string person_label(const contact& c) {
    std::string label;
    append_person_label(label, c);
    return label;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

}  // namespace

std::optional<read_failure> read_people(std::string_view bytes, const read_handler& to) {
    const bool utf16 = is_utf16(bytes);
    if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos && !utf16) {
        const std::string before = editor_lines(bytes.substr(0, nul));
        const int line = 1 + int(std::count(before.begin(), before.end(), '\n'));
        return read_failure{line, "a NUL byte: this is no vCard or CSV text"};
    }
    if (!looks_like_vcard(bytes)) return read_csv(bytes, to);
    read_vcards(bytes, to);
    return std::nullopt;
}

read_result read_people(std::string_view bytes) {
    read_result r;
    r.failure = read_people(bytes, gathered_into(r));
    if (r.failure) r.people.clear(), r.notes.clear();
    return r;
}

std::string import_report::summary() const {
    std::string s = std::to_string(added) + " added, " + std::to_string(shortened) + " shortened, " +
                    std::to_string(left_out) + " left out";
    if (transliterated) s += ", " + std::to_string(transliterated) + " in Latin letters";
    if (full) s += ": the book is full";
    if (updated) s += ", " + std::to_string(updated) + " updated";
    if (matched) s += ", " + std::to_string(matched) + " matched to entries already in the book";
    if (removed) s += ", " + std::to_string(removed) + " deleted";
    return s;
}

namespace {

// A scan of the used slots only; the first match wins and -1 means no entry has the UID.
int slot_of_uid(const address_store& book, const std::string& uid) {
    for (int slot = 0; slot < book.entry_count; ++slot)
        if (book.entry_uid[size_t(slot)] == uid) return slot;
    return -1;
}

// The person of an entry's UID, met again: their card and the entry are merged field by
// field against the last sync (see import_people).
void update_entry(address_store& book, int slot, const contact& c, const converted_entry& conv, side_file& cards,
                  const synced_folder* folder, import_report& r) {
    side_record* rec = cards.find(c.uid);
    if (!rec) {
        rec = &cards.records.emplace_back();
        rec->uid = c.uid;
    }
    address_entry& entry = book.entry_table[size_t(slot)];
    if (!c.card.empty() && rec->card == c.card) {  // the card kov read or wrote last time
        if (folder) rec->synced_sum = folder->mark(c.card);
        return;
    }
    // Each side against its own state: the entry as it was, the card as it was (read by
    // today's rules); without them, kov's entry counts as unchanged.
    const address_entry base = entry_of_fields(rec->card_fields).value_or(entry);
    const address_entry card_was = rec->card.empty() ? base : entry_of_card(rec->card).value_or(base);
    const merged_fields m = merge_fields(entry, base, card_was, conv.entry);
    std::vector<std::string> said;
    if (m.entry != entry) {
        entry = m.entry;
        ++book.edited_count;
        ++r.updated;
        said.push_back("updated from the card of the same UID");
    }
    if (!m.both.empty()) said.push_back("changed in kov and in the card: kov's kept for " + field_list(m.both));
    if (!said.empty()) r.lines.push_back(person_label(c) + ": " + joined(said));
    rec->card = c.card;
    rec->card_fields = entry_bytes(m.base);
    if (folder) rec->synced_sum = folder->mark(c.card);
}

// The entry deleted in kov that the person is, by UID, or for a card without one by the
// fields it gives; nothing when they are nobody deleted.
std::vector<side_record>::iterator departed_person(side_file& cards, const contact& c, const converted_entry& conv) {
    if (cards.departed.empty()) return cards.departed.end();
    const std::string fields = entry_bytes(conv.entry);
    return std::find_if(cards.departed.begin(), cards.departed.end(), [&](const side_record& d) {
        if (!c.uid.empty()) return d.uid == c.uid;
        return d.fields == fields || (!d.card_fields.empty() && d.card_fields == fields);
    });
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

const char* const not_synced_here =
    "kov has not synced with this folder before (the last sync was with another): nobody is taken as deleted there";

void take_folder_deletes(address_store& book, const std::vector<contact>& people,
                         const std::vector<std::string>& passed_over, const synced_folder& folder,
                         const side_file& last_sync, side_file& cards, import_report& r) {
    std::set<std::string> synced;  // the UIDs of the cards the folder held at the last sync
    for (const std::vector<side_record>* list : {&last_sync.records, &last_sync.departed})
        for (const side_record& x : *list)
            if (folder.held(x)) synced.insert(x.uid);
    std::set<std::string> held;
    bool unknown = !passed_over.empty();
    for (const contact& c : people) {
        if (!c.uid.empty()) held.insert(c.uid);
        else if (c.unreadable) unknown = true;  // it may be a card of the last sync
    }
    bool any_held = false;  // a card of the last sync is there: it is the folder kov read
    std::vector<int> gone;
    for (int slot = 0; slot < book.entry_count; ++slot) {
        const std::string& uid = book.entry_uid[size_t(slot)];
        if (synced.count(uid) && !held.count(uid)) gone.push_back(slot);
    }
    for (const std::string& uid : synced) any_held = any_held || held.count(uid);
    if (synced.empty()) {
        // Synced with another folder, if with any: this one tells nothing of deletes.
        const bool elsewhere = std::any_of(last_sync.records.begin(), last_sync.records.end(),
                                           [&](const side_record& x) { return !x.synced_sum.empty() && !held.count(x.uid); });
        if (elsewhere) r.lines.push_back(not_synced_here);
        return;
    }
    if (gone.empty()) return;
    if (!any_held) {
        r.lines.push_back("the folder holds none of the cards of the last sync (it is empty, not mounted or another "
                          "folder): nobody is taken as deleted there");
        return;
    }
    if (unknown) {
        std::string which;
        for (const std::string& name : passed_over) which += (which.empty() ? "" : ", ") + name;
        r.lines.push_back((which.empty() ? "a card of the folder cannot be read" : which + " could not be read") +
                          ": nobody is taken as deleted there");
        return;
    }
    for (auto slot = gone.rbegin(); slot != gone.rend(); ++slot) {
        const address_entry& e = book.entry_table[size_t(*slot)];
        const std::string uid = book.entry_uid[size_t(*slot)];
        side_record* rec = cards.find(uid);
        if (entry_bytes(e) != rec->card_fields) {
            rec->synced_sum.clear();  // the folder has no card of it now: the next export writes one
            r.lines.push_back(entry_name(e) + ": deleted in the folder since the last sync, changed in kov since: "
                              "kept, and the next export writes it again");
            continue;
        }
        r.lines.push_back(entry_name(e) + ": deleted in the folder since the last sync: deleted from the book");
        book.remove_entry(*slot);
        ++book.deleted_count;
        ++r.removed;
        // Deleted on the folder's side, not in kov: no departed record of it.
        cards.records.erase(std::find_if(cards.records.begin(), cards.records.end(),
                                         [&](const side_record& x) { return x.uid == uid; }));
    }
}

std::optional<std::string> uids_read::first(std::string_view uid, std::string_view where) {
    const auto hash = uint32_t(std::hash<std::string_view>()(uid));
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const slot& s = slots_[i];
        if (s.uid_length == 0) break;
        if (s.hash == hash && std::string_view(text_).substr(s.at, s.uid_length) == uid)
            return text_.substr(s.at + s.uid_length, s.where_length);
    }
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const slot added{hash, uint32_t(text_.size()), uint32_t(uid.size()), uint32_t(where.size())};
    text_ += uid;
    text_ += where;
    for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].uid_length == 0) {
            slots_[i] = added;
            break;
        }
    ++used_;
    return std::nullopt;
}

void uids_read::grow() {
    std::vector<slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const slot& s : old) {
        if (s.uid_length == 0) continue;
        size_t i = s.hash & mask;
        while (slots_[i].uid_length != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

people_import::people_import(address_store& book, side_file* cards, const synced_folder* folder)
    : book_(book), cards_(cards), folder_(folder), before_(book.entry_count) {
    index_entries_before();
}

void people_import::index_entries_before() {
    entries_before_.clear();
    last_names_before_.clear();
    for (int slot = 0; slot < before_; ++slot) {
        entries_before_.emplace(entry_bytes(book_.entry_table[size_t(slot)]), slot);
        last_names_before_.insert(book_.entry_table[size_t(slot)].last_name.str());
    }
}

bool people_import::beyond_the_full_book(const contact& c) {
    if (book_.entry_count < MAX_ENTRIES || c.unreadable) return false;
    if (cards_ && (!cards_->departed.empty() || (!c.uid.empty() && slot_of_uid(c.uid) >= 0))) return false;
    // A last name that is not blank makes an entry; one that no entry before has makes none equal to them.
    const std::optional<std::string> last = plain_last_name(c);
    return last && !blanks_trimmed(*last).empty() && !last_names_before_.count(*last);
}

int people_import::slot_before(const address_entry& e) const {
    if (entries_before_.empty()) return before_;
    const auto it = entries_before_.find(entry_bytes(e));
    return it == entries_before_.end() ? before_ : it->second;
}

int people_import::slot_of_uid(const std::string& uid) {
    if (uids_changed_ || uids_indexed_ > book_.entry_count) {
        uid_slots_.clear();
        uids_indexed_ = 0;
        uids_changed_ = false;
    }
    for (; uids_indexed_ < book_.entry_count; ++uids_indexed_)
        if (const std::string& u = book_.entry_uid[size_t(uids_indexed_)]; !u.empty()) uid_slots_.emplace(u, uids_indexed_);
    const auto it = uid_slots_.find(uid);
    return it == uid_slots_.end() ? -1 : it->second;
}

void people_import::add(const contact& c, std::string* card) {
    address_store& book = book_;
    side_file* cards = cards_;
    const synced_folder* folder = folder_;
    import_report& r = r_;
    const int before = before_;
    ++people_;
    {
        if (!c.uid.empty()) {
            // A second card of one UID is no second person, nor the first one's new card.
            if (const std::optional<std::string> first = uids_.first(c.uid, c.where)) {
                ++r.left_out;
                r.lines.push_back(person_label(c) + ": left out: its UID is that of " + *first);
                return;
            }
        }
        if (c.partial || beyond_the_full_book(c)) {
            // Most of a long file, once the book is full: what the full conversion would tell.
            left_out(c, "the book is full", c.notes);  // the reader may have read no more of them (c.partial)
            r.full = true;
            return;
        }
        std::optional<converted_entry> made;
        const converted_entry& conv = converted(c, made);
        if (cards && !c.uid.empty() && !conv.empty && !c.unreadable) {
            if (const int slot = slot_of_uid(c.uid); slot >= 0) {
                const address_entry was = book.entry_table[size_t(slot)];
                update_entry(book, slot, c, conv, *cards, folder, r);
                if (slot < before && !(was == book.entry_table[size_t(slot)])) index_entries_before();
                return;
            }
        }
        if (cards && !conv.empty && !c.unreadable && (!c.uid.empty() || !c.card.empty())) {
            const int slot = slot_before(conv.entry);
            if (slot < before && adopt_card(book, slot, c, *cards)) {
                uids_changed_ = true;
                if (folder) cards->find(book.entry_uid[size_t(slot)])->synced_sum = folder->mark(c.card);
                ++r.matched;
                r.lines.push_back(person_label(c) + ": already in the book: its card is kept with the entry");
                return;
            }
        }
        std::string again;  // why a person deleted in kov comes in again
        if (cards && !conv.empty && !c.unreadable)
            if (const auto d = departed_person(*cards, c, conv); d != cards->departed.end()) {
                // Only a card the folder changed since kov last read or wrote it there brings them back.
                if (!folder || c.uid.empty() || !folder->held(*d) || d->synced_sum == folder->mark(c.card)) {
                    ++r.left_out;
                    r.lines.push_back(person_label(c) + ": deleted in kov since the last sync: not added again");
                    return;
                }
                again = "deleted in kov, but changed in the folder since the last sync: added again";
                cards->departed.erase(d);
            }
        std::vector<std::string> said = c.notes;
        std::string why;
        if (c.unreadable) why = "it cannot be read: " + *c.unreadable;
        else if (conv.empty) {
            // Nothing to put on a label.
            why = "no name or address";
            ++nameless_;
            said.insert(said.end(), conv.changes.begin(), conv.changes.end());
        }
        else if (slot_before(conv.entry) < before) why = "already in the book";
        else if (book.entry_count >= MAX_ENTRIES) {
            why = "the book is full";
            r.full = true;
        }
        if (!why.empty()) {
            left_out(c, why, said);
            return;
        }
        book.append_entry(conv.entry, cards ? c.uid : std::string());
        if (cards && !c.card.empty()) {
            // The card is kept with the entry's UID (a card without one gets the entry's own).
            if (c.uid.empty()) {
                complete_uids(book);
                uids_changed_ = true;
            }
            const std::string& uid = book.entry_uid[size_t(book.entry_count - 1)];
            if (!cards->find(uid)) {
                side_record& rec = cards->records.emplace_back();
                rec.uid = uid;
                if (card) rec.card = std::move(*card);
                else rec.card = c.card;
                rec.card_fields = entry_bytes(conv.entry);
                if (folder) rec.synced_sum = folder->mark(rec.card);
            }
        }
        if (!again.empty()) said.insert(said.begin(), again);
        ++r.added;
        if (!conv.changes.empty()) ++r.shortened;
        if (!conv.transliterations.empty()) ++r.transliterated;
        r.without_icu = r.without_icu || conv.without_icu;
        r.without_japanese_reader = r.without_japanese_reader || conv.without_japanese_reader;
        said.insert(said.end(), conv.transliterations.begin(), conv.transliterations.end());
        said.insert(said.end(), conv.changes.begin(), conv.changes.end());
        if (!said.empty()) r.lines.push_back(person_label(c) + ": " + joined(said));
    }
}

void people_import::left_out(const contact& c, std::string_view why, const std::vector<std::string>& said) {
    ++r_.left_out;
    std::string& line = line_;  // its room kept from one person to the next
    line.clear();
    append_person_label(line, c);
    line += ": left out: ";
    line += why;
    for (const std::string& s : said) {
        line += "; ";
        line += s;
    }
    r_.lines.push_back(line);
}

import_report people_import::report() {
    if (nameless_ > 0 && nameless_ == people_) {
        // A file of e-mail addresses, say: no error, and not a line for each of them.
        r_.nobody_named = true;
        r_.lines = {"nobody in the file has a name or a postal address"};
    }
    return std::move(r_);
}

import_report import_people(address_store& book, const std::vector<contact>& people, side_file* cards,
                            const synced_folder* folder) {
    people_import adding(book, cards, folder);
    for (const contact& c : people) adding.add(c);
    return adding.report();
}

command_result run_import(const std::string& file, const std::string& book_path, const replace_options& save_options,
                          file_faults* faults, bool in_pieces) {
    command_result result;
    auto fail = [&](const std::string& message) {
        result.status = 1;
        result.err = "kov: " + visible_text(message) + "\n";
        return result;
    };
    struct stat st {};
    const bool folder = ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    address_store book;
    locked_book locked;
    std::optional<std::string> problem;
    side_file cards, as_read;  // as_read: what is on disk: the side file is written when it differs
    std::optional<people_import> adding;
    std::optional<synced_folder> here;  // the vdir read, as the sync state names it
    if (folder) here.emplace(file);
    bool opened = false;
    // The book is opened at the first person (a file the readers refuse leaves it alone), and
    // each person of a file goes into it as they are read: only those who fit are kept.
    auto open_book = [&] {
        if (opened) return;
        opened = true;
        problem = open_book_to_change(book_path, book, locked, save_options.backup_directory);
        if (problem) return;
        cards = read_side_file(book_path);
        take_uids(book, cards);
        as_read = cards;
        adding.emplace(book, &cards, here ? &*here : nullptr);
    };
    // A book that the open made and that gets nobody is not left behind.
    auto drop_made_book = [&] {
        if (locked.created) remove_plain_file(book_path);
    };
    read_result people;  // a folder's people, whom the deletes there are told by
    std::vector<std::string> passed_over;  // files of the folder that could not be read
    if (folder) {
        people = read_vdir(file, &passed_over);  // a vdir: one card a file
        if (people.people.empty() && people.notes.empty())
            return fail("cannot read " + file + ": it holds no .vcf file that kov can read (a vdir holds one for each contact); nothing was imported");
        open_book();
        if (adding)
            for (const contact& c : people.people) adding->add(c);
    } else {
        std::optional<read_failure> failure;
        {
            const os_result<std::string> bytes = read_whole_file(file, largest_file);
            if (!bytes) return fail("cannot read " + file + ": " + system_reason(bytes.failure().error) + "; nothing was imported");
            const read_handler to{[&](contact&& c) {
                                      open_book();
                                      if (adding) adding->add(std::move(c));
                                  },
                                  [&](std::string&& note) { people.notes.push_back(std::move(note)); },
                                  [&](const contact& c) {
                                      open_book();
                                      return adding && adding->needs_all(c);
                                  }};
            failure = read_people(*bytes, to);
        }
        if (failure) {
            drop_made_book();
            const std::string where = failure->line ? ", line " + std::to_string(failure->line) : "";
            return fail(file + where + ": " + failure->message + "; nothing was imported");
        }
    }
    open_book();
    if (problem) {
        drop_made_book();
        return fail(*problem);
    }
    import_report report = adding->report();
    if (folder) take_folder_deletes(book, people.people, passed_over, *here, as_read, cards, report);
    if (report.added == 0) drop_made_book();
    const bool book_changes = report.added > 0 || report.updated > 0 || report.removed > 0;
    if (book_changes) sort_entries_by_name(book);
    const bool keeps_cards = book.entry_count > 0 || report.removed > 0;
    side_file& now = cards;  // renewed in place: the cards are not held twice
    if (keeps_cards) {
        complete_uids(book);
        (void)renew_side_file(book, cards);
        // The cards before the book: a run ended between the two finds them beside it.
        if (os_result<void> bodies = write_card_bodies(book_path, now, &as_read); !bodies.ok()) {
            result.status = 1;
            result.err += side_file_not_saved(bodies.failure());
        }
    }
    if (book_changes) {
        // Saved as kov saves: the old contents kept as NAME~, a failure leaving the book as it was.
        replace_report saved;
        if (os_result<void> written = write_address_file(book_path, book, faults, save_options, &saved); !written.ok()) {
            drop_made_book();
            return fail(book_path + " could not be saved (" + written.failure().reason() + "); it is as it was");
        }
        if (!saved.no_backup_reason.empty())
            result.out += visible_text("no copy of the book as it was could be kept (" + saved.no_backup_reason + ")") + "\n";
    }
    if (keeps_cards && result.status == 0)
        if (os_result<void> written = update_side_file(book_path, as_read, now); !written.ok()) {
            result.status = 1;
            result.err += side_file_not_saved(written.failure());
        }
    for (const std::string& note : as_read.passed_over) result.out += visible_text(note) + "\n";
    for (const std::string& note : people.notes) result.out += visible_text(note) + "\n";
    if (report.without_icu)
        result.out += icu_missing_reason() + ": names in other scripts kept only the letters code page 437 has\n";
    if (report.without_japanese_reader)
        result.out += japanese_missing_reason() + ": Japanese kanji read by their Chinese readings\n";
    // Names and values come from the file: their control characters are shown, never sent.
    if (in_pieces) {
        // Written as it is read back from the report's blocks, a piece at a time.
        auto lines = std::make_shared<report_lines>(std::move(report.lines));
        result.more_out = [lines, summary = report.summary() + "\n"](const std::function<bool(std::string_view)>& write) {
            constexpr size_t piece_size = 64u << 10;
            std::string piece;
            piece.reserve(piece_size + 256);
            bool more = true;
            lines->drain([&](std::string_view line) {
                if (!more) return;
                append_visible_text(piece, line);
                piece += '\n';
                if (piece.size() >= piece_size) {
                    more = write(piece);
                    piece.clear();
                }
            });
            if (more) write(piece + summary);
        };
        return result;
    }
    size_t length = result.out.size();
    length += report.lines.bytes() + report.lines.size();
    result.out.reserve(length + length / 8);  // room made once: a report of a million lines is not copied as it grows
    report.lines.drain([&](std::string_view line) {
        append_visible_text(result.out, line);
        result.out += '\n';
    });
    result.out += report.summary() + "\n";
    return result;
}

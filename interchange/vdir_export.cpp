#include "interchange/vdir_export.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "interchange/adding_people.h"
#include "interchange/book_file.h"
#include "interchange/card_files.h"
#include "interchange/field_merge.h"
#include "interchange/synced_folder.h"
#include "interchange/vdir.h"
#include "os/book_file.h"
#include "os/failure.h"
#include "os/file_replace.h"
#include "os/visible_text.h"
#include "store/book_files.h"
#include "store/side_file.h"

namespace {

std::string entry_name_of_fields(const std::string& fields) {
    const std::optional<address_entry> e = entry_of_fields(fields);
    return e ? entry_name(*e) : std::string();
}

// The entry's fields as a card gives them by the import's rules ("" for a card kov cannot
// read: everything the entry holds goes in).
std::string fields_of_card(const std::string& card) {
    const std::optional<address_entry> e = entry_of_card(card);
    return e ? entry_bytes(*e) : std::string();
}

}  // namespace

command_result run_vdir_export(const std::string& folder, const std::string& book_path,
                               const std::string& state_directory) {
    command_result result;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        result.status = 1;
        result.err = "kov: " + visible_text(folder) + " is no folder; nothing was written\n";
        return result;
    }
    address_store book;
    locked_book held;  // until the side file is saved
    if (auto problem = read_book(book_path, book, held)) {
        result.status = 1;
        result.err = "kov: " + visible_text(*problem) + "\n";
        return result;
    }
    side_file before = read_side_file(book_path);
    take_uids(book, before);
    side_file side = side_file_for(book, before);
    // What a killed export left behind goes, as beside the book.
    remove_stale_temporaries_in(folder, ".vcf");
    std::set<std::string> names;
    std::vector<passed_over_file> passed_over;
    const std::map<std::string, folder_card> cards = cards_by_uid(folder, names, passed_over);
    std::vector<std::string> lines;
    const synced_folder here(folder);
    // The folder as kov synced with it last: it holds one of the cards it held then.
    bool known = false;
    for (const std::vector<side_record>* list : {&side.records, &side.departed})
        for (const side_record& r : *list) known = known || (here.held(r) && cards.count(r.uid));
    auto any_record = [&](auto which) { return std::any_of(side.records.begin(), side.records.end(), which); };
    if (!known && any_record([&](const side_record& r) { return here.held(r); }))
        lines.push_back("the folder holds none of the cards of the last sync (it is empty, not mounted or another "
                        "folder): nobody is taken as deleted there");
    else if (!known && any_record([&](const side_record& r) { return !r.synced_sum.empty() && !cards.count(r.uid); }))
        lines.push_back(not_synced_here);
    int written = 0, removed = 0;
    // kov makes the card files' names: a link another user put at one is not followed.
    replace_options made;
    made.made_name = true;
    auto fail = [&](const std::string& what) {
        result.status = 1;
        result.err += "kov: " + visible_text(what) + "\n";
    };
    for (const std::string& note : before.passed_over) result.out += visible_text(note) + "\n";
    for (const passed_over_file& p : passed_over)
        result.out += visible_text(p.name + ": passed over: " + passed_over_reason(p.why)) + "\n";
    // Why the folder's file `name` is one of the book's own, which nothing here writes or removes.
    auto kept_for_book = [&](const std::string& name) {
        return output_onto_book_files(folder + "/" + name, book_path, state_directory);
    };
    auto write = [&](const std::string& name, const std::string& card) {
        if (const std::optional<std::string> why = kept_for_book(name)) {
            fail(folder + "/" + name + " was not written: " + in_line(*why));
            return false;
        }
        if (os_result<void> saved = replace_file(folder + "/" + name, card, nullptr, made); !saved.ok()) {
            fail(folder + "/" + name + " could not be written (" + saved.failure().reason() + ")");
            return false;
        }
        ++written;
        return true;
    };
    for (int slot = 0; slot < book.entry_count; ++slot) {
        const std::string& uid = book.entry_uid[size_t(slot)];
        const address_entry& e = book.entry_table[size_t(slot)];
        side_record& rec = *side.find(uid);
        const bool changed_in_kov = rec.card_fields != entry_bytes(e);
        // The card now stands in the folder as kov wrote it: the state the next run compares with.
        auto synced = [&](const std::string& card) {
            rec.card = card;
            rec.card_fields = entry_bytes(e);
            rec.synced_sum = here.mark(card);
        };
        const auto there = cards.find(uid);
        if (there == cards.end()) {
            if (here.held(rec) && known) {
                // Deleted in the folder since the last sync.
                if (!changed_in_kov) {
                    lines.push_back(entry_name(e) + ": deleted in the folder since the last sync: not written again "
                                    "(the next import deletes it from the book)");
                    continue;
                }
                lines.push_back(entry_name(e) + ": deleted in the folder since the last sync, changed in kov since: "
                                "written again");
            }
            // A card the folder held goes back in its own version; one from a file (a phone's
            // 2.1 card, say) or kov's own goes in as `--export vcard` writes it, as servers take it.
            const std::string card =
                marked_card(rec.synced_sum.empty() ? card_for_export(e, uid, &rec) : exported_card(e, uid, &rec));
            const std::string base = card_file_name(uid);
            std::string name = base;
            for (int n = 2; names.count(name) || kept_for_book(name); ++n)
                name = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".vcf";
            names.insert(name);
            if (write(name, card)) synced(card);
            continue;
        }
        const std::string& now = there->second.bytes;
        const bool as_synced = rec.synced_sum == here.mark(now) || (!rec.card.empty() && rec.card == now);
        if (as_synced || rec.card.empty()) {
            // The folder's card is as kov last read or wrote it, or kov holds no card of the
            // entry: what the entry holds beyond what the folder's card gives goes into it.
            const std::string base = rec.card == now ? rec.card_fields : fields_of_card(now);
            std::string card = now;
            if (base != entry_bytes(e)) card = marked_card(card_with_entry(now, base, e, uid));
            if (card == now || write(there->second.name, card)) synced(card);
            continue;
        }
        // Changed in the folder since the last sync: kov's changes go into it, and the next
        // import takes the folder's.
        if (!changed_in_kov) continue;
        const std::string card = marked_card(card_with_entry(now, rec.card_fields, e, uid));
        if (card != now) write(there->second.name, card);
    }
    // The cards of entries deleted in kov. Their records stay, so that the person is not
    // added again by a later import of the card as it was (a sync that brings it back).
    for (const side_record& d : side.departed) {
        const auto there = cards.find(d.uid);
        if (there == cards.end()) continue;
        const std::string& now = there->second.bytes;
        const bool as_synced = here.held(d) ? d.synced_sum == here.mark(now) : is_marked_and_unchanged(now);
        if (!as_synced) {
            const std::string name = entry_name_of_fields(d.fields);
            lines.push_back(there->second.name + (name.empty() ? "" : " (" + name + ")") +
                            (here.held(d) ? ": deleted in kov, but changed in the folder since the last sync: left "
                                            "there, and the next import adds it again"
                                          : ": deleted in kov, but kov never read this card from the folder: left there"));
            continue;
        }
        if (const std::optional<std::string> why = kept_for_book(there->second.name)) {
            fail(folder + "/" + there->second.name + " was not deleted: " + in_line(*why));
            continue;
        }
        if (::unlink((folder + "/" + there->second.name).c_str()) != 0) {
            fail(folder + "/" + there->second.name + " could not be deleted (" + system_reason(errno) + ")");
            continue;
        }
        ++removed;
    }
    // Entries deleted before the side file kept their state: a card kov wrote and nobody
    // changed since goes.
    for (const std::string& uid : side.deleted) {
        const auto there = cards.find(uid);
        if (there == cards.end() || side.find(uid) ||
            std::any_of(side.departed.begin(), side.departed.end(), [&](const side_record& d) { return d.uid == uid; }) ||
            !is_marked_and_unchanged(there->second.bytes))
            continue;
        if (const std::optional<std::string> why = kept_for_book(there->second.name)) {
            fail(folder + "/" + there->second.name + " was not deleted: " + in_line(*why));
            continue;
        }
        if (::unlink((folder + "/" + there->second.name).c_str()) == 0) ++removed;
    }
    if (os_result<void> saved = update_side_file(book_path, before, side); !saved.ok()) {
        result.status = 1;
        result.err += side_file_not_saved(saved.failure());
    }
    for (const std::string& line : lines) result.out += visible_text(line) + "\n";
    result.out += std::to_string(written) + " written, " + std::to_string(removed) + " removed\n";
    return result;
}

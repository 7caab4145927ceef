/*
 * Reads a folder of card files into people or into a map by UID, and builds the card text that
 * goes back out. Outgoing cards start from the card kept in an entry's side record when there is
 * one, so properties kov has no field for can survive, and from the entry alone otherwise. A
 * checksum line ties the two directions together: marked_card adds it, and is_marked_and_unchanged
 * later recomputes it over the same bytes. Nothing here writes to disk; callers do that with the
 * strings returned.
 */
#include "interchange/vdir.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "interchange/book_file.h"
#include "interchange/card_fields.h"
#include "interchange/card_files.h"
#include "interchange/field_merge.h"
#include "interchange/text.h"
#include "interchange/to_entry.h"
#include "interchange/vcard.h"
#include "interchange/vcard_writer.h"
#include "os/book_file.h"
#include "os/file_replace.h"
#include "os/fnv1a.h"
#include "os/folder_files.h"
#include "os/visible_text.h"
#include "store/side_file.h"

namespace {

constexpr size_t largest_card = 16u << 20;

// Sixteen digits with leading zeros, so 255 gives 00000000000000ff; the buffer has room for these
// and the final NUL.
std::string hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The file without its mark's line, and the mark's value ("" for none).
std::string unmarked(const std::string& bytes, std::string* mark = nullptr) {
    const std::optional<vcard> card = parse_card(bytes);
    if (!card) return bytes;
    for (const vcard_property& p : card->properties) {
        if (p.name != "X-KOV-SUM") continue;
        // The line is cut out by its source bytes, not by writing the card again, so every other
        // byte stays as it was and the sum can be compared. When it is not found, `mark` stays as
        // the caller set it.
        const size_t at = bytes.find(p.source);
        if (at == std::string::npos) return bytes;  // not as kov writes it
        if (mark) *mark = trimmed(p.value);
        return bytes.substr(0, at) + bytes.substr(at + p.source.size());
    }
    return bytes;
}

// The entry as a card gave it, from the fields kept for it; without them, as the card gives it now.
address_entry entry_before(const std::string& before_fields, const vcard& card) {
    // Kept fields that cannot be read back fall through to the card, just as empty ones do.
    if (!before_fields.empty())
        if (std::optional<address_entry> e = entry_of_fields(before_fields)) return *e;
    return entry_from_contact(card_contact(1, card)).entry;
}

}  // namespace

std::map<std::string, folder_card> cards_by_uid(const std::string& folder, std::set<std::string>& names,
                                                std::vector<passed_over_file>& passed_over) {
    std::map<std::string, folder_card> found;
    std::vector<std::pair<std::string, std::string>> files = read_folder_files(folder, ".vcf", largest_card, &passed_over);
    for (const passed_over_file& p : passed_over) names.insert(p.name);
    for (auto& [name, bytes] : files) {
        // Taken before the checks below, so a file with several cards or no UID still blocks its
        // name for a new card.
        names.insert(name);
        const read_result r = read_vcards(bytes);
        if (r.people.size() != 1 || r.people[0].uid.empty()) continue;
        // emplace keeps the first file when two hold the same UID; the later one is then reachable
        // only through `names`.
        found.emplace(r.people[0].uid, folder_card{name, bytes});
    }
    return found;
}

std::string marked_card(const std::string& card) {
    // An old mark goes first, so marking twice leaves one mark, and the sum never covers itself.
    const std::string plain = unmarked(card);
    const size_t end = plain.rfind("END:VCARD");
    // Ten bytes of name and colon plus 16 digits make 26, well below the fold at 75, so the mark
    // stays on one line.
    const std::string mark = folded_line("X-KOV-SUM:" + hex(fnv1a(plain)));
    if (end == std::string::npos) return plain + mark;
    return plain.substr(0, end) + mark + plain.substr(end);
}

std::string card_with_entry(const std::string& card, const std::string& before_fields, const address_entry& now,
                            const std::string& uid) {
    std::optional<vcard> parsed = parse_card(card);
    if (!parsed) return card_of_entry(now, uid);
    put_entry(*parsed, entry_before(before_fields, *parsed), now);
    if (!parsed->first("UID")) {
        auto at = parsed->properties.begin();
        while (at != parsed->properties.end() && at->name == "VERSION") ++at;
        // Goes in behind any leading VERSION, which thus stays first in the card.
        parsed->properties.insert(at, new_property("UID", {}, {uid}, *parsed));
    }
    return card_text(*parsed);
}

std::string exported_card(const address_entry& e, const std::string& uid, const side_record* rec) {
    if (!rec || rec->card.empty()) return card_of_entry(e, uid);
    return card_with_entry(rec->card, rec->card_fields, e, uid);
}

std::string card_for_export(const address_entry& e, const std::string& uid, const side_record* rec) {
    // Written anew from its parts: the lines its properties came from are not kept.
    std::optional<vcard> card = rec && !rec->card.empty() ? parse_card(rec->card, false) : std::nullopt;
    if (!card) return card_text(entry_card(e, uid), false);
    *card = card_in_export_version(std::move(*card));
    // `rec` cannot be null here, since `card` is only set from a record. With equal fields kov
    // changed nothing, and the card's own values stand.
    if (rec->card_fields != entry_bytes(e)) put_entry(*card, entry_before(rec->card_fields, *card), e);
    complete_identity(*card, e, uid);
    return card_text(*card, false);
}

std::string write_book_cards(const address_store& book, const side_file& side) {
    std::string out;
    const std::vector<std::string> uids = uids_of(book);
    for (int slot = 0; slot < book.entry_count; ++slot) {
        std::string card = card_for_export(book.entry_table[size_t(slot)], uids[size_t(slot)], side.find(uids[size_t(slot)]));
        if (out.empty()) out = std::move(card);  // the first card's room, rather than a copy of it
        else out += card;
    }
    return out;
}

bool is_marked_and_unchanged(const std::string& card) {
    std::string mark;
    const std::string plain = unmarked(card, &mark);
    // A card without a mark counts as changed, so callers leave it alone.
    return !mark.empty() && mark == hex(fnv1a(plain));
}

// Distinct UIDs can share a name: "a/b" and "a:b" both give "a_b.vcf", so the caller must look for
// a free one. The "_" prefix avoids hidden names and ones that look like options. Cutting comes
// after it, so a name has at most 104 bytes with its ending.
std::string card_file_name(const std::string& uid) {
    std::string name;
    for (char c : uid) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        name += safe ? c : '_';
    }
    if (name.empty() || name[0] == '.' || name[0] == '-') name = "_" + name;
    if (name.size() > 100) name.resize(100);
    return name + ".vcf";
}

read_result read_vdir(const std::string& folder, std::vector<std::string>* passed_over) {
    read_result result;
    std::vector<passed_over_file> skipped;
    std::vector<std::pair<std::string, std::string>> files = read_folder_files(folder, ".vcf", largest_card, &skipped);
    for (const passed_over_file& p : skipped) {
        result.notes.push_back(p.name + ": passed over: " + passed_over_reason(p.why));
        if (passed_over) passed_over->push_back(p.name);
    }
    for (auto& [name, bytes] : files) {
        read_result one = read_vcards(bytes);
        for (contact& c : one.people) {
            // A lone card is placed by file name only; with several, the card's own place within
            // the file follows it.
            c.where = name + (one.people.size() > 1 ? " " + c.where : "");
            // Bytes of a file with several cards belong to no single person, so none of them gets
            // a card to be written back from.
            if (one.people.size() == 1) c.card = bytes;
            result.people.push_back(std::move(c));
        }
        for (const std::string& note : one.notes) result.notes.push_back(name + ": " + note);
    }
    return result;
}

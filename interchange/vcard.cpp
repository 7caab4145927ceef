#include "interchange/vcard.h"

#include <algorithm>
#include <utility>

#include "interchange/book_vcards.h"
#include "interchange/card_fields.h"
#include "interchange/text.h"
#include "interchange/vcard_scan.h"
#include "interchange/vcard_writer.h"
#include "store/side_file.h"

bool looks_like_vcard(std::string_view bytes) {
    // A file of cards may start with comment lines, blanks or some other text.
    const std::string text = editor_lines(file_text(bytes.substr(0, 8192)));
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (equal_ignoring_case(trimmed(std::string_view(text).substr(at, end - at)), "BEGIN:VCARD")) return true;
        at = end + 1;
    }
    return false;
}

namespace {

// Whether a property's name and parameters hold the word CHARSET, in any case.
bool names_charset(std::string_view head) {
    for (size_t i = 0; i + 7 <= head.size(); ++i)
        if ((head[i] == 'C' || head[i] == 'c') && equal_ignoring_case(head.substr(i, 7), "CHARSET")) return true;
    return false;
}

// How much of a card is read: for the person (card_person: a property that card_contact
// does not read, and which names no character set, is left out unparsed, and the lines of
// those that only complete_person reads stay in `scanned` for read_rest), every property,
// or every property with the lines it came from.
enum class card_reading { person, whole, with_sources };

// A scanned card read into its properties; a line that is no vCard line makes it unreadable
// (why, with the line).
vcard card_of_scan(std::string_view text, scanned_card& scanned, std::optional<std::string>& unreadable,
                   card_reading reading) {
    const bool sources = reading == card_reading::with_sources;
    vcard card;
    card.begin_line = scanned.first_line;
    card.properties.reserve(scanned.lines.size());
    size_t kept = 0;
    for (content_line& l : scanned.lines) {
        const size_t colon = value_start(l.text);
        const std::optional<std::string_view> name = property_name(l.text, colon);
        if (!name) {
            if (!unreadable)
                unreadable = "line " + std::to_string(l.number) + " is no vCard line (it has no name and \":\")";
            continue;
        }
        if (reading == card_reading::person) {
            const card_part part = part_read_of(*name);
            if (part != card_part::person && !names_charset(std::string_view(l.text).substr(0, colon))) {
                if (part == card_part::rest) {
                    if (&scanned.lines[kept] != &l) scanned.lines[kept] = std::move(l);
                    ++kept;
                }
                continue;
            }
        }
        vcard_property& p = card.properties.emplace_back();
        parse_property(p, l.number, std::move(l.text), colon);
        if (p.name == "VERSION" && card.version.empty()) card.version = trimmed(p.value);
        if (sources) {
            p.source = lines_between(text, l.start, l.end);
            // Written anew, it is folded as it came: a line of its own stays one.
            p.folded = p.source.find("\r\n") + 2 < p.source.size();
        }
    }
    scanned.lines.resize(kept);
    assume_card_charset(card);
    return card;
}

// The properties card_of_scan left in `scanned` read into the card, each in its place.
void read_rest(scanned_card& scanned, vcard& card) {
    if (scanned.lines.empty()) return;
    const auto before = std::ptrdiff_t(card.properties.size());
    for (content_line& l : scanned.lines) {
        const size_t colon = value_start(l.text);
        parse_property(card.properties.emplace_back(), l.number, std::move(l.text), colon);
    }
    scanned.lines.clear();
    std::inplace_merge(card.properties.begin(), card.properties.begin() + before, card.properties.end(),
                       [](const vcard_property& a, const vcard_property& b) { return a.line < b.line; });
    assume_card_charset(card);
}

// The person of a scanned card; only as far as `to.needs_all` needs, where it is given.
contact contact_of_card(std::string_view text, scanned_card&& scanned, const read_handler& to) {
    std::optional<std::string> unreadable;
    contact c;
    {
        vcard card = card_of_scan(text, scanned, unreadable, card_reading::person);
        c = card_person(scanned.number, card);
        if (scanned.cut) c.notes.push_back(*scanned.cut + ": read as far as it goes");
        c.unreadable = unreadable;
        if (to.needs_all && !to.needs_all(c)) {
            c.partial = true;
            return c;
        }
        read_rest(scanned, card);
        complete_person(card, c);
    }  // its properties go before its text is made: a card of any length is held once at a time
    // The card as it stands in the file, for an export that gives it back whole.
    if (!scanned.cut && !unreadable) c.card = scanned.text();
    return c;
}

}  // namespace

void read_vcards(std::string_view bytes, const read_handler& to) {
    std::string converted;
    const std::string_view text = file_text_view(bytes, converted);
    scan_vcards(text, [&](scanned_card&& card) { to.person(contact_of_card(text, std::move(card), to)); },
                [&](std::string&& note) { to.note(std::move(note)); });
}

read_result read_vcards(std::string_view bytes) {
    read_result result;
    read_vcards(bytes, gathered_into(result));
    return result;
}

std::optional<vcard> parse_card(std::string_view bytes, bool sources) {
    std::string converted;
    const std::string_view text = file_text_view(bytes, converted);
    std::optional<vcard> found;
    scan_vcards(
        text,
        [&](scanned_card&& scanned) {
            if (found || scanned.depth != 0) return;
            std::optional<std::string> unreadable;
            found = card_of_scan(text, scanned, unreadable, sources ? card_reading::with_sources : card_reading::whole);
        },
        [](std::string&&) {});
    return found;
}

std::string card_of_entry(const address_entry& e, std::string_view uid) { return card_text(entry_card(e, uid)); }

std::string write_vcards(const address_store& store) {
    std::string out;
    const std::vector<std::string> uids = uids_of(store);
    for (int slot = 0; slot < store.entry_count; ++slot)
        out += card_text(entry_card(store.entry_table[size_t(slot)], uids[size_t(slot)]), false);
    return out;
}

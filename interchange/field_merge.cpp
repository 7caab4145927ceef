/*
 * Merges an entry with its card field by field and words the outcome for reports. The earlier
 * states are read back by entry_of_fields and entry_of_card, which give nothing rather than half
 * an entry; merge_fields then compares whole entries.
 */
#include "interchange/field_merge.h"

#include "interchange/text.h"
#include "interchange/to_entry.h"
#include "interchange/vcard.h"
#include "os/cp437.h"
#include "store/data_file.h"

std::optional<address_entry> entry_of_fields(std::string_view fields) {
    address_entry e;
    size_t at = 0;
    for (field_id id : file_field_order) {
        const size_t end = fields.find('@', at);
        // The last field needs its closing '@' too; text after it fails the check below the loop.
        if (end == std::string_view::npos || !set_field(e, id, fields.substr(at, end - at))) return std::nullopt;
        at = end + 1;
    }
    if (at != fields.size()) return std::nullopt;
    return e;
}

std::optional<address_entry> entry_of_card(std::string_view card) {
    const read_result r = read_vcards(card);
    if (r.people.size() != 1 || r.people[0].unreadable) return std::nullopt;
    return entry_from_contact(r.people[0]).entry;
}

merged_fields merge_fields(const address_entry& now, const address_entry& base, const address_entry& card_was,
                           const address_entry& card_now) {
    merged_fields m{now, base, {}, false};
    for (field_id id : file_field_order) {
        const std::string mine = field_value(now, id), card = field_value(card_now, id);
        if (card == field_value(card_was, id)) continue;  // the card left it alone
        // Only the copy in m moves to the card's value: the test below still needs the last
        // sync's. With base A, card B and entry C, the entry keeps C, m.base becomes B and the
        // field goes into both.
        set_field(m.base, id, card);
        if (mine == field_value(base, id)) {
            // A card that gives what the entry already holds is no change.
            m.took_card = m.took_card || mine != card;
            set_field(m.entry, id, card);
        } else if (mine != card) {
            m.both.push_back(id);
        }
    }
    return m;
}

std::string field_list(const std::vector<field_id>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += i + 1 == fields.size() ? " and " : ", ";
        out += "the " + field_description(fields[i]);
    }
    return out;
}

std::string entry_name(const address_entry& e) {
    return cp437_to_utf8(join_present({trimmed(e.first_name.str()), trimmed(e.last_name.str())}, " "));
}

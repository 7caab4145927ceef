// One person as an address file of another program gives them, before kov stores them.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/address_entry.h"

struct converted_entry;  // to_entry.h

// The values are UTF-8, as read.
struct contact {
    std::string where;        // "card 3", "line 7": where the person stands in the file
    std::string last_name;
    std::string first_name;   // title and first name, as kov keeps them together
    std::string given_name;   // the first name alone, for the greeting
    std::vector<std::string> address_lines;  // street first; more than four are joined
    std::string postal_code;
    std::string telephone;
    std::string organisation;  // the company, the name of a contact that has no other
    // What tells the person's language, for the spelling of their names and address in
    // Latin letters: the language the card names (vCard's LANGUAGE parameter, LANG), and
    // the country of the address (ADR's last component, a CSV country column).
    std::string language;
    std::string country;
    // The name as the card spells it in Latin letters or kana, for a name in a script that
    // code page 437 cannot hold (iPhone's X-PHONETIC-*, vCard 4's SORT-AS, SOUND;X-IRMC-N).
    std::string phonetic_last;
    std::string phonetic_given;
    // What the reader had to make of the person's card ("cut off by the end of the file at
    // line 9; read as far as it goes").
    std::vector<std::string> notes;
    // A card that cannot be read: why, with its line; the person is left out.
    std::optional<std::string> unreadable;
    std::string uid;   // the card's UID, "" for none
    std::string card;  // the card's own lines (UTF-8, CR LF), or its file's bytes in a vdir; "" for none
    // kov's own values, kept exactly (the trailing blank included), by field_id; they
    // take the place of the values above.
    std::array<std::optional<std::string>, 9> exact;

    // The entry its reader made of the person already, of the values above as handed on
    // (a CSV row whose card it compared with the row), for the import to take rather than
    // convert the person again; nullptr when the reader made none.
    std::shared_ptr<const converted_entry> converted;
    // Handed on as far as the reader's handler needed (read_handler::needs_all): the rest
    // of the person was not read.
    bool partial = false;

    std::optional<std::string>& exact_of(field_id id) { return exact[size_t(id)]; }
    const std::optional<std::string>& exact_of(field_id id) const { return exact[size_t(id)]; }
};

// A file that is not one kov reads: the line at fault and what is wrong there.
struct read_failure {
    int line = 0;  // counted from 1; 0 when not about one line
    std::string message;
};

struct read_result {
    std::vector<contact> people;
    std::vector<std::string> notes;  // lines of the file that were passed over, and why
    std::optional<read_failure> failure;
};

// Where a reader hands on what it reads, as it reads it: each person, and each note on
// lines of the file passed over.
struct read_handler {
    std::function<void(contact&&)> person;
    std::function<void(std::string&&)> note;
    // Asked, where it is given, of a person read as far as their names, organisation, UID,
    // kov's own values, notes and whether their card can be read (where, last_name,
    // first_name, given_name, organisation, uid, exact, notes, unreadable): false when
    // nothing more of them is needed. The vCard reader then hands them on so, without the
    // rest (their address, telephone, language, phonetic names and card).
    std::function<bool(const contact&)> needs_all = nullptr;
};

// A handler that gathers everything into the result.
inline read_handler gathered_into(read_result& result) {
    return {[&result](contact&& c) { result.people.push_back(std::move(c)); },
            [&result](std::string&& note) { result.notes.push_back(std::move(note)); }};
}

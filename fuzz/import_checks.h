// The checks both import fuzz targets share: what the import makes of any bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/adding_people.h"
#include "interchange/import.h"
#include "os/visible_text.h"

namespace import_checks {

[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Every field of every entry holds something the data file can keep.
inline void check_entries(const address_store& s) {
    for (int i = 0; i < s.entry_count; ++i) {
        const address_entry& e = s.entry_table[size_t(i)];
        for (int f = 0; f < 9; ++f) {
            const std::string v = field_value(e, field_id(f));
            if (v.empty()) broken("an empty field");
            if (v.find('@') != std::string::npos) broken("an \"@\" in a field");
            if (v.size() > field_capacity(field_id(f)) - 1) broken("a field beyond its capacity");
        }
    }
}

// Every person is added or left out, a card left out says why, and no report line is
// empty or shows a control character.
inline void check_report(const read_result& r, const import_report& report) {
    if (size_t(report.added + report.left_out) != r.people.size()) broken("a person neither added nor left out");
    for (const contact& c : r.people)
        if (c.unreadable && c.unreadable->empty()) broken("a card left out without a reason");
    std::string shown;  // a line as the report shows it (one room for every line)
    auto check_line = [&](std::string_view line) {
        if (line.empty()) broken("an empty report line");
        shown.clear();
        append_visible_text(shown, line);
        for (char c : shown)
            if (uint8_t(c) < 0x20 || c == 0x7F) broken("a control character in a report line");
    };
    for (const std::string& line : r.notes) check_line(line);
    for (size_t i = 0; i < report.lines.size(); ++i) check_line(report.lines[i]);
}

// The bytes read and imported into an empty book with the checks above; nothing when
// they are refused (which must say why).
inline std::unique_ptr<address_store> checked_import(std::string_view bytes) {
    const read_result r = read_people(bytes);
    if (r.failure) {
        if (r.failure->message.empty()) broken("a failure without a message");
        return nullptr;
    }
    auto book = std::make_unique<address_store>();
    check_report(r, import_people(*book, r.people));
    check_entries(*book);
    return book;
}

}  // namespace import_checks

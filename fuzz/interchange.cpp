// Files of other address books, as the import reads them: any bytes read as vCard or CSV
// give either a failure with its line or entries that the data file can hold (every field
// its capacity at most, never empty, without "@"); and what was imported, exported as
// vCard and as CSV and imported again, comes back field for field. The lenient reader:
// every person is added or left out, a card that cannot be read says why, the report
// lines show no control character, and the same text with CR CR LF line ends or in
// UTF-16 gives the same entries.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "interchange/adding_people.h"
#include "interchange/book_vcards.h"
#include "interchange/csv.h"
#include "interchange/import.h"
#include "os/visible_text.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void check_entries(const address_store& s) {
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

void expect_back(const address_store& book, const std::string& exported) {
    const read_result again = read_people(exported);
    if (again.failure) broken("an export that the import refuses");
    auto back = std::make_unique<address_store>();
    import_people(*back, again.people);
    if (back->entry_count != book.entry_count) broken("an export that does not give back every entry");
    for (int i = 0; i < book.entry_count; ++i)
        if (!(back->entry_table[size_t(i)] == book.entry_table[size_t(i)])) broken("an entry changed by export and import");
}

// The entries the import makes of the bytes; nothing when they are refused.
std::unique_ptr<address_store> imported(const std::string& bytes) {
    const read_result r = read_people(bytes);
    if (r.failure) return nullptr;
    auto book = std::make_unique<address_store>();
    import_people(*book, r.people);
    return book;
}

void expect_same(const address_store* a, const address_store* b, const char* what) {
    if (!a || !b) {
        if (a != b) broken(what);
        return;
    }
    if (a->entry_count != b->entry_count) broken(what);
    for (int i = 0; i < a->entry_count; ++i)
        if (!(a->entry_table[size_t(i)] == b->entry_table[size_t(i)])) broken(what);
}

void check_report(const read_result& r, const import_report& report) {
    if (size_t(report.added + report.left_out) != r.people.size()) broken("a person neither added nor left out");
    for (const contact& c : r.people)
        if (c.unreadable && c.unreadable->empty()) broken("a card left out without a reason");
    std::vector<std::string> lines = r.notes;
    lines.insert(lines.end(), report.lines.begin(), report.lines.end());
    for (const std::string& line : lines) {
        if (line.empty()) broken("an empty report line");
        for (char c : visible_text(line))
            if (uint8_t(c) < 0x20 || c == 0x7F) broken("a control character in a report line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const read_result r = read_people(bytes);
    if (r.failure) {
        if (r.failure->message.empty()) broken("a failure without a message");
        return 0;
    }
    auto book = std::make_unique<address_store>();
    check_report(r, import_people(*book, r.people));
    check_entries(*book);
    // Line ends as an editor counts them: LF and CR CR LF end the same lines. (Not in a file
    // read as UTF-16, where a line feed byte is half a letter and three bytes for it would
    // move every letter after it.)
    if (bytes.find('\r') == std::string::npos && bytes.find('\n') != std::string::npos &&
        bytes.find('\0') == std::string::npos) {
        std::string crcrlf;
        for (char c : bytes) crcrlf += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
        expect_same(book.get(), imported(crcrlf).get(), "CR CR LF line ends read otherwise than LF");
    }
    // ASCII text in UTF-16 without a byte order mark reads as the same text.
    if (bytes.size() >= 4 && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && c < 0x7F; })) {
        std::string wide;
        for (char c : bytes) {
            wide += c;
            wide += '\0';
        }
        expect_same(book.get(), imported(wide).get(), "UTF-16 read otherwise than the same text in UTF-8");
    }
    expect_back(*book, write_vcards(*book));
    expect_back(*book, write_csv(*book));
    return 0;
}

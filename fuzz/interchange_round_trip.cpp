// The import's readers on any bytes, read over again: the same text with CR CR LF line
// ends or in UTF-16 gives the same entries, and what was imported, exported as vCard and
// as CSV and imported again, comes back field for field. (The checks of one reading are
// `interchange`'s, made here too on each reading.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/import_checks.h"
#include "interchange/book_vcards.h"
#include "interchange/csv.h"
#include "interchange/text.h"

namespace {

using import_checks::broken;

void expect_same(const address_store* a, const address_store* b, const char* what) {
    if (!a || !b) {
        if (a != b) broken(what);
        return;
    }
    if (a->entry_count != b->entry_count) broken(what);
    for (int i = 0; i < a->entry_count; ++i)
        if (!(a->entry_table[size_t(i)] == b->entry_table[size_t(i)])) broken(what);
}

void expect_back(const address_store& book, const std::string& exported) {
    const std::unique_ptr<address_store> back = import_checks::checked_import(exported);
    if (!back) broken("an export that the import refuses");
    if (back->entry_count != book.entry_count) broken("an export that does not give back every entry");
    expect_same(&book, back.get(), "an entry changed by export and import");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<address_store> book = import_checks::checked_import(bytes);
    if (!book) return 0;
    // Line ends as an editor counts them: LF and CR CR LF end the same lines. (Not in a file
    // read as UTF-16, by its zero bytes or by its byte order mark, where a line feed byte is
    // half a letter and three bytes for it would move every letter after it.)
    if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos &&
        bytes.find('\0') == std::string_view::npos && !is_utf16(bytes)) {
        std::string crcrlf;
        crcrlf.reserve(bytes.size() + 2 * size_t(std::count(bytes.begin(), bytes.end(), '\n')));
        for (char c : bytes) {
            if (c == '\n') crcrlf += "\r\r";
            crcrlf += c;
        }
        expect_same(book.get(), import_checks::checked_import(crcrlf).get(), "CR CR LF line ends read otherwise than LF");
    }
    // ASCII text in UTF-16 without a byte order mark reads as the same text.
    if (bytes.size() >= 4 && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && c < 0x7F; })) {
        std::string wide(2 * bytes.size(), '\0');
        for (size_t i = 0; i < bytes.size(); ++i) wide[2 * i] = bytes[i];
        expect_same(book.get(), import_checks::checked_import(wide).get(), "UTF-16 read otherwise than the same text in UTF-8");
    }
    expect_back(*book, write_vcards(*book));
    expect_back(*book, write_csv(*book));
    return 0;
}

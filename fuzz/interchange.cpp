// Files of other address books, as the import reads them: any bytes read as vCard or CSV
// give either a failure with its line or entries that the data file can hold (every field
// its capacity at most, never empty, without "@"); and what was imported, exported as
// vCard and as CSV and imported again, comes back field for field.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "interchange/csv.h"
#include "interchange/import.h"
#include "interchange/vcard.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const read_result r = read_people(bytes);
    if (r.failure) {
        if (r.failure->message.empty()) broken("a failure without a message");
        return 0;
    }
    auto book = std::make_unique<address_store>();
    import_people(*book, r.people);
    check_entries(*book);
    expect_back(*book, write_vcards(*book));
    expect_back(*book, write_csv(*book));
    return 0;
}

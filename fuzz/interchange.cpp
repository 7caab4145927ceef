// Files of other address books, as the import reads them: any bytes read once as vCard or
// CSV give either a failure with its message or entries that the data file can hold
// (every field its capacity at most, never empty, without "@"); every person is added or
// left out, a card that cannot be read says why, and the report lines show no control
// character. The same bytes read again in other forms, and the entries exported and read
// back, are `interchange_round_trip`'s, so that this target reads each input once.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    import_checks::checked_import(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

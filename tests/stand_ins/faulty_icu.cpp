// A stand-in for ICU's libicui18n whose transform gives answers no working ICU gives, chosen
// by KOV_FAULTY_ICU: "minus-length" (success, length -1; the default), "past-capacity"
// (success, a length beyond the buffer), "half-surrogate" (success, text ending in half a
// surrogate pair), "null-open" (success without a transliterator), "limit-past-length".
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
const char* fault() {
    const char* f = std::getenv("KOV_FAULTY_ICU");
    return f && *f ? f : "minus-length";
}
bool is(const char* name) { return std::strcmp(fault(), name) == 0; }
int dummy_transliterator;
}  // namespace

extern "C" {

void* utrans_openU(const char16_t*, int32_t, int, const char16_t*, int32_t, void*, int* status) {
    *status = 0;
    return is("null-open") ? nullptr : &dummy_transliterator;
}

void utrans_transUChars(const void*, char16_t* text, int32_t* length, int32_t capacity, int32_t, int32_t* limit,
                        int* status) {
    *status = 0;
    if (is("past-capacity")) {
        *length = capacity + 100;
    } else if (is("half-surrogate")) {
        if (capacity > 1) {
            text[0] = u'A';
            text[1] = char16_t(0xD800);
            *length = 2;
            *limit = 2;
        }
    } else if (is("limit-past-length")) {
        *limit = *length + 5;
    } else {
        *length = -1;
    }
}

void utrans_close(void*) {}

}  // extern "C"

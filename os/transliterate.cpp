#include "os/transliterate.h"

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <locale.h>

#include "os/cp437.h"

namespace {

// Runs the conversion under the C.UTF-8 locale: transliteration follows the current
// locale's rules, and a locale without them (or not installed) gives "?" for every letter.
class utf8_locale_scope {
public:
    utf8_locale_scope() {
        own_ = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
        if (own_) old_ = uselocale(own_);
    }
    ~utf8_locale_scope() {
        if (!own_) return;
        uselocale(old_);
        freelocale(own_);
    }
    utf8_locale_scope(const utf8_locale_scope&) = delete;
    utf8_locale_scope& operator=(const utf8_locale_scope&) = delete;
    bool ready() const { return own_ != locale_t(0); }

private:
    locale_t own_ = locale_t(0);
    locale_t old_ = locale_t(0);
};

}  // namespace

std::string cp437_nearest(char32_t c) {
    if (auto code = unicode_to_cp437(c)) return std::string(1, char(*code));
    // Control characters, surrogates and what lies beyond Unicode have no spelling.
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
    utf8_locale_scope scope;
    if (!scope.ready()) return {};
    iconv_t cd = iconv_open("CP437//TRANSLIT", "UTF-8");
    if (cd == iconv_t(-1)) return {};
    std::string in = utf8_encode(c);
    char out[32];
    char* in_p = in.data();
    size_t in_left = in.size();
    char* out_p = out;
    size_t out_left = sizeof out;
    size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    if (r != size_t(-1)) iconv(cd, nullptr, nullptr, &out_p, &out_left);  // any shift state ends
    iconv_close(cd);
    if (r == size_t(-1) || in_left != 0) return {};
    std::string result(out, size_t(out_p - out));
    if (result.find('?') != std::string::npos) return {};
    return result;
}

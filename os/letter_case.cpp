#include "os/letter_case.h"

#include <locale.h>
#include <wctype.h>

namespace {
// The C.UTF-8 locale's tables, whatever the user's locale is; made once for the process
// and never changed (freed with it).
locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}
}  // namespace

bool is_capital(char32_t c) {
    const locale_t l = utf8_locale();
    return l != locale_t(0) && iswupper_l(wint_t(c), l);
}

bool is_small(char32_t c) {
    const locale_t l = utf8_locale();
    return l != locale_t(0) && iswlower_l(wint_t(c), l);
}

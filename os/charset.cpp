#include "os/charset.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <iconv.h>

bool is_utf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = uint8_t(bytes[i]);
        size_t more = 0;
        char32_t cp = 0, least = 0;
        if (c < 0x80) {
            ++i;
            // ASCII eight bytes at a time
            while (i + 8 <= bytes.size()) {
                uint64_t word;
                std::memcpy(&word, bytes.data() + i, 8);
                if (word & 0x8080808080808080u) break;
                i += 8;
            }
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + more >= bytes.size()) return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto d = uint8_t(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

std::optional<std::string> charset_to_utf8(std::string_view bytes, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1)) return std::nullopt;
    std::string out;
    std::string in(bytes);
    char* in_p = in.data();
    size_t in_left = in.size();
    char buffer[4096];
    bool ok = true;
    while (in_left > 0) {
        char* out_p = buffer;
        size_t out_left = sizeof buffer;
        const size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
        out.append(buffer, size_t(out_p - buffer));
        if (r == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

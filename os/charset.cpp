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

namespace {

// Converts all of the bytes with `cd`, handing each piece made to `put`; false when they are
// not text of its character set. iconv reads its input without changing it.
template <typename F>
bool convert(iconv_t cd, std::string_view bytes, F put) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // from the initial state
    char* in_p = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char buffer[4096];
    while (in_left > 0) {
        char* out_p = buffer;
        size_t out_left = sizeof buffer;
        const size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
        put(std::string_view(buffer, size_t(out_p - buffer)));
        if (r == size_t(-1) && errno != E2BIG) return false;
    }
    return true;
}

// Past this length the text is converted twice, first to count: a file's text is made in
// room of its length rather than in room that doubles as it grows.
constexpr size_t counted_first = 64u << 10;

}  // namespace

std::optional<std::string> charset_to_utf8(std::string_view bytes, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1)) return std::nullopt;
    std::string out;
    bool ok = true;
    if (bytes.size() > counted_first) {
        size_t length = 0;
        ok = convert(cd, bytes, [&](std::string_view piece) { length += piece.size(); });
        if (ok) out.reserve(length);
    }
    ok = ok && convert(cd, bytes, [&](std::string_view piece) { out += piece; });
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

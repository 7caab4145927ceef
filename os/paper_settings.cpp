/*
 * Reads a paper setting from two independent sources: the first meaningful line of a text file,
 * and the page size the C library holds for a named locale. Either gives nothing when its source
 * is unavailable.
 */
#include "os/paper_settings.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include <langinfo.h>
#include <locale.h>

#include "os/ascii_text.h"

std::optional<std::string> first_setting_line(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return std::nullopt;
    std::optional<std::string> found;
    char line[256];
    while (!found && std::fgets(line, sizeof line, f)) {
        std::string text = trimmed(line);
        if (!text.empty() && text[0] != '#') found = text;
    }
    std::fclose(f);
    return found;
}

std::optional<paper_millimetres> locale_paper_millimetres(const std::string& name) {
    locale_t l = ::newlocale(LC_PAPER_MASK, name.c_str(), locale_t(0));
    if (!l) return std::nullopt;
    // The two values are numbers, handed out in the place of the text.
    auto number = [&](nl_item item) { return unsigned(uintptr_t(::nl_langinfo_l(item, l)) & 0xffffffffu); };
    // Both numbers are taken before the locale is freed.
    paper_millimetres size{number(_NL_PAPER_WIDTH), number(_NL_PAPER_HEIGHT)};
    ::freelocale(l);
    // Zero and anything from 10000 mm up count as no size; A4, 210 by 297, passes.
    if (size.width > 0 && size.length > 0 && size.width < 10000 && size.length < 10000) return size;
    return std::nullopt;
}

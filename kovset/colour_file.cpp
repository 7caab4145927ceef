#include "kovset/colour_file.h"

#include <cstdio>

#include "store/data_file.h"

namespace kovset {

read_result read_colour_file(std::string_view bytes, colour_file& file) {
    file = colour_file{};
    if (bytes.empty()) return {read_status::empty, {}};
    auto book = std::make_unique<address_store>();
    if (auto damage = parse_address_file(bytes, *book)) return {read_status::damaged, damage->message};
    file.entry_count = book->entry_count;
    file.colours = book->display_colours;
    file.book = std::move(book);
    return {};
}

std::string write_colour_file(const colour_file& file) {
    char header[64];
    std::snprintf(header, sizeof header, "%3d %3d %3d %3d %3d %3d@", file.book ? int(file.book->entry_count) : 0,
                  file.colours[0], file.colours[1], file.colours[2], file.colours[3], file.colours[4]);
    if (!file.book) return header;
    // The entries as kov writes them, after a header of this file's colours (no header
    // number holds an "@").
    const std::string book = format_address_file(*file.book);
    return header + book.substr(book.find('@') + 1);
}

}  // namespace kovset

#include "store/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "os/files.h"

#include <sys/stat.h>

namespace {

// The white space a "%d" skips and a blank in a scan template matches.
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool only_white_space(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (!is_space(c) && c != 26) return false;
    return true;
}

// printf's formatting into a string; the compiler checks each pattern against its values.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
    char buffer[160];
    std::va_list values;
    va_start(values, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, values);
    va_end(values);
    return buffer;
}

enum class number_scan { ok, end_of_file, not_a_number };

// One "%3d": white space skipped, then at most three characters of optional sign and digits.
number_scan scan_number(std::string_view bytes, size_t& pos, int& value) {
    while (pos < bytes.size() && is_space(uint8_t(bytes[pos]))) ++pos;
    if (pos >= bytes.size()) return number_scan::end_of_file;
    // The sign counts towards the three characters, so values run from -99 to 999. Longer numbers
    // are split: "1234" gives 123 here and 4 at the next call.
    int width = 3;
    bool negative = false;
    if (bytes[pos] == '+' || bytes[pos] == '-') {
        negative = bytes[pos] == '-';
        ++pos;
        --width;
    }
    int digits = 0;
    int v = 0;
    for (; width > 0 && pos < bytes.size() && is_digit(uint8_t(bytes[pos])); --width, ++pos, ++digits)
        v = v * 10 + (bytes[pos] - '0');
    if (digits == 0) return number_scan::not_a_number;
    value = negative ? -v : v;
    return number_scan::ok;
}

data_file_error field_error(int entry, int field, const std::string& what) {
    std::string where = format("entry %d, field %d (%s) ", entry, field,
                               field_description(file_field_order[field - 1]).c_str());
    return {where + what, entry, field};
}

}  // namespace

std::string field_description(field_id id) {
    switch (id) {
    case field_id::first_name: return "title and first name";
    case field_id::last_name: return "last name";
    case field_id::address_1: return "address line 1";
    case field_id::address_2: return "address line 2";
    case field_id::address_3: return "address line 3";
    case field_id::address_4: return "address line 4";
    case field_id::telephone: return "telephone number";
    case field_id::postal_code: return "postal code";
    case field_id::greeting: break;
    }
    return "greeting";
}

std::optional<data_file_error> parse_address_file(std::string_view bytes, address_store& store) {
    // The header: "%3d %3d %3d %3d %3d %3d%c", the character after the numbers being "@".
    size_t pos = 0;
    int numbers[6] = {};
    for (int n = 0; n < 6; ++n) {
        switch (scan_number(bytes, pos, numbers[n])) {
        case number_scan::ok: continue;
        case number_scan::end_of_file:
            if (n == 0 && bytes.empty()) {
                // Nothing at all in the file: a new, empty book.
                store.entry_count = 0;
                store.display_colours = default_display_colours;
                return std::nullopt;
            }
            if (n == 0) return data_file_error{"the header is not six numbers: the file holds only blanks and line ends"};
            return data_file_error{format("the file ends inside the header, after %d of its six numbers", n)};
        case number_scan::not_a_number:
            return data_file_error{format("the header is not six numbers: item %d is not a number", n + 1)};
        }
    }
    if (pos >= bytes.size() || bytes[pos] != '@')
        return data_file_error{"the header is not ended by @ after its six numbers"};
    ++pos;
    const int count = numbers[0];
    if (count < 0 || count > MAX_ENTRIES)
        return data_file_error{format("the header gives a count of %d; a book holds 0 to %d", count, MAX_ENTRIES)};

    // The entries: "%[^@]%c" nine times each, every field one or more characters up to the next "@".
    auto entries = std::make_unique<address_entry[]>(size_t(count));
    for (int i = 0; i < count; ++i) {
        for (int f = 0; f < 9; ++f) {
            const int entry_no = i + 1, field_no = f + 1;
            if (pos >= bytes.size()) {
                if (f == 0 && i == 0)
                    return data_file_error{format("the header gives a count of %d but no entry follows it", count),
                                           entry_no, 0};
                if (f == 0)
                    return data_file_error{
                        format("the header gives a count of %d but the file ends after entry %d", count, i), entry_no, 0};
                return field_error(entry_no, field_no, "is missing: the file ends before it");
            }
            size_t end = bytes.find('@', pos);
            size_t length = (end == std::string_view::npos ? bytes.size() : end) - pos;
            std::string_view text = bytes.substr(pos, length);
            const size_t capacity = field_capacity(file_field_order[f]);
            if (length == 0) return field_error(entry_no, field_no, "is empty (two @ in a row)");
            if (length > capacity - 1)
                return field_error(entry_no, field_no, format("is longer than %d characters", int(capacity - 1)));
            if (end == std::string_view::npos) return field_error(entry_no, field_no, "is not ended by @");
            if (text.find('\0') != std::string_view::npos) return field_error(entry_no, field_no, "holds a zero byte");
            set_field(entries[size_t(i)], file_field_order[f], text);
            pos = end + 1;
        }
    }

    // After the last entry only white space may follow (a DOS end-of-file byte 26 counts as such);
    // anything else means the count does not tell how many entries the file holds.
    if (auto rest = bytes.substr(pos); !only_white_space(rest)) {
        const int more = int(std::count(rest.begin(), rest.end(), '@') / 9);
        if (more > 0)
            return data_file_error{
                format("the header gives a count of %d but the file holds %d entries", count, count + more), count + 1, 0};
        if (count == 0) return data_file_error{"the header gives a count of 0 but text follows it"};
        return data_file_error{format("the header gives a count of %d but text follows entry %d", count, count),
                               count, 0};
    }

    store.entry_count = int16_t(count);
    for (int n = 0; n < 5; ++n) store.display_colours[size_t(n)] = int16_t(numbers[n + 1]);
    for (int i = 0; i < count; ++i) {
        store.entry_table[size_t(i)] = entries[size_t(i)];
        store.entry_uid[size_t(i)].clear();
    }
    return std::nullopt;
}

std::optional<data_file_error> load_address_file(std::FILE* stream, address_store& store) {
    // A full book is some 63 000 bytes; a file far larger than that is no book of ours.
    constexpr size_t limit = size_t(16) << 20;
    // The text is read into room made once for the whole file, through a small buffer:
    // neither a large buffer on the stack nor copies of a growing text.
    std::string bytes;
    struct stat st{};
    // The size only serves to reserve room; a pipe, or a file whose size is unknown, is read all
    // the same.
    if (fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(std::min(size_t(st.st_size), limit) + 1);
    char chunk[4096];
    // An error left over from earlier use of the stream would otherwise be taken by ferror below
    // for a failure of this read.
    std::clearerr(stream);
    // A pipe cannot seek and gives ESPIPE; it is read from where it stands.
    if (std::fseek(stream, 0, SEEK_SET) != 0 && errno != ESPIPE)
        return data_file_error{"the file cannot be read: " + system_reason(errno)};
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, stream);
        bytes.append(chunk, n);
        // Tested after every chunk, so that an endless stream is given up at most 4096 bytes past
        // the limit.
        if (bytes.size() > limit) return data_file_error{"the file is far larger than any address book"};
        if (n < sizeof chunk) break;
    }
    if (std::ferror(stream)) return data_file_error{"the file cannot be read: " + system_reason(errno)};
    return parse_address_file(bytes, store);
}

std::string format_address_file(const address_store& store) {
    const auto& c = store.display_colours;
    std::string out = format("%3d %3d %3d %3d %3d %3d@", int(store.entry_count), int(c[0]), int(c[1]), int(c[2]),
                             int(c[3]), int(c[4]));
    // A full entry takes 254 characters and nine @, 263 bytes in all, so 270 for each entry saves
    // the text from being moved as it grows.
    out.reserve(out.size() + size_t(store.entry_count) * 270);
    for (int i = 0; i < store.entry_count && i < MAX_ENTRIES; ++i) {
        const address_entry& e = store.entry_table[size_t(i)];
        for (field_id id : file_field_order) {
            // The field goes out as it stands. To be read back it must hold at least one character
            // and no @, since the parser refuses an empty field and ends one at the first @.
            with_field(e, id, [&](const auto& field) { out += field.view(); });
            out += '@';
        }
    }
    return out;
}

os_result<void> write_address_file(const std::string& file_name, const address_store& store,
                                   file_faults* faults, const replace_options& options,
                                   replace_report* report) {
    return replace_file(file_name, format_address_file(store), faults, options, report);
}

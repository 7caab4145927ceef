// Address files of megabytes, made from small inputs as the shapes that once cost time or
// memory by the square of their length: a card repeated many times, one line folded a great
// many times, a value of millions of ";", a line of millions of bytes, millions of CSV rows.
// The import's reader and the adding of the people must take each in one pass: each shape is
// read at two lengths, the second four times the first, and the second may take at most
// eight times the processor time of the first (a reader that goes back over what it read
// takes sixteen times and more; time spent waiting for the processor does not count). fuzz/run
// also limits any one allocation, which a reader that holds a part of each component, line
// or card apart would pass. The people made fit the data file, as in `interchange`.
//
// The input: one byte choosing the shape, one its spacing, then the text the shape is made of.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <time.h>

#include "interchange/adding_people.h"
#include "interchange/import.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::string repeated(const std::string& text, size_t large) {
    std::string out;
    out.reserve(large + text.size());
    while (out.size() < large) out += text;
    return out;
}

// The text with "\r\n " put in after every `every` bytes: one logical line of many folds.
std::string folded(const std::string& text, size_t every, size_t large) {
    std::string out;
    out.reserve(large * 2);
    while (out.size() < large)
        for (size_t i = 0; i < text.size() && out.size() < large; ++i) {
            out += text[i];
            if ((i + 1) % every == 0) out += "\r\n ";
        }
    return out;
}

std::string without_line_ends(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out.empty() ? std::string(";") : out;
}

// The shapes of many people are read at 128 KB and 512 KB, those of one long card at 1 MB
// and 4 MB: under the sanitizers about a second in all.
bool many_people(uint8_t shape) { return shape % 6 == 0 || shape % 6 == 3 || shape % 6 == 5; }

std::string large_file(uint8_t shape, uint8_t spacing, const std::string& text, size_t large) {
    switch (shape % 6) {
    case 0:  // the text again and again: repeated cards or rows
        return repeated(text, large);
    case 1:  // one property folded a great many times
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fold;Ann\r\nNOTE:" +
               folded(without_line_ends(text), 1 + spacing % 16, large) + "\r\nEND:VCARD\r\n";
    case 2:  // one line of millions of bytes as a name: its components (";" among them)
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + repeated(without_line_ends(text), large) + "\r\nEND:VCARD\r\n";
    case 3:  // the text's lines, many times over, inside one card
        return "BEGIN:VCARD\r\nVERSION:2.1\r\n" + repeated(text + "\r\n", large) + "END:VCARD\r\n";
    case 4:  // quoted-printable soft line breaks, many times over
        return "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:" +
               repeated(without_line_ends(text) + "=\r\n", large) + "x\r\nEND:VCARD\r\n";
    default:  // a CSV header row, then its rows many times over
        return "Last Name,First Name,Home Street,Home Postal Code\r\n" + repeated(text + "\r\n", large);
    }
}

double processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Reads the file and adds its people to an empty book, checking what was made; the
// processor time it took.
double read_and_check(const std::string& bytes) {
    const double start = processor_seconds();
    auto book = std::make_unique<address_store>();
    people_import adding(*book, nullptr);
    size_t people = 0;
    const read_handler to{[&](contact&& c) {
                              ++people;
                              adding.add(c);
                          },
                          [](std::string&&) {},
                          // As the import asks: the people beyond a full book read no further than their names.
                          [&](const contact& c) { return adding.needs_all(c); }};
    if (const auto failure = read_people(bytes, to)) {
        if (failure->message.empty()) broken("a failure without a message");
        return processor_seconds() - start;
    }
    const import_report report = adding.report();
    if (size_t(report.added + report.left_out) != people) broken("a person neither added nor left out");
    for (int i = 0; i < book->entry_count; ++i)
        for (int f = 0; f < 9; ++f) {
            const std::string v = field_value(book->entry_table[size_t(i)], field_id(f));
            if (v.empty() || v.find('@') != std::string::npos || v.size() > field_capacity(field_id(f)) - 1)
                broken("an entry the data file cannot hold");
        }
    return processor_seconds() - start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t small = many_people(data[0]) ? 128u << 10 : 1u << 20;
    const double once = read_and_check(large_file(data[0], data[1], text, small));
    const double four_times = read_and_check(large_file(data[0], data[1], text, 4 * small));
    if (four_times > 8 * once + 0.05) {
        std::fprintf(stderr, "%.3f s for %zu bytes, %.3f s for four times as many\n", once, small, four_times);
        broken("a file four times as long took more than eight times as long to read");
    }
    return 0;
}

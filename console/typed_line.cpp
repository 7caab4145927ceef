#include "console/typed_line.h"

#include <utility>

#include "os/cp437.h"
#include "os/transliterate.h"

typed_line::typed_line(size_t capacity, std::function<bool(uint8_t)> refuse, latin_rule rule)
    : capacity_(capacity), refuse_(std::move(refuse)), rule_(std::move(rule)) {}

// The rule for a word: an address line is a country's name only when it is the whole line.
latin_rule typed_line::word_rule() const {
    latin_rule rule = rule_;
    if (rule.what == latin_rule::part::address_line && text_.substr(0, word_start_).find_first_not_of(' ') != std::string::npos)
        rule.what = latin_rule::part::text;
    return rule;
}

// Appends what fits and is not refused; how many bytes were appended.
size_t typed_line::append(const std::string& cp437, bool& bell) {
    size_t added = 0;
    for (char b : cp437) {
        if (text_.size() >= capacity_ || (refuse_ && refuse_(uint8_t(b)))) {
            bell = true;
            continue;
        }
        text_ += b;
        ++added;
    }
    return added;
}

typed_line::change typed_line::type(const key_event& key) {
    if (key.text.empty() && key.ch == ' ') {
        change c = end_word();
        bool bell = false;
        append(" ", bell);
        c.bell = c.bell || bell;
        return c;
    }
    change c{text_.size(), false};
    if (parts_.empty()) word_start_ = text_.size();
    part p;
    std::string shown;
    if (!key.text.empty()) {
        const cp437_spelling spelling = spell_in_cp437(key.text, word_rule());
        c.bell = !spelling.dropped.empty();
        shown = spelling.text;
        p.utf8 = key.text;
        p.spelt = true;
    } else if (key.ch >= 32) {
        shown = std::string(1, char(key.ch));
        p.utf8 = cp437_to_utf8(shown);
    } else {
        return c;
    }
    p.bytes = append(shown, c.bell);
    if (p.bytes < shown.size() && p.spelt) {
        // Only a part of its spelling went in: those letters are what was typed.
        p.utf8 = cp437_to_utf8(text_.substr(text_.size() - p.bytes));
        p.spelt = false;
    }
    if (p.bytes > 0) parts_.push_back(std::move(p));
    return c;
}

typed_line::change typed_line::rub_out() {
    if (text_.empty()) return {0, false};
    text_.pop_back();
    if (!parts_.empty()) {
        part& last = parts_.back();
        if (--last.bytes == 0) {
            parts_.pop_back();
        } else if (last.spelt) {
            // A letter of a spelling went: the rest stands as the letters it shows.
            last.utf8 = cp437_to_utf8(text_.substr(text_.size() - last.bytes));
            last.spelt = false;
        }
    }
    return {text_.size(), false};
}

typed_line::change typed_line::end_word() {
    bool spelt = false;
    std::string word;
    for (const part& p : parts_) {
        spelt = spelt || p.spelt;
        word += p.utf8;
    }
    parts_.clear();
    if (!spelt) return {text_.size(), false};  // a word of code page 437 letters stays as typed
    const std::string before = text_.substr(word_start_);
    const cp437_spelling spelling = spell_in_cp437(word, word_rule());
    change c{word_start_, !spelling.dropped.empty()};
    text_.resize(word_start_);
    append(spelling.text, c.bell);
    const std::string& after = text_;
    while (c.from < after.size() && c.from - word_start_ < before.size() && after[c.from] == before[c.from - word_start_])
        ++c.from;
    return c;
}

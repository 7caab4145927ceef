#include "interchange/vdir.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "interchange/book_file.h"
#include "interchange/card_files.h"
#include "interchange/text.h"
#include "interchange/vcard.h"
#include "os/book_file.h"
#include "os/file_replace.h"
#include "os/folder_files.h"
#include "os/visible_text.h"
#include "store/side_file.h"

namespace {

constexpr size_t largest_card = 16u << 20;

// One content line of a card: its bytes as in the file (folded, line end included) and its
// text unfolded.
struct card_line {
    std::string raw;
    std::string text;
};

std::vector<card_line> card_lines(const std::string& card) {
    std::vector<card_line> lines;
    for (size_t at = 0; at < card.size();) {
        size_t end = card.find('\n', at);
        end = end == std::string::npos ? card.size() : end + 1;
        std::string raw = card.substr(at, end - at);
        std::string text = raw;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!lines.empty() && !text.empty() && (text[0] == ' ' || text[0] == '\t')) {
            lines.back().raw += raw;
            lines.back().text += text.substr(1);
        } else {
            lines.push_back({raw, text});
        }
        at = end;
    }
    return lines;
}

// The property's name (upper case, without a group) and its parameters (upper case).
std::string name_of(const std::string& text) {
    const size_t end = text.find_first_of(";:");
    std::string name = upper_ascii(text.substr(0, end));
    if (const size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
    return trimmed(name);
}

std::string parameters_of(const std::string& text) {
    const size_t colon = text.find(':');
    return upper_ascii(text.substr(0, colon));
}

uint64_t sum_of(std::string_view bytes) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The card without its mark, and the mark's value ("" for none).
std::string unmarked(const std::string& card, std::string* mark = nullptr) {
    std::string out;
    for (const card_line& l : card_lines(card)) {
        if (name_of(l.text) == "X-KOV-SUM") {
            if (mark) *mark = trimmed(l.text.substr(l.text.find(':') + 1));
            continue;
        }
        out += l.raw;
    }
    return out;
}

// Which of kov's fields differ between two entries' bytes, by group.
struct changed_groups {
    bool name = true, address = true, telephone = true, greeting = true;
    bool any() const { return name || address || telephone || greeting; }
};

std::vector<std::string> fields_of(const std::string& bytes) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t end; (end = bytes.find('@', at)) != std::string::npos; at = end + 1) fields.push_back(bytes.substr(at, end - at));
    fields.resize(9);
    return fields;
}

changed_groups groups_changed(const std::string& before, const std::string& now) {
    if (before.empty()) return {};
    // The data file's order: first, last, lines 1 to 4, telephone, greeting, postal code.
    const std::vector<std::string> a = fields_of(before), b = fields_of(now);
    changed_groups g;
    g.name = a[0] != b[0] || a[1] != b[1];
    g.address = a[2] != b[2] || a[3] != b[3] || a[4] != b[4] || a[5] != b[5] || a[8] != b[8];
    g.telephone = a[6] != b[6];
    g.greeting = a[7] != b[7];
    return g;
}

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The card with what kov holds of the entry put in place of the card's own lines.
std::string patched(const std::string& card, const address_entry& e, const changed_groups& g, const std::string& uid) {
    std::vector<std::string> own = entry_card_lines(e);
    // A 2.1 card reads as ASCII unless a line says otherwise.
    if (card.find("\nVERSION:2.1") != std::string::npos)
        for (std::string& l : own)
            if (!is_ascii(l)) l.insert(l.find_first_of(";:"), ";CHARSET=UTF-8");
    auto own_line = [&](const std::string& name) {
        for (const std::string& l : own)
            if (name_of(l) == name) return l;
        return std::string();
    };
    std::vector<card_line> lines = card_lines(card);
    // The ADR and TEL the import reads: the first home or preferred one, else the first.
    auto pick = [&](const std::string& name) {
        int first = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (name_of(lines[i].text) != name) continue;
            const std::string p = parameters_of(lines[i].text);
            if (p.find("PREF") != std::string::npos || (name == "ADR" && p.find("HOME") != std::string::npos)) return int(i);
            if (first < 0) first = int(i);
        }
        return first;
    };
    std::vector<std::string> before_end;
    auto replace = [&](int at, const std::string& line) {
        if (at >= 0) lines[size_t(at)] = {line.empty() ? "" : folded_line(line), line};
        else if (!line.empty()) before_end.push_back(line);
    };
    if (g.name) {
        replace(pick("FN"), own_line("FN"));
        replace(pick("N"), own_line("N"));
    }
    if (g.address) replace(pick("ADR"), own_line("ADR"));
    if (g.telephone) replace(pick("TEL"), own_line("TEL"));
    bool has_uid = false, has_fn = false;
    for (const card_line& l : lines) {
        has_uid = has_uid || name_of(l.text) == "UID";
        has_fn = has_fn || name_of(l.text) == "FN";
    }
    if (!has_fn) before_end.insert(before_end.begin(), own_line("FN"));  // a card's name is never missing
    std::string out;
    bool ended = false;
    for (const card_line& l : lines) {
        const std::string name = name_of(l.text);
        if (name == "VERSION" && !has_uid) {
            out += l.raw;
            out += folded_line("UID:" + uid);
            has_uid = true;
            continue;
        }
        if (name.rfind("X-KOV-", 0) == 0 && g.any()) continue;  // kov's own values go in afresh
        if (name == "END" && !ended) {
            ended = true;
            for (const std::string& extra : before_end) out += folded_line(extra);
            if (g.any())
                for (const std::string& x : own)
                    if (name_of(x).rfind("X-KOV-", 0) == 0) out += folded_line(x);
        }
        out += l.raw;
    }
    return out;
}

}  // namespace

std::map<std::string, folder_card> cards_by_uid(const std::string& folder, std::set<std::string>& names,
                                                std::vector<passed_over_file>& passed_over) {
    std::map<std::string, folder_card> found;
    std::vector<std::pair<std::string, std::string>> files = read_folder_files(folder, ".vcf", largest_card, &passed_over);
    for (const passed_over_file& p : passed_over) names.insert(p.name);
    for (auto& [name, bytes] : files) {
        names.insert(name);
        const read_result r = read_vcards(bytes);
        if (r.people.size() != 1 || r.people[0].uid.empty()) continue;
        found.emplace(r.people[0].uid, folder_card{name, bytes});
    }
    return found;
}

std::string marked_card(const std::string& card) {
    const std::string plain = unmarked(card);
    const size_t end = plain.rfind("END:VCARD");
    const std::string mark = folded_line("X-KOV-SUM:" + hex(sum_of(plain)));
    if (end == std::string::npos) return plain + mark;
    return plain.substr(0, end) + mark + plain.substr(end);
}

std::string card_with_entry(const std::string& card, const std::string& before_fields, const address_entry& now,
                            const std::string& uid) {
    return patched(card, now, groups_changed(before_fields, entry_bytes(now)), uid);
}

std::string exported_card(const address_entry& e, const std::string& uid, const side_record* rec) {
    if (!rec || rec->card.empty()) return card_of_entry(e, uid);
    std::string card = card_with_entry(rec->card, rec->card_fields, e, uid);
    if (card.empty() || card.back() != '\n') card += "\r\n";
    return card;
}

std::string write_book_cards(const address_store& book, const side_file& side) {
    std::string out;
    const std::vector<std::string> uids = uids_of(book);
    for (int slot = 0; slot < book.entry_count; ++slot)
        out += exported_card(book.entry_table[size_t(slot)], uids[size_t(slot)], side.find(uids[size_t(slot)]));
    return out;
}

bool is_marked_and_unchanged(const std::string& card) {
    std::string mark;
    const std::string plain = unmarked(card, &mark);
    return !mark.empty() && mark == hex(sum_of(plain));
}

std::string card_file_name(const std::string& uid) {
    std::string name;
    for (char c : uid) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        name += safe ? c : '_';
    }
    if (name.empty() || name[0] == '.' || name[0] == '-') name = "_" + name;
    if (name.size() > 100) name.resize(100);
    return name + ".vcf";
}

read_result read_vdir(const std::string& folder, std::vector<std::string>* passed_over) {
    read_result result;
    std::vector<passed_over_file> skipped;
    std::vector<std::pair<std::string, std::string>> files = read_folder_files(folder, ".vcf", largest_card, &skipped);
    for (const passed_over_file& p : skipped) {
        result.notes.push_back(p.name + ": passed over: " + passed_over_reason(p.why));
        if (passed_over) passed_over->push_back(p.name);
    }
    for (auto& [name, bytes] : files) {
        read_result one = read_vcards(bytes);
        for (contact& c : one.people) {
            c.where = name + (one.people.size() > 1 ? " " + c.where : "");
            if (one.people.size() == 1) c.card = bytes;
            result.people.push_back(std::move(c));
        }
        for (const std::string& note : one.notes) result.notes.push_back(name + ": " + note);
    }
    return result;
}

/*
 * Marks a card's sum with the sum of the folder's real path, and recognises the folder later by
 * that ending.
 */
#include "interchange/synced_folder.h"

#include "os/files.h"

synced_folder::synced_folder(const std::string& path) : id_(" in " + sum_of_card(real_path(path))) {}

std::string synced_folder::mark(std::string_view card) const { return sum_of_card(card) + id_; }

bool synced_folder::held(const side_record& r) const {
    // The size test comes first, so the subtraction cannot wrap.
    return r.synced_sum.size() > id_.size() && r.synced_sum.compare(r.synced_sum.size() - id_.size(), id_.size(), id_) == 0;
}

// The vdir a card was synced with: the side file's synced_sum is the card's sum and the folder's.
#pragma once
#include <string>
#include <string_view>

#include "store/side_file.h"

// A vdir as the sync state names it: by its real path, so that the state of one folder says
// nothing of another (an entry synced with another folder is new to this one).
class synced_folder {
public:
    explicit synced_folder(const std::string& path);
    // The synced_sum of a card as this folder holds it.
    std::string mark(std::string_view card) const;
    // The record's card was in this folder at the last sync.
    bool held(const side_record& r) const;

private:
    std::string id_;
};

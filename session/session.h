// The one state object of a kov run: everything the program keeps between keys.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/screen.h"
#include "os/file_name.h"
#include "os/file_replace.h"
#include "session/list_state.h"
#include "session/output_state.h"
#include "store/side_file.h"
#include "store/entry_table.h"

// What a command asks of the list screen when it is done.
enum class next_step {
    same_page,    // the key loop goes on with the same page and highlight
    new_drawing,  // the list is drawn again from its first page
};

struct session : address_store, list_state {
    explicit session(console& c) : con(c) {}
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    ~session() {
        if (load_stream) std::fclose(load_stream);
    }

    console& con;
    output_state print;  // the print runs' variables

    // Start-up
    file_name data_file_name;  // shown at most 63 characters
    // Names the data file by its typed (code page 437) name.
    void name_data_file(const std::string& typed) { data_file_name = file_name::typed(typed); }
    bool file_colours_forced = false;
    bool safety_save_requested = false;
    std::FILE* load_stream = nullptr;  // the data file, open in append-update mode for the whole run
    bool book_loaded = false;          // the data file was read: from now on the book is saved on the way out
    bool book_created = false;         // the data file did not exist: this run's open made it, empty
    side_file book_cards;              // the side file's index as read at the start: the entries' UIDs
    // What the run tells on the error output once the screen is given back (the screens stay
    // as they are): "PATH: passed over: why" for what stood at the side file's name.
    std::vector<std::string> notes_after_screen;

    // Failures to make the saves of this run meet (tests); none unless a test sets them.
    file_faults save_faults;
    file_faults side_file_faults;  // those of the side file's saves
};

inline constexpr size_t MAX_FILE_NAME = 63;

// The usage texts of kov and kovset (--help). The key tables below are the one list of
// keys: the KEYS sections of doc/kov.1 and doc/kovset.1 carry the same entries, word for
// word, and a test (tests/e2e/doc_help_matches_pages.sh) fails when they differ.
#pragma once
#include <string>
#include <string_view>

// One row of a key table, printed by key_list_text as one line of --help. Both members are views
// that own nothing: the rows below point at string literals, which last as long as the program,
// while a row built from a temporary string would be left dangling.
struct key_help {
    // Up to 21 characters leave at least two blanks before the action; "Up, Down, Left, Right" has
    // exactly 21.
    std::string_view keys;    // as written in the manual page's KEYS section (.B line)
    // Printed as it stands, without wrapping; key_list_text adds the newline.
    std::string_view action;  // the text line that follows it there
};

// The name list screen, then the other screens of kov.
inline constexpr key_help kov_keys[] = {
    {"Up, Down, Left, Right", "move the highlight within the page"},
    {"PgDn", "next page (on the last page: bell, first page)"},
    {"PgUp", "page before (on the first page: nothing)"},
    {"/", "find the next name holding a typed text"},
    {"Home", "back to the first page"},
    {"Enter", "show the highlighted entry in full"},
    {"Tab", "edit the highlighted entry field by field"},
    {"Ins (Alt+I)", "add names and addresses"},
    {"Del", "delete the highlighted entry at once (no question)"},
    {"p", "print the highlighted entry on the standard printer"},
    {"f", "send a form feed to the standard printer"},
    {"F1 (Alt+1)", "help"},
    {"F2 (Alt+2)", "print all entries: labels, list or phone directory"},
    {"F3 (Alt+3)", "mark the highlighted entry for printing"},
    {"F4 (Alt+4)", "print labels of the marked entries"},
    {"F5 (Alt+5)", "sort by name"},
    {"F6 (Alt+6)", "sort by postal code"},
    {"F7 (Alt+7)", "export all entries to a delimited ASCII file"},
    {"F8 (Alt+8)", "write all entries to KOVBASE.TXT, between tildes"},
    {"Esc", "save the book and end"},
};

// usage_text takes both bounds from the array itself, so a row can be added or removed without a
// count to correct; rows print in the order they have here.
inline constexpr key_help kovset_keys[] = {
    {"F1 (Alt+1)", "pick the five colours by number from a chart"},
    {"F2 (Alt+2)", "reset the colours to the defaults (any key but F1)"},
};

// Lays out the rows from `begin` up to but not including `end` in two columns. A pair of pointers
// lets one function serve both tables, whatever their lengths; an empty range gives an empty
// string.
inline std::string key_list_text(const key_help* begin, const key_help* end) {
    std::string out;
    for (const key_help* k = begin; k != end; ++k) {
        std::string line = "  " + std::string(k->keys);
        // Indent and keys are filled up to 25 characters, so that the actions start in one column:
        // "Del" makes 5 with its indent and gets 20 blanks. Keys that reach the column by
        // themselves are not cut, as resize would do, but push their action further right. The
        // size counts bytes, which equals columns as long as the keys are ASCII.
        if (line.size() < 25) line.resize(25, ' ');
        else line += "  ";
        out += line + std::string(k->action) + "\n";
    }
    return out;
}

// Only the exact name "kovset" selects kovset's text; any other name gets kov's. The text is
// returned, not printed: early_options writes it to the standard output.
inline std::string usage_text(const std::string& program) {
    // In both texts neighbouring literals join at compile time, before + is applied, so each + has
    // a std::string on one side; two literals with a + between them would not compile.
    if (program == "kovset")
        return "Usage: kovset [data-file]\n"
               "       kovset --help | --version\n"
               "Changes the five screen colours stored in a kov data file and rewrites it,\n"
               "the entries unchanged. Without a data-file it asks for the name.\n"
               "\n"
               "Keys at the first question:\n" +
               key_list_text(std::begin(kovset_keys), std::end(kovset_keys)) +
               "Colour numbers are typed and ended with Enter; 0 to 255 are accepted.\n"
               "\n"
               "Environment: QELSNO, NO_COLOR, ESCDELAY. See kovset(1).\n";
    // The options and formats named here are plain text, tied to no parser: a changed option needs
    // its line changed by hand, while the key list follows kov_keys.
    return "Usage: kov [data-file]\n"
           "       kov --import FILE|DIR BOOK\n"
           "       kov --export vcard|csv|contacts-csv BOOK\n"
           "       kov --export vdir DIR BOOK\n"
           "       kov --labels SHEET [--start N|ROW,COL] [--copies N] [--outline]\n"
           "                   [--offset X,Y] [--align top-left|centre]\n"
           "                   [-d QUEUE | -o FILE.pdf] [--preview] FILE\n"
           "       kov --labels SHEET --repeat ADDRESS [options]\n"
           "       kov --envelopes DL|C5|C6|C6/5|10|Monarch [--from ADDRESS] [options] FILE\n"
           "       kov --sheets\n"
           "       kov --help | --version\n"
           "A personal address book and mailing-label printer. Opens the data file\n"
           "(created when missing; asked for when not given) and shows its names as a\n"
           "paged two-column list.\n"
           "\n"
           "--import adds the people of FILE, a vCard file (2.1, 3.0 or 4.0) or a CSV\n"
           "file with a header row (Google Contacts, Outlook, Thunderbird, kov), to the\n"
           "book BOOK (created when missing), without the full screen; it prints a line\n"
           "for each person changed or left out, then the counts. --export writes BOOK\n"
           "to the standard output as vCard 4.0, as kov's exact CSV (every field kept)\n"
           "or as CSV for contact importers (Google Contacts' columns), UTF-8. A DIR\n"
           "is a vdir (one .vcf file per contact, as vdirsyncer keeps a CardDAV book).\n"
           "--labels prints the labels of FILE (a book, a vCard or CSV file, or a\n"
           "folder of .vcf files) on the label sheet SHEET (L7160, 5160, ...; --sheets\n"
           "lists them), each label in its own box, as a PDF to lp or to FILE.pdf;\n"
           "--preview shows the sheet first (Enter prints, Esc leaves); --filter,\n"
           "--category and --order postal choose who gets a label and in which order;\n"
           "--repeat fills sheets with one address. --envelopes prints one envelope a\n"
           "page, the recipient where the size's postal convention puts it.\n"
           "They end with status 0, or a non-zero status and a message on stderr.\n"
           "\n"
           "Keys on the name list screen (a letter acts in either case):\n" +
           key_list_text(std::begin(kov_keys), std::end(kov_keys)) +
           "Alt+1 to Alt+9 and Alt+0 also give F1 to F10; Ctrl-C is an ordinary key.\n"
           "\n"
           "Environment: QELSNO, QELPRG, KOV_PRN, KOV_LPT1, KOV_LPT2, KOV_PRN_SHEET,\n"
           "KOV_LPT1_SHEET, KOV_LPT2_SHEET (each with _ALIGN), NO_COLOR, ESCDELAY.\n"
           "See kov(1).\n";
}

/*
 * Checks the number of arguments, then hands them to the import or one of the two exports and
 * returns its result.
 */
#include "interchange/commands.h"

#include "interchange/export.h"
#include "interchange/import.h"
#include "interchange/vdir_export.h"
#include "os/file_replace.h"

std::optional<command_result> interchange_command(const std::vector<std::string>& args, const environment& env,
                                                  bool in_pieces) {
    // Leaves for an empty list too, so args[0] can be read from here on.
    if (!asks_for_interchange(args)) return std::nullopt;
    const bool vdir = args[0] == "--export" && args.size() > 1 && args[1] == "vdir";
    // --export vdir BOOK has three arguments where four are needed, so it gets the usage instead
    // of running as a format.
    if (args.size() != (vdir ? 4u : 3u)) {
        command_result usage;
        usage.status = 2;
        usage.err = args[0] == "--import" ? "kov: usage: kov --import FILE|DIR BOOK\n"
                                          : "kov: usage: kov --export vcard|csv|contacts-csv BOOK, or --export vdir DIR BOOK\n";
        return usage;
    }
    const replace_options saves = book_backup_options(env);
    if (vdir) return run_vdir_export(args[2], args[3], saves.backup_directory);
    // Only the import takes in_pieces; the 1 is the standard output's descriptor.
    return args[0] == "--import" ? run_import(args[1], args[2], saves, nullptr, in_pieces)
                                 : run_export(args[1], args[2], 1, saves.backup_directory);
}

#include "interchange/commands.h"

#include "interchange/export.h"
#include "interchange/import.h"
#include "os/file_replace.h"

std::optional<command_result> interchange_command(const std::vector<std::string>& args, const environment& env) {
    if (!asks_for_interchange(args)) return std::nullopt;
    if (args.size() != 3) {
        command_result usage;
        usage.status = 2;
        usage.err = args[0] == "--import" ? "kov: usage: kov --import FILE BOOK\n"
                                          : "kov: usage: kov --export vcard|csv|contacts-csv BOOK\n";
        return usage;
    }
    const replace_options saves = book_backup_options(env);
    return args[0] == "--import" ? run_import(args[1], args[2], saves)
                                 : run_export(args[1], args[2], 1, saves.backup_directory);
}

#include "book/startup.h"

#include "book/name_list.h"

// Placeholder start-up: the real one reads and saves the data file.
int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term) {
    console con(term, env);
    session s(con);
    if (!args.empty()) s.data_file_name = args[0];
    try {
        con.get_display_geometry(con.video_mode, con.screen_rows, con.screen_columns);
        con.setup_screen_save(con.video_mode, con.screen_rows, con.screen_columns);
        con.clear_screen(con.screen_rows, con.screen_columns);
        con.put_text_at(10, 12, 31, "No names on file  " + s.data_file_name);
        con.read_key();
        con.show_final();
        return 0;
    } catch (const program_exit& e) {
        con.show_final();
        return e.status;
    } catch (const input_ended&) {
        return 125;
    }
}

void save_and_exit(session& s) {
    s.con.clear_screen(s.con.screen_rows, s.con.screen_columns);
    throw program_exit{0};
}

#include "kovset/run_kovset.h"

int run_kovset(const std::vector<std::string>&, const environment& env, terminal& term) {
    console con(term, env);
    try {
        con.clear_screen(con.screen_rows, con.screen_columns);
        con.read_key();
    } catch (const input_ended&) {
        return 125;
    }
    con.show_final();
    return 0;
}

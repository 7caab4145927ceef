// Ending a run with an exit status: thrown by the programs, caught where the run began
// (run_kov, run_kovset), so that every way out passes the same place.
#pragma once

struct program_exit {
    int status = 0;
};

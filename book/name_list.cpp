#include "book/name_list.h"

#include "book/startup.h"

void run_name_list(session& s) { save_and_exit(s); }

// The commands on the highlighted entry: edit (Tab), show in full (Enter), delete (Del).
#pragma once
#include "session/session.h"

next_step edit_entry(session& s);
next_step show_entry(session& s);
next_step delete_entry(session& s);

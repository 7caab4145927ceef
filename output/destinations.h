// Output destinations and printers: the destination menu, opening an output, quick print, form feed.
#pragma once
#include "book/session.h"

next_step quick_print(session& s);
next_step send_form_feed(session& s);

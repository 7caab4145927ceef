#include "output/destinations.h"

next_step quick_print(session&) { return next_step::same_page; }
next_step send_form_feed(session&) { return next_step::same_page; }

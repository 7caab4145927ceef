#include "output/export.h"

next_step export_ascii(session&) { return next_step::same_page; }
next_step export_dbase(session&) { return next_step::same_page; }

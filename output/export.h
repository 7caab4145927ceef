// The two exports of the whole book: delimited ASCII (F7) and the tilde file for dBase (F8).
#pragma once
#include "session/session.h"

next_step export_ascii(session& s);
next_step export_dbase(session& s);

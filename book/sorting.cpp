#include "book/sorting.h"

void sort_by_name(session&) {}
void sort_by_postal_code(session&) {}

// Capital and small letters of every script, by the C library's Unicode tables.
#pragma once

// True for a capital (small) letter of any script: Ж, Þ, Σ (ж, þ, σ); false for digits,
// marks and letters of scripts without capitals.
bool is_capital(char32_t c);
bool is_small(char32_t c);

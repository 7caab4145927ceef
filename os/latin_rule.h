// How a word of another script is written in Latin letters: the person's language, and what the text is.
#pragma once
#include <string>
#include <string_view>

struct latin_rule {
    // ISO 639-1 code of the person's language ("uk", "sr", "ja"); "" for the usual one of
    // each word's script.
    std::string language;
    // A family name and a given name follow the spellings of names (Korean 김 as Kim, a
    // given name's syllables apart); an address line that is a country's name becomes the
    // country's name as the post reads it; a text's Chinese and Japanese stands in words.
    enum class part { text, family_name, given_name, address_line } what = part::text;
};

// The language of a person, by the first of these that tells: letters that belong to one
// language alone (Ukrainian ї є ґ, Serbian ђ ћ, Macedonian ѓ ѕ ќ, Belarusian ў, Japanese
// kana; Serbian's and Macedonian's ј љ њ џ, Ukrainian's and Belarusian's і, the first of the
// two unless a hint below names the other) anywhere in `text` (their names and address),
// the language the card names
// (`named`: "sr", "uk-UA", "Serbian"), the country of the address (a name in English or in
// its own script, or a two-letter code), the telephone's country code (+380, 00381).
// "" when none tells: each word's script then has its usual language.
std::string language_of_person(std::string_view text, std::string_view named, std::string_view country,
                               std::string_view telephone);

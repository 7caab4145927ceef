// Names and addresses of other scripts in Latin letters: the time a value takes once the
// libraries are loaded (ICU, MeCab), per language, and the first word's cost of loading.
#include <benchmark/benchmark.h>

#include <string>

#include "os/japanese_reading.h"
#include "os/transliterate.h"

namespace {

void spell(benchmark::State& state, const char* language, latin_rule::part what, const std::string& text) {
    latin_rule rule;
    rule.language = language;
    rule.what = what;
    spell_in_cp437(text, rule);  // the libraries loaded before the clock starts
    for (auto _ : state) benchmark::DoNotOptimize(spell_in_cp437(text, rule));
}

void BM_spell_greek_address(benchmark::State& state) {
    spell(state, "", latin_rule::part::address_line, "Οδός Ερμού 12");
}
BENCHMARK(BM_spell_greek_address);

void BM_spell_russian_name(benchmark::State& state) {
    spell(state, "", latin_rule::part::family_name, "Щукина-Подъячева");
}
BENCHMARK(BM_spell_russian_name);

void BM_spell_korean_address(benchmark::State& state) {
    spell(state, "", latin_rule::part::address_line, "서울특별시 강남구 테헤란로 152");
}
BENCHMARK(BM_spell_korean_address);

void BM_spell_chinese_address(benchmark::State& state) {
    spell(state, "", latin_rule::part::address_line, "朝阳区建国路88号");
}
BENCHMARK(BM_spell_chinese_address);

void BM_spell_japanese_address(benchmark::State& state) {
    if (!japanese_words("日本")) {
        state.SkipWithError("MeCab is not installed");
        return;
    }
    spell(state, "ja", latin_rule::part::address_line, "東京都渋谷区桜丘町26-1");
}
BENCHMARK(BM_spell_japanese_address);

void BM_spell_country_line(benchmark::State& state) {
    spell(state, "", latin_rule::part::address_line, "대한민국");
}
BENCHMARK(BM_spell_country_line);

}  // namespace

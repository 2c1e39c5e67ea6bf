// Parsing cost per kilobyte of receipt text with the common-layout store
// module; the time per kilobyte must stay flat from 4 KB to 1 MB, and 1 MB
// must take well under half a second.
#include "parser/parser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::wstring receipt_of(std::size_t bytes) {
    const std::wstring goods[] = {
        L"Молоко ПРОСТОКВАШИНО 2,5% 930мл\n2 x 89.99 =179.98\n",
        L"Уголь GIARDINO CLUB Premium берез.1,5кг\n1 x 129.99 =129.99\n",
        L"Арбуз ВЕС.\n7.925 x 39.99 =316.92\n",
        L"Пакет ЛЕНТА средний майка 12кг\n3 х 6.99 =20.97\n",
    };
    std::wstring text = L"ООО \"Лента\"\nКАССОВЫЙ ЧЕК\nПРИХОД\n";
    // Cyrillic letters take two bytes in UTF-8; count the text as a user's file.
    std::size_t size = 0;
    for (std::size_t i = 0; size < bytes; ++i) {
        const std::wstring& line = goods[i % 4];
        text += line;
        size += line.size() * 2;
    }
    return text + L"ИТОГ =1000.00\nБЕЗНАЛИЧНЫМИ =1000.00\nСПАСИБО ЗА ПОКУПКУ\n";
}

void parse_receipt(benchmark::State& state) {
    Parser parser;
    parser.set_module(SUMTRAIL_SOURCE_DIR "/modules/stores/common-layout.json");
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024;
    const std::wstring text = receipt_of(bytes);
    std::size_t goods = 0;
    for (auto _ : state)
        goods = parser.parse(text).size();
    if (goods == 0)
        state.SkipWithError("the receipt did not parse");
    state.counters["goods"] = static_cast<double>(goods);
    state.counters["per_KB"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(parse_receipt)->Arg(4)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

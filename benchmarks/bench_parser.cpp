// Parsing cost per kilobyte of receipt text with the common-layout store
// module; the time per kilobyte must stay flat from 4 KB to 1 MB, and 1 MB
// must take well under half a second.
#include "parser/parser.h"

#include "large_receipt.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void parse_receipt(benchmark::State& state) {
    Parser parser;
    parser.set_module(SUMTRAIL_SOURCE_DIR "/modules/stores/common-layout.json");
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024;
    const std::wstring text = large_receipt(bytes, false);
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

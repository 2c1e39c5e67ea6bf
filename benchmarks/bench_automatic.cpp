// The automatic reading against the module reading (read_receipt with the
// shipped common-layout module) of the same receipt text, run in turns: 64 KB,
// 256 KB and 1 MB of two-line items. Targets: at 1 MB the automatic reading's
// median costs at most 1.5 times the module reading's, and its cost per
// kilobyte at 1 MB is at most 1.5 times that at 64 KB (it grows linearly).

#include "automatic/automatic_reading.h"
#include "parser/module.h"
#include "reading/reading.h"

#include "large_receipt.h"
#include "timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Median seconds of each side, by text size in KB, for the growth check.
std::map<long, double> automatic_medians;

void compare(benchmark::State& state) {
    const long kilobytes = state.range(0);
    const std::wstring text = large_receipt(static_cast<std::size_t>(kilobytes) * 1024, true);
    const StoreModule module(std::string(SUMTRAIL_SOURCE_DIR) +
                             "/modules/stores/common-layout.json");
    const std::size_t module_goods = read_receipt(module, text).goods.size();
    const std::size_t automatic_goods = read_automatically(text).lines.size();
    if (module_goods == 0 || automatic_goods != module_goods) {
        state.SkipWithError("the two readings find different goods");
        return;
    }

    std::vector<double> module_times;
    std::vector<double> automatic_times;
    for (auto _ : state) {
        // Alternating which goes first keeps drift from favouring one side.
        const bool automatic_first = automatic_times.size() % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn == 0) == automatic_first) {
                benchmark::DoNotOptimize(read_automatically(text));
                automatic_times.push_back(seconds_since(start));
            } else {
                benchmark::DoNotOptimize(read_receipt(module, text));
                module_times.push_back(seconds_since(start));
            }
        }
        state.SetIterationTime(automatic_times.back());
    }

    const double ratio = median(automatic_times) / median(module_times);
    automatic_medians[kilobytes] = median(automatic_times);
    state.counters["goods"] = static_cast<double>(automatic_goods);
    state.counters["automatic_median_s"] = median(automatic_times);
    state.counters["module_median_s"] = median(module_times);
    state.counters["ratio"] = ratio;
    std::printf("%ld KB, %zu goods lines: automatic reading median %.4f s, module reading median "
                "%.4f s, ratio %.3f",
                kilobytes, automatic_goods, median(automatic_times), median(module_times), ratio);
    if (kilobytes == 1024)
        std::printf(" (target <= 1.5): %s", ratio <= 1.5 ? "met" : "NOT MET");
    std::printf("\n");
    if (kilobytes == 1024 && automatic_medians.count(64)) {
        const double growth = (automatic_medians[1024] / 1024) / (automatic_medians[64] / 64);
        std::printf("automatic reading per KB at 1 MB against 64 KB: %.3f (target <= 1.5): %s\n",
                    growth, growth <= 1.5 ? "met" : "NOT MET");
    }
}

BENCHMARK(compare)->Arg(64)->Arg(256)->Arg(1024)->Iterations(9)->UseManualTime()->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The automatic reading against the module reading (read_receipt with the
// shipped common-layout module) of the same receipt text, run in turns: 64 KB,
// 256 KB and 1 MB of two-line items. Targets: at 1 MB the automatic reading's
// median costs at most 1.5 times the module reading's, and its cost per
// kilobyte at 1 MB is at most 1.5 times that at 64 KB (it grows linearly).

#include "automatic/automatic_reading.h"
#include "parser/module.h"
#include "reading/reading.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Goods of the common layout until the text holds `bytes` in UTF-8, with the
// discount and VAT lines that real receipts print among them.
std::wstring receipt_of(std::size_t bytes) {
    const std::wstring goods[] = {
        L"Молоко ПРОСТОКВАШИНО 2,5% 930мл\n2 x 89.99 =179.98\n",
        L"Уголь GIARDINO CLUB Premium берез.1,5кг\n1 x 129.99 =129.99\n",
        L"Арбуз ВЕС.\n7.925 x 39.99 =316.92\n",
        L"Пакет ЛЕНТА средний майка 12кг\n3 х 6.99 =20.97\nПолучена скидка 1.00\n",
    };
    std::wstring text = L"ООО \"Лента\"\nКАССОВЫЙ ЧЕК\nПРИХОД\n";
    std::size_t size = 0;
    for (std::size_t i = 0; size < bytes; ++i) {
        const std::wstring& line = goods[i % 4];
        text += line;
        // Cyrillic letters take two bytes in UTF-8; count the text as a file.
        size += line.size() * 2;
    }
    return text + L"ИТОГ =1000.00\nБЕЗНАЛИЧНЫМИ =1000.00\nСПАСИБО ЗА ПОКУПКУ\n";
}

// Median seconds of each side, by text size in KB, for the growth check.
std::map<long, double> automatic_medians;

void compare(benchmark::State& state) {
    const long kilobytes = state.range(0);
    const std::wstring text = receipt_of(static_cast<std::size_t>(kilobytes) * 1024);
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

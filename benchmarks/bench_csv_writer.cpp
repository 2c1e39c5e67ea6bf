#include "check/check.h"
#include "output/csv_writer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

Check receipt_of(int goods) {
    Check check;
    for (int i = 0; i < goods; ++i)
        check.add_goods(Goods("Goods, number " + std::to_string(i), 10.25 + i, 1.5));
    return check;
}

// Writes a whole receipt with both lines and the default columns, as the export
// dialog does into memory before the file is replaced.
void write_receipt(benchmark::State& state) {
    Check check = receipt_of(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        OutputOptions options = default_output_options(true, true);
        std::ostringstream out;
        write_check_csv(out, check, options);
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(write_receipt)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();

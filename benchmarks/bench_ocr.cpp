// Recognition through CheckImage against the tesseract command on the same
// rendered receipt, run in turns. Target: the median of parse_text costs no
// more than 1.1 times the median of the command.

#include "image/checkimage.h"

#include "support/receipt_image.h"

#include "timing.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `tesseract path - -l rus --oem 1 --psm 3` with its output thrown away.
void run_command(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string args[] = {"tesseract", path, "-", "-l", "rus", "--oem", "1", "--psm", "3"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "tesseract", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("the tesseract command failed on " + path);
}

std::string receipt_path(const QTemporaryDir& dir) {
    const std::string path = dir.path().toStdString() + "/receipt.png";
    save_png(render_receipt(long_receipt()), path);
    return path;
}

void BM_parse_text_against_command(benchmark::State& state) {
    const QTemporaryDir dir;
    const std::string path = receipt_path(dir);
    const CheckImage image(path);
    // One untimed run of each brings the language data into the page cache.
    benchmark::DoNotOptimize(image.parse_text());
    run_command(path);

    std::vector<double> library;
    std::vector<double> command;
    for (auto _ : state) {
        // Alternating which goes first keeps drift from favouring one side.
        const bool library_first = library.size() % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn == 0) == library_first) {
                benchmark::DoNotOptimize(image.parse_text());
                library.push_back(seconds_since(start));
            } else {
                run_command(path);
                command.push_back(seconds_since(start));
            }
        }
        state.SetIterationTime(library.back());
    }

    const double ratio = median(library) / median(command);
    state.counters["parse_text_median_s"] = median(library);
    state.counters["command_median_s"] = median(command);
    state.counters["ratio"] = ratio;
    std::printf("parse_text median %.3f s, tesseract command median %.3f s, ratio %.3f "
                "(target <= 1.1): %s\n",
                median(library), median(command), ratio, ratio <= 1.1 ? "met" : "NOT MET");
}
BENCHMARK(BM_parse_text_against_command)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Rendering the receipt needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

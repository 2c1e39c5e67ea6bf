// Thirty receipt photos through one sumtrail-parse call, against thirty runs
// of the tesseract command one after another, in one run. Target: the one call
// takes at most a quarter of the time, and its goods are those of thirty
// single sumtrail-parse runs.
//
//   ./build/benchmarks/bench_many_photos [PHOTOS]

#include "support/receipt_image.h"
#include "support/run_program.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A receipt in the common layout with goods that differ from photo to photo.
std::vector<std::string> receipt(int n) {
    static const char* const names[] = {
        "Молоко пастеризованное 3,2%", "Хлеб ржаной нарезка", "Сыр российский 45%",
        "Масло сливочное 82,5%",       "Яйца куриные С1",     "Чай чёрный листовой",
        "Гречка ядрица 900г",          "Яблоки зелёные вес"};
    std::vector<std::string> lines = {"ООО \"Ромашка\"", "КАССОВЫЙ ЧЕК", "ПРИХОД"};
    long long total = 0;
    for (int i = 0; i < 4; ++i) {
        const int kopecks = 4590 + 1013 * ((n * 7 + i * 3) % 17);
        const int quantity = 1 + (n + i) % 3;
        char line[64];
        std::snprintf(line, sizeof line, "%d x %d.%02d =%d.%02d", quantity, kopecks / 100,
                      kopecks % 100, quantity * kopecks / 100, quantity * kopecks % 100);
        lines.push_back(names[(n + i) % 8]);
        lines.push_back(line);
        total += static_cast<long long>(quantity) * kopecks;
    }
    char line[64];
    std::snprintf(line, sizeof line, "ИТОГ =%lld.%02lld", total / 100, total % 100);
    lines.push_back(line);
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const int photos = argc > 1 ? std::atoi(argv[1]) : 30;
    QTemporaryDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < photos; ++i) {
        paths.push_back(dir.path().toStdString() + "/photo" + std::to_string(100 + i) + ".png");
        save_png(render_receipt(receipt(i)), paths.back());
    }
    const std::string module = SUMTRAIL_SOURCE_DIR "/modules/stores/common-layout.json";
    const std::vector<std::pair<std::string, std::string>> environment = {{"LC_ALL", "C.UTF-8"}};

    std::vector<std::string> arguments = {"--image", module};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    const Clock::time_point one_start = Clock::now();
    const ProgramRun all = run_program(SUMTRAIL_PARSE_TOOL, arguments, "", environment);
    const double one_call = seconds_since(one_start);

    const Clock::time_point commands_start = Clock::now();
    for (const std::string& path : paths)
        run_program("/usr/bin/tesseract", {path, "-", "-l", "rus"}, "", environment);
    const double commands = seconds_since(commands_start);

    // The same goods as one call per photo, each record behind its photo's name.
    std::string singles;
    for (const std::string& path : paths) {
        const ProgramRun single =
            run_program(SUMTRAIL_PARSE_TOOL, {"--image", module, path}, "", environment);
        std::istringstream records(single.out);
        for (std::string record; std::getline(records, record);)
            singles += path + "," + record + "\n";
    }

    const double ratio = one_call / commands;
    std::size_t records = 0;
    for (char c : all.out)
        records += c == '\n';
    std::printf("%zu goods records of %d written; standard error of the one call:\n%s", records,
                photos * 4, all.err.c_str());
    const bool same = all.out == singles;
    std::printf("%d photos: one sumtrail-parse call %.2f s (exit %d), %d tesseract runs %.2f s\n",
                photos, one_call, all.exit_code, photos, commands);
    std::printf("ratio %.3f (target at most 0.25): %s\n", ratio, ratio <= 0.25 ? "met" : "MISSED");
    std::printf("goods identical to %d single runs: %s\n", photos, same ? "yes" : "NO");
    return ratio <= 0.25 && same ? 0 : 1;
}

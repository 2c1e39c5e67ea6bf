// Thirty receipt photos through one sumtrail-parse call, against thirty runs
// of the tesseract command one after another, in one run. Target: the one call
// takes at most a quarter of the time, and its goods are those of thirty
// single sumtrail-parse runs.
//
//   ./build/benchmarks/bench_many_photos [PHOTOS]

#include "support/receipt_image.h"
#include "support/run_program.h"

#include "timing.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

// One sumtrail-parse call on all the photos in `mode`, timed, and whether it
// gave the goods of one call per photo.
struct Call {
    double seconds = 0;
    std::size_t records = 0;
    bool same = false;
    std::string err;
};

Call one_call(const std::string& mode, const std::string& module,
              const std::vector<std::string>& paths) {
    const std::vector<std::pair<std::string, std::string>> environment = {{"LC_ALL", "C.UTF-8"}};
    std::vector<std::string> arguments = {mode, module};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    Call call;
    const Clock::time_point start = Clock::now();
    const ProgramRun all = run_program(SUMTRAIL_PARSE_TOOL, arguments, "", environment);
    call.seconds = seconds_since(start);
    call.err = all.err;
    for (char c : all.out)
        call.records += c == '\n';

    // The same goods as one call per photo, each record behind its photo's name.
    std::string singles;
    for (const std::string& path : paths) {
        const ProgramRun single =
            run_program(SUMTRAIL_PARSE_TOOL, {mode, module, path}, "", environment);
        std::istringstream records(single.out);
        for (std::string record; std::getline(records, record);)
            singles += path + "," + record + "\n";
    }
    call.same = all.out == singles;
    return call;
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

    const Clock::time_point commands_start = Clock::now();
    for (const std::string& path : paths)
        run_program("/usr/bin/tesseract", {path, "-", "-l", "rus"}, "", {{"LC_ALL", "C.UTF-8"}});
    const double commands = seconds_since(commands_start);
    std::printf("%d photos: %d tesseract runs one after another %.2f s\n", photos, photos,
                commands);

    bool met = true;
    for (const char* mode : {"--image", "--photo"}) {
        const Call call = one_call(mode, module, paths);
        const double ratio = call.seconds / commands;
        std::printf("one sumtrail-parse %s call %.2f s, ratio %.3f%s; %zu goods records of %d; "
                    "goods identical to %d single runs: %s\n",
                    mode, call.seconds, ratio,
                    ratio <= 0.25 ? " (target at most 0.25: met)"
                                  : " (target at most 0.25: MISSED)",
                    call.records, photos * 4, photos, call.same ? "yes" : "NO");
        met = met && ratio <= 0.25 && call.same;
    }
    return met ? 0 : 1;
}

// parse_timing MODULE.json RECEIPT...: how long Parser::parse takes on each
// receipt (a UTF-8 file), for parse_vs_python.py to set beside Python's `re`.
// One line per receipt: its size in bytes, the number of goods, the number of
// timed parses and the shortest time of one parse in milliseconds (other work on
// the machine only ever adds to a time). The receipt is
// read and converted to wide text once, outside the timing, and the module is
// loaded once: what is timed is what the window's Parse button runs.
#include "parser/parser.h"
#include "utils/utils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string read_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// At least ten parses and a second, after one that warms the caches.
double best_ms(Parser& parser, const std::wstring& text, std::size_t& goods, int& runs) {
    using clock = std::chrono::steady_clock;
    goods = parser.parse(text).size();
    std::vector<double> times;
    const clock::time_point start = clock::now();
    while (times.size() < 10 || clock::now() - start < std::chrono::seconds(1)) {
        const clock::time_point before = clock::now();
        goods = parser.parse(text).size();
        times.push_back(std::chrono::duration<double, std::milli>(clock::now() - before).count());
    }
    runs = static_cast<int>(times.size());
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: parse_timing MODULE.json RECEIPT...\n");
        return 2;
    }
    try {
        Parser parser;
        parser.set_module(argv[1]);
        for (int k = 2; k < argc; ++k) {
            const std::string bytes = read_bytes(argv[k]);
            const std::wstring text = from_utf8(bytes);
            std::size_t goods = 0;
            int runs = 0;
            const double ms = best_ms(parser, text, goods, runs);
            std::printf("%zu %zu %d %.6f\n", bytes.size(), goods, runs, ms);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parse_timing: %s\n", e.what());
        return 1;
    }
    return 0;
}

#include "utils/line_origins.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Comparing n by m changed lines keeps a table of n × m counts.
constexpr std::size_t most_compared = 4'000'000;

// The pairs (line of before, line of after) of a longest sequence of equal
// lines in before[b0, b1) and after[a0, a1), in order.
std::vector<std::pair<std::size_t, std::size_t>>
equal_lines(const std::vector<std::wstring>& before, std::size_t b0, std::size_t b1,
            const std::vector<std::wstring>& after, std::size_t a0, std::size_t a1) {
    const std::size_t n = b1 - b0;
    const std::size_t m = a1 - a0;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (n == 0 || m == 0)
        return pairs;
    // longest[i][j]: the longest sequence in before[b0 + i, b1) and after[a0 + j, a1).
    std::vector<std::uint32_t> longest((n + 1) * (m + 1), 0);
    const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            longest[at(i, j)] = before[b0 + i] == after[a0 + j]
                                    ? longest[at(i + 1, j + 1)] + 1
                                    : std::max(longest[at(i + 1, j)], longest[at(i, j + 1)]);
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (before[b0 + i] == after[a0 + j]) {
            pairs.emplace_back(b0 + i, a0 + j);
            ++i;
            ++j;
        } else if (longest[at(i + 1, j)] >= longest[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

} // namespace

std::vector<std::optional<std::size_t>> line_origins(const std::vector<std::wstring>& before,
                                                     const std::vector<std::wstring>& after) {
    // An edit touches one part of the text: the lines before and after it
    // are compared one to one, the part itself line by line.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;

    std::vector<std::optional<std::size_t>> origins(after.size());
    const std::size_t changed_before = before.size() - head - tail;
    const std::size_t changed_after = after.size() - head - tail;
    if (changed_before * changed_after > most_compared) {
        for (std::size_t i = 0; i < head; ++i)
            origins[i] = i;
        for (std::size_t i = 0; i < tail; ++i)
            origins[after.size() - 1 - i] = before.size() - 1 - i;
        return origins;
    }

    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (std::size_t i = 0; i < head; ++i)
        kept.emplace_back(i, i);
    const std::vector<std::pair<std::size_t, std::size_t>> middle =
        equal_lines(before, head, before.size() - tail, after, head, after.size() - tail);
    kept.insert(kept.end(), middle.begin(), middle.end());
    for (std::size_t i = tail; i-- > 0;)
        kept.emplace_back(before.size() - 1 - i, after.size() - 1 - i);

    // Each kept line, and the lines between it and the one kept before it.
    std::size_t next_before = 0;
    std::size_t next_after = 0;
    const auto fill_gap = [&](std::size_t before_end, std::size_t after_end) {
        if (before_end - next_before == after_end - next_after)
            for (std::size_t k = 0; next_after + k < after_end; ++k)
                origins[next_after + k] = next_before + k;
    };
    for (const auto& [b, a] : kept) {
        fill_gap(b, a);
        origins[a] = b;
        next_before = b + 1;
        next_after = a + 1;
    }
    fill_gap(before.size(), after.size());
    return origins;
}

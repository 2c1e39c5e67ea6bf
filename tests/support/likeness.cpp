/*
 * Keeps one row of the edit distance table and updates it in place, then divides the final
 * distance by the longer length.
 */
#include "support/likeness.h"

#include <algorithm>
#include <vector>

double likeness_of(const std::wstring& x, const std::wstring& y) {
    // Two empty texts also score 0, not 1; the division below would have a zero divisor for them.
    if (x.empty() || y.empty())
        return 0;
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t up = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            // The value just overwritten is the diagonal neighbour of the next column.
            diagonal = up;
        }
    }
    return 1.0 -
           static_cast<double>(row[y.size()]) / static_cast<double>(std::max(x.size(), y.size()));
}

#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// The lines of a text: which line a place is on, and where each line starts,
// without going through the text again for each question.
class LineIndex {
public:
    explicit LineIndex(const std::wstring& text) {
        starts.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == L'\n')
                starts.push_back(i + 1);
        end = text.size();
    }

    // The 0-based line of `position`.
    std::size_t line_of(std::size_t position) const {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), position) -
                                        starts.begin()) -
               1;
    }
    std::size_t count() const { return starts.size(); }
    std::size_t start(std::size_t line) const { return starts[line]; }
    // Where the line ends, before its line feed.
    std::size_t finish(std::size_t line) const {
        return line + 1 < starts.size() ? starts[line + 1] - 1 : end;
    }

private:
    std::vector<std::size_t> starts;
    std::size_t end = 0;
};

#pragma once

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

// The marks of a photo that are shaped like letters and digits, told apart
// from what lies around the text: a table's grain, a cloth's checks, a
// carpet's pattern, fingers, the paper's edge. What finds which way up the
// text stands, how its lines slope and bend, and where on the photo it is
// works from them.
struct TextMarks {
    // Each letter's box on `grey` as given.
    std::vector<cv::Rect> letters;
    // The letters' typical height on `grey`; 0 when none were found.
    double height = 0;

    bool empty() const { return letters.empty(); }
    cv::Point2f centre(std::size_t i) const;
};

// The letters of `grey`, whose capitals stand about `height` pixels high (an
// estimate within a factor of two will do; no value: text_height's). Found
// on a copy where the letters stand some fourteen pixels high.
TextMarks text_marks(const cv::Mat& grey, std::optional<double> height = std::nullopt);

// Letters stand closer to their neighbours in the line than to the lines
// above and below. For each letter whose nearest neighbour lies beside it
// rather than above or below, the vector to that neighbour; those that lie
// above or below are counted in `vertical`.
struct Neighbours {
    std::vector<cv::Point2f> beside;
    int vertical = 0;
};
Neighbours nearest_neighbours(const TextMarks& marks);

// The rectangle of `grey` that holds its text: the largest cluster of
// letters, with a margin of two letter heights. No value when it holds no
// text.
std::optional<cv::Rect> text_region(const TextMarks& marks, const cv::Size& size);

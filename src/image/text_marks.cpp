/*
 * Finds the letter-shaped marks of a grey image by a local threshold and connected components,
 * then works out from them which way neighbouring letters lie and which rectangle holds the text.
 * text_marks comes first: it fills the boxes and their typical height in pixels of the image as
 * given, and the other two functions take that result and use the height as their unit of length.
 * No state is kept between calls.
 */
#include "image/text_marks.h"

#include "image/photo_preparation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// The letters are looked for on a copy where they stand about this high.
constexpr double survey_height = 14;

} // namespace

cv::Point2f TextMarks::centre(std::size_t i) const {
    const cv::Rect& r = letters[i];
    return {r.x + r.width / 2.0f, r.y + r.height / 2.0f};
}

// An empty image, a text height that cannot be told and an image without letter-shaped components
// all give empty marks with height 0.
TextMarks text_marks(const cv::Mat& grey, std::optional<double> height) {
    TextMarks out;
    if (grey.empty())
        return out;
    if (!height)
        height = text_height(grey);
    if (!height)
        return out;
    // Shrinks, but never enlarges: letters 28 pixels high give 14 / 28 = 0.5, while letters 10
    // pixels high would give 1.4 and stay at 1.
    const double scale = std::min(1.0, survey_height / *height);
    cv::Mat small;
    if (scale < 1)
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        small = grey;
    const double h = *height * scale;
    cv::Mat marks;
    // The window spans three letter heights and must be odd, hence the | 1: h = 14 gives 42, then
    // 43. A pixel becomes a mark when it is at least 12 levels darker than the mean around it, so
    // uneven light matters little.
    cv::adaptiveThreshold(small, marks, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                          static_cast<int>(std::lround(3 * h)) | 1, 12);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(marks, labels, stats, centroids, 8, CV_32S);
    std::vector<int> sizes;
    for (int i = 1; i < n; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int t = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        // Letters are neither threads nor specks nor patches: a wood grain's
        // streaks, thin and long, a carpet's pile, a cloth's checks and the
        // fingers holding the paper are left out. The text may stand on end.
        const int larger = std::max(w, t), smaller = std::min(w, t);
        // With h = 14 the longer side must be 7 to 35 pixels and the shorter one at least 3.5.
        if (larger < 0.5 * h || larger > 2.5 * h || smaller < std::max(2.0, 0.25 * h))
            continue;
        const double fill = stats.at<int>(i, cv::CC_STAT_AREA) / static_cast<double>(w * t);
        if (fill < 0.1 || fill > 0.95)
            continue;
        out.letters.emplace_back(
            static_cast<int>(std::floor(x / scale)), static_cast<int>(std::floor(y / scale)),
            static_cast<int>(std::ceil(w / scale)), static_cast<int>(std::ceil(t / scale)));
        // The longer side counts, so a letter lying on its side gives the same height as an
        // upright one.
        sizes.push_back(static_cast<int>(std::lround(larger / scale)));
    }
    if (sizes.empty())
        return out;
    // Only the median is needed, so the sizes are not fully sorted; of an even count the upper
    // middle one is taken, index 2 of four.
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2),
                     sizes.end());
    out.height = sizes[sizes.size() / 2];
    return out;
}

// Sorts the centres into square cells as wide as the reach. A mark within reach of another then
// lies in the same cell or one of the eight around it, so nine cells are searched instead of all
// marks.
Neighbours nearest_neighbours(const TextMarks& marks) {
    Neighbours out;
    if (marks.empty())
        return out;
    // Within this distance; further marks are no neighbours in text.
    const float reach = static_cast<float>(3 * marks.height);
    std::map<std::pair<int, int>, std::vector<std::size_t>> cells;
    const auto cell = [&](const cv::Point2f& p) {
        return std::pair<int, int>(static_cast<int>(std::floor(p.x / reach)),
                                   static_cast<int>(std::floor(p.y / reach)));
    };
    for (std::size_t i = 0; i < marks.letters.size(); ++i)
        cells[cell(marks.centre(i))].push_back(i);
    for (std::size_t i = 0; i < marks.letters.size(); ++i) {
        const cv::Point2f at = marks.centre(i);
        const auto [cx, cy] = cell(at);
        float best = reach * reach;
        cv::Point2f nearest;
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const auto it = cells.find({cx + dx, cy + dy});
                if (it == cells.end())
                    continue;
                for (std::size_t j : it->second) {
                    const cv::Point2f d = marks.centre(j) - at;
                    const float d2 = d.dot(d);
                    // Centres half a pixel apart or less (0.5 squared is 0.25) give no usable
                    // direction.
                    if (j != i && d2 < best && d2 > 0.25f) {
                        best = d2;
                        nearest = d;
                        found = true;
                    }
                }
            }
        if (!found)
            continue;
        // (12, 4) lies beside, (6, 5) is too slanted for either group and is dropped. Vectors to
        // the left are turned round, so (-12, 4) becomes (12, -4) and two letters that name each
        // other agree.
        if (std::abs(nearest.x) > 1.5f * std::abs(nearest.y))
            out.beside.push_back(nearest.x < 0 ? -nearest : nearest);
        else if (std::abs(nearest.y) > 1.5f * std::abs(nearest.x))
            ++out.vertical;
    }
    return out;
}

std::optional<cv::Rect> text_region(const TextMarks& marks, const cv::Size& size) {
    if (marks.letters.size() < 10)
        return std::nullopt;
    // Letters on a grid of cells two letters high: a line's words, the
    // columns of its numbers and the lines of a receipt all touch their
    // neighbours once the cells are widened across.
    const double cell = 2 * marks.height;
    const cv::Size grid(static_cast<int>(std::ceil(size.width / cell)) + 1,
                        static_cast<int>(std::ceil(size.height / cell)) + 1);
    cv::Mat occupied(grid, CV_8U, cv::Scalar(0));
    cv::Mat count(grid, CV_32S, cv::Scalar(0));
    for (std::size_t i = 0; i < marks.letters.size(); ++i) {
        const cv::Point2f c = marks.centre(i);
        const cv::Point at(std::clamp(static_cast<int>(c.x / cell), 0, grid.width - 1),
                           std::clamp(static_cast<int>(c.y / cell), 0, grid.height - 1));
        occupied.at<uchar>(at) = 255;
        ++count.at<int>(at);
    }
    cv::Mat joined;
    // Widens each occupied cell by four columns to both sides and one row up and down, so cells up
    // to nine columns or three rows apart end up touching.
    cv::dilate(occupied, joined, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 3)));
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    std::vector<int> letters(static_cast<std::size_t>(n), 0);
    // Counts come from the cells before widening, so a cluster is weighed by its letters and not
    // by its area.
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            letters[static_cast<std::size_t>(labels.at<int>(y, x))] += count.at<int>(y, x);
    int largest = 0;
    for (int i = 1; i < n; ++i)
        if (largest == 0 ||
            letters[static_cast<std::size_t>(i)] > letters[static_cast<std::size_t>(largest)])
            largest = i;
    if (largest == 0 || letters[static_cast<std::size_t>(largest)] < 10)
        return std::nullopt;
    // The letters of that cluster, and a margin.
    cv::Rect box;
    bool any = false;
    for (std::size_t i = 0; i < marks.letters.size(); ++i) {
        const cv::Point2f c = marks.centre(i);
        // Must give the same cell as the first loop, or a letter would be looked up in another
        // cluster.
        const cv::Point at(std::clamp(static_cast<int>(c.x / cell), 0, grid.width - 1),
                           std::clamp(static_cast<int>(c.y / cell), 0, grid.height - 1));
        if (labels.at<int>(at) != largest)
            continue;
        box = any ? (box | marks.letters[i]) : marks.letters[i];
        any = true;
    }
    const int margin = static_cast<int>(std::lround(2 * marks.height));
    box.x -= margin;
    box.y -= margin;
    box.width += 2 * margin;
    box.height += 2 * margin;
    return box & cv::Rect(cv::Point(0, 0), size);
}

#include "image/orientation.h"

#include "image/engine.h"
#include "image/photo_preparation.h"
#include "image/text_marks.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The band of `grey` most dense with letters, some five lines of it across
// the photo (`across`) or down it, and as long as its letters reach, at a
// scale where the engine reads it well and quickly, its lighting flattened
// and faint print darkened as the variants read it.
cv::Mat text_band(const cv::Mat& grey, const TextMarks& marks, bool across) {
    if (marks.empty())
        return cv::Mat();
    // Lines stand some one and a half letter heights apart.
    const double band = 5 * 1.5 * marks.height;
    const auto down_at = [&](std::size_t i) {
        const cv::Point2f c = marks.centre(i);
        return across ? c.y : c.x;
    };
    std::vector<float> at;
    for (std::size_t i = 0; i < marks.letters.size(); ++i)
        at.push_back(down_at(i));
    std::sort(at.begin(), at.end());
    std::size_t best = 0, best_first = 0;
    for (std::size_t first = 0, last = 0; first < at.size(); ++first) {
        while (last < at.size() && at[last] - at[first] <= band)
            ++last;
        if (last - first > best) {
            best = last - first;
            best_first = first;
        }
    }
    const double start = at[best_first] - 0.75 * marks.height;
    const double end = at[best_first] + band + 0.75 * marks.height;
    // Along the lines, as far as their letters go.
    cv::Rect reach;
    bool any = false;
    for (std::size_t i = 0; i < marks.letters.size(); ++i) {
        const float d = down_at(i);
        if (d < start || d > end)
            continue;
        reach = any ? (reach | marks.letters[i]) : marks.letters[i];
        any = true;
    }
    const cv::Rect box = across
                             ? cv::Rect(cv::Point(reach.x, static_cast<int>(start)),
                                        cv::Point(reach.x + reach.width, static_cast<int>(end)))
                             : cv::Rect(cv::Point(static_cast<int>(start), reach.y),
                                        cv::Point(static_cast<int>(end), reach.y + reach.height));
    const cv::Rect inside = box & cv::Rect(cv::Point(0, 0), grey.size());
    if (inside.area() == 0)
        return cv::Mat();
    cv::Mat out = grey(inside);
    // Capitals of about 24 pixels read well; some 1200 pixels of line are
    // enough to tell by.
    const double length = across ? inside.width : inside.height;
    const double scale = std::min({1.0, 24.0 / marks.height, 1200.0 / length});
    if (scale < 1)
        cv::resize(out, out, cv::Size(), scale, scale, cv::INTER_AREA);
    return strengthened(flatten_lighting(out, marks.height * scale), marks.height * scale);
}

// How confidently the engine reads `grey`, 0 to 100.
int confidence(const cv::Mat& grey) {
    Engine engine(new tesseract::TessBaseAPI());
    if (engine->Init(nullptr, "rus", tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("The text recognition engine could not start: the Russian "
                                 "language data for tesseract is missing (Debian package "
                                 "tesseract-ocr-rus)");
    engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    if (std::min(grey.cols, grey.rows) >= 32)
        engine->SetVariable("thresholding_method", "2");
    engine->SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step));
    if (engine->Recognize(nullptr) != 0)
        return 0;
    return engine->MeanTextConf();
}

} // namespace

cv::Mat turned(const cv::Mat& image, int degrees) {
    switch (((degrees % 360) + 360) % 360) {
    case 90: {
        cv::Mat out;
        cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE);
        return out;
    }
    case 180: {
        cv::Mat out;
        cv::rotate(image, out, cv::ROTATE_180);
        return out;
    }
    case 270: {
        cv::Mat out;
        cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        return out;
    }
    default:
        return image;
    }
}

cv::Matx33d turn_transform(const cv::Size& size, int degrees) {
    const double w = size.width, h = size.height;
    switch (((degrees % 360) + 360) % 360) {
    case 90: // (x, y) to (h - 1 - y, x)
        return {0, -1, h - 1, 1, 0, 0, 0, 0, 1};
    case 180:
        return {-1, 0, w - 1, 0, -1, h - 1, 0, 0, 1};
    case 270: // (x, y) to (y, w - 1 - x)
        return {0, 1, 0, -1, 0, w - 1, 0, 0, 1};
    default:
        return cv::Matx33d::eye();
    }
}

int upright_turn(const cv::Mat& grey) {
    if (grey.empty() || std::min(grey.cols, grey.rows) < 32)
        return 0;
    const TextMarks marks = text_marks(grey);
    const Neighbours neighbours = nearest_neighbours(marks);
    const std::size_t across = neighbours.beside.size();
    const std::size_t down = static_cast<std::size_t>(neighbours.vertical);
    // Where clearly more letters have their neighbours beside them than
    // above and below, or the other way round, the lines run across or down
    // the photo; else the engine tries all four ways.
    std::vector<int> candidates;
    if (across > 3 * down)
        candidates = {0, 180};
    else if (down > 3 * across)
        candidates = {90, 270};
    else
        candidates = {0, 90, 180, 270};
    const cv::Mat lines_across = text_band(grey, marks, true);
    const cv::Mat lines_down = text_band(grey, marks, false);
    std::vector<std::future<int>> read;
    for (int candidate : candidates)
        read.push_back(std::async(std::launch::async, [&, candidate] {
            // The engines side by side, each on one thread.
            omp_set_max_active_levels(0);
            const cv::Mat& band = candidate % 180 == 0 ? lines_across : lines_down;
            return band.empty() ? 0 : confidence(turned(band, candidate));
        }));
    std::vector<int> confidences;
    for (std::future<int>& r : read)
        confidences.push_back(r.get());
    const auto best = std::max_element(confidences.begin(), confidences.end());
    const int best_turn = candidates[static_cast<std::size_t>(best - confidences.begin())];
    // The turn read with the least confidence, for comparison.
    const int worst = *std::min_element(confidences.begin(), confidences.end());
    // Text read every way with little confidence says nothing of which way
    // is up; nor does a reading barely more confident than the others.
    if (*best < 40 || *best - worst < 8)
        return candidates.size() == 2 && candidates[0] == 90 ? 90 : 0;
    return best_turn;
}

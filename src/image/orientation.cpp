#include "image/orientation.h"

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

// From the OpenMP runtime that tesseract runs on (image/receipt_photo.cpp).
extern "C" void omp_set_max_active_levels(int levels);

namespace {

struct EngineEnd {
    void operator()(tesseract::TessBaseAPI* engine) const {
        engine->End();
        delete engine;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineEnd>;

// The band of the upright `grey` most dense with letters, some eight lines
// of it, at a scale where the engine reads it well and quickly.
cv::Mat text_band(const cv::Mat& grey) {
    const TextMarks marks = text_marks(grey);
    if (marks.empty())
        return cv::Mat();
    // Lines stand some one and a half letter heights apart.
    const double band = 8 * 1.5 * marks.height;
    std::vector<float> ys;
    for (std::size_t i = 0; i < marks.letters.size(); ++i)
        ys.push_back(marks.centre(i).y);
    std::sort(ys.begin(), ys.end());
    std::size_t best = 0, best_first = 0;
    for (std::size_t first = 0, last = 0; first < ys.size(); ++first) {
        while (last < ys.size() && ys[last] - ys[first] <= band)
            ++last;
        if (last - first > best) {
            best = last - first;
            best_first = first;
        }
    }
    const double top = std::max(0.0, ys[best_first] - 0.75 * marks.height);
    const double height = std::min(grey.rows - top, band + 1.5 * marks.height);
    cv::Mat out =
        grey(cv::Rect(0, static_cast<int>(top), grey.cols, std::max(1, static_cast<int>(height))));
    // Capitals of about 24 pixels read well, and not too many of them; the
    // lighting flattened, as the variants read it.
    const double scale = std::min(1.0, 24.0 / marks.height);
    if (scale < 1)
        cv::resize(out, out, cv::Size(), scale, scale, cv::INTER_AREA);
    return flatten_lighting(out, marks.height * std::min(1.0, scale));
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
    const Neighbours neighbours = nearest_neighbours(text_marks(grey));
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
    std::vector<std::future<int>> read;
    for (int candidate : candidates)
        read.push_back(std::async(std::launch::async, [&grey, candidate] {
            // The engines side by side, each on one thread.
            omp_set_max_active_levels(0);
            const cv::Mat band = text_band(turned(grey, candidate));
            return band.empty() ? 0 : confidence(band);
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

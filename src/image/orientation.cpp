#include "image/orientation.h"

#include "image/photo_preparation.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <optional>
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

// The marks of `grey` that look like letters and digits: their centres and
// sizes, on a copy where they stand about this high.
constexpr double survey_text_height = 14;

struct Marks {
    std::vector<cv::Point2f> centres;
    double height = 0; // the letters' typical height on the copy
    double scale = 1;  // of the copy
};

Marks letters(const cv::Mat& grey) {
    Marks out;
    // The text's height, or its letters' width when the text stands on end:
    // either is near enough to choose a scale by.
    const std::optional<double> height = text_height(grey);
    if (!height)
        return out;
    out.scale = std::min(1.0, survey_text_height / *height);
    cv::Mat small;
    if (out.scale < 1)
        cv::resize(grey, small, cv::Size(), out.scale, out.scale, cv::INTER_AREA);
    else
        small = grey;
    const double h = *height * out.scale;
    cv::Mat marks;
    cv::adaptiveThreshold(small, marks, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                          static_cast<int>(std::lround(3 * h)) | 1, 12);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(marks, labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int t = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        // Letters are neither threads nor specks: a wood grain's streaks,
        // thin and long, are left out.
        if (std::max(w, t) > 2.5 * h || std::min(w, t) < std::max(2.0, 0.3 * h))
            continue;
        out.centres.emplace_back(static_cast<float>(centroids.at<double>(i, 0)),
                                 static_cast<float>(centroids.at<double>(i, 1)));
    }
    out.height = h;
    return out;
}

// Letters stand closer to their neighbours in the line than to the lines
// above and below: how many of them have their nearest neighbour across
// (the first) and how many up or down.
std::pair<int, int> neighbours(const Marks& marks) {
    const std::vector<cv::Point2f>& c = marks.centres;
    // Within this distance; further marks are no neighbours in text.
    const float reach = static_cast<float>(3 * marks.height);
    std::map<std::pair<int, int>, std::vector<std::size_t>> cells;
    const auto cell = [&](const cv::Point2f& p) {
        return std::pair<int, int>(static_cast<int>(std::floor(p.x / reach)),
                                   static_cast<int>(std::floor(p.y / reach)));
    };
    for (std::size_t i = 0; i < c.size(); ++i)
        cells[cell(c[i])].push_back(i);
    int across = 0, down = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto [cx, cy] = cell(c[i]);
        float best = reach * reach;
        cv::Point2f nearest;
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const auto it = cells.find({cx + dx, cy + dy});
                if (it == cells.end())
                    continue;
                for (std::size_t j : it->second) {
                    if (j == i)
                        continue;
                    const cv::Point2f d = c[j] - c[i];
                    const float d2 = d.dot(d);
                    if (d2 < best && d2 > 0.25f) {
                        best = d2;
                        nearest = d;
                        found = true;
                    }
                }
            }
        if (!found)
            continue;
        if (std::abs(nearest.x) > 1.5f * std::abs(nearest.y))
            ++across;
        else if (std::abs(nearest.y) > 1.5f * std::abs(nearest.x))
            ++down;
    }
    return {across, down};
}

// The band of the upright `grey` most dense with letters, some eight lines
// of it, at a scale where the engine reads it well and quickly.
cv::Mat text_band(const cv::Mat& grey) {
    const Marks marks = letters(grey);
    if (marks.centres.empty())
        return cv::Mat();
    // Lines stand some one and a half letter heights apart.
    const double band = 8 * 1.5 * marks.height;
    std::vector<float> ys;
    for (const cv::Point2f& p : marks.centres)
        ys.push_back(p.y);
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
    const double top = std::max(0.0, (ys[best_first] - 0.75 * marks.height) / marks.scale);
    const double height = std::min(grey.rows - top, (band + 1.5 * marks.height) / marks.scale);
    cv::Mat out =
        grey(cv::Rect(0, static_cast<int>(top), grey.cols, std::max(1, static_cast<int>(height))));
    // Capitals of about 24 pixels read well, and not too many of them; the
    // lighting flattened, as the variants read it.
    const double scale = std::min(1.0, 24.0 / (marks.height / marks.scale));
    if (scale < 1)
        cv::resize(out, out, cv::Size(), scale, scale, cv::INTER_AREA);
    return flatten_lighting(out, marks.height / marks.scale * std::min(1.0, scale));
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
    const auto [across, down] = neighbours(letters(grey));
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

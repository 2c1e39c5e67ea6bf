#include "image/photo_preparation.h"

#include "image/dewarp.h"
#include "image/image_size.h"
#include "image/orientation.h"
#include "image/photo_file.h"
#include "image/text_marks.h"
#include "utils/tasks.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Paper, skew and lighting are found on a copy of about this many pixels
// along its longer side: enough for the edges and text lines, and quick.
constexpr double survey_side = 900;

double survey_scale(const cv::Mat& image) {
    return std::min(1.0, survey_side / std::max(image.cols, image.rows));
}

cv::Mat shrunk(const cv::Mat& image, double scale) {
    if (scale >= 1.0)
        return image;
    // Never down to nothing: a one-pixel image stays one pixel.
    const cv::Size size(std::max(1, static_cast<int>(std::lround(image.cols * scale))),
                        std::max(1, static_cast<int>(std::lround(image.rows * scale))));
    cv::Mat out;
    cv::resize(image, out, size, 0, 0, cv::INTER_AREA);
    return out;
}

cv::Mat dark_marks(const cv::Mat& grey, int block) {
    cv::Mat marks;
    cv::adaptiveThreshold(grey, marks, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                          block | 1, 12);
    return marks;
}

std::array<cv::Point2f, 4> clockwise(const std::vector<cv::Point>& quad) {
    std::array<cv::Point2f, 4> out;
    const auto by = [&](auto key) {
        return *std::min_element(
            quad.begin(), quad.end(),
            [&](const cv::Point& a, const cv::Point& b) { return key(a) < key(b); });
    };
    out[0] = by([](const cv::Point& p) { return p.x + p.y; });
    out[1] = by([](const cv::Point& p) { return p.y - p.x; });
    out[2] = by([](const cv::Point& p) { return -(p.x + p.y); });
    out[3] = by([](const cv::Point& p) { return p.x - p.y; });
    return out;
}

} // namespace

cv::Mat load_photo(const std::string& path) {
    return decode_photo(read_photo_file(path), path, cv::IMREAD_COLOR);
}

namespace {

// The outline of the largest region of `bright` when it is a sheet of paper
// lying whole in the frame and standing out from what is around it in `grey`.
std::optional<std::array<cv::Point2f, 4>> paper_outline(const cv::Mat& bright, const cv::Mat& grey,
                                                        const TextMarks& text) {
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return std::nullopt;
    const auto largest =
        std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
            return cv::contourArea(a) < cv::contourArea(b);
        });
    const double frame_area = static_cast<double>(grey.cols) * grey.rows;
    const double area = cv::contourArea(*largest);
    // A region that fills the frame is no paper on a table but the frame
    // itself; a small one is a reflection or a label.
    if (area < 0.1 * frame_area || area > 0.95 * frame_area)
        return std::nullopt;

    // Paper that runs off the frame shows no four corners to straighten by.
    const int margin = std::max(2, std::min(grey.cols, grey.rows) / 100);
    const auto at_border = std::count_if(largest->begin(), largest->end(), [&](const cv::Point& p) {
        return p.x < margin || p.y < margin || p.x >= grey.cols - margin ||
               p.y >= grey.rows - margin;
    });
    if (at_border > 0)
        return std::nullopt;

    std::vector<cv::Point> hull;
    cv::convexHull(*largest, hull);
    std::vector<cv::Point> quad;
    const double perimeter = cv::arcLength(hull, true);
    for (double epsilon = 0.01; epsilon <= 0.1 && quad.size() != 4; epsilon += 0.005)
        cv::approxPolyDP(hull, quad, epsilon * perimeter, true);
    if (quad.size() != 4 || !cv::isContourConvex(quad) ||
        cv::contourArea(quad) < 0.9 * cv::contourArea(hull))
        return std::nullopt;
    // A sheet seen at an angle keeps corners near right angles; anything else
    // is a shadow's or a reflection's outline.
    const std::array<cv::Point2f, 4> ordered = clockwise(quad);
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = ordered[(i + 3) % 4] - ordered[i];
        const cv::Point2f b = ordered[(i + 1) % 4] - ordered[i];
        if (std::hypot(b.x, b.y) < 10)
            return std::nullopt;
        const double cosine = a.dot(b) / (std::hypot(a.x, a.y) * std::hypot(b.x, b.y) + 1e-9);
        if (std::abs(cosine) > 0.35)
            return std::nullopt;
    }

    // The paper must stand out from what lies around it; a little will do
    // for an outline around the text, that no shadow or reflection makes.
    cv::Mat inside(grey.size(), CV_8U, cv::Scalar(0));
    cv::fillConvexPoly(inside, quad, cv::Scalar(255));
    const double in_mean = cv::mean(grey, inside)[0];
    const double out_mean = cv::mean(grey, ~inside)[0];
    std::size_t held = 0;
    for (std::size_t i = 0; i < text.letters.size(); ++i)
        held += inside.at<uchar>(cv::Point(text.centre(i))) != 0;
    const bool around_text = text.letters.size() >= 20 && held >= 0.9 * text.letters.size();
    if (in_mean - out_mean < (around_text ? 12 : 25))
        return std::nullopt;

    return ordered;
}

} // namespace

std::optional<std::array<cv::Point2f, 4>> find_paper(const cv::Mat& bgr) {
    if (bgr.empty())
        return std::nullopt;
    const double scale = survey_scale(bgr);
    const cv::Mat small = shrunk(bgr, scale);
    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(5, 5), 0);
    // The letters, found on the whole photo (on the small copy they may be
    // too small to tell), placed on the copy.
    cv::Mat whole_grey;
    cv::cvtColor(bgr, whole_grey, cv::COLOR_BGR2GRAY);
    TextMarks letters = text_marks(whole_grey);
    for (cv::Rect& r : letters.letters)
        r = cv::Rect(cv::Point(static_cast<int>(r.x * scale), static_cast<int>(r.y * scale)),
                     cv::Size(std::max(1, static_cast<int>(r.width * scale)),
                              std::max(1, static_cast<int>(r.height * scale))));
    letters.height *= scale;

    // Otsu's threshold parts paper from a dark table. A bright or patterned
    // table needs a higher one, above the table's own brightest streaks.
    cv::Mat otsu;
    const double lowest = cv::threshold(grey, otsu, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    double brightest = 0;
    cv::minMaxLoc(grey, nullptr, &brightest);
    const int side = std::max(small.cols, small.rows);
    // Streaks thinner than this go before the text is closed over.
    const cv::Mat streak = cv::getStructuringElement(
        cv::MORPH_RECT, cv::Size(std::max(3, side / 150) | 1, std::max(3, side / 150) | 1));
    const int k = std::max(3, side / 40) | 1;
    const cv::Mat text_kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
    // The paper's corners in the photo, where `region` outlines it.
    const auto paper_in = [&](cv::Mat region) {
        cv::morphologyEx(region, region, cv::MORPH_OPEN, streak);
        // Close over the text so that the paper is one region.
        cv::morphologyEx(region, region, cv::MORPH_CLOSE, text_kernel);
        cv::morphologyEx(region, region, cv::MORPH_OPEN, text_kernel);
        std::optional<std::array<cv::Point2f, 4>> corners = paper_outline(region, grey, letters);
        // A cloth's white checks or a carpet's pale pattern as bright as
        // the paper join it at its edges; opened by more than their size,
        // they go and the paper, larger, stays.
        for (const int parts : {16, 10, 7}) {
            if (corners)
                break;
            const int k = (side / parts) | 1;
            cv::Mat opened;
            cv::morphologyEx(region, opened, cv::MORPH_OPEN,
                             cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
            corners = paper_outline(opened, grey, letters);
        }
        if (corners) {
            for (cv::Point2f& p : *corners)
                p *= static_cast<float>(1.0 / scale);
        }
        return corners;
    };
    for (const double share : {0.0, 0.35, 0.7}) {
        cv::Mat bright;
        cv::threshold(grey, bright, lowest + share * (brightest - lowest), 255, cv::THRESH_BINARY);
        if (std::optional<std::array<cv::Point2f, 4>> corners = paper_in(bright))
            return corners;
    }
    // Under a deep shadow, or on a table as bright as the paper, no
    // brightness parts them; the paper is still greyer than any wood or
    // cloth, so its colour does: the least saturated region.
    cv::Mat hsv;
    cv::cvtColor(small, hsv, cv::COLOR_BGR2HSV);
    cv::Mat saturation;
    cv::extractChannel(hsv, saturation, 1);
    cv::GaussianBlur(saturation, saturation, cv::Size(5, 5), 0);
    cv::Mat neutral;
    cv::threshold(saturation, neutral, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    if (std::optional<std::array<cv::Point2f, 4>> corners = paper_in(neutral))
        return corners;
    // Light falling across a table little darker than the paper leaves no
    // grey between them; the paper's edge is still a step of a few grey
    // levels all round it, a closed line around the text.
    cv::Mat edges;
    cv::Canny(grey, edges, 8, 24);
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(edges, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat enclosed(grey.size(), CV_8U, cv::Scalar(0));
    cv::drawContours(enclosed, outlines, -1, cv::Scalar(255), cv::FILLED);
    if (std::optional<std::array<cv::Point2f, 4>> corners = paper_in(enclosed))
        return corners;
    // A table a few grey levels darker than the paper: the paper's own grey,
    // between the letters of its text, parts them, the region that holds the
    // text taken whatever lies beside it.
    const std::optional<cv::Rect> text = text_region(letters, grey.size());
    if (!text)
        return std::nullopt;
    cv::Mat inside = grey(*text).clone().reshape(1, 1);
    cv::sort(inside, inside, cv::SORT_ASCENDING);
    // Most of the text's region is paper.
    const double paper_grey = inside.at<uchar>(0, inside.cols * 2 / 3);
    const cv::Point centre(text->x + text->width / 2, text->y + text->height / 2);
    for (const double below : {8.0, 14.0, 22.0}) {
        cv::Mat bright;
        cv::threshold(grey, bright, paper_grey - below, 255, cv::THRESH_BINARY);
        // Close over the text first, so that the paper is one region, and
        // keep the region around the text's middle.
        cv::morphologyEx(bright, bright, cv::MORPH_CLOSE, text_kernel);
        cv::Mat labels;
        cv::connectedComponents(bright, labels, 8, CV_32S);
        const int label = labels.at<int>(centre);
        if (label == 0)
            continue;
        cv::Mat region = labels == label;
        if (std::optional<std::array<cv::Point2f, 4>> corners = paper_in(region))
            return corners;
    }
    return std::nullopt;
}

cv::Mat straighten(const cv::Mat& image, const std::array<cv::Point2f, 4>& corners,
                   cv::Matx33d* warp_out) {
    const auto distance = [](cv::Point2f a, cv::Point2f b) {
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    // A little inside the edges, so that no strip of table is left at them.
    std::array<cv::Point2f, 4> inner = corners;
    const cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    for (cv::Point2f& p : inner)
        p = centre + (p - centre) * 0.985f;
    const float width = std::max(distance(inner[0], inner[1]), distance(inner[3], inner[2]));
    const float height = std::max(distance(inner[0], inner[3]), distance(inner[1], inner[2]));
    const std::array<cv::Point2f, 4> target = {cv::Point2f(0, 0), cv::Point2f(width, 0),
                                               cv::Point2f(width, height), cv::Point2f(0, height)};
    const cv::Mat warp = cv::getPerspectiveTransform(inner.data(), target.data());
    if (warp_out != nullptr)
        *warp_out = cv::Matx33d(warp);
    cv::Mat out;
    cv::warpPerspective(
        image, out, warp,
        cv::Size(std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height))),
        cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    return out;
}

double skew_angle(const cv::Mat& grey) {
    if (grey.empty())
        return 0;
    const double scale = survey_scale(grey);
    const cv::Mat small = shrunk(grey, scale);
    cv::Mat marks = dark_marks(small, 15);
    // The rows follow the letters only: a table's grain or a cloth's checks,
    // straight and long, would have them follow their own lines.
    const TextMarks text = text_marks(grey);
    if (text.letters.size() >= 20) {
        cv::Mat letters(marks.size(), CV_8U, cv::Scalar(0));
        const cv::Rect whole(cv::Point(0, 0), marks.size());
        for (const cv::Rect& r : text.letters) {
            const cv::Rect at =
                cv::Rect(cv::Point(static_cast<int>(r.x * scale), static_cast<int>(r.y * scale)),
                         cv::Point(static_cast<int>(std::ceil((r.x + r.width) * scale)),
                                   static_cast<int>(std::ceil((r.y + r.height) * scale)))) &
                whole;
            marks(at).copyTo(letters(at));
        }
        marks = letters;
    }
    const cv::Point2f centre(small.cols / 2.0f, small.rows / 2.0f);
    // Text lines level with the rows make the row sums jump between line and gap.
    const auto sharpness = [&](double degrees) {
        cv::Mat turned;
        cv::warpAffine(marks, turned, cv::getRotationMatrix2D(centre, degrees, 1.0), marks.size(),
                       cv::INTER_NEAREST);
        cv::Mat rows;
        cv::reduce(turned, rows, 1, cv::REDUCE_SUM, CV_64F);
        double score = 0;
        for (int y = 1; y < rows.rows; ++y) {
            const double d = rows.at<double>(y) - rows.at<double>(y - 1);
            score += d * d;
        }
        return score;
    };
    double best = 0, best_score = sharpness(0);
    for (double a = -10; a <= 10; a += 0.5) {
        const double s = sharpness(a);
        if (s > best_score)
            best = a, best_score = s;
    }
    const double coarse = best;
    for (double a = coarse - 0.4; a <= coarse + 0.4; a += 0.1) {
        const double s = sharpness(a);
        if (s > best_score)
            best = a, best_score = s;
    }
    return -best;
}

cv::Mat rotated(const cv::Mat& grey, double degrees, cv::Matx33d* turn_out) {
    if (turn_out != nullptr)
        *turn_out = cv::Matx33d::eye();
    if (std::abs(degrees) < 0.05)
        return grey;
    const cv::Point2f centre(grey.cols / 2.0f, grey.rows / 2.0f);
    cv::Mat turn = cv::getRotationMatrix2D(centre, -degrees, 1.0);
    // The whole image stays in view.
    const cv::Rect2f box =
        cv::RotatedRect(centre, grey.size(), static_cast<float>(-degrees)).boundingRect2f();
    turn.at<double>(0, 2) += box.width / 2.0 - centre.x;
    turn.at<double>(1, 2) += box.height / 2.0 - centre.y;
    if (turn_out != nullptr)
        *turn_out = cv::Matx33d(turn.at<double>(0, 0), turn.at<double>(0, 1), turn.at<double>(0, 2),
                                turn.at<double>(1, 0), turn.at<double>(1, 1), turn.at<double>(1, 2),
                                0, 0, 1);
    cv::Mat out;
    cv::warpAffine(grey, out, turn,
                   cv::Size(static_cast<int>(box.width), static_cast<int>(box.height)),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    return out;
}

std::optional<double> text_height(const cv::Mat& grey) {
    if (grey.empty())
        return std::nullopt;
    // Letters stay above a few pixels on a copy of up to four megapixels.
    const double scale =
        std::min(1.0, std::sqrt(4e6 / (static_cast<double>(grey.cols) * grey.rows)));
    const cv::Mat small = shrunk(grey, scale);
    const cv::Mat marks = dark_marks(small, std::max(15, std::min(small.cols, small.rows) / 20));
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(marks, labels, stats, centroids, 8, CV_32S);
    std::vector<int> heights;
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (h < 5 || h > 400 || w < 2 || w > 2 * h)
            continue;
        const double fill = static_cast<double>(area) / (static_cast<double>(w) * h);
        if (fill < 0.1 || fill > 0.9)
            continue;
        heights.push_back(h);
    }
    if (heights.size() < 20)
        return std::nullopt;
    // Capitals and digits stand above the lower-case letters.
    const auto at = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() * 7 / 10);
    std::nth_element(heights.begin(), at, heights.end());
    return *at / scale;
}

cv::Mat flatten_lighting(const cv::Mat& grey, double text_height) {
    if (grey.empty())
        return grey;
    // The background varies slowly: it is found on a copy where a letter is
    // some eight pixels high.
    const double scale = std::min(1.0, 8.0 / std::max(text_height, 1.0));
    const cv::Mat small = shrunk(grey, scale);
    const int k = std::max(3, static_cast<int>(std::lround(2.5 * text_height * scale))) | 1;
    cv::Mat background;
    cv::morphologyEx(small, background, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    cv::GaussianBlur(background, background, cv::Size(k, k), 0);
    if (background.size() != grey.size())
        cv::resize(background, background, grey.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat out;
    cv::divide(grey, cv::max(background, 1), out, 255.0);
    return out;
}

namespace {

// The grey of the print's strokes on `flat` (lighting flattened): of the
// pixels of its marks shaped like letters and digits, `height` pixels high,
// the darkest fifth, which the strokes' blurred edges leave out; streaks of a
// table's grain or a cloth's weave, thin or large, are no letters. No value
// when there are too few such marks to tell by.
std::optional<int> ink_level(const cv::Mat& flat, double height) {
    cv::Mat marks;
    cv::adaptiveThreshold(flat, marks, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                          static_cast<int>(std::lround(3 * height)) | 1, 10);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(marks, labels, stats, centroids, 8, CV_32S);
    std::vector<bool> letter(static_cast<std::size_t>(n), false);
    int letters = 0;
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (h < 0.5 * height || h > 1.6 * height || w > 2 * height || w < 0.15 * height)
            continue;
        letter[static_cast<std::size_t>(i)] = true;
        ++letters;
    }
    if (letters < 20)
        return std::nullopt;
    int histogram[256] = {};
    long count = 0;
    for (int y = 0; y < flat.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        const uchar* grey = flat.ptr<uchar>(y);
        for (int x = 0; x < flat.cols; ++x) {
            if (label[x] > 0 && letter[static_cast<std::size_t>(label[x])]) {
                ++histogram[grey[x]];
                ++count;
            }
        }
    }
    long seen = 0;
    int level = 0;
    while (level < 255 && (seen += histogram[level]) < count / 5)
        ++level;
    return level;
}

} // namespace

// Faint print darkened: where the print's strokes are paler than faint_ink,
// the greys are stretched until the strokes stand at strong_ink, the white
// paper staying white. Smoothed first a little, so that the stretch darkens
// the strokes rather than the photo's grain, and a thermal head's dots join.
cv::Mat strengthened(const cv::Mat& flat, double height) {
    if (flat.empty())
        return flat;
    const std::optional<int> ink = ink_level(flat, height);
    if (!ink || *ink <= faint_ink)
        return flat;
    const double gain = std::min(max_ink_gain, (255.0 - strong_ink) / (255.0 - *ink));
    cv::Mat smooth;
    cv::GaussianBlur(flat, smooth, cv::Size(), std::max(0.5, height / 40));
    cv::Mat out;
    smooth.convertTo(out, CV_8U, gain, 255 * (1 - gain));
    return out;
}

namespace {

cv::Mat grey_of(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// `scale`, or less where the image would have more pixels than the engines
// take.
double within_pixel_limit(const cv::Mat& image, double scale) {
    const double pixels = static_cast<double>(image.total()) * scale * scale;
    return pixels > max_recognised_pixels ? scale * std::sqrt(max_recognised_pixels / pixels)
                                          : scale;
}

// `grey` scaled by `scale`, the map following: smoothly down, and up by
// cubic interpolation, which keeps strokes whole.
cv::Mat scaled(const cv::Mat& grey, double scale, ImageMap& map) {
    if (std::abs(scale - 1) < 1e-3)
        return grey;
    cv::Mat out;
    if (scale < 1) {
        out = shrunk(grey, scale);
    } else {
        cv::resize(grey, out, cv::Size(), scale, scale, cv::INTER_CUBIC);
    }
    map.then_scaled(static_cast<double>(out.cols) / grey.cols,
                    static_cast<double>(out.rows) / grey.rows);
    return out;
}

// How much an image whose capitals stand `height` pixels high is scaled for
// the engine.
double text_scale(std::optional<double> height) {
    if (!height)
        return 1;
    if (*height > max_text_height)
        return max_text_height / *height;
    if (*height < enlarged_below)
        return std::min(max_enlargement, enlarged_text_height / *height);
    return 1;
}

// `grey` deskewed, its rows unbent where they bend, its lighting flattened
// and faint print strengthened.
cv::Mat prepared(const cv::Mat& grey, double height, ImageMap& map) {
    cv::Matx33d turn;
    const cv::Mat straight = rotated(grey, skew_angle(grey), &turn);
    map.then(turn);
    return strengthened(flatten_lighting(unbent(straight, height, map), height), height);
}

} // namespace

namespace {

// The photo prepared as though turned clockwise by `turn`: the plain frame,
// the whole frame and the paper (when `flat_paper`, straightened from the
// grey frame by `warp`, is not empty).
PreparedPhoto prepared_turned(const cv::Mat& grey, const cv::Mat& flat_paper,
                              const cv::Matx33d& warp, int turn) {
    PreparedPhoto out;
    out.size = grey.size();
    out.turn = turn;
    const cv::Mat upright = turned(grey, turn);
    const cv::Mat paper = turned(flat_paper, turn);
    out.text_height = text_height(paper.empty() ? upright : paper);

    const double scale = text_scale(out.text_height);
    // The paper, when found, keeps the text's scale; a frame of table around
    // small paper is what the pixel limit cuts down.
    const double paper_scale = within_pixel_limit(paper, scale);
    out.scale = within_pixel_limit(upright, scale);
    // Without a text height the kernel is sized for the smallest text the
    // engine reads.
    const auto height = [&](double s) {
        return out.text_height ? *out.text_height * s : min_text_height;
    };
    // The whole frame and the paper are prepared side by side: the readings
    // wait for both.
    TaskGroup frame;
    frame.start([&] {
        out.frame_flat_map.then(turn_transform(grey.size(), turn));
        // Of the whole frame, the part that holds the text: a carpet's or a
        // cloth's pattern around it, or the hand that holds it, gives the
        // engine marks to read as letters.
        cv::Mat text = upright;
        if (const std::optional<cv::Rect> region =
                text_region(text_marks(upright, out.text_height), upright.size())) {
            text = upright(*region);
            out.frame_flat_map.then(cv::Matx33d(1, 0, -region->x, 0, 1, -region->y, 0, 0, 1));
        }
        const double text_scale_within = within_pixel_limit(text, scale);
        out.frame_flat = prepared(scaled(text, text_scale_within, out.frame_flat_map),
                                  height(text_scale_within), out.frame_flat_map);
    });
    if (!paper.empty()) {
        out.paper_flat_map.then(warp);
        out.paper_flat_map.then(turn_transform(flat_paper.size(), turn));
        out.paper_flat = prepared(scaled(paper, paper_scale, out.paper_flat_map),
                                  height(paper_scale), out.paper_flat_map);
    }
    frame.join();
    return out;
}

} // namespace

PlainFrame plain_frame(const cv::Mat& bgr) {
    PlainFrame out;
    if (bgr.empty())
        return out;
    const cv::Mat grey = grey_of(bgr);
    const double scale = std::min(1.0, text_scale(text_height(grey)));
    out.grey = scaled(grey, within_pixel_limit(grey, scale), out.map);
    return out;
}

PhotoPaper paper_of(const cv::Mat& bgr) {
    PhotoPaper out;
    if (bgr.empty())
        return out;
    out.grey = grey_of(bgr);
    // Found whichever way up it lies; straightened from the grey frame, a
    // third of the pixels to warp.
    if (const std::optional<std::array<cv::Point2f, 4>> corners = find_paper(bgr))
        out.paper = straighten(out.grey, *corners, &out.warp);
    return out;
}

PreparedPhoto prepare_photo(const PhotoPaper& paper, const PlainFrame& plain, int turn) {
    if (paper.grey.empty())
        return PreparedPhoto();
    PreparedPhoto out = prepared_turned(paper.grey, paper.paper, paper.warp, turn);
    out.frame = plain.grey;
    out.frame_map = plain.map;
    return out;
}

PreparedPhoto prepare_photo(const cv::Mat& bgr) {
    const PhotoPaper paper = paper_of(bgr);
    return prepare_photo(paper, plain_frame(bgr), upright_turn(paper.text()));
}

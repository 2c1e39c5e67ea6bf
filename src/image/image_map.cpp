/*
 * Keeps the steps by which one image was made from another and runs them backwards, to place
 * points and rectangles of the last image on the first. Steps are appended in the order the images
 * were made, and the walk back starts at the newest, since each step yields coordinates of the
 * image that the step before it produced.
 */
#include "image/image_map.h"

#include <algorithm>
#include <cmath>

namespace {

// The value of the CV_32F map `m` at (x, y), bilinear, taken at the nearest
// edge outside it.
double sampled(const cv::Mat& m, double x, double y) {
    x = std::clamp(x, 0.0, static_cast<double>(m.cols - 1));
    y = std::clamp(y, 0.0, static_cast<double>(m.rows - 1));
    // The clamp leaves x and y non-negative, so the cast rounds down; in the last column or row x1
    // or y1 falls back on x0 or y0, which keeps the reads inside the map.
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, m.cols - 1), y1 = std::min(y0 + 1, m.rows - 1);
    const double fx = x - x0, fy = y - y0;
    const double top = m.at<float>(y0, x0) * (1 - fx) + m.at<float>(y0, x1) * fx;
    const double bottom = m.at<float>(y1, x0) * (1 - fx) + m.at<float>(y1, x1) * fx;
    return top * (1 - fy) + bottom * fy;
}

} // namespace

void ImageMap::then(const cv::Matx33d& forward) {
    Step s;
    s.inverse = forward.inv();
    steps.push_back(s);
}

void ImageMap::then_scaled(double sx, double sy) {
    then(cv::Matx33d(sx, 0, 0, 0, sy, 0, 0, 0, 1));
}

void ImageMap::then_remapped(const cv::Mat& from_x, const cv::Mat& from_y, double step) {
    Step s;
    // Copying a cv::Mat shares its pixels, so without the clones a caller that reuses its maps
    // would change this step.
    s.from_x = from_x.clone();
    s.from_y = from_y.clone();
    s.step = step;
    steps.push_back(s);
}

cv::Point2d ImageMap::back(cv::Point2d p) const {
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        if (!s->from_x.empty()) {
            // With a step of 4, p.x = 10 reads the map at 2.5, halfway between columns 2 and 3.
            // The values found are already points of the current image and are not scaled again.
            const double x = p.x / s->step, y = p.y / s->step;
            p = {sampled(s->from_x, x, y), sampled(s->from_y, x, y)};
            continue;
        }
        const cv::Vec3d q = s->inverse * cv::Vec3d(p.x, p.y, 1);
        // A point sent to infinity has a third coordinate near zero; it stays undivided, so that
        // no infinity or NaN reaches the casts to int in the rectangle's overload.
        p = std::abs(q[2]) > 1e-12 ? cv::Point2d(q[0] / q[2], q[1] / q[2])
                                   : cv::Point2d(q[0], q[1]);
    }
    return p;
}

cv::Rect ImageMap::back(const cv::Rect& rect, const cv::Size& bounds) const {
    // The rectangle's edges, not only its corners: a remapping bends them.
    constexpr int steps_along = 8;
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (int i = 0; i <= steps_along; ++i) {
        const double t = static_cast<double>(i) / steps_along;
        const double x = rect.x + t * rect.width, y = rect.y + t * rect.height;
        for (const cv::Point2d& p : {cv::Point2d(x, rect.y), cv::Point2d(x, rect.y + rect.height),
                                     cv::Point2d(rect.x, y), cv::Point2d(rect.x + rect.width, y)}) {
            const cv::Point2d q = back(p);
            left = std::min(left, q.x);
            right = std::max(right, q.x);
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
    }
    // Rounds outwards: edges at 3.2 and 7.1 become 3 and 8, a width of 5.
    const cv::Rect out(
        cv::Point(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top))),
        cv::Point(static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))));
    // A rectangle wholly outside the bounds comes out empty.
    return out & cv::Rect(cv::Point(0, 0), bounds);
}

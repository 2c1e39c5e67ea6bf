#pragma once

#include <opencv2/core.hpp>

#include <vector>

// How the pixels of an image made from a photo (turned upright, cut out and
// straightened, scaled, deskewed, its rows unbent) stand to the photo's own:
// the steps that made it, each of which takes a point back to the image it
// was made from. Places the engine reports on the image it read are so
// placed on the photo as the user sees it.
class ImageMap {
public:
    // The next image was made from the current one by the projective
    // transform `forward` (3×3, taking the current image's points to the next
    // one's): a warp, a turn, a scaling.
    void then(const cv::Matx33d& forward);
    void then_scaled(double sx, double sy);
    // The next image was made by remapping: its pixel (x, y) came from the
    // current image's point (`from_x`, `from_y`) at (x / step, y / step), the
    // maps given `step` times coarser than the image, CV_32F.
    void then_remapped(const cv::Mat& from_x, const cv::Mat& from_y, double step);

    // Where the point `p` of the last image lies on the first.
    cv::Point2d back(cv::Point2d p) const;
    // The smallest rectangle of the first image's pixels that holds what the
    // last image shows in `rect`, cut to `bounds`.
    cv::Rect back(const cv::Rect& rect, const cv::Size& bounds) const;

private:
    struct Step {
        cv::Matx33d inverse = cv::Matx33d::eye(); // next image to current
        cv::Mat from_x, from_y;                   // or a remapping, when not empty
        double step = 1;
    };
    std::vector<Step> steps;
};

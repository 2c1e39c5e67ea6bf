#pragma once

#include "image/image_map.h"

#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <string>

// The steps that turn a phone photo of a receipt into the grey image the
// engine reads best. Each takes and gives OpenCV images that it does not
// keep.

// Loads the image file at `path` as 8-bit BGR pixels, read and decoded as
// image/photo_file.h reads every photo; throws what that throws.
cv::Mat load_photo(const std::string& path);

// The corners of the receipt paper in `bgr`: the largest bright
// quadrilateral, clockwise from the top left. No value when there is none that
// stands out from its surroundings, as on a bright table or a scan.
std::optional<std::array<cv::Point2f, 4>> find_paper(const cv::Mat& bgr);

// The paper cut out of `image` (grey or colour) along `corners` and seen from
// straight above; `warp`, when given, gets the transform from `image` to it.
cv::Mat straighten(const cv::Mat& image, const std::array<cv::Point2f, 4>& corners,
                   cv::Matx33d* warp = nullptr);

// The angle in degrees by which the text lines of `grey` slope down to the
// right, within ±10°.
double skew_angle(const cv::Mat& grey);

// `grey` turned by `degrees` about its centre, the corners that come in
// filled with white; `turn`, when given, gets the transform from `grey` to it.
cv::Mat rotated(const cv::Mat& grey, double degrees, cv::Matx33d* turn = nullptr);

// The typical height in pixels of a capital letter or digit in `grey`; no
// value when it holds no text-like marks.
std::optional<double> text_height(const cv::Mat& grey);

// `grey` with its background lifted to white: each pixel divided by a
// blurred morphological closing of the image, whose kernel of 2.5 text
// heights closes over the letters but not over shadows and folds.
cv::Mat flatten_lighting(const cv::Mat& grey, double text_height);

// `flat` (its lighting flattened, capitals `height` pixels high) with faint
// print darkened: where the print's strokes are paler than faint_ink, the
// greys are stretched until they stand at strong_ink, the white paper
// staying white.
cv::Mat strengthened(const cv::Mat& flat, double height);

// Below this capital height the engine misreads digits: the photo is too
// coarse.
constexpr double min_text_height = 16;

// A photo made ready for the recognition variants, at the scale the engine
// reads best.
struct PreparedPhoto {
    // The whole frame in grey, as it is.
    cv::Mat frame;
    // The whole frame deskewed with its lighting flattened.
    cv::Mat frame_flat;
    // The paper straightened, deskewed and flattened; empty when no paper was
    // found.
    cv::Mat paper_flat;
    // How the pixels of each of the three stand to the photo's.
    ImageMap frame_map;
    ImageMap frame_flat_map;
    ImageMap paper_flat_map;
    // The photo's size as loaded.
    cv::Size size;
    // The capital height on the photo as loaded, before any scaling.
    std::optional<double> text_height;
    // By how much the upright frame was scaled (1: not at all). The paper
    // keeps the text's scale where the frame had to go below it.
    double scale = 1;
    // By how many degrees clockwise the photo was turned to stand upright;
    // the frame of the plain variant is not turned.
    int turn = 0;
};

// Large photos are scaled down until a capital letter is this high: the
// engine reads no better above it and takes longer.
constexpr double max_text_height = 32;
// Small text is enlarged to this height, by at most max_enlargement: below
// enlarged_below the engine loses letters and digits that it reads at this
// height.
constexpr double enlarged_text_height = 24;
constexpr double enlarged_below = 18;
constexpr double max_enlargement = 3;
// Print whose strokes are paler than faint_ink is darkened until they stand
// at strong_ink, its contrast raised at most max_ink_gain times; darker
// print reads as it is.
constexpr int faint_ink = 140;
constexpr int strong_ink = 60;
constexpr double max_ink_gain = 4;
// And whatever the text height, the engines get at most this many pixels: a
// receipt whose capitals stand at 16 px or more fits several times over, and
// each of the variants that read side by side takes memory in proportion.
constexpr double max_recognised_pixels = 8e6;

// The photo as the plain variant reads it: the whole frame in grey as it was
// taken, only made smaller where its text stands higher than the engine
// needs or it has more pixels than the engines take.
struct PlainFrame {
    cv::Mat grey;
    ImageMap map; // to the photo's pixels
};
PlainFrame plain_frame(const cv::Mat& bgr);

// The photo in grey and, when it is found, its paper cut out and
// straightened, whichever way up either stands.
struct PhotoPaper {
    cv::Mat grey;
    cv::Mat paper;                         // empty when no paper was found
    cv::Matx33d warp = cv::Matx33d::eye(); // from grey to paper
    // Where the text is looked at: the paper, clear of the table, or the
    // whole photo.
    const cv::Mat& text() const { return paper.empty() ? grey : paper; }
};
PhotoPaper paper_of(const cv::Mat& bgr);

// The photo made ready, turned clockwise by `turn` (upright_turn of its
// paper's text, image/orientation.h); `plain` is its plain_frame.
PreparedPhoto prepare_photo(const PhotoPaper& paper, const PlainFrame& plain, int turn);
// All of it in one: the paper found, which way up told, the photo prepared.
PreparedPhoto prepare_photo(const cv::Mat& bgr);

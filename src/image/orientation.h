#pragma once

#include <opencv2/core.hpp>

// Which way up the text of a photo stands, from its pixels: a receipt
// photographed sideways or upside down, with no orientation tag to say so.

// By how many degrees `grey` must be turned clockwise (0, 90, 180 or 270) for
// its text lines to run left to right, the right way up. The lines' direction
// comes from how sharply the rows or the columns part text from gaps; which
// end is up from how confidently the engine reads a band of the text either
// way round. 0 when the image holds no text to tell by. Throws
// std::runtime_error when the engine does not start.
int upright_turn(const cv::Mat& grey);

// `image` turned clockwise by `degrees` (a multiple of 90).
cv::Mat turned(const cv::Mat& image, int degrees);
// The transform from `size` to the image turned clockwise by `degrees`.
cv::Matx33d turn_transform(const cv::Size& size, int degrees);

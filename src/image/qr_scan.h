#pragma once

#include <opencv2/core.hpp>

#include <optional>
#include <string>

// The text of the first QR code in the 8-bit grey image `grey`, or no value
// when it holds none.
std::optional<std::string> qr_code_in(const cv::Mat& grey);

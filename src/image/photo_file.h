#pragma once

#include <opencv2/core.hpp>

#include <string>

// How every photo is loaded: its file read once, within max_photo_file_bytes
// (utils/bounded_file.h), and decoded from those bytes.

// The bytes of the photo file at `path`. Throws FileReadError.
std::string read_photo_file(const std::string& path);

// The image in `bytes`, read from `path`, decoded with the OpenCV `flags`
// (cv::IMREAD_COLOR, cv::IMREAD_GRAYSCALE). Throws ImageTooLarge, TooManyScans
// and UnreadableImage (image/image_size.h) for what check_image_size or the
// decoder refuses, NotEnoughMemory (utils/memory.h) when the pixels cannot be
// had, and std::runtime_error when the decoders were loaded without the
// limits of image/image_limits.h.
cv::Mat decode_photo(const std::string& bytes, const std::string& path, int flags);

#pragma once

#include "utils/memory.h"

#include <opencv2/core.hpp>

#include <cstdint>

// Throws NotEnoughMemory unless the engine can have what it takes to read
// `image`: its own copy of four bytes a pixel, the grey and black-and-white
// copies of its binariser and its layout analysis, about twelve bytes a pixel
// as measured, and room for the lines it recognises. The engine's image
// library does not check its own allocations and crashes when one fails.
inline void require_engine_memory(const cv::Mat& image) {
    require_memory(static_cast<std::uint64_t>(image.total()) * 12 + (64ull << 20));
}

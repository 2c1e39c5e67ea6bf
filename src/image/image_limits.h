#pragma once

// The bounds within which photos are read, shared by the programs, which set
// the image decoders' own limits before they load the recognition library,
// and by that library, which checks them.

#include <cstdint>

// The most pixels recognition takes: decoding, the engine's own copies and the
// photo preparation of an image this large stay within the memory bound the
// README states.
constexpr std::uint64_t max_image_pixels = 50'000'000;
// The engine keeps coordinates in 16 bits and refuses wider or taller images.
constexpr std::uint64_t max_image_side = 32767;
// A photo file of more bytes is refused before it is read: 50 megapixels of
// four 8-bit channels, uncompressed, with room for their metadata.
constexpr std::uint64_t max_photo_file_bytes = 256ull * 1024 * 1024;
// Cameras and image editors write progressive JPEGs of a dozen scans; each
// scan is a pass over the whole image, and a crafted file of a hundred
// thousand empty ones decodes for hours.
constexpr unsigned max_jpeg_scans = 1000;

// The image decoders' limits, read by OpenCV once, when its codec library is
// loaded; each decoder checks the size it reads from its own header against
// them before it allocates the pixels.
constexpr const char* decoder_pixels_variable = "OPENCV_IO_MAX_IMAGE_PIXELS";
constexpr const char* decoder_width_variable = "OPENCV_IO_MAX_IMAGE_WIDTH";
constexpr const char* decoder_height_variable = "OPENCV_IO_MAX_IMAGE_HEIGHT";

// What one photo read in receipt photo mode or by the plain engine call takes
// at most, in address space: the decoded image and its copies, an engine with
// its language data, the threads that read it. sumtrail-parse reads no more
// photos side by side than the memory available holds.
constexpr std::uint64_t photo_memory_bytes = 1024ull * 1024 * 1024;

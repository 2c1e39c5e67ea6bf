#pragma once

// Image files written byte by byte as an attacker writes them, each against a
// place where the header check and the decoders could read different fields
// or where decoding takes far more than the file's size suggests.

#include <cstdint>
#include <string>
#include <vector>

// A baseline JPEG of one grey component whose frame header declares
// `width` × `height`, after a stuffed zero (0xFF 0x00) where a marker would
// be. The decoder skips the zero and reads that frame; a reader that takes
// the zero for a marker with a length skips the frame and lands on a decoy
// frame of 64 × 48 that the decoder reads as part of a comment.
std::string jpeg_with_stuffed_zero(std::uint16_t width, std::uint16_t height);

// A progressive JPEG of `width` × `height` grey pixels: a first DC scan, then
// `refinements` more scans over the whole image that carry nearly nothing.
std::string progressive_jpeg(std::uint16_t width, std::uint16_t height, unsigned refinements);

// An uncompressed grey TIFF whose directory gives the width and height tags
// twice: first `first` × `first`, then `second` × `second`; its one strip is
// `data_bytes` long.
std::string tiff_with_twice_given_size(std::uint32_t first, std::uint32_t second,
                                       std::size_t data_bytes);

// An OpenEXR header of one half-float channel with each of `windows` as a data
// window in turn (xmin, ymin, xmax, ymax), and no pixels.
struct Box {
    std::int32_t xmin, ymin, xmax, ymax;
};
std::string exr_with_data_windows(const std::vector<Box>& windows);

// An 8-bit BMP whose pixels are run-length encoded (BI_RLE8) as `codes`, with
// the grey palette index i → (i, i, i). Rows run from the bottom up.
std::string bmp_rle8(std::uint32_t width, std::uint32_t height, const std::string& codes);

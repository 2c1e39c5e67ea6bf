/*
 * Assembles small JPEG, TIFF, OpenEXR and BMP files in memory, as strings of raw bytes. The
 * helpers write integers in either byte order and wrap JPEG segments; each public function joins
 * their output in the order its format lays down. Offsets and lengths are computed from the parts,
 * so a change to one part must keep those sums true. Strings that contain zero bytes are built
 * with an explicit length, as a plain literal would end at the first zero.
 */
#include "support/crafted_images.h"

namespace {

// Writes the low `n` bytes of `v`, highest first: 0x1234 with n = 2 gives 12 34. Higher bytes are
// cut off silently.
std::string big_endian(std::uint64_t v, int n) {
    std::string out;
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

std::string little_endian(std::uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// The length counts its own two bytes but not the marker: a body of 65 bytes is announced as 67.
// Two bytes can state the length of a body of at most 65533.
std::string segment(unsigned char marker, const std::string& body) {
    return std::string("\xFF", 1) + static_cast<char>(marker) + big_endian(body.size() + 2, 2) +
           body;
}

// Quantisation table 0 of ones, a Huffman table that codes only 0 (for DC as
// table class 0 and for AC as class 1), and a frame header of one component.
std::string jpeg_tables_and_frame(unsigned char frame, std::uint16_t width, std::uint16_t height) {
    // Sixteen counts, one for each code length, then the symbols: a single code of one bit, which
    // stands for the symbol 0.
    const std::string huffman = std::string("\x01", 1) + std::string(15, '\0') + '\0';
    return segment(0xDB, '\0' + std::string(64, '\x01')) +
           segment(frame, "\x08" + big_endian(height, 2) + big_endian(width, 2) +
                              std::string("\x01\x01\x11\x00", 4)) +
           segment(0xC4, '\0' + huffman) + segment(0xC4, "\x10" + huffman);
}

} // namespace

std::string jpeg_with_stuffed_zero(std::uint16_t width, std::uint16_t height) {
    const std::string tables = jpeg_tables_and_frame(0xC0, width, height);
    // A complete frame header of 13 bytes. Its length of 11 covers itself (2), the precision (1),
    // height and width (4) and the component data (4).
    const std::string decoy = "\xFF\xC0" + big_endian(11, 2) + "\x08" + big_endian(48, 2) +
                              big_endian(64, 2) + std::string("\x01\x01\x11\x00", 4);
    // The "length" after the zero reaches past the tables and the comment's
    // marker and length, to the decoy.
    const std::string hidden_length = big_endian(2 + tables.size() + 4, 2);
    // The tables take 126 bytes whatever the size, so the hidden length is 2 + 126 + 4 = 132. A
    // reader that skips that many bytes from the length field lands exactly on the decoy's FF C0.
    // In the scan, each block needs two one-bit codes, so the sixteen zero bytes hold data for 64
    // blocks.
    return std::string("\xFF\xD8\xFF\x00", 4) + hidden_length + tables + "\xFF\xFE" +
           big_endian(2 + decoy.size(), 2) + decoy +
           segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + std::string(16, '\0') +
           "\xFF\xD9";
}

std::string progressive_jpeg(std::uint16_t width, std::uint16_t height, unsigned refinements) {
    std::string jpeg = std::string("\xFF\xD8", 2) + jpeg_tables_and_frame(0xC2, width, height);
    // DC first with a point transform of 1, then DC refinements of that bit.
    jpeg += segment(0xDA, std::string("\x01\x01\x00\x00\x00\x01", 6)) + '\0';
    // The last byte, 0x10, refines from bit 1 down to bit 0, the bit left out by the first scan's
    // 0x01. Each refinement adds only 11 bytes to the file: marker 2, length 2, body 6, data 1.
    const std::string refinement = segment(0xDA, std::string("\x01\x01\x00\x00\x00\x10", 6)) + '\0';
    for (unsigned i = 0; i < refinements; ++i)
        jpeg += refinement;
    return jpeg + "\xFF\xD9";
}

std::string tiff_with_twice_given_size(std::uint32_t first, std::uint32_t second,
                                       std::size_t data_bytes) {
    struct Entry {
        int tag, type;
        std::uint32_t value;
    };
    // Must equal the number of rows in `entries`, as both the directory's count and `data_at` are
    // based on it.
    const std::uint32_t entries_count = 11;
    // The header (8), the entry count (2), eleven entries of 12 bytes and the offset of the next
    // directory (4) put the strip at 146.
    const std::uint32_t data_at = 8 + 2 + entries_count * 12 + 4;
    const Entry entries[] = {{256, 4, first},
                             {256, 4, second},
                             {257, 4, first},
                             {257, 4, second},
                             {258, 3, 8},
                             {259, 3, 1},
                             {262, 3, 1},
                             {273, 4, data_at},
                             {277, 3, 1},
                             {278, 4, first},
                             {279, 4, static_cast<std::uint32_t>(data_bytes)}};
    std::string tiff =
        "II" + little_endian(42, 2) + little_endian(8, 4) + little_endian(entries_count, 2);
    // Each entry is 12 bytes long. A value of type 3 has only two bytes and stands first in the
    // four-byte value field, so zeros pad it.
    for (const Entry& e : entries)
        tiff += little_endian(e.tag, 2) + little_endian(e.type, 2) + little_endian(1, 4) +
                (e.type == 3 ? little_endian(e.value, 2) + std::string(2, '\0')
                             : little_endian(e.value, 4));
    // The zero offset says that no other directory follows; the strip begins right after it, at
    // `data_at`.
    return tiff + little_endian(0, 4) + std::string(data_bytes, '\x80');
}

// `windows` must not be empty, since its first box also serves as the display window.
std::string exr_with_data_windows(const std::vector<Box>& windows) {
    // Name and type each end with a zero byte; the value has no terminator, so its size goes
    // before it.
    const auto attribute = [](const std::string& name, const std::string& type,
                              const std::string& value) {
        return name + '\0' + type + '\0' + little_endian(value.size(), 4) + value;
    };
    // Negative coordinates keep their two's complement bits: -1 is written as FF FF FF FF.
    const auto box = [](const Box& b) {
        return little_endian(static_cast<std::uint32_t>(b.xmin), 4) +
               little_endian(static_cast<std::uint32_t>(b.ymin), 4) +
               little_endian(static_cast<std::uint32_t>(b.xmax), 4) +
               little_endian(static_cast<std::uint32_t>(b.ymax), 4);
    };
    // One channel "Y" of half floats, sampled at every pixel.
    const std::string channels = std::string("Y\0", 2) + little_endian(1, 4) +
                                 std::string(4, '\0') + little_endian(1, 4) + little_endian(1, 4) +
                                 std::string(1, '\0');
    std::string exr = std::string("\x76\x2f\x31\x01", 4) + little_endian(2, 4);
    exr += attribute("channels", "chlist", channels);
    exr += attribute("compression", "compression", std::string(1, '\0'));
    for (const Box& window : windows)
        exr += attribute("dataWindow", "box2i", box(window));
    exr += attribute("displayWindow", "box2i", box(windows.front()));
    exr += attribute("lineOrder", "lineOrder", std::string(1, '\0'));
    // 0x3F800000 is the bit pattern of the float 1.0.
    exr += attribute("pixelAspectRatio", "float", little_endian(0x3F800000, 4));
    exr += attribute("screenWindowCenter", "v2f", std::string(8, '\0'));
    exr += attribute("screenWindowWidth", "float", little_endian(0x3F800000, 4));
    // A zero byte where the next attribute's name would start ends the header.
    return exr + '\0';
}

// `codes` is copied as it stands, with no check that it fits `width` and `height` and no end
// marker added.
std::string bmp_rle8(std::uint32_t width, std::uint32_t height, const std::string& codes) {
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += std::string(3, static_cast<char>(i)) + '\0';
    // The file header (14), the info header (40) and 256 palette entries of four bytes put the
    // codes at 1078.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size());
    return "BM" + little_endian(offset + codes.size(), 4) + little_endian(0, 4) +
           little_endian(offset, 4) + little_endian(40, 4) + little_endian(width, 4) +
           little_endian(height, 4) + little_endian(1, 2) + little_endian(8, 2) +
           little_endian(1, 4) + little_endian(codes.size(), 4) + little_endian(2835, 4) +
           little_endian(2835, 4) + little_endian(256, 4) + little_endian(0, 4) + palette + codes;
}

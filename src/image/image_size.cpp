#include "image/image_size.h"

#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

// Each reader takes only the header fields the image loader's own decoder
// takes the size from, so that what is refused here is what would be decoded.

namespace {

constexpr std::uint64_t saturated = std::numeric_limits<std::uint32_t>::max();

// Reads numbers at given offsets of the file's bytes; a read past the end
// yields nothing, which every reader takes as a header cut short.
class Source {
public:
    explicit Source(std::string_view bytes)
        : bytes(bytes) {}

    bool read(std::uint64_t offset, void* out, std::size_t n) const {
        if (offset > bytes.size() || n > bytes.size() - offset)
            return false;
        std::memcpy(out, bytes.data() + offset, n);
        return true;
    }

    std::optional<std::vector<unsigned char>> bytes_at(std::uint64_t offset, std::size_t n) const {
        std::vector<unsigned char> out(n);
        if (!read(offset, out.data(), n))
            return std::nullopt;
        return out;
    }

    std::optional<std::uint64_t> big(std::uint64_t offset, int n) const {
        std::array<unsigned char, 8> b{};
        if (!read(offset, b.data(), static_cast<std::size_t>(n)))
            return std::nullopt;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | b[static_cast<std::size_t>(i)];
        return v;
    }

    std::optional<std::uint64_t> little(std::uint64_t offset, int n) const {
        std::array<unsigned char, 8> b{};
        if (!read(offset, b.data(), static_cast<std::size_t>(n)))
            return std::nullopt;
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | b[static_cast<std::size_t>(i)];
        return v;
    }

    std::uint64_t size() const { return bytes.size(); }

    std::optional<std::uint64_t> number(std::uint64_t offset, int n, bool big_endian) const {
        return big_endian ? big(offset, n) : little(offset, n);
    }

private:
    std::string_view bytes;
};

std::optional<ImageSize> sized(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0)
        return std::nullopt;
    return ImageSize{width, height};
}

bool starts_with(const std::vector<unsigned char>& head, const char* signature, std::size_t n,
                 std::size_t at = 0) {
    return head.size() >= at + n && std::memcmp(head.data() + at, signature, n) == 0;
}

std::optional<ImageSize> png_size(Source& s) {
    const auto type = s.bytes_at(12, 4);
    if (!type || !starts_with(*type, "IHDR", 4))
        return std::nullopt;
    const auto width = s.big(16, 4);
    const auto height = s.big(20, 4);
    if (!width || !height)
        return std::nullopt;
    return sized(*width, *height);
}

// Whether every chunk of a PNG but its image data fits in the file. The PNG
// reader allocates what a text or profile chunk declares before it reads it
// (1.7 GB for a crafted file of 1 KB); image data it reads piece by piece, so
// a file cut short in it is left to the reader.
bool png_chunks_fit(Source& s) {
    const std::uint64_t total = s.size();
    for (std::uint64_t at = 8; at + 8 <= total;) {
        const auto length = s.big(at, 4);
        const auto chunk = s.bytes_at(at + 4, 4);
        if (!length || !chunk || *length > 0x7FFFFFFF)
            return false;
        if (starts_with(*chunk, "IEND", 4))
            break;
        if (*length + 12 > total - at && !starts_with(*chunk, "IDAT", 4))
            return false;
        at += 12 + *length;
    }
    return true;
}

// The next marker at or after `at`, as the JPEG decoder finds it: bytes
// other than 0xFF are skipped, fill bytes 0xFF before a marker too, and 0xFF
// 0x00 is a stuffed zero of entropy-coded data, no marker. Answers the
// marker's code and moves `at` past it.
std::optional<std::uint64_t> next_jpeg_marker(const Source& s, std::uint64_t& at) {
    for (;;) {
        auto byte = s.big(at, 1);
        while (byte && *byte != 0xFF)
            byte = s.big(++at, 1);
        while (byte && *byte == 0xFF)
            byte = s.big(++at, 1);
        if (!byte)
            return std::nullopt;
        ++at;
        if (*byte != 0x00)
            return byte;
    }
}

bool jpeg_frame(std::uint64_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: restarts and the temporary one.
bool jpeg_standalone(std::uint64_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The frame header's size, found as the decoder reads the markers before it:
// tables, application data and comments are skipped by their lengths, and any
// other marker before the frame is an error of the file.
std::optional<ImageSize> jpeg_size(Source& s) {
    std::uint64_t at = 2;
    for (;;) {
        const std::optional<std::uint64_t> marker = next_jpeg_marker(s, at);
        if (!marker)
            return std::nullopt;
        if (jpeg_standalone(*marker))
            continue;
        const bool skipped = (*marker >= 0xE0 && *marker <= 0xEF) || *marker == 0xFE ||
                             *marker == 0xC4 || *marker == 0xCC || *marker == 0xDB ||
                             *marker == 0xDD;
        if (!skipped && !jpeg_frame(*marker))
            return std::nullopt;
        const auto length = s.big(at, 2);
        if (!length || *length < 2)
            return std::nullopt;
        if (jpeg_frame(*marker)) {
            const auto height = s.big(at + 3, 2);
            const auto width = s.big(at + 5, 2);
            if (!height || !width)
                return std::nullopt;
            return sized(*width, *height);
        }
        at += *length;
    }
}

// How many scans a JPEG file holds: start-of-scan markers up to the end of
// the image, looked for as the decoder looks for markers between scans.
std::uint64_t jpeg_scans(const Source& s) {
    std::uint64_t scans = 0;
    std::uint64_t at = 2;
    for (;;) {
        const std::optional<std::uint64_t> marker = next_jpeg_marker(s, at);
        if (!marker || *marker == 0xD9)
            return scans;
        if (jpeg_standalone(*marker) || *marker == 0xD8)
            continue;
        if (*marker == 0xDA)
            ++scans;
        const auto length = s.big(at, 2);
        if (!length)
            return scans;
        at += *length;
    }
}

std::optional<ImageSize> bmp_size(Source& s) {
    const auto header = s.little(14, 4);
    if (!header)
        return std::nullopt;
    if (*header == 12) {
        const auto width = s.little(18, 2);
        const auto height = s.little(20, 2);
        if (!width || !height)
            return std::nullopt;
        return sized(*width, *height);
    }
    const auto width = s.little(18, 4);
    const auto height = s.little(22, 4);
    if (!width || !height)
        return std::nullopt;
    const auto w = static_cast<std::int32_t>(*width);
    // A negative height stores the rows from the top down.
    const auto h = static_cast<std::int32_t>(*height);
    if (w <= 0 || h == 0 || h == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return sized(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h < 0 ? -h : h));
}

// The first directory of a TIFF file; a tiled or striped image counts as at
// least as large as one of its tiles, which the decoder allocates whole.
std::optional<ImageSize> tiff_size(Source& s, bool big_endian, bool big_tiff) {
    const int offset_size = big_tiff ? 8 : 4;
    const auto directory = s.number(big_tiff ? 8 : 4, offset_size, big_endian);
    if (!directory)
        return std::nullopt;
    const auto count = s.number(*directory, big_tiff ? 8 : 2, big_endian);
    if (!count)
        return std::nullopt;
    const std::uint64_t entry_size = big_tiff ? 20 : 12;
    const std::uint64_t first = *directory + (big_tiff ? 8 : 2);
    // A tag given twice counts as the decoder counts it: the first time.
    std::uint64_t width = 0, height = 0, tile_width = 0, tile_height = 0;
    for (std::uint64_t i = 0; i < *count && i < 4096; ++i) {
        const std::uint64_t entry = first + i * entry_size;
        const auto tag = s.number(entry, 2, big_endian);
        const auto type = s.number(entry + 2, 2, big_endian);
        if (!tag || !type)
            return std::nullopt;
        if (*tag != 256 && *tag != 257 && *tag != 322 && *tag != 323)
            continue;
        const std::uint64_t value_at = entry + (big_tiff ? 12 : 8);
        std::optional<std::uint64_t> value;
        if (*type == 3)
            value = s.number(value_at, 2, big_endian);
        else if (*type == 4)
            value = s.number(value_at, 4, big_endian);
        else if (*type == 16 && big_tiff)
            value = s.number(value_at, 8, big_endian);
        if (!value)
            return std::nullopt;
        std::uint64_t& field = *tag == 256   ? width
                               : *tag == 257 ? height
                               : *tag == 322 ? tile_width
                                             : tile_height;
        if (field == 0)
            field = *value;
    }
    if (width == 0 || height == 0)
        return std::nullopt;
    if (tile_width > width || tile_height > height) {
        const std::uint64_t w = std::max(width, tile_width), h = std::max(height, tile_height);
        return sized(w, h);
    }
    return sized(width, height);
}

std::optional<ImageSize> webp_size(Source& s) {
    const auto chunk = s.bytes_at(12, 4);
    if (!chunk)
        return std::nullopt;
    if (starts_with(*chunk, "VP8X", 4)) {
        const auto width = s.little(24, 3);
        const auto height = s.little(27, 3);
        if (!width || !height)
            return std::nullopt;
        return sized(*width + 1, *height + 1);
    }
    if (starts_with(*chunk, "VP8 ", 4)) {
        const auto start = s.bytes_at(23, 3);
        if (!start || !starts_with(*start, "\x9d\x01\x2a", 3))
            return std::nullopt;
        const auto width = s.little(26, 2);
        const auto height = s.little(28, 2);
        if (!width || !height)
            return std::nullopt;
        return sized(*width & 0x3FFF, *height & 0x3FFF);
    }
    if (starts_with(*chunk, "VP8L", 4)) {
        const auto signature = s.big(20, 1);
        const auto bits = s.little(21, 4);
        if (!signature || *signature != 0x2F || !bits)
            return std::nullopt;
        return sized((*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1);
    }
    return std::nullopt;
}

// The text header of the portable formats: tokens between blanks, with
// comments from '#' to the end of a line.
class TextHeader {
public:
    TextHeader(Source& s, std::uint64_t at)
        : s(s)
        , at(at) {}

    std::optional<std::string> token() {
        std::string out;
        for (;;) {
            const auto c = next();
            if (!c)
                return out.empty() ? std::nullopt : std::optional<std::string>(out);
            if (*c == '#' && out.empty()) {
                for (auto d = next(); d && *d != '\n' && *d != '\r'; d = next()) {
                }
                continue;
            }
            if (std::isspace(*c)) {
                if (!out.empty())
                    return out;
                continue;
            }
            if (out.size() > 64)
                return std::nullopt;
            out.push_back(static_cast<char>(*c));
        }
    }

    // A line without its end; no value when the stream ends before one.
    std::optional<std::string> line() {
        std::string out;
        for (auto c = next();; c = next()) {
            if (!c || out.size() > 4096)
                return std::nullopt;
            if (*c == '\n')
                return out;
            out.push_back(static_cast<char>(*c));
        }
    }

private:
    std::optional<int> next() {
        if (consumed++ > 1'000'000)
            return std::nullopt;
        const auto c = s.big(at, 1);
        if (!c)
            return std::nullopt;
        ++at;
        return static_cast<int>(*c);
    }

    Source& s;
    std::uint64_t at;
    std::uint64_t consumed = 0;
};

// A decimal count; longer ones than any decoder takes saturate, so that they
// are refused as too large rather than as unreadable.
std::optional<std::uint64_t> decimal(const std::optional<std::string>& token) {
    if (!token || token->empty())
        return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : *token) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = std::min(saturated, v * 10 + static_cast<std::uint64_t>(c - '0'));
    }
    return v;
}

std::optional<ImageSize> pnm_size(Source& s) {
    TextHeader header(s, 2);
    const auto width = decimal(header.token());
    const auto height = decimal(header.token());
    if (!width || !height)
        return std::nullopt;
    return sized(*width, *height);
}

std::optional<ImageSize> pam_size(Source& s) {
    TextHeader header(s, 2);
    std::optional<std::uint64_t> width, height;
    for (auto key = header.token(); key && *key != "ENDHDR"; key = header.token()) {
        if (*key == "WIDTH")
            width = decimal(header.token());
        else if (*key == "HEIGHT")
            height = decimal(header.token());
    }
    if (!width || !height)
        return std::nullopt;
    return sized(*width, *height);
}

std::optional<ImageSize> sun_raster_size(Source& s) {
    const auto width = s.big(4, 4);
    const auto height = s.big(8, 4);
    if (!width || !height)
        return std::nullopt;
    return sized(*width, *height);
}

// Radiance: header lines up to an empty one, then "-Y 480 +X 640" or another
// order of the axes.
std::optional<ImageSize> hdr_size(Source& s) {
    TextHeader header(s, 0);
    for (int i = 0; i < 1000; ++i) {
        const auto line = header.line();
        if (!line)
            return std::nullopt;
        if (!line->empty())
            continue;
        const auto resolution = header.line();
        if (!resolution)
            return std::nullopt;
        std::istringstream in(*resolution);
        std::string axis1, n1, axis2, n2;
        in >> axis1 >> n1 >> axis2 >> n2;
        const auto a = decimal(n1), b = decimal(n2);
        if (axis1.size() != 2 || axis2.size() != 2 || !a || !b)
            return std::nullopt;
        return axis1[1] == 'Y' ? sized(*b, *a) : sized(*a, *b);
    }
    return std::nullopt;
}

// A JPEG 2000 code stream's image and tile size from its SIZ segment, which
// follows the start marker. Images of more than four components are no
// photos and refused as unreadable.
std::optional<ImageSize> j2k_size(Source& s, std::uint64_t at) {
    const auto markers = s.big(at, 4);
    if (!markers || *markers != 0xFF4FFF51)
        return std::nullopt;
    const auto x = s.big(at + 8, 4), y = s.big(at + 12, 4);
    const auto x0 = s.big(at + 16, 4), y0 = s.big(at + 20, 4);
    const auto components = s.big(at + 40, 2);
    if (!x || !y || !x0 || !y0 || !components || *x0 >= *x || *y0 >= *y || *components > 4)
        return std::nullopt;
    return sized(*x - *x0, *y - *y0);
}

// The boxes of a JP2 file, up to the code stream's box.
std::optional<ImageSize> jp2_size(Source& s) {
    std::uint64_t at = 0;
    for (int box = 0; box < 1000; ++box) {
        auto length = s.big(at, 4);
        const auto type = s.bytes_at(at + 4, 4);
        if (!length || !type)
            return std::nullopt;
        std::uint64_t header = 8;
        if (*length == 1) {
            length = s.big(at + 8, 8);
            header = 16;
            if (!length)
                return std::nullopt;
        }
        if (starts_with(*type, "jp2c", 4))
            return j2k_size(s, at + header);
        if (*length < header)
            return std::nullopt;
        at += *length;
    }
    return std::nullopt;
}

// OpenEXR: attributes (name, type, size, value) up to an empty name; the
// size is the data window, the last one where the header gives several, as
// the decoder keeps the last value of an attribute.
std::optional<ImageSize> exr_size(Source& s) {
    std::uint64_t at = 8;
    std::optional<ImageSize> window;
    for (;;) {
        std::string name, type;
        for (std::string* field : {&name, &type}) {
            for (auto c = s.big(at++, 1);; c = s.big(at++, 1)) {
                if (!c || field->size() > 255)
                    return std::nullopt;
                if (*c == 0)
                    break;
                field->push_back(static_cast<char>(*c));
            }
            if (name.empty())
                return window;
        }
        const auto size = s.little(at, 4);
        if (!size)
            return std::nullopt;
        at += 4;
        if (name == "dataWindow" && type == "box2i" && *size == 16) {
            std::array<std::int32_t, 4> box{};
            for (std::size_t i = 0; i < 4; ++i) {
                const auto v = s.little(at + 4 * i, 4);
                if (!v)
                    return std::nullopt;
                box[i] = static_cast<std::int32_t>(*v);
            }
            const std::int64_t w = std::int64_t{box[2]} - box[0] + 1;
            const std::int64_t h = std::int64_t{box[3]} - box[1] + 1;
            if (w <= 0 || h <= 0)
                return std::nullopt;
            window = sized(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
        }
        at += *size;
    }
}

bool starts_as_jpeg(const std::vector<unsigned char>& head) {
    return starts_with(head, "\xFF\xD8\xFF", 3);
}

std::vector<unsigned char> head_of(std::string_view bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 16);
    return std::vector<unsigned char>(bytes.begin(),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace

std::uint64_t ImageSize::pixels() const {
    if (width != 0 && height > std::numeric_limits<std::uint64_t>::max() / width)
        return std::numeric_limits<std::uint64_t>::max();
    return width * height;
}

std::optional<ImageSize> read_image_size(std::string_view bytes) {
    Source s(bytes);
    const std::vector<unsigned char> head = head_of(bytes);

    const auto space = [&](std::size_t i) { return head.size() > i && std::isspace(head[i]); };
    if (starts_with(head, "\x89PNG\r\n\x1a\n", 8))
        return png_size(s);
    if (starts_as_jpeg(head))
        return jpeg_size(s);
    if (starts_with(head, "BM", 2))
        return bmp_size(s);
    if (starts_with(head, "II*\0", 4) || starts_with(head, "MM\0*", 4))
        return tiff_size(s, head[0] == 'M', false);
    if (starts_with(head, "II+\0", 4) || starts_with(head, "MM\0+", 4))
        return tiff_size(s, head[0] == 'M', true);
    if (starts_with(head, "RIFF", 4) && starts_with(head, "WEBP", 4, 8))
        return webp_size(s);
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && space(2))
        return pnm_size(s);
    if (starts_with(head, "P7", 2) && space(2))
        return pam_size(s);
    if (head.size() >= 3 && head[0] == 'P' && (head[1] == 'F' || head[1] == 'f') && space(2))
        return pnm_size(s);
    if (starts_with(head, "\x59\xa6\x6a\x95", 4))
        return sun_raster_size(s);
    if (starts_with(head, "#?RGBE", 6) || starts_with(head, "#?RADIANCE", 10))
        return hdr_size(s);
    if (starts_with(head, "\0\0\0\x0cjP  \r\n\x87\n", 12))
        return jp2_size(s);
    if (starts_with(head, "\xff\x4f\xff\x51", 4))
        return j2k_size(s, 0);
    if (starts_with(head, "\x76\x2f\x31\x01", 4))
        return exr_size(s);
    return std::nullopt;
}

namespace {

std::string describe(ImageSize size, std::uint64_t limit_pixels, std::uint64_t limit_side) {
    std::ostringstream out;
    if (size.pixels() == 0) {
        out << "The image is larger than sumtrail reads: photos of up to "
            << limit_pixels / 1'000'000 << " megapixels and " << limit_side << " pixels on a side";
        return out.str();
    }
    out << "The image is " << size.width << " \xC3\x97 " << size.height << " pixels; ";
    if (size.pixels() > limit_pixels)
        out << "sumtrail reads photos of up to " << limit_pixels / 1'000'000 << " megapixels";
    else
        out << "sumtrail reads photos of at most " << limit_side << " pixels on a side";
    return out.str();
}

} // namespace

ImageTooLarge::ImageTooLarge(ImageSize size, std::uint64_t limit_pixels, std::uint64_t limit_side)
    : std::runtime_error(describe(size, limit_pixels, limit_side))
    , size_(size)
    , limit_pixels_(limit_pixels)
    , limit_side_(limit_side) {}

TooManyScans::TooManyScans(std::uint64_t scans, std::uint64_t limit)
    : std::runtime_error("The JPEG image is written in " + std::to_string(scans) +
                         " scans, more than any camera writes; sumtrail reads up to " +
                         std::to_string(limit))
    , scans_(scans)
    , limit_(limit) {}

UnreadableImage::UnreadableImage(const std::string& path)
    : std::runtime_error("Cannot read an image from \"" + path + "\"") {}

ImageSize check_image_size(std::string_view bytes, const std::string& path,
                           std::uint64_t limit_pixels) {
    const std::optional<ImageSize> size = read_image_size(bytes);
    if (!size)
        throw UnreadableImage(path);
    if (size->pixels() > limit_pixels || size->width > max_image_side ||
        size->height > max_image_side)
        throw ImageTooLarge(*size, limit_pixels);
    Source s(bytes);
    const std::vector<unsigned char> head = head_of(bytes);
    if (starts_with(head, "\x89PNG\r\n\x1a\n", 8) && !png_chunks_fit(s))
        throw UnreadableImage(path);
    if (starts_as_jpeg(head)) {
        const std::uint64_t scans = jpeg_scans(s);
        if (scans > max_jpeg_scans)
            throw TooManyScans(scans, max_jpeg_scans);
    }
    return *size;
}

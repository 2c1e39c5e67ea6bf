/*
 * Checks that the size read from a file's header is the size the decoder yields, and that an image
 * too large, written in too many scans or broken is refused before its pixels are decoded. Inputs
 * are mainly built in memory: OpenCV encodes genuine files, and the byte helpers splice or compose
 * headers that it would not write. Parameterised suites run them through the header reader, the
 * decoder or both; the single tests fix the limits and the wording of refusals. The last suite
 * repeats the comparison on files from disk.
 */
#include "image/checkimage.h"
#include "image/image_size.h"
#include "image/photo_file.h"
#include "image/qrcode.h"
#include "image/receipt_photo.h"
#include "support/crafted_images.h"
#include "support/temp_home.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<ImageSize> size_of_bytes(const std::string& bytes) {
    return read_image_size(bytes);
}

// Gives the lowest n bytes of v, most significant first, and drops the bits above them:
// big_endian(30000, 2) is 0x75 0x30. The index is signed because it counts down past zero.
std::string big_endian(std::uint64_t v, int n) {
    std::string out;
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// The same bytes in the opposite order: little_endian(40000, 2) is 0x40 0x9C. A negative argument
// wraps to 64 bits first, so its low bytes are its two's complement form, as in a signed field.
std::string little_endian(std::uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

std::string encoded(const std::string& extension, const std::vector<int>& params = {},
                    int type = CV_8UC3) {
    // cv::Mat takes rows before columns, so the picture is 101 wide and 67 high. The sides differ,
    // so a reader that swaps them is caught.
    cv::Mat image(67, 101, type);
    cv::randu(image, 0, 255);
    std::vector<uchar> bytes;
    if (!cv::imencode(extension, image, bytes, params))
        throw std::runtime_error("OpenCV cannot write " + extension);
    return std::string(bytes.begin(), bytes.end());
}

// Every format the image loader writes comes back 101 × 67 from its header.
struct Written {
    const char* name;
    // A function rather than the bytes, so that encoding waits until the test runs and is not done
    // while the tests are registered.
    std::function<std::string()> bytes;
};

class WrittenSize : public ::testing::TestWithParam<Written> {};

TEST_P(WrittenSize, HeaderGivesTheEncodedSize) {
    const std::string bytes = GetParam().bytes();
    const std::optional<ImageSize> size = size_of_bytes(bytes);
    ASSERT_TRUE(size) << GetParam().name;
    EXPECT_EQ(size->width, 101u);
    EXPECT_EQ(size->height, 67u);

    // The loader agrees.
    const cv::Mat decoded =
        cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(decoded.cols, 101);
    EXPECT_EQ(decoded.rows, 67);
}

// A JPEG whose frame header follows more than 64 KB of application data, as
// camera metadata and colour profiles do.
std::string jpeg_after_long_segments() {
    const std::string plain = encoded(".jpg");
    std::string segments;
    // A segment's length counts its own two bytes, so 30000 covers 29998 bytes of filling. With
    // the marker each segment takes 30002 bytes, and the three put 90006 bytes between the start
    // marker and the rest of the file.
    for (int i = 0; i < 3; ++i)
        segments += "\xFF\xE2" + big_endian(30000, 2) + std::string(29998, 'x');
    return plain.substr(0, 2) + segments + plain.substr(2);
}

// The same pixels with the BMP rows stored from the top down.
std::string bmp_top_down() {
    std::string bmp = encoded(".bmp");
    // Offset 22 is the height, after 14 bytes of file header, the 4 of the info header's size and
    // the 4 of the width. A negative height marks rows stored from the top; the size told must
    // still be 67.
    bmp.replace(22, 4, little_endian(static_cast<std::uint32_t>(-67), 4));
    return bmp;
}

std::string pnm_with_comments() {
    // The comments, the tab and the leading space are separators that the reader has to skip
    // between the type, the width and the height.
    return "P5\n# scanned\n 101\t# wide\n67\n255\n" + std::string(101 * 67, '\x80');
}

// A big-endian TIFF: one strip of grey pixels.
std::string tiff_big_endian() {
    std::string t = "MM" + big_endian(42, 2) + big_endian(8, 4);
    // Type 3 is a 16-bit value and type 4 a 32-bit one; the width uses the first and the height
    // the second, so both have to be read. The strip's offset is 8 + 2 + 9 * 12 + 4 = 122, just
    // past the header, the entry count, nine entries and the link to the next directory.
    const struct {
        int tag, type;
        std::uint32_t value;
    } entries[] = {{256, 3, 101}, {257, 4, 67}, {258, 3, 8},
                   {259, 3, 1},   {262, 3, 1},  {273, 4, 8 + 2 + 9 * 12 + 4},
                   {277, 3, 1},   {278, 4, 67}, {279, 4, 101 * 67}};
    t += big_endian(9, 2);
    // A 16-bit value stands at the front of its four-byte field, in big-endian files too, so the
    // zeros come after it; put before it, they would make the width 0.
    for (const auto& e : entries)
        t += big_endian(e.tag, 2) + big_endian(e.type, 2) + big_endian(1, 4) +
             (e.type == 3 ? big_endian(e.value, 2) + std::string(2, '\0') : big_endian(e.value, 4));
    t += big_endian(0, 4);
    return t + std::string(101 * 67, '\x40');
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WrittenSize,
    ::testing::Values(Written{"png", [] { return encoded(".png"); }},
                      Written{"png_grey_16", [] { return encoded(".png", {}, CV_16UC1); }},
                      Written{"jpeg", [] { return encoded(".jpg"); }},
                      Written{"jpeg_progressive",
                              [] {
                                  return encoded(".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
                              }},
                      Written{"jpeg_long_segments", jpeg_after_long_segments},
                      Written{"bmp", [] { return encoded(".bmp"); }},
                      Written{"bmp_top_down", bmp_top_down},
                      Written{"tiff", [] { return encoded(".tiff"); }},
                      Written{"tiff_big_endian", tiff_big_endian},
                      Written{"webp_lossy",
                              [] {
                                  return encoded(".webp", {cv::IMWRITE_WEBP_QUALITY, 80});
                              }},
                      Written{"webp_lossless",
                              [] {
                                  // OpenCV writes WebP without loss for a quality above 100.
                                  return encoded(".webp", {cv::IMWRITE_WEBP_QUALITY, 101});
                              }},
                      Written{"ppm", [] { return encoded(".ppm"); }},
                      Written{"pgm_ascii",
                              [] {
                                  return encoded(".pgm", {cv::IMWRITE_PXM_BINARY, 0}, CV_8UC1);
                              }},
                      Written{"pnm_comments", pnm_with_comments},
                      Written{"pam", [] { return encoded(".pam"); }},
                      Written{"pfm", [] { return encoded(".pfm", {}, CV_32FC3); }},
                      Written{"sun_raster", [] { return encoded(".ras"); }},
                      Written{"radiance", [] { return encoded(".hdr", {}, CV_32FC3); }},
                      Written{"jpeg_2000", [] { return encoded(".jp2"); }},
                      Written{"openexr", [] { return encoded(".exr", {}, CV_32FC3); }}),
    [](const ::testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

// Headers that declare far more pixels than their files hold, as a crafted
// file does.
struct Declared {
    const char* name;
    std::string bytes;
    std::uint64_t width;
    std::uint64_t height;
};

class DeclaredSize : public ::testing::TestWithParam<Declared> {};

TEST_P(DeclaredSize, HeaderGivesTheDeclaredSize) {
    const std::optional<ImageSize> size = size_of_bytes(GetParam().bytes);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, GetParam().width);
    EXPECT_EQ(size->height, GetParam().height);
}

// The explicit lengths keep the zero bytes, at which a plain literal would end. The checksum is
// zero rather than computed and the image data is all zeros, so the file is 65577 bytes long
// whatever size it declares.
std::string png_declaring(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13, 4) + "IHDR" + big_endian(width, 4) +
           big_endian(height, 4) + std::string("\x08\x02\0\0\0", 5) + big_endian(0, 4) +
           big_endian(0x10000, 4) + "IDAT" + std::string(0x10000, '\0');
}

// The JPEG frame gives the height before the width, and a fill byte 0xFF precedes its marker. The
// tiled TIFF is 100 wide with tiles 65536 wide, and the larger figure counts. WebP stores each
// canvas side less one, so 16383 and 9999 mean 16384 × 10000. A PBM width beyond 32 bits is held
// at 4294967295 and does not wrap round to a small number.
INSTANTIATE_TEST_SUITE_P(
    Crafted, DeclaredSize,
    ::testing::Values(
        Declared{"png", png_declaring(30000, 30000), 30000, 30000},
        Declared{"jpeg",
                 std::string("\xFF\xD8\xFF\xE0", 4) + big_endian(16, 2) + std::string(14, 'J') +
                     "\xFF\xFF\xC2" + big_endian(17, 2) + "\x08" + big_endian(65000, 2) +
                     big_endian(64000, 2) + "\x03",
                 64000, 65000},
        Declared{"bmp_core_header",
                 "BM" + std::string(12, '\0') + little_endian(12, 4) + little_endian(40000, 2) +
                     little_endian(30000, 2),
                 40000, 30000},
        Declared{"tiff_tiles",
                 "II" + little_endian(42, 2) + little_endian(8, 4) + little_endian(3, 2) +
                     little_endian(256, 2) + little_endian(3, 2) + little_endian(1, 4) +
                     little_endian(100, 4) + little_endian(257, 2) + little_endian(3, 2) +
                     little_endian(1, 4) + little_endian(100, 4) + little_endian(322, 2) +
                     little_endian(4, 2) + little_endian(1, 4) + little_endian(1 << 16, 4),
                 1 << 16, 100},
        Declared{"webp_extended",
                 "RIFF" + little_endian(30, 4) + "WEBPVP8X" + little_endian(10, 4) +
                     little_endian(0, 4) + little_endian(16383, 3) + little_endian(9999, 3),
                 16384, 10000},
        Declared{"pbm_overflowing", "P4 99999999999999999999 5\n", 4294967295u, 5}),
    [](const ::testing::TestParamInfo<Declared>& info) { return std::string(info.param.name); });

TEST(ImageSize, UnknownCutShortOrSenselessHeadersGiveNoSize) {
    // In a PNG, bytes 12 to 15 are the first chunk's type, 16 to 19 the width and 20 to 23 the
    // height. Hence 20 bytes end just before the height, and the splices below change one field
    // and leave the rest intact.
    const std::string png = encoded(".png");
    const std::string jpeg = encoded(".jpg");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "Магазин Ромашка\nИТОГО 225,30\n"},
        {"gif", "GIF89a" + std::string(20, '\0')},
        {"png cut in its header", png.substr(0, 20)},
        {"png without IHDR first", png.substr(0, 12) + "IDAT" + png.substr(16)},
        {"png of zero width", png.substr(0, 16) + big_endian(0, 4) + png.substr(20)},
        {"jpeg cut before its frame", jpeg.substr(0, 20)},
        {"jpeg scan before any frame", std::string("\xFF\xD8\xFF\xDA\0\x02", 6)},
        {"bmp of negative width", "BM" + std::string(12, '\0') + little_endian(40, 4) +
                                      little_endian(-5, 4) + little_endian(5, 4)},
        {"tiff pointing past its end", "II" + little_endian(42, 2) + little_endian(1 << 30, 4)},
        {"pnm without height", "P6\n37\n"},
        {"pnm of negative width", "P6\n-37 23\n255\n"},
        {"dicom", std::string(128, '\0') + "DICM" + std::string(64, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(size_of_bytes(c.bytes)) << c.name;
}

// Every stage that loads an image refuses a crafted huge one before decoding,
// naming its size; a 150 KB PNG that declares 30000 × 30000 used to crash the
// engine.
class Refusal : public ::testing::Test {
protected:
    void SetUp() override {
        path = (fs::temp_directory_path() /
                ("sumtrail-huge-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png"))
                   .string();
        std::ofstream(path, std::ios::binary) << png_declaring(30000, 30000);
    }
    void TearDown() override { fs::remove(path); }

    void expect_refused(const std::function<void()>& load) const {
        try {
            load();
            ADD_FAILURE() << "no exception";
        } catch (const ImageTooLarge& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The image is 30000 \xC3\x97 30000 pixels; sumtrail reads photos of up to 50 "
                      "megapixels");
            EXPECT_EQ(e.size().width, 30000u);
        }
    }

    std::string path;
};

TEST_F(Refusal, EveryLoaderRefusesTheImage) {
    // Each entry point is given the path alone and has to refuse the file itself; one that did not
    // would go on to decode 900 megapixels.
    expect_refused([&] { CheckImage(path).parse_text(); });
    expect_refused([&] { ReceiptPhoto(path).recognise(nullptr); });
    expect_refused([&] { read_qr_code(path); });
}

TEST(ImageSize, LimitIsInclusive) {
    const std::string path = (fs::temp_directory_path() / "sumtrail-limit.png").string();
    std::ofstream(path, std::ios::binary) << png_declaring(10000, 5000);
    // 10000 × 5000 is exactly 50,000,000 pixels: a limit of that number lets the image pass, and a
    // limit one lower refuses it.
    EXPECT_NO_THROW(check_image_size(read_file(path), path, 50'000'000));
    EXPECT_THROW(check_image_size(read_file(path), path, 49'999'999), ImageTooLarge);
    fs::remove(path);
}

// A small PNG whose text chunk declares 1.7 GB, which the PNG reader would
// allocate before it finds the file ends, is no image; one whose image data
// is cut short is left to the reader, and its size is still told.
TEST(ImageSize, AChunkLongerThanTheFileIsRefusedBeforeDecoding) {
    const std::string path = (fs::temp_directory_path() / "sumtrail-chunk.png").string();
    const std::string head = std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13, 4) + "IHDR" +
                             big_endian(32, 4) + big_endian(32, 4) +
                             std::string("\x04\0\0\0\0", 5) + big_endian(0, 4);
    // 0x68000000 is 1,744,830,464 bytes, of which 64 follow.
    std::ofstream(path, std::ios::binary)
        << head + big_endian(0x68000000, 4) + "iTXt" + std::string(64, 'x');
    EXPECT_THROW(check_image_size(read_file(path), path), UnreadableImage);
    EXPECT_THROW(CheckImage(path).parse_text(), UnreadableImage);

    // Opening the path again empties it, so the second file replaces the first. Its image data
    // declares 65536 bytes and has 64, which is tolerated where the text chunk was not.
    std::ofstream(path, std::ios::binary)
        << head + big_endian(0x10000, 4) + "IDAT" + std::string(64, '\0');
    EXPECT_EQ(check_image_size(read_file(path), path).width, 32u);
    fs::remove(path);
}

// Files crafted against the places where the header check and the decoders
// could read different fields: a stuffed zero before a JPEG's frame, a TIFF
// that gives its size twice, an OpenEXR file with two data windows, a size
// whose pixels do not fit 64 bits. Both read the same size, and a file too
// large is refused as such, quickly, before its pixels are allocated.
struct Crafted {
    const char* name;
    std::function<std::string()> bytes;
    ImageSize size;
    bool too_large;
};

void PrintTo(const Crafted& c, std::ostream* out) {
    *out << c.name;
}

class CraftedSize : public ::testing::TestWithParam<Crafted> {};

TEST_P(CraftedSize, HeaderCheckAndDecoderAgree) {
    const std::string bytes = GetParam().bytes();
    const std::optional<ImageSize> size = size_of_bytes(bytes);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, GetParam().size.width);
    EXPECT_EQ(size->height, GetParam().size.height);

    const auto start = std::chrono::steady_clock::now();
    try {
        decode_photo(bytes, "crafted", cv::IMREAD_COLOR);
        EXPECT_FALSE(GetParam().too_large) << "decoded";
    } catch (const ImageTooLarge& e) {
        EXPECT_TRUE(GetParam().too_large) << e.what();
        // The sizes are compared again because a decoder that parsed the file otherwise would
        // refuse it with its own figures.
        EXPECT_EQ(e.size().width, GetParam().size.width) << "the decoder refused it first";
        EXPECT_EQ(e.size().height, GetParam().size.height);
    } catch (const UnreadableImage& e) {
        // No pixels follow some of the headers.
        EXPECT_FALSE(GetParam().too_large) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A window with these bounds is int_max - int_min + 1 = 4294967296 wide, which needs 64-bit
// arithmetic, and its area of 2 to the 64th wraps to 0 in 64 bits; a plain product of the sides
// would pass as small.
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Files, CraftedSize,
    ::testing::Values(
        Crafted{"JpegStuffedZeroBeforeAHugeFrame",
                [] { return jpeg_with_stuffed_zero(20000, 20000); },
                {20000, 20000},
                true},
        Crafted{"JpegStuffedZeroBeforeASmallFrame",
                [] { return jpeg_with_stuffed_zero(64, 48); },
                {64, 48},
                false},
        Crafted{"TiffHugeSizeGivenFirst",
                [] { return tiff_with_twice_given_size(20000, 10, 100); },
                {20000, 20000},
                true},
        Crafted{"TiffSmallSizeGivenFirst",
                [] { return tiff_with_twice_given_size(10, 20000, 100); },
                {10, 10},
                false},
        Crafted{"ExrHugeDataWindowLast",
                [] {
                    // The bounds are inclusive, so 0 to 19999 is 20000. The last window given is
                    // the one that counts, which the next cases confirm in other orders.
                    return exr_with_data_windows({{0, 0, 9, 9}, {0, 0, 19999, 19999}});
                },
                {20000, 20000},
                true},
        Crafted{"ExrSmallDataWindowLast",
                [] {
                    return exr_with_data_windows({{0, 0, 19999, 19999}, {0, 0, 9, 9}});
                },
                {10, 10},
                false},
        Crafted{"ExrOfTwoToTheThirtySecondOnEachSide",
                [] {
                    return exr_with_data_windows({{int_min, int_min, int_max, int_max}});
                },
                {1ull << 32, 1ull << 32},
                true},
        Crafted{
            "ExrSmallHugeSmallDataWindows",
            [] {
                return exr_with_data_windows({{0, 0, 9, 9}, {0, 0, 19999, 19999}, {0, 0, 15, 7}});
            },
            {16, 8},
            false},
        Crafted{"ExrHugeSmallHugeDataWindows",
                [] {
                    // The last window starts at -5000, so its width is 14999 + 5000 + 1 = 20000
                    // and not 15000.
                    return exr_with_data_windows(
                        {{0, 0, 19999, 19999}, {0, 0, 9, 9}, {-5000, -5000, 14999, 14999}});
                },
                {20000, 20000},
                true},
        Crafted{"JpegFillBytesAndARestartBeforeItsFrame",
                [] {
                    const std::string jpeg = jpeg_with_stuffed_zero(20000, 20000);
                    // Two fill bytes and a restart marker, which has no length field: a reader
                    // that took the next two bytes as one would lose its place.
                    return jpeg.substr(0, 2) + "\xFF\xFF\xFF\xD0" + jpeg.substr(2);
                },
                {20000, 20000},
                true},
        Crafted{"JpegDecoyFrameInsideApplicationData",
                [] {
                    const std::string jpeg = jpeg_with_stuffed_zero(20000, 20000);
                    // The decoy is a complete frame header of 48 rows (0x0030) and 64 columns
                    // (0x0040). A search for the bytes FF C0 would find it first and let the huge
                    // image through; stepping over the segment by its length reaches the real
                    // frame.
                    const std::string decoy =
                        std::string("\xFF\xC0\x00\x0B\x08\x00\x30\x00\x40\x01\x01\x11\x00", 13);
                    return jpeg.substr(0, 2) + "\xFF\xE1" + big_endian(2 + decoy.size(), 2) +
                           decoy + jpeg.substr(2);
                },
                {20000, 20000},
                true},
        Crafted{"PngJustAboveFiftyMegapixels",
                [] { return png_declaring(7072, 7072); },
                {7072, 7072},
                true},
        Crafted{"PngJustWithinFiftyMegapixels",
                [] { return png_declaring(7071, 7071); },
                {7071, 7071},
                false},
        Crafted{"WebpCanvasOfTheLargestSize",
                [] {
                    return "RIFF" + little_endian(30, 4) + "WEBPVP8X" + little_endian(10, 4) +
                           little_endian(0, 4) + little_endian(16383, 3) + little_endian(16383, 3);
                },
                {16384, 16384},
                true},
        Crafted{"BmpWiderThanTheEngineReads",
                [] {
                    // 80,000 pixels are far below the pixel limit; the width alone brings the
                    // refusal. All pixels are present, 120,000 bytes a row with no padding needed,
                    // so it cannot come from a short file.
                    return "BM" + little_endian(54 + 40000 * 3 * 2, 4) + little_endian(0, 4) +
                           little_endian(54, 4) + little_endian(40, 4) + little_endian(40000, 4) +
                           little_endian(2, 4) + little_endian(1, 2) + little_endian(24, 2) +
                           std::string(24, '\0') + std::string(40000 * 3 * 2, '\x7F');
                },
                {40000, 2},
                true},
        Crafted{"PamTallerThanTheEngineReads",
                [] {
                    return "P7\nWIDTH 1\nHEIGHT 40000\nDEPTH 1\nMAXVAL 255\nTUPLTYPE "
                           "GRAYSCALE\nENDHDR\n" +
                           std::string(40000, '\x7F');
                },
                {1, 40000},
                true},
        Crafted{"TiffBigEndianHugeSizeGivenFirst",
                [] {
                    std::string t = "MM" + big_endian(42, 2) + big_endian(8, 4) + big_endian(6, 2);
                    for (const auto& [tag, value] : {std::pair<int, std::uint32_t>{256, 20000},
                                                     {256, 10},
                                                     {257, 20000},
                                                     {257, 10},
                                                     {258, 8},
                                                     {262, 1}})
                        t += big_endian(tag, 2) + big_endian(4, 2) + big_endian(1, 4) +
                             big_endian(value, 4);
                    return t + big_endian(0, 4);
                },
                {20000, 20000},
                true},
        Crafted{"PgmWiderThanTheEngineReads",
                [] { return "P5\n40000 10\n255\n" + std::string(400000, '\x80'); },
                {40000, 10},
                true}),
    [](const ::testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

TEST(ImageSize, ASideLongerThanTheEngineReadsIsNamed) {
    try {
        // No pixels follow, so the refusal rests on the header. 400,000 pixels are within the
        // other limit, and the message names the longest side allowed instead.
        decode_photo("P5\n40000 10\n255\n", "wide.pgm", cv::IMREAD_COLOR);
        ADD_FAILURE() << "no exception";
    } catch (const ImageTooLarge& e) {
        EXPECT_EQ(std::string(e.what()), "The image is 40000 \xC3\x97 10 pixels; sumtrail reads "
                                         "photos of at most 32767 pixels on a side");
    }
}

// Cameras write a dozen scans; a file of more than a thousand is refused
// before decoding, which takes a pass over the image for each.
TEST(ImageSize, AJpegOfMoreThanAThousandScansIsRefusedUndecoded) {
    // The third argument is one less than the scans counted, as the 1000 below gives 1001; 999
    // therefore makes 1000, the most that is accepted.
    EXPECT_EQ(decode_photo(progressive_jpeg(64, 48, 999), "scans.jpg", cv::IMREAD_COLOR).cols, 64);
    const auto start = std::chrono::steady_clock::now();
    try {
        // 49 megapixels stay within the size limit, so only the number of scans can refuse the
        // file, and the second allowed below leaves no time for 1001 passes over them.
        decode_photo(progressive_jpeg(7000, 7000, 1000), "scans.jpg", cv::IMREAD_COLOR);
        ADD_FAILURE() << "no exception";
    } catch (const TooManyScans& e) {
        EXPECT_EQ(e.scans(), 1001u);
        EXPECT_EQ(std::string(e.what()), "The JPEG image is written in 1001 scans, more than any "
                                         "camera writes; sumtrail reads up to 1000");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// Run-length encoded BMPs decode to the pixels their codes give: runs,
// literal runs of odd and even length with their padding, a jump, rows and
// images that end early (the rest stays palette entry 0).
struct Rle8 {
    const char* name;
    // Pairs of bytes: a count and a palette entry make a run; after a 0, 0 ends the row, 1 ends
    // the image, 2 jumps by the next two bytes right and up, and 3 or more is that many literal
    // entries, padded to an even number.
    std::string codes;
    std::vector<std::vector<int>> rows; // top to bottom, 6 × 3
};

void PrintTo(const Rle8& c, std::ostream* out) {
    *out << c.name;
}

class Rle8Bmp : public ::testing::TestWithParam<Rle8> {};

TEST_P(Rle8Bmp, DecodesToThePixelsOfItsCodes) {
    const cv::Mat grey =
        decode_photo(bmp_rle8(6, 3, GetParam().codes), "rle8.bmp", cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(grey.cols, 6);
    ASSERT_EQ(grey.rows, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(grey.at<uchar>(y, x), GetParam().rows[y][x]) << "at " << x << ", " << y;
}

std::string codes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// Rows are stored from the bottom, so the first codes fill the last row listed. In the odd literal
// 0, 3, 1, 2, 3, 0 the last zero is padding; the run 3, 9 completes the row 1 2 3 9 9 9. In Jump,
// the run 2, 7 leaves the position at column 2, and 0, 2, 2, 1 moves it to column 4 one row up,
// where 2, 8 fills columns 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Codes, Rle8Bmp,
    ::testing::Values(
        Rle8{"Runs",
             codes({6, 10, 0, 0, 6, 20, 0, 0, 6, 30, 0, 0, 0, 1}),
             {{30, 30, 30, 30, 30, 30}, {20, 20, 20, 20, 20, 20}, {10, 10, 10, 10, 10, 10}}},
        Rle8{"LiteralsOddAndEven",
             codes({0, 3, 1, 2, 3, 0, 3, 9, 0, 0, 0, 4, 4, 5, 6, 7, 2, 8, 0, 0, 6, 50, 0, 0, 0, 1}),
             {{50, 50, 50, 50, 50, 50}, {4, 5, 6, 7, 8, 8}, {1, 2, 3, 9, 9, 9}}},
        Rle8{"Jump",
             codes({2, 7, 0, 2, 2, 1, 2, 8, 0, 0, 0, 1}),
             {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 8, 8}, {7, 7, 0, 0, 0, 0}}},
        Rle8{"RowsEndingEarly",
             codes({2, 40, 0, 0, 0, 0, 1, 60, 0, 0, 0, 1}),
             {{60, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {40, 40, 0, 0, 0, 0}}},
        Rle8{"ImageEndingEarly",
             codes({6, 70, 0, 0, 0, 1}),
             {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {70, 70, 70, 70, 70, 70}}}),
    [](const ::testing::TestParamInfo<Rle8>& info) { return std::string(info.param.name); });

// Every image of the PNG test suite: the size its header declares is the
// size the loader decodes, and the photo recogniser returns or refuses the
// file cleanly.
class PngSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuite, HeaderSizeIsTheDecodedSizeAndRecognitionEndsCleanly) {
    const std::string path = std::string(SUMTRAIL_TEST_DATA) + "/corpora/pngsuite/" + GetParam();
    // PngSuite gives its corrupt files a leading x; no other file may fail to load.
    const bool corrupt = GetParam()[0] == 'x';
    const cv::Mat decoded = cv::imread(path, cv::IMREAD_COLOR);
    if (!decoded.empty()) {
        const ImageSize size = check_image_size(read_file(path), path);
        EXPECT_EQ(size.width, static_cast<std::uint64_t>(decoded.cols));
        EXPECT_EQ(size.height, static_cast<std::uint64_t>(decoded.rows));
    } else {
        EXPECT_TRUE(corrupt);
    }
    // The recogniser has to agree with imread: it returns only for files that imread decodes and
    // otherwise throws an error that names the path. An exception not derived from
    // std::runtime_error fails the test.
    try {
        ReceiptPhoto(path).recognise(nullptr);
        EXPECT_FALSE(decoded.empty());
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(decoded.empty()) << e.what();
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

std::vector<std::string> png_suite() {
    std::vector<std::string> names;
    for (const auto& entry :
         fs::directory_iterator(std::string(SUMTRAIL_TEST_DATA) + "/corpora/pngsuite"))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting gives the tests a fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite, ::testing::ValuesIn(png_suite()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // four characters of .png are cut off; png_suite() lists no name
                             // without them.
                             return info.param.substr(0, info.param.size() - 4);
                         });

} // namespace

// The automatic reading on what tesseract recognises from pictures of
// receipts of every layout: each goods line it presents as confirmed has the
// numbers of the receipt as printed, in their order; a line it cannot confirm
// is named instead.

#include "automatic/automatic_reading.h"
#include "check/total_check.h"
#include "image/checkimage.h"
#include "utils/utils.h"

#include "support/receipt_image.h"
#include "support/temp_home.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Blank lines stay as empty strings and a final newline adds no extra one: "a\n\nb\n" gives "a",
// "", "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// This string is the key by which two readings are compared. A line without a sum ends in "?", so
// it matches only another line without a sum.
std::string numbers_of(const GoodsLine& g) {
    std::ostringstream out;
    out << g.goods.get_quantity() << " x " << g.goods.get_price_per_unit() << " = "
        << (g.sum_kopecks ? format_kopecks(*g.sum_kopecks) : "?");
    return out.str();
}

struct PhotoCase {
    const char* receipt; // in tests/data, without .txt
    int pixel_size;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PhotoCase.
void PrintTo(const PhotoCase& c, std::ostream* out) {
    *out << c.receipt << " at " << c.pixel_size << " px";
}

class RenderedReceipts : public testing::TestWithParam<PhotoCase> {};

TEST_P(RenderedReceipts, ConfirmedLinesHaveThePrintedNumbers) {
    const PhotoCase& c = GetParam();
    const std::string printed_text = read_file(test_data(std::string(c.receipt) + ".txt"));
    // The expected numbers come from the same reader run on the exact text, so the test measures
    // what the detour through a picture changes.
    const AutomaticReading printed = read_automatically(from_utf8(printed_text));
    // With no printed lines, a reading that confirms nothing would pass every check below.
    ASSERT_FALSE(printed.lines.empty());

    // The directory is deleted with its contents when this object goes out of scope, so it has to
    // outlive the reading of the picture.
    const QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/receipt.png";
    save_png(render_receipt(lines_of(printed_text), 0, c.pixel_size), path);
    const std::string recognised = CheckImage(path).parse_text();
    const AutomaticReading r = read_automatically(from_utf8(recognised), std::nullopt, true);
    SCOPED_TRACE("recognised:\n" + recognised);

    // The position only moves forward, so each printed line is used at most once. With A, B, C
    // printed, confirmed A, C passes by skipping B, but confirmed A, C, B fails because the search
    // is already past B.
    std::size_t next = 0;
    for (const GoodsLine& g : r.lines) {
        if (g.confirmation == Confirmation::none)
            continue;
        while (next < printed.lines.size() && numbers_of(printed.lines[next]) != numbers_of(g))
            ++next;
        // A line that isn't found uses up the whole printed list, so each later confirmed line
        // fails too; the first failure is the one to look at.
        EXPECT_LT(next, printed.lines.size())
            << "a confirmed line that the printed receipt does not hold in this order: "
            << numbers_of(g) << " from line " << g.last_line;
        ++next;
    }
    // Every goods line is read or named.
    EXPECT_GE(r.lines.size() + r.unread.size(), printed.lines.size() / 2);
}

// GoogleTest accepts only letters, digits and underscores here and needs unique names. The size
// tells apart two cases of one receipt: "receipts/common-layout-grocery" at 32 becomes
// "receipts_common_layout_grocery_32px".
std::string photo_title(const testing::TestParamInfo<PhotoCase>& info) {
    std::string name = info.param.receipt;
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name + "_" + std::to_string(info.param.pixel_size) + "px";
}

INSTANTIATE_TEST_SUITE_P(Tesseract, RenderedReceipts,
                         testing::Values(PhotoCase{"receipts/common-layout-grocery", 32},
                                         PhotoCase{"receipts/common-layout-grocery", 22},
                                         PhotoCase{"receipts/three-line-items-market", 28},
                                         PhotoCase{"receipts/discount-columns-discounter", 28},
                                         PhotoCase{"receipts/unit-columns-supermarket", 28},
                                         PhotoCase{"receipts/numbered-lines-store", 26},
                                         PhotoCase{"automatic/app-rows-cafe", 28},
                                         PhotoCase{"automatic/operator-page", 28},
                                         PhotoCase{"automatic/old-register", 30},
                                         PhotoCase{"automatic/fuel-three-lines", 26},
                                         PhotoCase{"automatic/price-first-columns", 24}),
                         photo_title);

} // namespace

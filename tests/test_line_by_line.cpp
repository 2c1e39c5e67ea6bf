// Store modules read goods line by goods line, as text recognised from a
// photo is read: every shipped module on every receipt written for it, whole
// and with one line's price misread.

#include "reading/line_by_line.h"
#include "reading/reading.h"
#include "utils/utils.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One run of the tests below: cases() pairs each receipt with the module that can read it, and
// receipt_text() and module_of() turn the two file names into the text and the StoreModule.
struct ReceiptCase {
    std::string receipt; // in tests/data/receipts
    std::string module;  // in modules/stores
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReceiptCase; a failure then shows the receipt's file name.
void PrintTo(const ReceiptCase& c, std::ostream* out) {
    *out << c.receipt;
}

// Binary mode keeps line ends as they are stored. A file that can't be opened gives an empty text,
// not an error.
std::wstring receipt_text(const std::string& name) {
    std::ifstream in(test_data("receipts/" + name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return from_utf8(bytes.str());
}

std::vector<ReceiptCase> cases() {
    std::vector<ReceiptCase> all;
    for (const auto& entry : std::filesystem::directory_iterator(test_data("receipts"))) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".txt")
            continue;
        // A receipt's file name begins with its module's ("common-layout-…"),
        // the shared samples are of the common layout.
        std::string module = "common-layout";
        // rfind() with position 0 tests for a prefix only: "unit-columns-2.txt" would get
        // unit-columns.json, while a name with none of these prefixes keeps common-layout. A
        // receipt for a new layout needs its prefix added here, or it is read with the common
        // module.
        for (const char* layout :
             {"three-line-items", "discount-columns", "unit-columns", "numbered-lines"})
            if (name.rfind(layout, 0) == 0)
                module = layout;
        all.push_back({name, module + ".json"});
    }
    // The directory is walked in an unspecified order; sorting gives the tests the same order on
    // every machine.
    std::sort(all.begin(), all.end(),
              [](const ReceiptCase& a, const ReceiptCase& b) { return a.receipt < b.receipt; });
    return all;
}

StoreModule module_of(const ReceiptCase& c) {
    return StoreModule(std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + c.module);
}

std::string texts(const std::vector<UnreadLine>& unread) {
    std::string out;
    for (const UnreadLine& line : unread)
        out += "\n" + std::to_string(line.line + 1) + ": " + line.text;
    return out;
}

// Compares in order, stepping over goods[left_out]: with three goods and left_out 1, the two lines
// are held against goods 0 and 2. Passing goods.size() leaves nothing out. Goods missing at the
// end go unnoticed here, so callers check the number of lines first.
void expect_same_goods(const std::vector<GoodsLine>& lines, const std::vector<Goods>& goods,
                       std::size_t left_out) {
    std::size_t g = 0;
    for (const GoodsLine& line : lines) {
        if (g == left_out)
            ++g;
        ASSERT_LT(g, goods.size());
        EXPECT_EQ(line.goods.get_name(), goods[g].get_name());
        EXPECT_DOUBLE_EQ(line.goods.get_price_per_unit(), goods[g].get_price_per_unit());
        EXPECT_DOUBLE_EQ(line.goods.get_quantity(), goods[g].get_quantity());
        EXPECT_EQ(line.confirmation, Confirmation::own_arithmetic) << line.goods.get_name();
        ++g;
    }
}

class LineByLine : public testing::TestWithParam<ReceiptCase> {};

TEST_P(LineByLine, AWholeReceiptGivesWhatThePlainReadingGives) {
    const StoreModule module = module_of(GetParam());
    const std::wstring text = receipt_text(GetParam().receipt);
    const ReceiptReading plain = read_receipt(module, text);
    // Without this, a module that finds nothing would pass by comparing two empty readings.
    ASSERT_FALSE(plain.goods.empty());
    const LineByLineReading lines = read_line_by_line(module, text);
    EXPECT_TRUE(lines.unread.empty()) << texts(lines.unread);
    ASSERT_EQ(lines.lines.size(), plain.goods.size());
    expect_same_goods(lines.lines, plain.goods, plain.goods.size());
    // Equal values could still come from another place in the text, such as a second line with the
    // same price, so the offsets must agree too.
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        EXPECT_EQ(lines.lines[i].name.position, plain.names[i].position);
        EXPECT_EQ(lines.lines[i].sum.position, plain.sums[i].position);
    }
}

// Each line's price with one digit misread in turn: that line is named as
// unread, on the text line of its numbers, and every other line stands.
TEST_P(LineByLine, AMisreadPriceCostsItsLineOnly) {
    const StoreModule module = module_of(GetParam());
    const std::wstring text = receipt_text(GetParam().receipt);
    const ReceiptReading plain = read_receipt(module, text);
    for (std::size_t k = 0; k < plain.goods.size(); ++k) {
        SCOPED_TRACE("goods line " + std::to_string(k + 1));
        std::wstring misread = text;
        const FieldMatch& price = plain.prices[k];
        // Changing a digit other than 0 alters the value: 1.20 becomes 2.20, and 9.50 becomes
        // 8.50, as 9 has no next digit. One character replaces another, so the rest of the text
        // keeps its offsets.
        const std::size_t digit = misread.find_first_of(L"123456789", price.position);
        // The search doesn't stop at the end of the price; a price of zeros alone would otherwise
        // have a digit of a later field changed.
        ASSERT_LT(digit, price.position + price.length);
        misread[digit] = misread[digit] == L'9' ? L'8' : static_cast<wchar_t>(misread[digit] + 1);

        const LineByLineReading lines = read_line_by_line(module, misread);
        ASSERT_EQ(lines.unread.size(), 1u) << texts(lines.unread);
        const UnreadLine& unread = lines.unread.front();
        EXPECT_EQ(unread.reason, UnreadLine::Reason::does_not_add_up);
        // The number of line breaks before the changed digit is the zero-based number of its line.
        EXPECT_EQ(unread.line, static_cast<std::size_t>(
                                   std::count(misread.begin(), misread.begin() + digit, L'\n')))
            << unread.text;
        ASSERT_EQ(lines.lines.size(), plain.goods.size() - 1);
        expect_same_goods(lines.lines, plain.goods, k);
    }
}

INSTANTIATE_TEST_SUITE_P(Receipts, LineByLine, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<ReceiptCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name. Four characters are cut because cases() lets in only names
                             // ending in ".txt".
                             std::string name;
                             for (char c :
                                  info.param.receipt.substr(0, info.param.receipt.size() - 4))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Lines that lost a part in recognition, with the corner shop's patterns and
// a sum after each line: what is missing is named.
TEST(LineByLineMissing, NamesWhatIsMissing) {
    TempHome home;
    nlohmann::json m =
        nlohmann::json::parse(store_json("Corner", "[A-Z][a-z]+(?= )", "[0-9]+\\.[0-9]{2}(?= x)",
                                         "[0-9]+(?= pc)", "ITEMS\n", "TOTAL"));
    // The lookbehind takes only the figure after "= ", so in the Bread line it finds 2.40 and not
    // the price 1.20.
    m["goods_sum_regex"] = "(?<== )[0-9]+\\.[0-9]{2}";
    const StoreModule module(home.add_store("corner.json", m.dump()));
    // The Milk line has no digits before " pc" and the line after it no capitalised word, so each
    // lacks one field while its other fields still match.
    const std::wstring text = L"ITEMS\n"
                              L"Bread 1.20 x 2 pc = 2.40\n"
                              L"Milk 0.95 x pc = 0.95\n"
                              L"  3.50 x 2 pc = 7.00\n"
                              L"Eggs 2.10 x 1 pc = 2.10\n"
                              L"TOTAL 13.40\n";
    const LineByLineReading r = read_line_by_line(module, text);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].goods.get_name(), "Bread");
    EXPECT_EQ(r.lines[1].goods.get_name(), "Eggs");
    ASSERT_EQ(r.unread.size(), 2u) << texts(r.unread);
    EXPECT_EQ(r.unread[0].reason, UnreadLine::Reason::incomplete);
    EXPECT_EQ(r.unread[0].line, 2u);
    // Compared as a whole, so the test also fails if a part that is present is named as missing.
    EXPECT_EQ(r.unread[0].missing, unsigned(UnreadLine::quantity));
    EXPECT_EQ(r.unread[1].line, 3u);
    EXPECT_EQ(r.unread[1].missing, unsigned(UnreadLine::name));
}

} // namespace

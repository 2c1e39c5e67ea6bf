/*
 * Checks the conversions between wide strings and UTF-8, to_utf8 and from_utf8, on hand-written
 * tables and on two corpora from the test data. Well-formed text has to come back unchanged from a
 * round trip, while malformed text has to end in std::range_error. The hand-written rejection
 * cases compare the message of that error as well; the corpus tests check only its type. The
 * corpus files are read as raw bytes and cut by split_lines before anything is decoded, so each
 * line or record is judged on its own.
 */
#include "utils/utils.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both halves are strings with a length, not character pointers, so the row that holds a single
// NUL keeps its size of 1 instead of looking empty.
struct RoundTrip {
    std::wstring wide;
    std::string narrow;
};

class Utf8RoundTrip : public testing::TestWithParam<RoundTrip> {};

// Each direction starts from the table, not from the other's result, so two errors that cancel
// each other out cannot pass.
TEST_P(Utf8RoundTrip, ConvertsBothWays) {
    EXPECT_EQ(to_utf8(GetParam().wide), GetParam().narrow);
    EXPECT_EQ(from_utf8(GetParam().narrow), GetParam().wide);
}

// The rows cover each encoded length: U+0451 takes two bytes, U+20BD three and U+1F600 four.
// U+D7FF and U+E000 are the neighbours of the surrogate range and U+10FFFF is the last code point,
// so a limit that is off by one fails here.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8RoundTrip,
    testing::Values(RoundTrip{L"", ""}, RoundTrip{L"A", "A"},
                    RoundTrip{std::wstring(1, L'\0'), std::string(1, '\0')},
                    RoundTrip{L"\u0451", "\xD1\x91"}, RoundTrip{L"\u20BD", "\xE2\x82\xBD"},
                    RoundTrip{L"\U0001F600", "\xF0\x9F\x98\x80"},
                    // a byte-order mark is an ordinary character, kept both ways
                    RoundTrip{L"\uFEFFA", "\xEF\xBB\xBF"
                                          "A"},
                    RoundTrip{L"\uD7FF\uE000\U0010FFFF",
                              "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
                    RoundTrip{L"\uFFFE\uFFFF\uFDD0", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90"},
                    RoundTrip{L"Хлеб 1.20 x 2", "\xD0\xA5\xD0\xBB\xD0\xB5\xD0\xB1 1.20 x 2"}));

TEST(ToUtf8, RejectsValuesThatAreNotUnicodeScalars) {
    // Both ends of each surrogate half are tried, with the first value above U+10FFFF and the
    // largest 32-bit one.
    for (const char32_t c : {char32_t(0x110000), char32_t(0xD800), char32_t(0xDBFF),
                             char32_t(0xDC00), char32_t(0xDFFF), char32_t(0xFFFFFFFF)}) {
        SCOPED_TRACE(static_cast<unsigned long>(c));
        // The bad value follows two good characters, so a check of the first character alone would
        // miss it. The cast needs a 32-bit wchar_t: in 16 bits 0x110000 would turn into 0, which
        // converts.
        const std::wstring text = L"ok" + std::wstring(1, static_cast<wchar_t>(c));
        // EXPECT_THROW would check only the type; catching by hand lets the message be compared
        // too.
        try {
            to_utf8(text);
            ADD_FAILURE() << "no error";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "wstring_convert::to_bytes");
        }
    }
}

TEST(FromUtf8, RejectsMalformedInput) {
    // Some literals are split because a hex escape takes in every hex digit after it: written in
    // one piece, \xD1A would be a single escape.
    const std::vector<std::string> cases = {
        "\x80",             // stray continuation byte
        "a\xBF",            // stray continuation byte after text
        "\xC0\xAF",         // overlong "/"
        "\xC1\xBF",         // overlong
        "\xE0\x80\xAF",     // overlong, three bytes
        "\xF0\x80\x80\xAF", // overlong, four bytes
        "\xC0\x80",         // overlong NUL
        "\xED\xA0\x80",     // surrogate U+D800
        "\xED\xBF\xBF",     // surrogate U+DFFF
        "\xF4\x90\x80\x80", // U+110000
        "\xF5\x80\x80\x80", // lead byte never used
        "\xFE",
        "\xFF",
        "\xD1",         // cut off at the end
        "\xE2\x82",     // cut off at the end
        "\xF0\x9F\x98", // cut off at the end
        "\xD1"
        "A", // continuation missing before further text
        "\xE2\x82"
        "A",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        try {
            from_utf8(bytes);
            ADD_FAILURE() << "no error";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "wstring_convert::from_bytes");
        }
    }
}

// Drops the line feeds and keeps empty lines, but a feed at the very end adds none: "a\n\nb\n"
// gives "a", "" and "b". Empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // On the last line without a feed, end is npos; the length is then larger than what is
        // left, and substr stops at the end of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Markus Kuhn's stress test, line by line: the malformed lines are rejected,
// every other line decodes to 79 code points and encodes back to its bytes.
TEST(FromUtf8, KuhnStressTest) {
    const std::string text = read_file(test_data("corpora/utf8-kuhn-stress-test/UTF-8-test.txt"));
    const std::vector<std::string> lines = split_lines(text);
    // The line numbers below hold only for a file of exactly this many lines.
    ASSERT_EQ(lines.size(), 300u);

    std::set<int> malformed = {75, 76, 93, 124, 125, 130, 135, 140, 145, 169};
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{{83, 85},
                                                                      {102, 103},
                                                                      {105, 110},
                                                                      {114, 117},
                                                                      {153, 162},
                                                                      {175, 177},
                                                                      {207, 211},
                                                                      {220, 224},
                                                                      {232, 236},
                                                                      {247, 253},
                                                                      {257, 264}}) {
        for (int n = first; n <= last; ++n)
            malformed.insert(n);
    }
    // Ten single lines and 58 from the ranges. A number listed twice would vanish in the set and
    // show here.
    ASSERT_EQ(malformed.size(), 68u);

    EXPECT_THROW(from_utf8(text), std::range_error);
    for (int n = 1; n <= 300; ++n) {
        SCOPED_TRACE("line " + std::to_string(n));
        const std::string& line = lines[static_cast<std::size_t>(n - 1)];
        if (malformed.count(n)) {
            EXPECT_THROW(from_utf8(line), std::range_error);
            continue;
        }
        std::wstring wide;
        ASSERT_NO_THROW(wide = from_utf8(line));
        if (n >= 61) {
            EXPECT_EQ(wide.size(), 79u);
        }
        EXPECT_EQ(to_utf8(wide), line);
    }
}

// Line 71 holds U+0000 and line 80 U+007F: both decode, NUL does not end the text.
TEST(FromUtf8, KuhnStressTestControlCharacters) {
    const std::vector<std::string> lines =
        split_lines(read_file(test_data("corpora/utf8-kuhn-stress-test/UTF-8-test.txt")));
    EXPECT_NE(from_utf8(lines[70]).find(L'\0'), std::wstring::npos);
    EXPECT_NE(from_utf8(lines[79]).find(L'\x7F'), std::wstring::npos);
}

// The machine-readable list of valid and invalid sequences.
TEST(FromUtf8, Utf8TestsCorpus) {
    const std::string records = read_file(test_data("corpora/utf8tests/utf8tests.bin"));
    int valid = 0;
    int invalid = 0;
    for (const std::string& record : split_lines(records)) {
        const std::size_t first = record.find(':');
        // Without any colon, first is npos and first + 1 wraps to 0, so this search finds nothing
        // either and the assertion below reports the record.
        const std::size_t second = record.find(':', first + 1);
        ASSERT_NE(second, std::string::npos) << record;
        const std::string id = record.substr(0, first);
        // For a record such as "7:valid:A" the colons are at 1 and 7, which leaves 7 - 1 - 1 = 5
        // characters, "valid".
        const std::string kind = record.substr(first + 1, second - first - 1);
        // Takes everything after the second colon, so a colon among the tested bytes is kept.
        const std::string bytes = record.substr(second + 1);
        SCOPED_TRACE("case " + id);
        if (kind == "valid") {
            ++valid;
            std::wstring wide;
            ASSERT_NO_THROW(wide = from_utf8(bytes));
            EXPECT_EQ(to_utf8(wide), bytes);
        } else {
            ASSERT_EQ(kind, "invalid");
            ++invalid;
            EXPECT_THROW(from_utf8(bytes), std::range_error);
        }
    }
    // Guards against a misread file rather than counting tests.
    EXPECT_EQ(valid, 77);
    EXPECT_EQ(invalid, 145);
}

} // namespace

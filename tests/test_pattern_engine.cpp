// The store patterns' matcher: the matching rules that the module guide
// promises, the same matches as the engine store modules ran on before, and
// the process-wide cache of compiled patterns.
#include "parser/module.h"
#include "parser/parser.h"
#include "pattern/pattern.h"
#include "utils/utils.h"

#include "reference/boost_pattern.h"
#include "support/store_file.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Matches = std::vector<TextMatch>;

// Turns matches into text such as "[0,2][3,2]", position before length, so that a failed
// comparison prints both lists readably. An empty match shows as "[0,0]" and stays distinct from
// "no match".
std::string shown(const Matches& matches) {
    std::string out;
    for (const TextMatch& m : matches)
        out += "[" + std::to_string(m.position) + "," + std::to_string(m.length) + "]";
    return out.empty() ? "no match" : out;
}

// --- The module guide's rules, with the matches they give -------------------

struct Rule {
    // Positions and lengths in expected count wide characters of the text, so a Cyrillic letter
    // counts as one.
    const char* what;
    std::wstring pattern;
    std::wstring text;
    Matches expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in Rule's
// namespace. Without it a failing case would be printed as raw bytes.
void PrintTo(const Rule& rule, std::ostream* os) {
    *os << rule.what;
}

class MatchingRule : public testing::TestWithParam<Rule> {};

// Both engines are held to the same written list, so a failure shows which of them departs from
// the rule. The kind is asserted first because the reference's matches mean nothing if it did not
// run to a result.
TEST_P(MatchingRule, HoldsAndHeldBefore) {
    const Rule& rule = GetParam();
    EXPECT_EQ(shown(Pattern(rule.pattern).all(rule.text)), shown(rule.expected));
    const BoostOutcome before = boost_matches(rule.pattern, rule.text);
    ASSERT_EQ(before.kind, BoostOutcome::Kind::matched) << before.message;
    EXPECT_EQ(shown(before.matches), shown(rule.expected));
}

// In "ab\ncd" the look-ahead accepts "ab" because of the line feed after it and "cd" because of
// the end of the text. A bare "$" on "ab\ncd\n" matches once, at 6, behind the final line feed,
// which is why "a$" finds nothing in "a\n".
INSTANTIATE_TEST_SUITE_P(
    Anchors, MatchingRule,
    testing::Values(
        Rule{"caret only at the start of the text", L"^a", L"a\na", {{0, 1}}},
        Rule{"dollar only at the end of the text", L"a$", L"a\na", {{2, 1}}},
        Rule{"dollar not before a final line feed", L"a$", L"a\n", {}},
        Rule{"an empty caret once", L"^", L"ab\ncd", {{0, 0}}},
        Rule{"an empty dollar once", L"$", L"ab\ncd\n", {{6, 0}}},
        Rule{"line ends anchor with a look-ahead", L"[a-z]+(?=\n|$)", L"ab\ncd", {{0, 2}, {3, 2}}},
        Rule{"word boundaries", L"\\bTea\\b", L"Tea Teapot", {{0, 3}}},
        Rule{"\\Z before the line ends that end the text", L"a\\Z", L"a\r\n", {{0, 1}}}));

INSTANTIATE_TEST_SUITE_P(
    Dot, MatchingRule,
    testing::Values(Rule{"dot refuses a line feed", L"a.b", L"a\nb", {}},
                    Rule{"dot refuses a carriage return", L"a.b", L"a\rb", {}},
                    Rule{"dot refuses a form feed", L"a.b", L"a\fb", {}},
                    Rule{"dot refuses U+0085", L"a.b", L"a\u0085b", {}},
                    Rule{"dot refuses U+2028", L"a.b", L"a\u2028b", {}},
                    Rule{"dot refuses U+2029", L"a.b", L"a\u2029b", {}},
                    Rule{"dot takes a vertical tab", L"a.b", L"a\vb", {{0, 3}}},
                    Rule{"dot takes blanks and letters", L"a.b.c.d", L"a b\tcёd", {{0, 7}}},
                    Rule{"dot-plus stays in its line", L".+", L"ab\ncd", {{0, 2}, {3, 2}}},
                    Rule{"a class of both takes all", L"[\\s\\S]+", L"a\nb", {{0, 3}}}));

// The ranges follow code points: а-я is U+0430 to U+044F and А-Я is U+0410 to U+042F, while ё is
// U+0451 and Ё is U+0401. In "привет ёлка" the second match therefore starts at 8, one past the ё.
INSTANTIATE_TEST_SUITE_P(
    Ranges, MatchingRule,
    testing::Values(Rule{"small letters lack yo", L"[а-я]+", L"привет ёлка", {{0, 6}, {8, 3}}},
                    Rule{"capitals lack Yo", L"[А-Я]+", L"ЁЛКА", {{1, 3}}},
                    Rule{"yo written out", L"[а-яё]+", L"ёлка", {{0, 4}}},
                    Rule{"both letters x", L"[xх]", L"x х", {{0, 1}, {2, 1}}},
                    Rule{"digits are ASCII", L"\\d+", L"12 \u0663\u0664", {{0, 2}}},
                    Rule{"word characters are ASCII", L"\\w+", L"abc жук", {{0, 3}}},
                    Rule{"no-break space is no blank", L"\\s", L"a\u00a0b c", {{3, 1}}}));

INSTANTIATE_TEST_SUITE_P(
    Case, MatchingRule,
    testing::Values(Rule{"Latin case counts", L"Milk", L"milk MILK Milk", {{10, 4}}},
                    Rule{"Cyrillic case counts", L"молоко", L"Молоко МОЛОКО", {}},
                    Rule{"a range of small letters", L"[a-z]+", L"Tea", {{1, 2}}}));

// In "Za" the look-ahead sees the a at 1 without using it up, b? matches nothing, and the final a
// takes that same letter, giving position 1 and length 1.
INSTANTIATE_TEST_SUITE_P(
    LookAround, MatchingRule,
    testing::Values(
        Rule{"a look-ahead is not part of the match", L"[0-9]+(?= pc)", L"2 pc 3 kg", {{0, 1}}},
        Rule{"a look-behind neither", L"(?<=ИТОГ =)[0-9]+", L"ИТОГ =15", {{6, 2}}},
        Rule{"negative look-arounds", L"(?<![0-9])[0-9]{2}(?![0-9])", L"1 22 333", {{2, 2}}},
        Rule{"a look-ahead's letter is the pattern's last", L"(?=a)b?a", L"Za", {{1, 1}}},
        Rule{"a look-behind sees text before the last match",
             L"(?<=[0-9] )[a-z]+",
             L"1 ab cd 2 ef",
             {{2, 2}, {10, 2}}}));

// After an empty match the search first tries for a non-empty one at the same place, then moves on
// by one character. "|a" on "a" shows both steps: empty at 0, "a" at 0, empty at the end. "a*" on
// "baaa" finds no longer match at 0, so it goes on to the three letters at 1.
INSTANTIATE_TEST_SUITE_P(
    EmptyMatches, MatchingRule,
    testing::Values(
        Rule{"matches never overlap", L"aa", L"aaaa", {{0, 2}, {2, 2}}},
        Rule{"an empty match, then a long one at the next place",
             L"a*",
             L"baaa",
             {{0, 0}, {1, 3}, {4, 0}}},
        Rule{"the empty pattern everywhere", L"", L"ab", {{0, 0}, {1, 0}, {2, 0}}},
        Rule{"an empty look-ahead at each place", L"(?=a)", L"aa", {{0, 0}, {1, 0}}},
        Rule{"a non-empty match where an empty one was", L"|a", L"a", {{0, 0}, {0, 1}, {1, 0}}}));

// Under (?x) the blank does not separate a repeat from its sign. "a+ ?" is lazy and takes one
// letter at a time. "a* ?+b" settles for no a at all and cannot extend, so it matches only the b
// at 3. "a+ +a" keeps all three letters and leaves none for the last a.
INSTANTIATE_TEST_SUITE_P(
    FreeSpacing, MatchingRule,
    testing::Values(
        Rule{"blanks before a repeat's lazy sign", L"(?x)a+ ?", L"aaa", {{0, 1}, {1, 1}, {2, 1}}},
        Rule{"blanks in a repeat both lazy and possessive", L"(?x)a* ?+b", L"aaab", {{3, 1}}},
        Rule{"blanks before a possessive sign", L"(?x)a+ +a", L"aaa", {}}));

// --- Syntax only the old engine read, still read -------------------------

class AcceptedBefore : public testing::TestWithParam<std::wstring> {};

// The first check proves that the reference engine really accepts the entry. Only compiling is
// tested here; the matches of these patterns are not compared.
TEST_P(AcceptedBefore, StillCompiles) {
    ASSERT_EQ(boost_matches(GetParam(), L"").kind, BoostOutcome::Kind::matched);
    EXPECT_NO_THROW(Pattern{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Syntax, AcceptedBefore,
                         testing::Values(L"a{ 1 , 2 }", L"a{+2}", L"a{2,-1}", L"[a-\\d]", L"[\\Q]",
                                         L"\\Qa.b", L"\\E", L"\\o", L"\\u\\l\\h",
                                         L"a(?#unterminated", L"(?<n>a)(?<n>b)", L"a*?+", L"(?i)*a",
                                         L"(?i)a|?b", L"(?i:+a)", L"[[.a.]]", L"\\x{+41}",
                                         L"a++(?#c)", L"(a)?(?(1){1,2}+a)"));

// --- The same matches as before, on the shipped modules -------------------

std::vector<std::string> files_in(const std::string& directory, const std::string& extension) {
    // Holds bare file names, so callers join the directory on again. The extension is compared
    // with its dot, and subdirectories are not entered.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().extension() == extension)
            files.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting keeps the order of texts and test cases
    // the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// The fixture receipts, and each of them again with other line ends, since the
// line-end rules are where engines differ most.
std::vector<std::wstring> receipt_texts() {
    std::vector<std::wstring> texts;
    for (const std::string& name : files_in(test_data("receipts"), ".txt")) {
        const std::wstring text = from_utf8(read_file(test_data("receipts/" + name)));
        texts.push_back(text);
        // Each receipt yields six texts. A vertical tab is no line end for the dot, so that
        // variant lets a dot-based pattern run across what were separate lines.
        for (const std::wstring line_end : {L"\r\n", L"\r", L"\u2028", L"\f\n", L"\v"}) {
            std::wstring changed;
            for (const wchar_t c : text)
                changed += c == L'\n' ? line_end : std::wstring(1, c);
            texts.push_back(changed);
        }
    }
    return texts;
}

class ShippedModule : public testing::TestWithParam<std::string> {};

TEST_P(ShippedModule, MatchesWhatItMatchedBefore) {
    const StoreModule module(std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + GetParam());
    for (const std::wstring& text : receipt_texts()) {
        const BodyRange range = module.body_range(text);
        const std::wstring body = text.substr(range.start, range.length);
        for (const std::string& key : StoreModule::pattern_keys()) {
            const std::optional<std::wstring> pattern = module.pattern_member(key);
            if (!pattern)
                continue;
            SCOPED_TRACE(key);
            // Each pattern is tried on the whole text and on the trimmed body, because anchors and
            // look-arounds can give different matches at the cut edges.
            for (const std::wstring* searched : {&text, &body}) {
                const BoostOutcome before = boost_matches(*pattern, *searched);
                ASSERT_EQ(before.kind, BoostOutcome::Kind::matched) << before.message;
                EXPECT_EQ(shown(Pattern(*pattern).all(*searched)), shown(before.matches));
            }
            const BoostOutcome first = boost_search(*pattern, text);
            const std::optional<TextMatch> found = Pattern(*pattern).search(text);
            // search returns at most one match, so it is wrapped in a list, empty when nothing was
            // found, to be compared in the same form as all.
            EXPECT_EQ(shown(found ? Matches{*found} : Matches{}), shown(first.matches));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ShippedModule,
                         testing::ValuesIn(files_in(SUMTRAIL_SAMPLE_MODULES, ".json")),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "a-b.json" becomes "a_b". Names must also be unique: two
                             // files that differ only in "-" against "_" would clash.
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- Compiled patterns, once per process -----------------------------------

TEST(PatternCache, ModuleCompilesItsPatternsOnceForManyReceipts) {
    TempHome home;
    Parser parser;
    parser.set_module(write_store(home, {"ITEMS\n", "TOTAL", "[A-Z][a-z]+(?= )",
                                         "[0-9]+\\.[0-9]{2}(?= x)", "[0-9]+(?= pcs)"}));
    const std::wstring receipt = L"ITEMS\nBread 1.20 x 2 pcs\nTOTAL 2.40\n";
    ASSERT_EQ(parser.parse(receipt).size(), 1u);
    // Taken after a first parse has compiled the module's patterns. The counter covers the whole
    // process, so the tests compare it before and after and never with a fixed number.
    const std::size_t compiled = Pattern::compilations();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(parser.parse(receipt).size(), 1u);
    EXPECT_EQ(Pattern::compilations(), compiled);
}

TEST(PatternCache, KeepsOnlyTheMostRecentlyUsed) {
    const std::wstring first = L"first pattern of the eviction test";
    // The braces are needed: Pattern(first); would declare a variable called first instead of
    // building a temporary from the string.
    Pattern{first};
    const std::size_t compiled = Pattern::compilations();
    Pattern{first};
    EXPECT_EQ(Pattern::compilations(), compiled);
    // As many other patterns as the cache holds, each made distinct by its number, so the first
    // one is pushed out and its next use must compile again.
    for (std::size_t i = 0; i < Pattern::cache_capacity; ++i)
        Pattern{L"eviction test " + std::to_wstring(i)};
    const std::size_t before_again = Pattern::compilations();
    Pattern{first};
    EXPECT_EQ(Pattern::compilations(), before_again + 1);
}

// A failed compilation must not leave a usable entry behind, so the third use has to fail with the
// same message as the first. The place is counted in characters: in UTF-8 bytes it would be 9,
// since the two Cyrillic letters take two bytes each.
TEST(PatternCache, InvalidPatternFailsOnEveryUseWithItsPlace) {
    for (int use = 0; use < 3; ++use) {
        try {
            Pattern{L"[а-я]+**"};
            ADD_FAILURE() << "no error on use " << use;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "quantifier does not follow a repeatable item at character 7 of the "
                         "pattern");
        }
    }
    EXPECT_THROW(Pattern{L"(a"}, std::runtime_error);
    try {
        Pattern{L"(a"};
    } catch (const std::runtime_error& e) {
        // An error at the very end is worded as such, without a character number. No failure is
        // added for a missing exception here, as the check above covers that.
        EXPECT_STREQ(e.what(), "missing closing parenthesis at the end of the pattern");
    }
}

// Recognition parses its variants in parallel: many threads share the cache,
// with more patterns than it keeps.
TEST(PatternCache, ThreadsShareItSafely) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run. An exception
        // that escaped this function would end the whole process.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 400; ++i) {
                // 7 and 300 share no factor, so each thread goes through all 300 patterns in its
                // first 300 rounds, and threads starting at different offsets meet on the same
                // ones.
                const int n = (i * 7 + t) % 300;
                const std::wstring pattern = L"[0-9]+(?= x" + std::to_wstring(n) + L")";
                const std::wstring text = L"12 x" + std::to_wstring(n) + L" 34 x" +
                                          std::to_wstring(n + 1) + L" 56 x" + std::to_wstring(n);
                // For n = 5 the text is "12 x5 34 x6 56 x5": 12 and 56 match and 34 does not. A
                // result mixed up with another thread's pattern would change the count or the
                // places.
                const Matches found = Pattern(pattern).all(text);
                if (found.size() != 2 || found[0].position != 0 || found[1].length != 2)
                    ++wrong;
            }
        });
    }
    // All threads must be joined before wrong is read, and before the vector is destroyed, since
    // destroying a joinable thread ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace

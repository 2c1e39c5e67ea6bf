// Users write store patterns to ECMAScript rules, whichever engine runs them.
// For anchors, "." and bracket ranges both engines must agree.
#include "support/store_file.h"

#include "utils/utils.h"

#include <gtest/gtest.h>

#include <locale>
#include <regex>
#include <string>
#include <vector>

namespace {

// Works out the expected matches with std::wregex, so the tables below need no expected results.
// Empty matches are listed as well.
std::vector<std::string> standard_matches(const std::wstring& pattern, const std::wstring& text) {
    std::wregex re;
    // Must come before assign(), since imbue() discards the pattern held. With the collate flag
    // ranges depend on the locale, and the classic one keeps the order independent of the user's
    // settings.
    re.imbue(std::locale::classic());
    re.assign(pattern, std::regex::ECMAScript | std::regex::collate);
    std::vector<std::string> out;
    for (std::wsregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back(to_utf8(it->str()));
    return out;
}

struct Case {
    std::wstring pattern;
    std::wstring text;
};

class SameAsStandardEngine : public testing::TestWithParam<Case> {};

// The same pattern serves as name, price and quantity because a store needs all three; only the
// names found are compared.
TEST_P(SameAsStandardEngine, FindsTheSameMatches) {
    TempHome home;
    const std::string pattern = to_utf8(GetParam().pattern);
    const StoreModule module = load_store(home, {"S", "E", pattern, pattern, pattern});
    EXPECT_EQ(module.parse_name(GetParam().text),
              standard_matches(GetParam().pattern, GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Anchors, SameAsStandardEngine,
                         testing::Values(Case{L"^a", L"a\na"}, Case{L"a$", L"a\na"},
                                         Case{L"a$", L"a\n"}, Case{L"^", L"ab\ncd"},
                                         Case{L"$", L"ab\ncd\n"}, Case{L"^$", L""},
                                         Case{L"^\\s*$", L"\n\n"}, Case{L"\\ba", L"a ba a"}));

// U+2028 and U+2029 are line ends in ECMAScript, so "." must treat them like a newline.
INSTANTIATE_TEST_SUITE_P(Dot, SameAsStandardEngine,
                         testing::Values(Case{L"a.b", L"a\nb"}, Case{L"a.b", L"a\rb"},
                                         Case{L"a.b", L"a\u2028b"}, Case{L"a.b", L"a\u2029b"},
                                         Case{L"a.b", L"a b\ta-b"}, Case{L".+", L"ab\ncd"},
                                         Case{L"a.b", L"aёb"}, Case{L"[\\s\\S]+", L"a\nb"},
                                         Case{L"[^x]+", L"a\nb"}));

// Ё and ё lie outside А-Я and а-я in Unicode, so "[а-я]+" has to skip the first letter of "ёлка".
// The last range runs from Latin x to Cyrillic х.
INSTANTIATE_TEST_SUITE_P(Ranges, SameAsStandardEngine,
                         testing::Values(Case{L"[а-я]+", L"привет ёлка"},
                                         Case{L"[А-Я]+", L"ПРИВЕТ ЁЛКА"}, Case{L"[А-я]+", L"ЁжИк"},
                                         Case{L"[а-яё]+", L"ёлка"}, Case{L"[0-9]+", L"12.50"},
                                         Case{L"[a-zA-Z]+", L"Milk мол"},
                                         Case{L"[^а-я ]+", L"ab вг Ё"}, Case{L"[x-х]", L"x х"}));

// Covers how the search goes on after a match: "aa" fits twice into "aaaa", not three times, and
// after an empty match the search must still move forward.
INSTANTIATE_TEST_SUITE_P(Iteration, SameAsStandardEngine,
                         testing::Values(Case{L"aa", L"aaaa"}, Case{L"a*", L"baaa"},
                                         Case{L"", L"ab"}, Case{L"(?=a)", L"aa"},
                                         Case{L"[0-9]+(?= x)", L"2 x 3 x4"},
                                         Case{L"\\d+\\.\\d{2}", L"1.20 x 0.95"}));

} // namespace

// Which line of a recognised text each line of the user's edited text came
// from: the photo pane shows a line's place on the photo only through it.

#include "utils/line_origins.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

// A recognised receipt: shop, two goods lines of a name and its numbers, total.
const Lines recognised = {L"Магазин Ромашка", L"Молоко 3,2%",      L"2 шт 89,90 179,80",
                          L"Хлеб ржаной",     L"1 шт 45,50 45,50", L"ИТОГО 225,30"};

// One edit of a text. Origins are zero-based indexes into `before`, with one entry for each line
// of `after`; a removed line shows only as an index that is skipped.
struct OriginCase {
    const char* name;
    Lines before;
    Lines after;
    // The origin of each line of `after`; -1 for none.
    std::vector<int> origins;
};

// Makes GoogleTest show the case by its name instead of its contents.
void PrintTo(const OriginCase& c, std::ostream* out) {
    *out << c.name;
}

class LineOrigins : public testing::TestWithParam<OriginCase> {};

TEST_P(LineOrigins, FollowTheEdit) {
    const OriginCase& c = GetParam();
    // An absent origin becomes -1, which no index can be, so the result compares directly with the
    // table and a failure prints as a plain list of numbers. Comparing whole vectors checks the
    // number of lines as well.
    std::vector<int> found;
    for (const std::optional<std::size_t>& origin : line_origins(c.before, c.after))
        found.push_back(origin ? static_cast<int>(*origin) : -1);
    EXPECT_EQ(found, c.origins);
}

// The table fixes how a changed stretch between kept lines is treated. With as many lines after as
// before, they pair off in order: the corrected total keeps origin 5. With a different number none
// gets an origin: one line split in two gives -1 twice, and two retyped lines plus a new one give
// -1 three times. Equal lines are told apart by their neighbours: with "Скидка" typed in above the
// second "1 шт 10,00 10,00", that line still comes from 3, not 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineOrigins,
    testing::Values(
        OriginCase{"unchanged", recognised, recognised, {0, 1, 2, 3, 4, 5}},
        OriginCase{"number corrected in place",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3,2%", L"2 шт 89,90 179,80", L"Хлеб ржаной",
                    L"1 шт 45,50 45,50", L"ИТОГО 225,80"},
                   {0, 1, 2, 3, 4, 5}},
        OriginCase{"two lines corrected with a kept line between",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3.2%", L"2 шт 89,90 179,80", L"Хлеб ржаной",
                    L"1 шт 45,50 45.50", L"ИТОГО 225,30"},
                   {0, 1, 2, 3, 4, 5}},
        OriginCase{"line typed in above a goods line",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3,2%", L"2 шт 89,90 179,80", L"Кассовый чек",
                    L"Хлеб ржаной", L"1 шт 45,50 45,50", L"ИТОГО 225,30"},
                   {0, 1, 2, -1, 3, 4, 5}},
        OriginCase{"empty line opened above the first line",
                   recognised,
                   {L"", L"Магазин Ромашка", L"Молоко 3,2%", L"2 шт 89,90 179,80", L"Хлеб ржаной",
                    L"1 шт 45,50 45,50", L"ИТОГО 225,30"},
                   {-1, 0, 1, 2, 3, 4, 5}},
        OriginCase{"line removed",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3,2%", L"2 шт 89,90 179,80", L"1 шт 45,50 45,50",
                    L"ИТОГО 225,30"},
                   {0, 1, 2, 4, 5}},
        OriginCase{"line split in two",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3,2%", L"2 шт 89,90", L"179,80", L"Хлеб ржаной",
                    L"1 шт 45,50 45,50", L"ИТОГО 225,30"},
                   {0, 1, -1, -1, 3, 4, 5}},
        OriginCase{"two lines joined",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3,2% 2 шт 89,90 179,80", L"Хлеб ржаной",
                    L"1 шт 45,50 45,50", L"ИТОГО 225,30"},
                   {0, -1, 3, 4, 5}},
        OriginCase{"line corrected and another added beside it",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3,2%", L"2 шт 89,90 179,80", L"Хлеб ржаной 0,5",
                    L"кг", L"1 шт 45,50 45,50", L"ИТОГО 225,30"},
                   {0, 1, 2, -1, -1, 4, 5}},
        OriginCase{"line added above one of two equal lines",
                   {L"Чай", L"1 шт 10,00 10,00", L"Сахар", L"1 шт 10,00 10,00"},
                   {L"Чай", L"1 шт 10,00 10,00", L"Сахар", L"Скидка", L"1 шт 10,00 10,00"},
                   {0, 1, 2, -1, 3}},
        OriginCase{"every line removed", recognised, {}, {}},
        OriginCase{"text typed where nothing was recognised", {}, {L"Хлеб", L"1 шт"}, {-1, -1}},
        OriginCase{"one of the blank lines plain recognition leaves removed",
                   {L"Хлеб ржаной", L"", L"1 шт 45,50 45,50", L"", L"ИТОГО 45,50"},
                   {L"Хлеб ржаной", L"1 шт 45,50 45,50", L"", L"ИТОГО 45,50"},
                   {0, 2, 3, 4}},
        OriginCase{"a misread price between blank lines corrected",
                   {L"Хлеб ржаной", L"", L"1 шт 45,5O 45,5O", L"", L"ИТОГО 45,50"},
                   {L"Хлеб ржаной", L"", L"1 шт 45,50 45,50", L"", L"ИТОГО 45,50"},
                   {0, 1, 2, 3, 4}},
        OriginCase{"a discount line typed in between a name and its numbers",
                   recognised,
                   {L"Магазин Ромашка", L"Молоко 3,2%", L"Скидка 10,00", L"2 шт 89,90 179,80",
                    L"Хлеб ржаной", L"1 шт 45,50 45,50", L"ИТОГО 225,30"},
                   {0, 1, -1, 2, 3, 4, 5}},
        OriginCase{"every line retyped and one added",
                   {L"Xлеб", L"1 шт"},
                   {L"Хлеб", L"1 шт.", L"ИТОГО"},
                   {-1, -1, -1}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "line removed" becomes
        // "line_removed". Case names must therefore differ in more than spaces or punctuation, or
        // two tests would share a name. The cast is needed because std::isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// A changed part too large to compare: the lines around it keep their
// origins and none of it gets one, even where it has as many lines as before.
TEST(LineOriginsOfALargeChange, KeepOnlyTheLinesAroundIt) {
    // The first and last lines are equal in both texts and enclose the changed part.
    Lines before = {L"top"};
    Lines after = {L"top"};
    // No "old" line equals a "new" one, and both sides get 2500 of them. In a small change equal
    // numbers would pair off line by line, as in "number corrected in place", so only the size of
    // this one can leave the lines without origins. The count has to stay above what
    // line_origins() is willing to compare.
    for (int i = 0; i < 2500; ++i) {
        before.push_back(L"old " + std::to_wstring(i));
        after.push_back(L"new " + std::to_wstring(i));
    }
    before.push_back(L"bottom");
    after.push_back(L"bottom");
    const std::vector<std::optional<std::size_t>> origins = line_origins(before, after);
    // Checked first because front() and back() need a vector that isn't empty.
    ASSERT_EQ(origins.size(), after.size());
    EXPECT_EQ(origins.front(), 0u);
    // "bottom" is at index 2501 in both texts. Comparing an optional with a plain value is false
    // when it is empty, so a lost origin fails here too.
    EXPECT_EQ(origins.back(), before.size() - 1);
    // Covers indexes 1 to 2500, leaving out the two kept lines. ASSERT stops at the first wrong
    // line, where EXPECT could report thousands.
    for (std::size_t i = 1; i + 1 < origins.size(); ++i)
        ASSERT_FALSE(origins[i]) << i;
}

} // namespace

// The text of a receipt photo put together from several readings, line by
// line, each goods line from a reading whose arithmetic confirms it.

#include "reading/photo_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

StoreModule common_layout() {
    return StoreModule(std::string(SUMTRAIL_SAMPLE_MODULES) + "/common-layout.json");
}

const std::vector<std::wstring> printed = {
    L"КАССОВЫЙ ЧЕК",
    L"ПРИХОД",
    L"Молоко 3,2% 1л",
    L"1.000 X 79.90              ≡79.90_Б",
    L"Хлеб Бородинский",
    L"1.000 X 45.50              ≡45.50_Б",
    L"Яблоки Гала вес",
    L"0.734 X 129.99             ≡95.41_Б",
    L"Сыр Российский 200г",
    L"1.000 X 159.90            ≡159.90_Б",
    L"ИТОГ                      ≡380.71",
};

// A reading of the printed lines, line i at height 40 i on the photo, with
// some lines read otherwise (by index) and, where `shift` says, every line
// placed a few pixels lower, as another preparation of the photo puts it.
PhotoLines reading(const std::vector<std::pair<std::size_t, std::wstring>>& misread = {},
                   int shift = 0) {
    PhotoLines lines;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        PhotoLine line{printed[i], {30, 100 + 40 * static_cast<int>(i) + shift, 600, 30}, {}};
        for (const auto& [at, text] : misread)
            if (at == i)
                line.text = text;
        lines.push_back(line);
    }
    return lines;
}

std::function<ReceiptResult(const std::wstring&)> reader(const StoreModule& module,
                                                         std::optional<long long> code = {}) {
    return [module, code](const std::wstring& text) {
        return read_receipt_text({text, code, true, true}, StoreChoice::one(module));
    };
}

std::vector<std::string> names(const ReceiptResult& r) {
    std::vector<std::string> out;
    for (const GoodsLine& line : r.lines)
        out.push_back(line.goods.get_name());
    return out;
}

const std::vector<std::string> all_goods = {"Молоко 3,2% 1л", "Хлеб Бородинский", "Яблоки Гала вес",
                                            "Сыр Российский 200г"};

TEST(ChosenPhotoText, TwoReadingsRightOnDifferentLinesGiveBothHalves) {
    const StoreModule module = common_layout();
    // The first reads the milk's numbers wrong, the second, placed lower,
    // lost the apples' line and misread the cheese's sum.
    const std::vector<PhotoLines> readings = {
        reading({{3, L"1.000 X 79.90              ≡73.90_Б"}}),
        reading({{7, L"0.734 X 129.99"}, {9, L"1.000 X 159.90            ≡159.9O_Б"}}, 6)};
    const ChosenPhotoText chosen = choose_photo_text(readings, reader(module), 1);
    EXPECT_EQ(chosen.base, 0u);
    EXPECT_EQ(names(chosen.result), all_goods)
        << std::string(chosen.text.begin(), chosen.text.end());
    EXPECT_EQ(chosen.result.confirmed(), 4u);
    EXPECT_EQ(chosen.lines_from_others, 1u);
    EXPECT_TRUE(chosen.result.unread.empty());
    EXPECT_EQ(chosen.result.verdict(), Verdict::adds_up);
    // The milk's lines came from the second reading, with its places.
    EXPECT_EQ(chosen.lines[3].box.y, 100 + 40 * 3 + 6);
}

TEST(ChosenPhotoText, NeverConfirmsFewerLinesThanTheBestReading) {
    const StoreModule module = common_layout();
    // A reading that puts everything on other places takes nothing.
    PhotoLines elsewhere = reading({{5, L"1.000 X 45.5O"}});
    for (PhotoLine& line : elsewhere)
        line.box.y += 2000;
    const std::vector<PhotoLines> readings = {
        reading({{5, L"1.000 X 45.50              ≡45.60_Б"}}), elsewhere};
    const ChosenPhotoText chosen = choose_photo_text(readings, reader(module), 1);
    // The misread sum of line 5 is told by the total, which alone confirms
    // that line; the others keep their own arithmetic.
    const ReceiptResult best = reader(module)(text_of(readings[0]));
    EXPECT_EQ(best.confirmed(), 3u);
    EXPECT_EQ(chosen.result.confirmed(), best.confirmed());
    EXPECT_EQ(chosen.lines_from_others, 0u);
    ASSERT_EQ(chosen.result.lines.size(), 4u);
    EXPECT_EQ(chosen.result.lines[1].confirmation, Confirmation::receipt_total);
    EXPECT_EQ(chosen.result.lines[1].sum_kopecks, 4550);
    EXPECT_TRUE(chosen.result.unread.empty());
}

// "9" read as "3" in both the price and the sum of one line: its arithmetic
// holds either way, and the receipt's total tells which reading is right.
TEST(ChosenPhotoText, TheTotalDecidesBetweenLinesThatBothAddUp) {
    const StoreModule module = common_layout();
    const std::vector<PhotoLines> readings = {
        reading({{9, L"1.000 X 153.30            ≡153.30_Б"}}),
        reading({{3, L"1.000 X 79.90"}}, 4)};
    const ChosenPhotoText chosen = choose_photo_text(readings, reader(module), 1);
    EXPECT_EQ(chosen.base, 0u);
    EXPECT_EQ(chosen.result.confirmed(), 4u);
    EXPECT_EQ(chosen.result.lines[3].goods.get_price_per_unit(), 159.90);
    EXPECT_EQ(chosen.result.verdict(), Verdict::adds_up);
}

// A reading that lost the lines between a name and the numbers of the goods
// below it would pair them, and their arithmetic confirms the pair: the name
// of the milk with the bread's numbers. It gets the lines it lost back from
// the reading that has them, so that each name keeps its own numbers and the
// milk, whose sum no reading read, is named.
TEST(ChosenPhotoText, AReadingThatLostLinesGetsThemBackFromTheOthers) {
    const StoreModule module = common_layout();
    const auto at = [](int y, const wchar_t* text) {
        return PhotoLine{text, {30, y, 600, 25}, {}};
    };
    const PhotoLines base = {at(100, L"Молоко"), at(130, L"2 X 80.00 =175.00"),
                             at(160, L"Хлеб"),   at(190, L"2 X 40.00 =87.00"),
                             at(220, L"Сыр"),    at(250, L"2 X 100.00 =200.00")};
    const PhotoLines lost = {at(100, L"Молоко"), at(190, L"2 X 40.00 =80.00"), at(220, L"Сыр"),
                             at(250, L"2 X 100.00 =200.00")};
    const ChosenPhotoText chosen = choose_photo_text({base, lost}, reader(module), 1);
    EXPECT_EQ(names(chosen.result), (std::vector<std::string>{"Хлеб", "Сыр"}));
    EXPECT_EQ(chosen.result.confirmed(), 2u);
    EXPECT_EQ(chosen.result.lines[0].goods.get_price_per_unit(), 40.0);
    ASSERT_EQ(chosen.result.unread.size(), 1u);
    EXPECT_EQ(chosen.result.unread[0].line, 1u);
    ASSERT_EQ(chosen.lines.size(), base.size());
    for (std::size_t i = 0; i < base.size(); ++i)
        EXPECT_EQ(chosen.lines[i].box.y, base[i].box.y) << i;
}

TEST(ChosenPhotoText, WithoutGoodsTheFallbackReadingIsTheText) {
    const StoreModule module = common_layout();
    PhotoLines noise = {{L"░░░", {}, {}}};
    const ChosenPhotoText chosen =
        choose_photo_text({noise, PhotoLines{{L"plain", {}, {}}}}, reader(module), 1);
    EXPECT_EQ(chosen.base, 1u);
    EXPECT_EQ(chosen.text, L"plain\n");
}

// The readings as the recognition hands them over, repaired and read with
// the store chosen, a store module or the automatic reading: the lines keep
// their places on the photo, and the repair's changes are given in the line
// they were made in.
TEST(ChosenPhotoText, RecognisedReadingsAreRepairedAndKeepTheirPlaces) {
    const auto recognised = [](const PhotoLines& lines) {
        RecognisedReading r{text_of(lines), {}};
        for (const PhotoLine& line : lines)
            r.boxes.push_back(line.box);
        return r;
    };
    // The first misreads the milk's sum and reads a letter O in the cheese's
    // sum; the second, placed lower, lost the apples' line.
    const std::vector<RecognisedReading> readings = {
        recognised(reading({{3, L"1.000 X 79.90              ≡73.90_Б"},
                            {9, L"1.000 X 159.90            ≡159.9O_Б"}})),
        recognised(reading({{7, L"0.734 X 129.99"}}, 6))};
    for (const StoreChoice& store : {StoreChoice::one(common_layout()), StoreChoice::automatic()}) {
        SCOPED_TRACE(store.kind == StoreChoice::Kind::automatic ? "automatic" : "module");
        const ChosenPhotoText chosen = read_photo_readings(readings, 1, store, 38071);
        EXPECT_EQ(names(chosen.result), all_goods)
            << std::string(chosen.text.begin(), chosen.text.end());
        EXPECT_EQ(chosen.result.confirmed(), 4u);
        EXPECT_EQ(chosen.result.verdict(), Verdict::adds_up);
        ASSERT_EQ(chosen.lines.size(), printed.size());
        EXPECT_EQ(chosen.lines[3].box.y, 100 + 40 * 3 + 6);
        EXPECT_EQ(chosen.lines[9].box.y, 100 + 40 * 9);
        EXPECT_EQ(chosen.lines[9].text, printed[9]);
        ASSERT_EQ(chosen.lines[9].changed.size(), 1u);
        EXPECT_EQ(chosen.lines[9].changed[0].first, printed[9].find(L"159.90_") + 5);
        for (std::size_t i = 0; i < chosen.lines.size(); ++i) {
            if (i != 9) {
                EXPECT_TRUE(chosen.lines[i].changed.empty()) << i;
            }
        }
    }
}

} // namespace

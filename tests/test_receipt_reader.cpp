// The one reading of a receipt text that the window and sumtrail-parse
// present: what it says of the goods, by count and line by line.

#include "reading/receipt_reader.h"

#include "support/sums_module.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

StoreModule module_of(const TempHome& home, const nlohmann::json& m,
                      const std::string& file = "sums.json") {
    return StoreModule(home.add_store(file, m.dump()));
}

const std::wstring receipt = L"Shop\nITEMS\nBread\n2 x 1.20 =2.40\nApples\n0.238 x 189.99 "
                             L"=45.22\nTOTAL 47.62\n";

TEST(ReceiptReader, GoodsLinesCarryTheirPlacesAndHowTheyAreConfirmed) {
    TempHome home;
    const ReceiptResult r = read_receipt_text({receipt, std::nullopt, false},
                                              StoreChoice::one(module_of(home, sums_module())));
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].goods.get_name(), "Apples");
    EXPECT_EQ(r.lines[1].first_line, 4u);
    EXPECT_EQ(r.lines[1].last_line, 5u);
    EXPECT_EQ(receipt.substr(r.lines[1].sum.position, r.lines[1].sum.length), L"45.22");
    EXPECT_EQ(r.lines[1].sum_kopecks, 4522);
    EXPECT_EQ(r.confirmed(), 2u);
    EXPECT_EQ(r.verdict(), Verdict::adds_up);

    // Without its sum pattern the module's goods rest on the total alone.
    nlohmann::json without = sums_module();
    without.erase("goods_sum_regex");
    const ReceiptResult total = read_receipt_text(
        {receipt, std::nullopt, false}, StoreChoice::one(module_of(home, without, "no-sums.json")));
    ASSERT_EQ(total.lines.size(), 2u);
    EXPECT_EQ(total.lines[0].confirmation, Confirmation::receipt_total);
    EXPECT_EQ(total.verdict(), Verdict::adds_up);

    // Nor with a total that is not the goods': nothing confirms them.
    std::wstring other = receipt;
    other.replace(other.find(L"47.62"), 5, L"50.00");
    const ReceiptResult off = read_receipt_text(
        {other, std::nullopt, false}, StoreChoice::one(module_of(home, without, "no-sums.json")));
    EXPECT_EQ(off.lines[0].confirmation, Confirmation::none);
    EXPECT_EQ(off.verdict(), Verdict::does_not_add_up);
}

TEST(ReceiptReader, WithoutAKnownTotalTheGoodsAreUnchecked) {
    TempHome home;
    std::wstring no_total = receipt;
    no_total.replace(no_total.find(L"TOTAL 47.62"), 11, L"TOTAL");
    const ReceiptResult r = read_receipt_text({no_total, std::nullopt, false},
                                              StoreChoice::one(module_of(home, sums_module())));
    EXPECT_EQ(r.confirmed(), 2u);
    EXPECT_EQ(r.verdict(), Verdict::unchecked);
    // The QR code's total checks them.
    EXPECT_EQ(
        read_receipt_text({no_total, 4762, false}, StoreChoice::one(module_of(home, sums_module())))
            .verdict(),
        Verdict::adds_up);
}

// Recognised text with a line whose quantity was lost: read by count the
// receipt gives nothing, line by line the other line and the lost one named.
TEST(ReceiptReader, RecognisedTextIsReadLineByLine) {
    TempHome home;
    nlohmann::json m = nlohmann::json::parse(store_json(
        "Apart", "[A-Z][a-z]+(?=\n)", "(?<=x )[0-9.]+", "[0-9.]+(?= x)", "ITEMS\n", "TOTAL"));
    m["goods_sum_regex"] = "(?<==)[0-9.]+";
    m["check_total_regex"] = "(?<=TOTAL )[0-9.]+";
    const StoreModule module = module_of(home, m, "apart.json");
    std::wstring misread = receipt;
    misread.replace(misread.find(L"2 x 1.20"), 8, L"Z x 1.20");
    EXPECT_FALSE(
        read_receipt_text({misread, std::nullopt, false}, StoreChoice::one(module)).has_goods());

    const ReceiptResult r =
        read_receipt_text({misread, std::nullopt, true, true}, StoreChoice::one(module));
    EXPECT_EQ(r.reader, ReceiptResult::Reader::module_line_by_line);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].goods.get_name(), "Apples");
    ASSERT_EQ(r.unread.size(), 1u);
    EXPECT_EQ(r.unread[0].line, 3u);
    EXPECT_EQ(r.unread[0].missing, unsigned(UnreadLine::quantity));
    EXPECT_EQ(r.receipt_total_kopecks, 4762);
    EXPECT_EQ(r.verdict(), Verdict::does_not_add_up);
}

// Recognised text in which a goods line took a mark the module's patterns do
// not allow (here a VAT tail after the sum): line by line, the automatic
// reading's confirmation of that line by its own arithmetic completes the
// module's reading, in its place, inside the receipt's body as the module
// cuts it out; the same text typed is read as ever.
TEST(ReceiptReader, WhatTheModuleCannotSeeTheAutomaticReadingCompletes) {
    const StoreModule module(std::string(SUMTRAIL_SAMPLE_MODULES) + "/numbered-lines.json");
    const std::wstring text = L"Предыдущий чек: 1.СОК 50.00 *2 =100.00 НДС 20%\n"
                              L"КАССОВЫЙ ЧЕК\n"
                              L"1.МОЛОКО 3,2% 1Л  79.90 *2      =   159.80\n"
                              L"2.ГРЕЧКА 900Г  102.00 *3   =   306.00 НДС 10%\n"
                              L"3.СЕЛЬДЬ ВЕС  340.00*0.405      =   137.70\n"
                              L"ИТОГО =603.50\n"
                              L"Бонусы начислены\n"
                              L"3 X 5.00 =15.00\n";
    const ReceiptResult r =
        read_receipt_text({text, std::nullopt, true, true}, StoreChoice::one(module));
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[1].goods.get_name(), "ГРЕЧКА 900Г");
    EXPECT_EQ(r.lines[1].first_line, 3u);
    EXPECT_EQ(r.confirmed(), 3u);
    EXPECT_TRUE(r.unread.empty());
    EXPECT_EQ(r.verdict(), Verdict::adds_up);
    EXPECT_EQ(r.lines_read_automatically, 1u);

    // Where the module's patterns match none of the lines, the automatic
    // reading's confirmed lines are the goods all the same, said to be read
    // so, and that reading is suggested.
    const StoreModule other(std::string(SUMTRAIL_SAMPLE_MODULES) + "/corner-shop.json");
    const std::size_t first = text.find(L"КАССОВЫЙ");
    const std::wstring this_receipt = text.substr(first, text.find(L"Бонусы") - first);
    const ReceiptResult none =
        read_receipt_text({this_receipt, std::nullopt, true, true}, StoreChoice::one(other));
    ASSERT_EQ(none.lines.size(), 3u);
    EXPECT_EQ(none.lines_read_automatically, 3u);
    EXPECT_EQ(none.lines[2].goods.get_name(), "СЕЛЬДЬ ВЕС");
    EXPECT_EQ(none.verdict(), Verdict::adds_up);
    ASSERT_TRUE(none.suggestion);
    EXPECT_EQ(none.suggestion->kind, Suggestion::Kind::automatic);
    EXPECT_EQ(none.suggestion->goods, 3u);

    const ReceiptResult typed =
        read_receipt_text({text, std::nullopt, false}, StoreChoice::one(module));
    EXPECT_EQ(typed.lines.size(), 2u);
}

// In recognised text a line of quantity 1 checks only that price and sum
// were read alike. Where the goods miss the total, nothing confirms such
// lines, unless the lines not read, their sums read, make up the difference.
TEST(ReceiptReader, LinesOfQuantityOneStandWhereTheGoodsAndTheUnreadLinesMakeUpTheTotal) {
    const StoreModule module(std::string(SUMTRAIL_SAMPLE_MODULES) + "/numbered-lines.json");
    const std::wstring milk = L"1.МОЛОКО 3,2% 1Л  79.90 *2 =159.80\n";
    const std::wstring bread = L"2.ХЛЕБ БОРОДИНСКИЙ  45.50*1.000 =45.50\n";
    const std::wstring rest = L"3.ГРЕЧКА 900Г  102.00 *3 =306.00\nИТОГО =511.30\n";
    struct Case {
        const char* what;
        std::wstring text;
        // Each goods line's name, and "?" after it where nothing confirms it.
        std::vector<std::string> goods;
        std::size_t unread;
    };
    const Case cases[] = {
        {"all read",
         L"КАССОВЫЙ ЧЕК\n" + milk + bread + rest,
         {"МОЛОКО 3,2% 1Л", "ХЛЕБ БОРОДИНСКИЙ", "ГРЕЧКА 900Г"},
         0},
        {"a price misread, its sum read",
         L"КАССОВЫЙ ЧЕК\n1.МОЛОКО 3,2% 1Л  79.30 *2 =159.80\n" + bread + rest,
         {"ХЛЕБ БОРОДИНСКИЙ", "ГРЕЧКА 900Г"},
         1},
        {"a sum lost",
         L"КАССОВЫЙ ЧЕК\n1.МОЛОКО 3,2% 1Л  79.90 *2 =\n" + bread + rest,
         {"ХЛЕБ БОРОДИНСКИЙ?", "ГРЕЧКА 900Г"},
         1},
        // The module's patterns miss the line; the automatic reading's
        // doubt is asked again of the goods put together.
        {"a sum lost, the line of quantity 1 read automatically",
         L"КАССОВЫЙ ЧЕК\n1.МОЛОКО 3,2% 1Л  79.90 *2 =\n2.ХЛЕБ БОРОДИНСКИЙ  45.50*1.000 =45.50 Б\n" +
             rest,
         {"ХЛЕБ БОРОДИНСКИЙ?", "ГРЕЧКА 900Г"},
         1},
        {"all read, the line of quantity 1 read automatically",
         L"КАССОВЫЙ ЧЕК\n" + milk + L"2.ХЛЕБ БОРОДИНСКИЙ  45.50*1.000 =45.50 Б\n" + rest,
         {"МОЛОКО 3,2% 1Л", "ХЛЕБ БОРОДИНСКИЙ", "ГРЕЧКА 900Г"},
         0},
        // The total tells that the sum was misread: the line stands by it.
        {"a sum misread",
         L"КАССОВЫЙ ЧЕК\n1.МОЛОКО 3,2% 1Л  79.90 *2 =154.80\n" + bread + rest,
         {"МОЛОКО 3,2% 1Л", "ХЛЕБ БОРОДИНСКИЙ", "ГРЕЧКА 900Г"},
         0},
        {"a digit misread alike in price and sum",
         L"КАССОВЫЙ ЧЕК\n" + milk + L"2.ХЛЕБ БОРОДИНСКИЙ  45.90*1.000 =45.90\n" + rest,
         {"МОЛОКО 3,2% 1Л", "ХЛЕБ БОРОДИНСКИЙ?", "ГРЕЧКА 900Г"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReceiptResult r =
            read_receipt_text({c.text, std::nullopt, true, true}, StoreChoice::one(module));
        std::vector<std::string> names;
        for (const GoodsLine& line : r.lines)
            names.push_back(line.goods.get_name() +
                            (line.confirmation == Confirmation::none ? "?" : ""));
        EXPECT_EQ(names, c.goods);
        EXPECT_EQ(r.unread.size(), c.unread);
        for (const GoodsLine& line : r.lines) {
            if (line.confirmation == Confirmation::none)
                continue;
            EXPECT_EQ(line.confirmation,
                      line.changed ? Confirmation::receipt_total : Confirmation::own_arithmetic)
                << line.goods.get_name();
        }
        // Typed, nothing is doubted: the text holds what the user saw.
        const ReceiptResult typed =
            read_receipt_text({c.text, std::nullopt, true, false}, StoreChoice::one(module));
        EXPECT_TRUE(std::any_of(typed.lines.begin(), typed.lines.end(), [](const GoodsLine& l) {
            return l.goods.get_name() == "ХЛЕБ БОРОДИНСКИЙ";
        }));
    }

    // With no total to check by, the line of quantity 1 comes out, but
    // nothing confirms it; the others keep their arithmetic.
    for (const StoreChoice& store : {StoreChoice::one(module), StoreChoice::automatic()}) {
        const ReceiptResult r = read_receipt_text(
            {L"КАССОВЫЙ ЧЕК\n" + milk + bread + L"3.ГРЕЧКА 900Г  102.00 *3 =306.00\n", std::nullopt,
             true, true},
            store);
        ASSERT_EQ(r.lines.size(), 3u);
        EXPECT_EQ(r.lines[0].confirmation, Confirmation::own_arithmetic);
        EXPECT_EQ(r.lines[1].confirmation, Confirmation::none);
        EXPECT_EQ(r.confirmed(), 2u);
    }
}

// A photo's goods line whose quantity was lost ("X 45.50 ≡91.00_Б") takes
// the quantity its sum tells where the goods then make the receipt's total;
// one whose price was lost (an old register's "*2.000 ≡91.00_Б" shape) is
// named: the total confirms its sum, not its price.
TEST(ReceiptReader, AQuantityLostOnAPhotoIsToldByItsSumWhereTheTotalConfirmsIt) {
    const StoreModule module(std::string(SUMTRAIL_SAMPLE_MODULES) + "/common-layout.json");
    const std::wstring head = L"КАССОВЫЙ ЧЕК\nПРИХОД\nМолоко 3,2% 1л\n1.000 X 79.90 ≡79.90_Б\n"
                              L"Хлеб Бородинский\n";
    const ReceiptResult lost =
        read_receipt_text({head + L"X 45.50 ≡91.00_Б\nИТОГ ≡170.90\n", std::nullopt, true, true},
                          StoreChoice::one(module));
    ASSERT_EQ(lost.lines.size(), 2u);
    EXPECT_EQ(lost.lines[1].goods.get_name(), "Хлеб Бородинский");
    EXPECT_EQ(lost.lines[1].goods.get_price_per_unit(), 45.50);
    EXPECT_EQ(lost.lines[1].goods.get_quantity(), 2.0);
    EXPECT_EQ(lost.lines[1].confirmation, Confirmation::receipt_total);
    EXPECT_EQ(lost.lines_read_automatically, 1u);
    EXPECT_TRUE(lost.unread.empty());

    const ReceiptResult short_of_total =
        read_receipt_text({head + L"X 45.50 ≡91.00_Б\nИТОГ ≡171.90\n", std::nullopt, true, true},
                          StoreChoice::one(module));
    ASSERT_EQ(short_of_total.unread.size(), 1u);
    EXPECT_EQ(short_of_total.unread[0].line, 5u);
    ASSERT_EQ(short_of_total.lines.size(), 1u);
    EXPECT_EQ(short_of_total.lines[0].confirmation, Confirmation::none);

    const ReceiptResult no_price =
        read_receipt_text({head + L"*2.000 ≡91.00_Б\nИТОГ ≡170.90\n", std::nullopt, true, true},
                          StoreChoice::one(module));
    ASSERT_EQ(no_price.lines.size(), 1u);
    ASSERT_EQ(no_price.unread.size(), 1u);
    EXPECT_EQ(no_price.unread[0].line, 5u);
}

// The lines read automatically are counted as such, also where a line of
// quantity 1 is then doubted; a line that stands by the total alone is named
// where the goods miss the total; a goods line whose numbers stand over two
// text lines is named once, with its sum, which then makes up the total.
TEST(ReceiptReader, APhotosLinesAreCountedAndNamedOnce) {
    const StoreModule numbered(std::string(SUMTRAIL_SAMPLE_MODULES) + "/numbered-lines.json");
    const ReceiptResult counted = read_receipt_text(
        {L"КАССОВЫЙ ЧЕК\n1.МОЛОКО 3,2% 1Л  79.90 *2 =159.80\n2.ХЛЕБ БОРОДИНСКИЙ  45.50*1.000 "
         L"=45.50\n"
         L"3.ГРЕЧКА 900Г  102.00 x 3 =306.00\n4.СЫР ГОЛЛАНДСКИЙ  199.90 *2 =389.80\nСКИДКА =10.00\n"
         L"ИТОГО =891.10\n",
         std::nullopt, true, true},
        StoreChoice::one(numbered));
    ASSERT_GE(counted.lines.size(), 2u);
    std::size_t automatic = 0;
    for (const GoodsLine& line : counted.lines)
        automatic += line.goods.get_name() == "ГРЕЧКА 900Г";
    EXPECT_EQ(automatic, 1u);
    EXPECT_EQ(counted.lines_read_automatically, 1u);

    const StoreModule common(std::string(SUMTRAIL_SAMPLE_MODULES) + "/common-layout.json");
    const ReceiptResult storno = read_receipt_text(
        {L"КАССОВЫЙ ЧЕК\nПРИХОД\nМолоко 3,2% 1л\n1.000 X 79.90 ≡79.90_Б\nХлеб Бородинский\n"
         L"X 45.50 ≡91.00_Б\nСТОРНО\nСыр Российский\n2.000 X 100.00 ≡200.00_Б\nИТОГ ≡170.90\n",
         std::nullopt, true, true},
        StoreChoice::one(common));
    EXPECT_FALSE(storno.total().confirmed());
    for (const GoodsLine& line : storno.lines)
        EXPECT_NE(line.confirmation, Confirmation::receipt_total) << line.goods.get_name();
    EXPECT_TRUE(std::any_of(storno.unread.begin(), storno.unread.end(),
                            [](const UnreadLine& u) { return u.text == "X 45.50 ≡91.00_Б"; }));

    const StoreModule three(std::string(SUMTRAIL_SAMPLE_MODULES) + "/three-line-items.json");
    const ReceiptResult two_lines = read_receipt_text(
        {L"КАССОВЫЙ ЧЕК\nПРИХОД\nМолоко 3,2% 1л\n2 X 79.90\n≡159.80_Б\nХлеб Бородинский\nX 45.50\n"
         L"≡91.00_Б\nСыр\n1 X 200.00\n≡200.00_Б\nИТОГ ≡450.80\n",
         std::nullopt, true, true},
        StoreChoice::one(three));
    ASSERT_EQ(two_lines.lines.size(), 2u);
    EXPECT_EQ(two_lines.lines[1].goods.get_name(), "Сыр");
    ASSERT_EQ(two_lines.unread.size(), 1u);
    EXPECT_EQ(two_lines.unread[0].sum_kopecks, 9100);
}

// Of modules that each read the recognised text, the one whose lines add up.
TEST(ReceiptReader, OfSeveralModulesTheOneThatConfirmsMostReadsIt) {
    TempHome home;
    nlohmann::json loose = sums_module();
    loose["name"] = "Loose";
    loose["goods_sum_regex"] = "(?<= =)[0-9]";
    std::vector<StoreModule> modules{module_of(home, loose, "a.json"),
                                     module_of(home, sums_module(), "b.json")};
    const ReceiptResult r =
        read_receipt_text({receipt, std::nullopt, true, true}, StoreChoice::best_of(modules));
    EXPECT_EQ(r.module, 1u);
    EXPECT_EQ(r.confirmed(), 2u);
    ASSERT_EQ(r.attempts.size(), 2u);
    EXPECT_TRUE(r.attempts[0].evaluation.has_value());
}

} // namespace

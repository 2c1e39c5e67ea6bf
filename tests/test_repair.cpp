/*
 * Checks that a receipt text damaged by recognition is repaired where its shape or its arithmetic
 * proves the fault, and is left alone elsewhere. Tables give the text and the expected result with
 * changed characters in braces; unmark() turns that into plain text and ranges, and
 * expect_repair() compares both with the result. The first tables run without a store module, the
 * next with small modules built here, the last with the sample modules and with texts from
 * tesseract. Many tests repair the result a second time, since a repair must leave nothing for
 * another run to change.
 */
#include "reading/reading.h"
#include "repair/repair.h"
#include "utils/number.h"
#include "utils/utils.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An expected repair: the text with every changed character between braces,
// "1{0}9.9{0}" for "109.90" of which the 2nd and 6th characters changed.
struct Marked {
    std::wstring text;
    // Positions refer to text, without the braces, in ascending order.
    std::vector<TextMatch> changed;
};

// Reads "1{0}9.9{0}" as the text "109.90" with the ranges at 1 and 5, each one character long.
// Braces always count as marks, so a case cannot contain them as receipt text.
Marked unmark(const std::wstring& marked) {
    Marked m;
    bool inside = false;
    for (const wchar_t c : marked) {
        if (c == L'{') {
            inside = true;
            // The range starts at the length of the text so far and grows with each character
            // inside the braces. "{ВЕ}" is therefore one range of two characters, and the repair
            // must report neighbouring changes as one range to match it.
            m.changed.push_back({m.text.size(), 0});
        } else if (c == L'}') {
            inside = false;
        } else {
            m.text += c;
            if (inside)
                ++m.changed.back().length;
        }
    }
    return m;
}

// The repaired text with braces around the changed characters, for messages.
std::string marked(const RepairResult& r) {
    std::wstring out;
    // End of the last range written. The ranges have to be in order and must not overlap, or the
    // distance to the next one would be wrong.
    std::size_t from = 0;
    for (const TextMatch& c : r.changed) {
        out += r.text.substr(from, c.position - from) + L"{" + r.text.substr(c.position, c.length) +
               L"}";
        from = c.end();
    }
    return to_utf8(out + r.text.substr(from));
}

// The marked form is compared first because it reads best when a test fails; the text and the
// exact ranges follow.
void expect_repair(const RepairResult& r, const std::wstring& expected) {
    const Marked want = unmark(expected);
    EXPECT_EQ(marked(r), to_utf8(expected));
    EXPECT_EQ(r.text, want.text);
    EXPECT_EQ(r.changed, want.changed);
}

// Repairs that need no store module: each kind of fault recognition makes,
// and text of the same look that must stay as it is.
struct TextCase {
    // Becomes part of the test's name, see title().
    const char* title;
    std::wstring text;
    std::wstring repaired; // with the changed characters between braces
    // Repaired numbers only. A sign, a tax letter or a word that is put right does not count, so a
    // case can change characters and still expect 0.
    std::size_t numbers = 0;
};

// Needs no home directory, as no store module is involved.
class TextRepairs : public testing::TestWithParam<TextCase> {};

TEST_P(TextRepairs, RepairOnlyWhatRecognitionBroke) {
    const TextCase& c = GetParam();
    // Without a module the goods lines cannot be read, so what is repaired rests on the shape of a
    // line and the numbers in it.
    const RepairResult r = repair_receipt_text(c.text, nullptr);
    expect_repair(r, c.repaired);
    EXPECT_EQ(r.numbers_repaired, c.numbers);
    // The field is optional, and this asks whether it is empty: nothing was checked, which differs
    // from a count of zero.
    EXPECT_FALSE(r.lines_not_adding_up);
    // Empty as well. A total that was checked and found wrong would hold false, and this line
    // would then fail.
    EXPECT_FALSE(r.total_adds_up);
    // A repaired text must be stable, or reading the same receipt twice could give two results.
    EXPECT_EQ(repair_receipt_text(r.text, nullptr).text, r.text) << "a second repair changes more";
}

// clang-format off
const TextCase number_cases[] = {
    {"zeros read as Cyrillic O", L"Цена 1О9.9О", L"Цена 1{0}9.9{0}", 1},
    {"zeros read as Latin o", L"Сумма 1o9.9o", L"Сумма 1{0}9.9{0}", 1},
    {"a dotted zero read as a mark", L"Вес: ®.608 кг", L"Вес: {0}.608 кг", 1},
    {"a 3 read as З", L"Сдача 1З5.50", L"Сдача 1{3}5.50", 1},
    {"a 6 read as б", L"Вес 1.5б8 кг", L"Вес 1.5{6}8 кг", 1},
    {"ones read as l, I and |", L"2l5.00 2I5.00 2|5.00", L"2{1}5.00 2{1}5.00 2{1}5.00", 3},
    {"the seller's ООО", L"ООО \"Ромашка\"", L"ООО \"Ромашка\""},
    {"a name with digits", L"Молоко 3.2% 930мл", L"Молоко 3.2% 930мл"},
    {"a weight glued to its unit", L"Пакет-майка 12кг", L"Пакет-майка 12кг"},
    {"a digit glued to a unit", L"Вода 1л", L"Вода 1л"},
    {"digits and look-alikes inside words", L"ЯЙЦО С0 10ШТ Ер1са ТРКЗ Хлеб 2б",
     L"ЯЙЦО С0 10ШТ Ер1са ТРКЗ Хлеб 2б"},
    {"a look-alike at the edge of a whole number", L"Смесь 1О% IO1 l1", L"Смесь 1О% IO1 l1"},
    {"frame lines around a price", L"|12.50|", L"|12.50|"},
    {"more look-alikes than digits", L"О.5 О,О5", L"О.5 О,О5"},
    {"a date", L"12.О5.2023", L"12.О5.2023"},
};

// Most signs here are changed only if quantity, price and sum then agree: "ЗХ 70.80 =212.40" fits
// since 3 x 70.80 = 212.40, while "32.90ж2.000= 64.00" stays because the product is 65.80. In "1 X
// 96.90 296.90" the leading 2 is the sign, as 1 x 96.90 = 96.90. A dropped character has no place
// of its own in the result, so a neighbour is marked: "0.488 КГ" becomes "0.48{8}КГ". A mark
// dropped at the start of a line leaves no range at all.
const TextCase quantity_line_cases[] = {
    {"a quantity 3 read as З glued to the sign", L"ЗХ 70.80                  =212.40_Б",
     L"{3}Х 70.80                  =212.40_Б", 1},
    {"a quantity 3 read as з after the sign", L"3.СМЕТАНА 20% 300Г      104.00 *з      =   312.00",
     L"3.СМЕТАНА 20% 300Г      104.00 *{3}      =   312.00", 1},
    {"a position number read as З", L"З.СМЕТАНА 20% 300Г      104.00 *1      =   104.00",
     L"{3}.СМЕТАНА 20% 300Г      104.00 *1      =   104.00", 1},
    {"≡ read as Cyrillic Е", L"2 X 89.00                  Е178.00_А",
     L"2 X 89.00                  {=}178.00_А"},
    {"≡ read as Latin E", L"2 X 89.00                  E178.00_А",
     L"2 X 89.00                  {=}178.00_А"},
    {"≡ read as #", L"3 X 70.80                  #212.40_Б", L"3 X 70.80                  {=}212.40_Б"},
    {"≡ read as -=", L"2.ХЛЕБ БОРОДИНСКИЙ    45.50*1.000-= 45.50",
     L"2.ХЛЕБ БОРОДИНСКИЙ    45.50*1.000{=} 45.50"},
    {"≡ read as - before blanks", L"2.ХЛЕБ БОРОДИНСКИЙ    45.50*1.000- 45.50",
     L"2.ХЛЕБ БОРОДИНСКИЙ    45.50*1.000{=} 45.50"},
    {"≡ read as >", L"1.МОЛОКО 3,2% 1Л        79.90 *2      >   159.80",
     L"1.МОЛОКО 3,2% 1Л        79.90 *2      {=}   159.80"},
    {"≡ read as a digit", L"1 X 96.90                   296.90_Б",
     L"1 X 96.90                   {=}96.90_Б", 1},
    {"a position number on a line whose ≡ was read as a digit",
     L"З.МОЛОКО 1 X 96.90        296.90", L"{3}.МОЛОКО 1 X 96.90        {=}96.90", 2},
    {"≡ read as O", L"1 X 96.90                   O96.90_Б",
     L"1 X 96.90                   {=}96.90_Б", 1},
    {"≡ read as O before a sum a digit repairs", L"1 X 96.90          O296.90_Б",
     L"1 X 96.90          {=}296.90_Б", 1},
    {"≡ read as *", L"2 X 754.00          *1508.00_А", L"2 X 754.00          {=}1508.00_А"},
    {"≡ lost", L"1 X 581.66         581.66 А", L"1 X 581.66         {=}581.66 А"},
    {"≡ read as a digit in a line that a digit repairs", L"2 X 20.90         241.30 А",
     L"2 X 20.90         {=}41.30 А", 1},
    {"≡ read as a digit glued to a quantity of three decimals",
     L"        89.99 * 2.0008              179.98 А",
     L"        89.99 * 2.000{=}              179.98 А", 1},
    {"≡ read as a digit glued to a price after a quantity",
     L"0.734 X 129.998            95.41", L"0.734 X 129.99{=}            95.41", 1},
    {"a quantity of four decimals that does not add up without its last",
     L"        89.99 * 2.0008              179.99 А", L"        89.99 * 2.0008              179.99 А"},
    {"a minus glued to the sum", L"Скидка 1 x 10.00 -10.00", L"Скидка 1 x 10.00 -10.00"},
    {"a З before a sign in a name", L"Набор Зх5 шт", L"Набор Зх5 шт"},
    {"a column layout without ≡", L"  149.99            149.99 * 0.612        91.79",
     L"  149.99            149.99 * 0.612        91.79"},
    {"a column layout with a unit", L"НДС 10%   89.99   20.00   69.99*1     шт  69.99",
     L"НДС 10%   89.99   20.00   69.99*1     шт  69.99"},
    {"a quantity's 1 read as the Т of its unit", L"             79.90    ТШТ.      79.90",
     L"             79.90    {1}ШТ.      79.90", 1},
    {"a weight's 0 read as O", L"             89.99   O.488КГ     43.92",
     L"             89.99   {0}.488КГ     43.92", 1},
    {"ten read with a Т", L"             45.00   Т0ШТ.      450.00",
     L"             45.00   {1}0ШТ.      450.00", 1},
    {"the _ before a tax letter read as `", L"1 * 45.50                =45.50`Б",
     L"1 * 45.50                =45.50{_}Б"},
    {"the _ read as .-", L"0.306 X 899.00            =275.09.-Б",
     L"0.306 X 899.00            =275.09{_}Б"},
    {"a point read after a quantity", L"1. * 45.50                =45.50_Б",
     L"{1} * 45.50                =45.50_Б"},
    {"a point after a quantity that the arithmetic does not confirm",
     L"1. * 45.50                =46.50_Б", L"1. * 45.50                =46.50_Б"},
    {"a total's point read as a colon", L"ИТОГ                =625:70",
     L"ИТОГ                =625{.}70", 1},
    {"a time is no total", L"ИТОГ 12:30", L"ИТОГ 12:30"},
    {"a quantity's 1 read as л", L"             79.90    лШТ.      79.90",
     L"             79.90    {1}ШТ.      79.90", 1},
    {"a blank between a weight and its unit", L"  299.00     0.488 КГ      145.91",
     L"  299.00     0.48{8}КГ      145.91", 1},
    {"a unit apart that the arithmetic does not confirm", L"  299.00     0.488 КГ      145.00",
     L"  299.00     0.488 КГ      145.00"},
    {"a unit after a Т that the arithmetic does not confirm", L"             79.90    ТШТ.      89.90",
     L"             79.90    ТШТ.      89.90"},
    {"* read as +", L"1.МОЛОКО 3,2% 1Л        79.90 +2      =   159.80",
     L"1.МОЛОКО 3,2% 1Л        79.90 {*}2      =   159.80"},
    {"* read as °", L"5.БАНАНЫ ВЕС           89.90°0.806=  72.46",
     L"5.БАНАНЫ ВЕС           89.90{*}0.806=  72.46"},
    {"a plus that the arithmetic does not confirm", L"Акция 2+1           =   99.90",
     L"Акция 2+1           =   99.90"},
    // A small "*" comes out as signs that are signs of their own.
    {"* read as «=", L"        89.99 «= 2.000=             179.98 А",
     L"        89.99 {*} 2.000=             179.98 А"},
    {"* read as *«", L"       139.00 *« 1.000=             139.00 А",
     L"       139.00 {*} 1.000=             139.00 А"},
    {"* read as »", L"        12.00 » 1       =12.00 А", L"        12.00 {*} 1       =12.00 А"},
    {"* read as =", L"        54.90 = 1.000=               54.90 Б",
     L"        54.90 {*} 1.000=               54.90 Б"},
    {"* read as ж", L"5.БУЛОЧКА С МАКОМ       19.50ж3.000= 58.50",
     L"5.БУЛОЧКА С МАКОМ       19.50{*}3.000= 58.50"},
    {"* read as %«", L"7.ЧАЙ ЧЕРНЫЙ 25*2Г      64.90%«1.000= 64.90",
     L"7.ЧАЙ ЧЕРНЫЙ 25*2Г      64.90{*}1.000= 64.90"},
    {"a ж between numbers that the arithmetic does not confirm",
     L"2.БАТОН НАРЕЗНОЙ        32.90ж2.000= 64.00", L"2.БАТОН НАРЕЗНОЙ        32.90ж2.000= 64.00"},
    {"a percent sign alone is no sign", L"НДС 10% 10.00 = 100.00", L"НДС 10% 10.00 = 100.00"},
    {"a name's percentage before a price", L"Сливки 10% 10.00 = 100.00",
     L"Сливки 10% 10.00 = 100.00"},
    {"a sum at the text's very beginning", L"=45.00", L"=45.00"},
    {"an Е= at the text's very beginning", L"Е=45.00", L"Е=45.00"},
    {"a = between numbers that the arithmetic does not confirm",
     L"        54.90 = 2.000=               54.90 Б", L"        54.90 = 2.000=               54.90 Б"},
    {"a « between numbers that the arithmetic does not confirm", L"Скидка 10 « 5.00 =45.00",
     L"Скидка 10 « 5.00 =45.00"},
    {"≡ read as Е= glued to a quantity", L"       139.00 * 1.000Е=             139.00 А",
     L"       139.00 * 1.000{=}             139.00 А"},
    {"a price's point read as a blank", L"       159 90 * 1.346=            215.23 Б",
     L"       159{.}90 * 1.346=            215.23 Б", 1},
    {"a price's point read as a blank where the arithmetic does not confirm it",
     L"       159 90 * 1.346=            215.00 Б", L"       159 90 * 1.346=            215.00 Б"},
    {"a total's point read as a blank", L"ВСЕГО                        =601 11",
     L"ВСЕГО                        =601{.}11", 1},
    {"thousands apart in a total", L"ВСЕГО                        =1 011",
     L"ВСЕГО                        =1 011"},
    {"a blank after a sum's point", L"        54.90 * 1.000=              54. 90 Б",
     L"        54.90 * 1.000=              54{.}90 Б", 1},
    {"a blank after a price's point", L"4.ПЕРЧАТКИ Х/Б 256. 00*1.000=   256.00",
     L"4.ПЕРЧАТКИ Х/Б 256{.}00*1.000=   256.00", 1},
    {"a blank after a sum's point that the arithmetic does not confirm",
     L"        54.90 * 2.000=              54. 90 Б", L"        54.90 * 2.000=              54. 90 Б"},
    {"a mark of the background before a total's word", L"\\     ВСЕГО                =601.11",
     L"ВСЕГО                =601.11"},
    {"two marks before a total's word", L"|}  ИТОГ =45.00", L"ИТОГ =45.00"},
    {"a mark glued to a total's word", L"|ИТОГ =45.00", L"|ИТОГ =45.00"},
    {"a blank before a total's point", L"ВСЕГО                        =601 .11",
     L"ВСЕГО                        =60{1}.11", 1},
    {"≡ read as =Е after a quantity", L"        89.99 x 2.000=Е              179.98 А",
     L"        89.99 x 2.000{=}              179.98 А"},
    // Texture beside the paper comes out as letters after the sum.
    {"* read as + before a sum with noise after it",
     L"1.ГАЗЕТА ИТОГИ НЕДЕЛИ 35.00 +1      = 35.00 миииыя",
     L"1.ГАЗЕТА ИТОГИ НЕДЕЛИ 35.00 {*}1      = 35.00 миииыя"},
    {"noise after a sum that the arithmetic does not confirm",
     L"5.ЖВАЧКА ОРБИТ 10 ПОДУШ. 39.00 +1     = 99.00 мины",
     L"5.ЖВАЧКА ОРБИТ 10 ПОДУШ. 39.00 +1     = 99.00 мины"},
    {"a lone underscore after the sum", L"1 X 7.19                     =7.19_",
     L"1 X 7.19                     =7.1{9}"},
    {"Б read as 6 after _", L"0.734 X 149.99             =110.09_6",
     L"0.734 X 149.99             =110.09_{Б}"},
    {"Б read as 5Б", L"0.734 X 149.99             =110.09_5Б",
     L"0.734 X 149.99             =110.09{_}Б"},
    {"Б read as 5 after a blank", L"1 X 96.90                   =96.90 5",
     L"1 X 96.90                   =96.90 {Б}"},
    {"a blank between _ and 6", L"0.734 X 149.99             =110.09_ 6",
     L"0.734 X 149.99             =110.09{_Б}"},
    {"a Latin A after a blank", L"1 X 209.00                 =209.00 A",
     L"1 X 209.00                 =209.00 {А}"},
    {"a Latin A glued to the sum", L"1 X 12.61     =12.61A", L"1 X 12.61     =12.61{А}"},
    {"А read as ^", L"1 X 59.90     =59.90_^", L"1 X 59.90     =59.90_{А}"},
    {"what registers print", L"1.000 X 49.90               ≡49.90_А\n0.734 x 129.99              ≡95.41_Б\n"
     L"        64.50 *   1.250≡               80.63 С\n12.ХЛЕБ БОРОДИНСКИЙ    45.50*1.000=  45.50\n"
     L"4 x 54.99 =219.96\n1х 7.19 =7.19\n1 X 296.90   ≡296.90",
     L"1.000 X 49.90               ≡49.90_А\n0.734 x 129.99              ≡95.41_Б\n"
     L"        64.50 *   1.250≡               80.63 С\n12.ХЛЕБ БОРОДИНСКИЙ    45.50*1.000=  45.50\n"
     L"4 x 54.99 =219.96\n1х 7.19 =7.19\n1 X 296.90   ≡296.90"},
    {"names with the layout's signs", L"Открытка праздничная 10х15\nУголь GIARDINO CLUB берез.1,5кг",
     L"Открытка праздничная 10х15\nУголь GIARDINO CLUB берез.1,5кг"},
    {"the sum under its product line", L"        2 X 45.90\n1                       Е91.80_А",
     L"        2 X 45.90\n1                       {=}91.80_А"},
    {"the margin's digit under a product line read as a letter",
     L"30.612 X 60.45\nт                      =1850.50_А",
     L"30.612 X 60.45\n{ }                      =1850.50_А"},
    {"a letter before a sum without a product above", L"Скидка\nт     =91.80_А",
     L"Скидка\nт     =91.80_А"},
    {"a sum on its own without a product above", L"Скидка\nЕ91.80_А", L"Скидка\nЕ91.80_А"},
    {"a total word in small letters", L"итог                      Е1143.29",
     L"{ИТОГ}                      {=}1143.29"},
    {"итого", L"итого =2525.17", L"{ИТОГО} =2525.17"},
    {"a total word in mixed case", L"ПОДыТоГ =1143.28", L"ПОД{Ы}Т{О}Г =1143.28"},
    {"≡ read as >=", L"ИТОГО >= 915.55", L"ИТОГО {=} 915.55"},
    {"a total in title case", L"Итого =853.56\nИтого: 853.56", L"Итого =853.56\nИтого: 853.56"},
    {"Е before an amount in a name", L"Витамин Е12.50", L"Витамин Е12.50"},
    {"a total word in a name", L"подведём итог 2023", L"подведём итог 2023"},
};

// A Latin letter is replaced only in a word that also has Cyrillic ones, and only if each Latin
// letter has a Cyrillic twin. "HOC" therefore stays although it could be a Cyrillic word, because
// nothing sets it apart from a brand. None of these changes counts as a repaired number.
const TextCase letter_cases[] = {
    {"a Latin M in a Cyrillic word", L"Mолоко", L"{М}олоко"},
    {"Latin B and E in ВЕС", L"БАНАНЫ BEС", L"БАНАНЫ {ВЕ}С"},
    {"a Latin a", L"Пaкет", L"П{а}кет"},
    {"all-Latin brands", L"Макароны DOLMIO спагетти\nУголь GIARDINO CLUB\nНапиток COCA-COLA 0,5л",
     L"Макароны DOLMIO спагетти\nУголь GIARDINO CLUB\nНапиток COCA-COLA 0,5л"},
    {"a Cyrillic word read in Latin", L"HOC 20%", L"HOC 20%"},
    {"a Latin letter without a Cyrillic look-alike", L"Йогурт Epicа", L"Йогурт Epicа"},
};
// clang-format on

std::string title(const testing::TestParamInfo<TextCase>& info) {
    // gtest accepts only letters, digits and underscores in a name, so other bytes turn into
    // underscores. The index keeps names apart that become equal this way: "a date", the fifteenth
    // number case, ends up as a_date_14. The cast is needed because bytes of UTF-8 letters can be
    // negative as char, for which isalnum is undefined.
    std::string name;
    for (const char c : std::string(info.param.title))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
}

// The index starts again at 0 in each table; the prefix tells the three groups apart.
INSTANTIATE_TEST_SUITE_P(Numbers, TextRepairs, testing::ValuesIn(number_cases), title);
INSTANTIATE_TEST_SUITE_P(QuantityLines, TextRepairs, testing::ValuesIn(quantity_line_cases), title);
INSTANTIATE_TEST_SUITE_P(Letters, TextRepairs, testing::ValuesIn(letter_cases), title);

// Here the text is right as it stands, with 2 x 89,90 = 179,80 and decimal commas. Besides the
// equal text, the list of changes must be empty, so a character replaced by itself would be
// noticed.
TEST(TextRepairs, TextWithoutFaultsComesBackAsItWas) {
    const std::wstring text =
        L"ООО \"Ромашка\"\nКАССОВЫЙ ЧЕК\nПРИХОД\nМолоко 3,2%\n2 x 89,90 =179,80\n";
    const RepairResult r = repair_receipt_text(text, nullptr);
    EXPECT_EQ(r.text, text);
    EXPECT_TRUE(r.changed.empty());
    EXPECT_EQ(r.numbers_repaired, 0u);
}

// Store modules of two layouts, with a sum pattern, as the tests write them.
const std::string quantity = "[0-9]+(?:[.,][0-9]{1,3})?";
// Exactly two decimals, after a point or a comma. This is what separates an amount from a
// quantity, which may have none or up to three.
const std::string money = "[0-9]+[.,][0-9]{2}";
// The multiplication sign as Latin or Cyrillic x in either case, or a star.
const std::string sign = "[xхXХ*]";
// An optional tax letter after "_", after a blank or glued to the sum, then the end of the line.
// It rejects sums followed by other text.
const std::string tax_mark = "(?:_[А-Я]| [А-Я]|[А-Я])? *(?:\\n|$)";

// "NAME", then "QTY X PRICE   ≡SUM_А".
nlohmann::json two_line_module() {
    // The whole quantity line. A name is the line directly above one, and the price, quantity and
    // sum patterns each repeat the line and pick out one part. \K drops what was matched before
    // it, so "2 X 89.00   ≡178.00_А" gives 89.00 as the price. As all patterns ask for the whole
    // line, one misread sign in it hides the product from each of them.
    const std::string line = quantity + " *" + sign + " *" + money + " *[=≡]" + money + tax_mark;
    return {
        {"name", "Два ряда"},
        {"check_start_regex", "ПРИХОД\\n"},
        {"check_end_regex", "ИТОГ"},
        {"check_total_regex", "ИТОГ *[=≡] *\\K" + money},
        {"goods_name_regex", "[^\\n]+(?=\\n" + line + ")"},
        {"goods_price_regex", "(?<=\\n)" + quantity + " *" + sign + " *\\K" + money + "(?= *[=≡]" +
                                  money + tax_mark + ")"},
        {"goods_quantity_regex",
         "(?<=\\n)" + quantity + "(?= *" + sign + " *" + money + " *[=≡]" + money + tax_mark + ")"},
        {"goods_sum_regex", "(?<=\\n)" + quantity + " *" + sign + " *" + money + " *[=≡]\\K" +
                                money + "(?=" + tax_mark + ")"},
    };
}

// "NAME", maybe "ТОВАР", "   QTY X PRICE", then "1        ≡SUM_А" and a VAT line.
nlohmann::json three_line_module() {
    // The second line of a product, with nothing after the price. The name pattern steps over a
    // "ТОВАР" or "УСЛУГА" line in between and refuses to take that word as the name. The sum
    // stands on a line of its own, after at most one digit and blanks, so the "≡" behind "ИТОГО"
    // is not taken for a product's sum.
    const std::string product = " *" + quantity + " *" + sign + " *" + money + " *\\n";
    return {
        {"name", "Три ряда"},
        {"check_start_regex", "ПРИХОД\\n"},
        {"check_end_regex", "ИТОГО"},
        {"check_total_regex", "ИТОГО *[=≡] *\\K" + money},
        {"goods_name_regex",
         "(?:^|(?<=\\n))(?!ТОВАР\\n|УСЛУГА\\n)[^\\n]+(?=\\n(?:ТОВАР\\n|УСЛУГА\\n)?" + product +
             ")"},
        {"goods_price_regex",
         "(?<=\\n) *" + quantity + " *" + sign + " *\\K" + money + "(?= *\\n)"},
        {"goods_quantity_regex",
         "(?<=\\n) *\\K" + quantity + "(?= *" + sign + " *" + money + " *\\n)"},
        {"goods_sum_regex", "(?<=\\n)(?:[0-9] +)? *[=≡]\\K" + money + "(?=" + tax_mark + ")"},
    };
}

// "N.NAME   PRICE *QTY   =   SUM".
nlohmann::json one_line_module() {
    // What follows the price, up to the end of the line. From "3.СМЕТАНА 20% 300Г   104.00 *3   =
    // 312.00" the patterns take the name without "3.", then 104.00, 3 and 312.00. The name is
    // matched lazily, so that it ends before the blanks in front of the price.
    const std::string rest = " *\\* *" + quantity + " *= *" + money + " *(?:\\n|$)";
    return {
        {"name", "Одна строка"},
        {"check_start_regex", "ЧЕК НА ПРОДАЖУ\\n"},
        {"check_end_regex", "ИТОГО"},
        {"check_total_regex", "ИТОГО *= *\\K" + money},
        {"goods_name_regex", "(?:^|(?<=\\n))[0-9]+\\.\\K[^\\n]+?(?= +" + money + rest + ")"},
        {"goods_price_regex", money + "(?=" + rest + ")"},
        {"goods_quantity_regex", "(?<=\\*) *\\K" + quantity + "(?= *= *" + money + " *(?:\\n|$))"},
        {"goods_sum_regex", "= *\\K" + money + "(?= *(?:\\n|$))"},
    };
}

// "2:18844 NAME", then "   PRICE *   QTY≡      SUM С".
nlohmann::json price_first_module() {
    // Price, quantity and sum in that order, as in "89.99 * 2.000=   179.98 А". The sum sign
    // follows the quantity directly or after blanks, and the tax letter may only stand after a
    // single blank.
    const std::string line = " *" + money + " *\\* *" + quantity + " *[=≡] *" + money;
    return {
        {"name", "Цена вперёд"},
        {"check_start_regex", "КАССОВЫЙ ЧЕК/ПРИХОД\\n"},
        {"check_end_regex", "ИТОГ"},
        {"check_total_regex", "ИТОГ *[=≡] *\\K" + money},
        {"goods_name_regex", "[^\\n]+(?=\\n" + line + "(?: [А-Я])? *(?:\\n|$))"},
        {"goods_price_regex", "(?<=\\n) *\\K" + money + "(?= *\\* *" + quantity + " *[=≡])"},
        {"goods_quantity_regex",
         "(?<=\\n) *" + money + " *\\* *\\K" + quantity + "(?= *[=≡] *" + money + ")"},
        {"goods_sum_regex", "(?<=\\n) *" + money + " *\\* *" + quantity + " *[=≡] *\\K" + money +
                                "(?=(?: [А-Я])? *(?:\\n|$))"},
    };
}

// Writes the module as a file into the test's home and loads it from there, so the tests take the
// same way through a JSON file as a real store.
StoreModule store(const TempHome& home, const nlohmann::json& module,
                  const std::string& file = "store.json") {
    return StoreModule(home.add_store(file, module.dump()));
}

// Ends with the line the start pattern of two_line_module() looks for, so the goods begin right
// after it.
const std::wstring two_line_head = L"ООО \"Берёзка\"\nКАССОВЫЙ ЧЕК\nПРИХОД\n";
// A second product that is right, 1 x 7.19. It must come through untouched, and it gives the
// totals in the cases a part that is certain: 96.90 + 7.19 = 104.09.
const std::wstring plastic_bag = L"Пакет-майка 12кг\n1 X 7.19                     ≡7.19_А\n";

// What the repair says of the receipt's total.
enum class Total { unknown, adds_up, does_not_add_up };

// Turns the case's wording into the optional that the repair returns. Unknown becomes an empty
// value, so it cannot be confused with a total that was checked and is wrong.
std::optional<bool> verdict(Total t) {
    if (t == Total::unknown)
        return std::nullopt;
    return t == Total::adds_up;
}

// Repairs by the goods lines' own arithmetic.
struct LineCase {
    const char* title;
    std::wstring receipt;
    std::wstring repaired; // with the changed characters between braces
    std::size_t numbers = 0;
    // Goods lines whose numbers still disagree after the repair, either because one change is not
    // enough or because several would do.
    std::size_t not_adding_up = 0;
    // Stays unknown for a receipt that has neither a printed total nor one from a QR code.
    Total total = Total::unknown;
    long long code_total = 0; // kopecks; 0 for a receipt without a QR code
};

class LineRepairs : public testing::TestWithParam<LineCase> {
protected:
    // Each test gets its own instance and with it a home of its own.
    TempHome home;
};

// A line is repaired when exactly one single change makes quantity x price equal the sum. 9.734 x
// 149.99 is far from 110.09, but 0.734 x 149.99 = 110.09266 rounds to it, so the 9 becomes 0.
TEST_P(LineRepairs, OneChangeThatMakesTheLineAddUp) {
    const LineCase& c = GetParam();
    const StoreModule module = store(home, two_line_module());
    // Zero stands for "no code" in the table and has to become an empty optional, or the repair
    // would look for goods that add up to nothing.
    const std::optional<long long> code_total =
        c.code_total ? std::optional<long long>(c.code_total) : std::nullopt;
    const RepairResult r = repair_receipt_text(c.receipt, &module, code_total);
    expect_repair(r, c.repaired);
    EXPECT_EQ(r.numbers_repaired, c.numbers);
    EXPECT_EQ(r.lines_not_adding_up, c.not_adding_up);
    EXPECT_EQ(r.total_adds_up, verdict(c.total));
    // The second run gets the same module and code total, so that it has the same grounds for a
    // change as the first.
    const RepairResult again = repair_receipt_text(r.text, &module, code_total);
    EXPECT_EQ(again.text, r.text) << "a second repair changes more";
    // Equal text is not enough; a second run must not report a change either.
    EXPECT_TRUE(again.changed.empty());
}

// clang-format off
const LineCase line_cases[] = {
    {"lines that add up",
     two_line_head + L"Молоко 3.2% 930мл\n1 X 96.90                   ≡96.90_Б\n" + plastic_bag +
         L"ИТОГ                      ≡104.09\n",
     two_line_head + L"Молоко 3.2% 930мл\n1 X 96.90                   ≡96.90_Б\n" + plastic_bag +
         L"ИТОГ                      ≡104.09\n",
     0, 0, Total::adds_up},
    {"a dotted zero read as 9 in a weight",
     two_line_head + L"Груши Конференция вес\n9.734 X 149.99             ≡110.09_Б\n" + plastic_bag +
         L"ИТОГ                      ≡117.28\n",
     two_line_head + L"Груши Конференция вес\n{0}.734 X 149.99             ≡110.09_Б\n" + plastic_bag +
         L"ИТОГ                      ≡117.28\n",
     1, 0, Total::adds_up},
    {"a slashed zero read as 8 in a price",
     two_line_head + L"Макароны DOLMIO спагетти 450г\n2 X 89.08                  ≡178.00_А\n" + plastic_bag,
     two_line_head + L"Макароны DOLMIO спагетти 450г\n2 X 89.0{0}                  ≡178.00_А\n" + plastic_bag,
     1, 0},
    {"an 8 read as 3",
     two_line_head + L"Кефир 1% ООО Заречье 900г\n3 X 70.30                  ≡212.40_Б\n" + plastic_bag,
     two_line_head + L"Кефир 1% ООО Заречье 900г\n3 X 70.{8}0                  ≡212.40_Б\n" + plastic_bag,
     1, 0},
    {"a 6 read as 5",
     two_line_head + L"Сыр плавленый 90г\n1 X 56.90                   ≡66.90_Б\n" + plastic_bag,
     two_line_head + L"Сыр плавленый 90г\n1 X {6}6.90                   ≡66.90_Б\n" + plastic_bag,
     1, 0},
    {"a lost digit",
     two_line_head + L"Макароны DOLMIO спагетти 450г\n2 X 89.00                  ≡78.00_А\n" + plastic_bag,
     two_line_head + L"Макароны DOLMIO спагетти 450г\n2 X 89.00                  ≡{1}78.00_А\n" + plastic_bag,
     1, 0},
    {"a digit too many",
     two_line_head + L"Макароны DOLMIO спагетти 450г\n22 X 89.00                 ≡178.00_А\n" + plastic_bag,
     two_line_head + L"Макароны DOLMIO спагетти 450г\n{2} X 89.00                 ≡178.00_А\n" + plastic_bag,
     1, 0},
    {"a lost decimal point",
     two_line_head + L"Открытка поздравительная 10х15\n1000 X 49.90               ≡49.90_А\n" + plastic_bag,
     two_line_head + L"Открытка поздравительная 10х15\n1{.}000 X 49.90               ≡49.90_А\n" + plastic_bag,
     1, 0},
    {"a line that needs two changes",
     two_line_head + L"Кефир 1% ООО Заречье 900г\n3 X 78.88                  ≡212.40_Б\n" + plastic_bag +
         L"ИТОГ                      ≡219.59\n",
     two_line_head + L"Кефир 1% ООО Заречье 900г\n3 X 78.88                  ≡212.40_Б\n" + plastic_bag +
         L"ИТОГ                      ≡219.59\n",
     0, 1, Total::does_not_add_up},
    {"an ambiguous line without a total",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n" + plastic_bag,
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n" + plastic_bag,
     0, 1},
    {"the printed total chooses",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n" + plastic_bag +
         L"ИТОГ                      ≡127.09\n",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡1{1}9.90_А\n" + plastic_bag +
         L"ИТОГ                      ≡127.09\n",
     1, 0, Total::adds_up},
    {"the QR code's total chooses",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n" + plastic_bag,
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X {1}9.90                 ≡19.90_А\n" + plastic_bag,
     1, 0, Total::adds_up, 2709},
    {"the QR code's total before the printed one",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n" + plastic_bag +
         L"ИТОГ                      ≡127.09\n",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X {1}9.90                 ≡19.90_А\n" + plastic_bag +
         L"ИТОГ                      ≡127.09\n",
     1, 0, Total::adds_up, 2709},
    {"a total that two combinations give",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n"
         L"Шоколад молочный 90г\n1 X 19.90                  ≡119.90_А\nИТОГ                      ≡139.80\n",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n"
         L"Шоколад молочный 90г\n1 X 19.90                  ≡119.90_А\nИТОГ                      ≡139.80\n",
     0, 2, Total::adds_up},
    {"a line that stays wrong keeps the total from choosing",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n"
         L"Кефир 1% ООО Заречье 900г\n3 X 78.88                  ≡212.40_Б\nИТОГ                      ≡332.30\n",
     two_line_head + L"Шоколад RITTER SPORT 100г\n1 X 119.90                 ≡19.90_А\n"
         L"Кефир 1% ООО Заречье 900г\n3 X 78.88                  ≡212.40_Б\nИТОГ                      ≡332.30\n",
     0, 2, Total::does_not_add_up},
    {"shape and arithmetic together",
     two_line_head + L"Груши Конференция вес\n9.734 Х 149.99             Е110.09_6\n"
         L"Кефир 1% ООО Заречье 900г\nЗХ 70.80                  Е212.40_\nитог                      Е322.49\n",
     two_line_head + L"Груши Конференция вес\n{0}.734 Х 149.99             {=}110.09_{Б}\n"
         L"Кефир 1% ООО Заречье 900г\n{3}Х 70.80                  {=}212.4{0}\n{ИТОГ}                      {=}322.49\n",
     2, 0, Total::adds_up},
};
// clang-format on

std::string line_title(const testing::TestParamInfo<LineCase>& info) {
    // Does for LineCase what title() does for TextCase, as gtest hands the function the parameter
    // type of its own suite.
    std::string name;
    for (const char c : std::string(info.param.title))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(TwoLineLayout, LineRepairs, testing::ValuesIn(line_cases), line_title);

// 2 x 45.90 = 91.80, so the sum's 3 becomes 8. For the fuel 38.619 x 52.90 gives 2042.95, but
// 38.610 x 52.90 = 2042.469 rounds to the printed 2042.47, so the quantity changes. Both sums then
// make the total 2134.27. The digits in "ТРК3" and "АИ-95-К5" are part of names and stay.
TEST(LineRepairs, ThreeLineItems) {
    // A plain TEST does not use the LineRepairs fixture despite the shared name, so it has to
    // bring its own home.
    TempHome home;
    const StoreModule module = store(home, three_line_module());
    const std::wstring head = L"КАССОВЫЙ ЧЕК\nПРИХОД\n";
    const RepairResult r = repair_receipt_text(
        head + L"[М] Вода питьевая AQUA MINERALE 0,5л\nТОВАР\n                        2 X 45.90\n"
               L"1                          ≡91.30_А\nНДС 20%                    15.30\nТРК3\n"
               L"Бензин АИ-95-К5\n                    38.619 X 52.90\n3                        "
               L"≡2042.47_А\nНДС 20%                   340.41\nИТОГО                    ≡2134.27\n",
        &module, std::nullopt);
    expect_repair(
        r,
        head +
            L"[М] Вода питьевая AQUA MINERALE 0,5л\nТОВАР\n                        2 X 45.90\n"
            L"1                          ≡91.{8}0_А\nНДС 20%                    15.30\nТРК3\n"
            L"Бензин АИ-95-К5\n                    38.61{0} X 52.90\n3                        "
            L"≡2042.47_А\nНДС 20%                   340.41\nИТОГО                    ≡2134.27\n");
    EXPECT_EQ(r.numbers_repaired, 2u);
    EXPECT_EQ(r.lines_not_adding_up, 0u);
    EXPECT_EQ(r.total_adds_up, true);
}

// "Е110.09" still becomes "=110.09", since the line's shape shows it. The misread 9.734 stays, for
// without a sum pattern the module gives no sums to hold the lines against.
TEST(LineRepairs, WithoutSumPatternOnlyTheShapeIsRepaired) {
    TempHome home;
    nlohmann::json module_json = two_line_module();
    module_json.erase("goods_sum_regex");
    const StoreModule module = store(home, module_json);
    const RepairResult r = repair_receipt_text(
        two_line_head + L"Груши Конференция вес\n9.734 X 149.99             Е110.09_Б\n" +
            plastic_bag + L"ИТОГ                      ≡117.28\n",
        &module, std::nullopt);
    expect_repair(r, two_line_head +
                         L"Груши Конференция вес\n9.734 X 149.99             {=}110.09_Б\n" +
                         plastic_bag + L"ИТОГ                      ≡117.28\n");
    EXPECT_FALSE(r.lines_not_adding_up);
    // The total is still checked, and fails: 9.734 x 149.99 = 1460.00 and 7.19 are far above
    // 117.28. Comparing with false demands a value here, unlike the check for an empty optional
    // above.
    EXPECT_EQ(r.total_adds_up, false);
}

// The pattern has an unclosed group, so reading the goods fails. The repair has to absorb that: it
// returns the text as it came, with both results empty, and does not throw.
TEST(LineRepairs, AModuleThatFailsOnTheTextLeavesTheLinesUnchecked) {
    TempHome home;
    nlohmann::json module_json = two_line_module();
    module_json["goods_price_regex"] = "(";
    const StoreModule module = store(home, module_json);
    const std::wstring text =
        two_line_head + L"Груши Конференция вес\n9.734 X 149.99             ≡110.09_Б\n";
    const RepairResult r = repair_receipt_text(text, &module, std::nullopt);
    EXPECT_EQ(r.text, text);
    EXPECT_FALSE(r.lines_not_adding_up);
    EXPECT_FALSE(r.total_adds_up);
}

// The shipped modules, whose sum patterns take the "=" or "≡" printed in
// front of a sum: a receipt with one misread number comes back as printed.
struct ShippedCase {
    // File name within the directory that SUMTRAIL_SAMPLE_MODULES names.
    const char* module;
    const char* receipt; // in tests/data/receipts
    // Has to occur in the receipt, and its first occurrence is the one replaced, so it needs
    // enough surrounding text to hit the intended line.
    const char* printed;
    // May differ in length from the printed text, as in the case that loses a digit of 129.99.
    const char* misread;
};

// gtest finds this by the argument's type and prints it for a failing case, where it would
// otherwise dump the bytes of the struct. It must stay in the same namespace as ShippedCase.
void PrintTo(const ShippedCase& c, std::ostream* out) {
    *out << c.receipt << ": " << c.misread;
}

// The modules are read from the samples directory, so no home is set up.
class ShippedModuleRepairs : public testing::TestWithParam<ShippedCase> {};

// Damages one number of a good receipt and expects the whole text back, which also proves that no
// other line was touched.
TEST_P(ShippedModuleRepairs, AMisreadNumberComesBackAsPrinted) {
    const ShippedCase& c = GetParam();
    const StoreModule module(std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + c.module);
    const std::string printed = read_file(test_data(std::string("receipts/") + c.receipt));
    std::string misread = printed;
    // Search and replacement both work on UTF-8 bytes; the conversion to wide characters comes
    // afterwards, so lengths and positions are of the same kind.
    const std::size_t at = misread.find(c.printed);
    ASSERT_NE(at, std::string::npos) << c.printed;
    misread.replace(at, std::string(c.printed).size(), c.misread);

    const RepairResult r = repair_receipt_text(from_utf8(misread), &module);
    EXPECT_EQ(to_utf8(r.text), printed);
    // One number and no more: a repair that reached the same text through extra changes would be
    // noticed here.
    EXPECT_EQ(r.numbers_repaired, 1u);
    EXPECT_EQ(r.lines_not_adding_up, 0u);
}

// clang-format off
const ShippedCase shipped_cases[] = {
    {"common-layout.json", "common-layout-grocery.txt",
     "0.734 X 129.99              ≡95.41_Б", "9.734 X 129.99              ≡95.41_Б"},
    {"common-layout.json", "common-layout-grocery.txt", "0.734 X 129.99", "0.734 X 12.99"},
    {"common-layout.json", "common-layout-price-first.txt",
     "89.90 *   2.000≡", "89.98 *   2.000≡"},
    {"three-line-items.json", "three-line-items-market.txt", "≡89.99_Б", "≡39.99_Б"},
    {"numbered-lines.json", "numbered-lines-store.txt", "=   610.27", "=   510.27"},
    {"discount-columns.json", "discount-columns-discounter.txt",
     "109.99*2   шт 219.98", "109.99*2   шт 219.93"},
    {"unit-columns.json", "unit-columns-grocery.txt", "1.734КГ    103.87", "1.734КГ    103.37"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Layouts, ShippedModuleRepairs, testing::ValuesIn(shipped_cases));

// Receipt texts as tesseract recognised them from rendered receipts
// (tests/data/recognised/README.md), against the receipts as printed.
struct RecognisedCase {
    const char* file;
    const char* printed;
    // A function, not a finished module, so the JSON is built when the test runs and several cases
    // can share one layout.
    nlohmann::json (*module)();
    std::vector<std::size_t> wrong_lines; // 0-based lines still wrong after repair
    // Can be lower than the number of wrong lines: in two-line-3.txt three lines differ from the
    // print, but the arithmetic of only one of them fails. A wrong line whose numbers agree with
    // each other is not counted.
    std::size_t not_adding_up = 0;
    bool total_adds_up = true;
};

// Here no index is added, so each file may appear only once in the list. two-line-1.txt becomes
// two_line_1_txt.
std::string recognised_title(const testing::TestParamInfo<RecognisedCase>& info) {
    std::string name;
    for (const char c : std::string(info.param.file))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The text as the photo recogniser hands it over: without blank lines.
std::wstring without_blank_lines(const std::string& text) {
    // Blank lines would separate a name from its quantity line, and the patterns expect the two to
    // be adjacent. A line with only blanks, tabs, form feeds or carriage returns counts as blank.
    // Kept lines are not trimmed, and each ends with a newline even if the input's last one did
    // not.
    std::istringstream in(text);
    std::string line;
    std::string out;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\f\r") != std::string::npos)
            out += line + "\n";
    return from_utf8(out);
}

// Each goods line's three numbers, as text in a fixed form.
std::vector<std::string> goods_numbers(const StoreModule& module, const std::wstring& text) {
    // Reading the numbers through the module, not comparing raw text, lets differences that do not
    // matter pass, such as misread names or other spacing.
    const ReceiptReading reading = read_receipt(module, text);
    std::vector<std::string> lines;
    // With unequal counts a sum cannot be assigned to its product. The empty list then fails the
    // caller's assertions on size.
    if (reading.sums.size() != reading.goods.size())
        return lines;
    for (std::size_t i = 0; i < reading.goods.size(); ++i) {
        std::ostringstream line;
        // Written as numbers, so 2.000 and 2 come out alike. The stream's default of six
        // significant digits applies, so a larger amount such as 12345.67 would lose its last
        // digit in the comparison.
        line << reading.goods[i].get_quantity() << " x " << reading.goods[i].get_price_per_unit()
             << " = " << parse_decimal(reading.sums[i].text);
        lines.push_back(line.str());
    }
    return lines;
}

class RecognisedReceipts : public testing::TestWithParam<RecognisedCase> {
protected:
    TempHome home;
};

// Reads the goods from the printed text and from the repaired one with the same module and
// compares them line by line. No total from a code is given, so the repair has only the text
// itself to go by.
TEST_P(RecognisedReceipts, ComeOutAsPrintedExceptWhereFlagged) {
    const RecognisedCase& c = GetParam();
    const StoreModule module = store(home, c.module());
    const std::wstring printed =
        from_utf8(read_file(test_data(std::string("recognised/") + c.printed)));
    const std::wstring recognised =
        without_blank_lines(read_file(test_data(std::string("recognised/") + c.file)));

    const std::vector<std::string> want = goods_numbers(module, printed);
    // Without this a module that reads nothing from the printed text would let the loop below run
    // zero times and the test pass.
    ASSERT_FALSE(want.empty());
    const RepairResult r = repair_receipt_text(recognised, &module, std::nullopt);
    const std::vector<std::string> got = goods_numbers(module, r.text);
    // Must end the test, since the loop uses the same index for both lists. The marked text in the
    // message shows what the repair did.
    ASSERT_EQ(got.size(), want.size()) << marked(r);
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Listed lines must really differ. If a better repair puts one right, the test fails until
        // the line is taken off the list, so the list stays exact.
        const bool wrong =
            std::find(c.wrong_lines.begin(), c.wrong_lines.end(), i) != c.wrong_lines.end();
        if (wrong)
            EXPECT_NE(got[i], want[i]) << "line " << i;
        else
            EXPECT_EQ(got[i], want[i]) << "line " << i;
    }
    EXPECT_EQ(r.lines_not_adding_up, c.not_adding_up);
    EXPECT_EQ(r.total_adds_up, c.total_adds_up);
    // Checks only that the ranges lie within the repaired text, because these cases do not say
    // which characters change.
    for (const TextMatch& m : r.changed)
        EXPECT_LE(m.end(), r.text.size());
    EXPECT_EQ(repair_receipt_text(r.text, &module, std::nullopt).text, r.text);
}

// Lines are counted from 0 among the products, not in the text. Both cases with wrong lines also
// expect a total that does not add up, so the reader of the receipt is warned even about a line
// whose own numbers agree.
INSTANTIATE_TEST_SUITE_P(
    Tesseract, RecognisedReceipts,
    testing::Values(
        RecognisedCase{"two-line-1.txt", "two-line.printed.txt", two_line_module, {}},
        RecognisedCase{"two-line-2.txt", "two-line.printed.txt", two_line_module, {1}, 1, false},
        RecognisedCase{
            "two-line-3.txt", "two-line.printed.txt", two_line_module, {0, 4, 7}, 1, false},
        RecognisedCase{"two-line-4.txt", "two-line.printed.txt", two_line_module, {}},
        RecognisedCase{"three-line-1.txt", "three-line.printed.txt", three_line_module, {}},
        RecognisedCase{"one-line-1.txt", "one-line.printed.txt", one_line_module, {}},
        RecognisedCase{"price-first-1.txt", "price-first.printed.txt", price_first_module, {}}),
    recognised_title);

} // namespace

// The net weight of a goods line, from what the receipt prints: the unit after
// its quantity, the mass or volume in its name, or a name that says the goods
// are weighed; and what the export writes for it on the shipped receipts.
#include "check/check.h"
#include "goods/net_weight.h"
#include "output/csv_writer.h"
#include "output/output_options.h"
#include "parser/module.h"
#include "reading/receipt_reader.h"
#include "utils/utils.h"

#include "support/export_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Unit = QuantityUnit;

// A goods line and the net weight expected for it. An empty kilograms means that no weight may be
// given, which is not the same as a weight of zero.
struct WeightCase {
    const char* label;
    std::string name;
    double quantity;
    Unit unit;
    std::optional<double> kilograms;
};

// GoogleTest finds this overload by the type of its argument and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const WeightCase& c, std::ostream* os) {
    *os << c.label;
}

// The plain TEST cases further down share this suite name without a clash, because each
// instantiation puts its own prefix before it.
class NetWeight : public testing::TestWithParam<WeightCase> {};

TEST_P(NetWeight, IsWhatTheReceiptSays) {
    const WeightCase& c = GetParam();
    const std::optional<double> kilograms = net_weight_kg(c.name, c.quantity, c.unit);
    // Whether there is a weight at all is settled first and ends the test on a mismatch, so both
    // optionals can be dereferenced below.
    ASSERT_EQ(kilograms.has_value(), c.kilograms.has_value())
        << (kilograms ? std::to_string(*kilograms) : "none");
    if (kilograms) {
        // The weights are products of decimal fractions, which binary numbers do not hold exactly,
        // hence a tolerance in place of equality.
        EXPECT_NEAR(*kilograms, *c.kilograms, 1e-9);
    }
}

// No weight expected. Not to be confused with Unit::none, which says that the receipt prints no
// unit after the quantity.
const std::optional<double> none;
const double not_a_number = std::numeric_limits<double>::quiet_NaN();

// A label as a test name: its blanks and signs become "_".
std::string test_name(const char* label) {
    // GoogleTest accepts letters, digits and underscores in the name of a parameterised case, and
    // names within one instantiation must differ. So "a bag's load" becomes "a_bag_s_load", and
    // two labels that differ in their signs alone would collide. The cast is needed because
    // isalnum() is undefined for a negative char.
    std::string name;
    for (const char* c = label; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

std::string name_of(const testing::TestParamInfo<WeightCase>& info) {
    return test_name(info.param.label);
}

// The mass in the name is that of one item and is multiplied by the quantity: 0,5 кг bought twice
// gives 1, 360g twice gives 0.72. A number counts through the unit after it, so М500 is passed
// over and 50КГ x 2 gives 100. A mass that is repeated in brackets is counted once.
INSTANTIATE_TEST_SUITE_P(
    MassInTheName, NetWeight,
    testing::Values(
        WeightCase{"grams", "Сыр Российский 45% 450г", 1, Unit::none, 0.45},
        WeightCase{"a kilogram", "ТОРТ ПРАГА 1КГ", 1, Unit::none, 1},
        WeightCase{"decimal comma and a blank", "Крупа гречневая 0,5 кг", 2, Unit::none, 1},
        WeightCase{"blank before grams", "Томаты черри 100 г", 3, Unit::none, 0.3},
        WeightCase{"glued to a word", "Хлеб АРНАУТ нарез350г", 1, Unit::pieces, 0.35},
        WeightCase{"after a point", "Уголь берез.1,5кг", 1, Unit::none, 1.5},
        WeightCase{"latin grams", "Pie ORION Choco 360g", 2, Unit::none, 0.72},
        WeightCase{"a number before it that is none", "Цемент М500 50КГ", 2, Unit::none, 100},
        WeightCase{"a count of pieces beside it", "Вафли 4шт 216г", 1, Unit::none, 0.216},
        WeightCase{"the same mass twice", "Сыр 200г (200 г)", 1, Unit::none, 0.2}),
    name_of);

// A litre is taken as a kilogram, whatever the drink: 0.5л x 6 gives 3, and 330мл x 2 gives 0.66.
// Cyrillic and Latin letters both count as units, also when glued to the word before the number.
INSTANTIATE_TEST_SUITE_P(
    VolumeInTheName, NetWeight,
    testing::Values(
        WeightCase{"litres", "Вода питьевая 0.5л", 6, Unit::none, 3},
        WeightCase{"capital with a blank", "Сок яблочный 1,5 Л", 1, Unit::none, 1.5},
        WeightCase{"millilitres", "Напиток газ. 330мл", 2, Unit::none, 0.66},
        WeightCase{"latin glued to a word", "Пиво KILKENNY ж/б0.44L", 1, Unit::none, 0.44},
        WeightCase{"millilitres glued to a word", "Нап раст миндаль750мл", 2, Unit::pieces, 1.5}),
    name_of);

// Count, mass of one piece and quantity are multiplied: 6 х 40 г bought twice is 6 x 0.04 x 2 =
// 0.48. A count written after the mass is dropped when it equals the quantity bought, so 85г x 4
// with quantity 4 gives 0.34 and not 1.36, while 40г x 6 with quantity 1 keeps it and gives 0.24.
INSTANTIATE_TEST_SUITE_P(
    Packs, NetWeight,
    testing::Values(
        WeightCase{"count first", "Йогурт 2x100г", 1, Unit::none, 0.2},
        WeightCase{"count with blanks and a cyrillic sign", "Сырок 6 х 40 г", 2, Unit::none, 0.48},
        WeightCase{"bags of tea", "Чай ГРИНФИЛД 100пак x 2г Голде", 1, Unit::pieces, 0.2},
        WeightCase{"a star between", "ЧАЙ ЧЕРНЫЙ 25*2Г", 1, Unit::none, 0.05},
        WeightCase{"count after the mass", "Сырок глазированный 40г x 6", 1, Unit::none, 0.24},
        // The name repeats how many were bought: 6 bottles of 0.5 l.
        WeightCase{"count after the mass is the quantity", "Вода минеральная 0,5л x 6", 6,
                   Unit::none, 3},
        WeightCase{"four pouches bought four times", "Корм д/кошек 85г x 4", 4, Unit::none, 0.34}),
    name_of);

// For weighed goods the quantity already is the weight in kilograms, so a mass in the name must
// not be multiplied in: cheese "вес 200г" with quantity 0.412 stays 0.412 and does not become
// 0.0824. The word has to stand for itself, which leaves out весов and ВЕСЁЛЫЙ. A printed unit of
// pieces overrules it, and with no mass in the name nothing is left to go by.
INSTANTIATE_TEST_SUITE_P(
    Weighed, NetWeight,
    testing::Values(
        WeightCase{"named so", "Яблоки Гала вес", 0.734, Unit::none, 0.734},
        WeightCase{"capitals and a point", "Арбуз ВЕС.", 7.925, Unit::none, 7.925},
        WeightCase{"adjective", "Бананы весовые", 0.612, Unit::none, 0.612},
        WeightCase{"loose", "Конфеты развесные", 0.3, Unit::none, 0.3},
        WeightCase{"the unit alone", "Капуста белокочанная кг", 1.234, Unit::none, 1.234},
        // The kilogram is what the price is for.
        WeightCase{"price per kilogram in the name", "Черешня вес 1кг", 0.458, Unit::none, 0.458},
        WeightCase{"a mass in the name as well", "Сыр вес 200г", 0.412, Unit::none, 0.412},
        WeightCase{"of scales is not weighed", "Батарейка для весов", 1, Unit::none, none},
        WeightCase{"a word that begins so", "Молоко ВЕСЁЛЫЙ МОЛОЧНИК", 1, Unit::none, none},
        WeightCase{"counted in pieces after all", "Сыр вес", 1, Unit::pieces, none}),
    name_of);

// A unit printed after the quantity comes before anything in the name. Kilograms and litres are
// taken as they are, grams and millilitres are divided by 1000, and metres give no weight even if
// the name has a mass. Pieces and packs say nothing about weight, so the name decides again: 3
// packs of 200г make 0.6.
INSTANTIATE_TEST_SUITE_P(
    PrintedUnit, NetWeight,
    testing::Values(
        WeightCase{"kilograms", "Картофель молодой", 1.734, Unit::kilograms, 1.734},
        WeightCase{"grams", "Орехи", 250, Unit::grams, 0.25},
        WeightCase{"litres of fuel", "АИ-95-К5", 40.53, Unit::litres, 40.53},
        WeightCase{"millilitres", "Масло", 500, Unit::millilitres, 0.5},
        WeightCase{"kilograms whatever the name", "Бананы 1кг", 0.488, Unit::kilograms, 0.488},
        WeightCase{"metres", "Лента атласная 25мм", 3.5, Unit::metres, none},
        WeightCase{"metres of a thing with a mass", "Кабель 2кг", 3.5, Unit::metres, none},
        WeightCase{"pieces", "Молоко 3,2% 1Л", 2, Unit::pieces, 2},
        WeightCase{"packs", "Творог 5% 200г", 3, Unit::packs, 0.6}),
    name_of);

// Names whose numbers look like a mass but must give none, since an empty field is better than a
// wrong weight. Among them are years before "г", longer units that begin like a known one, ranges
// and sums with no single mass, and bags, whose figure is what they hold. The milk "пакет 1л" is
// the counterexample and does give 2. The last rows are bad input: a byte that UTF-8 never uses,
// 400 nines, which exceed the range of a double, and quantities that are not a number or negative.
INSTANTIATE_TEST_SUITE_P(
    NoMass, NetWeight,
    testing::Values(
        WeightCase{"a date", "Торт Праздник 9МАЯ", 1, Unit::none, none},
        WeightCase{"a year", "Календарь настенный 2025 г", 1, Unit::none, none},
        WeightCase{"a year with its full stop", "Ежедневник датированный 2024г.", 1, Unit::none,
                   none},
        WeightCase{"a percentage", "Кефир 2.5%", 1, Unit::none, none},
        WeightCase{"a number sign", "Журнал ИТОГИ недели №2", 1, Unit::none, none},
        WeightCase{"watts", "Лампа светодиодная E27 10Вт", 3, Unit::pieces, none},
        WeightCase{"milligrams of a medicine", "Нурофен 200мг №12", 1, Unit::none, none},
        WeightCase{"a letter after the unit", "Нитки швейные 40ЛЛ x 200м", 10, Unit::pieces, none},
        WeightCase{"millimetres", "Лента атласная 25мм", 1, Unit::none, none},
        WeightCase{"sizes", "Пакет-майка 40х70", 1, Unit::none, none},
        WeightCase{"a latin size after a blank", "Футболка 52 L", 1, Unit::none, none},
        WeightCase{"a network", "Роутер 5G", 1, Unit::none, none},
        WeightCase{"a number without a unit", "Фарш говяжий 400", 1, Unit::none, none},
        WeightCase{"nothing", "Доставка до двери", 1, Unit::none, none},
        WeightCase{"a range", "БАТОНЧИК ОТРУБНОЙ НАР.380/400Г", 1, Unit::none, none},
        WeightCase{"two masses", "Набор сыров 200г + 100г", 1, Unit::none, none},
        WeightCase{"a bag's load", "Пакет ЛЕНТА средний майка 12кг", 3, Unit::none, none},
        WeightCase{"a bag's volume", "2200154 Пакет x3 ПВД 30л", 1, Unit::none, none},
        WeightCase{"refuse sacks", "Мешки для мусора 60л", 1, Unit::none, none},
        WeightCase{"milk in a carton", "Молоко пакет 1л", 2, Unit::none, 2},
        WeightCase{"not UTF-8", "Сыр 200г\xff", 1, Unit::none, none},
        WeightCase{"beyond any number", "Сыр " + std::string(400, '9') + "г", 1, Unit::none, none},
        WeightCase{"no quantity", "Сыр 200г", not_a_number, Unit::none, none},
        WeightCase{"a negative quantity", "Сыр 200г", -1, Unit::none, none}),
    name_of);

// --- The unit after a quantity ------------------------------------------------

struct UnitCase {
    // Serves as the test name too, by way of test_name(), so it has to stay unique among the
    // cases.
    const char* label;
    std::wstring text;
    // The quantity match: where it starts and how long it is.
    std::size_t position;
    // Both are counted in characters of the wide text, not in UTF-8 bytes. Zero stands for a
    // quantity that is not printed on the receipt, and then no unit may be taken from the text at
    // that place.
    std::size_t length;
    Unit unit;
};

void PrintTo(const UnitCase& c, std::ostream* os) {
    *os << c.label;
}

class UnitAfterQuantity : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitAfterQuantity, IsTheWordRightAfterTheNumber) {
    const UnitCase& c = GetParam();
    // The whole text goes in with the position, not the matched part alone, because the unit
    // usually stands behind the match.
    EXPECT_EQ(unit_after_quantity(c.text, c.position, c.length), c.unit);
}

// In the first case the match starts at 10 and is 5 long, so it ends at 15, right where КГ begins.
// A match may also take in the blanks before the number (7 + 7 = 14, just before " кг") or the
// unit itself, as with 0.488КГ and length 7. Blanks may separate number and unit but a line end
// may not, and a position beyond the text must give none without reading there.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitAfterQuantity,
    testing::Values(
        UnitCase{"kilograms glued", L"  59.90   1.734КГ    103.87", 10, 5, Unit::kilograms},
        UnitCase{"pieces with a point", L" 299.00    1ШТ.     299.00", 10, 1, Unit::pieces},
        UnitCase{"pieces after blanks", L"69.99*1    шт  69.99", 6, 1, Unit::pieces},
        UnitCase{"the match takes the blanks before", L"299.99*  0.354 кг 106.20", 7, 7,
                 Unit::kilograms},
        UnitCase{"the match takes the unit", L"0.488КГ 43.92", 0, 7, Unit::kilograms},
        UnitCase{"latin K recognised", L"1.2KГ 10.00", 0, 3, Unit::kilograms},
        UnitCase{"metres", L"18.00   3.5М   63.00", 8, 3, Unit::metres},
        UnitCase{"packs", L"99.90   1УП.   99.90", 8, 1, Unit::packs},
        UnitCase{"grams", L"500г 100.00", 0, 3, Unit::grams},
        UnitCase{"litres", L"1.5 л 90.00", 0, 3, Unit::litres},
        UnitCase{"millilitres", L"330мл", 0, 3, Unit::millilitres},
        UnitCase{"a multiplication sign", L"1.000 X 49.90", 0, 5, Unit::none},
        UnitCase{"a cyrillic multiplication sign", L"2 Х 45.50", 0, 1, Unit::none},
        UnitCase{"an equals sign", L"*1.248 =   610.27", 1, 5, Unit::none},
        UnitCase{"a name after it", L"2 Молоко 89.90", 0, 1, Unit::none},
        UnitCase{"the unit on the next line", L"1\nКГ", 0, 1, Unit::none},
        UnitCase{"at the end of the text", L"0.5", 0, 3, Unit::none},
        UnitCase{"a quantity the receipt does not print", L"1ШТ", 0, 0, Unit::none},
        UnitCase{"past the end", L"1ШТ", 7, 1, Unit::none}),
    [](const testing::TestParamInfo<UnitCase>& info) { return test_name(info.param.label); });

// --- The shipped sample receipts ------------------------------------------------

// The module that reads a sample receipt: the one its file name begins with;
// the two shared samples are of the common layout.
std::string module_of(const std::string& receipt) {
    // rfind() with position 0 can match at the very start and nowhere else, which makes it a test
    // for a prefix. A name with no known prefix falls through to the common layout below.
    for (const char* module : {"common-layout", "three-line-items", "discount-columns",
                               "unit-columns", "numbered-lines"}) {
        if (receipt.rfind(module, 0) == 0)
            return std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + module + ".json";
    }
    return std::string(SUMTRAIL_SAMPLE_MODULES) + "/common-layout.json";
}

// The unit printed after each quantity comes with the goods that reading a
// receipt gives: the column layout prints one on every line.
TEST(NetWeight, TheGoodsOfAReceiptCarryTheUnitOfTheirQuantity) {
    // Each item takes three lines: the name, the price, and a line with price, quantity with unit,
    // and sum, as in 59.90 x 1.734КГ = 103.87. The units differ from item to item, and two names
    // carry a mass that must not be mistaken for the unit.
    const std::wstring text =
        L"ЦЕНА  ЦЕНА СО СКИДКОЙ  КОЛ-ВО  ИТОГ\n"
        L"Картофель молодой\n   59.90\n             59.90   1.734КГ    103.87\n"
        L"Кабель ВВГ 2кг\n   18.00\n             18.00   3.5М        63.00\n"
        L"Яйцо куриное С1 10шт\n   99.90\n             99.90    1УП.      99.90\n"
        L"Творог 5% 200г\n   89.00\n             89.00    2ШТ.     178.00\n"
        L"ИТОГ:                           404.77\n";
    const ReceiptResult result = read_receipt_text(
        {text, std::nullopt},
        StoreChoice::one(StoreModule(std::string(SUMTRAIL_SAMPLE_MODULES) + "/unit-columns.json")));
    const std::vector<Unit> units = {Unit::kilograms, Unit::metres, Unit::packs, Unit::pieces};
    // Ends the test when a line is missing or extra, as the loop indexes the results by the
    // expected units.
    ASSERT_EQ(result.lines.size(), units.size());
    Check check = result.check();
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.lines[i].goods.get_unit(), units[i]);
        // Looked up a second time in the Check, because the goods are handed on from the result to
        // it and the unit must survive that step.
        EXPECT_EQ(check.get_goods()[i].get_unit(), units[i]);
    }
    // The cable's mass is per metre of it, not what was bought.
    EXPECT_EQ(net_weight_kg(check.get_goods()[1].get_name(), 3.5, check.get_goods()[1].get_unit()),
              std::nullopt);
}

// Each sample receipt read with its module and exported with the name and net
// weight columns: the net weights are those of receipts/net-weights.csv,
// written by hand from what each receipt prints.
TEST(NetWeight, OfEveryGoodsLineOfTheSampleReceipts) {
    // std::stod() follows LC_NUMERIC. Under a locale with a decimal comma it would stop at the
    // point and read 0.45 as 0, on both sides of the comparison.
    ScopedLocale locale(LC_NUMERIC, "C");
    // Maps a receipt to its rows of goods name and weight. Rows keep their order in the table,
    // which must be the order of the goods on the receipt, since the two are compared by index.
    std::map<std::string, std::vector<std::vector<std::string>>> expected;
    const std::vector<std::vector<std::string>> table =
        read_csv_records(test_data("receipts/net-weights.csv"));
    // Record 0 is the heading and is skipped, so at least one more is required; with an empty
    // table the loops below would pass without checking anything.
    ASSERT_GT(table.size(), 1u);
    for (std::size_t i = 1; i < table.size(); ++i)
        expected[table[i][0]].push_back({table[i][1], table[i][2]});

    TempHome dir;
    for (const auto& [receipt, lines] : expected) {
        SCOPED_TRACE(receipt);
        // The file is UTF-8 and the reader works on wide text, so it is converted first.
        const ReceiptText text{from_utf8(read_file(test_data("receipts/" + receipt + ".txt"))),
                               std::nullopt};
        const ReceiptResult result =
            read_receipt_text(text, StoreChoice::one(StoreModule(module_of(receipt))));
        Check check = result.check();
        OutputOptions options;
        // With two columns chosen, every exported record has exactly two fields, the name before
        // the net weight.
        options.add_or_update_column({ColumnType::goods_name, "name", 1});
        options.add_or_update_column({ColumnType::goods_net_weight, "net weight", 2});
        std::ostringstream written;
        write_check_csv(written, check, options);
        const std::string path = dir.path() + "/" + receipt + ".csv";
        // The export goes through a file because the CSV reader takes a path. This way quoting in
        // a goods name is undone by the same reader that reads the expected table.
        write_file(path, written.str());
        const std::vector<std::vector<std::string>> records = read_csv_records(path);
        // The export has no heading record, so the record count equals the number of goods; the
        // equality also makes the shared index below valid.
        ASSERT_EQ(records.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i][0]);
            ASSERT_EQ(records[i].size(), 2u);
            EXPECT_EQ(records[i][0], lines[i][0]);
            // An empty weight in the table is an expectation of its own: the exported field must
            // be empty too, not 0.
            if (lines[i][1].empty()) {
                EXPECT_EQ(records[i][1], "");
            } else {
                // std::stod() throws on an empty string, so a missing weight is reported here as a
                // plain failure.
                ASSERT_FALSE(records[i][1].empty());
                // Compared as numbers, so the count of decimals the export writes does not matter;
                // the field itself is shown on failure.
                EXPECT_NEAR(std::stod(records[i][1]), std::stod(lines[i][1]), 1e-9)
                    << records[i][1];
            }
        }
    }
}

} // namespace

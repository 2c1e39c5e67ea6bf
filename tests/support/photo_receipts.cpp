/*
 * Gathers receipts with known goods into one list and lays their rows out as lines of text for a
 * paper width. Two tables hold receipts spelled out in the code, whose module, arrangement and
 * paper fit are filled in from their layout letter; a third names files, from which the printed
 * text and the expected goods are read. The list is built on the first call of photo_receipts and
 * kept for the rest of the run, so references from the lookups stay valid. Widths are counted in
 * QString characters, as the UTF-8 strings hold more bytes than characters for Cyrillic.
 */
#include "support/photo_receipts.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// The rows padded to `columns` characters; a row too long for the paper loses
// the end of its left part, as a register cuts a name.
std::vector<std::string> printed(const std::vector<PrintedRow>& rows, std::size_t columns) {
    std::vector<std::string> lines;
    for (const PrintedRow& row : rows) {
        // Sizes and cuts are taken on the QString: a Cyrillic letter is two bytes in UTF-8, so
        // counting bytes would misplace the right column and could cut a letter in half.
        QString left = QString::fromStdString(row.left);
        const QString right = QString::fromStdString(row.right);
        // A row without a right part is only cut, not filled up with blanks, so the lines returned
        // can differ in length.
        if (right.isEmpty()) {
            lines.push_back(left.left(static_cast<int>(columns)).toStdString());
            continue;
        }
        // One column is kept for a blank between the parts. On 48 columns the right part "54.99 *
        // 3 =164.97 НДС 20%" takes 25 and leaves 22, so "3 ВОДА АКВА МИНЕРАЛЕ 1,5Л", 26 long, is
        // printed as "3 ВОДА АКВА МИНЕРАЛЕ 1". The expected goods still hold the full name.
        const int room = static_cast<int>(columns) - right.size() - 1;
        // The room is negative when the right part fills the whole line; the left part is then
        // dropped entirely, since a negative length would make QString::left return all of it.
        if (left.size() > room)
            left = left.left(std::max(room, 0));
        lines.push_back(
            (left + QString(static_cast<int>(columns) - left.size() - right.size(), ' ') + right)
                .toStdString());
    }
    return lines;
}

// Written for these tests from the layouts' descriptions; names, numbers and
// spacing vary as registers print them.
const std::vector<PhotoReceipt>& sources() {
    // Each entry gives name, layout, rows, goods and total; the remaining fields keep their
    // defaults until describe fills some in. The goods hold the name to be read, not the raw row:
    // the numbering "1." and the mark "[М]" are left out, while codes such as "2:18844" stay.
    // Amounts have to add up when an entry is edited: 0.734 X 129.99 is 95.41 after rounding, and
    // the five sums of the first receipt make its total of 625.70. Where a discount is shown, the
    // expected price is the one after it, 79.90 and not 89.90 for the biscuits.
    static const std::vector<PhotoReceipt> all = {
        {"a_two_lines",
         'A',
         {
             {"ООО \"ЛУГОВОЕ\"", ""},
             {"КАССОВЫЙ ЧЕК", ""},
             {"ПРИХОД", ""},
             {"Открытка праздничная 10х15", ""},
             {"1.000 X 49.90", "≡49.90_А"},
             {"Яблоки Гала вес", ""},
             {"0.734 X 129.99", "≡95.41_Б"},
             {"Молоко 3.2% 930мл", ""},
             {"2 x 79.90", "=159.80_Б"},
             {"Ваша выгода составила = 1.50", ""},
             {"Батон нарезной 400г", ""},
             {"1 * 45.50", "≡45.50 Б"},
             {"Сыр Гауда 45% вес", ""},
             {"0.306 X 899.00", "≡275.09_Б"},
             {"ИТОГ", "≡625.70"},
             {"НАЛИЧНЫМИ", "≡1000.00"},
         },
         {
             {"Открытка праздничная 10х15", "49.90", "1.000"},
             {"Яблоки Гала вес", "129.99", "0.734"},
             {"Молоко 3.2% 930мл", "79.90", "2"},
             {"Батон нарезной 400г", "45.50", "1"},
             {"Сыр Гауда 45% вес", "899.00", "0.306"},
         },
         "625.70"},
        {"a_price_first",
         'A',
         {
             {"МАГАЗИН \"КОЛОСОК\"", ""},
             {"КАССОВЫЙ ЧЕК (ПРИХОД)", ""},
             {"СМЕНА:112 ЧЕК:58", ""},
             {"2:18844 Бананы 1кг", ""},
             {"64.50 * 1.250≡", "80.63 С"},
             {"4*3051277 Сок яблочный 1л", ""},
             {"109.90 * 2≡", "219.80 А"},
             {"7:40021 Огурцы короткоплодные", ""},
             {"189.00 * 0.588≡", "111.13 С"},
             {"Получена скидка 10.00", ""},
             {"9:20307 Кефир 2.5% 900г", ""},
             {"84.40 * 1.000≡", "84.40 С"},
             {"ИТОГО", "≡495.96"},
         },
         {
             {"2:18844 Бананы 1кг", "64.50", "1.250"},
             {"4*3051277 Сок яблочный 1л", "109.90", "2"},
             {"7:40021 Огурцы короткоплодные", "189.00", "0.588"},
             {"9:20307 Кефир 2.5% 900г", "84.40", "1.000"},
         },
         "495.96"},
        {"b_three_lines",
         'B',
         {
             {"ООО \"ТОПЛИВНАЯ КОМПАНИЯ\"", ""},
             {"КАССОВЫЙ ЧЕК/ПРИХОД", ""},
             {"ТРК3", ""},
             {"Бензин АИ-95-К5", ""},
             {"", "30.612 X 60.45"},
             {"1", "≡1850.50_А"},
             {"НДС 20%", "308.42"},
             {"[М] Вода питьевая 0.5л", ""},
             {"ТОВАР", ""},
             {"", "2 X 45.00"},
             {"", "≡90.00_А"},
             {"НДС 20%", "15.00"},
             {"Кофе капучино 300мл", ""},
             {"УСЛУГА", ""},
             {"", "1 X 159.00"},
             {"3", "≡159.00_А"},
             {"НДС 20%", "26.50"},
             {"ИТОГ", "≡2099.50"},
         },
         {
             {"Бензин АИ-95-К5", "60.45", "30.612"},
             {"Вода питьевая 0.5л", "45.00", "2"},
             {"Кофе капучино 300мл", "159.00", "1"},
         },
         "2099.50"},
        {"c_discounter",
         'C',
         {
             {"КАССОВЫЙ ЧЕК", ""},
             {"Цена до  Скидка Цена со   Кол-во  Итого", ""},
             {"скидки         скидкой", ""},
             {"4512ЙОГУРТ ПИТ.клуб.270г", "[М+]"},
             {"НДС 10%   89.99  20.00   69.99*1    шт", "69.99"},
             {"*2210457 ДОМИК Молоко 3.2% 930мл", "Т4"},
             {"   109.99          109.99*2    шт", "219.98"},
             {"НДС 10%", ""},
             {"30411 Морковь мытая вес", ""},
             {"   49.99           49.99*0.612  кг", "30.59"},
             {"НДС 10%", ""},
             {"Итог с учетом скидок", "320.56"},
             {"ПРИХОД", ""},
         },
         {
             {"4512ЙОГУРТ ПИТ.клуб.270г", "69.99", "1"},
             {"*2210457 ДОМИК Молоко 3.2% 930мл", "109.99", "2"},
             {"30411 Морковь мытая вес", "49.99", "0.612"},
         },
         "320.56"},
        {"d_units",
         'D',
         {
             {"ЧЕК НА ПРОДАЖУ", ""},
             {"ЦЕНА  ЦЕНА СО СКИДКОЙ  КОЛ-ВО  ИТОГ", ""},
             {"3306 Печенье овсяное 300г", ""},
             {"89.90", ""},
             {"79.90       1ШТ.", "79.90"},
             {"Помидоры розовые вес", ""},
             {"299.00", ""},
             {"299.00      0.488КГ", "145.91"},
             {"Чай черный листовой 100г", ""},
             {"154.00", ""},
             {"139.00      2ШТ.", "278.00"},
             {"СУММА ПО ЧЕКУ", "503.81"},
         },
         {
             {"3306 Печенье овсяное 300г", "79.90", "1"},
             {"Помидоры розовые вес", "299.00", "0.488"},
             {"Чай черный листовой 100г", "139.00", "2"},
         },
         "503.81"},
        {"e_numbered",
         'E',
         {
             {"ИП Соколова Т.В.", ""},
             {"КАССОВЫЙ ЧЕК", ""},
             {"ПРИХОД", ""},
             {"1.МОЛОКО 3,2% 1Л  79.90 *2", "=   159.80"},
             {"в том числе НДС 10 %", ""},
             {"2.ХЛЕБ БОРОДИНСКИЙ  45.50*1.000", "=  45.50"},
             {"3.ГРЕЧКА 900Г  102.00 *3", "=   306.00"},
             {"4.СЕЛЬДЬ ВЕС  340.00*0.405", "=   137.70"},
             {"ИТОГО", "=649.00"},
         },
         {
             {"МОЛОКО 3,2% 1Л", "79.90", "2"},
             {"ХЛЕБ БОРОДИНСКИЙ", "45.50", "1.000"},
             {"ГРЕЧКА 900Г", "102.00", "3"},
             {"СЕЛЬДЬ ВЕС", "340.00", "0.405"},
         },
         "649.00"},
    };
    return all;
}

// Receipts of the arrangements that no shipped module was written for, or that
// a module reads in a form of its own, written for these tests from the
// descriptions of what registers print.
const std::vector<PhotoReceipt>& arrangements() {
    // Some expected values are not printed as such. The old register shows only "*2.000" and
    // "=91.80", so the price is 91.80 / 2 = 45.90; a row without a quantity counts as 1, and a
    // name broken over two rows is joined with a blank. The app's "1 010,00" is expected as
    // 1010.00. The entries with layout B and C belong to layouts that describe maps to a shipped
    // module, unlike those with F to I.
    static const std::vector<PhotoReceipt> all = {
        {"f_one_line_vat",
         'F',
         {
             {"ООО \"ГАСТРОНОМ НА ЛИТЕЙНОМ\"", ""},
             {"ИНН 7841001234", ""},
             {"КАССОВЫЙ ЧЕК", ""},
             {"ПРИХОД", ""},
             {"1 ХЛЕБ ДАРНИЦКИЙ 0,7КГ", "42.90 * 1 =42.90 НДС 10%"},
             {"2 АПЕЛЬСИНЫ ВЕС", "64.90 * 1.528 =99.17 НДС 10%"},
             {"3 ВОДА АКВА МИНЕРАЛЕ 1,5Л", "54.99 * 3 =164.97 НДС 20%"},
             {"4 СЫР ЛАМБЕР 50% 230Г", "289.00 * 1 =289.00 НДС 10%"},
             {"5 ПАКЕТ ПНД 30Х60", "7.00 * 2 =14.00 НДС 20%"},
             {"ИТОГО", "=610.04"},
             {"БЕЗНАЛИЧНЫМИ", "=610.04"},
         },
         {
             {"ХЛЕБ ДАРНИЦКИЙ 0,7КГ", "42.90", "1"},
             {"АПЕЛЬСИНЫ ВЕС", "64.90", "1.528"},
             {"ВОДА АКВА МИНЕРАЛЕ 1,5Л", "54.99", "3"},
             {"СЫР ЛАМБЕР 50% 230Г", "289.00", "1"},
             {"ПАКЕТ ПНД 30Х60", "7.00", "2"},
         },
         "610.04"},
        {"b_pump_lines",
         'B',
         {
             {"ООО \"АЗС-ЦЕНТР\" АЗС №12", ""},
             {"КАССОВЫЙ ЧЕК/ПРИХОД", ""},
             {"СМЕНА: 87 ЧЕК: 412", ""},
             {"ТРК №2 ДТ-Л-К5", ""},
             {"ТОВАР", ""},
             {"", "25.000 X 68.90"},
             {"1", "≡1722.50_А"},
             {"НДС 20%", "287.08"},
             {"[М] Масло моторное 5W-40 1л", ""},
             {"ТОВАР", ""},
             {"", "1 X 749.00"},
             {"", "≡749.00_А"},
             {"НДС 20%", "124.83"},
             {"Жидкость стеклоомыв. -25 5л", ""},
             {"", "2 X 299.00"},
             {"", "≡598.00_А"},
             {"НДС 20%", "99.67"},
             {"Кофе американо 0,4л", ""},
             {"УСЛУГА", ""},
             {"", "1 X 139.00"},
             {"", "≡139.00_А"},
             {"НДС 20%", "23.17"},
             {"ИТОГ", "≡3208.50"},
             {"БЕЗНАЛИЧНЫМИ", "≡3208.50"},
         },
         {
             {"ТРК №2 ДТ-Л-К5", "68.90", "25.000"},
             {"Масло моторное 5W-40 1л", "749.00", "1"},
             {"Жидкость стеклоомыв. -25 5л", "299.00", "2"},
             {"Кофе американо 0,4л", "139.00", "1"},
         },
         "3208.50"},
        {"c_vat_columns",
         'C',
         {
             {"ООО \"ХОЗМАРКЕТ\"", ""},
             {"КАССОВЫЙ ЧЕК", ""},
             {"Цена до скидки  Скидка  Цена  Кол-во  Сумма", ""},
             {"3301872 Шампунь CLEAR 400мл", "[М]"},
             {"НДС 20%  289.99  30.00  259.99*1 шт", "259.99"},
             {"2207114 Бананы 1кг", "Т4"},
             {"НДС 10%  89.99  89.99*1.234 кг", "111.05"},
             {"5560093 Йогурт ЧУДО 2,5% 290г", "[М+]"},
             {"НДС 10%  79.99  20.00  59.99*3 шт", "179.97"},
             {"1198201 Губки для посуды x5", ""},
             {"НДС 20%  49.99  49.99*2 шт", "99.98"},
             {"Итог с учетом скидок", "650.99"},
             {"ПРИХОД", ""},
         },
         {
             {"3301872 Шампунь CLEAR 400мл", "259.99", "1"},
             {"2207114 Бананы 1кг", "89.99", "1.234"},
             {"5560093 Йогурт ЧУДО 2,5% 290г", "59.99", "3"},
             {"1198201 Губки для посуды x5", "49.99", "2"},
         },
         "650.99"},
        {"g_discount_price",
         'G',
         {
             {"ООО \"МАГНОЛИЯ\"", ""},
             {"КАССОВЫЙ ЧЕК", ""},
             {"ПРИХОД", ""},
             {"ЦЕНА   ЦЕНА СО СК. КОЛ-ВО   СУММА", ""},
             {"Сметана 15% 300г", ""},
             {"119.90   99.90 * 2", "199.80 Б"},
             {"Огурцы среднеплодные", ""},
             {"249.00  199.00 * 0.816", "162.38 Б"},
             {"Кофе JACOBS 95г", ""},
             {"399.00  329.00 * 1", "329.00 А"},
             {"Салфетки влажные 15шт", ""},
             {"59.90   59.90 * 4", "239.60 А"},
             {"ИТОГО", "930.78"},
             {"КАРТА", "930.78"},
         },
         {
             {"Сметана 15% 300г", "99.90", "2"},
             {"Огурцы среднеплодные", "199.00", "0.816"},
             {"Кофе JACOBS 95г", "329.00", "1"},
             {"Салфетки влажные 15шт", "59.90", "4"},
         },
         "930.78"},
        {"h_app_rows",
         'H',
         {
             {"ООО \"БЛИННАЯ №1\"", ""},
             {"Кассовый чек. Приход", ""},
             {"№ Наименование", "Цена  Кол.   Сумма"},
             {"1. блины с вишней", "320,00   1   320,00"},
             {"2. чай облепиховый 0,5л", "180,00   2   360,00"},
             {"3. сметана порция", "45,00   3   135,00"},
             {"4. набор \"Семейный\"", "1 010,00   1 1 010,00"},
             {"Итого:", "1 825,00"},
             {"Безналичными:", "1 825,00"},
         },
         {
             {"блины с вишней", "320.00", "1"},
             {"чай облепиховый 0,5л", "180.00", "2"},
             {"сметана порция", "45.00", "3"},
             {"набор \"Семейный\"", "1010.00", "1"},
         },
         "1825.00"},
        {"i_old_register",
         'I',
         {
             {"ЧП СИДОРЕНКО А.П.", ""},
             {"ККМ 00072514  ИНН 231501234567", ""},
             {"ЧЕК N 0472", ""},
             {"ХЛЕБ БЕЛЫЙ", "=28.50"},
             {"МОЛОКО ПАСТ. 2,5%", ""},
             {"*2.000", "=91.80"},
             {"КОЛБАСА ДОКТОРСКАЯ", ""},
             {"ВАРЕНАЯ", "=187.40"},
             {"САХАР ПЕСОК 1КГ", ""},
             {"*3.000", "=174.00"},
             {"ИТОГ", "=481.70"},
             {"НАЛИЧНЫМИ", "=500.00"},
             {"СДАЧА", "=18.30"},
         },
         {
             {"ХЛЕБ БЕЛЫЙ", "28.50", "1"},
             {"МОЛОКО ПАСТ. 2,5%", "45.90", "2.000"},
             {"КОЛБАСА ДОКТОРСКАЯ ВАРЕНАЯ", "187.40", "1"},
             {"САХАР ПЕСОК 1КГ", "58.00", "3.000"},
         },
         "481.70"},
    };
    return all;
}

std::string read_text(const std::string& path) {
    // Binary mode keeps the bytes as they are on every platform, line ends included.
    std::ifstream in(path, std::ios::binary);
    // A missing file stops the building of the whole list rather than leaving a receipt without
    // rows or goods.
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The fields of one CSV record: separated by commas, a field in double quotes
// holding commas and doubled quotes.
std::vector<std::string> csv_fields(const std::string& line) {
    // Starts with one empty field, so an empty line gives one field and a comma at the end gives
    // an empty last one.
    std::vector<std::string> fields(1);
    // Lives only for this line, so a quoted field cannot run over a line break.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Has to be tested before the single quote, which would otherwise end the quoted part and
        // open it again, losing the character. The record "Сыр ""Гауда"" вес",899.00,0.306 gives
        // Сыр "Гауда" вес, then 899.00 and 0.306.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            // Steps over the second quote of the pair, which the loop would otherwise take for the
            // closing one.
            ++i;
        } else if (c == '"') {
            // The quote itself is not stored; it only switches whether commas separate.
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            // Carriage returns are dropped wherever they stand, so a file with Windows line ends
            // does not leave one in the last field.
            fields.back() += c;
        }
    }
    return fields;
}

// What the two files of a receipt do not tell is given by hand here, and loaded copies it over
// unchanged.
struct TextReceipt {
    // Names a pair of files, the printed text in .txt and the goods in .expected.csv, and becomes
    // the receipt's name for photo_receipt.
    const char* file; // in tests/data/receipts, without .txt
    const char* module;
    // Has to agree with the module and arrangement by hand: describe, which derives those from the
    // letter, does not run on these receipts.
    char layout;
    const char* arrangement;
    bool held_back; // written after its module, or kept from tuning
};

// The receipts of the shipped modules' own tests, printed as they are.
const TextReceipt text_receipts[] = {
    {"common-layout-grocery", "common-layout.json", 'A', "two lines", false},
    {"common-layout-price-first", "common-layout.json", 'A', "price first", false},
    {"common-layout-pharmacy", "common-layout.json", 'A', "two lines", true},
    {"common-layout-hypermarket", "common-layout.json", 'A', "price first", true},
    {"dixy", "common-layout.json", 'A', "two lines", false},
    {"lenta", "common-layout.json", 'A', "two lines", true},
    {"three-line-items-fuel", "three-line-items.json", 'B', "three lines", false},
    {"three-line-items-market", "three-line-items.json", 'B', "three lines", false},
    {"three-line-items-beer", "three-line-items.json", 'B', "three lines", true},
    {"three-line-items-car-wash", "three-line-items.json", 'B', "three lines", true},
    {"discount-columns-discounter", "discount-columns.json", 'C', "discount columns", false},
    {"discount-columns-weights", "discount-columns.json", 'C', "discount columns", false},
    {"discount-columns-minimarket", "discount-columns.json", 'C', "discount columns", true},
    {"discount-columns-fresh", "discount-columns.json", 'C', "discount columns", true},
    {"unit-columns-household", "unit-columns.json", 'D', "unit columns", false},
    {"unit-columns-supermarket", "unit-columns.json", 'D', "unit columns", false},
    {"unit-columns-grocery", "unit-columns.json", 'D', "unit columns", true},
    {"unit-columns-haberdashery", "unit-columns.json", 'D', "unit columns", true},
    {"numbered-lines-bakery", "numbered-lines.json", 'E', "numbered lines", false},
    {"numbered-lines-store", "numbered-lines.json", 'E', "numbered lines", false},
    {"numbered-lines-kiosk", "numbered-lines.json", 'E', "numbered lines", true},
    {"numbered-lines-hardware", "numbered-lines.json", 'E', "numbered lines", true},
};

// Builds a receipt from its text and its expected list. The total is not filled in and stays
// empty, so a caller that compares totals has to allow for that.
PhotoReceipt loaded(const TextReceipt& source) {
    const std::string base = std::string(SUMTRAIL_TEST_DATA_DIR) + "/receipts/" + source.file;
    PhotoReceipt receipt;
    receipt.name = source.file;
    receipt.layout = source.layout;
    receipt.module = source.module;
    receipt.arrangement = source.arrangement;
    receipt.held_back = source.held_back;
    std::istringstream text(read_text(base + ".txt"));
    for (std::string line; std::getline(text, line);) {
        // The whole line goes to the left part with its own spacing, so printed neither pads nor
        // moves anything in it. Blank lines are kept as rows.
        receipt.rows.push_back({line, ""});
        // Ends as the length of the longest line in characters. printed_lines takes at least this
        // many columns, so no line of these receipts is cut.
        receipt.columns =
            std::max(receipt.columns, static_cast<int>(QString::fromStdString(line).size()));
    }
    std::istringstream csv(read_text(base + ".expected.csv"));
    std::string line;
    // Without this read the column titles would be taken for the first goods.
    std::getline(csv, line); // the header
    while (std::getline(csv, line)) {
        const std::vector<std::string> fields = csv_fields(line);
        // Blank or short lines are passed over without an error, and fields after the third are
        // ignored. The order has to be name, price, quantity.
        if (fields.size() >= 3)
            receipt.goods.push_back({fields[0], fields[1], fields[2]});
    }
    // Measured here from the text, where describe goes by the layout letter. A longest line of 32
    // characters still fits, one of 33 does not.
    receipt.fits_58_mm = receipt.columns <= 32;
    return receipt;
}

// The shipped module and the arrangement of the receipts written here.
void describe(PhotoReceipt& r) {
    // An empty module name marks an arrangement without a shipped module. A new layout letter
    // needs a row here, or its receipts keep an empty module and arrangement.
    static const std::pair<char, std::pair<const char*, const char*>> layouts[] = {
        {'A', {"common-layout.json", "two lines"}},
        {'B', {"three-line-items.json", "three lines"}},
        {'C', {"discount-columns.json", "discount columns"}},
        {'D', {"unit-columns.json", "unit columns"}},
        {'E', {"numbered-lines.json", "numbered lines"}},
        {'F', {"", "one line with VAT"}},
        {'G', {"", "price before discount"}},
        {'H', {"", "app rows"}},
        {'I', {"", "old register"}},
    };
    for (const auto& [layout, described] : layouts) {
        if (layout == r.layout) {
            r.module = described.first;
            r.arrangement = described.second;
        }
    }
    // Layout A covers two arrangements, so the letter alone is not enough: the table has just
    // given this receipt "two lines". Another receipt of this kind would need its name added here.
    if (r.name == "a_price_first")
        r.arrangement = "price first";
    r.fits_58_mm = r.layout == 'A' || r.layout == 'B' || r.layout == 'I';
}

} // namespace

const std::vector<PhotoReceipt>& photo_receipts() {
    // Runs once, on the first call, and the list is not changed afterwards. When a file cannot be
    // read the exception leaves the list unset, and the next call tries again.
    static const std::vector<PhotoReceipt> all = [] {
        // Works on a copy, as the tables themselves are constant and describe writes into the
        // receipts.
        std::vector<PhotoReceipt> out = sources();
        out.insert(out.end(), arrangements().begin(), arrangements().end());
        // Has to come before the file receipts are added. Run over those too, it would turn the
        // "price first" of common-layout-hypermarket into "two lines" and replace the measured
        // paper fit with the one of the letter.
        for (PhotoReceipt& r : out)
            describe(r);
        for (const TextReceipt& source : text_receipts)
            out.push_back(loaded(source));
        return out;
    }();
    return all;
}

std::vector<std::string> printed_lines(const PhotoReceipt& receipt, int paper_mm) {
    // Any width other than 58 counts as the 48-column paper. A receipt with 40 columns gets 40 on
    // 58 mm and 48 on 80 mm. The flag fits_58_mm is not looked at, so the caller has to check it
    // before asking for 58 mm, or long rows are cut.
    const int columns = std::max(paper_mm == 58 ? 32 : 48, receipt.columns);
    return printed(receipt.rows, static_cast<std::size_t>(columns));
}

const PhotoReceipt& photo_receipt(const std::string& name) {
    // Compares the exact name and returns the first match, so a second receipt under the same name
    // could not be reached here. The first lookup also builds the list, and can therefore throw
    // for an unreadable file whatever name is asked for.
    for (const PhotoReceipt& r : photo_receipts())
        if (r.name == name)
            return r;
    throw std::runtime_error("no photo receipt named " + name);
}

// Parser::parse and Parser::printed_total with a few realistic store modules
// over arbitrary receipt text: the sample modules of modules/stores/ and some
// written the way users write them, with sloppy number patterns and nested
// quantifiers. They return goods or an empty list, a total or none, or fail
// with a conversion error, a number that cannot be read or a match too costly
// to finish; they never crash. The body is a contiguous part of the text, every
// goods name is a match inside that body and every number is finite. The goods
// and the total then go through the totals check, as in the export dialog.
//
// The first input byte picks the module (bits 0 to 2, and bit 4 above them,
// modulo their number) and how the rest becomes wide text (bit 3): as UTF-8
// when it is valid and one character per byte when not, or as raw 32-bit
// characters, which may be no Unicode values at all. The reading then goes
// through the checks of the goods lines' sums and of the total, as in the
// export dialog and sumtrail-parse.
#include "check/check.h"
#include "check/total_check.h"
#include "fuzz_text.h"
#include "goods/goods.h"
#include "reading/evaluation.h"
#include "parser/module.h"
#include "parser/parser.h"
#include "require.h"
#include "temp_file.h"
#include "utils/utils.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Store {
    const char* sample;  // a file of modules/stores/, or
    const char* json;    // the module itself
    const char* receipt; // a receipt the module must parse into goods
};

const Store stores[] = {
    {"common-layout.json", nullptr,
     "ООО Ромашка\nКАССОВЫЙ ЧЕК\nПРИХОД\nМолоко 3,2%\n2 x 89,90 =179,80\nХлеб\n1 x 45,00 "
     "=45,00\nИТОГ =224,80\n"},
    {"corner-shop.json", nullptr,
     "Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x 1 pc\nTOTAL 3.35\n"},
    {nullptr, R"json({
        "name": "Магазин у дома",
        "check_start_regex": "КАССОВЫЙ ЧЕК\\n",
        "check_end_regex": "ИТОГ",
        "goods_name_regex": "[А-ЯЁ][а-яё]+( [а-яё]+)*(?=\\n)",
        "goods_price_regex": "[0-9]+,[0-9]{2}(?= \\*)",
        "goods_quantity_regex": "(?<=\\* )[0-9]+(,[0-9]+)?"
    })json",
     "ООО Ромашка\nКАССОВЫЙ ЧЕК\nХлеб белый\n89,50 * 2 = 179,00\nЯблоки\n120,00 * 0,5 = "
     "60,00\nИТОГ =239,00\n"},
    {nullptr, R"json({
        "name": "Supermarket",
        "check_start_regex": "(?:Cashier|CASHIER)[^\\n]*\\n",
        "check_end_regex": "(?:SUBTOTAL|Subtotal)",
        "goods_name_regex": "^[^\\n0-9]+?(?= {2,}[0-9])|(?<=\\n)[^\\n0-9]+?(?= {2,}[0-9])",
        "goods_price_regex": "[0-9]+[.,][0-9]+(?= *(?:EUR|USD|\\$))",
        "goods_quantity_regex": "(?<=  )[0-9]+(?:[.,][0-9]+)?(?= x)"
    })json",
     "MEGA MART\nCashier: Anna\nOrganic milk  2 x 1.49 EUR\nApples  3 x 0.75 EUR\nSUBTOTAL 4.71\n"},
    {nullptr, R"json({
        "name": "Market stall",
        "check_start_regex": "-{3,}\\n",
        "check_end_regex": "-{3,}",
        "check_total_regex": "(?<=TOTAL )[0-9.,]+",
        "goods_name_regex": "([A-Za-z]+ ?)+(?= +[0-9]+ ?(?:pcs|kg))",
        "goods_price_regex": "[0-9.,]+(?= ?\\$)",
        "goods_quantity_regex": "[0-9]+(?= ?(?:pcs|kg))"
    })json",
     "Fresh & Co\n-----\nTomatoes 2 kg 3.50$\nGreen beans 1 kg 2.10 $\n-----\nTOTAL 9.10\n"},
    {"three-line-items.json", nullptr,
     "АЗС №47 ООО \"Нефтересурс\"\nТрасса М-8, 214 км\nКАССОВЫЙ ЧЕК\nПРИХОД\nСайт ФНС: "
     "www.nalog.ru\nСМЕНА:301 ЧЕК:1190\nТРК3\nАИ-95-К5\n                          40.530 X "
     "55.49\n1                         ≡2249.01_А\nНДС 20%                        "
     "374.84\nОмыватель стекла -20 4л\n                               1 X 349.00\n1                "
     "          ≡349.00_А\nНДС 20%                         58.17\nКофе капучино 0,3л\n             "
     "                 2 X 129.00\n                            ≡258.00_А\nНДС 20%                  "
     "       43.00\nИТОГ                       ≡2856.01\nНАЛИЧНЫМИ                  "
     "≡3000.00\nСДАЧА                       ≡143.99\n"},
    {"discount-columns.json", nullptr,
     "ООО \"Торговый дом Южный\"\nМагазин \"У дома\", г. Краснодар, ул. Северная, 310\nИНН "
     "2310000001\n              КАССОВЫЙ ЧЕК\nЦена до скидки   Скидка   Цена со скидкой\nКол-во    "
     "                          Итого\n-------------------------------------------\n4512ЙОГУРТ "
     "ПИТ.клуб.270г              [М+]\nНДС 10%   89.99   20.00   69.99*1    шт  69.99\n*2210457 "
     "ДОМИК Молоко 3.2% 930мл        Т4\nНДС 10%  109.99           109.99*2   шт "
     "219.98\n31445ГРЕЧКА ЯДРИЦА 900г\nНДС 10%   99.99   10.00   89.99*3    шт 269.97\n7701 Пакет "
     "30x60 ПНД                    Т1\nНДС 20%    9.99            9.99*1    шт   9.99\n5230ТОМАТЫ "
     "черри вес                  [М]\nНДС 10%  399.99  100.00  299.99*0.354 кг "
     "106.20\n-------------------------------------------\nПОДЫТОГ:                               "
     "761.53\nСКИДКА:                                 85.40\nИтог с учетом скидок                  "
     " 676.13\nИТОГ:                                  676.13\n                 "
     "ПРИХОД\nБезналичными                           676.13\nСНО: ОСН\n"},
    {"unit-columns.json", nullptr,
     "ООО \"Весна\"\nг. Омск, ул. Лермонтова, 12\nКАССОВЫЙ ЧЕК\nСМЕНА:14 ЧЕК:96\nЦЕНА  ЦЕНА СО "
     "СКИДКОЙ  КОЛ-ВО  ИТОГ\n4410 Молоко ДОМИК В ДЕРЕВНЕ ультрапа\n  109.99\n             89.99    "
     "2ШТ      179.98\nКартофель молодой вес\n   59.90\n             59.90   1.734КГ    "
     "103.87\n7002 Чай ГРИНФИЛД 100пак x 2г Голде\n  399.00\n            299.00    1ШТ.     "
     "299.00\nЯйцо куриное С1 10шт\n   99.90\n             99.90    1УП.      99.90\nИТОГ:         "
     "                  682.75\nПРИХОД\nБЕЗНАЛИЧНЫМИ                    682.75\n"},
    {"numbered-lines.json", nullptr,
     "ЗАО \"Продукты у дома\"\nг. Тула, ул. Оружейная, 5\nЧЕК НА ПРОДАЖУ\nККМ 00012345  ИНН "
     "7100000042\n#0417  17.08.2018 10:05\n1.МОЛОКО 3,2% 1Л        79.90 *2      =   159.80\nв том "
     "числе НДС 10 %\n2.СЫР ПОШЕХОНСКИЙ 45% ВЕС 489.00 *1.248 =   610.27\nв том числе НДС 10 "
     "%\n3.ВОДКА ЗЕЛЕНАЯ МАРКА 0,5Л 369.00 *1   =   369.00\nв том числе НДС 18 %\n4.НАБОР ПОСУДЫ "
     "6х2 ПРЕДМ. 299.00 *1    =   299.00\nв том числе НДС 18 %\n5.ТОРТ ПРАГА 1КГ        276.84 *1  "
     "    =   276.84\nв том числе НДС 18 %\nИТОГО                             =1'714.91\nНАЛИЧНЫМИ "
     "                        =2'000.00\nСДАЧА                               =285.09\n"},
};
constexpr std::size_t store_count = sizeof(stores) / sizeof(stores[0]);

struct Loaded {
    std::unique_ptr<TempFile> file; // for a module written here
    Parser parser;
    StoreModule module;
};

std::array<Loaded, store_count>& loaded() {
    static std::array<Loaded, store_count> all;
    return all;
}

bool all_scalars(const std::wstring& text) {
    for (const wchar_t c : text) {
        const auto value = static_cast<char32_t>(c);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
    }
    return true;
}

void check_goods(const Loaded& store, const std::wstring& text, const std::vector<Goods>& goods) {
    std::wstring body = text;
    store.module.trim_check(body);
    require(text.find(body) != std::wstring::npos, "the body is no contiguous part of the text");
    if (goods.empty())
        return;
    const std::vector<std::string> names = store.module.parse_name(body);
    require(names.size() == goods.size(), "goods and name matches differ in number");
    for (std::size_t i = 0; i < goods.size(); ++i) {
        require(goods[i].get_name() == names[i], "a goods name is not its name match");
        require(body.find(from_utf8(goods[i].get_name())) != std::wstring::npos,
                "a goods name is not in the body");
        require(std::isfinite(goods[i].get_price_per_unit()), "a price is not finite");
        require(std::isfinite(goods[i].get_quantity()), "a quantity is not finite");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (std::size_t i = 0; i < store_count; ++i) {
        Loaded& store = loaded()[i];
        std::string path;
        if (stores[i].sample) {
            path = std::string(SUMTRAIL_SOURCE_DIR "/modules/stores/") + stores[i].sample;
        } else {
            store.file = std::make_unique<TempFile>();
            store.file->write(stores[i].json);
            path = store.file->path();
        }
        store.parser.set_module(path);
        store.module = StoreModule(path);
        const std::string property =
            "the store module " + to_utf8(store.module.get_name()) + " parses its own receipt";
        require(!store.parser.parse(from_utf8(stores[i].receipt)).empty(), property.c_str());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t pick = static_cast<std::size_t>((data[0] & 7) | ((data[0] >> 4) & 1) << 3);
    Loaded& store = loaded()[pick % store_count];
    const bool raw = (data[0] & 8) != 0;
    const std::wstring text = receipt_text(data + 1, size - 1, raw);

    std::vector<Goods> goods;
    std::optional<double> total;
    try {
        goods = store.parser.parse(text);
        total = store.parser.printed_total(text);
    } catch (const std::range_error& e) {
        require_message(e, "wstring_convert::to_bytes");
        require(!all_scalars(text), "a match of Unicode text fails to convert");
        return 0;
    } catch (const std::invalid_argument&) {
        return 0; // a price, quantity or total match that is no number
    } catch (const std::out_of_range&) {
        return 0; // a number beyond double
    } catch (const std::runtime_error&) {
        return 0; // the regular-expression engine gave up on a costly match
    }
    check_goods(store, text, goods);
    require(!total || std::isfinite(*total), "the printed total is not finite");

    // The export dialog compares the goods with the printed total in kopecks.
    Check check;
    for (const Goods& g : goods)
        check.add_goods(g);
    const TotalCheck sums(check, total ? to_kopecks(*total) : std::nullopt);
    require(sums.goods_count() == goods.size(), "the totals check miscounts the goods");
    require(!sums.describe().empty(), "the totals check says nothing");

    // The same reading with the goods lines' sums and the module's fit.
    try {
        const Evaluation e = evaluate(store.module, text);
        require(e.reading.goods.size() == goods.size(), "the evaluation finds other goods");
        for (const LineMismatch& m : e.lines.mismatches())
            require(m.index < goods.size(), "a line that does not add up lies past the goods");
        require(!e.lines.available() || !e.lines.describe().empty(), "the line check says nothing");
        require(e.fit() == Fit::no_goods || !goods.empty(), "a fit without goods");
    } catch (const std::range_error& e) {
        require_message(e, "wstring_convert::to_bytes");
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}

// Parser::parse and Parser::printed_total with a few realistic store modules
// over arbitrary receipt text: the sample modules of modules/stores/ and some
// written the way users write them, with sloppy number patterns and nested
// quantifiers. They return goods or an empty list, a total or none, or fail
// with a conversion error, a number that cannot be read or a match too costly
// to finish; they never crash. The body is a contiguous part of the text, every
// goods name is a match inside that body and every number is finite. The goods
// and the total then go through the totals check, as in the export dialog.
//
// The first input byte picks the module (bits 0 to 2, modulo their number) and
// how the rest becomes wide text (bit 3): as UTF-8 when it is valid and one
// character per byte when not, or as raw 32-bit characters, which may be no
// Unicode values at all.
#include "check/check.h"
#include "check/total_check.h"
#include "goods/goods.h"
#include "parser/module.h"
#include "parser/parser.h"
#include "require.h"
#include "temp_file.h"
#include "utils/utils.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

std::wstring receipt_text(const std::uint8_t* data, std::size_t size, bool raw) {
    if (raw) {
        std::wstring wide(size / sizeof(wchar_t), L'\0');
        std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
        return wide;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        return from_utf8(bytes);
    } catch (const std::range_error&) {
        std::wstring latin1; // each byte its own character
        for (const unsigned char c : bytes)
            latin1 += static_cast<wchar_t>(c);
        return latin1;
    }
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
    Loaded& store = loaded()[(data[0] & 7) % store_count];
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
    return 0;
}

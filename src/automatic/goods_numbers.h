#pragma once

#include "automatic/line_items.h"
#include "reading/goods_line.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Finding the quantity, price and sum of a goods line among the numbers of
// one or two receipt lines, by the line's arithmetic: the price times the
// quantity, rounded half away from zero to the kopeck, is the sum.

// Numbers are plain digits as LineItem holds them: ASCII, at most one
// separator.

// A number as printed: one item, or several that thousands blanks join
// ("1 010,00"). Item indexes are those of its line.
struct PrintedNumber {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t begin = 0; // text positions of the digits, without a unit
    std::size_t end = 0;
    std::string digits;
    bool unit = false;
    bool lookalike = false;
    // A minus before it: a discount, a coupon or a return, no goods line's.
    bool negative = false;
};

// Money as registers print it: a separator and two decimals.
bool is_money(const std::string& digits);
// A quantity: more than 0, at most three decimals.
bool is_quantity(const std::string& digits);
// The value of plain digits in units of 10^-decimals ("45.9", 2 → 4590), or
// no value for other text, more decimals or more than fits.
std::optional<long long> fixed_value(const std::string& digits, int decimals);
// The value of plain digits in double precision, as strtod reads them.
double number_value(const std::string& digits);

// Where a number stands in the text.
struct NumberPlace {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The numbers of a goods line and what was read from them.
struct GoodsNumbers {
    NumberPlace quantity;
    NumberPlace price;
    NumberPlace sum;
    // The numbers as read, plain digits: as printed or, in recognised text,
    // with one of them one recognition fault away (confusion_changes of
    // number_changes.h) where only that makes the line add up. A quantity
    // and price glued together ("57.001" for "57.00 *1") share their place.
    std::string q;
    std::string p;
    std::string s;
    // The number that was changed, if one was.
    std::optional<ChangedNumber::Which> changed;
};

struct LineArithmetic {
    enum class Verdict {
        // No quantity, price and sum stand here as goods lines print them.
        none,
        // They do, and they add up.
        adds_up,
        // They do, and they do not add up, or not in one way only.
        does_not_add_up,
    };
    Verdict verdict = Verdict::none;
    GoodsNumbers numbers;
    // The item where the goods line's numbers begin: the name lies before.
    std::size_t numbers_begin = 0;
    // The price and quantity add up either way round: `numbers` has the
    // quantity first, swapped() the price first.
    bool either_way = false;
    // For lines that do not add up: the sum as printed in kopecks, when it
    // is money.
    std::optional<long long> printed_sum;

    GoodsNumbers swapped() const;
};

// "1.000 X 49.90 ≡49.90_А", "64.90 *1.528 = 99.17", "НДС 20% 289.99 30.00
// 259.99*1 шт 259.99", "89.99 2ШТ 179.98", "320,00 1 320,00", "1 150,00
// 150,00": the quantity, price and sum on one line. Without `unsigned_rows`
// the quantity and price must have a multiplication sign between them. Only
// with `recognised` (text recognition made the text) may a number be changed
// to make the line add up.
LineArithmetic one_line_numbers(const std::vector<LineItem>& items, bool recognised,
                                bool unsigned_rows = true);

// "2 X 45.90" alone on its line, the product of a goods line whose sum
// follows on a line of its own.
struct Product {
    std::size_t sign = 0; // item index
};
std::optional<Product> product_line(const std::vector<LineItem>& items);

// "1   ≡61.20_А", "=59.80_А": the sum under a product line; the item index of
// the sum's last item.
std::optional<std::size_t> lone_sum_line(const std::vector<LineItem>& items);

// The product line's numbers with the sum on the line below.
LineArithmetic two_line_numbers(const std::vector<LineItem>& product,
                                const std::vector<LineItem>& sum_line, bool recognised);

// A goods line that prints no unit price: "NAME =99.90" (quantity 1),
// "*2.000 =45.80" (the price is the one that gives the sum). `name_end` is
// the item before which the name on this line ends (0: none on it).
struct PriceNotPrinted {
    PrintedNumber sum;
    std::optional<PrintedNumber> quantity;
    std::size_t name_end = 0;
    // The item of the equals sign or, with a quantity, the sign before it:
    // where the unprinted numbers would stand.
    std::size_t place = 0;
    // The item where the name on this line begins.
    std::size_t name_begin = 0;
    // The price must divide the sum exactly: shop apps compute the sum from
    // it, old registers rounded a weight's.
    bool exact = false;
    // The sum without the number in front of it that thousands blanks may
    // join to it ("Набор 6 420,00"), where the sum may be either.
    std::optional<PrintedNumber> shorter_sum;
    // The price where it is printed and the quantity was lost (quantity_lost).
    std::optional<PrintedNumber> price;
};
std::optional<PriceNotPrinted> price_not_printed(const std::vector<LineItem>& items);

// "*з.0б0 =174.00", "хз. 090 =174.00": in recognised text, the line of an
// old register's quantity that recognition spoilt: a multiplication sign
// with a number or junk after it and no word, an equals sign and a sum. It
// is no "NAME =SUM" line, whose quantity is 1.
bool spoilt_quantity(const std::wstring& text, const std::vector<LineItem>& items);

// "x 129.99 =129.99", "$ x 44.99 =134.97", "151.20 зат. 453.60": in
// recognised text, a line whose quantity was lost (cut off at the paper's
// edge before the sign, misread with its unit in a unit column) while the
// price and the sum were read. Where the sum is a whole
// number of times the price (at most 99), that number is the quantity,
// which nothing but the receipt's total can confirm.
std::optional<PriceNotPrinted> quantity_lost(const std::wstring& text,
                                             const std::vector<LineItem>& items);

// "2 × Шаурма классическая   420,00 ₽": a quantity, a sign, the name and
// the line's sum, perhaps with a currency sign, as delivery apps print their
// rows without a unit price.
std::optional<PriceNotPrinted> counted_row(const std::vector<LineItem>& items);

// "Цена 799.00  Кол-во 1  Стоимость 799.00  НДС 20%", or one field a line
// ("Цена: 1 890,00", "Количество: 1", "Сумма: 1 890,00"): the numbers of a
// goods line each after its label, as online shops print them.
struct LabelledFields {
    std::optional<PrintedNumber> price;
    std::optional<PrintedNumber> quantity;
    std::optional<PrintedNumber> sum;
    bool complete() const { return price && quantity && sum; }
};

// Adds the fields of the line `items` of `text` to `fields`. False, with
// `fields` as they were, where the line holds anything but labelled numbers
// (and the VAT after them) or a field that `fields` already hold.
bool labelled_fields(const std::wstring& text, const std::vector<LineItem>& items,
                     LabelledFields& fields);

// Whether the line begins with the label of a price or a quantity, which
// the fields of a goods line begin with.
bool may_begin_fields(const std::wstring& text, const std::vector<LineItem>& items);

// The arithmetic of complete fields; their roles are their labels'.
LineArithmetic labelled_numbers(const LabelledFields& fields, bool recognised);

// The last money amount of a line of totals or discounts, with thousands
// blanks joined; no value when there is none.
std::optional<PrintedNumber> last_amount(const std::vector<LineItem>& items);

// The amount of a total line of `text`: the last before the VAT that it may
// go on to ("Итого: 205.30 в т.ч. НДС 20% 34.22"), else the last.
std::optional<PrintedNumber> total_amount(const std::wstring& text,
                                          const std::vector<LineItem>& items);

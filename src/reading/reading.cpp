/*
 * Cuts the body out of a receipt text, runs the module's goods patterns over that slice, and pairs
 * the matches by index into goods.
 */
#include "reading/reading.h"

#include "utils/number.h"
#include "utils/utils.h"

namespace {

std::vector<FieldMatch> field_matches(const StoreModule& module, GoodsField field,
                                      const std::wstring& body, std::size_t offset) {
    std::vector<FieldMatch> found;
    // Matches are relative to the body, so the offset is added: one at 5 in a body starting at 100
    // gets position 105. Position and length count wide characters, not the bytes of the UTF-8
    // text.
    for (const TextMatch& m : module.goods_matches(field, body))
        found.push_back(
            {offset + m.position, m.length, to_utf8(body.substr(m.position, m.length))});
    return found;
}

} // namespace

ReceiptReading find_matches(const StoreModule& module, const std::wstring& text) {
    ReceiptReading reading;
    reading.body = module.body_range(text);
    const std::wstring body = text.substr(reading.body.start, reading.body.length);
    const std::size_t offset = reading.body.start;
    reading.names = field_matches(module, GoodsField::name, body, offset);
    reading.prices = field_matches(module, GoodsField::price, body, offset);
    reading.quantities = field_matches(module, GoodsField::quantity, body, offset);
    reading.has_sum_pattern = module.has_sum_pattern();
    reading.sums = field_matches(module, GoodsField::sum, body, offset);
    return reading;
}

ReceiptReading read_receipt(const StoreModule& module, const std::wstring& text) {
    ReceiptReading reading = find_matches(module, text);

    // Three names with two prices cannot be paired by index, so the matches are returned with
    // `goods` empty. Sums take no part in this check.
    if (!reading.counts_agree())
        return reading;
    reading.goods.reserve(reading.names.size());
    // Equal counts make `i` valid in all three lists.
    for (std::size_t i = 0; i < reading.names.size(); ++i) {
        // The price is read first, so that its error is the one reported when
        // both numbers of a line are bad.
        const double price = parse_decimal(reading.prices[i].text);
        const double quantity = parse_decimal(reading.quantities[i].text);
        reading.goods.emplace_back(reading.names[i].text, price, quantity);
    }
    return reading;
}

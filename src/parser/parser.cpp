#include "parser/parser.h"

#include "utils/module_directory.h"
#include "utils/number.h"

#include <utility>

std::vector<std::string> Parser::search_modules() {
    return search_module_directory(store_modules_literal);
}

void Parser::set_module(std::string path) {
    StoreModule loaded(std::move(path));
    module = std::move(loaded);
}

std::vector<Goods> Parser::parse(std::wstring check_plaintext) {
    module.trim_check(check_plaintext);
    const std::vector<std::string> names = module.parse_name(check_plaintext);
    const std::vector<std::string> prices = module.parse_price(check_plaintext);
    const std::vector<std::string> quantities = module.parse_quantity(check_plaintext);

    std::vector<Goods> goods;
    if (names.size() != prices.size() || names.size() != quantities.size())
        return goods;
    goods.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The price is read first, so that its error is the one reported when
        // both numbers of a line are bad.
        const double price = parse_decimal(prices[i]);
        const double quantity = parse_decimal(quantities[i]);
        goods.emplace_back(names[i], price, quantity);
    }
    return goods;
}

std::optional<double> Parser::printed_total(std::wstring check_plaintext) const {
    const std::optional<std::string> total = module.parse_total(std::move(check_plaintext));
    if (!total)
        return std::nullopt;
    return parse_decimal(*total);
}

/*
 * Holds one store module and puts receipt texts through it: the goods come from read_receipt(),
 * the printed total from the module's own total pattern.
 */
#include "parser/parser.h"

#include "reading/reading.h"
#include "utils/module_directory.h"
#include "utils/number.h"

#include <utility>

std::vector<std::string> Parser::search_modules() {
    return search_module_directory(store_modules_literal);
}

void Parser::set_module(std::string path) {
    // Loaded into a local first, so a file that fails to load leaves the current module in place.
    StoreModule loaded(std::move(path));
    module = std::move(loaded);
}

std::vector<Goods> Parser::parse(std::wstring check_plaintext) {
    return read_receipt(module, check_plaintext).goods;
}

std::optional<double> Parser::printed_total(std::wstring check_plaintext) const {
    const std::optional<std::string> total = module.parse_total(std::move(check_plaintext));
    if (!total)
        return std::nullopt;
    return parse_amount(*total);
}

// parser/: store modules, loaded from their files, and the parser that holds one.
#pragma once

#include "goods/goods.h"
#include "parser/module.h"

#include <optional>
#include <string>
#include <vector>

// Holds the store module in use and turns receipt text into goods with it.
class Parser {
public:
    Parser() = default;

    // Full paths of the entries of the store module directory, sorted by name.
    std::vector<std::string> search_modules();
    // Loads the module file at `path`; on failure the module in use stays.
    void set_module(std::string path);

    // The goods of the receipt body, or an empty list when the name, price and
    // quantity matches differ in number. Throws on an invalid pattern, a price
    // or quantity that is not a number, or a match too costly to finish.
    std::vector<Goods> parse(std::wstring check_plaintext);

    // The total printed on the receipt, found with the module's optional total
    // pattern and read as a sum of money (parse_amount); no value when there is
    // none or it finds nothing. Throws like
    // parse on an invalid pattern or a match that is not a number.
    std::optional<double> printed_total(std::wstring check_plaintext) const;

    const StoreModule& get_module() const { return module; }

private:
    StoreModule module;
};

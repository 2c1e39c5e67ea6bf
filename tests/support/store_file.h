#pragma once

#include "parser/module.h"
#include "support/temp_home.h"

#include <string>

// The patterns of a store module, as the pattern text (before JSON escaping).
struct Patterns {
    std::string start;
    std::string end;
    std::string name;
    std::string price;
    std::string quantity;
};

// The corner shop's module: "Bread 1.20 x 2 pc" between ITEMS and TOTAL.
inline const Patterns corner_shop{"ITEMS\n", "TOTAL", "[A-Z][a-z]+(?= )", "[0-9]+\\.[0-9]{2}(?= x)",
                                  "[0-9]+(?= pc)"};

// Writes the patterns as a store module file under `home` and returns its path.
inline std::string write_store(const TempHome& home, const Patterns& p,
                               const std::string& file = "store.json",
                               const std::string& display_name = "Store") {
    return home.add_store(file,
                          store_json(display_name, p.name, p.price, p.quantity, p.start, p.end));
}

inline StoreModule load_store(const TempHome& home, const Patterns& p) {
    return StoreModule(write_store(home, p));
}

#pragma once

#include "support/temp_home.h"

#include <nlohmann/json.hpp>

#include <string>

// A store module of "NAME\nQTY x PRICE =SUM" items between ITEMS and TOTAL,
// with the line sums and the printed total.
inline nlohmann::json sums_module(const std::string& display_name = "Sums") {
    nlohmann::json m = nlohmann::json::parse(
        store_json(display_name, "[^\n]+(?=\n[0-9.]+ x [0-9.]+ =)", "(?<= x )[0-9.]+(?= =)",
                   "[0-9.]+(?= x )", "ITEMS\n", "TOTAL"));
    m["goods_sum_regex"] = "(?<= =)[0-9.]+";
    m["check_total_regex"] = "(?<=TOTAL )[0-9.]+";
    return m;
}

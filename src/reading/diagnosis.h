#pragma once

#include "parser/module.h"
#include "utils/module_problem.h"

#include <exception>
#include <optional>
#include <string>

// A pattern member of a store module that is not a valid regular expression,
// and the engine's reason: {"goods_price_regex", "..."}.
struct PatternProblem {
    std::string member;
    std::string reason;
};

// The invalid pattern that `failure`, from reading a receipt with a store
// module, arose from; no value when it is another failure, such as a match
// that is no number or one that takes too long.
std::optional<PatternProblem> pattern_problem(const std::exception& failure);

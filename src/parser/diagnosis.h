#pragma once

#include "parser/module.h"

#include <exception>
#include <optional>
#include <string>

// Why the store module file at `path` failed to load with `error`, in the words
// of a module's author: "member "goods_price_regex" is missing", "member "name"
// is not a string", "not valid JSON: syntax error at line 3, column 5", "cannot
// be read: Permission denied".
std::string module_load_problem(const std::string& path, const std::exception& error);

// The first pattern member of `module` that is not a valid regular expression
// and the engine's reason: {"goods_price_regex", "..."}. No value when all of
// them compile.
struct PatternProblem {
    std::string member;
    std::string reason;
};
std::optional<PatternProblem> failing_pattern(const StoreModule& module);

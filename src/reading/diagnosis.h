#pragma once

#include "parser/module.h"

#include <exception>
#include <optional>
#include <string>

// Why a store module file failed to load, for a window to say in its own words.
struct ModuleProblem {
    enum class Kind {
        unreadable, // `detail`: the system's reason
        directory,
        not_json, // `detail`: the JSON reader's message
        not_an_object,
        member_missing, // `member` names the member
        member_not_string,
        member_not_unicode,
        other, // `detail`: the loader's message
    };
    Kind kind = Kind::other;
    std::string member;
    std::string detail;
};

// Why the store module file at `path` failed to load with `error`.
ModuleProblem diagnose_module_load(const std::string& path, const std::exception& error);

// The problem in the words of a module's author: "member "goods_price_regex"
// is missing", "member "name" is not a string", "not valid JSON: syntax error
// at line 3, column 5", "cannot be read: Permission denied".
std::string describe(const ModuleProblem& problem);

// describe(diagnose_module_load(path, error))
std::string module_load_problem(const std::string& path, const std::exception& error);

// The first pattern member of `module` that is not a valid regular expression
// and the engine's reason: {"goods_price_regex", "..."}. No value when all of
// them compile.
struct PatternProblem {
    std::string member;
    std::string reason;
};
std::optional<PatternProblem> failing_pattern(const StoreModule& module);
// The pattern member whose compilation gave `failure`, from reading a receipt
// with `module`; no value when `failure` is something else, such as a match
// that is no number, even where another pattern of the module fails.
std::optional<PatternProblem> failing_pattern(const StoreModule& module,
                                              const std::exception& failure);

#include "reading/diagnosis.h"

#include "pattern/pattern.h"

std::optional<PatternProblem> failing_pattern(const StoreModule& module) {
    for (const std::string& key : StoreModule::pattern_keys()) {
        const std::optional<std::wstring> pattern = module.pattern_member(key);
        if (!pattern)
            continue;
        try {
            Pattern compiled(*pattern);
        } catch (const PatternError& e) {
            return PatternProblem{key, e.what()};
        }
    }
    return std::nullopt;
}

std::optional<PatternProblem> pattern_problem(const std::exception& failure) {
    const auto* error = dynamic_cast<const PatternError*>(&failure);
    if (error == nullptr || error->kind() != PatternError::Kind::invalid || error->member().empty())
        return std::nullopt;
    return PatternProblem{error->member(), error->what()};
}

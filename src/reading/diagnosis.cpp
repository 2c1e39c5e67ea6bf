/*
 * Recognises, by a dynamic cast to PatternError, a failure of kind invalid that names its member,
 * and extracts member and message.
 */
#include "reading/diagnosis.h"

#include "pattern/pattern.h"

std::optional<PatternProblem> pattern_problem(const std::exception& failure) {
    const auto* error = dynamic_cast<const PatternError*>(&failure);
    if (error == nullptr || error->kind() != PatternError::Kind::invalid || error->member().empty())
        return std::nullopt;
    return PatternProblem{error->member(), error->what()};
}

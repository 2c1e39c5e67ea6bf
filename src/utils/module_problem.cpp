/*
 * Turns an exception caught while a module was loading into a phrase for the module's author.
 * module_load_problem runs both steps: module_problem takes the ModuleProblem out of the
 * exception, and describe puts it into words.
 */
#include "utils/module_problem.h"

ModuleProblem module_problem(const std::exception& error) {
    // std::exception and ModuleFault are separate bases of ModuleFailure, so this casts across the
    // object and gives null for an error that carries no ModuleFault.
    if (const auto* fault = dynamic_cast<const ModuleFault*>(&error))
        return fault->problem();
    return ModuleProblem{ModuleProblem::Kind::other, {}, error.what()};
}

std::string describe(const ModuleProblem& problem) {
    const std::string member = "member \"" + problem.member + "\" ";
    switch (problem.kind) {
    case ModuleProblem::Kind::unreadable:
        return "cannot be read: " + problem.detail;
    case ModuleProblem::Kind::directory:
        return "is a directory, not a module file";
    case ModuleProblem::Kind::not_regular_file: {
        FileProblem file;
        file.kind = FileProblem::Kind::not_regular_file;
        file.type = problem.file_type;
        // Picks the overload for FileProblem, so the wording matches that of any other refused
        // file.
        return describe(file);
    }
    case ModuleProblem::Kind::too_large:
        return "is larger than " + describe_size(problem.limit) + ", more than any module needs";
    case ModuleProblem::Kind::not_json:
        return "not valid JSON: " + problem.detail;
    case ModuleProblem::Kind::not_an_object:
        return "the top-level value is not an object";
    case ModuleProblem::Kind::member_missing:
        return member + "is missing";
    case ModuleProblem::Kind::member_not_string:
        return member + "is not a string";
    case ModuleProblem::Kind::member_not_unicode:
        return member + "holds text that is not valid Unicode";
    case ModuleProblem::Kind::other:
        break;
    }
    return problem.detail;
}

std::string module_load_problem(const std::exception& error) {
    return describe(module_problem(error));
}

#include "reading/diagnosis.h"

#include "pattern/pattern.h"
#include "utils/utils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const char* const required_members[] = {"name",
                                        "goods_name_regex",
                                        "goods_price_regex",
                                        "goods_quantity_regex",
                                        "check_start_regex",
                                        "check_end_regex"};
const char* const optional_members[] = {"check_total_regex", "goods_sum_regex"};

ModuleProblem member(ModuleProblem::Kind kind, const std::string& key) {
    return ModuleProblem{kind, key, {}};
}

// The JSON reader's message without its "[json.exception.parse_error.101]" tag.
std::string without_tag(const std::string& message) {
    if (message.rfind("[json.exception.", 0) == 0) {
        const std::size_t end = message.find("] ");
        if (end != std::string::npos)
            return message.substr(end + 2);
    }
    return message;
}

// Which member is wrong in a document that parses: the JSON reader's type error
// does not say.
std::optional<ModuleProblem> member_problem(const json& document) {
    using Kind = ModuleProblem::Kind;
    if (!document.is_object())
        return ModuleProblem{Kind::not_an_object, {}, {}};
    for (const char* key : required_members) {
        if (!document.contains(key))
            return member(Kind::member_missing, key);
        if (!document[key].is_string())
            return member(Kind::member_not_string, key);
    }
    for (const char* key : optional_members) {
        if (document.contains(key) && !document[key].is_string())
            return member(Kind::member_not_string, key);
    }
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string())
            continue;
        try {
            from_utf8(value.get<std::string>());
        } catch (const std::range_error&) {
            return member(Kind::member_not_unicode, key);
        }
    }
    return std::nullopt;
}

} // namespace

ModuleProblem diagnose_module_load(const std::string& path, const std::exception& error) {
    using Kind = ModuleProblem::Kind;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return ModuleProblem{Kind::unreadable, {}, std::strerror(errno)};
    // A directory opens, and only reading it fails.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        return ModuleProblem{Kind::directory, {}, {}};
    if (dynamic_cast<const json::parse_error*>(&error) != nullptr)
        return ModuleProblem{Kind::not_json, {}, without_tag(error.what())};
    try {
        const json document = json::parse(in, nullptr, true, false);
        if (std::optional<ModuleProblem> problem = member_problem(document))
            return *problem;
    } catch (const std::exception&) {
        // The document parsed for the loader; whatever fails now, its own
        // message below says more.
    }
    return ModuleProblem{Kind::other, {}, without_tag(error.what())};
}

std::string describe(const ModuleProblem& problem) {
    const std::string member = "member \"" + problem.member + "\" ";
    switch (problem.kind) {
    case ModuleProblem::Kind::unreadable:
        return "cannot be read: " + problem.detail;
    case ModuleProblem::Kind::directory:
        return "is a directory, not a module file";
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

std::string module_load_problem(const std::string& path, const std::exception& error) {
    return describe(diagnose_module_load(path, error));
}

namespace {

std::vector<PatternProblem> pattern_problems(const StoreModule& module) {
    std::vector<PatternProblem> problems;
    for (const std::string& key : StoreModule::pattern_keys()) {
        const std::optional<std::wstring> pattern = module.pattern_member(key);
        if (!pattern)
            continue;
        try {
            Pattern compiled(*pattern);
        } catch (const std::exception& e) {
            problems.push_back({key, e.what()});
        }
    }
    return problems;
}

} // namespace

std::optional<PatternProblem> failing_pattern(const StoreModule& module) {
    const std::vector<PatternProblem> problems = pattern_problems(module);
    if (problems.empty())
        return std::nullopt;
    return problems.front();
}

std::optional<PatternProblem> failing_pattern(const StoreModule& module,
                                              const std::exception& failure) {
    for (const PatternProblem& problem : pattern_problems(module))
        if (problem.reason == failure.what())
            return problem;
    return std::nullopt;
}

#pragma once

#include "utils/bounded_file.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

// Why a module file failed to load, as the loader found it, for the front
// ends to say in their own words.
struct ModuleProblem {
    enum class Kind {
        unreadable, // `detail`: the system's reason
        directory,
        not_regular_file, // `file_type` says what it is
        too_large,        // more than `limit` bytes
        not_json,         // `detail`: the JSON reader's message
        not_an_object,
        member_missing, // `member` names the member
        member_not_string,
        member_not_unicode,
        other, // `detail`: the error's own message
    };
    Kind kind = Kind::other;
    std::string member;
    std::string detail;
    FileType file_type = FileType::other;
    std::uint64_t limit = 0;
};

// What every failure to load a module file carries beside its own type.
class ModuleFault {
public:
    const ModuleProblem& problem() const { return problem_; }

protected:
    explicit ModuleFault(ModuleProblem problem)
        : problem_(std::move(problem)) {}
    ~ModuleFault() = default;

private:
    ModuleProblem problem_;
};

// A failure to load a module file: the reader's own error, `Error`, which its
// callers may catch as before, with the problem found where it arose.
template <class Error> class ModuleFailure : public Error, public ModuleFault {
public:
    ModuleFailure(Error error, ModuleProblem problem)
        : Error(std::move(error))
        , ModuleFault(std::move(problem)) {}
};

// The problem that `error`, thrown while a module file was loaded, carries;
// for any other failure, kind `other` with its message.
ModuleProblem module_problem(const std::exception& error);

// The problem in the words of a module's author: "member "goods_price_regex"
// is missing", "member "name" is not a string", "not valid JSON: syntax error
// at line 3, column 5", "cannot be read: Permission denied", "is larger than
// 1 MB, more than any module needs".
std::string describe(const ModuleProblem& problem);

// describe(module_problem(error))
std::string module_load_problem(const std::exception& error);

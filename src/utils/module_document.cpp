#include "utils/module_document.h"

#include "utils/bounded_file.h"
#include "utils/module_problem.h"
#include "utils/utils.h"

#include <cerrno>
#include <cstring>
#include <ios>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

using Kind = ModuleProblem::Kind;

template <class Error>
[[noreturn]] void fail(const Error& error, Kind kind, std::string member = {},
                       std::string detail = {}) {
    throw ModuleFailure<Error>(error, ModuleProblem{kind, std::move(member), std::move(detail)});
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

json parse(const std::string& text) {
    try {
        return json::parse(text, nullptr, true, false);
    } catch (const json::parse_error& e) {
        fail(e, Kind::not_json, {}, without_tag(e.what()));
    }
}

std::string read_file(const std::string& path) {
    try {
        return read_bounded_file(path, max_module_bytes);
    } catch (const FileReadError& e) {
        const FileProblem& file = e.problem();
        const std::string reason = std::strerror(file.error_number);
        switch (file.kind) {
        case FileProblem::Kind::cannot_open:
            // A file that cannot be opened fails as the JSON reader fails on
            // empty input; the system's reason says why.
            try {
                [[maybe_unused]] const json none = json::parse(std::string(), nullptr, true, false);
            } catch (const json::parse_error& empty) {
                fail(empty, Kind::unreadable, {}, reason);
            }
            break;
        case FileProblem::Kind::cannot_read:
            fail(std::ios_base::failure(
                     e.what(), std::error_code(file.error_number, std::generic_category())),
                 Kind::unreadable, {}, reason);
        case FileProblem::Kind::not_regular_file:
            // A directory fails as reading one with a file stream does.
            if (file.type == FileType::directory)
                fail(std::ios_base::failure(e.what(),
                                            std::make_error_code(std::errc::is_a_directory)),
                     Kind::directory);
            break;
        case FileProblem::Kind::too_large:
            break;
        }
        ModuleProblem problem;
        problem.kind =
            file.kind == FileProblem::Kind::too_large ? Kind::too_large : Kind::not_regular_file;
        problem.file_type = file.type;
        problem.limit = file.limit;
        throw ModuleFailure<FileReadError>(e, std::move(problem));
    }
}

} // namespace

ModuleDocument::ModuleDocument(const std::string& path) {
    const std::string text = read_file(path);
    // The JSON reader takes a NUL byte for the end of the input and would accept
    // "123\0garbage"; a raw NUL is never valid in a JSON text.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        const auto error =
            json::parse_error::create(101, nul + 1, "syntax error: unexpected NUL byte", nullptr);
        fail(error, Kind::not_json, {}, without_tag(error.what()));
    }
    document = std::make_unique<json>(parse(text));
    object = document->is_object();
}

ModuleDocument::~ModuleDocument() = default;

std::wstring ModuleDocument::string_member(const std::string& key) {
    // Member access adds a missing member as null, so presence is told first.
    const bool present = object && document->contains(key);
    std::string value;
    try {
        value = (*document)[key].get<std::string>();
    } catch (const json::type_error& e) {
        if (!object)
            fail(e, Kind::not_an_object);
        fail(e, present ? Kind::member_not_string : Kind::member_missing, key);
    }
    try {
        return from_utf8(value);
    } catch (const std::range_error& e) {
        fail(e, Kind::member_not_unicode, key);
    }
}

std::optional<std::wstring> ModuleDocument::optional_string_member(const std::string& key) {
    if (object && !document->contains(key))
        return std::nullopt;
    return string_member(key);
}

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A module file read as one JSON document, whose string members are then read
// one by one into wide text.
//
// Failures are those of the JSON reader, which callers may catch as such: a
// file that cannot be opened reads as empty input (parse_error), a directory
// or a file that cannot be read fails as with a file stream
// (std::ios_base::failure), a missing member or one that is not a string is a
// type_error, and text that is not UTF-8 the conversion's std::range_error. A
// FIFO, device or socket, or a file larger than max_module_bytes, is refused
// before it is read, with the FileReadError of utils/bounded_file.h. Each
// also carries the ModuleProblem found where it arose
// (utils/module_problem.h).
// No store or operator module comes near this size; a pattern file of tens
// of megabytes would take gigabytes to compile.
constexpr std::uint64_t max_module_bytes = 1024 * 1024;

class ModuleDocument {
public:
    explicit ModuleDocument(const std::string& path);
    ~ModuleDocument();

    ModuleDocument(const ModuleDocument&) = delete;
    ModuleDocument& operator=(const ModuleDocument&) = delete;

    std::wstring string_member(const std::string& key);
    // An absent member reads as no value; a present one must be a string.
    std::optional<std::wstring> optional_string_member(const std::string& key);

private:
    std::unique_ptr<nlohmann::json> document;
    // Whether the top-level value is an object: member access on another
    // value turns null into an object, so it is told before.
    bool object = false;
};

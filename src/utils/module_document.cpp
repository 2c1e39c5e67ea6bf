#include "utils/module_document.h"

#include "utils/utils.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return {};
    // The file buffer throws std::ios_base::failure itself when a read fails
    // (a directory opens, but reading it fails with EISDIR).
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

ModuleDocument::ModuleDocument(const std::string& path) {
    const std::string text = read_file(path);
    // The JSON reader takes a NUL byte for the end of the input and would accept
    // "123\0garbage"; a raw NUL is never valid in a JSON text.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        throw json::parse_error::create(101, nul + 1, "syntax error: unexpected NUL byte", nullptr);
    document = std::make_unique<json>(json::parse(text, nullptr, true, false));
}

ModuleDocument::~ModuleDocument() = default;

std::wstring ModuleDocument::string_member(const std::string& key) {
    return from_utf8((*document)[key].get<std::string>());
}

std::optional<std::wstring> ModuleDocument::optional_string_member(const std::string& key) {
    if (document->is_object() && !document->contains(key))
        return std::nullopt;
    return from_utf8((*document)[key].get<std::string>());
}

// StoreModule(path) on a file of arbitrary bytes: it loads, or it fails with a
// JSON reader error or a conversion error, and nothing else. Whether it loads is
// checked against the file format read directly with the JSON reader: one JSON
// value, no comments, no NUL byte, an object whose six members are strings, and
// whose optional total pattern, when present, is a string too. The same bytes
// are loaded as an operator module (OFDModule), which shares the loader and
// must load exactly when "name" and "url" are strings.
#include "ofd/module.h"
#include "parser/module.h"
#include "require.h"
#include "temp_file.h"
#include "utils/utils.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The six members every store module has, and the one it may have.
const char* const required_members[] = {"name",
                                        "goods_name_regex",
                                        "goods_price_regex",
                                        "goods_quantity_regex",
                                        "check_start_regex",
                                        "check_end_regex"};
const char* const optional_member = "check_total_regex";

// Whether a member is a string that converts to wide text.
bool converts(const json& member) {
    if (!member.is_string())
        return false;
    try {
        from_utf8(member.get<std::string>());
        return true;
    } catch (const std::range_error&) {
        // The JSON reader has checked the UTF-8 already; should the two ever
        // disagree, loading may fail with the conversion error.
        return false;
    }
}

// The module file as a JSON object, or nothing when it is none: a NUL byte, a
// comment or anything else that is no single JSON value makes it none.
std::optional<json> object_of(const std::string& bytes) {
    if (bytes.find('\0') != std::string::npos)
        return std::nullopt;
    json document = json::parse(bytes, nullptr, false, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    return document;
}

// The display name a well-formed store module gives, or nothing for a file
// that must not load.
std::optional<std::wstring> expected_name(const std::optional<json>& object) {
    if (!object)
        return std::nullopt;
    const json& document = *object;
    for (const char* member : required_members) {
        const auto it = document.find(member);
        if (it == document.end() || !converts(*it))
            return std::nullopt;
    }
    const auto total = document.find(optional_member);
    if (total != document.end() && !converts(*total))
        return std::nullopt;
    return from_utf8(document["name"].get<std::string>());
}

// The name and address of a well-formed operator module.
std::optional<std::pair<std::wstring, std::wstring>>
expected_operator(const std::optional<json>& object) {
    if (!object)
        return std::nullopt;
    const auto name = object->find("name");
    const auto url = object->find("url");
    if (name == object->end() || url == object->end() || !converts(*name) || !converts(*url))
        return std::nullopt;
    return std::make_pair(from_utf8(name->get<std::string>()), from_utf8(url->get<std::string>()));
}

void check_store_module(const std::string& path, const std::optional<std::wstring>& name) {
    try {
        const StoreModule module(path);
        require(name.has_value(), "a file that is no store module loads");
        require(module.get_name() == *name, "the loaded name differs from the file's");
    } catch (const json::exception&) {
        require(!name.has_value(), "a well-formed store module fails to load");
    } catch (const std::range_error& e) {
        require_message(e, "wstring_convert::from_bytes");
        require(!name.has_value(), "a well-formed store module fails to convert");
    }
}

void check_operator_module(const std::string& path,
                           const std::optional<std::pair<std::wstring, std::wstring>>& expected) {
    try {
        const OFDModule module(path);
        require(expected.has_value(), "a file that is no operator module loads");
        require(module.get_name() == expected->first && module.get_url() == expected->second,
                "the loaded operator differs from the file's");
    } catch (const json::exception&) {
        require(!expected.has_value(), "a well-formed operator module fails to load");
    } catch (const std::range_error& e) {
        require_message(e, "wstring_convert::from_bytes");
        require(!expected.has_value(), "a well-formed operator module fails to convert");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFile file;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    file.write(bytes);
    const std::optional<json> object = object_of(bytes);
    check_store_module(file.path(), expected_name(object));
    check_operator_module(file.path(), expected_operator(object));
    return 0;
}

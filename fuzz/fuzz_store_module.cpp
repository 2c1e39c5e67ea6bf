// StoreModule(path) on a file of arbitrary bytes: it loads, or it fails with a
// JSON reader error or a conversion error, and nothing else. Whether it loads is
// checked against the file format read directly with the JSON reader: one JSON
// value, no comments, no NUL byte, an object whose six members are strings, and
// whose optional total pattern, when present, is a string too.
#include "parser/module.h"
#include "require.h"
#include "temp_file.h"
#include "utils/utils.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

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

// The display name a well-formed module file gives, or nothing for a file that
// must not load.
std::optional<std::wstring> expected_name(const std::string& bytes) {
    if (bytes.find('\0') != std::string::npos)
        return std::nullopt;
    const json document = json::parse(bytes, nullptr, false, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFile file;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    file.write(bytes);
    const std::optional<std::wstring> name = expected_name(bytes);

    try {
        const StoreModule module(file.path());
        require(name.has_value(), "a file that is no store module loads");
        require(module.get_name() == *name, "the loaded name differs from the file's");
    } catch (const json::exception&) {
        require(!name.has_value(), "a well-formed store module fails to load");
    } catch (const std::range_error& e) {
        require_message(e, "wstring_convert::from_bytes");
        require(!name.has_value(), "a well-formed store module fails to convert");
    }
    return 0;
}

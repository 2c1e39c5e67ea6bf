/*
 * Loads a store's patterns from a JSON file and applies them to receipt text. The patterns are
 * kept as text and compiled at each use, so a malformed one does not stop the loading but throws
 * PatternError from the first method that needs it, with the member's key added on the way. Body
 * and goods searches yield positions in the text they were given, and the parse methods turn such
 * positions into UTF-8 strings.
 */
#include "parser/module.h"

#include "utils/module_document.h"
#include "utils/utils.h"

#include <utility>

namespace {

// The matches must come from this same text, because their positions index into it.
std::vector<std::string> match_texts(const std::vector<TextMatch>& matches,
                                     const std::wstring& text) {
    std::vector<std::string> texts;
    texts.reserve(matches.size());
    for (const TextMatch& m : matches)
        texts.push_back(to_utf8(text.substr(m.position, m.length)));
    return texts;
}

// Runs `use` of the pattern of member `key`, naming the member in its failure.
template <class Use> auto of_member(const char* key, Use use) {
    try {
        return use();
    } catch (PatternError& e) {
        // A name that is already set is kept. The exception is caught by reference and rethrown
        // with a bare throw, so callers get the same object with the key in it.
        if (e.member().empty())
            e.set_member(key);
        throw;
    }
}

} // namespace

StoreModule::StoreModule(std::string path)
    : path(std::move(path)) {
    // The parameter of the same name has been moved from by now; this->path is the member that
    // holds the value.
    ModuleDocument document(this->path);
    name = document.string_member("name");
    goods_name_regex = document.string_member("goods_name_regex");
    goods_price_regex = document.string_member("goods_price_regex");
    goods_quantity_regex = document.string_member("goods_quantity_regex");
    check_start_regex = document.string_member("check_start_regex");
    check_end_regex = document.string_member("check_end_regex");
    check_total_regex = document.optional_string_member("check_total_regex");
    goods_sum_regex = document.optional_string_member("goods_sum_regex");
}

BodyRange StoreModule::body_range(const std::wstring& check) const {
    const Pattern start =
        of_member("check_start_regex", [&] { return Pattern(check_start_regex); });
    const Pattern end = of_member("check_end_regex", [&] { return Pattern(check_end_regex); });

    BodyRange range;
    if (const std::optional<TextMatch> match =
            of_member("check_start_regex", [&] { return start.search(check); })) {
        range.start_found = true;
        range.start = match->end();
    }
    range.length = check.size() - range.start;
    // The end pattern sees only what follows the start match, so an earlier end text is ignored
    // and positions count from range.start. In a text of 100 characters with the start match
    // ending at 20 and an end match at 50 in the rest, the length is 49: characters 20 to 68 stay
    // and 69 is dropped.
    const std::wstring rest = check.substr(range.start);
    if (const std::optional<TextMatch> match =
            of_member("check_end_regex", [&] { return end.search(rest); })) {
        // Set even for a match at position 0, where the length still covers the whole rest.
        range.end_found = true;
        // The end match and the character in front of it (the line end of the
        // last goods line) go; a match at the very start removes nothing.
        if (match->position > 0)
            range.length = match->position - 1;
    }
    return range;
}

// The argument is shortened and a copy of the result returned. A second call on the same string
// searches the shortened text and may cut it again.
std::wstring StoreModule::trim_check(std::wstring& check) const {
    const BodyRange range = body_range(check);
    check = check.substr(range.start, range.length);
    return check;
}

namespace {

const char* member_key(GoodsField field) {
    // There is no default, so a compiler can warn when a new field is not handled; the return
    // after the switch serves values outside the enum.
    switch (field) {
    case GoodsField::name:
        return "goods_name_regex";
    case GoodsField::price:
        return "goods_price_regex";
    case GoodsField::quantity:
        return "goods_quantity_regex";
    case GoodsField::sum:
        return "goods_sum_regex";
    }
    return "";
}

} // namespace

// The pointer refers to this module's own member, so it must not outlive the module. For the
// listed fields, null means that the module has no sum pattern.
const std::wstring* StoreModule::goods_pattern(GoodsField field) const {
    switch (field) {
    case GoodsField::name:
        return &goods_name_regex;
    case GoodsField::price:
        return &goods_price_regex;
    case GoodsField::quantity:
        return &goods_quantity_regex;
    case GoodsField::sum:
        return goods_sum_regex ? &*goods_sum_regex : nullptr;
    }
    return nullptr;
}

std::vector<TextMatch> StoreModule::goods_matches(GoodsField field,
                                                  const std::wstring& body) const {
    const std::wstring* pattern = goods_pattern(field);
    // An absent pattern gives the same empty list as one that finds nothing; has_sum_pattern()
    // tells the two apart.
    if (pattern == nullptr)
        return {};
    return of_member(member_key(field), [&] { return Pattern(*pattern).all(body); });
}

// Names, prices and quantities are searched independently, so their lists can differ in length;
// nothing here pairs or checks them.
std::vector<std::string> StoreModule::parse_name(std::wstring str) const {
    return match_texts(goods_matches(GoodsField::name, str), str);
}

std::vector<std::string> StoreModule::parse_price(std::wstring str) const {
    return match_texts(goods_matches(GoodsField::price, str), str);
}

std::vector<std::string> StoreModule::parse_quantity(std::wstring str) const {
    return match_texts(goods_matches(GoodsField::quantity, str), str);
}

std::optional<TextMatch> StoreModule::total_match(const std::wstring& str) const {
    if (!check_total_regex)
        return std::nullopt;
    return of_member("check_total_regex", [&] { return Pattern(*check_total_regex).search(str); });
}

std::optional<std::string> StoreModule::parse_total(std::wstring str) const {
    const std::optional<TextMatch> match = total_match(str);
    if (!match)
        return std::nullopt;
    return to_utf8(str.substr(match->position, match->length));
}

const std::vector<std::string>& StoreModule::pattern_keys() {
    // Built once, on the first call; the reference stays valid for later callers.
    static const std::vector<std::string> keys = {
        "check_start_regex",    "check_end_regex", "goods_name_regex", "goods_price_regex",
        "goods_quantity_regex", "goods_sum_regex", "check_total_regex"};
    return keys;
}

std::optional<std::wstring> StoreModule::pattern_member(const std::string& key) const {
    const std::pair<const char*, const std::wstring*> required[] = {
        {"check_start_regex", &check_start_regex},
        {"check_end_regex", &check_end_regex},
        {"goods_name_regex", &goods_name_regex},
        {"goods_price_regex", &goods_price_regex},
        {"goods_quantity_regex", &goods_quantity_regex}};
    for (const auto& [name, member] : required) {
        if (key == name)
            return *member;
    }
    if (key == "goods_sum_regex")
        return goods_sum_regex;
    if (key == "check_total_regex")
        return check_total_regex;
    // An unknown key ends here and looks the same to the caller as an absent optional member.
    return std::nullopt;
}

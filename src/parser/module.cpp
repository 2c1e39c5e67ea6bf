#include "parser/module.h"

#include "utils/module_document.h"
#include "utils/utils.h"

#include <locale>
#include <utility>

#include <boost/regex.hpp>

namespace {

// ECMAScript grammar with collating bracket ranges; "^" and "$" match only at
// the ends of the searched text and "." never matches a line end. Boost's
// matcher is not recursive and throws when a match gets too expensive, where
// std::wregex would overflow the stack or run for ever.
boost::wregex compile(const std::wstring& pattern) {
    boost::wregex re;
    re.imbue(std::locale::classic());
    re.assign(pattern, boost::regex::ECMAScript | boost::regex::collate | boost::regex::no_mod_s |
                           boost::regex::no_mod_m);
    return re;
}

std::vector<std::string> all_matches(const std::wstring& pattern, const std::wstring& text) {
    const boost::wregex re = compile(pattern);
    std::vector<std::string> matches;
    for (boost::wsregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        matches.push_back(to_utf8(it->str()));
    return matches;
}

} // namespace

StoreModule::StoreModule(std::string path)
    : path(std::move(path)) {
    ModuleDocument document(this->path);
    name = document.string_member("name");
    goods_name_regex = document.string_member("goods_name_regex");
    goods_price_regex = document.string_member("goods_price_regex");
    goods_quantity_regex = document.string_member("goods_quantity_regex");
    check_start_regex = document.string_member("check_start_regex");
    check_end_regex = document.string_member("check_end_regex");
    check_total_regex = document.optional_string_member("check_total_regex");
}

std::wstring StoreModule::trim_check(std::wstring& check) const {
    const boost::wregex start = compile(check_start_regex);
    const boost::wregex end = compile(check_end_regex);

    boost::wsmatch match;
    if (boost::regex_search(check, match, start))
        check.erase(0, static_cast<std::size_t>(match.position() + match.length()));
    if (boost::regex_search(check, match, end)) {
        // The end match and the character in front of it (the line end of the
        // last goods line) go; a match at the very start removes nothing.
        const auto position = static_cast<std::size_t>(match.position());
        if (position > 0)
            check.erase(position - 1);
    }
    return check;
}

std::vector<std::string> StoreModule::parse_name(std::wstring str) const {
    return all_matches(goods_name_regex, str);
}

std::vector<std::string> StoreModule::parse_price(std::wstring str) const {
    return all_matches(goods_price_regex, str);
}

std::vector<std::string> StoreModule::parse_quantity(std::wstring str) const {
    return all_matches(goods_quantity_regex, str);
}

std::optional<std::string> StoreModule::parse_total(std::wstring str) const {
    if (!check_total_regex)
        return std::nullopt;
    const boost::wregex re = compile(*check_total_regex);
    boost::wsmatch match;
    if (!boost::regex_search(str, match, re))
        return std::nullopt;
    return to_utf8(match.str());
}

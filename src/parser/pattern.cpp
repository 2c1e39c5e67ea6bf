/*
 * Compiles a pattern's text once, in the constructor, and runs the result over any number of
 * texts, handing back offsets and lengths rather than Boost's own match objects.
 */
#include "parser/pattern.h"

#include <locale>

#include <boost/regex.hpp>

struct Pattern::Compiled {
    boost::wregex re;
};

// Boost's matcher is not recursive and throws when a match gets too expensive,
// where std::wregex would overflow the stack or run for ever.
Pattern::Pattern(const std::wstring& text) {
    auto compiled_pattern = std::make_shared<Compiled>();
    // Must come before assign: imbue discards any expression already compiled, and assign compiles
    // under the locale then in force.
    compiled_pattern->re.imbue(std::locale::classic());
    compiled_pattern->re.assign(text, boost::regex::ECMAScript | boost::regex::collate |
                                          boost::regex::no_mod_s | boost::regex::no_mod_m);
    compiled = std::move(compiled_pattern);
}

Pattern::~Pattern() = default;
// Copies share one compiled expression, which stays const after construction.
Pattern::Pattern(const Pattern&) = default;
Pattern& Pattern::operator=(const Pattern&) = default;

std::optional<TextMatch> Pattern::search(const std::wstring& text) const {
    boost::wsmatch match;
    if (!boost::regex_search(text, match, compiled->re))
        return std::nullopt;
    return TextMatch{static_cast<std::size_t>(match.position()),
                     static_cast<std::size_t>(match.length())};
}

std::vector<TextMatch> Pattern::all(const std::wstring& text) const {
    std::vector<TextMatch> matches;
    // A default-constructed iterator marks the end. Positions count from the start of the text,
    // not from the previous match: "\d+" on "a1b22" gives {1, 1} and {3, 2}.
    for (boost::wsregex_iterator it(text.begin(), text.end(), compiled->re), end; it != end; ++it)
        matches.push_back(TextMatch{static_cast<std::size_t>(it->position()),
                                    static_cast<std::size_t>(it->length())});
    return matches;
}

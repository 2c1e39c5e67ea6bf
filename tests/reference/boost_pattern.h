#pragma once

#include "pattern/pattern.h"

#include <string>
#include <vector>

// What a store pattern did on a text under the modules' first engine:
// Boost.Regex, ECMAScript (Perl) syntax with collation, "." never at a line
// end, "^" and "$" only at the ends of the text, the classic locale, and the
// matches as the regex iterator finds them.
struct BoostOutcome {
    enum class Kind {
        matched,
        invalid_pattern, // `message` says why
        gave_up,         // the matcher threw on this text: too complex, out of stack
    };
    Kind kind = Kind::matched;
    std::vector<TextMatch> matches;
    std::string message;
};

BoostOutcome boost_matches(const std::wstring& pattern, const std::wstring& text);
// The first match only, as a search from the start finds it.
BoostOutcome boost_search(const std::wstring& pattern, const std::wstring& text);

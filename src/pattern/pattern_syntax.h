#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A store pattern rewritten for PCRE2 (32-bit code units, neither UTF nor UCP),
// so that it matches what the same text has always matched in store modules:
// Perl syntax under the classic locale, "^" and "$" only at the ends of the
// text, "." and multi-line anchors stopping at every line end (\n, \r, \f,
// U+0085, U+2028, U+2029), ASCII classes, and the escapes, flags and repeat
// braces as the modules' first engine (Boost.Regex) read them.
struct PcreSyntax {
    std::wstring text;
    // For each character of `text`, the place in the store pattern it comes
    // from, so that an error is reported where the author can find it.
    std::vector<std::size_t> origin;
    // The pattern holds \G or a backtracking verb such as (*COMMIT), which
    // depend on where a search started: a search must not be split up.
    bool one_search = false;
};

// Syntax errors are left in place for PCRE2 to report.
PcreSyntax to_pcre_syntax(const std::wstring& pattern);

#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where a match lies in the searched text, in wide characters.
struct TextMatch {
    std::size_t position = 0;
    std::size_t length = 0;

    std::size_t end() const { return position + length; }
    bool operator==(const TextMatch& other) const {
        return position == other.position && length == other.length;
    }
};

// A store module's regular expression, compiled with the matching rules of
// store modules: ECMAScript grammar, bracket ranges in code-point order, "^" and
// "$" only at the ends of the searched text, "." never at a line end, case
// sensitive. A match that gets too expensive throws std::runtime_error instead
// of running for ever.
class Pattern {
public:
    // Throws std::runtime_error (the engine's message) for an invalid pattern.
    explicit Pattern(const std::wstring& text);
    ~Pattern();
    Pattern(const Pattern&);
    Pattern& operator=(const Pattern&);

    // The first match in `text`.
    std::optional<TextMatch> search(const std::wstring& text) const;
    // Every match in `text` in order, as the standard regex iterator finds them:
    // matches never overlap, and after an empty match the next one starts one
    // character further on unless a non-empty one starts at the same place.
    std::vector<TextMatch> all(const std::wstring& text) const;

private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled;
};

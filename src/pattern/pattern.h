// pattern/: the regular-expression engine of store modules and the syntax it reads.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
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

// A pattern that cannot be used on a text. `member` names the store module
// member the pattern is, where a module says so.
class PatternError : public std::runtime_error {
public:
    enum class Kind {
        invalid,    // it does not compile: not a valid regular expression
        too_costly, // a match takes too long or too much memory on this text
        failed,     // the engine failed otherwise while matching
    };
    PatternError(Kind kind, const std::string& reason)
        : std::runtime_error(reason)
        , kind_(kind) {}

    Kind kind() const { return kind_; }
    const std::string& member() const { return member_; }
    void set_member(std::string member) { member_ = std::move(member); }

private:
    Kind kind_;
    std::string member_;
};

// A store module's regular expression, compiled with the matching rules of
// store modules: Perl syntax, bracket ranges in code-point order, "^" and "$"
// only at the ends of the searched text, "." never at a line end, case
// sensitive, ASCII classes. A match that gets too expensive (too much
// backtracking, too much memory, or a search running for seconds) throws
// PatternError instead of running for ever.
//
// Compiled patterns are kept process-wide, keyed by their text, so that a
// module compiles its patterns once however many receipts it parses; the least
// recently used ones go when more than `cache_capacity` are kept. Patterns may
// be compiled and matched from any number of threads at once.
class Pattern {
public:
    // Throws PatternError naming the fault and where it is for an invalid
    // pattern, on every use: failures are not kept.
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

    static constexpr std::size_t cache_capacity = 256;
    // How many times this process has compiled a pattern.
    static std::size_t compilations();

private:
    struct Compiled;
    static std::shared_ptr<const Compiled> compiled_for(const std::wstring& text);

    std::shared_ptr<const Compiled> compiled;
};

#include "pattern/pattern_syntax.h"

#include <algorithm>
#include <cstdint>
#include <ios>
#include <locale>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// The line ends of store patterns, as the content of a PCRE2 class.
constexpr std::wstring_view line_ends = L"\\n\\r\\f\\x{85}\\x{2028}\\x{2029}"sv;

// What free-spacing mode skips and repeat braces allow between their parts.
bool is_space(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool is_line_end(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool is_digit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

bool is_ascii_letter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

std::uint32_t code(wchar_t c) {
    return static_cast<std::uint32_t>(c);
}

// A character as an escape that means the character in every context.
std::wstring literal(std::uint32_t c) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), L"0123456789abcdef"[c & 15]);
        c >>= 4;
    } while (c != 0);
    return L"\\x{" + digits + L"}";
}

// A number as the old engine read one: with a stream under the classic
// locale, which skips leading blanks, takes a sign, stops at the first ","
// (its thousands separator) and fails on overflow. Reads from `from` to at
// most `to`; `from` moves past the number.
std::optional<std::intmax_t> stream_number(const std::wstring& text, std::size_t& from,
                                           std::size_t to, std::ios_base::fmtflags base) {
    to = std::min({to, text.size(), text.find(L',', from)});
    if (from >= to)
        return std::nullopt;
    std::wistringstream stream(text.substr(from, to - from));
    stream.imbue(std::locale::classic());
    stream.setf(base, std::ios_base::basefield);
    std::intmax_t value = 0;
    if (!(stream >> value))
        return std::nullopt;
    from = to - static_cast<std::size_t>(stream.rdbuf()->in_avail());
    return value;
}

// A character class known by name, as PCRE2 class content: `members`, and
// `others` for the characters outside it, where PCRE2 can say that in a class
// (empty: only as the complement of `members`).
struct NamedClass {
    std::wstring_view name;
    std::wstring_view members;
    std::wstring_view others;
};

// The names the old engine knew, with their members under the classic locale.
// Its "blank" also holds the vertical tab; its "h" is blank without it.
constexpr NamedClass named_classes[] = {
    {L"alnum"sv, L"[:alnum:]"sv, L"[:^alnum:]"sv},
    {L"alpha"sv, L"[:alpha:]"sv, L"[:^alpha:]"sv},
    {L"blank"sv, L"\\t\\x{20}\\x{b}"sv, L""sv},
    {L"cntrl"sv, L"[:cntrl:]"sv, L"[:^cntrl:]"sv},
    {L"d"sv, L"[:digit:]"sv, L"[:^digit:]"sv},
    {L"digit"sv, L"[:digit:]"sv, L"[:^digit:]"sv},
    {L"graph"sv, L"[:graph:]"sv, L"[:^graph:]"sv},
    {L"h"sv, L"\\t\\x{20}"sv, L"[:^blank:]"sv},
    {L"l"sv, L"[:lower:]"sv, L"[:^lower:]"sv},
    {L"lower"sv, L"[:lower:]"sv, L"[:^lower:]"sv},
    {L"print"sv, L"[:print:]"sv, L"[:^print:]"sv},
    {L"punct"sv, L"[:punct:]"sv, L"[:^punct:]"sv},
    {L"s"sv, L"[:space:]"sv, L"[:^space:]"sv},
    {L"space"sv, L"[:space:]"sv, L"[:^space:]"sv},
    {L"u"sv, L"[:upper:]"sv, L"[:^upper:]"sv},
    {L"unicode"sv, L"\\x{100}-\\x{ffffffff}"sv, L"\\x{0}-\\x{ff}"sv},
    {L"upper"sv, L"[:upper:]"sv, L"[:^upper:]"sv},
    {L"v"sv, L"\\v"sv, L"\\V"sv},
    {L"w"sv, L"[:word:]"sv, L"[:^word:]"sv},
    {L"word"sv, L"[:word:]"sv, L"[:^word:]"sv},
    {L"xdigit"sv, L"[:xdigit:]"sv, L"[:^xdigit:]"sv},
};

// Class names are looked up as written, then in lower case.
const NamedClass* find_class(std::wstring name) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const NamedClass& c : named_classes) {
            if (c.name == name)
                return &c;
        }
        for (wchar_t& c : name) {
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return nullptr;
}

// One member of a bracket expression: a character, a set of them, or the
// characters outside a set.
struct ClassAtom {
    enum class Kind { character, set, outside, invalid } kind = Kind::invalid;
    std::uint32_t value = 0;
    // PCRE2 class content: the set, or the set left out.
    std::wstring set;
    // For the characters outside a set: the same as one piece of PCRE2 class
    // content, where there is one ("\S").
    std::wstring others;

    static ClassAtom character(std::uint32_t c) { return {Kind::character, c, {}, {}}; }
    static ClassAtom of(std::wstring_view members) {
        return {Kind::set, 0, std::wstring(members), {}};
    }
    static ClassAtom outside(std::wstring_view members, std::wstring_view others) {
        return {Kind::outside, 0, std::wstring(members), std::wstring(others)};
    }
    static ClassAtom of(const NamedClass& c, bool negated) {
        return negated ? outside(c.members, c.others) : of(c.members);
    }
};

class Translator {
public:
    explicit Translator(const std::wstring& pattern)
        : in(pattern) {}

    PcreSyntax run() {
        while (i < in.size())
            item();
        return std::move(out);
    }

private:
    struct Flags {
        bool dotall = false;
        bool multiline = false;
        bool extended = false;
        bool caseless = false;
        // A flag group changed case folding in this group: the old engine then
        // started each later alternative with a step that restores it, and let
        // a repeat follow (repeating nothing).
        bool case_changed = false;
    };

    bool has(std::size_t ahead) const { return i + ahead < in.size(); }
    wchar_t at(std::size_t ahead) const { return has(ahead) ? in[i + ahead] : L'\0'; }

    // Where the next character that means something starts: comments do not,
    // nor do blanks in free-spacing mode.
    std::size_t next_significant() const {
        std::size_t j = i;
        while (j < in.size()) {
            if (in.compare(j, 3, L"(?#") == 0) {
                const std::size_t close = in.find(L')', j + 3);
                j = close == std::wstring::npos ? in.size() : close + 1;
            } else if (flags.extended && is_space(in[j])) {
                ++j;
            } else if (flags.extended && in[j] == L'#') {
                while (j < in.size() && !is_line_end(in[j++])) {
                }
            } else {
                break;
            }
        }
        return j;
    }

    // Something a following repeat may repeat, where the old engine had a step
    // of its own and PCRE2 has none.
    void emit_repeatable_nothing(std::size_t from) {
        const std::size_t j = next_significant();
        if (j < in.size() && (in[j] == L'*' || in[j] == L'+' || in[j] == L'?' || in[j] == L'{'))
            emit(L"(?:)"sv, from);
    }

    void emit(std::wstring_view text, std::size_t from) {
        out.text += text;
        out.origin.insert(out.origin.end(), text.size(), from);
    }

    // What the old engine could not read goes to PCRE2 as written, to fail there
    // with PCRE2's own message.
    void emit_rest_as_written(std::size_t from) {
        for (std::size_t k = from; k < in.size(); ++k)
            emit(std::wstring_view(&in[k], 1), k);
        i = in.size();
    }

    void item() {
        const std::size_t from = i;
        const wchar_t c = in[i];
        if (flags.extended) {
            if (is_space(c)) {
                ++i;
                return;
            }
            if (c == L'#') {
                ++i;
                while (i < in.size() && !is_line_end(in[i++])) {
                }
                return;
            }
        }
        switch (c) {
        case L'\\':
            escape();
            return;
        case L'[':
            bracket();
            return;
        case L'(':
            group();
            return;
        case L')':
            ++i;
            emit(L")"sv, from);
            if (!outer.empty()) {
                flags = outer.back();
                outer.pop_back();
            }
            return;
        case L'|':
            ++i;
            emit(L"|"sv, from);
            if (flags.case_changed)
                emit_repeatable_nothing(from);
            return;
        case L'.':
            ++i;
            dot(from);
            return;
        case L'^':
            ++i;
            // At the start of the text, or after a line end but not between
            // \r and \n; also after a line end that ends the text.
            emit(flags.multiline
                     ? L"(?:\\A|(?<=[\\n\\f\\x{85}\\x{2028}\\x{2029}])|(?<=\\r)(?!\\n))"sv
                     : L"\\A"sv,
                 from);
            return;
        case L'$':
            ++i;
            emit(flags.multiline
                     ? L"(?:\\z|(?=[\\r\\f\\x{85}\\x{2028}\\x{2029}])|(?<!\\r)(?=\\n))"sv
                     : L"\\z"sv,
                 from);
            return;
        case L'{':
            if (!repeat_braces()) {
                ++i;
                emit(L"\\{"sv, from);
            }
            return;
        case L'*':
        case L'+':
        case L'?':
            ++i;
            repeat_suffix(c == L'+' ? 1 : 0, std::wstring(1, c), from);
            return;
        default:
            ++i;
            emit(std::wstring_view(&in[from], 1), from);
            return;
        }
    }

    void dot(std::size_t from) {
        if (flags.dotall)
            emit(L"(?s:.)"sv, from);
        else
            emit(L"[^" + std::wstring(line_ends) + L"]", from);
    }

    // After a repeat: a lazy "?" and a possessive "+", in free-spacing mode
    // also after blanks (but none between the two), as the old engine read them. Both together keep
    // the fewest repeats the old engine allowed: `fewest` possessively.
    void repeat_suffix(std::size_t fewest, const std::wstring& repeat, std::size_t from) {
        const auto skip_blanks = [&] {
            while (flags.extended && has(0) && is_space(at(0)))
                ++i;
        };
        skip_blanks();
        const bool lazy = at(0) == L'?';
        if (lazy)
            ++i;
        const bool possessive = at(0) == L'+';
        if (possessive)
            ++i;
        if (lazy && possessive)
            emit(L"{" + std::to_wstring(fewest) + L"}+", from);
        else
            emit(repeat + (lazy ? L"?" : L"") + (possessive ? L"+" : L""), from);
    }

    // "{2}", "{1,}", "{ 1 , 3 }", "{+2}": a repeat; anything else the old
    // engine read as a literal brace.
    bool repeat_braces() {
        std::size_t j = i + 1;
        const auto skip_spaces = [&] {
            while (j < in.size() && is_space(in[j]))
                ++j;
        };
        skip_spaces();
        const std::optional<std::intmax_t> min =
            stream_number(in, j, in.size(), std::ios_base::dec);
        if (!min || *min < 0)
            return false;
        skip_spaces();
        std::wstring repeat = L"{" + std::to_wstring(*min);
        if (j < in.size() && in[j] == L',') {
            ++j;
            skip_spaces();
            if (j >= in.size())
                return false;
            // No number, or a negative one: no upper bound.
            const std::optional<std::intmax_t> max =
                stream_number(in, j, in.size(), std::ios_base::dec);
            repeat += L",";
            if (max && *max >= 0)
                repeat += std::to_wstring(*max);
            skip_spaces();
        }
        if (j >= in.size() || in[j] != L'}')
            return false;
        const std::size_t from = i;
        i = j + 1;
        repeat += L"}";
        repeat_suffix(static_cast<std::size_t>(*min), repeat, from);
        return true;
    }

    void escape() {
        const std::size_t from = i;
        if (!has(1)) {
            ++i;
            emit(L"\\"sv, from);
            return;
        }
        const wchar_t e = in[i + 1];
        i += 2;
        switch (e) {
        case L'Q': {
            const std::size_t end = in.find(L"\\E", i);
            const std::size_t stop = end == std::wstring::npos ? in.size() : end;
            for (std::size_t k = i; k < stop; ++k)
                emit(literal(code(in[k])), k);
            i = end == std::wstring::npos ? in.size() : end + 2;
            return;
        }
        case L'E':
            emit(L"E"sv, from);
            return;
        case L'l':
            emit(L"[[:lower:]]"sv, from);
            return;
        case L'L':
            emit(L"[[:^lower:]]"sv, from);
            return;
        case L'u':
            emit(L"[[:upper:]]"sv, from);
            return;
        case L'U':
            emit(L"[[:^upper:]]"sv, from);
            return;
        case L'h':
            emit(L"[\\t ]"sv, from);
            return;
        case L'H':
            emit(L"[^\\t ]"sv, from);
            return;
        case L'C':
            dot(from);
            return;
        case L'`':
            emit(L"\\A"sv, from);
            return;
        case L'\'':
            emit(L"\\z"sv, from);
            return;
        case L'<':
            emit(L"(?<!\\w)(?=\\w)"sv, from);
            return;
        case L'>':
            emit(L"(?<=\\w)(?!\\w)"sv, from);
            return;
        case L'Z':
            emit(L"(?=[" + std::wstring(line_ends) + L"]*\\z)", from);
            return;
        case L'G':
            out.one_search = true;
            emit(L"\\G"sv, from);
            return;
        case L'B':
            // Never at either end of the text.
            emit(L"(?!\\A)(?!\\z)\\B"sv, from);
            return;
        case L'p':
        case L'P':
            property(e == L'P', from);
            return;
        case L'g':
        case L'k':
            reference(from);
            return;
        case L'a':
        case L'e':
        case L'f':
        case L'n':
        case L'r':
        case L't':
        case L'v':
        case L'V':
        case L'd':
        case L'D':
        case L'w':
        case L'W':
        case L's':
        case L'S':
        case L'b':
        case L'A':
        case L'z':
        case L'K':
        case L'R':
        case L'X':
        case L'N':
            emit(std::wstring(L"\\") + e, from);
            return;
        default:
            break;
        }
        if (e >= L'1' && e <= L'9') {
            // One digit only: "\10" is group 1, then a zero.
            emit(std::wstring(L"\\g{") + e + L"}", from);
            return;
        }
        i -= 1;
        if (const std::optional<std::uint32_t> c = character_escape()) {
            emit(literal(*c), from);
            return;
        }
        if (e == L'x' || e == L'c' || e == L'0') {
            emit_rest_as_written(from);
            return;
        }
        ++i;
        // Any other letter stands for itself, and so does any other character.
        if (is_ascii_letter(e))
            emit(std::wstring(1, e), from);
        else
            emit(literal(code(e)), from);
    }

    // At the letter of "\x", "\c" or "\0": the character it encodes, and `i`
    // past it; no value when it is malformed (`i` is then unchanged).
    std::optional<std::uint32_t> character_escape() {
        const wchar_t e = in[i];
        std::size_t j = i + 1;
        std::optional<std::intmax_t> value;
        if (e == L'x' && j < in.size() && in[j] == L'{') {
            ++j;
            value = stream_number(in, j, in.size(), std::ios_base::hex);
            if (!value || j >= in.size() || in[j] != L'}')
                return std::nullopt;
            ++j;
        } else if (e == L'x') {
            value = stream_number(in, j, j + 2, std::ios_base::hex);
        } else if (e == L'c') {
            if (j >= in.size())
                return std::nullopt;
            value = code(in[j]) % 32;
            ++j;
        } else if (e == L'0') {
            // The zero is the number's first digit: up to three more follow.
            j = i;
            value = stream_number(in, j, j + 4, std::ios_base::oct);
        }
        if (!value || *value < 0 || *value > 0x7fffffff)
            return std::nullopt;
        i = j;
        return static_cast<std::uint32_t>(*value);
    }

    // At the name after "\p" or "\P": "{name}" or one letter.
    void property(bool negated, std::size_t from) {
        std::wstring name;
        std::size_t j = i;
        if (j < in.size() && in[j] == L'{') {
            const std::size_t close = in.find(L'}', j);
            if (close == std::wstring::npos) {
                emit_rest_as_written(from);
                return;
            }
            name = in.substr(j + 1, close - j - 1);
            j = close + 1;
        } else if (j < in.size()) {
            name = in.substr(j, 1);
            ++j;
        }
        const NamedClass* named = find_class(name);
        if (named == nullptr) {
            emit_rest_as_written(from);
            return;
        }
        i = j;
        if (!negated)
            emit(L"[" + std::wstring(named->members) + L"]", from);
        else if (named->others.empty())
            emit(L"[^" + std::wstring(named->members) + L"]", from);
        else
            emit(L"[" + std::wstring(named->others) + L"]", from);
    }

    // "\g1", "\g-1", "\g{name}", "\k<name>", "\k'name'", "\k{name}": as written.
    void reference(std::size_t from) {
        const wchar_t open = at(0);
        const wchar_t close = open == L'{' ? L'}' : open == L'<' ? L'>' : open == L'\'' ? L'\'' : 0;
        std::size_t end = i;
        if (close != 0) {
            const std::size_t found = in.find(close, i + 1);
            end = found == std::wstring::npos ? in.size() : found + 1;
        } else {
            if (end < in.size() && in[end] == L'-')
                ++end;
            while (end < in.size() && is_digit(in[end]))
                ++end;
        }
        emit(std::wstring_view(&in[from], end - from), from);
        i = end;
    }

    void group() {
        const std::size_t from = i;
        if (at(1) == L'?' && at(2) == L'#') {
            const std::size_t close = in.find(L')', i + 3);
            i = close == std::wstring::npos ? in.size() : close + 1;
            return;
        }
        if (at(1) == L'?' && at(2) == L'(' && at(3) != L'?') {
            // A condition on a group or a recursion, "(?(1)", "(?(<name>)",
            // "(?(R)": as written. The old engine let a possessive repeat follow
            // it (repeating nothing).
            const std::size_t close = in.find(L')', i + 3);
            if (close == std::wstring::npos) {
                emit_rest_as_written(from);
                return;
            }
            emit(std::wstring_view(&in[i], close + 1 - i), from);
            i = close + 1;
            outer.push_back(flags);
            flags.case_changed = false;
            emit_repeatable_nothing(from);
            return;
        }
        if (at(1) == L'?' && flag_group())
            return;
        if (at(1) == L'*')
            out.one_search = true;
        ++i;
        emit(L"("sv, from);
        outer.push_back(flags);
        flags.case_changed = false;
    }

    // "(?imsx-imsx)" for the rest of the group, "(?imsx-imsx:...)" for its own.
    // Only case folding is left to PCRE2: the translation writes out what the
    // other flags change.
    bool flag_group() {
        std::size_t j = i + 2;
        Flags set = flags;
        bool any = false;
        bool off = false;
        for (; j < in.size(); ++j) {
            const wchar_t c = in[j];
            if (c == L'-' && !off) {
                off = true;
                any = true;
                continue;
            }
            if (c == L'i')
                set.caseless = !off;
            else if (c == L's')
                set.dotall = !off;
            else if (c == L'm')
                set.multiline = !off;
            else if (c == L'x')
                set.extended = !off;
            else
                break;
            any = true;
        }
        if (j >= in.size() || (in[j] != L')' && in[j] != L':'))
            return false;
        const bool scoped = in[j] == L':';
        if (!scoped && !any)
            return false;
        const bool refold = set.caseless != flags.caseless;
        const std::wstring folding = !refold ? L"" : set.caseless ? L"i" : L"-i";
        const std::size_t from = i;
        i = j + 1;
        if (scoped) {
            emit(L"(?" + folding + L":", from);
            outer.push_back(flags);
            set.case_changed = refold;
            flags = set;
            if (refold)
                emit_repeatable_nothing(from);
        } else {
            if (!folding.empty())
                emit(L"(?" + folding + L")", from);
            set.case_changed = flags.case_changed || refold;
            flags = set;
            // The old engine let a repeat follow a flag group (repeating
            // nothing).
            emit_repeatable_nothing(from);
        }
        return true;
    }

    void bracket() {
        const std::size_t from = i;
        ++i;
        const bool negated = at(0) == L'^';
        if (negated)
            ++i;
        std::wstring plain;
        std::vector<ClassAtom> outsides;
        for (bool first = true;; first = false) {
            if (i >= in.size()) {
                emit_rest_as_written(from);
                return;
            }
            if (in[i] == L']' && !first) {
                ++i;
                break;
            }
            const ClassAtom a = class_atom();
            if (a.kind == ClassAtom::Kind::invalid) {
                emit_rest_as_written(from);
                return;
            }
            if (a.kind == ClassAtom::Kind::character && at(0) == L'-' && has(1) && at(1) != L']') {
                ++i;
                const ClassAtom last = class_atom(true);
                if (last.kind != ClassAtom::Kind::character) {
                    emit_rest_as_written(from);
                    return;
                }
                plain += literal(a.value) + L"-" + literal(last.value);
            } else if (a.kind == ClassAtom::Kind::character) {
                plain += literal(a.value);
            } else if (a.kind == ClassAtom::Kind::set) {
                plain += a.set;
            } else {
                outsides.push_back(a);
            }
        }
        if (outsides.size() == 1 && !outsides[0].others.empty()) {
            plain += outsides[0].others;
            outsides.clear();
        }
        if (outsides.empty()) {
            emit(std::wstring(negated ? L"[^" : L"[") + plain + L"]", from);
            return;
        }
        // The old engine took all the "outside" members of one class together:
        // a character outside every one of their sets at once is a member.
        // Still one character and one way to match it: a look-ahead chooses.
        std::wstring left_out;
        for (const ClassAtom& a : outsides)
            left_out += a.set;
        if (!negated)
            emit(plain.empty() ? L"[^" + left_out + L"]"
                               : L"(?:(?=[" + plain + L"]|[^" + left_out + L"])(?s:.))",
                 from);
        else
            emit(plain.empty() ? L"[" + left_out + L"]"
                               : L"(?:(?![" + plain + L"])[" + left_out + L"])",
                 from);
    }

    // At the end of a range, a class escape is its letter: "[a-\\d]" is a to d.
    ClassAtom class_atom(bool range_end = false) {
        const wchar_t c = in[i];
        if (c == L'[' && (at(1) == L':' || at(1) == L'.' || at(1) == L'=')) {
            const wchar_t kind = at(1);
            const std::wstring end = std::wstring(1, kind) + L"]";
            const std::size_t close = in.find(end, i + 2);
            if (close == std::wstring::npos)
                return {};
            std::wstring name = in.substr(i + 2, close - i - 2);
            i = close + 2;
            if (kind != L':')
                return name.size() == 1 ? ClassAtom::character(code(name[0])) : ClassAtom{};
            const bool negated = !name.empty() && name[0] == L'^';
            if (negated)
                name.erase(0, 1);
            const NamedClass* named = find_class(name);
            return named != nullptr ? ClassAtom::of(*named, negated) : ClassAtom{};
        }
        if (c != L'\\') {
            ++i;
            return ClassAtom::character(code(c));
        }
        if (!has(1))
            return {};
        const wchar_t e = in[i + 1];
        i += 2;
        if (range_end && std::wstring_view(L"dDwWsSlLuUhHV").find(e) != std::wstring_view::npos)
            return ClassAtom::character(code(e));
        switch (e) {
        case L'd':
        case L'w':
        case L's':
            return ClassAtom::of(std::wstring(L"\\") + e);
        case L'D':
        case L'W':
        case L'S': {
            const wchar_t lower = static_cast<wchar_t>(e - L'A' + L'a');
            return ClassAtom::outside(std::wstring(L"\\") + lower, std::wstring(L"\\") + e);
        }
        case L'V':
            return ClassAtom::outside(L"\\v"sv, L"\\V"sv);
        case L'l':
        case L'L':
        case L'u':
        case L'U':
        case L'h':
        case L'H':
            return ClassAtom::of(*find_class(std::wstring(1, e == L'l' || e == L'L'   ? L'l'
                                                             : e == L'u' || e == L'U' ? L'u'
                                                                                      : L'h')),
                                 e == L'L' || e == L'U' || e == L'H');
        case L'v':
            return ClassAtom::character(0x0b);
        case L'b':
            return ClassAtom::character(0x08);
        case L'a':
            return ClassAtom::character(0x07);
        case L'e':
            return ClassAtom::character(0x1b);
        case L'f':
            return ClassAtom::character(0x0c);
        case L'n':
            return ClassAtom::character(0x0a);
        case L'r':
            return ClassAtom::character(0x0d);
        case L't':
            return ClassAtom::character(0x09);
        case L'N':
            return {};
        default:
            break;
        }
        if (e >= L'1' && e <= L'9')
            return {};
        if (e == L'x' || e == L'c' || e == L'0') {
            i -= 1;
            if (const std::optional<std::uint32_t> value = character_escape())
                return ClassAtom::character(*value);
            return {};
        }
        return ClassAtom::character(code(e));
    }

    const std::wstring& in;
    std::size_t i = 0;
    PcreSyntax out;
    Flags flags;
    std::vector<Flags> outer;
};

} // namespace

PcreSyntax to_pcre_syntax(const std::wstring& pattern) {
    return Translator(pattern).run();
}

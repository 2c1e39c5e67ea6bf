// The same generated store pattern and text through the product's matcher
// (PCRE2, with the pattern translated) and through the engine store modules
// ran on before (Boost.Regex): every pattern the old engine accepted must
// compile, and find exactly the same matches, for a scan as for a search. A
// pattern the old engine rejected may now work; a text it gave up on (too
// complex) may now be answered.
//
// The input is read as pieces of pattern syntax (one byte each, until the byte
// 0xFF) and then characters of text (one byte each). The pieces are those of
// ECMAScript and of the Perl extensions that store patterns could use; the
// characters are those that the rules of store patterns treat differently:
// line ends of every kind, blanks, Cyrillic and Latin letters of both cases,
// digits, combining marks and characters beyond the first plane. Left out are
// what the module guide documents as changed: \X, \Z, collating elements by
// name, recursion, conditions on groups that do not exist, and the characters
// beyond U+FFFF that the old engine took for line ends; patterns it hung on or
// read wrongly in the ways the guide names are skipped below.
#include "pattern/pattern.h"
#include "pattern/pattern_syntax.h"
#include "reference/boost_pattern.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

const wchar_t* const pieces[] = {
    // literals
    L"a",
    L"b",
    L"x",
    L"z",
    L"A",
    L"Z",
    L"q",
    L"ж",
    L"я",
    L"ё",
    L"Ё",
    L"А",
    L"Я",
    L"х",
    L"é",
    L"0",
    L"1",
    L"9",
    L"_",
    L"-",
    L",",
    L"=",
    L" ",
    L"%",
    L":",
    L"!",
    L"<",
    L">",
    L"'",
    L"\n",
    L"#",
    L"}",
    L"]",
    // escaped literals
    L"\\.",
    L"\\*",
    L"\\(",
    L"\\)",
    L"\\[",
    L"\\]",
    L"\\{",
    L"\\}",
    L"\\|",
    L"\\\\",
    L"\\-",
    L"\\^",
    L"\\$",
    L"\\ ",
    L"\\#",
    L"\\/",
    L"\\ж",
    L"\\_",
    // character escapes
    L"\\n",
    L"\\r",
    L"\\t",
    L"\\f",
    L"\\v",
    L"\\a",
    L"\\e",
    L"\\0",
    L"\\012",
    L"\\x41",
    L"\\x{416}",
    L"\\x{451}",
    L"\\x{2028}",
    L"\\xa",
    L"\\cA",
    L"\\cj",
    L"\\c1",
    L"\\x{1F600}",
    // class escapes
    L"\\d",
    L"\\D",
    L"\\w",
    L"\\W",
    L"\\s",
    L"\\S",
    L"\\h",
    L"\\H",
    L"\\l",
    L"\\L",
    L"\\u",
    L"\\U",
    L"\\V",
    L"\\R",
    L"\\C",
    L"\\p{alpha}",
    L"\\P{space}",
    L"\\pL",
    L"\\p{blank}",
    L"\\P{blank}",
    L"\\p{unicode}",
    L"\\pd",
    L"\\P{W}",
    // other escapes
    L"\\E",
    L"\\o",
    L"\\i",
    L"\\Q",
    L"\\Qa.b\\E",
    L"\\Q*\\E",
    // anchors
    L"^",
    L"$",
    L"\\b",
    L"\\B",
    L"\\A",
    L"\\z",
    L"\\G",
    L"\\<",
    L"\\>",
    L"\\`",
    L"\\'",
    L".",
    // bracket expressions
    L"[",
    L"[^",
    L"[a-z]",
    L"[а-я]",
    L"[а-яё]",
    L"[^\\n]",
    L"[\\s\\S]",
    L"[0-9.,]",
    L"[xх]",
    L"[]a]",
    L"[^]a]",
    L"[a-]",
    L"[-a]",
    L"[[:alpha:]]",
    L"[[:digit:]]",
    L"[[:space:]]",
    L"[[:blank:]]",
    L"[[:^blank:]]",
    L"[^[:^blank:]a]",
    L"[[:upper:]]",
    L"[[:punct:]]",
    L"[[:word:]]",
    L"[[:^alpha:]]",
    L"[[:h:]]",
    L"[[:^v:]]",
    L"[[:unicode:]]",
    L"[[:S:]]",
    L"[\\p{alpha}1]",
    L"[\\h]",
    L"[\\H]",
    L"[\\v]",
    L"[\\l\\d]",
    L"[\\U]",
    L"[^\\W_]",
    L"[\\Q]",
    L"[\\E]",
    L"[\\b]",
    L"[\\x41-\\x{5a}]",
    L"[\\cA]",
    L"[\\0101]",
    L"[.]",
    L"[$^]",
    L"[[]",
    L"[[.a.]]",
    L"[[=ж=]]",
    L"[\\\\]",
    // groups
    L"(",
    L"(?:",
    L"(?=",
    L"(?!",
    L"(?<=",
    L"(?<!",
    L"(?>",
    L")",
    L"(?i)",
    L"(?-i)",
    L"(?s)",
    L"(?-s)",
    L"(?m)",
    L"(?-m)",
    L"(?x)",
    L"(?-x)",
    L"(?i:",
    L"(?s:",
    L"(?m:",
    L"(?x:",
    L"(?sm-ix:",
    L"(?<n>",
    L"\\k<n>",
    L"\\1",
    L"\\2",
    L"\\g{-1}",
    L"\\g1",
    L"(?|",
    L"(?#c.)",
    L"(?#",
    L"(a)?(?(1)",
    L"(?=a)",
    // repeats
    L"*",
    L"+",
    L"?",
    L"*?",
    L"+?",
    L"??",
    L"*+",
    L"++",
    L"?+",
    L"{2}",
    L"{1,3}",
    L"{2,}",
    L"{0,1}?",
    L"{1, 2}",
    L"{ 1 }",
    L"{,2}",
    L"{2,1}",
    L"{1,2}+",
    L"{",
    // alternation
    L"|",
    L"|",
};

const wchar_t alphabet[] = {
    L'a',   L'b',    L'x',     L'z',   L'A',    L'Z',  L'q',  L'ж',    L'я',   L'ё',
    L'Ё',   L'А',    L'Я',     L'х',   L'é',    L'É',  L'0',  L'1',    L'9',   L'.',
    L',',   L' ',    L'\t',    L'\n',  L'\r',   L'\f', L'\v', 0x85,    0x2028, 0x2029,
    0xa0,   L'_',    L'-',     L'=',   L'(',    L'[',  L'*',  L'\\',   L'\0',  0x301,
    0xffff, 0x1f600, 0x10ffff, 0x3000, L'\x1b', L'#',  L'<',  L'\x7f', L'%',   L'ё',
};

std::string shown(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "\\x{%x}", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

std::string shown(const std::vector<TextMatch>& matches) {
    std::string out;
    for (const TextMatch& m : matches)
        out += "[" + std::to_string(m.position) + "," + std::to_string(m.length) + "]";
    return out.empty() ? "no match" : out;
}

// The old engine never returns from compiling a comment right after a
// possessive repeat ("a++(?#c)b", also with blanks between in free-spacing
// mode), so there is nothing to compare with.
bool comment_after_possessive_repeat(const std::wstring& pattern) {
    for (std::size_t at = pattern.find(L"(?#"); at != std::wstring::npos;
         at = pattern.find(L"(?#", at + 1)) {
        std::size_t before = at;
        while (before > 0 && (pattern[before - 1] == L' ' ||
                              (pattern[before - 1] >= L'\t' && pattern[before - 1] <= L'\r')))
            --before;
        if (before > 0 && pattern[before - 1] == L'+')
            return true;
    }
    return false;
}

// PCRE2 refuses repeat counts above 65535, where the old engine took any.
bool has_big_number(const std::wstring& pattern) {
    unsigned long value = 0;
    for (const wchar_t c : pattern) {
        value = c >= L'0' && c <= L'9' ? std::min(value * 10 + (c - L'0'), 100000ul) : 0;
        if (value > 65535)
            return true;
    }
    return false;
}

// A repeat with nothing to repeat (after a flag group, or at the start of an
// alternative under one) is "(?:)" and a repeat in the translation.
bool repeats_nothing(const std::wstring& translated) {
    for (std::size_t at = translated.find(L"(?:)"); at != std::wstring::npos;
         at = translated.find(L"(?:)", at + 1)) {
        if (at + 4 < translated.size() &&
            std::wstring_view(L"*+?{").find(translated[at + 4]) != std::wstring_view::npos)
            return true;
    }
    return false;
}

// Group names of other characters than letters, digits and "_", or that
// begin with a digit, which the old engine took, are errors now.
bool odd_group_name(const std::wstring& pattern) {
    for (const std::wstring_view open : {L"(?'"sv, L"(?<"sv, L"(?P<"sv}) {
        for (std::size_t at = pattern.find(open); at != std::wstring::npos;
             at = pattern.find(open, at + 1)) {
            std::size_t k = at + open.size();
            if (k < pattern.size() && (pattern[k] == L'=' || pattern[k] == L'!'))
                continue;
            const wchar_t close = open == L"(?'"sv ? L'\'' : L'>';
            const std::size_t start = k;
            for (; k < pattern.size() && pattern[k] != close; ++k) {
                const wchar_t c = pattern[k];
                const bool word = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                                  (c >= L'0' && c <= L'9') || c == L'_';
                if (!word || (k == start && c >= L'0' && c <= L'9'))
                    return true;
            }
        }
    }
    return false;
}

[[noreturn]] void difference(const std::wstring& pattern, const std::wstring& text,
                             const std::string& expected, const std::string& got) {
    std::fprintf(stderr,
                 "engines differ\n  pattern:    %s\n  translated: %s\n  text:       %s\n"
                 "  Boost:      %s\n  product:    %s\n",
                 shown(pattern).c_str(), shown(to_pcre_syntax(pattern).text).c_str(),
                 shown(text).c_str(), expected.c_str(), got.c_str());
    std::abort();
}

void compare(const BoostOutcome& expected, const std::wstring& pattern, const std::wstring& text,
             bool scan) {
    if (expected.kind == BoostOutcome::Kind::invalid_pattern)
        return;
    std::vector<TextMatch> got;
    try {
        const Pattern compiled(pattern);
        if (scan) {
            got = compiled.all(text);
        } else if (const std::optional<TextMatch> first = compiled.search(text)) {
            got.push_back(*first);
        }
    } catch (const std::runtime_error& e) {
        if (expected.kind == BoostOutcome::Kind::gave_up)
            return;
        difference(pattern, text, shown(expected.matches), std::string("throws: ") + e.what());
    }
    if (expected.kind == BoostOutcome::Kind::gave_up)
        return;
    if (got != expected.matches)
        difference(pattern, text, shown(expected.matches), shown(got));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t k = 0;
    std::wstring pattern;
    for (; k < size && data[k] != 0xff; ++k)
        pattern += pieces[data[k] % std::size(pieces)];
    std::wstring text;
    for (++k; k < size; ++k)
        text += alphabet[data[k] % std::size(alphabet)];

    if (comment_after_possessive_repeat(pattern))
        return 0;
    if (has_big_number(pattern))
        return 0;
    // It took a repeat of nothing, but some of those undid the case folding of
    // "(?i)" and others skipped the alternatives in front of them: faults that
    // are gone, where a repeat of nothing now changes nothing.
    if (repeats_nothing(to_pcre_syntax(pattern).text))
        return 0;
    if (odd_group_name(pattern))
        return 0;
    // Nor did it find a word start "\<" under case folding where the word's
    // first letter has the other case: a fault that is gone.
    if (pattern.find(L"\\<") != std::wstring::npos && pattern.find(L"(?i") != std::wstring::npos)
        return 0;
    compare(boost_matches(pattern, text), pattern, text, true);
    compare(boost_search(pattern, text), pattern, text, false);
    return 0;
}

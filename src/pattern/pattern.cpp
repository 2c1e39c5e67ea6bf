#include "pattern/pattern.h"

#include "pattern/pattern_syntax.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_map>

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR), "wide text is matched as 32-bit code units");

namespace {

template <auto release> struct Release {
    template <class Handle> void operator()(Handle* handle) const { release(handle); }
};
using Code = std::unique_ptr<pcre2_code, Release<pcre2_code_free>>;
using CompileContext = std::unique_ptr<pcre2_compile_context, Release<pcre2_compile_context_free>>;
using MatchContext = std::unique_ptr<pcre2_match_context, Release<pcre2_match_context_free>>;
using MatchData = std::unique_ptr<pcre2_match_data, Release<pcre2_match_data_free>>;
using JitStack = std::unique_ptr<pcre2_jit_stack, Release<pcre2_jit_stack_free>>;

template <class Handle> Handle checked(Handle handle) {
    if (!handle)
        throw std::bad_alloc();
    return handle;
}

// Backtracking steps one match attempt may take: an exponential pattern gives
// up within a fraction of a second. Repeats are never made possessive behind
// the author's back (PCRE2_NO_AUTO_POSSESS), so that a repeat that gives back
// characters one by one counts each of them; a possessive one would run through
// its characters uncounted, again for every step of the repeat in front of it.
constexpr std::uint32_t match_limit = 100'000'000;
// The limit counts per start position, so a search as a whole has a time limit
// too, for patterns whose every attempt reads far into a long text. A search
// runs over windows of start positions (a match may reach beyond its window),
// and the time is read between them; windows grow while they are quick and
// shrink when they are slow.
constexpr auto search_time_limit = std::chrono::seconds(2);
constexpr PCRE2_SIZE first_window = 16;
constexpr auto quick_window = std::chrono::milliseconds(10);
constexpr auto slow_window = std::chrono::milliseconds(40);
// How often a search in one piece looks at the clock: a step takes
// nanoseconds, so this is well under a millisecond.
constexpr std::uint64_t steps_per_clock_check = 4096;
// Memory for the matcher's backtracking: the JIT's stack, or the heap of the
// interpreter where there is no JIT.
constexpr PCRE2_SIZE jit_stack_start = 32 * 1024;
constexpr PCRE2_SIZE jit_stack_max = 64 * 1024 * 1024;
constexpr std::uint32_t heap_limit_kib = 64 * 1024;

// Group names may repeat, as they could before; the offset limit is what
// bounds a window of start positions.
constexpr std::uint32_t compile_options = PCRE2_DOLLAR_ENDONLY | PCRE2_DUPNAMES | PCRE2_NEVER_UTF |
                                          PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C |
                                          PCRE2_USE_OFFSET_LIMIT | PCRE2_NO_AUTO_POSSESS;

std::atomic<std::size_t> compile_count{0};

std::string pcre2_message(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (length < 0)
        return "regular expression error " + std::to_string(code);
    // The messages are ASCII.
    return std::string(buffer, buffer + length);
}

std::uint32_t ascii_lower(std::uint32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool same_first_and_last(const pcre2_code* code) {
    std::uint32_t first_type = 0;
    std::uint32_t last_type = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &first_type);
    pcre2_pattern_info(code, PCRE2_INFO_LASTCODETYPE, &last_type);
    if (first_type != 1 || last_type != 1)
        return false;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &first);
    pcre2_pattern_info(code, PCRE2_INFO_LASTCODEUNIT, &last);
    // Case folding reaches only ASCII letters here.
    return ascii_lower(first) == ascii_lower(last);
}

// The JIT's stack cannot be shared by threads matching at the same time; each
// thread gets its own on first use.
pcre2_jit_stack* thread_jit_stack() {
    thread_local const JitStack stack(
        pcre2_jit_stack_create(jit_stack_start, jit_stack_max, nullptr));
    return stack.get();
}

// One search or scan of one text, with its own limits and match data.
class Matcher {
public:
    using Clock = std::chrono::steady_clock;

    // `windowed`: the search may be split into windows of start positions.
    Matcher(const pcre2_code* code, bool windowed, const std::wstring& text)
        : code(code)
        , windowed(windowed)
        , subject(reinterpret_cast<PCRE2_SPTR>(text.data()))
        , length(text.size())
        , context(checked(MatchContext(pcre2_match_context_create(nullptr))))
        , data(checked(MatchData(pcre2_match_data_create(1, nullptr))))
        , checked_at(Clock::now())
        , deadline(checked_at + search_time_limit) {
        pcre2_set_match_limit(context.get(), match_limit);
        pcre2_set_heap_limit(context.get(), heap_limit_kib);
        pcre2_jit_stack_assign(context.get(), nullptr, thread_jit_stack());
        // A search in one piece reaches no window's end to look at the clock;
        // its pattern calls out at every step instead (auto-callouts).
        if (!windowed)
            pcre2_set_callout(context.get(), &Matcher::on_step, this);
    }

    // The first match that starts at `start` or later; an empty one at `start`
    // only when `empty_at_start` allows it.
    std::optional<TextMatch> find(std::size_t start, bool empty_at_start) {
        std::uint32_t options = empty_at_start ? 0 : PCRE2_NOTEMPTY_ATSTART;
        for (;;) {
            const bool whole = !windowed || window >= length - start;
            pcre2_set_offset_limit(context.get(), whole ? PCRE2_UNSET : start + window);
            const int rc =
                pcre2_match(code, subject, length, start, options, data.get(), context.get());
            if (rc == PCRE2_ERROR_NOMATCH && !whole) {
                // No match starts in the window (its last position included).
                start += window + 1;
                options = 0;
                next_window();
                continue;
            }
            if (rc == PCRE2_ERROR_NOMATCH)
                return std::nullopt;
            if (rc < 0)
                fail(rc);
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
            return TextMatch{ovector[0], ovector[1] - ovector[0]};
        }
    }

private:
    void next_window() {
        const Clock::time_point now = Clock::now();
        if (now > deadline)
            throw PatternError(PatternError::Kind::too_costly,
                               "matching the pattern takes too long on this text");
        const Clock::duration took = now - checked_at;
        checked_at = now;
        if (took < quick_window)
            window *= 2;
        else if (took > slow_window && window > 1)
            window /= 2;
    }

    static int on_step(pcre2_callout_block*, void* self) {
        Matcher& m = *static_cast<Matcher*>(self);
        if (++m.steps % steps_per_clock_check == 0 && Clock::now() > m.deadline)
            return PCRE2_ERROR_CALLOUT;
        return 0;
    }

    [[noreturn]] static void fail(int rc) {
        switch (rc) {
        case PCRE2_ERROR_CALLOUT:
        case PCRE2_ERROR_MATCHLIMIT:
            throw PatternError(PatternError::Kind::too_costly,
                               "matching the pattern takes too long on this text");
        case PCRE2_ERROR_JIT_STACKLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_NOMEMORY:
            throw PatternError(PatternError::Kind::too_costly,
                               "matching the pattern needs too much memory on this text");
        default:
            throw PatternError(PatternError::Kind::failed, pcre2_message(rc));
        }
    }

    const pcre2_code* code;
    bool windowed;
    PCRE2_SPTR subject;
    PCRE2_SIZE length;
    MatchContext context;
    MatchData data;
    PCRE2_SIZE window = first_window;
    Clock::time_point checked_at;
    Clock::time_point deadline;
    std::uint64_t steps = 0;
};

} // namespace

struct Pattern::Compiled {
    explicit Compiled(const std::wstring& text);
    Code code;
    bool one_search = false;
};

Pattern::Compiled::Compiled(const std::wstring& text) {
    ++compile_count;
    const PcreSyntax syntax = to_pcre_syntax(text);
    one_search = syntax.one_search;
    const CompileContext context = checked(CompileContext(pcre2_compile_context_create(nullptr)));
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    pcre2_set_bsr(context.get(), PCRE2_BSR_UNICODE);
    const auto compile = [&](std::uint32_t options) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(syntax.text.data()),
                                 syntax.text.size(), options, &error, &offset, context.get()));
        if (code)
            return;
        const std::size_t at = offset < syntax.origin.size() ? syntax.origin[offset] : text.size();
        throw PatternError(PatternError::Kind::invalid,
                           pcre2_message(error) +
                               (at < text.size()
                                    ? " at character " + std::to_string(at + 1) + " of the pattern"
                                    : " at the end of the pattern"));
    };
    const std::uint32_t options = compile_options | (one_search ? PCRE2_AUTO_CALLOUT : 0);
    compile(options);
    // PCRE2 10.42 looks for a pattern's last literal character only after its
    // first one, also when a look-ahead gave the first without taking it:
    // "(?=a)b?a" then misses the "a" of "Za". Where the two can be the same
    // character, the pattern does without those shortcuts.
    if (same_first_and_last(code.get()))
        compile(options | PCRE2_NO_START_OPTIMIZE);
    // Without the JIT (a platform that has none) the interpreter matches the same.
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
}

std::shared_ptr<const Pattern::Compiled> Pattern::compiled_for(const std::wstring& text) {
    struct Entry {
        std::shared_ptr<const Compiled> compiled;
        std::list<std::wstring>::iterator place;
    };
    static std::mutex mutex;
    static std::list<std::wstring> recent; // most recently used first
    static std::unordered_map<std::wstring, Entry> entries;

    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (const auto found = entries.find(text); found != entries.end()) {
            recent.splice(recent.begin(), recent, found->second.place);
            return found->second.compiled;
        }
    }
    // Compiled outside the lock, so that one slow compilation holds up no other
    // thread; two threads that compile the same text keep the first.
    auto compiled = std::make_shared<const Compiled>(text);
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = entries.find(text); found != entries.end()) {
        recent.splice(recent.begin(), recent, found->second.place);
        return found->second.compiled;
    }
    recent.push_front(text);
    entries.emplace(text, Entry{compiled, recent.begin()});
    if (entries.size() > cache_capacity) {
        entries.erase(recent.back());
        recent.pop_back();
    }
    return compiled;
}

Pattern::Pattern(const std::wstring& text)
    : compiled(compiled_for(text)) {}

Pattern::~Pattern() = default;
Pattern::Pattern(const Pattern&) = default;
Pattern& Pattern::operator=(const Pattern&) = default;

std::size_t Pattern::compilations() {
    return compile_count;
}

std::optional<TextMatch> Pattern::search(const std::wstring& text) const {
    return Matcher(compiled->code.get(), !compiled->one_search, text).find(0, true);
}

std::vector<TextMatch> Pattern::all(const std::wstring& text) const {
    std::vector<TextMatch> matches;
    Matcher matcher(compiled->code.get(), !compiled->one_search, text);
    std::size_t start = 0;
    bool empty_at_start = true;
    while (start <= text.size()) {
        const std::optional<TextMatch> match = matcher.find(start, empty_at_start);
        if (!match)
            break;
        matches.push_back(*match);
        start = match->end();
        empty_at_start = match->length > 0;
    }
    return matches;
}

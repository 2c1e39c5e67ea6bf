/*
 * Runs a pattern through Boost.Regex and reports the result as a value rather than an exception.
 * run compiles the pattern, sorts failures into kinds and calls the scan it is given. The two
 * public functions differ only in that scan, which collects either every match or the first.
 */
#include "reference/boost_pattern.h"

#include <locale>
#include <stdexcept>

#include <boost/regex.hpp>

namespace {

template <class Scan> BoostOutcome run(const std::wstring& pattern, Scan scan) {
    BoostOutcome outcome;
    boost::wregex re;
    try {
        // The locale must be set before assign, since imbue discards a pattern already compiled.
        re.imbue(std::locale::classic());
        re.assign(pattern, boost::regex::ECMAScript | boost::regex::collate |
                               boost::regex::no_mod_s | boost::regex::no_mod_m);
    } catch (const boost::regex_error& e) {
        outcome.kind = BoostOutcome::Kind::invalid_pattern;
        outcome.message = e.what();
        return outcome;
    }
    // A separate try, because boost::regex_error is itself a std::runtime_error: this keeps a bad
    // pattern apart from a match that was abandoned.
    try {
        scan(re, outcome.matches);
    } catch (const std::runtime_error& e) {
        outcome.kind = BoostOutcome::Kind::gave_up;
        // Matches found before the throw are dropped, so that gave_up doesn't come with a partial
        // list.
        outcome.matches.clear();
        outcome.message = e.what();
    }
    return outcome;
}

TextMatch place(const boost::wsmatch& m) {
    return TextMatch{static_cast<std::size_t>(m.position()), static_cast<std::size_t>(m.length())};
}

} // namespace

BoostOutcome boost_matches(const std::wstring& pattern, const std::wstring& text) {
    return run(pattern, [&](const boost::wregex& re, std::vector<TextMatch>& matches) {
        for (boost::wsregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
            matches.push_back(place(*it));
    });
}

BoostOutcome boost_search(const std::wstring& pattern, const std::wstring& text) {
    return run(pattern, [&](const boost::wregex& re, std::vector<TextMatch>& matches) {
        boost::wsmatch m;
        if (boost::regex_search(text, m, re))
            matches.push_back(place(m));
    });
}

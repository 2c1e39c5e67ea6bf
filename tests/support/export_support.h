#pragma once

#include <string>
#include <vector>

// The records of a CSV file as Python's csv module reads them (strict mode),
// each a list of fields. Throws std::runtime_error when the reader fails.
std::vector<std::vector<std::string>> read_csv_records(const std::string& path);

// Switches the process's locale for one category while it lives, then puts the
// previous one back.
class ScopedLocale {
public:
    ScopedLocale(int category, const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // Whether the locale could be set.
    bool active() const { return switched; }

private:
    int category;
    std::string previous;
    bool switched;
};

/*
 * Lets tests read a CSV file through an outside reader and switch locales for a while.
 * read_csv_records has a Python script write the records as JSON beside the CSV file, then parses
 * and deletes that copy.
 */
#include "support/export_support.h"

#include "support/temp_home.h"

#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Within single quotes a POSIX shell treats everything but the quote as plain text, so a quote
// closes the string, adds an escaped one and reopens it.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

std::vector<std::vector<std::string>> read_csv_records(const std::string& path) {
    const std::string json_path = path + ".records.json";
    const std::string command = shell_quoted(SUMTRAIL_PYTHON) + " " +
                                shell_quoted(SUMTRAIL_CSV_READER) + " " + shell_quoted(path) + " " +
                                shell_quoted(json_path);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the CSV reader failed on " + path);
    const std::string text = read_file(json_path);
    std::remove(json_path.c_str());
    return nlohmann::json::parse(text).get<std::vector<std::vector<std::string>>>();
}

// Members are initialised in the order they are declared, so the old name is copied into
// `previous` before the second setlocale call can overwrite it.
ScopedLocale::ScopedLocale(int category, const char* name)
    : category(category)
    , previous(std::setlocale(category, nullptr))
    , switched(std::setlocale(category, name) != nullptr) {}

ScopedLocale::~ScopedLocale() {
    std::setlocale(category, previous.c_str());
}

/*
 * Gives a test its own home directory and helpers to fill it with store modules and to read and
 * write whole files. The constructor redirects HOME and the destructor puts the environment back
 * before deleting the directory. Since the environment belongs to the whole process, nested
 * objects must end in reverse order of their creation.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempHome::TempHome() {
    std::string pattern = (fs::temp_directory_path() / "sumtrail-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary home directory");
    home = pattern;
    const char* old = std::getenv("HOME");
    had_home = old != nullptr;
    // The value is copied before setenv, which may invalidate the pointer from getenv. A HOME that
    // was unset is remembered apart from an empty one.
    if (had_home)
        old_home = old;
    setenv("HOME", home.c_str(), 1);
    // Remembered settings follow HOME only when nothing else names their folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
        had_config_home = true;
        old_config_home = config;
        unsetenv("XDG_CONFIG_HOME");
    }
}

TempHome::~TempHome() {
    if (had_home)
        setenv("HOME", old_home.c_str(), 1);
    else
        unsetenv("HOME");
    if (had_config_home)
        setenv("XDG_CONFIG_HOME", old_config_home.c_str(), 1);
    std::error_code ec;
    // A test may have taken write access from the home directory; without it the entries inside
    // could not be removed.
    fs::permissions(home, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(home, ec);
}

std::string TempHome::stores() const {
    return home + "/.local/share/sumtrail/modules/stores";
}

std::string TempHome::add_store(const std::string& name, const std::string& content) const {
    fs::create_directories(stores());
    const std::string path = stores() + "/" + name;
    write_file(path, content);
    return path;
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A stream that failed to open ignores the output and stays failed, so this check covers
    // opening as well.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Makes a JSON string literal: the pattern \. becomes \\. and a real line break becomes \n.
// Characters other than quotes, backslashes and line breaks pass unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

} // namespace

// All parameters are strings, so swapped patterns still compile: the order is name, price,
// quantity, start, end.
std::string store_json(const std::string& name, const std::string& goods_name_regex,
                       const std::string& goods_price_regex,
                       const std::string& goods_quantity_regex,
                       const std::string& check_start_regex, const std::string& check_end_regex) {
    return "{\n  \"name\": " + quoted(name) +
           ",\n  \"goods_name_regex\": " + quoted(goods_name_regex) +
           ",\n  \"goods_price_regex\": " + quoted(goods_price_regex) +
           ",\n  \"goods_quantity_regex\": " + quoted(goods_quantity_regex) +
           ",\n  \"check_start_regex\": " + quoted(check_start_regex) +
           ",\n  \"check_end_regex\": " + quoted(check_end_regex) + "\n}\n";
}

std::string test_data(const std::string& name) {
    return std::string(SUMTRAIL_TEST_DATA_DIR) + "/" + name;
}

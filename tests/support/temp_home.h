#pragma once

#include <string>

// A throwaway home directory: HOME points at a fresh directory for the lifetime
// of the object (and XDG_CONFIG_HOME is unset), then the directory is removed
// and both are restored.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return home; }
    // $HOME/.local/share/sumtrail/modules/stores
    std::string stores() const;
    // Creates the store module directory and writes `content` into `name` there.
    std::string add_store(const std::string& name, const std::string& content) const;

private:
    std::string home;
    std::string old_home;
    bool had_home;
    std::string old_config_home;
    bool had_config_home = false;
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
// A store module file with the given members, as JSON text.
std::string store_json(const std::string& name, const std::string& goods_name_regex,
                       const std::string& goods_price_regex,
                       const std::string& goods_quantity_regex,
                       const std::string& check_start_regex, const std::string& check_end_regex);
// The path of a file in tests/data.
std::string test_data(const std::string& name);

#include "utils/module_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string module_directory(const std::string& literal) {
    const char* home = std::getenv("HOME");
    if (home == nullptr)
        throw std::runtime_error("HOME is not set, so the module directory cannot be found");
    return std::string(home) + "/" + literal;
}

std::vector<std::string> search_module_directory(const std::string& literal) {
    const std::string directory = module_directory(literal);

    if (!fs::exists(directory)) {
        fs::create_directories(directory);
        std::cout << "No modules directory found. Created one at " << directory << std::endl;
        std::cout << "Please, download modules to that directory from my git." << std::endl;
    }

    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names)
        paths.push_back(directory + "/" + name);
    return paths;
}

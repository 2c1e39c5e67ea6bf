/*
 * Finds the module directory under HOME, lists folders in name order and fills an empty folder
 * with sample modules. search_module_directory forms the path, creates the folder if it is absent
 * and then lists it. install_sample_modules creates no folder: when there are samples, `directory`
 * must already exist, or the test for emptiness throws.
 */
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

    return list_folder(directory);
}

std::vector<std::string> list_folder(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so the listing gets its own.
    std::sort(names.begin(), names.end());

    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names)
        paths.push_back(folder + "/" + name);
    return paths;
}

std::size_t install_sample_modules(const std::string& samples, const std::string& directory) {
    std::error_code missing;
    // The error code makes a missing `samples` folder read as false instead of throwing, and
    // `directory` is then not looked at.
    if (!fs::is_directory(samples, missing) || !fs::is_empty(directory))
        return 0;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(samples)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::size_t copied = 0;
    for (const fs::path& file : files) {
        // copy_file returns false for a file it skipped, so the count holds real copies alone.
        if (fs::copy_file(file, fs::path(directory) / file.filename(),
                          fs::copy_options::skip_existing))
            ++copied;
    }
    return copied;
}

/*
 * Turns a folder's module files into a list of names or load problems, and checks it against the
 * folder again before handing out a path. Both factories set the folder and then pass the listed
 * paths to fill, whose order gives each entry the index that find, path_of and load_others share.
 */
#include "reading/store_catalogue.h"

#include "utils/module_directory.h"

#include <algorithm>
#include <exception>
#include <filesystem>

StoreListChanged::StoreListChanged()
    : std::runtime_error("the store module folder has changed since it was listed") {}

void StoreCatalogue::fill(std::vector<std::string> paths) {
    entries_.clear();
    for (std::string& path : paths) {
        Entry entry;
        entry.path = std::move(path);
        try {
            entry.name = StoreModule(entry.path).get_name();
        } catch (const std::exception& e) {
            // A file that fails still gets an entry: dropping it would shift later indexes away
            // from the folder listing, which path_of compares place by place.
            entry.problem = module_problem(e);
        }
        entries_.push_back(std::move(entry));
    }
}

StoreCatalogue StoreCatalogue::of_folder(const std::string& folder) {
    StoreCatalogue catalogue;
    catalogue.folder_ = folder;
    catalogue.fill(list_folder(folder));
    return catalogue;
}

StoreCatalogue StoreCatalogue::of_user(const std::string& samples) {
    StoreCatalogue catalogue;
    catalogue.user = true;
    std::vector<std::string> paths = search_module_directory(store_modules_literal);
    catalogue.folder_ = module_directory(store_modules_literal);
    if (paths.empty() && !samples.empty()) {
        try {
            catalogue.installed = install_sample_modules(samples, catalogue.folder_);
        } catch (const std::filesystem::filesystem_error& e) {
            // Given its own type because a failed listing is a filesystem_error too.
            throw SampleInstallFailed(e.what());
        }
        if (catalogue.installed > 0)
            paths = list_folder(catalogue.folder_);
    }
    catalogue.fill(std::move(paths));
    return catalogue;
}

std::optional<std::size_t> StoreCatalogue::find(const std::string& path) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path == path)
            return i;
    return std::nullopt;
}

const std::string& StoreCatalogue::path_of(std::size_t index) const {
    const std::vector<std::string> now =
        user ? search_module_directory(store_modules_literal) : list_folder(folder_);
    // Both bounds are tested before either list is indexed. With a, b, c listed and a since
    // removed, index 1 now holds c instead of b, so this throws.
    if (index >= entries_.size() || index >= now.size() || now[index] != entries_[index].path)
        throw StoreListChanged();
    return entries_[index].path;
}

std::vector<StoreModule> StoreCatalogue::load_others(std::optional<std::size_t> except) const {
    std::vector<StoreModule> modules;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Skipped entries leave no gap, so a position in the result is no entry index.
        if (except && i == *except)
            continue;
        try {
            modules.emplace_back(entries_[i].path);
        } catch (const std::exception&) {
            // A file that does not load is no store to suggest.
        }
    }
    return modules;
}

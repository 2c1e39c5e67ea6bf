#pragma once

#include "parser/module.h"
#include "utils/module_problem.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Thrown when the folder no longer lists the file that a catalogue entry
// names at its place: files were added, removed or renamed since.
class StoreListChanged : public std::runtime_error {
public:
    StoreListChanged();
};

// Thrown when the sample modules cannot be copied into the user's empty
// store module directory; the reason is the file system's.
class SampleInstallFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store modules of a folder: every entry, in file-name order, with its
// display name or why it does not load. Entry i stays the file it names; a
// module is read from its file again whenever it is loaded, so that a change
// to the file since the listing counts.
class StoreCatalogue {
public:
    struct Entry {
        std::string path;
        std::wstring name; // empty when the file does not load
        std::optional<ModuleProblem> problem;

        bool loads() const { return !problem; }
    };

    // No folder, no entries.
    StoreCatalogue() = default;

    // Every entry of `folder`, each loaded once for its name. Throws
    // std::filesystem::filesystem_error when the folder cannot be listed.
    static StoreCatalogue of_folder(const std::string& folder);
    // The user's store module directory under HOME, created with its notice
    // on standard output when it is missing. When it is empty and `samples`
    // names a folder of sample modules, they are copied into it first.
    // Throws std::runtime_error when HOME is not set,
    // std::filesystem::filesystem_error when the directory cannot be created
    // or listed, SampleInstallFailed when the samples cannot be copied.
    static StoreCatalogue of_user(const std::string& samples = {});

    const std::string& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // How many sample modules were copied into the folder when it was listed.
    std::size_t installed_samples() const { return installed; }
    // The index of the entry of `path`; no value when there is none.
    std::optional<std::size_t> find(const std::string& path) const;

    // The file of entry `index`, after listing the folder again. Throws
    // StoreListChanged when the folder no longer holds that file at that place
    // (or the index is past the end), and what listing throws.
    const std::string& path_of(std::size_t index) const;
    // Every module that loads now but entry `except`, in entry order.
    std::vector<StoreModule> load_others(std::optional<std::size_t> except = std::nullopt) const;

private:
    void fill(std::vector<std::string> paths);

    std::string folder_;
    // The user's directory is listed again by its own rule, which creates it
    // when it has gone.
    bool user = false;
    std::vector<Entry> entries_;
    std::size_t installed = 0;
};

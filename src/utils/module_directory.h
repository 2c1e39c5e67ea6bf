#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Module files live in one directory per kind under
// $HOME/.local/share/sumtrail/modules. The path is formed as text, exactly
// HOME + "/" + literal, with nothing normalised.
inline const std::string store_modules_literal = ".local/share/sumtrail/modules/stores";
inline const std::string ofd_modules_literal = ".local/share/sumtrail/modules/ofd";

// Throws std::runtime_error when HOME is not set.
std::string module_directory(const std::string& literal);

// Lists the full paths of all entries of the module directory, sorted byte-wise
// by name so that item i of a listing names the same file on every call. A
// missing directory is created first, with a notice on standard output.
// File-system failures propagate as std::filesystem::filesystem_error.
std::vector<std::string> search_module_directory(const std::string& literal);

// The full paths of the entries of the folder `folder` ("FOLDER/NAME"),
// sorted byte-wise by name. Throws std::filesystem::filesystem_error when it
// cannot be listed.
std::vector<std::string> list_folder(const std::string& folder);

// Copies the store module files (*.json) of `samples` into `directory` when
// `directory` holds nothing, never overwriting a file, and returns how many it
// copied. A missing `samples` folder copies nothing. File-system failures
// propagate as std::filesystem::filesystem_error.
std::size_t install_sample_modules(const std::string& samples, const std::string& directory);

/*
 * Creates a uniquely named directory, keeps one file path in it and removes the whole directory in
 * the destructor, where removal errors are ignored.
 */
#include "temp_file.h"

#include "require.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

TempFile::TempFile() {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "sumtrail-fuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    require(mkdtemp(name.data()) != nullptr, "a temporary directory can be made");
    directory = name.data();
    file = directory + "/module.json";
}

TempFile::~TempFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

void TempFile::write(const std::string& bytes) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in good() below.
    out.close();
    require(out.good(), "the temporary file can be written");
}

#pragma once

#include <string>

// A file in a fresh private directory under the temporary directory, rewritten
// for every input; the file and its directory go with the object.
class TempFile {
public:
    TempFile();
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return file; }
    // Replaces the file's content with `bytes`.
    void write(const std::string& bytes) const;

private:
    std::string directory;
    std::string file;
};

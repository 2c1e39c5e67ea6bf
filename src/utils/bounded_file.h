#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Every file sumtrail reads (receipt texts, store and operator modules,
// photos) is read by read_bounded_file: opened once, refused at once when it
// is no regular file, and read only up to a bound, so that no FIFO, device or
// oversized file can hang the program or exhaust its memory.

// What kind of entry a path names.
enum class FileType { regular, directory, fifo, character_device, block_device, socket, other };

// Why a file could not be read.
struct FileProblem {
    enum class Kind {
        cannot_open,      // `error_number`: the system's reason
        not_regular_file, // `type` says what it is
        too_large,        // more than `limit` bytes
        cannot_read,      // `error_number`: the system's reason
    };
    Kind kind = Kind::cannot_open;
    FileType type = FileType::other;
    int error_number = 0;
    std::uint64_t limit = 0;
};

class FileReadError : public std::runtime_error {
public:
    FileReadError(std::string path, FileProblem problem);

    // The path as the caller gave it; "-" for standard input.
    const std::string& path() const { return path_; }
    const FileProblem& problem() const { return problem_; }

private:
    std::string path_;
    FileProblem problem_;
};

// The problem in plain English, after the file's name: "is larger than 16 MB",
// "is a named pipe (FIFO), not a regular file", "cannot be opened: No such
// file or directory".
std::string describe(const FileProblem& problem);

// A size in bytes as the README states the bounds: "16 MB" for whole
// mebibytes, else "1500 bytes".
std::string describe_size(std::uint64_t bytes);

enum class StandardInput { refused, allowed };

// The whole content of the regular file at `path`, of at most `limit` bytes.
// With StandardInput::allowed, "-" reads standard input instead, whatever it
// is (a pipe, a terminal, a device), up to the same bound. A FIFO, device,
// socket or directory is refused before anything is read, and a file that
// declares more than `limit` bytes before it is read. Throws FileReadError.
std::string read_bounded_file(const std::string& path, std::uint64_t limit,
                              StandardInput standard_input = StandardInput::refused);

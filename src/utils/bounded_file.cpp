/*
 * Reads a whole file or standard input into a string under a byte limit and turns each failure
 * into a FileReadError. read_bounded_file opens the path, asks the open descriptor for its type
 * and size, refuses what it can at that point, then leaves the rest to a loop that counts the
 * bytes as they come. Asking the descriptor and not the path means that the entry checked is the
 * entry read, even if the path is replaced in between. The helpers that throw fill in just the
 * FileProblem field that describe needs for that kind.
 */
#include "utils/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t mebibyte = 1024 * 1024;

std::string named(const std::string& path) {
    return path == "-" ? std::string("standard input") : "\"" + path + "\"";
}

FileType type_of(mode_t mode) {
    if (S_ISREG(mode))
        return FileType::regular;
    if (S_ISDIR(mode))
        return FileType::directory;
    if (S_ISFIFO(mode))
        return FileType::fifo;
    if (S_ISCHR(mode))
        return FileType::character_device;
    if (S_ISBLK(mode))
        return FileType::block_device;
    if (S_ISSOCK(mode))
        return FileType::socket;
    return FileType::other;
}

std::string type_name(FileType type) {
    switch (type) {
    case FileType::regular:
        return "a regular file";
    case FileType::directory:
        return "a directory";
    case FileType::fifo:
        return "a named pipe (FIFO)";
    case FileType::character_device:
    case FileType::block_device:
        return "a device";
    case FileType::socket:
        return "a socket";
    case FileType::other:
        break;
    }
    return "a special file";
}

[[noreturn]] void fail(const std::string& path, FileProblem problem) {
    throw FileReadError(path, problem);
}

// Takes the reason from errno, so nothing that may change errno can come between the failed system
// call and this one.
[[noreturn]] void fail_call(const std::string& path, FileProblem::Kind kind) {
    FileProblem problem;
    problem.kind = kind;
    problem.error_number = errno;
    fail(path, problem);
}

[[noreturn]] void too_large(const std::string& path, std::uint64_t limit) {
    FileProblem problem;
    problem.kind = FileProblem::Kind::too_large;
    problem.limit = limit;
    fail(path, problem);
}

// Closes the file on every way out, exceptions included, but leaves standard input open, which the
// rest of the process shares. Copying is ruled out because two owners would close the same number
// twice.
class Descriptor {
public:
    explicit Descriptor(int fd, bool owned)
        : fd(fd)
        , owned(owned) {}
    ~Descriptor() {
        if (owned)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd; }

private:
    int fd;
    bool owned;
};

// Waits until `fd`, which a caller left non-blocking, has something to read.
void wait_for_input(int fd) {
    pollfd ready{fd, POLLIN, 0};
    // A signal restarts the wait. Any other outcome returns, and the next read tells whether it
    // was data, the end or an error.
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

// Reads `fd` to its end, failing once more than `limit` bytes came.
std::string read_up_to(int fd, std::uint64_t limit, std::uint64_t expected,
                       const std::string& path) {
    std::string bytes;
    // `expected` is just a hint to save regrowth: a file of 1500 bytes reserves 1500, standard
    // input passes 0 and grows as it goes.
    bytes.reserve(static_cast<std::size_t>(std::min(expected, limit)));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Without the wait, the loop would spin on read until input arrives.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wait_for_input(fd);
                continue;
            }
            fail_call(path, FileProblem::Kind::cannot_read);
        }
        // Tested before appending, so `bytes` never holds more than `limit`. With a limit of 10
        // and 8 bytes held, 2 more pass and 3 more throw.
        if (bytes.size() + static_cast<std::uint64_t>(count) > limit)
            too_large(path, limit);
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace

// The base class is initialised before the members, so the message is built while `path` still
// holds its text.
FileReadError::FileReadError(std::string path, FileProblem problem)
    : std::runtime_error(named(path) + " " + describe(problem))
    , path_(std::move(path))
    , problem_(problem) {}

std::string describe_size(std::uint64_t bytes) {
    // The first test keeps 0, also a multiple of a mebibyte, from reading "0 MB". 1048576 gives "1
    // MB", 1572864 gives "1572864 bytes".
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string describe(const FileProblem& problem) {
    switch (problem.kind) {
    case FileProblem::Kind::cannot_open:
        return "cannot be opened: " + std::string(std::strerror(problem.error_number));
    case FileProblem::Kind::not_regular_file:
        return "is " + type_name(problem.type) + ", not a regular file";
    case FileProblem::Kind::too_large:
        return "is larger than " + describe_size(problem.limit);
    case FileProblem::Kind::cannot_read:
        break;
    }
    return "cannot be read: " + std::string(std::strerror(problem.error_number));
}

std::string read_bounded_file(const std::string& path, std::uint64_t limit,
                              StandardInput standard_input) {
    const bool from_standard_input = standard_input == StandardInput::allowed && path == "-";
    // Non-blocking, so that opening a FIFO without a writer returns at once
    // and can be refused; the flag means nothing to a regular file.
    const int fd = from_standard_input
                       ? STDIN_FILENO
                       : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Saved because the stat below may overwrite errno, and put back before fail_call reads
        // it.
        const int error_number = errno;
        // A socket cannot be opened at all; it is refused for what it is.
        struct stat status;
        // ENXIO can also come from a device file without a device behind it, so stat has to
        // confirm the socket.
        if (error_number == ENXIO && ::stat(path.c_str(), &status) == 0 &&
            type_of(status.st_mode) == FileType::socket) {
            FileProblem problem;
            problem.kind = FileProblem::Kind::not_regular_file;
            problem.type = FileType::socket;
            fail(path, problem);
        }
        errno = error_number;
        fail_call(path, FileProblem::Kind::cannot_open);
    }
    // Taken over before the checks below, each of which may throw with the file open.
    const Descriptor descriptor(fd, !from_standard_input);

    struct stat status;
    if (::fstat(fd, &status) != 0)
        fail_call(path, FileProblem::Kind::cannot_read);
    const FileType type = type_of(status.st_mode);
    if (from_standard_input) {
        // A pipe or a terminal has no size to tell before; it is read up to
        // the bound.
        if (type == FileType::regular && static_cast<std::uint64_t>(status.st_size) > limit)
            too_large(path, limit);
        return read_up_to(fd, limit, 0, path);
    }
    if (type != FileType::regular) {
        FileProblem problem;
        problem.kind = FileProblem::Kind::not_regular_file;
        problem.type = type;
        fail(path, problem);
    }
    // Spares reading a file that is bound to fail; one of exactly `limit` bytes passes.
    if (static_cast<std::uint64_t>(status.st_size) > limit)
        too_large(path, limit);
    // Files of the kernel's own file systems say 0 bytes and hold more, and a
    // file may grow while it is read: the bound holds on what is read.
    return read_up_to(fd, limit, static_cast<std::uint64_t>(status.st_size), path);
}

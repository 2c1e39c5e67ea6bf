#include "output/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

ReplaceFileError::ReplaceFileError(Kind kind, std::string path, int error_number,
                                   std::string reason, const std::string& message)
    : std::runtime_error(message)
    , error_kind(kind)
    , file_path(std::move(path))
    , number(error_number)
    , reason_text(std::move(reason)) {}

ReplaceFileError ReplaceFileError::not_regular_file(const std::string& path) {
    return ReplaceFileError(Kind::not_regular_file, path, 0, std::string(),
                            path + " is not a regular file; choose a file to export to.");
}

ReplaceFileError ReplaceFileError::system_call(const std::string& path, int error_number) {
    std::string reason = std::strerror(error_number);
    const std::string message = "Cannot write " + path + ": " + reason;
    return ReplaceFileError(Kind::system_call, path, error_number, std::move(reason), message);
}

namespace {

// Called right after the failing call, before anything can change errno.
[[noreturn]] void fail(const std::string& path) {
    throw ReplaceFileError::system_call(path, errno);
}

// File systems whose files are the kernel's state and controls: writing one
// is never an export, whatever its type says.
bool is_kernel_file_system(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// "a/b/c.csv" -> "a/b", "c.csv" -> ".", "/c.csv" -> "/".
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

void refuse_kernel_files(const std::string& place, const std::string& path) {
    struct statfs fs;
    if (statfs(place.c_str(), &fs) != 0)
        fail(path);
    if (is_kernel_file_system(fs))
        throw ReplaceFileError::not_regular_file(path);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd; }
    // Closes now, so that the caller hears of a failure (a network file
    // system may report a failed write only here).
    int close() { return ::close(std::exchange(fd, -1)); }

private:
    int fd;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryName {
public:
    explicit TemporaryName(std::string path)
        : path(std::move(path)) {}
    ~TemporaryName() {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const std::string& get() const { return path; }
    void keep() { path.clear(); }

private:
    std::string path;
};

// Creates a fresh file beside `target`, named after it so that a leftover
// (after a crash) says what it was. Answers its descriptor and name.
std::pair<int, std::string> create_beside(const std::string& target, mode_t mode,
                                          const std::string& path) {
    // A long name would push the temporary one past the file system's limit.
    const std::string prefix =
        directory_of(target) + "/." + name_of(target).substr(0, NAME_MAX - 16) + ".";
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 8; ++i)
            candidate += letters[random() % (sizeof letters - 1)];
        // The umask and the directory's default ACL shape a new file's
        // permissions, as they would for a file written in place.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return {fd, candidate};
        if (errno != EEXIST)
            fail(path);
    }
    fail(path);
}

// Gives the new file the old one's owner and permission bits.
void copy_attributes(int fd, const struct stat& old, const std::string& path) {
    struct stat now;
    if (::fstat(fd, &now) != 0)
        fail(path);
    // Ownership is set first because it can clear the set-ID bits.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // A process that may neither give the file away nor keep its group
        // owns the new version, as with every program that saves by renaming.
    }
    const mode_t wanted = old.st_mode & 07777;
    if (::fchmod(fd, wanted) != 0) {
        const int error_number = errno;
        // Some file systems (FAT) refuse every change and give all files
        // the same bits; then there is nothing to keep.
        if (::fstat(fd, &now) != 0 || (now.st_mode & 07777) != wanted) {
            errno = error_number;
            fail(path);
        }
    }
}

void write_all(int fd, const std::string& content, const std::string& path) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(path);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

void replace_file(const std::string& path, const std::string& content) {
    if (path.empty()) {
        errno = ENOENT;
        fail(path);
    }
    // A name that ends in a slash can only be a directory.
    if (path.back() == '/')
        throw ReplaceFileError::not_regular_file(path);

    struct stat found;
    bool exists = true;
    if (::lstat(path.c_str(), &found) != 0) {
        if (errno != ENOENT)
            fail(path);
        exists = false;
    }
    // The name itself may lie on a kernel file system even when a link takes
    // it elsewhere (/proc/self/fd/1).
    refuse_kernel_files(directory_of(path), path);

    std::string target = path;
    if (exists && S_ISLNK(found.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
        if (!resolved)
            fail(path);
        target = resolved.get();
        if (::stat(target.c_str(), &found) != 0)
            fail(path);
        refuse_kernel_files(directory_of(target), path);
    }
    if (exists && !S_ISREG(found.st_mode))
        throw ReplaceFileError::not_regular_file(path);
    // Renaming needs only the directory's permission; a file the user made
    // read-only must stay as it is.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        fail(path);

    // An existing file's bits are copied once the new file is ours; until
    // then nobody else may read it.
    auto [fd_number, temporary_name] = create_beside(target, exists ? 0600 : 0666, path);
    FileDescriptor fd(fd_number);
    TemporaryName temporary(std::move(temporary_name));
    if (exists)
        copy_attributes(fd.get(), found, path);
    write_all(fd.get(), content, path);
    if (::fsync(fd.get()) != 0)
        fail(path);
    if (fd.close() != 0)
        fail(path);
    if (::rename(temporary.get().c_str(), target.c_str()) != 0)
        fail(path);
    temporary.keep();

    // Makes the rename itself durable. The new contents are in place under
    // the name by now, so a directory that cannot be synced (some file
    // systems refuse) is no failure of the export.
    const int directory = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

#include "output/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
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
    TemporaryName() = default;
    ~TemporaryName() {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const std::string& get() const { return path; }
    void set(std::string name) { path = std::move(name); }
    void keep() { path.clear(); }

private:
    std::string path;
};

const char temporary_letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t temporary_suffix = 8;

// The temporary files beside `target` are named after it, so that a
// leftover says what it was: "/dir/.name.csv." and eight letters or digits.
std::string temporary_prefix(const std::string& target) {
    // A long name would push the temporary one past the file system's limit.
    return "." + name_of(target).substr(0, NAME_MAX - 16) + ".";
}

std::string random_suffix() {
    static thread_local std::minstd_rand random(std::random_device{}());
    std::string suffix;
    for (std::size_t i = 0; i < temporary_suffix; ++i)
        suffix += temporary_letters[random() % (sizeof temporary_letters - 1)];
    return suffix;
}

// An export holds an exclusive lock on its temporary file from its creation
// until it is renamed into place; the lock goes with the process, so a
// temporary file whose lock can be had was left by an export that was
// killed. A file system that has no locks gives none to either side.
bool lock(int fd, bool wait) {
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Removes what earlier exports to `target` left behind when they were
// killed halfway, and only that.
void remove_left_overs(const std::string& target) {
    const std::string directory = directory_of(target);
    const std::string prefix = temporary_prefix(target);
    struct Close {
        void operator()(DIR* listing) const { ::closedir(listing); }
    };
    const std::unique_ptr<DIR, Close> listing(::opendir(directory.c_str()));
    if (!listing)
        return;
    const int folder = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + temporary_suffix ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of(temporary_letters, prefix.size()) != std::string::npos)
            continue;
        const FileDescriptor left(
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened, named;
        if (left.get() < 0 || ::fstat(left.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            !lock(left.get(), false))
            continue;
        // Still the file that was locked, not one put in its place since.
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folder, name.c_str(), 0);
    }
}

// Creates a fresh file beside `target`, locked. Where the file system allows,
// it has no name until it is complete (link_beside), so that nothing is left
// when the process is killed; elsewhere it has its temporary name at once.
// Answers its descriptor, and sets `temporary` to its name when it has one.
int create_beside(const std::string& target, mode_t mode, const std::string& path,
                  TemporaryName& temporary) {
    // The umask and the directory's default ACL shape a new file's
    // permissions, as they would for a file written in place.
    const int unnamed =
        ::open(directory_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (unnamed >= 0) {
        lock(unnamed, true);
        return unnamed;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        fail(path);
    const std::string prefix = directory_of(target) + "/" + temporary_prefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + random_suffix();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                fail(path);
            continue;
        }
        // A cleaner of another export may have taken it for a leftover
        // between its creation and the lock.
        struct stat status;
        if (!lock(fd, true) || (::fstat(fd, &status) == 0 && status.st_nlink > 0)) {
            temporary.set(std::move(candidate));
            return fd;
        }
        ::close(fd);
    }
    fail(path);
}

// Gives the complete unnamed file `fd` its temporary name beside `target`.
void link_beside(int fd, const std::string& target, const std::string& path,
                 TemporaryName& temporary) {
    const std::string prefix = directory_of(target) + "/" + temporary_prefix(target);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + random_suffix();
        // Without /proc, only a process that may read any file links by the
        // descriptor itself.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             ::linkat(fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0)) {
            temporary.set(std::move(candidate));
            return;
        }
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

    remove_left_overs(target);
    // An existing file's bits are copied once the new file is ours; until
    // then nobody else may read it.
    TemporaryName temporary;
    FileDescriptor fd(create_beside(target, exists ? 0600 : 0666, path, temporary));
    if (exists)
        copy_attributes(fd.get(), found, path);
    write_all(fd.get(), content, path);
    if (::fsync(fd.get()) != 0)
        fail(path);
    if (temporary.get().empty())
        link_beside(fd.get(), target, path, temporary);
    // Renamed while it is still locked, so that no cleaner takes it for a
    // leftover; the sync above has reported any failed write.
    if (::rename(temporary.get().c_str(), target.c_str()) != 0)
        fail(path);
    temporary.keep();
    // A network file system may report a failed write only here.
    if (fd.close() != 0)
        fail(path);

    // Makes the rename itself durable. The new contents are in place under
    // the name by now, so a directory that cannot be synced (some file
    // systems refuse) is no failure of the export.
    const int directory = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

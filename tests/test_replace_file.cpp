#include "output/replace_file.h"
#include "support/export_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string csv = "Name,Price\nBread,89.500000\n";
const std::string old_content = "Name,Price\nOld,1.000000\n";

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat lstat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

mode_t mode_of(const std::string& path) {
    return lstat_of(path).st_mode & 07777;
}

// The failure that replace_file throws, or nothing when it succeeds.
std::optional<ReplaceFileError> failure_of(const std::string& path, const std::string& content) {
    try {
        replace_file(path, content);
    } catch (const ReplaceFileError& e) {
        return e;
    }
    return std::nullopt;
}

// Runs `body` in a child process and answers what it returned; for what must
// not touch this process (resource limits, privileges, mounts). A body that
// cannot do its work answers a text starting with "skip: ".
std::string in_child(const std::function<std::string()>& body) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return "skip: no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        std::string answer;
        try {
            answer = body();
        } catch (const std::exception& e) {
            answer = std::string("unexpected exception: ") + e.what();
        }
        const ssize_t written = ::write(pipe_ends[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string answer;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    return answer;
}

std::string message_of(const std::string& path, const std::string& content) {
    const std::optional<ReplaceFileError> e = failure_of(path, content);
    return e ? e->what() : "written";
}

class ReplaceFile : public testing::Test {
protected:
    // The system's reasons as the C locale words them.
    ScopedLocale messages{LC_MESSAGES, "C"};
    TempHome home;
    const std::string dir = home.path() + "/out";

    void SetUp() override { fs::create_directory(dir); }
};

// --- What is written ----------------------------------------------------------

TEST_F(ReplaceFile, CreatesAMissingFileAsTheUmaskSays) {
    for (mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(mask);
        const mode_t old_mask = ::umask(mask);
        const std::string path = dir + "/new.csv";
        replace_file(path, csv);
        ::umask(old_mask);
        EXPECT_EQ(read_file(path), csv);
        EXPECT_EQ(mode_of(path), 0666 & ~mask);
        EXPECT_EQ(files_in(dir), std::vector<std::string>{"new.csv"});
        fs::remove(path);
    }
}

TEST_F(ReplaceFile, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
    for (mode_t mode : {0600, 0640, 0664, 0755, 0604}) {
        SCOPED_TRACE(mode);
        const std::string path = dir + "/goods.csv";
        write_file(path, std::string(5000, 'x'));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const ino_t old_inode = lstat_of(path).st_ino;

        replace_file(path, csv);
        EXPECT_EQ(read_file(path), csv);
        EXPECT_EQ(mode_of(path), mode);
        // A new file took the old one's name; it was not rewritten in place.
        EXPECT_NE(lstat_of(path).st_ino, old_inode);
        EXPECT_EQ(files_in(dir), std::vector<std::string>{"goods.csv"}) << "no temporary left";
        fs::remove(path);
    }
}

TEST_F(ReplaceFile, EmptyContentGivesAnEmptyFile) {
    const std::string path = dir + "/goods.csv";
    write_file(path, csv);
    replace_file(path, "");
    EXPECT_EQ(read_file(path), "");
}

TEST_F(ReplaceFile, KeepsTheOwnerWhereItMayGiveTheFileAway) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const std::string path = dir + "/theirs.csv";
    write_file(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    replace_file(path, csv);
    const struct stat st = lstat_of(path);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(path), csv);
}

TEST_F(ReplaceFile, WritesThroughSymbolicLinksAndKeepsThem) {
    struct Case {
        const char* label;
        // Links created in order, each name -> text; the first is the path.
        std::vector<std::pair<std::string, std::string>> links;
    };
    fs::create_directory(dir + "/elsewhere");
    const std::string target = dir + "/elsewhere/goods.csv";
    const Case cases[] = {
        {"absolute link", {{"link.csv", target}}},
        {"relative link", {{"link.csv", "elsewhere/goods.csv"}}},
        {"chain of two links", {{"link.csv", "middle.csv"}, {"middle.csv", target}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(target, std::string(300, 'x'));
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        for (const auto& [name, text] : c.links)
            fs::create_symlink(text, dir + "/" + name);
        const std::string path = dir + "/" + c.links.front().first;

        replace_file(path, csv);
        EXPECT_EQ(read_file(target), csv);
        EXPECT_EQ(mode_of(target), 0640u);
        for (const auto& [name, text] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir + "/" + name)) << name;
            EXPECT_EQ(fs::read_symlink(dir + "/" + name).string(), text);
        }
        EXPECT_EQ(files_in(dir + "/elsewhere"), std::vector<std::string>{"goods.csv"});
        for (const auto& link : c.links)
            fs::remove(dir + "/" + link.first);
    }
}

// --- What is refused ----------------------------------------------------------

// Makes something in `dir` and answers its path, or nothing where this
// machine cannot make it.
using Maker = std::function<std::optional<std::string>(const std::string& dir)>;

struct Refusal {
    const char* label;
    Maker make;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.label;
}

std::optional<std::string> existing(const std::string& path) {
    return fs::exists(path) ? std::optional<std::string>(path) : std::nullopt;
}

std::optional<std::string> make_fifo(const std::string& dir) {
    const std::string path = dir + "/fifo.csv";
    return ::mkfifo(path.c_str(), 0644) == 0 ? std::optional<std::string>(path) : std::nullopt;
}

// A device node of its own, so that a writer that replaced devices would not
// harm the machine's /dev/null. Only root may make one; anyone else cannot
// replace /dev/null either, so that one serves.
std::optional<std::string> make_device(const std::string& dir) {
    const std::string path = dir + "/null.csv";
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return path;
    return ::geteuid() != 0 ? existing("/dev/null") : std::nullopt;
}

std::optional<std::string> make_socket(const std::string& dir) {
    const std::string path = dir + "/socket.csv";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound ? std::optional<std::string>(path) : std::nullopt;
}

std::optional<std::string> link_to(const std::string& dir, const std::optional<std::string>& to) {
    if (!to)
        return std::nullopt;
    const std::string path = dir + "/link.csv";
    fs::create_symlink(*to, path);
    return path;
}

class Refused : public ReplaceFile, public testing::WithParamInterface<Refusal> {};

TEST_P(Refused, BeforeAnythingIsWritten) {
    const std::optional<std::string> path = GetParam().make(dir);
    if (!path)
        GTEST_SKIP() << "this machine cannot make " << GetParam().label;
    const std::vector<std::string> before = files_in(dir);
    struct stat old {};
    const bool had = ::lstat(path->c_str(), &old) == 0;

    const std::optional<ReplaceFileError> e = failure_of(*path, csv);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind(), ReplaceFileError::Kind::not_regular_file);
    EXPECT_EQ(std::string(e->what()),
              *path + " is not a regular file; choose a file to export to.");
    EXPECT_EQ(e->path(), *path);
    EXPECT_EQ(files_in(dir), before) << "nothing created beside it";
    if (had) {
        const struct stat now = lstat_of(*path);
        EXPECT_EQ(now.st_mode, old.st_mode) << "still what it was";
        EXPECT_EQ(now.st_ino, old.st_ino);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        Refusal{"directory",
                [](const std::string& dir) {
                    fs::create_directory(dir + "/folder.csv");
                    return std::optional<std::string>(dir + "/folder.csv");
                }},
        Refusal{"name_ending_in_a_slash",
                [](const std::string& dir) { return std::optional<std::string>(dir + "/new/"); }},
        Refusal{"fifo", make_fifo}, Refusal{"device", make_device}, Refusal{"socket", make_socket},
        Refusal{"proc_file", [](const std::string&) { return existing("/proc/version"); }},
        Refusal{"proc_link_to_a_directory",
                [](const std::string&) { return existing("/proc/self"); }},
        Refusal{"sys_file",
                [](const std::string&) { return existing("/sys/kernel/uevent_seqnum"); }},
        Refusal{"link_to_a_device",
                [](const std::string& dir) { return link_to(dir, make_device(dir)); }},
        Refusal{"link_to_a_fifo",
                [](const std::string& dir) { return link_to(dir, make_fifo(dir)); }},
        Refusal{"link_to_a_directory",
                [](const std::string& dir) { return link_to(dir, std::string("/tmp")); }},
        Refusal{"link_to_a_proc_file",
                [](const std::string& dir) { return link_to(dir, existing("/proc/version")); }},
        // The name lies in /proc, though its target (a pipe) is nowhere.
        Refusal{"proc_link_to_a_pipe",
                [](const std::string&) -> std::optional<std::string> {
                    static int ends[2] = {-1, -1};
                    if (ends[0] < 0 && ::pipe(ends) != 0)
                        return std::nullopt;
                    return existing("/proc/self/fd/" + std::to_string(ends[1]));
                }}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.label); });

TEST_F(ReplaceFile, NewFileInProcIsRefused) {
    const std::optional<ReplaceFileError> e = failure_of("/proc/sumtrail-export.csv", csv);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind(), ReplaceFileError::Kind::not_regular_file);
    EXPECT_FALSE(fs::exists("/proc/sumtrail-export.csv"));
}

// --- Failures name the failing call's reason ----------------------------------

TEST_F(ReplaceFile, FailuresNameTheSystemsReason) {
    write_file(dir + "/plain.csv", "old");
    fs::create_symlink(dir + "/nowhere/goods.csv", dir + "/dangling.csv");
    fs::create_symlink("loop-b.csv", dir + "/loop-a.csv");
    fs::create_symlink("loop-a.csv", dir + "/loop-b.csv");
    struct Case {
        const char* label;
        std::string path;
        int error_number;
        std::string reason;
    };
    const Case cases[] = {
        {"no such directory", dir + "/missing/goods.csv", ENOENT, "No such file or directory"},
        {"empty path", "", ENOENT, "No such file or directory"},
        {"a file where a directory should be", dir + "/plain.csv/goods.csv", ENOTDIR,
         "Not a directory"},
        {"link to nowhere", dir + "/dangling.csv", ENOENT, "No such file or directory"},
        {"loop of links", dir + "/loop-a.csv", ELOOP, "Too many levels of symbolic links"},
        {"name too long", dir + "/" + std::string(300, 'n') + ".csv", ENAMETOOLONG,
         "File name too long"},
    };
    const std::vector<std::string> before = files_in(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<ReplaceFileError> e = failure_of(c.path, csv);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind(), ReplaceFileError::Kind::system_call);
        EXPECT_EQ(e->error_number(), c.error_number);
        EXPECT_EQ(e->reason(), c.reason);
        EXPECT_EQ(std::string(e->what()), "Cannot write " + c.path + ": " + c.reason);
        EXPECT_EQ(files_in(dir), before);
    }
    EXPECT_EQ(read_file(dir + "/plain.csv"), "old");
}

// A file-size limit makes write() fail part-way, as a full disk does: first a
// short write, then EFBIG. Only the child process gets the limit.
TEST_F(ReplaceFile, WriteCutShortByAFileSizeLimitLeavesTheOldFile) {
    fs::create_directory(dir + "/elsewhere");
    write_file(dir + "/elsewhere/goods.csv", old_content);
    fs::create_symlink("elsewhere/goods.csv", dir + "/link.csv");
    write_file(dir + "/goods.csv", old_content);
    const std::string large(64 * 1024, 'x');
    for (const std::string name : {"goods.csv", "new.csv", "link.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        const std::string message = in_child([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("skip: no file-size limit");
            return message_of(path, large);
        });
        EXPECT_EQ(message, "Cannot write " + path + ": File too large");
        EXPECT_EQ(files_in(dir), (std::vector<std::string>{"elsewhere", "goods.csv", "link.csv"}));
        EXPECT_EQ(files_in(dir + "/elsewhere"), std::vector<std::string>{"goods.csv"});
        EXPECT_EQ(read_file(dir + "/goods.csv"), old_content);
        EXPECT_EQ(read_file(dir + "/elsewhere/goods.csv"), old_content);
        EXPECT_TRUE(fs::is_symlink(dir + "/link.csv"));
    }
}

// Runs `body` in a child process that has a small tmpfs of its own mounted
// on `dir`, in a mount namespace of its own (and a user namespace where only
// that allows one).
std::string on_own_tmpfs(const std::string& dir, const std::function<std::string()>& body) {
    return in_child([&] {
        if (::unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("skip: no mount namespace");
            write_file("/proc/self/setgroups", "deny");
            write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0)
            return std::string("skip: cannot mount a tmpfs");
        return body();
    });
}

// What became of the file: "unchanged" or "changed", then the folder's names.
std::string outcome(const std::string& dir, const std::string& path) {
    std::string answer = read_file(path) == old_content ? "unchanged" : "changed";
    for (const std::string& name : files_in(dir))
        answer += "|" + name;
    return answer;
}

TEST_F(ReplaceFile, FullDiskLeavesTheOldFile) {
    const std::string path = dir + "/goods.csv";
    const std::string answer = on_own_tmpfs(dir, [&] {
        write_file(path, old_content);
        return message_of(path, std::string(256 * 1024, 'x')) + "|" + outcome(dir, path);
    });
    if (answer.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << answer.substr(6);
    EXPECT_EQ(answer, "Cannot write " + path + ": No space left on device|unchanged|goods.csv");
}

TEST_F(ReplaceFile, ReadOnlyFileSystemIsNamed) {
    const std::string path = dir + "/goods.csv";
    const std::string answer = on_own_tmpfs(dir, [&] {
        write_file(path, old_content);
        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string("skip: cannot make the tmpfs read-only");
        return message_of(path, csv) + "|" + message_of(dir + "/new.csv", csv) + "|" +
               outcome(dir, path);
    });
    if (answer.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << answer.substr(6);
    EXPECT_EQ(answer, "Cannot write " + path + ": Read-only file system|Cannot write " + dir +
                          "/new.csv: Read-only file system|unchanged|goods.csv");
}

// Permission tests need a process that the file system refuses; root is
// refused nothing, so a child of root's drops to the user "nobody".
std::string as_unprivileged(const std::function<std::string()>& body) {
    return in_child([&] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return std::string("skip: cannot drop root's privileges");
        return body();
    });
}

TEST_F(ReplaceFile, PermissionDeniedLeavesEverythingAsItWas) {
    // "nobody" must reach the folders of the test.
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    const std::string locked = dir + "/locked";
    const std::string open = dir + "/open";
    fs::create_directory(locked);
    fs::create_directory(open);
    write_file(locked + "/goods.csv", "old");
    write_file(open + "/read-only.csv", "old");
    ASSERT_EQ(::chmod((locked + "/goods.csv").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((open + "/read-only.csv").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    struct Case {
        const char* label;
        std::string path;
    };
    const Case cases[] = {
        {"new file in a read-only folder", locked + "/new.csv"},
        {"writable file in a read-only folder", locked + "/goods.csv"},
        // The rename would be allowed; the file's own bits forbid writing.
        {"read-only file in a writable folder", open + "/read-only.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string message = as_unprivileged([&] { return message_of(c.path, csv); });
        if (message.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << message.substr(6);
        EXPECT_EQ(message, "Cannot write " + c.path + ": Permission denied");
    }
    EXPECT_EQ(files_in(locked), std::vector<std::string>{"goods.csv"});
    EXPECT_EQ(files_in(open), std::vector<std::string>{"read-only.csv"});
    EXPECT_EQ(read_file(locked + "/goods.csv"), "old");
    EXPECT_EQ(read_file(open + "/read-only.csv"), "old");
    EXPECT_EQ(mode_of(open + "/read-only.csv"), 0444u);
    // Lets a test run by a user other than root remove its folder again.
    ::chmod(locked.c_str(), 0755);
}

} // namespace

namespace {

// --- What a killed export leaves ----------------------------------------------

// Whether process `pid` holds a file open in `dir` other than `path`: the
// unnamed new file (shown as "dir/#inode (deleted)") or a named temporary one.
bool writing_beside(pid_t pid, const std::string& dir, const std::string& path) {
    std::error_code error;
    for (const fs::directory_entry& fd :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        const std::string target = fs::read_symlink(fd.path(), unreadable).string();
        if (target.rfind(dir + "/", 0) == 0 && target != path)
            return true;
    }
    return false;
}

// An export killed while it writes leaves nothing beside the file, and the
// next export to it writes it whole.
TEST_F(ReplaceFile, AKilledExportLeavesNothingBehind) {
    const std::string path = dir + "/export.csv";
    replace_file(path, old_content);
    for (int kill = 0; kill < 3; ++kill) {
        SCOPED_TRACE(kill);
        const pid_t pid = ::fork();
        if (pid == 0) {
            replace_file(path, std::string(200 * 1024 * 1024, 'x'));
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        while (!writing_beside(pid, dir, path))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed";
        EXPECT_EQ(read_file(path), old_content);
        replace_file(path, csv);
        EXPECT_EQ(files_in(dir), std::vector<std::string>{"export.csv"});
        EXPECT_EQ(read_file(path), csv);
        replace_file(path, old_content);
    }
}

// Where a file system gives new files their names at once, an export starts
// by removing what killed exports to the same file left: temporary files
// whose export holds no lock on them any more. An export under way, files
// of other names and links are left alone.
struct LeftOver {
    const char* label;
    std::string name;
    bool locked;
    bool link;
    bool removed;
};

void PrintTo(const LeftOver& c, std::ostream* out) {
    *out << c.label;
}

class LeftOvers : public ReplaceFile, public testing::WithParamInterface<LeftOver> {};

TEST_P(LeftOvers, AreRemovedWhenNoExportHoldsThem) {
    const std::string path = dir + "/export.csv";
    const std::string left = dir + "/" + GetParam().name;
    if (GetParam().link)
        fs::create_symlink(path, left);
    else
        write_file(left, "half an export");
    const int held = ::open(left.c_str(), O_RDONLY | O_NOFOLLOW);
    if (GetParam().locked) {
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
    replace_file(path, csv);
    if (held >= 0)
        ::close(held);
    EXPECT_EQ(fs::exists(fs::symlink_status(left)), !GetParam().removed);
    EXPECT_EQ(read_file(path), csv);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LeftOvers,
    testing::Values(LeftOver{"KilledExport", ".export.csv.k3x9a0qz", false, false, true},
                    LeftOver{"ExportUnderWay", ".export.csv.k3x9a0qz", true, false, false},
                    LeftOver{"OtherFilesTemporary", ".other.csv.k3x9a0qz", false, false, false},
                    LeftOver{"NotEightLettersAndDigits", ".export.csv.K3X9-0qz", false, false,
                             false},
                    LeftOver{"LinkOfTheSameName", ".export.csv.k3x9a0qz", false, true, false}),
    [](const testing::TestParamInfo<LeftOver>& info) { return std::string(info.param.label); });

} // namespace

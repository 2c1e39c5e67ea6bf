// Every file sumtrail reads goes through read_bounded_file: special files are
// refused at once, without waiting for a writer, and nothing is read past the
// bound, whatever the file says its size is.

#include "utils/bounded_file.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t limit = 1024 * 1024;

std::optional<FileProblem> problem_of(const std::string& path, std::uint64_t bound = limit,
                                      StandardInput input = StandardInput::refused) {
    try {
        read_bounded_file(path, bound, input);
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.path(), path);
        return e.problem();
    }
    return std::nullopt;
}

// Runs `read` on a thread of its own; a read that would hang is ended by
// `unblock` after `patience`, and the test fails.
std::optional<FileProblem> within(std::chrono::milliseconds patience,
                                  const std::function<std::optional<FileProblem>()>& read,
                                  const std::function<void()>& unblock) {
    std::packaged_task<std::optional<FileProblem>()> task(read);
    std::future<std::optional<FileProblem>> result = task.get_future();
    std::thread reader(std::move(task));
    if (result.wait_for(patience) != std::future_status::ready) {
        ADD_FAILURE() << "the read did not end within " << patience.count() << " ms";
        unblock();
    }
    reader.join();
    return result.get();
}

// A writer whose reader has gone gets an error, not the signal that would end
// the suite.
class IgnoreBrokenPipes {
public:
    IgnoreBrokenPipes()
        : old(std::signal(SIGPIPE, SIG_IGN)) {}
    ~IgnoreBrokenPipes() { std::signal(SIGPIPE, old); }
    IgnoreBrokenPipes(const IgnoreBrokenPipes&) = delete;
    IgnoreBrokenPipes& operator=(const IgnoreBrokenPipes&) = delete;

private:
    void (*old)(int);
};

class BoundedFile : public testing::Test {
protected:
    std::string path(const std::string& name) const { return home.path() + "/" + name; }

    TempHome home;
};

TEST_F(BoundedFile, ReadsARegularFileUpToTheBoundWhole) {
    const std::string bytes = std::string(limit - 1, 'a') + '\0';
    write_file(path("exact"), bytes);
    EXPECT_EQ(read_bounded_file(path("exact"), limit), bytes);
    write_file(path("empty"), "");
    EXPECT_EQ(read_bounded_file(path("empty"), limit), "");
}

TEST_F(BoundedFile, AFileOneByteAboveTheBoundIsRefused) {
    write_file(path("above"), std::string(limit + 1, 'a'));
    const std::optional<FileProblem> problem = problem_of(path("above"));
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::too_large);
    EXPECT_EQ(problem->limit, limit);
}

// A sparse file of a terabyte is refused by its size, before one byte of it
// is read.
TEST_F(BoundedFile, AHugeFileIsRefusedBeforeItIsRead) {
    {
        const int fd = ::open(path("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
        ::close(fd);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::optional<FileProblem> problem = problem_of(path("sparse"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::too_large);
}

// The kernel's files say they are empty and hold more: the bound holds on
// what is read.
TEST_F(BoundedFile, AFileThatSaysItIsEmptyIsStillBounded) {
    EXPECT_NE(read_bounded_file("/proc/self/status", limit).find("Name:"), std::string::npos);
    const std::optional<FileProblem> problem = problem_of("/proc/self/status", 16);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::too_large);
}

struct SpecialCase {
    const char* name;
    // Makes the special file and answers its path.
    std::function<std::string(const std::string& folder)> make;
    FileType type;
};

void PrintTo(const SpecialCase& c, std::ostream* out) {
    *out << c.name;
}

std::string fifo_in(const std::string& folder) {
    const std::string fifo = folder + "/fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO");
    return fifo;
}

std::string socket_in(const std::string& folder) {
    const std::string name = folder + "/socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot make a socket");
    ::close(fd);
    return name;
}

class SpecialFile : public testing::TestWithParam<SpecialCase> {
protected:
    TempHome home;
};

// A FIFO without a writer would block the open, /dev/zero never ends and
// /dev/urandom never repeats: each is refused at once, by what it is.
TEST_P(SpecialFile, IsRefusedAtOnceByWhatItIs) {
    const std::string special = GetParam().make(home.path());
    const std::optional<FileProblem> problem = within(
        2000ms, [&] { return problem_of(special); },
        [&] {
            // Gives a blocked open of the FIFO its writer, and so its end.
            const int fd = ::open(special.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::not_regular_file);
    EXPECT_EQ(problem->type, GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFile,
    testing::Values(SpecialCase{"FifoWithoutWriter", fifo_in, FileType::fifo},
                    SpecialCase{"Zero", [](const std::string&) { return std::string("/dev/zero"); },
                                FileType::character_device},
                    SpecialCase{"Urandom",
                                [](const std::string&) { return std::string("/dev/urandom"); },
                                FileType::character_device},
                    SpecialCase{"Directory",
                                [](const std::string& folder) {
                                    fs::create_directory(folder + "/folder");
                                    return folder + "/folder";
                                },
                                FileType::directory},
                    SpecialCase{"Socket", socket_in, FileType::socket}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

// With a writer that keeps writing, the FIFO is refused all the same, and
// never read.
TEST_F(BoundedFile, AFifoWithAWriterIsRefusedUnread) {
    const IgnoreBrokenPipes quiet;
    const std::string fifo = fifo_in(home.path());
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        const std::string chunk(4096, 'x');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    });
    // The writer's open waits for a reader: one that only holds the FIFO
    // open lets it start writing.
    const int holder = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    std::this_thread::sleep_for(50ms);
    const std::optional<FileProblem> problem = problem_of(fifo);
    ::close(holder);
    writer.join();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->type, FileType::fifo);
}

TEST_F(BoundedFile, AMissingFileGivesTheSystemsReason) {
    const std::optional<FileProblem> problem = problem_of(path("missing"));
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::cannot_open);
    EXPECT_EQ(problem->error_number, ENOENT);
}

// Standard input where a caller allows it: a pipe is read up to the bound,
// and one that brings more is refused once the bound is passed, though its
// writer never stops.
class StandardInputFile : public testing::Test {
protected:
    void SetUp() override {
        saved = ::dup(STDIN_FILENO);
        ASSERT_GE(saved, 0);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
        ::close(ends[0]);
        write_end = ends[1];
    }
    void TearDown() override {
        if (write_end >= 0)
            ::close(write_end);
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
    }
    void close_writer() {
        ::close(write_end);
        write_end = -1;
    }

    const IgnoreBrokenPipes quiet;
    int saved = -1;
    int write_end = -1;
};

TEST_F(StandardInputFile, IsReadWhole) {
    const std::string text = "Bread 1.20 x 2 pc\n";
    ASSERT_EQ(::write(write_end, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close_writer();
    EXPECT_EQ(read_bounded_file("-", limit, StandardInput::allowed), text);
}

TEST_F(StandardInputFile, ThatNeverEndsIsRefusedAtTheBound) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::string chunk(65536, '\0');
        while (!stop && ::write(write_end, chunk.data(), chunk.size()) > 0) {
        }
    });
    const std::optional<FileProblem> problem = within(
        5000ms, [&] { return problem_of("-", limit, StandardInput::allowed); }, [] {});
    stop = true;
    // The writer may wait on a full pipe; a read end that goes ends it.
    ::dup2(saved, STDIN_FILENO);
    writer.join();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::too_large);
}

TEST(BoundedFileNames, WhereStandardInputIsRefusedADashIsAFileName) {
    const std::optional<FileProblem> problem = problem_of("-");
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::cannot_open);
}

TEST(BoundedFileNames, MessagesNameTheFileAndWhatIsWrong) {
    const struct {
        FileProblem problem;
        const char* path;
        const char* message;
    } cases[] = {
        {{FileProblem::Kind::too_large, FileType::regular, 0, 16 * 1024 * 1024},
         "r.txt",
         "\"r.txt\" is larger than 16 MB"},
        {{FileProblem::Kind::too_large, FileType::regular, 0, 1500},
         "-",
         "standard input is larger than 1500 bytes"},
        {{FileProblem::Kind::not_regular_file, FileType::fifo, 0, 0},
         "p",
         "\"p\" is a named pipe (FIFO), not a regular file"},
        {{FileProblem::Kind::not_regular_file, FileType::character_device, 0, 0},
         "/dev/zero",
         "\"/dev/zero\" is a device, not a regular file"},
        {{FileProblem::Kind::cannot_open, FileType::other, ENOENT, 0},
         "m.json",
         "\"m.json\" cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(FileReadError(c.path, c.problem).what()), c.message);
}

} // namespace

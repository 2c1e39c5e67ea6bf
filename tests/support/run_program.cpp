/*
 * Runs a program as a child process and collects its exit code and output. The standard streams go
 * through files in a scratch directory, not pipes, so a child that writes a lot cannot block on a
 * parent that is not reading. The input file is written before the fork, and the output files are
 * read only after the wait, when they are complete.
 */
#include "support/run_program.h"

#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch directory for the child's three standard streams.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "sumtrail-run-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` holds
        // the real name afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch directory");
        path = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // A copy's destructor would remove the directory while the other object still uses it.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string path;
};

// Between fork and exec only async-signal-safe calls are made.
[[noreturn]] void exec_child(const std::string& in, const std::string& out, const std::string& err,
                             char* const* argv, std::uint64_t address_space) {
    const rlimit limit{address_space, address_space};
    // Limits survive exec, so the one set here binds the program itself; 0 leaves the inherited
    // limit.
    if (address_space != 0 && setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(127);
    const int in_fd = open(in.c_str(), O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0)
        _exit(127);
    execv(argv[0], argv);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(127);
}

} // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input,
                       const std::vector<std::pair<std::string, std::string>>& environment,
                       std::uint64_t address_space) {
    ScratchDirectory scratch;
    const std::string in = scratch.path + "/in";
    const std::string out = scratch.path + "/out";
    const std::string err = scratch.path + "/err";
    write_file(in, input);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into `words`, which must stay unchanged until the fork.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // The child inherits the environment, so it is changed around the fork.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& [name, value] : environment) {
        const char* old = std::getenv(name.c_str());
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    const pid_t pid = fork();
    if (pid == 0)
        exec_child(in, out, err, argv.data(), address_space);
    // The child has its own copy of the environment by now. Restoring before `pid` is checked
    // covers a failed fork too.
    for (const auto& [name, old] : saved) {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    if (pid < 0)
        throw std::runtime_error("cannot start " + program);

    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("lost " + program);
    if (WIFSIGNALED(status))
        throw std::runtime_error(program + " was ended by signal " +
                                 std::to_string(WTERMSIG(status)));
    if (!WIFEXITED(status))
        throw std::runtime_error(program + " did not end normally");
    ProgramRun run;
    // Only the low eight bits of the exit status arrive: exit(-1) gives 255.
    run.exit_code = WEXITSTATUS(status);
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

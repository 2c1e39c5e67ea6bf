// Tasks on threads: failures come back to the caller, and a thread that
// cannot be started never ends the process.

#include "utils/tasks.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// First in the file: threads that have ended leave their stacks to new ones,
// which would then start under any limit.
// In a child whose address space leaves no room for a thread's stack.
template <class Body> int in_child_without_room_for_threads(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // What the child has mapped now, and a little: never a thread's 8 MB stack.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (2 << 20);
        setrlimit(RLIMIT_AS, &limit);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(Threads, OneThatCannotStartIsAFailureNotTheEndOfTheProcess) {
    const int group = in_child_without_room_for_threads([] {
        TaskGroup tasks;
        bool ran = false;
        tasks.start([&] { ran = true; });
        if (!tasks.unstarted())
            return 2; // the limit left room after all: nothing shown
        try {
            tasks.join();
        } catch (const std::system_error&) {
            return ran ? 3 : 0;
        }
        return 4;
    });
    if (group == 2)
        GTEST_SKIP() << "threads still start under the address-space limit";
    EXPECT_EQ(group, 0);

    const int indices = in_child_without_room_for_threads([] {
        int sum = 0;
        for_each_index(10, 4, [&](std::size_t i) { sum += static_cast<int>(i); });
        return sum == 45 ? 0 : 1;
    });
    EXPECT_EQ(indices, 0) << "the calling thread does the work of those that cannot start";
}

TEST(TaskGroup, RethrowsTheFirstFailureInStartOrderAfterAllHaveEnded) {
    TaskGroup group;
    std::atomic<int> ended{0};
    group.start([&] { ++ended; });
    group.start([&] {
        ++ended;
        throw std::runtime_error("second");
    });
    group.start([&] {
        ++ended;
        throw std::logic_error("third");
    });
    try {
        group.join();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "second");
    }
    EXPECT_EQ(ended, 3);
    EXPECT_FALSE(group.unstarted());
    group.join();
}

TEST(ForEachIndex, RunsEveryIndexOnceAndRethrowsTheLowestFailure) {
    std::vector<std::atomic<int>> runs(100);
    try {
        for_each_index(runs.size(), 4, [&](std::size_t i) {
            ++runs[i];
            if (i == 70 || i == 30)
                throw std::runtime_error(std::to_string(i));
        });
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "30");
    }
    for (const std::atomic<int>& r : runs)
        EXPECT_EQ(r, 1);
}

} // namespace

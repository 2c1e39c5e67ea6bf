#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

// Tasks run on threads of their own. Whatever happens, no thread outlives its
// group, and a failure in a task, or a thread that cannot be started, comes
// back to the caller as the exception it was, never ending the process.
class TaskGroup {
public:
    TaskGroup() = default;
    // Waits for every task still running; their failures are dropped.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Starts `task` on a new thread. When no thread can be started, that
    // failure is kept as the task's own and nothing runs it.
    void start(std::function<void()> task);
    // Whether a task could not be started.
    bool unstarted() const { return start_failed; }
    // Waits for every task started so far, then rethrows the first failure in
    // the order the tasks were started. The group may be used again after.
    void join();

private:
    void wait();

    std::vector<std::thread> threads;
    // One slot per task started, each written only by its own thread; a deque
    // keeps them in place as more are added.
    std::deque<std::exception_ptr> failures;
    // Written by the calling thread only, so that it may ask while tasks run.
    bool start_failed = false;
};

// Calls task(i) for every i below `count`, on up to `workers` threads (the
// calling one among them), each taking the next index when it is done with
// one. Returns when every call has ended and rethrows the first failure in
// index order; the other indices are still run. Threads that cannot be
// started leave their share to the others.
void for_each_index(std::size_t count, std::size_t workers,
                    const std::function<void(std::size_t)>& task);

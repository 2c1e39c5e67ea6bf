/*
 * Runs callables on threads and carries their exceptions back to the calling thread. Each task has
 * a failure slot of its own, read only after the threads are joined, so the slots need no lock.
 * TaskGroup starts one thread per task, while for_each_index shares a range of indices among its
 * threads through an atomic counter.
 */
#include "utils/tasks.h"

#include <atomic>
#include <utility>

TaskGroup::~TaskGroup() {
    wait();
}

void TaskGroup::start(std::function<void()> task) {
    failures.emplace_back();
    std::exception_ptr& failure = failures.back();
    try {
        threads.emplace_back([&failure, task = std::move(task)] {
            try {
                task();
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (...) {
        failure = std::current_exception();
        start_failed = true;
    }
}

void TaskGroup::wait() {
    for (std::thread& t : threads)
        t.join();
    threads.clear();
}

void TaskGroup::join() {
    wait();
    std::deque<std::exception_ptr> ended;
    // Emptied before rethrowing, so that the group starts afresh even when an exception leaves
    // this method.
    ended.swap(failures);
    start_failed = false;
    for (const std::exception_ptr& failure : ended)
        if (failure)
            std::rethrow_exception(failure);
}

void for_each_index(std::size_t count, std::size_t workers,
                    const std::function<void(std::size_t)>& task) {
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // next++ is atomic, so no two threads get the same index.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                task(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    // Counting starts at 1 for the calling thread: a `count` of 3 with 8 workers starts two
    // threads.
    for (std::size_t w = 1; w < workers && w < count; ++w) {
        try {
            threads.emplace_back(work);
        } catch (...) {
            // The calling thread and those started do the rest.
            break;
        }
    }
    work();
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

#pragma once

#include <atomic>
#include <stdexcept>

// Shared between a recognition running on a worker thread and the thread that
// watches it: the recognition reports how far it is, the watcher may ask it to
// stop. Every member may be called from any thread.
class RecognitionProgress {
public:
    // 0 to 100; it only grows during one recognition.
    int percent() const { return percent_.load(std::memory_order_relaxed); }
    void request_cancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool cancel_requested() const { return cancel_.load(std::memory_order_relaxed); }

    // Called by the recognition.
    void report(int percent);

private:
    std::atomic<int> percent_{0};
    std::atomic<bool> cancel_{false};
};

// Thrown by a recognition that stopped because its cancel was requested.
class RecognitionCancelled : public std::runtime_error {
public:
    RecognitionCancelled()
        : std::runtime_error("Recognition was cancelled") {}
};

#pragma once

#include <atomic>
#include <stdexcept>

// How far one recognition has come, and whether the user wants it stopped:
// written by the thread that recognises, read and cancelled by another (the
// window's progress dialog polls it). Every member may be called from any
// thread; it holds only standard types, so that it can cross from the
// programs into the recognition library.
class RecognitionProgress {
public:
    void cancel() { cancel_requested.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancel_requested.load(std::memory_order_relaxed); }
    // 0 to 100; it only grows during one recognition.
    int percent() const { return done.load(std::memory_order_relaxed); }
    // Called by the recognition; a smaller percent than the last is ignored.
    void set_percent(int percent);

private:
    std::atomic<bool> cancel_requested{false};
    std::atomic<int> done{0};
};

// Thrown by a recognition that stopped because its cancel was requested, so
// that callers can tell a cancel from a failure.
class RecognitionCancelled : public std::runtime_error {
public:
    RecognitionCancelled()
        : std::runtime_error("Recognition was cancelled") {}
};

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

// How far one recognition has come, and whether it should stop: the user
// wants it stopped, or it has run past the time it was given. Written by the
// thread that recognises, read and cancelled by another (the window's progress
// dialog polls it). Every member may be called from any thread; it holds only
// standard types, so that it can cross from the programs into the recognition
// library.
class RecognitionProgress {
public:
    void cancel() { cancel_requested.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancel_requested.load(std::memory_order_relaxed); }
    // 0 to 100; it only grows during one recognition.
    int percent() const { return done.load(std::memory_order_relaxed); }
    // Called by the recognition; a smaller percent than the last is ignored.
    void set_percent(int percent);

    // Gives the recognition `limit` from now. Past it, the recognition stops
    // at its next step or word, as after a cancel, and fails with
    // RecognitionTimedOut.
    void limit_time(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        seconds_given.store(static_cast<std::int64_t>(limit.count()), std::memory_order_relaxed);
        deadline.store(end.time_since_epoch().count(), std::memory_order_relaxed);
    }
    bool past_deadline() const {
        const std::int64_t end = deadline.load(std::memory_order_relaxed);
        return end != 0 && std::chrono::steady_clock::now().time_since_epoch().count() >= end;
    }
    // The time given by limit_time, in seconds; 0 without a limit.
    std::int64_t time_limit_seconds() const {
        return seconds_given.load(std::memory_order_relaxed);
    }
    // Whether the recognition should end now, cancelled or out of time.
    bool stopped() const { return cancelled() || past_deadline(); }
    // Throws RecognitionTimedOut past the deadline, else RecognitionCancelled
    // after a cancel.
    void throw_if_stopped() const;

private:
    std::atomic<bool> cancel_requested{false};
    std::atomic<int> done{0};
    // steady_clock ticks; 0: no limit.
    std::atomic<std::int64_t> deadline{0};
    std::atomic<std::int64_t> seconds_given{0};
};

// Thrown by a recognition that stopped because its cancel was requested, so
// that callers can tell a cancel from a failure.
class RecognitionCancelled : public std::runtime_error {
public:
    RecognitionCancelled()
        : std::runtime_error("Recognition was cancelled") {}
};

// Thrown by a recognition that ran past the time it was given.
class RecognitionTimedOut : public std::runtime_error {
public:
    explicit RecognitionTimedOut(std::int64_t seconds)
        : std::runtime_error("reading the photo took longer than " + std::to_string(seconds) +
                             " s; it was stopped")
        , seconds_(seconds) {}
    std::int64_t seconds() const { return seconds_; }

private:
    std::int64_t seconds_;
};

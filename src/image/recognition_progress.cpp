/*
 * Connects the engine's callbacks with the progress that a recognition shares with its caller. The
 * engine asks one static function whether to stop and reports its percentage to the other. A stop
 * asked for there is only a return value; throw_if_stopped turns it into an exception.
 */
#include "image/recognition_progress.h"

#include "image/engine_monitor.h"

#include <algorithm>
#include <utility>

void RecognitionProgress::set_percent(int percent) {
    percent = std::clamp(percent, 0, 100);
    // A failed exchange reloads `seen`, so the percentage never falls: with 40 stored, a late 30
    // ends the loop unwritten.
    int seen = done.load(std::memory_order_relaxed);
    while (seen < percent && !done.compare_exchange_weak(seen, percent)) {
    }
}

void RecognitionProgress::throw_if_stopped() const {
    // Tested first, so a recognition both late and cancelled is reported as timed out.
    if (past_deadline())
        throw RecognitionTimedOut(time_limit_seconds());
    if (cancelled())
        throw RecognitionCancelled();
}

EngineMonitor::EngineMonitor(RecognitionProgress& progress, std::function<void(int)> on_progress,
                             const std::atomic<bool>* unwanted)
    : progress(progress)
    , on_progress(std::move(on_progress))
    , unwanted(unwanted) {
    monitor.cancel = &EngineMonitor::cancel;
    // The engine hands this pointer back to the callbacks, so the object must stay at its address
    // while the engine runs.
    monitor.cancel_this = this;
    monitor.progress_callback2 = &EngineMonitor::progressed;
}

void EngineMonitor::throw_if_stopped() const {
    progress.throw_if_stopped();
}

bool EngineMonitor::cancel(void* self, int) {
    const auto* monitor = static_cast<EngineMonitor*>(self);
    // The `unwanted` flag stops the engine without marking the progress as stopped, so
    // throw_if_stopped does not throw for it.
    return monitor->progress.stopped() ||
           (monitor->unwanted != nullptr && monitor->unwanted->load(std::memory_order_relaxed));
}

bool EngineMonitor::progressed(tesseract::ETEXT_DESC* monitor, int, int, int, int) {
    auto* self = static_cast<EngineMonitor*>(monitor->cancel_this);
    if (self->on_progress)
        self->on_progress(monitor->progress);
    else
        self->progress.set_percent(monitor->progress);
    return true;
}

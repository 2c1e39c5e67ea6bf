#include "image/recognition_progress.h"

#include "image/engine_monitor.h"

#include <algorithm>
#include <utility>

void RecognitionProgress::report(int percent) {
    percent = std::clamp(percent, 0, 100);
    int seen = percent_.load(std::memory_order_relaxed);
    while (seen < percent && !percent_.compare_exchange_weak(seen, percent)) {
    }
}

EngineMonitor::EngineMonitor(RecognitionProgress& progress, std::function<void(int)> on_progress)
    : progress(progress)
    , on_progress(std::move(on_progress)) {
    monitor.cancel = &EngineMonitor::cancel;
    monitor.cancel_this = this;
    monitor.progress_callback2 = &EngineMonitor::progressed;
}

void EngineMonitor::throw_if_cancelled() const {
    if (progress.cancel_requested())
        throw RecognitionCancelled();
}

bool EngineMonitor::cancel(void* self, int) {
    return static_cast<EngineMonitor*>(self)->progress.cancel_requested();
}

bool EngineMonitor::progressed(tesseract::ETEXT_DESC* monitor, int, int, int, int) {
    auto* self = static_cast<EngineMonitor*>(monitor->cancel_this);
    if (self->on_progress)
        self->on_progress(monitor->progress);
    else
        self->progress.report(monitor->progress);
    return true;
}

#pragma once

#include "image/recognition_progress.h"

#include <tesseract/ocrclass.h>

#include <atomic>
#include <functional>

// Drives a RecognitionProgress from the engine's progress monitor: a
// requested cancel, or the end of the time given, stops the engine at its
// next word, and the engine's
// percent goes to `on_progress`, by default straight to the progress. The
// engine reports progress only while it recognises words, not during its
// layout analysis. `unwanted`, when given, also stops the engine once it is
// set: its reading is no longer needed (no failure, nothing is thrown).
class EngineMonitor {
public:
    explicit EngineMonitor(RecognitionProgress& progress, std::function<void(int)> on_progress = {},
                           const std::atomic<bool>* unwanted = nullptr);
    EngineMonitor(const EngineMonitor&) = delete;
    EngineMonitor& operator=(const EngineMonitor&) = delete;

    tesseract::ETEXT_DESC* get() { return &monitor; }
    // Throws RecognitionTimedOut or RecognitionCancelled when the progress
    // says to stop (RecognitionProgress::throw_if_stopped).
    void throw_if_stopped() const;

private:
    static bool cancel(void* self, int words);
    static bool progressed(tesseract::ETEXT_DESC* monitor, int left, int right, int top,
                           int bottom);

    RecognitionProgress& progress;
    std::function<void(int)> on_progress;
    const std::atomic<bool>* unwanted;
    tesseract::ETEXT_DESC monitor;
};

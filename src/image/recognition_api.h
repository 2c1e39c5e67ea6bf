#pragma once

// The recognition library's offer to the programs, which load it the first
// time a photo is recognised: a table of plain functions behind one C entry
// point. Only standard C++ types cross, and no exception does: failures come
// back as outcomes, so that the programs and the library need share nothing
// but this header.

#include <atomic>
#include <optional>
#include <string>

// How far one recognition has come, and whether the user wants it stopped;
// written by the thread that recognises, read and cancelled by another.
class RecognitionProgress {
public:
    void cancel() { cancel_requested = true; }
    bool cancelled() const { return cancel_requested; }
    int percent() const { return done; }
    void set_percent(int percent) { done = percent; }

private:
    std::atomic<bool> cancel_requested{false};
    std::atomic<int> done{0};
};

enum class RecognitionStatus : int { ok = 0, failed = 1, cancelled = 2 };

struct RecognitionOutcome {
    RecognitionStatus status = RecognitionStatus::failed;
    std::string text;    // UTF-8: the recognised text when ok
    std::string message; // why it failed
};

struct QrCodeOutcome {
    bool ok = false;
    std::optional<std::string> code; // the first QR code's text, if the image has one
    std::string message;             // why the image could not be read
};

// Bumped whenever the table changes, so that a program never calls into a
// library of another build.
constexpr int recognition_api_version = 1;

struct RecognitionApi {
    int version;
    // The plain engine call of CheckImage, with progress and cancel.
    RecognitionOutcome (*recognise_text)(const std::string& path, RecognitionProgress* progress);
    QrCodeOutcome (*read_qr_code)(const std::string& path);
};

#define SUMTRAIL_RECOGNITION_ENTRY "sumtrail_recognition_api"
extern "C" const RecognitionApi* sumtrail_recognition_api();

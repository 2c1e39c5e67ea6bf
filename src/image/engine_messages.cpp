#include "image/engine_messages.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <mutex>

namespace tesseract {
// The engine's own printf, exported by libtesseract, though the header that
// declares it is not installed.
void tprintf(const char* format, ...);
} // namespace tesseract

namespace {

void drop(const char*) {}

} // namespace

void silence_engine_messages() {
    static std::once_flag once;
    std::call_once(once, [] {
        // debug_file is one of the engine's global variables: set through any
        // engine, it holds for all. The engine opens the file at its first
        // message, unguarded; that first message is written here, in one
        // thread, so that engines starting side by side never open it twice.
        tesseract::TessBaseAPI engine;
        engine.SetVariable("debug_file", "/dev/null");
        tesseract::tprintf("%s", "");
        leptSetStderrHandler(drop);
    });
}

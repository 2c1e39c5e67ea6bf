#pragma once

// The text recognition engine's handles, each ended and freed by its owner.

#include <tesseract/baseapi.h>

#include <memory>

struct EngineEnd {
    void operator()(tesseract::TessBaseAPI* engine) const {
        engine->End();
        delete engine;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineEnd>;

// GetUTF8Text hands over a buffer that the receiver frees with delete[].
using TextBuffer = std::unique_ptr<char[]>;

// From the OpenMP runtime that the engine runs on (GCC's libgomp, linked
// directly); its header is the compiler's own and not every compiler has it.
extern "C" void omp_set_max_active_levels(int levels);

#pragma once

#include "image/recognition_api.h"

#include <string>

// The recognition library, loaded on first use so that a program that reads
// only text never loads the image codecs and the engine.
class Recognition {
public:
    // The library, loaded now if it is not yet. Throws std::runtime_error with
    // one clear line when it is missing or broken; a later call tries again.
    static const RecognitionApi& api();

    // Sets the image decoders' limits in the environment, where the codec
    // library reads them when it is loaded, once per process. Programs call
    // it first thing, before they start threads that may read the
    // environment; api() calls it too.
    static void limit_the_decoders();

    // The path the library is loaded from: $SUMTRAIL_OCR_LIBRARY when set, else
    // beside the program, else where it is installed, else where it was built.
    static std::string library_path();
};

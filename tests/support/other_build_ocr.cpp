// Recognition libraries that are not the one of this build, for the loader
// to refuse: one of other sources that answers any program, and one of an
// older build whose entry point took no identifier.

#include "image/recognition_api.h"

namespace {

const RecognitionApi other = {"another build", nullptr, nullptr};

} // namespace

#ifdef SUMTRAIL_OLDER_BUILD
extern "C" const int* sumtrail_recognition_api() {
    static const int version = 5;
    return &version;
}
#else
extern "C" const RecognitionApi* sumtrail_recognition_entry(const char*) {
    return &other;
}
#endif

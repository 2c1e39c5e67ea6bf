// A suite that links the recognition library loads the image decoders before
// any code of its own runs, and the decoders read their limits from the
// environment only then; the programs set them before they load the library
// (image/recognition.cpp). Such a suite starts itself again with the limits
// in its environment, so that it reads photos as the programs do.

#include "image/image_limits.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

bool set_to(const char* variable, std::uint64_t value) {
    const char* now = std::getenv(variable);
    return now != nullptr && now == std::to_string(value);
}

// glibc gives start-up functions the program's arguments.
__attribute__((constructor)) void start_with_decoder_limits(int, char** argv, char**) {
    if (set_to(decoder_pixels_variable, max_image_pixels) &&
        set_to(decoder_width_variable, max_image_side) &&
        set_to(decoder_height_variable, max_image_side))
        return;
    setenv(decoder_pixels_variable, std::to_string(max_image_pixels).c_str(), 1);
    setenv(decoder_width_variable, std::to_string(max_image_side).c_str(), 1);
    setenv(decoder_height_variable, std::to_string(max_image_side).c_str(), 1);
    // Should it fail, the library refuses every photo and the suite says why.
    execv("/proc/self/exe", argv);
}

} // namespace

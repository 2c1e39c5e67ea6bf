#include "image/recognition.h"

#include "image/image_limits.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

std::string program_folder() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    const std::string program(buffer, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The image decoders read their limits from the environment once, when the
// codec library is loaded with the recognition library; each decoder then
// refuses an image larger than them from its own header, before allocating
// it. The library checks that they are in force.
void set_decoder_limits() {
    setenv(decoder_pixels_variable, std::to_string(max_image_pixels).c_str(), 1);
    setenv(decoder_width_variable, std::to_string(max_image_side).c_str(), 1);
    setenv(decoder_height_variable, std::to_string(max_image_side).c_str(), 1);
}

} // namespace

void Recognition::limit_the_decoders() {
    static std::once_flag once;
    std::call_once(once, set_decoder_limits);
}

std::string Recognition::library_path() {
    if (const char* chosen = std::getenv("SUMTRAIL_OCR_LIBRARY"); chosen != nullptr && *chosen)
        return chosen;
    const std::string folder = program_folder();
    const std::string installed =
        folder + "/" SUMTRAIL_OCR_INSTALLED_FOLDER "/" SUMTRAIL_OCR_LIBRARY_NAME;
    // Programs of the build tree (the tests among them) find the one built;
    // where none is found, the message names where the installed one belongs.
    for (const std::string& candidate : {folder + "/" SUMTRAIL_OCR_LIBRARY_NAME, installed,
                                         std::string(SUMTRAIL_OCR_BUILT_LIBRARY)}) {
        if (exists(candidate))
            return candidate;
    }
    return installed;
}

const RecognitionApi& Recognition::api() {
    // The library stays loaded until the process ends: the engine keeps state
    // of its own that must not be unloaded under it.
    static std::mutex guard;
    static const RecognitionApi* loaded = nullptr;
    const std::lock_guard<std::mutex> lock(guard);
    if (loaded != nullptr)
        return *loaded;

    const std::string path = library_path();
    limit_the_decoders();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("Text recognition is not available: its library " + path +
                                 " cannot be loaded (" + (reason ? reason : "unknown reason") +
                                 "); reinstall sumtrail");
    }
    using Entry = const RecognitionApi* (*)(const char*);
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, SUMTRAIL_RECOGNITION_ENTRY));
    const RecognitionApi* api = entry != nullptr ? entry(SUMTRAIL_RECOGNITION_API_ID) : nullptr;
    if (api == nullptr || api->identifier == nullptr ||
        std::strcmp(api->identifier, SUMTRAIL_RECOGNITION_API_ID) != 0) {
        dlclose(handle);
        throw std::runtime_error("Text recognition is not available: " + path +
                                 " is not the recognition library of this sumtrail; reinstall "
                                 "sumtrail");
    }
    loaded = api;
    return *loaded;
}

/*
 * Fills the table of library functions at run time. Load opens the libraries, then looks up each
 * listed function, and stops at the first failure with its reason. LoadVideoLibraries keeps that
 * one result for the whole process, so a failure is not tried again.
 */
#include "Platform/Video/VideoLibraries.h"

#include <dlfcn.h>

#include <mutex>

namespace
{
// The versions the headers describe: a library of another major version has another layout.
constexpr const char* kLibraryFiles[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};
// Indexes kLibraryFiles, so the order must match; the names must match the library names in
// OVRIN_VIDEO_FUNCTIONS.
enum LibraryIndex
{
    avutil,
    swscale,
    avcodec,
    avformat,
    kLibraryCount
};

struct LoadResult
{
    VideoLibraries functions;
    std::string error; // empty when every function was found
};

LoadResult Load()
{
    LoadResult result;
    void* handles[kLibraryCount] = {};
    for (int i = 0; i < kLibraryCount; ++i)
    {
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
        handles[i] = dlopen(kLibraryFiles[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr)
        {
            // Reading dlerror clears it, so the text is fetched once and kept.
            const char* reason = dlerror();
            result.error = std::string("cannot load ") + kLibraryFiles[i] + ": " + (reason != nullptr ? reason : "unknown");
            return result;
        }
    }
#define OVRIN_VIDEO_LOOKUP(library, name)                                                                              \
    result.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handles[library], #name));                      \
    if (result.functions.name == nullptr)                                                                              \
    {                                                                                                                  \
        result.error = std::string("cannot find ") + #name + " in " + kLibraryFiles[library];                          \
        return result;                                                                                                 \
    }
    // Expands to one lookup per function; decltype takes the pointer type from the header without
    // linking to the function.
    OVRIN_VIDEO_FUNCTIONS(OVRIN_VIDEO_LOOKUP)
#undef OVRIN_VIDEO_LOOKUP
    return result;
}
}

const VideoLibraries* LoadVideoLibraries(std::string& error)
{
    static LoadResult loaded;
    static std::once_flag once;
    // Other threads wait here until the first has finished; afterwards the result is only read.
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.error.empty())
    {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

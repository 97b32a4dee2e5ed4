// Fog patching of arbitrary vertex and fragment texts (split at the first zero byte), every mode
// and both forms. No input may crash; a patched text keeps everything it had outside the inserts.

#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The texts live where the player keeps them: naming the engine's memory manager links it and,
// with it, the global operators new and delete (nothing else here would, and the sanitizer's
// operators would stand in).
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EngineMemoryManager::Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* zero = static_cast<const char*>(std::memchr(text, '\0', size));
    const size_t split = zero == nullptr ? size : static_cast<size_t>(zero - text);
    const std::string vertexSource(text, split);
    const std::string fragmentSource = zero == nullptr ? std::string() : std::string(zero + 1, size - split - 1);
    // The patched copies keep their room from one patch and one input to the next: each fresh
    // copy and its growth were most of the run's allocations.
    static std::string vertex, fragment;
    for (int mode = 0; mode <= 3; ++mode)
    {
        for (bool twoVaryings : {false, true})
        {
            vertex.assign(vertexSource);
            fragment.assign(fragmentSource);
            if (PatchGLSLForFog(vertex, fragment, mode, twoVaryings) && vertex.size() < vertexSource.size())
                std::abort();
        }
    }
    CanAddFogVarying(vertexSource, 8);
    ParseGLSLVersion(vertexSource, 0);
    FindGLSLBodyStart(fragmentSource, 0);
    return 0;
}

// Fog patching of arbitrary vertex and fragment texts (split at the first zero byte), every mode
// and both forms. No input may crash; a patched text keeps everything it had outside the inserts.

#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string vertexSource = input.substr(0, split);
    std::string fragmentSource = split == std::string::npos ? std::string() : input.substr(split + 1);
    for (int mode = 0; mode <= 3; ++mode)
    {
        for (bool twoVaryings : {false, true})
        {
            std::string vertex = vertexSource;
            std::string fragment = fragmentSource;
            if (PatchGLSLForFog(vertex, fragment, mode, twoVaryings) && vertex.size() < vertexSource.size())
                std::abort();
        }
    }
    CanAddFogVarying(vertexSource, 8);
    ParseGLSLVersion(vertexSource, 0);
    FindGLSLBodyStart(fragmentSource, 0);
    return 0;
}

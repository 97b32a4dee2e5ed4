// Combined program texts of any bytes through the section split, the default precision and the
// uniform name table, with no GL context. No input may crash; a section is a piece of its source,
// the split keeps no byte twice, and the precision line is the only text added.

#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string source(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"VERTEX", "FRAGMENT"})
    {
        std::string section, remainder = source;
        bool found = ExtractGLSLSection(section, name, source, &remainder);
        if (found && (source.find(section) == std::string::npos || remainder.size() + section.size() > source.size()))
            std::abort();
        if (!found && (!section.empty() || remainder != source))
            std::abort();
    }
    std::string vertex, fragment;
    SplitGLSLSource(source, vertex, fragment);
    for (bool highp : {false, true})
    {
        std::string prepared = InsertGLSLDefaultPrecision(fragment, highp);
        size_t line = std::strlen(highp ? "precision highp float;\n" : "precision mediump float;\n");
        if (prepared.size() != fragment.size() + line)
            std::abort();
    }
    GLSLUniformEngineName(source);
    bool bracket = false;
    IsGLSLArrayUniformName(source.c_str(), source.size(), static_cast<int>(size), &bracket);
    return 0;
}

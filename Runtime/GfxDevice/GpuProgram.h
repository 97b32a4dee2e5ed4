#pragma once
// GPU program objects, the table of program-text prefixes, and the factory that turns a text into a
// program of the real device.

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdint>
#include <string>

class GpuProgramParameters;
struct VertexChannelAssigns;
namespace Fragmora
{
class ShaderErrors;
}

// Stage a program serves.
enum GpuProgramType : int32_t
{
    kGpuProgramNone = -1,
    kGpuProgramVertex = 1,
    kGpuProgramFragment = 2,
    kGpuProgramCombinedGLSL = 6,
};

// A program's kind and flags, in a plain base: each access to a member of a polymorphic class
// takes the sanitizer's dynamic-type check, and programs are applied on every draw.
struct GpuProgramState
{
    int32_t m_ProgramType = kGpuProgramNone;
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int32_t m_ProgramLevel = 0;
};

class GpuProgram : protected GpuProgramState
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;

    virtual void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* preparedValues) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }
    // The shader system found something this device cannot do with it (too many textures).
    void MarkNotSupported() { m_NotSupported = true; }

    int GetProgramType() const { return m_ProgramType; }
    int GetProgramLevel() const { return m_ProgramLevel; }
};

// The OpenGL base: the program's source and four words the OpenGL ES program uses.
struct GpuProgramGLState
{
    std::string m_Source;
    uint32_t m_Words[4] = {};
};

class GpuProgramGL : public GpuProgram, protected GpuProgramGLState
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    const std::string& GetSource() const { return m_Source; }
};

// What program creation hands back beside the program.
struct GpuProgramParameterInfo
{
    bool programFlag = false;
    GpuProgramParameters* parameters = nullptr;
    Fragmora::ShaderErrors* errors = nullptr;
    VertexChannelAssigns* channels = nullptr;

    GpuProgramParameterInfo() = default;
    GpuProgramParameterInfo(const GpuProgramParameterInfo&) = delete;
    GpuProgramParameterInfo& operator=(const GpuProgramParameterInfo&) = delete;
    ~GpuProgramParameterInfo();
    GpuProgramParameters& GetOrCreateParameters();
    VertexChannelAssigns& GetOrCreateChannels();
};

// Which program family a text's prefix names.
enum GpuProgramSourceKind
{
    kGpuSourceOtherAPI,   // a language no device of this system runs
    kGpuSourceATIfs,      // no device; logged
    kGpuSourceGLES3,      // "!!GLES3": renderer kind 11
    kGpuSourceGLES,       // "!!GLES": renderer kinds 8 and 10
    kGpuSourceMetal,      // "metal_vs", "metal_fs": renderer kind 16
    kGpuSourceUnknown,    // anything else
};

// The family of a text and, for "!!GLES3" and "!!GLES", the length of its prefix.
GpuProgramSourceKind ClassifyGpuProgramSource(const char* source, size_t* prefixLength);

// Whether the current device can run a program text (true for unknown texts).
bool IsGpuProgramSourceSupported(const char* source);

// Makes the program of a text for the real device, or null. Unknown texts are recorded in
// info.errors; texts for other interfaces are not errors.
GpuProgram* CreateGpuProgram(const char* source, GpuProgramParameterInfo& info);

// The program makers the OpenGL ES and Metal layers install. The GLSL maker gets the text after
// its prefix, the Metal maker the whole text.
using GpuProgramMaker = GpuProgram* (*)(const std::string& source, GpuProgramParameterInfo& info);
void SetGlslGpuProgramMaker(GpuProgramMaker maker);
void SetMetalGpuProgramMaker(GpuProgramMaker maker);

#pragma once
// Programs for draws written in fixed-function terms: a generated vertex and fragment shader linked
// and fed from the device's built-in values, and the caches through which a device makes each
// shader and program once per distinct key. Stages share shaders across keys that differ only in
// fields the stage does not read.

#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"
#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <map>
#include <memory>

struct BuiltinShaderParamValues;
struct DeviceStateGLES;

class FixedFunctionProgramGLES
{
public:
    // Links the two compiled shaders with every attribute location the device has; a failed link
    // is logged and leaves program 0.
    FixedFunctionProgramGLES(unsigned vertexShader, unsigned fragmentShader);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    // Makes the program current and sends the built-in values that changed since the last apply.
    void Apply(DeviceStateGLES* state, const BuiltinShaderParamValues& builtins);

    unsigned GetProgram() const { return m_Program; }
    // The context that owned the program is gone: the destructor makes no GL call.
    void ForgetGLObjects() { m_Program = 0; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }

private:
    UniformCacheGLES m_UniformCache;
    unsigned m_Program = 0;
    GpuProgramParameters m_Parameters;
};

// Key orders of the three maps: each compares only the fields its stage depends on, and the
// per-unit fields only of units in use.
struct FixedFunctionProgramKeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const;
};
struct FixedFunctionVertexKeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const;
};
struct FixedFunctionFragmentKeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const;
};

// One device type's generated shaders and programs, from first use until Clear.
class FixedFunctionProgramCacheGLES
{
public:
    // glslVersion 200 for the OpenGL ES 2.0 device, 300 for 3.0; with uniformBuffers the vertex
    // texts keep their matrices in uniform blocks.
    FixedFunctionProgramCacheGLES(int glslVersion, bool uniformBuffers);
    ~FixedFunctionProgramCacheGLES() { Clear(); }
    FixedFunctionProgramCacheGLES(const FixedFunctionProgramCacheGLES&) = delete;
    FixedFunctionProgramCacheGLES& operator=(const FixedFunctionProgramCacheGLES&) = delete;

    // The program of a key, generating and compiling what the maps lack.
    FixedFunctionProgramGLES* FindOrCreate(const FixedFunctionStateGLES& key);
    // Deletes every program and shader (ClearFixedFunctionProgramCaches).
    void Clear();
    // After a lost context: drops every program and shader without GL calls.
    void ForgetAll();

    size_t GetProgramCount() const { return m_Programs.size(); }
    size_t GetVertexShaderCount() const { return m_VertexShaders.size(); }
    size_t GetFragmentShaderCount() const { return m_FragmentShaders.size(); }

private:
    FixedFunctionProgramGLES* FindOrCreateInMaps(const FixedFunctionStateGLES& key);

    int m_GLSLVersion;
    bool m_UniformBuffers;
    std::map<FixedFunctionStateGLES, std::unique_ptr<FixedFunctionProgramGLES>, FixedFunctionProgramKeyLess> m_Programs;
    std::map<FixedFunctionStateGLES, unsigned, FixedFunctionVertexKeyLess> m_VertexShaders;
    std::map<FixedFunctionStateGLES, unsigned, FixedFunctionFragmentKeyLess> m_FragmentShaders;
    // Draw after draw asks for the same key: the last answer is kept beside the maps.
    FixedFunctionStateGLES m_LastKey;
    FixedFunctionProgramGLES* m_LastProgram = nullptr;
};

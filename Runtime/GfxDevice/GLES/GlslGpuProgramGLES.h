#pragma once
// The GPU program of both OpenGL ES devices: a combined GLSL text compiled and linked into a GL
// program (or loaded from the program binary cache), its uniforms read into the sub-program's
// parameter table, and up to three more programs with fog patched in, built when a draw first
// needs that fog mode. Also the GL routines the layer shares: compiling a shader, logging an info
// log, and the program maker the factory calls.

#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <string>

class GfxDevice;
struct GpuProgramParameterInfo;

// The program's variants, out of the polymorphic class for the reason GpuProgramState is.
struct GlslGpuProgramGLESState
{
    static constexpr int kFogModes = 4; // 0 none, 1 linear, 2 exp, 3 exp2

    unsigned m_Programs[kFogModes] = {};
    UniformCacheGLES m_UniformCaches[kFogModes];
    std::string m_VertexText;
    unsigned m_VertexShaders[kFogModes] = {};
    unsigned m_FragmentShaders[kFogModes] = {};
    int m_FogColorLocations[kFogModes] = {-1, -1, -1, -1};
    int m_FogParamsLocations[kFogModes] = {-1, -1, -1, -1};
    bool m_FogVariantFailed[kFogModes] = {};
};

class GlslGpuProgramGLES : public GpuProgramGL, private GlslGpuProgramGLESState
{
public:
    using GlslGpuProgramGLESState::kFogModes;

    // An empty text gives a supported program that applies nothing. A text that does not build
    // logs why and gives an unsupported program, as does one with more textures than the device's
    // fragment texture units.
    GlslGpuProgramGLES(const std::string& source, GpuProgramParameterInfo& info);
    ~GlslGpuProgramGLES() override;
    // After a lost context: every live program's names died with it. Deleting them in the new
    // context (when the reload drops the programs) could delete objects that reuse the names.
    static void ForgetAllContextNames();

    // The program index for a fog mode: the mode once its variant is built (filling parameters
    // for it), 0 when it is 0 or its variant cannot be built. A failed variant is never retried.
    int GetFogVariant(int fogMode, GpuProgramParameters& parameters, VertexChannelAssigns& channels);

    // Makes the program of the device's fog mode current, sends the changed values of the
    // prepared buffer, binds its textures and the fog uniforms; answers the fog index used.
    int ApplyForFog(const GpuProgramParameters& parameters, const uint8_t* preparedValues);

    unsigned GetGLProgram(int fogIndex) const { return m_Programs[fogIndex]; }
    unsigned GetVertexShader(int fogIndex) const { return m_VertexShaders[fogIndex]; }
    UniformCacheGLES& GetUniformCache(int fogIndex) { return m_UniformCaches[fogIndex]; }

private:
    bool Create(const std::string& source, VertexChannelAssigns& channels);
    bool CompileAndLink(int index, const std::string& vertex, const std::string& fragment,
                        VertexChannelAssigns& channels);
    bool LoadFromBinaryCache(int index, const std::string& vertex, const std::string& path,
                             VertexChannelAssigns& channels);
    void DeleteVariant(int index);
};

// Pushes single named values of the OpenGL ES 3.0 device: vectors through the program's value
// cache, matrices and textures straight to GL and the device.
class GLESParamApplier
{
public:
    GLESParamApplier(GfxDevice& device, UniformCacheGLES& cache) : m_Device(device), m_Cache(cache) {}

    // Columns 1 to 4; other counts send nothing.
    void SetVector(bool isInt, int location, const float* values, int columns);
    void SetMatrix(int location, const float matrix[16]);
    // The device's texture binding with the texture after its dimension, at an infinite mip bias.
    void SetTexture(int stage, int unit, int samplerUnit, int dimension, TextureID texture);

private:
    GfxDevice& m_Device;
    UniformCacheGLES& m_Cache;
};

// Writes a renderer's property records over what the pass set: textures bound to the program's
// texture parameter of that name and dimension, 4-row values to its matrix parameter, 1-row
// values to its vector parameter; records of another shape or outside the values are skipped.
void ApplyPropertyRecordsGLES(GfxDevice& device, const GpuProgramParameters& parameters, UniformCacheGLES& cache,
                              const MaterialPropertyRecords& records);

// The fog uniform vector: x and y serve exp and exp2 fog, z and w linear fog as a scale and
// offset of the depth (0 when start and end meet).
void FogParamsVector(const GfxFogParams& fog, int fogMode, float out[4]);

// Sets the text, compiles and, on failure, logs the shader's info log with the text. Kind 0 is a
// vertex shader, 1 a fragment shader.
bool CompileGLSLShader(unsigned shader, int kind, const std::string& text);
// Logs a shader's (kind 0 or 1) or a program's (kind 2) info log as errors, after the failing text
// line by line when one is given; nothing when the log is empty.
void ReportGLSLInfoLog(unsigned object, int kind, const char* text);
// Reads a linked program's uniforms into the table with samplers assigned and registers its
// uniform blocks with the device's uniform buffers.
void GLESFillProgramParameters(unsigned program, GpuProgramParameters& parameters);
// Registers the table's uniform blocks with the active device's uniform buffers (OpenGL ES 3.0).
void RegisterGLESConstantBuffers(const GpuProgramParameters& parameters);

// The factory's maker of GLSL programs (the text after its "!!GLES" or "!!GLES3" prefix).
GpuProgram* CreateGlslGpuProgramGLES(const std::string& source, GpuProgramParameterInfo& info);

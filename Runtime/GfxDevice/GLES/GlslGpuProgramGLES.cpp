/*
 * Turns a combined GLSL text into GL programs and sends a draw's values to them. The constructor
 * builds the base program at index 0 and reads its uniforms into the parameter table;
 * GetFogVariant later patches the kept texts and builds indices 1 to 3 through the same
 * CompileAndLink. ApplyForFog picks an index by the device's fog mode and walks one prepared
 * buffer in a fixed order. It builds nothing itself, so GetFogVariant has to run before a draw
 * that wants fog. A program name of 0 means not built, and a locked list of live programs lets a
 * lost context zero the names.
 */
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"

#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderNames/ShaderLoading.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

// May be null: GLESUseProgram then calls GL without its redundancy check, and the topology and
// uniform block registrations are dropped.
DeviceStateGLES* gGLESDeviceState = nullptr;

namespace
{
const char* ShaderName()
{
    return Fragmora::ShaderNameBeingLoaded().c_str();
}

bool UsesVertexTextures(const std::string& vertex)
{
    return vertex.find("texture2D") != std::string::npos || vertex.find("tex2D") != std::string::npos;
}

// The bytes the cache does not read: values of uniform blocks go to the uniform buffers.
const uint8_t* SkipConstantBufferValues(const GpuProgramParameters& parameters, const uint8_t* cursor)
{
    for (const ConstantBufferParams& buffer : parameters.GetConstantBuffers())
        for (const ValueParameter& parameter : buffer.valueParams)
        {
            if (parameter.IsVector())
            {
                // A vector takes four floats whatever its column count.
                cursor += 16;
                continue;
            }
            // Other values carry their own float count in front. It is copied out because the
            // cursor need not be aligned, and a negative count advances past the count alone.
            int32_t count = 0;
            std::memcpy(&count, cursor, 4);
            cursor += 4 + 4 * static_cast<size_t>(count > 0 ? count : 0);
        }
    return cursor;
}
}

// Needs the program that owns the cache to be current already, because the uniform calls below act
// on the current program.
void ApplyPropertyRecordsGLES(GfxDevice& device, const GpuProgramParameters& parameters, UniformCacheGLES& cache,
                              const MaterialPropertyRecords& records)
{
    GLESParamApplier applier(device, cache);
    for (uint32_t i = 0; i < records.recordCount; ++i)
    {
        const ShaderPropertyRecord& property = records.records[i];
        if (!records.HoldsValueOf(property))
            continue;
        const uint32_t* words = records.values + property.valueOffset;
        if (property.textureDimension != 0)
        {
            if (const TextureParameter* texture = parameters.FindTextureParam(property.nameID, property.textureDimension))
                device.SetTexture(0, texture->index, texture->samplerUnit, TextureID(words[0]),
                                  property.textureDimension, 0.0f);
            // A texture record ends here even when no parameter matches, so its ID is never taken
            // for a float.
            continue;
        }
        const ValueParameter* parameter = parameters.FindValueParamByName(property.nameID, nullptr);
        if (parameter == nullptr || parameter->rows != property.rows)
            continue;
        // Zeros stand in for words the record lacks: two words sent to a four-column vector give 0
        // in the last two. The cap at 16 keeps a longer record inside the array.
        float values[16] = {};
        std::memcpy(values, words, sizeof(uint32_t) * std::min<uint32_t>(property.WordCount(), 16));
        // Matrices go straight to GL. A one-row parameter that is not a plain vector matches
        // neither branch and keeps its value.
        if (property.rows == 4)
            applier.SetMatrix(parameter->index, values);
        else if (property.rows == 1 && parameter->IsVector())
            applier.SetVector(parameter->type != kShaderParamFloat, parameter->index, values, parameter->columns);
    }
}

void FogParamsVector(const GfxFogParams& fog, int fogMode, float out[4])
{
    // The factors turn a natural exponent into a base-two one: 2^(-d/ln 2) equals e^(-d), and
    // squaring the first factor gives the same 1/ln 2 for exp2.
    out[0] = fog.density * 1.2011224f; // 1/sqrt(ln 2)
    out[1] = fog.density * 1.442695f;  // 1/ln 2
    out[2] = 0.0f;
    out[3] = 0.0f;
    if (fogMode == 1)
    {
        // Linear fog becomes depth * z + w. Start 10 and end 110 give z = -0.01 and w = 1.1, so
        // the result is 1 at depth 10 and 0 at depth 110. A range within 0.0001 of zero gives 0
        // for both instead of dividing.
        float range = fog.end - fog.start;
        float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        out[2] = -inverse;
        out[3] = fog.end * inverse;
    }
}

void GLESUseProgram(DeviceStateGLES* state, unsigned program)
{
    if (state != nullptr)
    {
        // The recorded program lets repeated draws skip the GL call. This holds only while program
        // changes on this context go through here or update the record.
        if (state->activeProgram == program)
            return;
        state->activeProgram = program;
    }
    glUseProgram(program);
}

void GLESSetDrawTopology(int topology)
{
    if (gGLESDeviceState != nullptr)
        gGLESDeviceState->fixedFunction.topology = topology;
}

void ReportGLSLInfoLog(unsigned object, int kind, const char* text)
{
    // Zeroed so that an object without a log reads as empty. A longer log is cut to 4095
    // characters by GL.
    char log[4096] = {};
    if (kind == 2)
        glGetProgramInfoLog(object, sizeof(log), nullptr, log);
    else
        glGetShaderInfoLog(object, sizeof(log), nullptr, log);
    if (log[0] == '\0')
        return;
    if (text != nullptr)
    {
        ErrorStringFormat("-------- %s\n", ShaderName());
        ErrorStringFormat("-------- failed compiling %s:\n",
                          kind == 0 ? "vertex program" : "fragment shader");
        PrintLongMessageByLines(text, -1);
    }
    ErrorStringFormat("-------- GLSL error: %s\n\n", log);
}

bool CompileGLSLShader(unsigned shader, int kind, const std::string& text)
{
    const char* source = text.c_str();
    // A null length array makes GL read up to the terminating zero. GL copies the text, so the
    // string may go after this call.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        ReportGLSLInfoLog(shader, kind, source);
    return compiled == GL_TRUE;
}

void RegisterGLESConstantBuffers(const GpuProgramParameters& parameters)
{
    if (gGLESDeviceState == nullptr || gGLESDeviceState->constantBuffers == nullptr)
        return;
    for (const ConstantBufferParams& buffer : parameters.GetConstantBuffers())
        gGLESDeviceState->constantBuffers->Register(buffer.nameID, static_cast<uint32_t>(buffer.size));
}

void GLESFillProgramParameters(unsigned program, GpuProgramParameters& parameters)
{
    // Sampler units are assigned with uniform calls, which act on the current program, so it must
    // be made current before the table is filled.
    GLESUseProgram(gGLESDeviceState, program);
    FillGLSLUniformParams(program, parameters, nullptr, true, GetGraphicsCaps().glesHasUniformBuffers);
    RegisterGLESConstantBuffers(parameters);
}

namespace
{
// Every live program; made and dropped on the thread that drives the device, reached by more than
// one. Never destroyed: programs may go during the process's exit, after the globals.
struct LivePrograms
{
    std::mutex mutex;
    std::vector<GlslGpuProgramGLES*> programs;
};
// The function-local static is built on first use, so a program created during static
// initialization finds the list ready.
LivePrograms& Live()
{
    static LivePrograms* live = new LivePrograms;
    return *live;
}
}

void GlslGpuProgramGLES::ForgetAllContextNames()
{
    LivePrograms& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    // Zeroed names make DeleteVariant skip its GL calls and ApplyForFog return at once. The kept
    // texts and the failure flags are left as they are.
    for (GlslGpuProgramGLES* program : live.programs)
        for (int index = 0; index < kFogModes; ++index)
            program->m_VertexShaders[index] = program->m_FragmentShaders[index] = program->m_Programs[index] = 0;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, GpuProgramParameterInfo& info)
{
    {
        LivePrograms& live = Live();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.programs.push_back(this);
    }
    m_ProgramType = kGpuProgramCombinedGLSL;
    info.programFlag = true;
    // Leaves m_Programs[0] at 0, which ApplyForFog takes as nothing to apply.
    if (source.empty())
        return;
    // Set before the build and cleared only at the end, so an early return leaves the program
    // unsupported. The GL names of a failed build stay until the destructor deletes them.
    m_NotSupported = true;
    if (!Create(source, info.GetOrCreateChannels()))
    {
        LogPrintf("Warning: Creation of shader '%s' failed.\n", ShaderName());
        return;
    }
    GpuProgramParameters& parameters = info.GetOrCreateParameters();
    GLESFillProgramParameters(m_Programs[0], parameters);
    m_UniformCaches[0].Create(parameters, -1, -1);
    // Using exactly the device's limit is allowed: with 16 units, 16 textures pass and 17 do not.
    if (static_cast<int>(parameters.GetTextureParams().Size()) <= GetGraphicsCaps().maxTextureImageUnits)
        m_NotSupported = false;
    else
        LogPrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                  ShaderName());
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    {
        // Leaves the list before anything is torn down, so ForgetAllContextNames cannot reach a
        // half-destroyed program. The constructor always adds the object, so the search finds it.
        LivePrograms& live = Live();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.programs.erase(std::find(live.programs.begin(), live.programs.end(), this));
    }
    for (int index = 0; index < kFogModes; ++index)
    {
        DeleteVariant(index);
        m_UniformCaches[index].Destroy();
    }
}

// Works on a partly built variant and may be called twice, as the names end at 0. A shader still
// attached is only flagged by GL and goes when its program is deleted.
void GlslGpuProgramGLES::DeleteVariant(int index)
{
    if (m_VertexShaders[index] != 0)
        glDeleteShader(m_VertexShaders[index]);
    if (m_FragmentShaders[index] != 0)
        glDeleteShader(m_FragmentShaders[index]);
    if (m_Programs[index] != 0)
        glDeleteProgram(m_Programs[index]);
    m_VertexShaders[index] = m_FragmentShaders[index] = m_Programs[index] = 0;
}

bool GlslGpuProgramGLES::Create(const std::string& source, VertexChannelAssigns& channels)
{
    // CompileAndLink takes its program from m_Programs, so the name must exist before the call.
    m_Programs[0] = glCreateProgram();
    std::string vertex, fragment;
    SplitGLSLSource(source, vertex, fragment);
    if (!CompileAndLink(0, vertex, fragment, channels))
    {
        ReportGLSLInfoLog(m_Programs[0], 2, nullptr);
        return false;
    }
    // Kept only after success, and as split, without fog or default precision. GetFogVariant reads
    // an empty m_Source as having nothing to patch.
    m_VertexText = vertex;
    m_Source = fragment;
    return true;
}

bool GlslGpuProgramGLES::LoadFromBinaryCache(int index, const std::string& vertex, const std::string& path,
                                             VertexChannelAssigns& channels)
{
    std::vector<uint8_t> bytes;
    // Read first, so a cache miss returns before any attribute is bound.
    if (!ReadProgramBinaryCacheFile(path, bytes))
        return false;
    GLuint program = m_Programs[index];
    if (index == 0)
    {
        if (!BindGLSLVertexAttributes(vertex, channels, program, GetGraphicsCaps().glesMaxVertexAttribs))
            return false;
    }
    else
        CopyGLSLAttributeLocations(program, m_Programs[0]);
    return LoadProgramBinaryFromBytes(program, bytes);
}

// On failure the shader names made so far stay in the arrays for DeleteVariant. A cache hit
// returns before any shader is created, so GetVertexShader then gives 0 for that index.
bool GlslGpuProgramGLES::CompileAndLink(int index, const std::string& vertex, const std::string& fragment,
                                        VertexChannelAssigns& channels)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint program = m_Programs[index];
    std::string cachePath;
    if (caps.glesHasProgramBinaryCache)
    {
        cachePath = ProgramBinaryCacheFilePath(vertex, fragment);
        if (LoadFromBinaryCache(index, vertex, cachePath, channels))
            return true;
    }
    if (caps.glesMaxVertexTextureUnits == 0 && UsesVertexTextures(vertex))
    {
        ErrorStringFormat("GLES20: %s:\n", ShaderName());
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    m_VertexShaders[index] = glCreateShader(GL_VERTEX_SHADER);
    // Has to precede glLinkProgram, as GL ignores later bindings until another link.
    if (index == 0)
        BindGLSLVertexAttributes(vertex, channels, program, caps.glesMaxVertexAttribs);
    else
        CopyGLSLAttributeLocations(program, m_Programs[0]);
    if (!CompileGLSLShader(m_VertexShaders[index], 0, vertex))
        return false;

    m_FragmentShaders[index] = glCreateShader(GL_FRAGMENT_SHADER);
    // The precision is inserted into a temporary text, so the cache name and the kept source come
    // from the text without it.
    if (!CompileGLSLShader(m_FragmentShaders[index], 1, InsertGLSLDefaultPrecision(fragment, caps.glesHighpFragmentDefault)))
        return false;

    glAttachShader(program, m_VertexShaders[index]);
    glAttachShader(program, m_FragmentShaders[index]);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        ReportGLSLInfoLog(program, 2, nullptr);
        return false;
    }
    if (caps.glesHasProgramBinaryCache)
        StoreProgramBinaryInCache(program, cachePath);
    return true;
}

int GlslGpuProgramGLES::GetFogVariant(int fogMode, GpuProgramParameters& parameters, VertexChannelAssigns& channels)
{
    // Mode 0, a mode out of range, an earlier failure and a program without kept text all fall
    // back to the base program.
    if (fogMode <= 0 || fogMode >= kFogModes || m_FogVariantFailed[fogMode] || m_Source.empty())
        return 0;
    if (m_Programs[fogMode] != 0)
        return fogMode;
    // Patching edits the texts in place, so it works on copies and the next fog mode starts from
    // the unpatched ones.
    std::string vertex = m_VertexText, fragment = m_Source;
    bool room = CanAddFogVarying(vertex, GetGraphicsCaps().glesMaxVaryingVectors);
    if (!PatchGLSLForFog(vertex, fragment, fogMode, room))
    {
        LogPrintf("failed to patch fog code into shader\n");
        m_FogVariantFailed[fogMode] = true;
        return 0;
    }
    m_Programs[fogMode] = glCreateProgram();
    if (!CompileAndLink(fogMode, vertex, fragment, channels))
    {
        // Puts the name back to 0, so ApplyForFog falls back to index 0 for this mode rather than
        // using an unlinked program.
        DeleteVariant(fogMode);
        m_FogVariantFailed[fogMode] = true;
        return 0;
    }
    GLuint program = m_Programs[fogMode];
    GLESFillProgramParameters(program, parameters);
    // GL answers -1 for a uniform the linked program does not use; ApplyForFog tests for that
    // before sending.
    m_FogParamsLocations[fogMode] = glGetUniformLocation(program, kFogParamsUniformName);
    m_FogColorLocations[fogMode] = glGetUniformLocation(program, kFogColorUniformName);
    // Refilling the table can add names, so they are resolved before the cache is created from it.
    parameters.ResolveNameIndices();
    m_UniformCaches[fogMode].Create(parameters, m_FogParamsLocations[fogMode], m_FogColorLocations[fogMode]);
    return fogMode;
}

// The buffer must hold plain values, then uniform block values, then one TextureBinding per
// texture parameter, in table order.
int GlslGpuProgramGLES::ApplyForFog(const GpuProgramParameters& parameters, const uint8_t* preparedValues)
{
    if (m_Programs[0] == 0)
        return 0;
    GfxDevice* device = RealGfxDevice();
    int fog = device != nullptr ? device->GetFogParams().mode : 0;
    // A mode whose variant was not built or failed draws with the base program, without fog.
    if (fog < 0 || fog >= kFogModes || m_Programs[fog] == 0)
        fog = 0;
    GLESUseProgram(gGLESDeviceState, m_Programs[fog]);

    UniformCacheGLES& cache = m_UniformCaches[fog];
    const uint8_t* cursor = cache.ApplyValues(parameters, nullptr, preparedValues);
    cursor = SkipConstantBufferValues(parameters, cursor);
    for (const TextureParameter& texture : parameters.GetTextureParams())
    {
        TextureBinding binding;
        std::memcpy(&binding, cursor, sizeof(binding));
        cursor += sizeof(binding);
        ApplyTextureToUnit(texture.index, texture.samplerUnit, binding);
    }
    // An index above 0 implies a device, since a null one gave mode 0 above.
    if (fog > 0)
    {
        const GfxFogParams& params = device->GetFogParams();
        if (m_FogColorLocations[fog] != -1)
            cache.Set4(false, m_FogColorLocations[fog], params.color);
        float vector[4];
        FogParamsVector(params, fog, vector);
        if (m_FogParamsLocations[fog] != -1)
            cache.Set4(false, m_FogParamsLocations[fog], vector);
    }
    return fog;
}

void GLESParamApplier::SetVector(bool isInt, int location, const float* values, int columns)
{
    switch (columns)
    {
    case 1: m_Cache.Set1(isInt, location, values); break;
    case 2: m_Cache.Set2(isInt, location, values); break;
    case 3: m_Cache.Set3(isInt, location, values); break;
    case 4: m_Cache.Set4(isInt, location, values); break;
    default: break;
    }
}

void GLESParamApplier::SetMatrix(int location, const float matrix[16])
{
    // Bypasses the value cache, so each call reaches GL. The values are read column by column, as
    // GL_FALSE asks for no transposition.
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

void GLESParamApplier::SetTexture(int stage, int unit, int samplerUnit, int dimension, TextureID texture)
{
    m_Device.SetTexture(stage, unit, samplerUnit, texture, dimension, std::numeric_limits<float>::infinity());
}

// The caller owns the result. A failed build still returns an object, marked unsupported, rather
// than null.
GpuProgram* CreateGlslGpuProgramGLES(const std::string& source, GpuProgramParameterInfo& info)
{
    return new GlslGpuProgramGLES(source, info);
}

/*
 * Builds and caches GL programs for fixed-function state keys. FindOrCreate answers a repeated key
 * from its last result; otherwise it searches the program map, then the vertex and fragment shader
 * maps, compiling only what is absent before linking. The three key orders decide which keys count
 * as equal, and the two shader orders compare fewer fields, so that several programs can share a
 * shader. Apply then makes a program current and sends its parameter values.
 */
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"

#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES3/gl3.h>

#include <string>

FixedFunctionProgramGLES::FixedFunctionProgramGLES(unsigned vertexShader, unsigned fragmentShader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    m_Program = glCreateProgram();
    // Attribute locations take effect at link time, so they are bound before glLinkProgram.
    // Locations beyond the device's limit are left out, as GL would reject them.
    for (const GLSLVertexAttribute& attribute : kGLSLVertexAttributes)
        if (attribute.location < caps.glesMaxVertexAttribs)
            glBindAttribLocation(m_Program, static_cast<GLuint>(attribute.location), attribute.name);
    glAttachShader(m_Program, vertexShader);
    glAttachShader(m_Program, fragmentShader);
    glLinkProgram(m_Program);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        ReportGLSLInfoLog(m_Program, 2, nullptr);
        if (m_Program != 0)
            glDeleteProgram(m_Program);
        // Zero marks a failed link, and the destructor then has no program to delete.
        m_Program = 0;
        return;
    }
    // glUniform1i writes to the current program, so this one must be current before the samplers
    // are set.
    GLESUseProgram(gGLESDeviceState, m_Program);
    FillGLSLUniformParams(m_Program, m_Parameters, nullptr, false, caps.glesHasUniformBuffers);
    for (int unit = 0; unit < 8; ++unit)
    {
        GLint location = glGetUniformLocation(m_Program, ("u_sampler" + std::to_string(unit)).c_str());
        // Sampler u_sampler3 reads texture unit 3, and so on. A location of -1 means the linked
        // program does not use that sampler. The setting belongs to the program, so once is
        // enough.
        if (location != -1)
            glUniform1i(location, unit);
    }
    RegisterGLESConstantBuffers(m_Parameters);
    m_UniformCache.Create(m_Parameters, -1, -1);
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program != 0)
        glDeleteProgram(m_Program);
    m_UniformCache.Destroy();
}

void FixedFunctionProgramGLES::Apply(DeviceStateGLES* state, const BuiltinShaderParamValues& builtins)
{
    GLESUseProgram(state, m_Program);
    // Takes away the binding points given for an earlier program, so that the next commit binds
    // only buffers that receive a point after this.
    if (GetGraphicsCaps().glesHasUniformBuffers && state != nullptr && state->constantBuffers != nullptr)
        state->constantBuffers->ResetBindings();
    m_UniformCache.ApplyValues(m_Parameters, &builtins, nullptr);
}

namespace
{
// Compares field by field; the first difference decides.
class KeyOrder
{
public:
    template <class T>
    KeyOrder& Then(T a, T b)
    {
        // Once a field has differed, later ones cannot change the result. This gives the strict
        // ordering that a sorted map needs.
        if (m_Result == 0 && a != b)
            m_Result = a < b ? -1 : 1;
        return *this;
    }
    // Only units in use: both keys have the same unit count once it compared equal.
    KeyOrder& Units(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b)
    {
        // Must follow the comparison of unitCount: if the counts differ, the loop does not run.
        // With two units in use only units 0 and 1 are compared, so leftover values in the others
        // cannot separate two keys.
        int units = a.unitCount < 8 ? a.unitCount : 8;
        for (int unit = 0; unit < units && m_Result == 0; ++unit)
            Then(a.texGen[unit], b.texGen[unit])
                .Then(a.colorCombiners[unit], b.colorCombiners[unit])
                .Then(a.alphaCombiners[unit], b.alphaCombiners[unit]);
        return *this;
    }
    bool Less() const { return m_Result < 0; }

private:
    int m_Result = 0;
};
}

bool FixedFunctionProgramKeyLess::operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const
{
    return KeyOrder()
        .Then(a.lightTypes, b.lightTypes)
        .Then(a.texTransformBits, b.texTransformBits)
        .Then(a.cubeMask, b.cubeMask)
        .Then(a.unitCount, b.unitCount)
        .Then(a.lightCount, b.lightCount)
        .Then(a.fogMode, b.fogMode)
        .Then(a.alphaFunc, b.alphaFunc)
        .Then(a.flags, b.flags)
        .Units(a, b)
        .Less();
}

// Leaves out alphaFunc: keys that differ only there are equivalent here and can share a vertex
// shader. A field that starts to affect the vertex source must be added, or a key could get the
// wrong shader.
bool FixedFunctionVertexKeyLess::operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const
{
    return KeyOrder()
        .Then(a.lightTypes, b.lightTypes)
        .Then(a.texTransformBits, b.texTransformBits)
        .Then(a.cubeMask, b.cubeMask)
        .Then(a.unitCount, b.unitCount)
        .Then(a.lightCount, b.lightCount)
        .Then(a.fogMode, b.fogMode)
        .Then(a.flags, b.flags)
        .Units(a, b)
        .Less();
}

// Leaves out the light fields, texTransformBits and flags, so keys that differ only in those can
// share a fragment shader. The same rule holds for fields that affect the fragment source.
bool FixedFunctionFragmentKeyLess::operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const
{
    return KeyOrder()
        .Then(a.cubeMask, b.cubeMask)
        .Then(a.unitCount, b.unitCount)
        .Then(a.fogMode, b.fogMode)
        .Then(a.alphaFunc, b.alphaFunc)
        .Units(a, b)
        .Less();
}

FixedFunctionProgramCacheGLES::FixedFunctionProgramCacheGLES(int glslVersion, bool uniformBuffers)
    : m_GLSLVersion(glslVersion), m_UniformBuffers(uniformBuffers && glslVersion >= 300)
{
}

FixedFunctionProgramGLES* FixedFunctionProgramCacheGLES::FindOrCreate(const FixedFunctionStateGLES& key)
{
    // The null test makes m_LastKey count only while a program is remembered; ForgetAll and Clear
    // reset just the pointer. m_Programs owns the program.
    if (m_LastProgram != nullptr && key == m_LastKey)
        return m_LastProgram;
    m_LastProgram = FindOrCreateInMaps(key);
    m_LastKey = key;
    return m_LastProgram;
}

FixedFunctionProgramGLES* FixedFunctionProgramCacheGLES::FindOrCreateInMaps(const FixedFunctionStateGLES& key)
{
    auto found = m_Programs.find(key);
    if (found != m_Programs.end())
        return found->second.get();
    // A new program need not mean two new shaders. If only alphaFunc differs from an earlier key,
    // the vertex shader is found here and just the fragment shader is compiled.
    auto vertex = m_VertexShaders.find(key);
    if (vertex == m_VertexShaders.end())
    {
        unsigned shader = glCreateShader(GL_VERTEX_SHADER);
        CompileGLSLShader(shader, 0, GenerateFixedFunctionVertexShaderGLES(key, m_GLSLVersion, m_UniformBuffers));
        vertex = m_VertexShaders.emplace(key, shader).first;
    }
    auto fragment = m_FragmentShaders.find(key);
    if (fragment == m_FragmentShaders.end())
    {
        unsigned shader = glCreateShader(GL_FRAGMENT_SHADER);
        CompileGLSLShader(shader, 1, GenerateFixedFunctionFragmentShaderGLES(key, m_GLSLVersion));
        fragment = m_FragmentShaders.emplace(key, shader).first;
    }
    auto program = std::make_unique<FixedFunctionProgramGLES>(vertex->second, fragment->second);
    // A program that failed to link is stored too, so its key is not built again until the cache
    // is emptied.
    return m_Programs.emplace(key, std::move(program)).first->second.get();
}

void FixedFunctionProgramCacheGLES::ForgetAll()
{
    m_LastProgram = nullptr;
    // Runs before the maps are cleared, because clearing destroys the programs, and their
    // destructor deletes any GL program they still name. The shader names are dropped without a GL
    // call.
    for (auto& entry : m_Programs)
        entry.second->ForgetGLObjects();
    m_Programs.clear();
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
}

void FixedFunctionProgramCacheGLES::Clear()
{
    m_LastProgram = nullptr;
    // Programs go first: GL keeps a deleted shader alive while it is attached to a program.
    m_Programs.clear();
    for (const auto& [key, shader] : m_VertexShaders)
        glDeleteShader(shader);
    for (const auto& [key, shader] : m_FragmentShaders)
        glDeleteShader(shader);
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
}

// The OpenGL ES 2.0 device's draw preparation: the program of each draw and its per-draw
// built-ins; immediate mode, which draws through it; screenshots.

#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/TextureCombinersGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// Fixed vertex attribute locations of this device.
enum : unsigned
{
    kAttributePosition = 0,
    kAttributeColor = 1,
    kAttributeNormal = 2,
    // Texture unit n is read at location 3 + n, so unit 7 sits at location 10. ImmediateEnd relies
    // on this when it compares locations with the device's attribute limit.
    kAttributeTexCoord0 = 3,
};

enum
{
    // SendPerDrawBuiltins builds the texture matrix of these three modes from the device's
    // transforms. Modes 0 to 2 take the unit's own matrix instead.
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

Vector4f ToVector(const float values[4])
{
    return Vector4f(values[0], values[1], values[2], values[3]);
}

// The upper-left 3x3 scaled, for normalization mode 1 (uniform scale): w of the object vector is
// the inverse scale.
Matrix4x4f ScaledForNormalization(const Matrix4x4f& matrix, int normalizationMode, float inverseScale)
{
    // The work is done on a copy, so the device's matrix keeps its scale. With an object scale of
    // 2 the inverse scale is 0.5, which brings the three columns back to length 1. The translation
    // column is left alone, and in other modes the matrix comes back unchanged.
    Matrix4x4f scaled = matrix;
    if (normalizationMode == 1)
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                scaled.Get(row, column) *= inverseScale;
    return scaled;
}

// The affine inverse; the zero matrix for a singular input.
Matrix4x4f AffineInverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!matrix.InvertAffine(inverse))
        inverse.SetZero();
    return inverse;
}

// A negative location marks a uniform the program does not have, so callers may pass one without a
// check. They test it themselves only where the matrix costs something to compute. glUniform calls
// write into the program in use, so the right program has to be current by now.
void UploadMatrix(int location, const Matrix4x4f& matrix)
{
    if (location >= 0)
        glUniformMatrix4fv(location, 1, GL_FALSE, matrix.GetPtr());
}
}

// One cache serves the whole process and is built at the first call. BeforeDrawCall finds its
// generated programs here, and ClearFixedFunctionProgramCaches empties the same object.
FixedFunctionProgramCacheGLES& GetFixedFunctionProgramCacheGLES20()
{
    static FixedFunctionProgramCacheGLES cache(200, false);
    return cache;
}

void ClearFixedFunctionProgramCaches()
{
    GetFixedFunctionProgramCacheGLES20().Clear();
}

const GpuProgram* GfxDeviceGLES20::ActiveProgram() const
{
    return m_ActiveProgram;
}

// Only slot 1 of each array is read. The old program is dropped before the checks, so a null
// program, another program type or missing parameters leave m_ActiveProgram null, and
// BeforeDrawCall then falls back to a generated fixed-function program.
void GfxDeviceGLES20::SetShadersThreadable(const VertexChannelAssigns*, GpuProgram* const programs[6],
                                           const GpuProgramParameters* const parameters[6],
                                           const uint8_t* const preparedValues[6])
{
    GpuProgram* program = programs[1];
    m_ActiveProgram = nullptr;
    m_ActiveParameters = nullptr;
    m_ParameterBuffer.clear();
    if (program == nullptr || program->GetProgramType() != kGpuProgramCombinedGLSL || parameters[1] == nullptr)
        return;
    m_ActiveProgram = static_cast<GlslGpuProgramGLES*>(program);
    // The parameters are kept by pointer and must outlive the draws that use them. The prepared
    // values are copied below, so the caller may reuse that memory at once.
    m_ActiveParameters = parameters[1];
    // A negative size becomes 0 before the cast; as a size_t, -1 would turn into a huge length for
    // the copy.
    const size_t size = static_cast<size_t>(std::max(parameters[1]->GetPreparedSize(), 0));
    if (preparedValues[1] != nullptr)
        m_ParameterBuffer.assign(preparedValues[1], preparedValues[1] + size);
}

TextureCombinersHandle* GfxDeviceGLES20::CreateTextureCombiners(int count,
                                                                const Fragmora::TexEnvDescription* environments,
                                                                const Fragmora::DevicePropertySheet*, bool, bool)
{
    return CreateTextureCombinersGLES(count, environments);
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle*& combiners)
{
    FreeTextureCombiners(combiners);
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet)
{
    SetTextureCombinersFromSheet(*this, combiners, sheet);
}

void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                                    const float* constantColors)
{
    // Null combiners leave the texture units as they were, but the shader program is still dropped
    // below.
    if (combiners != nullptr)
    {
        const int units = ApplyTextureCombinerStages(m_State.fixedFunction, *combiners, bindings, constantColors);
        // Keeps the mask bits of the units just applied and drops the rest: 2 units give binary
        // 11, so only bits 0 and 1 can survive.
        const uint32_t below = (1u << units) - 1u;
        m_PositionMask &= below;
        m_NormalMask &= below;
    }
    // With no active program the next draw takes the fixed-function path in BeforeDrawCall. The
    // parameters and their values go too, since they belong to the program just dropped.
    m_ActiveProgram = nullptr;
    m_ActiveParameters = nullptr;
    m_ParameterBuffer.clear();
    ActivateUnit(0);
}

// Has to run right before each GL draw. It brings the shared built-in values up to date, then
// takes one of two paths: the active shader program with its prepared parameters, or a program
// generated from the fixed-function state. Both end in SendPerDrawBuiltins.
void GfxDeviceGLES20::BeforeDrawCall()
{
    m_Targets.BindActiveRenderTargets();
    // SendPerDrawBuiltins reads m_WorldView for most of its matrices, so it must be current before
    // either path below.
    UpdateWorldView();
    Vector4f* vectors = m_BuiltinParamValues.vectors;
    const FixedFunctionDeviceState& fixedFunction = m_State.fixedFunction;
    // With lighting off the material vectors are not refreshed and keep the values of the last lit
    // draw. The fog vectors below behave the same way when the fog mode is under 1.
    if (fixedFunction.lighting)
    {
        vectors[kShaderVecFFMatEmission] = ToVector(m_Values.emission);
        vectors[kShaderVecFFMatAmbient] = ToVector(m_Values.ambient);
        vectors[kShaderVecFFMatDiffuse] = ToVector(m_Values.diffuse);
        vectors[kShaderVecFFMatSpecular] = ToVector(m_Values.specular);
        const float shininess = m_Values.shininess;
        vectors[kShaderVecFFMatShininess] = Vector4f(shininess, shininess, shininess, shininess);
    }
    if (m_FogParams.mode >= 1)
    {
        vectors[kShaderVecFFFogColor] = ToVector(m_FogParams.color);
        float fog[4];
        FogParamsVector(m_FogParams, m_FogParams.mode, fog);
        vectors[kShaderVecFFFogParams] = ToVector(fog);
    }
    const float alphaReference = m_RenderState.GetAlphaReference();
    vectors[kShaderVecFFAlphaTestRef] = Vector4f(alphaReference, alphaReference, alphaReference, alphaReference);

    if (m_ActiveProgram != nullptr)
    {
        // The returned index selects the uniform cache that belongs to the variant just applied.
        // The built-ins and the property block must use that same index, or values would be
        // checked against another variant's uniforms.
        const int fog = m_ActiveProgram->ApplyForFog(*m_ActiveParameters, m_ParameterBuffer.data());
        SendPerDrawBuiltins(m_ActiveParameters->GetBuiltinParams(), &m_ActiveProgram->GetUniformCache(fog));
        // A renderer's property block goes over the pass's values, for this draw only.
        if (m_PendingProperties.size() != 0)
            ApplyPropertyRecordsGLES(*this, *m_ActiveParameters, m_ActiveProgram->GetUniformCache(fog),
                                     PendingPropertyRecords());
        m_PendingProperties.Clear();
        m_PendingValues.Clear();
        return;
    }
    // Pending properties are dropped on this path without being applied; left in place, they would
    // reach the next draw that has a shader program.
    m_PendingProperties.Clear();
    m_PendingValues.Clear();
    vectors[kShaderVecFFColor] = ToVector(m_Values.constantColor);
    // Stops at 8 even if more units are set, the number of unit slots the device handles.
    for (int unit = 0; unit < std::min(fixedFunction.unitCount, 8); ++unit)
        vectors[kShaderVecTextureEnvColor0 + unit] = ToVector(fixedFunction.units[unit].color);
    // The key is built from the fixed-function state, the fog mode and one capability. Draws whose
    // keys match get the same program from the cache, so a new one is needed only for a new
    // combination.
    FixedFunctionStateGLES key;
    BuildFixedFunctionStateGLES(fixedFunction, m_FogParams.mode, GetGraphicsCaps().glesHasAlphaTestQCOM, key);
    FixedFunctionProgramGLES* program = GetFixedFunctionProgramCacheGLES20().FindOrCreate(key);
    // Apply comes first because the uniforms sent next go to the program in use. These programs
    // are given no uniform cache, so the object scale goes straight to GL.
    program->Apply(&m_State, m_BuiltinParamValues);
    SendPerDrawBuiltins(program->GetParameters().GetBuiltinParams(), nullptr);
}

// Sends the values that follow from the current transforms. Each slot's index is a uniform
// location, negative when the program lacks that built-in; the checks here spare the products and
// inverses nobody would read.
void GfxDeviceGLES20::SendPerDrawBuiltins(const BuiltinMatrixParams& builtins, UniformCacheGLES* cache)
{
    const BuiltinParamEntry* slots = builtins.stateMatrices;
    const float inverseScale = m_BuiltinParamValues.objectVector.w;
    const int normalization = m_Values.normalizationMode;
    if (slots[kShaderInstanceMatMVP].index >= 0)
    {
        // Projection times world-view, in that order: a vertex is taken to view space first and
        // projected after that.
        Matrix4x4f mvp = m_Projection;
        mvp.MultiplyInPlace(m_WorldView);
        UploadMatrix(slots[kShaderInstanceMatMVP].index, mvp);
    }
    UploadMatrix(slots[kShaderInstanceMatMV].index, m_WorldView);
    if (slots[kShaderInstanceMatTransMV].index >= 0)
    {
        // Transposing a copy keeps m_WorldView intact for the uploads that follow.
        Matrix4x4f transposed = m_WorldView;
        UploadMatrix(slots[kShaderInstanceMatTransMV].index, transposed.Transpose());
    }
    if (slots[kShaderInstanceMatInvTransMV].index >= 0)
    {
        // The uniform scale is taken out before inverting. For a pure rotation scaled by 2, what
        // remains is the rotation, and its inverse transpose is that same rotation. A singular
        // matrix uploads as zeros.
        Matrix4x4f inverse = AffineInverse(ScaledForNormalization(m_WorldView, normalization, inverseScale));
        UploadMatrix(slots[kShaderInstanceMatInvTransMV].index, inverse.Transpose());
    }
    UploadMatrix(slots[kShaderInstanceMatM].index, m_World);
    if (slots[kShaderInstanceMatInvM].index >= 0)
        UploadMatrix(slots[kShaderInstanceMatInvM].index,
                     AffineInverse(ScaledForNormalization(m_World, normalization, inverseScale)));
    if (slots[kShaderInstanceMatNormalMatrix].index >= 0)
    {
        // The upper-left 3x3 is used directly, without an inverse, which keeps normals
        // perpendicular only while the scale is uniform.
        const Matrix4x4f scaled = ScaledForNormalization(m_WorldView, normalization, inverseScale);
        float normal[9];
        // Packs nine floats column by column, as GL expects without a transpose: row 2 of column 1
        // lands in normal[5].
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                normal[column * 3 + row] = scaled.Get(row, column);
        glUniformMatrix3fv(slots[kShaderInstanceMatNormalMatrix].index, 1, GL_FALSE, normal);
    }
    const BuiltinVectorEntry& scale = builtins.objectScale;
    if (scale.index >= 0)
    {
        // Up to four floats are read from this address, so x, y, z and w must lie next to each
        // other. The size picks how many are sent, and a size outside 1 to 4 sends nothing.
        const float* values = &m_BuiltinParamValues.objectVector.x;
        switch (scale.size)
        {
        case 1: cache != nullptr ? cache->Set1(false, scale.index, values) : glUniform1fv(scale.index, 1, values); break;
        case 2: cache != nullptr ? cache->Set2(false, scale.index, values) : glUniform2fv(scale.index, 1, values); break;
        case 3: cache != nullptr ? cache->Set3(false, scale.index, values) : glUniform3fv(scale.index, 1, values); break;
        case 4: cache != nullptr ? cache->Set4(false, scale.index, values) : glUniform4fv(scale.index, 1, values); break;
        default: break;
        }
    }

    const FixedFunctionDeviceState& fixedFunction = m_State.fixedFunction;
    // Covers all 8 slots, not just the units in use: a program may declare a matrix for a unit
    // past unitCount, and it then gets the identity rather than a value left by an earlier draw.
    for (int unit = 0; unit < 8; ++unit)
    {
        const int location = slots[kShaderInstanceMatTexture0 + unit].index;
        if (location < 0)
            continue;
        Matrix4x4f matrix;
        matrix.SetIdentity();
        if (unit < fixedFunction.unitCount)
        {
            const TextureUnitStateGLES& state = fixedFunction.units[unit];
            switch (state.texGen)
            {
            case kTexGenEyeLinear:
                // The world-view matrix takes the object position to eye space, and the unit's
                // matrix then works on that eye position.
                matrix = Matrix4x4f(state.matrix);
                matrix.MultiplyInPlace(m_WorldView);
                break;
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
            {
                const float* w = m_World.GetPtr();
                // The length of the world matrix's first column stands for the object's scale: a
                // column of (0, 2, 0) gives s = 0.5. A zero column gives s = 0 instead of a
                // division by zero.
                const float length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                const float s = length > 0.0f ? 1.0f / length : 0.0f;
                matrix = m_WorldView;
                // Elements 0 to 11 are the first three columns. One factor serves them all, so
                // only a uniform scale is fully removed. The translation is cleared next, because
                // reflections and normals are directions.
                for (int element = 0; element < 12; ++element)
                    matrix[element] *= s;
                matrix[12] = matrix[13] = matrix[14] = 0.0f;
                break;
            }
            case 0:
            case 1:
            case 2:
                if (!state.identityMatrix)
                    matrix = Matrix4x4f(state.matrix);
                break;
            default:
                // The error does not stop the upload; the unit gets the identity set above.
                ErrorStringFormat("Unknown TexGen mode %d", state.texGen);
                break;
            }
        }
        UploadMatrix(location, matrix);
    }
}

void GfxDeviceGLES20::SetEnabledVertexAttribArrays(uint32_t wanted)
{
    // The XOR leaves just the locations whose state differs, and the loop ends after the highest
    // of them. With binary 0111 enabled and 1011 wanted, the difference is 1100: location 2 is
    // disabled and location 3 enabled. This holds only while m_EnabledAttributes matches GL, which
    // is why ResetStateShadows disables the arrays and zeroes it together.
    for (uint32_t changed = wanted ^ m_EnabledAttributes, location = 0; changed != 0; ++location, changed >>= 1)
        if (changed & 1u)
        {
            if (wanted & (1u << location))
                glEnableVertexAttribArray(location);
            else
                glDisableVertexAttribArray(location);
        }
    m_EnabledAttributes = wanted;
}

void GfxDeviceGLES20::ImmediateBegin(int topology)
{
    m_Immediate.mode = topology;
    // Only the vertices are cleared. The current normal, colour and texture coordinates carry over
    // from the batch before.
    m_Immediate.vertices.clear();
}

void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_Immediate.vertices.size();
    // A long batch is drawn in parts, cut only at a multiple of this count so that no primitive is
    // split. Triangles need 3; 4 suits quads and also lines, as it holds two whole lines.
    const size_t primitive = m_Immediate.mode == 0 ? 3 : 4;
    if (count >= ImmediateModeGLES20::kFlushVertexCount && count % primitive == 0)
    {
        const int mode = m_Immediate.mode;
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    ImmediateVertexGLES20& current = m_Immediate.current;
    current.position[0] = x;
    current.position[1] = y;
    current.position[2] = z;
    // Pushes a copy of the whole current vertex, so normal, colour and coordinates must be set
    // before the position. Those not set again repeat on the next vertex.
    m_Immediate.vertices.push_back(current);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    float* normal = m_Immediate.current.normal;
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    uint8_t* color = m_Immediate.current.color;
    color[0] = ImmediateColorByte(r);
    color[1] = ImmediateColorByte(g);
    color[2] = ImmediateColorByte(b);
    color[3] = ImmediateColorByte(a);
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 8; ++unit)
        ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // A bad unit is logged and ignored; the check keeps the write inside the 8 coordinate sets of
    // the vertex.
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    float* coords = m_Immediate.current.texCoords[unit];
    coords[0] = x;
    coords[1] = y;
    coords[2] = z;
}

void GfxDeviceGLES20::ImmediateEnd()
{
    std::vector<ImmediateVertexGLES20>& vertices = m_Immediate.vertices;
    // An empty batch returns before it touches GL, the statistics or the pending properties.
    if (vertices.empty())
        return;
    const int mode = m_Immediate.mode;
    // The quad indices are uploaded at the first quad batch and reused while the buffer name stays
    // nonzero. Each quad takes 6 indices, for two triangles.
    if (mode == kPrimitiveQuads && m_Immediate.quadIndexBuffer == 0)
    {
        glGenBuffers(1, &m_Immediate.quadIndexBuffer);
        GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Immediate.quadIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, ImmediateModeGLES20::kBufferedQuads * 6 * sizeof(uint16_t),
                     m_Immediate.quadIndices.data(), GL_STATIC_DRAW);
    }
    // The vertices go through the dynamic buffer's chunk memory, drawn from the GL buffer its
    // release names (0 here: from the client memory itself).
    const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(ImmediateVertexGLES20));
    void* chunk = GLES2AcquireDynamicChunk(static_cast<DynamicGLES2VBO&>(GetDynamicVBO()), GL_ARRAY_BUFFER, bytes, false);
    std::memcpy(chunk, vertices.data(), bytes);
    const GLuint vertexBuffer = GLES2ReleaseDynamicChunk(bytes, false);
    GLES2BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The quad draw passes a null index pointer, which means offset 0 in the buffer bound here.
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mode == kPrimitiveQuads ? m_Immediate.quadIndexBuffer : 0);
    const GLsizei stride = sizeof(ImmediateVertexGLES20);
    // Addresses in client memory, or offsets into the buffer.
    const uintptr_t base = vertexBuffer == 0 ? reinterpret_cast<uintptr_t>(chunk) : 0;
    auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    uint32_t attributes = 1u << kAttributePosition | 1u << kAttributeNormal | 1u << kAttributeColor;
    glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ImmediateVertexGLES20, position)));
    glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ImmediateVertexGLES20, normal)));
    // The colour bytes are normalized, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(ImmediateVertexGLES20, color)));
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Generated programs read the coordinates of their units only; the driver would copy every
    // enabled client array at each draw.
    const int programUnits = m_ActiveProgram != nullptr ? 8 : m_State.fixedFunction.unitCount;
    const int units = std::min({caps.maxFixedFunctionTextureUnits, 8, programUnits});
    for (int unit = 0; unit < units; ++unit)
    {
        const unsigned location = kAttributeTexCoord0 + static_cast<unsigned>(unit);
        // Stops at the device's attribute limit: with 8 attributes, units 0 to 4 take locations 3
        // to 7, and unit 5 would need location 8.
        if (static_cast<int>(location) >= caps.glesMaxVertexAttribs)
            break;
        attributes |= 1u << location;
        glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(ImmediateVertexGLES20, texCoords) + sizeof(float[3]) * static_cast<size_t>(unit)));
    }
    // Arrays stay enabled between draws: switching them costs the driver a revalidation, and every
    // draw sets the pointers of the arrays it enables.
    SetEnabledVertexAttribArrays(attributes);

    BeforeDrawCall();
    const GLsizei count = static_cast<GLsizei>(vertices.size());
    // Stays -1 for a mode that draws nothing, which keeps such a batch out of the statistics.
    int primitives = -1;
    switch (mode)
    {
    case kPrimitiveTriangles:
        glDrawArrays(GL_TRIANGLES, 0, count);
        primitives = count / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        // A strip of 5 vertices makes 3 triangles; the clamp keeps 1 vertex from counting as -1.
        primitives = std::max(count - 2, 0);
        break;
    case kPrimitiveQuads:
        // For whole quads, 8 vertices give 12 indices and 4 triangles, and the statistics count
        // triangles, not quads.
        glDrawElements(GL_TRIANGLES, count / 2 * 3, GL_UNSIGNED_SHORT, nullptr);
        primitives = count / 2;
        break;
    case kPrimitiveLines:
        glDrawArrays(GL_LINES, 0, count);
        primitives = count / 2;
        break;
    default:
        break;
    }
    if (primitives >= 0)
    {
        m_Stats.drawCalls += 1;
        m_Stats.primitives += primitives;
        m_Stats.primitivesSent += primitives;
        m_Stats.vertices += count;
    }
    // While an index buffer is bound, GL takes index pointers as offsets into it, so it is unbound
    // for later draws from client memory.
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Without this, another ImmediateEnd with no ImmediateBegin before it would draw the same
    // vertices again.
    vertices.clear();
}

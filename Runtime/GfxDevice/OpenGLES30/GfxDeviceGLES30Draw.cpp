// The OpenGL ES 3.0 device's transforms, fixed-function state, textures and programs, and the
// preparation every draw makes right before its GL draw call.

#include "Runtime/GfxDevice/GLES/GLESSamplingParams.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3TextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GLES/TextureCombinersGLES.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32_t kUnknownProgram = 0xFFFFFFFFu;
// The stage arrays are indexed by program type; the whole GLSL program sits in the vertex slot.
constexpr int kVertexStage = kGpuProgramVertex;

void CopyColor(float out[4], const float in[4])
{
    std::memcpy(out, in, 4 * sizeof(float));
}

Vector4f ToVector(const float value[4])
{
    return Vector4f(value[0], value[1], value[2], value[3]);
}

// The upper 3x3 scaled by s.
void ScaleUpper3x3(Matrix4x4f& matrix, float s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            matrix.Get(row, column) *= s;
}

GLenum TextureTarget(int dimension)
{
    switch (dimension)
    {
    case 3: return GL_TEXTURE_3D;
    case 4: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}
}

void GLESDeviceState::Reset()
{
    shared.activeProgram = kUnknownProgram;
    FixedFunctionDeviceState& ff = shared.fixedFunction;
    ff.lighting = false;
    ff.specular = false;
    ff.colorMaterial = 255;
    ff.meshHasColors = true;
    ff.lightCount = 0;
    for (int& type : ff.lightTypes)
        type = 1;
    ff.unitCount = 0;
    for (int unit = 0; unit < kTextureUnits; ++unit)
        Unit(unit).Reset();
    for (float& component : diffuse)
        component = -1.0f;
    shininess = -1.0f;
    for (float& component : constantColor)
        component = -1.0f;
    activeTextureUnit = -1;
    positionMask = normalMask = 0;
    program = nullptr;
    programParameters = nullptr;
    preparedValues.clear();
    matrixDirty = kWorldDirty | kViewDirty | kProjectionDirty;
}

FixedFunctionProgramCacheGLES& GfxDeviceGLES30::FixedFunctionPrograms()
{
    static FixedFunctionProgramCacheGLES cache(300, true);
    return cache;
}

void GfxDeviceGLES30::DeleteFixedFunctionPrograms()
{
    FixedFunctionPrograms().Clear();
}

// Transforms

void GfxDeviceGLES30::SetWorldMatrix(const float matrix[16])
{
    m_State.world = Matrix4x4f(matrix);
    m_State.matrixDirty |= GLESDeviceState::kWorldDirty;
}

void GfxDeviceGLES30::SetViewMatrix(const float matrix[16])
{
    NullGfxDevice::SetViewMatrix(matrix);
    m_State.world.SetIdentity();
    m_State.matrixDirty |= GLESDeviceState::kWorldDirty | GLESDeviceState::kViewDirty;
}

void GfxDeviceGLES30::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    NullGfxDevice::SetProjectionMatrix(matrix);
    m_State.projection = matrix;
    m_State.matrixDirty |= GLESDeviceState::kProjectionDirty;
}

void GfxDeviceGLES30::GetWorldViewMatrix(Matrix4x4f& out) const
{
    // The product is cached by BeforeDrawCall; a query between draws computes it afresh.
    if (m_State.matrixDirty & (GLESDeviceState::kWorldDirty | GLESDeviceState::kViewDirty))
        MultiplyMatrices4x4(m_View, m_State.world, out);
    else
        out = m_State.worldView;
}

// Fixed-function state

void GfxDeviceGLES30::SetLightingFlags(bool lighting, bool specular, bool colorMaterial)
{
    FixedFunctionDeviceState& ff = m_State.shared.fixedFunction;
    ff.lighting = lighting;
    ff.specular = specular;
    // The vertex colour feeds ambient and diffuse.
    ff.colorMaterial = colorMaterial ? 2 : 0;
}

void GfxDeviceGLES30::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emission[4], float shininess)
{
    CopyColor(m_State.diffuse, diffuse);
    for (int i = 0; i < 3; ++i)
    {
        m_State.ambient[i] = ambient[i];
        m_State.specular[i] = specular[i];
        m_State.emission[i] = emission[i];
    }
    m_State.ambient[3] = m_State.specular[3] = m_State.emission[3] = 1.0f;
    m_State.shininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES30::SetColor(const float color[4])
{
    CopyColor(m_State.constantColor, color);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES30::DisableLights(int firstLight)
{
    const int count = std::clamp(firstLight, 0, GetGraphicsCaps().maxLights);
    m_State.shared.fixedFunction.lightCount = count;
    for (int light = count; light < 4; ++light)
    {
        m_BuiltinParamValues.vectors[kShaderVecLightPosition0 + light] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        m_BuiltinParamValues.vectors[kShaderVecLightColor0 + light] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void GfxDeviceGLES30::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 3)
        return;
    m_State.shared.fixedFunction.lightTypes[light] = data.type;
    ComputeVertexLightParams(light, data);
}

void GfxDeviceGLES30::SetAmbient(const float color[4])
{
    CopyColor(m_State.ambientLight, color);
    m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient] = ToVector(color);
}

void GfxDeviceGLES30::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES30::DisableFog()
{
    if (m_FogParams.mode != 0)
    {
        m_FogParams.mode = 0;
        m_FogParams.density = 0.0f;
    }
}

// Textures

void GfxDeviceGLES30::SetActiveTextureUnit(int unit)
{
    if (m_State.activeTextureUnit == unit)
        return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    m_State.activeTextureUnit = unit;
}

void GfxDeviceGLES30::RefreshTexGenMasks(int unit)
{
    if (unit >= 32)
        return;
    const TextureUnitStateGLES& record = m_State.Unit(unit);
    const uint32_t bit = 1u << unit;
    m_State.positionMask = record.needsPosition ? m_State.positionMask | bit : m_State.positionMask & ~bit;
    m_State.normalMask = record.needsNormal ? m_State.normalMask | bit : m_State.normalMask & ~bit;
}

void GfxDeviceGLES30::SetTexture(int, int unit, int, TextureID texture, int dimension, float mipBias)
{
    if (dimension == 1 || unit < 0 || unit >= GLESDeviceState::kTextureUnits)
        return;
    const intptr_t native = TextureIdMap::Query(texture);
    if (native == 0)
        return;
    const int32_t name = static_cast<int32_t>(native);
    TextureUnitStateGLES& record = m_State.Unit(unit);
    int& inUse = m_State.UnitsInUse();
    if (unit < inUse && record.texture == name)
        return;
    SetActiveTextureUnit(unit);
    glBindTexture(TextureTarget(dimension), static_cast<GLuint>(name));
    inUse = std::max(inUse, unit + 1);
    record.texture = name;
    record.dimension = dimension;
    if (record.texGen == -1)
        record.SetTexGen(0);
    RefreshTexGenMasks(unit);
    // Only kept: this device does not apply it.
    if (!(std::isinf(mipBias) && mipBias > 0.0f))
        record.mipBias = mipBias;
}

void GfxDeviceGLES30::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy,
                                       bool hasMipMaps, int)
{
    BindGLES3TextureForWriting(texture, dimension);
    const GLenum target = TextureTarget(dimension);
    ApplyGLESSamplingParams(target, filter, wrap, anisotropy, hasMipMaps);
}

void GfxDeviceGLES30::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    if (unit < 0 || unit >= GLESDeviceState::kTextureUnits)
        return;
    TextureUnitStateGLES& record = m_State.Unit(unit);
    record.SetTexGen(texGen);
    if (identity)
        std::memcpy(record.matrix, Matrix4x4f::identity.GetPtr(), sizeof(record.matrix));
    else
        std::memcpy(record.matrix, matrix, sizeof(record.matrix));
    record.identityMatrix = identity;
    const float* m = record.matrix;
    record.projected = dimension == 2 && !identity && (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f);
    RefreshTexGenMasks(unit);
}

TextureCombinersHandle* GfxDeviceGLES30::CreateTextureCombiners(int count,
                                                                const Fragmora::TexEnvDescription* environments,
                                                                const Fragmora::DevicePropertySheet*, bool, bool)
{
    return CreateTextureCombinersGLES(count, environments);
}

void GfxDeviceGLES30::DeleteTextureCombiners(TextureCombinersHandle*& combiners)
{
    FreeTextureCombiners(combiners);
}

void GfxDeviceGLES30::SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet)
{
    SetTextureCombinersFromSheet(*this, combiners, sheet);
}

void GfxDeviceGLES30::SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                                    const float* constantColors)
{
    if (combiners == nullptr)
        return;
    const int units = ApplyTextureCombinerStages(m_State.shared.fixedFunction, *combiners, bindings, constantColors);
    const uint32_t below = units >= 32 ? 0xFFFFFFFFu : (1u << units) - 1u;
    m_State.positionMask &= below;
    m_State.normalMask &= below;
    m_State.program = nullptr;
    m_State.programParameters = nullptr;
    SetActiveTextureUnit(0);
}

bool GfxDeviceGLES30::IsPositionRequiredForTexGenUnit(int unit) const
{
    return m_State.program == nullptr && unit >= 0 && unit < m_State.shared.fixedFunction.unitCount && unit < 32 &&
           m_State.Unit(unit).needsPosition;
}

bool GfxDeviceGLES30::IsNormalRequiredForTexGenUnit(int unit) const
{
    return m_State.program == nullptr && unit >= 0 && unit < m_State.shared.fixedFunction.unitCount && unit < 32 &&
           m_State.Unit(unit).needsNormal;
}

bool GfxDeviceGLES30::IsPositionRequiredForTexGen() const
{
    return m_State.program == nullptr && m_State.positionMask != 0;
}

bool GfxDeviceGLES30::IsNormalRequiredForTexGen() const
{
    return m_State.program == nullptr && m_State.normalMask != 0;
}

// Programs

const GpuProgram* GfxDeviceGLES30::ActiveProgram() const
{
    return m_State.program;
}

void GfxDeviceGLES30::SetShadersThreadable(const VertexChannelAssigns*, GpuProgram* const programs[6],
                                           const GpuProgramParameters* const parameters[6],
                                           const uint8_t* const preparedValues[6])
{
    GpuProgram* vertex = programs != nullptr ? programs[kVertexStage] : nullptr;
    auto* glsl = vertex != nullptr && vertex->GetProgramType() == kGpuProgramCombinedGLSL
                     ? dynamic_cast<GlslGpuProgramGLES*>(vertex)
                     : nullptr;
    const GpuProgramParameters* table = parameters != nullptr ? parameters[kVertexStage] : nullptr;
    if (glsl == nullptr || table == nullptr)
    {
        m_State.program = nullptr;
        m_State.programParameters = nullptr;
        m_State.preparedValues.clear();
        return;
    }
    m_State.program = glsl;
    m_State.programParameters = table;
    const uint8_t* values = preparedValues[kVertexStage];
    const size_t size = values != nullptr ? static_cast<size_t>(table->GetPreparedSize()) : 0;
    m_State.preparedValues.assign(values, values + size);
}

void GfxDeviceGLES30::SetConstantBufferInfo(int nameID, int size)
{
    if (size > 0)
        m_State.constantBuffers.Register(nameID, static_cast<uint32_t>(size));
}

// Draw preparation

void GfxDeviceGLES30::UploadBuiltinMatrix(const GpuProgramParameters& parameters, int builtin, const float* matrix)
{
    const BuiltinParamEntry& entry = parameters.GetBuiltinParams().stateMatrices[builtin];
    if (entry.index < 0)
        return;
    const bool normalMatrix = builtin == kShaderInstanceMatNormalMatrix;
    if (entry.constantBuffer < 0)
    {
        if (normalMatrix)
        {
            const float packed[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                     matrix[6], matrix[8], matrix[9], matrix[10]};
            glUniformMatrix3fv(entry.index, 1, GL_FALSE, packed);
        }
        else
            glUniformMatrix4fv(entry.index, 1, GL_FALSE, matrix);
        return;
    }
    // The entry names its block by the block's name ID, not by its place in the list.
    const ConstantBufferParams* found = nullptr;
    for (const ConstantBufferParams& candidate : parameters.GetConstantBuffers())
        if (candidate.nameID == entry.constantBuffer)
            found = &candidate;
    if (found == nullptr)
        return;
    const ConstantBufferParams& block = *found;
    const int buffer = m_State.constantBuffers.Find(block.nameID, block.bindPoint, static_cast<uint32_t>(block.size));
    // A mat3 in a block keeps each column in 16 bytes, so the first 44 bytes of the 4x4 hold it.
    m_State.constantBuffers.SetBytes(buffer, static_cast<uint32_t>(entry.index), matrix,
                                     normalMatrix ? 44u : 64u);
}

void GfxDeviceGLES30::UploadBuiltinMatrices(const GpuProgramParameters& parameters)
{
    const Matrix4x4f& worldView = m_State.worldView;
    const float inverseScale = m_BuiltinParamValues.objectVector.w;
    const bool rescale = m_State.normalization == 1;
    // Only the matrices the program reads are computed: most read the MVP alone, and the inverses
    // would cost more than the rest of the draw's preparation.
    const BuiltinParamEntry* entries = parameters.GetBuiltinParams().stateMatrices;
    auto reads = [entries](int builtin) { return entries[builtin].index >= 0; };
    Matrix4x4f scratch, inverse;

    if (reads(kShaderInstanceMatMVP))
    {
        MultiplyMatrices4x4(m_State.projection, worldView, scratch);
        UploadBuiltinMatrix(parameters, kShaderInstanceMatMVP, scratch.GetPtr());
    }
    if (reads(kShaderInstanceMatMV))
        UploadBuiltinMatrix(parameters, kShaderInstanceMatMV, worldView.GetPtr());
    if (reads(kShaderInstanceMatTransMV))
    {
        scratch = worldView;
        UploadBuiltinMatrix(parameters, kShaderInstanceMatTransMV, scratch.Transpose().GetPtr());
    }
    if (reads(kShaderInstanceMatInvTransMV))
    {
        scratch = worldView;
        if (rescale)
            ScaleUpper3x3(scratch, inverseScale);
        scratch.InvertAffine(inverse);
        UploadBuiltinMatrix(parameters, kShaderInstanceMatInvTransMV, inverse.Transpose().GetPtr());
    }
    if (reads(kShaderInstanceMatM))
        UploadBuiltinMatrix(parameters, kShaderInstanceMatM, m_State.world.GetPtr());
    if (reads(kShaderInstanceMatInvM))
    {
        scratch = m_State.world;
        if (rescale)
            ScaleUpper3x3(scratch, inverseScale);
        scratch.InvertAffine(inverse);
        UploadBuiltinMatrix(parameters, kShaderInstanceMatInvM, inverse.GetPtr());
    }
    if (reads(kShaderInstanceMatNormalMatrix))
    {
        scratch = worldView;
        scratch.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        if (rescale)
            ScaleUpper3x3(scratch, inverseScale);
        UploadBuiltinMatrix(parameters, kShaderInstanceMatNormalMatrix, scratch.GetPtr());
    }

    const BuiltinVectorEntry& scale = parameters.GetBuiltinParams().objectScale;
    if (scale.index >= 0 && scale.constantBuffer < 0)
    {
        const float* vector = &m_BuiltinParamValues.objectVector.x;
        switch (scale.size)
        {
        case 1: glUniform1fv(scale.index, 1, vector); break;
        case 2: glUniform2fv(scale.index, 1, vector); break;
        case 3: glUniform3fv(scale.index, 1, vector); break;
        default: glUniform4fv(scale.index, 1, vector); break;
        }
    }
}

void GfxDeviceGLES30::UploadTextureMatrices(const GpuProgramParameters& parameters)
{
    const int inUse = m_State.shared.fixedFunction.unitCount;
    for (int unit = 0; unit < 8; ++unit)
    {
        const int builtin = kShaderInstanceMatTexture0 + unit;
        if (parameters.GetBuiltinParams().stateMatrices[builtin].index < 0)
            continue;
        const TextureUnitStateGLES& record = m_State.Unit(unit);
        Matrix4x4f matrix = Matrix4x4f::identity;
        if (unit < inUse)
        {
            switch (record.texGen)
            {
            case 0:
            case 1:
            case 2:
                if (!record.identityMatrix)
                    matrix = Matrix4x4f(record.matrix);
                break;
            case 3: MultiplyMatrices4x4(Matrix4x4f(record.matrix), m_State.worldView, matrix); break;
            case 4:
            case 5:
            {
                const float length = Magnitude(m_State.world.GetAxisX());
                matrix = m_State.worldView;
                if (length > 0.0f)
                    ScaleUpper3x3(matrix, 1.0f / length);
                matrix.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                break;
            }
            default:
                ErrorStringFormat("Unknown TexGen mode %d", record.texGen);
                break;
            }
        }
        UploadBuiltinMatrix(parameters, builtin, matrix.GetPtr());
    }
}

const GpuProgramParameters* GfxDeviceGLES30::ApplyFixedFunctionProgram()
{
    Vector4f* vectors = m_BuiltinParamValues.vectors;
    vectors[kShaderVecFFColor] = ToVector(m_State.constantColor);
    const int units = std::min(m_State.shared.fixedFunction.unitCount, 8);
    for (int unit = 0; unit < units; ++unit)
        vectors[kShaderVecTextureEnvColor0 + unit] = ToVector(m_State.Unit(unit).color);
    FixedFunctionStateGLES key;
    BuildFixedFunctionStateGLES(m_State.shared.fixedFunction, m_FogParams.mode, GetGraphicsCaps().glesHasAlphaTestQCOM,
                                key);
    FixedFunctionProgramGLES* program = FixedFunctionPrograms().FindOrCreate(key);
    program->Apply(&m_State.shared, m_BuiltinParamValues);
    return &program->GetParameters();
}

void GfxDeviceGLES30::ApplyPropertyBlock(int fogIndex)
{
    if (m_State.program != nullptr && m_PendingProperties.size() != 0)
    {
        GLESParamApplier applier(*this, m_State.program->GetUniformCache(fogIndex));
        const GpuProgramParameters& parameters = *m_State.programParameters;
        const MaterialPropertyRecords pending = PendingPropertyRecords();
        for (const ShaderPropertyRecord& property : m_PendingProperties)
        {
            if (!pending.HoldsValueOf(property))
                continue;
            const uint32_t* words = m_PendingValues.data() + property.valueOffset;
            if (property.textureDimension != 0)
            {
                if (const TextureParameter* texture = parameters.FindTextureParam(property.nameID,
                                                                                  property.textureDimension))
                    SetTexture(0, texture->index, texture->samplerUnit, TextureID(words[0]),
                               property.textureDimension, 0.0f);
                continue;
            }
            const ValueParameter* parameter = parameters.FindValueParamByName(property.nameID, nullptr);
            if (parameter == nullptr || parameter->rows != property.rows)
                continue;
            float values[16] = {};
            std::memcpy(values, words, sizeof(uint32_t) * std::min<uint32_t>(property.WordCount(), 16));
            if (property.rows == 4)
                applier.SetMatrix(parameter->index, values);
            else if (property.rows == 1 && parameter->IsVector())
                applier.SetVector(parameter->type != kShaderParamFloat, parameter->index, values, parameter->columns);
        }
    }
    m_PendingProperties.Clear();
    m_PendingValues.Clear();
}

void GfxDeviceGLES30::BeforeDrawCall()
{
    GLESDeviceState& state = m_State;
    if (state.matrixDirty & (GLESDeviceState::kWorldDirty | GLESDeviceState::kViewDirty))
    {
        MultiplyMatrices4x4(m_View, state.world, state.worldView);
        state.matrixDirty &= ~static_cast<uint32_t>(GLESDeviceState::kWorldDirty | GLESDeviceState::kViewDirty);
    }
    Vector4f* vectors = m_BuiltinParamValues.vectors;
    if (state.shared.fixedFunction.lighting)
    {
        vectors[kShaderVecFFMatEmission] = ToVector(state.emission);
        vectors[kShaderVecFFMatAmbient] = ToVector(state.ambient);
        vectors[kShaderVecFFMatDiffuse] = ToVector(state.diffuse);
        vectors[kShaderVecFFMatSpecular] = ToVector(state.specular);
        vectors[kShaderVecFFMatShininess] = Vector4f(state.shininess, state.shininess, state.shininess, state.shininess);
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

    const GpuProgramParameters* parameters = nullptr;
    int fogIndex = 0;
    if (state.program != nullptr)
    {
        fogIndex = state.program->ApplyForFog(*state.programParameters, state.preparedValues.data());
        parameters = state.programParameters;
    }
    else
        parameters = ApplyFixedFunctionProgram();

    UploadBuiltinMatrices(*parameters);
    UploadTextureMatrices(*parameters);
    ApplyPropertyBlock(fogIndex);
    state.constantBuffers.Commit();
}

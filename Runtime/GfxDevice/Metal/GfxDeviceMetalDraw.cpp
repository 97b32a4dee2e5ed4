// The Metal device's draw preparation: matrices, fixed-function state and its generated
// programs, the per-draw constant block, vertex streams, vertex buffers and immediate mode.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalVBO.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Turns matrix, material, light, texture-unit and stream settings into the state and constants of
// one Metal draw, and feeds immediate-mode vertices into the same path. Setters mostly record
// values in shared device state; the work happens when PrepareDraw runs. It picks generated
// programs when either the vertex or the fragment program is missing, has BeforeDrawCall open the
// encoder and fill the constant block, then applies the pipeline and the fog buffers. The order
// matters: the constant layout must exist before values are written, and the encoder before
// anything is bound to it. Pending property values last until a draw consumes them.
const uint32_t kWorldDirty = 1;
const uint32_t kViewDirty = 2;
const uint32_t kProjectionDirty = 4;
const int kColorTarget = 2;
const int kColorChannel = 2;
const int kMatrixBytes = 64;
const int kImmediateFlushCount = 2044;

// Touches only the rotation and scale part in place; the translation and the bottom row stay as
// they were.
void ScaleUpper3x3(Matrix4x4f& matrix, float scale)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            matrix.Get(row, column) *= scale;
}

void CopyVector(const float* from, Vector4f& to)
{
    to = Vector4f(from[0], from[1], from[2], from[3]);
}

uint8_t ColorByte(float value)
{
    if (value > 1.0f)
        return 255;
    // Written as a negated test because every comparison with NaN is false: NaN gets through the
    // check above and stops here, before a conversion to an integer that would be undefined.
    if (!(value > 0.0f)) // NaN too
        return 0;
    // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// The first constant block's size, or -1 without one.
int32_t StageBytes(const GpuProgramParameters& parameters)
{
    const DynamicArray<ConstantBufferParams>& blocks = parameters.GetConstantBuffers();
    return blocks.size() != 0 ? blocks[0].size : -1;
}

// The sum is made in 64 bits so that a large offset cannot wrap round and pass. With a 256-byte
// stage, 64 bytes at 192 fit and at 200 (end 264) do not. A negative offset, which marks a
// constant the program lacks, is refused too, as is any write when StageBytes gave -1.
bool FitsIn(int32_t offset, int32_t bytes, int32_t stageBytes)
{
    return offset >= 0 && int64_t(offset) + bytes <= stageBytes;
}
}

// Matrices

void GfxDeviceMetal::SetWorldMatrix(const float matrix[16])
{
    m_World = Matrix4x4f(matrix);
    m_MatrixDirty |= kWorldDirty;
}

// Setting the view also resets the world matrix to identity, so a caller must set the view first
// and the world after it. Both dirty bits are raised because the cached world-view product depends
// on both.
void GfxDeviceMetal::SetViewMatrix(const float matrix[16])
{
    m_MatrixDirty |= kWorldDirty | kViewDirty;
    m_View = Matrix4x4f(matrix);
    m_BuiltinParamValues.matrices[kShaderMatView] = m_View;
    m_World.SetIdentity();
}

// Two versions are kept: m_Projection is the matrix as given, while the built-in value is
// converted for the device with the invert flag as it stands now. The matrices written for shaders
// use the converted one.
void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    Matrix4x4f& device = m_BuiltinParamValues.matrices[kShaderMatProj];
    device = matrix;
    MakeDeviceProjectionMatrix(device, false, GetInvertProjectionMatrix());
    m_MatrixDirty |= kProjectionDirty;
}

void GfxDeviceMetal::GetWorldViewMatrix(Matrix4x4f& out) const
{
    // The cache is refreshed by the next draw; a query computes it afresh.
    if (m_MatrixDirty & (kWorldDirty | kViewDirty))
        MultiplyMatrices4x4(m_View, m_World, out);
    else
        out = m_WorldView;
}

// Fixed-function state

void GfxDeviceMetal::SetLightingFlags(bool lighting, bool specular, bool colorMaterial)
{
    m_FixedFunction.lighting = lighting;
    m_FixedFunction.specular = specular;
    // The interface passes a flag; a device caller with a mode uses SetColorMaterialMode.
    m_FixedFunction.colorMaterial = colorMaterial ? 2 : 0;
}

// The values stay in the device's own copies; ApplyFixedFunctionPrograms moves them to the shader
// vectors, and only while lighting is on. Diffuse alone keeps the caller's alpha.
void GfxDeviceMetal::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                 const float emission[4], float shininess)
{
    std::copy(ambient, ambient + 4, m_MaterialAmbient);
    std::copy(diffuse, diffuse + 4, m_MaterialDiffuse);
    std::copy(specular, specular + 4, m_MaterialSpecular);
    std::copy(emission, emission + 3, m_MaterialEmission);
    m_MaterialAmbient[3] = m_MaterialSpecular[3] = m_MaterialEmission[3] = 1.0f;
    const float clamped = std::min(shininess, 1.0f);
    // A shininess of 0.5 becomes 64, and 1 or more becomes 128.
    m_MaterialShininess = clamped < 0.0f ? 0.0f : clamped * 128.0f;
}

// Goes straight into the built-in vectors with no dirty flag; the next write of constants picks it
// up.
void GfxDeviceMetal::SetColor(const float color[4])
{
    CopyVector(color, m_BuiltinParamValues.vectors[kShaderVecFFColor]);
}

void GfxDeviceMetal::SetAmbient(const float color[4])
{
    CopyVector(color, m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient]);
}

// Lights below firstLight stay active, so this call is also what sets the light count. With
// firstLight 2 and a maximum of 8, the count becomes 2 and lights 2 to 7 are reset.
void GfxDeviceMetal::DisableLights(int firstLight)
{
    const int maximum = std::min(GetGraphicsCaps().maxLights, 8);
    m_FixedFunction.lightCount = std::clamp(firstLight, 0, maximum);
    for (int light = m_FixedFunction.lightCount; light < maximum; ++light)
    {
        // Black with a position whose w is 0 is a directional light that adds nothing, so a
        // program that reads an unused slot does not see the values of an earlier light.
        m_BuiltinParamValues.vectors[kShaderVecLightColor0 + light] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        m_BuiltinParamValues.vectors[kShaderVecLightPosition0 + light] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

// Fills the slot without changing lightCount; a light counts only when DisableLights was given a
// higher index. Indices out of range are ignored.
void GfxDeviceMetal::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= std::min(GetGraphicsCaps().maxLights, 8))
        return;
    m_FixedFunction.lightTypes[light] = data.type;
    ComputeVertexLightParams(light, data);
}

// Sets or clears one bit per unit, so the whole-device queries can test a mask instead of walking
// the units. The unit must already be checked to lie in 0 to 7, as SetUnitTransform does.
void MetalDeviceState::UpdateTexGenMasks(int unit)
{
    const MetalTextureUnitState& record = m_FixedFunction.units[unit];
    const uint32_t bit = 1u << unit;
    m_TexGenMasks[0] = record.needsPosition ? m_TexGenMasks[0] | bit : m_TexGenMasks[0] & ~bit;
    m_TexGenMasks[1] = record.needsNormal ? m_TexGenMasks[1] | bit : m_TexGenMasks[1] & ~bit;
}

void GfxDeviceMetal::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    SetUnitTransform(unit, dimension, texGen, identity, matrix);
}

void MetalDeviceState::SetUnitTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    if (unit < 0 || unit >= 8)
        return;
    MetalTextureUnitState& record = m_FixedFunction.units[unit];
    record.texGen = static_cast<uint8_t>(texGen);
    // Modes 2 and 3 generate coordinates from the position, modes 1, 4 and 5 from the normal; mode
    // 0 needs neither.
    record.needsPosition = texGen == 2 || texGen == 3;
    record.needsNormal = texGen == 1 || texGen == 4 || texGen == 5;
    // A null matrix stores identity values even when the identity flag is false, so the record
    // always holds 16 usable floats.
    std::memcpy(record.matrix, identity || matrix == nullptr ? Matrix4x4f::identity.GetPtr() : matrix, sizeof(record.matrix));
    record.identity = identity ? 1 : 0;
    const float* m = record.matrix;
    // Elements 3, 7, 11 and 15 form the row that produces w. If they are 0, 0, 0, 1, then w stays
    // 1 for a point and no divide is needed; a matrix with element 11 at 1 and element 15 at 0
    // makes w equal to z and counts as projective.
    const bool projective = m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f;
    record.projected = dimension == 2 && !identity && projective ? 1 : 0;
    // Must follow the two needs flags, which it reads.
    UpdateTexGenMasks(unit);
}

// A unit past unitCount may still hold flags from a larger combiner set, so the count is checked
// before the record. An active vertex program computes its own coordinates, which makes the answer
// false.
bool GfxDeviceMetal::IsPositionRequiredForTexGenUnit(int unit) const
{
    return unit >= 0 && unit < m_FixedFunction.unitCount && !IsShaderActive(kGpuProgramVertex) &&
           m_FixedFunction.units[unit].needsPosition != 0;
}

bool GfxDeviceMetal::IsNormalRequiredForTexGenUnit(int unit) const
{
    return unit >= 0 && unit < m_FixedFunction.unitCount && !IsShaderActive(kGpuProgramVertex) &&
           m_FixedFunction.units[unit].needsNormal != 0;
}

TextureCombinersHandle* GfxDeviceMetal::CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                               const Fragmora::DevicePropertySheet* sheet, bool, bool)
{
    // Without a sheet every unit's texgen nibble is 0; with one, what the sheet gives each unit's
    // texture (15 for a texture it does not have).
    uint32_t texGens = 0;
    // The limit of 8 matches both the unit records and the 32-bit word: a ninth nibble would need
    // a shift by 32, which is undefined. A negative count runs no turn of the loop.
    for (int unit = 0; sheet != nullptr && environments != nullptr && unit < std::min(count, 8); ++unit)
    {
        int32_t textureID = 0, texGen = 0;
        Fragmora::PropertyBinding::LookupInSheet(environments[unit], textureID, texGen, *sheet);
        // Each unit gets four bits, lowest unit first: mode 3 on unit 1 adds 0x30. The mask keeps
        // a negative mode from spilling into the nibbles of other units.
        texGens |= (static_cast<uint32_t>(texGen) & 0xFu) << (4 * unit);
    }
    return NewTextureCombiners(count, environments, texGens);
}

void GfxDeviceMetal::DeleteTextureCombiners(TextureCombinersHandle*& combiners)
{
    FreeTextureCombiners(combiners);
}

void GfxDeviceMetal::SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet)
{
    SetTextureCombinersFromSheet(*this, combiners, sheet);
}

void GfxDeviceMetal::SetTextureUnitCombiners(int unit, uint32_t color, uint32_t alpha)
{
    if (unit < 0 || unit >= 8)
        return;
    m_FixedFunction.units[unit].colorCombiner = static_cast<int32_t>(color);
    m_FixedFunction.units[unit].alphaCombiner = static_cast<int32_t>(alpha);
}

// Makes the set current by filling the unit records that the generated programs are keyed on. A
// null set changes nothing. Both arrays are optional, but when given they must cover every unit
// used: one binding and four floats each.
void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                                   const float* constantColors)
{
    if (combiners == nullptr)
        return;
    // The device keeps 8 units whatever a combiner set asks for.
    const int count = std::clamp(std::min(combiners->stageCount, GetGraphicsCaps().maxTexUnits), 0, 8);
    m_FixedFunction.unitCount = count;
    for (int unit = 0; unit < count; ++unit)
    {
        if (bindings != nullptr)
            ApplyTextureToUnit(unit, unit, bindings[unit]);
        MetalTextureUnitState& state = m_FixedFunction.units[unit];
        // Unit 2 reads floats 8 to 11. Without an array the units keep their previous colours.
        if (constantColors != nullptr)
            std::copy(constantColors + 4 * unit, constantColors + 4 * unit + 4, state.envColor);
        const Fragmora::TexEnvDescription& environment = combiners->environments[unit];
        SetTextureUnitCombiners(unit, environment.colorCombiner, environment.alphaCombiner);
        // The low four bits of the binding's flags carry the dimension; 0 stands for a unit with
        // no binding.
        state.dimension = bindings != nullptr ? static_cast<uint8_t>(bindings[unit].flags & 0xF) : 0;
    }
    // With 3 units the mask is 7, so units 3 to 7 drop out of the texgen masks. Their records are
    // left alone, but the mask queries then agree with the per-unit queries, which stop at
    // unitCount.
    const uint32_t used = (1u << count) - 1u;
    m_TexGenMasks[0] &= used;
    m_TexGenMasks[1] &= used;
}

// Colour target 0 alone decides the size; without one the result is 0.
int GfxDeviceMetal::GetCurrentTargetWidth() const
{
    const MetalRenderSurface* color = GetMetalContext().targets.colors[0];
    return color != nullptr ? color->width : 0;
}

int GfxDeviceMetal::GetCurrentTargetHeight() const
{
    const MetalRenderSurface* color = GetMetalContext().targets.colors[0];
    return color != nullptr ? color->height : 0;
}

// Streams

// Streams are bound before the draw's preparation opens the pass: they open it themselves, or a
// binding sent to no encoder would be taken for bound.
void GfxDeviceMetal::SetVertexStreamBuffer(metal::Id buffer, int32_t offset, int stream)
{
    // The comparison comes before the encoder is asked for, so a repeated binding does not open a
    // pass. When no encoder can be had, the cached buffer and offset stay untouched and the next
    // call tries again. Cached offsets start at -1, so a first binding at offset 0 is sent even
    // for a nil buffer.
    if (stream < 0 || stream >= 4 || (m_StreamBuffers[stream] == buffer && m_StreamOffsets[stream] == offset) ||
        !MetalEnsureEncoder())
        return;
    m_StreamBuffers[stream] = buffer;
    m_StreamOffsets[stream] = offset;
    metal::Send(GetMetalContext().renderEncoder, "setVertexBuffer:offset:atIndex:", {buffer, offset, stream + 1});
}

void GfxDeviceMetal::BindDefaultVertexStream()
{
    // Uses index 5, just past the four streams at 1 to 4 and below the fog buffer at 6. It is sent
    // on every call, with no cache to compare against.
    if (MetalEnsureEncoder())
        metal::Send(GetMetalContext().renderEncoder, "setVertexBuffer:offset:atIndex:", {m_DefaultVertexStream, 0, 5});
}

// Draw preparation

void GfxDeviceMetal::ApplyFixedFunctionPrograms(const VertexChannelAssigns& channels)
{
    // The key combines the unit and light records, the fog mode, the alpha test and the vertex
    // channels. PrepareDraw must have set vertexColor beforehand, since it is part of
    // m_FixedFunction. The alpha test comes from the blend state, so changing that state can
    // select other programs.
    MetalFixedFunctionKey key;
    const int alphaTest = m_CurrentBlendState != nullptr ? m_CurrentBlendState->descriptor.alphaTest : 0;
    MetalBuildFixedFunctionKey(m_FixedFunction, m_FogParams.mode, alphaTest, channels, key);
    const MetalFixedFunctionPrograms programs = MetalGetFixedFunctionPrograms(key);
    m_Programs[kGpuProgramVertex] = programs.vertex;
    m_Programs[kGpuProgramFragment] = programs.fragment;
    m_Parameters[kGpuProgramVertex] = &MetalShaderGenerator::VertexParameters();
    m_Parameters[kGpuProgramFragment] = &MetalShaderGenerator::FragmentParameters();

    // Stages are declared between BeginLayout and EndLayout, and only a finished layout gives
    // memory to write into. On failure this returns with the programs bound but no values written.
    m_ConstantRing.BeginLayout();
    m_ConstantRing.AddStage(kGpuProgramVertex, MetalShaderGenerator::kVertexUniformBytes);
    m_ConstantRing.AddStage(kGpuProgramFragment, MetalShaderGenerator::kFragmentUniformBytes);
    if (!m_ConstantRing.EndLayout())
        return;
    Vector4f* vectors = m_BuiltinParamValues.vectors;
    for (int unit = 0; unit < std::min(m_FixedFunction.unitCount, 8); ++unit)
        CopyVector(m_FixedFunction.units[unit].envColor, vectors[kShaderVecTextureEnvColor0 + unit]);
    // With lighting off the material vectors keep whatever they held.
    if (m_FixedFunction.lighting)
    {
        CopyVector(m_MaterialEmission, vectors[kShaderVecFFMatEmission]);
        CopyVector(m_MaterialAmbient, vectors[kShaderVecFFMatAmbient]);
        CopyVector(m_MaterialDiffuse, vectors[kShaderVecFFMatDiffuse]);
        CopyVector(m_MaterialSpecular, vectors[kShaderVecFFMatSpecular]);
        vectors[kShaderVecFFMatShininess] = Vector4f(m_MaterialShininess, m_MaterialShininess, m_MaterialShininess,
                                                     m_MaterialShininess);
    }
    // Runs after the vectors above are filled, because it copies from them. Built-in matrices come
    // later, in BeforeDrawCall, once the world-view product is fresh.
    for (int stage : {kGpuProgramVertex, kGpuProgramFragment})
        if (m_Programs[stage] != nullptr)
            m_Programs[stage]->WriteConstantsFromValues(*m_Parameters[stage], m_BuiltinParamValues);
}

bool GfxDeviceMetal::PrepareDraw(const MetalVertexDescriptor* layout, const VertexChannelAssigns& channels)
{
    // Cleared first, so that each early return leaves IsDrawPrepared false.
    m_DrawPrepared = false;
    if (layout == nullptr)
        return false;
    // The vertex colour counts only if the colour target is bound and fed from the colour channel
    // itself; another channel routed to it does not qualify.
    m_FixedFunction.vertexColor = (channels.targetMask & (1u << kColorTarget)) != 0 &&
                                  channels.channelForTarget[kColorTarget] == kColorChannel;
    // One missing program is enough to replace both with the generated pair.
    if (m_Programs[kGpuProgramVertex] == nullptr || m_Programs[kGpuProgramFragment] == nullptr)
        ApplyFixedFunctionPrograms(channels);
    // Opens the encoder, so it has to come before ApplyPipelineState, which sets the pipeline on
    // it.
    BeforeDrawCall();
    if (!m_DrawPrepared)
        return false;
    if (ApplyPipelineState(layout) == nullptr)
    {
        // Nothing can be drawn without a pipeline (its failure was logged when it was made).
        m_DrawPrepared = false;
        return false;
    }
    // Mode -1 is treated as no fog, and so is a vertex stage without a fog-capable program.
    const int fogMode = m_FogCapablePrograms[kGpuProgramVertex] != nullptr && m_FogParams.mode != -1 ? m_FogParams.mode : 0;
    if (fogMode > 0)
    {
        metal::Id encoder = GetMetalContext().renderEncoder;
        // Both stages read the same 32-byte record: the vertex stage gets its start, the fragment
        // stage the colour 16 bytes further on. A record at offset 64 is bound at 64 and 80.
        metal::Send(encoder, "setVertexBuffer:offset:atIndex:", {m_FogConstantBuffer, m_FogBufferOffset, 6});
        metal::Send(encoder, "setFragmentBuffer:offset:atIndex:", {m_FogConstantBuffer, m_FogBufferOffset + 16, 1});
    }
    return true;
}

// Writes only the matrices the program's table lists, each at the offset given there. It reads
// m_WorldView as it is, so BeforeDrawCall must have refreshed it. One whose 64 bytes would run
// past the stage is skipped.
void GfxDeviceMetal::WriteBuiltinMatrices(int programType, const GpuProgramParameters& parameters, uint8_t* stage,
                                          int32_t stageBytes)
{
    const BuiltinMatrixParams& table = parameters.GetBuiltinParams();
    // Keeps the address of the table, not a copy.
    m_BuiltinMatrixParamsPerStage[programType] = &table;
    const bool rescale = m_NormalizationMode == 1;
    // The base device's members through references taken once: each access to one is a
    // dynamic-type check, a traced compare and a coverage edge in the fuzzers.
    const BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Matrix4x4f& world = m_World;
    const float scale = values.objectVector.w;
    auto write = [&](int builtin, const Matrix4x4f& matrix) {
        const int32_t offset = table.stateMatrices[builtin].index;
        if (FitsIn(offset, kMatrixBytes, stageBytes))
            std::memcpy(stage + offset, matrix.GetPtr(), kMatrixBytes);
    };
    // Asked before each product or inverse so that unused matrices cost no arithmetic.
    auto wanted = [&](int builtin) { return table.stateMatrices[builtin].index >= 0; };
    // Both are shared by the blocks below. Each block reloads scratch first, because scaling
    // changes it in place.
    Matrix4x4f scratch;
    Matrix4x4f inverse;
    if (wanted(kShaderInstanceMatMVP))
    {
        MultiplyMatrices4x4(values.matrices[kShaderMatProj], m_WorldView, scratch);
        write(kShaderInstanceMatMVP, scratch);
    }
    if (wanted(kShaderInstanceMatMV))
        write(kShaderInstanceMatMV, m_WorldView);
    if (wanted(kShaderInstanceMatTransMV))
    {
        scratch = m_WorldView;
        write(kShaderInstanceMatTransMV, scratch.Transpose());
    }
    if (wanted(kShaderInstanceMatInvTransMV))
    {
        scratch = m_WorldView;
        // Scaling before the inversion has the opposite effect on the result: a factor of 2 halves
        // the upper 3x3 of the inverse.
        if (rescale)
            ScaleUpper3x3(scratch, scale);
        scratch.InvertAffine(inverse);
        write(kShaderInstanceMatInvTransMV, inverse.Transpose());
    }
    if (wanted(kShaderInstanceMatM))
        write(kShaderInstanceMatM, world);
    if (wanted(kShaderInstanceMatInvM))
    {
        scratch = world;
        if (rescale)
            ScaleUpper3x3(scratch, scale);
        scratch.InvertAffine(inverse);
        write(kShaderInstanceMatInvM, inverse);
    }
    if (wanted(kShaderInstanceMatNormalMatrix))
    {
        scratch = m_WorldView;
        // Normals are directions, so the translation must not move them.
        scratch.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        if (rescale)
            ScaleUpper3x3(scratch, scale);
        write(kShaderInstanceMatNormalMatrix, scratch);
    }
    const BuiltinVectorEntry& objectScale = table.objectScale;
    // The program may declare fewer than four components; a size of 3 copies 12 bytes, and 0
    // copies nothing.
    const int floats = std::clamp<int>(objectScale.size, 0, 4);
    if (objectScale.index >= 0 && FitsIn(objectScale.index, 4 * floats, stageBytes))
        std::memcpy(stage + objectScale.index, &values.objectVector.x, size_t(4) * floats);
    for (int unit = 0; unit < 8; ++unit)
    {
        const int builtin = kShaderInstanceMatTexture0 + unit;
        if (!wanted(builtin))
            continue;
        // A matrix the program asks for is always given a value: units beyond unitCount get the
        // identity instead of leftover bytes in the block.
        Matrix4x4f matrix = Matrix4x4f::identity;
        const MetalTextureUnitState& record = m_FixedFunction.units[unit];
        if (unit < m_FixedFunction.unitCount)
        {
            switch (record.texGen)
            {
            case 0:
            case 1:
            case 2:
                if (!record.identity)
                    matrix = Matrix4x4f(record.matrix);
                break;
            // The texture matrix is applied after world-view, so it acts on view-space positions.
            case 3: MultiplyMatrices4x4(Matrix4x4f(record.matrix), m_WorldView, matrix); break;
            case 4:
            case 5:
            {
                // The length of the world matrix's X axis stands for the scale on all three axes:
                // a length of 2 scales the matrix by 0.5. A zero length skips the division. The
                // unit's own matrix plays no part in these two modes.
                const float length = Magnitude(world.GetAxisX());
                matrix = m_WorldView;
                if (length > 0.0f)
                    ScaleUpper3x3(matrix, 1.0f / length);
                matrix.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                break;
            }
            // The identity stands for a mode the generator does not know.
            default: ErrorStringFormat("Unknown TexGen mode %d", record.texGen); break;
            }
        }
        write(builtin, matrix);
    }
}

// Copies per-renderer values into the stage's first constant block. It runs after the built-in
// matrices, so a pending value wins where both land on the same bytes. Properties the program does
// not know are passed over.
void GfxDeviceMetal::WritePendingValues(const GpuProgramParameters& parameters, uint8_t* stage, int32_t stageBytes)
{
    const MaterialPropertyRecords pending = PendingPropertyRecords();
    for (const ShaderPropertyRecord& property : m_PendingProperties)
    {
        // Textures have no bytes in the constant block.
        if (!pending.HoldsValueOf(property) || property.textureDimension != 0)
            continue;
        const float* values = reinterpret_cast<const float*>(m_PendingValues.data() + property.valueOffset);
        int block = -1;
        const ValueParameter* parameter = parameters.FindValueParamByName(property.nameID, &block);
        // The stage pointer and size describe block 0 only, so an offset in another block would
        // land in the wrong memory.
        if (parameter == nullptr || block != 0)
            continue;
        if (property.rows == 4 && property.columns == 4)
        {
            const int type = parameter->type == 0 ? 0 : 3;
            if (FitsIn(parameter->index, MetalConstantValueBytes(type, 16), stageBytes))
                MetalWriteConstantValue(stage + parameter->index, type, values, 16);
        }
        else if (property.rows == 1)
        {
            // Zero padding covers a value shorter than the parameter: two words written to four
            // columns give x, y, 0, 0. A parameter with fewer columns drops the rest.
            float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            std::copy(values, values + std::min<uint32_t>(property.WordCount(), 4), vector);
            const int columns = std::clamp<int>(parameter->columns, 1, 4);
            if (FitsIn(parameter->index, MetalConstantValueBytes(parameter->type, columns), stageBytes))
                MetalWriteConstantValue(stage + parameter->index, parameter->type, vector, columns);
        }
    }
}

// Every failure returns before the pending values are cleared, so they stay queued for the next
// draw that succeeds.
void GfxDeviceMetal::BeforeDrawCall()
{
    // Refreshed before anything can fail, and the bits are cleared only here, next to the product
    // they guard.
    if (m_MatrixDirty & (kWorldDirty | kViewDirty))
    {
        MultiplyMatrices4x4(m_View, m_World, m_WorldView);
        m_MatrixDirty &= ~(kWorldDirty | kViewDirty);
    }
    m_DrawPrepared = MetalEnsureEncoder();
    if (!m_DrawPrepared)
        return;
    // EndLayout is tried only when no block is at hand. If that fails too, the draw is dropped,
    // and the flag keeps the log to one message instead of one per draw.
    if (m_ConstantRing.StageData(0) == nullptr && !m_ConstantRing.EndLayout())
    {
        m_DrawPrepared = false;
        if (!m_ReportedSkippedDraw)
            LogPrintf("metal: no constant buffer, draw skipped\n");
        m_ReportedSkippedDraw = true;
        return;
    }
    m_DrawPrepared = ApplyDepthStencilState();
    if (!m_DrawPrepared)
        return;
    ApplyRasterState();
    metal::Id encoder = GetMetalContext().renderEncoder;
    // Constants are written for each stage that has both a program and parameters, but only the
    // vertex and fragment ranges are bound on the render encoder.
    for (int stage = kGpuProgramVertex; stage <= 5; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        uint8_t* data = m_ConstantRing.StageData(stage);
        const int32_t bytes = StageBytes(*m_Parameters[stage]);
        // A size of -1 means the program has no constant block, so nothing is written.
        if (data != nullptr && bytes > 0)
        {
            WriteBuiltinMatrices(stage, *m_Parameters[stage], data, bytes);
            WritePendingValues(*m_Parameters[stage], data, bytes);
        }
        if (stage == kGpuProgramVertex || stage == kGpuProgramFragment)
            m_ConstantRing.Bind(stage, encoder);
    }
    // Cleared as a pair, since each property holds an offset into the values.
    m_PendingProperties.Clear();
    m_PendingValues.Clear();
    // Comes last, when all stages have been written and bound.
    m_ConstantRing.Commit();
}

// Vertex buffers

VBO* GfxDeviceMetal::CreateVBO()
{
    MetalVBO* buffer = new MetalVBO();
    RegisterVBO(*buffer);
    return buffer;
}

void GfxDeviceMetal::DeleteVBO(VBO* buffer)
{
    if (buffer == nullptr)
        return;
    // Unregistering comes first, while the object still exists.
    UnregisterVBO(*buffer);
    delete buffer;
}

DynamicVBO& GfxDeviceMetal::GetDynamicVBO()
{
    // The current frame number is read atomically, as the context holds it in an atomic, and
    // handed to the new buffer.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicMetalVBO(1048576, 65536, GetMetalContext().currentFrame.load());
    return *m_DynamicVBO;
}

// Immediate mode

void GfxDeviceMetal::ImmediateBegin(int topology)
{
    // Starts an empty batch but leaves m_ImmediateCurrent alone, so the last normal, colour and
    // texture coordinates carry over to the new vertices.
    m_ImmediateMode = topology;
    m_ImmediateVertices.clear();
    m_ImmediateVertices.shrink_to_fit();
    m_ImmediateColorSet = false;
}

void GfxDeviceMetal::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    const size_t primitive = m_ImmediateMode == 0 ? 3 : 4;
    // Flushes only on a whole group, so that none is cut in two. Groups of four split at 2044
    // vertices; topology 0 counts in threes and, as 2044 is not a multiple of 3, splits at 2046.
    if (count >= size_t(kImmediateFlushCount) && count % primitive == 0)
    {
        // ImmediateBegin resets the flag, so it is saved and put back: the split must not look
        // like a new batch.
        const bool colorSet = m_ImmediateColorSet;
        ImmediateEnd();
        ImmediateBegin(m_ImmediateMode);
        m_ImmediateColorSet = colorSet;
    }
    m_ImmediateCurrent.position[0] = x;
    m_ImmediateCurrent.position[1] = y;
    m_ImmediateCurrent.position[2] = z;
    // Stores a copy of all current attributes, so normal, colour and coordinates must be set
    // before the position they belong to.
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

void GfxDeviceMetal::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x;
    m_ImmediateCurrent.normal[1] = y;
    m_ImmediateCurrent.normal[2] = z;
}

void GfxDeviceMetal::ImmediateColor(float r, float g, float b, float a)
{
    const float components[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c)
        m_ImmediateCurrent.color[c] = ColorByte(components[c]);
    m_ImmediateColorSet = true;
}

void GfxDeviceMetal::ImmediateTexCoordAll(float x, float y, float z)
{
    for (float* coordinate : m_ImmediateCurrent.texCoords)
    {
        coordinate[0] = x;
        coordinate[1] = y;
        coordinate[2] = z;
    }
}

// A unit outside 0 to 3 is reported and leaves the current coordinates unchanged.
void GfxDeviceMetal::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
    {
        ErrorStringFormat("Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit, 3);
        return;
    }
    m_ImmediateCurrent.texCoords[unit][0] = x;
    m_ImmediateCurrent.texCoords[unit][1] = y;
    m_ImmediateCurrent.texCoords[unit][2] = z;
}

void GfxDeviceMetal::ImmediateEnd()
{
    // An empty batch draws nothing and does not create the dynamic buffer.
    if (m_ImmediateVertices.empty())
        return;
    int texcoordCount = 0;
    // Without a vertex program the channel assignments are rebuilt from scratch and the unit count
    // says how many texture coordinates to use. With one, the current assignments are passed as
    // they are and the count is 0.
    if (!IsShaderActive(kGpuProgramVertex))
    {
        texcoordCount = m_FixedFunction.unitCount;
        m_ChannelAssigns = VertexChannelAssigns();
        m_ChannelAssigns.Bind(0, 1);
    }
    static_cast<DynamicMetalVBO&>(GetDynamicVBO())
        .DrawImmediate(m_ImmediateMode, texcoordCount, m_ChannelAssigns, static_cast<uint32_t>(m_ImmediateVertices.size()),
                       m_ImmediateVertices.data());
    // Emptying the batch makes a second ImmediateEnd harmless. It also means the vertex pointer
    // passed above is good only for the length of that call.
    m_ImmediateVertices.clear();
}

/*
 * Collects the parameters a GPU program reads and turns them, with a property sheet, into one
 * packed run of bytes for a draw. The Add calls fill the lists and keep a running byte total;
 * resolving then sorts the value lists by name ID and builds the index for lookups by name.
 * PrepareValues walks the lists in that sorted order, so names are resolved before the first byte
 * is written. While recording, the same walk notes the offsets of values that a replay must read
 * again. Vertex channel bindings and applying a prepared texture to a device unit stand apart from
 * that path.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "Runtime/ObjectModel/Utilities/StableSortShort.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace
{
// A scalar takes a whole vector's space too: PrepareValues pads its 4 bytes with 12 zero bytes.
constexpr int kVectorBytes = 16;
constexpr int kTextureBytes = 80;
constexpr int kBufferBytes = 4;
// IDs with these bits name built-in values and are not counted in usage sets.
constexpr int32_t kBuiltinIDFirst = 0x40000000;
// Starts at 0 and Changed adds one to what it fetched, so the first revision given out is 1 and 0
// stays free for the empty table.
std::atomic<uint64_t> s_ParameterRevisions{0};

// Moves the caller's cursor past the bytes written. It checks no bounds, so the caller tests the
// remaining space first.
void WriteWords(uint8_t*& out, const void* data, size_t bytes)
{
    std::memcpy(out, data, bytes);
    out += bytes;
}

// A table is resolved on every draw that sets it up: sorted by name ID without a buffer.
template <class T> void StableSortByNameID(T* first, T* last)
{
    // Stability matters for equal name IDs: they keep the order in which they were added, which
    // decides the parameter a lookup by name finds first.
    StableSortShort(first, last, [](const T& a, const T& b) { return a.nameID < b.nameID; });
}
}

int ValueParameter::RequestedFloats() const
{
    // At least 16 floats are requested, whatever the shape. A 3x3 matrix has 9 and still asks for
    // 16; an array of 10 four-column vectors asks for 40.
    int floats = rows * arraySize * columns;
    return floats > 16 ? floats : 16;
}

int ValueParameter::PreparedBytes() const
{
    // The same test as IsVector. An array of vectors has one row but fails it, and is stored as a
    // count and floats: 10 four-column vectors take 4 + 4 * 40 = 164 bytes.
    if (rows == 1 && arraySize == 1)
        return kVectorBytes;
    // A count word, then the floats: 68 for one 4x4 matrix, more for arrays.
    return 4 + 4 * RequestedFloats();
}

BuiltinMatrixParams::BuiltinMatrixParams()
{
    // Index -1 marks an entry that no parameter has filled; a zeroed entry would look like one at
    // index 0.
    for (BuiltinParamEntry& entry : stateMatrices)
        entry = {-1, 0, 0, -1};
    objectScale = {-1, 0, -1};
}

void PropertyUsageSet::Add(int32_t id, int bytes)
{
    if (id >= kBuiltinIDFirst || id < 0) // built-ins and -1 (no property) are never recorded
        return;
    // The IDs stay sorted, which this binary search depends on. With 3, 7, 9 present, adding 8
    // finds the position of 9 and inserts before it.
    const int32_t* position = std::lower_bound(ids.begin(), ids.end(), id);
    // A name read by several programs counts once, with the bytes given at its first Add; a later
    // size for the same ID changes nothing.
    if (position != ids.end() && *position == id)
        return;
    ids.Insert(static_cast<uint32_t>(position - ids.begin()), id);
    byteTotal += bytes;
}

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemDynamicArray), m_NameIndex(kMemDynamicArray), m_TextureParams(kMemDynamicArray),
      m_BufferParams(kMemDynamicArray), m_ConstantBuffers(kMemDynamicArray), m_SpareBufferList(kMemDynamicArray)
{
}

void GpuProgramParameters::Changed()
{
    // Relaxed order is enough because only the uniqueness of the number counts; it publishes no
    // other data between threads.
    m_Revision = s_ParameterRevisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

DynamicArray<ValueParameter>& GpuProgramParameters::ValueListFor(int constantBuffer)
{
    // A position that names no existing buffer, -1 included, falls back to the list outside
    // constant buffers instead of failing.
    if (constantBuffer >= 0 && static_cast<uint32_t>(constantBuffer) < m_ConstantBuffers.Size())
        return m_ConstantBuffers[constantBuffer].valueParams;
    return m_ValueParams;
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindPoint)
{
    Changed();
    Fragmora::FastPropertyName property;
    property.AssignFromString(name);
    ConstantBufferParams* buffer = m_ConstantBuffers.EmplaceBack();
    buffer->nameID = property.index;
    // Takes over the list that Clear set aside, so the first buffer added after a Clear can reuse
    // its storage. Later buffers find the spare already moved from.
    buffer->valueParams = std::move(m_SpareBufferList);
    buffer->valueParams.SetLabel(kMemDynamicArray);
    // Rounds up to a multiple of 16: 20 becomes 35 & ~15 = 32, while 32 stays 32.
    buffer->size = (size + 15) & ~15;
    buffer->bindPoint = bindPoint;
    return static_cast<int>(m_ConstantBuffers.Size()) - 1;
}

void GpuProgramParameters::ClearConstantBuffers()
{
    Changed();
    // The byte total is kept by addition and subtraction, so these parameters must be taken off
    // while their lists still exist.
    for (const ConstantBufferParams& buffer : m_ConstantBuffers)
        for (const ValueParameter& parameter : buffer.valueParams)
            m_PreparedSize -= parameter.PreparedBytes();
    m_ConstantBuffers.Clear();
    // The name index still holds positions in the dropped buffers; marking the table dirty makes
    // the next resolve rebuild it.
    m_Status = kStatusDirty;
}

void GpuProgramParameters::Clear()
{
    m_ValueParams.Clear();
    m_NameIndex.Clear();
    m_TextureParams.Clear();
    m_BufferParams.Clear();
    if (m_ConstantBuffers.Size() > 0)
    {
        // The first buffer's list has to be moved out before the buffers are cleared below, or its
        // storage would go with them. With no buffers, a spare list kept from earlier stays as it
        // is.
        m_ConstantBuffers[0].valueParams.Clear();
        m_SpareBufferList = std::move(m_ConstantBuffers[0].valueParams);
    }
    m_ConstantBuffers.Clear();
    m_Builtins = BuiltinMatrixParams();
    m_PreparedSize = 0;
    m_Status = kStatusNew;
    m_Revision = 0;
}

void GpuProgramParameters::AddValueParam(const ValueParameter& parameter, int constantBuffer,
                                         PropertyUsageSet* usage)
{
    ValueListFor(constantBuffer).PushBack(parameter);
    m_PreparedSize += parameter.PreparedBytes();
    m_Status = kStatusDirty;
    if (usage != nullptr)
        usage->Add(parameter.nameID, parameter.PreparedBytes());
}

void GpuProgramParameters::AddVectorParam(int index, int type, int columns, const char* name, int constantBuffer,
                                          PropertyUsageSet* usage)
{
    Changed();
    // Built-in entries name their constant buffer by its name ID, not by its position; -1 means
    // outside any buffer.
    int32_t bufferID = constantBuffer >= 0 && static_cast<uint32_t>(constantBuffer) < m_ConstantBuffers.Size()
                           ? m_ConstantBuffers[constantBuffer].nameID
                           : -1;
    int builtin = -1;
    // A built-in returns before AddValueParam, so it adds nothing to the prepared size, the name
    // index or the usage set.
    if (BuiltinShaderParams::FindInstanceVectorParam(name, builtin))
    {
        m_Builtins.objectScale = {index, static_cast<int16_t>(columns), bufferID};
        return;
    }
    Fragmora::FastPropertyName property;
    property.AssignFromString(name);
    // One row and array size 1 make this a plain vector of 16 prepared bytes. SetArraySize may
    // later turn it into an array.
    AddValueParam({property.index, index, 1, type, 1, static_cast<uint8_t>(columns)}, constantBuffer, usage);
}

void GpuProgramParameters::AddMatrixParam(int index, int type, const char* name, int rows, int columns,
                                          int constantBuffer, PropertyUsageSet* usage)
{
    Changed();
    int32_t bufferID = constantBuffer >= 0 && static_cast<uint32_t>(constantBuffer) < m_ConstantBuffers.Size()
                           ? m_ConstantBuffers[constantBuffer].nameID
                           : -1;
    int builtin = -1;
    if (BuiltinShaderParams::FindStateMatrixParam(name, builtin))
    {
        // The lookup's result indexes the table directly, so it must stay below the 15 entries of
        // stateMatrices.
        m_Builtins.stateMatrices[builtin] = {index, static_cast<int16_t>(rows), static_cast<int16_t>(columns),
                                             bufferID};
        return;
    }
    Fragmora::FastPropertyName property;
    property.AssignFromString(name);
    AddValueParam({property.index, index, 1, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns)},
                  constantBuffer, usage);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerUnit, const char* name, int dimension,
                                           PropertyUsageSet* usage)
{
    Changed();
    Fragmora::FastPropertyName property;
    property.AssignFromString(name);
    m_TextureParams.PushBack({property.index, index, samplerUnit, dimension});
    m_PreparedSize += kTextureBytes;
    m_Status = kStatusDirty;
    if (usage != nullptr)
        usage->Add(property.index, kTextureBytes);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyUsageSet* usage)
{
    Changed();
    Fragmora::FastPropertyName property;
    property.AssignFromString(name);
    m_BufferParams.PushBack({property.index, index});
    m_PreparedSize += kBufferBytes;
    if (usage != nullptr)
        usage->Add(property.index, kBufferBytes);
}

void GpuProgramParameters::SetArraySize(int constantBuffer, int position, int arraySize)
{
    // The position counts in the list's present order. Resolving sorts the list, so a position
    // taken before that may mean another parameter afterwards.
    DynamicArray<ValueParameter>& list = ValueListFor(constantBuffer);
    if (position < 0 || static_cast<uint32_t>(position) >= list.Size() || arraySize < 1)
        return;
    Changed();
    ValueParameter& parameter = list[position];
    // The old bytes come off before the size changes and the new ones go on after it. A
    // four-column vector set to 10 elements goes from 16 to 164 bytes, so the total grows by 148.
    // The names are untouched, so no new sort is needed.
    m_PreparedSize -= parameter.PreparedBytes();
    parameter.arraySize = arraySize;
    m_PreparedSize += parameter.PreparedBytes();
}

void GpuProgramParameters::ResolveNameIndices()
{
    if (m_Status == kStatusDirty)
    {
        // Sorting changes the order of the prepared bytes, so whatever was derived from the
        // earlier order must not be found under the old revision.
        Changed(); // the lists are sorted by name
        m_NameIndex.Clear();
        StableSortByNameID(m_ValueParams.begin(), m_ValueParams.end());
        // Entries are made only after their list is sorted, since they store positions in it.
        // Parameters outside constant buffers go in first, then each buffer in turn.
        for (uint32_t i = 0; i < m_ValueParams.Size(); ++i)
            m_NameIndex.PushBack({m_ValueParams[i].nameID, -1, static_cast<uint16_t>(i)});
        for (uint32_t buffer = 0; buffer < m_ConstantBuffers.Size(); ++buffer)
        {
            DynamicArray<ValueParameter>& list = m_ConstantBuffers[buffer].valueParams;
            StableSortByNameID(list.begin(), list.end());
            for (uint32_t i = 0; i < list.Size(); ++i)
                m_NameIndex.PushBack({list[i].nameID, static_cast<int16_t>(buffer), static_cast<uint16_t>(i)});
        }
        // For a name present in several places, the stable sort keeps the order above: outside any
        // buffer first, then the lowest buffer position.
        StableSortByNameID(m_NameIndex.begin(), m_NameIndex.end());
    }
    m_Status = kStatusResolved;
}

const ValueParameter* GpuProgramParameters::FindValueParamByName(int32_t nameID, int* constantBuffer) const
{
    // Takes the first match in the index, which is current only once names are resolved after the
    // last added parameter; call EnsureNamesResolved before this. The returned pointer goes into a
    // list and holds only until that list changes.
    for (const ParamNameIndexEntry& entry : m_NameIndex)
    {
        if (entry.nameID != nameID)
            continue;
        if (constantBuffer != nullptr)
            *constantBuffer = entry.constantBuffer;
        if (entry.constantBuffer < 0)
            return &m_ValueParams[entry.position];
        return &m_ConstantBuffers[entry.constantBuffer].valueParams[entry.position];
    }
    return nullptr;
}

const TextureParameter* GpuProgramParameters::FindTextureParam(int32_t nameID, int dimension) const
{
    // The dimension must match as well, so one name can stand for textures of different
    // dimensions.
    for (const TextureParameter& texture : m_TextureParams)
        if (texture.nameID == nameID && texture.dimension == dimension)
            return &texture;
    return nullptr;
}

namespace
{
uint32_t OffsetIn(const uint8_t* recordStart, const uint8_t* at)
{
    // Both pointers must lie in the same block of bytes, with the start first, and the distance
    // must fit 32 bits.
    return static_cast<uint32_t>(at - recordStart);
}

void AddValuePatch(DynamicArray<ValuePatch>* list, int32_t id, const void* value, int source, uint32_t offset)
{
    if (list == nullptr || !IsPatchedPropertySource(source))
        return;
    list->PushBack({static_cast<uint32_t>(id), source == Fragmora::kPropertyNotFound ? nullptr : value, offset});
}
}

void ClearPatchLists(GfxPatchLists& lists)
{
    lists.floats.Clear();
    lists.vectors.Clear();
    lists.matrices.Clear();
    lists.shared.Clear();
    lists.textures.Clear();
}

bool IsPatchedPropertySource(int source)
{
    // 0x16 has bits 1, 2 and 4 set, so sources 1, 2 and 4 are patched while 0 and 3 are not. The
    // range test comes first because a shift by a negative count or by 32 or more is undefined.
    return source >= 0 && source < 32 && ((0x16u >> source) & 1) != 0;
}

uint8_t* GpuProgramParameters::PrepareValues(const Fragmora::DevicePropertySheet& sheet, uint8_t* buffer,
                                             const uint8_t* bufferEnd, const uint8_t* recordStart,
                                             GfxPatchLists* patches, bool* cannotRecord) const
{
    // Must come before the first write, as it may reorder the lists walked below. Although the
    // method is const, a dirty table is sorted here and takes a new revision.
    const_cast<GpuProgramParameters*>(this)->EnsureNamesResolved();
    uint8_t* out = buffer;
    auto fits = [&](int bytes) { return bufferEnd - out >= bytes; };
    auto list = [&](DynamicArray<ValuePatch> GfxPatchLists::*member) {
        return patches != nullptr ? &(patches->*member) : nullptr;
    };
    auto writeValue = [&](const ValueParameter& parameter) {
        // Tests the largest size the parameter can take; a matrix for which the sheet has fewer
        // floats then uses less.
        if (!fits(parameter.PreparedBytes()))
            return false;
        int source = 0;
        if (parameter.IsVector() && parameter.columns == 1)
        {
            const float* value = sheet.LookupFloat(parameter.nameID, source);
            // The patch is added before the write, because writing moves the cursor that gives its
            // offset.
            AddValuePatch(list(&GfxPatchLists::floats), parameter.nameID, value, source, OffsetIn(recordStart, out));
            const uint32_t zeros[3] = {};
            WriteWords(out, value, 4);
            WriteWords(out, zeros, sizeof(zeros));
        }
        else if (parameter.IsVector())
        {
            const float* value = sheet.LookupVector(parameter.nameID, source);
            AddValuePatch(list(&GfxPatchLists::vectors), parameter.nameID, value, source, OffsetIn(recordStart, out));
            WriteWords(out, value, 16);
        }
        else
        {
            int count = 0;
            const float* values = sheet.LookupMatrix(parameter.nameID, parameter.RequestedFloats(), count, source);
            // Never more than was asked for: that is what the prepared size counts.
            int32_t written = std::min(count, parameter.RequestedFloats());
            // The count goes first, so the patch below points at the floats and not at the count.
            // For a parameter starting at offset 32, the count is at 32 and the patch says 36.
            WriteWords(out, &written, 4);
            AddValuePatch(list(&GfxPatchLists::matrices), parameter.nameID, values, source, OffsetIn(recordStart, out));
            WriteWords(out, values, static_cast<size_t>(written) * 4);
        }
        return true;
    };
    for (const ValueParameter& parameter : m_ValueParams)
        if (!writeValue(parameter))
            return out;
    for (const ConstantBufferParams& constantBuffer : m_ConstantBuffers)
        for (const ValueParameter& parameter : constantBuffer.valueParams)
            if (!writeValue(parameter))
                return out;
    for (const TextureParameter& texture : m_TextureParams)
    {
        if (!fits(kTextureBytes))
            return out;
        if (patches != nullptr)
        {
            // Only ever sets the flag to true, so the caller clears it beforehand and can gather
            // the result of several calls in it.
            if (!RecordTextureValue(*patches, texture.nameID, -1, texture.dimension, out, recordStart, sheet) &&
                cannotRecord != nullptr)
                *cannotRecord = true;
            out += kTextureBytes;
            continue;
        }
        int source = 0;
        TextureBinding binding;
        sheet.LookupTexEnv(texture.nameID, texture.dimension, source)->PrepareForDevice(-1, sheet, binding);
        WriteWords(out, &binding, kTextureBytes);
    }
    for (const BufferParameter& parameter : m_BufferParams)
    {
        if (!fits(kBufferBytes))
            return out;
        int source = 0;
        const uint32_t* value = sheet.LookupBufferForDevice(parameter.nameID, source);
        AddValuePatch(list(&GfxPatchLists::shared), parameter.nameID, value, source, OffsetIn(recordStart, out));
        WriteWords(out, value, kBufferBytes);
    }
    return out;
}

bool GpuProgramParameters::RecordTextureValue(GfxPatchLists& patches, int32_t textureID, int32_t matrixID,
                                              int dimension, uint8_t* bindingOut, const uint8_t* recordStart,
                                              const Fragmora::DevicePropertySheet& sheet)
{
    int source = 0;
    const Fragmora::DeviceTexEnv* environment = sheet.LookupTexEnv(textureID, dimension, source);
    TextureBinding binding;
    environment->PrepareForDevice(matrixID, sheet, binding);
    // The binding is copied before the source is tested, so its 80 bytes are filled even when the
    // answer is false.
    std::memcpy(bindingOut, &binding, kTextureBytes);
    if (source == Fragmora::kPropertyNotFound)
        return false;
    bool shared = source == Fragmora::kPropertyFromGlobalSheet || source == Fragmora::kPropertyBuiltin;
    uint32_t flags = shared ? 1u : 0u;
    if (matrixID != -1 || environment->GetMatrixProperty() != -1)
    {
        int matrixSource = 0, count = 0;
        // Only the source of the matrix matters here; its values are already in the binding. The
        // given matrix ID goes before the environment's own.
        sheet.LookupMatrix(matrixID != -1 ? matrixID : environment->GetMatrixProperty(), 16, count, matrixSource);
        if (IsPatchedPropertySource(matrixSource))
            flags |= 2u;
    }
    // With no flag set, both texture and matrix come from sources that are not replayed, and the
    // recorded bytes stand as they are.
    if (flags != 0)
        patches.textures.PushBack({textureID, matrixID, environment, dimension, OffsetIn(recordStart, bindingOut), flags});
    return true;
}

void ResolveShaderFloatProperty(DynamicArray<ValuePatch>* floatPatches, const Fragmora::FloatPropertyRef& reference,
                                float& out, const uint8_t* recordStart, const Fragmora::DevicePropertySheet& sheet)
{
    // A literal needs no patch, since it is the same on each replay.
    if (reference.id == -1)
    {
        out = reference.value;
        return;
    }
    int source = 0;
    const float* value = sheet.LookupFloat(reference.id, source);
    out = *value;
    // The offset is taken from the address of out, so while recording, out must lie inside the
    // recorded bytes and not in a local copy.
    AddValuePatch(floatPatches, reference.id, value, source,
                  OffsetIn(recordStart, reinterpret_cast<const uint8_t*>(&out)));
}

void ResolveShaderVectorProperty(GfxPatchLists* patches, const Fragmora::ColorPropertyRef& reference, float out[4],
                                 const uint8_t* recordStart, const Fragmora::DevicePropertySheet& sheet)
{
    if (reference.id == -1)
    {
        // Each component is resolved by itself, so a colour may mix literals and properties and
        // leave from zero to four float patches.
        for (int i = 0; i < 4; ++i)
            ResolveShaderFloatProperty(patches != nullptr ? &patches->floats : nullptr, reference.components[i], out[i],
                                       recordStart, sheet);
        return;
    }
    int source = 0;
    const float* value = sheet.LookupVector(reference.id, source);
    std::memcpy(out, value, 16);
    AddValuePatch(patches != nullptr ? &patches->vectors : nullptr, reference.id, value, source,
                  OffsetIn(recordStart, reinterpret_cast<const uint8_t*>(out)));
}

VertexChannelAssigns::VertexChannelAssigns()
{
    // 0xFF in a slot means that no channel is bound to that target.
    std::memset(channelForTarget, 0xFF, sizeof(channelForTarget));
}

bool VertexChannelAssigns::IsDirectPair(int channel, int target)
{
    // Indexed by channel: channel 0 pairs with target 1, channel 1 with target 3, channel 2 with
    // target 2. Target 0 is in no pair.
    static const int kDirectTarget[6] = {1, 3, 2, 5, 6, 7};
    return channel >= 0 && channel < 6 && kDirectTarget[channel] == target;
}

void VertexChannelAssigns::Bind(int channel, int target)
{
    // Target 0 and targets outside the table are not stored, but the channel still counts as a
    // source below, and the assignment stops being direct.
    if (target != 0 && target >= 0 && target < 29)
    {
        channelForTarget[target] = static_cast<uint8_t>(channel);
        targetMask |= 1u << target;
    }
    if (channel >= 0 && channel < 32)
        sourceMask |= 1u << channel;
    // Binding can only turn the flag off; one pair out of place is enough. Turning it on again
    // takes RecalculateIsDirect.
    if (isDirect)
        isDirect = IsDirectPair(channel, target);
}

void VertexChannelAssigns::Unbind(int target)
{
    if (target < 0 || target >= 29)
        return;
    targetMask &= ~(1u << target);
    channelForTarget[target] = 0xFF;
    // The removed pair may have been the only indirect one, which only a pass over the remaining
    // targets can tell.
    RecalculateIsDirect();
}

void VertexChannelAssigns::RecalculateIsDirect()
{
    // With nothing bound, the result stays true, the same as for a new object.
    isDirect = true;
    for (int target = 0; target < 29; ++target)
        if (channelForTarget[target] != 0xFF && !IsDirectPair(channelForTarget[target], target))
            isDirect = false;
}

void ApplyTextureToUnit(int unit, int samplerUnit, const TextureBinding& binding)
{
    GfxDevice* device = RealGfxDevice();
    if (device == nullptr)
        return;
    // The flags pack several fields: 0x132 gives dimension 2 from the low four bits, 3 from the
    // next four, and true from bit 8.
    int dimension = static_cast<int>(binding.flags & 0xF);
    device->SetTexture(2, unit, samplerUnit, binding.textureID, dimension, binding.mipBias);
    // Only units 0 to 7 get a texture transform; on higher units the binding's matrix is not used.
    if (unit >= 0 && unit < 8)
        device->SetTextureTransform(unit, dimension, static_cast<int>((binding.flags >> 4) & 0xF),
                                    (binding.flags & 0x100) != 0, binding.matrix);
}

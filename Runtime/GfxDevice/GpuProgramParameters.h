#pragma once
// What a GPU program reads: its value, texture and buffer parameters, the built-in matrices the
// device computes per draw, and the prepared value buffer gathered from a property sheet before a
// draw. The buffer has no header: per value parameter 16 bytes (scalar or vector) or a count and
// that many floats (matrix or array), then 80 bytes per texture, then 4 bytes per buffer.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h" // CopyAndFoldString, for the semantics of channel bindings

#include <cstdint>
#include <string>

namespace Fragmora
{
class DevicePropertySheet;
class DeviceTexEnv;
struct FloatPropertyRef;
struct ColorPropertyRef;
}

// A place in recorded command bytes whose value came from a shader property: a replay reads it
// again, through the pointer to the property's storage or, when that is null (the property was
// not found), by its ID.
struct ValuePatch
{
    uint32_t propertyID;
    const void* value;
    uint32_t offset; // from the start of the recorded bytes
};

// A recorded texture binding to refill on replay: flag bit 0 the binding's texture, bit 1 its
// texture matrix.
struct TexturePatch
{
    int32_t textureID;
    int32_t matrixID; // -1 when the texture has no matrix property of its own
    const Fragmora::DeviceTexEnv* environment;
    int32_t dimension;
    uint32_t offset; // of the 80-byte binding
    uint32_t flags;
};

// The patches a recording collects while it prepares values.
struct GfxPatchLists
{
    DynamicArray<ValuePatch> floats;
    DynamicArray<ValuePatch> vectors;
    DynamicArray<ValuePatch> matrices;
    DynamicArray<ValuePatch> shared;
    DynamicArray<TexturePatch> textures;
};

// Empties the five lists; their storage stays for the next recording.
void ClearPatchLists(GfxPatchLists& lists);

// Whether a value of this lookup source is patched: one from the global sheet, a built-in value or
// one not found (looked up again on replay); a value of the caller's sheet is fixed in the bytes.
bool IsPatchedPropertySource(int source);

struct ValueParameter
{
    int32_t nameID;
    int32_t index;
    int32_t arraySize;
    int32_t type;
    uint8_t rows;
    uint8_t columns;

    bool IsVector() const { return rows == 1 && arraySize == 1; }
    // The floats asked of the sheet for a matrix or array.
    int RequestedFloats() const;
    // Bytes this parameter takes in the prepared buffer.
    int PreparedBytes() const;
};

struct ParamNameIndexEntry
{
    int32_t nameID;
    int16_t constantBuffer; // -1 for valueParams
    uint16_t position;
};

struct TextureParameter
{
    int32_t nameID;
    int32_t index;
    int32_t samplerUnit;
    int32_t dimension;
};

struct BufferParameter
{
    int32_t nameID;
    int32_t index;
};

struct ConstantBufferParams
{
    int32_t nameID;
    DynamicArray<ValueParameter> valueParams;
    int32_t size;
    int32_t bindPoint;
};

struct BuiltinParamEntry
{
    int32_t index;
    int16_t rows;
    int16_t columns;
    int32_t constantBuffer;
};

struct BuiltinVectorEntry
{
    int32_t index;
    int16_t size;
    int32_t constantBuffer;
};

// The built-in matrix table of a program: 15 state matrices and the object-scale vector.
struct BuiltinMatrixParams
{
    BuiltinParamEntry stateMatrices[15];
    BuiltinVectorEntry objectScale;

    BuiltinMatrixParams();
};

// Property names a set of programs reads, with their prepared bytes.
struct PropertyUsageSet
{
    DynamicArray<int32_t> ids;
    int32_t byteTotal = 0;

    void Add(int32_t id, int bytes);
};

class GpuProgramParameters
{
public:
    enum Status : uint8_t
    {
        kStatusNew = 0,
        kStatusDirty = 1,
        kStatusResolved = 2,
    };

    GpuProgramParameters();

    // The object-scale vector and the built-in state matrices fill their built-in entry only.
    void AddVectorParam(int index, int type, int columns, const char* name, int constantBuffer,
                        PropertyUsageSet* usage);
    void AddMatrixParam(int index, int type, const char* name, int rows, int columns, int constantBuffer,
                        PropertyUsageSet* usage);
    void AddTextureParam(int index, int samplerUnit, const char* name, int dimension, PropertyUsageSet* usage);
    void AddBufferParam(int index, const char* name, PropertyUsageSet* usage);
    // A constant buffer to which later parameters may be added by its position; size rounded to 16.
    int AddConstantBuffer(const char* name, int size, int bindPoint);
    // Drops every constant buffer with its parameters, before a program's blocks are read again.
    void ClearConstantBuffers();
    // Empties the table as it was made (revision 0, the empty table's), keeping the storage of its
    // lists and of the first constant buffer's, so that a table built again and again allocates
    // little.
    void Clear();
    // An array uniform found by the program: the parameter's array size, and its prepared bytes.
    void SetArraySize(int constantBuffer, int position, int arraySize);

    void ResolveNameIndices();
    void EnsureNamesResolved()
    {
        if (m_Status == kStatusDirty)
            ResolveNameIndices();
    }
    // The parameter of a name ID, or null; constantBuffer gets its buffer position or -1.
    const ValueParameter* FindValueParamByName(int32_t nameID, int* constantBuffer) const;
    const TextureParameter* FindTextureParam(int32_t nameID, int dimension) const;

    // Writes the prepared buffer into [buffer, bufferEnd) and answers the end of what was written.
    // A buffer shorter than GetPreparedSize() gets only the parameters that fit whole. While
    // recording (patches given) each value read from a patched source gets its patch, at its
    // offset from recordStart; a texture the sheet cannot find sets cannotRecord (its binding is
    // still written).
    uint8_t* PrepareValues(const Fragmora::DevicePropertySheet& sheet, uint8_t* buffer, const uint8_t* bufferEnd) const
    {
        return PrepareValues(sheet, buffer, bufferEnd, buffer, nullptr, nullptr);
    }
    uint8_t* PrepareValues(const Fragmora::DevicePropertySheet& sheet, uint8_t* buffer, const uint8_t* bufferEnd,
                           const uint8_t* recordStart, GfxPatchLists* patches, bool* cannotRecord) const;

    // Fills the 80-byte binding at bindingOut from the texture environment and records its patch;
    // false when the sheet has no such texture.
    static bool RecordTextureValue(GfxPatchLists& patches, int32_t textureID, int32_t matrixID, int dimension,
                                   uint8_t* bindingOut, const uint8_t* recordStart,
                                   const Fragmora::DevicePropertySheet& sheet);

    const DynamicArray<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const DynamicArray<ParamNameIndexEntry>& GetNameIndex() const { return m_NameIndex; }
    const DynamicArray<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const DynamicArray<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const DynamicArray<ConstantBufferParams>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinMatrixParams& GetBuiltinParams() const { return m_Builtins; }
    int GetPreparedSize() const { return m_PreparedSize; }
    Status GetStatus() const { return m_Status; }
    // Taken afresh from a process-wide count by every change (a copy keeps it), so one revision
    // always means one content: devices keep what they derive from a table under it.
    uint64_t GetRevision() const { return m_Revision; }

private:
    DynamicArray<ValueParameter>& ValueListFor(int constantBuffer);
    void AddValueParam(const ValueParameter& parameter, int constantBuffer, PropertyUsageSet* usage);
    void Changed();

    DynamicArray<ValueParameter> m_ValueParams;
    DynamicArray<ParamNameIndexEntry> m_NameIndex;
    DynamicArray<TextureParameter> m_TextureParams;
    DynamicArray<BufferParameter> m_BufferParams;
    DynamicArray<ConstantBufferParams> m_ConstantBuffers;
    DynamicArray<ValueParameter> m_SpareBufferList; // a cleared buffer's, empty, for the next one added
    BuiltinMatrixParams m_Builtins;
    int32_t m_PreparedSize = 0;
    Status m_Status = kStatusNew;
    uint64_t m_Revision = 0; // 0: the empty table
};

// Maps shader vertex inputs (targets) to mesh vertex channels.
struct VertexChannelAssigns
{
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;
    uint8_t channelForTarget[29];
    bool isDirect = true;

    VertexChannelAssigns();
    void Bind(int channel, int target);
    void Unbind(int target);
    void RecalculateIsDirect();
    // Whether (channel, target) is one of the six pairs in which each channel takes its own target.
    static bool IsDirectPair(int channel, int target);
};

// A fixed-function value that is a literal or a property: out gets its value, and while recording
// (patch list given) a property from a patched source gets its patch at out's offset.
void ResolveShaderFloatProperty(DynamicArray<ValuePatch>* floatPatches, const Fragmora::FloatPropertyRef& reference,
                                float& out, const uint8_t* recordStart, const Fragmora::DevicePropertySheet& sheet);
// A colour of four such components, or one vector property read whole.
void ResolveShaderVectorProperty(GfxPatchLists* patches, const Fragmora::ColorPropertyRef& reference, float out[4],
                                 const uint8_t* recordStart, const Fragmora::DevicePropertySheet& sheet);

// Binds one prepared texture to a unit of the real device.
void ApplyTextureToUnit(int unit, int samplerUnit, const TextureBinding& binding);

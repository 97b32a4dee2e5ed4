/*
 * Turns Metal shader text or an already built library into vertex and fragment functions, and
 * feeds them constants and textures from a prepared byte stream. Function slot 0 holds the plain
 * entry point; slots 1 to 3 are filled on demand with fog variants, made by editing the stored
 * source and compiling it again. When values are applied, the constant table is first turned into
 * a list of write steps, kept until a table with another revision arrives. The steps then copy or
 * convert the stream into the stage's constant block. That walk leaves the stream cursor at the
 * texture records, so constants have to be handled before textures.
 */
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalConstantEntries.h"
#include "Runtime/ObjectModel/Math/HalfFloat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
const char* const kEntryPoint = "xlatMtlMain";
const size_t kTagLength = 9; // "metal_vs" and a separator
const int kTextureRecordBytes = 80;
const int32_t kVectorStreamBytes = 16;

// The strings one stage needs for its fog edit. They must match the shader text exactly, spacing
// included, because PatchFog finds its places by plain search.
struct FogPatch
{
    const char* function;     // the entry's declaration
    const char* fogStruct;
    int fogBuffer;
    const char* varyingStruct; // where fogVar goes
    // Not edited, just looked for: the inserted computation uses this member, so a shader without
    // it can't take the patch.
    const char* required;
};
const FogPatch kVertexFog = {"vertex xlatMtlShaderOutput", "struct metalFogStruct { float4 fogParams; };\n", 6,
                             "struct xlatMtlShaderOutput {", "float4 gl_Position [[position]]"};
const FogPatch kFragmentFog = {"fragment xlatMtlShaderOutput", "struct metalFogStruct { half4 fogColor; };\n", 1,
                               "struct xlatMtlShaderInput {", "half4 _glesFragData_0 [[color(0)]]"};

// Makes four insertions: the fog struct before the entry function, a buffer parameter before the
// uniform parameter, fogVar at the end of the varying struct, and the computation before the
// return. A false result can leave the text half edited, so callers should pass a copy they can
// throw away.
bool PatchFog(std::string& text, const FogPatch& patch, const char* computation)
{
    size_t at = text.find(patch.function);
    if (at == std::string::npos)
        return false;
    text.insert(at, patch.fogStruct);
    // Searched again from the start, since the insertion above moved everything after it. The new
    // parameter goes in front of this one, which is why its text ends in a comma.
    at = text.find("constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]");
    if (at == std::string::npos)
        return false;
    char parameter[96];
    std::snprintf(parameter, sizeof(parameter), "constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", patch.fogBuffer);
    text.insert(at, parameter);
    at = text.find(patch.varyingStruct);
    if (at == std::string::npos)
        return false;
    // The first "};" after the struct's opening closes it, so fogVar becomes its last member.
    at = text.find("};", at);
    if (at == std::string::npos)
        return false;
    text.insert(at, "  half fogVar;\n");
    if (text.find(patch.required) == std::string::npos)
        return false;
    at = text.find("return _mtl_o;");
    if (at == std::string::npos)
        return false;
    text.insert(at, computation);
    return true;
}

// Truncates toward zero, so -2.7 gives -2, while 3e9 gives 2147483647 and NaN gives 0. The first
// test is written as a negated comparison so that NaN enters that branch too.
int32_t ToInteger(float value)
{
    // Out of range and NaN would be undefined; they saturate instead.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : std::numeric_limits<int32_t>::min();
    // 2147483648.0f is the first float above the int32 range; the largest int32 has no exact float
    // form, so the test uses this bound.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The count word of a matrix or array in a prepared stream, kept to what the writer may put
// there, so that neither the floats read nor the walk past them leave the table's own size.
int32_t StreamCount(int32_t requestedFloats, const uint8_t* at)
{
    int32_t count;
    std::memcpy(&count, at, 4);
    return std::clamp(count, 0, requestedFloats);
}

// Writes a matrix or array from the count floats after its count word: element e is the
// components floats from e times that many, each at its place in the block; floats the count
// does not reach are zero.
void WriteCountedEntry(uint8_t* base, const ValueParameter& entry, const uint8_t* floats, int32_t count)
{
    const int components = EntryComponents(entry);
    const int32_t stride = ElementStride(entry);
    for (int32_t element = 0; element < entry.arraySize; ++element)
    {
        const int64_t first = int64_t(element) * components;
        // With 3 components and a count of 7, element 2 starts at float 6 and gets 1 given float
        // and two zeros; element 3 starts at 9, where 7 - 9 clamps to 0 and the whole element is
        // zero.
        const int64_t given = std::clamp<int64_t>(count - first, 0, components);
        float source[kMatrixFloats] = {};
        if (given > 0)
            std::memcpy(source, floats + 4 * first, size_t(4) * given);
        WriteComponents(base + entry.index + int64_t(element) * stride, entry.type, components, source);
    }
}
}

// Bytes taken by count values packed without padding: 3 values take 3 bytes for type 2, 6 for
// types 3 and 4, and 12 for the rest.
int MetalConstantValueBytes(int type, int count)
{
    switch (type)
    {
    case 2: return count;
    case 3: case 4: return 2 * count;
    default: return 4 * count;
    }
}

// Converts floats to the constant's own type, packed from destination on, and returns the bytes
// written. The element widths used here must agree with MetalConstantValueBytes. Values go through
// memcpy, so destination needs no alignment.
int MetalWriteConstantValue(uint8_t* destination, int type, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        switch (type)
        {
        case 0: std::memcpy(destination + 4 * i, &values[i], 4); break;
        case 2: destination[i] = values[i] != 0.0f ? 1 : 0; break;
        case 3:
        {
            const uint16_t half = FloatToHalf(values[i]);
            std::memcpy(destination + 2 * i, &half, 2);
            break;
        }
        case 4:
        {
            // Keeps the low 16 bits of the saturated integer, which serves signed and unsigned
            // values alike: -1 becomes 0xFFFF and 70000 wraps to 4464.
            const uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(ToInteger(values[i])) & 0xFFFF);
            std::memcpy(destination + 2 * i, &low, 2);
            break;
        }
        default:
        {
            const int32_t integer = ToInteger(values[i]);
            std::memcpy(destination + 4 * i, &integer, 4);
            break;
        }
        }
    }
    return MetalConstantValueBytes(type, count);
}

// Returns a library the caller owns and must release, or null when compilation fails.
metal::Id MetalCompileLibrary(const char* source)
{
    metal::Id error = nullptr;
    metal::Id library = metal::Send(GetMetalContext().device, "newLibraryWithSource:options:error:",
                                    {source, static_cast<metal::Id>(nullptr), static_cast<const void*>(&error)});
    // Metal can also set the error for mere warnings while still returning a usable library, so
    // this branch just logs; callers judge success by the returned pointer.
    if (error != nullptr)
    {
        const char* description = static_cast<const char*>(metal::Send(metal::Send(error, "localizedDescription"), "UTF8String"));
        const char* reason = static_cast<const char*>(metal::Send(metal::Send(error, "localizedFailureReason"), "UTF8String"));
        LogPrintf("%s\n%s\n\n", description != nullptr ? description : "<unknown>", reason != nullptr ? reason : "");
        PrintLongMessageByLines(source, 1000);
    }
    return library;
}

// Any type other than vertex is taken as fragment, so m_ProgramType holds one of two values.
GpuProgramMetal::GpuProgramMetal(int programType)
{
    m_ProgramType = programType == kGpuProgramVertex ? kGpuProgramVertex : kGpuProgramFragment;
    m_ProgramLevel = 3;
}

GpuProgramMetal::~GpuProgramMetal()
{
    metal::Release(m_Label);
    for (metal::Id& function : m_Functions)
        metal::Release(function);
}

// Looks the function up before touching the slot, so a failed lookup leaves the earlier function
// in place. The slot takes over the reference that newFunctionWithName: returns; the library stays
// the caller's.
bool GpuProgramMetal::GetEntryPoint(metal::Id library, const char* entryName, int index)
{
    metal::Id function = metal::Send(library, "newFunctionWithName:", {entryName});
    if (function == nullptr)
    {
        LogPrintf("Metal: Failed to get shader entry point '%s'\n", entryName);
        return false;
    }
    metal::Release(m_Functions[index]);
    m_Functions[index] = function;
    return true;
}

// The library is needed just for the lookup and is released on both outcomes, as the slot holds
// its own reference to the function.
bool GpuProgramMetal::LoadFunction(const char* text, const char* entryName, int index)
{
    metal::Id library = MetalCompileLibrary(text);
    if (library == nullptr)
        return false;
    const bool found = GetEntryPoint(library, entryName, index);
    metal::Release(library);
    return found;
}

void GpuProgramMetal::SetSource(const std::string& source)
{
    // A program made from text has room for the steps of a small table from its making: a table
    // of up to that many entries is planned without an allocation, and a player (or a long run)
    // replacing such programs frees the room in the step that takes the new program's.
    m_StreamSteps.reserve(kStreamStepsAtMaking);
    // Kept whole, tag included, because CreateFogVariant patches this text later and skips the tag
    // itself.
    m_Source = source;
    m_ProgramType = source.compare(0, 8, "metal_vs") == 0 ? kGpuProgramVertex : kGpuProgramFragment;
    // The length test must come first: with a shorter text, the pointer past the tag would lie
    // outside the string.
    if (source.size() < kTagLength || !LoadFunction(m_Source.c_str() + kTagLength, kEntryPoint, 0))
        m_NotSupported = true;
}

// Returns a program even when the source doesn't compile; the failure shows in m_NotSupported. The
// fragment type passed here is provisional, since SetSource picks the type from the tag.
GpuProgramMetal* CreateGpuProgramMetal(const std::string& source)
{
    GpuProgramMetal* program = new GpuProgramMetal(kGpuProgramFragment);
    program->SetSource(source);
    return program;
}

// Unlike CreateGpuProgramMetal, takes text without a tag, trusts the given type and returns null
// on failure. SetSource isn't called, so no source is stored for fog variants.
GpuProgramMetal* CreateGpuProgramMetalFromSource(int programType, const std::string& source, const char* entryName)
{
    GpuProgramMetal* program = new GpuProgramMetal(programType);
    if (!program->LoadFunction(source.c_str(), entryName, 0))
    {
        delete program;
        return nullptr;
    }
    return program;
}

GpuProgramMetal* CreateGpuProgramMetalFromLibrary(int programType, metal::Id library, const char* entryName)
{
    GpuProgramMetal* program = new GpuProgramMetal(programType);
    if (!program->GetEntryPoint(library, entryName, 0))
    {
        delete program;
        return nullptr;
    }
    return program;
}

// Mode 1 is linear in depth: with z = -0.01 and w = 1, a depth of 50 gives 0.5. Mode 2 is
// exponential, and mode 3 squares the exponent: x = 0.02 at depth 50 gives 1, squared 1, and
// exp2(-1) = 0.5. Any other mode inserts the declarations with no computation.
bool MetalPatchVertexFog(std::string& text, int fogMode)
{
    static const char* const kComputations[4] = {
        "",
        "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n",
        "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n",
        ("  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
         "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n"),
    };
    return PatchFog(text, kVertexFog, fogMode >= 1 && fogMode <= 3 ? kComputations[fogMode] : "");
}

// A fogVar of 1 keeps the shader's colour and 0 gives pure fog colour; alpha is untouched. The
// text is the same for all modes, as the mode matters just to the vertex side.
bool MetalPatchFragmentFog(std::string& text)
{
    return PatchFog(text, kFragmentFog,
                    "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n");
}

// Falls back to the plain function for modes outside 1 to 3 and for modes that failed before. The
// failure bit, 1 << 2 for mode 2 for example, keeps a shader that can't be patched from being
// compiled again at each request.
metal::Id GpuProgramMetal::GetFogFunction(int fogMode)
{
    if (fogMode <= 0 || fogMode > 3)
        return m_Functions[0];
    if (m_Functions[fogMode] != nullptr)
        return m_Functions[fogMode];
    if ((m_FailedFogModes & (1u << fogMode)) != 0)
        return m_Functions[0];
    return CreateFogVariant(fogMode);
}

metal::Id GpuProgramMetal::CreateFogVariant(int fogMode)
{
    // A copy, since a failed patch may leave it half edited and the other modes need the original
    // text.
    std::string text = m_Source;
    const bool patched = m_ProgramType == kGpuProgramVertex ? MetalPatchVertexFog(text, fogMode) : MetalPatchFragmentFog(text);
    if (patched && text.size() >= kTagLength && LoadFunction(text.c_str() + kTagLength, kEntryPoint, fogMode))
        return m_Functions[fogMode];
    m_FailedFogModes |= 1u << fogMode;
    return m_Functions[0];
}

// Returns false so that a caller can pass the result straight on. Once m_NotSupported is set,
// WriteStreamConstants stops at its first test, and textures aren't bound either.
bool GpuProgramMetal::RefuseConstant(const ValueParameter& entry, int32_t blockBytes)
{
    ErrorStringFormat("metal: a constant at offset %d of %d components passes the program's %d-byte block; program refused",
                      entry.index, EntryComponents(entry), blockBytes);
    m_NotSupported = true;
    return false;
}

// Lays out the table's writes with two stream offsets per step. Take a float4, a float 4x4 matrix
// with 16 requested floats, and a float4: the from values are 0, 16 and 0, as the count restarts
// after the matrix, while fullFrom is 0, 20 and 84. The tail m_StreamBytes is then 16 and
// m_FullStreamBytes is 100.
bool GpuProgramMetal::PlanStreamWrites(const ConstantBufferParams& block, uint64_t revision)
{
    m_StreamSteps.clear();
    // Cleared before any check, so a refused table isn't recorded as the planned one; the revision
    // is stored at the end, once all entries fit.
    m_StreamRevision = 0;
    const DynamicArray<ValueParameter>& entries = block.valueParams;
    // At most a step per entry, taken before any entry is checked: the storage is had once, and a
    // program refused at its first entry holds it as one refused later does (a long run that
    // replaces refused programs then frees as much as it takes).
    m_StreamSteps.reserve(entries.size());
    m_StreamCopiesOnly = true;
    int32_t from = 0;     // from the end of the last counted entry
    int32_t fullFrom = 0; // from the stream's start, with every count word full
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        const ValueParameter& entry = entries[i];
        if (!EntryFitsBlock(entry, block.size))
        {
            m_StreamSteps.clear();
            m_StreamCopiesOnly = false;
            return RefuseConstant(entry, block.size);
        }
        if (!entry.IsVector())
        {
            // A count word and that many floats: where the next entry starts is known only then.
            const bool floatMatrix = entry.type == 0 && !IsVectorEntry(entry) && entry.arraySize == 1;
            m_StreamCopiesOnly = m_StreamCopiesOnly && floatMatrix;
            // The full offset is 4 past the entry's start, pointing at the floats; the count word
            // sits just before it.
            m_StreamSteps.push_back({floatMatrix ? ConstantStreamStep::kFloatMatrix : ConstantStreamStep::kCounted, i,
                                     from, entry.index, 4 * kMatrixFloats, entry.RequestedFloats(), fullFrom + 4});
            from = 0;
            fullFrom += 4 + 4 * entry.RequestedFloats();
            continue;
        }
        if (entry.type == 0 && entry.columns == 4)
        {
            // A float4 whose bytes follow the previous run's in both the stream and the block joins it.
            ConstantStreamStep* last = m_StreamSteps.empty() ? nullptr : &m_StreamSteps.back();
            // Two float4 entries at block offsets 0 and 16 become one 32-byte copy. A run can't
            // join across a counted entry, because the last step is then not a copy.
            if (last != nullptr && last->kind == ConstantStreamStep::kCopy &&
                last->from + last->bytes == from && last->to + last->bytes == entry.index)
                last->bytes += kVectorStreamBytes;
            else
                m_StreamSteps.push_back(
                    {ConstantStreamStep::kCopy, i, from, entry.index, kVectorStreamBytes, 0, fullFrom});
        }
        else
        {
            m_StreamCopiesOnly = false;
            m_StreamSteps.push_back({ConstantStreamStep::kConvert, i, from, entry.index, 0, 0, fullFrom});
        }
        // A vector takes 16 stream bytes whatever its type or number of components, so converted
        // entries advance by the same amount.
        from += kVectorStreamBytes;
        fullFrom += kVectorStreamBytes;
    }
    m_StreamBytes = from;
    m_FullStreamBytes = fullFrom;
    m_StreamRevision = revision;
    return true;
}

// The short path for plans made of plain copies, using offsets fixed at planning time. On false
// nothing has been written and the stream hasn't moved, so the caller can start the general walk
// from the same place.
inline bool GpuProgramMetal::WriteFullStreamCopies(uint8_t* base, const uint8_t*& stream) const
{
    if (!m_StreamCopiesOnly)
        return false;
    // The order matters: a matrix's fixed offset holds only if the counts before it are full, and
    // the loop has confirmed those by the time it reads this one. All counts are checked before
    // the first write.
    for (const ConstantStreamStep& step : m_StreamSteps)
        if (step.kind == ConstantStreamStep::kFloatMatrix && StreamCount(step.floats, stream + step.fullFrom - 4) < step.floats)
            return false;
    if (base != nullptr)
        for (const ConstantStreamStep& step : m_StreamSteps)
            std::memcpy(base + step.to, stream + step.fullFrom, static_cast<size_t>(step.bytes));
    stream += m_FullStreamBytes;
    return true;
}

// Writes the first constant buffer's values and moves stream to the first byte after them. False
// means the program is refused and the stream position must not be used; an empty table returns
// true with the stream unmoved.
inline bool GpuProgramMetal::WriteStreamConstants(const GpuProgramParameters& parameters,
                                                  const uint8_t*& stream)
{
    if (m_NotSupported)
        return false;
    const DynamicArray<ConstantBufferParams>& buffers = parameters.GetConstantBuffers();
    if (buffers.size() == 0 || buffers[0].valueParams.size() == 0)
        return true;
    // The table comes with the call: its writes are checked against the program's block whenever
    // it is not the table checked last.
    if (parameters.GetRevision() != m_StreamRevision &&
        !PlanStreamWrites(buffers[0], parameters.GetRevision()))
        return false;
    GfxDeviceMetal* device = CurrentMetalDevice();
    uint8_t* const base = device != nullptr ? device->GetConstantRing().StageData(m_ProgramType) : nullptr;
    if (WriteFullStreamCopies(base, stream))
        return true;
    const DynamicArray<ValueParameter>& entries = buffers[0].valueParams;
    // Walked even with no block to write, so that the textures after the constants are found. The
    // steps carry what the walk needs: only a converted or element-wise entry reads its table entry.
    const uint8_t* segment = stream; // the end of the last counted entry
    for (const ConstantStreamStep& step : m_StreamSteps)
    {
        const uint8_t* at = segment + step.from;
        switch (step.kind)
        {
        case ConstantStreamStep::kCopy:
            if (base != nullptr)
                std::memcpy(base + step.to, at, static_cast<size_t>(step.bytes));
            break;
        case ConstantStreamStep::kConvert:
            if (base != nullptr)
                WriteEntry(base, entries[step.entry], at);
            break;
        case ConstantStreamStep::kFloatMatrix:
        case ConstantStreamStep::kCounted:
        {
            const int32_t count = StreamCount(step.floats, at);
            if (base != nullptr)
            {
                // A matrix with all its floats is copied in one piece; a shorter one goes element
                // by element so that the missing floats become zero.
                if (step.kind == ConstantStreamStep::kFloatMatrix && count >= kMatrixFloats)
                    std::memcpy(base + step.to, at + 4, 4 * kMatrixFloats);
                else
                    WriteCountedEntry(base, entries[step.entry], at + 4, count);
            }
            // Moves by the count actually present, not the requested one: a matrix sent with 12
            // floats advances 4 + 48 = 52 bytes, and later steps measure from there.
            segment = at + 4 + size_t(4) * count;
            break;
        }
        }
    }
    // Adds the vectors after the last counted entry, which don't move segment themselves.
    stream = segment + m_StreamBytes;
    return true;
}

void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* preparedValues)
{
    if (preparedValues == nullptr)
        return;
    const uint8_t* stream = preparedValues;
    if (WriteStreamConstants(parameters, stream) && parameters.GetTextureParams().size() != 0)
        BindStreamTextures(parameters, stream);
}

// Expects stream at the first texture record, with records in the order of the texture table.
// Without a device the loop doesn't run.
void GpuProgramMetal::BindStreamTextures(const GpuProgramParameters& parameters, const uint8_t* stream)
{
    const DynamicArray<TextureParameter>& textures = parameters.GetTextureParams();
    GfxDeviceMetal* device = CurrentMetalDevice();
    for (size_t i = 0; i < textures.size() && device != nullptr; ++i, stream += kTextureRecordBytes)
    {
        int32_t texture;
        float mipBias;
        uint32_t flags;
        float matrix[16];
        // Record layout: texture at byte 0, mip bias at 8, flags at 12 and a 16-float matrix from
        // 16 to the end at 80. Bytes 4 to 7 aren't read.
        std::memcpy(&texture, stream, 4);
        std::memcpy(&mipBias, stream + 8, 4);
        std::memcpy(&flags, stream + 12, 4);
        std::memcpy(matrix, stream + 16, sizeof(matrix));
        // Flags of 0x112 give dimension 2 from the low four bits, 1 from the next four, and a set
        // bit 8.
        const int dimension = static_cast<int>(flags & 0xF);
        const bool fragment = m_ProgramType == kGpuProgramFragment;
        device->SetTexture(m_ProgramType, textures[i].index, textures[i].samplerUnit, texture, dimension,
                           fragment ? mipBias : 0.0f);
        // Texture transforms are passed on just for the fragment stage and indices 0 to 7;
        // textures outside that range are still bound above.
        if (fragment && textures[i].index >= 0 && textures[i].index <= 7)
            device->SetTextureTransform(textures[i].index, dimension, static_cast<int>((flags >> 4) & 0xF),
                                        (flags & 0x100) != 0, matrix);
    }
}

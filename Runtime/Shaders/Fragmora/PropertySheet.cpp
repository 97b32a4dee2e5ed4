// Property sheets, their device lookups and the shader system's global objects.

#include "Runtime/Shaders/Fragmora/PropertySheet.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace Fragmora
{
namespace
{
// Stores shader property values by name id and answers the device's lookups for them. Setters
// write into one sheet's maps; a texture setter also fills two companion vectors, so shaders can
// read the texture's scale, offset and texel size as plain vectors. Lookups try the built-in slots
// of the current device for ids carrying a built-in flag, then the sheet, then the global sheet,
// and end in a shared default with a source code saying where the answer came from. A registry of
// live sheets lets a departing device have the pointers into its slots dropped everywhere.
// InitializeGlobals must run before lookups can reach a global sheet or the default environments.
const float kZeroVector[4] = {};
// Lookups return its address, so a buffer that is not found reads as handle 0 and callers need no
// null test.
const uint32_t kNoBuffer = 0;
const Matrix4x4f kIdentityMatrix = Matrix4x4f().SetIdentity();

// Process-wide state, filled by InitializeGlobals and emptied by CleanupGlobals. The sheet is held
// by a counted reference, hence the raw pointer and the Release at cleanup.
struct Globals
{
    bool initialized = false;
    int maximumShaderLOD = INT_MAX;
    PropertySheet* sheet = nullptr;
    // Indexed directly by texture dimension, from kTexDimNone up to and including kTexDimAny,
    // hence the + 1.
    std::unique_ptr<TexEnv> defaults[kTexDimAny + 1];
};
Globals s_Globals;

// Live sheets, for forgetting what they hold of a device that goes; sheets are made on loading
// threads too. Never destroyed: devices held by statics go after the static destructors ran.
struct LiveSheets
{
    // Guards the set itself, and is held while ForgetBuiltinCompanionsOfDevice walks it; it does
    // not guard the values inside a sheet.
    std::mutex mutex;
    std::set<PropertySheet*> sheets;
};
LiveSheets& GetLiveSheets()
{
    static LiveSheets* s_LiveSheets = new LiveSheets();
    return *s_LiveSheets;
}

void AddLiveSheet(PropertySheet* sheet)
{
    LiveSheets& live = GetLiveSheets();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.sheets.insert(sheet);
}

// The id -1 has every bit set and so also passes this test. Callers that treat -1 as "no property"
// must check for it first.
bool IsBuiltinID(int32_t id)
{
    return (id & kBuiltinPropertyFlagMask) != 0;
}

int BuiltinIndex(int32_t id)
{
    return id & ~kBuiltinPropertyFlagMask;
}

// Asks for the current device on each call, because the answer changes when the device does; null
// without a device.
BuiltinShaderParamValues* DeviceBuiltins()
{
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr ? &device->GetBuiltinParamValues() : nullptr;
}

// An environment without a texture never fits, even when kTexDimAny is asked for. This is what
// makes LookupTexEnv move on to the next candidate.
bool Fits(const DeviceTexEnv* environment, int dimension)
{
    return environment != nullptr && environment->HasTexture() &&
           (dimension == kTexDimAny || environment->GetDimension() == dimension);
}
} // namespace

PropertySheet::PropertySheet()
{
    AddLiveSheet(this);
}

// The bases are default-constructed, not copied, so the new sheet starts with its own sharing
// state. Texture entries cannot be copied member by member, because they hold an owned environment
// and pointers into the source's vector map; the body rebuilds them against this sheet's own map.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(), DevicePropertySheet(), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors),
      m_FloatArrays(other.m_FloatArrays), m_FloatStorage(other.m_FloatStorage),
      m_ColorProperties(other.m_ColorProperties), m_Buffers(other.m_Buffers)
{
    AddLiveSheet(this);
    // A companion of the source's own sits among its vectors, copied above under the same name:
    // found by its place, without making and looking up the companion's name again.
    const auto copiedCompanion = [this, &other](const float* place) -> float*
    {
        // Compares addresses, not values: the entry's pointer is the start of a vector in the
        // source map, and the same key finds its twin here. Null when the pointer is not into that
        // map.
        for (const auto& [vectorID, vector] : other.m_Vectors)
            if (vector.values == place)
                return m_Vectors.find(vectorID)->second.values;
        return nullptr;
    };
    for (const auto& [id, source] : other.m_TexEnvs)
    {
        TexEnvEntry& entry = m_TexEnvs[id];
        entry.environment = new TexEnv(*source.environment);
        entry.environment->SetOwnerSheet(this);
        if (source.scaleOffset != nullptr && !source.builtinScaleOffset)
            entry.scaleOffset = copiedCompanion(source.scaleOffset);
        if (source.texelSize != nullptr && !source.builtinTexelSize)
            entry.texelSize = copiedCompanion(source.texelSize);
        // The built-in ones (the current device's slots) and any the source lacks.
        AddCompanions(id, entry);
        // Points the copied environment at this entry's companion. One left pointing into the
        // source sheet would dangle once that sheet is destroyed.
        if (source.environment->HasScaleOffsetCompanion())
            entry.environment->SetScaleOffsetCompanion(entry.scaleOffset);
        // Companions in the device's built-in slots are shared; only the sheet's own are copied.
        if (source.scaleOffset != nullptr && entry.scaleOffset != nullptr && entry.scaleOffset != source.scaleOffset)
            std::memcpy(entry.scaleOffset, source.scaleOffset, sizeof(Vector));
        // Equal pointers mean both sheets share one device slot, so there is nothing to copy.
        if (source.texelSize != nullptr && entry.texelSize != nullptr && entry.texelSize != source.texelSize)
            std::memcpy(entry.texelSize, source.texelSize, sizeof(Vector));
    }
}

PropertySheet::~PropertySheet()
{
    {
        // Leaves the registry before anything is torn down, so a walk over the live sheets cannot
        // reach a half-destroyed one; a walk already running finishes first. The block ends the
        // lock before the environments are deleted.
        LiveSheets& live = GetLiveSheets();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.sheets.erase(this);
    }
    for (auto& [id, entry] : m_TexEnvs)
        delete entry.environment; // detaches it from its texture
}

// An estimate: each map or set node is charged a flat 32 bytes on top of its value, so two floats
// add 2 * (32 + 4) = 72 bytes. Float storage counts by capacity, which includes space that grown
// arrays have left behind.
size_t PropertySheet::GetMemorySize() const
{
    constexpr size_t kNodeOverhead = 32;
    return sizeof(*this) + m_Floats.size() * (kNodeOverhead + sizeof(float)) +
           m_Vectors.size() * (kNodeOverhead + sizeof(Vector)) +
           m_FloatArrays.size() * (kNodeOverhead + sizeof(FloatArrayPlace)) +
           m_FloatStorage.capacity() * sizeof(float) +
           m_TexEnvs.size() * (kNodeOverhead + sizeof(TexEnvEntry) + sizeof(TexEnv)) +
           m_ColorProperties.size() * kNodeOverhead + m_Buffers.size() * (kNodeOverhead + sizeof(uint32_t));
}

void PropertySheet::SetFloat(int32_t id, float value)
{
    m_Floats[id] = value;
}

// Copies four floats, so value must point at four even if fewer matter. The map entry is created
// on first use and keeps its address afterwards, which the companion pointers in texture entries
// rely on.
void PropertySheet::SetVector(int32_t id, const float value[4])
{
    std::memcpy(m_Vectors[id].values, value, sizeof(Vector));
}

void PropertySheet::SetVectorComponents(int32_t id, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    SetVector(id, value);
}

void PropertySheet::SetVectorElement(int32_t id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    m_Vectors[id].values[index] = value; // a new entry is value-initialised to zeros
}

// Stores arrays back to back in one vector and rewrites in place when the new count fits the
// current one. On an empty sheet, 16 floats go to offset 0; setting 4 rewrites the first four and
// lowers the count to 4; setting 16 again finds 4 < 16 and appends at offset 16, leaving 32 floats
// stored. Appending may reallocate, so pointers from FindFloatArray do not outlive it.
void PropertySheet::SetFloatArray(int32_t id, int count, const float* values)
{
    // A zero count with null values is accepted and records an empty array; a negative count, or
    // null with a positive count, changes nothing.
    if (count < 0 || (count > 0 && values == nullptr))
        return;
    auto found = m_FloatArrays.find(id);
    if (found == m_FloatArrays.end() || found->second.count < count)
    {
        // A grown array moves to new space; the old floats stay unreferenced until the sheet goes.
        const size_t offset = m_FloatStorage.size();
        m_FloatStorage.insert(m_FloatStorage.end(), values, values + count);
        m_FloatArrays[id] = {offset, count};
        return;
    }
    std::copy(values, values + count, m_FloatStorage.begin() + static_cast<ptrdiff_t>(found->second.offset));
    found->second.count = count;
}

// The texture setters enter through here. Companions are looked for on each call, not just on
// creation, so those dropped with a departed device, or unavailable for lack of one, are filled in
// at the next set.
PropertySheet::TexEnvEntry& PropertySheet::GetOrCreateTexEnvEntry(int32_t id)
{
    TexEnvEntry& entry = m_TexEnvs[id];
    if (entry.environment == nullptr)
    {
        entry.environment = new TexEnv();
        entry.environment->SetOwnerSheet(this);
    }
    AddCompanions(id, entry);
    return entry;
}

// Replaces the environment outright, so pointers taken earlier from GetTexEnv for this id become
// invalid. Companion pointers the entry already has are kept.
void PropertySheet::SetTexEnvFromDeclaration(int32_t id, const ParserProperty& declaration)
{
    TexEnvEntry& entry = m_TexEnvs[id];
    delete entry.environment;
    entry.environment = new TexEnv(declaration);
    entry.environment->SetOwnerSheet(this);
    AddCompanions(id, entry);
}

float* PropertySheet::BuiltinVector(int32_t id)
{
    BuiltinShaderParamValues* builtins = DeviceBuiltins();
    const int index = BuiltinIndex(id);
    if (builtins == nullptr || index >= kBuiltinVectorCount)
        return nullptr;
    return builtins->vectors[index].GetPtr();
}

// Finds or creates the two vectors that go with a texture. For a texture named _MainTex they are
// _MainTex_ST, starting at (1, 1, 0, 0), and _MainTex_TexelSize, starting at (1, 1, 1, 1). A name
// the device knows as a built-in vector uses the device's slot; otherwise the vector lives in
// m_Vectors, whose map nodes do not move when others are added, so the raw pointer stays good.
void PropertySheet::AddCompanions(int32_t id, TexEnvEntry& entry)
{
    // Skips building the name strings in the usual case where both companions are already known.
    if (entry.scaleOffset != nullptr && entry.texelSize != nullptr)
        return;
    const std::string name = FastPropertyName{id}.GetName();
    const auto companion = [this, &entry](const std::string& text, const Vector& initial,
                                          bool& builtinMark) -> float*
    {
        int builtin = -1;
        if (BuiltinShaderParams::FindVectorParam(text, builtin))
        {
            // Null without a current device. The companion then stays null and unmarked, and no
            // private vector is made in its place, so a later call can still find the slot.
            float* slot = BuiltinVector(kBuiltinVectorPropertyFlag | builtin);
            if (slot != nullptr)
            {
                // BuiltinVector answers only with a current device.
                entry.builtinDeviceSerial = CurrentGfxDevice()->GetSerial();
                // Marks the pointer as borrowed from the device, so that ForgetBuiltinCompanions
                // clears it and leaves the sheet's own vectors alone.
                builtinMark = true;
            }
            return slot;
        }
        // Keeps a vector already stored under this name; the initial value is used just for a new
        // entry.
        auto [place, added] = m_Vectors.try_emplace(PropertyID(text.c_str()), initial);
        return place->second.values;
    };
    if (entry.scaleOffset == nullptr)
        entry.scaleOffset =
            companion(name + "_ST", Vector{{1.0f, 1.0f, 0.0f, 0.0f}}, entry.builtinScaleOffset);
    if (entry.texelSize == nullptr)
        entry.texelSize =
            companion(name + "_TexelSize", Vector{{1.0f, 1.0f, 1.0f, 1.0f}}, entry.builtinTexelSize);
}

// Nulls the pointers into the slots of the device with this serial, which is what makes
// AddCompanions search again. Companions in m_Vectors belong to the sheet and stay.
void PropertySheet::ForgetBuiltinCompanions(uint64_t serial)
{
    for (auto& [id, entry] : m_TexEnvs)
    {
        if (entry.builtinDeviceSerial != serial)
            continue;
        if (entry.builtinScaleOffset)
        {
            // The environment holds its own copy of the pointer, so it has to be cleared along
            // with the entry's.
            if (entry.environment != nullptr && entry.environment->HasScaleOffsetCompanion())
                entry.environment->SetScaleOffsetCompanion(nullptr);
            entry.scaleOffset = nullptr;
        }
        if (entry.builtinTexelSize)
            entry.texelSize = nullptr;
        entry.builtinDeviceSerial = 0;
        entry.builtinScaleOffset = entry.builtinTexelSize = false;
    }
}

// The lock is held for the whole walk, so no sheet can join or leave meanwhile. Nothing called
// from the loop may create or destroy a sheet: that would lock the same non-recursive mutex again.
void PropertySheet::ForgetBuiltinCompanionsOfDevice(uint64_t serial)
{
    LiveSheets& live = GetLiveSheets();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (PropertySheet* sheet : live.sheets)
        sheet->ForgetBuiltinCompanions(serial);
}

// Rewrites the vector shaders read from the environment's scale and offset. The UV scale
// multiplies the scale but not the offset: a UV scale of 0.5 with a scale of 2 and an offset of
// 0.25 gives 1 and 0.25. Without a companion the values remain in the environment alone, so
// setters call this last, after every change to it.
void PropertySheet::RefreshScaleOffset(const TexEnvEntry& entry)
{
    if (entry.scaleOffset == nullptr)
        return;
    const TexEnv& environment = *entry.environment;
    entry.scaleOffset[0] = environment.GetUVScaleX() * environment.GetScaleOffsetElement(0);
    entry.scaleOffset[1] = environment.GetUVScaleY() * environment.GetScaleOffsetElement(1);
    entry.scaleOffset[2] = environment.GetScaleOffsetElement(2);
    entry.scaleOffset[3] = environment.GetScaleOffsetElement(3);
}

// Puts the texture into the environment and fills the texel size companion with (texel width,
// texel height, width, height). A null texture clears the environment and sets the companion to
// ones. The scale and offset vector is left to the caller's RefreshScaleOffset.
void PropertySheet::AssignTexture(int32_t id, TexEnvEntry& entry, TexEnvTexture* texture)
{
    TexEnv& environment = *entry.environment;
    if (texture == nullptr)
    {
        environment.SetTexture(0, kTexDimNone, nullptr, entry.scaleOffset);
        if (entry.texelSize != nullptr)
            std::fill(entry.texelSize, entry.texelSize + 4, 1.0f);
        return;
    }
    environment.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.scaleOffset);
    const float texelSize[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight())};
    if (entry.texelSize != nullptr)
        std::memcpy(entry.texelSize, texelSize, sizeof(texelSize));
    // Checked after the assignment: a mismatch is reported, but the texture stays assigned. A
    // property declared as kTexDimAny accepts any dimension.
    const int declared = environment.GetDeclaredDimension();
    if (declared != kTexDimAny && texture->GetDimension() != declared)
        ErrorStringFormat("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                          TextureDimensionName(texture->GetDimension()), TextureDimensionName(declared),
                          FastPropertyName{id}.GetName());
}

void PropertySheet::SetTexture(int32_t id, TexEnvTexture* texture)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(id);
    AssignTexture(id, entry, texture);
    RefreshScaleOffset(entry);
}

void PropertySheet::SetTextureWithScaleOffset(int32_t id, TexEnvTexture* texture, float scaleX, float scaleY,
                                              float offsetX, float offsetY)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(id);
    AssignTexture(id, entry, texture);
    entry.environment->SetOffset(offsetX, offsetY);
    entry.environment->SetScale(scaleX, scaleY);
    RefreshScaleOffset(entry);
}

// For a texture known by its device id, with no texture object to ask: the caller supplies the
// sizes and UV scale, and the dimension is taken as 2D. Id 0 clears the property as a null texture
// does, and the size and UV scale arguments are then ignored.
void PropertySheet::SetTextureFromId(int32_t id, TextureID textureID, int width, int height, float texelSizeX,
                                     float texelSizeY, float uvScaleX, float uvScaleY)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(id);
    if (textureID == 0)
        AssignTexture(id, entry, nullptr);
    else
    {
        entry.environment->SetTexture(textureID, kTexDim2D, nullptr, entry.scaleOffset);
        entry.environment->SetUVScale(uvScaleX, uvScaleY);
        if (entry.texelSize != nullptr)
        {
            const float texelSize[4] = {texelSizeX, texelSizeY, static_cast<float>(width), static_cast<float>(height)};
            std::memcpy(entry.texelSize, texelSize, sizeof(texelSize));
        }
    }
    RefreshScaleOffset(entry);
}

void PropertySheet::SetTextureScale(int32_t id, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(id);
    entry.environment->SetScale(x, y);
    RefreshScaleOffset(entry);
}

void PropertySheet::SetTextureOffset(int32_t id, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(id);
    entry.environment->SetOffset(x, y);
    RefreshScaleOffset(entry);
}

void PropertySheet::SetTextureScaleOffsetElement(int32_t id, int index, float value)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(id);
    entry.environment->SetScaleOffsetElement(index, value);
    RefreshScaleOffset(entry);
}

// A missing float and one stored as 0 look the same here; HasProperty tells them apart.
float PropertySheet::GetFloatOrDefault(int32_t id) const
{
    auto found = m_Floats.find(id);
    return found != m_Floats.end() ? found->second : 0.0f;
}

const float* PropertySheet::GetVectorOrDefault(int32_t id) const
{
    auto found = m_Vectors.find(id);
    return found != m_Vectors.end() ? found->second.values : kZeroVector;
}

// Leaves count untouched when it returns null. The pointer goes into the shared float storage, so
// it holds until a later SetFloatArray appends.
const float* PropertySheet::FindFloatArray(int32_t id, int& count) const
{
    auto found = m_FloatArrays.find(id);
    if (found == m_FloatArrays.end())
        return nullptr;
    count = found->second.count;
    return m_FloatStorage.data() + found->second.offset;
}

TexEnv* PropertySheet::GetTexEnv(int32_t id) const
{
    const TexEnvEntry* entry = FindTexEnvEntry(id);
    return entry != nullptr ? entry->environment : nullptr;
}

const PropertySheet::TexEnvEntry* PropertySheet::FindTexEnvEntry(int32_t id) const
{
    auto found = m_TexEnvs.find(id);
    return found != m_TexEnvs.end() ? &found->second : nullptr;
}

const uint32_t* PropertySheet::LookupBuffer(int32_t id) const
{
    auto found = m_Buffers.find(id);
    return found != m_Buffers.end() ? &found->second : &kNoBuffer;
}

// A colour mark alone does not count as a property. The companion vectors kept in this sheet do,
// so setting a texture can also make its _ST name present.
bool PropertySheet::HasProperty(int32_t id) const
{
    return m_Floats.count(id) != 0 || m_Vectors.count(id) != 0 || m_FloatArrays.count(id) != 0 ||
           m_TexEnvs.count(id) != 0 || m_Buffers.count(id) != 0;
}

// The map is chosen by a member pointer, so floats and vectors share one search. Called on the
// global sheet itself, it finds the entry in the first round and reports kPropertyFromSheet.
template <class T>
const T* PropertySheet::FindHereOrInGlobal(std::map<int32_t, T> PropertySheet::*map, int32_t id, int& source) const
{
    const PropertySheet* global = GetGlobal();
    for (const PropertySheet* sheet : {this, global})
    {
        if (sheet == nullptr)
            continue;
        auto found = (sheet->*map).find(id);
        if (found != (sheet->*map).end())
        {
            source = sheet == this ? kPropertyFromSheet : kPropertyFromGlobalSheet;
            return &found->second;
        }
    }
    source = kPropertyNotFound;
    return nullptr;
}

const float* PropertySheet::LookupVector(int32_t id, int& source) const
{
    // Must come before the built-in test, which -1 would also pass.
    if (id == -1)
    {
        source = kPropertyInvalidID;
        return kZeroVector;
    }
    if (IsBuiltinID(id))
    {
        // The slot is chosen by the index whatever the table bits say.
        source = kPropertyBuiltin;
        const float* builtin = BuiltinVector(id);
        return builtin != nullptr ? builtin : kZeroVector;
    }
    const Vector* found = FindHereOrInGlobal(&PropertySheet::m_Vectors, id, source);
    return found != nullptr ? found->values : kZeroVector;
}

// Searches just the float maps: a value stored as a vector under the same id is not found. The
// result points at one readable float, or at the first of four for built-in and default answers.
const float* PropertySheet::LookupFloat(int32_t id, int& source) const
{
    if (id == -1 || IsBuiltinID(id))
        return LookupVector(id, source); // a built-in float is the x of its vector slot
    const float* found = FindHereOrInGlobal(&PropertySheet::m_Floats, id, source);
    return found != nullptr ? found : kZeroVector;
}

// Returns up to wanted floats and sets count to how many may be read. For 16 or fewer, a stored
// array must be long enough: with 12 stored and 16 wanted, the sheet is passed over and the
// identity may be returned with count 16. Above 16 a shorter array is accepted and cut to size: 20
// stored and 32 wanted gives count 20. The identity and built-in matrices hold 16 floats, so count
// never exceeds 16 for them.
const float* PropertySheet::LookupMatrix(int32_t id, int wanted, int& count, int& source) const
{
    const int upTo16 = std::clamp(wanted, 0, 16);
    if (id == -1)
    {
        source = kPropertyInvalidID;
        count = upTo16;
        return kIdentityMatrix.GetPtr();
    }
    if (IsBuiltinID(id))
    {
        source = kPropertyBuiltin;
        count = upTo16;
        BuiltinShaderParamValues* builtins = DeviceBuiltins();
        const int index = BuiltinIndex(id);
        return builtins != nullptr && index < kBuiltinMatrixCount ? builtins->matrices[index].GetPtr()
                                                                   : kIdentityMatrix.GetPtr();
    }
    const PropertySheet* global = GetGlobal();
    for (const PropertySheet* sheet : {this, global})
    {
        int stored = 0;
        const float* values = sheet != nullptr ? sheet->FindFloatArray(id, stored) : nullptr;
        if (values != nullptr && (wanted > 16 || stored >= wanted))
        {
            source = sheet == this ? kPropertyFromSheet : kPropertyFromGlobalSheet;
            // A negative wanted gives a count of 0, not a negative one.
            count = std::max(0, std::min(stored, wanted));
            return values;
        }
    }
    source = kPropertyNotFound;
    count = upTo16;
    return kIdentityMatrix.GetPtr();
}

// Walks the candidates from most to least specific and takes the first that has a texture of the
// wanted dimension: the built-in slot, this sheet, the default texture named by this sheet's
// property, the global sheet, then the default environment for the dimension. The result is never
// null.
const DeviceTexEnv* PropertySheet::LookupTexEnv(int32_t id, int dimension, int& source) const
{
    const PropertySheet* global = GetGlobal();
    const auto answer = [&source](const DeviceTexEnv* environment, int from) {
        source = from;
        return environment;
    };
    if (IsBuiltinID(id) && Fits(DeviceBuiltinTexEnv(id), dimension))
        return answer(DeviceBuiltinTexEnv(id), kPropertyBuiltin);
    if (const TexEnv* own = GetTexEnv(id))
    {
        if (Fits(own, dimension))
            return answer(own, kPropertyFromSheet);
        // Reached when the property exists here but is empty or of another dimension. Its default
        // name leads either to a device slot or to the global sheet; -1 means there is none, and
        // is tested first because it also looks built-in.
        const int32_t fallbackName = own->GetDefaultTextureName();
        if (fallbackName != -1 && IsBuiltinID(fallbackName))
        {
            if (Fits(DeviceBuiltinTexEnv(fallbackName), dimension))
                return answer(DeviceBuiltinTexEnv(fallbackName), kPropertyBuiltin);
        }
        else if (fallbackName != -1 && global != nullptr && Fits(global->GetTexEnv(fallbackName), dimension))
            return answer(global->GetTexEnv(fallbackName), kPropertyFromGlobalSheet);
    }
    if (global != nullptr && Fits(global->GetTexEnv(id), dimension))
        return answer(global->GetTexEnv(id), kPropertyFromGlobalSheet);
    // The source is still kPropertyNotFound, so the caller can tell this stand-by environment from
    // a real value.
    if (const TexEnv* fallback = GetDefaultTexEnv(dimension))
        return answer(fallback, kPropertyNotFound);
    static const BuiltinTexEnv kNoEnvironment; // before InitializeGlobals, or past the dimensions
    return answer(&kNoEnvironment, kPropertyNotFound);
}

// Unlike LookupTexEnv, no texture or dimension has to fit: an environment in this sheet hides the
// global one even when it is empty. A built-in id is looked up on the device alone. Both results
// are -1 when no environment is found.
void PropertySheet::LookupTexGenAndDimension(int32_t id, int& dimension, int& texGen) const
{
    const DeviceTexEnv* environment = nullptr;
    if (IsBuiltinID(id) && id != -1)
        environment = DeviceBuiltinTexEnv(id);
    else if ((environment = GetTexEnv(id)) == nullptr && GetGlobal() != nullptr)
        environment = GetGlobal()->GetTexEnv(id);
    dimension = environment != nullptr ? environment->GetDimension() : -1;
    texGen = environment != nullptr ? environment->GetTexGen() : -1;
}

const uint32_t* PropertySheet::LookupBufferForDevice(int32_t id, int& source) const
{
    if (id == -1)
    {
        source = kPropertyInvalidID;
        return &kNoBuffer;
    }
    const PropertySheet* global = GetGlobal();
    for (const PropertySheet* sheet : {this, global})
    {
        const uint32_t* handle = sheet != nullptr ? sheet->LookupBuffer(id) : &kNoBuffer;
        // A stored handle of 0 counts as not set, so the search goes on to the global sheet.
        if (*handle != 0)
        {
            source = sheet == this ? kPropertyFromSheet : kPropertyFromGlobalSheet;
            return handle;
        }
    }
    source = kPropertyNotFound;
    return &kNoBuffer;
}

PropertySheet* PropertySheet::GetGlobal()
{
    return s_Globals.sheet;
}

// Null also for a dimension outside the table, so callers may pass an unchecked value. The
// environment stays owned by s_Globals and is gone after CleanupGlobals.
const TexEnv* GetDefaultTexEnv(int dimension)
{
    return dimension >= 0 && dimension <= kTexDimAny ? s_Globals.defaults[dimension].get() : nullptr;
}

int GetGlobalMaximumShaderLOD()
{
    return s_Globals.maximumShaderLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    s_Globals.maximumShaderLOD = lod;
}

void InitializeGlobals()
{
    if (s_Globals.initialized)
        return;
    s_Globals.initialized = true;
    s_Globals.maximumShaderLOD = INT_MAX;
    s_Globals.sheet = new PropertySheet();
    // The device layer gets the same sheet by plain pointer, which is why CleanupGlobals takes it
    // back first.
    SetGlobalDevicePropertySheet(s_Globals.sheet);
    for (int dimension = kTexDimNone; dimension <= kTexDimAny; ++dimension)
        s_Globals.defaults[dimension] = std::make_unique<TexEnv>(dimension);
}

// Does nothing harmful when InitializeGlobals never ran, as the sheet is tested for null. The
// maximum LOD keeps its value until the next InitializeGlobals resets it.
void CleanupGlobals()
{
    // Before the release, so the device layer is not left pointing at a destroyed sheet.
    SetGlobalDevicePropertySheet(nullptr);
    if (s_Globals.sheet != nullptr)
        s_Globals.sheet->Release();
    s_Globals.sheet = nullptr;
    for (std::unique_ptr<TexEnv>& environment : s_Globals.defaults)
        environment.reset(); // detaches it from its texture
    CleanupParserTables();
    s_Globals.initialized = false;
}
} // namespace Fragmora

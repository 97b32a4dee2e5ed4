// Pass render state: copying from the parse, device state blocks per state key, the properties
// the device states read, and the device support test.

#include "Runtime/Shaders/Fragmora/PassState.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "Runtime/Shaders/Fragmora/PassStateApplication.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cstring>

namespace Fragmora
{
namespace
{
// Turns a parsed pass state into device state objects and sets them up for a draw. Each set of
// values has a key, and a block holds the descriptors for one key together with the objects one
// device made from them; key 0 is built against the global sheet when the parse is copied. Apply
// chooses program variants by the global keywords, hands them to the device, then finds or makes
// the key's block for that device. Blocks outlive their devices as bare descriptors, so a new
// device can rebuild its objects. Fog mode, the stencil switch, the error state and the prepared
// value buffers are shared globals.
constexpr int kSingleValueBytes = 4;
constexpr int kColorBytes = 16;
// This bound and the next three are upper limits for Clamped, which keeps a number taken from a
// property within the range of its descriptor field.
constexpr int kMaxBlendFactor = 10;
constexpr int kMaxBlendOperation = 20;
constexpr int kMaxCompare = kFuncAlways;
constexpr int kMaxStencilOperation = kStencilDecrWrap;
// IsSupported treats colour operations from this one up to kMaxBlendOperation as logical ones,
// which need a capability of their own.
constexpr int kFirstLogicalOperation = 5;

// Used by passes whose own fogMode is -1.
int g_GlobalFogMode = kFogOff;
// While false, Apply leaves the device's stencil state as it is; the other states are still set.
bool g_ShaderStencilStateEnabled = true;
// A bare pointer that is not owned: the state must outlive its use here, or be replaced through
// the setter first.
const PassState* g_ErrorShaderPassState = nullptr;
// Instance ids of shaders whose draw fell back to the error state, each listed once.
std::vector<int32_t> g_ShaderResetList;

// One 16-byte-aligned block of prepared values per slot, kept between applies (main thread only)
// so that a draw allocates nothing once its sizes were seen.
struct alignas(16) PreparedChunk
{
    uint8_t bytes[16];
};
// Shrinking a vector keeps its capacity, so a slot that alternates between large and small
// variants settles at the largest size seen.
std::vector<PreparedChunk> g_PreparedValues[kProgramSlotCount];

bool IsUserProperty(int32_t id)
{
    // The id -1 marks a literal, and an id with a builtin flag bit is not the user's; neither is
    // registered or collected.
    return id != -1 && (id & kBuiltinPropertyFlagMask) == 0;
}

// Truncated toward zero, negatives to 0, past the bound to the bound.
int32_t Clamped(float value, int bound)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0f))
        return 0;
    // The bound is tested before the cast, so a huge float never reaches the conversion. With
    // bound 10, 3.9 gives 3, 10.7 gives 10 and -2 gives 0.
    return value >= static_cast<float>(bound) ? bound : static_cast<int32_t>(value);
}

// Truncated toward zero; values past the int range saturate instead of overflowing.
int32_t Truncated(float value)
{
    // Only NaN differs from itself; clamping would let it through to the cast.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2 to the power 31. The largest int itself would round
    // up to 2147483648 as a float and overflow the cast.
    const float clamped = std::clamp(value, -2147483520.0f, 2147483520.0f);
    return static_cast<int32_t>(clamped);
}

FloatOrProperty CopyValue(const FloatOrProperty& value)
{
    // A bound value loses its literal: 0.7 with property 12 is stored as 0 with property 12, so
    // nothing can depend on a number that ResolveFloat would ignore.
    return {value.property == -1 ? value.value : 0.0f, value.property};
}

ColorOrProperty CopyColor(const ColorOrProperty& color)
{
    // A property for the whole colour overrides the components, so their own bindings are dropped
    // and will not be registered.
    if (color.property != -1)
    {
        const FloatOrProperty none = FloatOrProperty::Literal(0);
        return {none, none, none, none, color.property};
    }
    return {CopyValue(color.r), CopyValue(color.g), CopyValue(color.b), CopyValue(color.a), -1};
}

PassStencilFace CopyFace(const StencilFace& face)
{
    // Filled by position: comparison, pass, fail, depth fail. The order has to match the fields of
    // PassStencilFace.
    return {CopyValue(face.comp), CopyValue(face.pass), CopyValue(face.fail), CopyValue(face.zFail)};
}

PassStencilFace DefaultFace()
{
    return {FloatOrProperty::Literal(kFuncAlways), FloatOrProperty::Literal(kStencilKeep),
            FloatOrProperty::Literal(kStencilKeep), FloatOrProperty::Literal(kStencilKeep)};
}

bool IsUnset(const PassStencilFace& face)
{
    // A property-bound value counts as set even if it later resolves to the default. A face
    // written out with these same literals, however, cannot be told from one that was left out.
    const auto literal = [](const FloatOrProperty& value, float expected) {
        return value.property == -1 && value.value == expected;
    };
    return literal(face.comp, kFuncAlways) && literal(face.pass, 0) && literal(face.fail, 0) && literal(face.zFail, 0);
}

void RegisterColor(std::vector<int32_t>& list, PropertyUse& use, const ColorOrProperty& color)
{
    if (color.property != -1)
    {
        RegisterPropertyUse(list, use, color.property, kColorBytes);
        return;
    }
    // Each component is registered by itself; literal components carry -1 and are dropped by
    // RegisterPropertyUse.
    for (const FloatOrProperty* component : {&color.r, &color.g, &color.b, &color.a})
        RegisterPropertyUse(list, use, component->property, kSingleValueBytes);
}
} // namespace

int GetGlobalFogMode()
{
    return g_GlobalFogMode;
}

void SetGlobalFogMode(int mode)
{
    g_GlobalFogMode = mode;
}

bool IsShaderStencilStateEnabled()
{
    return g_ShaderStencilStateEnabled;
}

void SetShaderStencilStateEnabled(bool enabled)
{
    g_ShaderStencilStateEnabled = enabled;
}

const PassState* GetErrorShaderPassState()
{
    return g_ErrorShaderPassState;
}

void SetErrorShaderPassState(const PassState* state)
{
    g_ErrorShaderPassState = state;
}

const std::vector<int32_t>& GetShaderResetList()
{
    return g_ShaderResetList;
}

void AddShaderToResetList(int32_t instanceID)
{
    // A failing shader can come through here at every draw, so an id already listed is not added
    // again.
    if (std::find(g_ShaderResetList.begin(), g_ShaderResetList.end(), instanceID) == g_ShaderResetList.end())
        g_ShaderResetList.push_back(instanceID);
}

void ClearShaderResetList()
{
    g_ShaderResetList.clear();
    // Clearing alone keeps the capacity; this asks for the memory to be given back too.
    g_ShaderResetList.shrink_to_fit();
}

float ResolveFloat(const FloatOrProperty& value, const DevicePropertySheet& sheet)
{
    // A literal is answered without touching the sheet. A bound value is looked up at each call,
    // so the same state can resolve differently for different materials.
    if (value.property == -1)
        return value.value;
    int source = 0;
    return *sheet.LookupFloat(value.property, source);
}

void ResolveColor(const ColorOrProperty& value, const DevicePropertySheet& sheet, float out[4])
{
    // The whole-colour property is tested first and supplies all four floats in one copy; the
    // components are read only without it.
    if (value.property != -1)
    {
        int source = 0;
        std::memcpy(out, sheet.LookupVector(value.property, source), 4 * sizeof(float));
        return;
    }
    out[0] = ResolveFloat(value.r, sheet);
    out[1] = ResolveFloat(value.g, sheet);
    out[2] = ResolveFloat(value.b, sheet);
    out[3] = ResolveFloat(value.a, sheet);
}

uint32_t ComputeStateValuesHash(const std::vector<int32_t>& ids, const DevicePropertySheet& sheet)
{
    // Gives 0 for a state that depends on no property, the same key CopyFromParsed uses for its
    // first block.
    if (ids.empty())
        return 0;
    // Up to this many values hash from the stack; longer lists from a temporary block.
    constexpr size_t kOnStack = 496;
    float onStack[kOnStack];
    std::vector<float> onHeap;
    float* values = onStack;
    // 496 floats take 1984 bytes; the 497th value moves the list to the heap.
    if (ids.size() > kOnStack)
    {
        onHeap.resize(ids.size());
        values = onHeap.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        int source = 0;
        values[i] = *sheet.LookupFloat(ids[i], source);
    }
    // Only the values are hashed, in list order, and not the ids. Keys are therefore comparable
    // only between calls that use the same list in the same order.
    return MurmurHash2A(values, ids.size() * sizeof(float), kRenderStateHashSeed);
}

void RegisterPropertyUse(std::vector<int32_t>& subShaderProperties, PropertyUse& use, int32_t id, int weight)
{
    // Literals end here, so callers can pass the property of any value without testing it.
    if (!IsUserProperty(id))
        return;
    // The weight is added at each use, while the id is listed once: a property bound to both
    // fogStart and fogEnd adds 4 twice but appears in the list a single time.
    use.Add(id, weight);
    if (std::find(subShaderProperties.begin(), subShaderProperties.end(), id) == subShaderProperties.end())
        subShaderProperties.push_back(id);
}

PassState::PassState()
{
    const FloatOrProperty zero = FloatOrProperty::Literal(0);
    const ColorOrProperty black = {zero, zero, zero, zero, -1};
    // Everything is a literal, so a fresh state needs no sheet to resolve.
    alphaTestRef = shininess = stencilRef = fogStart = zero;
    fogEnd = fogDensity = FloatOrProperty::Literal(1);
    color = diffuse = ambient = specular = emission = fogColor = black;
    srcBlend = dstBlend = srcBlendAlpha = dstBlendAlpha = blendOp = blendOpAlpha = colorMask = alphaTestFunc =
        alphaToMask = zero;
    zWrite = zTest = cull = offsetUnits = offsetFactor = zero;
    // 255 keeps all eight bits when BuildDescriptors cuts the masks to a byte; a zero default
    // would mask the stencil out.
    stencilReadMask = stencilWriteMask = FloatOrProperty::Literal(255);
    stencilGeneral = stencilFront = stencilBack = DefaultFace();
}

void PassState::CopyFromParsed(const ParserPassState& parsed, std::vector<int32_t>& subShaderProperties,
                               PropertyUse& use)
{
    // Literals and property ids are taken over as parsed; nothing is resolved until a block is
    // built or the pass is applied.
    alphaTestRef = CopyValue(parsed.alphaTestRef);
    shininess = CopyValue(parsed.shininess);
    color = CopyColor(parsed.color);
    diffuse = CopyColor(parsed.diffuse);
    ambient = CopyColor(parsed.ambient);
    specular = CopyColor(parsed.specular);
    emission = CopyColor(parsed.emission);
    stencilRef = CopyValue(parsed.stencilRef);
    lighting = parsed.lighting;
    separateSpecular = parsed.separateSpecular;
    fogStart = CopyValue(parsed.fogStart);
    fogEnd = CopyValue(parsed.fogEnd);
    fogDensity = CopyValue(parsed.fogDensity);
    fogColor = CopyColor(parsed.fogColor);
    fogMode = parsed.fogMode;
    colorMaterial = parsed.colorMaterial;
    srcBlend = CopyValue(parsed.srcBlend);
    dstBlend = CopyValue(parsed.dstBlend);
    srcBlendAlpha = CopyValue(parsed.srcBlendAlpha);
    dstBlendAlpha = CopyValue(parsed.dstBlendAlpha);
    blendOp = CopyValue(parsed.blendOp);
    blendOpAlpha = CopyValue(parsed.blendOpAlpha);
    colorMask = CopyValue(parsed.colorMask);
    alphaTestFunc = CopyValue(parsed.alphaTestFunc);
    alphaToMask = CopyValue(parsed.alphaToMask);
    zWrite = CopyValue(parsed.zWrite);
    zTest = CopyValue(parsed.zTest);
    cull = CopyValue(parsed.cull);
    offsetUnits = CopyValue(parsed.offsetUnits);
    offsetFactor = CopyValue(parsed.offsetFactor);
    stencilReadMask = CopyValue(parsed.stencilReadMask);
    stencilWriteMask = CopyValue(parsed.stencilWriteMask);
    stencilGeneral = CopyFace(parsed.stencilGeneral);
    stencilFront = CopyFace(parsed.stencilFront);
    stencilBack = CopyFace(parsed.stencilBack);

    // Registers what Apply resolves at each draw: material, fog, alpha reference and stencil
    // reference. Properties that feed the state blocks are gathered by CollectStateProperties
    // instead.
    RegisterPropertyUse(subShaderProperties, use, shininess.property, kSingleValueBytes);
    for (const ColorOrProperty* value : {&color, &diffuse, &ambient, &specular, &emission})
        RegisterColor(subShaderProperties, use, *value);
    for (const FloatOrProperty* value : {&fogStart, &fogEnd, &fogDensity})
        RegisterPropertyUse(subShaderProperties, use, value->property, kSingleValueBytes);
    RegisterColor(subShaderProperties, use, fogColor);
    RegisterPropertyUse(subShaderProperties, use, alphaTestRef.property, kSingleValueBytes);
    RegisterPropertyUse(subShaderProperties, use, stencilRef.property, kSingleValueBytes);

    // Runs last because the descriptors are built from the fields copied above. It ensures that
    // BlockForDevice has at least one block to fall back on.
    if (FindBlock(0) == nullptr)
        PrepareStateBlock(0, GlobalDevicePropertySheet());
}

const PassStateBlock* PassState::FindBlock(int32_t key, const GfxDevice* device) const
{
    // Serial 0 stands for no device. It marks blocks made without one and blocks whose device has
    // gone.
    const uint64_t serial = device != nullptr ? device->GetSerial() : 0;
    for (const PassStateBlock& block : stateBlocks)
        if (block.key == key && block.device == serial)
            return &block;
    return nullptr;
}

void PassState::ReleaseBlocksOf(uint64_t serial)
{
    // The state objects are only forgotten here, not deleted. The index moves on just when the
    // entry stays, since erasing brings the next one into its place.
    for (size_t i = 0; i < stateBlocks.size();)
    {
        PassStateBlock& block = stateBlocks[i];
        if (block.device != serial)
        {
            ++i;
            continue;
        }
        // A key's descriptors outlive its last device: the next device makes its block from them.
        const int32_t key = block.key;
        // For example, with key 0 on devices 7 and 9, releasing 7 erases its block because 9 still
        // holds the descriptors. Releasing 9 afterwards keeps the block as device 0 with null
        // objects.
        const bool keptElsewhere = std::any_of(stateBlocks.begin(), stateBlocks.end(), [&](const PassStateBlock& other) {
            return other.key == key && other.device != serial;
        });
        if (keptElsewhere)
        {
            stateBlocks.erase(stateBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        block.device = 0;
        block.blend = nullptr;
        block.depth = nullptr;
        block.raster = nullptr;
        block.stencil = nullptr;
        ++i;
    }
}

// For callers that need the key's descriptors; the state objects in the result may belong to
// another device or be null.
const PassStateBlock* PassState::FindAnyBlock(int32_t key) const
{
    for (const PassStateBlock& block : stateBlocks)
        if (block.key == key)
            return &block;
    return nullptr;
}

const PassStateBlock* PassState::FindBlock(int32_t key) const
{
    // Prefers the current device's block. The fallback shows that the key is known, but its
    // objects must not be set on the current device.
    const PassStateBlock* own = FindBlock(key, CurrentGfxDevice());
    return own != nullptr ? own : FindAnyBlock(key);
}

const PassStateBlock* PassState::AddBlock(int32_t key, GfxDevice* device, PassStateBlock descriptors)
{
    // The descriptors come in by value because callers pass a block that lives in this same
    // container, and growing it could move that block during the copy.
    PassStateBlock& block = stateBlocks.emplace_back(descriptors);
    block.key = key;
    block.device = device != nullptr ? device->GetSerial() : 0;
    // A copied block still carries the other device's objects, so they are cleared before this
    // device makes its own.
    block.blend = nullptr;
    block.depth = nullptr;
    block.raster = nullptr;
    block.stencil = nullptr;
    if (device != nullptr)
    {
        // The descriptors are passed from the stored block, not from the parameter, which ends
        // with this call.
        block.blend = device->CreateBlendState(&block.blendDescriptor);
        block.depth = device->CreateDepthState(&block.depthDescriptor);
        block.raster = device->CreateRasterState(&block.rasterDescriptor);
        block.stencil = device->CreateStencilState(&block.stencilDescriptor);
    }
    return &block;
}

const PassStateBlock* PassState::BlockForDevice(int32_t key, GfxDevice* device)
{
    // The common case, one device: the key's block is already its own.
    if (const PassStateBlock* own = FindBlock(key, device))
        return own;
    // The key is known from another device, or from one that has gone, so its descriptors can be
    // reused without resolving any property again.
    const PassStateBlock* model = FindAnyBlock(key);
    if (model == nullptr)
    {
        if (stateBlocks.empty())
            return nullptr;
        // An unprepared key draws with the first block's states, on this device's objects.
        key = stateBlocks.front().key;
        // The key has changed to the first block's, so this device may already own that one;
        // without the second search each draw would add a duplicate.
        if (const PassStateBlock* own = FindBlock(key, device))
            return own;
        model = &stateBlocks.front();
    }
    return AddBlock(key, device, *model);
}

void PassState::BuildDescriptors(const DevicePropertySheet& sheet, GfxBlendStateDescriptor& blend,
                                 GfxDepthStateDescriptor& depth, GfxRasterStateDescriptor& raster,
                                 GfxStencilStateDescriptor& stencil) const
{
    // Descriptors are cache keys compared byte by byte: every byte starts at zero.
    std::memset(&blend, 0, sizeof(blend));
    std::memset(&depth, 0, sizeof(depth));
    std::memset(&raster, 0, sizeof(raster));
    std::memset(&stencil, 0, sizeof(stencil));
    const auto resolve = [&sheet](const FloatOrProperty& value) { return ResolveFloat(value, sheet); };

    // Blend and comparison values may come from material floats, so each is cut to its range
    // before it reaches the device.
    blend.sourceColor = Clamped(resolve(srcBlend), kMaxBlendFactor);
    blend.destColor = Clamped(resolve(dstBlend), kMaxBlendFactor);
    blend.sourceAlpha = Clamped(resolve(srcBlendAlpha), kMaxBlendFactor);
    blend.destAlpha = Clamped(resolve(dstBlendAlpha), kMaxBlendFactor);
    blend.colorOperation = Clamped(resolve(blendOp), kMaxBlendOperation);
    blend.alphaOperation = Clamped(resolve(blendOpAlpha), kMaxBlendOperation);
    blend.writeMask = static_cast<uint32_t>(Clamped(resolve(colorMask), kColorMaskAll));
    blend.alphaTest = Clamped(resolve(alphaTestFunc), kMaxCompare);
    // Switches are on for any value other than zero, so 0.5 counts as on.
    blend.alphaToMask = resolve(alphaToMask) != 0.0f ? 1 : 0;

    depth.write = resolve(zWrite) != 0.0f ? 1 : 0;
    depth.comparison = Clamped(resolve(zTest), kMaxCompare);

    raster.cullMode = Clamped(resolve(cull), kCullBack);
    // The constant bias becomes a whole number, -1.5 giving -1, while the slope bias below keeps
    // its fraction.
    raster.depthBias = Truncated(resolve(offsetUnits));
    raster.slopeScaledDepthBias = resolve(offsetFactor);

    // The low byte is kept instead of clamping: 255 gives 0xFF, 256 gives 0 and -1 gives 0xFF.
    stencil.readMask = static_cast<uint8_t>(Truncated(resolve(stencilReadMask)) & 0xFF);
    stencil.writeMask = static_cast<uint8_t>(Truncated(resolve(stencilWriteMask)) & 0xFF);
    const auto faceValues = [&](const PassStencilFace& face, int32_t& comparison, int32_t& pass, int32_t& fail,
                                int32_t& zFail) {
        comparison = Clamped(resolve(face.comp), kMaxCompare);
        pass = Clamped(resolve(face.pass), kMaxStencilOperation);
        fail = Clamped(resolve(face.fail), kMaxStencilOperation);
        zFail = Clamped(resolve(face.zFail), kMaxStencilOperation);
    };
    // A face left unset must still pass its test when the other one switches the stencil on, and
    // the zeroed memory does not say so by itself.
    stencil.frontComparison = stencil.backComparison = kFuncAlways;
    // Worked on as copies, since the method is const and the general face may replace either one.
    PassStencilFace front = stencilFront, back = stencilBack;
    // Reads the resolved cull mode, so the raster part has to be filled in first. A general face
    // that is set replaces a specific one: with culling off it takes both, with back faces culled
    // only the front.
    if (!IsUnset(stencilGeneral))
    {
        // The general face stands for the faces the cull mode keeps.
        if (raster.cullMode != kCullBack)
            back = stencilGeneral;
        if (raster.cullMode != kCullFront)
            front = stencilGeneral;
    }
    if (!IsUnset(front))
    {
        faceValues(front, stencil.frontComparison, stencil.frontPass, stencil.frontFail, stencil.frontDepthFail);
        stencil.enabled = 1;
    }
    if (!IsUnset(back))
    {
        faceValues(back, stencil.backComparison, stencil.backPass, stencil.backFail, stencil.backDepthFail);
        stencil.enabled = 1;
    }
}

void PassState::PrepareStateBlock(int32_t key, const DevicePropertySheet& sheet)
{
    GfxDevice* device = CurrentGfxDevice();
    // A block that exists is never rebuilt, even if the sheet has changed. A key must therefore
    // stand for one set of values, which is why keys are hashes of those values.
    if (FindBlock(key, device) != nullptr)
        return;
    if (const PassStateBlock* other = FindAnyBlock(key))
    {
        // The same key on another device means the same descriptors, so the sheet is not read.
        AddBlock(key, device, *other);
        return;
    }
    PassStateBlock descriptors{};
    BuildDescriptors(sheet, descriptors.blendDescriptor, descriptors.depthDescriptor, descriptors.rasterDescriptor,
                     descriptors.stencilDescriptor);
    AddBlock(key, device, descriptors);
}

template <class Visit> void PassState::ForEachDeviceStateValue(Visit visit) const
{
    // Has to name every value BuildDescriptors reads: one left out would not enter the key, and
    // two materials differing in it would share a block. The alpha and stencil references are
    // absent because Apply passes them beside the block.
    for (const FloatOrProperty* value :
         {&alphaTestFunc, &srcBlend, &dstBlend, &srcBlendAlpha, &dstBlendAlpha, &colorMask, &alphaToMask, &blendOp,
          &blendOpAlpha, &zWrite, &zTest, &cull, &offsetUnits, &offsetFactor, &stencilReadMask, &stencilWriteMask})
        visit(*value);
    for (const PassStencilFace* face : {&stencilGeneral, &stencilFront, &stencilBack})
        for (const FloatOrProperty* value : {&face->comp, &face->pass, &face->fail, &face->zFail})
            visit(*value);
}

void PassState::CollectStateProperties(const PropertySheet& declared, std::vector<int32_t>& shaderStateProperties)
{
    // Starts afresh, so collecting again after a change leaves no stale ids.
    stateProperties.clear();
    dependsOnUndeclaredProperty = false;
    ForEachDeviceStateValue([&](const FloatOrProperty& value) {
        if (!IsUserProperty(value.property))
            return;
        // Ids stay in the order of first visit, and that order is the order of the values hashed
        // in ComputeStateValuesHash.
        if (std::find(stateProperties.begin(), stateProperties.end(), value.property) == stateProperties.end())
            stateProperties.push_back(value.property);
        // The shader's declared floats do not cover this property, so Apply works the key out from
        // the sheet at each draw instead of using the caller's.
        if (declared.GetFloats().count(value.property) == 0)
            dependsOnUndeclaredProperty = true;
    });
    // Merged without duplicates, as several passes can add to the same shader list.
    for (int32_t id : stateProperties)
        if (std::find(shaderStateProperties.begin(), shaderStateProperties.end(), id) == shaderStateProperties.end())
            shaderStateProperties.push_back(id);
}

uint32_t PassState::AttachProgram(int programType, Program* program)
{
    if (program == nullptr)
        return 0;
    if (!program->IsUsable())
    {
        // Remembered rather than reported here; IsSupported later refuses the whole pass because
        // of it. This comes before the type check, so the type does not matter.
        hasUnusableProgram = true;
        return 0;
    }
    // Slot 0 is not a program type, so it stays empty.
    if (programType <= 0 || programType >= kProgramSlotCount)
        return 0;
    programs[programType] = ProgramReference(program);
    // The channels the program reads; 0 means that nothing was attached or that it needs none.
    return program->GetChannelMask();
}

void PassState::ReleasePrograms()
{
    // Only this state's references go; a program held elsewhere lives on.
    for (ProgramReference& program : programs)
        program.Reset();
}

bool PassState::HasShadowProgram() const
{
    for (const ProgramReference& program : programs)
        if (program.Get() != nullptr && program.Get()->HasShadowVariants())
            return true;
    return false;
}

Program* PassState::GetProgram(int programType) const
{
    // A type out of range gives null instead of reading past the array, so callers can loop over
    // all slots, 0 included.
    return programType > 0 && programType < kProgramSlotCount ? programs[programType].Get() : nullptr;
}

bool PassState::IsSupported(const GraphicsCaps& caps) const
{
    if (hasUnusableProgram)
        return false;
    GfxBlendStateDescriptor blend;
    GfxDepthStateDescriptor depth;
    GfxRasterStateDescriptor raster;
    GfxStencilStateDescriptor stencil;
    // The first block was built against the global sheet: the same values decide here.
    BuildDescriptors(GlobalDevicePropertySheet(), blend, depth, raster, stencil);
    const auto isColorFactor = [](int32_t factor, int32_t a, int32_t b) { return factor == a || factor == b; };
    // Each factor is tested only against its own side's colour: a source factor using the source
    // colour, or a destination factor using the destination colour.
    if ((isColorFactor(blend.sourceColor, kBlendSrcColor, kBlendOneMinusSrcColor) ||
         isColorFactor(blend.destColor, kBlendDstColor, kBlendOneMinusDstColor)) &&
        !caps.hasBlendColorFactors)
        return false;
    // Alpha settings equal to the colour settings need no separate support, so a pass is refused
    // only when they really differ.
    if (!caps.hasSeparateAlphaBlend && (blend.sourceAlpha != blend.sourceColor || blend.destAlpha != blend.destColor ||
                                        blend.alphaOperation != blend.colorOperation))
        return false;
    for (int32_t operation : {blend.colorOperation, blend.alphaOperation})
    {
        if ((operation == kBlendOpSub || operation == kBlendOpRevSub) && !caps.hasBlendSubtract)
            return false;
        if ((operation == kBlendOpMin || operation == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
    }
    if (blend.colorOperation >= kFirstLogicalOperation && !caps.hasBlendLogicOps)
        return false;
    return true;
}
namespace
{
// The fog variant whose tables a threadable device reads: only the OpenGL ES devices (and the
// unknown renderer 0) compile one program per fog mode.
int FogVariantIndex(GfxDevice& device)
{
    const int renderer = device.GetRenderer();
    if (renderer != 0 && renderer != kRendererGLES20 && renderer != kRendererGLES20Desktop &&
        renderer != kRendererGLES30)
        return 0;
    // The mode indexes the parameter tables, so it is held between 0 and the last variant.
    return std::clamp(device.GetFogParams().mode, 0, SubProgram::kFogVariantCount - 1);
}

// Hands the chosen variants to a device the render thread can drive: each table's fog variant
// made where its names are not resolved yet, and its values prepared from the sheet.
void SetShadersThreadable(GfxThreadableDevice& device, SubProgram* const chosen[kProgramSlotCount],
                          const DevicePropertySheet& sheet)
{
    const int fog = FogVariantIndex(device);
    // Null entries tell the device that a slot has no program, table or values; slots skipped
    // below stay that way.
    GpuProgram* programs[kProgramSlotCount] = {};
    const GpuProgramParameters* tables[kProgramSlotCount] = {};
    const uint8_t* values[kProgramSlotCount] = {};
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        SubProgram* variant = chosen[slot];
        if (variant == nullptr)
            continue;
        programs[slot] = variant->program;
        GpuProgramParameters* table = variant->parameters[fog];
        // The program is still handed over without a table; only its values are left out.
        if (table == nullptr)
            continue;
        // Needed once per table, at the first draw that uses this fog variant. The variant is
        // created before its names are resolved.
        if (table->GetStatus() != GpuProgramParameters::kStatusResolved)
        {
            device.CreateProgramForVariant(variant->VariantBlock(), fog);
            table->ResolveNameIndices();
        }
        tables[slot] = table;
        const int size = table->GetPreparedSize();
        if (size <= 0)
            continue;
        std::vector<PreparedChunk>& buffer = g_PreparedValues[slot];
        // Rounded up to whole chunks: 20 bytes of values give (20 + 15) / 16 = 2 chunks, or 32
        // bytes.
        buffer.resize((static_cast<size_t>(size) + sizeof(PreparedChunk) - 1) / sizeof(PreparedChunk));
        uint8_t* start = buffer.front().bytes;
        table->PrepareValues(sheet, start, start + size);
        // Points into the slot's shared buffer, so these values last only until the next draw that
        // prepares the same slot.
        values[slot] = start;
    }
    const VertexChannelAssigns* channels =
        chosen[kGpuProgramVertex] != nullptr ? &chosen[kGpuProgramVertex]->channels : nullptr;
    device.SetShadersThreadable(channels, programs, tables, values);
}
} // namespace

const VertexChannelAssigns* PassState::Apply(int32_t key, const DevicePropertySheet& sheet, ::Shader* owner)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return nullptr;

    // -1 means the pass names no fog mode and follows the global one.
    const int fog = fogMode == -1 ? GetGlobalFogMode() : fogMode;
    if (fog == kFogOff)
        device->DisableFog();
    else
        ApplyFogState(fog, fogStart, fogEnd, fogDensity, fogColor, sheet);

    SubProgram* chosen[kProgramSlotCount] = {};
    // Read once, so all slots choose their variant from the same keyword mask.
    const uint64_t keywords = GlobalShaderKeywords().GetMask();
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        bool computed = false;
        if (Program* program = programs[slot].Get())
            chosen[slot] = program->FindSubProgram(keywords, computed);
    }
    const SubProgram* fragment = chosen[kGpuProgramFragment];
    if (chosen[kGpuProgramVertex] == nullptr && fragment != nullptr && fragment->program != nullptr &&
        fragment->program->GetProgramType() == kGpuProgramCombinedGLSL)
    {
        // A GLSL program is whole in the vertex slot; alone in the fragment slot it cannot draw.
        const PassState* error = GetErrorShaderPassState();
        for (int slot = 0; slot < kProgramSlotCount; ++slot)
        {
            const Program* program = error != nullptr ? error->programs[slot].Get() : nullptr;
            // Every slot is replaced, not just the fragment one, so stages of the two shaders
            // never mix. Without an error state, or where its program has no variants, the slot
            // becomes empty.
            chosen[slot] = program != nullptr && program->GetVariantCount() > 0 ? program->GetVariant(0) : nullptr;
        }
        // The owner is listed by instance id, not by pointer, so the list does not keep the shader
        // alive.
        if (owner != nullptr)
            AddShaderToResetList(owner->GetInstanceID());
    }

    if (device->IsThreadable())
        SetShadersThreadable(static_cast<GfxThreadableDevice&>(*device), chosen, sheet);
    else
        device->SetShadersMainThread(chosen, &sheet);

    device->SetLightingFlags(lighting, separateSpecular, colorMaterial != kColorMaterialNone);
    // Material values are also needed without lighting when a vertex program is present. The
    // attached program is tested here, not the chosen variant.
    if (lighting || programs[kGpuProgramVertex].Get() != nullptr)
        ApplyFixedFunctionMaterial(ambient, diffuse, specular, emission, shininess, sheet);
    ApplyConstantColor(color, sheet);

    if (dependsOnUndeclaredProperty)
    {
        // Replaces the caller's key. The list cannot be empty, since the flag is set only for a
        // property that was collected.
        key = static_cast<int32_t>(ComputeStateValuesHash(stateProperties, sheet));
        PrepareStateBlock(key, sheet);
    }
    // Null only when no block exists at all; the device then keeps its present states.
    if (const PassStateBlock* block = BlockForDevice(key, device))
    {
        // The alpha reference is resolved from the sheet at each draw, so materials that differ
        // only in it share one block. The stencil reference below works the same way.
        ApplyBlendState(block->blend, alphaTestRef, sheet);
        device->SetDepthState(block->depth);
        device->SetRasterState(block->raster);
        if (IsShaderStencilStateEnabled())
            device->SetStencilState(block->stencil, Truncated(ResolveFloat(stencilRef, sheet)));
    }
    // Null makes Pass::Apply fall back to the pass's own channel assignments.
    return chosen[kGpuProgramVertex] != nullptr ? &chosen[kGpuProgramVertex]->channels : nullptr;
}
} // namespace Fragmora

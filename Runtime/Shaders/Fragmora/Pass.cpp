// Passes: the support test, the mesh channels, applying normal and grab passes, the value hashes.

#include "Runtime/Shaders/Fragmora/Pass.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Fragmora
{
namespace
{
// Takes a pass from its support test to its draw setup, and tracks what it made on each device.
// IsSupported has the current device make a combiner set; Apply sets up the state and programs,
// adds that set when no fragment program is active, and returns the channels to draw with. A grab
// pass goes through the installed services instead: it gets a texture, copies the frame buffer
// into it and publishes it on the global sheet. Those textures stay in shared globals until they
// are released or forgotten. A list of live passes lets a departing device reach their objects.
constexpr uint32_t kRequireSoftVegetation = 1;
// Value hashes hash from the stack below this many bytes.
constexpr size_t kHashOnStack = 1985;

// Starts with null function pointers, so each service is tested before it is called.
GrabPassServices g_GrabServices;
// At most one unnamed grab is held: ApplyGrab gives the previous one back before it asks for the
// next.
TexEnvTexture* g_UnnamedGrabTexture = nullptr;
struct NamedGrab
{
    // The property id the texture is published under, and the key ApplyGrab searches by; an id is
    // added only when that search fails, so it appears once.
    int32_t name;
    TexEnvTexture* texture;
};
std::vector<NamedGrab> g_NamedGrabs;
// Every pass alive (main thread), so a device that goes reaches the objects made on it. Never
// destroyed: a device may go during the process's exit, after the globals.
std::vector<Pass*>& LivePasses()
{
    static std::vector<Pass*>* passes = new std::vector<Pass*>;
    return *passes;
}

// The texture's size rounded as the camera's rectangle is: plus one half, truncated.
int RoundedSize(float value)
{
    // 640.6 becomes 641.1 and then 641, while 640.4 becomes 640.9 and stays 640.
    return static_cast<int>(value + 0.5f);
}

void ReturnGrabTexture(TexEnvTexture* texture)
{
    // Null is a normal input here: no grab may have happened yet, or the last request may have
    // given no texture.
    if (texture != nullptr && g_GrabServices.releaseTemporaryTexture != nullptr)
        g_GrabServices.releaseTemporaryTexture(texture);
}
} // namespace

void SetGrabPassServices(const GrabPassServices& services)
{
    g_GrabServices = services;
}

const GrabPassServices& GetGrabPassServices()
{
    return g_GrabServices;
}

void ReleaseGrabPassTextures()
{
    // The pointer is cleared after the return, so the next ApplyGrab cannot hand the same texture
    // back a second time.
    ReturnGrabTexture(g_UnnamedGrabTexture);
    g_UnnamedGrabTexture = nullptr;
    for (const NamedGrab& grab : g_NamedGrabs)
        ReturnGrabTexture(grab.texture);
    // Emptying the list also makes the next use of each name copy the frame buffer again, since
    // ApplyGrab skips the copy for a name it finds here.
    g_NamedGrabs.clear();
}

void ResetCachedPassState()
{
    g_UnnamedGrabTexture = nullptr;
    g_NamedGrabs.clear();
}

Pass::Pass(int kind) : m_Kind(kind)
{
    // The destructor takes the entry out again and relies on it being present exactly once.
    LivePasses().push_back(this);
}

Pass::~Pass()
{
    // Must run while the devices of the remaining entries still exist; ReleaseObjectsOf has
    // already removed the entries of any device that went.
    ReleaseDeviceResources();
    std::vector<Pass*>& live = LivePasses();
    *std::find(live.begin(), live.end(), this) = live.back();
    // The last entry has been moved into this pass's place, so removal shifts nothing, but the
    // list keeps no order.
    live.pop_back();
}

void ReleasePassObjectsOfDevice(uint64_t serial, GfxDevice* working)
{
    for (Pass* pass : LivePasses())
        pass->ReleaseObjectsOf(serial, working);
}

void Pass::Release()
{
    // The count starts at 1 for the creator, so a new pass needs no Retain of its own. The
    // decrement is not atomic, and the destructor is private, so this is the way a pass ends.
    if (--m_RefCount == 0)
        delete this;
}

void Pass::ReleaseDeviceResources()
{
    state.ReleasePrograms();
    // Each set goes back to the device that made it, which need not be the current one.
    for (DeviceCombiners& made : m_TextureCombiners)
        made.device->DeleteTextureCombiners(made.combiners);
    m_TextureCombiners.clear();
}

void Pass::ReleaseObjectsOf(uint64_t serial, GfxDevice* working)
{
    // The state forgets its blocks for the same serial, but keeps the descriptors a later device
    // needs to make new ones.
    state.ReleaseBlocksOf(serial);
    for (auto made = m_TextureCombiners.begin(); made != m_TextureCombiners.end();)
    {
        // Matching is by serial rather than by pointer, so the stored device pointer is never
        // followed for a device that is going.
        if (made->serial != serial)
        {
            ++made;
            continue;
        }
        if (working != nullptr)
            working->DeleteTextureCombiners(made->combiners);
        // Erasing yields the next entry, which is why only the other branch advances.
        // m_HasCombiners stays set, so Apply can make a set on the next device.
        made = m_TextureCombiners.erase(made);
    }
}

TextureCombinersHandle* Pass::GetTextureCombiners() const
{
    // Only looks up and never creates: before IsSupported or Apply has run on this device the
    // answer is null.
    const GfxDevice* device = CurrentGfxDevice();
    for (const DeviceCombiners& made : m_TextureCombiners)
        if (device != nullptr && made.serial == device->GetSerial())
            return made.combiners;
    return nullptr;
}

TextureCombinersHandle* Pass::CombinersForDevice(GfxDevice& device, const DevicePropertySheet& sheet)
{
    // A set found here is returned whatever sheet is passed; the sheet and the pass's state matter
    // only when the set is first made.
    for (const DeviceCombiners& made : m_TextureCombiners)
        if (made.serial == device.GetSerial())
            return made.combiners;
    // The primary colour counts as used when lighting, a vertex program, a bound colour channel
    // (0xFF marks an unbound target) or a colour material can supply it.
    const bool usesPrimaryColor = state.lighting || state.GetProgram(kGpuProgramVertex) != nullptr ||
                                  channels.channelForTarget[kTargetColor] != 0xFF ||
                                  state.colorMaterial != kColorMaterialNone;
    TextureCombinersHandle* combiners = device.CreateTextureCombiners(
        static_cast<int>(textureStages.size()), textureStages.data(), &sheet, usesPrimaryColor, state.separateSpecular);
    // A refusal is not recorded, so the device is asked again at the next call.
    if (combiners != nullptr)
    {
        m_TextureCombiners.push_back({device.GetSerial(), &device, combiners});
        m_HasCombiners = true;
    }
    return combiners;
}

bool Pass::IsSupported(const DevicePropertySheet& sheet, const char* shaderName)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Kind == kPassUse)
        return false;
    // A grab needs all three abilities, because its texture has the camera's size, which need not
    // be a power of two, and is filled by a frame buffer copy.
    if (m_Kind == kPassGrab)
        return caps.hasRenderToTexture && caps.npotRenderTextures > 0 && caps.hasFrameBufferCopy;
    const bool hasVertex = state.GetProgram(kGpuProgramVertex) != nullptr;
    const bool hasFragment = state.GetProgram(kGpuProgramFragment) != nullptr;
    // Without fixed function both stages must be programs: a pass with just a vertex program fails
    // here as well.
    if (!caps.hasFixedFunction && (!hasVertex || !hasFragment))
    {
        PrintShaderWarning("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                         shaderName, name.c_str());
        return false;
    }
    // Tested before the combiners, so a pass whose state is refused makes nothing on the device.
    if (!state.IsSupported(caps))
    {
        PrintShaderWarning("Unsupported: '%s' - Pass '%s' shader state not supported\n", shaderName, name.c_str());
        return false;
    }
    GfxDevice* device = CurrentGfxDevice();
    // Without a device (the writer, tests, benchmarks) there is nothing to make the set with and
    // nothing draws: the pass stands as its state and programs judge it.
    if (device == nullptr)
        return true;
    // Reached by normal passes with programs too, not just fixed-function ones. The set is kept
    // for Apply, so a successful test also prepares the draw.
    if (CombinersForDevice(*device, sheet) == nullptr)
    {
        PrintShaderWarning("Unsupported: '%s' - Invalid texture combiner\n", shaderName);
        return false;
    }
    return true;
}

void Pass::ComputeChannelAssignments(const DevicePropertySheet& sheet)
{
    channels.Bind(kSourceVertex, kTargetVertex);
    if (state.lighting)
        channels.Bind(kSourceNormal, kTargetNormal);
    if (state.colorMaterial != kColorMaterialNone)
        channels.Bind(kSourceColor, kTargetColor);
    // Each stage gets channels according to how its texture's coordinates are generated, which the
    // sheet knows.
    for (int i = 0; i < static_cast<int>(textureStages.size()); ++i)
    {
        int dimension = 0, texGen = 0;
        sheet.LookupTexGenAndDimension(textureStages[i].textureProperty, dimension, texGen);
        BindChannelsForTexGen(channels, texGen, i);
    }
    const Program* fragment = state.GetProgram(kGpuProgramFragment);
    // A fragment program running without a vertex program has no vertex stage to declare its
    // inputs, so the channels for its textures are bound here.
    if (fragment != nullptr && state.GetProgram(kGpuProgramVertex) == nullptr)
        fragment->BindTextureChannels(channels, sheet);
}

uint32_t Pass::GetChannelMask(const DevicePropertySheet& sheet)
{
    // An empty target mask means nothing was assigned yet, so everything is derived; otherwise the
    // existing assignments are only completed.
    if (channels.targetMask == 0)
        ComputeChannelAssignments(sheet);
    else
    {
        if (state.GetProgram(kGpuProgramVertex) != nullptr)
            channels.Unbind(kTargetTexCoordAll);
        else
        {
            // The catch-all target is spread over the single coordinate targets and then removed.
            // With source 3 and three stages of which the second generates its coordinates,
            // targets 5 and 7 are bound to source 3 and target 6 is left alone.
            const uint8_t source = channels.channelForTarget[kTargetTexCoordAll];
            if (source != 0xFF)
            {
                // The fixed-function stage reads the coordinates of each stage that generates none.
                for (int i = 0; i < static_cast<int>(textureStages.size()) && i < kTexCoordTargetCount; ++i)
                {
                    int dimension = 0, texGen = 0;
                    sheet.LookupTexGenAndDimension(textureStages[i].textureProperty, dimension, texGen);
                    if (texGen == 0)
                        channels.Bind(source, kTargetTexCoord0 + i);
                }
                channels.Unbind(kTargetTexCoordAll);
            }
        }
        channels.Bind(kSourceVertex, kTargetVertex);
    }
    // The programs' own needs are added to the result without being written into the channel
    // assignments.
    return channels.sourceMask | programChannelMask;
}

int Pass::ComputeLightMode()
{
    static const ShaderTagID kLightModeTag = GetShaderTagID("LIGHTMODE");
    static const ShaderTagID kRequireOptionsTag = GetShaderTagID("REQUIREOPTIONS");
    // The default when there is no tag. A tag that is present but unknown gives ALWAYS instead,
    // even with lighting on.
    m_LightMode = state.lighting ? kLightModeVertex : kLightModeAlways;
    const auto lightMode = tags.find(kLightModeTag);
    if (lightMode != tags.end())
    {
        const std::string value = GetShaderTagString(lightMode->second);
        const int found = FindLightMode(value.c_str());
        if (found < 0)
            ErrorString(("Invalid lightMode: " + value).c_str());
        m_LightMode = found < 0 ? kLightModeAlways : found;
    }
    // Cleared first so that a second call does not keep options from earlier tags.
    m_RequiredOptions = 0;
    const auto options = tags.find(kRequireOptionsTag);
    if (options != tags.end())
    {
        std::string value = GetShaderTagString(options->second);
        // Upper-casing the ASCII letters makes the search ignore case: "SoftVegetation" matches,
        // also in the middle of a longer list.
        for (char& c : value)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (value.find("SOFTVEGETATION") != std::string::npos)
            m_RequiredOptions |= kRequireSoftVegetation;
    }
    return m_LightMode;
}

const VertexChannelAssigns* Pass::Apply(int32_t stateKey, const DevicePropertySheet& sheet, ::Shader* shader)
{
    if (m_Kind == kPassGrab)
        return ApplyGrab();
    // Comes before the combiner test, because IsShaderActive must answer for the programs this
    // pass has just set.
    const VertexChannelAssigns* programChannels = state.Apply(stateKey, sheet, shader);
    GfxDevice* device = CurrentGfxDevice();
    // A pass made supported on one device draws through another with that device's own set.
    if (device != nullptr && !device->IsShaderActive(kGpuProgramFragment) && m_HasCombiners)
        if (TextureCombinersHandle* combiners = CombinersForDevice(*device, sheet))
            device->SetTextureCombiners(combiners, &sheet);
    // A vertex program's own channels win; the pass's assignments serve fixed-function vertices.
    return programChannels != nullptr ? programChannels : &channels;
}

const VertexChannelAssigns* Pass::ApplyGrab()
{
    // Every path returns null, the successful one included, as a grab pass has nothing to draw.
    GrabPassCamera camera;
    if (g_GrabServices.findCurrentCamera == nullptr || !g_GrabServices.findCurrentCamera(camera) ||
        g_GrabServices.getTemporaryTexture == nullptr)
        return nullptr;
    int width = camera.activeTextureWidth, height = camera.activeTextureHeight;
    // No active render texture means drawing into the frame buffer, so the size comes from the
    // camera's rectangle.
    if (width <= 0 || height <= 0)
    {
        width = RoundedSize(camera.pixelRect[2]);
        height = RoundedSize(camera.pixelRect[3]);
    }

    TexEnvTexture* texture = nullptr;
    bool fill = true;
    if (grabTextureName == -1)
    {
        // The old texture goes back before the new request, so two unnamed grabs are not held at
        // once.
        ReturnGrabTexture(g_UnnamedGrabTexture);
        texture = g_UnnamedGrabTexture = g_GrabServices.getTemporaryTexture(width, height, camera.highDynamicRange);
    }
    else
    {
        // Each name is grabbed once per camera, however many passes use it.
        const auto named = std::find_if(g_NamedGrabs.begin(), g_NamedGrabs.end(),
                                        [this](const NamedGrab& grab) { return grab.name == grabTextureName; });
        // A second pass with the same name reuses the texture and skips the copy, so it sees the
        // screen as it was at the first grab.
        if (named != g_NamedGrabs.end())
        {
            texture = named->texture;
            fill = false;
        }
        else
        {
            texture = g_GrabServices.getTemporaryTexture(width, height, camera.highDynamicRange);
            // A failed request is not listed, so the next pass with this name tries again.
            if (texture != nullptr)
            {
                if (g_NamedGrabs.empty())
                    g_NamedGrabs.reserve(1);
                g_NamedGrabs.push_back({grabTextureName, texture});
            }
        }
    }
    if (texture == nullptr)
        return nullptr;
    if (fill && g_GrabServices.copyFrameBuffer != nullptr)
        g_GrabServices.copyFrameBuffer(texture, static_cast<int>(std::lround(camera.targetRect[0])),
                                       static_cast<int>(std::lround(camera.targetRect[1])),
                                       static_cast<int>(std::lround(camera.targetRect[2])),
                                       static_cast<int>(std::lround(camera.targetRect[3])));

    PropertySheet* global = PropertySheet::GetGlobal();
    if (global == nullptr)
        return nullptr;
    static const int32_t kGrabTextureID = PropertyID("_GrabTexture");
    const int32_t id = grabTextureName == -1 ? kGrabTextureID : grabTextureName;
    // Done for a reused grab as well, so the global texture and its matrix follow the current
    // camera.
    global->SetTexture(id, texture);
    TexEnv* environment = global->GetTexEnv(id);
    GfxDevice* device = CurrentGfxDevice();
    if (environment == nullptr || device == nullptr)
        return nullptr;

    // Clip space to texture space, so that sampling with the matrix projects the screen onto the
    // geometry: scale (0.5, s, 0.5), then translate by 0.5, times the camera's projection.
    const float verticalScale = device->GetInvertProjectionMatrix() || device->UsesOpenGLTextureCoords() ? 0.5f : -0.5f;
    Matrix4x4f bias = Matrix4x4f().SetIdentity();
    bias.Get(0, 0) = 0.5f;
    bias.Get(1, 1) = verticalScale;
    bias.Get(2, 2) = 0.5f;
    // On x, clip -1 becomes -0.5 + 0.5 = 0 and clip 1 becomes 1. With a vertical scale of -0.5,
    // clip y 1 maps to 0 and -1 to 1, which flips the image.
    bias.Get(0, 3) = bias.Get(1, 3) = bias.Get(2, 3) = 0.5f;
    Matrix4x4f projected;
    MultiplyMatrices4x4(bias, camera.projection, projected);
    environment->SetMatrix(projected.GetPtr());
    environment->SetTexGen(3);
    return nullptr;
}

uint32_t Pass::ComputeProgramValuesHash(uint64_t materialKeywords, const DevicePropertySheet& sheet) const
{
    // Variants are chosen by the global mask, as in PassState::Apply; the material's keywords only
    // enter the hash.
    const uint64_t keywords = GlobalShaderKeywords().GetMask();
    const SubProgram* chosen[kProgramSlotCount] = {};
    size_t valueBytes = 0;
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        bool computed = false;
        if (Program* program = state.GetProgram(slot))
            chosen[slot] = program->FindSubProgram(keywords, computed);
        if (chosen[slot] != nullptr && chosen[slot]->parameters[0] != nullptr)
            valueBytes += static_cast<size_t>(std::max(chosen[slot]->parameters[0]->GetPreparedSize(), 0));
    }
    // The pass's address is hashed, so equal values in two passes hash differently and the result
    // means nothing in another run.
    const Pass* identity = this;
    const uint32_t halves[2] = {static_cast<uint32_t>(materialKeywords), static_cast<uint32_t>(materialKeywords >> 32)};
    const size_t headerBytes = sizeof(identity) + sizeof(halves);
    const size_t total = headerBytes + valueBytes;

    alignas(16) uint8_t onStack[kHashOnStack];
    std::vector<uint8_t> onHeap;
    uint8_t* buffer = onStack;
    // With 8-byte pointers the header takes 16 bytes, so 1968 bytes of values (1984 in all) still
    // fit the stack and 1969 go to the heap.
    if (total >= kHashOnStack)
    {
        onHeap.resize(total);
        buffer = onHeap.data();
    }
    std::memcpy(buffer, &identity, sizeof(identity));
    std::memcpy(buffer + sizeof(identity), halves, sizeof(halves));
    uint8_t* end = buffer + headerBytes;
    for (const SubProgram* variant : chosen)
        if (variant != nullptr && variant->parameters[0] != nullptr)
            end = variant->parameters[0]->PrepareValues(sheet, end, buffer + total);
    // Hashes only the bytes written, up to where the last PrepareValues ended, so unset stack
    // bytes cannot disturb the result.
    return MurmurHash2A(buffer, static_cast<size_t>(end - buffer), kRenderStateHashSeed);
}
} // namespace Fragmora

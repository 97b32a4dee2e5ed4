#pragma once
// A rendering pass of a subshader: a normal pass sets its render state, programs and fixed-function
// texture stages up on the device; a grab pass copies the frame buffer into a render texture and
// publishes it as a global texture for the passes after it.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/PassState.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"

#include <cstdint>
#include <string>
#include <vector>

class GfxDevice;
class Shader;
struct TextureCombinersHandle;

namespace Fragmora
{
class TexEnvTexture;

// The two console lines of an unsupported shader, pass or subshader: "WARNING: Shader " and the
// reason, which begins "Unsupported: '%s' - ".
template <class... Args> void PrintShaderWarning(const char* format, Args... args)
{
    LogPrintf("WARNING: Shader ");
    LogPrintf(format, args...);
}

enum PassKind : int32_t
{
    kPassNormal = 0,
    kPassUse = 1, // resolved by name before any runtime pass exists: never supported
    kPassGrab = 2
};

// Input targets and source channels of a pass's channel assignments.
enum PassInputTarget : int
{
    kTargetVertex = 1,
    kTargetColor = 2,
    kTargetNormal = 3,
    kTargetTexCoordAll = 4,
    kTargetTexCoord0 = 5,
    kTexCoordTargetCount = 8,
};
enum PassSourceChannel : int
{
    kSourceVertex = 0,
    kSourceNormal = 1,
    kSourceColor = 2,
    kSourceFirstUV = 3,
};

class Pass
{
public:
    explicit Pass(int kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Main thread only; the last Release destroys the pass.
    void Retain() { ++m_RefCount; }
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Drops the program references and the texture combiner sets, before the shader goes.
    void ReleaseDeviceResources();
    // Drops what the pass made on the device of the serial, which is going: its combiner set
    // deleted through the device while it works (else forgotten).
    void ReleaseObjectsOf(uint64_t serial, GfxDevice* working);
    // Whether the device can run the pass; an unsupported normal pass prints why, naming the shader.
    // A fixed-function pass makes its texture combiner set for the current device here.
    bool IsSupported(const DevicePropertySheet& sheet, const char* shaderName);
    // The mesh channels the pass needs, completing its channel assignments first.
    uint32_t GetChannelMask(const DevicePropertySheet& sheet);
    void ComputeChannelAssignments(const DevicePropertySheet& sheet);
    // The light mode from the LIGHTMODE tag (an unknown one is logged and taken as ALWAYS), else
    // VERTEX when lighting is on; the required options from REQUIREOPTIONS. Stored and returned.
    int ComputeLightMode();
    // Sets the pass up for drawing; the channel assignments to draw with, or null (a grab pass).
    const VertexChannelAssigns* Apply(int32_t stateKey, const DevicePropertySheet& sheet, ::Shader* shader);
    // A hash of the pass and the values its programs' chosen variants would receive.
    uint32_t ComputeProgramValuesHash(uint64_t materialKeywords, const DevicePropertySheet& sheet) const;
    // The state key of a sheet's values of the listed properties; 0 for an empty list.
    static uint32_t ComputeStateValuesHash(const std::vector<int32_t>& ids, const DevicePropertySheet& sheet)
    {
        return Fragmora::ComputeStateValuesHash(ids, sheet);
    }

    int GetKind() const { return m_Kind; }
    int GetLightMode() const { return m_LightMode; }
    uint32_t GetRequiredOptions() const { return m_RequiredOptions; }
    // The combiner set made on the current device, or null.
    TextureCombinersHandle* GetTextureCombiners() const;

    PassState state;
    VertexChannelAssigns channels;
    uint32_t programChannelMask = 0;
    std::string name;
    std::vector<TexEnvDescription> textureStages;
    ShaderTagMap tags;
    int32_t grabTextureName = -1; // a property id; -1 for the unnamed grab texture
    PropertyUse propertyUse;

private:
    ~Pass();
    const VertexChannelAssigns* ApplyGrab();
    // The combiner set of the device, made there on first use; null when the device refuses it.
    TextureCombinersHandle* CombinersForDevice(GfxDevice& device, const DevicePropertySheet& sheet);

    // A combiner set is the device's own object (a device client's is its record of the real
    // device's): one per device, keyed by the device's serial, deleted through it.
    struct DeviceCombiners
    {
        uint64_t serial;
        GfxDevice* device;
        TextureCombinersHandle* combiners;
    };

    int m_Kind;
    std::vector<DeviceCombiners> m_TextureCombiners;
    bool m_HasCombiners = false; // a device accepted the set: later devices make theirs at Apply
    int m_RefCount = 1;
    int m_LightMode = kLightModeAlways;
    uint32_t m_RequiredOptions = 0;
};

// What a grab pass reads of the render manager's current camera.
struct GrabPassCamera
{
    int activeTextureWidth = 0; // the render texture drawn into; 0 and 0 for the frame buffer
    int activeTextureHeight = 0;
    float pixelRect[4] = {};  // x, y, width, height
    float targetRect[4] = {}; // the camera's rectangle in its target, copied into the grab
    bool highDynamicRange = false;
    Matrix4x4f projection;
};

// The render loops' services a grab pass needs, installed by the area that renders; until then a
// grab pass finds no camera and does nothing.
struct GrabPassServices
{
    // False without a current camera.
    bool (*findCurrentCamera)(GrabPassCamera& out) = nullptr;
    // A temporary render texture of the render buffer manager for grabbing, filtered bilinearly.
    TexEnvTexture* (*getTemporaryTexture)(int width, int height, bool highDynamicRange) = nullptr;
    void (*releaseTemporaryTexture)(TexEnvTexture* texture) = nullptr;
    // Copies the frame buffer's rectangle into the texture and corrects its texel size's sign.
    void (*copyFrameBuffer)(TexEnvTexture* texture, int x, int y, int width, int height) = nullptr;
};
void SetGrabPassServices(const GrabPassServices& services);
const GrabPassServices& GetGrabPassServices();

// Every live pass drops what it made on the device of the serial, which is going (the device's
// release hook).
void ReleasePassObjectsOfDevice(uint64_t serial, GfxDevice* working);

// Returns the grab textures to the render buffer manager; at the end of each camera.
void ReleaseGrabPassTextures();
// Forgets the grab textures without returning them (level integration).
void ResetCachedPassState();
}

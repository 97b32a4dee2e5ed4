#pragma once
// The light pre-pass loop's decisions: the order of its entries, the stencil byte its base pass
// writes and the lighting stage's stencil tests, and the geometry each light is drawn with.
//
// The stencil byte, owned by the loop from the base pass to the end of the lighting stage:
// 0x80 drawn in the base pass, 0x40 lit by real-time lights only, 0x20 beyond the shadow distance,
// 0x10 one light's volume mark, bits 0-3 one bit for each of at most four layers a light excludes.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

class Light;
struct RenderObjectEntry;

inline constexpr int kPrePassCoveredBit = 0x80;
inline constexpr int kPrePassRealtimeOnlyBit = 0x40;
inline constexpr int kPrePassBeyondShadowsBit = 0x20;
inline constexpr int kPrePassVolumeBit = 0x10;
inline constexpr int kPrePassBaseWriteMask = 0xEF; // the base pass never writes the volume mark

// Which layers some light does not light, and the stencil bit each of the first four gets.
struct LayerStencilTable
{
    uint32_t mask = 0;
    int32_t stencilBit[32] = {};
    int32_t count = 0; // every layer in mask, also those past the fourth
};

void InitLayerStencilTable(LayerStencilTable& table, uint32_t mask);
// The layers at least one of the lights excludes (lights whose culling mask is 0 light nothing and
// exclude nothing).
uint32_t PrePassExcludedLayers(const std::vector<Light*>& lights);

// True when a is drawn before b: sorting layer, sorting order, queue, lightmap, static batches
// first, material, nearer first, distance order.
bool ComparePrePassEntries(const RenderObjectEntry& a, const RenderObjectEntry& b);

// The reference the base pass writes for one object, before its layer bit: probe-lit objects
// count as real-time lit only while the lightmaps are not dual.
int PrePassBaseStencilReference(bool probesInUse, bool usesLightProbes, bool lightmapped, bool withinShadowDistance);
// The reference with the object's layer bit.
int PrePassLayerStencilReference(int reference, const LayerStencilTable& table, int layer);

// The stencil bits of the layers a light with this culling mask leaves unlit.
int PrePassExcludeBits(uint32_t cullingMask, const LayerStencilTable& table);

// The geometry a light covers the screen with.
enum class PrePassLightShape
{
    kScreenRect,
    kCoarseSphere, // "icosahedron.fbx"
    kFineSphere,   // "icosphere.fbx"
    kPyramid,      // "pyramid.fbx"
};
// A directional light, or one whose volume crosses both clip planes, is a screen rectangle.
bool PrePassLightAsQuad(int lightType, bool intersectsNear, bool intersectsFar);
PrePassLightShape PrePassLightVolumeShape(int lightType, bool asQuad, float screenRectHeight);
// Point and spot lights between the clip planes that are not lightmapped mark their volume first.
bool PrePassUsesVolumePass(int lightType, bool intersectsNear, bool intersectsFar, int lightmapMode);

// The volume pass's stencil: inverts the mark where the volume's faces fail the depth test, on
// pixels not excluded from the light.
GfxStencilStateDescriptor PrePassVolumeStencil(int excludeBits, int& reference);

// One light pass's stencil test.
struct PrePassLightPass
{
    GfxStencilStateDescriptor stencil;
    int reference;
    // Whether the lightmap fade's and shadow data's first-pass values apply.
    bool firstPassTerms;
};
// The light's passes (one or two) by its lightmapping mode and whether the lightmaps are dual;
// with a volume pass only the marked pixels pass, and the mark is cleared as they are drawn.
int PrePassLightPasses(int lightmapMode, bool dualLightmaps, int excludeBits, bool useVolume,
                       PrePassLightPass (&passes)[2]);

// The loop itself.
#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/ShadowCasterCulling.h"

class Material;
class RenderTexture;
struct ActiveLights;

// What the loop hands to the forward loop and the depth textures of the camera's frame; the
// textures stay the render loop's temporaries until the end of the frame. The depth textures are
// used again after the opaque image filters, whose scripts may destroy any texture.
struct PrePassResults
{
    LiveObjectPointer<RenderTexture> depthTexture;
    LiveObjectPointer<RenderTexture> depthNormalsTexture;
    RenderTexture* mainShadowTexture = nullptr;
    bool depthTextureOwnsDepth = false;
};


namespace PrePassRenderLoop
{
// Draws the opaque entries (sorted in place) through the normals buffer, the light buffer and the
// final pass; entries whose shader has no pre-pass subshader come back in leftover, in order.
void Render(RenderLoop& loop, RenderObjectList& entries, RenderObjectList& leftover, const ActiveLights& lights,
            bool linear, PrePassResults& results);
RenderTexture* RenderBasePass(RenderLoop& loop, const RenderObjectList& entries, RenderTexture* target,
                              const LayerStencilTable& table, RenderObjectList& leftover, MinMaxBox& receivers);
// Draws every visible light into lightBuffer, made here by the first light (or as the 16 x 16
// empty buffer when none is drawn); the main light's screen-space shadow texture comes back.
void RenderLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* target, RenderTexture* depth,
                    RenderTexture* normals, RenderTexture*& lightBuffer, const Vector4f& fade,
                    const LayerStencilTable& table, MinMaxBox& receivers, RenderTexture*& mainShadow);
void RenderFinalPass(RenderLoop& loop, const RenderObjectList& entries, RenderTexture* target,
                     RenderTexture* lightBuffer, bool hdr, bool linear);
} // namespace PrePassRenderLoop

#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/PrePassRenderLoop.h"

namespace
{
constexpr int32_t kCompareEqual = 3;
constexpr int32_t kCompareNotEqual = 6;
constexpr int32_t kCompareAlways = 8;
constexpr int32_t kStencilKeep = 0;
constexpr int32_t kStencilZero = 1;
constexpr int32_t kStencilInvert = 5;
// Lights drawn as a sphere whose screen rectangle is at most this high use the coarse sphere.
constexpr float kCoarseSphereMaxHeight = 0.25f;

bool IsVolumeLight(int lightType)
{
    return lightType == kLightPoint || lightType == kLightSpot;
}

GfxStencilStateDescriptor StencilTest(int readMask, int writeMask, int32_t comparison, int32_t pass,
                                      int32_t fail, int32_t depthFail)
{
    GfxStencilStateDescriptor stencil = {};
    stencil.enabled = 1;
    stencil.readMask = uint8_t(readMask);
    stencil.writeMask = uint8_t(writeMask);
    stencil.frontComparison = stencil.backComparison = comparison;
    stencil.frontPass = stencil.backPass = pass;
    stencil.frontFail = stencil.backFail = fail;
    stencil.frontDepthFail = stencil.backDepthFail = depthFail;
    return stencil;
}
}

int PrePassExcludeBits(uint32_t cullingMask, const LayerStencilTable& table)
{
    if (cullingMask == ~0u)
        return 0;
    int bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.stencilBit[layer] >= 0)
            bits |= 1 << table.stencilBit[layer];
    return bits;
}

bool PrePassLightAsQuad(int lightType, bool intersectsNear, bool intersectsFar)
{
    return lightType == kLightDirectional || (intersectsNear && intersectsFar);
}

PrePassLightShape PrePassLightVolumeShape(int lightType, bool asQuad, float screenRectHeight)
{
    if (asQuad)
        return PrePassLightShape::kScreenRect;
    if (lightType == kLightPoint)
        return screenRectHeight <= kCoarseSphereMaxHeight ? PrePassLightShape::kCoarseSphere
                                                          : PrePassLightShape::kFineSphere;
    if (lightType == kLightSpot)
        return PrePassLightShape::kPyramid;
    return PrePassLightShape::kScreenRect;
}

bool PrePassUsesVolumePass(int lightType, bool intersectsNear, bool intersectsFar, int lightmapMode)
{
    return !intersectsNear && !intersectsFar && lightmapMode == 0 && IsVolumeLight(lightType);
}

GfxStencilStateDescriptor PrePassVolumeStencil(int excludeBits, int& reference)
{
    reference = excludeBits | kPrePassCoveredBit | kPrePassRealtimeOnlyBit;
    return StencilTest(0xFF, kPrePassVolumeBit, excludeBits != 0 ? kCompareNotEqual : kCompareAlways,
                       kStencilKeep, kStencilKeep, kStencilInvert);
}

int PrePassLightPasses(int lightmapMode, bool dualLightmaps, int excludeBits, bool useVolume,
                       PrePassLightPass (&passes)[2])
{
    struct Test
    {
        int reference;
        int readMask;
    };
    constexpr int kRealtimeLit = kPrePassCoveredBit | kPrePassRealtimeOnlyBit;
    Test tests[2];
    int count = 1;
    if (lightmapMode == 0)
        tests[0] = {kPrePassCoveredBit, kPrePassCoveredBit};
    else if (lightmapMode == 1 && !dualLightmaps)
        tests[0] = {kRealtimeLit, kRealtimeLit};
    else
    {
        // The second pass lights the lightmapped objects within the shadow distance.
        tests[0] = {kRealtimeLit, kRealtimeLit};
        tests[1] = {kPrePassCoveredBit, kRealtimeLit | kPrePassBeyondShadowsBit};
        count = 2;
    }
    for (int p = 0; p < count; ++p)
    {
        int reference = tests[p].reference;
        int readMask = tests[p].readMask | excludeBits;
        PrePassLightPass& pass = passes[p];
        if (useVolume)
        {
            reference |= kPrePassVolumeBit;
            readMask |= kPrePassVolumeBit;
            pass.stencil = StencilTest(readMask, kPrePassVolumeBit, kCompareEqual, kStencilZero, kStencilZero,
                                       kStencilZero);
        }
        else
            pass.stencil =
                StencilTest(readMask, 0xFF, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep);
        pass.reference = reference;
        pass.firstPassTerms = lightmapMode == 0 || p == 0;
    }
    return count;
}

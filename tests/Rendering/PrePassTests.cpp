// The light pre-pass loop's decisions: the layer stencil table, the entry order, the stencil byte of
// the base pass, the lighting stage's stencil tests and the geometry each light is drawn with.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/PrePassRenderLoop.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Fields not set here keep what the empty braces give them, so two entries differ just in what a
// test changes afterwards. The queue is narrowed to 16 bits, which holds the values used below.
RenderObjectEntry Entry(int queue, Material* material, int32_t materialID, float sortDistance)
{
    RenderObjectEntry entry = {};
    entry.queue = int16_t(queue);
    entry.material = material;
    entry.materialInstanceID = materialID;
    entry.sortDistance = sortDistance;
    entry.subShaderIndex = -1;
    return entry;
}

// The result is an address with no object behind it: it may be compared or stored but never
// dereferenced. Multiplying by 64 keeps the pointers distinct, so 1 gives address 64 and 2 gives
// address 128.
Material* FakeMaterial(uintptr_t n)
{
    return reinterpret_cast<Material*>(n * 64);
}
} // namespace

TEST(PrePassStencil, TheFirstFourExcludedLayersTakeBitsThreeToZeroAndTheCountHoldsThemAll)
{
    LayerStencilTable table;
    // Five layers against four available bits, so the last one, layer 20, has to go without.
    const uint32_t mask = (1u << 3) | (1u << 7) | (1u << 9) | (1u << 12) | (1u << 20);
    InitLayerStencilTable(table, mask);
    EXPECT_EQ(table.mask, mask);
    EXPECT_EQ(table.count, 5);
    for (int layer = 0; layer < 32; ++layer)
    {
        // Bits are handed out from 3 downwards while the layers are walked upwards: layer 3 takes
        // bit 3, 7 takes 2, 9 takes 1 and 12 takes 0. Layer 20 gets -1 although the count includes
        // it.
        const int expected = layer == 3 ? 3 : layer == 7 ? 2 : layer == 9 ? 1 : layer == 12 ? 0 : -1;
        EXPECT_EQ(table.stencilBit[layer], expected) << "layer " << layer;
    }
    // The fifth layer has no bit: its objects are lit by every light.
    EXPECT_EQ(PrePassLayerStencilReference(0x80, table, 20), 0x80);
    // The layer's bit is added to the base reference: layer 3 owns bit 3, so 0x80 becomes 0x88.
    // Layer 12 owns bit 0, so 0xC0 becomes 0xC1.
    EXPECT_EQ(PrePassLayerStencilReference(0x80, table, 3), 0x88);
    EXPECT_EQ(PrePassLayerStencilReference(0xC0, table, 12), 0xC1);

    // A light lighting everything excludes nothing; one leaving layers 7 and 20 unlit excludes bit 2 only.
    EXPECT_EQ(PrePassExcludeBits(~0u, table), 0);
    // Layer 7 owns bit 2, which is 0x04. Layer 20 is unlit as well but has no bit to contribute.
    EXPECT_EQ(PrePassExcludeBits(~((1u << 7) | (1u << 20)), table), 0x04);
    EXPECT_EQ(PrePassExcludeBits(~mask, table), 0x0F);

    // The table still holds the five layers from above, so this also proves that initialising
    // again wipes the earlier bits.
    InitLayerStencilTable(table, 0);
    EXPECT_EQ(table.count, 0);
    EXPECT_TRUE(
        std::all_of(std::begin(table.stencilBit), std::end(table.stencilBit), [](int bit) { return bit == -1; }));
}

TEST(PrePassStencil, TheExcludedLayersAreThoseSomeLightLeavesUnlit)
{
    ovrintest::StartEngineForTests();
    // The device is declared outside the inner block so that it outlives the scene, whose objects
    // are destroyed while the device is still the current one.
    ovrintest::FakeGfxDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    {
        ovrintest::TestScene scene;
        auto makeLight = [&](uint32_t mask)
        {
            Light& light = scene.AddComponent<Light>(scene.MakeActive("light"));
            light.SetCullingMask(mask);
            return &light;
        };
        EXPECT_EQ(PrePassExcludedLayers({}), 0u);
        Light* all = makeLight(~0u);
        Light* noFive = makeLight(~(1u << 5));
        Light* none = makeLight(0); // lights nothing, so excludes nothing
        Light* noNine = makeLight(~(1u << 9));
        // If the light with an empty mask were counted, it would exclude all 32 layers. It is
        // passed over, and the other light leaves no layer unlit.
        EXPECT_EQ(PrePassExcludedLayers({all, none}), 0u);
        // The result is the union over the lights: one contributes bit 5 and another bit 9.
        EXPECT_EQ(PrePassExcludedLayers({all, noFive, none, noNine}), (1u << 5) | (1u << 9));
    }
    SetCurrentGfxDevice(previous);
}

// The reference is built from three bits. 0x80 is present in each row, 0x40 is added unless the
// object is lightmapped or takes light probes that are in use, and 0x20 is added beyond the shadow
// distance. A plain object far away therefore gets 0x80 + 0x40 + 0x20 = 0xE0.
TEST(PrePassStencil, TheBaseReferenceMarksRealtimeLitAndBeyondTheShadowDistance)
{
    struct Case
    {
        bool probesInUse; // light probes present and the lightmaps not dual
        bool usesLightProbes;
        bool lightmapped;
        bool withinShadowDistance;
        int reference;
    };
    const Case cases[] = {
        {false, false, false, true, 0xC0},
        {false, false, false, false, 0xE0},
        {false, false, true, true, 0x80},
        {false, false, true, false, 0xA0},
        {true, true, false, true, 0x80},
        {true, false, false, true, 0xC0},
        // Dual lightmaps: the probe rule does not apply, a probe-lit object counts as real-time lit.
        {false, true, false, true, 0xC0},
    };
    // On failure the four flags are printed as digits run together, so 1101 names the row where
    // probes are in use and the object takes them.
    for (const Case& c : cases)
        EXPECT_EQ(PrePassBaseStencilReference(c.probesInUse, c.usesLightProbes, c.lightmapped, c.withinShadowDistance),
                  c.reference)
            << c.probesInUse << c.usesLightProbes << c.lightmapped << c.withinShadowDistance;
}

TEST(PrePassStencil, EachLightPassTestsTheMarksOfTheObjectsItLights)
{
    // Exclude bits go into the read mask but not into the reference: 0x06 widens the mask from
    // 0x80 to 0x86 while the reference stays 0x80. The volume mark 0x10 goes into both, giving
    // 0x90 and 0x96. Where there are two passes, the second also reads 0x20, which separates the
    // base references 0x80 and 0xA0.
    struct Case
    {
        int lightmapMode;
        bool dual;
        int excludeBits;
        bool useVolume;
        int count;
        int reference[2];
        int readMask[2];
        int writeMask;
        int32_t operation;
    };
    const Case cases[] = {
        {0, false, 0, false, 1, {0x80}, {0x80}, 0xFF, 0},
        {0, false, 0x06, false, 1, {0x80}, {0x86}, 0xFF, 0},
        // A volume light shades only its marked pixels and clears the mark as it goes.
        {0, false, 0x06, true, 1, {0x90}, {0x96}, 0x10, 1},
        {1, false, 0, false, 1, {0xC0}, {0xC0}, 0xFF, 0},
        {1, true, 0x01, false, 2, {0xC0, 0x80}, {0xC1, 0xE1}, 0xFF, 0},
        {2, false, 0, false, 2, {0xC0, 0x80}, {0xC0, 0xE0}, 0xFF, 0},
    };
    for (const Case& c : cases)
    {
        PrePassLightPass passes[2];
        // The function fills a caller's array of two and returns how many entries it used. The
        // assertion stops the test on a wrong count, before the loop reads entries that were not
        // filled.
        ASSERT_EQ(PrePassLightPasses(c.lightmapMode, c.dual, c.excludeBits, c.useVolume, passes), c.count);
        for (int p = 0; p < c.count; ++p)
        {
            SCOPED_TRACE(testing::Message() << "mode " << c.lightmapMode << " dual " << c.dual << " pass " << p);
            const GfxStencilStateDescriptor& s = passes[p].stencil;
            EXPECT_EQ(passes[p].reference, c.reference[p]);
            EXPECT_EQ(s.enabled, 1);
            EXPECT_EQ(s.readMask, c.readMask[p]);
            EXPECT_EQ(s.writeMask, c.writeMask);
            EXPECT_EQ(s.frontComparison, 3);
            EXPECT_EQ(s.backComparison, 3);
            for (int32_t op : {s.frontPass, s.frontFail, s.frontDepthFail, s.backPass, s.backFail, s.backDepthFail})
                EXPECT_EQ(op, c.operation);
            // Terms that must be applied once per light belong to the first pass; a second pass
            // for the same light has the flag off.
            EXPECT_EQ(passes[p].firstPassTerms, c.lightmapMode == 0 || p == 0);
        }
    }
}

TEST(PrePassStencil, TheVolumePassInvertsTheMarkWhereTheVolumeFailsTheDepthTest)
{
    int reference = 0;
    // The reference comes back through the second argument, the descriptor as the return value.
    GfxStencilStateDescriptor s = PrePassVolumeStencil(0, reference);
    EXPECT_EQ(reference, 0xC0);
    EXPECT_EQ(s.frontComparison, 8);
    EXPECT_EQ(s.readMask, 0xFF);
    // Writing is limited to 0x10, the same bit a volume light's shading pass reads and clears, so
    // the layer and lighting bits survive this pass.
    EXPECT_EQ(s.writeMask, 0x10);
    // Both faces act on a depth failure. Because the action inverts, a pixel where front and back
    // both fail ends as it began, while one where a single face fails ends up marked.
    EXPECT_EQ(s.frontDepthFail, 5);
    EXPECT_EQ(s.backDepthFail, 5);
    EXPECT_EQ(s.frontPass, 0);
    EXPECT_EQ(s.frontFail, 0);

    // Here the exclude bits do join the reference, unlike in the light passes: 0xC0 with 0x0A
    // gives 0xCA. Having any bits to exclude also changes the comparison on both faces.
    s = PrePassVolumeStencil(0x0A, reference);
    EXPECT_EQ(reference, 0xCA);
    EXPECT_EQ(s.frontComparison, 6);
    EXPECT_EQ(s.backComparison, 6);
}

TEST(PrePassLights, EachLightTakesTheGeometryOfItsReachOnScreen)
{
    // A directional light, or one with both near and far set, becomes a screen rectangle. One flag
    // alone keeps the shape but drops the volume pass, as does a lightmap mode of 1. Height
    // chooses between the two spheres, with 0.25 itself still coarse, and has no effect on the
    // spot light's pyramid.
    struct Case
    {
        int type;
        bool near;
        bool far;
        float height;
        int lightmapMode;
        PrePassLightShape shape;
        bool volumePass;
    };
    const Case cases[] = {
        {kLightPoint, false, false, 0.25f, 0, PrePassLightShape::kCoarseSphere, true},
        {kLightPoint, false, false, 0.2501f, 0, PrePassLightShape::kFineSphere, true},
        {kLightPoint, true, false, 0.9f, 0, PrePassLightShape::kFineSphere, false},
        {kLightPoint, false, true, 0.1f, 0, PrePassLightShape::kCoarseSphere, false},
        {kLightPoint, true, true, 1.0f, 0, PrePassLightShape::kScreenRect, false},
        {kLightPoint, false, false, 0.1f, 1, PrePassLightShape::kCoarseSphere, false},
        {kLightSpot, false, false, 0.6f, 0, PrePassLightShape::kPyramid, true},
        {kLightSpot, true, true, 0.6f, 0, PrePassLightShape::kScreenRect, false},
        {kLightDirectional, false, false, 1.0f, 0, PrePassLightShape::kScreenRect, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " near " << c.near << " far " << c.far << " height "
                                        << c.height);
        // The quad decision is made first and handed to the shape function, so the two have to
        // agree for each row.
        const bool asQuad = PrePassLightAsQuad(c.type, c.near, c.far);
        EXPECT_EQ(asQuad, c.shape == PrePassLightShape::kScreenRect);
        EXPECT_EQ(PrePassLightVolumeShape(c.type, asQuad, c.height), c.shape);
        EXPECT_EQ(PrePassUsesVolumePass(c.type, c.near, c.far, c.lightmapMode), c.volumePass);
    }
}

TEST(PrePassOrder, SortingLayersFirstThenQueueLightmapBatchMaterialAndNearestFirst)
{
    Material* a = FakeMaterial(1);
    Material* b = FakeMaterial(2);
    // A lower sorting layer is drawn first even with a higher queue.
    RenderObjectEntry low = Entry(2450, a, 5, 0.0f);
    low.sortingLayer = -1;
    RenderObjectEntry high = Entry(2000, a, 5, 0.0f);
    EXPECT_TRUE(ComparePrePassEntries(low, high));
    EXPECT_FALSE(ComparePrePassEntries(high, low));

    RenderObjectEntry lightmapped = Entry(2000, a, 5, 0.0f);
    lightmapped.lightmapIndex = 3;
    EXPECT_TRUE(ComparePrePassEntries(high, lightmapped));

    RenderObjectEntry batched = Entry(2000, a, 5, 0.0f);
    batched.staticBatchIndex = 4;
    EXPECT_TRUE(ComparePrePassEntries(batched, high));

    // Equal up to the material: the material's ID decides, then the nearer one, then the distance order.
    RenderObjectEntry firstMaterial = Entry(2000, b, 3, -50.0f);
    // The other candidates point the opposite way: this entry has the lower material address and
    // the nearer distance, yet it comes second because ID 3 precedes ID 9.
    RenderObjectEntry secondMaterial = Entry(2000, a, 9, -1.0f);
    EXPECT_TRUE(ComparePrePassEntries(firstMaterial, secondMaterial));
    // Distances are negative and the one closer to zero is nearer, so -1 is drawn before -4.
    RenderObjectEntry near = Entry(2000, a, 9, -1.0f);
    RenderObjectEntry far = Entry(2000, a, 9, -4.0f);
    EXPECT_TRUE(ComparePrePassEntries(near, far));
    EXPECT_FALSE(ComparePrePassEntries(far, near));
    RenderObjectEntry ordered = far;
    ordered.distanceSortOrder = 2;
    EXPECT_TRUE(ComparePrePassEntries(ordered, far));
    // An entry must not precede itself; std::sort requires a strict ordering and may misbehave
    // without one.
    EXPECT_FALSE(ComparePrePassEntries(far, far));

    std::vector<RenderObjectEntry> list = {far, secondMaterial, high, low, near, firstMaterial};
    std::sort(list.begin(), list.end(), ComparePrePassEntries);
    EXPECT_EQ(list[0].sortingLayer, -1);
    // Index 1 is the entry with material ID 3, ahead of IDs 5 and 9 in the same queue. Two entries
    // tie completely, with ID 9 and distance -1, so their places are not checked; the one at -4
    // must come last.
    EXPECT_EQ(list[1].materialInstanceID, 3);
    EXPECT_EQ(list.back().sortDistance, -4.0f);
}

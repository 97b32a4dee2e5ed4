// Lightmap settings (the lightmap limit, the texture-ID table, dual lightmaps in forward) and light probes
// (the walk through their cells, inner and outer weights, the blended coefficients, and what they add
// to a probe-lit object's harmonics in the forward choice).

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
// Checks lightmap settings and light probes against values small enough to work out by hand. Make
// creates objects that live until TearDown, and MakeUnitProbes supplies a set of one inner and one
// outer cell, which the probe tests use as it is or bend into special cases. The walk picks a
// cell, the cell's weights blend its probes, and the forward choice adds that blend to the ambient
// light. The cubic behind some outer cells is compared with a separate bisection solver, and the
// last test writes damaged sets to bytes and loads them back.
class LightingDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    void TearDown() override
    {
        // Objects are remembered by instance ID and looked up again here, so no pointer is held
        // between creation and destruction.
        for (int32_t id : m_Objects)
            DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(id));
    }
    template <class T> T& Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object->GetInstanceID());
        return *object;
    }

    // Probes at the unit tetrahedron's corners (1,0,0), (0,1,0), (0,0,1), (0,0,0); probe i's coefficients all
    // i+1.
    LightProbes& MakeUnitProbes()
    {
        LightProbes& probes = Make<LightProbes>();
        probes.bakedPositions = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        // A ray says which way its hull corner moves as the outer face is extruded: at extrusion
        // t, corner i stands at position + t * ray. Corner 3's ray points away from the other
        // three.
        probes.hullRays = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}};
        probes.bakedCoefficients.resize(4);
        // With i + 1 in each of its coefficients, a probe can be recognised in a blend: the result
        // is the sum of weight * (i + 1), the same for each coefficient.
        for (int i = 0; i < 4; ++i)
            for (float& value : probes.bakedCoefficients[size_t(i)].sh)
                value = float(i + 1);
        Tetrahedron inner;
        inner.indices[0] = 0, inner.indices[1] = 1, inner.indices[2] = 2, inner.indices[3] = 3;
        for (int r = 0; r < 3; ++r)
            inner.matrix.e[r][r] = 1.0f; // (p - corner 3) is already the weights of corners 0..2
        // Neighbour i lies across the face opposite corner i and is taken when weight i is the
        // smallest and negative. Three faces lead back to the cell itself, so only the fourth
        // leads outside.
        inner.neighbors[0] = inner.neighbors[1] = inner.neighbors[2] = 0;
        inner.neighbors[3] = 1; // the outer cell over the face x + y + z = 1
        Tetrahedron outer;
        // Weights follow this corner order, not the probe order: weight 1 belongs to probe 2 and
        // weight 2 to probe 1. That is why the outside blends below multiply by 1, 3 and 2.
        outer.indices[0] = 0, outer.indices[1] = 2, outer.indices[2] = 1,
        outer.indices[3] = -2; // a quadratic cell
        outer.neighbors[0] = outer.neighbors[1] = outer.neighbors[2] = 1;
        // The way back inside: a point below the hull face gets a negative fourth weight and goes
        // to cell 0.
        outer.neighbors[3] = 0;
        probes.tetrahedra = {inner, outer};
        return probes;
    }

    std::vector<int32_t> m_Objects;
};
} // namespace

TEST_F(LightingDataTest, AppendingLightmapsStopsAtTheLimitWithItsMessage)
{
    struct Case
    {
        int existing, added, expectedCount;
        const char* message;
    };
    // With 250 present there is room for 4 of the 10. A list already past the limit, 260, is not
    // cut back and its room counts as 0, not -6. Exactly 254 fits without a message, while one
    // more drops a single entry and logs.
    const Case cases[] = {
        {250, 10, 254,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4"},
        {254, 3, 254,
         "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0"},
        {260, 1, 260, "Appending only 0 lightmaps"},
        {0, 254, 254, nullptr},
        {0, 255, 254,
         "Can't append 255 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 254"},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own settings, so counts do not build up from one case to the next.
        LightmapSettings& settings = Make<LightmapSettings>();
        settings.m_Lightmaps.resize(size_t(c.existing));
        ovrintest::LogCapture log;
        settings.AppendLightmaps(std::vector<LightmapData>(size_t(c.added)));
        EXPECT_EQ(size_t(c.expectedCount), settings.m_Lightmaps.size()) << c.existing << " + " << c.added;
        // A null message means the append must be silent.
        if (c.message != nullptr)
            EXPECT_TRUE(log.HasMessageContaining(c.message)) << c.existing << " + " << c.added;
        else
            EXPECT_TRUE(log.Entries().empty());
    }
}

TEST_F(LightingDataTest, TheTextureTableHoldsDeviceIDsAndDualLightmapsNeedBothSettings)
{
    LightmapSettings& settings = Make<LightmapSettings>();
    Texture2D& lightmap = Make<Texture2D>();
    ASSERT_TRUE(lightmap.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    settings.m_Lightmaps.resize(2);
    // Entry 0 stays without textures, so the table must keep a row of zeros for it and not move
    // entry 1 up.
    settings.m_Lightmaps[1].m_Lightmap = PPtr<Texture2D>(&lightmap);
    // AfterLoad fills the table from the references. What it stores is the texture's device ID,
    // not its instance ID.
    settings.AfterLoad(0);
    ASSERT_EQ(2u, settings.GetTextureIdTable().size());
    EXPECT_EQ(0, settings.GetTextureIdTable()[0].ids[0]);
    EXPECT_EQ(lightmap.GetTextureID(), settings.GetTextureIdTable()[1].ids[0]);
    EXPECT_EQ(0, settings.GetTextureIdTable()[1].ids[1]);
    EXPECT_EQ(0, settings.GetTextureIdTable()[1].ids[2]);

    EXPECT_FALSE(settings.UsesDualLightmapsInForward()); // mode 1, not asked for in forward
    settings.m_UseDualLightmapsInForward = true;
    EXPECT_TRUE(settings.UsesDualLightmapsInForward());
    settings.m_LightmapsMode = kDirectionalLightmapsMode;
    // The flag alone is not enough: it is still set here, but the directional mode rules dual
    // lightmaps out.
    EXPECT_FALSE(settings.UsesDualLightmapsInForward());

    // The stored form comes back with its mode and references.
    LightmapSettings& read = Make<LightmapSettings>();
    // New settings start in the dual mode, as the checks above show, so the directional mode found
    // in the copy must have come from the bytes.
    ovrintest::ReadObject(read, ovrintest::WriteObject(settings));
    EXPECT_EQ(kDirectionalLightmapsMode, read.m_LightmapsMode);
    ASSERT_EQ(2u, read.m_Lightmaps.size());
    EXPECT_TRUE(read.m_Lightmaps[1].m_Lightmap == settings.m_Lightmaps[1].m_Lightmap);
}

// A pass's lightmap state: the keywords, the three textures (black where the entry has none), the
// scale-offset and, for fixed-function passes, the lightmap matrix; an index with no lightmap texture
// turns lightmaps off and binds nothing.
TEST_F(LightingDataTest, ALightmappedPassGetsItsKeywordsTexturesScaleOffsetAndMatrix)
{
    ovrintest::FakeGfxDevice device;
    // The device lives on this test's stack, so the current device is set to null before the
    // function ends. The built-in textures are created after this line and destroyed before that
    // one, while the fake device is current.
    SetCurrentGfxDevice(&device);
    CreateBuiltinTextures();
    LightmapSettings& settings = Make<LightmapSettings>();
    Texture2D& lightmap = Make<Texture2D>();
    Texture2D& indirect = Make<Texture2D>();
    ASSERT_TRUE(lightmap.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    ASSERT_TRUE(indirect.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    settings.m_Lightmaps.resize(3);
    settings.m_Lightmaps[0].m_Lightmap = PPtr<Texture2D>(&lightmap);
    settings.m_Lightmaps[0].m_IndirectLightmap = PPtr<Texture2D>(&indirect);
    settings.m_Lightmaps[2].m_IndirectLightmap = PPtr<Texture2D>(&indirect); // no first texture
    // The table does not follow edits to the entries by itself, so it is rebuilt once they are
    // filled in.
    settings.RebuildTextureIdTable();

    const int on = ShaderKeywordMap::GetOrCreate("LIGHTMAP_ON"),
              off = ShaderKeywordMap::GetOrCreate("LIGHTMAP_OFF");
    const int dirOn = ShaderKeywordMap::GetOrCreate("DIRLIGHTMAP_ON");
    const int dirOff = ShaderKeywordMap::GetOrCreate("DIRLIGHTMAP_OFF");
    // The lightmap parameter is the first of three neighbouring slots; the checks reach the other
    // two as firstTexture + 1 and + 2.
    int firstTexture = -1, matrixIndex = -1;
    ASSERT_TRUE(BuiltinShaderParams::FindTextureParam("ovrin_Lightmap", firstTexture));
    ASSERT_TRUE(BuiltinShaderParams::FindMatrixParam("ovrin_LightmapMatrix", matrixIndex));
    const int scaleOffsetIndex = FindBuiltinShaderVector("ovrin_LightmapST");
    const Vector4f scaleOffset(0.5f, 0.25f, 0.125f, 0.75f);
    // A reference to the device's own values, so it shows what each call below writes and lets the
    // loop reset them.
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    struct Case
    {
        const char* what;
        int index;
        int mode;
        bool setMatrix;
        bool bound;
    };
    // With three entries, index 2 is the last valid one and 3 the first past the end. Index 254 is
    // past the table too, and -1 lies before it. None of these may read a texture or bind one.
    const Case cases[] = {{"dual", 0, kDualLightmapsMode, true, true},
                          {"directional", 0, kDirectionalLightmapsMode, false, true},
                          {"an entry without a lightmap", 2, kSingleLightmapsMode, true, false},
                          {"past the table", 3, kSingleLightmapsMode, true, false},
                          {"lightmapped without a texture", 254, kSingleLightmapsMode, true, false},
                          {"none", -1, kSingleLightmapsMode, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.m_LightmapsMode = c.mode;
        // Marker values are set before each call. Without them, what a bound case left behind
        // could pass for the work of a later one, and a forbidden write could go unnoticed.
        values.vectors[scaleOffsetIndex] = Vector4f(9, 9, 9, 9);
        values.matrices[matrixIndex].SetZero();
        for (int slot = 0; slot < 3; ++slot)
            values.textures[firstTexture + slot].textureID = 0;
        EXPECT_EQ(ApplyLightmapState(&settings, c.index, scaleOffset, c.setMatrix), c.bound);
        const ShaderKeywordSet& keywords = GlobalShaderKeywords();
        EXPECT_EQ(keywords.IsEnabled(on), c.bound);
        EXPECT_EQ(keywords.IsEnabled(off), !c.bound);
        // The directional keyword needs both a bound lightmap and the directional mode. Each pair
        // has exactly one keyword on, so the off keyword is checked as the opposite.
        const bool directional = c.bound && c.mode == kDirectionalLightmapsMode;
        EXPECT_EQ(keywords.IsEnabled(dirOn), directional);
        EXPECT_EQ(keywords.IsEnabled(dirOff), !directional);
        if (!c.bound)
        {
            EXPECT_EQ(values.textures[firstTexture].textureID, 0);
            EXPECT_EQ(values.vectors[scaleOffsetIndex], Vector4f(9, 9, 9, 9));
            continue;
        }
        EXPECT_EQ(values.textures[firstTexture].textureID, lightmap.GetTextureID());
        EXPECT_EQ(values.textures[firstTexture + 1].textureID, indirect.GetTextureID());
        // The entry has no third texture, so the slot gets the black texture's ID; the 0 set above
        // must not remain.
        EXPECT_EQ(values.textures[firstTexture + 2].textureID, GetBlackTextureID());
        EXPECT_EQ(values.vectors[scaleOffsetIndex], scaleOffset);
        const Matrix4x4f& matrix = values.matrices[matrixIndex];
        if (c.setMatrix)
        {
            // Elements run down the columns: 0 and 5 are the x and y scale, 12 and 13 the
            // translation. The matrix therefore maps x to 0.5x + 0.125 and y to 0.25y + 0.75.
            Matrix4x4f expected = Matrix4x4f::identity;
            expected[0] = 0.5f, expected[5] = 0.25f, expected[12] = 0.125f, expected[13] = 0.75f;
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(matrix[i], expected[i]) << i;
        }
        else
            EXPECT_EQ(matrix[15], 0.0f); // left as it was
    }
    // Without lightmap settings nothing is lightmapped.
    EXPECT_FALSE(ApplyLightmapState(nullptr, 0, scaleOffset, true));
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(off));
    // The textures go first, while the device they were created on is still current.
    DestroyBuiltinTextures();
    SetCurrentGfxDevice(nullptr);
}

TEST_F(LightingDataTest, APointInsideTheCloudBlendsItsCellsProbes)
{
    LightProbes& probes = MakeUnitProbes();
    float coefficients[27], weights[4], extrusion = 0.0f;
    int cell = -1;
    // The point is corner 0 itself, so its weights are (1, 0, 0, 0). Index 26 is the last of the
    // 27 coefficients, which shows that the blend runs to the end.
    probes.GetInterpolatedProbe(Vector3f(1, 0, 0), nullptr, coefficients, cell, weights, extrusion);
    EXPECT_EQ(0, cell); // no renderer: the walk starts at cell 0
    EXPECT_NEAR(1.0f, weights[0], 1e-6f);
    EXPECT_NEAR(1.0f, coefficients[26], 1e-6f); // all of probe 0

    // The first three weights are the point's coordinates and the fourth is what is left to 1,
    // here 0.4. The blend is 0.1 + 0.4 + 0.9 + 1.6 = 3.
    probes.GetInterpolatedProbe(Vector3f(0.1f, 0.2f, 0.3f), nullptr, coefficients, cell, weights, extrusion);
    EXPECT_NEAR(0.1f * 1 + 0.2f * 2 + 0.3f * 3 + 0.4f * 4, coefficients[0], 1e-5f);

    // No cells: nothing, and no cell.
    LightProbes& empty = Make<LightProbes>();
    // Starts at 5 so that the -1 checked below has to be written by the call.
    cell = 5;
    empty.GetInterpolatedProbe(Vector3f(0, 0, 0), nullptr, coefficients, cell, weights, extrusion);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(0.0f, coefficients[0]);
}

TEST_F(LightingDataTest, APointOutsideTheHullLandsInAnOuterCellOfThreeProbes)
{
    LightProbes& probes = MakeUnitProbes();
    float coefficients[27], weights[4], extrusion = 0.0f;
    int cell = 0, steps = 0;
    // In cell 0 the fourth weight is 1 - 1.8 = -0.8, the only negative one, so the walk crosses
    // face 3 into the outer cell.
    probes.FindCell(Vector3f(0.6f, 0.6f, 0.6f), cell, weights, extrusion, steps);
    EXPECT_EQ(1, cell);
    // An outer cell has three probes. Its fourth index is a marker, not a probe, so the fourth
    // weight must be 0 in a finished result.
    EXPECT_EQ(0.0f, weights[3]);
    EXPECT_NEAR(1.0f, weights[0] + weights[1] + weights[2], 1e-5f);
    EXPECT_EQ(0.0f, extrusion); // |A| and |B| below 1e-5: the hull face itself

    // Tested from the outer cell, a point inside the hull steps down to the cell below it.
    float outerWeights[4];
    // These are not blend weights. The -1 in the fourth place only tells the walk to take
    // neighbour 3, the inner cell.
    probes.ComputeCellWeights(1, Vector3f(0.1f, 0.1f, 0.1f), outerWeights, extrusion);
    EXPECT_EQ((std::vector<float>{0, 0, 0, -1}), std::vector<float>(outerWeights, outerWeights + 4));
    cell = 1;
    // The cell passed in is where the walk starts. From cell 1 it steps to cell 0, where the
    // weights 0.1, 0.1, 0.1 and 0.7 are all positive and end it.
    probes.FindCell(Vector3f(0.1f, 0.1f, 0.1f), cell, weights, extrusion, steps);
    EXPECT_EQ(0, cell);

    // Only the three hull probes contribute outside.
    cell = -1;
    probes.GetInterpolatedProbe(Vector3f(0.6f, 0.6f, 0.6f), nullptr, coefficients, cell, weights, extrusion);
    EXPECT_NEAR(weights[0] * 1 + weights[1] * 3 + weights[2] * 2, coefficients[0], 1e-5f);
}

TEST_F(LightingDataTest, TheWalkBreaksTiesTowardTheHigherCornerAndRemembersTheRenderersCell)
{
    LightProbes& probes = MakeUnitProbes();
    // Two catch-all cells (zero matrices hold every point): neighbour 1 leads to cell 3, neighbour 2 to
    // cell 2.
    Tetrahedron all = probes.tetrahedra[0];
    all.matrix = Matrix3x4f();
    probes.tetrahedra.push_back(all);
    probes.tetrahedra.push_back(all);
    // The two tied corners lead to different cells, so the cell reached tells which corner won: 3
    // for corner 1, 2 for corner 2.
    probes.tetrahedra[0].neighbors[1] = 3;
    probes.tetrahedra[0].neighbors[2] = 2;
    float weights[4], extrusion = 0.0f;
    int cell = 0, steps = 0;
    // Weights (1.5, -0.5, -0.5, 0.5): corners 1 and 2 tie for the smallest.
    probes.FindCell(Vector3f(1.5f, -0.5f, -0.5f), cell, weights, extrusion, steps);
    EXPECT_EQ(2, cell);
    // The catch-all cell accepts the point at once, so the walk takes a single step.
    EXPECT_EQ(1, steps);

    // A damaged neighbour ends the walk on the last good cell.
    probes.tetrahedra[0].neighbors[2] = 99;
    cell = 0;
    probes.FindCell(Vector3f(1.5f, -0.5f, -0.5f), cell, weights, extrusion, steps);
    EXPECT_EQ(0, cell);
}

// The forward choice of a probe-lit object: ambient light, then the probes blended at the object's
// centre (or at its anchor) added to every coefficient; an object that does not use probes, or
// whose scene has no cells, keeps ambient light alone.
TEST_F(LightingDataTest, AProbeLitObjectAddsTheBlendedProbesToItsHarmonics)
{
    LightProbes& probes = MakeUnitProbes();
    LightProbes& empty = Make<LightProbes>();
    ovrintest::TestScene scene;
    GameObject& owner = scene.MakeActive("probe lit");
    Renderer& renderer = scene.AddComponent<Renderer>(owner);
    GameObject& anchorObject = scene.MakeActive("anchor");
    // The anchor's weights are (0.5, 0.25, 0, 0.25), which blend to 2. The box centre gives 3, so
    // the two sampling points cannot be mistaken for each other.
    anchorObject.FindTransform()->SetLocalPosition(Vector3f(0.5f, 0.25f, 0.0f));
    VisibleNode node;
    node.renderer = &renderer;
    node.transform.worldAABB = AABB(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(0.05f, 0.05f, 0.05f));
    node.transform.localAABB = node.transform.worldAABB;
    // With no lights at all, whatever is in the harmonics comes from the ambient light and the
    // probes.
    const ActiveLights noLights;
    const float ambient[3] = {0.2f, 0.3f, 0.4f};
    struct Case
    {
        const char* what;
        bool useProbes;
        const LightProbes* probes;
        bool anchored;
        float blended; // every coefficient of the blend: probe i holds i + 1 everywhere
    };
    const Case cases[] = {
        {"at the centre", true, &probes, false, 0.1f * 1 + 0.2f * 2 + 0.3f * 3 + 0.4f * 4},
        {"at the anchor", true, &probes, true, 0.5f * 1 + 0.25f * 2 + 0.0f * 3 + 0.25f * 4},
        {"not using probes", false, &probes, false, 0.0f},
        {"no probes", true, nullptr, false, 0.0f},
        {"no cells", true, &empty, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        renderer.SetUseLightProbes(c.useProbes);
        // The renderer is shared by the cases, so an empty reference must clear the anchor that an
        // earlier case set.
        renderer.SetLightProbeAnchor(c.anchored ? PPtr<Transform>(anchorObject.FindTransform()) : PPtr<Transform>());
        ForwardLightsRequest request;
        request.pixelLightCount = 1;
        for (int i = 0; i < 3; ++i)
            request.ambient[i] = ambient[i];
        request.lightProbes = c.probes;
        // The block read below lies in this buffer, so the buffer has to live as long as the
        // reference to it.
        std::vector<uint8_t> buffer;
        const ForwardLightsBlock& block =
            ForwardLightsAt(buffer, FindForwardLightsForObject(buffer, noLights, node, request));
        EXPECT_EQ(block.mainLight, nullptr);
        EXPECT_EQ(block.addLightCount + block.vertexLightCount, 0);
        for (int k = 0; k < 27; ++k)
        {
            // The first three coefficients are the constant term of red, green and blue. The
            // factor is 2√π, the inverse of the constant basis function, so ambient light
            // evaluates back to its own colour. At the centre, red's first coefficient is 0.2 *
            // 3.5449 + 3, about 3.709.
            const float fromAmbient = k < 3 ? ambient[k] * 3.5449078f : 0.0f;
            EXPECT_NEAR(block.sh[k], fromAmbient + c.blended, 1e-5f) << "coefficient " << k;
        }
    }
}

namespace
{
long double CubicAt(long double A, long double B, long double C, long double t)
{
    // Horner's form, in long double so that the reference loses as little as the platform allows
    // when large terms cancel.
    return ((t + A) * t + B) * t + C;
}

// The largest real root of t³ + A t² + B t + C found directly: bisection right of the derivative's
// last zero, where the cubic only rises.
double LargestCubicRootDirectly(double A, double B, double C)
{
    // If this is positive the cubic has two turning points and lo is the right one, its local
    // minimum. Otherwise the cubic never falls, and lo is the inflection point -A / 3. For (-6,
    // 11, -6) it is 3, so lo is about 2.577, just left of the largest root 3.
    const long double disc = (long double)A * A - 3.0L * B; // of 3t² + 2At + B, over 4
    long double lo = disc > 0 ? (-A + std::sqrt(disc)) / 3.0L : -A / 3.0L;
    long double hi = 1.0L + std::max({std::fabs(A), std::fabs(B), std::fabs(C)}); // past every root
    // For (0, 1, 1), lo is 0 and the value there is 1, so the search moves to the bracket from -2
    // to 0, which holds the root near -0.682.
    if (CubicAt(A, B, C, lo) > 0) // the only root lies left of the rising part
    {
        hi = lo;
        lo = -1.0L - std::max({std::fabs(A), std::fabs(B), std::fabs(C)});
    }
    // 200 halvings shrink the bracket to the limit of the number type, so no stopping test is
    // needed.
    for (int i = 0; i < 200; ++i)
    {
        // The cubic stays at or below zero at lo and above zero at hi. A value of exactly 0 moves
        // lo, so a triple root found at the left end, such as -1 for (3, 3, 1), is kept.
        const long double mid = (lo + hi) / 2;
        (CubicAt(A, B, C, mid) > 0 ? hi : lo) = mid;
    }
    return double((lo + hi) / 2);
}
} // namespace

TEST(LightProbeCubic, TheClosedFormGivesTheRootADirectSolveFinds)
{
    struct Case
    {
        const char* what;
        double A, B, C;
    };
    // Several roots can be checked by hand: the triples with three real roots have 1, 2, 3, then
    // -1, 0, 1, then 90, 100, 110, and the largest is wanted. (-3, 3, -2) is (t - 1)³ - 1 with
    // root 2, and the steep cubic's root is -100.
    const Case cases[] = {
        {"one real root", 0, 1, 1},
        {"one real root, negative", 1, 2, -5},
        {"a triple root", 3, 3, 1},
        {"a triple root at 0", 0, 0, 0},
        {"three real roots (D < 0)", -6, 11, -6},
        {"three real roots around 0", 0, -1, 0},
        {"three real roots, large", -300, 29900, -990000},
        {"u = 0: (t + 1)³ + 1", 3, 3, 2},
        {"u near 0 from above", 3, 3 + 1e-6, 2},
        {"u near 0 from below", 3, 3 - 1e-6, 2},
        {"u = 0 with Q2 below 0", -3, 3, -2},
        {"a steep cubic", 0, 0, 1e6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const double root = SolveLightProbeCubic(c.A, c.B, c.C);
        const double expected = LargestCubicRootDirectly(c.A, c.B, c.C);
        ASSERT_TRUE(std::isfinite(root));
        // The tolerance is absolute up to a root of size 1 and relative beyond: the root 110 may
        // be off by 1.1e-4.
        EXPECT_NEAR(expected, root, 1e-6 * std::max(1.0, std::fabs(expected)));
    }
    // This root must be exact, because the cell test that follows compares the extrusion with -2
    // without a tolerance.
    EXPECT_EQ(-2.0, SolveLightProbeCubic(3, 3, 2));
}

TEST_F(LightingDataTest, ACubicOuterCellWhoseRootHasUZeroBlendsItsFace)
{
    LightProbes& probes = MakeUnitProbes();
    // A reference into the vector: adding a cell to the set would leave it dangling.
    Tetrahedron& outer = probes.tetrahedra[1];
    // In the fourth index, -1 marks a cell whose extrusion solves a cubic, where -2 marks a
    // quadratic one.
    outer.indices[3] = -1;
    // Rows giving A = 3, B = 3, C = 2 everywhere: t = -2, the face moved to x + y + z = -1.
    outer.matrix = Matrix3x4f();
    // The last column holds the constant part of each row. With the other columns zero, A, B and C
    // no longer depend on the point.
    outer.matrix.e[0][3] = 3, outer.matrix.e[1][3] = 3, outer.matrix.e[2][3] = 2;
    float weights[4], extrusion = 0.0f;
    const Vector3f p(2.0f, -0.25f, -0.25f);
    probes.ComputeCellWeights(1, p, weights, extrusion);
    // The cubic is (t + 1)³ + 1, so t is -2. Corner 0 then stands at (1, 0, 0) - 2 * (1, 0, 0) =
    // (-1, 0, 0), and the other two move likewise.
    EXPECT_EQ(-2.0f, extrusion);
    // The corners (-1,0,0), (0,0,-1), (0,-1,0) seen along x: p's (y, z) = (-0.25, -0.25).
    EXPECT_NEAR(0.5f, weights[0], 1e-6f);
    // The moved corners give y = -weight 2 and z = -weight 1, so both weights are 0.25 and weight
    // 0 takes the remaining 0.5. The point's x of 2 plays no part.
    EXPECT_NEAR(0.25f, weights[1], 1e-6f);
    EXPECT_NEAR(0.25f, weights[2], 1e-6f);
    EXPECT_EQ(0.0f, weights[3]);

    float coefficients[27];
    int cell = 1;
    // From cell 0 the weights are (2, -0.25, -0.25, -0.5). The fourth is the smallest, so
    // neighbour 3 leads to the outer cell, and the blend is 0.5 + 0.75 + 0.5 = 1.75.
    probes.GetInterpolatedProbe(p, nullptr, coefficients, cell, weights, extrusion);
    EXPECT_EQ(1, cell);
    for (float value : coefficients)
        EXPECT_NEAR(0.5f * 1 + 0.25f * 3 + 0.25f * 2, value, 1e-5f);
}

// However a set or a position degenerates, what reaches the renderer is finite.
TEST_F(LightingDataTest, NoProbeSetHandsOnANonFiniteCoefficient)
{
    LightProbes& cubic = MakeUnitProbes();
    cubic.tetrahedra[1].indices[3] = -1;
    cubic.tetrahedra[1].matrix = Matrix3x4f();
    cubic.tetrahedra[1].matrix.e[0][3] = 3, cubic.tetrahedra[1].matrix.e[1][3] = 3,
    cubic.tetrahedra[1].matrix.e[2][3] = 2;
    // Rays toward the origin with t = 1: the moved face collapses to a point (0 / 0 weights).
    LightProbes& collapsing = MakeUnitProbes();
    collapsing.hullRays = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 0}};
    collapsing.tetrahedra[1].matrix = Matrix3x4f();
    // This cell is still quadratic and its first row stays 0, which leaves t - 1 = 0 and so t = 1.
    collapsing.tetrahedra[1].matrix.e[1][3] = 1, collapsing.tetrahedra[1].matrix.e[2][3] = -1;
    LightProbes& bright = MakeUnitProbes();
    // A float ends near 3.4e38, so a weight of 1.2 on one of these probes, or a partial sum of
    // that size, already overflows to infinity.
    for (LightProbeCoefficients& probe : bright.bakedCoefficients)
        std::fill(std::begin(probe.sh), std::end(probe.sh), 3e38f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The points lie inside the hull, outside it, so far away that products overflow, and at
    // positions that are not numbers at all. Comparisons with NaN are false, so a walk that relies
    // on them has to end some other way.
    const Vector3f points[] = {{0.6f, 0.6f, 0.6f}, {0.1f, 0.2f, 0.3f}, {2.0f, -0.25f, -0.25f},
                               {1e30f, 1e30f, 1e30f}, {-1e30f, 5, 5}, {inf, 0, 0}, {nan, nan, nan}};
    for (LightProbes* probes : {&cubic, &collapsing, &bright})
        for (const Vector3f& point : points)
            for (int start : {-1, 0, 1})
            {
                SCOPED_TRACE(testing::Message() << "set " << probes->GetInstanceID() << " point " << point.x << ","
                                                << point.y << "," << point.z << " from " << start);
                float coefficients[27], weights[4], extrusion = 0.0f;
                int cell = start;
                // Finite output is required whatever cell number is in the variable beforehand,
                // including -1 for no cell.
                probes->GetInterpolatedProbe(point, nullptr, coefficients, cell, weights, extrusion);
                for (float value : coefficients)
                    ASSERT_TRUE(std::isfinite(value));
            }
}

// A set read from bytes is checked as it loads: a bad probe or cell index, counts that disagree or a
// number that is not finite refuse the whole set with one error naming it, and it lights nothing.
TEST_F(LightingDataTest, ADamagedProbeSetIsRefusedOnLoadWithOneErrorNamingIt)
{
    // Eight probes (the unit tetrahedron's four, twice), the inner and the outer cell.
    LightProbes& source = MakeUnitProbes();
    // The cells still name only probes 0 to 3. The four copies raise the count to 8, so the index
    // check is seen to use the number of probes, not of corners. The bound is a fixed 4 because
    // the vectors grow inside the loop.
    for (int i = 0; i < 4; ++i)
    {
        source.bakedPositions.push_back(source.bakedPositions[size_t(i)]);
        source.bakedCoefficients.push_back(source.bakedCoefficients[size_t(i)]);
        source.hullRays.push_back(source.hullRays[size_t(i)]);
    }
    struct Case
    {
        // The damage functions capture nothing, so plain function pointers can hold them.
        const char* what;
        void (*damage)(LightProbes&);
        const char* reason; // empty: the set is sound
    };
    // The index cases sit at the first bad value, 8 of 8 probes and 2 of 2 cells, and at the
    // extremes of int. A probe index of -7 is refused although -1 and -2 are legal markers in the
    // fourth place.
    const Case cases[] = {
        {"sound", [](LightProbes&) {}, ""},
        {"probe 8 of 8", [](LightProbes& p) { p.tetrahedra[0].indices[2] = 8; }, "cell 0 names probe 8 of 8"},
        {"probe -7", [](LightProbes& p) { p.tetrahedra[1].indices[1] = -7; }, "cell 1 names probe -7 of 8"},
        {"probe 10^6", [](LightProbes& p) { p.tetrahedra[0].indices[3] = 1000000; }, "names probe 1000000"},
        {"probe INT_MIN", [](LightProbes& p) { p.tetrahedra[0].indices[0] = INT_MIN; }, "names probe -2147483648"},
        {"probe INT_MAX", [](LightProbes& p) { p.tetrahedra[1].indices[0] = INT_MAX; }, "names probe 2147483647"},
        {"neighbour past the cells", [](LightProbes& p) { p.tetrahedra[1].neighbors[3] = 2; },
         "cell 1 names neighbour 2 of 2 cells"},
        {"neighbour INT_MIN", [](LightProbes& p) { p.tetrahedra[0].neighbors[0] = INT_MIN; }, "names neighbour"},
        {"fewer hull rays", [](LightProbes& p) { p.hullRays.pop_back(); },
         "8 positions, 8 coefficient sets and 7 hull rays"},
        {"more coefficient sets", [](LightProbes& p) { p.bakedCoefficients.emplace_back(); },
         "8 positions, 9 coefficient sets and 8 hull rays"},
        {"a NaN coefficient",
         [](LightProbes& p) { p.bakedCoefficients[3].sh[5] = std::numeric_limits<float>::quiet_NaN(); },
         "not finite"},
        {"an infinite matrix entry",
         [](LightProbes& p) { p.tetrahedra[0].matrix.e[2][1] = std::numeric_limits<float>::infinity(); },
         "cell 0 holds a number that is not finite"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the source stays sound for the next one.
        LightProbes& damaged = Make<LightProbes>();
        damaged.bakedPositions = source.bakedPositions;
        damaged.bakedCoefficients = source.bakedCoefficients;
        damaged.tetrahedra = source.tetrahedra;
        damaged.hullRays = source.hullRays;
        c.damage(damaged);
        damaged.SetName("Level probes");
        std::vector<uint8_t> bytes;
        WriteObjectToBuffer(damaged, bytes, kTransferObjectCopy);

        LightProbes& loaded = Make<LightProbes>();
        // Capturing starts after the damaged set has been written, so the entries counted come
        // from reading, AfterLoad and the lookup.
        ovrintest::LogCapture log;
        ReadObjectFromBuffer(loaded, bytes, kTransferObjectCopy);
        loaded.AfterLoad(0);
        float coefficients[27], weights[4], extrusion = 0.0f;
        int cell = -1;
        // For the sound set this point lies in cell 0 and blends to 3, which shows that the check
        // lets good data through unchanged.
        loaded.GetInterpolatedProbe(Vector3f(0.1f, 0.2f, 0.3f), nullptr, coefficients, cell, weights, extrusion);
        if (*c.reason == '\0')
        {
            EXPECT_EQ(0u, log.EntryCount());
            EXPECT_TRUE(loaded.HasCells());
            EXPECT_EQ(0, cell);
            EXPECT_NEAR(0.1f * 1 + 0.2f * 2 + 0.3f * 3 + 0.4f * 4, coefficients[0], 1e-5f);
            continue;
        }
        // One entry only: the first fault ends the matter, and looking up a probe in the refused
        // set logs nothing more.
        ASSERT_EQ(1u, log.EntryCount());
        const ovrintest::CapturedLogEntry entry = log.Entries()[0];
        EXPECT_NE(std::string::npos, entry.message.find("'Level probes'")) << entry.message;
        EXPECT_NE(std::string::npos, entry.message.find(c.reason)) << entry.message;
        // The error must point at the object being loaded, not at the one the bytes were written
        // from.
        EXPECT_EQ(loaded.GetInstanceID(), entry.instanceID);
        // One bad number empties the whole set, so no later walk can follow a wrong index.
        EXPECT_FALSE(loaded.HasCells());
        EXPECT_EQ(-1, cell);
        // The array had no initial values, so these zeros were written by the lookup itself.
        for (float value : coefficients)
            EXPECT_EQ(0.0f, value);
    }
}

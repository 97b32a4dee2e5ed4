// The terrain renderer's quad tree: patches chosen by their error seen from the camera, the
// maximum LOD and pixel error at their edges, the repair that keeps bordering patches within one
// level (across linked terrains too), the stitch masks, buffers refilled only as their flags say
// and recycled, one buffer shared by the passes of a patch, and a rendered frame without cracks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/PatchIndices.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
constexpr int kLevels = 3; // 129 x 129 samples, 8 x 8 patches at level 0

std::vector<int16_t> RendererHillHeights(int levels, double phase)
{
    const int side = 16 * (1 << levels) + 1;
    std::vector<int16_t> heights(static_cast<size_t>(side) * side);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            heights[static_cast<size_t>(z + x * side)] =
                static_cast<int16_t>(12000.0 + 9000.0 * std::sin(x * 0.07 + phase) * std::cos(z * 0.05));
    return heights;
}

class TerrainRendererTest : public terraintest::FakeDeviceTest
{
protected:
    void TearDown() override
    {
        GetRendererScene().GetIntermediateRenderers().Clear();
        renderers.clear();
        for (TerrainData* data : terrains)
            Object::DeleteObject(data);
        FakeDeviceTest::TearDown();
    }

    TerrainData* NewTerrain(double phase = 0.0)
    {
        TerrainData* data = CreateObjectFromCode<TerrainData>();
        data->GetHeightmap().SetScale(Vector3f(1.0f, 60.0f, 1.0f));
        data->GetHeightmap().SetHeights(kLevels, RendererHillHeights(kLevels, phase));
        terrains.push_back(data);
        return data;
    }
    TerrainRenderer& NewRenderer(TerrainData* data, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        renderers.push_back(std::make_unique<TerrainRenderer>(PPtr<TerrainData>(data), position, -1));
        return *renderers.back();
    }
    static int CountState(TerrainRenderer& renderer, int state, int level = -1)
    {
        int count = 0;
        for (const QuadTreeNode& node : renderer.GetNodes())
            if (node.state == state && (level < 0 || node.level == level))
                ++count;
        return count;
    }
    int CountLog(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& line : device.log)
            if (line.rfind(prefix, 0) == 0)
                ++count;
        return count;
    }
    // Draws every one-frame renderer of the scene's list, then ends the frame.
    void DrawSceneList()
    {
        IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
        VertexChannelAssigns channels;
        for (size_t i = 0; i < list.Count(); ++i)
            static_cast<IntermediateRenderer*>(list.GetNodes()[i].renderer)->Render(0, channels);
        list.Clear();
    }
    // Every drawn patch covers its area once: the drawn leaves tile the terrain exactly.
    static void ExpectDrawnLeavesTile(TerrainRenderer& renderer)
    {
        int cells = 0;
        for (const QuadTreeNode& node : renderer.GetNodes())
            if (node.state == kQuadTreeNodeDrawn)
                cells += 1 << (2 * node.level);
        EXPECT_EQ(cells, 1 << (2 * kLevels));
    }

    std::vector<TerrainData*> terrains;
    std::vector<std::unique_ptr<TerrainRenderer>> renderers;
};
} // namespace

TEST_F(TerrainRendererTest, TheDistanceFactorFollowsTheViewAndThePixelBudget)
{
    EXPECT_NEAR(TerrainRenderer::ComputeDistanceFactor(60.0f, 0.3f, 600.0f, 5.0f),
                600.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f)), 1e-3f);
    EXPECT_EQ(TerrainRenderer::ComputeDistanceFactor(60.0f, 0.3f, 600.0f, 0.0f),
              std::numeric_limits<float>::infinity());
}

TEST_F(TerrainRendererTest, TheMaximumLODAndThePixelErrorBoundTheDetail)
{
    TerrainRenderer& renderer = NewRenderer(NewTerrain());
    struct Case
    {
        const char* what;
        Vector3f camera;
        float distanceFactor;
        int maximumLOD;
        int expectedMaximumLevel;
        int drawnAtLevel0; // -1: not checked
        int drawnTotal;    // -1: not checked
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // No error is small enough: every patch splits to the finest level the maximum LOD allows.
        {"pixel error 0", {64, 500, 64}, inf, 0, 0, 64, 64},
        {"negative maximum LOD as 0", {64, 500, 64}, inf, -3, 0, 64, 64},
        {"maximum LOD 1", {64, 500, 64}, inf, 1, 1, 0, 16},
        {"maximum LOD above the levels: the root only", {64, 500, 64}, inf, 9, kLevels, 0, 1},
        // A factor of 0 splits only nodes holding the camera (distance 0 against error 0).
        {"camera above the terrain", {64, 500, 64}, 0.0f, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        renderer.SelectLOD(c.camera, c.distanceFactor, c.maximumLOD, 1000.0f);
        EXPECT_EQ(renderer.GetMaximumLevel(), c.expectedMaximumLevel) << c.what;
        if (c.drawnAtLevel0 >= 0)
            EXPECT_EQ(CountState(renderer, kQuadTreeNodeDrawn, 0), c.drawnAtLevel0) << c.what;
        if (c.drawnTotal >= 0)
            EXPECT_EQ(CountState(renderer, kQuadTreeNodeDrawn), c.drawnTotal) << c.what;
        ExpectDrawnLeavesTile(renderer);
    }
    // A camera inside a finest patch's bounds: that patch and every ancestor (their bounds hold
    // it too) split down to the maximum level, however small their error.
    const Vector3f inside = renderer.FindNode(0, 0, 0)->worldBounds.GetCenter();
    renderer.SelectLOD(inside, 0.0f, 0, 1000.0f);
    EXPECT_EQ(renderer.FindNode(0, 0, 0)->state, kQuadTreeNodeDrawn);
    for (int level = 1; level <= kLevels; ++level)
        EXPECT_EQ(renderer.FindNode(0, 0, level)->state, kQuadTreeNodeSplit) << level;
    EXPECT_EQ(CountState(renderer, kQuadTreeNodeDrawn), 1 + 3 * kLevels);
    ExpectDrawnLeavesTile(renderer);
}

TEST_F(TerrainRendererTest, PatchesNearTheCameraUseTheSplatPasses)
{
    TerrainRenderer& renderer = NewRenderer(NewTerrain());
    renderer.SelectLOD(Vector3f(0.0f, 0.0f, 0.0f), std::numeric_limits<float>::infinity(), 0, 40.0f);
    for (const QuadTreeNode& node : renderer.GetNodes())
    {
        if (node.state != kQuadTreeNodeDrawn)
            continue;
        const Vector3f nearest(std::max(0.0f, node.worldBounds.GetMin().x), 0.0f,
                               std::max(0.0f, node.worldBounds.GetMin().z));
        const float dy = std::max(0.0f, node.worldBounds.GetMin().y);
        const float distanceSqr = nearest.x * nearest.x + nearest.z * nearest.z + dy * dy;
        EXPECT_EQ((node.flags & kQuadTreeNodeNear) != 0, distanceSqr < 1600.0f) << node.x << ", " << node.y;
    }
}

TEST_F(TerrainRendererTest, OuterEdgesWithoutNeighboursAreNeverStitched)
{
    TerrainRenderer& renderer = NewRenderer(NewTerrain());
    renderer.SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), std::numeric_limits<float>::infinity(), 0, 0.0f);
    renderer.EnforceNeighborLevels();
    // All at level 0: every edge full detail, the terrain's borders included.
    for (const QuadTreeNode& node : renderer.GetNodes())
        if (node.state == kQuadTreeNodeDrawn)
            EXPECT_EQ(renderer.ComputeEdgeMask(node), 15) << node.x << ", " << node.y;
    // The root alone has no neighbour on any side.
    renderer.SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), 0.0f, 9, 0.0f);
    EXPECT_EQ(renderer.ComputeEdgeMask(renderer.GetNodes().back()), 15);
}

TEST_F(TerrainRendererTest, APatchTwoLevelsCoarserThanItsNeighbourIsOpened)
{
    TerrainRenderer& renderer = NewRenderer(NewTerrain());
    // Drawn: (2..3, 0..1) at level 0; (0, 0), (0, 1), (1, 1) at level 1; (1, 0), (0, 1), (1, 1) at level 2.
    // Patch (3, 0, 0) then borders (4, 0, 0), covered under (1, 0, 2): two levels apart.
    for (QuadTreeNode& node : renderer.GetNodes())
        node.state = kQuadTreeNodeCovered;
    auto set = [&](int x, int y, int level, int state) { renderer.FindNode(x, y, level)->state = state; };
    set(0, 0, 3, kQuadTreeNodeSplit);
    set(0, 0, 2, kQuadTreeNodeSplit);
    set(1, 0, 1, kQuadTreeNodeSplit);
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {1, 1}})
        set(x, y, 2, kQuadTreeNodeDrawn);
    for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {1, 1}})
        set(x, y, 1, kQuadTreeNodeDrawn);
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            set(x, y, 0, kQuadTreeNodeDrawn);
    ExpectDrawnLeavesTile(renderer);
    const QuadTreeNode& fine = *renderer.FindNode(3, 0, 0);
    EXPECT_EQ(renderer.ComputeEdgeMask(fine), 15 & ~2);

    renderer.EnforceNeighborLevels();
    ExpectDrawnLeavesTile(renderer);
    EXPECT_EQ(renderer.FindNode(1, 0, 2)->state, kQuadTreeNodeSplit);
    for (auto [x, y] : {std::pair{2, 0}, {3, 0}, {2, 1}, {3, 1}})
        EXPECT_EQ(renderer.FindNode(x, y, 1)->state, kQuadTreeNodeDrawn) << x << ", " << y;
    // No drawn patch borders one more than a level coarser.
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (const QuadTreeNode& node : renderer.GetNodes())
    {
        if (node.state != kQuadTreeNodeDrawn || node.level + 1 >= kLevels)
            continue;
        for (int direction = 0; direction < 4; ++direction)
        {
            const QuadTreeNode* neighbour = renderer.FindNode(node.x + dx[direction], node.y + dy[direction], node.level);
            if (neighbour == nullptr || neighbour->state != kQuadTreeNodeCovered)
                continue;
            EXPECT_EQ(renderer.FindNode(neighbour->x / 2, neighbour->y / 2, node.level + 1)->state, kQuadTreeNodeDrawn)
                << node.x << ", " << node.y << " level " << node.level << " direction " << direction;
        }
    }
}

TEST_F(TerrainRendererTest, LinkedTerrainsKeepTheirBorderPatchesWithinOneLevel)
{
    TerrainData* leftData = NewTerrain(0.0);
    TerrainData* rightData = NewTerrain(1.3);
    TerrainRenderer& left = NewRenderer(leftData);
    TerrainRenderer& right = NewRenderer(rightData, Vector3f(128.0f, 0.0f, 0.0f));
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    // Finest detail on the left terrain, the root alone on the right one.
    left.SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), std::numeric_limits<float>::infinity(), 0, 0.0f);
    right.SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), 0.0f, 9, 0.0f);
    ASSERT_EQ(CountState(right, kQuadTreeNodeDrawn), 1);
    left.EnforceNeighborLevels();
    right.EnforceNeighborLevels();
    ExpectDrawnLeavesTile(right);
    // The right terrain's column along the border is open to level 1: one level from the left's 0.
    for (int y = 0; y < 4; ++y)
    {
        const QuadTreeNode* border = right.FindNode(0, y, 1);
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->state, kQuadTreeNodeDrawn) << y;
    }
    // The left terrain's border patches stitch to the right's coarser ones; FindNode crosses over.
    TerrainRenderer* owner = nullptr;
    const QuadTreeNode* across = left.FindNode(8, 3, 0, owner);
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(owner, &right);
    EXPECT_EQ(across->x, 0);
    EXPECT_EQ(across->y, 3);
    const QuadTreeNode* leftBorder = left.FindNode(7, 3, 0);
    EXPECT_EQ(left.ComputeEdgeMask(*leftBorder), 15 & ~2);
    EXPECT_EQ(left.FindNode(9, 3, 0), nullptr);
    EXPECT_EQ(left.FindNode(0, 0, -1), nullptr);
}

TEST_F(TerrainRendererTest, BuffersAreFilledAsTheirFlagsSayAndRecycled)
{
    TerrainRenderer& renderer = NewRenderer(NewTerrain());
    const float inf = std::numeric_limits<float>::infinity();
    // One frame at the maximum LOD: patches chosen, submitted (one base-map draw each, all far) and drawn.
    auto frame = [&](int maximumLOD) {
        renderer.SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), inf, maximumLOD, 0.0f);
        renderer.EnforceNeighborLevels();
        renderer.Render(nullptr, 0, false, nullptr);
        const size_t submitted = GetRendererScene().GetIntermediateRenderers().Count();
        device.log.clear();
        DrawSceneList();
        return submitted;
    };
    struct Frame
    {
        const char* what;
        int maximumLOD;
        size_t draws;
        int vertexUploads, indexUploads, created;
    };
    const Frame frames[] = {
        {"first frame: every patch filled", 1, 16, 16, 16, 16},
        {"the same choice: only drawn", 1, 16, 0, 0, 0},
        // The 16 buffers go to the free list and the 4 new patches take 4 of them.
        {"coarser: buffers reused", 2, 4, 4, 4, 0},
    };
    for (const Frame& f : frames)
    {
        EXPECT_EQ(frame(f.maximumLOD), f.draws) << f.what;
        EXPECT_EQ(CountLog("VBO::UpdateVertexData 289 "), f.vertexUploads) << f.what;
        EXPECT_EQ(CountLog("VBO::UpdateIndexData"), f.indexUploads) << f.what;
        EXPECT_EQ(CountLog("VBO::DrawVBO"), int(f.draws)) << f.what;
        EXPECT_EQ(CountLog("CreateVBO"), f.created) << f.what;
    }
    EXPECT_EQ(renderer.GetFreeVertexBufferCount(), 12u);

    // A neighbour that becomes covered changes only the indices of the patch beside it.
    renderer.SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), inf, 1, 0.0f);
    renderer.Render(nullptr, 0, false, nullptr);
    DrawSceneList();
    QuadTreeNode* kept = renderer.FindNode(1, 0, 1);
    ASSERT_EQ(kept->state, kQuadTreeNodeDrawn);
    // The patch to its right coarsens: force (2, 0) and (3, 0) under their parent drawn.
    for (QuadTreeNode& node : renderer.GetNodes())
        if (node.level == 1 && node.x >= 2 && node.y <= 1)
            node.state = kQuadTreeNodeCovered;
    renderer.FindNode(1, 0, 2)->state = kQuadTreeNodeDrawn;
    renderer.Render(nullptr, 0, false, nullptr);
    EXPECT_EQ(kept->flags & (kQuadTreeNodeVerticesStale | kQuadTreeNodeIndicesStale), kQuadTreeNodeIndicesStale);
    EXPECT_EQ(kept->edgeMask, 15 & ~2);
    DrawSceneList();
}

TEST_F(TerrainRendererTest, TwoSplatPassesShareOnePatchBuffer)
{
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    std::vector<Shader*> shaders;
    for (const char* name : {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Diffuse"})
    {
        shaders.push_back(CreateObjectFromCode<Shader>());
        shaders.back()->SetScript(
            terraintest::ShaderText(std::string("Test/") + name, terraintest::kSplatTextures, "\"SplatCount\" = \"4\""));
        mapper->AddShader(shaders.back(), name);
    }
    TerrainData* data = NewTerrain();
    for (int i = 0; i < 5; ++i)
        data->GetSplatDatabase().GetSplatPrototypes().push_back(SplatPrototype{});
    data->GetSplatDatabase().SetAlphamapResolution(16);
    data->GetSplatDatabase().SetBaseMapResolution(16);
    data->GetSplatDatabase().AfterLoad(1);
    std::vector<int> alphamaps;
    for (PPtr<Texture2D>& alphamap : data->GetSplatDatabase().GetAlphaTextures())
        alphamaps.push_back(alphamap.GetInstanceID());
    TerrainRenderer& renderer = NewRenderer(data);
    renderer.SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), 0.0f, 9, 1e6f);
    renderer.Render(nullptr, 0, false, nullptr);
    // Five splats near the camera: two passes over the root patch.
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().Count(), 2u);
    device.log.clear();
    DrawSceneList();
    EXPECT_EQ(CountLog("CreateVBO"), 1);
    EXPECT_EQ(CountLog("VBO::UpdateVertexData"), 1);
    EXPECT_EQ(CountLog("VBO::UpdateIndexData"), 1);
    EXPECT_EQ(CountLog("VBO::DrawVBO"), 2);
    renderers.clear();
    for (int id : alphamaps)
        Object::DestroyByInstanceID(id);
    for (Shader* shader : shaders)
        Object::DeleteObject(shader);
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
}

TEST_F(TerrainRendererTest, ARenderedFrameHasNoCracksBetweenPatches)
{
    // The right terrain's first column repeats the left's last one, as linked terrains share it.
    TerrainData* leftData = NewTerrain(0.0);
    TerrainData* rightData = NewTerrain(128 * 0.07);
    TerrainRenderer& left = NewRenderer(leftData);
    TerrainRenderer& right = NewRenderer(rightData, Vector3f(128.0f, 0.0f, 0.0f));
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    // A camera over the left terrain's corner: detail falls off over both terrains.
    const float factor = TerrainRenderer::ComputeDistanceFactor(60.0f, 0.3f, 400.0f, 4.0f);
    for (TerrainRenderer* renderer : {&left, &right})
        renderer->SelectLOD(Vector3f(100.0f, 30.0f, 20.0f), factor, 0, 0.0f);
    left.EnforceNeighborLevels();
    right.EnforceNeighborLevels();
    // Every vertex a drawn patch's strip uses on its border must lie on a vertex or an edge of the
    // patch beyond it: collect the world positions of all vertices drawn on patch borders.
    struct Drawn
    {
        TerrainRenderer* renderer;
        const QuadTreeNode* node;
        std::vector<Vector3f> positions;
        int mask;
    };
    std::vector<Drawn> drawn;
    int levelsSeen = 0;
    for (TerrainRenderer* renderer : {&left, &right})
        for (const QuadTreeNode& node : renderer->GetNodes())
        {
            if (node.state != kQuadTreeNodeDrawn)
                continue;
            levelsSeen |= 1 << node.level;
            Drawn d{renderer, &node, std::vector<Vector3f>(289), renderer->ComputeEdgeMask(node)};
            std::vector<Vector3f> normals(289);
            std::vector<float> uvs(2 * 289);
            renderer->GetTerrainData()->GetHeightmap().FillPatchVertices(
                d.positions.data(), sizeof(Vector3f), normals.data(), sizeof(Vector3f), uvs.data(), 2 * sizeof(float),
                node.x, node.y, node.level, &renderer->GetNeighbourhood());
            for (Vector3f& p : d.positions)
                p += renderer->GetPosition();
            drawn.push_back(std::move(d));
        }
    ASSERT_GT(__builtin_popcount(unsigned(levelsSeen)), 1) << "the frame mixes levels";
    // The drawn triangles' border edges, as segments in world space.
    struct Segment
    {
        size_t patch;
        Vector3f a, b;
    };
    std::vector<Segment> borderSegments;
    std::vector<std::pair<size_t, Vector3f>> borderVertices;
    for (size_t patch = 0; patch < drawn.size(); ++patch)
    {
        const Drawn& d = drawn[patch];
        const std::vector<uint16_t>& strip = GetPatchIndices(d.mask);
        std::vector<uint32_t> triangles;
        DestripifyToVector(strip.data(), uint32_t(strip.size()), triangles);
        auto onBorder = [](uint32_t v) {
            const uint32_t x = v / 17, z = v % 17;
            return x == 0 || x == 16 || z == 0 || z == 16;
        };
        for (size_t i = 0; i < triangles.size(); i += 3)
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t a = triangles[i + k], b = triangles[i + (k + 1) % 3];
                if (onBorder(a))
                    borderVertices.emplace_back(patch, d.positions[a]);
                const bool sameBorder = (a / 17 == b / 17 && (a / 17 == 0 || a / 17 == 16)) ||
                                        (a % 17 == b % 17 && (a % 17 == 0 || a % 17 == 16));
                if (onBorder(a) && onBorder(b) && sameBorder)
                    borderSegments.push_back({patch, d.positions[a], d.positions[b]});
            }
    }
    // Each border vertex lies on a border segment of another patch (or on the outer rim).
    auto onSegment = [](const Vector3f& p, const Segment& s) {
        const Vector3f d = s.b - s.a;
        const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (length2 == 0.0f)
            return false;
        const Vector3f r = p - s.a;
        const float t = (r.x * d.x + r.y * d.y + r.z * d.z) / length2;
        if (t < -1e-4f || t > 1.0f + 1e-4f)
            return false;
        const Vector3f off = r - d * t;
        return off.x * off.x + off.y * off.y + off.z * off.z < 1e-6f;
    };
    int checked = 0;
    for (const auto& [patch, p] : borderVertices)
    {
        const bool rim = p.x == 0.0f || p.x == 256.0f || p.z == 0.0f || p.z == 128.0f;
        if (rim)
            continue;
        bool covered = false;
        for (const Segment& segment : borderSegments)
            covered = covered || (segment.patch != patch && onSegment(p, segment));
        ASSERT_TRUE(covered) << "vertex at " << p.x << ", " << p.y << ", " << p.z;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(TerrainRendererTest, PatchRenderersOfAGoneTerrainDrawNothing)
{
    TerrainData* data = NewTerrain();
    for (bool reload : {false, true})
    {
        SCOPED_TRACE(reload ? "nodes rebuilt" : "renderer destroyed");
        auto renderer = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(data), Vector3f(0.0f, 0.0f, 0.0f), -1);
        renderer->SelectLOD(Vector3f(64.0f, 500.0f, 64.0f), std::numeric_limits<float>::infinity(), 1, 0.0f);
        renderer->Render(nullptr, 0, false, nullptr);
        ASSERT_EQ(GetRendererScene().GetIntermediateRenderers().Count(), 16u);
        // A script between culling and drawing flushes the terrain, or its heightmap changes shape.
        if (reload)
            renderer->ReloadAll();
        else
            renderer.reset();
        device.log.clear();
        DrawSceneList();
        EXPECT_EQ(CountLog("VBO::DrawVBO"), 0);
    }
}

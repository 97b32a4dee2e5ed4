// The tree renderer: the draw distances from the billboard, tree and cross-fade settings, the walk
// that sorts trees into mesh trees, single billboards and billboard batches, the wind's bend, the
// tree lights, the billboard quads and the batches' life and triangle order, the mesh trees'
// renderers handed to the camera; and the imposter's layout, tilt and redraw rule.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/TreeWind.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
// 65 samples 16 units apart: 1024 units on x and z, so that a normalised n / 1024 is n units.
constexpr float kTreeTerrainSide = 1024.0f;
// Stands in the culling calls as the camera's position.
const Vector3f kNoWindOrigin(0.0f, 0.0f, 0.0f);

// Planes that keep everything, and a set that keeps nothing.
void AllInView(Plane planes[6])
{
    // The normals run +x, +y, +z, -x, -y, -z, each plane 1e7 from the origin, which encloses the
    // 1024-unit terrain many times over.
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(Vector3f(i % 3 == 0 ? 1.0f : 0.0f, i % 3 == 1 ? 1.0f : 0.0f, i % 3 == 2 ? 1.0f : 0.0f) *
                              (i < 3 ? 1.0f : -1.0f),
                          1e7f);
}
// Moving one plane is enough, since a box must pass all six: the first now asks for an x of 1e7 or
// more.
void NothingInView(Plane planes[6])
{
    AllInView(planes);
    planes[0] = Plane(Vector3f(1.0f, 0.0f, 0.0f), -1e7f);
}

// Holds a flat terrain with one drawable prototype, Pine, and makes the renderer on demand. Trees
// are planted first and MakeRenderer() builds the partition from what it finds; a test may then
// cull by hand through CullFrom() or go through Render() with a real camera.
class TreeRendererTest : public terraintest::FakeDeviceTest
{
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        // The capabilities are global, so the old value is saved for TearDown. Render textures are
        // off by default here; a test that wants an imposter turns them on before it makes the
        // renderer.
        renderToTexture = GetGraphicsCaps().hasRenderToTexture;
        GetGraphicsCaps().hasRenderToTexture = false;
        shaders = std::make_unique<terraintest::TestShaderMapper>();
        scene = std::make_unique<ovrintest::TestScene>();
        data = CreateObjectFromCode<TerrainData>();
        data->GetHeightmap().SetScale(Vector3f(16.0f, 10.0f, 16.0f));
        data->GetHeightmap().SetHeights(2, std::vector<int16_t>(65 * 65, 0));
        Shader* billboard = AddShader(terraintest::ShaderText("Hidden/TerrainEngine/BillboardTree", {"_MainTex"}, ""));
        (void)billboard;
        Shader* leaves = AddShader("Shader \"Test/Leaves\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) "
                                   "_Cutoff (\"a\", Range(0, 1)) = 0.5 } SubShader { Pass { } } "
                                   "Dependency \"BillboardShader\" = \"Hidden/TerrainEngine/BillboardTree\" }");
        leafMaterial = Material::CreateMaterialForShader(leaves, 0);
        objects.push_back(leafMaterial);
        // h = 4, v = 4, width 2: a box from y 0 to 4 whose widest corner is 2 / 1.9 from the pivot.
        AddPrototype("Pine", AABB(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(2.0f / 1.9f, 2.0f, 0.5f)));
    }
    // The renderer goes first, while the terrain data it draws from still exists, and the shaders
    // go last, after the materials that use them. The wind query and the capability flag are
    // global and would otherwise carry over into the next test.
    void TearDown() override
    {
        trees.reset();
        Object::DeleteObject(data);
        scene.reset();
        for (Object* object : objects)
            Object::DeleteObject(object);
        shaders.reset();
        SetWindForceQuery(nullptr);
        GetGraphicsCaps().hasRenderToTexture = renderToTexture;
        FakeDeviceTest::TearDown();
    }
    Shader* AddShader(const std::string& text) { return shaders->Add(text); }
    // A prototype of a one-sub-mesh mesh with the bounds (none when withMesh is false).
    void AddPrototype(const char* name, const AABB& bounds, bool withMesh = true)
    {
        GameObject& prefab = scene->MakeGameObject(name);
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        objects.push_back(mesh);
        // Three points are the least that make a sub-mesh to draw. The bounds are set explicitly
        // after the triangles, so the prototype's sizes follow from the argument.
        const Vector3f corners[3] = {bounds.GetMin(), bounds.GetMax(), bounds.GetCenter()};
        mesh->SetVertices(corners, 3);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
        mesh->SetBounds(bounds);
        scene->AddComponent<MeshFilter>(prefab).SetSharedMesh(withMesh ? PPtr<Mesh>(mesh) : PPtr<Mesh>());
        MeshRenderer& renderer = scene->AddComponent<MeshRenderer>(prefab);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(leafMaterial), 0);
        data->GetTreeDatabase().GetPrototypes().push_back(TreePrototype{PPtr<GameObject>(&prefab), 1.0f});
        // Refreshed at once because the renderer reads the built data, not the prototype list; a
        // prototype pushed without it would have no sizes or materials.
        data->GetTreeDatabase().RefreshPrototypes();
    }
    // A tree n units along x and m along z of the terrain.
    void Plant(float x, float z, int prototype = 0, float widthScale = 1.0f, float heightScale = 1.0f)
    {
        // Goes straight into the list, past the database's own AddTree: no notice is sent and y
        // stays 0, which is the ground here. A renderer that already exists learns of the tree
        // through InjectTree() or ReloadTrees(). Dividing by 1024 is exact in floats, so the
        // distances can be tested for equality.
        TreeInstance tree;
        tree.position = Vector3f(x / kTreeTerrainSide, 0.0f, z / kTreeTerrainSide);
        tree.widthScale = widthScale;
        tree.heightScale = heightScale;
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = prototype;
        data->GetTreeDatabase().GetInstances().push_back(tree);
    }
    // Replaces and destroys an earlier renderer, so references to that one die with this call.
    TreeRenderer& MakeRenderer()
    {
        trees = std::make_unique<TreeRenderer>(PPtr<TerrainData>(data), Vector3f(0.0f, 0.0f, 0.0f), -1);
        return *trees;
    }
    // A new camera looks along +z. Tests whose trees stand along x turn it a quarter turn about y.
    Camera& NewCamera(const Vector3f& position)
    {
        GameObject& gameObject = scene->MakeActive("camera");
        gameObject.FindTransform()->SetPosition(position);
        Camera& camera = scene->AddComponent<Camera>(gameObject);
        camera.SetFar(5000.0f);
        camera.SetCullingMask(0xFFFFFFFFu);
        return camera;
    }
    // Runs the walk alone, without a camera, and needs MakeRenderer() to have been called.
    // Billboards are passed as available although the fixture turns render textures off, so the
    // sorting can be tested without an imposter. The distances are set first because the walk
    // sorts by them.
    void CullFrom(const Vector3f& position, float billboard, float tree, float fade, bool inView = true)
    {
        Plane planes[6];
        inView ? AllInView(planes) : NothingInView(planes);
        trees->SetDistances(TreeRenderer::ComputeDistances(billboard, tree, fade, true));
        trees->Cull(position, planes);
    }

    bool renderToTexture = false;
    std::unique_ptr<terraintest::TestShaderMapper> shaders;
    Material* leafMaterial = nullptr;
    std::unique_ptr<ovrintest::TestScene> scene;
    TerrainData* data = nullptr;
    std::unique_ptr<TreeRenderer> trees;
    // Meshes and materials the scene does not own; deleted after the prefabs that use them.
    std::vector<Object*> objects;
};
} // namespace

TEST(TreeDrawDistances, FollowTheBillboardTreeAndCrossFadeSettings)
{
    struct Case
    {
        const char* what;
        float billboard, tree, fade;
        bool billboards;
        float squaredTree, crossFade, squaredFull;
    };
    // The fade is limited to 0 and to what lies between the billboard and tree distances, and full
    // trees end at billboard plus fade, at most at the tree distance. So 50 + 5 gives 55 and 55 *
    // 55 = 3025; with a tree distance of 52 the fade shrinks to 2 and both limits become 52 * 52 =
    // 2704. Without billboards the tree distance itself is cut to 50.
    const Case cases[] = {
        {"billboards available", 50.0f, 5000.0f, 5.0f, true, 25000000.0f, 5.0f, 3025.0f},
        {"no render textures: nothing beyond 50", 50.0f, 5000.0f, 5.0f, false, 2500.0f, 0.0f, 2500.0f},
        {"tree distance below the billboard distance", 50.0f, 40.0f, 5.0f, true, 1600.0f, 0.0f, 1600.0f},
        {"a negative cross-fade as 0", 50.0f, 5000.0f, -3.0f, true, 25000000.0f, 0.0f, 2500.0f},
        {"a fade longer than what is left", 50.0f, 52.0f, 5.0f, true, 2704.0f, 2.0f, 2704.0f},
    };
    for (const Case& c : cases)
    {
        const TreeDrawDistances d = TreeRenderer::ComputeDistances(c.billboard, c.tree, c.fade, c.billboards);
        EXPECT_FLOAT_EQ(d.squaredTreeDistance, c.squaredTree) << c.what;
        EXPECT_FLOAT_EQ(d.crossFadeLength, c.crossFade) << c.what;
        EXPECT_FLOAT_EQ(d.squaredFullTreeDistance, c.squaredFull) << c.what;
    }
}

TEST(TreeDrawDistances, TheFadeFallsSmoothlyAcrossTheZone)
{
    const TreeDrawDistances d = TreeRenderer::ComputeDistances(50.0f, 5000.0f, 5.0f, true);
    struct Case
    {
        float distance, fade;
    };
    const Case cases[] = {{10.0f, 1.0f}, {50.0f, 1.0f}, {52.5f, 0.5f}, {55.0f, 0.0f}, {80.0f, 0.0f}};
    // The function takes the squared distance the walk has at hand, but the fade is linear in the
    // distance itself: at 52.5 it is (55 - 52.5) / 5 = 0.5.
    for (const Case& c : cases)
        EXPECT_NEAR(TreeRenderer::ComputeFade(d, c.distance * c.distance), c.fade, 1e-5f) << c.distance;
    // The squash at t = 0.5: t + 0.04 (1 - t).
    const float t = TreeRenderer::ComputeFade(d, 52.5f * 52.5f);
    // The 0.04 keeps a tree from being squashed to nothing: even at t = 0 a 25th of its depth
    // remains.
    EXPECT_NEAR(t + 0.04f * (1.0f - t), 0.52f, 1e-5f);
    // Without a fade zone every drawn mesh tree is whole.
    EXPECT_EQ(TreeRenderer::ComputeFade(TreeRenderer::ComputeDistances(50.0f, 5000.0f, 0.0f, true), 2400.0f), 1.0f);
}

TEST(TreeViewCells, NumberTheCameraSidesAroundALeafFromAbove)
{
    // Centre and extent, so the box spans -10 to 10 on x and z.
    const AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 5.0f, 10.0f));
    struct Case
    {
        Vector3f camera;
        int cell;
    };
    // The cell is 3 * row + column: columns go from below the x range to beyond it, rows from
    // beyond the z range to below it. The camera 90 up is still in cell 4, as height does not
    // count. On the edges the lower limit is outside and the upper one inside: (-10, -10) falls in
    // cell 6, while x = 10 is still in the middle column of cell 7.
    const Case cases[] = {
        {{-20.0f, 0.0f, 20.0f}, 0}, {{0.0f, 0.0f, 20.0f}, 1},  {{20.0f, 0.0f, 20.0f}, 2},
        {{-20.0f, 0.0f, 0.0f}, 3},  {{0.0f, 90.0f, 0.0f}, 4},  {{20.0f, 0.0f, 0.0f}, 5},
        {{-10.0f, 0.0f, -10.0f}, 6}, {{10.0f, 0.0f, -20.0f}, 7}, {{20.0f, 0.0f, -20.0f}, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeRenderer::ComputeViewCell(box, c.camera), c.cell)
            << c.camera.x << ", " << c.camera.z;
}

TEST(TreeBend, IsTheIdentityWithoutWindAndLeansWithIt)
{
    // Bend factor, position and the last argument are not zero here, so the identity can come from
    // the lack of wind alone.
    const Matrix4x4f calm = TreeRenderer::ComputeBendMatrix(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 1.0f,
                                                            Vector3f(12.0f, 0.0f, 40.0f), 3.5f);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(calm.GetPtr()[i], identity.GetPtr()[i]) << i;
    // A steady wind along +x of strength 1 and no turbulence leans a tree 7 degrees towards +x.
    const Matrix4x4f leaning = TreeRenderer::ComputeBendMatrix(Vector4f(1.0f, 0.0f, 0.0f, 0.0f), 1.0f,
                                                               Vector3f(12.0f, 0.0f, 40.0f), 3.5f);
    // Turning the up axis shows the lean directly: 7 degrees give about (0.122, 0.993, 0). The z
    // of 0 shows that the tree leans along the wind and not sideways.
    const Vector3f up = leaning.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    const float angle = 7.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(up.x, std::sin(angle), 1e-5f);
    EXPECT_NEAR(up.y, std::cos(angle), 1e-5f);
    EXPECT_NEAR(up.z, 0.0f, 1e-6f);
    // Half the bend factor, half the lean.
    const Vector3f half = TreeRenderer::ComputeBendMatrix(Vector4f(1.0f, 0.0f, 0.0f, 0.0f), 0.5f,
                                                          Vector3f(12.0f, 0.0f, 40.0f), 3.5f)
                              .MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    // The angle is halved, to 3.5 degrees, not the sideways offset; for larger angles the two
    // would drift apart.
    EXPECT_NEAR(half.x, std::sin(angle / 2.0f), 1e-5f);
}

TEST(TreeWindNoise, IsReproducibleBoundedAndZeroOnTheLattice)
{
    // Whole-number coordinates are the lattice points.
    EXPECT_EQ(WindNoise(3.0f, 7.0f), 0.0f);
    EXPECT_EQ(WindNoise(1.25f, 9.5f), WindNoise(-1.25f, -9.5f));
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        // The uneven steps land mostly between lattice points, where the noise is not forced to 0.
        const float value = WindNoise(float(i) * 0.37f, float(i) * 1.91f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_GE(low, -2.0f);
    EXPECT_LE(high, 2.0f);
    // Both limits start at 0, so this fails if the noise is 0 everywhere, which the two range
    // checks would let through.
    EXPECT_LT(low, high);
    // A NaN going in must not come out, or it would spread through the bend matrix to the whole
    // tree.
    EXPECT_EQ(WindNoise(std::nanf(""), 1.0f), 0.0f);
}

TEST_F(TreeRendererTest, WithoutAUsablePrototypeNothingIsEverDrawn)
{
    // The planted tree keeps index 0, which now names no prototype. The render data has to be
    // refreshed too, or Pine would still be there to draw.
    data->GetTreeDatabase().GetPrototypes().clear();
    data->GetTreeDatabase().RefreshPrototypes();
    Plant(10.0f, 10.0f);
    TreeRenderer& renderer = MakeRenderer();
    EXPECT_FALSE(renderer.CanDraw());
    EXPECT_EQ(renderer.GetPartition().GetRoot(), nullptr);
    Camera& camera = NewCamera(Vector3f(0.0f, 2.0f, 0.0f));
    // Drawing, reloading and injecting are all called without a partition to work on, and have to
    // return with the lists still empty.
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 0);
    renderer.ReloadTrees();
    renderer.InjectTree();
    EXPECT_TRUE(renderer.GetFullTrees().empty());
    EXPECT_TRUE(renderer.GetRendererRanges().empty());
}

TEST_F(TreeRendererTest, TheWalkSortsTreesByTheirExactSquaredDistances)
{
    // Camera at the origin; billboard 50, fade 5, tree distance 100.
    const float xs[] = {10.0f, 52.5f, 55.0f, 70.0f, 100.0f, 200.0f};
    for (float x : xs)
        Plant(x, 0.0f);
    TreeRenderer& renderer = MakeRenderer();
    // The limits become 55 * 55 = 3025 for mesh trees and 100 * 100 = 10000 for drawing, both
    // exclusive: 3025 < 3025 is false, which makes tree 2 a billboard, and tree 4 at 10000 is left
    // out.
    CullFrom(kNoWindOrigin, 50.0f, 100.0f, 5.0f);
    // 55 is exactly the full-tree distance: a billboard; 100 exactly the tree distance: not drawn.
    EXPECT_EQ(renderer.GetFullTrees(), (std::vector<int32_t>{0, 1}));
    // Farthest first.
    EXPECT_EQ(renderer.GetSingleBillboards(), (std::vector<int32_t>{3, 2}));
    // The walk leaves each tree's squared distance on the instance, which is what the order of the
    // billboards and the fade are worked out from.
    EXPECT_FLOAT_EQ(data->GetTreeDatabase().GetInstances()[1].temporaryDistance, 52.5f * 52.5f);
    // Out of the frustum a billboard is dropped, a mesh tree is the camera's to cull.
    CullFrom(kNoWindOrigin, 50.0f, 100.0f, 5.0f, false);
    EXPECT_EQ(renderer.GetFullTrees(), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(renderer.GetSingleBillboards().empty());
}

TEST_F(TreeRendererTest, BillboardQuadsSpanTheTreeSquareFromThePivot)
{
    // h = 2, v = 2, width 4: wider than tall.
    AddPrototype("Bush", AABB(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(4.0f / 1.9f, 1.0f, 0.5f)));
    // Instance 0 gets vertices 0 to 3 and instance 1 gets 4 to 7, as four corners are made per
    // tree.
    Plant(300.0f, 300.0f, 0);
    Plant(400.0f, 300.0f, 1);
    TreeRenderer& renderer = MakeRenderer();
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    objects.push_back(mesh);
    renderer.GenerateBillboardMesh(*mesh, {0, 1}, true);
    ASSERT_EQ(mesh->GetVertexCount(), 8u);
    std::vector<Vector2f> uv0(8), uv1(8);
    mesh->CopyUVs(0, uv0.data());
    mesh->CopyUVs(1, uv1.data());
    struct Case
    {
        const char* what;
        int vertex;
        float squareOffset, widthOffset, verticalOffset;
    };
    // The billboard is a square whose side is the larger of height and width, centred on the
    // tree's middle height. Pine is 4 high and 2 wide: side 4, from 0 to 4 up, with the sides at 1
    // from the pivot. Bush is 2 high and 4 wide: side 4 about a middle of 1, so it reaches from
    // -1, below the ground, to 3.
    const Case cases[] = {
        {"tall: bottom left", 0, -2.0f, -1.0f, 0.0f}, {"tall: bottom right", 1, -2.0f, 1.0f, 0.0f},
        {"tall: top left", 2, 2.0f, -1.0f, 4.0f},     {"tall: top right", 3, 2.0f, 1.0f, 4.0f},
        {"wide: bottom left", 4, -2.0f, -2.0f, -1.0f}, {"wide: top right", 7, 2.0f, 2.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(uv0[size_t(c.vertex)].y, c.squareOffset, 1e-5f) << c.what;
        EXPECT_NEAR(uv1[size_t(c.vertex)].x, c.widthOffset, 1e-5f) << c.what;
        EXPECT_NEAR(uv1[size_t(c.vertex)].y, c.verticalOffset, 1e-5f) << c.what;
    }
    // Every corner at its tree's position; the triangles 4k, 4k+1, 4k+2, 4k+2, 4k+1, 4k+3.
    std::vector<Vector3f> positions(8);
    mesh->CopyVertexPositions(positions.data());
    // Vertex 5 is the second tree's bottom right corner. It has no offset of its own in the
    // position; the offsets checked above travel in the texture coordinates.
    EXPECT_EQ(positions[5], Vector3f(400.0f, 0.0f, 300.0f));
    ASSERT_EQ(mesh->GetIndexCount(), 12u);
    const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
    const uint16_t expected[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
    // The bounds hold both trees' boxes: the tall one from y 0 to 4.
    EXPECT_NEAR(mesh->GetBounds().GetMin().y, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh->GetBounds().GetMax().y, 4.0f, 1e-5f);
    // The tree at x = 400 reaches half its billboard width of 4 to the side. The bounds must
    // include this, as the vertex positions alone would end at 400.
    EXPECT_NEAR(mesh->GetBounds().GetMax().x, 402.0f, 1e-4f);
}

TEST_F(TreeRendererTest, AFarLeafIsOneBatchOrderedOncePerViewCellAndDroppedOutOfView)
{
    // One leaf of trees along z between 600 and 700 on x 600.
    for (int i = 0; i < 5; ++i)
        Plant(600.0f, 600.0f + 25.0f * float(i));
    TreeRenderer& renderer = MakeRenderer();
    // From beyond the leaf's far z end, inside its x range: cell 1, the farthest (lowest z) first.
    CullFrom(Vector3f(600.0f, 0.0f, 900.0f), 50.0f, 5000.0f, 5.0f);
    // The nearest tree is 200 away, far past the full-tree distance of 55, so the whole leaf can
    // be drawn as one mesh instead of tree by tree.
    ASSERT_EQ(renderer.GetVisibleBatches().size(), 1u);
    TreeBinaryNode* leaf = renderer.GetVisibleBatches()[0];
    EXPECT_EQ(leaf->viewCell, 1);
    Mesh* mesh = leaf->batchMesh.Resolve();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), std::string("tree billboard"));
    // Counts how often triangles were sorted, which is how the test can tell a reused order from
    // one worked out again to the same result.
    EXPECT_EQ(renderer.GetBatchOrderings(), 1);
    EXPECT_EQ(renderer.CountBillboards(), 5u);
    // Each quad takes six indices, and the first of them is four times the tree's number. With the
    // camera at z = 900 tree 0 at z = 600 is the farthest, so the order drawn is 0, 1, 2, 3, 4.
    const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(indices[6 * k], uint16_t(4 * k)) << k;
    // Moving inside the cell keeps mesh and order; crossing the z range reorders once, nearest
    // (now the lowest z) last.
    CullFrom(Vector3f(601.0f, 0.0f, 950.0f), 50.0f, 5000.0f, 5.0f);
    EXPECT_EQ(renderer.GetBatchOrderings(), 1);
    EXPECT_EQ(leaf->batchMesh.Resolve(), mesh);
    // z = 300 lies below the leaf's range, which is row 2, middle column: 3 * 2 + 1 = 7.
    CullFrom(Vector3f(600.0f, 0.0f, 300.0f), 50.0f, 5000.0f, 5.0f);
    EXPECT_EQ(renderer.GetBatchOrderings(), 2);
    EXPECT_EQ(leaf->viewCell, 7);
    // Fetched again, because the sort has written the index data anew.
    indices = mesh->GetSubMeshIndexPointer(0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(indices[6 * k], uint16_t(4 * (4 - k))) << k;
    // Out of view for one frame: the mesh is deleted.
    const int32_t meshID = mesh->GetInstanceID();
    CullFrom(Vector3f(600.0f, 0.0f, 300.0f), 50.0f, 5000.0f, 5.0f, false);
    EXPECT_TRUE(renderer.GetVisibleBatches().empty());
    // A state of 0 means the leaf has no batch. The next cull that sees the leaf builds one from
    // its trees.
    EXPECT_EQ(leaf->batchState, 0);
    EXPECT_EQ(ResolveInstanceIDAs<Mesh>(meshID), nullptr);
}

TEST_F(TreeRendererTest, NearLeavesAreWalkedTreeByTreeAndFarLeavesBackToFront)
{
    // 1,200 trees: three or more leaves along x; the camera at the x = 0 end looking along +x.
    for (int i = 0; i < 1200; ++i)
        Plant(100.0f + 0.75f * float(i), 500.0f + float(i % 7));
    TreeRenderer& renderer = MakeRenderer();
    // The first tree stands at x = 100, beyond the 55 of the full-tree distance, so no leaf has to
    // be walked and the trees all end up in batches.
    CullFrom(Vector3f(0.0f, 0.0f, 500.0f), 50.0f, 5000.0f, 5.0f);
    ASSERT_GE(renderer.GetVisibleBatches().size(), 2u);
    // The far side first: each batch's leaf lies beyond the next one's.
    const std::vector<TreeBinaryNode*>& batches = renderer.GetVisibleBatches();
    // The batches are transparent against each other too, so the farther leaf has to be drawn
    // before the nearer one.
    for (size_t i = 1; i < batches.size(); ++i)
        EXPECT_GT(batches[i - 1]->bounds.GetMin().x, batches[i]->bounds.GetMin().x) << i;
    // The sum over the leaves equals the trees planted: splitting lost none and put none into two
    // leaves.
    EXPECT_EQ(renderer.CountBillboards(), 1200u);
    EXPECT_TRUE(renderer.GetFullTrees().empty());
}

TEST_F(TreeRendererTest, RenderersComeOnePerSubMeshAndTreesWithoutMeshAddNone)
{
    // Becomes prototype 1: it has a renderer and a material but no mesh.
    AddPrototype("Ghost", AABB(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), false);
    Plant(10.0f, 0.0f, 0);
    Plant(12.0f, 0.0f, 1);
    Plant(14.0f, 0.0f, 0, 2.0f, 3.0f);
    TreeRenderer& renderer = MakeRenderer();
    // One pair per tree, first renderer and count. The Ghost tree gets (-1, 0) and takes up no
    // renderer, so the third tree has renderer 1, not 2.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 1}, {-1, 0}, {1, 1}};
    EXPECT_EQ(renderer.GetRendererRanges(), expected);
    // The local box keeps its bottom and grows upward: height scale 3 gives y 0 to 12.
    const TreeMeshIntermediateRenderer* scaled = renderer.GetTreeRenderer(1);
    ASSERT_NE(scaled, nullptr);
    EXPECT_NEAR(scaled->GetTransformInfo().worldAABB.GetMin().y, 0.0f, 1e-5f);
    EXPECT_NEAR(scaled->GetTransformInfo().worldAABB.GetMax().y, 12.0f, 1e-5f);
    EXPECT_NEAR(scaled->GetTransformInfo().worldAABB.GetCenter().x, 14.0f, 1e-4f);
    Camera& camera = NewCamera(Vector3f(0.0f, 2.0f, 0.0f));
    camera.GetGameObjectPtr()->FindTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f / 2.0f));
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 3);
    // The walk sorts by distance and does not look at meshes, so the Ghost tree is in the list. It
    // falls out when the renderers are collected, which is why two nodes come of three trees.
    EXPECT_EQ(renderer.GetFullTrees(), (std::vector<int32_t>{0, 1, 2}));
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    renderer.CollectTreeRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(nodes[0].renderer, renderer.GetTreeRenderer(0));
    EXPECT_EQ(nodes[1].renderer, renderer.GetTreeRenderer(1));
    // The layer is the one passed to Render(), not one of the prefab.
    EXPECT_EQ(nodes[1].layer, 3);
    EXPECT_EQ(nodes[1].occlusionIndex, -1);
    // Reloaded after a removal the ranges follow the database again.
    data->GetTreeDatabase().GetInstances().erase(data->GetTreeDatabase().GetInstances().begin());
    renderer.ReloadTrees();
    EXPECT_EQ(renderer.GetRendererRanges(), (std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, 1}}));
    EXPECT_TRUE(renderer.GetFullTrees().empty());
}

TEST_F(TreeRendererTest, MeshTreesGetTheirPropertiesShadowsAndLayerEachFrame)
{
    Plant(10.0f, 0.0f, 0, 1.5f, 2.0f);
    TreeRenderer& renderer = MakeRenderer();
    Camera& camera = NewCamera(Vector3f(0.0f, 2.0f, 0.0f));
    camera.GetGameObjectPtr()->FindTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f / 2.0f));
    // Answers with the same wind for any box, so its value can be found again in the tree's
    // properties. TearDown removes it.
    SetWindForceQuery([](const AABB&) { return Vector4f(0.0f, 0.0f, 2.0f, 0.0f); });
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 4);
    TreeMeshIntermediateRenderer* tree = renderer.GetTreeRenderer(0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetLayer(), 4);
    EXPECT_TRUE(tree->GetCastShadows());
    EXPECT_TRUE(tree->GetReceiveShadows());
    EXPECT_EQ(tree->GetLightmapIndex(), -1);
    // The per-tree values travel in the renderer's own property block, so trees can share one
    // material and still differ in size, wind and squash.
    const PropertyOverrideBlock* block = tree->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const float* scale = block->FindVector(Fragmora::PropertyID("_Scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale[0], 1.5f);
    EXPECT_EQ(scale[1], 2.0f);
    const float* wind = block->FindVector(Fragmora::PropertyID("_Wind"));
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind[2], 2.0f);
    ASSERT_NE(block->FindFloat(Fragmora::PropertyID("_SquashAmount")), nullptr);
    // At a distance of 10 the tree is well inside the billboard distance of 50, so it is not
    // squashed; that is also why it casts and receives shadows.
    EXPECT_EQ(*block->FindFloat(Fragmora::PropertyID("_SquashAmount")), 1.0f);
    // The leaves' cutoff 0.5 stored as 1 / cutoff is handed back as 0.5.
    EXPECT_FLOAT_EQ(*block->FindFloat(Fragmora::PropertyID("_Cutoff")), 0.5f);
    // The squash plane faces the camera's forward, +x here; its width term is half the scaled width.
    const float* plane = block->FindVector(Fragmora::PropertyID("_SquashPlaneNormal"));
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane[0], 1.0f, 1e-5f);
    // Half of Pine's width of 2, times the width scale of 1.5, is 1.5.
    EXPECT_NEAR(plane[3], 0.5f * 2.0f * 1.5f, 1e-4f);
    // A lightmapped terrain marks its trees lightmapped without a texture.
    renderer.SetLightmapIndex(0);
    // The same tree renderer is read again through the old pointer: a new frame updates it in
    // place.
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 4);
    EXPECT_EQ(tree->GetLightmapIndex(), 254);
}

TEST_F(TreeRendererTest, TreeLightsFillFourSlotsAndBlackenTheRest)
{
    // This property sheet is shared by the whole process, so values set here outlast the call and
    // the old directions can be checked further down.
    Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
    ASSERT_NE(global, nullptr);
    std::vector<Light*> lights;
    // Two lights more than there are slots, and each with its own red and tilt, so a slot shows
    // which light it holds. Lights 4 and 5 must be ignored.
    for (int i = 0; i < 6; ++i)
    {
        GameObject& gameObject = scene->MakeActive("light");
        // Light i points down and tilts by i degrees.
        gameObject.FindTransform()->SetRotation(
            AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), (90.0f + float(i)) * 3.14159265f / 180.0f));
        Light& light = scene->AddComponent<Light>(gameObject);
        light.SetColor(ColorRGBAf(0.1f * float(i + 1), 0.5f, 0.25f, 1.0f));
        light.SetIntensity(2.0f);
        lights.push_back(&light);
    }
    auto color = [&](int slot) {
        return global->GetVectorOrDefault(Fragmora::PropertyID(("_TerrainTreeLightColors" + std::to_string(slot)).c_str()));
    };
    auto direction = [&](int slot) {
        return global->GetVectorOrDefault(
            Fragmora::PropertyID(("_TerrainTreeLightDirections" + std::to_string(slot)).c_str()));
    };
    TreeRenderer::SetTreeLights(lights);
    for (int slot = 0; slot < 4; ++slot)
    {
        // The colour arrives multiplied by the intensity: light 0 has a red of 0.1 * 2 = 0.2, and
        // the green is 0.5 * 2 = 1 for each.
        EXPECT_NEAR(color(slot)[0], 0.2f * float(slot + 1), 1e-5f) << slot;
        EXPECT_NEAR(color(slot)[1], 1.0f, 1e-5f) << slot;
        // The light shines along its forward; the shader gets the way back to it.
        EXPECT_NEAR(direction(slot)[1], std::sin((90.0f + float(slot)) * 3.14159265f / 180.0f), 1e-5f) << slot;
        EXPECT_EQ(direction(slot)[3], 0.0f) << slot;
    }
    // Slot 3 is kept for comparison because the next call passes two lights and leaves that slot
    // unused.
    const float before = direction(3)[1];
    // Fewer lights than before: the shader reads four slots regardless, so light 3 would go on
    // shining if its colour were not set to zero.
    TreeRenderer::SetTreeLights({lights[0], lights[1]});
    for (int slot = 2; slot < 4; ++slot)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(color(slot)[c], 0.0f) << slot;
    // The unused slots keep their directions.
    EXPECT_EQ(direction(3)[1], before);
}

TEST_F(TreeRendererTest, AnAddedTreeJoinsItsLeafAndGetsItsRenderers)
{
    Plant(10.0f, 10.0f);
    TreeRenderer& renderer = MakeRenderer();
    // From 600 the tree is far away, so its leaf has a batch for the injection to invalidate.
    CullFrom(Vector3f(600.0f, 0.0f, 600.0f), 50.0f, 5000.0f, 5.0f);
    ASSERT_EQ(renderer.GetVisibleBatches().size(), 1u);
    TreeBinaryNode* leaf = renderer.GetVisibleBatches()[0];
    // The tree must be in the database before InjectTree(), which takes no argument and finds it
    // there.
    Plant(20.0f, 10.0f);
    renderer.InjectTree();
    // The leaf's batch no longer shows all its trees: it is dropped and made again when seen.
    EXPECT_EQ(leaf->batchState, 0);
    // The leaf pointer from before is still good: the tree was put into the existing node and the
    // partition was not rebuilt.
    EXPECT_EQ(leaf->trees.size(), 2u);
    EXPECT_EQ(renderer.GetRendererRanges().size(), 2u);
    CullFrom(Vector3f(600.0f, 0.0f, 600.0f), 50.0f, 5000.0f, 5.0f);
    EXPECT_EQ(renderer.CountBillboards(), 2u);
}

TEST_F(TreeRendererTest, TheTerrainInstanceMakesTreeRenderersPerCameraAndFeedsThemItsEdits)
{
    // The terrain keeps a set of renderers per camera and passes edits on to them, so this goes
    // through its own calls and not through the database's lists.
    GameObject& gameObject = scene->MakeActive("terrain");
    TerrainInstance terrain(&gameObject);
    terrain.SetTerrainData(PPtr<TerrainData>(data));
    Camera& camera = NewCamera(Vector3f(0.0f, 2.0f, 0.0f));
    TerrainInstance::CameraRenderers* entry = terrain.GetRenderers(camera, 1);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->trees, nullptr);
    // The data has a prototype but no trees, so there is a tree renderer without a partition.
    EXPECT_EQ(entry->trees->GetPartition().GetRoot(), nullptr);
    // The asset's first tree makes the tree renderer anew; the next joins it.
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.5f);
    tree.widthScale = tree.heightScale = 1.0f;
    ASSERT_TRUE(terrain.AddTreeInstance(tree));
    // Looked up again instead of through the entry, because the first tree replaces the renderer
    // and an older pointer to it would be dead.
    TreeRenderer* first = terrain.GetCameraRenderers()[0].trees.get();
    ASSERT_NE(first->GetPartition().GetRoot(), nullptr);
    tree.position.x = 0.25f;
    ASSERT_TRUE(terrain.AddTreeInstance(tree));
    // From the second tree on the renderer is kept, so its batches and partition survive an edit.
    EXPECT_EQ(terrain.GetCameraRenderers()[0].trees.get(), first);
    EXPECT_EQ(first->GetRendererRanges().size(), 2u);
    // The radius of 0.01 reaches the tree at x = 0.25 and not the one at 0.5. The same renderer
    // then has one range left, so the removal reached it too.
    EXPECT_EQ(terrain.RemoveTrees(Vector2f(0.25f, 0.5f), 0.01f, -1), 1);
    EXPECT_EQ(first->GetRendererRanges().size(), 1u);
    terrain.Flush();
}

TEST(TreeImposterLayout, StripsFollowTheAspectsInAPowerOfTwoWidth)
{
    struct Case
    {
        const char* what;
        std::vector<float> aspects;
        int width;
    };
    // Each tree counts 256 times its aspect, capped at 1, plus 1, and the sum goes to the nearest
    // power of two: 1.0 and 1.5 give 257 + 257 = 514, so 512. An aspect of 95 / 256 gives 96,
    // halfway between 64 and 128, and the larger wins. Ten full trees sum to 2570 and get 2048.
    const Case cases[] = {
        {"two square trees: 514 to 512", {1.0f, 1.5f}, 512},
        {"one half-wide tree: 129 to 128", {0.5f}, 128},
        {"e = 96 ties: the larger", {95.0f / 256.0f}, 128},
        {"more than fit: 2048", std::vector<float>(10, 1.0f), 2048},
        {"no prototypes", {}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<Rectf> areas;
        EXPECT_EQ(TreeImposter::LayOut(c.aspects, areas), c.width) << c.what;
        EXPECT_EQ(areas.size(), c.aspects.size()) << c.what;
    }
    std::vector<Rectf> areas;
    TreeImposter::LayOut({1.0f, 1.0f}, areas);
    // A strip takes its share of the sum, 256 / 514, and is drawn in by one texel on each side, so
    // that filtering does not mix in the neighbour. The second one starts at about 0.498 + 0.002 =
    // 0.5 and is about 0.494 wide.
    EXPECT_FLOAT_EQ(areas[0].x, 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(areas[1].x, 256.0f / 514.0f + 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(areas[1].width, 256.0f / 514.0f - 2.0f / 512.0f);
    EXPECT_EQ(areas[1].height, 1.0f);
    TreeImposter::LayOut(std::vector<float>(10, 1.0f), areas);
    // The shares are fractions of the sum, so strips that do not fit at full size are squeezed
    // evenly: 256 / 2570 less two texels of 2048 is about 0.0986.
    EXPECT_FLOAT_EQ(areas[9].width, 256.0f / 2570.0f - 2.0f / 2048.0f);
}

TEST(TreeImposterAngles, RedrawOnATenthOfADegreeAndTiltWithThePitch)
{
    const float degree = 3.14159265f / 180.0f;
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinity stands for angles not drawn yet, so the first look counts as moved whatever the
    // view is.
    EXPECT_TRUE(TreeImposter::ViewAngleMoved(infinity, infinity, 0.0f, 0.0f));
    EXPECT_FALSE(TreeImposter::ViewAngleMoved(30.0f * degree, 0.0f, 30.05f * degree, 0.0f));
    EXPECT_TRUE(TreeImposter::ViewAngleMoved(30.0f * degree, 0.0f, 30.2f * degree, 0.0f));
    EXPECT_TRUE(TreeImposter::ViewAngleMoved(0.0f, 10.0f * degree, 0.0f, 10.2f * degree));
    // Across the turn: 359.95 and 0.02 degrees are 0.07 apart.
    EXPECT_FALSE(TreeImposter::ViewAngleMoved(359.95f * degree, 0.0f, 0.02f * degree, 0.0f));
    struct Case
    {
        float pitchDegrees, second;
    };
    // The second factor stays at 0.1 for 0 and 30 degrees and grows to 1 when looking straight
    // down. 295 degrees is -65 and must give the 0.5 of 65, so an angle stored past the full turn
    // is handled like its negative.
    const Case cases[] = {{30.0f, 0.1f}, {65.0f, 0.5f}, {90.0f, 1.0f}, {0.0f, 0.1f}, {-65.0f + 360.0f, 0.5f}};
    for (const Case& c : cases)
    {
        float first = 0.0f, second = 0.0f;
        TreeImposter::ComputeBillboardTilt(c.pitchDegrees * degree, first, second);
        EXPECT_NEAR(second, c.second, 1e-5f) << c.pitchDegrees;
        // Grows from 0 for a level view, over 1 - 0.866 = 0.134 at 30 degrees, to 1 at 90.
        EXPECT_NEAR(first, 1.0f - std::cos(c.pitchDegrees * degree), 1e-5f) << c.pitchDegrees;
    }
}

TEST_F(TreeRendererTest, InTheFadeZoneAMeshTreeSquashesAndCastsNoShadows)
{
    // Set before the renderer is made, as its constructor already decides whether there is an
    // active imposter.
    GetGraphicsCaps().hasRenderToTexture = true;
    Plant(52.5f, 0.0f);
    Plant(20.0f, 0.0f);
    TreeRenderer& renderer = MakeRenderer();
    ASSERT_NE(renderer.GetImposter(), nullptr);
    ASSERT_TRUE(renderer.GetImposter()->IsActive());
    Camera& camera = NewCamera(Vector3f(0.0f, 2.0f, 0.0f));
    camera.GetGameObjectPtr()->FindTransform()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f / 2.0f));
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 0);
    EXPECT_EQ(renderer.GetDistances().squaredFullTreeDistance, 3025.0f);
    ASSERT_EQ(renderer.GetFullTrees().size(), 2u);
    struct Case
    {
        size_t tree;
        float squash;
        bool shadows;
    };
    // At 52.5 the fade is 0.5, squashed to 0.5 + 0.04 * 0.5 = 0.52. The camera stands 2 up and
    // this does not count: with the height the distance would be 52.54 and the squash 0.513,
    // outside the tolerance. The tree at 20 is whole and keeps its shadows.
    for (const Case& c : {Case{0, 0.52f, false}, Case{1, 1.0f, true}})
    {
        const TreeMeshIntermediateRenderer* tree = renderer.GetTreeRenderer(c.tree);
        ASSERT_NE(tree, nullptr);
        EXPECT_NEAR(*tree->GetCustomProperties()->FindFloat(Fragmora::PropertyID("_SquashAmount")), c.squash, 1e-5f)
            << c.tree;
        EXPECT_EQ(tree->GetCastShadows(), c.shadows) << c.tree;
        EXPECT_EQ(tree->GetReceiveShadows(), c.shadows) << c.tree;
    }
    // The billboard material shows the imposter's atlas; the camera's billboard properties are set.
    Material* billboard = renderer.GetBillboardMaterial();
    ASSERT_NE(billboard, nullptr);
    EXPECT_STREQ(billboard->GetShader()->GetName(), "Hidden/TerrainEngine/BillboardTree");
    const float* distances = renderer.GetBillboardProperties().FindVector(Fragmora::PropertyID("_TreeBillboardDistances"));
    ASSERT_NE(distances, nullptr);
    // The squared tree distance, 5000 * 5000.
    EXPECT_EQ(distances[0], 25000000.0f);
    // Render textures gone: the imposter is made again, inactive, and nothing beyond 50 is drawn.
    GetGraphicsCaps().hasRenderToTexture = false;
    // The capability is looked at again for each Render(), not just on construction. The distances
    // drop to 50 with it, so the tree at 52.5, a mesh a frame ago, is no longer drawn at all.
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 0);
    ASSERT_NE(renderer.GetImposter(), nullptr);
    EXPECT_FALSE(renderer.GetImposter()->IsActive());
    EXPECT_EQ(renderer.GetFullTrees(), (std::vector<int32_t>{1}));
    EXPECT_TRUE(renderer.GetSingleBillboards().empty());
    EXPECT_EQ(renderer.GetSingleBillboardMesh(), nullptr);
}

TEST_F(TreeRendererTest, WithoutTheBillboardShaderItSaysSoAndFallsBackToDiffuse)
{
    // Reset on its own line so that the old mapper is destroyed before the new one is made;
    // assigning directly would construct the new one first and destroy the old one after it.
    shaders.reset();
    shaders = std::make_unique<terraintest::TestShaderMapper>();
    AddShader(terraintest::ShaderText("Diffuse", {"_MainTex"}, ""));
    Plant(10.0f, 0.0f);
    // Opened before the renderer is made, since the message is logged during construction.
    ovrintest::LogCapture log;
    TreeRenderer& renderer = MakeRenderer();
    EXPECT_EQ(log.CountMessagesContaining("Unable to find shaders used for the terrain engine. Please include "
                                          "Nature/Terrain/Diffuse shader in Graphics settings."),
              1u);
    ASSERT_NE(renderer.GetBillboardMaterial(), nullptr);
    ASSERT_NE(renderer.GetBillboardMaterial()->GetShader(), nullptr);
    EXPECT_STREQ(renderer.GetBillboardMaterial()->GetShader()->GetName(), "Diffuse");
}

TEST_F(TreeRendererTest, EditsBetweenCullingAndDrawingLeaveTheCameraNothingDangling)
{
    GetGraphicsCaps().hasRenderToTexture = true;
    Plant(10.0f, 0.0f);
    // Few enough trees to share a leaf with the one at 10, which is near the camera, so these four
    // are walked one by one and become single billboards, not a batch.
    for (int i = 0; i < 4; ++i)
        Plant(600.0f + 10.0f * float(i), 600.0f);
    TreeRenderer& renderer = MakeRenderer();
    Camera& camera = NewCamera(Vector3f(0.0f, 2.0f, 0.0f));
    camera.GetGameObjectPtr()->FindTransform()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f / 4.0f));
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 0);
    ASSERT_EQ(renderer.GetSingleBillboards().size(), 4u);
    // The camera's own list keeps raw pointers to renderers until it is cleared. The four single
    // billboards share one mesh and make one entry.
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_EQ(list.Count(), 1u);
    auto* batch = static_cast<MeshIntermediateRenderer*>(list.GetNodes()[0].renderer);
    EXPECT_NE(batch->GetMesh(), nullptr);
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    renderer.CollectTreeRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 1u);
    // A script adds a tree and reloads the others before the camera draws: the billboards it holds
    // lost their mesh and the mesh tree it culled draws nothing, but both are still there to be released.
    Plant(620.0f, 610.0f);
    renderer.InjectTree();
    // The batch object is still alive and only its mesh is taken away, so the camera can hold it
    // and release it later without drawing old data.
    EXPECT_EQ(batch->GetMesh(), nullptr);
    renderer.ReloadTrees();
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(nodes[0].renderer)->GetMesh(), nullptr);
    // The camera lets go before the next Render(), which frees the renderers kept for it; in the
    // other order the list would point at freed memory.
    list.Clear();
    // The next frame frees what the last one kept and draws the new trees.
    renderer.Render(camera, {}, 50.0f, 5000.0f, 5.0f, 0);
    // The four from before and the injected one; the tree at 10 is a mesh and does not count.
    EXPECT_EQ(renderer.CountBillboards(), 5u);
    // Cleared again so that the camera holds nothing of the renderer when TearDown destroys it.
    list.Clear();
}

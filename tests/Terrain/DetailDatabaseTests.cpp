// The detail database: its defaults and generator, each prototype's geometry (the quad, a mesh, and
// the cases that leave a prototype unusable), the atlas with the uvs moved into it, a preloaded
// atlas finished without repacking, stored patches checked at load, and the mesh of one patch:
// dithered counts, the vertex cap, reproducible builds, billboard bounds and normals by mode.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
constexpr int kDetailTestSide = 33;

class DetailDatabaseTest : public terraintest::FakeDeviceTest
{
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        scene = std::make_unique<ovrintest::TestScene>();
        data = CreateObjectFromCode<TerrainData>();
        data->SetName("Meadow");
        // Heights rise along x.
        std::vector<int16_t> heights(size_t(kDetailTestSide) * kDetailTestSide);
        for (int x = 0; x < kDetailTestSide; ++x)
            for (int z = 0; z < kDetailTestSide; ++z)
                heights[size_t(z + x * kDetailTestSide)] = int16_t(16383 * x / (kDetailTestSide - 1));
        data->GetHeightmap().SetScale(Vector3f(4.0f, 20.0f, 4.0f));
        data->GetHeightmap().SetHeights(2, heights);
    }
    void TearDown() override
    {
        Object::DeleteObject(data);
        scene.reset();
        for (Object* object : objects)
            Object::DeleteObject(object);
        FakeDeviceTest::TearDown();
    }
    DetailDatabase& Details() { return data->GetDetailDatabase(); }
    Texture2D* Texture(int side, uint8_t shade)
    {
        Texture2D* texture = NewTexture2DObject(0, kMemTerrain);
        objects.push_back(texture);
        texture->Resize(side, side, kTexFormatARGB32, false);
        std::memset(texture->GetRawImageData(), shade, size_t(side) * size_t(side) * 4);
        return texture;
    }
    DetailPrototype Quad(Texture2D* texture, int mode = DetailPrototype::kGrass)
    {
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(texture);
        prototype.renderMode = mode;
        return prototype;
    }
    struct MeshParts
    {
        bool uvs = true;
        bool normals = true;
        bool colors = true;
        bool triangles = true;
        int materials = 1;
        uint32_t vertexCount = 3;
    };
    DetailPrototype MeshPrototype(const MeshParts& parts)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        objects.push_back(mesh);
        std::vector<Vector3f> positions(parts.vertexCount, Vector3f(0.0f, 0.5f, 0.0f));
        positions[0] = Vector3f(0.0f, 0.0f, 0.0f);
        positions[1] = Vector3f(1.0f, 0.0f, 0.0f);
        mesh->SetVertices(positions.data(), parts.vertexCount);
        if (parts.uvs)
        {
            std::vector<Vector2f> uvs(parts.vertexCount, Vector2f(0.5f, 1.0f));
            mesh->SetUV(0, uvs.data(), parts.vertexCount);
        }
        if (parts.normals)
        {
            std::vector<Vector3f> normals(parts.vertexCount, Vector3f(2.0f, 0.0f, 0.0f));
            mesh->SetNormals(normals.data(), parts.vertexCount);
        }
        if (parts.colors)
        {
            std::vector<ColorRGBA32> colors(parts.vertexCount, ColorRGBA32(10, 20, 30, 40));
            mesh->SetColors32(colors.data(), parts.vertexCount);
        }
        if (parts.triangles)
        {
            const uint32_t triangle[3] = {0, 1, 2};
            mesh->SetSubMeshCount(1, false);
            mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
        }
        Material* material = CreateObjectFromCode<Material>();
        objects.push_back(material);
        GameObject& prefab = scene->MakeGameObject("tuft");
        scene->AddComponent<MeshFilter>(prefab).SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = scene->AddComponent<MeshRenderer>(prefab);
        renderer.SetMaterialCount(parts.materials);
        for (int i = 0; i < parts.materials; ++i)
            renderer.SetMaterialAtIndex(PPtr<Material>(material), i);
        DetailPrototype prototype;
        prototype.prototype = PPtr<GameObject>(&prefab);
        prototype.usePrototypeMesh = 1;
        prototype.renderMode = DetailPrototype::kVertexLit;
        return prototype;
    }
    // A patch grid of one patch holding the counts of each layer in every cell.
    void OnePatch(const std::vector<uint8_t>& layers, const std::vector<uint8_t>& cellCounts)
    {
        Details().SetPatchCount(1);
        DetailPatch patch;
        patch.layerIndices = layers;
        for (uint8_t count : cellCounts)
            patch.numberOfObjects.insert(patch.numberOfObjects.end(), 64, count);
        Details().GetPatches() = {patch};
    }
    Mesh* Build(int mode, float density)
    {
        Mesh* mesh = Details().MakePatchMesh(0, 0, data->GetHeightmap().GetSize(), mode, density);
        if (mesh != nullptr)
            objects.push_back(mesh);
        return mesh;
    }
    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertexPositions(positions.data());
        return positions;
    }
    static std::vector<Vector3f> Normals(const Mesh& mesh)
    {
        std::vector<Vector3f> normals;
        StrideIterator<Vector3f> in = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kVertexChannelNormal);
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
            normals.push_back(in[v]);
        return normals;
    }

    std::unique_ptr<ovrintest::TestScene> scene;
    TerrainData* data = nullptr;
    std::vector<Object*> objects;
};
} // namespace

TEST_F(DetailDatabaseTest, NewDatabaseHasItsDefaultsAndSeedZeroGeneratorState)
{
    DetailDatabase& details = Details();
    EXPECT_TRUE(details.GetPatches().empty());
    EXPECT_TRUE(details.GetDetailPrototypes().empty());
    EXPECT_EQ(details.GetPatchCount(), 0);
    EXPECT_EQ(details.GetPatchSamples(), 8);
    EXPECT_TRUE(details.ArePrototypesChanged());
    EXPECT_EQ(details.GetAtlas(), nullptr);
    const DetailRandom& random = details.GetRandom();
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 0x6C078966u);
    EXPECT_EQ(random.w, 0x714ACB3Fu);
}

TEST_F(DetailDatabaseTest, GeneratorStepsAsXorshiftAndItsFloatsStayInUnitRange)
{
    DetailRandom random(0);
    const uint32_t t = 0u ^ (0u << 11);
    const uint32_t expected = 0x714ACB3Fu ^ (0x714ACB3Fu >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(random.Next(), expected);
    EXPECT_EQ(random.x, 1u);
    for (int i = 0; i < 1000; ++i)
    {
        const float value = random.NextFloat();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

TEST_F(DetailDatabaseTest, PrototypeGeometryByCase)
{
    struct Case
    {
        const char* name;
        MeshParts parts;
        bool usable;
        bool upNormals;
        bool whiteColors;
    };
    const Case cases[] = {
        {"complete mesh", {}, true, false, false},
        {"two materials", {.materials = 2}, false, false, false},
        {"no texture coordinates", {.uvs = false}, false, false, false},
        {"no triangles", {.triangles = false}, false, false, false},
        {"no normals", {.normals = false}, true, true, false},
        {"no colours", {.colors = false}, true, false, true},
        {"more vertices than 16-bit indices reach", {.vertexCount = 65537}, false, false, false},
    };
    for (const Case& c : cases)
    {
        Details().GetDetailPrototypes() = {MeshPrototype(c.parts)};
        Details().RebuildPrototypes();
        const DetailPrototype& made = Details().GetDetailPrototypes()[0];
        EXPECT_EQ(!made.vertices.empty(), c.usable) << c.name;
        EXPECT_EQ(made.triangles.empty(), !c.usable) << c.name;
        if (!c.usable)
            continue;
        EXPECT_EQ(made.normals[0], c.upNormals ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(2.0f, 0.0f, 0.0f)) << c.name;
        const ColorRGBA32 colour = made.colors[0];
        EXPECT_EQ(colour.r, c.whiteColors ? 255 : 10) << c.name;
        EXPECT_EQ(colour.a, c.whiteColors ? 255 : 40) << c.name;
    }
}

TEST_F(DetailDatabaseTest, QuadUvsLieInTheirAtlasRectangleAndAMissingTextureKeepsTheOthersRectangles)
{
    Texture2D* a = Texture(16, 0x40);
    Texture2D* b = Texture(8, 0x80);
    Details().GetDetailPrototypes() = {Quad(a), Quad(nullptr), Quad(b)};
    Details().RebuildPrototypes();
    EXPECT_FALSE(Details().ArePrototypesChanged());
    ASSERT_NE(Details().GetAtlas(), nullptr);
    EXPECT_NE(Details().GetAtlas()->GetInstanceID(), 0);
    const std::vector<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    EXPECT_TRUE(prototypes[1].vertices.empty());
    EXPECT_TRUE(prototypes[1].uvs.empty());
    for (size_t i : {size_t(0), size_t(2)})
    {
        ASSERT_EQ(prototypes[i].vertices.size(), 4u) << i;
        const Vector2f low = prototypes[i].uvs[0];
        const Vector2f high = prototypes[i].uvs[2];
        EXPECT_GE(low.x, 0.0f) << i;
        EXPECT_GT(high.x, low.x) << i;
        EXPECT_GT(high.y, low.y) << i;
        EXPECT_LE(high.x, 1.0f) << i;
        EXPECT_LE(high.y, 1.0f) << i;
    }
    // The two rectangles do not overlap and the larger texture takes the larger one.
    const float widthA = prototypes[0].uvs[2].x - prototypes[0].uvs[0].x;
    const float widthB = prototypes[2].uvs[2].x - prototypes[2].uvs[0].x;
    EXPECT_FLOAT_EQ(widthA, 2.0f * widthB);
    const bool apartInX = prototypes[0].uvs[2].x <= prototypes[2].uvs[0].x || prototypes[2].uvs[2].x <= prototypes[0].uvs[0].x;
    const bool apartInY = prototypes[0].uvs[2].y <= prototypes[2].uvs[0].y || prototypes[2].uvs[2].y <= prototypes[0].uvs[0].y;
    EXPECT_TRUE(apartInX || apartInY);

    const std::vector<Vector2f> once = prototypes[0].uvs;
    Texture2D* atlas = Details().GetAtlas();
    Details().MarkPrototypesChanged();
    Details().EnsurePrototypesCurrent();
    EXPECT_EQ(Details().GetDetailPrototypes()[0].uvs, once);
    EXPECT_EQ(Details().GetAtlas(), atlas);
}

TEST_F(DetailDatabaseTest, PreloadedAtlasIsFinishedWithoutRepackingUnlessItsLayoutFallsShort)
{
    struct Case
    {
        const char* name;
        int preloaded;
        bool packedAfresh;
    };
    const Case cases[] = {{"one texture per prototype", 2, false}, {"layout shorter than the prototypes", 1, true}};
    for (const Case& c : cases)
    {
        Object::DeleteObject(data);
        data = CreateObjectFromCode<TerrainData>();
        Texture2D* a = Texture(16, 0x40);
        Texture2D* b = Texture(16, 0x80);
        Details().GetDetailPrototypes() = {Quad(a), Quad(b)};
        Details().GetPreloadTextureAtlasData() = {PPtr<Texture2D>(a)};
        if (c.preloaded == 2)
            Details().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(b));
        Details().PackPreloadedAtlas();
        Texture2D* atlas = Details().GetAtlas();
        ASSERT_NE(atlas, nullptr) << c.name;
        EXPECT_EQ(atlas->GetInstanceID(), 0) << c.name;
        const std::vector<Rectf> layout = Details().GetPreloadedAtlasLayout();
        ASSERT_EQ(layout.size(), size_t(c.preloaded)) << c.name;

        Details().RebuildPrototypes();
        EXPECT_EQ(Details().GetAtlas(), atlas) << c.name;
        EXPECT_NE(atlas->GetInstanceID(), 0) << c.name;
        EXPECT_EQ(atlas->GetHideFlags(), kHideAndDontSave) << c.name;
        const DetailPrototype& second = Details().GetDetailPrototypes()[1];
        ASSERT_EQ(second.uvs.size(), 4u) << c.name;
        if (!c.packedAfresh)
        {
            EXPECT_EQ(second.uvs[0], Vector2f(layout[1].x, layout[1].y)) << c.name;
            EXPECT_EQ(second.uvs[2], Vector2f(layout[1].x + layout[1].width, layout[1].y + layout[1].height)) << c.name;
        }
        else
            EXPECT_GT(second.uvs[2].x - second.uvs[0].x, 0.0f) << c.name;
    }
}

TEST_F(DetailDatabaseTest, PreloadedTextureThatDoesNotResolveBuildsNoAtlas)
{
    Details().GetPreloadTextureAtlasData() = {PPtr<Texture2D>(Texture(4, 1)), PPtr<Texture2D>()};
    Details().PackPreloadedAtlas();
    EXPECT_EQ(Details().GetAtlas(), nullptr);
}

TEST_F(DetailDatabaseTest, StoredPatchesWithUnknownLayersOrShortCountsDropThoseLayersWithOneError)
{
    Details().GetDetailPrototypes() = {Quad(Texture(4, 1)), Quad(Texture(4, 2))};
    Details().SetPatchCount(2);
    DetailPatch good;
    good.layerIndices = {1, 0};
    good.numberOfObjects.assign(128, 3);
    DetailPatch unknown = good;
    unknown.layerIndices = {0, 9};
    DetailPatch shortCounts = good;
    shortCounts.numberOfObjects.resize(100);
    DetailPatch empty;
    Details().GetPatches() = {good, unknown, shortCounts, empty};
    ovrintest::LogCapture log;
    data->AfterLoad(0);
    const std::vector<DetailPatch>& patches = Details().GetPatches();
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_EQ(patches[0].layerIndices, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(patches[0].numberOfObjects.size(), 128u);
    EXPECT_EQ(patches[1].layerIndices, (std::vector<uint8_t>{0}));
    EXPECT_EQ(patches[1].numberOfObjects.size(), 64u);
    EXPECT_EQ(patches[2].layerIndices, (std::vector<uint8_t>{1}));
    EXPECT_EQ(patches[2].numberOfObjects.size(), 64u);
    EXPECT_TRUE(patches[3].layerIndices.empty());
    EXPECT_EQ(log.CountMessagesContaining("detail"), 1u) << log.ConsoleText();
    EXPECT_TRUE(log.HasMessageContaining("Meadow")) << log.ConsoleText();
}

TEST_F(DetailDatabaseTest, AGridOfTheWrongSizeEmptiesThePatches)
{
    Details().SetPatchCount(3);
    Details().GetPatches().resize(2);
    ovrintest::LogCapture log;
    Details().ValidatePatches("Meadow", 0);
    EXPECT_TRUE(Details().GetPatches().empty());
    EXPECT_EQ(Details().GetPatchCount(), 0);
    EXPECT_EQ(log.EntryCount(), 1u);
}

TEST_F(DetailDatabaseTest, DitheredInstanceCountsByDensity)
{
    struct Case
    {
        float density;
        uint8_t stored;
        uint32_t instances;
    };
    // Density 0 gives none; density 1 the stored count; 0.5 of one instance the 32 cells whose
    // table entry is 33 or more.
    const Case cases[] = {{0.0f, 64, 0}, {1.0f, 1, 64}, {1.0f, 5, 320}, {0.5f, 1, 32}, {0.5f, 4, 128}};
    Details().GetDetailPrototypes() = {Quad(Texture(4, 1))};
    Details().RebuildPrototypes();
    for (const Case& c : cases)
    {
        OnePatch({0}, {c.stored});
        uint32_t vertices = 0, indices = 0;
        Details().CountPatchGeometry(Details().GetPatches()[0], DetailPrototype::kGrass, c.density, vertices, indices);
        EXPECT_EQ(vertices, c.instances * 4) << c.density << " " << int(c.stored);
        EXPECT_EQ(indices, c.instances * 6) << c.density << " " << int(c.stored);
        Mesh* mesh = Build(DetailPrototype::kGrass, c.density);
        EXPECT_EQ(mesh == nullptr, c.instances == 0);
        if (mesh != nullptr)
        {
            EXPECT_EQ(mesh->GetVertexCount(), c.instances * 4);
            EXPECT_EQ(mesh->GetIndexCount(), c.instances * 6);
        }
    }
}

TEST_F(DetailDatabaseTest, PatchMeshStopsAtTheVertexCapAndOtherModesAreLeftOut)
{
    // 195 × 64 + 21 = 12501 instances of a 4-vertex quad.
    Details().GetDetailPrototypes() = {Quad(Texture(4, 1)), Quad(Texture(4, 2), DetailPrototype::kBillboardGrass)};
    Details().RebuildPrototypes();
    OnePatch({0, 0, 1}, {195, 0, 7});
    Details().GetPatches()[0].numberOfObjects[64 + 0] = 21;
    Mesh* mesh = Build(DetailPrototype::kGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), DetailDatabase::kMaxPatchVertices);
    EXPECT_EQ(mesh->GetIndexCount(), 12500u * 6u);
    Mesh* billboards = Build(DetailPrototype::kBillboardGrass, 1.0f);
    ASSERT_NE(billboards, nullptr);
    EXPECT_EQ(billboards->GetVertexCount(), 7u * 64u * 4u);
    EXPECT_EQ(Build(DetailPrototype::kVertexLit, 1.0f), nullptr);
}

TEST_F(DetailDatabaseTest, TwoBuildsOfAPatchAreIdentical)
{
    Details().GetDetailPrototypes() = {Quad(Texture(4, 1)), MeshPrototype({})};
    Details().RebuildPrototypes();
    Details().SetPatchCount(2);
    DetailPatch patch;
    patch.layerIndices = {0, 1};
    patch.numberOfObjects.assign(128, 2);
    Details().GetPatches().assign(4, patch);
    for (int mode : {DetailPrototype::kGrass, DetailPrototype::kVertexLit})
    {
        Mesh* first = Details().MakePatchMesh(1, 0, data->GetHeightmap().GetSize(), mode, 1.0f);
        Mesh* second = Details().MakePatchMesh(1, 0, data->GetHeightmap().GetSize(), mode, 1.0f);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        objects.push_back(first);
        objects.push_back(second);
        const VertexData& a = first->GetVertexData();
        const VertexData& b = second->GetVertexData();
        ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
        EXPECT_EQ(std::memcmp(a.GetDataPointer(), b.GetDataPointer(), a.GetDataSize()), 0) << mode;
        EXPECT_EQ(first->GetIndexBuffer(), second->GetIndexBuffer()) << mode;
        // Every instance stands inside patch (1, 0) on the ground.
        const Vector3f size = data->GetHeightmap().GetSize();
        for (const Vector3f& p : Positions(*first))
            if (mode == DetailPrototype::kGrass)
            {
                ASSERT_GE(p.x, size.x * 0.5f - 2.0f);
                ASSERT_LE(p.z, size.z * 0.5f + 2.0f);
            }
    }
}

TEST_F(DetailDatabaseTest, BillboardBoundsWidenTheAnchorBoundsAndNormalsFollowTheMode)
{
    DetailPrototype billboard = Quad(Texture(4, 1), DetailPrototype::kBillboardGrass);
    billboard.minHeight = billboard.maxHeight = 3.0f;
    billboard.minWidth = billboard.maxWidth = 1.0f;
    DetailPrototype grass = Quad(Texture(4, 2), DetailPrototype::kGrass);
    Details().GetDetailPrototypes() = {billboard, grass, MeshPrototype({})};
    Details().RebuildPrototypes();
    OnePatch({0, 1, 2}, {1, 1, 1});

    Mesh* billboards = Build(DetailPrototype::kBillboardGrass, 1.0f);
    ASSERT_NE(billboards, nullptr);
    MinMaxAABB anchors;
    for (const Vector3f& p : Positions(*billboards))
        anchors.Encapsulate(p);
    const AABB& bounds = billboards->GetBounds();
    const Vector3f low = bounds.GetCenter() - bounds.GetExtent();
    const Vector3f high = bounds.GetCenter() + bounds.GetExtent();
    EXPECT_NEAR(high.y, anchors.GetMax().y + 3.0f, 1e-4f);
    EXPECT_NEAR(low.y, anchors.GetMin().y, 1e-4f);
    EXPECT_NEAR(low.x, anchors.GetMin().x - 3.0f, 1e-4f);
    EXPECT_NEAR(high.z, anchors.GetMax().z + 3.0f, 1e-4f);

    // The vertex-lit mesh turns its normals without scaling them; grass takes the ground's.
    Mesh* lit = Build(DetailPrototype::kVertexLit, 1.0f);
    ASSERT_NE(lit, nullptr);
    for (const Vector3f& n : Normals(*lit))
    {
        ASSERT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 2.0f, 1e-4f);
        ASSERT_NEAR(n.y, 0.0f, 1e-5f);
    }
    Mesh* waving = Build(DetailPrototype::kGrass, 1.0f);
    ASSERT_NE(waving, nullptr);
    const Vector3f ground = data->GetHeightmap().GetInterpolatedNormal(0.5f, 0.5f);
    for (const Vector3f& n : Normals(*waving))
    {
        ASSERT_NEAR(n.x, ground.x, 1e-3f);
        ASSERT_NEAR(n.y, ground.y, 1e-3f);
    }
}

TEST(DetailColors, ModulateScalesEachChannelByTheInstanceColour)
{
    const ColorRGBA32 prototype[2] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
    ColorRGBA32 out[3] = {};
    ModulateColors32(prototype, out, ColorRGBA32(255, 127, 0, 63), 1, 2);
    EXPECT_EQ(out[0].r, 0);
    EXPECT_EQ(out[1].r, 255);
    EXPECT_EQ(out[1].g, 127);
    EXPECT_EQ(out[1].b, 0);
    EXPECT_EQ(out[1].a, 63);
    EXPECT_EQ(out[2].r, 160);
    EXPECT_EQ(out[2].g, 80);
    EXPECT_EQ(out[2].a, 0);
}

TEST_F(DetailDatabaseTest, AReloadedAssetBuildsByteIdenticalPatchMeshes)
{
    Details().GetDetailPrototypes() = {Quad(Texture(4, 1)), Quad(Texture(8, 2), DetailPrototype::kBillboardGrass)};
    Details().SetPatchCount(2);
    DetailPatch patch;
    patch.layerIndices = {0, 1};
    patch.numberOfObjects.assign(128, 3);
    Details().GetPatches().assign(4, patch);
    TerrainData* reloaded = CreateObjectFromCode<TerrainData>();
    objects.push_back(reloaded);
    ovrintest::ReadObject(*reloaded, ovrintest::WriteObject(*data));
    reloaded->AfterLoad(0);
    Details().RebuildPrototypes();
    reloaded->GetDetailDatabase().RebuildPrototypes();
    const Vector3f size = data->GetHeightmap().GetSize();
    EXPECT_EQ(reloaded->GetHeightmap().GetSize(), size);
    for (int mode : {DetailPrototype::kBillboardGrass, DetailPrototype::kGrass})
    {
        Mesh* original = Details().MakePatchMesh(1, 1, size, mode, 0.75f);
        Mesh* again = reloaded->GetDetailDatabase().MakePatchMesh(1, 1, size, mode, 0.75f);
        ASSERT_NE(original, nullptr) << mode;
        ASSERT_NE(again, nullptr) << mode;
        objects.push_back(original);
        objects.push_back(again);
        const VertexData& a = original->GetVertexData();
        const VertexData& b = again->GetVertexData();
        ASSERT_EQ(a.GetDataSize(), b.GetDataSize()) << mode;
        EXPECT_EQ(std::memcmp(a.GetDataPointer(), b.GetDataPointer(), a.GetDataSize()), 0) << mode;
        EXPECT_EQ(original->GetIndexBuffer(), again->GetIndexBuffer()) << mode;
    }
}

TEST_F(DetailDatabaseTest, HugeStoredSampleCountsDropTheLayersInsteadOfOverflowing)
{
    Details().GetDetailPrototypes() = {Quad(Texture(4, 1))};
    Details().RebuildPrototypes();
    for (int samples : {0x7FFFFFFF, 1 << 16, -3})
    {
        OnePatch({0, 0, 0, 0}, {1, 1, 1, 1});
        Details().SetPatchSamples(samples);
        ovrintest::LogCapture log;
        Details().ValidatePatches("Meadow", 0);
        uint32_t vertices = 0, indices = 0;
        if (!Details().GetPatches().empty())
            Details().CountPatchGeometry(Details().GetPatches()[0], DetailPrototype::kGrass, 1.0f, vertices, indices);
        EXPECT_EQ(vertices, 0u) << samples;
        EXPECT_EQ(Build(DetailPrototype::kGrass, 1.0f), nullptr) << samples;
        EXPECT_EQ(log.EntryCount(), 1u) << samples;
    }
}

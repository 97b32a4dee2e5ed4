// The tree database: stored trees clamped into the terrain and those of unknown prototypes dropped
// with one error per index; trees added on the ground and removed by radius and prototype, each
// change told to the users once; each prototype's render data built from its prefab, with the
// warnings of the prefabs that cannot be drawn, and its material copies owned.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
// Drives the tree database of a TerrainData over a small sloped field and checks the lists it
// leaves, the values it returns, the captured log and the notices its user receives. The fixture
// builds the terrain, scene and shader mapper anew for each test; a test writes prototypes and
// instances straight into the database's lists and then calls the operation. The event list behind
// Notices() is shared state: SetUp empties it last and Notices() empties it on reading, so a check
// sees what happened since the previous one. Prototype edits reach the render data through
// RefreshPrototypes, or through the terrain's AfterLoad.
constexpr int kTreeTestSide = 65;

// Owns what a test makes in two ways: game objects belong to the scene, while meshes, materials
// and shaders go into the objects list and are deleted by hand. The terrain data and the mapper
// are held apart from both because their place in the teardown order matters.
class TreeDatabaseTest : public terraintest::FakeDeviceTest
{
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        mapper = CreateObjectFromCode<ScriptMapper>();
        // The mapper has to sit in its manager slot before shaders are added, since a
        // "BillboardShader" dependency is given as a name and not as a pointer.
        SetGameManagerSlot(kScriptMapperSlot, mapper);
        scene = std::make_unique<ovrintest::TestScene>();
        data = CreateObjectFromCode<TerrainData>();
        // The name is part of an expected message: the error for a missing prefab speaks of the
        // "Hills" asset.
        data->SetName("Hills");
        // Heights rise along x: the ground at normalised x is x * 0.5 of the vertical scale.
        std::vector<int16_t> heights(size_t(kTreeTestSide) * kTreeTestSide);
        // Samples are stored with z running fastest, at z + x * 65. The top row holds 16383, half
        // of the int16_t range, and row 32 holds 16383 * 32 / 64 = 8191 after integer division, so
        // the middle is a hair under a quarter and the height checks allow 1e-3.
        for (int x = 0; x < kTreeTestSide; ++x)
            for (int z = 0; z < kTreeTestSide; ++z)
                heights[size_t(z + x * kTreeTestSide)] = int16_t(16383 * x / (kTreeTestSide - 1));
        data->GetHeightmap().SetScale(Vector3f(2.0f, 40.0f, 3.0f));
        data->GetHeightmap().SetHeights(2, heights);
        GameObject& user = scene->MakeActive("user");
        scene->AddComponent<SceneProbe>(user);
        data->AddUser(&user);
        // Registering the user and filling the heights may have left events behind; dropping them
        // makes a test's first Notices() hold its own notices alone.
        ovrintest::SceneEvents().clear();
    }
    // The order runs from user to used: the data first, as it owns material copies, then the scene
    // with its prefabs, then the meshes, materials and shaders these point to. The slot is emptied
    // before the mapper goes, so it does not hold a dead pointer. The data is null here after the
    // test that deletes it itself.
    void TearDown() override
    {
        Object::DeleteObject(data);
        scene.reset();
        for (Object* object : objects)
            Object::DeleteObject(object);
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(mapper);
        FakeDeviceTest::TearDown();
    }
    TreeDatabase& Trees() { return data->GetTreeDatabase(); }
    // Default prototypes without prefabs are enough where just the index range counts: a count of
    // 3 makes 0, 1 and 2 valid. Old prototypes are replaced and no render data is built.
    void SetPrototypeCount(int count) { Trees().GetPrototypes().assign(size_t(count), TreePrototype{}); }
    // Positions are normalised to the terrain, 0 to 1 on each axis, and are taken as given, so
    // that out-of-range and NaN values can be planted on purpose.
    static TreeInstance At(float x, float y, float z, int32_t index)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, y, z);
        tree.widthScale = tree.heightScale = 1.0f;
        tree.index = index;
        return tree;
    }
    // Reading also empties the shared list. A call whose result is thrown away is therefore a
    // reset, as the removal test uses it.
    static std::vector<std::string> Notices()
    {
        std::vector<std::string> notices = ovrintest::SceneEvents();
        ovrintest::SceneEvents().clear();
        return notices;
    }

    // The script is set before the shader is registered because its name is read out of that text;
    // registered earlier, it would not be found under the name the dependencies use.
    Shader* AddShader(const std::string& text)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        objects.push_back(shader);
        shader->SetScript(text);
        mapper->AddShader(shader, shader->GetName());
        return shader;
    }
    // For objects the scene does not own. They live until TearDown, after the scene that refers to
    // them is gone.
    template <class T> T* Made()
    {
        T* object = CreateObjectFromCode<T>();
        objects.push_back(object);
        return object;
    }
    // A prefab with a mesh of the bounds drawn with the materials.
    GameObject& Prefab(const char* name, const AABB& bounds, const std::vector<PPtr<Material>>& materials)
    {
        GameObject& prefab = scene->MakeGameObject(name);
        Mesh* mesh = Made<Mesh>();
        // The mesh gets no vertices: the sizes the database derives are checked against these
        // bounds alone.
        mesh->SetBounds(bounds);
        scene->AddComponent<MeshFilter>(prefab).SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = scene->AddComponent<MeshRenderer>(prefab);
        renderer.SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterialAtIndex(materials[i], int(i));
        return prefab;
    }
    // The call's result is used as the count of live materials. The tests' own materials are
    // included, so a check compares with a count taken beforehand.
    static size_t LiveMaterials()
    {
        return size_t(Object::FindInstanceIDsOfClassID(Material::kClassID, nullptr, false));
    }

    ScriptMapper* mapper = nullptr;
    std::unique_ptr<ovrintest::TestScene> scene;
    TerrainData* data = nullptr;
    // Deleted in order of creation at the end of TearDown.
    std::vector<Object*> objects;
};
} // namespace

TEST_F(TreeDatabaseTest, ValidationClampsAndDropsUnknownPrototypesWithOneErrorEachAscending)
{
    // Valid indices are 0 to 2, so -1 and both trees of index 7 go and two of the five trees stay.
    SetPrototypeCount(3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Trees().GetInstances() = {At(0.5f, 0.5f, 0.5f, 7), At(1.5f, -0.2f, 0.3f, 2), At(0.1f, 0.1f, 0.1f, -1),
                              At(nan, 0.25f, 2.0f, 0), At(0.2f, 0.2f, 0.2f, 7)};
    ovrintest::LogCapture log;
    data->CheckConsistency();
    const std::vector<TreeInstance>& kept = Trees().GetInstances();
    ASSERT_EQ(kept.size(), 2u);
    struct Expected
    {
        Vector3f position;
        int32_t index;
    };
    // Kept trees hold their order. (1.5, -0.2, 0.3) is clamped to (1, 0, 0.3); in the other one
    // the NaN becomes 0 and the z of 2 becomes 1, while its y of 0.25 is untouched. NaN needs the
    // check of its own, as it compares false with both limits.
    const Expected expected[] = {{Vector3f(1.0f, 0.0f, 0.3f), 2}, {Vector3f(0.0f, 0.25f, 1.0f), 0}};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(kept[i].position, expected[i].position) << i;
        EXPECT_EQ(kept[i].index, expected[i].index) << i;
    }
    const std::vector<ovrintest::CapturedLogEntry> entries = log.Entries();
    // Three trees were dropped but the two with index 7 share one error. The errors come sorted by
    // index, so -1 is first although a 7 stands first in the list.
    ASSERT_EQ(entries.size(), 2u) << log.ConsoleText();
    EXPECT_EQ(entries[0].message, "Tree removed: invalid prototype index -1");
    EXPECT_EQ(entries[1].message, "Tree removed: invalid prototype index 7");
    for (const ovrintest::CapturedLogEntry& entry : entries)
    {
        EXPECT_EQ(entry.mode & kLogModeError, kLogModeError);
        EXPECT_EQ(entry.instanceID, 0);
    }
}

TEST_F(TreeDatabaseTest, AddTreePlantsOnTheGroundOrRefusesAnUnknownPrototype)
{
    // With two prototypes an index of 2 is the first invalid one, which catches a bound tested
    // with <= instead of <.
    SetPrototypeCount(2);
    struct Case
    {
        const char* what;
        TreeInstance tree;
        bool added;
        const char* error;
    };
    const Case cases[] = {
        {"the given y is ignored", At(0.5f, 0.9f, 0.5f, 1), true, nullptr},
        {"at the far edge", At(1.0f, 0.0f, 0.25f, 0), true, nullptr},
        {"outside the terrain it is clamped after the ground is read", At(1.5f, 0.0f, -1.0f, 0), true,
         nullptr},
        {"index equal to the count", At(0.5f, 0.0f, 0.5f, 2), false,
         "Cannot add tree instance: invalid prototype index 2"},
        {"negative index", At(0.5f, 0.0f, 0.5f, -1), false,
         "Cannot add tree instance: invalid prototype index -1"},
    };
    // The cases share one database and their trees pile up, so sizes are compared with the count
    // before the case, and the planted tree is the last in the list.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t before = Trees().GetInstances().size();
        ovrintest::LogCapture log;
        EXPECT_EQ(Trees().AddTree(c.tree), c.added);
        // A refusal has to leave no trace but its error: the list keeps its size and the user
        // hears nothing.
        if (!c.added)
        {
            EXPECT_EQ(Trees().GetInstances().size(), before);
            ASSERT_EQ(log.EntryCount(), 1u);
            EXPECT_EQ(log.Entries()[0].message, c.error);
            EXPECT_TRUE(Notices().empty());
            continue;
        }
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
        ASSERT_EQ(Trees().GetInstances().size(), before + 1);
        const TreeInstance& planted = Trees().GetInstances().back();
        const Heightmap& heightmap = data->GetHeightmap();
        // The height comes back in world units, so it is divided by the vertical scale of 40 to
        // compare with a normalised y. It is sampled at the position as given, not the clamped
        // one, which is the order the out-of-terrain case is about.
        const float ground = heightmap.GetInterpolatedHeight(c.tree.position.x, c.tree.position.z) / 40.0f;
        EXPECT_FLOAT_EQ(planted.position.y, std::clamp(ground, 0.0f, 1.0f));
        EXPECT_EQ(planted.position.x, std::clamp(c.tree.position.x, 0.0f, 1.0f));
        // One notice per added tree. Edits of instances are expected with the value 2 throughout,
        // rebuilt prototypes with 8.
        EXPECT_EQ(Notices(), std::vector<std::string>{"user.OnTerrainChanged:2"});
    }
    // The ground halfway along x is half of the field's top, a quarter of the vertical scale.
    EXPECT_NEAR(Trees().GetInstances()[0].position.y, 0.25f, 1e-3f);
}

TEST_F(TreeDatabaseTest, RemoveTreesByRadiusAndPrototype)
{
    SetPrototypeCount(3);
    // Trees 0..5: three at the centre (prototypes 0, 1, 2), one 0.1 away (prototype 0), one exactly
    // 0.2 away (prototype 1), one far (prototype 2).
    const std::vector<TreeInstance> planted = {At(0.5f, 0, 0.5f, 0),  At(0.5f, 0, 0.5f, 1),
                                               At(0.5f, 0, 0.5f, 2),  At(0.6f, 0, 0.5f, 0),
                                               At(0.5f, 0, 0.75f, 1), At(0.9f, 0, 0.1f, 2)};
    // The kept list holds the numbers of the surviving trees in their original order, so a removal
    // that shuffles the rest fails too.
    struct Case
    {
        const char* what;
        Vector2f position;
        float radius;
        int prototype;
        std::vector<int> kept;
    };
    // A prototype of -1 matches any tree. By their positions tree 3 is 0.1 from the centre and
    // tree 4 is 0.75 - 0.5 = 0.25 away, a difference floats hold exactly, so the case with radius
    // 0.25 really tests equality. Prototype 7 does not exist and simply matches nothing.
    const Case cases[] = {
        {"radius 0, any prototype: exactly those at the point", Vector2f(0.5f, 0.5f), 0.0f, -1, {3, 4, 5}},
        {"radius 0, one prototype", Vector2f(0.5f, 0.5f), 0.0f, 1, {0, 2, 3, 4, 5}},
        {"a distance equal to the radius is removed", Vector2f(0.5f, 0.5f), 0.25f, 1, {0, 2, 3, 5}},
        {"other prototypes inside the radius stay", Vector2f(0.5f, 0.5f), 0.15f, 0, {1, 2, 4, 5}},
        {"everything within a large radius", Vector2f(0.5f, 0.5f), 2.0f, -1, {}},
        {"nothing there", Vector2f(0.1f, 0.9f), 0.05f, -1, {0, 1, 2, 3, 4, 5}},
        {"a prototype with no trees", Vector2f(0.5f, 0.5f), 2.0f, 7, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The list is refilled for each case because the one before has removed trees from it.
        Trees().GetInstances() = planted;
        for (size_t i = 0; i < planted.size(); ++i)
            Trees().GetInstances()[i].widthScale = float(i); // names each tree
        // Drops leftover notices, so the check at the end of the case counts those of RemoveTrees
        // alone.
        Notices();
        const int removed = Trees().RemoveTrees(c.position, c.radius, c.prototype);
        EXPECT_EQ(removed, int(planted.size() - c.kept.size()));
        std::vector<int> kept;
        for (const TreeInstance& tree : Trees().GetInstances())
            kept.push_back(int(tree.widthScale));
        EXPECT_EQ(kept, c.kept);
        // A call that removes several trees gives one notice, and one that removes nothing gives
        // none.
        EXPECT_EQ(Notices(), removed == 0 ? std::vector<std::string>{}
                                          : std::vector<std::string>{"user.OnTerrainChanged:2"});
    }
}

TEST_F(TreeDatabaseTest, RecalculatingPutsEveryTreeOnTheGroundAndTellsTheUsersOnce)
{
    SetPrototypeCount(1);
    // The starting heights 0.7, 0 and 0.1 are deliberately off the slope. At x of 0, 0.5 and 1 the
    // ground is 0, 0.25 and 0.5 whatever they were.
    Trees().GetInstances() = {At(0.0f, 0.7f, 0.5f, 0), At(0.5f, 0.0f, 0.5f, 0), At(1.0f, 0.1f, 0.0f, 0)};
    Trees().RecalculateTreePositions();
    const float expected[] = {0.0f, 0.25f, 0.5f};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(Trees().GetInstances()[i].position.y, expected[i], 1e-3f) << i;
    EXPECT_EQ(Notices(), std::vector<std::string>{"user.OnTerrainChanged:2"});
}

TEST_F(TreeDatabaseTest, APrototypesRenderDataComesFromItsPrefab)
{
    Shader* billboard = AddShader(terraintest::ShaderText("Test/TreeBillboard", {"_MainTex"}, ""));
    // The leaves have a colour, a cutoff and a billboard dependency while the bark has none of
    // these, so one prefab with both materials shows the read values next to the fallbacks.
    Shader* leaves = AddShader("Shader \"Test/Leaves\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) "
                               "_Cutoff (\"a\", Range(0, 1)) = 0.5 } SubShader { Pass { } } "
                               "Dependency \"BillboardShader\" = \"Test/TreeBillboard\" }");
    Shader* bark = AddShader(terraintest::ShaderText("Test/Bark", {"_MainTex"}, ""));
    Material* leafMaterial = Material::CreateMaterialForShader(leaves, 0);
    objects.push_back(leafMaterial);
    leafMaterial->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    leafMaterial->SetFloat(Fragmora::PropertyID("_Cutoff"), 0.25f);
    Material* barkMaterial = Material::CreateMaterialForShader(bark, 0);
    objects.push_back(barkMaterial);
    // The pointer is taken while the material lives and the material is then deleted, which leaves
    // a reference that names an object but no longer resolves. That differs from a slot left
    // empty; the prefab below is made missing the same way.
    Material* gone = Material::CreateMaterialForShader(bark, 0);
    const PPtr<Material> missing(gone);
    Object::DeleteObject(gone);
    GameObject* goneObject = &scene->MakeGameObject("gone");
    const PPtr<GameObject> missingPrefab(goneObject);
    Object::DestroyByInstanceID(goneObject->GetInstanceID());

    const AABB bounds(Vector3f(0, 2, 0), Vector3f(1, 2, 3));
    GameObject& good = Prefab("Oak", bounds, {PPtr<Material>(leafMaterial), PPtr<Material>(barkMaterial)});
    GameObject& halfMissing = Prefab("Birch", bounds, {PPtr<Material>(barkMaterial), missing});
    // Three ways to be undrawable: Birch has a mesh but a lost material, Stone a renderer without
    // a mesh filter, and Ghost a mesh filter whose mesh is taken away again after the helper set
    // it.
    GameObject& bare = scene->MakeGameObject("Stone");
    scene->AddComponent<MeshRenderer>(bare);
    GameObject& noMesh = Prefab("Ghost", bounds, {PPtr<Material>(barkMaterial)});
    noMesh.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>());
    const std::vector<std::pair<PPtr<GameObject>, float>> prototypes = {
        {PPtr<GameObject>(&good), 0.5f},
        {PPtr<GameObject>(&halfMissing), 1.0f},
        {PPtr<GameObject>(&bare), 1.0f},
        {PPtr<GameObject>(&noMesh), 1.0f},
        {missingPrefab, 1.0f}};
    // The render data comes out in the order of this list, so made[i] and expected[i] below belong
    // to prototypes[i].
    for (const auto& [prefab, bend] : prototypes)
        Trees().GetPrototypes().push_back(TreePrototype{prefab, bend});

    // Counted after the test's own materials exist, so any difference later is the database's
    // copies.
    const size_t materialsBefore = LiveMaterials();
    ovrintest::LogCapture log;
    Trees().RefreshPrototypes();
    EXPECT_EQ(Notices(), std::vector<std::string>{"user.OnTerrainChanged:8"});
    const std::vector<TreePrototypeData>& made = Trees().GetPrototypeData();
    ASSERT_EQ(made.size(), 5u);

    // The drawable one: sizes from the bounds, a colour and cutoff per material, copies owned.
    const TreePrototypeData& oak = made[0];
    EXPECT_EQ(oak.prefab, PPtr<GameObject>(&good));
    EXPECT_EQ(oak.mesh, good.QueryComponent<MeshFilter>()->GetSharedMeshPPtr());
    // The bounds have extents (1, 2, 3). The height is 2 * 2 = 4, the width is the larger
    // horizontal extent times 1.9, 3 * 1.9 = 5.7, and the aspect is 5.7 / 4 = 1.425.
    EXPECT_FLOAT_EQ(oak.treeHeight, 4.0f);
    EXPECT_FLOAT_EQ(oak.treeVisibleHeight, 4.0f);
    EXPECT_FLOAT_EQ(oak.treeWidth, 5.7f);
    EXPECT_FLOAT_EQ(oak.treeAspectRatio, 1.425f);
    EXPECT_EQ(oak.bounds.GetCenter(), bounds.GetCenter());
    EXPECT_EQ(oak.bounds.GetExtent(), bounds.GetExtent());
    EXPECT_EQ(oak.bendFactor, 0.5f);
    ASSERT_EQ(oak.materials.size(), 2u);
    ASSERT_EQ(oak.billboardMaterials.size(), 2u);
    // The leaf's cutoff of 0.25 is held as 2; the bark has no cutoff and gets 1, just as its
    // missing colour becomes white.
    EXPECT_EQ(oak.inverseAlphaCutoff, (std::vector<float>{2.0f, 1.0f}));
    EXPECT_EQ(oak.materialColors[0], ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(oak.materialColors[1], ColorRGBAf(1, 1, 1, 1));
    for (size_t i = 0; i < 2; ++i)
    {
        Material* copy = oak.materials[i].Resolve();
        Material* billboardCopy = oak.billboardMaterials[i].Resolve();
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(billboardCopy, nullptr);
        EXPECT_EQ(copy->GetHideFlags(), 13u);
        EXPECT_EQ(billboardCopy->GetHideFlags(), 13u);
        // Sharing the prefab's own materials would let changes made for tree drawing leak into the
        // asset.
        EXPECT_NE(copy, leafMaterial);
        EXPECT_NE(copy, barkMaterial);
    }
    EXPECT_EQ(oak.materials[0].Resolve()->GetShader(), leaves);
    EXPECT_EQ(oak.billboardMaterials[0].Resolve()->GetShader(), billboard);
    EXPECT_EQ(oak.billboardMaterials[1].Resolve()->GetShader(), bark); // no dependency: kept
    // Two materials, each with a mesh copy and a billboard copy, make four. The undrawable
    // prototypes must add none, not even Birch, whose first material is valid.
    EXPECT_EQ(LiveMaterials(), materialsBefore + 4);

    // The others draw nothing and keep the defaults.
    for (size_t i = 1; i < made.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(made[i].materials.empty());
        EXPECT_TRUE(made[i].billboardMaterials.empty());
        EXPECT_EQ(made[i].treeHeight, 1.0f);
        EXPECT_EQ(made[i].treeAspectRatio, 1.0f);
        EXPECT_EQ(made[i].bendFactor, 0.0f);
        // Even an undrawable entry keeps its prefab reference, including the one that no longer
        // resolves, so entries stay matched to prototypes by index.
        EXPECT_EQ(made[i].prefab, prototypes[i].first);
    }
    EXPECT_EQ(made[1].mesh, halfMissing.QueryComponent<MeshFilter>()->GetSharedMeshPPtr());
    EXPECT_EQ(made[2].mesh, PPtr<Mesh>());

    struct Message
    {
        int mode;
        std::string text;
        int32_t context;
    };
    // Each message points at the prefab at fault. The missing prefab cannot be pointed at, so its
    // error carries the terrain data's ID instead. Oak is drawn and still gets a warning.
    const Message expected[] = {
        {kLogModeWarning,
         "The tree Oak must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not "
         "work correctly.",
         good.GetInstanceID()},
        {kLogModeWarning, "The tree Birch couldn't be instanced because one of the materials is missing",
         halfMissing.GetInstanceID()},
        {kLogModeWarning,
         "The tree Stone couldn't be instanced because the prefab contains no valid mesh renderer",
         bare.GetInstanceID()},
        {kLogModeWarning,
         "The tree Ghost couldn't be instanced because the prefab contains no valid mesh renderer",
         noMesh.GetInstanceID()},
        {kLogModeError,
         "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Hills "
         "asset in a "
         "scene and make it reference only tree prefabs that exist.",
         data->GetInstanceID()},
    };
    const std::vector<ovrintest::CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), std::size(expected)) << log.ConsoleText();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].message, expected[i].text);
        EXPECT_EQ(entries[i].mode & (kLogModeError | kLogModeWarning), expected[i].mode);
        EXPECT_EQ(entries[i].instanceID, expected[i].context);
    }

    // Rebuilding replaces the copies; an empty prototype list and the database's end free them.
    Trees().RefreshPrototypes();
    EXPECT_EQ(LiveMaterials(), materialsBefore + 4);
    // Clearing the list alone frees nothing; the render data follows it at the next refresh.
    Trees().GetPrototypes().clear();
    Trees().RefreshPrototypes();
    EXPECT_TRUE(Trees().GetPrototypeData().empty());
    EXPECT_EQ(LiveMaterials(), materialsBefore);
    Trees().GetPrototypes().push_back(TreePrototype{PPtr<GameObject>(&good), 1.0f});
    Trees().RefreshPrototypes();
    EXPECT_EQ(LiveMaterials(), materialsBefore + 4);
    Object::DeleteObject(data);
    // Marks the data as deleted, so TearDown does not delete the same object twice.
    data = nullptr;
    EXPECT_EQ(LiveMaterials(), materialsBefore);
}

TEST_F(TreeDatabaseTest, TheOwnersAfterLoadBuildsThePrototypesBeforeItsFlush)
{
    GameObject& bare = scene->MakeGameObject("Stone");
    Trees().GetPrototypes().push_back(TreePrototype{PPtr<GameObject>(&bare), 1.0f});
    ovrintest::LogCapture log;
    data->AfterLoad(4);
    EXPECT_EQ(Trees().GetPrototypeData().size(), 1u);
    // The warning is logged while a prototype's data is built, so a count of one shows that
    // loading builds it once. The two notices that follow are one for that build and one for the
    // flush.
    EXPECT_EQ(log.CountMessagesContaining("The tree Stone couldn't be instanced"), 1u);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"user.OnTerrainChanged:8", "user.OnTerrainChanged:8"}));
}

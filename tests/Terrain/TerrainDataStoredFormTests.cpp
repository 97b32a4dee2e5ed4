// The terrain asset's stored form: the fields of every block in order with their defaults and
// padding, lists resized to the stored counts, the tree and detail members round-tripped, a stored
// grid of the wrong form refused after loading, and the users told of changes and of the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

namespace
{
// Builds expected stored bytes: little-endian scalars and zero padding to 4.
class Bytes
{
public:
    // Each writer copies the value's bytes exactly as they lie in memory, so the expected data is
    // little-endian only because the host is. All return the builder, which lets a block be
    // written as one chain in stored order.
    Bytes& I32(int32_t value) { return Raw(&value, 4); }
    Bytes& F32(float value) { return Raw(&value, 4); }
    Bytes& I16(int16_t value) { return Raw(&value, 2); }
    Bytes& U8(uint8_t value) { return Raw(&value, 1); }
    // Padding is counted from the start of the whole buffer, not from the last list. That matches
    // a per-list padding only while everything before the list ends on a multiple of four: a count
    // plus three bytes is 7, so one zero is added. On an aligned buffer it adds nothing.
    Bytes& Pad()
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
    Bytes& Raw(const void* bytes, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        data.insert(data.end(), p, p + size);
        return *this;
    }
    std::vector<uint8_t> data;
};

// The default detail block after the given patches and detail prototypes.
void DefaultDetailTail(Bytes& b)
{
    b.I32(0).I32(8).I32(0);                    // patch count, patch samples, rotations
    b.F32(0.7f).F32(0.6f).F32(0.5f).F32(0.0f); // waving grass tint
    b.F32(0.5f).F32(0.5f).F32(0.5f);           // strength, amount, speed
}

// Covers what follows the height samples and their padding. The grid size is passed in because the
// callers take it from the live height map instead of fixing the default here. The null material
// takes two ints, as a reference is stored in two parts.
void DefaultHeightmapTail(Bytes& b, int32_t width, int32_t height, int32_t levels)
{
    b.I32(0).I32(0); // error and min/max lists
    b.I32(0).I32(0); // null physic material
    b.I32(width).I32(height).I32(levels);
    b.F32(1.0f).F32(1.0f).F32(1.0f);
}

class TerrainDataStoredForm : public ::testing::Test
{
protected:
    // A fresh asset is made for each test, so defaults can be compared byte for byte. The engine
    // has to be started first, since the asset is created through its object system.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        data = CreateObjectFromCode<TerrainData>();
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override
    {
        // The pointer is null when creation failed, because gtest still runs TearDown after a
        // fatal failure in SetUp, and also when a test has deleted the asset itself and cleared
        // the pointer.
        if (data != nullptr)
            Object::DeleteObject(data);
    }

    TerrainData* data = nullptr;
};
} // namespace

TEST_F(TerrainDataStoredForm, AFreshAssetWritesEveryDefault)
{
    // The size is read from the asset, so this test pins the order and width of the three size
    // fields but not their default values.
    const Heightmap& map = data->GetHeightmap();
    Bytes b;
    b.I32(0);                          // empty name
    b.I32(0).I32(0).I32(512).I32(512); // splats, alphamaps, resolutions
    b.I32(0).I32(0);                   // detail patches and prototypes
    DefaultDetailTail(b);
    b.I32(0).I32(0).I32(0); // tree instances, tree prototypes, atlas
    b.I32(0);               // no heights, no padding
    DefaultHeightmapTail(b, map.GetWidth(), map.GetHeight(), map.GetLevels());
    EXPECT_EQ(ovrintest::WriteObject(*data), b.data);
}

TEST_F(TerrainDataStoredForm, ByteListsArePaddedToFourEachOnItsOwn)
{
    // Writing through StoredHeights changes only the sample list. Width, height and levels keep
    // their defaults, which is why the tail below still takes them from the map although three
    // samples fit no grid.
    data->GetHeightmap().StoredHeights() = {1, -2, 3};
    DetailPatch patch;
    // The six bounds values are all different, so a swap of the two vectors or of any component
    // would show in the bytes.
    patch.bounds = AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f));
    patch.layerIndices = {7, 8, 9};
    patch.numberOfObjects = {10, 11};
    data->GetDetailDatabase().GetPatches().push_back(patch);

    Bytes b;
    b.I32(0).I32(0).I32(0).I32(512).I32(512);
    b.I32(1);
    b.F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f).F32(5.0f).F32(6.0f);
    // The four-byte count and three indices make 7 bytes, so the next count starts at offset 8 of
    // this run. Without the padding every later field would be read one byte early.
    b.I32(3).U8(7).U8(8).U8(9).Pad(); // one padding byte
    b.I32(2).U8(10).U8(11).Pad();     // two, independently
    b.I32(0);
    DefaultDetailTail(b);
    b.I32(0).I32(0).I32(0);
    b.I32(3).I16(1).I16(-2).I16(3).Pad(); // odd sample count: two zero bytes
    const Heightmap& map = data->GetHeightmap();
    DefaultHeightmapTail(b, map.GetWidth(), map.GetHeight(), map.GetLevels());
    EXPECT_EQ(ovrintest::WriteObject(*data), b.data);
}

TEST_F(TerrainDataStoredForm, ATreeColourIsStoredRedFirst)
{
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.5f, 0.75f);
    tree.widthScale = 1.5f;
    tree.heightScale = 2.5f;
    // Eight distinct channel values are used so that any reordering, such as blue before red or
    // the two colours exchanged, changes the stored bytes.
    tree.color = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    tree.lightmapColor = ColorRGBA32(0xAA, 0xBB, 0xCC, 0xDD);
    tree.index = 3;
    data->GetTreeDatabase().GetInstances().push_back(tree);

    const std::vector<uint8_t> bytes = ovrintest::WriteObject(*data);
    // Name, splat block, two empty detail lists and the detail scalars come first.
    const size_t treeList = 4 + 16 + 8 + 40;
    // Guards the raw indexing below: 4 bytes of count and one 32-byte instance must be present.
    // The instance is 5 floats (20), two colours (8) and the index (4).
    ASSERT_GE(bytes.size(), treeList + 4 + 32);
    int32_t count = 0;
    std::memcpy(&count, &bytes[treeList], 4);
    EXPECT_EQ(count, 1);
    Bytes b;
    b.F32(0.25f).F32(0.5f).F32(0.75f).F32(1.5f).F32(2.5f);
    b.U8(0x11).U8(0x22).U8(0x33).U8(0x44).U8(0xAA).U8(0xBB).U8(0xCC).U8(0xDD).I32(3);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + treeList + 4, bytes.begin() + treeList + 4 + 32), b.data);
}

TEST_F(TerrainDataStoredForm, ReadingResizesListsToTheStoredCount)
{
    // The pairs cover shrinking, growing, filling an empty list and emptying a full one. A read
    // that only appended would leave 7 entries for held 5 and stored 2, and one that never shrank
    // would leave 5.
    struct Case
    {
        size_t held;
        size_t stored;
    };
    for (const Case c : {Case{5, 2}, Case{2, 5}, Case{0, 3}, Case{3, 0}})
    {
        TerrainData* source = CreateObjectFromCode<TerrainData>();
        for (size_t i = 0; i < c.stored; ++i)
        {
            SplatPrototype splat;
            // The values depend on the index, so a wrong order or a leftover default is noticed.
            // With three stored, tileSize.x runs 1, 2, 3 and noiseSpread 0, 3, 6.
            splat.tileSize = Vector2f(float(i) + 1.0f, 2.0f);
            splat.tileOffset = Vector2f(0.5f, float(i));
            source->GetSplatDatabase().GetSplatPrototypes().push_back(splat);
            DetailPrototype detail;
            detail.noiseSpread = float(i) * 3.0f;
            detail.renderMode = DetailPrototype::kVertexLit;
            source->GetDetailDatabase().GetDetailPrototypes().push_back(detail);
        }
        // The target is refilled with plain defaults on each pass, so nothing read in the previous
        // case can satisfy the checks of this one.
        data->GetSplatDatabase().GetSplatPrototypes().assign(c.held, SplatPrototype{});
        data->GetDetailDatabase().GetDetailPrototypes().assign(c.held, DetailPrototype{});
        ovrintest::ReadObject(*data, ovrintest::WriteObject(*source));
        const auto& splats = data->GetSplatDatabase().GetSplatPrototypes();
        const auto& details = data->GetDetailDatabase().GetDetailPrototypes();
        // Fatal on purpose: the loop below indexes up to the stored count and would run past the
        // end of a shorter list.
        ASSERT_EQ(splats.size(), c.stored) << c.held << " -> " << c.stored;
        ASSERT_EQ(details.size(), c.stored) << c.held << " -> " << c.stored;
        for (size_t i = 0; i < c.stored; ++i)
        {
            EXPECT_EQ(splats[i].tileSize.x, float(i) + 1.0f);
            EXPECT_EQ(splats[i].tileOffset.y, float(i));
            EXPECT_EQ(details[i].noiseSpread, float(i) * 3.0f);
            EXPECT_EQ(details[i].renderMode, DetailPrototype::kVertexLit);
            EXPECT_EQ(details[i].minWidth, 1.0f); // the default survives where the stored value equals it
        }
        Object::DeleteObject(source);
    }
}

TEST_F(TerrainDataStoredForm, EveryMemberRoundTrips)
{
    TerrainData* source = CreateObjectFromCode<TerrainData>();
    source->SetName("Valley");
    // Level 1 is a 33 x 33 grid, 1089 samples. The modulus keeps each value within int16_t: i =
    // 811 gives 30007, which wraps to 7, while the last, i = 1088, gives 40256 and becomes 10256.
    std::vector<int16_t> heights(33 * 33);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<int16_t>((i * 37) % 30000);
    source->GetHeightmap().SetScale(Vector3f(4.0f, 60.0f, 4.0f));
    source->GetHeightmap().SetHeights(1, heights);
    source->GetSplatDatabase().GetSplatPrototypes().resize(2);
    DetailPatch patch;
    // The parts are sized to agree with one another: five layers with 64 counts each, a patch
    // count of 2 giving 2 x 2 = 4 patches, and six prototypes so that layer index 5 exists. Five
    // index bytes also make the read skip three bytes of padding.
    patch.layerIndices = {1, 2, 3, 4, 5};
    patch.numberOfObjects.assign(5 * 64, 6);
    source->GetDetailDatabase().GetDetailPrototypes().resize(6);
    source->GetDetailDatabase().SetPatchCount(2);
    source->GetDetailDatabase().GetPatches() = {patch, patch, patch, patch};
    source->GetDetailDatabase().GetRandomRotations() = {Vector3f(1.0f, 0.0f, 0.0f),
                                                        Vector3f(0.0f, 1.0f, 0.0f)};
    source->GetDetailDatabase().SetWavingGrassTint(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source->GetDetailDatabase().SetWavingGrassSpeed(0.75f);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.5f);
    // Index 1 refers to the second of the two tree prototypes added below, so the instances stay
    // within the list when the asset is prepared after loading.
    tree.index = 1;
    source->GetTreeDatabase().GetInstances() = {tree, tree, tree};
    TreePrototype prototype;
    prototype.bendFactor = 0.25f;
    source->GetTreeDatabase().GetPrototypes() = {prototype, prototype};

    const std::vector<uint8_t> stored = ovrintest::WriteObject(*source);
    ovrintest::ReadObject(*data, stored);
    // Loading takes two steps: ReadObject fills the members, then AfterLoad checks and prepares
    // them. The order matters, because AfterLoad works on what was read.
    data->AfterLoad(3);
    // Writing the loaded asset again and comparing all bytes covers every stored member at once,
    // and also shows that AfterLoad altered none of them. The single checks that follow tell which
    // part failed and look at the values through the getters.
    EXPECT_EQ(ovrintest::WriteObject(*data), stored);
    EXPECT_STREQ(data->GetName(), "Valley");
    EXPECT_EQ(data->GetHeightmap().GetHeights(), heights);
    EXPECT_EQ(data->GetHeightmap().GetMinMaxPatchHeights(), source->GetHeightmap().GetMinMaxPatchHeights());
    EXPECT_EQ(data->GetHeightmap().GetPrecomputedErrors(), source->GetHeightmap().GetPrecomputedErrors());
    EXPECT_EQ(data->GetHeightmap().GetHeight(32, 32), source->GetHeightmap().GetHeight(32, 32));
    EXPECT_EQ(data->GetDetailDatabase().GetPatches()[1].layerIndices, patch.layerIndices);
    EXPECT_EQ(data->GetDetailDatabase().GetWavingGrassSpeed(), 0.75f);
    EXPECT_EQ(data->GetTreeDatabase().GetInstances().size(), 3u);
    EXPECT_EQ(data->GetTreeDatabase().GetPrototypes()[1].bendFactor, 0.25f);
    // Read on the loading thread (bit 2): the prototypes are prepared at once.
    EXPECT_FALSE(data->GetDetailDatabase().ArePrototypesChanged());
    Object::DeleteObject(source);
}

TEST_F(TerrainDataStoredForm, AStoredGridOfTheWrongFormIsRefusedAfterLoading)
{
    TerrainData* source = CreateObjectFromCode<TerrainData>();
    source->SetName("Broken Hills");
    // ResetFlat gives a valid level 1 grid, and dropping one sample leaves 1088 where 33 x 33 =
    // 1089 are needed. The size fields still say 33, so only comparing them with the list's length
    // reveals the mismatch.
    source->GetHeightmap().ResetFlat(1);
    source->GetHeightmap().StoredHeights().resize(33 * 33 - 1);
    const std::vector<uint8_t> stored = ovrintest::WriteObject(*source);
    Object::DeleteObject(source);

    // The capture has to exist before the load, since the message is expected while the asset is
    // read or prepared. It must contain the asset's name, so that a user can tell which asset was
    // refused.
    ovrintest::LogCapture log;
    ovrintest::ReadObject(*data, stored);
    data->AfterLoad(3);
    EXPECT_TRUE(log.HasMessageContaining("Broken Hills")) << log.ConsoleText();
    // A refused grid is replaced by a flat 17 x 17 one instead of being left half valid, so later
    // height queries have samples to read and answer zero.
    EXPECT_EQ(data->GetHeightmap().GetWidth(), 17);
    EXPECT_EQ(data->GetHeightmap().GetHeights().size(), 17u * 17u);
    EXPECT_EQ(data->GetHeightmap().GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
}

TEST_F(TerrainDataStoredForm, UsersHearOfChangesAndOfTheEnd)
{
    {
        ovrintest::TestScene scene;
        GameObject& a = scene.MakeActive("A");
        GameObject& b = scene.MakeActive("B");
        GameObject& gone = scene.MakeActive("Gone");
        scene.AddComponent<SceneProbe>(a);
        scene.AddComponent<SceneProbe>(b);
        scene.AddComponent<SceneProbe>(gone);
        EXPECT_TRUE(data->AddUser(&a));
        // Users form a set: a second add of the same object returns false and adds no entry.
        EXPECT_FALSE(data->AddUser(&a));
        EXPECT_TRUE(data->AddUser(&b));
        EXPECT_TRUE(data->AddUser(&gone));
        EXPECT_TRUE(data->HasUser(&b));
        // Null is accepted as an ordinary entry, and RemoveUser returns how many entries it took
        // out: 1 the first time, 0 once it is gone.
        EXPECT_TRUE(data->AddUser(nullptr));
        EXPECT_TRUE(data->HasUser(nullptr));
        EXPECT_EQ(data->RemoveUser(nullptr), 1);
        EXPECT_EQ(data->RemoveUser(nullptr), 0);
        // This user is destroyed without being removed first. The notice below must pass over it
        // without a call, so only A and B appear in the events. The list is cleared so that events
        // from the setup do not count.
        Object::DestroyByInstanceID(gone.GetInstanceID());
        ovrintest::SceneEvents().clear();

        // In ascending instance-ID order.
        const bool aFirst = a.GetInstanceID() < b.GetInstanceID();
        const auto inOrder = [aFirst](const std::string& flags)
        {
            const std::string first = aFirst ? "A" : "B", second = aFirst ? "B" : "A";
            return std::vector<std::string>{first + ".OnTerrainChanged:" + flags,
                                            second + ".OnTerrainChanged:" + flags};
        };
        data->NotifyUsers(kTerrainTreeInstances);
        EXPECT_EQ(ovrintest::SceneEvents(), inOrder("2"));
        EXPECT_EQ(data->GetUsers().size(), 3u); // the gone user's entry stays

        ovrintest::SceneEvents().clear();
        // Deleting the asset sends its users a last notice with flag 256, so the scene must still
        // be alive here. Clearing the pointer keeps TearDown from deleting the asset a second
        // time.
        Object::DeleteObject(data);
        data = nullptr;
        EXPECT_EQ(ovrintest::SceneEvents(), inOrder("256"));
    }
}

TEST_F(TerrainDataStoredForm, TheTypeTreeNamesEveryFieldAndMarksThePadding)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(*data, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TerrainData");
    // The four children are the name, the splat, detail and height map blocks. Trees have no block
    // of their own: their lists lie under m_DetailDatabase, as the paths below show.
    ASSERT_EQ(tree.m_Children.size(), 4u);
    struct Field
    {
        const char* path;
        const char* type;
        // Bits that must all be present, while clearFlags lists bits that must be absent. Other
        // bits are ignored, so a zero in both columns checks only type and version.
        uint32_t setFlags;
        uint32_t clearFlags;
        int32_t version;
    };
    // A list is walked as list, Array, data, where data describes one element. The byte lists
    // carry the align mark on their inner Array and not on the vector, whereas m_Heights carries
    // it on the vector itself; the two forms must not be exchanged.
    const Field fields[] = {
        {"m_Name", "string", 0, 0, 1},
        {"m_SplatDatabase", "SplatDatabase", kMetaHidden, 0, 1},
        {"m_SplatDatabase.m_Splats.Array.data.tileSize", "Vector2f", 0, 0, 1},
        {"m_SplatDatabase.m_AlphaTextures.Array.data", "PPtr<Texture2D>", 0, 0, 1},
        {"m_SplatDatabase.m_BaseMapResolution", "int", kMetaHidden, 0, 1},
        {"m_DetailDatabase", "DetailDatabase", kMetaHidden | kMetaAnyChildAligned, 0, 1},
        {"m_DetailDatabase.m_Patches.Array.data.layerIndices", "vector", kMetaAnyChildAligned, kMetaAlignAfter, 1},
        {"m_DetailDatabase.m_Patches.Array.data.layerIndices.Array", "Array", kMetaAlignAfter, 0, 1},
        {"m_DetailDatabase.m_Patches.Array.data.numberOfObjects.Array.data", "UInt8", 0, 0, 1},
        {"m_DetailDatabase.m_DetailPrototypes.Array.data", "DetailPrototype", 0, 0, 2},
        {"m_DetailDatabase.m_DetailPrototypes.Array.data.healthyColor", "ColorRGBA", 0, 0, 1},
        {"m_DetailDatabase.WavingGrassTint", "ColorRGBA", 0, 0, 1},
        {"m_DetailDatabase.m_TreeInstances.Array.data.color", "ColorRGBA", 0, 0, 2},
        {"m_DetailDatabase.m_TreePrototypes.Array.data.prefab", "PPtr<GameObject>", 0, 0, 1},
        {"m_DetailDatabase.m_PreloadTextureAtlasData", "vector", 0, 0, 1},
        {"m_Heightmap", "Heightmap", kMetaHidden | kMetaAnyChildAligned, 0, 1},
        {"m_Heightmap.m_Heights", "vector", kMetaAlignAfter, 0, 1},
        {"m_Heightmap.m_Heights.Array.data", "SInt16", 0, 0, 1},
        {"m_Heightmap.m_MinMaxPatchHeights.Array.data", "float", 0, 0, 1},
        {"m_Heightmap.m_DefaultPhysicMaterial", "PPtr<PhysicMaterial>", 0, 0, 1},
        {"m_Heightmap.m_DefaultPhysicMaterial.m_FileID", "int", kMetaHidden, 0, 1},
        {"m_Heightmap.m_Scale", "Vector3f", 0, 0, 1},
    };
    for (const Field& field : fields)
    {
        const TypeTreeNode* node = TypeTreeFindChildByPath(tree, field.path);
        // Fatal, since the node is used below. The dumped tree shows which name in the path did
        // not match.
        ASSERT_NE(node, nullptr) << field.path << "\n" << tree.Dump();
        EXPECT_EQ(node->m_Type, field.type) << field.path;
        EXPECT_EQ(node->m_MetaFlags & field.setFlags, field.setFlags) << field.path;
        EXPECT_EQ(node->m_MetaFlags & field.clearFlags, 0u) << field.path;
        EXPECT_EQ(node->m_Version, field.version) << field.path;
    }
}

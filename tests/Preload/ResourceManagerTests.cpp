/*
 * Checks the two tables that turn a name into an object: ResourceManager, filled by the tests and
 * keyed by path, and BuiltinResourceManager, keyed by name and class. The first group gets a new
 * manager from SetUp, passes some managers through a serialized copy and compares instance IDs, so
 * that order and duplicates show. Where the second group loads, it points the built-in resource
 * path at a file in a temporary folder and fetches objects through the table. The persistent
 * manager and its remaps outlive a single test, so the loading tests first undo what an earlier
 * one may have left there.
 */
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
std::vector<int32_t> IDsOf(ResourceManager::Range range)
{
    // Reads the IDs from the stored references without resolving them, so listing a range loads
    // nothing; an empty range gives an empty list.
    std::vector<int32_t> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

// Writes count text assets into one file and answers the identities the persistent manager gives
// them; none is loaded.
std::vector<int32_t> WriteAssetFile(const std::string& path, int count)
{
    std::vector<TextAsset*> assets;
    {
        ContentFileSet files;
        files.AddFile(PathLastComponent(path), path);
        for (int i = 0; i < count; ++i)
        {
            assets.push_back(CreateObjectFromCode<TextAsset>());
            // Local IDs start at 1: with a count of 3, the assets at index 0, 1 and 2 become local
            // IDs 1, 2 and 3. The lookup below uses the same i + 1, so the two must change
            // together.
            files.Place(*assets.back(), PathLastComponent(path), i + 1);
        }
        EXPECT_TRUE(files.WriteAll(PathParentDirectory(path)));
    }
    std::vector<int32_t> ids;
    for (int i = 0; i < count; ++i)
    {
        // Once the originals are deleted, an asset found under one of the returned identities can
        // only have come from the file.
        Object::DeleteObject(assets[static_cast<size_t>(i)]);
        ids.push_back(GetPersistentManager()->InstanceIDFromPathAndLocalID(path, i + 1));
    }
    return ids;
}

bool IsLoaded(int32_t id)
{
    // Looks the ID up among the objects in memory and doesn't load a missing one, so asking can't
    // change the answer.
    return Object::FindByInstanceIDUnlocked(id) != nullptr;
}

ResourceManager_Dependency Dependency(int32_t object, std::vector<int32_t> dependencies)
{
    ResourceManager_Dependency record;
    // The record is built from bare instance IDs, so none of the assets it names has to be in
    // memory.
    record.m_Object.SetInstanceID(object);
    for (int32_t id : dependencies)
        record.m_Dependencies.emplace_back(id);
    return record;
}

class ResourceManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineForPreloadTests();
        EnsurePersistentManagerForTests();
        m_Manager = CreateObjectFromCode<ResourceManager>();
    }
    void TearDown() override { Object::DeleteObject(m_Manager); }

    ResourceManager* m_Manager = nullptr;
    TemporaryFolder m_Folder;
};

TEST_F(ResourceManagerTest, PathsMatchAfterLoweringTheQueryOnlyAndKeepFileOrder)
{
    TextAsset* first = CreateObjectFromCode<TextAsset>();
    TextAsset* second = CreateObjectFromCode<TextAsset>();
    TextAsset* other = CreateObjectFromCode<TextAsset>();
    // Added in the reverse of creation order under one key, so a result sorted by creation would
    // fail against {second, first}.
    m_Manager->AddResource("ui/panels/login", second);
    m_Manager->AddResource("ui/panels/login", first);
    m_Manager->AddResource("ui/panels/Other", other);

    // A copy through the binary transfers keeps equal keys in the order they were stored.
    ResourceManager* copy = CreateObjectFromCode<ResourceManager>();
    CopyObjectSerializedState(*m_Manager, *copy);
    const std::vector<int32_t> login = {second->GetInstanceID(), first->GetInstanceID()};
    struct Case
    {
        const char* query;
        std::vector<int32_t> expected;
    };
    // The query is lowered and the stored key is not: "UI/Panels/Login" becomes "ui/panels/login"
    // and matches, while "ui/panels/other" misses the stored "ui/panels/Other". "ui/panels" finds
    // nothing because a whole key must match, not a leading part of it.
    const Case cases[] = {
        {"UI/Panels/Login", login},
        {"ui/panels/login", login},
        {"ui/panels", {}},
        {"ui/panels/other", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IDsOf(m_Manager->GetResourcesInPath(c.query)), c.expected) << c.query;
        EXPECT_EQ(IDsOf(copy->GetResourcesInPath(c.query)), c.expected) << c.query;
    }
    // The entry with the capital letter is still stored and counted, although none of the queries
    // above reaches it.
    EXPECT_EQ(IDsOf(copy->GetAllResources()).size(), 3u);
    for (Object* object : std::initializer_list<Object*>{first, second, other, copy})
        Object::DeleteObject(object);
}

TEST_F(ResourceManagerTest, StoredPathsArePaddedBeforeTheirReference)
{
    TextAsset* asset = CreateObjectFromCode<TextAsset>();
    m_Manager->AddResource("ui/a", asset);
    m_Manager->AddResource("ui/icon", asset);
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(*m_Manager, bytes, kTransferObjectCopy);
    const int32_t id = asset->GetInstanceID();
    // Splits a value into four bytes, lowest first: 7 becomes 7, 0, 0, 0.
    auto le32 = [](int32_t value) {
        return std::vector<uint8_t>{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    };
    std::vector<uint8_t> expected;
    // The layout is the entry count 2, then for each entry the path length, its characters, the
    // instance ID and a 0. "ui/a" fills 4 bytes and needs no padding; "ui/icon" has 7 characters
    // and gets one zero byte to reach 8, while its stored length stays 7. The last 0 is the count
    // of dependency records, which follow the paths. That makes 44 bytes in all.
    for (const std::vector<uint8_t>& part :
         {le32(2), le32(4), std::vector<uint8_t>{'u', 'i', '/', 'a'}, le32(id), le32(0), le32(7),
          std::vector<uint8_t>{'u', 'i', '/', 'i', 'c', 'o', 'n', 0}, le32(id), le32(0), le32(0)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(bytes, expected);
    Object::DeleteObject(asset);
}

TEST_F(ResourceManagerTest, DependenciesLoadDepthFirstAndCyclesEnd)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, std::vector<int>>> records; // asset index -> dependency indices
        int preload;
        std::vector<bool> loadedAfter;
    };
    // Preloading loads what an asset depends on, not the asset itself. With 0 -> 1 -> 2, starting
    // at 0 loads 1 and 2 and leaves 0 alone; starting at 2 loads nothing, since links aren't
    // followed backwards. In the cycle, 0 is loaded after all because 1 depends on it, and the
    // walk has to stop there. In the last case asset 0 has no record, so the record of asset 1 is
    // never reached.
    const Case cases[] = {
        {"chain from the top", {{0, {1}}, {1, {2}}}, 0, {false, true, true}},
        {"chain from the bottom", {{0, {1}}, {1, {2}}}, 2, {false, false, false}},
        {"cycle", {{0, {1}}, {1, {0}}}, 0, {true, true, false}},
        {"no record", {{1, {2}}}, 0, {false, false, false}},
    };
    int file = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case writes a file of its own, assets0, assets1 and so on, so an asset loaded for
        // one case can't pass as loaded in the next.
        const std::vector<int32_t> ids = WriteAssetFile(m_Folder.File("assets" + std::to_string(file++)), 3);
        ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
        // Records stored out of order are still found: the copy sorts them as it reads.
        for (auto it = c.records.rbegin(); it != c.records.rend(); ++it)
        {
            std::vector<int32_t> dependencies;
            for (int index : it->second)
                dependencies.push_back(ids[static_cast<size_t>(index)]);
            manager->AddDependency(Dependency(ids[static_cast<size_t>(it->first)], dependencies));
        }
        ResourceManager* copy = CreateObjectFromCode<ResourceManager>();
        CopyObjectSerializedState(*manager, *copy);
        copy->PreloadDependencies(ids[static_cast<size_t>(c.preload)]);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(IsLoaded(ids[i]), c.loadedAfter[i]) << i;
        // Assets that were loaded stay in memory until they are destroyed here; deleting the
        // managers below only removes the tables that refer to them.
        for (int32_t id : ids)
            Object::DestroyByInstanceID(id);
        Object::DeleteObject(manager);
        Object::DeleteObject(copy);
    }
}

class BuiltinResourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineForPreloadTests();
        EnsurePersistentManagerForTests();
    }
};

TEST_F(BuiltinResourceTest, NamesMatchExactlyWithTheRegisteredClass)
{
    BuiltinResourceManager table;
    EXPECT_EQ(table.FindResource("Arial.ttf", Object::ClassNameToID("Font")), nullptr); // before filling
    table.InitializeResources();
    EXPECT_EQ(table.GetResourceFilePath(), "Library/ovrin default resources");
    struct Case
    {
        const char* name;
        const char* className;
        int localID; // 0: not found
    };
    // Name and class together form the key: "Arial.ttf" gives 10102 as a Font, 10100 as a
    // Material, 10103 as a Texture2D and nothing as a Shader. Letter case counts, as the two error
    // shader rows show. The odd spelling "slidert humb hover.png" is part of the name being
    // matched, so correcting it here would make the lookup miss.
    const Case cases[] = {
        {"Arial.ttf", "Font", 10102},
        {"Arial.ttf", "Material", 10100},
        {"Arial.ttf", "Texture2D", 10103},
        {"Arial.ttf", "Shader", 0},
        {"Internal-ErrorShader.shader", "Shader", 17},
        {"internal-errorshader.shader", "Shader", 0},
        {"Soft.psd", "Texture", 0},
        {"GameSkin/slidert humb hover.png", "Texture2D", 11012},
        {"GameSkin/textfield hover.png", "Texture2D", 11026},
        {"GUISkin", "MonoScript", 12001},
    };
    for (const Case& c : cases)
    {
        const BuiltinResource* found = table.FindResource(c.name, Object::ClassNameToID(c.className));
        // A missing entry is turned into 0, so one comparison covers both found and not found.
        EXPECT_EQ(found != nullptr ? found->localFileID : 0, c.localID) << c.name << " as " << c.className;
    }
    EXPECT_EQ(table.GetResources().size(), 70u);
    // Initialised again (another start of the player's graphics), the table is made afresh.
    const uint32_t generation = table.GetGeneration();
    // A second call that appended to the table would leave 140 entries instead of 70.
    table.InitializeResources();
    EXPECT_EQ(table.GetResources().size(), 70u);
    EXPECT_EQ(table.GetGeneration(), generation + 1);
}

TEST_F(BuiltinResourceTest, ResourcesLoadFromTheRemappedFileAndAMissingOneIsAnError)
{
    TemporaryFolder folder;
    const std::string path = folder.File("default resources");
    {
        ContentFileSet files;
        // The set knows the file by the lower-case resource path, while the file itself lands in
        // the temporary folder as "default resources". The remap below joins the two.
        files.AddFile("default resources", "library/ovrin default resources");
        Object* font = Object::CreateByClassID(Object::ClassNameToID("Font"), 0, kMemBaseObject, kCreateObjectDefault);
        // 10102 is the local ID the table lists for "Arial.ttf" as a Font; under another ID the
        // lookup would have nothing to load.
        files.Place(*font, "default resources", 10102);
        ASSERT_TRUE(files.WriteAll(folder.Path()));
        Object::DeleteObject(font);
    }
    // The first remap of a name stays: drop what another test may have set.
    GetPersistentManager()->AddPathRemap("library/ovrin default resources", "");
    GetPersistentManager()->AddPathRemap("library/ovrin default resources", path);
    BuiltinResourceManager table;
    table.InitializeResources();

    Object* font = table.GetResource(Object::ClassNameToID("Font"), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetClassName(), "Font");
    // A repeated request hands out the same object instead of reading a second one.
    EXPECT_EQ(table.GetResource(Object::ClassNameToID("Font"), "Arial.ttf"), font);

    // Unloaded, the object is gone and read again on its next use; the generation says so.
    const int32_t fontID = font->GetInstanceID();
    const uint32_t generation = table.GetGeneration();
    // This destroys the object, so the pointer in font must not be used again until it is fetched
    // anew. The ID was saved beforehand for that reason, and the reloaded object must carry the
    // same one.
    table.UnloadResources();
    EXPECT_EQ(table.GetGeneration(), generation + 1);
    EXPECT_EQ(Object::FindByInstanceIDLocked(fontID), nullptr);
    font = table.GetResource(Object::ClassNameToID("Font"), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetInstanceID(), fontID);

    LogCapture log;
    // The table lists "Arial.ttf" as a Texture2D, but the file written above holds only the Font,
    // so the load fails and is logged.
    EXPECT_EQ(table.GetResource(Object::ClassNameToID("Texture2D"), "Arial.ttf"), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("The resource Arial.ttf could not be loaded from the resource file!"));
    log.Clear();
    // As a Shader the name isn't in the table at all: the answer is null again, but nothing is
    // logged. The log is cleared first so that the count covers this call alone.
    EXPECT_EQ(table.GetResource(Object::ClassNameToID("Shader"), "Arial.ttf"), nullptr);
    EXPECT_EQ(log.EntryCount(), 0u);
    Object::DestroyByInstanceID(font->GetInstanceID());
}

TEST_F(BuiltinResourceTest, TheSampleDefaultResourcesHoldTheErrorShaderText)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleDataFolder(folder.Path()));
    // Another test may have opened a default resource file of its own.
    GetPersistentManager()->CloseSerializedFile("library/ovrin default resources");
    GetPersistentManager()->ForgetFileObjects("library/ovrin default resources");
    // The empty target has to come first, or the remap below would leave an earlier test's file in
    // place.
    GetPersistentManager()->AddPathRemap("library/ovrin default resources", "");
    GetPersistentManager()->AddPathRemap("library/ovrin default resources",
                                         folder.Path() + "/Data/ovrin default resources");
    BuiltinResourceManager table;
    table.InitializeResources();
    auto* shader = static_cast<Shader*>(table.GetResource(Shader::kClassID, "Internal-ErrorShader.shader"));
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->GetScriptText().find("Shader \"Hidden/Internal-ErrorShader\""), std::string::npos);
    // The object's name differs from the resource name it was requested by and comes from the
    // Shader line of the text, so it is only right once that text has been parsed.
    EXPECT_STREQ(shader->GetName(), "Hidden/Internal-ErrorShader") << "parsed when it was loaded";
    Object::DestroyByInstanceID(shader->GetInstanceID());
}
}
}

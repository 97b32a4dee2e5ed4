// Asset bundles opened from finished downloads: name checks, registration of the inner files, the
// bundle object's lookups and slices, unloading, and the refusals that keep files consistent.

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundleScriptHooks.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "tests/AssetFiles/SerializeObjectProbe.h"
#include "tests/AssetFiles/WebStreamTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/AssetBundleWriter.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

using namespace serializetest;
using bundlewriter::AssetEntry;
using bundlewriter::BundleDirectory;
using streamwriter::InnerFile;

namespace
{
constexpr char kURL[] = "http://localhost/bundles/heroes.bundle";

// Bytes that do not register as a serialized file. A bundle made of them gets past the name check
// at best, which lets a test tell the two refusals apart by their messages.
std::vector<uint8_t> Garbage()
{
    return std::vector<uint8_t>(64, 0x5A);
}

// Owns what a test needs around a bundle: a persistent manager, a user data folder and the lists
// TearDown cleans up from. The static helpers build file contents and touch none of that state,
// while Download, Open and Live depend on it.
class AssetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerializationRuntime();
        // Set before the manager is made and before a test can start a download, so that both run
        // with the test's own folder.
        setenv("OVRIN_USER_DATA_PATH", m_UserData.Path().c_str(), 1);
        m_Manager = std::make_unique<PersistentManager>(2);
    }
    void TearDown() override
    {
        // All at once: destroying a bundle makes its files forget their objects.
        std::set<int32_t> live;
        // These are the inner file names the tests use. A test that registers a file under another
        // name has to add it here, or objects loaded from that file outlive the test.
        for (const char* file : {"CAB-main", "CAB-extra", "CAB-third"})
            m_Manager->CollectInstanceIDsOfFile(file, live);
        for (int32_t id : live)
            Object::DestroyByInstanceID(id);
        // Objects that the loop above can't find: those created from code, and those whose bundle
        // was unloaded without them and which lost their file by that.
        for (int32_t id : m_Made)
            Object::DestroyByInstanceID(id);
        // Comes after the objects, because the files of an open bundle may still read from the
        // download's memory.
        for (WebStreamDownload* download : m_Downloads)
            download->Release();
        // AsynchronousLoadsWithNothingToReadAreFinishedAtOnce expects that no preload manager
        // exists, so one left by an earlier test must not survive.
        PreloadManager::Destroy();
        m_Manager.reset();
        unsetenv("OVRIN_USER_DATA_PATH");
    }

    // A probe written as a serialized object.
    static void AddProbe(SerializedFileWriter& file, int64_t pathID, const std::string& title)
    {
        // This probe is only a source for the writer and is deleted at once. What a test loads
        // later is a new object read from the file, so a matching title shows that the data went
        // through serialization.
        SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
        probe->m_Title = title;
        file.AddEngineObject(pathID, *probe, kTransferFileReferences);
        Object::DeleteObject(probe);
    }
    // "CAB-main": the directory (1), probe "hero" (2), script probe (3), probe "sword" (4) and probe
    // "capital" (5); it lists "CAB-extra", whose probe 1 is in the slices of "icons/sword" and of the
    // main asset (sword, whose slice also holds "capital").
    static InnerFile MainFile(uint32_t runtimeCompatibility = 1,
                              std::vector<std::pair<int32_t, uint32_t>> classes = {},
                              std::vector<bundlewriter::ScriptRecord> scripts = {})
    {
        BundleDirectory directory;
        directory.name = "heroes";
        // Slot 0 is probe 1 of "CAB-extra", slot 1 is "capital" in this file. The slices below are
        // a start and a length in this table, so reordering the slots changes what each entry
        // brings with it.
        directory.preloadTable = {{1, 1}, {0, 5}};
        // The two "hero" entries share a name but not a type, which makes a lookup choose by type.
        // The last two differ in case alone: a lookup lower-cases its query, so "Icons/Sword"
        // finds path 4 and not path 5.
        directory.container = {{"hero", 0, 0, {0, 2}},
                               {"hero", 0, 0, {0, 3}},
                               {"icons/sword", 0, 1, {0, 4}},
                               {"Icons/Sword", 0, 0, {0, 5}}};
        // Start 0 and length 2 take in both slots, so loading the main asset can bring "extra" and
        // "capital" along with "sword".
        directory.mainAsset = {"", 0, 2, {0, 4}};
        directory.runtimeCompatibility = runtimeCompatibility;
        directory.classes = std::move(classes);
        directory.scripts = std::move(scripts);
        SerializedFileWriter file;
        // The bundle object is written as raw bytes from the directory, not from a live
        // AssetBundle. A test can thereby store values such as a compatibility of 0 or a slice
        // outside the table.
        file.AddObjectBytes(1, AssetBundle::kClassID, bundlewriter::WriteBundleDirectory(directory));
        AddProbe(file, 2, "hero");
        SerializeScriptProbe* script = CreateObjectFromCode<SerializeScriptProbe>();
        script->m_Value = 7;
        file.AddEngineObject(3, *script, kTransferFileReferences);
        Object::DeleteObject(script);
        AddProbe(file, 4, "sword");
        AddProbe(file, 5, "capital");
        file.AddExternal({"CAB-extra", 0, {}});
        return {"CAB-main", file.Build()};
    }
    static InnerFile ExtraFile()
    {
        SerializedFileWriter file;
        AddProbe(file, 1, "extra");
        return {"CAB-extra", file.Build()};
    }
    static std::vector<InnerFile> Bundle(uint32_t runtimeCompatibility = 1,
                                         std::vector<std::pair<int32_t, uint32_t>> classes = {},
                                         std::vector<bundlewriter::ScriptRecord> scripts = {})
    {
        // "CAB-main" has to come first, because the bundle object is taken from the first file;
        // without one there the bundle is blank.
        return {MainFile(runtimeCompatibility, std::move(classes), std::move(scripts)), ExtraFile()};
    }

    // A finished download of the files, in memory or (with a cache name) in the download cache.
    WebStreamDownload* Download(const std::vector<InnerFile>& files, const char* cacheName = "")
    {
        streamwriter::StreamOptions options;
        options.compressed = false;
        options.fileAlignment = 16;
        const streamwriter::Bytes stream = streamwriter::WriteStream(files, options);
        WebStreamDownload* download = new WebStreamDownload(cacheName, 1, 0);
        // Held until TearDown. The tests use a download again after a refused open or an unload,
        // so it has to outlive the bundle opened from it.
        download->Retain();
        m_Downloads.push_back(download);
        download->FeedData(stream.data(), stream.size(), true);
        download->FinishAndRegister();
        return download;
    }
    // With runChecks false a bundle is opened even if its runtime compatibility would have it
    // refused.
    AssetBundle* Open(WebStreamDownload* download, bool runChecks = true)
    {
        return OpenAssetBundleFromStreamFiles(download, kURL, runChecks);
    }
    // Goes through the manager's mapping from file and local ID to instance ID. Once a bundle is
    // unloaded that mapping is dropped, so an object that survived is no longer found this way and
    // must be looked up by its old instance ID.
    Object* Live(const char* file, int32_t localID)
    {
        return Object::FindByInstanceIDUnlocked(m_Manager->InstanceIDFromPathAndLocalID(file, localID));
    }
    // Gives "(none)" if the object is not a SerializeProbe, so a failed comparison prints a
    // readable value and the null from the cast is not followed.
    static std::string Title(Object* object)
    {
        SerializeProbe* probe = ObjectCast<SerializeProbe>(object);
        return probe != nullptr ? probe->m_Title : "(none)";
    }

    ovrintest::TemporaryFolder m_UserData;
    std::unique_ptr<PersistentManager> m_Manager;
    std::vector<WebStreamDownload*> m_Downloads;
    // Instance IDs and not pointers, so an entry can be recorded before the object's bundle goes
    // and still be looked up afterwards.
    std::vector<int32_t> m_Made;
};
}

// The steps build on each other: the "hero" lookups come first because they must leave "CAB-extra"
// unread, and the "icons/sword" lookup then has to load it.
TEST_F(AssetBundleTest, LoadsByNameAndTypeWithTheirSlices)
{
    ovrintest::LogCapture log;
    AssetBundle* bundle = Open(Download(Bundle()));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(std::string(bundle->GetName()), "heroes");
    EXPECT_EQ(bundle->GetHideFlags(), unsigned(kDontSave));
    EXPECT_TRUE(m_Manager->IsFileOpen("CAB-main"));
    EXPECT_TRUE(m_Manager->HasStreamPath("CAB-extra"));

    // Names are looked up lower-cased; entries of one name are tried in file order for the type.
    EXPECT_EQ(Title(bundle->LoadNamed("HERO", SerializeProbe::kClassID)), "hero");
    // The first "hero" entry is a SerializeProbe and does not fit the type asked for, so the
    // search goes on to the second entry, path 3, whose stored value is 7.
    SerializeScriptProbe* script = ObjectCast<SerializeScriptProbe>(bundle->LoadNamed("hero", SerializeScriptProbe::kClassID));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_Value, 7);
    EXPECT_EQ(bundle->LoadNamed("nothing", SerializeProbe::kClassID), nullptr);
    EXPECT_EQ(Live("CAB-extra", 1), nullptr) << "entries with an empty slice load nothing but their asset";
    EXPECT_EQ(Title(bundle->LoadNamed("Icons/Sword", SerializeProbe::kClassID)), "sword");
    EXPECT_EQ(Title(Live("CAB-extra", 1)), "extra") << "the entry's slice came with it, from the other file";

    // Every match in key order: "Icons/Sword" sorts before "hero"; a stored capital is found by no query.
    std::vector<Object*> all;
    // Keys compare by character code: 'I' is 73, 'h' is 104 and 'i' is 105, which gives
    // "Icons/Sword", "hero", "icons/sword". Of the four entries the script probe has another type,
    // so three objects remain.
    bundle->LoadAllOfType(SerializeProbe::kClassID, all);
    std::vector<std::string> titles;
    for (Object* object : all)
        titles.push_back(Title(object));
    EXPECT_EQ(titles, (std::vector<std::string>{"capital", "hero", "sword"}));
    EXPECT_EQ(Title(bundle->GetMainAsset()), "sword");
    // The capture began before the bundle was opened, so this covers opening, lookups and slices
    // alike.
    EXPECT_EQ(log.EntryCount(), 0u);
}

// Loading "sword" on its own first makes the main asset present before the bundle is asked for it.
// The slice, "extra" and "capital", must then stay unread.
TEST_F(AssetBundleTest, TheMainAssetsSliceLoadsOnlyWhileTheAssetIsNotLoaded)
{
    AssetBundle* bundle = Open(Download(Bundle()));
    ASSERT_NE(bundle, nullptr);
    // Resolving the instance ID reads the object straight from its file, past the bundle and its
    // preload table.
    ASSERT_NE(ResolveInstanceID(m_Manager->InstanceIDFromPathAndLocalID("CAB-main", 4)), nullptr);
    EXPECT_EQ(Title(bundle->GetMainAsset()), "sword");
    EXPECT_EQ(Live("CAB-main", 5), nullptr);
    EXPECT_EQ(Live("CAB-extra", 1), nullptr);
}

// The download remembers the instance ID of the bundle opened from it. A second open finds that
// bundle and returns it before the check for files already loaded could refuse it.
TEST_F(AssetBundleTest, TheSameDownloadGivesTheSameBundle)
{
    WebStreamDownload* download = Download(Bundle());
    AssetBundle* first = Open(download);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(download->GetAssetBundleInstanceID(), first->GetInstanceID());
    ovrintest::LogCapture log;
    EXPECT_EQ(Open(download), first);
    EXPECT_EQ(log.EntryCount(), 0u) << "nothing is registered again";
    // A null download is answered with null. This comes after the log check, so the test says
    // nothing about whether a message is logged.
    EXPECT_EQ(Open(nullptr), nullptr);
}

// None of these can open, as all contents are garbage. What differs is how far they get: a marking
// name leads to the registration error, the others stop at the name check.
TEST_F(AssetBundleTest, InnerFileNamesThatMarkABundle)
{
    const struct
    {
        std::vector<std::string> names;
        // Whether the names pass the check, not whether a bundle opens. Case counts ("cab-"
        // fails), one marking name is enough even in second place, and an empty list fails.
        bool bundle;
    } cases[] = {
        {{"CAB-4f2a"}, true},
        {{"cab-4f2a"}, false},
        {{"sharedassets", "BuildPlayer-Level1"}, true},
        {{"BuildPlayer-Level0"}, true},
        {{"CustomAssetBundle-12"}, true},
        {{"other", "thing"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
    {
        std::vector<InnerFile> files;
        for (const std::string& name : c.names)
            files.push_back({name, Garbage()});
        ovrintest::LogCapture log;
        EXPECT_EQ(Open(Download(files)), nullptr);
        // Files that pass the name check fail to register as serialized files.
        EXPECT_TRUE(log.HasMessageContaining(c.bundle ? "was not built with the right version or build target."
                                                      : "The ovrin3d file is not a valid asset bundle."))
            << (c.names.empty() ? "(no files)" : c.names[0]);
    }
}

// The two rounds use the same inner file names, so the second can open only if the first unload
// closed its files and gave the names back. The order also matters for "hero": the object kept in
// the first round must not stand in for the one loaded in the second.
TEST_F(AssetBundleTest, UnloadingKeepsOrDestroysWhatWasLoadedAndAllowsOpeningAgain)
{
    for (bool destroyObjects : {false, true})
    {
        SCOPED_TRACE(destroyObjects ? "with objects" : "without objects");
        AssetBundle* bundle = Open(Download(Bundle()));
        ASSERT_NE(bundle, nullptr);
        const int32_t bundleID = bundle->GetInstanceID();
        Object* hero = bundle->LoadNamed("hero", SerializeProbe::kClassID);
        ASSERT_NE(hero, nullptr);
        // The instance ID is taken now because the pointer may not be used after an unload that
        // destroys the object.
        const int32_t heroID = hero->GetInstanceID();

        ovrintest::LogCapture log;
        AssetBundle::Unload(bundle, destroyObjects);
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(bundleID), nullptr);
        EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main"));
        EXPECT_FALSE(m_Manager->IsFileOpen("CAB-extra"));
        if (destroyObjects)
            EXPECT_EQ(Object::FindByInstanceIDUnlocked(heroID), nullptr);
        else
        {
            EXPECT_EQ(Title(Object::FindByInstanceIDUnlocked(heroID)), "hero") << "loaded assets stay usable";
            // Asking for the same file and local ID now gives another instance ID, so opening the
            // bundle again loads a fresh object instead of meeting the kept one.
            EXPECT_NE(m_Manager->InstanceIDFromPathAndLocalID("CAB-main", 2), heroID) << "but lose their file";
            // Without its file the object is out of reach of TearDown's first loop, so it has to
            // be listed.
            m_Made.push_back(heroID);
        }
        EXPECT_EQ(log.EntryCount(), 0u);
    }
    EXPECT_NE(Open(Download(Bundle())), nullptr) << "the same files open again";
}

// The two downloads are separate objects, so the second can't be answered with the first bundle.
// The clash is over the inner file names.
TEST_F(AssetBundleTest, ASecondBundleOfTheSameFilesWaitsForTheFirstToUnload)
{
    AssetBundle* first = Open(Download(Bundle()));
    ASSERT_NE(first, nullptr);
    WebStreamDownload* second = Download(Bundle());
    ovrintest::LogCapture log;
    EXPECT_EQ(Open(second), nullptr);
    EXPECT_TRUE(log.HasMessageContaining(std::string("The asset bundle '") + kURL +
                                         "' can't be loaded because another asset bundle with the same files are "
                                         "already loaded"));
    AssetBundle::Unload(first, true);
    // The refusal left the second download usable: the same object opens once the names are free.
    EXPECT_NE(Open(second), nullptr);
}

// "CAB-main" is valid and registers, then "CAB-extra" fails. The failure has to undo the earlier
// registration too, or the last open would be refused because the names are taken.
TEST_F(AssetBundleTest, AFailedRegistrationClosesTheFilesRegisteredBeforeIt)
{
    ovrintest::LogCapture log;
    EXPECT_EQ(Open(Download({MainFile(), {"CAB-extra", Garbage()}, {"CAB-third", Garbage()}})), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("was not built with the right version or build target."));
    EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main")) << "no file stays open over the download's memory";
    EXPECT_NE(Open(Download(Bundle())), nullptr);
}

// Destroys the bundle by its instance ID and not through AssetBundle::Unload, so closing the files
// has to be tied to the end of the bundle object itself.
TEST_F(AssetBundleTest, ABundleDestroyedByOtherMeansClosesItsFiles)
{
    AssetBundle* bundle = Open(Download(Bundle()));
    ASSERT_NE(bundle, nullptr);
    Object* hero = bundle->LoadNamed("hero", SerializeProbe::kClassID);
    ASSERT_NE(hero, nullptr);
    // Noted before the bundle goes, since "hero" loses its file with it and TearDown could not
    // find it there.
    m_Made.push_back(hero->GetInstanceID());
    Object::DestroyByInstanceID(bundle->GetInstanceID());
    EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main"));
    EXPECT_FALSE(m_Manager->HasStreamPath("CAB-extra"));
    EXPECT_EQ(Title(hero), "hero") << "what was loaded stays, as after an unload without objects";
    EXPECT_NE(Open(Download(Bundle())), nullptr);
}

// A cache name makes the download keep its inner files on disk. Lookups and slices must work as
// they do in memory; only the way the manager reaches the files differs.
TEST_F(AssetBundleTest, ABundleFromTheDownloadCacheReadsItsCachedFiles)
{
    WebStreamDownload* download = Download(Bundle(), kURL);
    ASSERT_FALSE(download->HasError()) << download->GetErrorText();
    // Guards the test's premise: with another kind of stream, the later check that "CAB-main" has
    // no stream path would be about something else.
    ASSERT_EQ(download->GetFileStream()->GetKind(), kUncompressedDiskCache);
    AssetBundle* bundle = Open(download);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Title(bundle->LoadNamed("icons/sword", SerializeProbe::kClassID)), "sword");
    EXPECT_EQ(Title(Live("CAB-extra", 1)), "extra");
    EXPECT_FALSE(m_Manager->HasStreamPath("CAB-main")) << "read from its file in the cache, not from memory";
    AssetBundle::Unload(bundle, true);
    EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main"));
    // Opens only if the unload also dropped the link from these names to the files in the cache.
    EXPECT_NE(Open(Download(Bundle())), nullptr) << "the same names open again, from memory";
}

// A name can belong to the player in two ways, and each half sets up one: a path remap to an
// existing file, then a file of that name in the working directory.
TEST_F(AssetBundleTest, InnerFilesNamedLikeFilesOfThePlayerAreRefused)
{
    const std::string shipped = m_UserData.File("level1");
    // The remap needs a file that exists at its target. The contents don't matter, as the refusal
    // is about the name.
    ASSERT_TRUE(webstreamtest::WriteFile(shipped, Garbage()));
    m_Manager->AddPathRemap("CAB-main", shipped);
    {
        ovrintest::LogCapture log;
        EXPECT_EQ(Open(Download(Bundle())), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("its file 'CAB-main' has the name of a file of the player"));
    }
    // Takes the remap back, so that "CAB-main" passes and the second refusal is about "CAB-extra"
    // alone.
    m_Manager->AddPathRemap("CAB-main", "");
    SetWorkingDirectoryString(m_UserData.Path());
    ASSERT_TRUE(webstreamtest::WriteFile(m_UserData.File("CAB-extra"), Garbage()));
    {
        ovrintest::LogCapture log;
        EXPECT_EQ(Open(Download(Bundle())), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("its file 'CAB-extra' has the name of a file of the player"));
    }
    // The working directory is shared state outside the fixture, so TearDown would not put it
    // back.
    ClearWorkingDirectoryString();
    EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main"));
}

// Of 2, 1 and 0 only 0 is refused. The value is stored in the bundle object, so by the time of the
// refusal the file has been opened and the object read, and both must be undone.
TEST_F(AssetBundleTest, RuntimeCompatibility)
{
    for (uint32_t compatibility : {2u, 1u, 0u})
    {
        SCOPED_TRACE(compatibility);
        ovrintest::LogCapture log;
        AssetBundle* bundle = Open(Download(Bundle(compatibility)));
        if (compatibility != 0)
        {
            ASSERT_NE(bundle, nullptr);
            // Frees the file names for the next round, which opens the same ones.
            AssetBundle::Unload(bundle, true);
            continue;
        }
        EXPECT_EQ(bundle, nullptr);
        EXPECT_TRUE(log.HasMessageContaining(std::string("The asset bundle '") + kURL +
                                             "' could not be loaded because it is not compatible with this newer "
                                             "version of the Ovrin runtime. Rebuild the AssetBundle to fix this error."));
        EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main")) << "a refused bundle leaves no file open";
        // Path 1 is the bundle object itself, which had to be loaded for its compatibility to be
        // known.
        EXPECT_EQ(Live("CAB-main", 1), nullptr) << "and nothing of it loaded";
    }
}

// Object 1 here is an ordinary probe, so no AssetBundle can be read from the first file. The blank
// one put in its place has a runtime compatibility of 0, which the checks refuse.
TEST_F(AssetBundleTest, AFirstFileWithoutABundleObjectGetsABlankOne)
{
    SerializedFileWriter file;
    AddProbe(file, 1, "lonely");
    WebStreamDownload* download = Download({{"CAB-main", file.Build()}});
    {
        ovrintest::LogCapture log;
        EXPECT_EQ(Open(download), nullptr) << "a blank bundle fails the runtime check";
        EXPECT_TRUE(log.HasMessageContaining("is not compatible with this newer version"));
    }
    // The same download, now without the checks: the refusal before left nothing behind that would
    // stop it.
    AssetBundle* blank = Open(download, false);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->GetRuntimeCompatibility(), 0u);
    // The file does hold a probe titled "lonely", but names are looked up in the bundle's
    // container, and a blank bundle has no entries.
    EXPECT_EQ(blank->LoadNamed("lonely", SerializeProbe::kClassID), nullptr);
    AssetBundle::Unload(blank, true);
}

TEST_F(AssetBundleTest, ClassHashesAreComparedForTheClassesTheBuildLists)
{
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>();
    // The build's only listed class. A bundle's hash for this class has to be 0x1234, while hashes
    // of other classes have nothing to be compared with.
    settings->runtimeClassHashes.emplace(SerializeProbe::kClassID, 0x1234);
    SetGameManagerSlot(kBuildSettingsSlot, settings);
    const struct
    {
        std::vector<std::pair<int32_t, uint32_t>> classes;
        bool accepted;
    } cases[] = {
        {{{SerializeProbe::kClassID, 0x1234}}, true},
        {{{SerializeScriptProbe::kClassID, 0x9999}}, true}, // not listed by the build
        {{{SerializeScriptProbe::kClassID, 0x9999}, {SerializeProbe::kClassID, 0xabcd}}, false},
    };
    for (const auto& c : cases)
    {
        ovrintest::LogCapture log;
        AssetBundle* bundle = Open(Download(Bundle(1, c.classes)));
        EXPECT_EQ(bundle != nullptr, c.accepted);
        if (bundle != nullptr)
        {
            AssetBundle::Unload(bundle, true);
            continue;
        }
        // Hashes are printed as eight hexadecimal digits: 0x1234 becomes 00001234 and 0xabcd
        // becomes 0000abcd.
        EXPECT_TRUE(log.HasMessageContaining("AssetBundle loading failed because the SerializeProbe class "
                                             "serialization hash does not match. Supported: 00001234, loading: "
                                             "0000abcd\n"));
        EXPECT_TRUE(log.HasMessageContaining("could not be loaded because it contains run-time classes of "
                                             "incompatible version."));
        EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main"));
    }
    // The slot is emptied before the object is deleted, so it does not point at a dead object when
    // the next test opens a bundle.
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(settings);
}

TEST_F(AssetBundleTest, SlicesReachingPastThePreloadTableAreClipped)
{
    BundleDirectory directory;
    // A table of one slot, "capital". Whatever a slice says, slot 0 is all there is to load.
    directory.preloadTable = {{0, 5}};
    // "before" starts at -3 with length 4 and covers slots -3 to 0; "after" covers 0 to 999.
    // Clipped to the table, both come down to slot 0.
    directory.container = {{"before", -3, 4, {0, 2}}, {"after", 0, 1000, {0, 4}}};
    SerializedFileWriter file;
    file.AddObjectBytes(1, AssetBundle::kClassID, bundlewriter::WriteBundleDirectory(directory));
    AddProbe(file, 2, "hero");
    AddProbe(file, 4, "sword");
    AddProbe(file, 5, "capital");
    AssetBundle* bundle = Open(Download({{"CAB-main", file.Build()}}));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Title(bundle->LoadNamed("before", SerializeProbe::kClassID)), "hero");
    // Checked before "after" is loaded, since that slice holds "capital" too and would hide a
    // failure of the first.
    EXPECT_EQ(Title(Live("CAB-main", 5)), "capital") << "the part of the slice inside the table";
    EXPECT_EQ(Title(bundle->LoadNamed("after", SerializeProbe::kClassID)), "sword");
}

// A record is compared with a script of the player only if class name, namespace and assembly name
// all match. Every differing hash gets a warning of its own, and one is enough to refuse the
// bundle.
TEST_F(AssetBundleTest, ScriptHashesAreComparedForTheScriptsThePlayerHas)
{
    MonoManager* scripts = CreateObjectFromCode<MonoManager>();
    SetGameManagerSlot(kMonoManagerSlot, scripts);
    // Registers a script and lists it for TearDown, as no bundle file owns it.
    auto addScript = [&](const char* className, const char* nameSpace, uint32_t hash) {
        MonoScript* script = CreateObjectFromCode<MonoScript>();
        script->SetScriptClassName(className);
        script->SetNameSpace(nameSpace);
        script->SetAssemblyName("Game.dll");
        script->SetPropertiesHash(hash);
        scripts->RegisterScript(*script);
        m_Made.push_back(script->GetInstanceID());
    };
    addScript("Hero", "Units", 0x1111);
    addScript("Shop", "", 0x5);
    const struct
    {
        std::vector<bundlewriter::ScriptRecord> records;
        // The warnings expected for the records. An empty list also means that the bundle must
        // open.
        std::vector<std::string> warnings;
    } cases[] = {
        {{{"Hero", "Units", "Game.dll", 0x1111}, {"Shop", "", "Game.dll", 0x5}}, {}},
        // The player has no script of these exact three names: nothing to compare.
        {{{"Hero", "Units", "Other.dll", 0x9}, {"Hero", "", "Game.dll", 0x9}, {"Ghost", "", "Game.dll", 0x9}}, {}},
        {{{"Hero", "Units", "Game.dll", 0x2222}, {"Shop", "", "Game.dll", 0x3}},
         {"AssetBundle loading failed because the Units.Hero script serialization hash does not match. Supported: "
          "00001111, loading: 00002222\n",
          "AssetBundle loading failed because the Shop script serialization hash does not match. Supported: "
          "00000005, loading: 00000003\n"}},
    };
    for (const auto& c : cases)
    {
        ovrintest::LogCapture log;
        // A class mismatch as well: the scripts' verdict comes first.
        AssetBundle* bundle = Open(Download(Bundle(1, {{SerializeProbe::kClassID, 0xabcd}}, c.records)));
        EXPECT_EQ(bundle != nullptr, c.warnings.empty());
        if (bundle != nullptr)
        {
            AssetBundle::Unload(bundle, true);
            continue;
        }
        for (const std::string& warning : c.warnings)
            EXPECT_TRUE(log.HasMessageContaining(warning)) << warning;
        EXPECT_TRUE(log.HasMessageContaining(std::string("The asset bundle '") + kURL +
                                             "' could not be loaded because it references scripts that are not "
                                             "compatible with the currently loaded ones. Rebuild the AssetBundle "
                                             "to fix this error."));
        EXPECT_FALSE(log.HasMessageContaining("class serialization hash"));
        EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main"));
    }
    // Empties the slot before its manager is deleted. The registered scripts live on until
    // TearDown destroys them through m_Made.
    SetGameManagerSlot(kMonoManagerSlot, nullptr);
    Object::DeleteObject(scripts);
}

namespace
{
// Stands in for the scripting bridge: the player has one script, Units.Hero of Game.dll.
bool FindHeroScript(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
                    AssetBundleScriptMatch& match)
{
    // All three names must agree. For anything else the match is left untouched and false says
    // that the player has no such script.
    if (className != "Hero" || nameSpace != "Units" || assemblyName != "Game.dll")
        return false;
    // The hash to compare with and the name to print, which turns up in the warning as
    // "Units.Hero".
    match = {0x1111, "Units.Hero"};
    return true;
}
}

// The lookup alone tells which records meet a script of the player; without one every record passes.
TEST_F(AssetBundleTest, WithoutAScriptLookupEveryScriptRecordPasses)
{
    // The lookup is shared by the whole process, so the installed one is kept and put back.
    const AssetBundleScriptLookup installed = GetAssetBundleScriptLookup();
    const std::string warning = "AssetBundle loading failed because the Units.Hero script serialization hash does "
                                "not match. Supported: 00001111, loading: 00002222\n";
    // The elements of a braced list in a range-based for must have one type, so the null is
    // converted to the lookup's type explicitly.
    for (AssetBundleScriptLookup lookup : {&FindHeroScript, AssetBundleScriptLookup(nullptr)})
    {
        SCOPED_TRACE(lookup != nullptr ? "a lookup" : "none");
        ovrintest::LogCapture log;
        SetAssetBundleScriptLookup(lookup);
        // Hero's hash 0x2222 differs from the lookup's 0x1111, so the bundle is refused while the
        // lookup is set. Shop is unknown to the lookup and must raise no warning in either round.
        AssetBundle* bundle = Open(Download(Bundle(1, {}, {{"Hero", "Units", "Game.dll", 0x2222},
                                                           {"Shop", "", "Game.dll", 0x5}})));
        // Put back right after the open and before the expectations, as only the open needs the
        // replacement.
        SetAssetBundleScriptLookup(installed);
        EXPECT_EQ(bundle == nullptr, lookup != nullptr);
        EXPECT_EQ(log.HasMessageContaining(warning), lookup != nullptr);
        EXPECT_FALSE(log.HasMessageContaining("Shop"));
        if (bundle != nullptr)
            AssetBundle::Unload(bundle, true);
    }
}

// Each case opens a bundle of its own and unloads it with its objects. Otherwise "extra", loaded
// in the first case, would already be there in the second and prove nothing.
TEST_F(AssetBundleTest, AsynchronousLoadConcurrencyReadsTheEntrysSliceOnTheLoadingThread)
{
    // "icons/sword" lists the extra file's probe; the empty name stands for the main asset, whose
    // slice is that probe and "capital".
    const struct
    {
        const char* name;
        // The objects that must be in memory afterwards, as file and local ID. "ICONS/SWORD" has a
        // slice of one slot, the main asset one of two.
        std::vector<std::pair<const char*, int32_t>> loaded;
    } cases[] = {
        {"ICONS/SWORD", {{"CAB-extra", 1}}},
        {"", {{"CAB-extra", 1}, {"CAB-main", 5}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssetBundle* bundle = Open(Download(Bundle()));
        ASSERT_NE(bundle, nullptr);
        PreloadLevelOperation* operation = LoadAssetBundleAsync(*bundle, c.name);
        ASSERT_NE(operation, nullptr);
        // Blocks until the queued reads are through, so the checks below don't race with the
        // loading thread.
        PreloadManager::Get().WaitForAllOperations();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        for (const auto& [file, localID] : c.loaded)
            EXPECT_NE(Live(file, localID), nullptr) << file << " " << localID;
        EXPECT_EQ(Live("CAB-main", 4), nullptr) << "the asset itself is loaded when asked for";
        // The caller holds a reference to the operation and has to give it back, finished or not.
        operation->Release();
        AssetBundle::Unload(bundle, true);
    }
}

TEST_F(AssetBundleTest, AsynchronousLoadsWithNothingToReadAreFinishedAtOnce)
{
    AssetBundle* bundle = Open(Download(Bundle()));
    ASSERT_NE(bundle, nullptr);
    // Loads "sword" and, through its slice, "extra".
    ASSERT_NE(bundle->LoadNamed("Icons/Sword", SerializeProbe::kClassID), nullptr);
    // Removes "extra" again while "sword" stays. The "icons/sword" case now has an unread slice,
    // so the operation is finished at once because the asset is loaded, not because nothing is
    // missing.
    Object::DestroyByInstanceID(m_Manager->InstanceIDFromPathAndLocalID("CAB-extra", 1));
    // No entry; an entry whose slice is empty; an asset that is loaded already (its slice is not).
    for (const char* name : {"nothing", "hero", "icons/sword"})
    {
        SCOPED_TRACE(name);
        // The caller gets an operation in these cases too, already done and with full progress,
        // and releases it as usual.
        PreloadLevelOperation* operation = LoadAssetBundleAsync(*bundle, name);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();
    }
    EXPECT_FALSE(PreloadManager::IsCreated()) << "nothing was queued";
    // A lookup of "extra" still fails, so the slice was not read directly either, without the
    // queue.
    EXPECT_EQ(Live("CAB-extra", 1), nullptr);
}

// Pins the class's registration and the layout of its serialized fields. Stored bundles are read
// by that layout, so a change in names, types, sizes or order shows here.
TEST_F(AssetBundleTest, TheClassAndItsTypeTree)
{
    const ClassRecord* record = Object::FindClassRecord(AssetBundle::kClassID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "AssetBundle");
    EXPECT_EQ(Object::GetBaseClassID(AssetBundle::kClassID), 130);
    EXPECT_FALSE(record->isAbstract);

    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    m_Made.push_back(bundle->GetInstanceID());
    EXPECT_TRUE(bundle->SpecialClassFlag());
    // A bundle created from code starts at 1, unlike the blank one made for a file without a
    // bundle object, which has 0.
    EXPECT_EQ(bundle->GetRuntimeCompatibility(), 1u);

    TypeTreeNode tree;
    GenerateObjectTypeTree(*bundle, tree, kTransferNoOptions);
    EXPECT_EQ(tree.m_Type, "AssetBundle");
    EXPECT_EQ(tree.m_Version, 3);
    const struct
    {
        const char* path;
        const char* type;
        // -1 marks a size that varies, as for strings, maps and records that hold strings.
        // AssetInfo is fixed: two ints of 4 bytes and a PPtr of 8 make 16.
        int32_t byteSize;
    } fields[] = {
        {"m_PreloadTable.Array.data", "PPtr<Object>", 8},
        {"m_Container", "map", -1},
        {"m_Container.Array.data.first", "string", -1},
        {"m_Container.Array.data.second", "AssetInfo", 16},
        {"m_MainAsset.preloadIndex", "int", 4},
        {"m_MainAsset.preloadSize", "int", 4},
        {"m_MainAsset.asset", "PPtr<Object>", 8},
        {"m_ScriptCompatibility.Array.data", "AssetBundleScriptInfo", -1},
        {"m_ScriptCompatibility.Array.data.className", "string", -1},
        {"m_ScriptCompatibility.Array.data.nameSpace", "string", -1},
        {"m_ScriptCompatibility.Array.data.assemblyName", "string", -1},
        {"m_ScriptCompatibility.Array.data.hash", "unsigned int", 4},
        {"m_ClassCompatibility.Array.data.first", "int", 4},
        {"m_ClassCompatibility.Array.data.second", "unsigned int", 4},
        {"m_RuntimeCompatibility", "unsigned int", 4},
    };
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.path);
        const TypeTreeNode* node = TypeTreeFindChildByPath(tree, field.path);
        // Ends the test here, as the node is used next; the dump shows which fields the tree does
        // have.
        ASSERT_NE(node, nullptr) << tree.Dump();
        EXPECT_EQ(node->m_Type, field.type);
        EXPECT_EQ(node->m_ByteSize, field.byteSize);
    }
    // A container name is aligned by its string form only, like the element of any container.
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "m_Container.Array.data.first")->m_MetaFlags & kMetaAlignAfter, 0u);
    EXPECT_NE(TypeTreeFindChildByPath(tree, "m_Container.Array.data.first.Array")->m_MetaFlags & kMetaAlignAfter, 0u);
    // The lookups above find a field wherever it stands, so the order of the top-level fields is
    // compared separately.
    std::vector<std::string> order;
    for (const TypeTreeNode& child : tree.m_Children)
        order.push_back(child.m_Name);
    EXPECT_EQ(order, (std::vector<std::string>{"m_Name", "m_PreloadTable", "m_Container", "m_MainAsset",
                                               "m_ScriptCompatibility", "m_ClassCompatibility",
                                               "m_RuntimeCompatibility"}));
}

// A bundle created from code belongs to no download. Unload then logs an error and returns without
// destroying the bundle, even though it was asked to destroy objects, so TearDown has to do it
// through m_Made.
TEST_F(AssetBundleTest, UnloadingABundleOfNoDownloadChangesNothing)
{
    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    const int32_t id = bundle->GetInstanceID();
    m_Made.push_back(id);
    ovrintest::LogCapture log;
    AssetBundle::Unload(bundle, true);
    EXPECT_TRUE(log.HasMessageContaining("Resource file has already been unloaded."));
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), bundle) << "the bundle stays";
}

// Provokes three failures in a row and checks the entries as a whole, so their number and order
// count as well as their modes.
TEST_F(AssetBundleTest, MessagesAreLoggedWithoutASourceFile)
{
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>();
    settings->runtimeClassHashes.emplace(SerializeProbe::kClassID, 0x1234);
    SetGameManagerSlot(kBuildSettingsSlot, settings);
    ovrintest::LogCapture log;
    // Stops at the name check and logs one error.
    EXPECT_EQ(Open(Download({{"other", Garbage()}})), nullptr);
    // Logs two entries: a warning with the two hashes of the class, then an error that the bundle
    // could not be loaded.
    EXPECT_EQ(Open(Download(Bundle(1, {{SerializeProbe::kClassID, 0xabcd}}))), nullptr);
    AssetBundle* blank = CreateObjectFromCode<AssetBundle>();
    m_Made.push_back(blank->GetInstanceID());
    AssetBundle::Unload(blank, false);

    const std::vector<ovrintest::CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // In order: the refused name, the hash mismatch, the refused bundle and the unload without a
    // download. Only the hash mismatch is a warning.
    const int modes[] = {kLogModeError, kLogModeWarning, kLogModeError, kLogModeError};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(entries[i].message);
        EXPECT_EQ(entries[i].file, "");
        EXPECT_EQ(entries[i].mode, modes[i]);
    }
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(settings);
}

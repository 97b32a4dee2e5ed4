// Text assets and script assets as stored, and bundle entries loaded by managed type.

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstring>

namespace ovrintest
{
namespace
{
// Compares stored bytes with streams assembled by hand, and checks which classes and objects the
// scripting layer finds. Two helpers run an object's own transfer to and from a byte vector, and
// the Put helpers append fields in the stored layout, so a test can state an expected stream or
// feed one in. Other tests load a second scripting manager with a chosen assembly list. Such a
// load also changes the common class table that all managers share, so these tests finish by
// loading the usual manager again.
std::vector<uint8_t> Write(Object& object)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(cacher);
    object.VirtualTransfer(transfer);
    // The transfer writes through a cache, so the bytes are returned only after writing has been
    // completed.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Fills an existing object in place from the whole buffer. It runs the transfer alone and does not
// call AfterLoad, so a caller that needs that step has to do it.
void Read(Object& object, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    object.VirtualTransfer(transfer);
    transfer.GetCachedReader().End();
}

void PutInt(std::vector<uint8_t>& bytes, int32_t value)
{
    // The offset is taken before the resize, and the pointer is formed after it, because growing
    // the vector can move its storage.
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    // Copies the value in the host's byte order; on a little-endian machine 2 becomes 02 00 00 00.
    std::memcpy(bytes.data() + at, &value, 4);
}

// A length, the bytes and zeros to the next multiple of 4.
void PutText(std::vector<uint8_t>& bytes, const std::string& text)
{
    PutInt(bytes, int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // Rounds the size of the whole buffer, not of the text. "hello" takes 4 + 5 = 9 bytes and is
    // padded to 12. This matches padding per field only while the buffer starts at a multiple of
    // 4, so a single byte may only come last.
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class AssetTest : public BridgeTest
{
};

TEST_F(AssetTest, AScriptingManagerWithoutTheEngineAPIOrAnyAssemblyNamesWhatIsMissing)
{
    const struct
    {
        std::vector<std::string> names;
        // Each listed message has to appear, but others may as well: with no engine API, many
        // lookups fail.
        std::vector<std::string> messages;
    } cases[] = {
        {{}, {"The scripting manager lists no script assemblies (the engine API 'OvrinEngine.dll' comes first): scripts cannot run."}},
        {{"Absent.dll"},
         {"The first script assembly must be the engine API 'OvrinEngine.dll'; found 'Absent.dll'.",
          "Unable to find type [OvrinEngine.dll]OvrinEngine.MonoBehaviour"}},
        {{"BridgeTests.dll"},
         {"The first script assembly must be the engine API 'OvrinEngine.dll'; found 'BridgeTests.dll'.",
          "Unable to find type [OvrinEngine.dll]OvrinEngine.Object"}},
    };
    for (const auto& row : cases)
    {
        LogCapture quiet; // made before its list is set, it reports the list empty
        auto* manager = CreateObjectFromCode<MonoManager>();
        // Drops what the manager logged while it was being made, so that the checks see only the
        // messages of the load.
        quiet.Clear();
        // The list has to be set before AfterLoad, which looks up the assemblies and classes by
        // these names.
        manager->SetAssemblyNames(row.names);
        manager->AfterLoad(0);
        for (const std::string& message : row.messages)
            EXPECT_TRUE(quiet.HasMessageContaining(message)) << message;
        EXPECT_FALSE(manager->IsScriptingReady());
        // The extra manager is deleted in each pass, before the next one is made.
        Object::DeleteObject(manager);
    }
    // The tests' own manager wakes again with the engine API and the test assembly.
    AccessMonoManager()->AfterLoad(0);
    EXPECT_TRUE(AccessMonoManager()->IsScriptingReady());
}

// Compares whole strings, unlike the log checks, which look for a part of a message. An entry must
// be given as "[assembly]namespace.name".
bool Lists(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The table's rows: the 133 looked up by name (with the derived Single array, the 134 entries the
// scripting manager's record holds), then the engine's own four.
#define OVRIN_COUNT_COMMON_ENTRY(...) +1
// The entry list takes one macro for each of its three kinds of row; the same counter is passed
// for all three, so the expansion reads 0 +1 +1 and so on. The leading 0 keeps it a valid
// expression.
constexpr int kCommonEntryRows =
    0 OVRIN_COMMON_SCRIPTING_ENTRIES(OVRIN_COUNT_COMMON_ENTRY, OVRIN_COUNT_COMMON_ENTRY, OVRIN_COUNT_COMMON_ENTRY);
#undef OVRIN_COUNT_COMMON_ENTRY
// Adding or removing a row stops the build here until the count of 137 is changed on purpose.
static_assert(kCommonEntryRows == 133 + 4);

TEST_F(AssetTest, TheCommonTableFindsEveryEntryWhoseClassExistsAndListsTheRestInOnePlace)
{
    LogCapture log;
    // Loads again under the capture, since the fixture's own load happened before it and its
    // messages would be missed.
    AccessMonoManager()->AfterLoad(0);
    EXPECT_EQ(log.CountMessagesContaining("Unable to find"), 0u);
    EXPECT_EQ(log.CountMessagesContaining("couldn't be found"), 0u);
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const std::vector<std::string>& notFound = GetCommonScriptingEntriesNotFound();
    // Each entry is its class as the by-name search finds it; the core library comes first.
    const struct
    {
        TavrecClass* entry;
        const char* nameSpace;
        const char* name;
    } classes[] = {
        {common.monoBehaviour, "OvrinEngine", "MonoBehaviour"}, {common.rectOffset, "OvrinEngine", "RectOffset"},
        {common.guiStyle, "OvrinEngine", "GUIStyle"},           {common.animationCurve, "OvrinEngine", "AnimationCurve"},
        {common.gradient, "OvrinEngine", "Gradient"},           {common.engineObject, "OvrinEngine", "Object"},
        {common.systemEnum, "System", "Enum"},                  {common.multicastDelegate, "System", "MulticastDelegate"},
        {common.systemDouble, "System", "Double"},              {common.asyncOperation, "OvrinEngine", "AsyncOperation"},
        {common.vector2, "OvrinEngine", "Vector2"},             {common.vector3, "OvrinEngine", "Vector3"},
        {common.vector4, "OvrinEngine", "Vector4"},             {common.color, "OvrinEngine", "Color"},
        {common.color32, "OvrinEngine", "Color32"},         {common.rect, "OvrinEngine", "Rect"},
        {common.quaternion, "OvrinEngine", "Quaternion"},      {common.matrix4x4, "OvrinEngine", "Matrix4x4"},
        {common.bounds, "OvrinEngine", "Bounds"},              {common.layerMask, "OvrinEngine", "LayerMask"},
        {common.raycastHit, "OvrinEngine", "RaycastHit"},      {common.collider, "OvrinEngine", "Collider"},
        {common.raycastHit2D, "OvrinEngine", "RaycastHit2D"},
        {common.gameCenterPlatform, "OvrinEngine.SocialPlatforms.GameCenter", "GameCenterPlatform"},
        {common.gcScoreData, "OvrinEngine.SocialPlatforms.GameCenter", "GcScoreData"},
    };
    for (const auto& row : classes)
    {
        // Needed besides the comparison below: if the table and the search both failed, two null
        // pointers would compare equal.
        EXPECT_NE(row.entry, nullptr) << row.name;
        EXPECT_EQ(row.entry, ScriptingFindClass(row.nameSpace, row.name)) << row.name;
    }
    for (ScriptingMethod method : {common.extractStackTrace, common.postprocessStacktrace, common.callLogCallback,
                                   common.doSendMouseEvents, common.canvasSendWillRenderCanvases})
        EXPECT_NE(method, nullptr);
    // These two are interface methods of the core library. The image of the declaring class is
    // checked, so a method of the same name from another assembly would not pass.
    for (ScriptingMethod method : {common.iEnumeratorMoveNext, common.iDisposableDispose})
    {
        // Stops here on null, because the next line asks the method for its class.
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(tavrec::api::ClassImage(tavrec::api::MethodClass(method)), tavrec::api::CorlibImage());
    }
    // This entry is not looked up by name but derived from the element class as an array of rank
    // 1. The runtime has one class for that pair, so the pointers can be compared.
    EXPECT_EQ(common.singleArray, tavrec::api::ArrayClassOf(common.single, 1));
    // Classes of areas not built yet and optional modules are null without a message, and listed.
    const struct
    {
        const void* entry;
        const char* listed;
    } absent[] = {
        {common.formerlySerializedAs, "[OvrinEngine.dll]OvrinEngine.FormerlySerializedAsAttribute"},
    };
    for (const auto& row : absent)
    {
        EXPECT_EQ(row.entry, nullptr) << row.listed;
        EXPECT_TRUE(Lists(notFound, row.listed)) << row.listed;
    }
    // The reverse check: an entry that was found must not be in the list.
    EXPECT_FALSE(Lists(notFound, "[OvrinEngine.dll]OvrinEngine.MonoBehaviour"));
    // The two Event entries hold the same class, found or not.
    EXPECT_EQ(common.eventClass, common.eventClassSecondEntry);
    EXPECT_TRUE(AccessMonoManager()->IsScriptingReady());
}

// The manager is given a loaded assembly that is not the engine API, so the engine's classes are
// out of its reach. An exact count of 1 catches both a missing report and an entry reported twice.
TEST_F(AssetTest, AManagerWithoutTheEngineAPILogsEachMissingPlainEntryOnceAndNoOptionalOne)
{
    LogCapture quiet;
    auto* manager = CreateObjectFromCode<MonoManager>();
    quiet.Clear();
    manager->SetAssemblyNames({"BridgeTests.dll"});
    manager->AfterLoad(0);
    EXPECT_EQ(quiet.CountMessagesContaining("Unable to find type [OvrinEngine.dll]OvrinEngine.RectOffset"), 1u);
    EXPECT_EQ(quiet.CountMessagesContaining("Unable to find type [OvrinEngine.dll]OvrinEngine.GUIStyle"), 1u);
    EXPECT_EQ(quiet.CountMessagesContaining("Unable to find type [OvrinEngine.dll]OvrinEngine.AsyncOperation"), 1u);
    // Being a partial match, this covers RaycastHit and RaycastHit2D together: optional entries
    // stay null without a message.
    EXPECT_FALSE(quiet.HasMessageContaining("RaycastHit"));
    EXPECT_EQ(quiet.CountMessagesContaining("Unable to find type [OvrinEngine.dll]OvrinEngine.Vector3"), 1u);
    // The core library is searched first, whatever the assembly list names.
    EXPECT_FALSE(quiet.HasMessageContaining("[mscorlib.dll]"));
    EXPECT_NE(GetCommonScriptingClasses().iEnumeratorMoveNext, nullptr);
    // The common table now shows the result of this manager's load, even though another manager
    // loaded it before.
    EXPECT_EQ(GetCommonScriptingClasses().guiStyle, nullptr);
    EXPECT_FALSE(manager->IsScriptingReady());
    Object::DeleteObject(manager);
    // Fills the shared table again; the load above left null entries in it, such as guiStyle.
    AccessMonoManager()->AfterLoad(0);
    EXPECT_TRUE(AccessMonoManager()->IsScriptingReady());
}

TEST_F(AssetTest, AnAssemblyThatIsNotLoadedLeavesANullImageSilentlyAndTheOthersStillServe)
{
    auto* manager = CreateObjectFromCode<MonoManager>();
    // The absent name stands in the middle on purpose, so that a loader which skipped it would
    // shift the assembly after it.
    manager->SetAssemblyNames({"OvrinEngine.dll", "Absent.dll", "BridgeTests.dll"});
    LogCapture log;
    manager->AfterLoad(0);
    EXPECT_EQ(log.EntryCount(), 0u);
    // The missing assembly keeps its place. Images and names therefore share indices, and index 2
    // is still BridgeTests.dll.
    ASSERT_EQ(manager->GetAssemblyImages().size(), 3u);
    EXPECT_NE(manager->GetAssemblyImage(0), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr);
    EXPECT_NE(manager->GetAssemblyImage(2), nullptr);
    // One past the last index gives null, the same answer as an assembly that is not loaded.
    EXPECT_EQ(manager->GetAssemblyImage(3), nullptr);
    EXPECT_EQ(manager->GetAssemblyIndex(manager->GetAssemblyImage(2)), 2);
    // The manager's own address serves as a pointer that no slot holds; an unknown image gives -1.
    EXPECT_EQ(manager->GetAssemblyIndex(reinterpret_cast<TavrecImage*>(manager)), -1);
    // Recorder belongs to the assembly after the gap, so finding it shows that the search goes on
    // past a null image.
    EXPECT_NE(ScriptingFindClass("", "Recorder"), nullptr);
    EXPECT_TRUE(manager->IsScriptingReady());
    Object::DeleteObject(manager);
    AccessMonoManager()->AfterLoad(0);
}

TEST_F(AssetTest, TheScriptSetIsDescribedAsASetOfScriptReferences)
{
    TypeTreeNode tree;
    // Describes the live manager's layout without writing its data; the rows below then walk the
    // tree by dotted path.
    GenerateObjectTypeTree(*AccessMonoManager(), tree, 0);
    const struct
    {
        const char* path;
        const char* type;
    } cases[] = {
        {"m_Scripts", "set"},
        {"m_Scripts.Array", "Array"},
        {"m_Scripts.Array.data", "PPtr<MonoScript>"},
        {"m_AssemblyNames", "vector"},
    };
    for (const auto& row : cases)
    {
        const TypeTreeNode* node = TypeTreeFindChildByPath(tree, row.path);
        // Stops at a path that does not exist, since the node is dereferenced next.
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->m_Type, row.type) << row.path;
    }
}

TEST_F(AssetTest, ATextAssetStoresItsTextThenItsPathEachPaddedToFour)
{
    auto* asset = CreateObjectFromCode<TextAsset>();
    m_Objects.push_back(asset->GetInstanceID());
    // An untouched asset is three empty strings: the name, the text and the path. Each is only a
    // zero length, so the stream is 12 zero bytes, and PutInt with 0 writes the same as an empty
    // PutText.
    std::vector<uint8_t> empty;
    PutText(empty, "");
    PutInt(empty, 0);
    PutInt(empty, 0);
    EXPECT_EQ(Write(*asset), empty);

    EXPECT_TRUE(asset->SetScript("hello"));
    asset->SetPathName("a/b");
    asset->SetName("notes");
    std::vector<uint8_t> expected;
    // The name from the base object comes first, then the text, then the path. With padding they
    // take 12, 12 and 8 bytes, 32 in all.
    PutText(expected, "notes");
    PutText(expected, "hello");
    PutText(expected, "a/b");
    const std::vector<uint8_t> bytes = Write(*asset);
    EXPECT_EQ(bytes, expected);

    auto* copy = CreateObjectFromCode<TextAsset>();
    m_Objects.push_back(copy->GetInstanceID());
    // Reads the written bytes into a fresh object, so the text and the path checked below can only
    // come from the stream.
    Read(*copy, bytes);
    EXPECT_EQ(copy->GetScriptText(), "hello");
    EXPECT_EQ(copy->GetPathName(), "a/b");
    // Plain text names no class: the same empty string every time.
    EXPECT_TRUE(copy->GetScriptClassName().empty());
    // Compares addresses, not contents: two different assets return a reference to one shared
    // string.
    EXPECT_EQ(&copy->GetScriptClassName(), &asset->GetScriptClassName());
}

TEST_F(AssetTest, AScriptAssetStoresNoTextAndNamesItsClass)
{
    MonoScript& script = Script("Recorder");
    // Goes through the base type, so the calls below show what code that knows only text assets
    // gets from a script asset.
    TextAsset& asText = script;
    // Reports success although nothing is kept; the expected stream below has no trace of
    // "ignored".
    EXPECT_TRUE(asText.SetScript("ignored"));
    EXPECT_EQ(asText.GetScriptClassName(), "Recorder");
    std::vector<uint8_t> expected;
    PutText(expected, "");   // name
    PutInt(expected, 0);     // execution order
    PutInt(expected, 0);     // properties hash
    PutText(expected, "Recorder");
    PutText(expected, "");
    PutText(expected, "BridgeTests.dll");
    // A single byte with no padding after it. The fields before it take 48 bytes, so the stream
    // ends at 49, and PutInt would make the comparison fail.
    expected.push_back(0); // not an editor script
    EXPECT_EQ(Write(script), expected);
}

TEST_F(AssetTest, BundleEntriesLoadByManagedTypeThemselvesOrByAComponent)
{
    GameObject& hero = MakeGameObject("hero");
    // The game object already has its Transform at index 0, so this behaviour gets index 1; the
    // checks below rely on both positions.
    AddScript(hero, Script("QueryDerived"));
    MonoScript& script = Script("QueryOther");
    // A bundle with the entries "hero" (the game object) and "item" (a script asset), references
    // stored as instance IDs.
    std::vector<uint8_t> bytes;
    PutText(bytes, "bundle");
    PutInt(bytes, 0); // preload table
    // The number of entries, which must match the number of times the loop below runs.
    PutInt(bytes, 2);
    // Each entry is a key, two ints for the preload slice and two for the reference. "hero" takes
    // 8 + 8 + 8 = 24 bytes.
    for (const auto& [key, id] : {std::pair<std::string, int32_t>{"hero", hero.GetInstanceID()}, {"item", script.GetInstanceID()}})
    {
        PutText(bytes, key);
        PutInt(bytes, 0); // preload slice
        PutInt(bytes, 0);
        PutInt(bytes, id); // without file conversion the instance ID, then an unused path ID
        PutInt(bytes, 0);
    }
    // The same shape as an entry without its key: a preload slice and a reference, two ints each,
    // all zero.
    for (int i = 0; i < 4; ++i)
        PutInt(bytes, 0); // main asset
    PutInt(bytes, 0);     // script records
    PutInt(bytes, 0);     // class records
    PutInt(bytes, 1);     // runtime compatibility
    auto* bundle = CreateObjectFromCode<AssetBundle>();
    m_Objects.push_back(bundle->GetInstanceID());
    // The stream has no field names, so the order and width of everything put above must match the
    // bundle's transfer exactly; one int too few would shift all that follows.
    Read(*bundle, bytes);
    // The key was stored as "hero", so this also shows that the lookup ignores case. It stops the
    // test on failure, because every check below needs a bundle that was read correctly.
    ASSERT_EQ(bundle->LoadNamed("HERO", GameObject::kClassID), &hero);

    auto classNamed = [](const char* nameSpace, const char* name) { return ScriptingFindClass(nameSpace, name); };
    // A script class: the game object's behaviour; an engine API class: the object itself or its component.
    EXPECT_EQ(LoadNamedOfScriptType(*bundle, "hero", classNamed("", "QueryBase")), hero.GetComponentAtIndex(1));
    EXPECT_EQ(LoadNamedOfScriptType(*bundle, "hero", classNamed("OvrinEngine", "Transform")), hero.GetComponentAtIndex(0));
    // The class exists, but the game object has no behaviour of it, so the entry is found and the
    // result is still null.
    EXPECT_EQ(LoadNamedOfScriptType(*bundle, "hero", classNamed("", "QueryOther")), nullptr);
    // The entry is the script asset that describes QueryOther, not an instance of that class, so
    // asking for the class does not return it.
    EXPECT_EQ(LoadNamedOfScriptType(*bundle, "item", classNamed("", "QueryOther")), nullptr);
    std::vector<Object*> all;
    LoadAllOfScriptType(*bundle, classNamed("OvrinEngine", "Behaviour"), all);
    // Only the script's behaviour qualifies: a Transform is a component but not a Behaviour, and
    // neither the game object nor the script asset is one.
    EXPECT_EQ(all, (std::vector<Object*>{hero.GetComponentAtIndex(1)}));
    all.clear();
    LoadAllOfScriptType(*bundle, classNamed("OvrinEngine", "Object"), all);
    // With the widest type, the game object counts itself and then adds just its first matching
    // component, the Transform. The behaviour at index 1 matches too but is not listed.
    EXPECT_EQ(all, (std::vector<Object*>{&hero, hero.GetComponentAtIndex(0), &script}));
}
}
}

// What scripts reach of packaged content: asset bundles opened from a download of files the content
// writer made, resources by path and type, text assets, and the operations a coroutine waits for.

#include "Managed/Engine/Assets/AssetBundle.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundleCreateOperation.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/ScriptBindings/AsyncOperationWrapper.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/ThrownBy.h"


namespace ovrintest
{
namespace
{
using tavrec::vm::Ref;
using ManagedObject = ovrinengine::Object;

Ref<TavrecString> Managed(const char* utf8)
{
    return ScriptingStringNew(utf8);
}

ManagedObject* WrapperOf(Object* object)
{
    return static_cast<ManagedObject*>(ToManagedObject(ObjectToScriptingWrapper(object)));
}

// The lookups below pass a missing asset straight through this and count on null coming out, so
// the result has to be checked before use.
Object* NativeOf(ManagedObject* wrapper)
{
    return ScriptingObjectGetNativePointer(ToScriptingObject(wrapper));
}

template <class T> tavrec::vm::corlib::SystemType* TypeOf()
{
    return ovrinengine::TypeObjectOf<T>();
}

// Keeps the array's order and length, so callers can compare positions and counts directly.
std::vector<Object*> NativesOf(tavrec::vm::ArrayOf<Ref<ManagedObject>>* array)
{
    std::vector<Object*> natives;
    for (int32_t i = 0; i < array->Length(); ++i)
        natives.push_back(NativeOf(array->Data()[i].Get()));
    return natives;
}

// An object of another class gives a marker string instead of an empty one, so a comparison with
// "" fails when a lookup returns something that is not a text asset.
std::string TextOf(Object* object)
{
    auto* asset = ObjectCast<TextAsset>(object);
    return asset != nullptr ? asset->GetScriptText() : "(not a text asset)";
}

// The text is a std::string so that a NUL inside it survives. The asset is made in code and
// nothing here owns it: the caller deletes it or records its instance ID for clean-up.
TextAsset* MakeText(const char* name, const std::string& text)
{
    auto* asset = CreateObjectFromCode<TextAsset>();
    asset->SetName(name);
    asset->SetScriptText(text);
    return asset;
}

class ContentScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        setenv("OVRIN_USER_DATA_PATH", m_UserData.Path().c_str(), 1);
    }
    void TearDown() override
    {
        // Operations still pending are finished before the downloads are let go, since a load in
        // progress may be reading a bundle opened from one of them.
        PreloadManager::Get().WaitForAllOperations();
        for (WebStreamDownload* download : m_Downloads)
            download->Release();
        BridgeTest::TearDown();
        unsetenv("OVRIN_USER_DATA_PATH");
    }

    // The bundle "content": "hero" (a game object with its transform, the main asset), "notes" (a
    // text asset holding a NUL), "twin" twice (a text asset, then a second game object) and "épée"
    // (a text asset under a non-ASCII name). Written by the content writer, downloaded and opened,
    // so that every asset loads from the bundle's file.
    AssetBundle* OpenContentBundle()
    {
        GameObject* hero = CreateGameObjectWithComponentList("Hero", 0, 0, "Transform", nullptr);
        GameObject* twinObject = CreateGameObjectWithComponentList("TwinObject", 0, 0, "Transform", nullptr);
        // The explicit length of 7 (three letters, the NUL, three letters) is needed because
        // building the string from the literal alone would stop at the NUL and store just "abc".
        TextAsset* notes = MakeText("notes", std::string("abc\0def", 7));
        TextAsset* twinText = MakeText("twin", "first twin");
        TextAsset* sword = MakeText("sword", "blade");
        bundlewriter::BundleDirectory directory;
        directory.name = "content";
        // The text asset is listed before the game object under "twin". Equal keys keep this
        // order, so it decides what an untyped load of "twin" returns.
        directory.container = {BundleEntry("hero", hero), BundleEntry("notes", notes), BundleEntry("twin", twinText),
                               BundleEntry("twin", twinObject), BundleEntry("épée", sword)};
        directory.mainAsset = BundleEntry("", hero);
        // The object list names the two transforms as well as their game objects, while the
        // container above lists only the assets that can be asked for by name.
        const std::vector<uint8_t> stream =
            bundlewriter::WriteBundleStream("CAB-content", directory,
                                            {hero, hero->GetComponentAtIndex(0), twinObject,
                                             twinObject->GetComponentAtIndex(0), notes, twinText, sword});
        // With the originals gone before the bundle is opened, a later load cannot find them in
        // memory and has to read the written stream. Destroying a game object takes its transform
        // with it; the text assets are deleted one by one.
        DestroyObjectImmediate(hero);
        DestroyObjectImmediate(twinObject);
        for (Object* object : std::initializer_list<Object*>{notes, twinText, sword})
            Object::DeleteObject(object);
        auto* download = new WebStreamDownload("", 1, 0);
        // This reference is the one TearDown gives back through m_Downloads, so the download
        // outlives the bundle that a test opens from it.
        download->Retain();
        m_Downloads.push_back(download);
        download->FeedData(stream.data(), stream.size(), true);
        // The stream has to be fed completely and registered before the bundle is opened, because
        // the opening reads the files that the download unpacked.
        download->FinishAndRegister();
        return OpenAssetBundleFromStreamFiles(download, "http://127.0.0.1/content.bundle", true);
    }

    // Runs the coroutine on a host behaviour until it records "resumed", at most frames frames. The
    // operation's completion resumes it at once, inside the preload manager's step.
    bool YieldUntilResumed(TavrecObjectHeader* yielded, int frames)
    {
        // The coroutine runs up to its yield here, so the operation is awaited before the loop
        // lets it complete.
        StartYieldingOnce(yielded);
        for (int frame = 0; frame < frames; ++frame)
        {
            // Completing the operations comes first because it may resume the coroutine on the
            // spot. Those events are taken before a frame is run, and a frame runs only if they
            // hold no "resumed"; that covers a yield which resumes in the frame's own pass
            // instead.
            PreloadManager::Get().WaitForAllOperations();
            if (HasResumed(TakeEvents()) || HasResumed(Frame()))
                return true;
        }
        return false;
    }

    // As a member, the folder lives until after TearDown, so the environment variable is unset
    // before the folder it names goes away.
    TemporaryFolder m_UserData;
    // Raw pointers, each owed exactly one Release in TearDown. A test that opens the bundle twice
    // adds two entries.
    std::vector<WebStreamDownload*> m_Downloads;
};

TEST_F(ContentScriptTest, ABundleLoadsByLowerCasedNameAndByTypeAndListsAllOfAType)
{
    AssetBundle* native = OpenContentBundle();
    ASSERT_NE(native, nullptr);
    auto* bundle = static_cast<ovrinengine::AssetBundle*>(WrapperOf(native));
    GameObject* hero = ObjectCast<GameObject>(NativeOf(bundle->Load(Managed("Hero")).Get()));
    ASSERT_NE(hero, nullptr) << "Hero finds hero";
    EXPECT_STREQ(hero->GetName(), "Hero");
    // The main asset is the very object that the load by name returned: an asset already loaded is
    // handed out again, not read into a second copy.
    EXPECT_EQ(NativeOf(bundle->get_mainAsset().Get()), hero);
    const struct
    {
        const char* name;
        tavrec::vm::corlib::SystemType* type; // managed-pointer-lint: allowed (a table on the stack; type objects live as long as their classes)
        // An empty text means that the lookup must find nothing.
        std::string text; // of the text asset found, "" for none
    } byName[] = {
        {"NOTES", TypeOf<ManagedObject>(), std::string("abc\0def", 7)},
        {"twin", TypeOf<ManagedObject>(), "first twin"}, // the first of two entries
        {"twin", TypeOf<ovrinengine::TextAsset>(), "first twin"},
        {"épée", TypeOf<ovrinengine::TextAsset>(), "blade"},
        {"ÉPÉE", TypeOf<ovrinengine::TextAsset>(), ""}, // only ASCII letters are lowered
        {"missing", TypeOf<ManagedObject>(), ""},
        {"hero", TypeOf<ovrinengine::TextAsset>(), ""},
    };
    for (const auto& row : byName)
    {
        Object* found = NativeOf(bundle->Load(Managed(row.name), row.type).Get());
        // A null result is turned into "" before the comparison. For "hero" asked for as a text
        // asset, finding the game object anyway would give the marker from TextOf and fail the
        // row.
        EXPECT_EQ(found != nullptr ? TextOf(found) : "", row.text) << row.name;
    }
    // A component type gives the prefab's component; the second twin is the game object.
    Object* transform = NativeOf(bundle->Load(Managed("hero"), TypeOf<ovrinengine::Transform>()).Get());
    EXPECT_EQ(transform, hero->GetComponentAtIndex(0));
    // The type test skips the first entry named "twin", a text asset, and goes on to the second; a
    // lookup that stopped at the first matching name would return null.
    auto* twinObject = ObjectCast<GameObject>(NativeOf(bundle->Load(Managed("twin"), TypeOf<ovrinengine::GameObject>()).Get()));
    ASSERT_NE(twinObject, nullptr);
    EXPECT_STREQ(twinObject->GetName(), "TwinObject");

    // In container order (keys ascending, equal keys as stored), each game object followed by its
    // first component.
    const std::vector<Object*> all = NativesOf(bundle->LoadAll().Get());
    // Five container entries plus one transform for each of the two game objects make seven. The
    // order is hero, notes, twin, twin, épée: the accented name comes last because its first UTF-8
    // byte is 0xC3, above any ASCII letter.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], hero);
    EXPECT_EQ(all[1], hero->GetComponentAtIndex(0));
    EXPECT_EQ(TextOf(all[2]), std::string("abc\0def", 7));
    EXPECT_EQ(TextOf(all[3]), "first twin");
    EXPECT_EQ(all[4], twinObject);
    EXPECT_EQ(all[5], twinObject->GetComponentAtIndex(0));
    EXPECT_EQ(TextOf(all[6]), "blade");
    EXPECT_EQ(NativesOf(bundle->LoadAll(TypeOf<ovrinengine::Transform>()).Get()),
              (std::vector<Object*>{hero->GetComponentAtIndex(0), twinObject->GetComponentAtIndex(0)}));
    // No match gives an empty array and not null, so a script may read its length without a check.
    EXPECT_EQ(bundle->LoadAll(TypeOf<ovrinengine::Camera>())->Length(), 0);

    std::string message;
    EXPECT_EQ(ThrownBy([&] { bundle->Load(Managed("hero"), nullptr); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "(null)");
    // Cleared so that the text of the previous exception cannot satisfy the next comparison.
    message.clear();
    EXPECT_EQ(ThrownBy([&] { bundle->LoadAll(nullptr); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "(null)");
    AssetBundle::Unload(native, true);
}

TEST_F(ContentScriptTest, UnloadingKeepsOrDestroysTheLoadedAssetsAndTheBundleIsGoneEitherWay)
{
    for (bool unloadAll : {false, true})
    {
        AssetBundle* native = OpenContentBundle();
        ASSERT_NE(native, nullptr);
        // The Ref keeps the wrapper reachable after its native bundle is gone, which the calls at
        // the end of the loop depend on.
        Ref<ovrinengine::AssetBundle> bundle = static_cast<ovrinengine::AssetBundle*>(WrapperOf(native));
        Object* notes = NativeOf(bundle->Load(Managed("notes")).Get());
        ASSERT_NE(notes, nullptr);
        // The ID is read while the asset surely exists. After unloading with true the pointer
        // dangles, so from then on only the ID may be used to look it up.
        const int32_t notesID = notes->GetInstanceID();
        bundle->Unload(unloadAll);
        Object* kept = Object::FindByInstanceIDLocked(notesID);
        EXPECT_EQ(kept != nullptr, !unloadAll) << unloadAll;
        // An asset kept by unloading with false no longer belongs to a bundle, so the test deletes
        // it itself before the next pass opens the bundle again.
        if (kept != nullptr)
            Object::DeleteObject(kept);
        // The lambdas capture nothing and so convert to plain function pointers, which lets one
        // list hold every call. A second Unload raises like the reads do; it is not ignored.
        for (auto call : std::initializer_list<void (*)(ovrinengine::AssetBundle*)>{
                 [](ovrinengine::AssetBundle* b) { b->Load(Managed("notes")); },
                 [](ovrinengine::AssetBundle* b) { b->LoadAll(); },
                 [](ovrinengine::AssetBundle* b) { b->get_mainAsset(); },
                 [](ovrinengine::AssetBundle* b) { b->LoadAsync(Managed("notes"), TypeOf<ManagedObject>()); },
                 [](ovrinengine::AssetBundle* b) { b->Unload(false); }})
            EXPECT_EQ(ThrownBy([&] { call(bundle.Get()); }), "NullReferenceException") << unloadAll;
    }
}

TEST_F(ContentScriptTest, ALoadYieldedFromACoroutineResumesItDoneAndItsAssetIsReadAnewEachTime)
{
    AssetBundle* native = OpenContentBundle();
    ASSERT_NE(native, nullptr);
    auto* bundle = static_cast<ovrinengine::AssetBundle*>(WrapperOf(native));
    Ref<ovrinengine::AssetBundleRequest> request = bundle->LoadAsync(Managed("Hero"), TypeOf<ovrinengine::Transform>());
    ASSERT_NE(request.Get(), nullptr);
    AsyncOperation* operation = request->m_Ptr.Get();
    ASSERT_NE(operation, nullptr);
    // A lower bound, because the preload manager may hold references of its own while the load is
    // queued.
    EXPECT_GE(operation->GetReferenceCount(), 1) << "the request holds its own reference";
    EXPECT_TRUE(YieldUntilResumed(request.Get(), 20));
    EXPECT_TRUE(request->get_isDone());
    EXPECT_EQ(request->get_progress(), 1.0f);
    Object* first = NativeOf(request->get_asset().Get());
    ASSERT_NE(first, nullptr);
    // The name leads to a game object, so getting a Transform shows that the type stored with the
    // request is applied when the asset is read.
    EXPECT_EQ(first->GetClassID(), Transform::kClassID);
    EXPECT_EQ(NativeOf(request->get_asset().Get()), first);

    // The type is only stored: a null one surfaces when the asset is read.
    Ref<ovrinengine::AssetBundleRequest> untyped = bundle->LoadAsync(Managed("notes"), nullptr);
    ASSERT_NE(untyped.Get(), nullptr);
    std::string message;
    EXPECT_EQ(ThrownBy([&] { untyped->get_asset(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "(null)");
    AssetBundle::Unload(native, true);
    // The request is done and its asset was read before, yet the read raises now: it goes back to
    // the bundle each time and keeps no result that could outlive it.
    EXPECT_EQ(ThrownBy([&] { request->get_asset(); }), "NullReferenceException");
}

// The wrapper an engine call hands out holds a reference of its own, given up once on the main
// thread when the finaliser runs, also when nobody yielded or read the operation.
TEST_F(ContentScriptTest, AHandedOutOperationIsReleasedOnceWhenItsWrapperIsFinalised)
{
    AsyncOperation* operation = nullptr;
    {
        Ref<ovrinengine::AsyncOperation> wrapper = ovrinengine::Resources::UnloadUnusedAssets();
        operation = wrapper->m_Ptr.Get();
        ASSERT_NE(operation, nullptr);
        operation->Retain(); // the test's own, to watch the count
        PreloadManager::Get().WaitForAllOperations();
        EXPECT_TRUE(wrapper->get_isDone());
        // The count is taken once the operation has finished, so that the drop measured below can
        // be put down to the wrapper alone.
        const int held = operation->GetReferenceCount();
        EXPECT_GE(held, 2) << "the test's and the wrapper's";
        wrapper->FinalizeBody();
        // The first call clears m_Ptr, so the second finds nothing to give up. Without that the
        // count would end at held - 2.
        wrapper->FinalizeBody();
        EXPECT_EQ(wrapper->m_Ptr.Get(), nullptr);
        // The finaliser only queues the release, since it normally runs on another thread; the
        // count drops when this queue is run.
        RunQueuedMainThreadReleases();
        EXPECT_EQ(operation->GetReferenceCount(), held - 1);
    }
    // The test's own reference kept the operation alive for the count above and goes last; the
    // pointer must not be used after it.
    operation->Release();
}

TEST_F(ContentScriptTest, UnloadUnusedAssetsYieldedFromACoroutineResumesItOnceDone)
{
    // Only the ID is kept, because the unload may destroy the asset and leave a pointer dangling.
    const int32_t unusedID = MakeText("unused", "nobody refers to this")->GetInstanceID();
    Ref<ovrinengine::AsyncOperation> operation = ovrinengine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(YieldUntilResumed(operation.Get(), 20));
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 1.0f);
    // The test makes no claim on whether the asset was destroyed. It looks it up by ID and cleans
    // up in either case.
    if (Object* left = Object::FindByInstanceIDLocked(unusedID))
        Object::DeleteObject(left);
}

// A bundle-opening request, as code that opens bundles in the background would hand one out: the
// bundle only once the operation has made it, and only while it is loaded.
TEST_F(ContentScriptTest, ABundleCreateRequestAnswersItsBundleOnceMadeAndItsChecksCanBeTurnedOff)
{
    auto* operation = new AssetBundleCreateOperation();
    // The new operation starts with one reference and this wrapper takes another. Storing the
    // pointer in m_Ptr directly, without a Retain, would make the wrapper the owner of the maker's
    // reference instead.
    Ref<ovrinengine::AssetBundleCreateRequest> request =
        NewAsyncOperationWrapper<ovrinengine::AssetBundleCreateRequest>(operation);
    EXPECT_EQ(operation->GetReferenceCount(), 2) << "the maker's and the request's";
    EXPECT_FALSE(request->get_isDone());
    EXPECT_EQ(request->get_progress(), 0.0f);
    EXPECT_EQ(request->get_assetBundle().Get(), nullptr) << "no bundle before it is made";
    EXPECT_TRUE(operation->GetEnableCompatibilityChecks());
    request->DisableCompatibilityChecks();
    EXPECT_FALSE(operation->GetEnableCompatibilityChecks());

    AssetBundle* native = OpenContentBundle();
    ASSERT_NE(native, nullptr);
    // From here on the operation is done and its bundle can be read. The same request wrapper sees
    // the change because it asks the operation on each call and copies nothing.
    operation->Finish(native);
    EXPECT_TRUE(request->get_isDone());
    EXPECT_EQ(request->get_progress(), 1.0f);
    Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle();
    ASSERT_NE(bundle.Get(), nullptr);
    EXPECT_EQ(NativeOf(bundle.Get()), native);
    EXPECT_EQ(request->get_assetBundle().Get(), bundle.Get()) << "the bundle's one wrapper";
    // Comparing with a std::string compares the characters; two C strings given to EXPECT_EQ would
    // be compared by address.
    EXPECT_EQ(ObjectCast<GameObject>(NativeOf(bundle->Load(Managed("hero")).Get()))->GetName(), std::string("Hero"));

    AssetBundle::Unload(native, true);
    // Being done does not promise a bundle: the request still has its operation, but the bundle it
    // made no longer exists, so the answer is null and not an exception.
    EXPECT_EQ(request->get_assetBundle().Get(), nullptr) << "an unloaded bundle is gone";

    request->FinalizeBody();
    RunQueuedMainThreadReleases();
    EXPECT_EQ(operation->GetReferenceCount(), 1) << "the request gave up its own reference";
    std::string message;
    // With the operation given up there is nothing left to ask, and the call raises. A request
    // that has an operation but no bundle answered null above.
    EXPECT_EQ(ThrownBy([&] { request->get_assetBundle(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    EXPECT_EQ(ThrownBy([&] { request->DisableCompatibilityChecks(); }, &message), "NullReferenceException");
    operation->Release();
}

// A request wrapper over an operation of another kind answers no bundle and changes nothing.
TEST_F(ContentScriptTest, ABundleCreateRequestOverAnotherOperationAnswersNoBundle)
{
    Ref<ovrinengine::AsyncOperation> unload = ovrinengine::Resources::UnloadUnusedAssets();
    AsyncOperation* other = unload->m_Ptr.Get();
    ASSERT_NE(other, nullptr);
    // The wrapper's managed class says nothing about the native class behind it, so members that
    // need a bundle-opening operation have to test for one first.
    Ref<ovrinengine::AssetBundleCreateRequest> request = NewAsyncOperationWrapper<ovrinengine::AssetBundleCreateRequest>(other);
    PreloadManager::Get().WaitForAllOperations();
    EXPECT_EQ(request->get_assetBundle().Get(), nullptr);
    request->DisableCompatibilityChecks();
    // The base members need nothing beyond a plain operation and still answer through the
    // mismatched wrapper.
    EXPECT_TRUE(request->get_isDone());
}

// Resources, from a resource table in its slot: material and texture share a path.
class ResourcesScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        m_Table = CreateObjectFromCode<ResourceManager>();
        // The slot's former manager is remembered before it is replaced, so that TearDown can put
        // it back.
        m_Previous = GetGameManagerBySlot(kResourceManagerSlot);
        SetGameManagerSlot(kResourceManagerSlot, m_Table);
        m_Prefab = &MakeGameObject("Prefab");
        Add("uiprefabs/hero", m_Prefab);
        Add("config/a", MakeText("a", "A"));
        // This path and "configs/c" tell a folder match from a plain prefix match: "config"
        // contains "config/sub/b" at any depth, but not "configs/c", although that also begins
        // with the same letters.
        Add("config/sub/b", MakeText("b", "B"));
        Add("configs/c", MakeText("c", "C"));
        // Added before the texture of the same path, so it is the one found when no type is given.
        Add("shared", MakeText("first", "first"));
        m_Texture = CreateObjectFromCode<Texture2D>();
        Add("shared", m_Texture);
    }
    void TearDown() override
    {
        // The slot is restored before the table is deleted; the other way round it would briefly
        // hold a pointer to a deleted object.
        SetGameManagerSlot(kResourceManagerSlot, m_Previous);
        Object::DeleteObject(m_Table);
        BridgeTest::TearDown();
    }
    void Add(const char* path, Object* object)
    {
        m_Table->AddResource(path, object);
        // Every object except a game object is recorded by ID in m_Objects. An ID stays harmless
        // if the object is deleted early, where a stored pointer would dangle.
        if (!ObjectCast<GameObject>(object))
            m_Objects.push_back(object->GetInstanceID());
    }
    static std::vector<std::string> Texts(tavrec::vm::ArrayOf<Ref<ManagedObject>>* array)
    {
        std::vector<std::string> texts;
        for (Object* object : NativesOf(array))
            texts.push_back(TextOf(object));
        return texts;
    }

    ResourceManager* m_Table = nullptr;
    GameManager* m_Previous = nullptr;
    GameObject* m_Prefab = nullptr;
    Texture2D* m_Texture = nullptr;
};

TEST_F(ResourcesScriptTest, LoadFindsByLowerCasedPathAndTypeTheFirstEntryWithoutOne)
{
    using ovrinengine::Resources;
    EXPECT_EQ(NativeOf(Resources::Load(Managed("UIPrefabs/Hero")).Get()), m_Prefab);
    EXPECT_EQ(NativeOf(Resources::Load(Managed("uiprefabs/hero")).Get()), m_Prefab);
    EXPECT_EQ(NativeOf(Resources::Load(Managed("uiprefabs/hero"), TypeOf<ovrinengine::Transform>()).Get()),
              m_Prefab->GetComponentAtIndex(0));
    EXPECT_EQ(TextOf(NativeOf(Resources::Load(Managed("Shared")).Get())), "first");
    // A lookup by type goes past the text asset that shares the path and reaches the texture.
    EXPECT_EQ(NativeOf(Resources::Load(Managed("shared"), TypeOf<ovrinengine::Texture2D>()).Get()), m_Texture);
    EXPECT_EQ(Resources::Load(Managed("shared"), TypeOf<ovrinengine::Camera>()).Get(), nullptr);
    EXPECT_EQ(Resources::Load(nullptr).Get(), nullptr);
    EXPECT_EQ(Resources::Load(Managed("config")).Get(), nullptr) << "no prefix matching";

    EXPECT_EQ(Texts(Resources::LoadAll(Managed("Config"), TypeOf<ovrinengine::TextAsset>()).Get()),
              (std::vector<std::string>{"A", "B"}));
    // A trailing slash names the same folder as the path without it.
    EXPECT_EQ(Texts(Resources::LoadAll(Managed("config/"), TypeOf<ovrinengine::TextAsset>()).Get()),
              (std::vector<std::string>{"A", "B"}));
    // An empty or null path covers the whole table. The texture and the prefab are left out here
    // by the type, not by the path.
    const std::vector<std::string> every{"A", "B", "C", "first"};
    EXPECT_EQ(Texts(Resources::LoadAll(Managed(""), TypeOf<ovrinengine::TextAsset>()).Get()), every);
    EXPECT_EQ(Texts(Resources::LoadAll(nullptr, TypeOf<ovrinengine::TextAsset>()).Get()), every);
    EXPECT_EQ(Resources::LoadAll(Managed("nothing here"))->Length(), 0);
    // Unlike a bundle's, a resource's type test gives the object or else its component, not both.
    EXPECT_EQ(NativesOf(Resources::LoadAll(Managed("uiprefabs")).Get()), (std::vector<Object*>{m_Prefab}));
    EXPECT_EQ(NativesOf(Resources::LoadAll(Managed("uiprefabs"), TypeOf<ovrinengine::Transform>()).Get()),
              (std::vector<Object*>{m_Prefab->GetComponentAtIndex(0)}));

    std::string message;
    for (auto call : std::initializer_list<void (*)()>{
             [] { Resources::Load(Managed("shared"), nullptr); },
             [] { Resources::LoadAll(Managed("shared"), nullptr); },
             [] { Resources::GetBuiltinResource(nullptr, Managed("x")); }})
    {
        message.clear();
        EXPECT_EQ(ThrownBy(call, &message), "NullReferenceException");
        EXPECT_EQ(message, "(null)");
    }
    message.clear();
    // An empty path is refused with an exception, while a well-formed path that names nothing
    // gives null, as the last line of the test shows.
    EXPECT_EQ(ThrownBy([] { Resources::GetBuiltinResource(TypeOf<ovrinengine::Texture2D>(), Managed("")); }, &message),
              "ArgumentException");
    EXPECT_EQ(message, "Invalid path");
    EXPECT_EQ(Resources::GetBuiltinResource(TypeOf<ovrinengine::Texture2D>(), Managed("absent.png")).Get(), nullptr);
}

TEST_F(ResourcesScriptTest, ATextAssetsTextStopsAtTheFirstNulAndItsBytesAreAllCopiedAnew)
{
    TextAsset* asset = MakeText("table", std::string("abc\0def", 7));
    m_Objects.push_back(asset->GetInstanceID());
    auto* managed = static_cast<ovrinengine::TextAsset*>(WrapperOf(asset));
    // The seven stored bytes give a three-character string, because the text ends at the NUL in
    // fourth place. The byte array below has all seven.
    EXPECT_EQ(ScriptingStringToUtf8(managed->get_text().Get()), "abc");
    EXPECT_EQ(ScriptingStringToUtf8(managed->ToString()), "abc");
    auto bytes = managed->get_bytes();
    ASSERT_EQ(bytes->Length(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->Data()), 7), std::string("abc\0def", 7));
    // The first array is still held by bytes, so the second cannot reuse its address and a
    // different pointer really means a new copy. A script that changes one array leaves the asset
    // as it was.
    EXPECT_NE(managed->get_bytes().Get(), bytes.Get());
    Object::DeleteObject(asset);
    // The last entry is the ID pushed at the start of this test. It goes together with the asset,
    // so the clean-up is not left with the ID of a deleted object.
    m_Objects.pop_back();
    // The managed wrapper outlives its native asset, and reading through it raises instead of
    // returning an empty text or array.
    EXPECT_EQ(ThrownBy([&] { managed->get_text(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->get_bytes(); }), "NullReferenceException");
}
}
}

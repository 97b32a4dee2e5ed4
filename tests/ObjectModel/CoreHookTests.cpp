// The core's hooks into the areas above it. With a table cleared the object model works as if the
// area were absent; with a recording table installed, each entry is asked where the core needs it and
// nowhere else. Every test puts the installed table back.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/BuiltinResourceLookup.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Replaces an installed hook table for the lifetime of the object.
template <class Hooks>
class ReplacedHooks
{
public:
    // The installed table is copied in the initialiser list, before the body overwrites it. An
    // assignment ahead of that copy would save the replacement and lose the original.
    ReplacedHooks(Hooks& installed, const Hooks& replacement) : m_Installed(installed), m_Saved(installed)
    {
        m_Installed = replacement;
    }
    // A destructor puts the table back even when an ASSERT leaves the test body early. Nested
    // replacements unwind in reverse order, so an inner one restores what the outer one installed.
    ~ReplacedHooks() { m_Installed = m_Saved; }
    // The destructor writes the saved table, so a copy would write it a second time, perhaps over
    // a table installed later.
    ReplacedHooks(const ReplacedHooks&) = delete;
    ReplacedHooks& operator=(const ReplacedHooks&) = delete;

private:
    // A reference to the table the core itself reads. It must outlive this object.
    Hooks& m_Installed;
    Hooks m_Saved;
};

// What the recording tables below were asked, in order.
std::vector<std::string> s_Calls;

// Call("read", 4711) gives "read 4711". The long long parameter takes signed instance IDs and
// unsigned 32-bit handles alike without changing their value.
std::string Call(const char* what, long long first)
{
    return std::string(what) + " " + std::to_string(first);
}

// Builds on the shorter form, so Call("forget", 4711, 0) gives "forget 4711 0".
std::string Call(const char* what, long long first, long long second)
{
    return Call(what, first) + " " + std::to_string(second);
}

// One operation of a table test and what it must ask of the hooks.
struct HookCase
{
    // Printed with a mismatch, since the cases of one table share a single EXPECT line.
    const char* what;
    std::function<void()> run;
    // The complete log in call order. An empty list is a claim too: the operation must ask no
    // hook.
    std::vector<std::string> expectedCalls;
};

// Cases run in table order and may build on what earlier ones left behind. A mismatch is reported
// without stopping the cases after it.
void RunCases(const std::vector<HookCase>& cases)
{
    for (const HookCase& c : cases)
    {
        // Cleared right before the operation, so calls made while the table was built or by the
        // previous case do not count.
        s_Calls.clear();
        c.run();
        EXPECT_EQ(s_Calls, c.expectedCalls) << c.what;
    }
}

class CoreHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine has to run before a test creates objects. The log is static and outlives each
        // test, so what the test before left in it is dropped next.
        ovrintest::StartEngineForTests();
        s_Calls.clear();
    }

    // A live object that the test destroys at its end.
    Object& Make(int classID)
    {
        // The object is handed to the sweeper in the same step, so no path out of the test can
        // leave it behind.
        return *m_Sweeper.Keep(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // A fixture member outlives the locals of the test body. The sweep therefore runs after a
    // ReplacedHooks local has put its table back, and adds nothing to the log through a recording
    // table.
    ovrintest::ObjectSweeper m_Sweeper;
};

// Loading

Object* s_LoadAnswer = nullptr;

// Reading and loading give the same answer, so the word in the log is what tells which of the two
// entries was asked.
Object* RecordReadObject(int instanceID)
{
    s_Calls.push_back(Call("read", instanceID));
    return s_LoadAnswer;
}

Object* RecordLoadObject(int instanceID)
{
    s_Calls.push_back(Call("load", instanceID));
    return s_LoadAnswer;
}

bool RecordIsObjectAvailable(int instanceID)
{
    s_Calls.push_back(Call("available", instanceID));
    return true;
}

// Logs one line per ID instead of one per call. The expected lists therefore do not depend on how
// the core splits the IDs into batches, and an empty batch leaves no trace.
void RecordForgetObjects(const int32_t* instanceIDs, size_t count, int mode)
{
    for (size_t i = 0; i < count; ++i)
        s_Calls.push_back(Call("forget", instanceIDs[i], mode));
}

// The result list is left as it came. The preload thus finds no manager in it and reports an
// error, which the test expects.
void RecordCollectObjectsInFile(const char* path, int baseClassID, std::vector<std::pair<int, int>>&)
{
    s_Calls.push_back(std::string("collect ") + path + " " + std::to_string(baseClassID));
}

// The reserveInstanceIDs entry stays null, so a use of it would leave no line in the log.
constexpr ObjectLoadingHooks kRecordingLoadingHooks = {
    .readObject = &RecordReadObject,
    .loadObjectByInstanceID = &RecordLoadObject,
    .isObjectAvailable = &RecordIsObjectAvailable,
    .forgetObjects = &RecordForgetObjects,
    .collectObjectsInFile = &RecordCollectObjectsInFile,
    .reserveInstanceIDs = nullptr,
};

// The loading path's lookup, as a thread other than the main thread makes it.
Object* FindOrLoadOffMainThread(int instanceID)
{
    // Carries the ID to the worker and the result back. It lives on this stack frame and the
    // worker gets a plain pointer to it.
    struct Request
    {
        int instanceID;
        Object* found;
    } request{instanceID, nullptr};
    Thread thread;
    thread.Run(
        [](void* data) {
            // The lambda is passed as a plain function and can capture nothing, so the request
            // arrives through the data pointer.
            auto* r = static_cast<Request*>(data);
            r->found = Object::FindOrLoadByInstanceID(r->instanceID);
            return 0;
        },
        &request);
    // The wait must come before the result is read and before the frame with the request goes
    // away. It also keeps the unlocked s_Calls to one thread at a time, since a recording hook may
    // append to it from the worker.
    thread.WaitForExit();
    return request.found;
}

// The global managers' preload names its file and leaves the slots as it found them.
std::string PreloadManagersKeepingSlots(const char* path)
{
    // A copy of the slots, not a reference to them, because the preload may write to the slots
    // before it fails.
    const ManagerContext saved = GetGameManagerSlots();
    std::string error = PreloadGlobalGameManagers(path);
    GetGameManagerSlots() = saved;
    return error;
}

TEST_F(CoreHookTest, WithoutLoadingHooksNothingLoadsAndDestructionForgetsNothing)
{
    // The cleared table stays installed for the whole test, so each lookup below has to end at the
    // live objects.
    ReplacedHooks<ObjectLoadingHooks> cleared(GetObjectLoadingHooks(), {});
    const int stored = 4711; // the ID of an object some file would hold
    EXPECT_EQ(LoadPersistentObject(stored), nullptr);
    EXPECT_EQ(ResolveInstanceID(stored), nullptr);
    EXPECT_EQ(Object::FindOrLoadByInstanceID(stored), nullptr);
    EXPECT_EQ(FindOrLoadOffMainThread(stored), nullptr);
    EXPECT_FALSE(Object::IsObjectAvailable(stored));
    // There is no result to check. The call has to return although neither an object nor a hook
    // answers for the ID.
    Object::DestroyByInstanceID(stored);

    Object* persistent = Object::CreateByClassID(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // The ID is read while the object exists, because the pointer may not be used after the
    // deletion.
    const int id = persistent->GetInstanceID();
    persistent->SetPersistentFlag(true);
    Object::DeleteObject(persistent);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);

    // Immediate destruction of a game object is a second way to the forget hook, apart from
    // DeleteObject, so it is tried with the persistent flag as well.
    GameObject& gameObject = m_Sweeper.MakeGameObject("Stored");
    gameObject.SetPersistentFlag(true);
    const int gameObjectID = gameObject.GetInstanceID();
    DestroyObjectImmediate(&gameObject);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(gameObjectID), nullptr);

    // With no hook to list the objects of the file, the very first manager is missing, so the
    // message names number 0. The text is compared as a whole, dots included.
    EXPECT_EQ(PreloadManagersKeepingSlots("mainData"), "Could..... not preload global game manager #0   i=0");
}

TEST_F(CoreHookTest, LoadingHooksAreAskedOnlyForWhatNoLiveObjectAnswers)
{
    ReplacedHooks<ObjectLoadingHooks> recording(GetObjectLoadingHooks(), kRecordingLoadingHooks);
    Object& answer = Make(EditorExtension::kClassID);
    // The answer is a live object with an ID of its own, so getting it back for 4711 proves that
    // the result came from the hook and not from a lookup.
    s_LoadAnswer = &answer;
    Object& live = Make(EditorExtension::kClassID);
    const int liveID = live.GetInstanceID();
    const int stored = 4711;
    // The same lookup of a stored ID logs "read" on the main thread and "load" on another one. IDs
    // that a live object answers, and IDs of 0 and below, must leave the log empty.
    const std::vector<HookCase> cases = {
        {"IDs of 0 and below are never stored", [] { EXPECT_EQ(LoadPersistentObject(0), nullptr); }, {}},
        {"a negative ID", [] { EXPECT_EQ(LoadPersistentObject(-4), nullptr); }, {}},
        {"a stored ID is read", [&] { EXPECT_EQ(LoadPersistentObject(stored), &answer); }, {Call("read", stored)}},
        {"the main thread reads", [&] { EXPECT_EQ(Object::FindOrLoadByInstanceID(stored), &answer); },
         {Call("read", stored)}},
        {"other threads load", [&] { EXPECT_EQ(FindOrLoadOffMainThread(stored), &answer); }, {Call("load", stored)}},
        {"a live object answers itself", [&] { EXPECT_EQ(FindOrLoadOffMainThread(liveID), &live); }, {}},
        {"availability of a stored ID", [&] { EXPECT_TRUE(Object::IsObjectAvailable(stored)); },
         {Call("available", stored)}},
        {"a live object is available", [&] { EXPECT_TRUE(Object::IsObjectAvailable(liveID)); }, {}},
        {"destroying by ID forgets it", [&] { Object::DestroyByInstanceID(stored); }, {Call("forget", stored, 0)}},
        {"a live object that belongs to no file",
         [&] {
             // Never flagged as persistent, so its deletion has nothing to forget in a file.
             Object* loose = Object::CreateByClassID(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
             Object::DeleteObject(loose);
         },
         {}},
        {"the global managers come from their file",
         [] { EXPECT_NE(PreloadManagersKeepingSlots("mainData"), ""); },
         {Call("collect mainData", GlobalGameManager::kClassID)}},
    };
    RunCases(cases);

    // A persistent object is marked destroyed in its file, alone or in a destroyed hierarchy.
    Object* persistent = Object::CreateByClassID(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    persistent->SetPersistentFlag(true);
    const int persistentID = persistent->GetInstanceID();
    // Creating and flagging the object must not count, so the log is cleared just before the
    // deletion.
    s_Calls.clear();
    Object::DeleteObject(persistent);
    // A persistent live object is forgotten with mode 1, while destroying a bare ID with no live
    // object above used mode 0.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{Call("forget", persistentID, 1)}));
    // In a hierarchy only the persistent objects are forgotten, the deepest first; their transforms
    // and the made grandchild belong to no file.
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &root);
    // Left without the persistent flag on purpose: it is destroyed with the others but must not
    // appear in the log.
    m_Sweeper.MakeGameObject("Made", true, &child);
    root.SetPersistentFlag(true);
    child.SetPersistentFlag(true);
    // Both IDs are needed after the destruction, when the two references no longer name objects.
    const int rootID = root.GetInstanceID();
    const int childID = child.GetInstanceID();
    s_Calls.clear();
    DestroyObjectImmediate(&root);
    // Order counts here: the child's line has to come before the root's.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{Call("forget", childID, 1), Call("forget", rootID, 1)}));
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(rootID), nullptr);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(childID), nullptr);

    // A wide hierarchy is forgotten in chunks: every persistent object once, none lost at a chunk's end.
    GameObject& wide = m_Sweeper.MakeGameObject("Wide");
    wide.SetPersistentFlag(true);
    std::vector<std::string> expected;
    // The 150 leaves are expected in the order they were made, followed by their parent: 151 lines
    // in all. A leaf dropped or repeated where one chunk ends and the next begins would break the
    // comparison.
    for (int i = 0; i < 150; ++i)
    {
        GameObject& leaf = m_Sweeper.MakeGameObject("Leaf", true, &wide);
        leaf.SetPersistentFlag(true);
        expected.push_back(Call("forget", leaf.GetInstanceID(), 1));
    }
    expected.push_back(Call("forget", wide.GetInstanceID(), 1));
    s_Calls.clear();
    DestroyObjectImmediate(&wide);
    EXPECT_EQ(s_Calls, expected);
    // The sweeper destroys the answer after the test, so the static pointer must not keep naming
    // it.
    s_LoadAnswer = nullptr;
}

// Script wrappers

// A wrapper as the recording table sees it; the core never looks inside one.
struct TestWrapper
{
    // Identifies the wrapper in the log, and still names its object after the native pointer has
    // been cleared.
    int instanceID;
    // Null while the wrapper is unbound.
    Object* native;
};

// The cast is unchecked. While the recording table is installed, each wrapper given to the core
// has to be a TestWrapper, because the hooks read its fields through this pointer.
TestWrapper* AsTestWrapper(ScriptingObject* wrapper)
{
    return reinterpret_cast<TestWrapper*>(wrapper);
}

ScriptingObject* AsScriptingObject(TestWrapper& wrapper)
{
    return reinterpret_cast<ScriptingObject*>(&wrapper);
}

uint32_t s_NextHandle = 0;

// Counts up before returning, so a test that sets the counter to 40 gets 41 as its first handle
// and can name handles in its expected list.
uint32_t RecordNewHandle(ScriptingObject* wrapper)
{
    s_Calls.push_back(Call("new handle of", AsTestWrapper(wrapper)->instanceID));
    return ++s_NextHandle;
}

void RecordFreeHandle(uint32_t handle)
{
    s_Calls.push_back(Call("free handle", handle));
}

// The two readers leave no line in the log. The expected lists thus hold the calls that take,
// release or change a wrapper, however often the core looks at one.
int ReadInstanceID(ScriptingObject* wrapper)
{
    return AsTestWrapper(wrapper)->instanceID;
}

Object* ReadNativePointer(ScriptingObject* wrapper)
{
    return AsTestWrapper(wrapper)->native;
}

// One entry serves both directions, and a null object means unbinding. The log names the wrapper
// by its own ID, since there may be no object to ask.
void RecordSetNativePointer(ScriptingObject* wrapper, Object* object)
{
    s_Calls.push_back(Call(object != nullptr ? "bind" : "unbind", AsTestWrapper(wrapper)->instanceID));
    AsTestWrapper(wrapper)->native = object;
}

constexpr ScriptWrapperHooks kRecordingWrapperHooks = {
    .newHandle = &RecordNewHandle,
    .freeHandle = &RecordFreeHandle,
    .getInstanceID = &ReadInstanceID,
    .getNativePointer = &ReadNativePointer,
    .setNativePointer = &RecordSetNativePointer,
};

TEST_F(CoreHookTest, WithoutWrapperHooksAWrapperIsHeldButNamesNoObject)
{
    ReplacedHooks<ScriptWrapperHooks> cleared(GetScriptWrapperHooks(), {});
    Object& live = Make(Transform::kClassID);
    Object* object = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // The wrapper names another object than the one that will hold it. If deleting the holder
    // wrote to the wrapper, the native pointer would no longer be &live.
    TestWrapper wrapper{live.GetInstanceID(), &live};
    object->SetCachedScriptObject(AsScriptingObject(wrapper));
    EXPECT_EQ(object->GetCachedScriptObject(), AsScriptingObject(wrapper));
    // Without a script runtime nothing reads a wrapper: it is as dead as none.
    EXPECT_FALSE(IsScriptReferenceAlive(AsScriptingObject(wrapper)));
    // A wrapper nobody can read counts as dead, and a dead reference equals null even though its
    // pointer is not null.
    EXPECT_TRUE(Object::ScriptReferencesEqual(AsScriptingObject(wrapper), nullptr));
    Object::DeleteObject(object);
    EXPECT_EQ(wrapper.native, &live) << "the core does not write into a wrapper it cannot read";
}

TEST_F(CoreHookTest, WrapperHooksHoldReleaseAndReadTheWrappers)
{
    ReplacedHooks<ScriptWrapperHooks> recording(GetScriptWrapperHooks(), kRecordingWrapperHooks);
    // Makes the handles in the expected list predictable: 41 for the first wrapper and 42 for the
    // second.
    s_NextHandle = 40;
    Object* object = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const int id = object->GetInstanceID();
    // Both wrappers start out bound, because caching a wrapper does not bind it: no "bind" line is
    // expected below.
    TestWrapper first{id, object};
    TestWrapper second{id, object};
    object->SetCachedScriptObject(AsScriptingObject(first));
    object->SetCachedScriptObject(AsScriptingObject(second));
    Object::DeleteObject(object);
    // Caching the first wrapper takes handle 41. Caching the second unbinds the first and frees 41
    // before it takes 42. Deleting the object then unbinds the second and frees 42.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{Call("new handle of", id), Call("unbind", id),
                                                 Call("free handle", 41), Call("new handle of", id),
                                                 Call("unbind", id), Call("free handle", 42)}));
    EXPECT_EQ(first.native, nullptr);
    EXPECT_EQ(second.native, nullptr);

    Object& live = Make(Transform::kClassID);
    const struct
    {
        TestWrapper wrapper;
        bool alive;
    } cases[] = {
        {{live.GetInstanceID(), &live}, true},
        {{live.GetInstanceID(), nullptr}, true}, // unbound, but its ID names a live object
        {{id, nullptr}, false},                  // the object is gone
        {{0, nullptr}, false},
    };
    // Each case is copied, since the table is const and the hooks take wrappers that can be
    // written to.
    for (auto c : cases)
    {
        EXPECT_EQ(IsScriptReferenceAlive(AsScriptingObject(c.wrapper)), c.alive) << c.wrapper.instanceID;
        // Equal contents at another address: references are compared by what they name, not by the
        // wrapper's own pointer. Two dead wrappers are equal as well.
        TestWrapper same = c.wrapper;
        EXPECT_TRUE(Object::ScriptReferencesEqual(AsScriptingObject(c.wrapper), AsScriptingObject(same)));
        // Exactly the dead references equal null, so this result must be the opposite of the one
        // from IsScriptReferenceAlive.
        EXPECT_EQ(Object::ScriptReferencesEqual(AsScriptingObject(c.wrapper), nullptr), !c.alive);
    }
}

// Script components

std::string s_FoundScriptName;

// Apart from the search by class name, the cases expect none of these component recorders to be
// asked. The line each one logs is what gives a wrong call away.
int RecordCheckScriptAddable(GameObject&, ScriptingClass*, AddComponentRequestList&, AddComponentRequestList&,
                             std::string&)
{
    s_Calls.push_back("check script");
    return 1;
}

MonoScript* RecordFindScriptOfClass(ScriptingClass*)
{
    s_Calls.push_back("find script of class");
    return nullptr;
}

// Finding nothing keeps the outcome the same as without hooks: "Mover" fails with the same error
// text, and the log alone differs.
MonoScript* RecordFindScriptByClassName(const char* name)
{
    s_Calls.push_back(std::string("find script named ") + name);
    return nullptr;
}

ScriptingClass* RecordClassOfScript(MonoScript&)
{
    s_Calls.push_back("class of script");
    return nullptr;
}

void RecordAttachScript(Component&, ScriptingClass*, MonoScript*)
{
    s_Calls.push_back("attach script");
}

void RecordReloadClonedScript(Component&, Component&)
{
    s_Calls.push_back("reload cloned script");
}

ScriptingClass* RecordScriptClassOf(Component&)
{
    s_Calls.push_back("script class of");
    return nullptr;
}

bool RecordIsDestroying(Component&)
{
    s_Calls.push_back("is destroying");
    return false;
}

Component* RecordFindBehaviourOfScript(GameObject&, MonoScript&)
{
    s_Calls.push_back("find behaviour of script");
    return nullptr;
}

std::string RecordScriptClassName(Component&)
{
    s_Calls.push_back("script class name");
    return "";
}

std::string RecordScriptFullName(Component&)
{
    s_Calls.push_back("script full name");
    return "";
}

int32_t RecordExecutionOrderOf(Component&)
{
    s_Calls.push_back("execution order");
    return 0;
}

constexpr ScriptComponentHooks kRecordingComponentHooks = {
    .checkScriptAddable = &RecordCheckScriptAddable,
    .findScriptOfClass = &RecordFindScriptOfClass,
    .findScriptByClassName = &RecordFindScriptByClassName,
    .classOfScript = &RecordClassOfScript,
    .attachScript = &RecordAttachScript,
    .reloadClonedScript = &RecordReloadClonedScript,
    .scriptClassOf = &RecordScriptClassOf,
    .isDestroying = &RecordIsDestroying,
    .findBehaviourOfScript = &RecordFindBehaviourOfScript,
    .scriptClassName = &RecordScriptClassName,
    .scriptFullName = &RecordScriptFullName,
    .executionOrderOf = &RecordExecutionOrderOf,
};

// The component rules on native components only: the same answers with the script hooks cleared
// and installed, and no script hook asked but for a script class name.
void CheckNativeComponentRules(ovrintest::ObjectSweeper& sweeper, bool scriptHooksInstalled)
{
    // Shared by the cases: they add a probe to it, search it, clone it and at last take the probe
    // off again.
    GameObject& gameObject = sweeper.MakeGameObject("Native");
    std::string error;
    // Set by the first case and used by later ones through the reference capture, until the last
    // case destroys it. The table therefore has to keep its order.
    Component* probe = nullptr;
    const std::vector<HookCase> cases = {
        {"a native component is added by class ID",
         [&] {
             probe = AddComponentChecked(gameObject, ComponentRuleProbe::kClassID, nullptr, error);
             EXPECT_NE(probe, nullptr) << error;
         },
         {}},
        {"and by its engine name",
         [&] {
             // Uses a game object of its own, so the probe added by class ID stays the one that
             // the later searches find.
             GameObject& named = sweeper.MakeGameObject("Named");
             EXPECT_NE(AddComponentByClassName(named, "OvrinEngine.ComponentRuleProbe", error), nullptr) << error;
         },
         {}},
        {"a name that is no class",
         [&] {
             // No native class has this name, so the script lookup is the last place to ask. With
             // the hooks installed that makes one log line, without them none.
             EXPECT_EQ(AddComponentByClassName(gameObject, "Mover", error), nullptr);
             EXPECT_EQ(error, "Can't add component because class 'Mover' doesn't exist!");
         },
         scriptHooksInstalled ? std::vector<std::string>{"find script named Mover"} : std::vector<std::string>{}},
        {"names and display text",
         [&] {
             std::string text;
             GetComponentDisplayName(text, *probe);
             EXPECT_EQ(text, "ComponentRuleProbe");
             ToDisplayString(text, &gameObject);
             // The object's name comes first, then its class with the engine's namespace in
             // brackets.
             EXPECT_EQ(text, "Native (OvrinEngine.GameObject)");
         },
         {}},
        {"searches", [&] {
             EXPECT_EQ(FindComponentByClassOrScript(gameObject, ComponentRuleProbe::kClassID, nullptr), probe);
             // There is no script component on the object, so the search finds nothing, and it
             // must find that out without asking a script hook.
             EXPECT_EQ(FindComponentByClassOrScript(gameObject, kMonoBehaviourClassID, nullptr), nullptr);
         },
         {}},
        {"a native object has no execution order",
         [&] { EXPECT_EQ(ScriptExecutionOrderOf(probe->GetInstanceID()), 0); }, {}},
        {"cloning",
         [&] {
             auto* clone = sweeper.Keep(ObjectCast<GameObject>(CloneObject(gameObject)));
             // ASSERT returns from this lambda alone. The cases after it still run.
             ASSERT_NE(clone, nullptr);
             EXPECT_STREQ(clone->GetName(), "Native(Clone)");
             EXPECT_EQ(clone->GetComponentCount(), gameObject.GetComponentCount());
         },
         {}},
        {"removing",
         [&] {
             EXPECT_EQ(CanRemoveComponent(*probe, error), 1) << error;
             // Kept for the lookup after the destruction, when the probe pointer is dead.
             const int probeID = probe->GetInstanceID();
             DestroyObjectImmediate(probe);
             EXPECT_EQ(Object::FindByInstanceIDUnlocked(probeID), nullptr);
         },
         {}},
    };
    RunCases(cases);
}

TEST_F(CoreHookTest, WithoutScriptHooksNativeComponentsFollowTheirRules)
{
    ReplacedHooks<ScriptComponentHooks> cleared(GetScriptComponentHooks(), {});
    // The flag tells the shared cases whether the failed name lookup may leave its one line in the
    // log.
    CheckNativeComponentRules(m_Sweeper, false);
}

TEST_F(CoreHookTest, ScriptHooksAreNotAskedAboutNativeComponents)
{
    ReplacedHooks<ScriptComponentHooks> recording(GetScriptComponentHooks(), kRecordingComponentHooks);
    CheckNativeComponentRules(m_Sweeper, true);
}

// Attached threads

int s_RuntimeRecord = 0;
// The domain the attach hook was given last, kept so the test can check that it is passed through
// unchanged.
void* s_AttachedDomain = nullptr;

// The address of the static serves purely as an identity, which RecordDetach compares with what it
// is handed.
ScriptingThread* RecordAttach(void* domain)
{
    s_Calls.push_back("attach");
    s_AttachedDomain = domain;
    return reinterpret_cast<ScriptingThread*>(&s_RuntimeRecord);
}

void RecordDetach(ScriptingThread* thread)
{
    // A detach with any other record gets a different line, so handing back the wrong one fails
    // the comparison.
    s_Calls.push_back(thread == reinterpret_cast<ScriptingThread*>(&s_RuntimeRecord) ? "detach" : "detach other");
}

TEST_F(CoreHookTest, ThreadHooksAreAskedOncePerAttachedThread)
{
    int domain = 0;
    {
        ReplacedHooks<ScriptingThreadHooks> cleared(GetScriptingThreadHooks(), {});
        // Attaching works without a runtime too: it returns the calling thread's ID and is
        // counted, so one detach succeeds and a second finds nothing left.
        EXPECT_TRUE(pthread_equal(AttachScriptingThread(&domain), CurrentThreadID()));
        EXPECT_TRUE(DetachScriptingThread());
        EXPECT_FALSE(DetachScriptingThread());
    }
    ReplacedHooks<ScriptingThreadHooks> recording(GetScriptingThreadHooks(), {&RecordAttach, &RecordDetach});
    // The nesting depth goes 1, 2, 1, 0 through the first four cases. The runtime hears of the
    // step from 0 to 1 and of the step back to 0, and the fifth case finds no attachment.
    const std::vector<HookCase> cases = {
        {"the first attach reaches the runtime", [&] { AttachScriptingThread(&domain); }, {"attach"}},
        {"a nested one does not", [&] { AttachScriptingThread(&domain); }, {}},
        {"nor its detach", [] { EXPECT_TRUE(DetachScriptingThread()); }, {}},
        {"the last detach hands back the runtime's record", [] { EXPECT_TRUE(DetachScriptingThread()); },
         {"detach"}},
        {"nothing is left to detach", [] { EXPECT_FALSE(DetachScriptingThread()); }, {}},
    };
    RunCases(cases);
    EXPECT_EQ(s_AttachedDomain, &domain);

    // Attached before the hooks were there, the thread holds no runtime record to detach.
    {
        // The inner scope ends before the detach, so the thread attaches with a cleared table and
        // detaches with the recording one.
        ReplacedHooks<ScriptingThreadHooks> cleared(GetScriptingThreadHooks(), {});
        AttachScriptingThread(nullptr);
    }
    s_Calls.clear();
    // The detach succeeds since the thread was attached, but there is no record from a runtime to
    // hand back, so the log stays empty.
    EXPECT_TRUE(DetachScriptingThread());
    EXPECT_EQ(s_Calls, std::vector<std::string>{});
}
}

// Engine modules and the scripting start-up step. The module table is filled once per process, so
// each case runs in a fresh one.

namespace
{
// What the module table's users ran, in order.
std::string s_ModuleSteps;

// Adds two modules with the same steps. The doubled words in the log then show that each phase
// went through both entries.
void CollectTwoModules()
{
    s_ModuleSteps += "collect ";
    for (int i = 0; i < 2; ++i)
        AddEngineModule({[](void*) { s_ModuleSteps += "register "; }, [] { s_ModuleSteps += "initialise "; }});
}

TEST(EngineModuleCollectorTest, WithoutACollectorTheModuleTableStaysEmpty)
{
    // In this style the child process starts the test binary anew, so the module table and the
    // step log begin empty whatever ran earlier in the parent. The child reports on stderr, which
    // the pattern is matched against, and leaves with _exit, which skips static destructors.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const EngineModuleCollector before = SetEngineModuleCollector(nullptr);
            InitializeModules(nullptr);
            StartScriptBindings();
            std::fprintf(stderr, "collector %s, %d modules\n", before == nullptr ? "none" : "installed",
                         GetEngineModuleCount());
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "collector none, 0 modules");
}

TEST(EngineModuleCollectorTest, TheCollectorFillsTheEmptyTableOnce)
{
    // The steps are read in call order. "collect" has to appear once although three calls follow
    // the installation, and setting the collector to null at the end must return the function that
    // was installed. The brackets in the pattern are escaped because it is a regular expression.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetEngineModuleCollector(&CollectTwoModules);
            StartScriptBindings();
            InitializeModules(nullptr);
            RunEngineModuleInits();
            const bool kept = SetEngineModuleCollector(nullptr) == &CollectTwoModules;
            std::fprintf(stderr, "%d modules: %s(%s)\n", GetEngineModuleCount(), s_ModuleSteps.c_str(),
                         kept ? "kept" : "lost");
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        "2 modules: collect initialise initialise register register initialise initialise \\(kept\\)");
}
}

TEST_F(CoreHookTest, WithoutTheBuiltinLookupNoResourceIsFoundAndWithItTheAnswerComesBack)
{
    // Without a lookup the search has to return null and not call through an empty pointer.
    SetBuiltinResourceLookup(nullptr);
    EXPECT_EQ(nullptr, FindBuiltinResource(28, "Soft.psd"));
    // Static because the lookup below is a lambda without captures, which can reach static
    // variables but no locals of the test.
    static Object* s_Answer = nullptr;
    s_Answer = &Make(ObjectTestProbe::kClassID);
    SetBuiltinResourceLookup([](int classID, const char* name) {
        return classID == 28 && std::string(name) == "Soft.psd" ? s_Answer : nullptr;
    });
    EXPECT_EQ(s_Answer, FindBuiltinResource(28, "Soft.psd"));
    // The same name under another class finds nothing, so the class ID has to reach the lookup as
    // well.
    EXPECT_EQ(nullptr, FindBuiltinResource(21, "Soft.psd"));
    // Taken out before the fixture destroys the object that s_Answer names.
    SetBuiltinResourceLookup(nullptr);
}

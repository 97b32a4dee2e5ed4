/*
 * Starts the engine and script runtime for the bridge tests and gives each test its own managers,
 * scripts and game objects on a clock that moves only by hand. SetUp puts the tick counter in
 * place of the real clock, and Frame advances it, runs the player loop once and returns what the
 * scripts recorded. Script and MakeGameObject note the instance ID of what they make, and TearDown
 * destroys by those IDs. The runtime stays up for the whole process, while the managers last for
 * one test.
 */
#include "tests/ScriptBridge/BridgeTestSupport.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "tests/Support/LogCapture.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/StreamWriter/StreamWriter.h"

#include <algorithm>
#include <iterator>

#include <cstdio>
#include <fstream>

namespace ovrintest
{
namespace
{
// Nanoseconds, as Frame's factor of 1e9 shows. The counter is not reset between tests, so a later
// test never sees an earlier time.
uint64_t s_Ticks = 1000000000000ull;
uint64_t ReadTicks()
{
    return s_Ticks;
}
}

void StartBridgeForTests()
{
    // Every fixture's SetUp calls this, and only the first call does the work.
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
    StartScriptingRuntime();
    InstallWebRequestScriptHooks();
    MonoManager* manager = nullptr;
    {
        LogCapture quiet; // made before its assembly list is set, it reports the list empty
        manager = CreateObjectFromCode<MonoManager>();
    }
    // The manager is made in code and not read from a file, so AfterLoad is called by hand, once
    // the assembly names and the slot are in place.
    manager->SetAssemblyNames({"OvrinEngine.dll", "BridgeTests.dll"});
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
}

std::string RunPython(const std::string& program, const std::string& input)
{
    // The folder has to outlive the run, since the program reads both files from it.
    TemporaryFolder folder;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Python starts.
    std::ofstream(folder.File("program.py")) << program;
    std::ofstream(folder.File("input"), std::ios::binary) << input;
    const std::string command = "python3 " + folder.File("program.py") + " " + folder.File("input");
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // Appends by count, so zero bytes in the output are kept; a read of 0 ends the loop.
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    // Waits for the program to end. A failing exit code marks the test as failed, but the output
    // is still returned.
    EXPECT_EQ(pclose(pipe), 0) << program;
    return output;
}

bundlewriter::AssetEntry BundleEntry(const char* name, Object* object)
{
    // Read without file conversion, a reference is the instance ID and an unused word.
    return bundlewriter::AssetEntry{name, 0, 0, {object->GetInstanceID(), 0}};
}

tavrec::vm::Ref<tavrec::vm::ArrayOf<uint8_t>> ManagedBytes(const std::string& bytes)
{
    auto array = tavrec::vm::ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

std::string BytesOf(tavrec::vm::ArrayOf<uint8_t>* bytes)
{
    // Built from the length, so zero bytes do not cut the string short.
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

void AddFormField(ovrinengine::WWWForm& form, const std::string& name, const std::string& value, const char* fileName,
                  const char* type)
{
    form.formData->Add(ManagedBytes(value));
    form.fieldNames->Add(ScriptingStringNew(name.c_str()));
    // A field without a file name still adds a null entry; leaving it out would shift the file
    // names of later fields.
    form.fileNames->Add(fileName != nullptr ? ScriptingStringNew(fileName) : nullptr);
    form.types->Add(ScriptingStringNew(type));
}

void BridgeTest::SetUp()
{
    StartBridgeForTests();
    // Set before the time manager is made, so that whatever it reads from the clock comes from the
    // test's counter.
    SetMonotonicTickSource(&ReadTicks);
    m_Time = CreateObjectFromCode<TimeManager>();
    SetGameManagerSlot(kTimeManagerSlot, m_Time);
    m_DelayedCalls = CreateObjectFromCode<DelayedCallManager>();
    SetGameManagerSlot(kDelayedCallManagerSlot, m_DelayedCalls);
    bridgetest::BridgeEvents().clear();
    bridgetest::BridgeHook() = nullptr;
}

void BridgeTest::TearDown()
{
    // Cleared before anything is destroyed, because the scripts may record while they go and would
    // run the test's hook on a scene being taken down.
    bridgetest::BridgeHook() = nullptr;
    // IDs are kept instead of pointers: an object the test already destroyed, or one listed twice,
    // is simply not found and is skipped.
    for (int32_t id : m_Objects)
        if (Object* object = Object::FindByInstanceIDLocked(id))
        {
            if (auto* gameObject = ObjectCast<GameObject>(object))
                DestroyObjectImmediate(gameObject);
            else
                Object::DeleteObject(object);
        }
    // The managers go after the objects, whose destruction may still use them.
    Object::DeleteObject(m_DelayedCalls);
    Object::DeleteObject(m_Time);
    SetMonotonicTickSource(nullptr);
    // Destroying the objects can record events of its own, which must not reach the next test.
    bridgetest::BridgeEvents().clear();
}

MonoScript& BridgeTest::Script(const char* className, const char* assembly, const char* nameSpace)
{
    auto* script = CreateObjectFromCode<MonoScript>();
    m_Objects.push_back(script->GetInstanceID());
    script->SetScriptClassName(className);
    script->SetNameSpace(nameSpace);
    script->SetAssemblyName(assembly);
    // Called by hand, as nothing loads the asset, and after the names are set.
    script->AfterLoad(0);
    return *script;
}

GameObject& BridgeTest::MakeGameObject(const char* name)
{
    // The null pointer ends the variable list of component names.
    GameObject* gameObject = CreateGameObjectWithComponentList(name, 0, 0, "Transform", nullptr);
    m_Objects.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

MonoBehaviour& BridgeTest::AddScript(GameObject& gameObject, MonoScript& script, bool enabled, bool activate)
{
    auto* behaviour = CreateObjectFromCode<MonoBehaviour>();
    behaviour->SetScript(&script);
    // Switched off before it joins the game object, so that activation does not enable it first.
    if (!enabled)
        behaviour->SetEnabled(false);
    gameObject.AddComponentInternal(*behaviour);
    // A second script added to an active game object must not activate it again.
    if (activate && !gameObject.IsActiveInHierarchy())
        gameObject.Activate();
    return *behaviour;
}

Events BridgeTest::Frame(double seconds)
{
    // Adding 0.5 rounds to the nearest tick, where the cast alone would cut down: 0.01 seconds
    // gives 10000000. The seconds must not be negative, as the counter is unsigned.
    s_Ticks += static_cast<uint64_t>(seconds * 1e9 + 0.5);
    // Events from before the frame are dropped here; a test that wants them calls TakeEvents
    // first.
    bridgetest::BridgeEvents().clear();
    PlayerLoop();
    return TakeEvents();
}

void BridgeTest::StartYieldingOnce(TavrecObjectHeader* yielded)
{
    // The name matters: HasResumed looks for exactly "host.resumed".
    MonoBehaviour& host = AddScript(MakeGameObject("host"), Script("CoroutineHost"));
    auto routine = tavrec::vm::New<bridgetest::YieldOnce>();
    // Both fields are set before the start, because the routine reads them when it runs.
    routine->yielded = yielded;
    routine->owner = static_cast<ovrinengine::MonoBehaviour*>(ToManagedObject(host.GetInstance()));
    routine->owner->StartCoroutine_Auto(routine);
}

Events BridgeTest::TakeEvents()
{
    // Copied before the clear, since BridgeEvents hands out the shared list itself.
    Events events = bridgetest::BridgeEvents();
    bridgetest::BridgeEvents().clear();
    return events;
}
}

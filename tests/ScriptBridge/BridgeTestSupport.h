#pragma once
// What the bridge tests share: the engine and the script runtime started once per process with a
// scripting manager listing the engine API and the test assembly, and a fixture with a hand-driven
// clock, the time and delayed-call managers, and game objects it destroys afterwards.

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Managed/Engine/Assets/WWWForm.h"
#include "tests/ScriptBridge/BridgeScripts.h"
#include "tools/ContentWriter/AssetBundleWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

class MonoScript;
class Object;
class TimeManager;
class DelayedCallManager;

namespace ovrintest
{
using Events = std::vector<std::string>;

void StartBridgeForTests();
// What the Python program prints when it is given a file holding input as its argument.
std::string RunPython(const std::string& program, const std::string& input);

// A directory entry of the object as the directory reads without file conversion.
bundlewriter::AssetEntry BundleEntry(const char* name, Object* object);

// Managed byte arrays and the bytes they hold.
tavrec::vm::Ref<tavrec::vm::ArrayOf<uint8_t>> ManagedBytes(const std::string& bytes);
std::string BytesOf(tavrec::vm::ArrayOf<uint8_t>* bytes);
// Adds a field to all four of the form's lists, keeping them parallel as whatever adds fields must.
void AddFormField(ovrinengine::WWWForm& form, const std::string& name, const std::string& value,
                  const char* fileName = nullptr, const char* type = "text/plain; charset=utf-8");

class BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A script asset naming a class of the test assembly (or any names, for bad input).
    MonoScript& Script(const char* className, const char* assembly = "BridgeTests.dll", const char* nameSpace = "");
    // An inactive game object with a transform, destroyed with the fixture.
    GameObject& MakeGameObject(const char* name);
    // A behaviour of the script on the game object (enabled unless said), then the game object activated.
    MonoBehaviour& AddScript(GameObject& gameObject, MonoScript& script, bool enabled = true, bool activate = true);
    // One player frame after the clock moved by seconds; answers what the scripts recorded in it.
    Events Frame(double seconds = 0.01);
    // What the scripts recorded since the last call.
    static Events TakeEvents();
    // A coroutine on a new behaviour "host" that yields the object and then records "host.resumed".
    void StartYieldingOnce(TavrecObjectHeader* yielded);
    static bool HasResumed(const Events& events)
    {
        return std::find(events.begin(), events.end(), "host.resumed") != events.end();
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
    std::vector<int32_t> m_Objects;
};
}

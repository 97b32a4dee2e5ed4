#pragma once
// The test scripts, assembly "BridgeTests", declared in BridgeScripts.tav, and what their bodies
// record for the tests: each records what reaches it into BridgeEvents() as "<game object>.<what>".

#include "tests/ScriptBridge/BridgeScripts.tav.h"

#include <string>
#include <vector>

namespace bridgetest
{
using ovrinengine::MonoBehaviour;

std::vector<std::string>& BridgeEvents();
// Runs, when set, inside the named script method after it recorded: handlers that change the scene.
using ScriptHook = void (*)(MonoBehaviour* self, const char* what);
ScriptHook& BridgeHook();
// Records "<game object>.<what>" for the behaviour, then runs the hook.
void Record(MonoBehaviour* self, const char* what);
// An instance ID a hook acts on.
int32_t& HookTarget();

// What YieldSteps yields in its first step.
enum YieldKind : int32_t
{
    kYieldNull = 0,
    kYieldSecondsZero = 1,
    kYieldSecondsHalf = 2,
    kYieldFixedUpdate = 3,
    kYieldEndOfFrame = 4,
    kYieldNested = 5,
    kYieldFinishedCoroutine = 6,
    kYieldNothing = 7, // ends in its first step
    kYieldAsyncOperation = 8, // wrapping CoroutineHost's nextOperation
};

// The List a script passes to the list form of the queries.
using ComponentList = corlib::List<Ref<ovrinengine::Component>>;
}

#pragma once
// The test scripts, in the managed-code form, assembly "BridgeTests" (empty namespace). Each
// records what reaches it into BridgeEvents() as "<game object>.<what>".

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/EngineAssembly.h"

#include <string>
#include <vector>

namespace bridgetest
{
using namespace tavrec::vm;
using ovrinengine::MonoBehaviour;

ManagedAssembly& BridgeTestAssembly();
std::vector<std::string>& BridgeEvents();
// Runs, when set, inside the named script method after it recorded: handlers that change the scene.
using ScriptHook = void (*)(MonoBehaviour* self, const char* what);
ScriptHook& BridgeHook();
// An instance ID a hook acts on.
int32_t& HookTarget();

struct Recorder : MonoBehaviour
{
    TAVREC_FIELDS(Recorder);
    TAVREC_METHOD(void, Awake);
    TAVREC_METHOD(void, OnEnable);
    TAVREC_METHOD(void, Start);
    TAVREC_METHOD(void, Update);
    TAVREC_METHOD(void, LateUpdate);
    TAVREC_METHOD(void, FixedUpdate);
    TAVREC_METHOD(void, OnDisable);
    TAVREC_METHOD(void, OnDestroy);
    TAVREC_METHOD(void, Ping);
    TAVREC_METHOD(void, Tick);
};

// Awake throws; the rest records.
struct ThrowingAwake : MonoBehaviour
{
    TAVREC_FIELDS(ThrowingAwake);
    TAVREC_METHOD(void, Awake);
    TAVREC_METHOD(void, OnEnable);
    TAVREC_METHOD(void, Update);
};

// The enumerator of a coroutine: step 0 yields by kind, step 1 ends.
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
struct YieldSteps : ManagedObject, corlib::IEnumerator
{
    TAVREC_FIELDS(YieldSteps, (int32_t) state, (int32_t) kind, (Ref<TavrecObjectHeader>) current, (Ref<MonoBehaviour>) owner,
                  (Ref<TavrecString>) label);
    TAVREC_INTERFACES(corlib::IEnumerator);
    TAVREC_IMPLEMENT(corlib::IEnumerator, MoveNext);
    TAVREC_IMPLEMENT(corlib::IEnumerator, get_Current);
    TAVREC_IMPLEMENT(corlib::IEnumerator, Reset);
};

// Update, LateUpdate and FixedUpdate record, so a coroutine step's place in the frame shows.
struct CoroutineHost : MonoBehaviour
{
    TAVREC_FIELDS(CoroutineHost);
    TAVREC_STATICS((int32_t) nextKind, (NativePtr<::AsyncOperation>) nextOperation);
    TAVREC_METHOD(void, Update);
    TAVREC_METHOD(void, LateUpdate);
    TAVREC_METHOD(void, FixedUpdate);
    // A coroutine by name: its enumerator yields nextKind.
    TAVREC_METHOD(YieldSteps*, Routine);
};

// Signature errors: each reported once, when the cache is built.
struct BadSignatures : MonoBehaviour
{
    TAVREC_FIELDS(BadSignatures);
    TAVREC_METHOD(void, Update, int32_t frame);
    TAVREC_METHOD(YieldSteps*, LateUpdate);
    TAVREC_METHOD(YieldSteps*, Start);
};

// Not a script class.
struct NotABehaviour : ManagedObject
{
    TAVREC_FIELDS(NotABehaviour);
};

// One-argument targets: each records its value.
struct ArgumentTaker : MonoBehaviour
{
    TAVREC_FIELDS(ArgumentTaker);
    TAVREC_METHOD(void, TakeInt, int32_t value);
    TAVREC_METHOD(void, TakeFloat, float value);
    TAVREC_METHOD(void, TakeString, TavrecString* value);
    TAVREC_METHOD(void, TakeTwo, int32_t first, int32_t second);
};

// Two classes whose cache keys share one hash ("BridgeTests.dll::Twin36386" and "...Twin109599"):
// each Update records its own letter.
struct TwinA : MonoBehaviour
{
    TAVREC_FIELDS(TwinA);
    TAVREC_METHOD(void, Update);
};
struct TwinB : MonoBehaviour
{
    TAVREC_FIELDS(TwinB);
    TAVREC_METHOD(void, Update);
    TAVREC_METHOD(void, LateUpdate);
};

// Component queries: a script base class, a class derived from it and an unrelated one.
struct QueryBase : MonoBehaviour
{
    TAVREC_FIELDS(QueryBase);
};
struct QueryDerived : QueryBase
{
    TAVREC_FIELDS(QueryDerived);
};
struct QueryOther : MonoBehaviour
{
    TAVREC_FIELDS(QueryOther);
};
// A script class with an engine class's name (registered as "Camera").
struct QueryNamedLikeEngineClass : MonoBehaviour
{
    TAVREC_FIELDS(QueryNamedLikeEngineClass);
};
// The List a script passes to the list form of the queries.
using ComponentList = corlib::List<Ref<ovrinengine::Component>>;

// Scriptable objects, one in namespace "Game" ("Game.Settings"), one without ("PlainSettings"):
// their messages record as "<class>.<what>".
struct Settings : ovrinengine::ScriptableObject
{
    TAVREC_FIELDS(Settings);
    TAVREC_METHOD(void, Awake);
    TAVREC_METHOD(void, OnEnable);
    TAVREC_METHOD(void, OnDisable);
    TAVREC_METHOD(void, OnDestroy);
};
struct PlainSettings : ovrinengine::ScriptableObject
{
    TAVREC_FIELDS(PlainSettings);
    TAVREC_METHOD(void, Awake);
};

// The render, GUI and audio paths: each records; OnGUI throws while throwInOnGUI is set;
// OnAudioFilterRead records the sample and channel counts and doubles every sample.
struct RenderAndGUI : MonoBehaviour
{
    TAVREC_FIELDS(RenderAndGUI);
    TAVREC_STATICS((bool) throwInOnGUI);
    TAVREC_METHOD(void, OnEnable);
    TAVREC_METHOD(void, Start);
    TAVREC_METHOD(void, OnRenderObject);
    TAVREC_METHOD(void, OnGUI);
    TAVREC_METHOD(void, OnRenderImage, TavrecObjectHeader* source, TavrecObjectHeader* destination);
    TAVREC_METHOD(void, OnAudioFilterRead, ArrayOf<float>* data, int32_t channels);
    TAVREC_METHOD(void, OnWillRenderObject);
    TAVREC_METHOD(void, OnBecameVisible);
};

// The empty Update of the benchmarks.
struct EmptyUpdate : MonoBehaviour
{
    TAVREC_FIELDS(EmptyUpdate);
    TAVREC_METHOD(void, Update);
};
}

/*
 * Bodies of the managed test scripts, together with the event list, hook and hook target they
 * share for the whole process. Most script methods go through Record, which stores a line for the
 * test to compare and then lets the hook change the scene. The coroutine classes are small state
 * machines: MoveNextBody advances the state and get_CurrentBody hands out what that step yielded.
 * Static fields of CoroutineHost choose what its routine yields, so a test sets them before the
 * routine is made.
 */
#include "tests/ScriptBridge/BridgeScripts.h"

#include "Managed/Engine/Application/Debug.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/api/RuntimeApi.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

namespace bridgetest
{
// The name is read and the event stored before the hook runs, because a hook may destroy the
// behaviour; nothing touches self after it. Many callers pass the text of a temporary string, so a
// hook must not keep the pointer.
void Record(MonoBehaviour* self, const char* what)
{
    ::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(self));
    // A behaviour without a native object has no name to read and is recorded under a fixed one.
    const std::string owner = native != nullptr ? native->GetName() : "(unbound)";
    BridgeEvents().push_back(owner + "." + what);
    if (ScriptHook hook = BridgeHook())
        hook(self, what);
}

// Made on first use and handed out by reference, so callers can clear it in place.
std::vector<std::string>& BridgeEvents()
{
    static std::vector<std::string> events;
    return events;
}

// BridgeTest resets the events and the hook but not this, so a test whose hook reads it has to set
// it first.
int32_t& HookTarget()
{
    static int32_t target = 0;
    return target;
}

ScriptHook& BridgeHook()
{
    static ScriptHook hook = nullptr;
    return hook;
}

void Recorder::Awake() { Record(this, "Awake"); }
void Recorder::OnEnable() { Record(this, "OnEnable"); }
void Recorder::Start() { Record(this, "Start"); }
void Recorder::Update() { Record(this, "Update"); }
void Recorder::LateUpdate() { Record(this, "LateUpdate"); }
void Recorder::FixedUpdate() { Record(this, "FixedUpdate"); }
void Recorder::OnDisable() { Record(this, "OnDisable"); }
void Recorder::OnDestroy() { Record(this, "OnDestroy"); }
void Recorder::Ping() { Record(this, "Ping"); }
void Recorder::Tick() { Record(this, "Tick"); }

void ThrowingAwake::Awake()
{
    // Recorded before the throw, so the event shows that Awake was entered. OnEnable and Update
    // record as well, which lets a test see whether they run after the failure.
    Record(this, "Awake");
    Exception::Throw(Exception::CreateInvalidOperation("Awake failed"));
}
void ThrowingAwake::OnEnable() { Record(this, "OnEnable"); }
void ThrowingAwake::Update() { Record(this, "Update"); }

// State 0 is the first step, 1 the resumed one and 2 the end. With no label, the null kind and an
// owner named "host", the first call records "host.step0" and returns true, the second records
// "host.step1" and returns false, and further calls return false without recording.
bool YieldSteps::MoveNextBody()
{
    const std::string name = label.Get() != nullptr ? String::ToUtf8(label.Get()) : std::string("step");
    switch (state)
    {
    case 0:
        Record(owner.Get(), (name + "0").c_str());
        // Set before the switch, since the yielding cases return from inside it.
        state = 1;
        switch (kind)
        {
        case kYieldNull:
            current = nullptr;
            return true;
        case kYieldSecondsZero:
            current = New<ovrinengine::WaitForSeconds>(0.0f);
            return true;
        case kYieldSecondsHalf:
            current = New<ovrinengine::WaitForSeconds>(0.5f);
            return true;
        case kYieldFixedUpdate:
            current = New<ovrinengine::WaitForFixedUpdate>();
            return true;
        case kYieldEndOfFrame:
            current = New<ovrinengine::WaitForEndOfFrame>();
            return true;
        case kYieldNested:
        {
            // The inner routine runs on the same behaviour under its own label, so its events,
            // such as "host.inner0", can be told from the outer "host.step0".
            auto inner = New<YieldSteps>();
            inner->kind = kYieldNull;
            inner->owner = owner.Get();
            inner->label = String::New("inner");
            current = owner->StartCoroutine_Auto(inner);
            return true;
        }
        case kYieldFinishedCoroutine:
            current = New<ovrinengine::Coroutine>(); // names no live record
            return true;
        case kYieldAsyncOperation:
        {
            auto operation = New<ovrinengine::AsyncOperation>();
            // As the engine hands one out: the wrapper owns a reference.
            ::AsyncOperation* native = CoroutineHost::nextOperation.Get().Get();
            operation->m_Ptr = native;
            if (native != nullptr)
                native->Retain();
            // Kept in a static so that the test can reach the very wrapper that was yielded.
            CoroutineHost::yieldedOperation = operation;
            current = operation;
            return true;
        }
        // Reached by kYieldNothing: only the first event is recorded, and state 2 makes later
        // calls end at once.
        default:
            state = 2;
            return false;
        }
    case 1:
        Record(owner.Get(), (name + "1").c_str());
        state = 2;
        return false;
    default:
        return false;
    }
}
bool YieldOnce::MoveNextBody()
{
    // The first call sees 0 and yields; the next sees 1, records and ends.
    if (state++ == 0)
        return true;
    Record(owner.Get(), "resumed");
    return false;
}
ObjectRef YieldOnce::get_CurrentBody() { return yielded; }
void YieldOnce::ResetBody() { state = 0; }

ObjectRef YieldSteps::get_CurrentBody() { return current; }
void YieldSteps::ResetBody() { state = 0; }

void CoroutineHost::Update() { Record(this, "Update"); }
void CoroutineHost::LateUpdate() { Record(this, "LateUpdate"); }
void CoroutineHost::FixedUpdate() { Record(this, "FixedUpdate"); }
Ref<YieldSteps> CoroutineHost::Routine()
{
    auto steps = New<YieldSteps>();
    // The kind is read when the routine is made, so changing nextKind afterwards does not affect a
    // routine already running.
    steps->kind = nextKind;
    steps->owner = this;
    return steps;
}

// These use the names of engine messages with other signatures than Recorder's: a parameter on
// Update, a returned routine on LateUpdate and Start. They record nothing.
void BadSignatures::Update(int32_t) {}
Ref<YieldSteps> BadSignatures::LateUpdate() { return nullptr; }
Ref<YieldSteps> BadSignatures::Start() { return nullptr; }

void FontRebuildReceiver::OnRebuilt()
{
    BridgeEvents().push_back("font.rebuilt");
}

// Notes which thread the handler ran on and whether the script runtime knows that thread. The
// event holds the type as a number, then the message, as in "log.3:text"; the second argument is
// ignored.
void LogReceiver::OnLog(StringRef condition, StringRef, ovrinengine::LogType type)
{
    lastThread = static_cast<int64_t>(CurrentThreadID());
    lastThreadAttached = tavrec::api::ThreadCurrent() != nullptr;
    BridgeEvents().push_back("log." + std::to_string(static_cast<int>(type)) + ":" + String::ToUtf8(NotNull(condition.Get())));
    // Logs from inside the handler, after its own event is stored, so that event precedes whatever
    // the nested message adds.
    if (relog)
        ovrinengine::Debug::Log(String::New("from the handler"));
}

void ArgumentTaker::TakeInt(int32_t value) { Record(this, ("TakeInt:" + std::to_string(value)).c_str()); }
// std::to_string writes six decimals, so 1.5 is recorded as "TakeFloat:1.500000".
void ArgumentTaker::TakeFloat(float value) { Record(this, ("TakeFloat:" + std::to_string(value)).c_str()); }
void ArgumentTaker::TakeString(StringRef value) { Record(this, ("TakeString:" + String::ToUtf8(NotNull(value.Get()))).c_str()); }
void ArgumentTaker::TakeTwo(int32_t, int32_t) { Record(this, "TakeTwo"); }
Ref<YieldSteps> ArgumentTaker::StaticRoutineBody() { return New<YieldSteps>(); }
void ArgumentTaker::TakeMaybe(tavrec::vm::corlib::Nullable<int32_t> value)
{
    // The value is read only when there is one. The temporary string lives until Record returns.
    Record(this, value.hasValue ? ("TakeMaybe:" + std::to_string(value.value)).c_str() : "TakeMaybe:none");
}

// Both twins have an Update, so each records its own letter to show which class was run.
void Twin36386::Update() { Record(this, "A"); }
void Twin109599::Update() { Record(this, "B"); }
void Twin109599::LateUpdate() { Record(this, "B late"); }

void EmptyUpdate::Update() {}

void RenderAndGUI::OnEnable() { Record(this, "OnEnable"); }
void RenderAndGUI::Start() { Record(this, "Start"); }
void RenderAndGUI::OnRenderObject() { Record(this, "OnRenderObject"); }
void RenderAndGUI::OnGUI()
{
    Record(this, "OnGUI");
    // The event is stored first, so a throwing call still shows up in the list.
    if (throwInOnGUI)
        Exception::Throw(Exception::CreateInvalidOperation("OnGUI failed"));
}
void RenderAndGUI::OnRenderImage(ObjectRef source, ObjectRef destination)
{
    // A source without a native object reads as "null", just like a missing one. The destination
    // is recorded only as given or not.
    auto* native = source != nullptr ? ScriptingObjectGetNativePointer(ToScriptingObject(source)) : nullptr;
    Record(this, ("OnRenderImage:" + std::string(native != nullptr ? native->GetName() : "null") + ":" +
                  (destination != nullptr ? "given" : "null")).c_str());
    if (throwInOnRenderImage)
        Exception::Throw(Exception::CreateInvalidOperation("OnRenderImage failed"));
}
void RenderAndGUI::OnWillRenderObject() { Record(this, "OnWillRenderObject"); }
void RenderAndGUI::OnBecameVisible() { Record(this, "OnBecameVisible"); }
void RenderAndGUI::OnBecameInvisible() { Record(this, "OnBecameInvisible"); }
void RenderAndGUI::OnAudioFilterRead(Ref<ArrayOf<float>> data, int32_t channels)
{
    Record(this, ("OnAudioFilterRead:" + std::to_string(data->Length()) + ":" + std::to_string(channels)).c_str());
    // Doubles the samples in the caller's own array, 0.25 becoming 0.5, so a test can see that the
    // script's changes come back.
    for (int32_t i = 0; i < data->Length(); ++i)
        data->Data()[i] *= 2.0f;
}

// Stored directly and not through Record: the prefix is the class name and the hook does not run.
void Settings::Awake() { BridgeEvents().push_back("Settings.Awake"); }
void Settings::OnEnable() { BridgeEvents().push_back("Settings.OnEnable"); }
void Settings::OnDisable() { BridgeEvents().push_back("Settings.OnDisable"); }
void Settings::OnDestroy() { BridgeEvents().push_back("Settings.OnDestroy"); }
void PlainSettings::Awake() { BridgeEvents().push_back("PlainSettings.Awake"); }
}

namespace bridgetest
{
bool TargetChecks::IsNullBody(Ref<ovrinengine::Object> target)
{
    return target == nullptr;
}
bool TargetChecks::IsNotNullBody(Ref<ovrinengine::Object> target)
{
    return target != nullptr;
}
bool TargetChecks::TestsBody(Ref<ovrinengine::GameObject> target)
{
    // Tests the reference through its conversion to bool, where the methods above compare with
    // null.
    if (target)
        return true;
    return false;
}
bool TargetChecks::SameBody(Ref<ovrinengine::Object> a, Ref<ovrinengine::Object> b)
{
    return a == b;
}
int32_t TargetChecks::KeptTestsBody()
{
    // One bit for each way of asking: 1 for == null, 2 for != null, 4 for ! and 8 for the plain
    // test. When all four agree the result is 5 for null and 10 for an object; any other number
    // shows which form differs.
    return (kept == nullptr ? 1 : 0) | (kept != nullptr ? 2 : 0) | (!kept ? 4 : 0) | (kept ? 8 : 0);
}
int32_t TargetChecks::ElementTestsBody(Ref<corlib::List<Ref<ovrinengine::Object>>> targets, int32_t index)
{
    // The same four bits for a list element, fetched again for each test.
    return (targets[index] == nullptr ? 1 : 0) | (targets[index] != nullptr ? 2 : 0) | (!targets[index] ? 4 : 0) |
           (targets[index] ? 8 : 0);
}
StringRef TargetChecks::NameOrGoneBody(Ref<ovrinengine::GameObject> target)
{
    // Returns before get_name, which is reached only for a target that does not compare equal to
    // null.
    if (target == nullptr)
        return u"gone"_managed;
    return target->get_name();
}
}

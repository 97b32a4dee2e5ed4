#pragma once
// The part of the engine's frame loop the start-up's scripts need, played by the game's tests (the
// engine is not there): coroutines step once a frame (a request holds them until it is done),
// delayed calls are due on the next frame and waits at once, both recorded, bound as a scope (Loop).
// The game's tests hold it for their process (Install): every suite that starts coroutines shares
// this one loop, which holds the coroutines instead for suites that step them (Hold).

#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Support/StandInCall.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace framedriver
{
using namespace tavrec::vm;

// The running coroutines, where the collector sees them.
inline tavrec::gc::ScannedVector<Ref<corlib::IEnumerator>> s_Coroutines;
inline std::vector<std::pair<std::string, float>> s_Invokes; // due on the next frame
inline std::vector<std::string> s_InvokeLog;                 // "name delay", every delayed call made
inline std::vector<float> s_Waits;                           // every WaitForSeconds a coroutine yielded
inline std::string s_Cache;                                  // the temporary cache folder

// Suites that step coroutines themselves (Hold) have them kept unstepped, with the behaviour the
// last was started on; Install has them stepped at once and then once a frame.
inline bool s_Holding = true;
inline tavrec::gc::ScannedVector<corlib::IEnumerator*> s_Held;
inline ovrinengine::MonoBehaviour* s_HeldOwner = nullptr;
inline void (*s_OnStart)() = nullptr; // told of every start (a suite's call record)
inline void (*s_OnInvoke)(TavrecString* name, float delay) = nullptr; // told of every delayed call, as well

inline ovrinengine::Coroutine* StartCoroutineCall(ovrinengine::MonoBehaviour* self, corlib::IEnumerator* routine)
{
    if (s_OnStart != nullptr)
        s_OnStart();
    if (s_Holding)
    {
        s_Held.push_back(routine);
        s_HeldOwner = self;
        return nullptr;
    }
    Ref<corlib::IEnumerator> held(routine);
    if (held->MoveNext())
        s_Coroutines.push_back(held);
    return nullptr;
}
inline void InvokeCall(ovrinengine::MonoBehaviour*, TavrecString* name, float delay)
{
    if (s_OnInvoke != nullptr)
        s_OnInvoke(name, delay);
    s_Invokes.emplace_back(String::ToUtf8(name), delay);
    char text[32];
    std::snprintf(text, sizeof(text), " %g", delay);
    s_InvokeLog.push_back(String::ToUtf8(name) + text);
}
inline void CancelAllCall(ovrinengine::MonoBehaviour*)
{
    s_Invokes.clear();
}
inline float RealTimeCall()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}
inline TavrecString* CacheCall()
{
    return String::New(s_Cache.c_str());
}

inline void Hold()
{
    s_Holding = true;
    s_Held.clear();
    s_HeldOwner = nullptr;
}

// The loop bound over the behaviours' calls for as long as the scope lives (a benchmark's run), with
// the coroutines stepped at once and then once a frame; held again after it.
class Loop
{
public:
    Loop() { s_Holding = false; }
    ~Loop() { Hold(); }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // False where the clock's binding is refused: the engine's own is linked, which the scripts'
    // stubs call directly and which reads the time manager (time at rest without one).
    bool ClockBound() const { return m_RealTime.Bound(); }

private:
    standin::StandInCall<"OvrinEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)", &StartCoroutineCall> m_Start;
    standin::StandInCall<"OvrinEngine.MonoBehaviour::Invoke(System.String,System.Single)", &InvokeCall> m_Invoke;
    standin::StandInCall<"OvrinEngine.MonoBehaviour::Internal_CancelInvokeAll()", &CancelAllCall> m_CancelAll;
    standin::StandInCall<"OvrinEngine.Application::get_temporaryCachePath()", &CacheCall> m_Cache;
    standin::StandInCall<"OvrinEngine.Time::get_realtimeSinceStartup()", &RealTimeCall> m_RealTime;
};

// The loop for the rest of the process (the game's tests, whose suites share it), stepping
// coroutines again after a Hold; as Loop::ClockBound.
inline bool Install()
{
    static const Loop loop;
    s_Holding = false;
    return loop.ClockBound();
}

inline void Clear()
{
    s_Coroutines.clear();
    s_Invokes.clear();
    s_InvokeLog.clear();
    s_Waits.clear();
}

// One frame: the run loop's turn, the delayed calls due on the behaviour, its update, each
// coroutine's step.
inline void Frame(ObjectRef behaviour, const std::function<void()>& update = {})
{
    RunLoopRunOnce(false);
    // What finalizers gave up since the last frame, as the player loop runs them.
    RunQueuedMainThreadReleases();
    auto invokes = std::move(s_Invokes);
    s_Invokes.clear();
    for (const auto& [name, delay] : invokes)
        ovrinengine::SetupCoroutine::InvokeMember(behaviour, String::New(name.c_str()), nullptr);
    if (update)
        update();
    for (size_t i = 0; i < s_Coroutines.size();)
    {
        Ref<corlib::IEnumerator> routine = s_Coroutines[i];
        ObjectRef current = routine->get_Current();
        if (Ref<ovrinengine::WWW> request = As<ovrinengine::WWW>(current); request.Get() != nullptr && !request->get_isDone())
        {
            ++i;
            continue;
        }
        if (Ref<ovrinengine::WaitForSeconds> wait = As<ovrinengine::WaitForSeconds>(current); wait.Get() != nullptr)
            s_Waits.push_back(wait->m_Seconds);
        if (routine->MoveNext())
            ++i;
        else
            s_Coroutines.erase(s_Coroutines.begin() + std::ptrdiff_t(i));
    }
}
}

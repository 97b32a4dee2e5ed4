#pragma once
// The part of the engine's frame loop the start-up's scripts need, played by the game's tests (the
// engine is not there): coroutines step once a frame (a request holds them until it is done),
// delayed calls are due on the next frame and waits at once, both recorded. The behaviours' calls
// are resolved once per process, so every suite that starts coroutines shares this one loop, which
// holds the coroutines instead for suites that step them (Hold).

#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Platform/Application/RunLoop.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"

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

// False where the clock's binding is refused: the engine's own is linked, which the scripts' stubs
// call directly and which reads the time manager (time at rest without one).
inline bool Install()
{
    s_Holding = false;
    InternalCalls::Add("OvrinEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",
                       reinterpret_cast<const void*>(&StartCoroutineCall));
    InternalCalls::Add("OvrinEngine.MonoBehaviour::Invoke(System.String,System.Single)", reinterpret_cast<const void*>(&InvokeCall));
    InternalCalls::Add("OvrinEngine.MonoBehaviour::Internal_CancelInvokeAll()", reinterpret_cast<const void*>(&CancelAllCall));
    InternalCalls::Add("OvrinEngine.Application::get_temporaryCachePath()", reinterpret_cast<const void*>(&CacheCall));
    return InternalCalls::Add("OvrinEngine.Time::get_realtimeSinceStartup()", reinterpret_cast<const void*>(&RealTimeCall));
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

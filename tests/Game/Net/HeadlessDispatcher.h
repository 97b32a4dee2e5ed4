#pragma once
// A connection manager whose answer dispatcher runs without the player, made once for the process
// (the answers' fuzz target and benchmark), and the stand-ins it runs with. The engine's halves of what the dispatcher calls belong
// to the player: the log goes nowhere, the manager has no native object, the scene holds nothing,
// no packaged resource loads (a sound effect is none), the preferences give each read its default.

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Runtime.h"
#include "tests/Support/StandInCall.h"

#include <cstdint>

namespace tavrec::vm::corlib
{
struct SystemType;
}

namespace gamenettest
{
namespace headless
{
inline void DiscardLog(int32_t, TavrecString*, ovrinengine::Object*) {}
inline void NoBehaviourCtor(ovrinengine::MonoBehaviour*) {}
inline ovrinengine::GameObject* NothingFound(TavrecString*)
{
    return nullptr;
}
inline float DefaultFloat(TavrecString*, float value)
{
    return value;
}
inline ovrinengine::Object* NoResource(TavrecString*, tavrec::vm::corlib::SystemType*)
{
    return nullptr;
}
// Objects made here have no native half: the same object or both none.
inline bool SameObject(ovrinengine::Object* a, ovrinengine::Object* b)
{
    return a == b;
}
}

// The runtime started, then the engine's halves faked while this lives (a benchmark's run, the fuzz
// target's process): a later harness of the process gets the bindings it found.
struct HeadlessStandIns
{
    static bool StartRuntime()
    {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Game"});
        return true;
    }
    bool started = StartRuntime();
    standin::StandInCall<"OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)", &headless::DiscardLog> log;
    standin::StandInCall<"OvrinEngine.MonoBehaviour::.ctor()", &headless::NoBehaviourCtor> behaviourCtor;
    standin::StandInCall<"OvrinEngine.GameObject::Find(System.String)", &headless::NothingFound> find;
    standin::StandInCall<"OvrinEngine.Resources::Load(System.String,System.Type)", &headless::NoResource> load;
    standin::StandInCall<"OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)", &headless::SameObject> compare;
    standin::StandInCall<"OvrinEngine.PlayerPrefs::GetFloat(System.String,System.Single)", &headless::DefaultFloat> getFloat;
};

// Made at the first call, which, like every later use, runs while the stand-ins live.
inline gamenet::NetworkMgr* HeadlessDispatcher(const HeadlessStandIns&)
{
    using namespace tavrec::vm;
    static tavrec::gc::Root<gamenet::NetworkMgr> manager = [] {
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        tavrec::gc::Root<gamenet::NetworkMgr> made;
        made = New<gamenet::NetworkMgr>().Get();
        made->Awake();
        return made;
    }();
    return manager.Get();
}
}

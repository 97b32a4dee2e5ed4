#pragma once
// A connection manager whose answer dispatcher runs without the player, made once for the process
// (the answers' fuzz target and benchmark). The engine's halves of what the dispatcher calls belong
// to the player: the log goes nowhere, the manager has no native object, the scene holds nothing,
// no packaged resource loads (a sound effect is none), the preferences give each read its default.

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Runtime.h"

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

inline gamenet::NetworkMgr* HeadlessDispatcher()
{
    using namespace tavrec::vm;
    static tavrec::gc::Root<gamenet::NetworkMgr> manager = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        InternalCalls::Add("OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                           reinterpret_cast<const void*>(&headless::DiscardLog));
        InternalCalls::Add("OvrinEngine.MonoBehaviour::.ctor()", reinterpret_cast<const void*>(&headless::NoBehaviourCtor));
        InternalCalls::Add("OvrinEngine.GameObject::Find(System.String)", reinterpret_cast<const void*>(&headless::NothingFound));
        InternalCalls::Add("OvrinEngine.Resources::Load(System.String,System.Type)", reinterpret_cast<const void*>(&headless::NoResource));
        InternalCalls::Add("OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)",
                           reinterpret_cast<const void*>(&headless::SameObject));
        InternalCalls::Add("OvrinEngine.PlayerPrefs::GetFloat(System.String,System.Single)",
                           reinterpret_cast<const void*>(&headless::DefaultFloat));
        Runtime::ExpectAssemblies({"Game"});
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        tavrec::gc::Root<gamenet::NetworkMgr> made;
        made = New<gamenet::NetworkMgr>().Get();
        made->Awake();
        return made;
    }();
    return manager.Get();
}
}

#pragma once
// The script runtime with the game's assembly, started once for the benchmarks that run the game's
// login classes without the engine: the tables' debug hook and the game's log silent, a component
// made outside a scene (the engine half of its constructor is the player's).

#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Runtime.h"

namespace gamebench
{
inline void StartGameRuntimeOnce()
{
    static bool started = [] {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Game"});
        gamedata::SetDebugObserver([](TavrecString*) {});
        gamelogin::Debuger::Statics()->EnableLog = false;
        tavrec::vm::InternalCalls::Add("OvrinEngine.MonoBehaviour::.ctor()", reinterpret_cast<const void*>(+[](void*) {}));
        return true;
    }();
    (void)started;
}
}

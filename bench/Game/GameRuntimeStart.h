#pragma once
// The script runtime with the game's assembly, started once for the benchmarks that run the game's
// login classes without the engine, and what they run with while a benchmark's scope lives: the
// tables' debug hook and the game's log silent, a component made outside a scene (the engine half of
// its constructor is the player's). A later benchmark of the program finds what was there before.

#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/Runtime.h"
#include "tests/Support/StandInCall.h"

namespace gamebench
{
inline void NoBehaviourCtor(void*) {}

class GameRuntimeStandIns
{
public:
    GameRuntimeStandIns()
    {
        gamedata::SetDebugObserver([](TavrecString*) {});
        gamelogin::Debuger::Statics()->EnableLog = false;
    }
    ~GameRuntimeStandIns()
    {
        gamelogin::Debuger::Statics()->EnableLog = m_LogWasEnabled;
        gamedata::SetDebugObserver(nullptr);
    }
    GameRuntimeStandIns(const GameRuntimeStandIns&) = delete;
    GameRuntimeStandIns& operator=(const GameRuntimeStandIns&) = delete;

private:
    static bool StartRuntime()
    {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Game"});
        return true;
    }
    bool m_Started = StartRuntime();
    bool m_LogWasEnabled = gamelogin::Debuger::Statics()->EnableLog;
    standin::StandInCall<"OvrinEngine.MonoBehaviour::.ctor()", &NoBehaviourCtor> m_BehaviourCtor;
};
}

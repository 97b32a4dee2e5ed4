// The service classes scripts poll every frame, through their stubs and bindings, against the
// managers they read called from C++: Input.GetKey against InputManager::GetKey, Time.deltaTime
// against TimeManager::GetDeltaTime, PlayerPrefs.GetInt against PlayerPrefsGetInt, and
// Random.Range against a bare xorshift step written in place.

#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Managed/Engine/Application/Time.h"
#include "Platform/System/PlayerPrefs.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "libtavrec/vm/String.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"
#include "bench/Support/ScriptingStart.h"

#include <cstdlib>
#include <string>

namespace
{
namespace engine = ovrinengine;

// The managers a player has, made once (scripting may have been started by another file's
// benchmark already); the preferences in a folder of their own.
void StartServices()
{
    StartScriptingForBench({"OvrinEngine.dll"});
    static bool s_Made = false;
    if (s_Made)
        return;
    s_Made = true;
    static const TemporaryFolder s_Folder("/tmp/ovrin-service-bench-");
    setenv("OVRIN_USER_DATA_PATH", !s_Folder.Path().empty() ? s_Folder.Path().c_str() : "/tmp", 1);
    SetGameManagerSlot(kInputManagerSlot, CreateObjectFromCode<InputManager>());
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    GetInputManager().SetKeyState(97, 1);
}

// The managers' readers are inline: engine code elsewhere calls them in a function of its own, as
// the peers here do, out of the optimiser's reach. The manager's address escapes, so the compiler
// cannot take the function for a pure one and hoist the call out of the loop.
[[gnu::noinline]] bool EngineGetKey(int key)
{
    InputManager& input = GetInputManager();
    benchmark::DoNotOptimize(&input);
    return input.GetKey(key);
}
[[gnu::noinline]] float EngineDeltaTime()
{
    TimeManager& time = GetTimeManager();
    benchmark::DoNotOptimize(&time);
    return time.GetDeltaTime();
}

void BM_InputGetKey_VsInputManager(benchmark::State& state)
{
    StartServices();
    const int key = OpaqueValue(97);
    SideBySide(
        state, 1000, 1.2, [key] { KeepValue(engine::Input::GetKey(static_cast<engine::KeyCode>(key))); },
        [key] { KeepValue(EngineGetKey(key)); });
}
BENCHMARK(BM_InputGetKey_VsInputManager);

void BM_TimeDeltaTime_VsTimeManager(benchmark::State& state)
{
    StartServices();
    SideBySide(
        state, 1000, 1.2, [] { KeepValue(engine::Time::get_deltaTime()); }, [] { KeepValue(EngineDeltaTime()); });
}
BENCHMARK(BM_TimeDeltaTime_VsTimeManager);

void BM_PlayerPrefsGetInt_VsPlayerPrefsGetInt(benchmark::State& state)
{
    StartServices();
    PlayerPrefsSetInt("bench count", 7);
    auto key = tavrec::vm::String::New("bench count");
    SideBySide(
        state, 100, 1.2, [&key] { KeepValue(engine::PlayerPrefs::GetInt(key, 0)); },
        // A script's key arrives as a managed string: the peer converts it too, as C++ holding the
        // managed text would.
        [&key] { KeepValue(PlayerPrefsGetInt(tavrec::vm::String::ToUtf8(key), 0)); });
}
BENCHMARK(BM_PlayerPrefsGetInt_VsPlayerPrefsGetInt);

// The bare generator a user would write, with the same float mapping; no goal: the stub's call is
// the whole difference.
struct Xorshift
{
    uint32_t x = 123456789u, y = 362436069u, z = 521288629u, w = 88675123u;
    [[gnu::noinline]] float Range(float min, float max)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        const float f = static_cast<float>(w & 0x7FFFFFu) * (1.0f / 8388607.0f);
        return f * min + (1.0f - f) * max;
    }
};

void BM_RandomRange_VsXorshiftStep(benchmark::State& state)
{
    StartServices();
    Xorshift peer;
    SideBySide(
        state, 1000, 0, [] { KeepValue(engine::Random::Range(0.0f, 1.0f)); },
        [&peer] { KeepValue(peer.Range(0.0f, 1.0f)); });
}
BENCHMARK(BM_RandomRange_VsXorshiftStep);
}

// The cost of the frame itself: one frame with no module or subsystem steps installed (time, input,
// web streams and memory upkeep still run), and the per-frame input work over the 18 default axes.

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/GameManagers/Time/TimeManager.h"

#include <benchmark/benchmark.h>

namespace
{
void StartEngineOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    InitializeEngine();
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kInputManagerSlot, CreateObjectFromCode<InputManager>());
}

void BM_EmptyPlayerLoopFrame(benchmark::State& state)
{
    StartEngineOnce();
    for (auto _ : state)
        PlayerLoop();
}
BENCHMARK(BM_EmptyPlayerLoopFrame);

void BM_InputProcessingDefaultAxes(benchmark::State& state)
{
    StartEngineOnce();
    InputManager& input = GetInputManager();
    input.SetKeyState(KeyNameToKeyCode("right"), 1);
    input.SetKeyState(KeyNameToKeyCode("space"), 1);
    input.SetJoystickAxisValue(1, 0, 0.6f);
    input.SetJoystickAxisValue(2, 1, -0.4f);
    for (auto _ : state)
    {
        input.SetMouseDelta(Vector2f(3.0f, -2.0f));
        input.ProcessInput();
        input.InputEndFrame();
        benchmark::DoNotOptimize(input.GetAxis("Horizontal"));
    }
}
BENCHMARK(BM_InputProcessingDefaultAxes);
}

// The script log against the engine's own: Debug.Log of a text through its stub and binding, and
// the engine's LogString of the same text, each entry written to a console that takes it whole.

#include "Managed/Engine/Application/Debug.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/vm/String.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/ScriptingStart.h"

namespace
{
// Takes every console write without printing it; unlike DiscardConsoleOutput it counts as a
// listener, so the log formats each entry.
int s_Writes = 0;
int CountConsoleWrite(int, const char*, va_list)
{
    ++s_Writes;
    return 0;
}

void BM_DebugLog_VsLogString(benchmark::State& state)
{
    StartScriptingForBench({"OvrinEngine.dll"});
    const PrintfHook previous = GetPrintfHook();
    SetPrintfHook(CountConsoleWrite);
    const char* const text = "the player reached the door";
    auto message = tavrec::vm::String::New(text);
    SideBySide(
        state, 100, 1.2, [&message] { ovrinengine::Debug::Log(message); }, [text] { LogString(text); });
    SetPrintfHook(previous);
    KeepValue(s_Writes);
}
BENCHMARK(BM_DebugLog_VsLogString);
}

#pragma once
// Whether the script runtime has started: set by StartScriptingRuntime, read by
// IsScriptingRuntimeStarted. Shared by the two files of the scripting layer that need it.

#include <atomic>

std::atomic<bool>& ScriptingRuntimeStartedFlag();

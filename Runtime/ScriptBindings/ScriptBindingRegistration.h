#pragma once
// The registration list of the engine's script bindings, and the start of scripting with them.

// Registers the native implementation of every internal call of the managed engine API with the
// script runtime. Once, at scripting start-up, before the runtime itself starts.
void RegisterScriptBindings();

// The start of scripting for every program that runs the managed engine API: registers the bindings,
// then starts the runtime with the process arguments (StartScriptingRuntime). Once the runtime has
// started, a call does nothing.
void StartScriptingWithEngineBindings(int argumentCount = 0, char** arguments = nullptr);

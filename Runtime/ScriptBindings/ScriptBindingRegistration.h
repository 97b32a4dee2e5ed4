#pragma once
// The registration list of the engine's script bindings.

// Registers the native implementation of every internal call of the managed engine API with the
// script runtime. Once, at scripting start-up, before the runtime itself starts.
void RegisterScriptBindings();

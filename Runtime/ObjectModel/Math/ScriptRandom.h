#pragma once
// The scripts' random generator: the engine's xorshift128, seeded once before any script runs from
// the clock's whole seconds and never again. Main thread only (no lock). Below every area, so the
// game's battle files seed it without the bindings that draw from it.

#include "Runtime/ObjectModel/Math/XorShift128.h"

#include <cstdint>

using ScriptRandomState = XorShift128;

// The state the generator steps; tests set it to known words.
ScriptRandomState& GetScriptRandomState();
// x = seed, each next word 1812433253 times the one before plus 1.
ScriptRandomState ScriptRandomStateFromSeed(uint32_t seed);
// One step: the new w.
uint32_t ScriptRandomStep(ScriptRandomState& state);

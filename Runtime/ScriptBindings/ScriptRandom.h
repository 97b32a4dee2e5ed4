#pragma once
// The scripts' random generator: xorshift-128 over four 32-bit words, seeded once before any
// script runs from the clock's whole seconds and never again. Main thread only (no lock).

#include <cstdint>

struct ScriptRandomState
{
    uint32_t x, y, z, w;
};

// The state the generator steps; tests set it to known words.
ScriptRandomState& GetScriptRandomState();
// x = seed, each next word 1812433253 times the one before plus 1.
ScriptRandomState ScriptRandomStateFromSeed(uint32_t seed);
// One step: the new w.
uint32_t ScriptRandomStep(ScriptRandomState& state);

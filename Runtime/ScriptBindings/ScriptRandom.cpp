// The scripts' one generator, apart from the bindings that draw from it: a program that only
// seeds it (the player's battle files) links this alone.

#include "Runtime/ScriptBindings/ScriptRandom.h"

#include <ctime>

ScriptRandomState ScriptRandomStateFromSeed(uint32_t seed)
{
    ScriptRandomState state;
    state.x = seed;
    state.y = 1812433253u * state.x + 1u;
    state.z = 1812433253u * state.y + 1u;
    state.w = 1812433253u * state.z + 1u;
    return state;
}

ScriptRandomState& GetScriptRandomState()
{
    static ScriptRandomState s_State = ScriptRandomStateFromSeed(static_cast<uint32_t>(std::time(nullptr)));
    return s_State;
}

namespace
{
// Seeded during static initialisation, before any script can draw.
[[maybe_unused]] const ScriptRandomState& s_SeededAtStart = GetScriptRandomState();
}

uint32_t ScriptRandomStep(ScriptRandomState& state)
{
    const uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

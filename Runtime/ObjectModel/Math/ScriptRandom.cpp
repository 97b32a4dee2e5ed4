/*
 * Keeps one clock-seeded generator state that all callers of the accessor share by reference.
 */
#include "Runtime/ObjectModel/Math/ScriptRandom.h"

#include <ctime>

ScriptRandomState ScriptRandomStateFromSeed(uint32_t seed)
{
    ScriptRandomState state;
    state.Seed(seed);
    return state;
}

ScriptRandomState& GetScriptRandomState()
{
    // Built on the first call, so a static initialiser elsewhere that runs earlier still gets a
    // seeded state.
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
    return state.Next();
}

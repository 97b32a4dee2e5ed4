// The native halves of OvrinEngine.Random over the scripts' one generator.

#include "Managed/Engine/Application/Time.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"

#include <bit>

namespace RandomBindings
{
// 23 bits over 1/8388607 (the float 0x34000001): 0 and 1 both reachable, so both ends come out.
float Range(float min, float max)
{
    const float f = static_cast<float>(ScriptRandomStep(GetScriptRandomState()) & 0x7FFFFFu) *
                    std::bit_cast<float>(0x34000001u);
    return f * min + (1.0f - f) * max;
}

// The span is taken unsigned, so the whole int range works; equal ends do not step.
int32_t RandomRangeInt(int32_t min, int32_t max)
{
    if (min == max)
        return min;
    const uint32_t value = ScriptRandomStep(GetScriptRandomState());
    if (min < max)
        return static_cast<int32_t>(static_cast<uint32_t>(min) +
                                    value % (static_cast<uint32_t>(max) - static_cast<uint32_t>(min)));
    return static_cast<int32_t>(static_cast<uint32_t>(min) -
                                value % (static_cast<uint32_t>(min) - static_cast<uint32_t>(max)));
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Random::Calls::Range>(&Range),
    Bind<ovrinengine::Random::Calls::RandomRangeInt>(&RandomRangeInt),
};
}

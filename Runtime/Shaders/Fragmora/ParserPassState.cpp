// Parsed pass state, channel bindings and the normal parsed pass.

#include "Runtime/Shaders/Fragmora/ParserPassState.h"

#include "Runtime/Shaders/Fragmora/ParserProgram.h"

#include <cstdio>

namespace Fragmora
{
// Channel bindings are kept as a table from target to source, with two bit masks recording which
// targets and sources are in use. Bind and Merge update table and masks together, and Bind can
// first ask CheckChannelBinding whether the pair is allowed. The root state and the pass
// constructor supply the states that passes are built from.
void ParserChannelBindings::Clear()
{
    for (int32_t& target : targets)
        target = -1;
    targetMask = 0;
    sourceMask = 0;
}

// Target 0 and the attribute targets accept any source. The uvs and the tangent may feed any
// texcoord target, while vertex, normal and colour each have one fixed target, so normal (1) goes
// to 3 but not to 2.
bool CheckChannelBinding(int source, int target, ShaderErrors& errors)
{
    const bool texcoordTarget = target >= 4 && target <= 12;
    if (target == 0 || (target >= kInputTargetFirstAttribute && target < kInputTargetCount) ||
        (source == 0 && target == 1) || (source == 1 && target == 3) || (source == 2 && target == 2) ||
        ((source == 3 || source == 4 || source == 5) && texcoordTarget))
        return true;
    // Two 11-character integers make the longest message 52 characters, which fits.
    char message[64];
    std::snprintf(message, sizeof message, "Invalid channel binding (%d to %d)", source, target);
    AddShaderError(errors, message, 0, false);
    return false;
}

void ParserChannelBindings::Bind(int source, int target, bool check, ShaderErrors& errors)
{
    if (check && !CheckChannelBinding(source, target, errors))
        return;
    // Target 0 gets no table entry, only its source bit. Binding source 3 to target 5 sets
    // targets[5] to 3, target bit 32 and source bit 8.
    if (target > 0 && target < kInputTargetCount)
    {
        targets[target] = source;
        targetMask |= 1u << target;
    }
    if (source >= 0 && source <= 31)
        sourceMask |= 1u << source;
}

void ParserChannelBindings::Merge(const ParserChannelBindings& other)
{
    for (int target = 0; target < kInputTargetCount; ++target)
    {
        const int source = other.targets[target];
        if (source == -1)
            continue;
        if (target != 0)
        {
            targets[target] = source;
            targetMask |= 1u << target;
        }
        if (source >= 0 && source <= 31)
            sourceMask |= 1u << source;
    }
}

ParserPassState MakeRootPassState()
{
    ParserPassState root;
    root.fogStart = FloatOrProperty::Property(PropertyIdOf("ovrin_FogStart"));
    root.fogEnd = FloatOrProperty::Property(PropertyIdOf("ovrin_FogEnd"));
    root.fogDensity = FloatOrProperty::Property(PropertyIdOf("ovrin_FogDensity"));
    // Setting the property is enough, since it wins over the four components.
    root.fogColor.property = PropertyIdOf("ovrin_FogColor");
    return root;
}

ParserPass::ParserPass(const ParserPassState& state_) : ParserBasePass(kParserPassNormal), state(state_)
{
}

// Defined here because the header only forward-declares ParserProgram, and destroying the owned
// programs needs the complete type.
ParserPass::~ParserPass() = default;
}

#pragma once
// One step of a spring from where a transform is towards a target, in its local or world space.

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitMotion.h"

namespace uikit
{
// The position a spring of the strength reaches from `from` over the time, and whether it arrived
// (within a hundredth of a unit, where it snaps onto the target).
inline ovrinengine::Vector3 SpringStep(ovrinengine::Vector3 from, ovrinengine::Vector3 target, float strength, float deltaTime,
                                       bool& arrived)
{
    const float f = SpringFraction(strength, deltaTime);
    ovrinengine::Vector3 at{from.x + (target.x - from.x) * f, from.y + (target.y - from.y) * f, from.z + (target.z - from.z) * f};
    const float dx = at.x - target.x, dy = at.y - target.y, dz = at.z - target.z;
    arrived = dx * dx + dy * dy + dz * dz < 0.0001f;
    return arrived ? target : at;
}

// Starts (or retargets) the spring component on the object, adding it when missing.
template <class Spring>
tavrec::vm::Ref<Spring> BeginSpring(tavrec::vm::Ref<ovrinengine::GameObject> go, ovrinengine::Vector3 pos, float strength)
{
    if (!ovrinengine::Object::op_Implicit(go))
        return nullptr;
    tavrec::vm::Ref<Spring> spring = ComponentOrAdded<Spring>(go);
    if (!ovrinengine::Object::op_Implicit(spring))
        return nullptr;
    spring->target = pos;
    spring->strength = strength;
    spring->set_enabled(true);
    return spring;
}
}

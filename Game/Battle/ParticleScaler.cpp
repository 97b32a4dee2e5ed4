/*
 * Multiplies the widths of the trails on this object and on everything below it by a factor. The
 * walk starts at the object's own transform and recurses through the children.
 */
#include "Game/Battle/ParticleScaler.tav.h"

#include "Managed/Engine/Rendering/TrailRenderer.h"
#include "Managed/UIKit/KitLookups.h"

namespace gamebattle
{
using ovrinengine::Object;

void ParticleScaler::Start()
{
    prevScale = particleScale;
}

void ParticleScaler::Update()
{
}

void ParticleScaler::ScaleTrailRenderers(float factor)
{
    ScaleTrailsBelow(get_transform(), factor);
}

// The factor applies to the current widths, so calls compound: scaling by 2 twice gives four times
// the width.
void ParticleScaler::ScaleTrailsBelow(Ref<ovrinengine::Transform> at, float factor)
{
    if (Ref<ovrinengine::TrailRenderer> trail = uikit::ComponentOf<ovrinengine::TrailRenderer>(at); Object::op_Implicit(trail))
    {
        trail->set_startWidth(trail->get_startWidth() * factor);
        trail->set_endWidth(trail->get_endWidth() * factor);
    }
    for (int32_t i = 0; i < at->get_childCount(); ++i)
        ScaleTrailsBelow(at->GetChild(i), factor);
}

void ParticleScaler::ScaleZintarSystems(float)
{
}

void ParticleScaler::ScaleLegacySystems(float)
{
}
}

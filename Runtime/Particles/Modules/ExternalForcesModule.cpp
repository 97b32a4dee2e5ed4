/*
 * Turns wind zones into changes of particle velocity in two stages. GatherWindZones flattens each
 * zone into a plain record in state.windZones, with the pulse already folded into its strength.
 * Update then reads only those records and adds to the velocities in its range, so it must follow
 * a gather, and ReleaseWindZones empties the list again. Positions are read but not moved here.
 */
#include "Runtime/Particles/Modules/ExternalForcesModule.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/Rendering/WindZone.h"

#include <cmath>

namespace
{
// The pulse's weight: 0.333 as the zones themselves use it, not a third.
constexpr float kPulseWeight = 0.333f;
} // namespace

void ExternalForcesModule::GatherWindZones(ParticleSystemState& state)
{
    const TimeManager* time = PeekTimeManager();
    // Without a time manager the base is 0, so every cosine below is 1 and the pulse stands at its
    // peak of 3.
    float base = float(time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0) * 3.1415927f;
    // Emptied first, so repeated gathers replace the records instead of piling them up.
    state.windZones.Resize(0);
    List<WindZone>& zones = WindManagerInstance().GetZones();
    for (ListNode<WindZone>* node = zones.First(); node != nullptr; node = zones.Next(*node))
    {
        const WindZone& zone = *node->GetOwner();
        GameObject* gameObject = zone.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
        ParticleSystemWindZone record;
        record.position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        record.direction = transform != nullptr ? transform->GetLocalToWorldMatrixByValue().GetAxisZ()
                                                : Vector3f(0.0f, 0.0f, 1.0f);
        record.mode = zone.m_Mode;
        record.radius = zone.m_Radius;
        float phase = base * zone.m_WindPulseFrequency;
        // The three cosines run at different rates, so the sum lies in [-3, 3] and repeats only
        // slowly. With main 2, magnitude 0.5 and time 0, the strength is 2 * (1 + 0.5 * 0.333 * 3)
        // = 2.999.
        float pulse = std::cos(phase) + std::cos(phase * 0.375f) + std::cos(phase * 0.05f);
        record.strength = zone.m_WindMain * (1.0f + zone.m_WindPulseMagnitude * kPulseWeight * pulse);
        state.windZones.PushBack(record);
    }
}

void ExternalForcesModule::ReleaseWindZones(ParticleSystemState& state)
{
    state.windZones.Resize(0);
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& roState,
                                  const ParticleSystemState& state, ParticleSystemParticles& ps,
                                  uint32_t first, uint32_t end, float dt) const
{
    Matrix4x4f toSimulation = Matrix4x4f::identity;
    if (roState.moveWithTransform)
        state.emitterMatrix.InvertAffine(toSimulation); // zeroed when singular
    // Built as centre and half size from the state's two corners.
    AABB bounds((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    for (const ParticleSystemWindZone& zone : state.windZones)
    {
        float strength = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            Vector3f dv = toSimulation.MultiplyVector3(zone.direction) * strength * dt;
            for (uint32_t i = first; i < end; ++i)
                ps.velocity[i] += dv;
        }
        else if (zone.mode == 1)
        {
            // The centre is converted as a point, with translation, while the direction above is
            // converted as a vector.
            Sphere sphere = {toSimulation.MultiplyPoint3(zone.position), zone.radius};
            if (!IntersectAABBSphere(bounds, sphere))
                continue;
            for (uint32_t i = first; i < end; ++i)
            {
                Vector3f toCentre = sphere.center - ps.position[i];
                float distance = Magnitude(toCentre);
                // A particle practically at the centre has no direction to be pulled in; zero
                // avoids dividing by a tiny distance.
                Vector3f direction = distance > 1e-5f ? toCentre / distance : Vector3f(0.0f, 0.0f, 0.0f);
                float f = distance / sphere.radius;
                // Written so that NaN ends as 1: radius 0 with distance 0 gives no force.
                f = f < 0.0f ? 0.0f : (f < 1.0f ? f : 1.0f);
                // Quadratic fade: at half the radius 1 - 0.25 leaves 75% of the strength, at or
                // beyond the radius nothing.
                ps.velocity[i] += direction * strength * (1.0f - f * f) * dt;
            }
        }
    }
}

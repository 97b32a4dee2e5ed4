// Jumping a particle system ahead: prewarm, fast-forward by a given time, the closed-form placement of the
// particles a simulation emitted, and dropping and restoring the particles of a system nobody sees.

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The pre-roll of the emission fraction counts at most this many fixed steps, as a simulation takes at most
// that many: the fraction is periodic in the rate, and files can ask for years.
constexpr int32_t kMaxPrerollSteps = ParticleSystem::kMaxSubStepsPerUpdate;

// Falls back to 0 when there is no time manager, so differences between two calls are then 0 as
// well.
double GameTime()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The longest life reachable through the chains of sub-emitters after a life a, visiting each system once.
float LongestChainedLife(ParticleSystem& system, float a, std::vector<ParticleSystem*>& chain)
{
    // The chain holds the path from the root down to this system and is popped on the way out. A
    // sub-emitter that leads back to its ancestor is skipped, which ends the recursion, while one
    // shared by two branches is measured in both.
    chain.push_back(&system);
    float longest = 0.0f;
    if (system.GetSubModule().enabled)
    {
        ParticleSystem* subs[kSubEmitterTypeCount * SubModule::kSlotsPerType];
        int count = system.GetSubModule().GetSubEmitterPtrs(subs);
        for (int k = 0; k < count; ++k)
        {
            if (std::find(chain.begin(), chain.end(), subs[k]) != chain.end())
                continue;
            // Lives add up along the chain: a parent living 2 s, a sub-emitter 3 s and one below
            // it 1 s give 5 and then 6.
            float b = a + subs[k]->GetInitialModule().startLifetime.GetScalarRange().second;
            longest = std::max({longest, b, LongestChainedLife(*subs[k], b, chain)});
        }
    }
    chain.pop_back();
    return longest;
}
} // namespace

float ParticleSystem::FixedTimeStep()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

bool ParticleSystem::SupportsProcedural() const
{
    const int16_t lifetimeState = m_InitialModule.startLifetime.minMaxState;
    // The closed form places a particle from its age alone, so whatever depends on the path it
    // took, on its neighbours or on the emitter's movement rules it out. This test and the ones
    // below each reject one such case.
    if (!m_ReadOnlyState.moveWithTransform || (lifetimeState != kMMCScalar && lifetimeState != kMMCCurve))
        return false;
    // Emission by distance depends on how the emitter moved, which no formula over time can
    // replay.
    if (m_EmissionModule.GetEmissionData().type == kEmissionTypeDistance)
        return false;
    if (m_ExternalForcesModule.enabled || m_ClampVelocityModule.enabled || m_RotationBySpeedModule.enabled ||
        m_CollisionModule.enabled || m_SubModule.enabled)
        return false;
    if (m_RotationModule.enabled && !m_RotationModule.curve.IsValidForPolynomialCurves())
        return false;
    auto axesFit = [](const auto& module) {
        return module.x.IsValidForPolynomialCurves() && module.y.IsValidForPolynomialCurves() &&
               module.z.IsValidForPolynomialCurves();
    };
    if (m_VelocityModule.enabled && !axesFit(m_VelocityModule))
        return false;
    // A force drawn anew each frame has no integral to evaluate.
    if (m_ForceModule.enabled && (!axesFit(m_ForceModule) || m_ForceModule.randomizePerFrame))
        return false;
    return true;
}

bool ParticleSystem::CanUseProcedural() const
{
    // Stretched quads need each particle's own velocity, which the closed form's bounds do not cover.
    if (m_RendererMode == kParticleRenderStretched)
        return false;
    return m_State.supportsProcedural && !m_State.proceduralBlocked;
}

void ParticleSystem::SimulateSteps(float dt, bool fixedStep, bool proceduralMode, int32_t collisionBudget)
{
    m_State.deferSubEmission = false;
    PrepareUpdate(dt, fixedStep);
    Update(m_Particles, dt, fixedStep, proceduralMode, collisionBudget);
    FinalizeUpdate();
}

void ParticleSystem::Prewarm()
{
    if (m_ReadOnlyState.prewarm && m_ReadOnlyState.looping)
        Simulate(0.0f, true);
}

void ParticleSystem::Simulate(float t, bool restart)
{
    // Without a restart the particles in place are carried on by t. The system has to count as
    // playing during the steps and is left paused afterwards, out of the update list.
    if (!restart)
    {
        m_State.playing = true;
        SimulateSteps(t, true, false, 0);
        m_State.playing = false;
        m_State.stopped = false;
        RemoveFromUpdateList();
        return;
    }
    // With the seeds reset, a restart to the same t draws the same random values again.
    m_InitialModule.ResetSeed(m_ReadOnlyState);
    m_ShapeModule.ResetSeed(m_ReadOnlyState);
    m_State.stopped = true;
    m_State.stopEmitting = true;
    Clear(true);
    Play(false);
    // The start delay uses up t first. A delay of 3 with t = 5 leaves t = 2 and no delay; with t =
    // 1 it leaves t = 0 and a delay of 2.
    if (m_State.delayRemaining > 0.0f)
    {
        float r = m_State.delayRemaining - t;
        t = r > 0.0f ? 0.0f : -r;
        m_State.delayRemaining = std::max(0.0f, r);
    }
    float simulateTime = 0.0f;
    // Only the last stretch before t is simulated, since earlier particles are dead by then. The
    // result is left paused, and a caller that wants it running calls Play.
    if (ComputePrewarmStart(t, simulateTime))
    {
        SimulateSteps(simulateTime, true, CanUseProcedural(), 0);
        m_State.playing = false;
        m_State.stopped = false;
        RemoveFromUpdateList();
        return;
    }
    // Nothing can be alive at t, or the times are too large to step through: the system ends
    // stopped and empty.
    m_State.stopped = true;
    m_State.stopEmitting = true;
    Clear(true);
}

bool ParticleSystem::ComputePrewarmStart(float x, float& simulateTime)
{
    const float step = FixedTimeStep();
    const float longestLifetime = m_InitialModule.startLifetime.GetScalarRange().second;
    const float length = m_ReadOnlyState.lengthInSec;
    // A system of 5 s whose particles live up to 2 s is empty after 7 s, so a jump to 8 needs no
    // simulation.
    if (!m_ReadOnlyState.looping && longestLifetime + length < x)
        return false;
    std::vector<ParticleSystem*> chain;
    const float L = std::max(longestLifetime, LongestChainedLife(*this, longestLifetime, chain));
    // The part of x that is no whole fixed step is added to the simulated time, so start + s is x
    // again. With x = 10.03, a step of 0.02 and L = 5, m is 0.01, s 5.01 and start 5.02.
    const float m = std::fmod(x, step);
    float s = L + m;
    float start = x - L - m;
    float sign = 1.0f, g = 0.0f;
    if (!m_ReadOnlyState.prewarm)
    {
        // Without prewarm there is nothing before time 0: x = 3 with L = 5 simulates 3 s from 0.
        s = std::min(s, x);
        if (start < 0.0f)
            start = 0.0f;
    }
    else
    {
        // With prewarm the system behaves as if it had always looped, so a start before 0 is
        // allowed. Its distance from 0 is kept in g, and its side in sign, for the emission
        // fraction below.
        sign = start < 0.0f ? -1.0f : 1.0f;
        g = std::fabs(start);
        // Whole cycles at once (added one by one, a long life on a short cycle takes millions of them), then
        // what rounding left; a start so large that a cycle does not move it fails below.
        if (start < 0.0f && start + length > start)
        {
            // For start = -5 and a length of 2, ceil(2.5) cycles add 6 and give 1, the same point
            // of the cycle.
            start += std::ceil(-start / length) * length;
            while (start < 0.0f)
                start += length;
        }
    }
    const float end = start + g;
    // Rejects times that are not finite, and those so large that adding one step no longer changes
    // the float; stepping from there would never advance.
    if (!std::isfinite(end) || start < 0.0f || start + step <= start || end + step <= end)
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                          "likely a too large value.",
                          GetInstanceID());
        return false;
    }
    m_State.t = std::fmod(start, length);
    ParticleSystemEmissionState preroll;
    // Without prewarm g is 0 and this is skipped. With it, the emission is stepped over g seconds
    // just to learn which fraction of a particle is pending; the counts it yields are thrown away.
    if (end > start + 0.0001f && m_EmissionModule.enabled)
    {
        const uint32_t room = uint32_t(std::max(m_InitialModule.maxNumParticles, 0));
        float f = start;
        for (int32_t steps = 0; steps < kMaxPrerollSteps; ++steps)
        {
            float w = f + step;
            uint32_t total = 0, rate = 0;
            EmissionModule::CalculateEmission(preroll, total, rate, m_EmissionModule.GetEmissionData(),
                                              Vector3f(0.0f, 0.0f, 0.0f), std::fmod(f, length),
                                              std::fmod(w, length), step, length, room);
            if (w + 0.0001f >= end)
                break;
            f = w;
        }
    }
    const float o = preroll.emitFraction;
    // Counting from a start before 0 up to 0 leaves the complement of what counting forward
    // leaves: o = 0.3 becomes 0.7. The small addition keeps rounding from holding back a particle
    // that is just due.
    m_State.emissionState.emitFraction = (sign > 0.0f ? o : 1.0f - o) + 0.0001f;
    simulateTime = s;
    return true;
}

void ParticleSystem::RecordProceduralEmission(float toT, float h, uint32_t rateCount, uint32_t totalCount)
{
    uint64_t recorded = 0;
    for (const ProceduralEmissionRecord& record : m_State.proceduralEmissions)
        recorded += record.count;
    const uint64_t limit = uint64_t(std::max(m_InitialModule.maxNumParticles, 0));
    // The sum is taken in 64 bits, so it cannot wrap before the limit applies. With a maximum of
    // 100, 90 recorded and 20 new, the record gets 10.
    const uint64_t n = std::min(recorded + totalCount, limit);
    if (n <= recorded)
        return;
    ProceduralEmissionRecord record = {toT,
                                       0.0f,
                                       m_State.emissionState.emitFraction,
                                       m_State.emissionState.invEmitAmount * h,
                                       uint32_t(n - recorded),
                                       rateCount};
    m_State.proceduralEmissions.PushBack(record);
}

void ParticleSystem::ProceduralUpdate()
{
    ParticleSystemParticles& ps = m_Particles;
    // The particles are rebuilt from the emission records on each call; nothing of the previous
    // set is used.
    ps.Resize(0);
    const Matrix4x4f& matrix = m_ReadOnlyState.moveWithTransform ? Matrix4x4f::identity : m_State.emitterMatrix;
    const Vector3f gravity = m_InitialModule.GetGravity(m_ReadOnlyState, m_State);
    DynamicArray<ProceduralEmissionRecord>& records = m_State.proceduralEmissions;
    for (uint32_t r = 0; r < records.Size();)
    {
        const ProceduralEmissionRecord& record = records[r];
        const uint32_t first = ps.Size();
        m_InitialModule.StartProcedural(m_ReadOnlyState, m_State, ps, record);
        if (ps.Size() == first)
        {
            // Nothing of it lives any more.
            records[r] = records.Back();
            // The last record now sits at r, so r is not advanced and that record is looked at
            // next.
            records.PopBack();
            continue;
        }
        if (m_ShapeModule.enabled)
            m_ShapeModule.Start(m_State, ps, matrix, first);
        const float u = record.time / m_ReadOnlyState.lengthInSec;
        for (uint32_t i = first; i < ps.Size(); ++i)
        {
            // Drawn from the particle's seed, so each rebuild gives it the same start speed.
            float random = ParticleRandom01(ps.randomSeed[i], InitialModule::kStartSpeedRandomOffset);
            ps.velocity[i] = ps.velocity[i] * m_InitialModule.startSpeed.Evaluate(u, random);
            // The age the initial module counted the particle's life down by.
            const float age = ps.startLifetime[i] - ps.lifetime[i];
            // Ballistic flight in one go: at age 2, a speed of 5 moves it 10 and a gravity of -10
            // moves it -20. The position comes first, because the next line adds gravity to the
            // velocity and would make it count twice here.
            ps.position[i] = ps.position[i] + ps.velocity[i] * age + gravity * (0.5f * age * age);
            ps.velocity[i] = ps.velocity[i] + gravity * age;
        }
        ++r;
    }
    // These modules add their displacement to the whole set, so they run once, after all records
    // are placed.
    if (m_RotationModule.enabled)
        m_RotationModule.UpdateProcedural(ps);
    if (m_VelocityModule.enabled)
        m_VelocityModule.UpdateProcedural(m_ReadOnlyState, m_State, ps);
    if (m_ForceModule.enabled)
        m_ForceModule.UpdateProcedural(m_ReadOnlyState, m_State, ps);
}

void ParticleSystem::ComputeProceduralBounds(Vector3f& lo, Vector3f& hi) const
{
    const float T = m_InitialModule.startLifetime.GetScalarRange().second;
    const FloatRange speeds = m_InitialModule.startSpeed.GetScalarRange();
    const float nearDistance = T * speeds.first, farDistance = T * speeds.second;
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    // The origin is included because particles start there. Speeds from 2 to 5 over 3 s reach z =
    // 6 to 15, giving a box from 0 to 15; a negative speed extends it backwards.
    lo = Min(Vector3f(0.0f, 0.0f, 0.0f), Min(forward * nearDistance, forward * farDistance));
    hi = Max(Vector3f(0.0f, 0.0f, 0.0f), Max(forward * nearDistance, forward * farDistance));
    if (m_ShapeModule.enabled)
        m_ShapeModule.CalculateProceduralBounds(lo, hi, m_State.emitterScale, nearDistance, farDistance);
    const Vector3f fall = m_InitialModule.GetGravity(m_ReadOnlyState, m_State) * (0.5f * T * T);
    // The fall widens just the side it points to: a fall of -20 in y lowers lo.y by 20 and leaves
    // hi.y alone, as young particles have hardly fallen.
    hi += Max(fall, Vector3f(0.0f, 0.0f, 0.0f));
    lo += Min(fall, Vector3f(0.0f, 0.0f, 0.0f));
    Vector3f moveLo, moveHi;
    if (m_VelocityModule.enabled)
    {
        m_VelocityModule.CalculateProceduralBounds(moveLo, moveHi, m_State.emitterMatrix, T);
        lo += moveLo;
        hi += moveHi;
    }
    if (m_ForceModule.enabled)
    {
        m_ForceModule.CalculateProceduralBounds(moveLo, moveHi, m_State.emitterMatrix, T);
        lo += moveLo;
        hi += moveHi;
    }
}

void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    m_State.culled = true;
    Clear(false);
    // OnRendererBecameVisible works out from this how long the system was hidden.
    m_State.cullTime = GameTime();
    RemoveFromUpdateList();
}

void ParticleSystem::OnRendererBecameInvisible()
{
    if (!m_State.culled && CanUseProcedural())
        Cull();
}

void ParticleSystem::OnRendererBecameVisible()
{
    if (!m_State.culled)
        return;
    // Cleared before the early exits, so a system that stopped while hidden does not stay marked
    // as culled.
    m_State.culled = false;
    if (m_State.stopEmitting || !m_State.playing || !IsWorldPlaying() || !CanUseProcedural())
        return;
    // Time hidden plus time played before. Culled at 30 and seen again at 40, with t = 1 after 2
    // loops of 5 s, it jumps to 10 + 11 = 21. The sum is made in double and narrowed once at the
    // end.
    const float elapsed = float((GameTime() - m_State.cullTime) +
                                (m_State.t + double(m_State.loopCount) * m_ReadOnlyState.lengthInSec));
    Simulate(elapsed, true);
    // Simulate leaves the system paused, so it has to be started again.
    Play(true);
}

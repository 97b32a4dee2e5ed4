// The particle system's sub-emissions: the frame's records of its sub-emitter systems, the emission of one
// parent particle's sub-emission into its target, and the queue that carries job-thread sub-emissions to the
// main thread.

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

uint32_t ParticleSystem::BuildSubEmitterData()
{
    ClearSubEmitterData();
    if (!m_SubModule.enabled)
        return 0;
    uint32_t total = 0;
    for (int type = 0; type < kSubEmitterTypeCount; ++type)
    {
        ParticleSystem* systems[SubModule::kSlotsPerType];
        int count = m_SubModule.GetSubEmitters(type, systems);
        DynamicArray<SubEmitterData>& records = m_State.subEmitters[type];
        for (int k = 0; k < count; ++k)
        {
            ParticleSystem& target = *systems[k];
            SubEmitterData data;
            data.emission = target.m_EmissionModule.GetEmissionData();
            data.system = &target;
            data.maxParticles = uint32_t(std::max(target.m_InitialModule.maxNumParticles, 0));
            if (type == kSubEmitterBirth)
            {
                data.startLifetime = target.m_InitialModule.startLifetime.scalar;
                data.startDelay = target.m_ReadOnlyState.startDelay;
                data.cycleLength = target.m_ReadOnlyState.looping ? FLT_MAX : target.m_ReadOnlyState.lengthInSec;
            }
            records.PushBack(data);
            // Sub-emitters emit only for their parents.
            target.m_State.stopEmitting = true;
            target.m_State.proceduralBlocked = true;
            target.m_State.isSubEmitter = true;
        }
        total += uint32_t(count);
    }
    return total;
}

void ParticleSystem::ClearSubEmitterData()
{
    for (DynamicArray<SubEmitterData>& records : m_State.subEmitters)
        records.Resize(0);
    m_State.deferredSubEmissions.Resize(0);
    m_State.deferredSubEmissionCapacity = 0;
}

void ParticleSystem::SubEmit(ParticleSystemEmissionState& emissionState, const SubEmitterData& data,
                             ParticleSystemParticles& ps, int type, int subIndex, uint32_t i, float fromT, float dt,
                             float length)
{
    Vector3f position = ps.position[i];
    Vector3f velocity = ps.velocity[i] + ps.animatedVelocity[i];
    if (m_ReadOnlyState.moveWithTransform)
    {
        position = m_State.emitterMatrix.MultiplyPoint3(position);
        velocity = m_State.emitterMatrix.MultiplyVector3(velocity);
    }
    // The target's cap, not its live count, which its own job may be changing.
    const uint32_t room = data.maxParticles;
    uint32_t total = 0, rate = 0;
    EmissionModule::CalculateEmission(emissionState, total, rate, data.emission, velocity, fromT,
                                      std::min(length, fromT + dt), dt, length, room);
    if (total == 0)
        return;
    SubEmissionRecord record = {emissionState, position, velocity, type, subIndex, total, rate, dt, fromT, 0.0f};
    if (m_State.deferSubEmission)
    {
        if (m_State.deferredSubEmissions.Size() < m_State.deferredSubEmissionCapacity)
            m_State.deferredSubEmissions.PushBack(record);
        return;
    }
    data.system->EmitFromSubEmitter(record, true);
}

void ParticleSystem::EmitFromSubEmitter(const SubEmissionRecord& record, bool useStaging)
{
    // A chain of sub-emitters leading back to this system (a file's, or a system that names itself) would
    // otherwise emit into itself without end.
    if (record.count == 0 || m_TakingSubEmission)
        return;
    // Turned along the parent's velocity, up kept away from it.
    Vector3f direction = NormalizeSafe(record.velocity);
    float u = std::fabs(Dot(direction, Vector3f(0.0f, 0.0f, 1.0f)));
    Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - u) + Vector3f(0.0f, 1.0f, 0.0f) * u;
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (!LookRotationToQuaternion(direction, up, rotation))
        rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix4x4f matrix;
    matrix.SetTR(record.position, rotation);
    Vector3f inherited = record.velocity;
    if (m_ReadOnlyState.moveWithTransform)
    {
        matrix = m_State.emitterMatrixInverse * matrix;
        inherited = m_State.emitterMatrixInverse.MultiplyVector3(record.velocity);
    }
    float time = m_ReadOnlyState.looping ? std::fmod(record.time, m_ReadOnlyState.lengthInSec) : record.time;

    ParticleSystemParticles& ps = useStaging ? m_ParticlesStaging : m_Particles;
    uint32_t from = ps.Size();
    uint32_t limit = uint32_t(std::max(m_InitialModule.maxNumParticles, 0));
    uint32_t newCount = uint32_t(std::min<uint64_t>(uint64_t(from) + record.count, limit));
    if (!ps.Resize(newCount))
        return;
    uint32_t first = std::min(newCount, from);
    m_TakingSubEmission = true;
    StartParticles(ps, record.emissionState, inherited, matrix, first, record.dt, time, record.rateCount, 0.0f);
    if (first == 0)
        PlayAsSubEmitter();
    // The particles catch up with the steps the parent took after queueing them, in whole fixed steps.
    const float step = FixedTimeStep();
    if (step > 0.0001f)
    {
        int32_t steps = 0;
        for (float age = record.age; step <= age && steps < kMaxSubStepsPerUpdate; age -= step, ++steps)
            UpdateParticles(ps, first, step);
    }
    m_TakingSubEmission = false;
}

void ParticleSystem::ProcessDeferredSubEmissions()
{
    // The targets are looked up again: scripts ran since the records were built.
    for (uint32_t r = 0; r < m_State.deferredSubEmissions.Size(); ++r)
    {
        const SubEmissionRecord record = m_State.deferredSubEmissions[r];
        ParticleSystem* targets[SubModule::kSlotsPerType];
        int count = m_SubModule.GetSubEmitters(record.type, targets);
        if (record.subIndex >= 0 && record.subIndex < count)
            targets[record.subIndex]->EmitFromSubEmitter(record, false);
    }
    m_State.deferredSubEmissions.Resize(0);
}

void ParticleSystem::PlayAsSubEmitter()
{
    if (!IsActiveInHierarchy())
        return;
    m_State.playing = true;
    m_State.stopEmitting = true;
    AddToUpdateList();
}

uint64_t ParticleSystem::EstimateEmission(float dt, bool fixedStep) const
{
    const float h = SubStepLength(dt, fixedStep);
    uint64_t count = m_Particles.Size();
    if (!(h <= dt) || !(h >= 0.00001f))
        return count + 5;
    const float length = m_ReadOnlyState.lengthInSec;
    const uint32_t limit = uint32_t(std::max(m_InitialModule.maxNumParticles, 0));
    ParticleSystemEmissionState emission;
    float fromT = m_State.t;
    uint64_t sum = 0;
    float remaining = dt;
    for (int32_t steps = 0; remaining >= h && steps < kMaxSubStepsPerUpdate; ++steps, remaining -= h)
    {
        float toT = fromT + h;
        float stepLength = h;
        if (m_ReadOnlyState.looping)
        {
            toT = std::fmod(toT, length);
        }
        else
        {
            toT = std::min(toT, length);
            stepLength = toT - fromT;
        }
        if (m_EmissionModule.enabled)
        {
            uint32_t total = 0, rate = 0;
            uint32_t room = count < limit ? uint32_t(limit - count) : 0u;
            EmissionModule::CalculateEmission(emission, total, rate, m_EmissionModule.GetEmissionData(),
                                              m_State.emitterVelocity, fromT, toT, stepLength, length, room);
            count += total;
        }
        sum += count;
        fromT = toT;
    }
    return sum + 5 + count;
}

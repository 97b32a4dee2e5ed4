#pragma once
// The two records every module call receives: the serialized main settings (ParticleSystemReadOnlyState) and
// the system's run-time state (ParticleSystemState).

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/Particles/ParticleSystemEmissionData.h"

#include <algorithm>
#include <cstdint>

struct ParticleSystemReadOnlyState
{
    // Duration in [0.1, 100000], delay and speed at least 0; NaN becomes the lower bound.
    void CheckConsistency();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        CheckConsistency();
    }

    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0; // 0: a fresh seed from NextRandomSeed at every reseed
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true; // particles live in the emitter's local space
};

// Carried from one emission count to the next.
struct ParticleSystemEmissionState
{
    float invEmitAmount = 0.0f; // 1 / the amount emitted by rate in the last step; 1 below 0.0001
    float emitFraction = 0.0f;  // the fractional particle carried over, in [0, 1)
};

class ParticleSystem;

enum SubEmitterType : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterTypeCount
};

// One sub-emitter system in use this frame: a copy of its emission settings and what its births need.
struct SubEmitterData
{
    ParticleSystemEmissionData emission;
    float startLifetime = 0.0f; // birth records only, as the next three
    float startDelay = 0.0f;
    float cycleLength = 0.0f; // the largest float for a looping sub-emitter
    // The target's cap, copied: a job counts with it while scripts on the main thread may destroy the target.
    uint32_t maxParticles = 0;
    ParticleSystem* system = nullptr; // for emissions on the main thread within the update only
};

// Particles to emit into a sub-emitter system for one parent particle.
struct SubEmissionRecord
{
    ParticleSystemEmissionState emissionState; // after the count
    Vector3f position;                         // the parent's, world space
    Vector3f velocity;                         // the parent's total, world space
    int32_t type;                              // a SubEmitterType
    int32_t subIndex;                          // which of that kind's sub-emitters
    uint32_t count;                            // bursts included
    uint32_t rateCount;
    float dt;
    float time; // in the sub-emitter's cycle
    float age;  // to advance the new particles by: grows with the parent's steps while queued
};

// The particles one step of a closed-form simulation emitted, placed only when the simulation ends.
struct ProceduralEmissionRecord
{
    float time;         // cycle time at the end of the emitting step
    float age;          // simulated since that step
    float emitFraction; // the emission state's fraction after the count
    float timeStep;     // spacing of the rate's particles: invEmitAmount x the step's length
    uint32_t count;
    uint32_t rateCount; // the rest are burst particles
};

// One wind zone as the external forces saw it when the frame's update was prepared.
struct ParticleSystemWindZone
{
    Vector3f position;  // world position
    Vector3f direction; // the zone's forward axis, unnormalized
    int32_t mode;       // 0 directional, 1 spherical, others blow nothing
    float radius;
    float strength; // the main strength with the pulse at the snapshot time
};

struct ParticleSystemState
{
    float accumulatedDt = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    int32_t collisionQueryBudget = 0;
    int32_t nextCollisionQuery = 0;
    bool isSubEmitter = false;
    bool deferSubEmission = false; // queue sub-emissions: the update runs on a job thread
    bool supportsProcedural = true;
    bool proceduralBlocked = false;
    bool culled = false;
    double cullTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f emitterMatrix = Matrix4x4f::identity; // position and rotation, no scale
    Matrix4x4f emitterMatrixInverse = Matrix4x4f::identity;
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    float boundsMargin = 0.0f;
    float t = 0.0f; // time within the cycle
    ParticleSystemEmissionState emissionState;
    // Rebuilt every frame while the sub-emitters module is enabled, freed when the frame's update ends.
    DynamicArray<SubEmitterData> subEmitters[kSubEmitterTypeCount];
    // Sub-emissions of an update on a job thread, carried out on the main thread; never more than the
    // capacity sized when the frame was prepared.
    DynamicArray<SubEmissionRecord> deferredSubEmissions;
    uint32_t deferredSubEmissionCapacity = 0;
    // The emissions of a closed-form simulation.
    DynamicArray<ProceduralEmissionRecord> proceduralEmissions;
    // The collision planes in simulation space, built before the update and freed after it.
    DynamicArray<Plane> collisionPlanes;
    // Gathered before the update while the external forces are enabled, released after it.
    DynamicArray<ParticleSystemWindZone> windZones;
};

// The process-wide seed counter, starting at 4919: each call returns the next value (4920 first). Main thread
// only.
int32_t NextRandomSeed();

// The 3x3 conversion from a module's space into the simulation space: none (false, identity) when they agree;
// else the emitter's matrix for local values in a world simulation, its affine inverse for world values in a
// local one.
bool GetSpaceConversion(Matrix4x4f& out, bool worldSimulation, bool inWorldSpace, const Matrix4x4f& emitterMatrix);
// Both directions: toSimulation as GetSpaceConversion, toModule its inverse; both identity when they agree.
bool GetSpaceConversions(Matrix4x4f& toSimulation, Matrix4x4f& toModule, bool worldSimulation,
                         bool inWorldSpace, const Matrix4x4f& emitterMatrix);

#pragma once
// Makes particles bounce off, slide along or die on up to six planes given by transforms, or on the physics
// world through the core's batched raycasts. The lower world qualities raycast only a budgeted window of the
// particles each frame and answer the rest from a voxel cache of earlier hits, kept for the module's life.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/VoxelHashMap.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Rendering/Camera.h"

class ParticleSystem;

enum CollisionType
{
    kCollisionPlanes = 0,
    kCollisionWorld = 1,
};

enum CollisionQuality
{
    kCollisionQualityHigh = 0,
    kCollisionQualityMedium = 1,
    kCollisionQualityLow = 2,
};

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;

    CollisionModule() : ParticleSystemModule(false) { collidesWith.m_Bits = 0xFFFFFFFFu; }
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;

    // Main thread, before the frame's update: the planes of the transforms that resolve, in simulation space.
    void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state) const;
    static void FreeCache(ParticleSystemState& state) { state.collisionPlanes.Resize(0); }
    // One collision step for particles [first, Size()) after they moved by dt: finds each one's plane, moves
    // and re-aims those that hit it, fires the collision sub-emitters and records the events; particles too
    // slow or out of life afterwards die through the system.
    void Update(ParticleSystem& system, const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                ParticleSystemParticles& ps, uint32_t first, float dt);
    // The response factors in range, the radius at least 0.01, type and quality in range and the voxel size
    // at least 0.0001 (a size of 0 would divide by zero).
    void CheckConsistency();

    const VoxelHashMap& GetVoxelCache() const { return m_VoxelCache; }

    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const planeNames[kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                           "plane3", "plane4", "plane5"};
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], planeNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
    }

    int32_t type = kCollisionPlanes;
    PPtr<Transform> planes[kMaxPlanes];
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    BitField collidesWith;
    int32_t quality = kCollisionQualityHigh;
    float voxelSize = 0.5f;
    bool collisionMessages = false;

private:
    struct Candidate;
    struct Counts;
    void CollidePlanes(const ParticleSystemState& state, const ParticleSystemParticles& ps, uint32_t first,
                       Candidate* candidates, Counts& counts) const;
    void CollideWorld(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                      const ParticleSystemParticles& ps, uint32_t first, uint32_t start, float dt,
                      Candidate* candidates, Counts& counts);
    void ApplyCollisions(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                         const ParticleSystemState& state, ParticleSystemParticles& ps, uint32_t first, float dt,
                         Candidate* candidates) const;

    VoxelHashMap m_VoxelCache;
};

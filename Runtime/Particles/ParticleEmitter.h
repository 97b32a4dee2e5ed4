#pragma once
// ParticleEmitter: the base of the older component-based particle effects. An emitter owns its particles,
// spawns new ones each frame and hands the array to its siblings: the animator ages and moves them, the
// world collider bounces them off colliders and the renderer draws them. Only scenes and prefabs make
// these components; scripts have no calls for them.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Particles/ParticleSystemRandom.h"

// One particle: plain data, copied by value.
struct Particle
{
    Vector3f position; // world space, or the emitter's space when it does not simulate in world space
    Vector3f velocity; // units per second, in the same space
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // life left in seconds; the particle dies at 0 or below
    float startEnergy;
    ColorRGBA32 color;
};

// What the emitter tells its siblings about this frame; they read and update it.
struct PrivateParticleInfo
{
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f; // raised by the animator for growing particles
    float maxEnergy = 0.0f;
    bool useWorldSpace = true;
    bool hasEmitted = false; // emitting during any update since the last deactivation
    bool isEmitting = false;
};

using ParticleArray = DynamicArray<Particle>;

// The legacy classes' 2π, as their random angles are drawn.
constexpr float kLegacyTwoPi = 6.28318548f;
// The most particles one emitter keeps alive.
constexpr uint32_t kMaxLegacyParticles = 16250;

class ParticleEmitter : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleEmitter, Component, 88)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    ParticleEmitter(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;

    // The frame's emitter pass (main thread), oldest emitter first; nothing for a delta below 1e-4.
    static void UpdateAllEmitters();
    static void UpdateAllEmitters(float dt);
    // Emits, then drives the animator, the collider and the renderer on the same game object.
    void UpdateParticleSystem(float dt);
    void TimedEmit(float dt);
    void Emit(uint32_t count, float invDeltaTime);
    // Empties the particles (keeping their storage), then follows the game object's active state.
    void ClearParticles();
    void SetInEmitterList(bool inList);
    bool IsInEmitterList() const { return m_EmitterNode.IsInList(); }
    void ResetEmitterPosition();
    // The start velocity and the rotation that takes emitter axes to the simulation space.
    void ComputeEmitVelocityAndRotation(Vector3f& velocity, Matrix3x3f& rotation, float invDeltaTime);
    void InitParticleEnergy(Rand& rand, Particle& particle, float dt) const;

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_PrivateInfo; }
    const Vector3f& GetEmitterPosition() const { return m_EmitterPosition; }
    const Vector3f& GetPreviousEmitterPosition() const { return m_PreviousEmitterPosition; }
    float GetEmissionCarry() const { return m_EmissionCarry; }

    bool m_Enabled = true;
    bool m_Emit = true;
    float m_MinSize = 0.1f;
    float m_MaxSize = 0.1f;
    float m_MinEnergy = 3.0f;
    float m_MaxEnergy = 3.0f;
    float m_MinEmission = 50.0f;
    float m_MaxEmission = 50.0f;
    Vector3f m_WorldVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_LocalVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RndVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float m_EmitterVelocityScale = 0.05f;
    Vector3f m_TangentVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float m_AngularVelocity = 0.0f;    // degrees per second
    float m_RndAngularVelocity = 0.0f; // degrees per second, either way
    bool m_RndRotation = false;
    bool m_UseWorldSpace = true;
    bool m_OneShot = false;

protected:
    // Fills every particle from firstIndex on and grows the bounds by each new position.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocity,
                                const Matrix3x3f& rotation, uint32_t firstIndex) = 0;

    // What both concrete emitters draw for a new particle after its position: the random velocity inside
    // the rndVelocity ellipsoid, the rotation, the angular velocity, the size and the colour.
    void FinishParticle(Rand& rand, Particle& particle, const Matrix3x3f& rotation) const;
    // The start position before the emitter's own offset: the previous emitter position, moved along the
    // emission velocity and the emitter's path by random shares of the frame.
    Vector3f SpawnBasePosition(Rand& rand, const Vector3f& velocity, float dt) const;

    template <class TransferFunction> void TransferEmitterFields(TransferFunction& transfer);
    // The frame delta of the emission under way.
    float GetEmitDeltaTime() const { return m_EmitDeltaTime; }

private:
    ParticleArray m_Particles;
    Vector3f m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_PreviousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float m_EmissionCarry = 0.0f;
    float m_EmitDeltaTime = 0.0f;
    bool m_FirstFrame = true;
    PrivateParticleInfo m_PrivateInfo;
    ListNode<ParticleEmitter> m_EmitterNode;
};

// A legacy class's process-wide generator: seeded at start-up and again after every level load.
class LegacyParticleRand
{
public:
    explicit LegacyParticleRand(uint32_t seed) : m_Seed(seed), m_Rand(seed) {}
    Rand& Get() { return m_Rand; }
    void Reseed() { m_Rand.Seed(m_Seed); }

private:
    uint32_t m_Seed;
    Rand m_Rand;
};

// The generators of the emitter base, the two concrete emitters and the animator.
LegacyParticleRand& ParticleEmitterRand();
LegacyParticleRand& EllipsoidEmitterRand();
LegacyParticleRand& MeshEmitterRand();
LegacyParticleRand& ParticleAnimatorRand();

void RegisterClassCallbacks_ParticleEmitter();

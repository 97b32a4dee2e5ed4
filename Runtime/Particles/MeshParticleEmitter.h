#pragma once
// MeshParticleEmitter: spawns legacy particles on the vertices or triangle surfaces of a mesh (the one a
// MeshFilter beside it is given), pushed along the surface normal.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Particles/ParticleEmitter.h"

class Mesh;

class MeshParticleEmitter : public ParticleEmitter
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter, 87)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // Strip searches give up after this many draws and spawn at the emitter.
    static constexpr int kMaxStripDraws = 64;

    using Super::Super;
    void Reset() override;

    bool m_InterpolateTriangles = false;
    bool m_Systematic = false; // vertices in order rather than at random
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;
    PPtr<Mesh> m_Mesh;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                        uint32_t firstIndex) override;

private:
    struct SpawnContext;
    void InitParticleFromPoint(const SpawnContext& context, Particle& particle, const Vector3f& point,
                               const Vector3f* normal);

    uint32_t m_VertexCursor = 0; // systematic mode's next vertex; not saved
};

void RegisterClassCallbacks_MeshParticleEmitter();

#pragma once
// ParticleSystemRenderer: draws the particles of the ParticleSystem beside it as camera-facing, stretched or
// axis-spanned quads built in view space straight into the device's dynamic buffer, sorted as asked, with
// the texture sheet's frames, in chunks of at most 5333 particles.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Rendering/Renderer.h"

class ParticleSystem;
struct ParticleSystemParticles;

enum ParticleSystemRenderMode
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMesh = 4,
};

enum ParticleSystemSortMode
{
    kParticleSortNone = 0,
    kParticleSortByViewDepth = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

// One corner of a particle quad, as the dynamic buffer's position, normal, colour, uv and tangent channels
// lay it out: the tangent holds the next sheet frame's uv and the blend toward it.
struct ParticleQuadVertex
{
    Vector3f position; // view space
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
    float nextU, nextV, blend, unused;
};
static_assert(sizeof(ParticleQuadVertex) == 52, "a quad vertex is the dynamic buffer's 52-byte layout");

class ParticleSystemRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer, 199)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The particles of one dynamic-buffer chunk of quads.
    static constexpr uint32_t kMaxParticlesPerChunk = 5333;
    static constexpr uint32_t kQuadChannels = 0x2F;

    ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    // The largest size not below 0, the normal direction in [0, 1].
    void CheckConsistency() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    float GetSortingFudge() const override { return m_SortingFudge; }
    void UpdateLocalAABB() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // The system's bounds in the renderer's space, as the system keeps them.
    void ComputeParticleSystemBounds(const ParticleSystem& system, MinMaxAABB& box) const;
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_LocalBounds; }

    // Sorts the particles in place by the mode's key (view depth through matrix, or age); equal keys in any
    // order.
    static void SortParticles(const Matrix4x4f& matrix, ParticleSystemParticles& ps, int sortMode);

    int32_t m_RenderMode = kParticleRenderBillboard;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_SortMode = kParticleSortNone;
    PPtr<Mesh> m_Meshes[4];

private:
    AABB m_LocalBounds = AABB::zero;
};

void RegisterClassCallbacks_ParticleSystemRenderer();

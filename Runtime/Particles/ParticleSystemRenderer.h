#pragma once
// ParticleSystemRenderer: draws the particles of the ParticleSystem beside it as camera-facing, stretched or
// axis-spanned quads built in view space straight into the device's dynamic buffer, sorted as asked, with
// the texture sheet's frames, in chunks of at most 5333 particles; or as copies of up to four meshes.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Rendering/Renderer.h"

#include <vector>

class Mesh;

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

// What every quad of one draw shares.
struct ParticleGeometryParams
{
    Matrix4x4f view;        // V x W: the particles' space into view space
    Matrix4x4f inverseView; // world from view, for the normals
    Vector3f cameraVelocity;
    float cameraVelocityScale, velocityScale, lengthScale;
    float perspectiveSizeFactor, orthoMaxSize;
    int32_t tilesX, tilesY;
    bool usesSheet;
    Vector3f xSpan, ySpan; // view space
    float normalFactor;
    Vector3f bentNormal;

    float MaxSize(float z) const { return orthoMaxSize + perspectiveSizeFactor * z; }
};

class ParticleSystemRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer, 199)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The particles of one dynamic-buffer chunk of quads.
    static constexpr uint32_t kMaxParticlesPerChunk = 5333;
    static constexpr uint32_t kQuadChannels = 0x2F;
    static constexpr int kMaxMeshes = 4;
    // Mesh chunks stay below these (but for their last particle), so that 16-bit indices suffice.
    static constexpr uint32_t kMaxMeshChunkVertices = 65536;
    static constexpr uint32_t kMaxMeshChunkIndices = 32000;

    ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    void Reset() override;
    // The largest size not below 0, the normal direction in [0, 1].
    void CheckConsistency() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    // Draws a run of quad-mode renderers sharing a material and pass: as many as fit in one chunk together
    // in one draw, a renderer with more particles than a chunk holds on its own.
    static void RenderBatch(ParticleSystemRenderer* const* renderers, int count, const VertexChannelAssigns& channels);
    float GetSortingFudge() const override { return m_SortingFudge; }
    // Mesh particles are drawn at once, never merged.
    bool CanJoinBatch(bool) const override { return m_RenderMode != kParticleRenderMesh; }
    void UpdateLocalAABB() override;
    // Joins culling and drawing only beside a particle system; without one it leaves the update list.
    void UpdateSceneMembership() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // The bounds of the system and of the descendants it draws, as the systems keep them, in the renderer's
    // space.
    void ComputeParticleSystemBounds(ParticleSystem& system, MinMaxAABB& box) const;
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_LocalBounds; }

    // The usable meshes of m_Mesh..m_Mesh3 in the first slots, each with its triangle list; the renderer joins
    // their users so that a deleted mesh leaves its slots.
    void UpdateCachedMeshes();
    void ForgetMesh(const Mesh* mesh);
    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    // The mesh slot a particle's seed picks among count meshes.
    static int ChooseMesh(uint32_t randomSeed, int count);

    // The quads of particles [start, end) in a quad mode, four vertices each; sheet may be null without
    // params.usesSheet.
    static void GenerateParticleQuads(int mode, const ParticleGeometryParams& params,
                                      const ParticleSystemParticles& ps, const ColorRGBA32* colors,
                                      const float* sizes, const float* sheet, uint32_t start, uint32_t end,
                                      ParticleQuadVertex* out);

    // Sorts the particles in place by the mode's key (view depth through matrix, or age); equal keys in any
    // order.
    // The render values move with their particles when given.
    static void SortParticles(const Matrix4x4f& matrix, ParticleSystemParticles& ps, int sortMode,
                              ColorRGBA32* colors = nullptr, float* sizes = nullptr, float* sheet = nullptr);

    // The system and the descendants that have no renderer of their own, which this renderer draws too.
    static uint32_t CountRenderableParticles(ParticleSystem& system);
    // Calls visit(system) for the system and for each descendant system without a renderer of its own.
    template <class Visit>
    static void ForEachDrawnSystem(ParticleSystem& system, Visit&& visit);

    int32_t m_RenderMode = kParticleRenderBillboard;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_SortMode = kParticleSortNone;
    PPtr<Mesh> m_Meshes[kMaxMeshes];

private:
    ParticleSystem* FindSystem() const;
    // Draws the system's particles (and its renderer-less descendants'); into batchVertices when given, else
    // through chunks of its own. Answers how many particles it drew.
    uint32_t RenderParticles(const VertexChannelAssigns& channels, ParticleQuadVertex* batchVertices);
    static void RenderBatchRun(ParticleSystemRenderer* const* renderers, int count, uint32_t total,
                               const VertexChannelAssigns& channels);
    void RenderMeshes(const ParticleSystemParticles& ps, const ColorRGBA32* colors, const float* sizes,
                      const Matrix4x4f& view, const Matrix4x4f& world, const VertexChannelAssigns& channels);

    AABB m_LocalBounds = AABB::zero;
    Mesh* m_CachedMeshes[kMaxMeshes] = {};
    ListNode<Object> m_MeshNodes[kMaxMeshes];
    std::vector<uint16_t> m_MeshIndices[kMaxMeshes];
};

void RegisterClassCallbacks_ParticleSystemRenderer();

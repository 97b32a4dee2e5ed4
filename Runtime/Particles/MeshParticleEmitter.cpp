/*
 * Spawns particles on the first submesh or the vertices of a mesh: at vertices in turn, at random
 * vertices, or at random points inside triangles. SetupParticles builds one SpawnContext per call,
 * chooses a point for each new record and hands it to InitParticleFromPoint, which sets energy,
 * position and velocity. A hand-off registered at class initialization lets a MeshFilter pass its
 * mesh to the emitter on the same game object. The emitters share one random generator, reseeded
 * after a level load, while the vertex cursor belongs to each emitter and carries over between
 * calls.
 */
#include "Runtime/Particles/MeshParticleEmitter.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshParticleEmitter)

namespace
{
void ReseedMeshEmitterRand()
{
    MeshEmitterRand().Reseed();
}

void HandMeshToEmitter(MeshFilter& filter, bool onlyWhenDifferent)
{
    // The lookup by class ID is what justifies the static_cast. The filter must already belong to
    // a game object.
    auto* emitter = static_cast<MeshParticleEmitter*>(
        filter.GetGameObjectPtr()->FindComponentOfClassID(MeshParticleEmitter::kClassID));
    if (emitter != nullptr && (!onlyWhenDifferent || !(emitter->m_Mesh == filter.GetSharedMeshPPtr())))
        emitter->m_Mesh = filter.GetSharedMeshPPtr();
}

void InitializeMeshEmitterClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Register(&ReseedMeshEmitterRand);
    AddMeshFilterHandOff(&HandMeshToEmitter);
}

void CleanupMeshEmitterClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Unregister(&ReseedMeshEmitterRand);
}

// Barycentric weights of two draws, folded into the triangle.
void DrawTriangleWeights(Rand& rand, float& a, float& b)
{
    b = rand.GetFloat();
    a = rand.GetFloat();
    if (a + b > 1.0f)
    {
        // Mirrors a point from the far half of the unit square. Draws b = 0.7 and a = 0.6 become a
        // = 0.3 and b = 0.4, leaving 0.3 for the third corner. The temporary is needed because b
        // still reads the old a.
        const float foldedA = 1.0f - b;
        b = 1.0f - a;
        a = foldedA;
    }
}

// Only three-float channels are read as vectors.
bool IsFloat3(const ChannelInfo& channel)
{
    return channel.dimension >= 3 && channel.format == uint8_t(ChannelFormat::Float32);
}

bool IsDegenerate(const uint16_t* indices, uint32_t k)
{
    // Needs k of at least 2. Strips repeat an index to join separate runs, and such a triangle has
    // no area.
    return indices[k - 2] == indices[k - 1] || indices[k - 1] == indices[k] || indices[k - 2] == indices[k];
}

// The last index of a non-degenerate triangle of the strip, or 0 when the search gave up. A fresh draw,
// then a step forward to the first good triangle before the strip's end, then another draw.
uint32_t FindStripTriangle(Rand& rand, const uint16_t* indices, uint32_t count)
{
    // The count must be at least 3, or the modulo has no valid range; SetupParticles checks this
    // first. k runs from 2 to count - 1, so 0 is free to mean failure.
    uint32_t k = 2 + rand.Get() % (count - 2);
    if (!IsDegenerate(indices, k))
        return k;
    // Bounded, so a strip with nothing but degenerate triangles still ends. In the strip 0 1 1 2 3
    // a draw of k = 2 steps over 3 and stops at 4, the triangle 1 2 3.
    for (int draw = 0; draw < MeshParticleEmitter::kMaxStripDraws; ++draw)
    {
        k = 2 + rand.Get() % (count - 2);
        for (; k < count; ++k)
            if (!IsDegenerate(indices, k))
                return k;
    }
    return 0;
}
}

LegacyParticleRand& MeshEmitterRand()
{
    static LegacyParticleRand rand(4);
    return rand;
}

template <class TransferFunction> void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    // m_VertexCursor is not transferred, so the place reached in systematic mode is not part of
    // the saved data.
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(MeshParticleEmitter)

void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

// What every particle of one call shares.
struct MeshParticleEmitter::SpawnContext
{
    // A reference to the shared generator: each draw through the context advances it for later
    // particles and emitters.
    Rand& rand;
    float dt;
    Vector3f velocity;
    Matrix3x3f rotation;
    Matrix3x3f scale;  // the transform's world scale
    Matrix3x3f normal; // carries normals: inverse transpose of rotation times scale
};

void MeshParticleEmitter::InitParticleFromPoint(const SpawnContext& context, Particle& particle,
                                                const Vector3f& point, const Vector3f* normal)
{
    Rand& rand = context.rand;
    InitParticleEnergy(rand, particle, context.dt);
    Vector3f n(0.0f, 0.0f, 0.0f);
    if (normal != nullptr)
    {
        n = context.normal.MultiplyVector3(*normal);
        // Holds the squared length, so the root is taken only for a normal that is not zero. A
        // zero normal stays zero instead of being divided by zero.
        const float length = SqrMagnitude(n);
        if (length > 0.0f)
            n = n / std::sqrt(length);
    }
    // The point is scaled in the mesh's own axes before it is rotated; the other order would skew
    // a non-uniformly scaled mesh.
    particle.position = SpawnBasePosition(rand, context.velocity, context.dt) +
                        context.rotation.MultiplyVector3(context.scale.MultiplyVector3(point));
    // The speed is drawn even without a normal, where n is zero and the draw adds nothing, so both
    // cases take the same number of draws here.
    particle.velocity = context.velocity + n * RangedRandom(rand, m_MinNormalVelocity, m_MaxNormalVelocity);
    FinishParticle(rand, particle, context.rotation);
}

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocity,
                                         const Matrix3x3f& rotation, uint32_t firstIndex)
{
    // The two empty matrices are filled in below, before the first particle uses them.
    SpawnContext context{MeshEmitterRand().Get(), GetEmitDeltaTime(), velocity, rotation, {}, {}};
    Matrix4x4f worldScale;
    // Stands as the scale when there is no game object or no transform.
    worldScale.SetIdentity();
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr)
        transform->GetWorldScaleMatrix(worldScale);
    context.scale = Matrix3x3f(worldScale);
    context.normal = rotation * context.scale;
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves the x part of a normal. Lengths change too, hence the normalization in
    // InitParticleFromPoint.
    context.normal.InvertTranspose();
    Rand& rand = context.rand;
    PrivateParticleInfo& info = GetPrivateInfo();

    const Mesh* mesh = m_Mesh;
    // The order of the tests matters: submesh 0 may be asked for only once the count is known not
    // to be zero.
    const bool usable = mesh != nullptr && mesh->GetSubMeshCount() != 0 &&
                        mesh->GetSubMesh(0).indexCount != 0 &&
                        mesh->GetVertexData().GetDataPointer() != nullptr;
    if (!usable)
    {
        // Spawns at the emitter, as from one vertex at the origin without a normal.
        for (uint32_t i = firstIndex; i < particles.Size(); ++i)
        {
            InitParticleFromPoint(context, particles[i], Vector3f(0.0f, 0.0f, 0.0f), nullptr);
            info.aabb.Encapsulate(particles[i].position);
        }
        return;
    }

    const VertexData& vertices = mesh->GetVertexData();
    const uint32_t vertexCount = mesh->GetVertexCount();
    const StrideIterator<Vector3f> positions = vertices.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    const StrideIterator<Vector3f> normals = vertices.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
    // Without usable normals particles still spawn, but get no normal velocity.
    const bool hasNormals = IsFloat3(vertices.GetChannel(kVertexChannelNormal));
    // Checked before any position is read. A vertexCount above zero is also what the modulo and
    // the cursor below rely on.
    if (!IsFloat3(vertices.GetChannel(kVertexChannelPosition)) || vertexCount == 0)
        return; // the new particles stay empty records, which the animator removes
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
    // Only whole indices inside the buffer are read.
    const uint32_t indexCount =
        indices == nullptr
            ? 0
            : std::min<uint32_t>(subMesh.indexCount,
                                 uint32_t((mesh->GetIndexBuffer().size() - subMesh.firstByte) / 2));

    auto fromVertex = [&](Particle& particle, uint32_t vertex)
    { InitParticleFromPoint(context, particle, positions[vertex], hasNormals ? &normals[vertex] : nullptr); };
    // A triangle whose indices name no vertex is treated like a missing mesh.
    auto fromTriangle = [&](Particle& particle, uint16_t i0, uint16_t i1, uint16_t i2)
    {
        float a, b;
        // Drawn before the indices are checked, so a bad triangle uses as many weight draws as a
        // good one.
        DrawTriangleWeights(rand, a, b);
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
        {
            InitParticleFromPoint(context, particle, Vector3f(0.0f, 0.0f, 0.0f), nullptr);
            return;
        }
        // The weights sum to 1 and, after the fold, none is negative beyond rounding, so the point
        // stays inside the triangle.
        const float c = 1.0f - a - b;
        const Vector3f point = positions[i0] * b + positions[i1] * a + positions[i2] * c;
        Vector3f normal;
        if (hasNormals)
            normal = normals[i0] * b + normals[i1] * a + normals[i2] * c;
        InitParticleFromPoint(context, particle, point, hasNormals ? &normal : nullptr);
    };

    for (uint32_t i = firstIndex; i < particles.Size(); ++i)
    {
        Particle& particle = particles[i];
        if (m_Systematic)
        {
            // The mesh may have been exchanged for a smaller one since the last call, so the saved
            // cursor is checked before use. This mode takes precedence over
            // m_InterpolateTriangles.
            if (m_VertexCursor >= vertexCount)
                m_VertexCursor = 0;
            fromVertex(particle, m_VertexCursor);
            // Wraps at the end: with 4 vertices, cursor 3 is followed by 0.
            m_VertexCursor = m_VertexCursor + 1 == vertexCount ? 0 : m_VertexCursor + 1;
        }
        else if (!m_InterpolateTriangles)
            fromVertex(particle, rand.Get() % vertexCount);
        else if (indexCount < 3)
            InitParticleFromPoint(context, particle, Vector3f(0.0f, 0.0f, 0.0f),
                                  nullptr); // no whole triangle
        else if (subMesh.topology == kPrimitiveTriangles)
        {
            // Leftover indices are ignored: 10 indices hold 3 triangles, and triangle 2 reads
            // indices 6, 7 and 8.
            const uint32_t triangle = rand.Get() % (indexCount / 3);
            fromTriangle(particle, indices[triangle * 3], indices[triangle * 3 + 1],
                         indices[triangle * 3 + 2]);
        }
        else if (subMesh.topology == kPrimitiveTriangleStripDeprecated)
        {
            const uint32_t k = FindStripTriangle(rand, indices, indexCount);
            if (k == 0)
                InitParticleFromPoint(context, particle, Vector3f(0.0f, 0.0f, 0.0f),
                                      nullptr); // all degenerate
            else
                fromTriangle(particle, indices[k - 2], indices[k - 1], indices[k]);
        }
        else
            continue; // a topology without triangles: the record stays empty
        // Reached only by records that were filled in, so an empty one cannot stretch the bounds.
        info.aabb.Encapsulate(particle.position);
    }
}

void RegisterClassCallbacks_MeshParticleEmitter()
{
    // Initialization registers both the reseeding and the mesh hand-off, so neither works before
    // the class callbacks have run.
    RegisterClassCallbacks(MeshParticleEmitter::kClassID, &MeshParticleEmitter::RegisterClass,
                           &InitializeMeshEmitterClass, nullptr, &CleanupMeshEmitterClass);
}

/*
 * Runs a skinned mesh as cloth by lending the renderer's vertex buffer to the simulation for one
 * frame. SetSkinnedVertices stores the stream pointers and the root's inverse rotation,
 * TakeSkinnedTargets gathers mesh vertices into simulated ones through m_RenderRemap, and
 * WriteBackSkinnedVertices spreads the result back and drops the pointers. LateUpdate turns the
 * root's motion into an acceleration and moves the fade that scales how far vertices may stray.
 * The workers share the position and normal arrays with the main thread, so the three stream calls
 * must keep that order within a frame.
 */
#include "Runtime/Physics/SkinnedCloth.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Ovrin
{
OVRIN_IMPLEMENT_OBJECT_CLASS(SkinnedCloth)

static_assert(sizeof(ClothConstrainCoefficients) == sizeof(PhysicsKit::ClothConstrainCoefficients) &&
                  sizeof(ClothConstrainCoefficients) == 16,
              "the coefficients go to the kit as they are");

namespace
{
constexpr uint32_t kMetaSkinnedCoefficients = 1;

// Copies bytes because an interleaved stream need not be aligned for Vector3f. The offset is
// computed in size_t: with stride 40, vertex 3 starts at byte 120.
Vector3f ReadSkinnedVector(const uint8_t* stream, int stride, uint32_t i)
{
    Vector3f v;
    std::memcpy(&v, stream + size_t(i) * size_t(stride), sizeof(v));
    return v;
}

void WriteSkinnedVector(uint8_t* stream, int stride, uint32_t i, const Vector3f& v)
{
    std::memcpy(stream + size_t(i) * size_t(stride), &v, sizeof(v));
}
} // namespace

template <class TransferFunction> void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance", 0);
    transfer.Transfer(maxDistanceBias, "maxDistanceBias", 0);
    transfer.Transfer(collisionSphereRadius, "collisionSphereRadius", 0);
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance", 0);
}

SkinnedCloth::SkinnedCloth(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_LateUpdateNode(this)
{
    m_InverseRootRotation.SetIdentity();
}

SkinnedCloth::~SkinnedCloth()
{
    m_LateUpdateNode.RemoveFromList();
}

template <class TransferFunction> void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale", 0);
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale", 0);
    transfer.Transfer(m_Coefficients, "m_Coefficients", kMetaSkinnedCoefficients);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SkinnedCloth)

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

void SkinnedCloth::AddToManager()
{
    if (BaseBehaviourManager* late = GetLateBehaviourManager())
        late->AddBehaviour(m_LateUpdateNode, -1);
}

void SkinnedCloth::RemoveFromManager()
{
    m_LateUpdateNode.RemoveFromList();
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    return GetGameObjectPtr() != nullptr ? QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

Vector3f SkinnedCloth::GetRootPosition() const
{
    const SkinnedMeshRenderer* renderer = GetRenderer();
    const Transform* root = renderer != nullptr ? renderer->GetActualRootBone() : nullptr;
    return root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
}

void SkinnedCloth::ForgetSkinnedStreams()
{
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
}

void SkinnedCloth::LinkRenderer(bool link)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer != nullptr)
        renderer->SetCloth(link ? this : nullptr);
    // The renderer frees its skinning buffer with the reference: nothing may be written there.
    if (!link)
        ForgetSkinnedStreams();
    // Starting from the current position with zero velocity keeps a jump made while unlinked from
    // reaching the cloth as a huge acceleration in the next LateUpdate.
    m_PreviousRootPosition = GetRootPosition();
    m_PreviousRootVelocity = Vector3f(0, 0, 0);
}

void SkinnedCloth::Create()
{
    // Calls the base version on purpose: this class's own Cleanup would also clear the renderer's
    // reference, which is set again just below.
    Cloth::Cleanup();
    ForgetSkinnedStreams();
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return;
    LinkRenderer(true);
    m_Mesh = mesh;
    if (!SetupMeshData(false, true, 1))
        return;
    PhysicsKit::ClothDesc desc;
    SetupClothDescription(desc, false);
    desc.flags |= PhysicsKit::kClothDisableCollision;
    PhysicsKit::Scene* scene = GetClothScene();
    if (scene != nullptr)
    {
        m_KitScene = scene;
        m_KitCloth = scene->CreateCloth(desc);
    }
    // No cloth was made, either for want of a scene or because the kit returned none, so nothing
    // else took over the cloth mesh and it is released here.
    if (m_KitCloth == nullptr && desc.clothMesh != nullptr)
        GetPhysicsSDK()->ReleaseClothMesh(*desc.clothMesh);
    ApplyCoefficients();
}

void SkinnedCloth::Cleanup()
{
    Cloth::Cleanup();
    if (GetGameObjectPtr() != nullptr && GetRenderer() != nullptr)
        LinkRenderer(false);
    else
        ForgetSkinnedStreams();
}

void SkinnedCloth::ApplyCoefficients()
{
    // Without a kit cloth the vertex count is unknown (0): the stored coefficients stay as they are.
    if (m_KitCloth == nullptr)
        return;
    // New entries get the struct's defaults (maxDistance 0.05) and surplus ones are cut off, so
    // the kit can read one coefficient per simulated vertex.
    m_Coefficients.resize(m_VertexCount);
    if (m_Coefficients.empty())
        return;
    if (m_FadeWeight != 1.0f)
    {
        // The fade works on a copy, since scaling the stored values would shrink them further on
        // each frame and change what Transfer saves. A weight of 0.5 turns a maxDistance of 0.05
        // into 0.025; the other three fields pass unscaled.
        m_FadedCoefficients.assign(m_Coefficients.begin(), m_Coefficients.end());
        for (ClothConstrainCoefficients& c : m_FadedCoefficients)
            c.maxDistance *= m_FadeWeight;
        m_KitCloth->SetConstrainCoefficients(m_FadedCoefficients.data(), sizeof(ClothConstrainCoefficients));
    }
    else
        m_KitCloth->SetConstrainCoefficients(m_Coefficients.data(), sizeof(ClothConstrainCoefficients));
}

void SkinnedCloth::LateUpdate()
{
    const TimeManager* time = PeekTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_KitCloth != nullptr)
    {
        ClothRandom& random = GetClothRandom();
        // Drawn in separate statements so that x, y and z take their numbers in a fixed order; C++
        // does not fix the order in which constructor arguments are evaluated.
        const float u = random.GetFraction();
        const float v = random.GetFraction();
        const float w = random.GetFraction();
        const Vector3f& r = m_RandomAcceleration;
        // Each axis works out as r * (1 - 2u): u = 0.25 adds half of r, u = 0.75 subtracts half.
        const Vector3f drawn = m_ExternalAcceleration + Vector3f(r.x * (1.0f - u) - r.x * u,
                                                                 r.y * (1.0f - v) - r.y * v, r.z * (1.0f - w) - r.z * w);
        const Vector3f root = GetRootPosition();
        // A paused or tiny step would divide by zero or blow up the result, so the factor falls
        // back to 1.
        const float invDt = delta > 1e-5f ? 1.0f / delta : 1.0f;
        const Vector3f velocity = (m_PreviousRootPosition - root) * invDt; // the root's, reversed
        // Example with both scales at their defaults: the root starts from rest and moves 0.1
        // along x in 0.02 s. The factor is 50, velocity -5 and acceleration (0 + 5) * 50 = 250, so
        // the total gains -12.5 - 250. At the same speed in the next frame the acceleration is 0
        // and the drag of -12.5 remains.
        const Vector3f acceleration = (m_PreviousRootVelocity - velocity) * invDt * m_WorldAccelerationScale;
        // Stored even when the total is refused below, so that the next frame measures from the
        // new place.
        m_PreviousRootPosition = root;
        m_PreviousRootVelocity = velocity;
        const Vector3f total = drawn + velocity * Magnitude(velocity) * m_WorldVelocityScale - acceleration;
        // An acceleration the kit cannot take (a jump to a far place, a non-finite scale) keeps its last.
        if (PhysicsKit::IsUsableValue(total.x) && PhysicsKit::IsUsableValue(total.y) &&
            PhysicsKit::IsUsableValue(total.z))
            m_KitCloth->SetExternalAcceleration({total.x, total.y, total.z});
    }
    if (m_FadeWeight == m_FadeTarget)
        return;
    // Also avoids dividing by a zero fade time.
    if (m_FadeTime == 0.0f)
        m_FadeWeight = m_FadeTarget;
    else
    {
        // With a delta of 0.03 and a fade time of 0.1 the weight goes 0.3, 0.6, 0.9, then 1. The
        // clamp lands exactly on the target, which the equality test above needs to end the fade.
        const float step = delta / m_FadeTime;
        m_FadeWeight = m_FadeWeight < m_FadeTarget ? std::min(m_FadeWeight + step, m_FadeTarget)
                                                   : std::max(m_FadeWeight - step, m_FadeTarget);
    }
    ApplyCoefficients();
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    // A repeated call must not restart the fade or snap the cloth back to its skinned pose.
    if (enabled == GetEnabled())
        return;
    Cloth::SetEnabled(enabled);
    if (!enabled)
    {
        LinkRenderer(false);
        return;
    }
    // The cloth comes back at its skinned pose and gains its freedom gradually: LateUpdate raises
    // the weight from 0, and the first handover places the vertices directly.
    m_FadeWeight = 0.0f;
    m_FadeTarget = 1.0f;
    m_FadeTime = kFadeTime;
    m_FirstSkinnedFrame = true;
    LinkRenderer(true);
}

void SkinnedCloth::SetSkinnedVertices(const uint8_t* positions, const uint8_t* normals, const uint8_t* tangents,
                                      int stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr || positions == nullptr || stride < int(sizeof(Vector3f)))
        return;
    // The remap has one entry per mesh vertex and its size bounds the loops over the streams, so
    // another mesh or vertex count needs a rebuild first. Create also forgets the streams, which
    // is why the new pointers are stored after it.
    Mesh* mesh = renderer->GetSharedMesh();
    if (mesh != static_cast<Mesh*>(m_Mesh) || (mesh != nullptr && mesh->GetVertexCount() != m_RenderRemap.size()))
        Create();
    // Create may have let go of the renderer (its mesh is gone); this frame's vertices then stay as skinned.
    if (m_KitCloth == nullptr || GetRenderer() == nullptr)
        return;
    // Taken here on the main thread, so the write-back on the worker needs no access to the
    // transform. For a unit quaternion the conjugate is the inverse: a root turned 90 degrees
    // gives a turn of -90.
    const Transform* root = renderer->GetActualRootBone();
    QuaternionToMatrix3x3(Conjugate(root != nullptr ? root->GetRotation() : Quaternionf::identity),
                          m_InverseRootRotation);
    // The constness is dropped because the write-back puts its result into this same buffer.
    m_SkinnedPositions = const_cast<uint8_t*>(positions);
    m_SkinnedNormals = const_cast<uint8_t*>(normals);
    m_SkinnedTangents = const_cast<uint8_t*>(tangents);
    m_SkinnedStride = stride;
    // The first frame puts the cloth on its skinned pose at once; from then on the scene's job reads
    // the targets, so that the main thread's part of the frame stays what the renderers hand over.
    if (m_FirstSkinnedFrame)
    {
        m_FirstSkinnedFrame = false;
        ReadSkinnedStreams();
        m_KitCloth->SetPositions(m_Positions.data(), sizeof(Vector3f));
    }
}

void SkinnedCloth::ReadSkinnedStreams()
{
    const uint32_t meshVertices = uint32_t(m_RenderRemap.size());
    for (uint32_t i = 0; i < meshVertices; ++i)
    {
        // Several mesh vertices may share a simulated one, and the last one read wins: with a
        // remap of 0, 1, 0, vertex 2 overwrites what vertex 0 stored.
        const uint16_t target = m_RenderRemap[i];
        m_Positions[target] = ReadSkinnedVector(m_SkinnedPositions, m_SkinnedStride, i);
        if (m_SkinnedNormals != nullptr)
            m_Normals[target] = ReadSkinnedVector(m_SkinnedNormals, m_SkinnedStride, i);
    }
}

void SkinnedCloth::TakeSkinnedTargets()
{
    // Without a handover this frame there is nothing to read, and the kit keeps its earlier
    // targets.
    if (m_SkinnedPositions == nullptr || m_KitCloth == nullptr)
        return;
    ReadSkinnedStreams();
    m_KitCloth->SetConstrainPositions(m_Positions.data(), sizeof(Vector3f));
    if (m_SkinnedNormals != nullptr)
        m_KitCloth->SetConstrainNormals(m_Normals.data(), sizeof(Vector3f));
}

void SkinnedCloth::WriteBackSkinnedVertices()
{
    if (m_SkinnedPositions == nullptr)
        return;
    const Matrix3x3f& turn = m_InverseRootRotation;
    // Turned in place, once per simulated vertex, before the remap spreads them. Turning inside
    // the loop over mesh vertices would rotate a shared vertex once for each of its users.
    for (uint32_t i = 0; i < m_VertexCount; ++i)
    {
        m_Positions[i] = turn.MultiplyVector3(m_Positions[i]);
        m_Normals[i] = turn.MultiplyVector3(m_Normals[i]);
    }
    const uint32_t meshVertices = uint32_t(m_RenderRemap.size());
    for (uint32_t i = 0; i < meshVertices; ++i)
    {
        // Mesh vertices that share a simulated one receive the same position, so seams stay
        // closed.
        WriteSkinnedVector(m_SkinnedPositions, m_SkinnedStride, i, m_Positions[m_RenderRemap[i]]);
        if (m_SkinnedNormals != nullptr)
            WriteSkinnedVector(m_SkinnedNormals, m_SkinnedStride, i, m_Normals[m_RenderRemap[i]]);
        // Tangents are not simulated, so the skinned ones are just turned into the root's frame.
        // Three floats are rewritten, and whatever follows them in the stride stays.
        if (m_SkinnedTangents != nullptr)
            WriteSkinnedVector(m_SkinnedTangents, m_SkinnedStride, i,
                               turn.MultiplyVector3(ReadSkinnedVector(m_SkinnedTangents, m_SkinnedStride, i)));
    }
    // A second call before the next handover now returns at the top instead of turning the
    // vertices again.
    ForgetSkinnedStreams();
}
} // namespace Ovrin

void RegisterClassCallbacks_SkinnedCloth()
{
    RegisterClassCallbacks(SkinnedCloth::kClassID, &SkinnedCloth::RegisterClass, nullptr, nullptr, nullptr);
}

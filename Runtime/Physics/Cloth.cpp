/*
 * Mirrors a component's cloth settings, mesh and paused state into a physics kit cloth and takes
 * the results back. SetupMeshData must run first: SetupClothDescription cooks the buffers it fills
 * and hands the same buffers to the kit for results. After a step, ProcessMeshData takes in what
 * tearing added and refreshes the render buffers. Setters store a value and forward it at once if
 * a kit cloth exists, while waking it waits for FixedUpdate. AfterLoad creates or refreshes the
 * kit cloth, and Cleanup releases it and zeroes the counts that tell readers there is something to
 * draw.
 */
#include "Runtime/Physics/Cloth.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/VertexWelding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Ovrin
{
OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Cloth)

namespace
{
constexpr const char* kClothAboveZero = "value must be greater than 0";
constexpr const char* kClothNotNegative = "value must be greater than or equal to 0";
constexpr const char* kClothAtMostOne = "value must be smaller than or equal to 1";
constexpr uint32_t kClothCookedMeshFlags = PhysicsKit::kClothMesh16BitIndices;
constexpr uint32_t kMetaClothVector = 0x200000; // the node flag of a stored Vector3f

// Shared by every cloth, so the numbers one cloth draws depend on how many others drew before it.
// The words must not all be 0, because an xorshift generator never leaves the all-zero state.
ClothRandom g_ClothRandom{{1, 0x6C078966u, 0x714ACB3Fu, 0xDBFFE6DCu}};

// Copies the first count values of a mesh channel (absent: the buffer is freed).
template <class T>
void CopyClothChannel(const Mesh& mesh, int channel, uint32_t count, size_t capacity, std::vector<T>& out)
{
    StrideIterator<T> source = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    if (source.GetPointer() == nullptr)
    {
        out.clear();
        out.shrink_to_fit();
        return;
    }
    // Sized to the full capacity although only count values come from the mesh; the tail waits for
    // torn vertices, which AppendClothParentAttributes fills in later.
    out.assign(capacity, T());
    for (uint32_t i = 0; i < count; ++i)
        out[i] = source[i];
}

// Compares bytes, not values, so 0.0 and -0.0 count as different. A channel the mesh lacks never
// differs and so never forces a render remap.
template <class T> bool ClothChannelDiffers(const Mesh& mesh, int channel, uint32_t a, uint32_t b)
{
    StrideIterator<T> source = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    return source.GetPointer() != nullptr && std::memcmp(&source[a], &source[b], sizeof(T)) != 0;
}

// New vertex j sits at base + j in the attribute buffer, but its parent is listed at firstNew + j,
// the simulation's numbering. The two differ once a render remap exists. An empty buffer means the
// mesh lacks the channel and stays empty.
template <class T>
void AppendClothParentAttributes(std::vector<T>& buffer, uint32_t base, uint32_t count,
                                 const std::vector<uint16_t>& parents, uint32_t firstNew)
{
    if (buffer.empty())
        return;
    for (uint32_t j = 0; j < count; ++j)
    {
        const uint32_t target = base + j;
        const uint32_t parent = parents[firstNew + j];
        if (target < buffer.size() && parent < buffer.size())
            buffer[target] = buffer[parent];
    }
}
} // namespace

// Keeps the low 23 bits, which a float holds exactly, and divides by 8388607 through the factor: 0
// gives 0 and 8388607 gives 1.
float ClothRandom::GetFraction()
{
    return float(Get() & 0x7FFFFFu) * 1.1920930376163597e-07f;
}

ClothRandom& GetClothRandom()
{
    return g_ClothRandom;
}

void ResetClothRandom()
{
    g_ClothRandom.Seed(1);
}

Cloth::Cloth(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_BendingStiffness(0.0f), m_StretchingStiffness(1.0f), m_Damping(0.0f),
      m_Thickness(0.2f), m_UseGravity(true), m_SelfCollision(false), m_ExternalAcceleration(0, 0, 0),
      m_RandomAcceleration(0, 0, 0), m_FixedUpdateNode(this)
{
}

// Inside a destructor the virtual Cleanup resolves to Cloth's own version, so a subclass with more
// to release must do that in its own destructor. The list node is a member and has to leave its
// list before it is destroyed.
Cloth::~Cloth()
{
    Cleanup();
    m_FixedUpdateNode.RemoveFromList();
}

// The fields are written directly here, past the setters' range checks and the kit; AfterLoad
// sends them through the setters when a kit cloth exists. m_Mesh is not transferred here.
template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness", 0);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness", 0);
    transfer.Transfer(m_Damping, "m_Damping", 0);
    transfer.Transfer(m_Thickness, "m_Thickness", 0);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0);
    transfer.Transfer(m_SelfCollision, "m_SelfCollision", 0);
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration", kMetaClothVector);
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration", kMetaClothVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Cloth)
OVRIN_INSTANTIATE_TRANSFER(Cloth)

void Cloth::Reset()
{
    Super::Reset();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
}

void Cloth::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
}

Mesh* Cloth::GetMesh() const
{
    return m_Mesh;
}

// Reads before writing so that the other flags survive: clearing 0b0100 in 0b0101 leaves 0b0001.
void Cloth::SetKitFlag(uint32_t flag, bool raise)
{
    if (m_KitCloth == nullptr)
        return;
    const uint32_t flags = m_KitCloth->GetFlags();
    m_KitCloth->SetFlags(raise ? flags | flag : flags & ~flag);
}

// For kUnit, -0.5 becomes 0, 1.5 becomes 1 and 0 passes; for kAboveZeroToOne, 0 is reported as an
// error as well, though the result is still 0. The strict test is written as a negated comparison
// so that NaN fails it too. Callers store the returned value, not the one they were given.
float Cloth::CheckValue(float value, ValueRange range) const
{
    const bool strict = range == ValueRange::kAboveZero || range == ValueRange::kAboveZeroToOne;
    if (strict ? !(value > 0.0f) : value < 0.0f)
    {
        ErrorStringObject(strict ? kClothAboveZero : kClothNotNegative, GetInstanceID());
        return 0.0f;
    }
    if ((range == ValueRange::kUnit || range == ValueRange::kAboveZeroToOne) && value > 1.0f)
    {
        ErrorStringObject(kClothAtMostOne, GetInstanceID());
        return 1.0f;
    }
    return value;
}

void Cloth::SetThickness(float value)
{
    value = CheckValue(value, ValueRange::kAboveZero);
    StoreValue(m_Thickness, value);
    if (m_KitCloth != nullptr)
    {
        // One thickness serves both contacts with other objects and contacts of the cloth with
        // itself, as in SetupClothDescription.
        m_KitCloth->SetThickness(value);
        m_KitCloth->SetSelfCollisionThickness(value);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    value = CheckValue(value, ValueRange::kUnit);
    StoreValue(m_BendingStiffness, value);
    ForwardFlaggedValue(value, PhysicsKit::kClothBending, &PhysicsKit::Cloth::SetBendingStiffness);
}

void Cloth::SetStretchingStiffness(float value)
{
    value = CheckValue(value, ValueRange::kAboveZeroToOne);
    StoreValue(m_StretchingStiffness, value);
    // Stretching has no flag to raise or clear here, unlike bending and damping, so the value is
    // forwarded directly.
    if (m_KitCloth != nullptr)
        m_KitCloth->SetStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    value = CheckValue(value, ValueRange::kUnit);
    StoreValue(m_Damping, value);
    ForwardFlaggedValue(value, PhysicsKit::kClothDamping, &PhysicsKit::Cloth::SetDampingCoefficient);
}

void Cloth::SetUseGravity(bool value)
{
    StoreValue(m_UseGravity, value);
    SetKitFlag(PhysicsKit::kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    StoreValue(m_SelfCollision, value);
    SetKitFlag(PhysicsKit::kClothSelfCollision, value);
}

// Requests are counted, so calls must come in pairs: after two suspends and one resume the count
// is 1 and the cloth stays paused. The count also changes without a kit cloth, and AfterLoad
// applies it once one exists.
void Cloth::SetSuspended(bool suspend)
{
    m_SuspendCount += suspend ? 1 : -1;
    if (m_KitCloth == nullptr)
        return;
    if (ShouldBePaused())
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    // Must precede ShouldBePaused, which reads the enabled state. Enabling does not resume a cloth
    // that still has a suspend request outstanding.
    Super::SetEnabled(enabled);
    if (m_KitCloth == nullptr)
        return;
    if (ShouldBePaused())
        PauseSimulation();
    else
        ResumeSimulation();
}

// A cloth that already sleeps by itself is not marked as paused, so ResumeSimulation will not wake
// it needlessly. Pausing twice has no further effect for the same reason.
void Cloth::PauseSimulation()
{
    if (m_KitCloth != nullptr && !m_KitCloth->IsSleeping())
    {
        m_PausedByComponent = true;
        m_KitCloth->PutToSleep();
    }
}

void Cloth::ResumeSimulation()
{
    if (!m_PausedByComponent)
        return;
    m_PausedByComponent = false;
    if (m_KitCloth != nullptr)
        m_KitCloth->WakeUp(kWakeCounter);
}

void Cloth::FixedUpdate()
{
    if (m_KitCloth != nullptr)
    {
        // Three numbers are drawn for each kit cloth on each step, even when the random
        // acceleration is zero, so changing that setting on one cloth does not shift the sequence
        // the others see.
        ClothRandom& random = GetClothRandom();
        const float u = random.GetFraction();
        const float v = random.GetFraction();
        const float w = random.GetFraction();
        const Vector3f& e = m_ExternalAcceleration;
        const Vector3f& r = m_RandomAcceleration;
        // Each axis is e + r * (1 - 2u), which lies between e - r and e + r. With e.y = 2, r.y = 4
        // and v = 0.25 the result is 2 + 3 - 1 = 4.
        const Vector3f drawn(e.x + r.x * (1.0f - u) - r.x * u, e.y + r.y * (1.0f - v) - r.y * v,
                             e.z + r.z * (1.0f - w) - r.z * w);
        // A stored acceleration the kit cannot take (non-finite or huge) leaves the kit's last one.
        if (PhysicsKit::IsUsableValue(drawn.x) && PhysicsKit::IsUsableValue(drawn.y) &&
            PhysicsKit::IsUsableValue(drawn.z))
            m_KitCloth->SetExternalAcceleration({drawn.x, drawn.y, drawn.z});
        if (m_NeedsWakeUp && !m_PausedByComponent)
            m_KitCloth->WakeUp(kWakeCounter);
    }
    // The request is dropped even for a paused cloth, because ResumeSimulation wakes that one
    // itself.
    m_NeedsWakeUp = false;
}

void Cloth::AddToManager()
{
    if (BaseBehaviourManager* fixed = GetFixedBehaviourManager())
        fixed->AddBehaviour(m_FixedUpdateNode, -1);
}

void Cloth::RemoveFromManager()
{
    m_FixedUpdateNode.RemoveFromList();
}

// Brings the kit cloth in line with freshly loaded fields and the game object's active state. The
// setters are given the fields' own values, so they check and forward them, but StoreValue sees a
// change only where a value was corrected.
void Cloth::AfterLoad(int mode)
{
    if (m_KitCloth != nullptr)
    {
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    Super::AfterLoad(mode);
    if (GetGameObjectPtr() != nullptr && IsActiveInHierarchy())
    {
        // Set explicitly because the setters above usually notice no change and a sleeping cloth
        // would not react to its new parameters.
        if (m_KitCloth != nullptr)
            m_NeedsWakeUp = true;
        else
            Create();
    }
    else
        Cleanup();
    // Comes last so that a cloth created just now is also put to sleep when the component is
    // disabled or suspended.
    if (ShouldBePaused())
        PauseSimulation();
}

void Cloth::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Cleanup();
}

// Requires m_KitScene to be set whenever m_KitCloth is. The cooked mesh is fetched while the cloth
// can still be asked for it, and released after the cloth that uses it. The suspend count is kept
// on purpose: those requests outlive the kit cloth and apply to the next one.
void Cloth::Cleanup()
{
    if (m_KitCloth != nullptr)
    {
        PhysicsKit::ClothMesh* mesh = m_KitCloth->GetClothMesh();
        m_KitScene->ReleaseCloth(*m_KitCloth);
        m_KitCloth = nullptr;
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK(); sdk != nullptr && mesh != nullptr)
            sdk->ReleaseClothMesh(*mesh);
    }
    m_PausedByComponent = false;
    m_VertexCount = m_ReceivedVertexCount = m_RenderVertexCount = 0;
    m_IndexCount = m_ReceivedIndexCount = m_RenderIndexCount = 0;
}

// Fills the simulation buffers, the render buffers if seams need them, and the vertex attributes,
// all with spare room at the end for torn vertices. With an external vertex source the extracted
// remap is kept without comparison, and neither render buffers nor attributes are prepared.
bool Cloth::SetupMeshData(bool transformToWorld, bool externalVertexSource, int tearMultiplier)
{
    const Mesh* mesh = m_Mesh;
    if (mesh == nullptr || !ExtractCollisionData(*mesh, m_Positions, m_Indices, m_RenderRemap))
        return false;
    m_VertexCount = uint32_t(m_Positions.size());
    m_IndexCount = uint32_t(m_Indices.size());
    const uint32_t meshVertices = mesh->GetVertexCount();
    // A multiplier of 0 or less counts as 1, meaning no room for tearing; it also keeps multiplier
    // - 1 below from wrapping around.
    const uint32_t multiplier = uint32_t(std::max(tearMultiplier, 1));

    // A remap is kept only where a welded-away vertex differs from its survivor in what it draws.
    bool remapNeeded = true;
    if (!externalVertexSource)
    {
        remapNeeded = false;
        for (uint32_t i = m_VertexCount; i < meshVertices && i < m_RenderRemap.size() && !remapNeeded; ++i)
        {
            const uint32_t kept = m_RenderRemap[i];
            remapNeeded = ClothChannelDiffers<Vector2f>(*mesh, kVertexChannelUV, i, kept) ||
                          ClothChannelDiffers<Vector2f>(*mesh, kVertexChannelUV2, i, kept) ||
                          ClothChannelDiffers<ColorRGBA32>(*mesh, kVertexChannelColor, i, kept);
        }
        if (!remapNeeded)
        {
            m_RenderRemap.clear();
            m_RenderRemap.shrink_to_fit();
        }
    }

    const size_t simulationCapacity =
        std::max<size_t>({m_VertexCount, m_ReceivedVertexCount, size_t(m_VertexCount) * multiplier});
    // Torn vertices are named by 16-bit indices too: room beyond them would wrap and corrupt the cloth.
    const size_t renderCapacity = size_t(meshVertices) + size_t(m_VertexCount) * (multiplier - 1);
    // For 1200 mesh vertices welded to 1000 and a multiplier of 3, the simulation needs 3000 slots
    // and the render buffers 1200 + 2000 = 3200. The render limit matters only when render buffers
    // are made. On failure the counts go back to 0 so that the extracted data is not taken for a
    // usable cloth.
    if (simulationCapacity > kMaxWeldVertices ||
        (remapNeeded && !externalVertexSource && renderCapacity > kMaxWeldVertices))
    {
        ErrorStringObject((std::string("The cloth of mesh '") + mesh->GetName() + "' needs room for " +
                           std::to_string(std::max(simulationCapacity, renderCapacity)) +
                           " vertices with tearing, more than 16-bit indices name (65536).")
                              .c_str(),
                          GetInstanceID());
        m_VertexCount = m_IndexCount = 0;
        return false;
    }
    // Resizing keeps the extracted positions at the front. The counts, not the vector sizes, tell
    // how many entries are in use.
    m_Positions.resize(simulationCapacity);
    m_Normals.assign(simulationCapacity, Vector3f(0, 0, 0));
    m_Indices.resize(std::max<size_t>(m_IndexCount, size_t(m_IndexCount) * multiplier), 0);
    // Parents are needed only if vertices can tear; SetupReceiveBuffers takes an empty vector to
    // mean that none are wanted.
    if (multiplier >= 2)
        m_ParentIndices.assign(simulationCapacity, 0);
    else
    {
        m_ParentIndices.clear();
        m_ParentIndices.shrink_to_fit();
    }

    size_t attributeCapacity = simulationCapacity;
    if (remapNeeded && !externalVertexSource)
    {
        std::vector<uint32_t> triangles;
        mesh->GetAllTriangles(triangles);
        // The drawn triangles come from the mesh itself, since they name the unwelded vertices.
        // Narrowing to 16 bits loses nothing because the limit above covers every mesh vertex.
        m_RenderIndices.assign(triangles.begin(), triangles.end());
        m_RenderIndexCount = uint32_t(triangles.size());
        m_RenderIndices.resize(triangles.size() + size_t(m_IndexCount) * (multiplier - 1), 0);
        attributeCapacity = meshVertices + size_t(m_VertexCount) * (multiplier - 1);
        m_RenderPositions.assign(attributeCapacity, Vector3f(0, 0, 0));
        m_RenderNormals.assign(attributeCapacity, Vector3f(0, 0, 0));
        m_RenderVertexCount = meshVertices;
    }
    else
    {
        m_RenderIndices.clear();
        m_RenderPositions.clear();
        m_RenderNormals.clear();
        m_RenderVertexCount = m_VertexCount;
        m_RenderIndexCount = m_IndexCount;
    }

    // With a remap, all mesh vertices welded into one simulated vertex write to the same slot and
    // the last one wins. Without mesh normals the zeros assigned above remain.
    StrideIterator<Vector3f> normals =
        mesh->GetVertexData().MakeStrideIterator<Vector3f>(kVertexChannelNormal);
    const bool hasNormals = normals.GetPointer() != nullptr;
    if (!hasNormals)
        WarningStringObject("Cloth simulation requires normals!", GetInstanceID());
    else if (!m_RenderRemap.empty())
        for (uint32_t i = 0; i < meshVertices && i < m_RenderRemap.size(); ++i)
            m_Normals[m_RenderRemap[i]] = normals[i];
    else
        for (uint32_t i = 0; i < m_VertexCount; ++i)
            m_Normals[i] = normals[i];

    if (!externalVertexSource)
    {
        // Attributes follow the drawn vertices, not the simulated ones. Their size must equal
        // GetCurrentCapacity, because ClothRenderer treats a texture coordinate or tangent buffer
        // of another size as unavailable.
        CopyClothChannel(*mesh, kVertexChannelUV, m_RenderVertexCount, attributeCapacity, m_UV);
        CopyClothChannel(*mesh, kVertexChannelUV2, m_RenderVertexCount, attributeCapacity, m_UV2);
        CopyClothChannel(*mesh, kVertexChannelColor, m_RenderVertexCount, attributeCapacity, m_Colors);
        CopyClothChannel(*mesh, kVertexChannelTangent, m_RenderVertexCount, attributeCapacity, m_Tangents);
    }

    if (transformToWorld)
    {
        const Transform& transform = *QueryComponent<Transform>();
        Matrix4x4f localToWorld, rotation;
        transform.GetLocalToWorldMatrix(localToWorld);
        // Positions take the full matrix, while normals and tangents take the one without scale,
        // which would otherwise change their length.
        transform.GetLocalToWorldMatrixNoScale(rotation);
        for (uint32_t i = 0; i < m_VertexCount; ++i)
            m_Positions[i] = localToWorld.MultiplyPoint3(m_Positions[i]);
        if (hasNormals)
            for (uint32_t i = 0; i < m_VertexCount; ++i)
                m_Normals[i] = rotation.MultiplyVector3(m_Normals[i]);
        for (uint32_t i = 0; i < m_VertexCount && i < m_Tangents.size(); ++i)
        {
            Vector4f& tangent = m_Tangents[i];
            const Vector3f turned = rotation.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z));
            const float length = Magnitude(turned);
            // A tangent too short to normalize becomes zero instead of being divided by almost
            // nothing. The w component is carried over unchanged.
            const Vector3f unit = length > 1e-5f ? turned / length : Vector3f(0, 0, 0);
            tangent = Vector4f(unit.x, unit.y, unit.z, tangent.w);
        }
    }
    // Announces the starting shape as if a step had delivered it, so the renderer fills its buffer
    // before the first simulation step. With a remap, that pass is also what replaces the zeros in
    // the render positions.
    m_ReceivedVertexCount = m_VertexCount;
    return true;
}

// The kit receives raw pointers into these vectors and the addresses of the counters, so none of
// the vectors may be reallocated while the kit cloth exists. The sizes passed as maxima include
// the room for torn data.
void Cloth::SetupReceiveBuffers(PhysicsKit::MeshData& data)
{
    data.verticesPosBegin = m_Positions.data();
    data.verticesNormalBegin = m_Normals.empty() ? nullptr : m_Normals.data();
    data.verticesPosByteStride = data.verticesNormalByteStride = sizeof(Vector3f);
    data.maxVertices = uint32_t(m_Positions.size());
    data.numVerticesPtr = &m_ReceivedVertexCount;
    data.indicesBegin = m_Indices.data();
    data.indicesByteStride = sizeof(uint16_t);
    data.maxIndices = uint32_t(m_Indices.size());
    data.numIndicesPtr = &m_ReceivedIndexCount;
    data.flags = PhysicsKit::kMeshData16BitIndices;
    if (!m_ParentIndices.empty())
    {
        data.parentIndicesBegin = m_ParentIndices.data();
        data.parentIndicesByteStride = sizeof(uint16_t);
        data.maxParentIndices = uint32_t(m_ParentIndices.size());
        data.numParentIndicesPtr = &m_ReceivedParentIndexCount;
    }
}

// Cooks only the vertices and indices in use, not the spare room: 36 indices make 12 triangles.
// The cooked bytes pass through a temporary stream. Once a kit cloth uses the mesh, Cleanup finds
// it there and releases it.
PhysicsKit::ClothMesh* Cloth::CookClothMesh(bool tearable)
{
    PhysicsKit::ClothMeshDesc desc;
    desc.numVertices = m_VertexCount;
    desc.numTriangles = m_IndexCount / 3;
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.points = m_Positions.data();
    desc.triangles = m_Indices.data();
    desc.flags = kClothCookedMeshFlags | (tearable ? PhysicsKit::kClothMeshTearable : 0u);
    MemoryStream stream(nullptr, 0);
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr || !PhysicsKit::CookClothMesh(desc, stream))
    {
        ErrorStringObject("Failed cooking cloth", GetInstanceID());
        return nullptr;
    }
    return sdk->CreateClothMesh(stream);
}

// Call after SetupMeshData. The cloth mesh in the description is null when cooking failed, so the
// caller has to check it before creating a cloth.
void Cloth::SetupClothDescription(PhysicsKit::ClothDesc& desc, bool tearable)
{
    SetupReceiveBuffers(desc.meshData);
    desc.collisionGroup = uint16_t(GetGameObject().GetLayer());
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // Clears as well as raises, so each of these flags follows the component whatever the
    // description started with.
    auto set = [&desc](uint32_t flag, bool raise)
    { desc.flags = raise ? desc.flags | flag : desc.flags & ~flag; };
    set(PhysicsKit::kClothBending, m_BendingStiffness > 0.0f);
    set(PhysicsKit::kClothDamping, m_Damping > 0.0f);
    set(PhysicsKit::kClothGravity, m_UseGravity);
    set(PhysicsKit::kClothSelfCollision, m_SelfCollision);
}

// Takes in vertices only when the kit reports more than are known. With 8 simulated vertices, 12
// remap entries and 10 received, added is 2 and base is 12: the remap gains 8 and 9 at slots 12
// and 13, and their attributes come from the parents listed at 8 and 9. Without a remap, base is
// 8. Running it again on the same counts adds nothing.
void Cloth::ProcessMeshData()
{
    if (m_ReceivedVertexCount > m_VertexCount)
    {
        const uint32_t added = m_ReceivedVertexCount - m_VertexCount;
        uint32_t base = m_VertexCount;
        if (!m_RenderRemap.empty())
        {
            base = uint32_t(m_RenderRemap.size());
            for (uint32_t j = 0; j < added; ++j)
                m_RenderRemap.push_back(uint16_t(m_VertexCount + j));
        }
        AppendClothParentAttributes(m_UV, base, added, m_ParentIndices, m_VertexCount);
        AppendClothParentAttributes(m_UV2, base, added, m_ParentIndices, m_VertexCount);
        AppendClothParentAttributes(m_Colors, base, added, m_ParentIndices, m_VertexCount);
        AppendClothParentAttributes(m_Tangents, base, added, m_ParentIndices, m_VertexCount);
        // Raised only now, because the remap entries and parent lookups above need the old count
        // as the first new vertex.
        m_VertexCount = m_ReceivedVertexCount;
        m_RenderVertexCount += added;
    }
    if (!m_RenderRemap.empty())
    {
        const size_t shown =
            std::min({m_RenderRemap.size(), m_RenderPositions.size(), size_t(m_RenderVertexCount)});
        for (size_t i = 0; i < shown; ++i)
        {
            m_RenderPositions[i] = m_Positions[m_RenderRemap[i]];
            m_RenderNormals[i] = m_Normals[m_RenderRemap[i]];
        }
        if (m_ReceivedIndexCount > m_IndexCount)
        {
            const uint32_t added = m_ReceivedIndexCount - m_IndexCount;
            // The inner minimum keeps the unsigned subtraction from wrapping when the count
            // exceeds the buffer; then the room is 0 and nothing is copied.
            const uint32_t room = uint32_t(m_RenderIndices.size()) -
                                  std::min<uint32_t>(m_RenderIndexCount, uint32_t(m_RenderIndices.size()));
            const uint32_t copied = std::min(added, room);
            std::copy_n(m_Indices.begin() + m_IndexCount, copied,
                        m_RenderIndices.begin() + m_RenderIndexCount);
            m_RenderIndexCount += copied;
            m_IndexCount = m_ReceivedIndexCount;
        }
    }
    else if (m_ReceivedIndexCount > m_IndexCount)
        m_IndexCount = m_RenderIndexCount = m_ReceivedIndexCount;
}

// An empty remap means simulated and drawn vertices are the same, so no copy is kept.
// GetCurrentNormals, GetCurrentIndices and GetCurrentCapacity choose by the same test and must
// stay in agreement.
const Vector3f* Cloth::GetCurrentPositions() const
{
    return m_RenderRemap.empty() ? m_Positions.data() : m_RenderPositions.data();
}

const Vector3f* Cloth::GetCurrentNormals() const
{
    return m_RenderRemap.empty() ? m_Normals.data() : m_RenderNormals.data();
}

const uint16_t* Cloth::GetCurrentIndices() const
{
    return m_RenderRemap.empty() ? m_Indices.data() : m_RenderIndices.data();
}

namespace
{
// Seeds once at start and again after each level load; CleanupClothClass has to unregister the
// very same function.
void InitializeClothClass()
{
    ResetClothRandom();
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Register(&ResetClothRandom);
}

void CleanupClothClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Unregister(&ResetClothRandom);
}
} // namespace
} // namespace Ovrin

void RegisterClassCallbacks_Cloth()
{
    RegisterClassCallbacks(Cloth::kClassID, &Cloth::RegisterClass, &Ovrin::InitializeClothClass, nullptr,
                           &Ovrin::CleanupClothClass);
}

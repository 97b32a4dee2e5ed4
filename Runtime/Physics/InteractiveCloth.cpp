/*
 * Builds a kit cloth from a mesh and keeps its parameters in step with the component's fields.
 * Each setter checks the value, stores it and then brings the live cloth up to date; a new density
 * or a switch between tearable and not goes through Create, which discards the cloth and starts
 * again. AfterLoad reuses those setters to apply loaded fields to a live cloth. Tearing is
 * detected from the number of vertices received, after which m_Torn holds pressure off until a new
 * cloth is made.
 */
#include "Runtime/Physics/InteractiveCloth.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace Ovrin
{
OVRIN_IMPLEMENT_OBJECT_CLASS(InteractiveCloth)

namespace
{
constexpr uint32_t kMetaAttachmentCollider = 1;
} // namespace

template <class TransferFunction> void ClothAttachment::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Collider, "m_Collider", kMetaAttachmentCollider);
    transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction", 0);
    transfer.Transfer(m_Tearable, "m_Tearable", 0);
}

InteractiveCloth::InteractiveCloth(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Friction(0.5f), m_Density(1.0f), m_Pressure(0.0f), m_CollisionResponse(0.0f),
      m_TearFactor(0.0f), m_AttachmentTearFactor(0.5f), m_AttachmentResponse(0.2f)
{
}

template <class TransferFunction> void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0);
    transfer.Transfer(m_Friction, "m_Friction", 0);
    transfer.Transfer(m_Density, "m_Density", 0);
    transfer.Transfer(m_Pressure, "m_Pressure", 0);
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse", 0);
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor", 0);
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse", 0);
    transfer.Transfer(m_TearFactor, "m_TearFactor", 0);
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders", 0);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(InteractiveCloth)

void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_TearFactor = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
}

void InteractiveCloth::SetFriction(float value)
{
    value = CheckValue(value, ValueRange::kUnit);
    StoreValue(m_Friction, value);
    if (m_KitCloth != nullptr)
        m_KitCloth->SetFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    value = CheckValue(value, ValueRange::kAboveZero);
    StoreValue(m_Density, value);
    // The kit's own density is compared, so setting the same value again, as AfterLoad may do,
    // does not restart the cloth.
    if (m_KitCloth != nullptr && m_KitCloth->GetDensity() != value)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    value = CheckValue(value, ValueRange::kNotNegative);
    // The requested pressure is kept even on a torn cloth, so the next Create can apply it.
    StoreValue(m_Pressure, value);
    // A torn cloth encloses nothing: its pressure flag stays down until it is made anew.
    ForwardFlaggedValue(m_Torn ? 0.0f : value, PhysicsKit::kClothPressure, &PhysicsKit::Cloth::SetPressure);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = CheckValue(value, ValueRange::kNotNegative);
    StoreValue(m_CollisionResponse, value);
    ForwardFlaggedValue(value, PhysicsKit::kClothCollisionTwoWay,
                        &PhysicsKit::Cloth::SetCollisionResponseCoefficient);
}

void InteractiveCloth::SetTearFactor(float value)
{
    value = CheckValue(value, ValueRange::kNotNegative);
    StoreValue(m_TearFactor, value);
    if (m_KitCloth == nullptr)
        return;
    // Create chooses mesh data and flags by tearability, so crossing zero needs a new cloth.
    // Within the tearable range the live factor is updated, as 1 plus the stored value: 0.5 is
    // sent as 1.5.
    const bool kitTearable = (m_KitCloth->GetFlags() & PhysicsKit::kClothTearable) != 0;
    if (kitTearable != (value > 0.0f))
        Create();
    else if (value > 0.0f)
        m_KitCloth->SetTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = CheckValue(value, ValueRange::kNotNegative);
    StoreValue(m_AttachmentTearFactor, value);
    if (m_KitCloth != nullptr && value > 0.0f)
        m_KitCloth->SetAttachmentTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = CheckValue(value, ValueRange::kUnit);
    StoreValue(m_AttachmentResponse, value);
    if (m_KitCloth != nullptr)
        m_KitCloth->SetAttachmentResponseCoefficient(value);
}

bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || m_KitCloth == nullptr)
        return false;
    PhysicsKit::Shape* shape = collider->EnsureCreated();
    if (shape == nullptr)
        return false;
    const uint32_t flags = (twoWay ? PhysicsKit::kClothAttachmentTwoWay : 0u) |
                           (tearable ? PhysicsKit::kClothAttachmentTearable : 0u);
    // An attachment made here is not added to m_AttachedColliders, so a later Create does not
    // repeat it unless the list holds it too.
    if (!m_KitCloth->AttachToShape(*shape, flags))
        return false;
    m_NeedsWakeUp = true;
    return true;
}

void InteractiveCloth::Create()
{
    // The old cloth goes before any check, so an early return below leaves the component without
    // one.
    Cleanup();
    // Remembered for AfterLoad, which compares it with m_Mesh to see whether the mesh was
    // replaced.
    m_CreatedMesh = m_Mesh.GetInstanceID();
    if (static_cast<Mesh*>(m_Mesh) == nullptr)
        return;
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    m_Torn = false;
    const bool tearable = m_TearFactor > 0.0f;
    if (!SetupMeshData(true, false, tearable ? 2 : 1))
        return;
    PhysicsKit::ClothDesc desc;
    SetupClothDescription(desc, true);
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    if (tearable)
        desc.tearFactor = m_TearFactor + 1.0f;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    // Shifted by 1 as in SetAttachmentTearFactor, so the default 0.5 reaches the kit as 1.5.
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    if (m_Pressure > 0.0f)
        desc.flags |= PhysicsKit::kClothPressure;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= PhysicsKit::kClothCollisionTwoWay;
    if (tearable)
        desc.flags |= PhysicsKit::kClothTearable;
    m_KitScene = scene;
    m_KitCloth = scene->CreateCloth(desc);
    if (m_KitCloth == nullptr)
    {
        // The cloth mesh belongs to this description; with no cloth made to use it, it has to be
        // released here or it would leak.
        if (desc.clothMesh != nullptr)
            GetPhysicsSDK()->ReleaseClothMesh(*desc.clothMesh);
        return;
    }
    for (size_t i = 0; i < m_AttachedColliders.size(); ++i)
    {
        // Copied out by index, so no reference into the vector is held during the call. A failed
        // attachment is passed over and the rest are still tried.
        const ClothAttachment attachment = m_AttachedColliders[i];
        AttachToCollider(attachment.m_Collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
    }
}

void InteractiveCloth::NoteTearing()
{
    // More vertices received than m_VertexCount means a tear has added some: 100 against 100
    // returns, 102 against 100 marks the cloth torn.
    if (m_KitCloth == nullptr || m_ReceivedVertexCount <= m_VertexCount)
        return;
    m_Torn = true;
    SetKitFlag(PhysicsKit::kClothPressure, false);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    NoteTearing();
}

void InteractiveCloth::ProcessMeshData()
{
    NoteTearing();
    Super::ProcessMeshData();
}

void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    // ResumeSimulation must clear the same two flags, or the cloth would stay static or without
    // collisions.
    SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, false);
}

void InteractiveCloth::AfterLoad(int mode)
{
    if (m_KitCloth != nullptr)
    {
        // A new mesh needs a new cloth. If that Create fails, the setters below still check and
        // store their values.
        if (m_Mesh.GetInstanceID() != m_CreatedMesh)
            Create();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        // These two come last because either may call Create, which reads the fields the setters
        // above have checked.
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AfterLoad(mode);
}
} // namespace Ovrin

void RegisterClassCallbacks_InteractiveCloth()
{
    RegisterClassCallbacks(InteractiveCloth::kClassID, &InteractiveCloth::RegisterClass, nullptr, nullptr,
                           nullptr);
}

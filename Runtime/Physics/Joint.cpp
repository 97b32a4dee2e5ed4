#include "Runtime/Physics/Joint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Rendering/Renderer.h"

#include <limits>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Joint)

namespace
{
// The kit takes the largest float as never breaking.
float KitBreakLimit(float limit)
{
    return limit == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : limit;
}
} // namespace

Joint::Joint(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_KitJoint(nullptr), m_AutoConfigureConnectedAnchor(true), m_Anchor(0, 0, 0),
      m_ConnectedAnchor(0, 0, 0), m_Axis(1, 0, 0), m_FramesComputed(false),
      m_BreakForce(std::numeric_limits<float>::infinity()), m_BreakTorque(std::numeric_limits<float>::infinity()),
      m_EnableCollision(false)
{
}

Joint::~Joint()
{
    Joint::Cleanup();
}

void Joint::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (IsActiveInHierarchy())
        Create();
    else
        Cleanup();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    const Rigidbody* connected = m_ConnectedBody;
    if (connected != nullptr && connected == QueryComponent<Rigidbody>())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0, 0, 0);
    if (Renderer* renderer = QueryComponent<Renderer>())
    {
        const AABB bounds = renderer->FitLocalAABB();
        m_Anchor = Vector3f(0, bounds.GetCenter().y + bounds.GetExtent().y, 0);
    }
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Cleanup();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplyFrameChanges(kJointFrameAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplyFrameChanges(kJointFrameAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    ApplyFrameChanges(kJointFrameAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    ApplyFrameChanges(kJointFrameBoth);
}

Rigidbody* Joint::GetConnectedBody() const
{
    return m_ConnectedBody;
}

void Joint::SetConnectedBody(Rigidbody* body)
{
    m_ConnectedBody = body;
}

void Joint::Cleanup()
{
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::Joint* joint = m_KitJoint;
    m_KitJoint = nullptr;
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
        scene->ReleaseJoint(*joint);
}

const Transform* Joint::ConnectedTransform() const
{
    const Rigidbody* body = m_ConnectedBody;
    return body != nullptr ? body->QueryComponent<Transform>() : nullptr;
}

void Joint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = *QueryComponent<Transform>();
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    normal = Cross(axis, m_Anchor);
    OrthoNormalizeAxes(axis, normal);
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void Joint::CalculateFrameWithSecondaryAxis(const Vector3f& secondary, bool inWorldSpace, Vector3f& anchor,
                                            Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = *QueryComponent<Transform>();
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    normal = secondary;
    OrthoNormalizeAxes(axis, normal);
    anchor = transform.TransformPoint(m_Anchor);
    if (inWorldSpace)
        return;
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

Vector3f Joint::CalculateWorldConnectedAnchor(bool autoConfigure)
{
    const Transform* connected = ConnectedTransform();
    if (autoConfigure)
    {
        const Vector3f world = QueryComponent<Transform>()->TransformPoint(m_Anchor);
        m_ConnectedAnchor = connected != nullptr ? connected->InverseTransformPoint(world) : world;
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::CalculateLocalFrames(PhysicsKit::JointDesc& desc, uint32_t flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = CalculateWorldConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Transform& own = *QueryComponent<Transform>();
    const Transform* connected = ConnectedTransform();
    const int ownSlot = 0;
    const int otherSlot = 1;
    if ((flags & kJointFrameAnchors) != 0)
    {
        desc.localAnchor[ownSlot] = ToKit(own.InverseTransformDirection(anchor - own.GetPosition()));
        desc.localAnchor[otherSlot] =
            ToKit(connected != nullptr ? connected->InverseTransformDirection(connectedAnchor - connected->GetPosition())
                                       : connectedAnchor);
    }
    if ((flags & kJointFrameAxes) != 0)
    {
        desc.localAxis[ownSlot] = ToKit(own.InverseTransformDirection(axis));
        desc.localNormal[ownSlot] = ToKit(own.InverseTransformDirection(normal));
        desc.localAxis[otherSlot] = ToKit(connected != nullptr ? connected->InverseTransformDirection(axis) : axis);
        desc.localNormal[otherSlot] =
            ToKit(connected != nullptr ? connected->InverseTransformDirection(normal) : normal);
    }
}

void Joint::SetCollisionFlag(PhysicsKit::JointDesc& desc, bool enable)
{
    if (enable)
        desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
    else
        desc.jointFlags &= ~PhysicsKit::kJointCollisionEnabled;
}

bool Joint::SetupCommonDescription(PhysicsKit::JointDesc& desc, int ownSlot)
{
    Rigidbody* own = QueryComponent<Rigidbody>();
    if (own == nullptr)
    {
        // The requirement rule broken by data: nothing to tie.
        ErrorStringObject("A joint needs a Rigidbody on its game object; no joint is made.", GetInstanceID());
        Cleanup();
        return false;
    }
    desc.maxForce = KitBreakLimit(m_BreakForce);
    desc.maxTorque = KitBreakLimit(m_BreakTorque);
    desc.userData = this;
    SetCollisionFlag(desc, m_EnableCollision);

    const int otherSlot = 1 - ownSlot;
    own->CreateActor(true);
    own->SyncPoseFromTransform();
    PhysicsKit::Actor* ownActor = own->GetActor();
    const bool ownChanged = desc.actor[ownSlot] != ownActor;
    desc.actor[ownSlot] = ownActor;

    PhysicsKit::Actor* otherActor = nullptr;
    Rigidbody* connected = m_ConnectedBody;
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->IsActiveInHierarchy())
    {
        connected->CreateActor(true);
        connected->SyncPoseFromTransform();
        otherActor = connected->GetActor();
    }
    const bool otherChanged = desc.actor[otherSlot] != otherActor;
    desc.actor[otherSlot] = otherActor;
    if (ownChanged || otherChanged)
        Cleanup();

    if (!m_FramesComputed || m_KitJoint == nullptr)
    {
        CalculateLocalFrames(desc, kJointFrameBoth);
        m_FramesComputed = true;
    }
    return true;
}

bool Joint::HasLiveKitJoint() const
{
    // An unbound kit joint (an actor of it was released) waits for the next Create.
    return GetGameObjectPtr() != nullptr && IsActiveInHierarchy() && m_KitJoint != nullptr &&
           m_KitJoint->GetState() == PhysicsKit::kJointSimulating;
}

void Joint::LoadOrCreateKitJoint(const PhysicsKit::JointDesc& desc)
{
    if (m_KitJoint != nullptr)
    {
        m_KitJoint->LoadFromDesc(desc);
        return;
    }
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
        m_KitJoint = scene->CreateJoint(desc);
}

void RegisterClassCallbacks_Joint()
{
    RegisterClassCallbacks(Joint::kClassID, &Joint::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Joint2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
constexpr int kAfterLoadReadBits = 1;
constexpr int kAfterLoadAddedBit = 4;
constexpr float kColliderDensity = 1.0f;
// How close the transform must be to the last written pose for a move to be the manager's own.
constexpr float kOwnWriteTolerance = 0.0001f;

void OnRigidbody2DTransformChanged(Object* receiver, int, MessageData& data)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr && !manager->GetRigidbodyTransformMessages())
        return;
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.data));
}

void InitializeRigidbody2DClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(Rigidbody2D::kClassID, kMsgOnTransformChanged, &OnRigidbody2DTransformChanged,
                                  kMessageParameterInteger);
}

// The colliders whose fixtures sit on body.
std::vector<Collider2D*> CollidersOn(b2Body& body)
{
    std::vector<Collider2D*> colliders;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    return colliders;
}

// The joint components attached to body, collected first: rebuilding one changes the body's list.
std::vector<Joint2D*> JointsOn(b2Body& body)
{
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
        if (auto* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
            joints.push_back(joint);
    return joints;
}

void CollectColliders(Transform& transform, std::vector<Collider2D*>& colliders)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (auto* collider = ObjectCast<Collider2D>(gameObject->GetComponentAtIndex(i)))
            colliders.push_back(collider);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectColliders(*child, colliders);
}
} // namespace

Rigidbody2D::Rigidbody2D(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_BucketNode(this), m_InterpolatedNode(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    // Normally deactivated first; an object deleted outright still leaves no fixture or record.
    Physics2DManager* manager = GetPhysics2DManager();
    if (m_Body != nullptr)
    {
        for (Joint2D* joint : JointsOn(*m_Body))
            joint->DestroyJoint(true);
        for (Collider2D* collider : CollidersOn(*m_Body))
            collider->DestroyFixtures(false);
        if (manager != nullptr)
            manager->RemoveContactsOfRigidbody(*this);
        if (b2World* world = GetPhysics2DWorld())
            world->DestroyBody(m_Body);
        m_Body = nullptr;
    }
    if (manager != nullptr)
        manager->RemoveRigidbody(*this);
}

void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
}

template <class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Rigidbody2D)

float Rigidbody2D::Finite(float value, float fallback, const char* what) const
{
    return FiniteOrDefault2D(value, fallback, *this, what);
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = std::clamp(Finite(m_Mass, 1.0f, "mass"), kMinMass, kMaxValue);
    m_LinearDrag = std::clamp(Finite(m_LinearDrag, 0.0f, "linear drag"), 0.0f, kMaxValue);
    m_AngularDrag = std::clamp(Finite(m_AngularDrag, 0.05f, "angular drag"), 0.0f, kMaxValue);
    m_GravityScale = std::clamp(Finite(m_GravityScale, 1.0f, "gravity scale"), -kMaxValue, kMaxValue);
    if (m_Interpolate >= 3)
        m_Interpolate = 0;
    if (m_SleepingMode >= 3)
        m_SleepingMode = 1;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
}

b2Body* Rigidbody2D::CreateBody()
{
    if (m_Body != nullptr)
        return m_Body;
    b2World* world = GetPhysics2DWorld();
    Physics2DManager* manager = GetPhysics2DManager();
    if (world == nullptr || manager == nullptr)
        return nullptr;
    // What a file holds may be anything: Box2D asserts on what is not finite.
    CheckConsistency();
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.bullet = m_CollisionDetection == 1;
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    definition.fixedRotation = m_FixedAngle;
    definition.allowSleep = m_SleepingMode != 0;
    definition.awake = m_SleepingMode != 2;
    definition.enabled = true;
    Transform* transform = QueryComponent<Transform>();
    if (transform != nullptr && IsActiveInHierarchy())
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        const float angle = AngleAboutZ(rotation);
        if (IsWithinReach2D(Vector3f(position.x, position.y, 0.0f)) && std::isfinite(angle))
        {
            definition.position.Set(position.x, position.y);
            definition.angle = angle;
        }
        else
            ErrorStringObject("Rigidbody2D: the transform's pose is not finite or is more than 1,000,000 units "
                              "away; the body starts at the origin.",
                              GetInstanceID());
        m_LastWrittenPose = m_CurrentPose = Pose2D{position, rotation};
    }
    m_Body = world->CreateBody(&definition);
    ApplyMassRule();
    m_HasPreviousPose = false;
    manager->AddRigidbody(*this);
    return m_Body;
}

void Rigidbody2D::ApplyMassRule()
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    // Mass, centre and inertia of the solid fixtures at density 1, then scaled to m_Mass.
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    for (const b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetShape()->ComputeMass(&data, kColliderDensity);
        mass += data.mass;
        weighted += data.mass * data.center;
        inertia += data.I;
    }
    b2MassData result;
    result.mass = m_Mass;
    result.center = mass > 0.0f ? (1.0f / mass) * weighted : b2Vec2(0.0f, 0.0f);
    if (m_FixedAngle)
        result.I = 0.0f;
    else if (!(inertia > 0.0f) || !(mass > 0.0f))
        result.I = 1.0f;
    else
    {
        const float aboutCenter = inertia - mass * b2Dot(result.center, result.center);
        // Box2D takes the inertia about the body origin.
        result.I = aboutCenter * (m_Mass / mass) + m_Mass * b2Dot(result.center, result.center);
    }
    // Box2D asserts on an inertia about the centre that is not positive, which rounding gives a
    // tiny shape far from the body's origin: such a body does not turn.
    if (!(result.I - result.mass * b2Dot(result.center, result.center) > 0.0f))
        result.I = 0.0f;
    m_Body->SetMassData(&result);
}

void Rigidbody2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (IsActiveInHierarchy() && m_Body == nullptr)
        CreateBody();
    if ((mode & (kAfterLoadReadBits | kAfterLoadAddedBit)) == 0)
    {
        SetMass(m_Mass);
        SetLinearDrag(m_LinearDrag);
        SetAngularDrag(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body != nullptr)
        {
            m_Body->SetFixedRotation(m_FixedAngle);
            ApplyMassRule();
            m_Body->SetBullet(m_CollisionDetection == 1);
        }
        m_HasPreviousPose = false;
        SetSleepingMode(m_SleepingMode);
    }
    if ((mode & kAfterLoadAddedBit) != 0)
        RecreateColliders();
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = std::clamp(Finite(mass, 1.0f, "mass"), kMinMass, kMaxValue);
    ApplyMassRule();
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = std::clamp(Finite(drag, 0.0f, "linear drag"), 0.0f, kMaxValue);
    if (m_Body != nullptr)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = std::clamp(Finite(drag, 0.05f, "angular drag"), 0.0f, kMaxValue);
    if (m_Body != nullptr && !m_AngularRestorePending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = std::clamp(Finite(scale, 1.0f, "gravity scale"), -kMaxValue, kMaxValue);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // Box2D recomputes the mass from the densities on a type change.
    ApplyMassRule();
    m_Body->SetAwake(true);
    if (!kinematic)
        return;
    if (m_AngularRestorePending)
        m_RememberedAngularVelocity = 0.0f;
    else
    {
        m_Body->SetLinearVelocity(b2Vec2_zero);
        m_Body->SetAngularVelocity(0.0f);
    }
}

void Rigidbody2D::SetFixedAngle(bool fixed)
{
    m_FixedAngle = fixed;
    if (m_Body == nullptr)
        return;
    m_Body->SetFixedRotation(fixed);
    ApplyMassRule();
}

void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    m_SleepingMode = mode < 3 ? mode : 1;
    if (m_Body != nullptr)
        m_Body->SetSleepingAllowed(m_SleepingMode != 0);
}

void Rigidbody2D::SetInterpolate(uint8_t mode)
{
    m_Interpolate = mode < 3 ? mode : 0;
    // The interpolated list is rebuilt from the buckets at the next step.
    if (m_Body != nullptr)
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->AddRigidbody(*this);
}

void Rigidbody2D::SetCollisionDetection(uint8_t mode)
{
    m_CollisionDetection = mode < 2 ? mode : 0;
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == 1);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    return m_Body != nullptr ? Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y) : Vector2f(0, 0);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || m_Body->GetType() == b2_staticBody)
        return;
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y))
    {
        ErrorStringObject("Rigidbody2D: a velocity must be finite; it is ignored.", GetInstanceID());
        return;
    }
    m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    return (m_AngularRestorePending ? m_RememberedAngularVelocity : m_Body->GetAngularVelocity()) * kRadiansToDegrees;
}

void Rigidbody2D::AddForce(const Vector2f& force)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    if (!std::isfinite(force.x) || !std::isfinite(force.y))
    {
        ErrorStringObject("Rigidbody2D: a force must be finite; it is ignored.", GetInstanceID());
        return;
    }
    m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

bool Rigidbody2D::IsBodyActive() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

void Rigidbody2D::SavePreviousPose()
{
    if (m_Interpolate != 0)
    {
        m_PreviousPose = m_CurrentPose;
        m_HasPreviousPose = true;
    }
    else
        m_HasPreviousPose = false;
}

void Rigidbody2D::FinishAngularRestore()
{
    if (!m_AngularRestorePending)
        return;
    m_AngularRestorePending = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        if (m_RememberedAngularVelocity != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(m_RememberedAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetTargetAngle(float angle)
{
    if (m_Body == nullptr || !std::isfinite(angle))
        return;
    const float delta = std::atan2(std::sin(angle - m_Body->GetAngle()), std::cos(angle - m_Body->GetAngle()));
    if (!m_AngularRestorePending)
        m_RememberedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody)
    {
        const float omega = delta / GetPhysics2DFixedDeltaTime();
        if (omega != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(omega);
    }
    m_Body->SetAngularDamping(0.0f);
    m_AngularRestorePending = true;
}

void Rigidbody2D::ResetBody()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2_zero, 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2_zero);
        m_Body->SetAngularVelocity(0.0f);
    }
    RecreateJoints();
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    const int32_t self = GetInstanceID();
    for (Joint2D* joint : JointsOn(*m_Body))
    {
        joint->Recreate(Joint2DRebuildsDropReference());
        if (StillAlive<Rigidbody2D>(self) == nullptr || m_Body == nullptr)
            return;
    }
}

void Rigidbody2D::RecreateColliders()
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    std::vector<Collider2D*> colliders;
    CollectColliders(*transform, colliders);
    const int32_t self = GetInstanceID();
    for (Collider2D* collider : colliders)
    {
        if (collider->GetEnabled())
            collider->Recreate(false, nullptr);
        if (StillAlive<Rigidbody2D>(self) == nullptr)
            return;
    }
}

void Rigidbody2D::OnTransformChanged(uint32_t mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    const bool managerWriting = manager != nullptr && !manager->GetColliderTransformMessages();
    if (managerWriting && (m_WritingTransform || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    if ((mask & kParentingChanged) != 0 && manager != nullptr)
        manager->AddRigidbody(*this);
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    bool teleport = (mask & kPositionChanged) != 0;
    if (m_HasPreviousPose && m_Interpolate == 1 &&
        std::fabs(position.x - m_LastWrittenPose.position.x) <= kOwnWriteTolerance &&
        std::fabs(position.y - m_LastWrittenPose.position.y) <= kOwnWriteTolerance)
        teleport = false;
    if ((mask & (kPositionChanged | kRotationChanged)) != 0)
    {
        m_LastWrittenPose = Pose2D{position, rotation};
        const b2Vec2 target = (mask & kPositionChanged) != 0 ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
        const float angle = (mask & kRotationChanged) != 0 ? AngleAboutZ(rotation) : m_Body->GetAngle();
        if ((mask & kRotationChanged) != 0 || teleport)
        {
            if (IsWithinReach2D(Vector3f(target.x, target.y, 0.0f)) && std::isfinite(angle))
            {
                m_Body->SetTransform(target, angle);
                m_Body->SetAwake(true);
                m_CurrentPose = Pose2D{position, rotation};
            }
            else
                ErrorStringObject("Rigidbody2D: the transform's pose is not finite or is more than 1,000,000 "
                                  "units away; the body stays where it is.",
                                  GetInstanceID());
        }
        if (!managerWriting)
        {
            if (teleport)
                m_HasPreviousPose = false;
            if ((mask & kRotationChanged) != 0)
                FinishAngularRestore();
        }
    }
    else if ((mask & kScaleChanged) == 0)
        return;
    // Joint anchors follow the lossy scale and the poses.
    RecreateJoints();
}

void Rigidbody2D::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (m_Body == nullptr)
        return;
    const int32_t self = GetInstanceID();
    if (m_Body->GetFixtureList() != nullptr)
    {
        const bool stillActive = GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy();
        for (Collider2D* collider : CollidersOn(*m_Body))
        {
            if (stillActive)
                collider->Recreate(false, this);
            else
                collider->DestroyFixtures(false);
            if (StillAlive<Rigidbody2D>(self) == nullptr)
                return;
        }
    }
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr)
        manager->RemoveContactsOfRigidbody(*this);
    for (Joint2D* joint : JointsOn(*m_Body))
        joint->DestroyJoint(mode == 2 || mode == 3);
    if (m_Body == nullptr)
        return;
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
    if (manager != nullptr)
        manager->RemoveRigidbody(*this);
}

Rigidbody2D* FindRigidbody2DInParents(GameObject& gameObject, const Rigidbody2D* excluded)
{
    for (Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Rigidbody2D* body = owner->QueryComponent<Rigidbody2D>();
        if (body != nullptr && body != excluded && owner->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

void RegisterClassCallbacks_Rigidbody2D()
{
    RegisterClassCallbacks(Rigidbody2D::kClassID, &Rigidbody2D::RegisterClass, &InitializeRigidbody2DClass, nullptr,
                           nullptr);
}

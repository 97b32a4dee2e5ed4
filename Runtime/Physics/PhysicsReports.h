#pragma once
// Contact, trigger and joint-break reports. The kit's callbacks record them during its fetch, by
// instance ID and without touching any engine object; after the poses are written back the main
// thread turns them into OnTrigger*, OnCollision* and OnJointBreak messages. Every object is looked
// up again before each send: a handler may destroy any of them (immediate destruction is refused
// for the whole pass, deferred destruction is not).

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Collider;
class Rigidbody;

struct ContactPointRecord
{
    int32_t colliderIDs[2]; // 0 for a shape released since
    Vector3f point;
    Vector3f normal; // from the second collider towards the first
};

struct ContactRecord
{
    uint32_t events;       // PhysicsKit::ContactPairFlags
    int32_t bodyIDs[2];    // 0 for a static actor
    int32_t colliderIDs[2]; // the first shape's collider of each actor
    Vector3f normalForce;
    Vector3f frictionForce;
    Vector3f relativeVelocity; // first body's velocity minus the second's (a static one counts 0)
    std::vector<ContactPointRecord> points;
};

// The parameter of an OnCollision message: a record as one of its two sides sees it.
struct Collision
{
    const ContactRecord* record;
    uint8_t perspective; // 0: the message is for the first body, 1: for the second

    // The other side's body and collider, live now (null when gone or absent).
    Rigidbody* GetOtherBody() const;
    Collider* GetOtherCollider() const;
    // The other body's velocity minus the receiver's.
    Vector3f GetRelativeVelocity() const;
    size_t GetContactCount() const { return record->points.size(); }
    Vector3f GetPoint(size_t index) const { return record->points[index].point; }
    // Pointing towards the receiver.
    Vector3f GetNormal(size_t index) const;
    Collider* GetThisCollider(size_t index) const;
    Collider* GetOtherCollider(size_t index) const;
};

struct TriggerRecord
{
    uint32_t status; // the kit's trigger statuses: 1 enter, 2 leave, 4 stay
    int32_t triggerID;
    int32_t otherID;
};

struct JointBreakRecord
{
    float impulse;
    int32_t jointID; // 0 when the kit joint had no component
};

// The pending reports of the main scene and their dispatch.
class PhysicsReports final : public PhysicsKit::ContactReport,
                             public PhysicsKit::TriggerReport,
                             public PhysicsKit::JointBreakReport
{
public:
    void Install(PhysicsKit::Scene& scene);
    void Uninstall(PhysicsKit::Scene& scene);

    void OnContactNotify(const PhysicsKit::ContactPair& pair, uint32_t events) override;
    void OnTrigger(PhysicsKit::Shape& triggerShape, PhysicsKit::Shape& otherShape, uint32_t status) override;
    // The component lets go of the kit joint the kit is about to release.
    void OnJointBreak(float breakingImpulse, PhysicsKit::Joint& brokenJoint) override;
    void RecordJointBreak(float impulse, int32_t jointID) { m_JointBreaks.push_back({impulse, jointID}); }

    // Triggers, then contacts (per record Enter, Exit, Stay; first side, then second), then joint
    // breaks; empties the lists.
    void Dispatch();
    bool IsEmpty() const { return m_Triggers.empty() && m_Contacts.empty() && m_JointBreaks.empty(); }

private:
    void DispatchTrigger(const TriggerRecord& record);
    void DispatchContact(ContactRecord& record);
    void DispatchJointBreak(const JointBreakRecord& record);

    std::vector<TriggerRecord> m_Triggers;
    std::vector<ContactRecord> m_Contacts;
    std::vector<JointBreakRecord> m_JointBreaks;
};

PhysicsReports& GetPhysicsReports();

// The scripting layer's builder of the managed Collision of a message (installed by the bindings,
// which the physics layer cannot call); until one is installed scripts receive null.
using CollisionConverter = void* (*)(const Collision& collision);
void SetCollisionConverter(CollisionConverter converter);
CollisionConverter GetCollisionConverter();

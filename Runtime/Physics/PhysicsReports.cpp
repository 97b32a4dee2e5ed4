/*
 * Turns the kit's contact, trigger and joint-break callbacks into messages on game objects, in two
 * stages. The callbacks merely copy what happened into lists, naming objects by instance ID
 * because any of them may be gone by the time messages go out. Dispatch later takes the lists and
 * sends triggers first, then contacts, then joint breaks, resolving the IDs through StillAlive as
 * it goes. Handlers of a contact receive a Collision, a view of one shared record from one of its
 * two sides, which swaps IDs and flips signs to suit that side.
 */
#include "Runtime/Physics/PhysicsReports.h"

#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"

#include <cstring>
#include <utility>

namespace
{
// 0 stands for "no object" in all the records.
int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

Vector3f FromKit(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Vector3f VelocityOf(const PhysicsKit::Actor& actor)
{
    // A static actor counts as standing still, so relative velocity works against level geometry
    // too.
    return actor.IsDynamic() ? FromKit(actor.GetLinearVelocity()) : Vector3f(0, 0, 0);
}

int32_t FirstColliderID(const PhysicsKit::Actor& actor)
{
    // The first shape speaks for the whole actor; the colliders that really touched are stored
    // with each contact point.
    return actor.GetNbShapes() != 0 ? IDOf(static_cast<Collider*>(actor.GetShapes()[0]->userData)) : 0;
}

// The game object a message for this side goes to: the body's, else the collider's.
GameObject* ReceiverOf(int32_t bodyID, int32_t colliderID)
{
    // The choice rests on the recorded ID, not on what is still alive: if the body has been
    // destroyed since, the message is dropped and does not fall back to the collider.
    Component* owner = bodyID != 0 ? static_cast<Component*>(StillAlive<Rigidbody>(bodyID))
                                   : static_cast<Component*>(StillAlive<Collider>(colliderID));
    return owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
}

void Send(GameObject* gameObject, const MessageIdentifier& message, MessageData& data)
{
    if (gameObject != nullptr)
        gameObject->SendMessageToComponents(message, data);
}

// The game object of the collider's body, or of the collider itself.
GameObject* BodyOrOwnGameObject(Collider& collider)
{
    Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body->GetGameObjectPtr() : collider.GetGameObjectPtr();
}
} // namespace

Rigidbody* Collision::GetOtherBody() const
{
    // The perspective is the receiver's own index in the pair, so the other one is at the opposite
    // index. Null once that body is destroyed, or if there was none.
    return StillAlive<Rigidbody>(record->bodyIDs[perspective == 0 ? 1 : 0]);
}

Collider* Collision::GetOtherCollider() const
{
    return StillAlive<Collider>(record->colliderIDs[perspective == 0 ? 1 : 0]);
}

Vector3f Collision::GetRelativeVelocity() const
{
    // The record holds first minus second, and each side gets the other's velocity minus its own.
    // If the first moves at (3, 0, 0) and the second rests, the first sees (-3, 0, 0) and the
    // second (3, 0, 0).
    return perspective == 0 ? -record->relativeVelocity : record->relativeVelocity;
}

Vector3f Collision::GetNormal(size_t index) const
{
    // Stored as side 0 sees it and reversed for side 1. The index is not checked and must be below
    // the number of points.
    return perspective == 0 ? record->points[index].normal : -record->points[index].normal;
}

Collider* Collision::GetThisCollider(size_t index) const
{
    // Looked up per point, as a body with several colliders can touch with different ones.
    return StillAlive<Collider>(record->points[index].colliderIDs[perspective == 0 ? 0 : 1]);
}

Collider* Collision::GetOtherCollider(size_t index) const
{
    return StillAlive<Collider>(record->points[index].colliderIDs[perspective == 0 ? 1 : 0]);
}

void PhysicsReports::Install(PhysicsKit::Scene& scene)
{
    // One object takes all three roles, and events from every scene it is installed on land in the
    // same lists.
    scene.SetUserContactReport(this);
    scene.SetUserTriggerReport(this);
    scene.SetUserNotify(this);
}

void PhysicsReports::OnJointBreak(float breakingImpulse, PhysicsKit::Joint& brokenJoint)
{
    // The joint is told right away, inside the callback, instead of waiting for Dispatch. A kit
    // joint without an owner is still recorded, with ID 0, which DispatchJointBreak discards.
    Joint* joint = static_cast<Joint*>(brokenJoint.userData);
    if (joint != nullptr)
        joint->ForgetBrokenKitJoint();
    RecordJointBreak(breakingImpulse, joint != nullptr ? joint->GetInstanceID() : 0);
}

void PhysicsReports::Uninstall(PhysicsKit::Scene& scene)
{
    scene.SetUserContactReport(nullptr);
    scene.SetUserTriggerReport(nullptr);
    scene.SetUserNotify(nullptr);
    m_Triggers.clear();
    m_Contacts.clear();
}

void PhysicsReports::OnContactNotify(const PhysicsKit::ContactPair& pair, uint32_t events)
{
    const PhysicsKit::Actor& first = *pair.actors[0];
    const PhysicsKit::Actor& second = *pair.actors[1];
    ContactRecord record;
    record.events = events;
    // An actor's userData is read as a Rigidbody and a shape's as a Collider. A void pointer must
    // be cast back to the type it was stored as, so code that sets these fields has to store
    // exactly those types.
    record.bodyIDs[0] = IDOf(static_cast<Rigidbody*>(first.userData));
    record.bodyIDs[1] = IDOf(static_cast<Rigidbody*>(second.userData));
    record.colliderIDs[0] = FirstColliderID(first);
    record.colliderIDs[1] = FirstColliderID(second);
    record.normalForce = FromKit(pair.sumNormalForce);
    record.frictionForce = FromKit(pair.sumFrictionForce);
    // First minus second; GetRelativeVelocity depends on this order.
    record.relativeVelocity = VelocityOf(first) - VelocityOf(second);
    record.points.reserve(pair.points.size());
    for (const PhysicsKit::ContactPoint& point : pair.points)
    {
        ContactPointRecord out;
        for (int side = 0; side < 2; ++side)
            out.colliderIDs[side] =
                point.shapes[side] != nullptr ? IDOf(static_cast<Collider*>(point.shapes[side]->userData)) : 0;
        out.point = FromKit(point.point);
        out.normal = FromKit(point.normal);
        record.points.push_back(out);
    }
    m_Contacts.push_back(std::move(record));
}

void PhysicsReports::OnTrigger(PhysicsKit::Shape& triggerShape, PhysicsKit::Shape& otherShape, uint32_t status)
{
    m_Triggers.push_back(TriggerRecord{status, IDOf(static_cast<Collider*>(triggerShape.userData)),
                                       IDOf(static_cast<Collider*>(otherShape.userData))});
}

void PhysicsReports::Dispatch()
{
    // Taken out first: a handler that steps or queries the world again starts lists of its own.
    std::vector<TriggerRecord> triggers = std::move(m_Triggers);
    std::vector<ContactRecord> contacts = std::move(m_Contacts);
    std::vector<JointBreakRecord> jointBreaks = std::move(m_JointBreaks);
    // A moved-from vector is valid but its content is unspecified; clearing makes it empty for
    // certain before handlers can add to it.
    m_Triggers.clear();
    m_Contacts.clear();
    m_JointBreaks.clear();
    // The former value is kept and put back at the end, so a Dispatch started inside a handler
    // does not lift the ban for the outer one.
    const bool disallowed = GetDisallowImmediateDestroy();
    SetDisallowImmediateDestroy(true);
    for (const TriggerRecord& record : triggers)
        DispatchTrigger(record);
    for (ContactRecord& record : contacts)
        DispatchContact(record);
    for (const JointBreakRecord& record : jointBreaks)
        DispatchJointBreak(record);
    SetDisallowImmediateDestroy(disallowed);
}

void PhysicsReports::DispatchTrigger(const TriggerRecord& record)
{
    // Compared as a whole value, not bit by bit: whatever is neither leave nor enter is sent as
    // stay.
    const MessageIdentifier& message = record.status == PhysicsKit::kShapeTriggerOnLeave   ? kMsgOnTriggerExit
                                       : record.status == PhysicsKit::kShapeTriggerOnEnter ? kMsgOnTriggerEnter
                                                                                           : kMsgOnTriggerStay;
    // Each step looks both colliders up again: the previous one ran handlers.
    auto step = [&](auto&& send) {
        Collider* trigger = StillAlive<Collider>(record.triggerID);
        Collider* other = StillAlive<Collider>(record.otherID);
        if (trigger != nullptr && other != nullptr)
            send(*trigger, *other);
    };
    auto sendWith = [&](GameObject* receiver, Collider& parameter) {
        // The payload is the collider's address, meant for use during the handler.
        MessageData data{Collider::kClassID, reinterpret_cast<intptr_t>(&parameter), nullptr};
        Send(receiver, message, data);
    };
    // Up to four messages per record. For a trigger T on a child of body B and a plain collider C
    // without a body: T's object receives C, C's object receives T, the third step sends nothing,
    // and B's object receives C.
    step([&](Collider& trigger, Collider& other) { sendWith(trigger.GetGameObjectPtr(), other); });
    step([&](Collider& trigger, Collider& other) { sendWith(BodyOrOwnGameObject(other), trigger); });
    step([&](Collider& trigger, Collider& other) {
        // A collider on a child of its body hears of the event itself only when it is a trigger
        // too; otherwise the body's object, told above, is enough.
        if (BodyOrOwnGameObject(other) != other.GetGameObjectPtr() && other.GetIsTrigger())
            sendWith(other.GetGameObjectPtr(), trigger);
    });
    step([&](Collider& trigger, Collider& other) {
        // Skipped when the trigger sits on its body's own object, which would otherwise get the
        // same message twice.
        if (BodyOrOwnGameObject(trigger) != trigger.GetGameObjectPtr())
            sendWith(BodyOrOwnGameObject(trigger), other);
    });
}

void PhysicsReports::DispatchContact(ContactRecord& record)
{
    // One record can carry several of these flags; each one set is sent to both sides, in the
    // order enter, exit, stay.
    const std::pair<uint32_t, const MessageIdentifier*> events[] = {
        {PhysicsKit::kNotifyOnStartTouch, &kMsgOnCollisionEnter},
        {PhysicsKit::kNotifyOnEndTouch, &kMsgOnCollisionExit},
        {PhysicsKit::kNotifyOnTouch, &kMsgOnCollisionStay},
    };
    for (const auto& [event, message] : events)
    {
        if ((record.events & event) == 0)
            continue;
        for (uint8_t side = 0; side < 2; ++side)
        {
            // Lives on the stack and points into the record, so a handler must copy what it wants
            // to keep.
            Collision collision{&record, side};
            MessageData data{kMessageParameterCollision, reinterpret_cast<intptr_t>(&collision), nullptr};
            Send(ReceiverOf(record.bodyIDs[side], record.colliderIDs[side]), *message, data);
        }
    }
}

void PhysicsReports::DispatchJointBreak(const JointBreakRecord& record)
{
    Joint* joint = record.jointID != 0 ? StillAlive<Joint>(record.jointID) : nullptr;
    if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
        return;
    // An inactive joint gets no message but is still destroyed below.
    if (joint->IsActiveInHierarchy())
    {
        float impulse = record.impulse;
        uint32_t bits = 0;
        // The float travels as its bit pattern in an integer slot: 1.0 arrives as 0x3F800000, not
        // as 1. The receiver has to undo this the same way.
        std::memcpy(&bits, &impulse, sizeof(bits));
        MessageData data{kMessageParameterFloat, static_cast<intptr_t>(bits), nullptr};
        joint->GetGameObjectPtr()->SendMessageToComponents(kMsgOnJointBreak, data);
    }
    // The handler may have destroyed it already.
    joint = StillAlive<Joint>(record.jointID);
    if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
        return;
    // Dispatch has forbidden immediate destruction, so the ban is lifted for this one call. It is
    // then set to true, not to a saved value: this method expects to run inside Dispatch, with
    // further breaks possibly waiting.
    SetDisallowImmediateDestroy(false);
    DestroyObjectImmediate(joint);
    SetDisallowImmediateDestroy(true);
}

namespace
{
// Null until someone installs a converter; IPhysics::ConvertCollision then yields null.
CollisionConverter s_CollisionConverter = nullptr;
}

void SetCollisionConverter(CollisionConverter converter)
{
    s_CollisionConverter = converter;
}

CollisionConverter GetCollisionConverter()
{
    return s_CollisionConverter;
}

PhysicsReports& GetPhysicsReports()
{
    // Made on the first call and kept until the program ends, so the raw pointers that Install
    // gives to a scene do not outlive it during normal running.
    static PhysicsReports reports;
    return reports;
}

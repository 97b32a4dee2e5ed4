/*
 * Turns the physics messages that reach a probe component into entries of one shared list.
 * RegisterPhysicsTestProbes registers the class together with a callback that installs one
 * RecordMessage instance for each of eight messages. When a message arrives, RecordMessage reads
 * its payload according to the parameter type, appends an entry and then calls the hook if one is
 * set. The list and the hook are static and outlive a test, so a fixture has to clear both.
 */
#include "tests/Physics/PhysicsMessageProbe.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsReports.h"

#include <cstring>
#include <string>

OVRIN_IMPLEMENT_OBJECT_CLASS(PhysicsMessageProbe)

namespace
{
// Accepts a null component and one without a game object, and gives "(none)" for both, so
// recording never fails on a missing name.
std::string NameOf(const Component* component)
{
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : "(none)";
}

// The message is a template argument because a handler is a plain function: each instance knows
// its own message name without being passed it.
template <const MessageIdentifier* Message>
void RecordMessage(Object* receiver, int, MessageData& data)
{
    auto& probe = *static_cast<PhysicsMessageProbe*>(receiver);
    physicstest::ProbeMessage entry{NameOf(&probe), Message->messageName, {}, nullptr};
    if (data.type == kMessageParameterCollision)
    {
        entry.collision = reinterpret_cast<const Collision*>(data.data);
        entry.other = NameOf(entry.collision->GetOtherCollider());
    }
    else if (data.type == kMessageParameterFloat)
    {
        // The float travels as bits in the low 32 bits of the payload, so they are copied rather
        // than converted. The text has six decimals: 2.5 becomes "2.500000".
        float value = 0.0f;
        const uint32_t bits = static_cast<uint32_t>(data.data);
        std::memcpy(&value, &bits, sizeof(value));
        entry.other = std::to_string(value);
    }
    else if (data.type == kMessageParameterScriptObject)
    {
        entry.other = NameOf(reinterpret_cast<const ControllerHitRecord*>(data.data)->collider);
    }
    else
    {
        // Trigger messages land here, as they are registered with the collider's class id as their
        // parameter type.
        entry.other = NameOf(reinterpret_cast<const Collider*>(data.data));
    }
    // Recorded first: the hook may destroy the receiver.
    physicstest::ProbeMessages().push_back(entry);
    if (physicstest::OnPhysicsProbeMessage())
        physicstest::OnPhysicsProbeMessage()(probe, entry);
    // The collision is valid only during dispatch, so the stored entry drops its pointer. A hook
    // must leave this entry last in the list, because back() is taken to be it.
    physicstest::ProbeMessages().back().collision = nullptr;
}

void RegisterHandlers()
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int probe = PhysicsMessageProbe::kClassID;
    registry->RegisterHandler(probe, kMsgOnCollisionEnter, &RecordMessage<&kMsgOnCollisionEnter>,
                              kMessageParameterCollision);
    registry->RegisterHandler(probe, kMsgOnCollisionStay, &RecordMessage<&kMsgOnCollisionStay>,
                              kMessageParameterCollision);
    registry->RegisterHandler(probe, kMsgOnCollisionExit, &RecordMessage<&kMsgOnCollisionExit>,
                              kMessageParameterCollision);
    registry->RegisterHandler(probe, kMsgOnTriggerEnter, &RecordMessage<&kMsgOnTriggerEnter>, Collider::kClassID);
    registry->RegisterHandler(probe, kMsgOnTriggerStay, &RecordMessage<&kMsgOnTriggerStay>, Collider::kClassID);
    registry->RegisterHandler(probe, kMsgOnTriggerExit, &RecordMessage<&kMsgOnTriggerExit>, Collider::kClassID);
    registry->RegisterHandler(probe, kMsgOnControllerColliderHit, &RecordMessage<&kMsgOnControllerColliderHit>,
                              kMessageParameterScriptObject);
    registry->RegisterHandler(probe, kMsgOnJointBreak, &RecordMessage<&kMsgOnJointBreak>, kMessageParameterFloat);
}
} // namespace

namespace physicstest
{
std::vector<ProbeMessage>& ProbeMessages()
{
    static std::vector<ProbeMessage> messages;
    return messages;
}

std::vector<std::string> ProbeMessageNames()
{
    std::vector<std::string> names;
    for (const ProbeMessage& message : ProbeMessages())
        names.push_back(message.receiver + "." + message.message + "(" + message.other + ")");
    return names;
}

std::function<void(PhysicsMessageProbe&, const ProbeMessage&)>& OnPhysicsProbeMessage()
{
    static std::function<void(PhysicsMessageProbe&, const ProbeMessage&)> hook;
    return hook;
}

void RegisterPhysicsTestProbes()
{
    RegisterClassCallbacks(PhysicsMessageProbe::kClassID, &PhysicsMessageProbe::RegisterClass, &RegisterHandlers,
                           nullptr, nullptr);
}
}

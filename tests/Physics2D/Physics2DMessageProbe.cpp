/*
 * Turns each 2D contact message sent to a probe component into a recorded entry that tests can
 * compare as text. Registering the probe class hands over the function that binds six messages to
 * handlers made from one template. A handler reads the message data, appends an entry to a list
 * shared by all probes and then calls the hook, if one is set. List and hook live as long as the
 * program, so they must be cleared between tests.
 */
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "tests/Physics2D/Physics2DTestSupport.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Physics2DMessageProbe)

namespace
{
// A missing component or game object gives "(none)", so an entry can always be written.
std::string NameOf(const Component* component)
{
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : "(none)";
}

// The message is a template argument so that each registered function knows its own name without
// being told at the call.
template <const MessageIdentifier* Message>
void RecordMessage(Object* receiver, int, MessageData& data)
{
    auto& probe = *static_cast<Physics2DMessageProbe*>(receiver);
    physics2dtest::ProbeMessage entry{NameOf(&probe), Message->messageName, {}};
    if (data.type == kMessageParameterCollision2D)
    {
        entry.hasCollision = true;
        // A collision message carries a contact record, from which the other collider is read; a
        // trigger message carries that collider itself.
        entry.collision = ViewCollision2D(*reinterpret_cast<const ContactRecord2D*>(data.data));
        entry.other = NameOf(entry.collision.otherCollider);
    }
    else
        entry.other = NameOf(reinterpret_cast<const Component*>(data.data));
    // Stored before the hook runs, so the hook finds its own message in the list. It is given the
    // local entry, which stays valid even if the hook clears or extends the list.
    physics2dtest::ProbeMessages().push_back(entry);
    if (physics2dtest::OnProbeMessage())
        physics2dtest::OnProbeMessage()(probe, entry);
}

void RegisterHandlers()
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int probe = Physics2DMessageProbe::kClassID;
    registry->RegisterHandler(probe, kMsgOnCollisionEnter2D, &RecordMessage<&kMsgOnCollisionEnter2D>,
                              kMessageParameterCollision2D);
    registry->RegisterHandler(probe, kMsgOnCollisionStay2D, &RecordMessage<&kMsgOnCollisionStay2D>,
                              kMessageParameterCollision2D);
    registry->RegisterHandler(probe, kMsgOnCollisionExit2D, &RecordMessage<&kMsgOnCollisionExit2D>,
                              kMessageParameterCollision2D);
    // Triggers register the collider's class as their parameter type, which sends them to the
    // handler's second branch.
    registry->RegisterHandler(probe, kMsgOnTriggerEnter2D, &RecordMessage<&kMsgOnTriggerEnter2D>, Collider2D::kClassID);
    registry->RegisterHandler(probe, kMsgOnTriggerStay2D, &RecordMessage<&kMsgOnTriggerStay2D>, Collider2D::kClassID);
    registry->RegisterHandler(probe, kMsgOnTriggerExit2D, &RecordMessage<&kMsgOnTriggerExit2D>, Collider2D::kClassID);
}
} // namespace

namespace physics2dtest
{
std::vector<ProbeMessage>& ProbeMessages()
{
    static std::vector<ProbeMessage> messages;
    return messages;
}

std::vector<std::string> ProbeMessageNames()
{
    std::vector<std::string> names;
    // For example, "a.OnTriggerEnter2D(zone)", in the order of arrival.
    for (const ProbeMessage& message : ProbeMessages())
        names.push_back(message.receiver + "." + message.message + "(" + message.other + ")");
    return names;
}

// Returned by reference so that a test can assign it; an empty function means no hook.
std::function<void(Physics2DMessageProbe&, const ProbeMessage&)>& OnProbeMessage()
{
    static std::function<void(Physics2DMessageProbe&, const ProbeMessage&)> hook;
    return hook;
}

void RegisterPhysics2DTestProbes()
{
    RegisterClassCallbacks(Physics2DMessageProbe::kClassID, &Physics2DMessageProbe::RegisterClass, &RegisterHandlers,
                           nullptr, nullptr);
}
}

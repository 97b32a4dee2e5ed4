/*
 * Turns messages sent to a game object into entries of one shared list that tests read back.
 * RegisterAnimatorMessageProbe hands RegisterHandlers to the class registration, and that ties
 * three messages to instances of one handler template. Each call appends an entry and then runs
 * the hook if one is set. The list and the hook are function-local statics that outlive a single
 * test, so a fixture has to reset them itself.
 */
#include "tests/Animation/AnimatorMessageProbe.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimatorMessageProbe)

void AnimatorMessageProbe::SetSupported(uint32_t mask)
{
    m_Supported = mask;
    // Changing m_Supported alone notifies nobody, so the object is told to collect the masks
    // again. A probe without a game object just keeps the value.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateSupportedMessages();
}

namespace
{
template <const MessageIdentifier* Message>
void RecordAnimatorMessage(Object* receiver, int, MessageData& data)
{
    auto& probe = *static_cast<AnimatorMessageProbe*>(receiver);
    animationtest::AnimatorMessage entry;
    const GameObject* gameObject = probe.GetGameObjectPtr();
    entry.receiver = gameObject != nullptr ? gameObject->GetName() : "(none)";
    entry.message = Message->messageName;
    // Other messages leave layer at -1, which AnimatorMessageNames takes to mean that there is no
    // layer to print.
    if (data.type == kMessageParameterInteger)
        entry.layer = int32_t(data.data);
    if (data.type == kMessageParameterAnimatorMove)
    {
        auto& info = *reinterpret_cast<AnimatorMoveInfo*>(data.data);
        // Copied before consumed is written: the entry keeps the record as it came, while the
        // answer goes back through the pointer.
        entry.move = info;
        info.consumed = probe.m_ConsumeBuiltinMove;
    }
    animationtest::AnimatorMessages().push_back(entry);
    // Last: the hook may destroy the probe.
    if (animationtest::OnAnimatorProbeMessage())
        animationtest::OnAnimatorProbeMessage()(probe, entry);
}

void RegisterHandlers()
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int probe = AnimatorMessageProbe::kClassID;
    registry->RegisterHandler(probe, kMsgOnAnimatorMove, &RecordAnimatorMessage<&kMsgOnAnimatorMove>, 0);
    registry->RegisterHandler(probe, kMsgOnAnimatorMoveBuiltin,
                              &RecordAnimatorMessage<&kMsgOnAnimatorMoveBuiltin>,
                              kMessageParameterAnimatorMove);
    registry->RegisterHandler(probe, kMsgOnAnimatorIK, &RecordAnimatorMessage<&kMsgOnAnimatorIK>,
                              kMessageParameterInteger);
}
} // namespace

namespace animationtest
{
std::vector<AnimatorMessage>& AnimatorMessages()
{
    static std::vector<AnimatorMessage> messages;
    return messages;
}

std::vector<std::string> AnimatorMessageNames()
{
    std::vector<std::string> names;
    // Layer 0 still gets its suffix, as in "One.OnAnimatorIK(0)"; only a negative layer prints
    // without parentheses.
    for (const AnimatorMessage& m : AnimatorMessages())
        names.push_back(m.receiver + "." + m.message +
                        (m.layer >= 0 ? "(" + std::to_string(m.layer) + ")" : ""));
    return names;
}

std::function<void(AnimatorMessageProbe&, const AnimatorMessage&)>& OnAnimatorProbeMessage()
{
    static std::function<void(AnimatorMessageProbe&, const AnimatorMessage&)> hook;
    return hook;
}

void RegisterAnimatorMessageProbe()
{
    RegisterClassCallbacks(AnimatorMessageProbe::kClassID, &AnimatorMessageProbe::RegisterClass,
                           &RegisterHandlers, nullptr, nullptr);
}
} // namespace animationtest

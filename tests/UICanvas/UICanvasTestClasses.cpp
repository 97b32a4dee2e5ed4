/*
 * Records the UI messages that reach a probe component and builds the elements that carry one.
 * Registration hands the class system a callback that installs one handler per message. Each
 * handler appends to a shared log, then runs the shared hook if one is set. Log and hook last for
 * the whole process and nothing here resets them, so a test must clear what an earlier one left.
 */
#include "tests/UICanvas/UICanvasTestClasses.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/UICanvas/RectTransform.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(UIMessageProbe)

namespace
{
// Taking the message's address as template argument gives each message its own handler, which
// knows the name to log.
template <const MessageIdentifier* Message>
void RecordUIMessage(Object* receiver, int, MessageData&)
{
    auto& component = *static_cast<Component*>(receiver);
    GameObject* gameObject = component.GetGameObjectPtr();
    // Logged before the hook runs, so messages the hook itself sets off are listed after the one
    // that caused them.
    uicanvastest::MessageLog().push_back(std::string(gameObject != nullptr ? gameObject->GetName() : "(detached)") +
                                         "." + Message->messageName);
    if (uicanvastest::OnMessage())
        uicanvastest::OnMessage()(component, Message->messageName);
}

void RegisterUIMessageProbeHandlers()
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int probe = UIMessageProbe::kClassID;
    registry->RegisterHandler(probe, kMsgOnRectTransformDimensionsChange,
                              &RecordUIMessage<&kMsgOnRectTransformDimensionsChange>, 0);
    registry->RegisterHandler(probe, kMsgOnRectTransformRemoved, &RecordUIMessage<&kMsgOnRectTransformRemoved>, 0);
    registry->RegisterHandler(probe, kMsgOnCanvasGroupChanged, &RecordUIMessage<&kMsgOnCanvasGroupChanged>, 0);
}
}

namespace uicanvastest
{
void RegisterUICanvasTestClasses()
{
    RegisterClassCallbacks(UIMessageProbe::kClassID, &UIMessageProbe::RegisterClass, &RegisterUIMessageProbeHandlers,
                           nullptr, nullptr);
}

std::vector<std::string>& MessageLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

MessageHandler& OnMessage()
{
    static MessageHandler s_Handler;
    return s_Handler;
}

RectTransform& MakeElement(ovrintest::TestScene& scene, const char* name, Transform* parent)
{
    GameObject& gameObject = scene.MakeGameObject(name, false);
    RectTransform& rect = scene.AddComponent<RectTransform>(gameObject);
    scene.AddComponent<UIMessageProbe>(gameObject);
    if (parent != nullptr)
        rect.SetParent(parent, kLocalPositionStays);
    // Activated last, with the rect transform, probe and parent already in place.
    gameObject.Activate();
    return rect;
}
}

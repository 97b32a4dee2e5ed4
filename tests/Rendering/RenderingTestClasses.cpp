#include "tests/Rendering/RenderingTestClasses.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(RenderingMessageProbe)
OVRIN_IMPLEMENT_OBJECT_CLASS(TestRenderer)

namespace
{
template <const MessageIdentifier* Message>
void RecordRenderingMessage(Object* receiver, int, MessageData&)
{
    auto* component = static_cast<Component*>(receiver);
    GameObject* gameObject = component->GetGameObjectPtr();
    renderingtest::MessageLog().push_back(std::string(gameObject != nullptr ? gameObject->GetName() : "?") + "." +
                                          Message->messageName);
    if (renderingtest::OnMessage())
        renderingtest::OnMessage()(*component, Message->messageName);
}

void InitializeProbeClass()
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int probe = RenderingMessageProbe::kClassID;
    registry->RegisterHandler(probe, kMsgOnPreCull, &RecordRenderingMessage<&kMsgOnPreCull>, 0);
    registry->RegisterHandler(probe, kMsgOnBecameVisible, &RecordRenderingMessage<&kMsgOnBecameVisible>, 0);
    registry->RegisterHandler(probe, kMsgOnBecameInvisible, &RecordRenderingMessage<&kMsgOnBecameInvisible>, 0);
    registry->RegisterHandler(probe, kMsgOnWillRenderObject, &RecordRenderingMessage<&kMsgOnWillRenderObject>, 0);
    registry->RegisterHandler(probe, kMsgOnPreRender, &RecordRenderingMessage<&kMsgOnPreRender>, 0);
    registry->RegisterHandler(probe, kMsgOnPostRender, &RecordRenderingMessage<&kMsgOnPostRender>, 0);
}
}

namespace renderingtest
{
std::vector<std::string>& MessageLog()
{
    static std::vector<std::string> log;
    return log;
}

MessageHandler& OnMessage()
{
    static MessageHandler handler;
    return handler;
}

void RegisterRenderingTestClasses()
{
    RegisterClassCallbacks(RenderingMessageProbe::kClassID, &RenderingMessageProbe::RegisterClass,
                           &InitializeProbeClass, nullptr, nullptr);
    RegisterClassCallbacks(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
}

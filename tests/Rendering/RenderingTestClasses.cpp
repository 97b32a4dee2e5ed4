/*
 * Gives the rendering tests a component that writes the messages it receives to a shared log, and
 * scene settings whose occlusion data covers chosen renderers. Registering the classes hands
 * InitializeProbeClass to the class system as a callback; it installs one handler per message, and
 * that handler appends to MessageLog before it calls OnMessage. The log and the handler are
 * function-local statics, so what one test leaves in them is still there for the next test in the
 * process.
 */
#include "tests/Rendering/RenderingTestClasses.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Rendering/Occlusion/OcclusionKit.h"
#include "Runtime/Rendering/OcclusionPortal.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/SceneSettings.h"
#include "tests/Support/SceneTestSupport.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(RenderingMessageProbe)
OVRIN_IMPLEMENT_OBJECT_CLASS(TestRenderer)

namespace
{
// The message is a template argument, so each instantiation is a separate plain function that
// knows its own message name without reading the int or the data.
template <const MessageIdentifier* Message> void RecordRenderingMessage(Object* receiver, int, MessageData&)
{
    // The cast needs no check because the handlers are registered under the probe's class ID
    // alone, and the probe derives from Component.
    auto* component = static_cast<Component*>(receiver);
    GameObject* gameObject = component->GetGameObjectPtr();
    renderingtest::MessageLog().push_back(std::string(gameObject != nullptr ? gameObject->GetName() : "?") +
                                          "." + Message->messageName);
    // Calling an empty std::function throws, hence the test. The entry is already in the log here,
    // so a handler that reads the log finds its own message last.
    if (renderingtest::OnMessage())
        renderingtest::OnMessage()(*component, Message->messageName);
}

void InitializeProbeClass()
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int probe = RenderingMessageProbe::kClassID;
    registry->RegisterHandler(probe, kMsgOnPreCull, &RecordRenderingMessage<&kMsgOnPreCull>, 0);
    registry->RegisterHandler(probe, kMsgOnBecameVisible, &RecordRenderingMessage<&kMsgOnBecameVisible>, 0);
    registry->RegisterHandler(probe, kMsgOnBecameInvisible, &RecordRenderingMessage<&kMsgOnBecameInvisible>,
                              0);
    registry->RegisterHandler(probe, kMsgOnWillRenderObject, &RecordRenderingMessage<&kMsgOnWillRenderObject>,
                              0);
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

SceneSettings& renderingtest::InstallSceneSettings(ovrintest::TestScene& scene,
                                                   const std::vector<Renderer*>& covered,
                                                   const std::vector<OcclusionPortal*>& portals,
                                                   uint32_t clusters, std::vector<int32_t> gateUserIDs)
{
    SceneSettings& settings = scene.MakeDetached<SceneSettings>();
    std::vector<int32_t> objectIDs;
    std::vector<PPtr<Renderer>> objects;
    for (size_t i = 0; i < covered.size(); ++i)
    {
        // A renderer's ID is its index in the list, the same order in which SetPVSObjects receives
        // the references below.
        objectIDs.push_back(int32_t(i));
        objects.push_back(PPtr<Renderer>(covered[i]));
    }
    // Default gate IDs continue after the objects: 3 renderers and 2 portals give gates 3 and 4. A
    // list passed in replaces these entirely.
    if (gateUserIDs.empty())
        for (size_t i = 0; i < portals.size(); ++i)
            gateUserIDs.push_back(int32_t(covered.size() + i));
    std::vector<PPtr<OcclusionPortal>> portalRefs;
    for (OcclusionPortal* portal : portals)
        portalRefs.push_back(PPtr<OcclusionPortal>(portal));
    const std::vector<uint8_t> tome = OcclusionTome::Write(objectIDs, gateUserIDs, clusters);
    settings.SetOcclusionData(tome.data(), tome.size());
    settings.SetPVSObjects(objects);
    settings.SetPVSPortals(portalRefs);
    // The slot now refers to an object made by the test scene, so a test empties it before that
    // scene is destroyed.
    SetGameManagerSlot(kSceneSettingsSlot, &settings);
    settings.AfterLoad(0);
    GetRendererScene().BeginCameraRender();
    return settings;
}

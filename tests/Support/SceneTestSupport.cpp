/*
 * Lets a test build small scenes and check which callbacks the engine made and in what order. The
 * probe components append lines of the form owner.event to one process-wide log, then call any
 * hook the test has set. RegisterSceneTestClasses makes the probes known to the engine, and a
 * TestScene empties the log at both ends of its life and destroys the objects it tracked. The
 * shared hook is not part of that cleanup and stays set from scene to scene. WriteObject and
 * ReadObject carry an object's state through a byte buffer in memory.
 */
#include "tests/Support/SceneTestSupport.h"

#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SceneProbe)
OVRIN_IMPLEMENT_OBJECT_CLASS(SilentProbe)
OVRIN_IMPLEMENT_OBJECT_CLASS(UpdateProbe)

namespace
{
std::string OwnerName(const Object* object)
{
    // The cast is unchecked, so only components may be passed in.
    const Component* component = static_cast<const Component*>(object);
    GameObject* gameObject = component->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "(detached)";
}

void Record(const Object* object, const std::string& what)
{
    ovrintest::SceneEvents().push_back(OwnerName(object) + "." + what);
}

// The message is a template argument because a handler is a plain function pointer: each
// instantiation has its own address and knows which name to log.
template <const MessageIdentifier* Message>
void RecordMessage(Object* receiver, int, MessageData& data)
{
    std::string what = Message->messageName;
    // The payload is read by its type tag: an integer 3 adds ":3", a game object adds its name,
    // and a null object or another type leaves the bare message name.
    if (data.type == kMessageParameterInteger)
        what += ":" + std::to_string(data.data);
    else if (data.type == GameObject::kClassID && data.data != 0)
        what += std::string(":") + reinterpret_cast<GameObject*>(data.data)->GetName();
    Record(receiver, what);
    // Runs after the entry is logged, so events the hook causes follow the one that triggered it.
    if (ovrintest::SceneHandler())
        ovrintest::SceneHandler()(*static_cast<Component*>(receiver), Message->messageName);
}

// The last argument of each registration is the payload type, matching the tags RecordMessage
// tests for.
void RegisterSceneProbeHandlers()
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int probe = SceneProbe::kClassID;
    registry->RegisterHandler(probe, kMsgOnDidAddComponent, &RecordMessage<&kMsgOnDidAddComponent>, 0);
    registry->RegisterHandler(probe, kMsgOnLayersChanged, &RecordMessage<&kMsgOnLayersChanged>, 0);
    registry->RegisterHandler(probe, kMsgOnTransformChanged, &RecordMessage<&kMsgOnTransformChanged>, 0);
    registry->RegisterHandler(probe, kMsgOnTransformParentChanged, &RecordMessage<&kMsgOnTransformParentChanged>, 0);
    registry->RegisterHandler(probe, kMsgOnTransformChildrenChanged,
                              &RecordMessage<&kMsgOnTransformChildrenChanged>, 0);
    registry->RegisterHandler(probe, kMsgOnBeforeTransformParentChanged,
                              &RecordMessage<&kMsgOnBeforeTransformParentChanged>, 0);
    registry->RegisterHandler(probe, kMsgOnParticleCollision, &RecordMessage<&kMsgOnParticleCollision>,
                              GameObject::kClassID);
    registry->RegisterHandler(probe, kMsgOnTerrainChanged, &RecordMessage<&kMsgOnTerrainChanged>,
                              kMessageParameterInteger);
}
}

void SceneProbe::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    Record(this, "AfterLoad:" + std::to_string(mode));
}

void SceneProbe::Deactivate(int mode)
{
    // Logged before either hook runs; the probe's own hook comes before the shared one.
    Record(this, "Deactivate:" + std::to_string(mode));
    if (onDeactivate)
        onDeactivate();
    if (ovrintest::SceneHandler())
        ovrintest::SceneHandler()(*this, "Deactivate");
}

void SceneProbe::SupportedMessagesChanged(uint32_t mask)
{
    Record(this, "SupportedMessagesChanged:" + std::to_string(mask));
}

UpdateProbe::UpdateProbe(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), updateNode(this), fixedNode(this)
{
}

// Each manager gets its own node, so the probe can be in both update lists at once. Set queueIndex
// and joinsFixedUpdate before this runs.
void UpdateProbe::AddToManager()
{
    GetBehaviourManager()->AddBehaviour(updateNode, queueIndex);
    if (joinsFixedUpdate)
        GetFixedBehaviourManager()->AddBehaviour(fixedNode, queueIndex);
}

// Both nodes are removed without asking joinsFixedUpdate, which may have changed since the probe
// was added.
void UpdateProbe::RemoveFromManager()
{
    updateNode.RemoveFromList();
    fixedNode.RemoveFromList();
}

void UpdateProbe::Update()
{
    Record(this, "Update");
    if (onUpdate)
        onUpdate();
}

void UpdateProbe::FixedUpdate()
{
    Record(this, "FixedUpdate");
    if (onFixedUpdate)
        onFixedUpdate();
}

namespace ovrintest
{
void RegisterSceneTestClasses()
{
    RegisterClassCallbacks(SceneProbe::kClassID, &SceneProbe::RegisterClass, &RegisterSceneProbeHandlers, nullptr,
                           nullptr);
    RegisterClassCallbacks(SilentProbe::kClassID, &SilentProbe::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(UpdateProbe::kClassID, &UpdateProbe::RegisterClass, nullptr, nullptr, nullptr);
}

// Returns a reference so that tests assign the hook through it; an empty hook is skipped.
SceneHandlerHook& SceneHandler()
{
    static SceneHandlerHook s_Hook;
    return s_Hook;
}

std::vector<std::string>& SceneEvents()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

TestScene::TestScene()
{
    SceneEvents().clear();
}

TestScene::~TestScene()
{
    // Marked first, so that taking the objects apart sends nothing.
    for (int32_t instanceID : m_Objects)
    {
        // Objects are kept by ID, so one the test already destroyed is not found here and is
        // skipped; the cast passes over tracked objects that are not game objects.
        if (GameObject* gameObject = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(instanceID)))
            gameObject->MarkDestroying();
    }
    // Newest first, the reverse of the order in which they were tracked.
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
        Object::DestroyByInstanceID(*id);
    // Cleared last, because the destruction above can itself log events such as Deactivate.
    SceneEvents().clear();
}

GameObject& TestScene::MakeGameObject(const char* name, bool withTransform)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
    Track(*gameObject);
    gameObject->SetName(name);
    if (withTransform)
        AddComponent<Transform>(*gameObject);
    return *gameObject;
}

GameObject& TestScene::MakeActive(const char* name, GameObject* parent)
{
    GameObject& gameObject = MakeGameObject(name);
    // Parented before activation, so activation already sees the final hierarchy. The parent needs
    // a transform.
    if (parent != nullptr)
        gameObject.FindTransform()->SetParent(parent->FindTransform());
    gameObject.Activate();
    return gameObject;
}

std::vector<uint8_t> WriteObject(Object& object, uint32_t options)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().InitWrite(cacher);
    object.VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Overwrites the state of an existing object; pass the options the bytes were written with.
void ReadObject(Object& object, const std::vector<uint8_t>& bytes, uint32_t options)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(options);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    object.VirtualTransfer(transfer);
    transfer.GetCachedReader().End();
}
}

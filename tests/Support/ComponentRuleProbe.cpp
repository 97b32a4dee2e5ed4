#include "tests/Support/ComponentRuleProbe.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ComponentRuleProbe)

namespace
{
void Record(const ComponentRuleProbe& probe, const std::string& what)
{
    GameObject* gameObject = probe.GetGameObjectPtr();
    ovrintest::ProbeEvents().push_back(std::string(gameObject != nullptr ? gameObject->GetName() : "(detached)") +
                                       "." + what);
}

template <const MessageIdentifier* Message>
void RecordMessage(Object* receiver, int, MessageData&)
{
    ComponentRuleProbe& probe = *static_cast<ComponentRuleProbe*>(receiver);
    const int32_t id = probe.GetInstanceID();
    if (ovrintest::OnProbeMessage())
        ovrintest::OnProbeMessage()(probe);
    // The hook may have destroyed the receiver.
    if (Object::FindByInstanceIDUnlocked(id) == &probe)
        Record(probe, Message->messageName);
}

// The network connection messages, with their int argument: "<name>.<message>:<value>".
template <const MessageIdentifier* Message>
void RecordMessageWithValue(Object* receiver, int, MessageData& data)
{
    Record(*static_cast<ComponentRuleProbe*>(receiver),
           std::string(Message->messageName) + (data.type != 0 ? ":" + std::to_string(int(data.data)) : ""));
}

void RegisterProbeHandlers()
{
    MessageRegistry* registry = MessageRegistry::Get();
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnLevelWasLoaded,
                              &RecordMessage<&kMsgOnLevelWasLoaded>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnDidModifyMotion,
                              &RecordMessage<&kMsgOnDidModifyMotion>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnPlayerConnected,
                              &RecordMessageWithValue<&kMsgOnPlayerConnected>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnPlayerDisconnected,
                              &RecordMessageWithValue<&kMsgOnPlayerDisconnected>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnConnectedToServer,
                              &RecordMessageWithValue<&kMsgOnConnectedToServer>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnDisconnectedFromServer,
                              &RecordMessageWithValue<&kMsgOnDisconnectedFromServer>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnFailedToConnect,
                              &RecordMessageWithValue<&kMsgOnFailedToConnect>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnServerInitialized,
                              &RecordMessageWithValue<&kMsgOnServerInitialized>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnMasterServerEvent,
                              &RecordMessageWithValue<&kMsgOnMasterServerEvent>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnFailedToConnectToMasterServer,
                              &RecordMessageWithValue<&kMsgOnFailedToConnectToMasterServer>, 0);
    registry->RegisterHandler(ComponentRuleProbe::kClassID, kMsgOnDisconnectedFromMasterServer,
                              &RecordMessageWithValue<&kMsgOnDisconnectedFromMasterServer>, 0);
}
}

template <class TransferFunction>
void ComponentRuleProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Target);
    TRANSFER(m_Number);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ComponentRuleProbe)

ComponentRuleProbe::~ComponentRuleProbe()
{
    Record(*this, "Destroyed");
}

void ComponentRuleProbe::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    afterLoadModes.push_back(mode);
    Record(*this, "AfterLoad:" + std::to_string(mode));
    if (onAfterLoad)
        onAfterLoad(*this);
    else if (ovrintest::OnProbeAfterLoad())
        ovrintest::OnProbeAfterLoad()(*this, mode);
}

void ComponentRuleProbe::Deactivate(int mode)
{
    deactivateModes.push_back(mode);
    Record(*this, "Deactivate:" + std::to_string(mode));
    if (auto hook = std::move(onDeactivate))
        hook(*this);
}

void ComponentRuleProbe::PrepareForGameObjectDestroy()
{
    ++prepareCount;
}

namespace ovrintest
{
void RegisterComponentRuleProbe()
{
    RegisterClassCallbacks(ComponentRuleProbe::kClassID, &ComponentRuleProbe::RegisterClass, &RegisterProbeHandlers,
                           nullptr, nullptr);
}

std::vector<std::string>& ProbeEvents()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

std::function<void(ComponentRuleProbe&)>& OnProbeMessage()
{
    static std::function<void(ComponentRuleProbe&)> s_Hook;
    return s_Hook;
}

std::function<void(ComponentRuleProbe&, int)>& OnProbeAfterLoad()
{
    static std::function<void(ComponentRuleProbe&, int)> s_Hook;
    return s_Hook;
}

ObjectSweeper::ObjectSweeper()
{
    ProbeEvents().clear();
    OnProbeMessage() = nullptr;
    OnProbeAfterLoad() = nullptr;
}

ObjectSweeper::~ObjectSweeper()
{
    OnProbeMessage() = nullptr;
    OnProbeAfterLoad() = nullptr;
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
    {
        Object* object = Object::FindByInstanceIDUnlocked(*id);
        if (GameObject* gameObject = ObjectCast<GameObject>(object))
        {
            // A child goes with its root.
            Transform* transform = gameObject->FindTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyGameObjectImmediate(*gameObject);
        }
        else if (object != nullptr)
        {
            // An attached component goes with its game object.
            Component* component = ObjectCast<Component>(object);
            if (component == nullptr || component->GetGameObjectPtr() == nullptr)
                Object::DeleteObject(object);
        }
    }
    // Children whose roots were not handed over.
    for (int32_t id : m_Objects)
        if (GameObject* gameObject = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(id)))
            DestroyGameObjectImmediate(*gameObject);
    ProbeEvents().clear();
}

GameObject& ObjectSweeper::MakeGameObject(const char* name, bool active, GameObject* parent)
{
    GameObject* gameObject = Keep(CreateGameObjectWithComponentList(name, 0, 0, "Transform", nullptr));
    if (parent != nullptr)
        gameObject->FindTransform()->SetParent(parent->FindTransform());
    if (active)
        gameObject->Activate();
    return *gameObject;
}
}

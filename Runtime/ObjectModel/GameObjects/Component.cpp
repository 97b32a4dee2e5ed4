/*
 * Gives a component its access to the game object it belongs to, through the link m_GameObject.
 * Methods that need the object itself resolve that link on each call and test the result, so on a
 * detached component renaming and sending do nothing and the active test answers false. The hooks
 * for a changed mask, for destruction and for deactivation are empty here, so a derived class
 * overrides just those it needs.
 */
#include "Runtime/ObjectModel/GameObjects/Component.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/SupportedMessages.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <initializer_list>

OVRIN_IMPLEMENT_OBJECT_CLASS(Component)

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject.Get();
}

// Reads the ID from the link without calling Get, so asking for it does not need the game object
// to be resolved.
int32_t Component::GetGameObjectInstanceID() const
{
    return m_GameObject.GetInstanceID();
}

void Component::AfterLoad(int)
{
    m_GameObject.Get();
}

void Component::CheckConsistency()
{
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject == nullptr)
        return;
    // An index of -1 means the game object's list lacks this component; with any other index the
    // two sides agree and nothing is added twice.
    if (gameObject->GetComponentIndex(this) != -1)
        return;
    ErrorStringObjectFormat(gameObject->GetInstanceID(),
                            "CheckConsistency: GameObject does not reference component %s. Fixing.",
                            GetClassName().c_str());
    gameObject->AddComponentInternal(*this);
}

const char* Component::GetName() const
{
    GameObject* gameObject = m_GameObject.Get();
    return gameObject != nullptr ? gameObject->GetName() : GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = m_GameObject.Get())
        gameObject->SetName(name);
}

// A native class with a handler of its own for a 2D collision message hears them as a script does.
uint32_t Component::GetSupportedMessages()
{
    const MessageRegistry* registry = MessageRegistry::Get();
    if (registry == nullptr)
        return 0;
    // One handled message is enough: enter, stay and exit share a single bit, so a class with just
    // a stay handler still answers the whole kSupportsCollision2D.
    for (const MessageIdentifier* message : {&kMsgOnCollisionEnter2D, &kMsgOnCollisionStay2D, &kMsgOnCollisionExit2D})
        if (registry->IsSupported(GetClassID(), message->messageID))
            return kSupportsCollision2D;
    return 0;
}

void Component::SupportedMessagesChanged(uint32_t)
{
}

void Component::PrepareForGameObjectDestroy()
{
}

void Component::Deactivate(int)
{
}

bool Component::IsActiveInHierarchy() const
{
    GameObject* gameObject = m_GameObject.Get();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = m_GameObject.Get())
        gameObject->SendMessageToComponents(message, data);
}

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    // A clone's links are set by the cloner.
    if ((transfer.GetOptions() & kTransferObjectCopy) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaLinkReference);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Component)
OVRIN_INSTANTIATE_TRANSFER(Component)

void RegisterClassCallbacks_Component()
{
    RegisterClassCallbacks(Component::kClassID, &Component::RegisterClass, nullptr, nullptr, nullptr);
}

#pragma once
// Component: the base of everything that attaches to a game object. It holds the reference to its
// game object and the four operations through which the game object talks to its components:
// the supported-message mask, the notice that the mask changed, the start of destruction, and
// deactivation. Attaching is always done by the game object, never by the component.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <cstdint>

class GameObject;

// Meta flags of the links between game objects, components and transforms.
const uint32_t kMetaLinkReference = kMetaHierarchyLink | kMetaStrongReference | kMetaHidden;

class Component : public EditorExtension
{
    OVRIN_DECLARE_OBJECT_CLASS(Component, EditorExtension, 2)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Component(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    ~Component() override = default;

    // Resolves the game-object reference; derived classes run this first.
    void AfterLoad(int mode) override;
    // Appends this component to its game object's list when the game object does not list it.
    void CheckConsistency() override;
    // The game object's name, else the class name.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;

    // The bits this component adds to its game object's supported-message mask.
    virtual uint32_t GetSupportedMessages();
    // The game object's mask after it changed.
    virtual void SupportedMessagesChanged(uint32_t mask);
    // Destruction of the component begins.
    virtual void PrepareForGameObjectDestroy();
    // The game object stopped being active in the hierarchy (0 from SetActive, 2 for a single
    // component destroyed on an active game object, 3 when the game object is destroyed).
    virtual void Deactivate(int mode);

    // The game object, resolved; null when detached.
    GameObject* GetGameObjectPtr() const;
    // Whether the game-object reference is known without a lookup to name gameObject: resolved to
    // it, or holding its ID while the map holds it under that ID (then resolved to it, as
    // GetGameObjectPtr would). False, and nothing changed, whenever only a lookup could tell.
    // Defined in GameObject.h.
    inline bool IsAttachedTo(GameObject& gameObject);
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    int32_t GetGameObjectInstanceID() const;
    // Only the game object's list edits and load repairs set the link.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject.Set(gameObject); }
    // The link as a read stores it: the instance ID, resolved on first use.
    void SetGameObjectInstanceID(int32_t instanceID) { m_GameObject.SetInstanceID(instanceID); }
    // Whether the game object exists and is active in the hierarchy.
    bool IsActiveInHierarchy() const;

    // Sends to every component of the game object that handles the message (this one included).
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);

    // The first component of the game object that is a T; null when none or when detached.
    template <class T>
    T* QueryComponent() const;

private:
    LazyRef<GameObject> m_GameObject;
};

void RegisterClassCallbacks_Component();

#pragma once
// RuntimeAnimatorController: what an Animator reaches a controller through. Its users (Animators,
// and override controllers built on it) hear of its changes through "OnDidModifyAnimatorController";
// it hears of its clips' changes through mutual links with their user lists.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/UserList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvalt::animation
{
struct AnimationSetBindings;
struct ControllerConstant;
}

class RuntimeAnimatorController : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, 93)
public:
    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);
    // Tells the users once more (those still linked), then unlinks the clips and the users.
    ~RuntimeAnimatorController() override;

    // The compiled state machines; null without them or when the stored ones were refused, and
    // an Animator then stays unbound as without a controller.
    virtual const corvalt::animation::ControllerConstant* GetControllerConstant() const { return nullptr; }
    // The clips in clip-index order: a blend tree leaf's clip index is a position in this list.
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClips() const { return {}; }
    // The name behind an identifier the constant uses; empty when unknown.
    virtual std::string StringFromID(uint32_t) const { return {}; }
    // The clips whose changes the controller must hear of, in list order.
    virtual std::vector<PPtr<AnimationClip>> GetWatchedClips() const { return {}; }

    // The merged bindings of the clips for the constant, built on the first request after a
    // change; null without a constant. They point into the clips, so any change of the constant,
    // the clip list or a clip drops them.
    const corvalt::animation::AnimationSetBindings* GetAnimationSetBindings();
    void ClearAnimationSetBindings();
    bool HasAnimationSetBindings() const { return m_SetBindings != nullptr; }

    // Links the controller anew with every watched clip that resolves, once per listing.
    void LinkClipUsers();
    void NotifyUsers(const MessageIdentifier& message);
    // The objects that play the controller; a user links a node of its own here.
    UserList& GetUserList() { return m_Users; }
    const UserList& GetClipLinks() const { return m_ClipLinks; }

private:
    corvalt::memory::CorvaltAllocator m_SetBindingsAllocator;
    corvalt::animation::AnimationSetBindings* m_SetBindings = nullptr;
    UserList m_Users{this};
    UserList m_ClipLinks{this};
};

void RegisterClassCallbacks_RuntimeAnimatorController();

#pragma once
// AnimatorOverrideController: plays the state machines of a base controller with some of its clips
// replaced. It has no constant of its own: it hands out the base's constant and names, and a clip
// list of the base's length in which every clip with an override entry that resolves is replaced,
// so the base constant's clip indices stay valid. It builds its own animation set bindings of
// that list on request and drops them at every change of the base, the entries or a clip.
//
// The stored entries are kept as they are while the base is missing (a load order that asks the
// override first, or a base in a bundle not yet loaded): the controller then answers no constant
// and no clips, and plays again once the base resolves. Its Animators hear through
// "OnDidModifyAnimatorController" of every change of the base or of a watched clip, since they
// hold what the base and the clips gave them.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/UserList.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_OriginalClip);
        TRANSFER(m_OverrideClip);
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    OVRIN_DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController, 221)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // Longest chain of override controllers followed to the controller that owns the constant; a
    // longer chain, or one leading back to itself, plays as a missing base.
    static constexpr int kMaxBaseChain = 32;

    AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;
    // Links into the base's users and tells its own users to rebind.
    void AfterLoad(int mode) override;

    const corvalt::animation::ControllerConstant* GetControllerConstant() const override;
    std::vector<PPtr<AnimationClip>> GetAnimationClips() const override;
    std::string StringFromID(uint32_t id) const override;
    std::vector<PPtr<AnimationClip>> GetWatchedClips() const override;

    // The base controller when it resolves and its chain of bases ends in a controller; else null.
    RuntimeAnimatorController* GetBaseController() const;
    PPtr<RuntimeAnimatorController> GetBaseReference() const { return m_Controller; }
    // Replaces the base; the users rebind.
    void SetBaseController(RuntimeAnimatorController* controller);
    // The base's clips in clip-index order; empty without a base.
    std::vector<PPtr<AnimationClip>> GetBaseClips() const;
    // The first entry whose original clip is the given one; null when there is none.
    const AnimationClipOverride* FindOverride(const PPtr<AnimationClip>& original) const;

    const DynamicArray<AnimationClipOverride>& GetOverrides() const { return m_Clips; }
    // Replaces the entries; the clips are linked anew and the users rebind.
    void SetOverrides(const std::vector<AnimationClipOverride>& overrides);

    // The base or a watched clip changed: the users drop what they took from either.
    void HandleSourceModified();

private:
    // Links the base node to the current base, or unlinks it without one.
    void LinkBase() const;
    // The base link, and the clip links when the base, the entries or a clip changed since.
    void RefreshLinks() const;
    // The walk shared by the played and the watched clip list.
    std::vector<PPtr<AnimationClip>> BuildClipList(bool onlyResolvedOverrides) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    DynamicArray<AnimationClipOverride> m_Clips{kMemDynamicArray};
    // Linked whenever the base is asked for and resolves, so that a base loaded after the override
    // still reaches it with its changes.
    mutable UserListNode m_BaseNode{this};
    mutable bool m_ClipLinksStale = true;
};

void RegisterClassCallbacks_AnimatorOverrideController();

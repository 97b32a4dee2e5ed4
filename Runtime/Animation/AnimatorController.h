#pragma once
// AnimatorController: the controller stored in asset files. Its compiled constant lives in its own
// blob allocator; a stored constant is checked once as it is read and refused, with one error
// naming the controller, when the evaluation could not trust it. Its Animators hear through
// "OnDidModifyAnimatorController" of every change of the constant, before the old one goes, and
// of every change of its clips. Its animation set bindings are built once at load and again at the
// next request after a change of the constant, the clip list or a clip.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AnimatorController : public RuntimeAnimatorController
{
    OVRIN_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController, 91)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr size_t kBlobBlockSize = 4096;

    AnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~AnimatorController() override;
    // Links the clips once a constant is there.
    void AfterLoad(int mode) override;

    const corvalt::animation::ControllerConstant* GetControllerConstant() const override
    {
        return m_Refused ? nullptr : m_Controller;
    }
    // The constant as read or built, refused or not (what the write pass writes).
    corvalt::animation::ControllerConstant* GetStoredConstant() const { return m_Controller; }
    std::string StringFromID(uint32_t id) const override;
    std::vector<PPtr<AnimationClip>> GetAnimationClips() const override { return m_AnimationClips; }
    std::vector<PPtr<AnimationClip>> GetWatchedClips() const override { return m_AnimationClips; }

    corvalt::memory::ChainedAllocator& GetBlobAllocator() { return m_BlobAllocator; }
    // Takes a constant built in the blob allocator, with its stored size; the check runs again.
    void SetControllerConstant(corvalt::animation::ControllerConstant* constant, uint32_t size);
    void SetStrings(std::map<uint32_t, std::string> strings) { m_TOS = std::move(strings); }
    // Relinks the clips; the users hear of it.
    void SetAnimationClips(std::vector<PPtr<AnimationClip>> clips);

private:
    void CheckConstant();

    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    corvalt::memory::ChainedAllocator m_BlobAllocator{kBlobBlockSize};
    corvalt::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    std::map<uint32_t, std::string> m_TOS;
    bool m_Refused = false;
};

void RegisterClassCallbacks_AnimatorController();

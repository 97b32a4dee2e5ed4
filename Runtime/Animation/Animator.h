#pragma once
// Animator: the component whose skeleton drives the skinned renderers below it. Until the
// state-machine layer comes, its skeleton stands in as its own transform hierarchy: each node is
// named by the hash of its path below the Animator ("" for the Animator's own transform,
// "Hips/Spine" for a grandchild), and its pose is the nodes' world matrices. The module's skeleton
// services (IAnimation) work on it.

#include "Runtime/Animation/Binding/AvatarBindingSet.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/UserList.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <cstdint>
#include <string_view>
#include <vector>

class Avatar;
class RuntimeAnimatorController;
class Transform;

// A pose as the skin-matrix jobs read it: one world matrix per skeleton node.
struct AnimatorSkeletonPose
{
    const Matrix4x4f* worldMatrices = nullptr;
    int32_t nodeCount = 0;
};

class Animator : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Animator, Behaviour, 95)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // Sent to the event listeners when the Animator clears its bindings.
    static constexpr int kClearedBindingsEvent = 3;
    // Skeleton indices are 16-bit.
    static constexpr int kMaxSkeletonNodes = 65536;

    Animator(MemoryLabel label, ObjectCreationMode mode);
    ~Animator() override;

    // The one name hash of animation (and of the bone name hashes meshes store): CRC-32 of the
    // name's bytes, 0 for the empty name and for null. Paths join their names with "/".
    static uint32_t StringToHash(std::string_view name);
    static uint32_t StringToHash(const char* name) { return name != nullptr ? StringToHash(std::string_view(name)) : 0; }

    // Unbinds, drops the skeleton (walked again when next needed) and tells the listeners. A change
    // of the bound avatar, controller or one of its clips runs it.
    void ClearBindings();
    // The node named by a path hash; -1 when none.
    int FindSkeletonNode(uint32_t pathHash);
    int GetSkeletonNodeCount();
    // The node's world matrix; false for a node outside the skeleton or whose transform is gone.
    bool GetNodeWorldMatrix(int node, Matrix4x4f& out);
    // Takes every node's world matrix now; null without a skeleton.
    const AnimatorSkeletonPose* UpdatePose();

    // Setting either unbinds; the next Bind builds the records for the new one.
    void SetAvatar(Avatar* avatar);
    Avatar* GetAvatar() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetHasTransformHierarchy(bool has);
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }

    // 0 always visible, 1 visible with one of its renderers; others as 0.
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode) { m_CullingMode = mode; }
    // 0 scaled frame time, 1 fixed step, 2 unscaled frame time; others as 0.
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow);

    // Builds the runtime records from the avatar and the controller, unbinding first, and joins
    // both assets' user lists. An avatar that is missing or whose constant was refused binds as none
    // (an empty avatar); a controller likewise binds no controller records.
    void Bind();
    // Frees the records and leaves the assets' user lists.
    void Unbind();
    bool IsBound() const { return m_Runtime.IsBound(); }
    const corvalt::animation::AnimatorRuntime& GetRuntime() const { return m_Runtime; }
    // The transforms the avatar's skeleton pose moves; null while unbound.
    const AvatarBindingSet* GetAvatarBindings() const { return m_AvatarBindings; }

    // What a write of a bool or trigger parameter did; only kParameterWritten changed anything.
    enum ParameterStatus : int32_t
    {
        kParameterWritten = 0,
        kParameterTypeMismatch = 1,
        kParameterNotFound = 2,
        kParameterNotBound = 3, // no controller records
        kParameterControlledByCurve = 4,
    };
    // The parameter of that name hash, a bool or a trigger, set to value; the next controller pass sees it.
    int32_t SetTriggerValue(int32_t nameHash, bool value);
    int32_t SetTrigger(int32_t nameHash) { return SetTriggerValue(nameHash, true); }
    int32_t ResetTrigger(int32_t nameHash) { return SetTriggerValue(nameHash, false); }
    // Logs the message of a type mismatch, a missing parameter or one a curve drives; nothing else.
    static void ReportParameterError(int32_t status, std::string_view name);

    // A layer's current state as scripts read it: name, path and tag hashes, times, loop.
    struct StateInfo
    {
        int32_t m_Name = 0;
        int32_t m_Path = 0;
        float m_NormalizedTime = 0;
        float m_Length = 0;
        int32_t m_Tag = 0;
        int32_t m_Loop = 0;
    };
    // False without controller records; logs "Invalid Layer Index" for a layer outside the controller.
    bool ValidateLayerIndex(int32_t layer) const;
    // False, and out left alone, for an invalid layer, a layer without a state machine or a current
    // state outside it.
    bool GetAnimatorStateInfo(int32_t layer, StateInfo& out) const;
    // The first layer, not synchronised and with a state machine, holding a state of that path or name hash.
    bool FindStateInLayers(int32_t stateHash, int32_t& layer, uint32_t& state) const;
    // Asks the layer (-1: the one holding the state) to jump to the state at normalizedTime; negative
    // infinity keeps a state already current and otherwise starts at 0. The next controller pass jumps.
    void GotoState(int32_t layer, int32_t stateHash, float normalizedTime, float transitionDuration,
                   float transitionTime);

private:
    void BuildSkeletonIfNeeded();
    // The controller records exist: what parameters and states are read from and written to.
    bool HasControllerRecords() const;

    int32_t m_CullingMode = 0;
    int32_t m_UpdateMode = 0;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    bool m_ApplyRootMotion = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;
    corvalt::memory::CorvaltAllocator m_RuntimeAllocator;
    corvalt::animation::AnimatorRuntime m_Runtime;
    // The controller's clip slots and parameter map, sized from its constant at bind time.
    corvalt::animation::AnimationSet* m_AnimationSet = nullptr;
    AvatarBindingSet* m_AvatarBindings = nullptr;
    UserListNode m_AvatarNode{this};
    UserListNode m_ControllerNode{this};

    bool m_SkeletonBuilt = false;
    std::vector<uint32_t> m_NodeHashes;
    std::vector<PPtr<Transform>> m_NodeTransforms;
    std::vector<Matrix4x4f> m_PoseMatrices;
    AnimatorSkeletonPose m_Pose;
};

void RegisterClassCallbacks_Animator();

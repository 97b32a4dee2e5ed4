#pragma once
// Animator: the component whose skeleton drives the skinned renderers below it. With a transform
// hierarchy its skeleton is that hierarchy: each node is named by the hash of its path below the
// Animator ("" for the Animator's own transform, "Hips/Spine" for a grandchild), and its pose is the
// nodes' world matrices. Without one (an optimised rig) its skeleton is the avatar's, posed by the
// evaluation. The module's skeleton services (IAnimation) work on either.

#include "Runtime/Animation/Binding/AvatarBindingSet.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/AvatarPlayback.h"
#include "Runtime/Animation/corvalt/animation/ClipEvaluation.h"
#include "Runtime/Animation/corvalt/human/HumanPoseJobs.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/UserList.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <string_view>
#include <vector>

class AnimatorManager;
struct GenericBindingSet;
namespace corvalt::animation
{
struct AnimationSetBindings;
}
class Avatar;
class RuntimeAnimatorController;
class Transform;

// Sent with "OnAnimatorMoveBuiltin": the move the built-in root motion is about to make. A handler
// that moves the object itself sets consumed.
struct AnimatorMoveInfo
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    float gravityWeight = 0;
    bool consumed = false;
};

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
    // Takes every node's world matrix now (without a hierarchy, those the last evaluation's write-back
    // made); null without a skeleton.
    const AnimatorSkeletonPose* GetWrittenSkeletonPose();
    // Without a transform hierarchy the skeleton is the avatar's: its nodes are named by the bone
    // name hashes and its pose is the evaluated one, or before the first evaluation the default
    // pose at the Animator's world transform. The node of each hash; at the first hash the
    // skeleton lacks, writes 0xFFFF there, reports it and answers false.
    bool MapAvatarSkeletonNodes(const uint32_t* hashes, int count, uint16_t* out);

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
    void SetUpdateMode(int32_t mode);
    static constexpr int32_t kUpdateModeFixedStep = 1;
    static constexpr int32_t kUpdateModeUnscaledTime = 2;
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
    // The recorder of its evaluation memory (without frame storage until given some).
    corvalt::animation::AvatarPlayback& GetAvatarPlayback() { return m_AvatarPlayback; }
    // The controller's values tied to this hierarchy, and their bind-time values; null while
    // unbound, without controller records or without a transform hierarchy.
    const GenericBindingSet* GetGenericBindings() const { return m_GenericBindings; }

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

    // The live Animator of that instance ID, or null once it is destroyed: scripts called between
    // the update's steps may destroy any Animator.
    static Animator* FindAlive(int32_t instanceID);
    // Evaluates and writes back this Animator alone, now, by deltaTime (as scripts step it by hand);
    // the frame's behaviour update stays the base's.
    using Behaviour::Update;
    void Update(float deltaTime);
    // The playback rate: the controller pass advances by the frame time times the speed.
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    // The root's move and turn of the last controller pass (zero and identity without root motion).
    Vector3f GetDeltaPosition() const { return m_DeltaPosition; }
    Quaternionf GetDeltaRotation() const { return m_DeltaRotation; }
    // Its place in the manager's normal and physics lists; -1 when not there.
    int32_t GetNormalListIndex() const { return m_NormalListIndex; }
    int32_t GetPhysicsListIndex() const { return m_PhysicsListIndex; }
    // Whether the write-back pass writes this Animator's pose (until renderers report visibility,
    // always).
    bool IsVisible() const { return m_Visible; }
    // A humanoid avatar, or a generic one with a root-motion bone: evaluation moves the avatar root.
    bool HasRootMotionSource() const;
    bool IsHumanoid() const;
    // Records exist for the controller pass: evaluation memory with its controller part. Scripts
    // called during an update may clear them.
    bool HasEvaluationRecords() const;
    // Joins the manager's list for its update mode, and leaves it.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The batched update's steps (AnimatorManager::UpdateAnimators).
    friend class AnimatorManager;
    // Binds when unbound; true when bound afterwards.
    bool PrepareForUpdate();
    // Stores this pass's delta time (the frame time times the speed) in the evaluation input.
    void SetFrameTime(float deltaTime, float unscaledDeltaTime);
    // Worker side: one Animator's state machines, clips and root motion.
    static int EvaluateControllerJob(void* animator);
    void FireAnimationEvents();
    void ApplyMotion();
    void ApplyBuiltinRootMotion(Transform& transform);
    void SendAnimatorIK(int32_t layer);
    // Worker side, humanoids: the human pose made into a human skeleton pose with foot goals, once
    // per update; then IK and retargeting onto the avatar's skeleton, once per set human pass flag.
    static int EvaluateHumanPoseJob(void* animator);
    static int RetargetPoseJob(void* animator);
    corvalt::human::HumanPoseJobRecords HumanJobRecords();
    // Worker side: the pose made ready for the bound transforms or the skeleton, once per set flag.
    // With a hierarchy a humanoid's pose stays local: its transforms take it on the main thread.
    static int WriteTransformsJob(void* animator);
    // Main thread, after the pose is written: the generic values (transforms below the root,
    // properties), exposed transforms and the first-evaluation flag.
    void FinishWriteBack(float deltaTime);
    void WriteGenericValues();
    // The pass flags in the controller's scratch: human pass (0) and write-back (1).
    bool* PassFlags() const;
    static constexpr int kHumanPassFlag = 0;
    static constexpr int kWriteBackFlag = 1;
    void RejoinManager();
    void BuildEvaluationBindings(const corvalt::animation::AnimationSetBindings& setBindings);

    void BuildSkeletonIfNeeded();
    // The bound avatar's skeleton (binding first), else the avatar asset's; null for none.
    const corvalt::skeleton::Skeleton* GetAvatarSkeleton();
    // The avatar skeleton's world matrices into the pose: the evaluated pose's, as the write-back job
    // made them, or the default pose's at the Animator; false without skeleton or pose.
    bool TakeAvatarSkeletonPose();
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
    AvatarBindingSet* m_AvatarBindings = nullptr;
    UserListNode m_AvatarNode{this};
    UserListNode m_ControllerNode{this};

    // What evaluation reads of the controller's merged bindings; valid while bound with a controller.
    corvalt::animation::ControllerBindings m_EvaluationBindings;
    GenericBindingSet* m_GenericBindings = nullptr;
    // The layer pass's plan over the bindings and runtime records (m_EvaluationBindings.m_Plan).
    corvalt::animation::LayerEvaluationPlan* m_EvaluationPlan = nullptr;
    // Counts Unbind calls: a write-back that runs others' code checks it did not change.
    uint32_t m_UnbindCount = 0;
    // Any notified object may destroy the Animator or clear its bindings (and bind again, maybe at
    // the same addresses): held while the Animator lives and has not unbound since.
    struct BindingWatch
    {
        const Animator* animator;
        int32_t instanceID;
        uint32_t unbindCount;
        bool Holds() const { return FindAlive(instanceID) == animator && animator->m_UnbindCount == unbindCount; }
        static bool Holds(const void* watch) { return static_cast<const BindingWatch*>(watch)->Holds(); }
    };
    corvalt::animation::AvatarPlayback m_AvatarPlayback;
    float m_Speed = 1;
    bool m_Visible = true;
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    Quaternionf m_DeltaRotation = Quaternionf::identity;
    int32_t m_NormalListIndex = -1;
    int32_t m_PhysicsListIndex = -1;

    bool m_SkeletonBuilt = false;
    std::vector<uint32_t> m_NodeHashes;
    std::vector<PPtr<Transform>> m_NodeTransforms;
    std::vector<Matrix4x4f> m_PoseMatrices;
    // Without a hierarchy: m_PoseMatrices hold the last evaluated pose, made by the write-back job.
    bool m_PoseMatricesEvaluated = false;
    AnimatorSkeletonPose m_Pose;
};

void RegisterClassCallbacks_Animator();

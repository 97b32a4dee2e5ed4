/*
 * Ties an avatar and a controller to the runtime records that play them, and holds the steps of
 * one Animator's update. Bind builds the records, the scene bindings and the evaluation plan;
 * Unbind frees them and runs whenever something they were built from is replaced, so the next use
 * builds them anew. In a pass the controller job fills the output values and the root's delta,
 * ApplyMotion moves the object, the pose jobs turn the output into a skeleton pose, and
 * FinishWriteBack carries the results into the scene. Steps that send messages check the Animator
 * again afterwards, because a handler may destroy or unbind it.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Binding/GenericBindingSet.h"
#include "Runtime/Animation/Binding/TransformPaths.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/Animation/StateMachine/NameHashing.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"
#include "Runtime/Animation/corvalt/animation/LayerEvaluation.h"
#include "Runtime/Animation/corvalt/animation/StateMachine.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/SupportedMessages.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>
#include <limits>
#include <string>

OVRIN_IMPLEMENT_OBJECT_CLASS(Animator)

namespace
{
// Gives null for an object of another class, which each skeleton service below turns into its own
// failure result.
Animator* AsAnimator(Object& object)
{
    return object.IsDerivedFrom<Animator>() ? static_cast<Animator*>(&object) : nullptr;
}

// The world matrices of a global pose's first count nodes.
void WorldMatricesOf(const corvalt::skeleton::SkeletonPose& pose, uint32_t count, std::vector<Matrix4x4f>& out)
{
    // The pose must hold at least count nodes; the callers establish that, and nothing is checked
    // here.
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const corvalt::xform& x = pose.m_X[i];
        // The rotation is normalized first, because a matrix built from a quaternion of another
        // length would distort the node as well as turn it.
        out[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), NormalizeSafe(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w)),
                      Vector3f(x.s.x, x.s.y, x.s.z));
    }
}

// Fills one skin record from the pose alone: it runs on the scheduler's workers.
int ComputeSkinMatrices(void* userData)
{
    const AnimationSkinRecord& record = *static_cast<const AnimationSkinRecord*>(userData);
    const AnimatorSkeletonPose& pose = *static_cast<const AnimatorSkeletonPose*>(record.skeletonPose);
    // Read once: the output's floats may alias the record as far as the compiler knows.
    const Matrix4x4f root = record.rootMatrix;
    const Matrix4x4f* world = pose.worldMatrices;
    const Matrix4x4f* bindPoses = record.bindPoses;
    const uint16_t* nodes = record.skeletonIndices;
    const int nodeCount = pose.nodeCount, boneCount = record.boneCount;
    float* output = record.output;
    for (int i = 0; i < boneCount; ++i)
    {
        const int node = nodes[i];
        // A skeleton walked again since the record was filled may be shorter.
        Matrix4x4f skin = node < nodeCount ? root * world[node] : root;
        // Bind poses are optional. Without them the output is the bone's placement itself, root *
        // world, or just root for a node out of range.
        if (bindPoses != nullptr)
            skin = skin * bindPoses[i];
        // Sixteen floats for each bone, without gaps: bone 2 fills output[32] to output[47].
        std::memcpy(output + i * 16, skin.GetPtr(), sizeof(float) * 16);
    }
    return 0;
}

// The skeleton services over the stand-in skeleton.
class AnimatorSkeletonModule : public IAnimation
{
public:
    // The result points into the Animator: it lasts no longer than the Animator does, and the
    // matrices behind it can move or change when the pose is next taken. A skin job that reads it
    // must be finished before then.
    const void* GetSkeletonPose(Object& animator) override
    {
        Animator* own = AsAnimator(animator);
        return own != nullptr ? own->GetWrittenSkeletonPose() : nullptr;
    }
    // Stops at the first index that cannot be read. The entries before it are already written by
    // then, so out is usable only when the result is true.
    bool GetBoneWorldMatrices(Object& animator, const uint16_t* skeletonIndices, int count, Matrix4x4f* out) override
    {
        Animator* own = AsAnimator(animator);
        if (own == nullptr)
            return false;
        for (int i = 0; i < count; ++i)
            if (!own->GetNodeWorldMatrix(skeletonIndices[i], out[i]))
                return false;
        return true;
    }
    JobFunction GetSkinMatrixJob() override { return &ComputeSkinMatrices; }
    // The indices handed out belong to one of two spaces: nodes of the avatar's skeleton without a
    // transform hierarchy, positions in the walked transform list with one. GetNodeWorldMatrix
    // makes the same choice, so indices mapped in one mode mean nothing after a switch to the
    // other.
    bool MapBoneNameHashes(Object& animator, const uint32_t* hashes, int count, uint16_t* out) override
    {
        Animator* own = AsAnimator(animator);
        if (own == nullptr)
            return false;
        if (!own->GetHasTransformHierarchy())
            return own->MapAvatarSkeletonNodes(hashes, count, out);
        for (int i = 0; i < count; ++i)
        {
            const int node = own->FindSkeletonNode(hashes[i]);
            if (node < 0)
                return false;
            out[i] = uint16_t(node);
        }
        return true;
    }
};

AnimatorSkeletonModule s_SkeletonModule;

// The bound avatar, controller or one of the controller's clips changed: the next bind reads them anew.
void ClearBindingsOnAssetChange(Object* receiver, int, MessageData&)
{
    // The cast relies on the handler being registered for Animator's class ID. ClearBindings is
    // used rather than Unbind so that the transform walk is dropped too and the listeners are
    // told.
    static_cast<Animator*>(receiver)->ClearBindings();
}

void InitializeAnimatorClass()
{
    SetIAnimation(&s_SkeletonModule);
    CreateAnimatorManager();
    if (MessageRegistry* registry = MessageRegistry::Get())
        for (const MessageIdentifier* message :
             {&kMsgOnDidModifyAnimatorController, &kMsgOnDidModifyMotion, &kMsgOnDidModifyAvatar})
            registry->RegisterHandler(Animator::kClassID, *message, &ClearBindingsOnAssetChange, 0);
    // The compiled avatar's and controller's fields under their earlier names.
    RegisterRenamedSerializedField("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    // In each of these calls the earlier name comes before the current one, the one the code here
    // reads.
    RegisterRenamedSerializedField("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterRenamedSerializedField("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterRenamedSerializedField("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterRenamedSerializedField("StateConstant", "m_ID", "m_PathID");
}

void CleanupAnimatorClass()
{
    DestroyAnimatorManager();
    // Only this module's own registration is withdrawn; services that someone else has installed
    // since then stay in place.
    if (GetIAnimation() == &s_SkeletonModule)
        SetIAnimation(nullptr);
}

}

// Nothing is bound here. The first PrepareForUpdate or avatar skeleton query calls Bind, when the
// stored fields have been filled in.
Animator::Animator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_RuntimeAllocator(label), m_AvatarPlayback(label)
{
}

Animator::~Animator()
{
    // Leaves the manager first, so that no list still names this Animator while its records go.
    // Unbind has to run in the body, while m_RuntimeAllocator, which takes the records back, is
    // still alive.
    RemoveFromManager();
    Unbind();
}

void Animator::SetAvatar(Avatar* avatar)
{
    // The records point into the old avatar's constant and the user node sits in its list, so both
    // go before the reference changes. The new avatar is only stored; the next Bind reads it.
    Unbind();
    m_Avatar = avatar;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar.Resolve();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // This happens even when the same controller is set again, so the records that hold its
    // current states and parameter values are given up and start afresh at the next Bind.
    Unbind();
    m_Controller = controller;
    RejoinManager(); // gaining or losing a controller changes whether it is listed
}

void Animator::SetUpdateMode(int32_t mode)
{
    // The records do not depend on the mode, which SetFrameTime reads each time, so they stay
    // bound.
    m_UpdateMode = mode;
    RejoinManager(); // the mode picks the list
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller.Resolve();
}

void Animator::SetHasTransformHierarchy(bool has)
{
    // Bind chooses between transform bindings and exposed-child bindings by this flag, so records
    // made under the old value cannot be kept.
    Unbind();
    m_HasTransformHierarchy = has;
}

void Animator::SetAllowConstantClipSamplingOptimization(bool allow)
{
    // The flag is read while the generic bindings are created; bindings that already exist would
    // go on with the old choice.
    Unbind();
    m_AllowConstantClipSamplingOptimization = allow;
}

namespace
{
// The marker the stored form gives the Animator's two hierarchy toggles.
constexpr uint32_t kMetaAnimatorToggle = 0x800000;
} // namespace

// Reading and writing share this one body, so the order of the fields is the stored layout.
template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // What the records were built from may change under them.
    if constexpr (TransferFunction::IsReading())
        Unbind();
    TRANSFER(m_Avatar);
    TRANSFER(m_Controller);
    TRANSFER(m_CullingMode);
    TRANSFER(m_UpdateMode);
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kMetaAnimatorToggle);
    // Pads after the flag so that the next field starts at an aligned offset. Without it the
    // fields that follow would be read from shifted positions.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kMetaAnimatorToggle);
    TRANSFER(m_AllowConstantClipSamplingOptimization);
    // A listed Animator whose update mode or controller was read joins the list they now pick.
    if constexpr (TransferFunction::IsReading())
        RejoinManager();
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Animator)

void Animator::Bind()
{
    using namespace corvalt::animation;
    // Gathers pointers to the asset data and the object's world placement, has BindAnimatorRuntime
    // make the records from them, then ties the skeleton to the scene and finally builds the
    // evaluation bindings, which need those records. Starting with Unbind makes a second Bind
    // replace the first instead of leaking it.
    Unbind();
    AnimatorBinding binding;
    if (Avatar* avatar = m_Avatar.Resolve())
    {
        // The constant is borrowed from the asset, not copied. Joining the avatar's user list is
        // what lets its change message reach this Animator, whose handler then drops the borrowed
        // pointers.
        binding.avatar = avatar->GetConstant();
        m_AvatarNode.SetTarget(avatar->GetUserList());
    }
    // The controller's merged bindings are shared by its Animators; without them no controller
    // records are made.
    const AnimationSetBindings* setBindings = nullptr;
    if (RuntimeAnimatorController* controller = m_Controller.Resolve())
    {
        binding.controller = controller->GetControllerConstant();
        m_ControllerNode.SetTarget(controller->GetUserList());
        if (binding.controller != nullptr)
            setBindings = controller->GetAnimationSetBindings();
    }
    if (setBindings != nullptr && setBindings->m_AnimationSet != nullptr)
    {
        // The set and its curve values are filled in together or not at all, so the binding never
        // holds one without the other.
        binding.animationSet = setBindings->m_AnimationSet;
        binding.curveValues = setBindings->m_AnimationSet->m_AnimatedValues;
    }
    binding.hasTransformHierarchy = m_HasTransformHierarchy;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->QueryComponent<Transform>())
        {
            // World placement, because the avatar's root is evaluated in world space. ApplyMotion
            // later refreshes the position and rotation from the object, but not the scale, which
            // is taken here.
            const Vector3f position = transform->GetPosition();
            const Quaternionf rotation = transform->GetRotation();
            const Vector3f scale = transform->GetLossyScale();
            binding.avatarX.t = {position.x, position.y, position.z, 0};
            binding.avatarX.q = {rotation.x, rotation.y, rotation.z, rotation.w};
            binding.avatarX.s = {scale.x, scale.y, scale.z, 1};
        }
    BindAnimatorRuntime(m_Runtime, binding, m_RuntimeAllocator);
    // The avatar's nodes tied to the transforms below this one (without a hierarchy, the exposed
    // children to their nodes).
    if (m_Runtime.IsBound())
        if (GameObject* gameObject = GetGameObjectPtr())
            if (Transform* root = gameObject->QueryComponent<Transform>())
                m_AvatarBindings =
                    m_HasTransformHierarchy
                        ? AvatarBindingSet::CreateTransformBindings(*root, *m_Runtime.m_AvatarConstant, m_RuntimeAllocator)
                        : AvatarBindingSet::CreateSkinnedMeshBindings(*root, *m_Runtime.m_AvatarConstant,
                                                                      m_RuntimeAllocator);
    // This comes after the runtime is bound because BuildEvaluationBindings dereferences its
    // avatar and controller constants; HasControllerRecords covers the controller part of that.
    if (setBindings != nullptr && HasControllerRecords())
        BuildEvaluationBindings(*setBindings);
}

void Animator::BuildEvaluationBindings(const corvalt::animation::AnimationSetBindings& setBindings)
{
    using namespace corvalt::animation;
    // The generic set's bind-time values are the defaults evaluation blends against; without a
    // hierarchy they start from the avatar's skeleton pose.
    Transform* root = nullptr;
    if (GameObject* gameObject = GetGameObjectPtr())
        root = gameObject->QueryComponent<Transform>();
    // Leaves the evaluation bindings empty. EvaluateControllerJob then still runs the state
    // machines but skips the layers, since there are no default values to blend against.
    if (root == nullptr)
        return;
    const auto create = m_HasTransformHierarchy ? &GenericBindingSet::CreateForHierarchy
                                                : &GenericBindingSet::CreateForSkeleton;
    m_GenericBindings = create(setBindings, *root, *m_Runtime.m_AvatarConstant, *m_Runtime.m_ControllerConstant,
                               m_AllowConstantClipSamplingOptimization, m_RuntimeAllocator);
    if (m_GenericBindings == nullptr)
        return;
    // Everything put into m_EvaluationBindings is borrowed from the generic bindings, the runtime
    // or the controller's shared set. It owns nothing, which is why Unbind can simply reset it.
    m_EvaluationBindings.m_DefaultValues = m_GenericBindings->m_Values.m_Values;
    m_EvaluationBindings.m_SkeletonBindings = m_GenericBindings->m_Values.m_SkeletonBindings;
    m_EvaluationBindings.m_LayerRootFlags = m_GenericBindings->m_Values.m_LayerRootFlags;
    m_EvaluationBindings.m_Avatar = m_Runtime.m_AvatarConstant;
    m_EvaluationBindings.m_Controller = m_Runtime.m_ControllerConstant;
    m_EvaluationBindings.m_AnimationSet = m_Runtime.m_AnimationSet;
    m_EvaluationBindings.m_ClipBindings = setBindings.m_ClipBindings;
    // The plan is made from the evaluation bindings, so the fields above have to be filled first
    // and m_Plan can be set only afterwards. Without scratch or clip memories there is no plan,
    // and m_Plan stays null.
    if (m_Runtime.m_Scratch != nullptr && m_Runtime.m_ClipMemories != nullptr)
        m_EvaluationPlan = CreateLayerEvaluationPlan(m_EvaluationBindings, *m_Runtime.m_Scratch,
                                                     *m_Runtime.m_ClipMemories, m_RuntimeAllocator);
    m_EvaluationBindings.m_Plan = m_EvaluationPlan;
}

void Animator::Unbind()
{
    // Counted even when nothing was bound. A BindingWatch takes this number along with the
    // instance ID, so an unbind followed by a fresh bind can still be told from records that were
    // left alone.
    ++m_UnbindCount;
    // The bindings and the plan go before the runtime because they were built from its records. On
    // an Animator with nothing bound these calls simply get null pointers.
    AvatarBindingSet::Destroy(m_AvatarBindings, m_RuntimeAllocator);
    m_AvatarBindings = nullptr;
    GenericBindingSet::Destroy(m_GenericBindings, m_RuntimeAllocator);
    m_GenericBindings = nullptr;
    corvalt::animation::DestroyLayerEvaluationPlan(m_EvaluationPlan, m_RuntimeAllocator);
    m_EvaluationPlan = nullptr;
    m_EvaluationBindings = {};
    corvalt::animation::UnbindAnimatorRuntime(m_Runtime, m_RuntimeAllocator);
    // The matrices themselves may stay allocated; lowering this flag keeps TakeAvatarSkeletonPose
    // from passing them off as the pose of a new evaluation.
    m_PoseMatricesEvaluated = false;
    // Leaving both user lists ends the asset change messages until Bind joins them again.
    m_ControllerNode.Clear();
    m_AvatarNode.Clear();
}

// An Animator with only an avatar can have memory but no controller part, so being bound is not
// enough for the parameter and state methods.
bool Animator::HasControllerRecords() const
{
    return m_Runtime.m_Memory != nullptr && !m_Runtime.m_Memory->m_ControllerMemory.IsNull() &&
           m_Runtime.m_ControllerConstant != nullptr;
}

// Serves bools and triggers alike. The hash is looked up among the controller's parameters and the
// value goes straight into the controller memory. It never binds: an Animator without controller
// records answers kParameterNotBound.
int32_t Animator::SetTriggerValue(int32_t nameHash, bool value)
{
    if (!HasControllerRecords())
        return kParameterNotBound;
    const corvalt::animation::ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    const corvalt::ValueArrayConstant* parameters = controller.m_Values.Get();
    const int32_t found = parameters != nullptr ? parameters->FindValueIndex(uint32_t(nameHash)) : -1;
    if (found < 0)
        return kParameterNotFound;
    // A map entry other than -1 means that a curve writes the parameter, so a value set here is
    // refused. A parameter beyond the end of the map counts as free.
    const corvalt::animation::AnimationSet* set = m_Runtime.m_AnimationSet;
    if (set != nullptr && set->m_ParameterMap != nullptr && uint32_t(found) < set->m_ParameterCount &&
        set->m_ParameterMap[found] != -1)
        return kParameterControlledByCurve;
    // The position in the parameter list and the slot in the store are different numbers: the
    // parameter found at 3 with m_Index 1 writes m_BoolValues[1], because each value type has its
    // own array.
    const corvalt::ValueConstant& parameter = parameters->m_ValueArray[uint32_t(found)];
    if (parameter.m_Type != corvalt::animation::kBoolType && parameter.m_Type != corvalt::animation::kTriggerType)
        return kParameterTypeMismatch;
    // A store that could not be made whole has no slot to write.
    corvalt::animation::ValueArray* values = m_Runtime.m_Memory->m_ControllerMemory->m_Values.Get();
    if (values != nullptr && !values->m_BoolValues.m_Data.IsNull() && parameter.m_Index < values->m_BoolValues.m_Count)
        values->m_BoolValues[parameter.m_Index] = value;
    return kParameterWritten;
}

// Logs only the three statuses tested below; a written value and an Animator that is not bound
// pass without a message.
void Animator::ReportParameterError(int32_t status, std::string_view name)
{
    // A string_view need not end in a null character, which %s requires, so the name is copied
    // into a string first.
    const std::string text(name);
    if (status == kParameterTypeMismatch)
        ErrorStringFormat("Parameter type '%s' does not match.", text.c_str());
    else if (status == kParameterNotFound)
        ErrorStringFormat("Parameter '%s' does not exist.", text.c_str());
    else if (status == kParameterControlledByCurve)
        ErrorStringFormat("Parameter '%s' is controlled by a curve.", text.c_str());
}

// Missing records fail without a message, since an Animator that is not bound yet is an ordinary
// state. Only a wrong index is logged: with two layers, 0 and 1 pass, and -1 and 2 do not.
bool Animator::ValidateLayerIndex(int32_t layer) const
{
    if (!HasControllerRecords())
        return false;
    if (layer < 0 || uint32_t(layer) >= m_Runtime.m_ControllerConstant->m_LayerArray.Size())
    {
        ErrorString("Invalid Layer Index");
        return false;
    }
    return true;
}

// Goes from the layer to its state machine, takes the current state's index from the machine's
// memory and reads the hashes from the matching constant. out is written only once every check has
// passed, so a false result leaves it as it was.
bool Animator::GetAnimatorStateInfo(int32_t layer, StateInfo& out) const
{
    using namespace corvalt::animation;
    if (!ValidateLayerIndex(layer))
        return false;
    const ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    // A layer names its machine by index, so a layer synchronized with another reports the state
    // of the machine they share.
    const uint32_t machineIndex = controller.m_LayerArray[uint32_t(layer)]->m_StateMachineIndex;
    const ControllerMemory& memory = *m_Runtime.m_Memory->m_ControllerMemory;
    // The checked constant's machine indices are within its array; the memory may be partly made.
    if (machineIndex >= controller.m_StateMachineArray.Size() || machineIndex >= memory.m_StateMachineCount ||
        memory.m_StateMachineMemory.IsNull() || memory.m_StateMachineMemory.Get()[machineIndex].IsNull())
        return false;
    const StateMachineConstant& machine = *controller.m_StateMachineArray[machineIndex];
    const StateMachineMemory& machineMemory = *memory.m_StateMachineMemory.Get()[machineIndex];
    // As an unsigned number a negative index becomes very large, so the one comparison below
    // rejects it too.
    const uint32_t stateIndex = uint32_t(machineMemory.m_CurrentStateIndex);
    if (stateIndex >= machine.m_StateConstantArray.Size())
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[stateIndex];
    // The stored hashes are unsigned and the reported ones signed. The bits are the same, so they
    // can be compared with the signed hash that GotoState receives.
    out.m_Name = int32_t(state.m_NameID);
    out.m_Path = int32_t(state.m_PathID);
    out.m_NormalizedTime = machineMemory.m_CurrentStatePreviousTime;
    out.m_Length = machineMemory.m_CurrentStateDuration;
    out.m_Tag = int32_t(state.m_TagID);
    out.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

// Searches the layers in order and stops at the first match. Without a match layer and state are
// left untouched; GotoState depends on that, as its layer must still be -1 to be refused.
bool Animator::FindStateInLayers(int32_t stateHash, int32_t& layer, uint32_t& state) const
{
    using namespace corvalt::animation;
    if (!HasControllerRecords())
        return false;
    const ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    for (uint32_t i = 0; i < controller.m_LayerArray.Size(); ++i)
    {
        const LayerConstant& candidate = *controller.m_LayerArray[i];
        // Synchronized layers are passed over because GotoState refuses them, and a layer whose
        // machine index is out of range has no states to search.
        if (candidate.m_StateMachineMotionSetIndex != 0 ||
            candidate.m_StateMachineIndex >= controller.m_StateMachineArray.Size())
            continue;
        const StateMachineConstant& machine = *controller.m_StateMachineArray[candidate.m_StateMachineIndex];
        for (uint32_t s = 0; s < machine.m_StateConstantArray.Size(); ++s)
        {
            const StateConstant& constant = *machine.m_StateConstantArray[s];
            // Either hash will do. When two states share a short name, the first one found wins,
            // so only the path hash tells them apart.
            if (constant.m_PathID == uint32_t(stateHash) || constant.m_NameID == uint32_t(stateHash))
            {
                layer = int32_t(i);
                state = s;
                return true;
            }
        }
    }
    return false;
}

// Only files a request: it fills the layer's slot in the input and raises a flag in the machine's
// memory for the next state machine evaluation. There is one slot for each layer, so a second call
// before that evaluation replaces the first.
void Animator::GotoState(int32_t layer, int32_t stateHash, float normalizedTime, float transitionDuration,
                         float transitionTime)
{
    using namespace corvalt::animation;
    if (!HasControllerRecords())
        return;
    // Layer -1 asks for a search through the layers. A hash of 0 skips the search and takes layer
    // 0.
    if (layer == -1)
    {
        uint32_t state = 0;
        if (stateHash == 0)
            layer = 0;
        else if (!FindStateInLayers(stateHash, layer, state))
            ErrorString("Animator.GotoState: State could not be found"); // layer -1 is refused next
    }
    if (!ValidateLayerIndex(layer))
        return;
    const ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    const LayerConstant& target = *controller.m_LayerArray[uint32_t(layer)];
    // Having no machine is a valid setup for a layer, so it is ignored quietly here, before the
    // range test below would log it as an error.
    if (target.m_StateMachineIndex == LayerConstant::kNoStateMachine)
        return;
    ControllerMemory& memory = *m_Runtime.m_Memory->m_ControllerMemory;
    if (target.m_StateMachineIndex >= controller.m_StateMachineArray.Size() ||
        target.m_StateMachineIndex >= memory.m_StateMachineCount)
    {
        ErrorString("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (target.m_StateMachineMotionSetIndex != 0)
    {
        ErrorString("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    // Negative infinity stands for no start time given. A state that is already current then goes
    // on undisturbed, and any other starts at 0; an explicit 0 restarts the current state as well.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        StateInfo current;
        if (GetAnimatorStateInfo(layer, current) && (current.m_Path == stateHash || current.m_Name == stateHash))
            return; // the state keeps playing
        normalizedTime = 0;
    }
    StateMachineMemory* machine = memory.m_StateMachineMemory.IsNull()
                                      ? nullptr
                                      : memory.m_StateMachineMemory.Get()[target.m_StateMachineIndex].Get();
    GotoStateRequest* requests = m_Runtime.m_Input != nullptr ? m_Runtime.m_Input->m_GotoStateRequests : nullptr;
    if (machine == nullptr || requests == nullptr)
        return; // records that could not be made take no request
    // The flag belongs to the machine while the request slot goes by layer: for layer 2 on machine
    // 1 it is machine 1 that is flagged and requests[2] that is filled.
    machine->m_ActiveGotoState = true;
    GotoStateRequest& request = requests[uint32_t(layer)];
    request.m_StateID = uint32_t(stateHash);
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

// Goes further than Unbind: it also forgets the walked transforms, so that objects added, removed
// or renamed below this one are found again.
void Animator::ClearBindings()
{
    Unbind();
    m_SkeletonBuilt = false;
    m_NodeHashes.clear();
    m_NodeTransforms.clear();
    m_PoseMatrices.clear();
    // The pose points into m_PoseMatrices, which was just emptied, so it must not keep that
    // pointer or its node count.
    m_Pose = AnimatorSkeletonPose();
    // Comes last, so that a listener that asks for the skeleton gets a fresh one instead of the
    // old.
    InvokeEventCallbacks(kClearedBindingsEvent);
}

// Walks the transforms once and keeps two parallel lists: entry i of the hashes and entry i of the
// transforms are the same node, and i is the index handed to the renderers. Both lists must grow
// and shrink together.
void Animator::BuildSkeletonIfNeeded()
{
    if (m_SkeletonBuilt)
        return;
    m_NodeHashes.clear();
    m_NodeTransforms.clear();
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* root = gameObject->QueryComponent<Transform>())
            VisitTransformPaths(*root, [this](Transform& transform, uint32_t pathHash) {
                if (int(m_NodeHashes.size()) >= kMaxSkeletonNodes)
                    return false;
                m_NodeHashes.push_back(pathHash);
                // Kept as a reference that is resolved at each use, so a transform destroyed after
                // the walk reads as null and not as a dangling pointer.
                m_NodeTransforms.emplace_back(&transform);
                return true;
            });
    // Set even when there was no object or transform to walk, so an empty result is kept as well
    // until ClearBindings asks for a new walk.
    m_SkeletonBuilt = true;
}

// May call Bind, which frees and remakes the records, so a caller must fetch its record pointers
// after this call and not before. If binding fails, the avatar asset's own constant still supplies
// the skeleton.
const corvalt::skeleton::Skeleton* Animator::GetAvatarSkeleton()
{
    if (!IsBound())
        Bind();
    const corvalt::animation::AvatarConstant* avatar = m_Runtime.m_AvatarConstant;
    if (avatar == nullptr)
        if (Avatar* asset = m_Avatar.Resolve())
            avatar = asset->GetConstant();
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// Writes each index before testing it, so the failing entry holds 0xFFFF and those after it are
// untouched. One unknown bone fails the whole mapping.
bool Animator::MapAvatarSkeletonNodes(const uint32_t* hashes, int count, uint16_t* out)
{
    const corvalt::skeleton::Skeleton* skeleton = GetAvatarSkeleton();
    if (skeleton == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int32_t node = corvalt::skeleton::FindNodeByID(*skeleton, hashes[i]);
        out[i] = uint16_t(node); // -1 as 0xFFFF
        if (node >= 0)
            continue;
        const Avatar* avatar = m_Avatar.Resolve();
        ErrorStringObjectFormat(avatar != nullptr ? avatar->GetInstanceID() : 0,
                                "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                                "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                                "SkinnedMeshRenderer.",
                                avatar != nullptr ? avatar->GetName() : "");
        return false;
    }
    return true;
}

// Brings m_Pose up to date from one of three sources: the default pose before the first
// evaluation, matrices that the write-back job has already made, or the evaluated pose converted
// here. Returns false, leaving m_Pose as it was, when the chosen source is absent or too short for
// the skeleton.
bool Animator::TakeAvatarSkeletonPose()
{
    using namespace corvalt;
    const skeleton::Skeleton* avatarSkeleton = GetAvatarSkeleton();
    if (avatarSkeleton == nullptr || avatarSkeleton->m_Count == 0)
        return false;
    const uint32_t count = avatarSkeleton->m_Count;
    // WriteTransformsJob raises m_SkeletonPoseOutputReady when it has filled the output pose;
    // until then that pose must not be read.
    const bool evaluated =
        m_Runtime.m_Memory != nullptr && m_Runtime.m_Memory->m_SkeletonPoseOutputReady && m_Runtime.m_Output != nullptr;
    if (!evaluated)
    {
        // Before the first evaluation: the default pose placed at the Animator's world transform.
        const animation::AvatarConstant* avatar = m_Runtime.m_AvatarConstant;
        const skeleton::SkeletonPose* defaults = avatar != nullptr ? avatar->m_DefaultPose.Get() : nullptr;
        GameObject* gameObject = GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (defaults == nullptr || defaults->m_X.Size() < count || transform == nullptr)
            return false;
        skeleton::SkeletonPose* rest = animation::CreateSkeletonPose(*avatarSkeleton, m_RuntimeAllocator);
        if (rest == nullptr)
            return false;
        // The default pose belongs to the avatar's constant, which other Animators may share, and
        // the steps below overwrite their input. Hence the working copy.
        skeleton::SkeletonPoseCopy(defaults, rest);
        const Vector3f position = transform->GetPosition();
        const Quaternionf rotation = transform->GetRotation();
        const Vector3f scale = transform->GetLossyScale();
        // Node 0 is the root. Replacing its default with the object's world placement makes the
        // global pose below come out in world space.
        rest->m_X[0] = {{position.x, position.y, position.z, 0},
                        {rotation.x, rotation.y, rotation.z, rotation.w},
                        {scale.x, scale.y, scale.z, 1}};
        skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, rest, rest);
        WorldMatricesOf(*rest, count, m_PoseMatrices);
        // The rest pose is temporary, and m_PoseMatricesEvaluated stays false. Each call before
        // the first evaluation therefore computes it again and follows an object that has been
        // moved.
        animation::DestroySkeletonPose(rest, m_RuntimeAllocator);
    }
    else if (!m_PoseMatricesEvaluated || m_PoseMatrices.size() != count)
    {
        // The write-back job makes the evaluated pose's matrices; a pose it did not write is read as it is.
        const skeleton::SkeletonPose* pose = m_Runtime.m_Output->m_SkeletonPose;
        if (pose == nullptr || pose->m_X.Size() < count)
            return false;
        WorldMatricesOf(*pose, count, m_PoseMatrices);
    }
    // Set again on every call, because resizing m_PoseMatrices may have moved its storage.
    m_Pose.worldMatrices = m_PoseMatrices.data();
    m_Pose.nodeCount = int32_t(count);
    return true;
}

// A linear search in walk order. Siblings with the same name have the same path hash, and the
// first one visited is found.
int Animator::FindSkeletonNode(uint32_t pathHash)
{
    BuildSkeletonIfNeeded();
    for (size_t i = 0; i < m_NodeHashes.size(); ++i)
        if (m_NodeHashes[i] == pathHash)
            return int(i);
    return -1;
}

// Counts the walked transforms whatever m_HasTransformHierarchy says; it is not the node count of
// the avatar's skeleton.
int Animator::GetSkeletonNodeCount()
{
    BuildSkeletonIfNeeded();
    return int(m_NodeHashes.size());
}

bool Animator::GetNodeWorldMatrix(int node, Matrix4x4f& out)
{
    if (!m_HasTransformHierarchy)
    {
        // The order matters: TakeAvatarSkeletonPose refreshes m_Pose.nodeCount, so the upper bound
        // can be tested only after it.
        if (node < 0 || !TakeAvatarSkeletonPose() || node >= m_Pose.nodeCount)
            return false;
        out = m_PoseMatrices[size_t(node)];
        return true;
    }
    BuildSkeletonIfNeeded();
    if (node < 0 || size_t(node) >= m_NodeTransforms.size())
        return false;
    Transform* transform = m_NodeTransforms[size_t(node)].Resolve();
    if (transform == nullptr)
        return false;
    transform->GetLocalToWorldMatrix(out);
    return true;
}

// With a hierarchy the matrices are read from the live transforms on every call, into the same
// storage as before, so a pose returned earlier shows the new values too or loses its storage when
// the count grows.
const AnimatorSkeletonPose* Animator::GetWrittenSkeletonPose()
{
    if (!m_HasTransformHierarchy)
        return TakeAvatarSkeletonPose() ? &m_Pose : nullptr;
    BuildSkeletonIfNeeded();
    if (m_NodeTransforms.empty())
        return nullptr;
    m_PoseMatrices.resize(m_NodeTransforms.size());
    for (size_t i = 0; i < m_NodeTransforms.size(); ++i)
        if (!GetNodeWorldMatrix(int(i), m_PoseMatrices[i]))
            m_PoseMatrices[i].SetIdentity(); // a node whose transform is gone holds still
    m_Pose.worldMatrices = m_PoseMatrices.data();
    m_Pose.nodeCount = int32_t(m_PoseMatrices.size());
    return &m_Pose;
}

// Looks the Animator up by its ID, so it can be asked after a message even when the object is
// gone. Callers save the ID first and compare the result with this, which does not touch the
// object's memory.
Animator* Animator::FindAlive(int32_t instanceID)
{
    return ObjectCast<Animator>(Object::FindByInstanceIDLocked(instanceID));
}

void Animator::AddToManager()
{
    // The manager exists only between InitializeAnimatorClass and CleanupAnimatorClass, so an
    // Animator that lives outside that span joins no list.
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

void Animator::RejoinManager()
{
    // An Animator that is not listed stays out; its new mode or controller counts when it is
    // added.
    if (!IsAddedToManager())
        return;
    RemoveFromManager();
    AddToManager();
}

// Runs the manager's pass for a batch of one, so a manual update takes the same steps in the same
// order as the regular one.
void Animator::Update(float deltaTime)
{
    Animator* self = this;
    AnimatorManager::UpdateAnimators(&self, 1, deltaTime, true, true, 0);
}

bool Animator::IsHumanoid() const
{
    return m_Runtime.m_AvatarConstant != nullptr && corvalt::animation::IsHumanoidAvatar(*m_Runtime.m_AvatarConstant);
}

// False while no avatar is bound. A humanoid always counts, because its motion comes from the
// body; another avatar must name a root motion node.
bool Animator::HasRootMotionSource() const
{
    return m_Runtime.m_AvatarConstant != nullptr &&
           (IsHumanoid() || corvalt::animation::HasRootMotion(*m_Runtime.m_AvatarConstant));
}

// Asks for less than HasControllerRecords: only the controller memory has to exist, not the
// controller constant.
bool Animator::HasEvaluationRecords() const
{
    return m_Runtime.m_Memory != nullptr && !m_Runtime.m_Memory->m_ControllerMemory.IsNull();
}

// Binds on first use or after an Unbind. A false result means that the records could not be made
// and this Animator has to sit out the pass.
bool Animator::PrepareForUpdate()
{
    if (!IsBound())
        Bind();
    return IsBound();
}

// The flags live in the controller's scratch, so an Animator without a controller part has none.
// The jobs below take null to mean that there is nothing to do.
bool* Animator::PassFlags() const
{
    const corvalt::animation::AnimatorScratch* scratch = m_Runtime.m_Scratch;
    return scratch != nullptr && scratch->m_ControllerScratch != nullptr ? scratch->m_ControllerScratch->m_Flags
                                                                          : nullptr;
}

void Animator::SetFrameTime(float deltaTime, float unscaledDeltaTime)
{
    // Unscaled time counts only while the world is playing; otherwise the given deltaTime is used
    // even in that mode. With a step of 0.02 and m_Speed 2 the records advance by 0.04, and with
    // m_Speed 0 they stand still.
    const float frameTime = m_UpdateMode == kUpdateModeUnscaledTime && IsWorldPlaying() ? unscaledDeltaTime : deltaTime;
    if (m_Runtime.m_Input != nullptr)
        m_Runtime.m_Input->m_DeltaTime = frameTime * m_Speed;
}

int Animator::EvaluateControllerJob(void* data)
{
    using namespace corvalt;
    using namespace corvalt::animation;
    Animator& animator = *static_cast<Animator*>(data);
    // Cleared before any early return, so that a pass which cannot be evaluated does not leave the
    // previous pass's motion to be applied again.
    animator.m_DeltaPosition = Vector3f::zero;
    animator.m_DeltaRotation = Quaternionf::identity;
    AnimatorRuntime& runtime = animator.m_Runtime;
    if (runtime.m_Input == nullptr || runtime.m_Output == nullptr || runtime.m_Scratch == nullptr ||
        runtime.m_Memory == nullptr || runtime.m_AvatarConstant == nullptr)
        return 0;
    AvatarMemory& memory = *runtime.m_Memory;
    if (runtime.m_ControllerConstant != nullptr && runtime.m_AnimationSet != nullptr)
    {
        // The state machines run first because they settle which states play and at what times;
        // the layers then blend the clips of those states.
        EvaluateStateMachines(*runtime.m_ControllerConstant, *runtime.m_Input, memory, *runtime.m_Scratch,
                              *runtime.m_AnimationSet, animator.m_EvaluationBindings.m_Plan);
        if (runtime.m_ClipMemories != nullptr && animator.m_EvaluationBindings.m_DefaultValues != nullptr)
            EvaluateLayers(animator.m_EvaluationBindings, *runtime.m_Input, *runtime.m_Output, memory,
                           *runtime.m_Scratch, *runtime.m_ClipMemories);
    }
    // The root's delta is taken before the avatar root moves by it.
    MotionOutput* motion = runtime.m_Output->m_Motion;
    if (!animator.HasRootMotionSource() || motion == nullptr)
        return 0;
    float scale = 1;
    if (animator.IsHumanoid())
    {
        // A humanoid's motion is stored for a body of unit size, so translations are multiplied by
        // the avatar's own scale. m_TargetX is changed in place and must pass here only once for
        // each evaluation.
        scale = runtime.m_AvatarConstant->m_Human->m_Scale;
        motion->m_TargetX.t = motion->m_TargetX.t * scale;
    }
    // Turns the root's local step into a world step. A step of (0, 0, 0.1) with an avatar scale of
    // 2 and a quarter turn about y gives (0.2, 0, 0). The rotation is normalized so that it adds
    // no scaling of its own.
    const float4 rotation = math::normalize(memory.m_AvatarX.q);
    const float4 delta = math::rotate(rotation, motion->m_DX.t * memory.m_AvatarX.s * scale);
    animator.m_DeltaPosition = Vector3f(delta.x, delta.y, delta.z);
    animator.m_DeltaRotation = Quaternionf(motion->m_DX.q.x, motion->m_DX.q.y, motion->m_DX.q.z, motion->m_DX.q.w);
    AccumulateRootMotion(*runtime.m_AvatarConstant, *runtime.m_Input, *runtime.m_Output, memory);
    return 0;
}

void Animator::FireAnimationEvents()
{
    RuntimeAnimatorController* controller = m_Controller.Resolve();
    if (controller == nullptr)
        return;
    // Held by value: a handler may change the controller's list.
    const std::vector<PPtr<AnimationClip>> clips = controller->GetAnimationClips();
    // Kept in a local variable because the object itself may be gone when the loop asks for it
    // again.
    const int32_t self = GetInstanceID();
    for (uint32_t i = 0;; ++i)
    {
        // A handler may destroy this Animator or clear its records.
        if (FindAlive(self) != this || !HasEvaluationRecords())
            return;
        // Fetched anew for every entry, since the handler of the previous event may have had the
        // records rebuilt.
        const corvalt::animation::ControllerScratch* scratch =
            m_Runtime.m_Scratch != nullptr ? m_Runtime.m_Scratch->m_ControllerScratch : nullptr;
        if (scratch == nullptr || scratch->m_ClipList == nullptr || i >= scratch->m_ClipListCount)
            return;
        // Copied by value for the same reason: FireEvents may end with the list freed.
        const corvalt::animation::ClipListEntry record = scratch->m_ClipList[i];
        if (record.m_ClipID >= clips.size())
            continue;
        AnimationClip* clip = clips[record.m_ClipID].Resolve();
        if (clip == nullptr || !clip->HasEvents())
            continue;
        // In reverse play the times are swapped so that the earlier one still comes first: a step
        // from 0.8 back to 0.6 fires the events between 0.6 and 0.8. A backward wrap from 0.1 to
        // 0.9 becomes (0.9, 0.1), which FireEvents takes as wrapped.
        if (record.m_Reverse)
            clip->FireEvents(record.m_Time, record.m_PreviousTime, *this);
        else
            clip->FireEvents(record.m_PreviousTime, record.m_Time, *this);
    }
}

// Moves the object in exactly one of three ways: through its own move handler, by the built-in
// root motion or from the root's curves. Then it reads back where the object really is.
void Animator::ApplyMotion()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const int32_t self = GetInstanceID();
    // An object with a move handler has full charge of its motion; neither the built-in motion nor
    // the root's curves are written after it.
    if ((gameObject->GetSupportedMessages() & kSupportsAnimatorMove) != 0)
    {
        MessageData none{0, 0, nullptr};
        SendMessageToGameObject(kMsgOnAnimatorMove, none);
    }
    else if (m_ApplyRootMotion && HasRootMotionSource())
        ApplyBuiltinRootMotion(*transform);
    else if (m_GenericBindings != nullptr && m_GenericBindings->m_Root.HasAnyChannel() && m_Runtime.m_Output != nullptr &&
             m_Runtime.m_Output->m_Values != nullptr)
    {
        // Otherwise the root's own curves are its motion: a handler's to take over as well, and
        // written here, for an invisible Animator too, so the next pass starts from where they put it.
        m_GenericBindings->WriteRootTransform(*m_Runtime.m_Output->m_Values, *transform);
    }
    // The next pass starts from wherever the object ended up; a handler may have destroyed it.
    if (FindAlive(self) != this || m_Runtime.m_Memory == nullptr)
        return;
    // Fetched again because a handler may have changed the object's components even though the
    // Animator survived.
    gameObject = GetGameObjectPtr();
    transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    // The evaluated root gives way to the object's real placement, so a move that a handler or a
    // collision cut short does not pile up as an offset over the passes.
    m_Runtime.m_Memory->m_AvatarX.t = {position.x, position.y, position.z, 0};
    m_Runtime.m_Memory->m_AvatarX.q = {rotation.x, rotation.y, rotation.z, rotation.w};
}

void Animator::ApplyBuiltinRootMotion(Transform& transform)
{
    // Copied before the message goes out, because a receiver may unbind the Animator and take the
    // memory with it.
    const corvalt::xform avatarX = m_Runtime.m_Memory->m_AvatarX;
    const corvalt::float4 q = corvalt::math::normalize(avatarX.q);
    const corvalt::animation::MotionOutput* motion = m_Runtime.m_Output != nullptr ? m_Runtime.m_Output->m_Motion : nullptr;
    AnimatorMoveInfo info;
    info.deltaPosition = m_DeltaPosition;
    info.rotation = Quaternionf(q.x, q.y, q.z, q.w);
    info.gravityWeight = motion != nullptr ? motion->m_GravityWeight : 0.0f;
    const int32_t self = GetInstanceID();
    const int32_t transformID = transform.GetInstanceID();
    // The message carries the address of a local variable, so receivers may use info only during
    // the send. One that moves the object itself sets consumed, and the transform is then left
    // alone.
    MessageData data{kMessageParameterAnimatorMove, reinterpret_cast<intptr_t>(&info), nullptr};
    SendMessageToGameObject(kMsgOnAnimatorMoveBuiltin, data);
    if (info.consumed || FindAlive(self) != this)
        return;
    // The transform is looked up by ID because a receiver may have destroyed it. The position is
    // the accumulated root's, while the rotation comes from info and so includes a change a
    // receiver made without consuming the move.
    if (Transform* target = ObjectCast<Transform>(Object::FindByInstanceIDLocked(transformID)))
        target->SetPositionAndRotation(Vector3f(avatarX.t.x, avatarX.t.y, avatarX.t.z), info.rotation);
}

void Animator::SendAnimatorIK(int32_t layer)
{
    GameObject* gameObject = GetGameObjectPtr();
    // The message goes out only when some component of the object declares a handler, which spares
    // the others the cost of a send for each layer.
    if (gameObject == nullptr || (gameObject->GetSupportedMessages() & kSupportsAnimatorIK) == 0)
        return;
    MessageData data{kMessageParameterInteger, intptr_t(layer), nullptr};
    SendMessageToGameObject(kMsgOnAnimatorIK, data);
}

// Bundles borrowed pointers for the human pose steps. They hold only until the next Unbind, and
// some may be null when a part was not made.
corvalt::human::HumanPoseJobRecords Animator::HumanJobRecords()
{
    return {m_Runtime.m_AvatarConstant, m_Runtime.m_Input,   m_Runtime.m_Output,
            m_Runtime.m_Memory,         m_Runtime.m_Scratch, m_Runtime.m_ControllerConstant};
}

int Animator::EvaluateHumanPoseJob(void* data)
{
    corvalt::human::EvaluateHumanPose(static_cast<Animator*>(data)->HumanJobRecords());
    return 0;
}

int Animator::RetargetPoseJob(void* data)
{
    Animator& animator = *static_cast<Animator*>(data);
    // Takes the pass flag and lowers it, so that one request leads to one run and a later pass
    // without a human pose does no work here.
    bool* flags = animator.PassFlags();
    if (flags == nullptr || !flags[kHumanPassFlag])
        return 0;
    flags[kHumanPassFlag] = false;
    const corvalt::human::HumanPoseJobRecords records = animator.HumanJobRecords();
    // IK comes first: it corrects the human pose, and the retargeting then carries the corrected
    // pose over to the avatar's skeleton.
    corvalt::human::HumanApplyIKStep(records);
    corvalt::human::HumanRetargetStep(records);
    return 0;
}

int Animator::WriteTransformsJob(void* data)
{
    using namespace corvalt;
    Animator& animator = *static_cast<Animator*>(data);
    bool* flags = animator.PassFlags();
    if (flags == nullptr || !flags[kWriteBackFlag])
        return 0;
    flags[kWriteBackFlag] = false;
    animation::AnimatorRuntime& runtime = animator.m_Runtime;
    const bool humanoid = animator.IsHumanoid();
    // A generic Animator with a hierarchy needs no skeleton pose; WriteGenericValues writes its
    // evaluated values directly to the transforms.
    if ((animator.m_HasTransformHierarchy && !humanoid) || runtime.m_Output == nullptr || runtime.m_Memory == nullptr)
        return 0;
    const animation::AvatarConstant& avatar = *runtime.m_AvatarConstant;
    const skeleton::Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    const skeleton::SkeletonPose* defaultPose = avatar.m_AvatarSkeletonPose.Get();
    skeleton::SkeletonPose* pose = runtime.m_Output->m_SkeletonPose;
    if (avatarSkeleton == nullptr || avatarSkeleton->m_Count == 0 || pose == nullptr || defaultPose == nullptr ||
        defaultPose->m_X.Size() < avatarSkeleton->m_Count || pose->m_X.Size() < avatarSkeleton->m_Count)
        return 0;
    // Bound nodes take their evaluated values, the others the default pose; a humanoid's nodes that
    // the human skeleton covers keep what the retargeting wrote.
    const animation::ValueArray* values = runtime.m_Output->m_Values;
    const int32_t* triples = animator.m_EvaluationBindings.m_SkeletonBindings;
    // The array has one entry for each avatar node, and -1 marks a node that the human skeleton
    // does not cover. A null pointer, for a generic avatar, lets every node be written.
    const int32_t* humanNodes = humanoid ? avatar.m_HumanSkeletonReverseIndexArray.Begin() : nullptr;
    if (humanoid && avatar.m_HumanSkeletonReverseIndexArray.Size() < avatarSkeleton->m_Count)
        return 0;
    // Without values, or with bindings that cover fewer nodes than the skeleton has, the fallback
    // puts the nodes at their default pose. The root is left to the assignment after both
    // branches.
    if (values != nullptr && triples != nullptr && animator.m_GenericBindings != nullptr &&
        animator.m_GenericBindings->m_Values.m_SkeletonNodeCount >= avatarSkeleton->m_Count)
        animation::ValueArray::CopyToSkeletonPose(*avatarSkeleton, *defaultPose, *values, triples, *pose, humanNodes, 1);
    else
        for (uint32_t i = 1; i < avatarSkeleton->m_Count; ++i)
            if (humanNodes == nullptr || humanNodes[i] == -1)
                pose->m_X[i] = defaultPose->m_X[i];
    // The root takes the avatar's world placement, so a global pose computed from it is in world
    // space.
    pose->m_X[0] = runtime.m_Memory->m_AvatarX;
    // Without a hierarchy the skinned meshes read the skeleton's global pose, as world matrices made
    // here, once an evaluation, rather than by each renderer that asks.
    if (!animator.m_HasTransformHierarchy)
    {
        // Computed in place: from here on the output holds global transforms and no longer local
        // ones. TakeAvatarSkeletonPose therefore converts it directly.
        skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, pose, pose);
        WorldMatricesOf(*pose, avatarSkeleton->m_Count, animator.m_PoseMatrices);
        animator.m_PoseMatricesEvaluated = true;
    }
    // Raised last, once the pose is complete, since readers take this flag as leave to use it.
    runtime.m_Memory->m_SkeletonPoseOutputReady = true;
    return 0;
}

void Animator::FinishWriteBack(float deltaTime)
{
    corvalt::animation::AvatarMemory* memory = m_Runtime.m_Memory;
    if (memory == nullptr)
        return;
    const corvalt::skeleton::SkeletonPose* pose = m_Runtime.m_Output != nullptr ? m_Runtime.m_Output->m_SkeletonPose : nullptr;
    // Taken before anything that can run a handler, so it describes the records that the steps
    // below started with.
    const BindingWatch watch{this, GetInstanceID(), m_UnbindCount};
    if (m_HasTransformHierarchy && IsHumanoid() && m_AvatarBindings != nullptr && memory->m_SkeletonPoseOutputReady &&
        pose != nullptr)
        m_AvatarBindings->SetSkeletonPose(*pose); // sent with the generic values' changes below
    // Without a hierarchy only the exposed children follow the skeleton. The watch goes along so
    // that the writing can stop as soon as a handler has cleared the bindings.
    if (!m_HasTransformHierarchy && m_AvatarBindings != nullptr && memory->m_SkeletonPoseOutputReady && pose != nullptr)
        m_AvatarBindings->WriteExposedTransforms(*pose, &BindingWatch::Holds, &watch);
    // The exposed transforms notify: their handlers may destroy this Animator or clear its records.
    if (!watch.Holds() || (memory = m_Runtime.m_Memory) == nullptr)
        return;
    // Steps of zero time leave the flag up, and the first one with a real step lowers it for good:
    // steps of 0, 0 and 0.02 give true, true and false.
    memory->m_FirstEval = memory->m_FirstEval && deltaTime == 0;
    WriteGenericValues();
}

// Writes the transforms first and announces them in one send, then sets the float properties and
// last the integer ones, checking between the stages that the bindings are still there.
void Animator::WriteGenericValues()
{
    const corvalt::animation::ValueArray* values = m_Runtime.m_Output != nullptr ? m_Runtime.m_Output->m_Values : nullptr;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    // A null pointer here means that no layers were evaluated into values; an avatar may still
    // have been retargeted by itself.
    if (m_GenericBindings == nullptr || values == nullptr)
    {
        // The retargeted bones may still have moved.
        if (m_AvatarBindings != nullptr && m_AvatarBindings->m_ChangeMask != 0)
            transform->SendPendingChanges();
        return;
    }
    // Transforms are written here, on the main thread, rather than in the write job: their setters
    // count edits in process-wide counters. Only change bits are collected until the one send.
    // The root's own channels were written with the motion (ApplyMotion).
    m_GenericBindings->WriteTransforms(*values, transform);
    const BindingWatch watch{this, GetInstanceID(), m_UnbindCount};
    auto stillBound = [&watch] { return watch.Holds(); };
    // One send from the root covers the generic values and the retargeted bones together, so
    // listeners see the finished pose and not a half-written one.
    if (m_GenericBindings->m_ChangeMask != 0 || (m_AvatarBindings != nullptr && m_AvatarBindings->m_ChangeMask != 0))
        if ((transform = GetGameObjectPtr()->QueryComponent<Transform>()))
            transform->SendPendingChanges();
    if (!stillBound())
        return;
    // Setting a property can run other code, so the check is handed in for use between values and
    // is made once more before the integers.
    m_GenericBindings->SetFloatValues(*values, stillBound);
    if (stillBound())
        m_GenericBindings->SetIntegerValues(*values, stillBound);
}

void RegisterClassCallbacks_Animator()
{
    // Pairs the setup with its counterpart: the manager and the skeleton services that
    // InitializeAnimatorClass installs are withdrawn by CleanupAnimatorClass.
    RegisterClassCallbacks(Animator::kClassID, &Animator::RegisterClass, &InitializeAnimatorClass, nullptr,
                           &CleanupAnimatorClass);
}

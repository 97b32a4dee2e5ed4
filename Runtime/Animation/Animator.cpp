#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/TransformPaths.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachine/NameHashing.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>
#include <limits>
#include <string>

OVRIN_IMPLEMENT_OBJECT_CLASS(Animator)

namespace
{
Animator* AsAnimator(Object& object)
{
    return object.IsDerivedFrom<Animator>() ? static_cast<Animator*>(&object) : nullptr;
}

// Fills one skin record from the pose alone: it runs on the scheduler's workers.
int ComputeSkinMatrices(void* userData)
{
    const AnimationSkinRecord& record = *static_cast<const AnimationSkinRecord*>(userData);
    const AnimatorSkeletonPose& pose = *static_cast<const AnimatorSkeletonPose*>(record.skeletonPose);
    for (int i = 0; i < record.boneCount; ++i)
    {
        const int node = record.skeletonIndices[i];
        // A skeleton walked again since the record was filled may be shorter.
        Matrix4x4f skin = node < pose.nodeCount ? record.rootMatrix * pose.worldMatrices[node] : record.rootMatrix;
        if (record.bindPoses != nullptr)
            skin = skin * record.bindPoses[i];
        std::memcpy(record.output + i * 16, skin.GetPtr(), sizeof(float) * 16);
    }
    return 0;
}

// The skeleton services over the stand-in skeleton.
class AnimatorSkeletonModule : public IAnimation
{
public:
    const void* GetSkeletonPose(Object& animator) override
    {
        Animator* own = AsAnimator(animator);
        return own != nullptr ? own->UpdatePose() : nullptr;
    }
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
    bool MapBoneNameHashes(Object& animator, const uint32_t* hashes, int count, uint16_t* out) override
    {
        Animator* own = AsAnimator(animator);
        if (own == nullptr)
            return false;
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
    static_cast<Animator*>(receiver)->ClearBindings();
}

void InitializeAnimatorClass()
{
    SetIAnimation(&s_SkeletonModule);
    if (MessageRegistry* registry = MessageRegistry::Get())
        for (const MessageIdentifier* message :
             {&kMsgOnDidModifyAnimatorController, &kMsgOnDidModifyMotion, &kMsgOnDidModifyAvatar})
            registry->RegisterHandler(Animator::kClassID, *message, &ClearBindingsOnAssetChange, 0);
    // The compiled avatar's and controller's fields under their earlier names.
    RegisterRenamedSerializedField("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterRenamedSerializedField("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterRenamedSerializedField("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterRenamedSerializedField("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterRenamedSerializedField("StateConstant", "m_ID", "m_PathID");
}

void CleanupAnimatorClass()
{
    if (GetIAnimation() == &s_SkeletonModule)
        SetIAnimation(nullptr);
}

}

Animator::Animator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_RuntimeAllocator(label)
{
}

Animator::~Animator()
{
    Unbind();
}

void Animator::SetAvatar(Avatar* avatar)
{
    Unbind();
    m_Avatar = avatar;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar.Resolve();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    Unbind();
    m_Controller = controller;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller.Resolve();
}

void Animator::SetHasTransformHierarchy(bool has)
{
    Unbind();
    m_HasTransformHierarchy = has;
}

void Animator::SetAllowConstantClipSamplingOptimization(bool allow)
{
    Unbind();
    m_AllowConstantClipSamplingOptimization = allow;
}

namespace
{
// The marker the stored form gives the Animator's two hierarchy toggles.
constexpr uint32_t kMetaAnimatorToggle = 0x800000;
} // namespace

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
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kMetaAnimatorToggle);
    TRANSFER(m_AllowConstantClipSamplingOptimization);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Animator)

void Animator::Bind()
{
    using namespace corvalt::animation;
    Unbind();
    AnimatorBinding binding;
    if (Avatar* avatar = m_Avatar.Resolve())
    {
        binding.avatar = avatar->GetConstant();
        m_AvatarNode.SetTarget(avatar->GetUserList());
    }
    if (RuntimeAnimatorController* controller = m_Controller.Resolve())
    {
        binding.controller = controller->GetControllerConstant();
        m_ControllerNode.SetTarget(controller->GetUserList());
    }
    if (binding.controller != nullptr)
    {
        m_AnimationSet = CreateAnimationSet(*binding.controller, 0, m_RuntimeAllocator);
        binding.animationSet = m_AnimationSet;
    }
    binding.hasTransformHierarchy = m_HasTransformHierarchy;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->QueryComponent<Transform>())
        {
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
}

void Animator::Unbind()
{
    AvatarBindingSet::Destroy(m_AvatarBindings, m_RuntimeAllocator);
    m_AvatarBindings = nullptr;
    corvalt::animation::UnbindAnimatorRuntime(m_Runtime, m_RuntimeAllocator);
    corvalt::animation::DestroyAnimationSet(m_AnimationSet, m_RuntimeAllocator);
    m_AnimationSet = nullptr;
    m_ControllerNode.Clear();
    m_AvatarNode.Clear();
}

bool Animator::HasControllerRecords() const
{
    return m_Runtime.m_Memory != nullptr && !m_Runtime.m_Memory->m_ControllerMemory.IsNull() &&
           m_Runtime.m_ControllerConstant != nullptr;
}

int32_t Animator::SetTriggerValue(int32_t nameHash, bool value)
{
    if (!HasControllerRecords())
        return kParameterNotBound;
    const corvalt::animation::ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    const corvalt::ValueArrayConstant* parameters = controller.m_Values.Get();
    const int32_t found = parameters != nullptr ? parameters->FindValueIndex(uint32_t(nameHash)) : -1;
    if (found < 0)
        return kParameterNotFound;
    const corvalt::animation::AnimationSet* set = m_Runtime.m_AnimationSet;
    if (set != nullptr && set->m_ParameterMap != nullptr && uint32_t(found) < set->m_ParameterCount &&
        set->m_ParameterMap[found] != -1)
        return kParameterControlledByCurve;
    const corvalt::ValueConstant& parameter = parameters->m_ValueArray[uint32_t(found)];
    if (parameter.m_Type != corvalt::animation::kBoolType && parameter.m_Type != corvalt::animation::kTriggerType)
        return kParameterTypeMismatch;
    // A store that could not be made whole has no slot to write.
    corvalt::animation::ValueArray* values = m_Runtime.m_Memory->m_ControllerMemory->m_Values.Get();
    if (values != nullptr && !values->m_BoolValues.m_Data.IsNull() && parameter.m_Index < values->m_BoolValues.m_Count)
        values->m_BoolValues[parameter.m_Index] = value;
    return kParameterWritten;
}

void Animator::ReportParameterError(int32_t status, std::string_view name)
{
    const std::string text(name);
    if (status == kParameterTypeMismatch)
        ErrorStringFormat("Parameter type '%s' does not match.", text.c_str());
    else if (status == kParameterNotFound)
        ErrorStringFormat("Parameter '%s' does not exist.", text.c_str());
    else if (status == kParameterControlledByCurve)
        ErrorStringFormat("Parameter '%s' is controlled by a curve.", text.c_str());
}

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

bool Animator::GetAnimatorStateInfo(int32_t layer, StateInfo& out) const
{
    using namespace corvalt::animation;
    if (!ValidateLayerIndex(layer))
        return false;
    const ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    const uint32_t machineIndex = controller.m_LayerArray[uint32_t(layer)]->m_StateMachineIndex;
    const ControllerMemory& memory = *m_Runtime.m_Memory->m_ControllerMemory;
    // The checked constant's machine indices are within its array; the memory may be partly made.
    if (machineIndex >= controller.m_StateMachineArray.Size() || machineIndex >= memory.m_StateMachineCount ||
        memory.m_StateMachineMemory.IsNull() || memory.m_StateMachineMemory.Get()[machineIndex].IsNull())
        return false;
    const StateMachineConstant& machine = *controller.m_StateMachineArray[machineIndex];
    const StateMachineMemory& machineMemory = *memory.m_StateMachineMemory.Get()[machineIndex];
    const uint32_t stateIndex = uint32_t(machineMemory.m_CurrentStateIndex);
    if (stateIndex >= machine.m_StateConstantArray.Size())
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[stateIndex];
    out.m_Name = int32_t(state.m_NameID);
    out.m_Path = int32_t(state.m_PathID);
    out.m_NormalizedTime = machineMemory.m_CurrentStatePreviousTime;
    out.m_Length = machineMemory.m_CurrentStateDuration;
    out.m_Tag = int32_t(state.m_TagID);
    out.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

bool Animator::FindStateInLayers(int32_t stateHash, int32_t& layer, uint32_t& state) const
{
    using namespace corvalt::animation;
    if (!HasControllerRecords())
        return false;
    const ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    for (uint32_t i = 0; i < controller.m_LayerArray.Size(); ++i)
    {
        const LayerConstant& candidate = *controller.m_LayerArray[i];
        if (candidate.m_StateMachineMotionSetIndex != 0 ||
            candidate.m_StateMachineIndex >= controller.m_StateMachineArray.Size())
            continue;
        const StateMachineConstant& machine = *controller.m_StateMachineArray[candidate.m_StateMachineIndex];
        for (uint32_t s = 0; s < machine.m_StateConstantArray.Size(); ++s)
        {
            const StateConstant& constant = *machine.m_StateConstantArray[s];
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

void Animator::GotoState(int32_t layer, int32_t stateHash, float normalizedTime, float transitionDuration,
                         float transitionTime)
{
    using namespace corvalt::animation;
    if (!HasControllerRecords())
        return;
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
    machine->m_ActiveGotoState = true;
    GotoStateRequest& request = requests[uint32_t(layer)];
    request.m_StateID = uint32_t(stateHash);
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

void Animator::ClearBindings()
{
    Unbind();
    m_SkeletonBuilt = false;
    m_NodeHashes.clear();
    m_NodeTransforms.clear();
    m_PoseMatrices.clear();
    m_Pose = AnimatorSkeletonPose();
    InvokeEventCallbacks(kClearedBindingsEvent);
}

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
                m_NodeTransforms.emplace_back(&transform);
                return true;
            });
    m_SkeletonBuilt = true;
}

int Animator::FindSkeletonNode(uint32_t pathHash)
{
    BuildSkeletonIfNeeded();
    for (size_t i = 0; i < m_NodeHashes.size(); ++i)
        if (m_NodeHashes[i] == pathHash)
            return int(i);
    return -1;
}

int Animator::GetSkeletonNodeCount()
{
    BuildSkeletonIfNeeded();
    return int(m_NodeHashes.size());
}

bool Animator::GetNodeWorldMatrix(int node, Matrix4x4f& out)
{
    BuildSkeletonIfNeeded();
    if (node < 0 || size_t(node) >= m_NodeTransforms.size())
        return false;
    Transform* transform = m_NodeTransforms[size_t(node)].Resolve();
    if (transform == nullptr)
        return false;
    transform->GetLocalToWorldMatrix(out);
    return true;
}

const AnimatorSkeletonPose* Animator::UpdatePose()
{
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

void RegisterClassCallbacks_Animator()
{
    RegisterClassCallbacks(Animator::kClassID, &Animator::RegisterClass, &InitializeAnimatorClass, nullptr,
                           &CleanupAnimatorClass);
}

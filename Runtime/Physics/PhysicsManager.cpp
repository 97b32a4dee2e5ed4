/*
 * Runs the 3D physics kit for the engine: s_World holds the SDK and its scenes, and the manager
 * carries stored settings into them. Initialization makes the kit and the main scene, a level
 * unload may replace that scene when it is empty, and shutdown detaches the components before
 * releasing everything. A fixed step records poses, simulates, writes poses to the transforms and
 * then dispatches reports. Between steps Interpolate moves the transforms and ResetInterpolations
 * puts them back. Cloth scenes step once per frame, as jobs that share s_ClothSteps.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsKitGlue.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsRaycast.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <thread>

OVRIN_IMPLEMENT_OBJECT_CLASS(PhysicsManager)

namespace
{
constexpr uint32_t kMetaGravity = 0x200800;
constexpr uint32_t kMetaDefaultMaterial = 0x800;
constexpr uint32_t kMetaLayerMatrix = 1;
constexpr float kDefaultSkinWidth = 0.01f;
constexpr int kMinSolverIterations = 1;
constexpr int kMaxSolverIterations = 100;
constexpr int kDefaultSolverIterations = 6;
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
// Contact report flags of the three actor groups: none, start and end touch, and touch as well.
constexpr uint32_t kActorGroupReportFlags[3] = {0, 6, 14};
constexpr float kSceneMaxTimestep = 1.0f;
constexpr uint32_t kSceneMaxIterations = 8;
constexpr uint32_t kVariableTimeStep = 1;
constexpr uint32_t kSceneFlags = 0x40;
constexpr int kMaxClothScenes = 32;
// The step a program without a time manager takes.
constexpr float kDefaultFixedTimestep = 0.02f;

// Kit parameters 73 and 98 carry no meaning here beyond being set as the engine always did.
constexpr int kParamSetAtStartup = 98;
constexpr int kParamSetAtConstruction = 73;

// Index of each kit-held setting in the stored copy.
enum KitSetting
{
    // These values index m_StoredKitSettings, the defaults in the constructor and kNames in
    // TransferKitSettings, so a setting must have the same place in all of them. Index 0, for
    // instance, is 2.0 in the defaults and "m_BounceThreshold" in kNames.
    kBounceThreshold,
    kSleepVelocity,
    kSleepAngularVelocity,
    kMaxAngularVelocity,
    kMinPenetrationForPenalty,
};

// One cloth scene's step of this frame.
struct ClothSceneJob
{
    PhysicsKit::Scene* scene = nullptr;
    float elapsed = 0.0f;
    float scale = 1.0f; // fixed step over the smoothed frame time
    Vector3f gravity;
};

// The frame's cloth scene steps, one job each, handed to whichever threads run the jobs. A job
// steps a scene its thread stepped the frame before while there is one left: that scene's
// particles and links are still in the thread's processor cache, and a scene moved to another
// processor steps a tenth or more slower. A thread with none of its own left takes another's.
struct ClothSceneSteps
{
    static_assert(kMaxClothScenes <= 32, "the open slots are one 32-bit mask");
    ClothSceneJob jobs[kMaxClothScenes]; // by slot, kept until the frame's jobs are waited for
    std::atomic<uint32_t> open{0};       // the slots whose step no job has taken yet
    // Which thread stepped each slot's scene: in the frame before (read-only while jobs run), and
    // in this one (each slot written by the job that took it; made the former once all are done).
    const void* lastStepper[kMaxClothScenes] = {};
    const void* stepper[kMaxClothScenes] = {};

    // Null only when more jobs ask than there are steps.
    ClothSceneJob* Take(const void* thread)
    {
        // One bit for each slot whose scene this thread stepped in the frame before. Say slots 0,
        // 1 and 3 are open (0b1011) and the thread's own are 1 and 2 (0b0110): it takes slot 1. If
        // it asks again with 0b1001 left, none of those is its own and it takes slot 3, the
        // highest bit.
        uint32_t own = 0;
        for (int slot = 0; slot < kMaxClothScenes; ++slot)
            if (lastStepper[slot] == thread)
                own |= 1u << slot;
        uint32_t left = open.load(std::memory_order_relaxed);
        while (left != 0)
        {
            // Its own in slot order; else another's from the top, which its owner would take last.
            const uint32_t mine = left & own;
            const uint32_t bit = mine != 0 ? 1u << std::countr_zero(mine) : std::bit_floor(left);
            // Clears the bit only if the mask is still what this thread last saw. On failure left
            // is reloaded with the current mask and the choice is made afresh, so two jobs can't
            // take the same slot.
            if (open.compare_exchange_weak(left, left & ~bit, std::memory_order_acq_rel))
            {
                const int slot = std::countr_zero(bit);
                stepper[slot] = thread;
                return &jobs[slot];
            }
        }
        return nullptr;
    }
    // Call it once the frame's jobs are done, because running jobs read lastStepper. The entries
    // of stepper are not cleared, so a slot that was idle this frame keeps the thread that stepped
    // it last.
    void EndFrame() { std::copy(std::begin(stepper), std::end(stepper), std::begin(lastStepper)); }
};

// A null sdk means there is no kit, and the scenes are then null and the list empty. Code outside
// the setup and shutdown functions has to test sdk or mainScene before use.
struct PhysicsWorld
{
    PhysicsKit::Sdk* sdk = nullptr;
    PhysicsKit::Scene* mainScene = nullptr;
    PhysicsKit::Scene* inactiveScene = nullptr;
    // The length is fixed when the list is first filled, and a null entry is a slot with no scene
    // at present. The index is also the slot number in s_ClothSteps, so entries are set to null,
    // not erased.
    std::vector<PhysicsKit::Scene*> clothScenes;
};
PhysicsWorld s_World;
// Beside the world, which is reset whole when the kit goes: past a frame the steps keep only which
// thread stepped each slot.
ClothSceneSteps s_ClothSteps;

// Shared by the main, inactive and cloth scenes, so that they all have the same flags.
PhysicsKit::SceneDesc MakeSceneDesc()
{
    PhysicsKit::SceneDesc desc;
    desc.flags = kSceneFlags;
    return desc;
}

// The gravity set here is a starting value. AfterLoad and SetGravity replace it in the main scene,
// and SimulateClothScene sets it anew for each step of a cloth scene.
void SetSceneDefaults(PhysicsKit::Scene& scene)
{
    scene.SetGravity({kDefaultGravity.x, kDefaultGravity.y, kDefaultGravity.z});
    scene.SetTiming(kSceneMaxTimestep, kSceneMaxIterations, kVariableTimeStep);
}

void CreatePhysicsScene()
{
    PhysicsKit::Sdk& sdk = *s_World.sdk;
    const PhysicsKit::SceneDesc desc = MakeSceneDesc();
    // Made once and kept when the main scene is replaced. It gets no gravity or timing here, and
    // FixedUpdate flushes its caches without stepping it.
    if (s_World.inactiveScene == nullptr)
        s_World.inactiveScene = sdk.CreateScene(desc);
    // A new scene has none of the old one's setup, so the gravity, timing, report hook, pair flags
    // and materials below are set on every new main scene. The manager's own gravity and layer
    // matrix follow through AfterLoad.
    s_World.mainScene = sdk.CreateScene(desc);
    PhysicsKit::Scene& scene = *s_World.mainScene;
    SetSceneDefaults(scene);
    GetPhysicsReports().Install(scene);
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here. One core
    // gets 1 cloth slot, 4 cores get 16, and from 8 cores on the number stays at 32, the width of
    // the open mask. The slots start out null and GetClothScene fills them on demand.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Made anew after a level load, the main scene leaves the cloth scenes that still hold cloths.
    if (s_World.clothScenes.empty())
        s_World.clothScenes.assign(cores <= 1 ? 1 : std::min<size_t>(4 * cores, kMaxClothScenes), nullptr);
    // A pair reports what either of its groups asks for: groups 0 and 1 give 0 | 6 = 6, groups 1
    // and 2 give 6 | 14 = 14, and two actors of group 0 report nothing.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            scene.SetActorGroupPairFlags(i, j, kActorGroupReportFlags[i] | kActorGroupReportFlags[j]);
    // Stands until ApplyLayerCollisionMatrix runs, which writes this pair too from the matrix.
    scene.SetGroupCollisionFlag(3, 3, false);
    PhysicsKit::MaterialDesc material;
    scene.CreateMaterial(material);
    // The description is used again, so the second material differs from the first in this flag
    // alone.
    material.flags = PhysicsKit::kMaterialDisableFriction;
    scene.CreateMaterial(material);
}

// keepHeld: a scene that still holds cloths stays (its skinned cloths outlive a level load).
void ReleaseClothScenes(bool keepHeld = false)
{
    for (PhysicsKit::Scene*& scene : s_World.clothScenes)
    {
        if (scene != nullptr && keepHeld && scene->GetNbCloths() != 0)
            continue;
        if (scene != nullptr)
            s_World.sdk->ReleaseScene(*scene);
        scene = nullptr;
    }
}

// The kit's value of each setting, as the stored form writes it.
float ReadKitSetting(PhysicsKit::Sdk& sdk, int setting)
{
    switch (setting)
    {
    case kBounceThreshold:
        // The kit keeps this threshold as a negative number and the two sleep thresholds squared:
        // -2 in the kit reads as 2 here, and 0.0225 as 0.15.
        return -sdk.GetParameter(PhysicsKit::kParamBounceThreshold);
    case kSleepVelocity:
        return std::sqrt(sdk.GetParameter(PhysicsKit::kParamDefaultSleepLinearVelocitySquared));
    case kSleepAngularVelocity:
        return std::sqrt(sdk.GetParameter(PhysicsKit::kParamDefaultSleepAngularVelocitySquared));
    case kMaxAngularVelocity:
        return sdk.GetParameter(PhysicsKit::kParamMaxAngularVelocity);
    default:
        return sdk.GetParameter(PhysicsKit::kParamSkinWidth);
    }
}

// The inverse of ReadKitSetting: 2 goes to the kit as -2, and 0.15 as 0.0225. Squaring drops the
// sign, so a sleep velocity of -0.15 would read back as 0.15. An index with no case of its own,
// such as kMinPenetrationForPenalty, means the skin width in both functions; a setting added to
// one needs its case in the other.
void WriteKitSetting(PhysicsKit::Sdk& sdk, int setting, float value)
{
    int parameter = PhysicsKit::kParamSkinWidth;
    float kitValue = value;
    switch (setting)
    {
    case kBounceThreshold:
        parameter = PhysicsKit::kParamBounceThreshold;
        kitValue = -value;
        break;
    case kSleepVelocity:
        parameter = PhysicsKit::kParamDefaultSleepLinearVelocitySquared;
        kitValue = value * value;
        break;
    case kSleepAngularVelocity:
        parameter = PhysicsKit::kParamDefaultSleepAngularVelocitySquared;
        kitValue = value * value;
        break;
    case kMaxAngularVelocity:
        parameter = PhysicsKit::kParamMaxAngularVelocity;
        break;
    default:
        break;
    }
    // A value the kit would refuse keeps the kit's current one.
    if (PhysicsKit::IsUsableValue(kitValue))
        sdk.SetParameter(parameter, kitValue);
}

// This and the entries after it are plain functions for the main loop. They look the manager up on
// each call, so a call while the slot is empty does nothing.
void FixedUpdateEntry()
{
    if (PhysicsManager* manager = PeekPhysicsManager())
        manager->FixedUpdate();
}
void InterpolateEntry()
{
    if (PhysicsManager* manager = PeekPhysicsManager())
        manager->Interpolate();
}
void SimulatePausedEntry()
{
    if (PhysicsManager* manager = PeekPhysicsManager())
        manager->SimulatePaused();
}
void ClothUpdateEntry()
{
    if (PhysicsManager* manager = PeekPhysicsManager())
    {
        // Start and finish run back to back, so the main thread waits here for the cloth jobs, and
        // no cloth step of this frame is still running when the entry returns.
        manager->StartClothScenes();
        manager->FinishClothScenes();
    }
}
void ResetInterpolationsEntry()
{
    if (PhysicsManager* manager = PeekPhysicsManager())
        manager->ResetInterpolations();
}
} // namespace

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Gravity(kDefaultGravity), m_RaycastsHitTriggers(true), m_TransformMessagesEnabled(true),
      m_CachedDefaultMaterial(nullptr), m_SolverIterationCount(kDefaultSolverIterations),
      m_SmoothedClothDeltaTime(0.0f)
{
    std::fill(std::begin(m_LayerCollisionMatrix), std::end(m_LayerCollisionMatrix), 0xFFFFFFFFu);
    if (PhysicsKit::Sdk* sdk = s_World.sdk)
    {
        // Set before the loop below reads the settings back, so that the stored copy gets this
        // skin width along with the kit's current values of the others.
        sdk->SetParameter(PhysicsKit::kParamSkinWidth, kDefaultSkinWidth);
        sdk->SetParameter(PhysicsKit::kParamContinuousCollision, 1.0f);
        sdk->SetParameter(kParamSetAtConstruction, 0.01f);
        for (int setting = 0; setting < 5; ++setting)
            m_StoredKitSettings[setting] = ReadKitSetting(*sdk, setting);
    }
    else
    {
        const float defaults[5] = {2.0f, 0.15f, 0.14f, 7.0f, kDefaultSkinWidth};
        std::copy(std::begin(defaults), std::end(defaults), m_StoredKitSettings);
    }
}

// Bodies outliving the manager keep no link into it: each list unlinks its nodes as it goes.
PhysicsManager::~PhysicsManager() = default;

// Writing takes the live values from the kit, and falls back to the stored copy when there is
// none. Reading updates both the copy and the kit, so the settings survive when no kit is there to
// take them.
template <class TransferFunction>
void PhysicsManager::TransferKitSettings(TransferFunction& transfer)
{
    static const char* const kNames[5] = {"m_BounceThreshold", "m_SleepVelocity", "m_SleepAngularVelocity",
                                          "m_MaxAngularVelocity", "m_MinPenetrationForPenalty"};
    PhysicsKit::Sdk* sdk = s_World.sdk;
    for (int setting = 0; setting < 5; ++setting)
    {
        float value = m_StoredKitSettings[setting];
        if (!transfer.IsReading() && sdk != nullptr)
            value = ReadKitSetting(*sdk, setting);
        transfer.Transfer(value, kNames[setting]);
        if (transfer.IsReading())
        {
            m_StoredKitSettings[setting] = value;
            if (sdk != nullptr)
                WriteKitSetting(*sdk, setting, value);
        }
    }
}

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    // The order of the calls and the Align after the bool are the stored layout. The kit settings
    // sit in the middle of it, between the default material and the iteration count.
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaGravity);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaDefaultMaterial);
    TransferKitSettings(transfer);
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    // A vector carries the matrix because the stored length need not be 32. If 8 rows were stored,
    // rows 0 to 7 are taken from it and rows 8 to 31 are left at 0xFFFFFFFF.
    std::vector<uint32_t> matrix(std::begin(m_LayerCollisionMatrix), std::end(m_LayerCollisionMatrix));
    transfer.Transfer(matrix, "m_LayerCollisionMatrix", kMetaLayerMatrix);
    if (transfer.IsReading())
    {
        // Brings a stored 0 up to 1 and a stored 500 down to 100.
        m_SolverIterationCount = std::clamp(m_SolverIterationCount, kMinSolverIterations, kMaxSolverIterations);
        // A stored matrix of another length fills what it has; missing layers collide with all.
        std::fill(std::begin(m_LayerCollisionMatrix), std::end(m_LayerCollisionMatrix), 0xFFFFFFFFu);
        std::copy_n(matrix.begin(), std::min<size_t>(matrix.size(), 32), m_LayerCollisionMatrix);
        // Non-finite gravity would reach the kit: it keeps the default.
        if (!PhysicsKit::IsUsableValue(m_Gravity.x) || !PhysicsKit::IsUsableValue(m_Gravity.y) || !PhysicsKit::IsUsableValue(m_Gravity.z))
        {
            ErrorStringObject("Gravity must be finite; the default is used", GetInstanceID());
            m_Gravity = kDefaultGravity;
        }
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(PhysicsManager)

void PhysicsManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (s_World.mainScene == nullptr)
        return;
    // RecreatePhysicsSceneIfEmpty calls this method again for its new scene, so a setting that
    // lives in the scene has to be pushed from here or it is lost at the next replacement.
    s_World.mainScene->SetGravity({m_Gravity.x, m_Gravity.y, m_Gravity.z});
    ApplyLayerCollisionMatrix();
    // The scene has one default material, so a manager that doesn't hold the slot leaves it alone.
    if (PeekPhysicsManager() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (s_World.sdk == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    std::fill(std::begin(m_LayerCollisionMatrix), std::end(m_LayerCollisionMatrix), 0xFFFFFFFFu);
    m_SolverIterationCount = kDefaultSolverIterations;
    // The skin width is the one kit setting put back here; the other four keep their values.
    // Gravity and the layer matrix change in the fields, and the scene receives them with the next
    // AfterLoad or setter call.
    s_World.sdk->SetParameter(PhysicsKit::kParamSkinWidth, kDefaultSkinWidth);
    m_StoredKitSettings[kMinPenetrationForPenalty] = kDefaultSkinWidth;
}

// Refuses the whole vector if one component is unusable, and field and scene then keep the former
// gravity. An accepted value reaches the main scene at once and the cloth scenes with the next
// StartClothScenes, which copies m_Gravity into each job.
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (!PhysicsKit::IsUsableValue(gravity.x) || !PhysicsKit::IsUsableValue(gravity.y) || !PhysicsKit::IsUsableValue(gravity.z))
    {
        ErrorStringObject("Gravity must be finite", GetInstanceID());
        return;
    }
    m_Gravity = gravity;
    if (s_World.mainScene != nullptr)
        s_World.mainScene->SetGravity({gravity.x, gravity.y, gravity.z});
}

void PhysicsManager::SetLayerCollisionMask(int layer, uint32_t mask)
{
    // A layer outside 0 to 31 is ignored without a message.
    if (layer < 0 || layer >= 32)
        return;
    m_LayerCollisionMatrix[layer] = mask;
    ApplyLayerCollisionMatrix();
}

// This getter and the four after it ask the kit while there is one, because its value can differ
// from the stored copy, for instance when WriteKitSetting kept the kit's current value. The copy
// answers when there is no kit.
float PhysicsManager::GetBounceThreshold() const
{
    return s_World.sdk != nullptr ? ReadKitSetting(*s_World.sdk, kBounceThreshold)
                                  : m_StoredKitSettings[kBounceThreshold];
}
float PhysicsManager::GetSleepVelocity() const
{
    return s_World.sdk != nullptr ? ReadKitSetting(*s_World.sdk, kSleepVelocity) : m_StoredKitSettings[kSleepVelocity];
}
float PhysicsManager::GetSleepAngularVelocity() const
{
    return s_World.sdk != nullptr ? ReadKitSetting(*s_World.sdk, kSleepAngularVelocity)
                                  : m_StoredKitSettings[kSleepAngularVelocity];
}
float PhysicsManager::GetMaxAngularVelocity() const
{
    return s_World.sdk != nullptr ? ReadKitSetting(*s_World.sdk, kMaxAngularVelocity)
                                  : m_StoredKitSettings[kMaxAngularVelocity];
}
float PhysicsManager::GetMinPenetrationForPenalty() const
{
    return s_World.sdk != nullptr ? ReadKitSetting(*s_World.sdk, kMinPenetrationForPenalty)
                                  : m_StoredKitSettings[kMinPenetrationForPenalty];
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    // The reference is stored in every case; the scene's material changes only if this manager
    // holds the slot.
    m_DefaultMaterial = material;
    if (PeekPhysicsManager() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    PhysicsKit::Scene* scene = s_World.mainScene;
    if (scene == nullptr)
        return;
    // Each pair is visited once, with i <= j, so the upper half of the matrix decides: layers 2
    // and 5 collide by bit 5 of row 2, and bit 2 of row 5 isn't read. A caller that changes a pair
    // must set it in the row of the lower layer.
    for (uint16_t i = 0; i < 32; ++i)
        for (uint16_t j = i; j < 32; ++j)
            scene->SetGroupCollisionFlag(i, j, ((m_LayerCollisionMatrix[i] >> j) & 1u) != 0);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // Resolved before the scene check, so the cached pointer follows m_DefaultMaterial even when
    // there is no scene to apply it to.
    m_CachedDefaultMaterial = m_DefaultMaterial;
    if (s_World.mainScene == nullptr)
        return;
    if (m_CachedDefaultMaterial != nullptr)
    {
        m_CachedDefaultMaterial->CopyToDefaultMaterial();
        return;
    }
    // With no material assigned, the scene's material 0 is loaded with friction 0.6, and its
    // remaining values come from the description's own defaults. This also wipes what a material
    // assigned earlier had copied there.
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = desc.staticFriction = 0.6f;
    s_World.mainScene->GetMaterialFromIndex(0)->LoadFromDesc(desc);
}

// One fixed step, in an order that matters: poses are recorded before Simulate, results are
// fetched before they are read, and the transforms are written before the reports go out, so that
// contact handlers see objects where the step left them.
void PhysicsManager::FixedUpdate()
{
    PhysicsKit::Scene* scene = s_World.mainScene;
    if (s_World.sdk == nullptr || scene == nullptr)
        return;
    m_InterpolationList.VisitAllowingRemoval([](Rigidbody* owner) {
        Rigidbody& body = *owner;
        Rigidbody::InterpolationRecord& record = body.GetInterpolationRecord();
        // Ends the pause that a teleport puts on interpolation; Interpolate skips a body while the
        // mark is set.
        record.teleported = false;
        if (body.GetInterpolation() == kInterpolate)
        {
            // Taken before the body moves, this pose is the start of the blend that Interpolate
            // makes towards the pose after the step. Extrapolated bodies have no use for it.
            record.previousPosition = body.GetPosition();
            record.previousRotation = body.GetRotation();
        }
    });
    s_World.inactiveScene->FlushCaches();
    const TimeManager* time = PeekTimeManager();
    scene->Simulate(time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedTimestep);
    scene->FlushStream();
    scene->FetchResults(true);
    WriteBackPoses();
    ProcessReports();
}

void PhysicsManager::WriteBackPoses()
{
    // The messages are off while poses are written and on again at the end. A return added between
    // the two calls would leave them off.
    SetTransformMessagesEnabled(false);
    for (List<Rigidbody>& list : m_DepthLists)
        list.VisitAllowingRemoval([](Rigidbody* owner) {
        Rigidbody& body = *owner;
            // Skipped bodies have no pose to hand over: they have no actor, are asleep, or take
            // their pose from the transform, which a write here would work against.
            if (body.GetActor() == nullptr || body.IsSleeping() || body.PoseFollowsTransform())
                return;
            Transform* transform = body.QueryComponent<Transform>();
            if (transform == nullptr)
                return;
            // The lists are visited by rising depth, so a parent is placed before its children.
            // The other way round, moving the parent would carry along a child that had already
            // been placed.
            transform->SetPositionAndRotation(body.GetPosition(), body.GetRotation());
            GameObject* gameObject = body.GetGameObjectPtr();
            if (gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsDidVelocityChange) != 0)
            {
                Vector3f velocity = body.GetVelocity();
                // The message carries the address of a local variable, so a receiver has to copy
                // the velocity during the call. Its code runs in the middle of the visit, which is
                // why the visit has to allow removal of nodes.
                MessageData data{kMessageParameterVelocity, reinterpret_cast<intptr_t>(&velocity), nullptr};
                gameObject->SendMessageToComponents(kMsgOnDidVelocityChange, data);
            }
        });
    SetTransformMessagesEnabled(true);
}

void PhysicsManager::ProcessReports()
{
    GetPhysicsReports().Dispatch();
}

// Files a body under its depth, which sets its turn in WriteBackPoses. The last list takes
// everything too deep, without order among its members: were there 64 lists, depth 62 would get
// its own, while 63 and deeper would log the error and share list 63. A negative depth goes to
// list 0.
void PhysicsManager::AddToDepthList(int depth, ListNode<Rigidbody>& node)
{
    if (depth > kDepthListCount - 2)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    m_DepthLists[std::max(0, depth)].PushBack(node);
}

void PhysicsManager::SimulatePaused()
{
    PhysicsKit::Scene* scene = s_World.mainScene;
    if (s_World.sdk == nullptr || scene == nullptr)
        return;
    // A step of zero length moves no time forward but lets reports be collected and dispatched. No
    // poses are written back, and the records used by Interpolate stay as they are.
    scene->Simulate(0.0f);
    scene->FlushCaches();
    scene->FlushStream();
    scene->FetchResults(true);
    ProcessReports();
}

void PhysicsManager::ResetInterpolations()
{
    // The last frame's in-between pose gives way to the body's own before the step.
    m_InterpolationList.VisitAllowingRemoval([](Rigidbody* owner) {
        Rigidbody& body = *owner;
        if (body.GetActor() == nullptr || body.IsSleeping())
            return;
        if (Transform* transform = body.QueryComponent<Transform>())
            transform->SetPositionAndRotationNoNotify(body.GetPosition(), body.GetRotation());
    });
}

void PhysicsManager::Interpolate()
{
    const TimeManager* time = PeekTimeManager();
    if (s_World.sdk == nullptr || time == nullptr)
        return;
    SetTransformMessagesEnabled(false);
    const float since = static_cast<float>(time->GetCurTime() - time->GetFixedTime());
    const float fixedStep = time->GetFixedDeltaTime();
    const float ratio = fixedStep > 0.0f ? since / fixedStep : 0.0f;
    // The share of the current step that has passed, held between 0 and 1. With a fixed time of
    // 1.00, a current time of 1.01 and a step of 0.02, since is 0.01 and t is 0.5, halfway between
    // the two poses. A negative or NaN ratio gives 0.
    const float t = ratio >= 0.0f ? std::min(1.0f, ratio) : 0.0f;
    m_InterpolationList.VisitAllowingRemoval([&](Rigidbody* owner) {
        Rigidbody& body = *owner;
        const Rigidbody::InterpolationRecord& record = body.GetInterpolationRecord();
        Transform* transform = body.QueryComponent<Transform>();
        // A teleported body stays where it was put until the next FixedUpdate; blending from its
        // recorded pose would draw it along the path of the jump.
        if (record.teleported || body.GetActor() == nullptr || body.IsSleeping() || transform == nullptr)
            return;
        if (body.GetInterpolation() == kExtrapolate)
        {
            // Uses since itself and not the clamped t, so the body keeps going for as long as no
            // step comes: a speed of 5 after 0.01 seconds puts it 0.05 ahead.
            transform->SetPositionAndRotation(body.GetPosition() + body.GetVelocity() * since,
                                              ExtrapolatedRotation(body.GetRotation(), body.GetAngularVelocity(), since));
        }
        else if (body.GetInterpolation() == kInterpolate)
        {
            transform->SetPositionAndRotation(Lerp(record.previousPosition, body.GetPosition(), t),
                                              QuaternionSlerp(record.previousRotation, body.GetRotation(), t));
        }
    });
    SetTransformMessagesEnabled(true);
}

// Turns a rotation further by an angular velocity, in radians per second, held for the given time.
// The turn is a quaternion made from half the angle: pi per second about y for 0.5 seconds is a
// quarter turn, half is 0.785 and delta is (0, 0.707, 0, 0.707). It multiplies from the left, so
// the axis is in world space. Below a speed of 1e-5 the rotation is returned as it is, which also
// avoids dividing by zero.
Quaternionf ExtrapolatedRotation(const Quaternionf& rotation, const Vector3f& angularVelocity, float seconds)
{
    const float speed = Magnitude(angularVelocity);
    if (speed <= 1e-5f)
        return rotation;
    const float half = seconds * speed * 0.5f;
    const Vector3f axis = angularVelocity * (std::sin(half) / speed);
    const Quaternionf delta(axis.x, axis.y, axis.z, std::cos(half));
    const float length = Magnitude(delta);
    if (length < 1e-5f)
        return rotation;
    // Scaled to unit length first, so that rounding in delta doesn't stretch the result.
    return (delta / length) * rotation;
}

namespace
{
SkinnedCloth* SkinnedClothOf(const PhysicsKit::Cloth& cloth)
{
    // The kit cloth's user data must be a Cloth component or null. The cast down to SkinnedCloth
    // is made only after the type check; other cloths give null and are simulated without the
    // skinning steps.
    auto* component = static_cast<Cloth*>(cloth.userData);
    return component != nullptr && component->IsDerivedFrom<SkinnedCloth>() ? static_cast<SkinnedCloth*>(component)
                                                                            : nullptr;
}

// One cloth scene simulated for the frame: its skinned cloths' targets from their renderers, the
// step, then their results into the renderers. Touches nothing but its own scene and the cloth
// components in it.
void SimulateClothScene(const ClothSceneJob& job)
{
    PhysicsKit::Scene& scene = *job.scene;
    // The scale makes the speed gained per frame independent of the frame time. With a fixed step
    // of 0.02 and a smoothed frame of 0.01 the scale is 2: gravity of -9.81 becomes -19.62, and
    // over 0.01 seconds that adds -0.1962, the same as -9.81 over 0.02.
    scene.SetGravity({job.gravity.x * job.scale, job.gravity.y * job.scale, job.gravity.z * job.scale});
    for (PhysicsKit::Cloth* cloth : scene.GetCloths())
    {
        if (SkinnedCloth* skinned = SkinnedClothOf(*cloth))
            skinned->TakeSkinnedTargets();
        const PhysicsKit::Vec3 a = cloth->GetExternalAcceleration();
        cloth->SetExternalAcceleration({a.x * job.scale, a.y * job.scale, a.z * job.scale});
    }
    scene.Simulate(job.elapsed);
    scene.FlushStream();
    scene.FetchResults(true);
    for (PhysicsKit::Cloth* cloth : scene.GetCloths())
        if (SkinnedCloth* skinned = SkinnedClothOf(*cloth))
            skinned->WriteBackSkinnedVertices();
}

// A job of the frame's cloth steps: the step of one scene, preferably one of this thread's.
int SimulateClothSceneOfThisThread(void* steps)
{
    // Its value is never read. Each thread has its own copy, so the address tells running threads
    // apart and serves as the key in lastStepper and stepper.
    static thread_local const char thisThread = 0;
    // Take returns null when every step is already taken, and the job then ends without work.
    if (const ClothSceneJob* job = static_cast<ClothSceneSteps*>(steps)->Take(&thisThread))
        SimulateClothScene(*job);
    return 0;
}
} // namespace

void PhysicsManager::StartClothScenes()
{
    const TimeManager* time = PeekTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A running average that gives the new frame a weight of one in a hundred, so a single slow
    // frame hardly changes the cloth step: from 0.02, a frame of 0.12 gives 0.0198 + 0.0012 =
    // 0.021. A value of 0 means no average yet, and the frame's own time is taken whole.
    m_SmoothedClothDeltaTime =
        m_SmoothedClothDeltaTime == 0.0f ? delta : 0.99f * m_SmoothedClothDeltaTime + 0.01f * delta;
    if (s_World.sdk == nullptr || s_World.clothScenes.empty())
        return;
    // The renderers that feed cloth hand their skinned vertices over here, on the main thread.
    SkinnedMeshRenderer::UpdateAllSkinning(0, &m_ClothSkinningSet);
    const float fixedStep = time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedTimestep;
    const float smoothed = m_SmoothedClothDeltaTime;
    // A frame of no time steps nothing; its scale stays 1 rather than dividing by 0.
    const float scale = smoothed > 1e-5f ? fixedStep / smoothed : 1.0f;
    ClothSceneSteps& steps = s_ClothSteps;
    // Every step is set out before the first job runs: any job may take any of them.
    uint32_t open = 0;
    for (size_t slot = 0; slot < s_World.clothScenes.size(); ++slot)
    {
        PhysicsKit::Scene*& scene = s_World.clothScenes[slot];
        if (scene == nullptr)
            continue;
        // A scene whose last cloth has gone is released here, and GetClothScene makes a new one in
        // the slot when it is needed. A scene obtained from there must therefore get its cloth
        // before the next call of this method.
        if (scene->GetNbCloths() == 0)
        {
            s_World.sdk->ReleaseScene(*scene);
            scene = nullptr;
            continue;
        }
        // The job goes in the slot of its scene, not in the next free place, so that lastStepper
        // still refers to the same scene a frame later.
        steps.jobs[slot] = ClothSceneJob{scene, smoothed, scale, m_Gravity};
        open |= 1u << slot;
    }
    steps.open.store(open, std::memory_order_relaxed);
    // There are as many jobs as open bits, and each takes one step, so all scenes are stepped
    // whichever thread runs which job.
    const int count = std::popcount(open);
    JobScheduler* scheduler = GetJobScheduler();
    // -1 means that there is no group to wait for, either because nothing is to be stepped or
    // because there is no scheduler.
    m_ClothJobGroup = scheduler != nullptr && count != 0 ? scheduler->BeginGroup(count) : -1;
    for (int i = 0; i < count; ++i)
    {
        // Without a scheduler (or a group) the step runs here.
        if (m_ClothJobGroup < 0 ||
            !scheduler->SubmitJob(m_ClothJobGroup, &SimulateClothSceneOfThisThread, &steps, nullptr))
            SimulateClothSceneOfThisThread(&steps);
    }
}

// Must follow StartClothScenes in the same frame. The wait comes first because the jobs use the
// entries that EndFrame copies and write the vertices that are then sent to the vertex buffers. It
// is also correct after a start that stepped nothing: the group is -1 and there is nothing to wait
// for.
void PhysicsManager::FinishClothScenes()
{
    if (m_ClothJobGroup >= 0)
    {
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(m_ClothJobGroup);
        m_ClothJobGroup = -1;
    }
    s_ClothSteps.EndFrame();
    SkinnedMeshRenderer::CopySkinnedVerticesToVBOs(m_ClothSkinningSet);
    // Emptied so that the next frame's skinning update starts with a new set.
    m_ClothSkinningSet.clear();
}

namespace
{
// The queries' common part: the kit ray, or false when the ray cannot be cast.
bool PrepareRay(const Ray& ray, float& maxDistance)
{
    // NaN has to be caught here, as it would pass the infinity test below and reach the kit.
    if (s_World.mainScene == nullptr || std::isnan(maxDistance))
        return false;
    const Vector3f& o = ray.origin;
    const Vector3f& d = ray.direction;
    if (!PhysicsKit::IsUsableValue(o.x) || !PhysicsKit::IsUsableValue(o.y) || !PhysicsKit::IsUsableValue(o.z) || !PhysicsKit::IsUsableValue(d.x) ||
        !PhysicsKit::IsUsableValue(d.y) || !PhysicsKit::IsUsableValue(d.z))
        return false;
    // Changes the caller's variable, so the query that follows passes the kit its own largest
    // distance in place of infinity.
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = PhysicsKit::kMaxDistance;
    return true;
}

void FillHitFromKit(const PhysicsKit::RaycastHit& kit, RaycastHit& hit)
{
    hit.point = Vector3f(kit.worldImpact.x, kit.worldImpact.y, kit.worldImpact.z);
    hit.normal = Vector3f(kit.worldNormal.x, kit.worldNormal.y, kit.worldNormal.z);
    hit.faceID = kit.faceID;
    hit.distance = kit.distance;
    hit.uv = Vector2f(kit.u, kit.v);
    // The hit must have a shape, and the shape's user data must be its Collider.
    hit.collider = static_cast<Collider*>(kit.shape->userData);
}

// Appends every hit and goes on.
class HitCollector : public PhysicsKit::RaycastReport
{
public:
    explicit HitCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool OnHit(const PhysicsKit::RaycastHit& kitHit) override
    {
        RaycastHit hit;
        FillHitFromKit(kitHit, hit);
        m_Hits.push_back(hit);
        return true;
    }

private:
    std::vector<RaycastHit>& m_Hits;
};

std::vector<RaycastHit>& AllHitsResult()
{
    // One buffer for all calls of RaycastAll, which keeps its capacity from one query to the next.
    static std::vector<RaycastHit> hits;
    return hits;
}
} // namespace

// On false the caller's hit is left untouched, whether the ray was unusable or met nothing, so the
// result must be tested before hit is read.
bool PhysicsManager::RaycastClosest(const Ray& ray, float maxDistance, RaycastHit& hit, uint32_t layerMask) const
{
    if (!PrepareRay(ray, maxDistance))
        return false;
    PhysicsKit::RaycastHit kitHit;
    if (s_World.mainScene->RaycastClosestShape(ToKit(ray.origin), ToKit(ray.direction),
                                               PhysicsKit::kAllShapes, kitHit, layerMask, maxDistance,
                                               PhysicsKit::kRaycastAll) == nullptr)
        return false;
    FillHitFromKit(kitHit, hit);
    return true;
}

// The returned list is the shared buffer: the next RaycastAll empties it, so a caller that needs
// the hits for longer, or casts again while walking through them, must copy them. The hits stand
// in the order the kit reports them and are not sorted by distance. An unusable ray gives an empty
// list.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) const
{
    std::vector<RaycastHit>& hits = AllHitsResult();
    hits.clear();
    if (!PrepareRay(ray, maxDistance))
        return hits;
    HitCollector collector(hits);
    s_World.mainScene->RaycastAllShapes(ToKit(ray.origin), ToKit(ray.direction), collector,
                                        PhysicsKit::kAllShapes, layerMask, maxDistance, PhysicsKit::kRaycastAll);
    return hits;
}

// Gives a reference, so it is for code that runs while the manager exists. Code that may run
// without one uses PeekPhysicsManager and tests for null.
PhysicsManager& GetPhysicsManager()
{
    return *static_cast<PhysicsManager*>(GetGameManagerBySlot(kPhysicsManagerSlot));
}

PhysicsManager* PeekPhysicsManager()
{
    return static_cast<PhysicsManager*>(PeekGameManagerSlot(kPhysicsManagerSlot));
}

// Null before the kit is made, after it is shut down and when it could not be loaded; the scene
// getters below follow the same rule.
PhysicsKit::Sdk* GetPhysicsSDK()
{
    return s_World.sdk;
}
PhysicsKit::Scene* GetPhysicsScene()
{
    return s_World.mainScene;
}
PhysicsKit::Scene* GetInactivePhysicsScene()
{
    return s_World.inactiveScene;
}
size_t GetClothSceneSlotCount()
{
    return s_World.clothScenes.size();
}

// Picks the scene for a new cloth so that the particles are spread over the slots. A slot without
// a scene gets one, and the first scene with no particles is returned at once. When all are in use
// the one with the fewest wins, and the earlier on a tie: 300, 100 and 200 particles give the
// second. Null means there is no kit or no scene could be made.
PhysicsKit::Scene* GetClothScene()
{
    if (s_World.sdk == nullptr || s_World.clothScenes.empty())
        return nullptr;
    PhysicsKit::Scene* best = nullptr;
    uint64_t fewest = UINT64_MAX;
    for (PhysicsKit::Scene*& scene : s_World.clothScenes)
    {
        if (scene == nullptr)
        {
            scene = s_World.sdk->CreateScene(MakeSceneDesc());
            if (scene == nullptr)
                continue;
            SetSceneDefaults(*scene);
        }
        uint64_t particles = 0;
        for (const PhysicsKit::Cloth* cloth : scene->GetCloths())
            particles += cloth->GetNbParticles();
        if (particles == 0)
            return scene;
        if (particles < fewest)
        {
            fewest = particles;
            best = scene;
        }
    }
    return best;
}

void InitializePhysicsSDK()
{
    // Lets data that stores the setting under the name m_BounceTreshold be read into
    // m_BounceThreshold, so it is registered before the manager is loaded.
    if (RenamedFieldRegistry* renames = RenamedFieldRegistry::Get())
        renames->Add("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    CreatePhysicsRaycast();
    CreatePhysicsModule();
    s_World.sdk = PhysicsKit::Sdk::Create(GetPhysicsKitAllocator(), GetPhysicsKitErrorStream(), PhysicsKit::SdkDesc{});
    // On failure the program goes on without physics: s_World stays empty, and the null checks
    // throughout the code turn steps and queries into no-ops.
    if (s_World.sdk == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    s_World.sdk->SetParameter(kParamSetAtStartup, 0.0f);
    CreatePhysicsScene();
    // Registered last, once there is a main scene that the callback could replace.
    GetGlobalCallbacks()[kGlobalCallbacksDidUnloadScene].Register(&RecreatePhysicsSceneIfEmpty);
}

// Takes physics down from the users to the owner: joints, colliders, cloths, materials and bodies
// let go of their kit objects, then the scenes are released, and the SDK last. Turning this round
// would leave components with pointers into released scenes.
void ShutdownPhysicsSDK()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidUnloadScene].Unregister(&RecreatePhysicsSceneIfEmpty);
    DestroyPhysicsRaycast();
    DestroyPhysicsModule();
    if (s_World.sdk == nullptr)
        return;
    // Joints that outlive the kit let go of its joints first, while their scene is there.
    std::vector<Object*> joints;
    Object::FindObjectsOfClassID(Joint::kClassID, &joints, false);
    for (Object* joint : joints)
        static_cast<Joint*>(joint)->Cleanup();
    // Colliders that outlive the kit (destroyed later at exit) must not hold its shapes.
    std::vector<Object*> colliders;
    Object::FindObjectsOfClassID(Collider::kClassID, &colliders, false);
    for (Object* collider : colliders)
        static_cast<Collider*>(collider)->Cleanup();
    // Cloths likewise, before the scene that holds their kit cloths goes.
    std::vector<Object*> cloths;
    Object::FindObjectsOfClassID(Cloth::kClassID, &cloths, false);
    for (Object* cloth : cloths)
        static_cast<Cloth*>(cloth)->Cleanup();
    // Null means that the materials' values are not kept, as no new scene will follow.
    SavePhysicMaterialsAndRelease(nullptr);
    // Bodies that outlive the kit likewise.
    std::vector<Object*> bodies;
    Object::FindObjectsOfClassID(Rigidbody::kClassID, &bodies, false);
    for (Object* body : bodies)
        static_cast<Rigidbody*>(body)->ReleaseActor(false);
    if (s_World.mainScene != nullptr)
    {
        GetPhysicsReports().Uninstall(*s_World.mainScene);
        s_World.sdk->ReleaseScene(*s_World.mainScene);
    }
    if (s_World.inactiveScene != nullptr)
        s_World.sdk->ReleaseScene(*s_World.inactiveScene);
    ReleaseClothScenes();
    s_World.clothScenes.clear();
    s_World.sdk->Release();
    // Clears the released pointers, so that later calls find no kit and managers answer from their
    // stored settings.
    s_World = PhysicsWorld{};
}

// Called after a level unload to start the next level with a new main scene. It does nothing while
// a single actor, static shape, joint or cloth remains, since releasing the scene would take that
// object's kit side with it.
void RecreatePhysicsSceneIfEmpty()
{
    PhysicsKit::Scene* scene = s_World.mainScene;
    if (s_World.sdk == nullptr || scene == nullptr || scene->GetNbActors() != 0 || scene->GetNbStaticShapes() != 0 ||
        scene->GetNbJoints() != 0 || scene->GetNbCloths() != 0)
        return;
    // Material objects belong to the scene, so their values are saved before it goes and restored
    // into the new one.
    std::vector<SavedPhysicMaterial> saved;
    SavePhysicMaterialsAndRelease(&saved);
    // The main scene's end is not the cloth scenes': a skinned cloth kept across the load keeps its.
    ReleaseClothScenes(true);
    GetPhysicsReports().Uninstall(*scene);
    s_World.sdk->ReleaseScene(*scene);
    s_World.mainScene = nullptr;
    CreatePhysicsScene();
    RestorePhysicMaterials(saved);
    // The new scene has default gravity and no layer matrix; AfterLoad gives it the manager's
    // settings.
    if (PhysicsManager* manager = PeekPhysicsManager())
        manager->AfterLoad(0);
}

const PhysicsLoopEntries& GetPhysicsLoopEntries()
{
    // Filled by position, so the order must be that of the members of PhysicsLoopEntries.
    static const PhysicsLoopEntries entries = {&FixedUpdateEntry, &InterpolateEntry, &SimulatePausedEntry,
                                               &ClothUpdateEntry, &ResetInterpolationsEntry};
    return entries;
}

void RegisterClassCallbacks_PhysicsManager()
{
    // Ties the life of the kit to the class: it is made by the class's initialize callback and
    // taken down by its cleanup callback, not by the constructor and destructor of a manager.
    RegisterClassCallbacks(PhysicsManager::kClassID, &PhysicsManager::RegisterClass, &InitializePhysicsSDK, nullptr,
                           &ShutdownPhysicsSDK);
}

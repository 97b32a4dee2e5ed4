/*
 * Steps the particle systems through a frame in three stages. BeginUpdateAll prepares the listed
 * systems on the calling thread and hands their simulation to jobs, SyncJobs waits for those and
 * finalizes each system, and EndUpdateAll sends collision messages and drops systems that have run
 * out. The systems share one global update list, in which each knows its own slot. Inside a job
 * the frame's time is cut into sub-steps that first advance the living particles and then emit new
 * ones. Particles arriving from elsewhere wait in a staging set until they are merged into the
 * main one.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(ParticleSystem)

namespace
{
// A frame delta below this (paused game time) leaves every system untouched.
constexpr float kMinFrameDelta = 0.0001f;
// The most sub-emissions one frame's job may queue.
constexpr uint64_t kMaxDeferredSubEmissions = 1024;

// The systems that are playing or have particles, and the two job groups of the frame: A for the systems that
// query physics (waited for before the main thread goes on), B for the rest (waited for before rendering).
struct ParticleSystemUpdateList
{
    // Not owned: a system takes itself out in its destructor and when deactivated. The m_ListIndex
    // of each entry has to match its slot here.
    DynamicArray<ParticleSystem*> systems;
    int groupA = -1;
    int groupB = -1;
    // True from the preparation of the systems until they are finalized, even when the updates ran
    // without a scheduler.
    bool jobsScheduled = false;
};

ParticleSystemUpdateList& UpdateList()
{
    static ParticleSystemUpdateList list;
    return list;
}

float FrameDeltaTime()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// Resets the caller's handle, so waiting again for the same group does nothing. SyncJobsForAccess
// and SyncJobs can therefore both wait in one frame.
void WaitForGroup(int& group)
{
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && group >= 0)
        scheduler->WaitForGroup(group);
    group = -1;
}

// The particle set merged with what other systems emitted into it.
void MergeInto(ParticleSystemParticles& main, ParticleSystemParticles& staging)
{
    uint32_t added = staging.Size();
    if (added == 0)
        return;
    uint32_t from = main.Size();
    // If the set cannot grow, the staged particles stay where they are, and the next merge tries
    // again.
    if (!main.Resize(from + added))
        return;
    main.AppendRange(staging, from, main.usesAxisOfRotation, main.numEmitAccumulators > 0);
    staging.Resize(0);
}
} // namespace

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

ParticleSystem::~ParticleSystem()
{
    RemoveFromUpdateList();
}

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_ReadOnlyState.Transfer(transfer);
    transfer.Transfer(m_InitialModule, "InitialModule");
    // Checked right after the transfer, so that values out of range in saved data are corrected
    // before anything uses them.
    m_InitialModule.CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(m_SizeModule, "SizeModule");
    transfer.Transfer(m_RotationModule, "RotationModule");
    transfer.Transfer(m_ColorModule, "ColorModule");
    transfer.Transfer(m_UVModule, "UVModule");
    m_UVModule.CheckConsistency();
    transfer.Transfer(m_VelocityModule, "VelocityModule");
    transfer.Transfer(m_ForceModule, "ForceModule");
    transfer.Transfer(m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule.CheckConsistency();
    transfer.Transfer(m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule.CheckConsistency();
    transfer.Transfer(m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule.CheckConsistency();
    transfer.Transfer(m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule.CheckConsistency();
    transfer.Transfer(m_CollisionModule, "CollisionModule");
    m_CollisionModule.CheckConsistency();
    transfer.Transfer(m_SubModule, "SubModule");
    // Newly read settings can change whether the procedural mode fits, so that is worked out
    // again. The mode stays blocked until AfterLoad, or a Play from the stopped state, clears the
    // flag.
    if constexpr (TransferFunction::IsReading())
    {
        m_State.supportsProcedural = SupportsProcedural();
        m_State.proceduralBlocked = true;
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ParticleSystem)

void ParticleSystem::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_InitialModule.ResetSeed(m_ReadOnlyState);
    m_ShapeModule.AwakeFromLoad(*this, m_ReadOnlyState);
    CacheRendererSettings();
    if (mode == 0 || !IsActiveInHierarchy())
        return;
    // Refreshed before anything plays: PrepareUpdate derives the emitter's velocity from the
    // position stored here, and a stale one would look like a sudden jump.
    UpdateEmitterTransform();
    m_State.boundsMargin = 0.0f;
    m_State.proceduralBlocked = false;
    if (IsWorldPlaying() && m_ReadOnlyState.playOnAwake && mode != 16)
        Play(true);
    // Particles without a playing system need the list too. A system that Play has already added
    // is not added twice.
    if (m_Particles.Size() != 0 || m_State.playing)
        AddToUpdateList();
}

void ParticleSystem::Reset()
{
    Super::Reset();
    GameObject* gameObject = GetGameObjectPtr();
    // An existing renderer is kept as it is; one is added only where there is none.
    if (gameObject == nullptr || FindRenderer() != nullptr)
        return;
    std::string errorText;
    Component* added = AddComponentChecked(*gameObject, ParticleSystemRenderer::kClassID, nullptr, errorText);
    if (!errorText.empty())
    {
        LogStringFormat("%s", errorText.c_str());
        return;
    }
    if (ParticleSystemRenderer* renderer = ObjectCast<ParticleSystemRenderer>(added))
    {
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(PPtr<Material>(), 0);
    }
}

void ParticleSystem::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // A job may still be writing to the particle arrays, so it has to finish before they are
    // emptied.
    SyncJobsForAccess();
    m_State.stopped = true;
    m_State.stopEmitting = true;
    // stopEmitting is already set, so this also clears playing. With false it skips the bounds and
    // the finalizing.
    Clear(false);
    RemoveFromUpdateList();
}

// --- Life cycle ---

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsActiveInHierarchy())
        return;
    // A sub-emitter is only marked as playing and listed, so that its particles get updated; the
    // delay, time and emission state are left alone.
    if (m_State.isSubEmitter)
    {
        if (m_State.playing)
            return;
        m_State.playing = true;
        m_State.stopped = true;
        AddToUpdateList();
        return;
    }
    m_State.stopEmitting = false;
    m_State.playing = true;
    // Pause clears stopped, so playing on after a pause keeps the time and the emission state,
    // whereas after Stop they start over.
    if (m_State.stopped)
    {
        // The start delay is applied only to systems that do not prewarm.
        if (!m_ReadOnlyState.prewarm)
            m_State.delayRemaining = m_ReadOnlyState.startDelay;
        else if (allowPrewarm)
        {
            Prewarm();
            // The prewarm leaves the system paused; it plays on from there.
            m_State.playing = true;
        }
        m_State.t = 0.0f;
        m_State.loopCount = 0;
        m_State.proceduralBlocked = false;
        m_State.accumulatedDt = 0.0f;
        m_State.emissionState = ParticleSystemEmissionState();
    }
    // A culled system that can be computed procedurally goes to Cull instead of onto the update
    // list.
    if (m_State.culled && CanUseProcedural())
        Cull();
    else
        AddToUpdateList();
}

// Only ends the emission. Living particles play out, and EndUpdateAll clears playing and delists
// the system once none are left.
void ParticleSystem::Stop()
{
    m_State.stopped = true;
    m_State.stopEmitting = true;
}

// Leaving the list is what freezes the particles; they are kept, and Play resumes with them.
void ParticleSystem::Pause()
{
    m_State.playing = false;
    m_State.stopped = false;
    RemoveFromUpdateList();
}

void ParticleSystem::Clear(bool finalise)
{
    m_Particles.Resize(0);
    m_ParticlesStaging.Resize(0);
    m_State.proceduralEmissions.Resize(0);
    // Without particles or further emission there is nothing left to play. A system that still
    // emits stays listed and fills up again.
    if (m_State.stopEmitting)
    {
        m_State.playing = false;
        RemoveFromUpdateList();
    }
    // Brings the bounds and the renderer's box in line with the now empty set.
    if (finalise)
    {
        UpdateBounds(m_Particles);
        FinalizeUpdate();
    }
}

void ParticleSystem::SetEnableEmission(bool enabled)
{
    m_State.proceduralBlocked = true;
    m_EmissionModule.enabled = enabled;
}

// --- The update list ---

void ParticleSystem::AddToUpdateList()
{
    // A negative index marks a system outside the list, which makes adding twice harmless.
    if (m_ListIndex >= 0)
        return;
    ParticleSystemUpdateList& list = UpdateList();
    if (list.systems.Capacity() == 0)
        list.systems.Reserve(32);
    m_ListIndex = int32_t(list.systems.Size());
    list.systems.PushBack(this);
}

// Moves the last entry into the freed slot, so removal takes constant time but changes the order.
// A loop that removes the current system must visit the same index again.
void ParticleSystem::RemoveFromUpdateList()
{
    if (m_ListIndex < 0)
        return;
    ParticleSystemUpdateList& list = UpdateList();
    ParticleSystem* last = list.systems.Back();
    list.systems[uint32_t(m_ListIndex)] = last;
    last->m_ListIndex = m_ListIndex;
    list.systems.PopBack();
    // Has to come after the move: if this system is itself the last entry, the move has just
    // written its old index back.
    m_ListIndex = -1;
}

int ParticleSystem::GetUpdateListSize()
{
    return int(UpdateList().systems.Size());
}

// --- The frame ---

void ParticleSystem::BeginUpdateAll()
{
    BeginUpdateAll(FrameDeltaTime());
}

void ParticleSystem::SyncJobs()
{
    SyncJobs(FrameDeltaTime());
}

void ParticleSystem::EndUpdateAll()
{
    EndUpdateAll(FrameDeltaTime());
}

// A job receives a single pointer, so the frame time and the raycast budget are stored on the
// system before it is submitted.
int ParticleSystem::UpdateJob(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    system.Update(system.m_Particles, system.m_JobDeltaTime, false, false, system.m_CollisionQueryBudget);
    return 0;
}

void ParticleSystem::BeginUpdateAll(float dt)
{
    // A paused frame prepares and schedules nothing.
    if (dt < kMinFrameDelta)
        return;
    ParticleSystemUpdateList& list = UpdateList();
    for (uint32_t i = 0; i < list.systems.Size();)
    {
        ParticleSystem& system = *list.systems[i];
        if (!system.IsActiveInHierarchy())
        {
            system.RemoveFromUpdateList(); // the last system moved into slot i
            continue;
        }
        // Set before PrepareUpdate, which makes room for the queue of sub-emissions only when this
        // flag is on.
        system.m_State.deferSubEmission = true;
        // Runs before any job has started, as it reads transforms, the renderer and other shared
        // state and merges the staged particles.
        system.PrepareUpdate(dt, false);
        ++i;
    }
    list.jobsScheduled = true;
    // Comes after the preparation, because the budgets depend on the particle counts after
    // merging.
    DistributeCollisionBudget();

    // The systems that raycast go to group A, waited for here.
    uint32_t queryingCount = 0;
    for (ParticleSystem* system : list.systems)
    {
        system->m_JobDeltaTime = dt;
        if (system->m_CollisionQueryBudget > 0)
            ++queryingCount;
    }
    JobScheduler* scheduler = GetJobScheduler();
    // Without a scheduler everything runs here. Both groups stay at -1, so the later waits return
    // at once.
    if (scheduler == nullptr)
    {
        for (ParticleSystem* system : list.systems)
            UpdateJob(system);
        return;
    }
    // Each group is opened for the number of systems the loop below assigns to it, by the same
    // test of the budget.
    uint32_t otherCount = list.systems.Size() - queryingCount;
    list.groupA = queryingCount > 0 ? scheduler->BeginGroup(int(queryingCount)) : -1;
    list.groupB = otherCount > 0 ? scheduler->BeginGroup(int(otherCount)) : -1;
    for (ParticleSystem* system : list.systems)
    {
        int group = system->m_CollisionQueryBudget > 0 ? list.groupA : list.groupB;
        // A group the scheduler could not open runs its systems here.
        if (group < 0 || !scheduler->SubmitJob(group, &ParticleSystem::UpdateJob, system, nullptr))
            UpdateJob(system);
    }
    WaitForGroup(list.groupA);
}

// For code that needs the particles in the middle of a frame. It leaves jobsScheduled set, so the
// systems are still finalized by SyncJobs later.
void ParticleSystem::SyncJobsForAccess()
{
    ParticleSystemUpdateList& list = UpdateList();
    if (!list.jobsScheduled)
        return;
    WaitForGroup(list.groupA);
    WaitForGroup(list.groupB);
}

void ParticleSystem::SyncJobs(float dt)
{
    ParticleSystemUpdateList& list = UpdateList();
    if (!list.jobsScheduled)
        return;
    // Group A was already waited for in BeginUpdateAll, so only B can still be running.
    WaitForGroup(list.groupB);
    if (dt < kMinFrameDelta)
        return;
    // The size is read again on each turn, so a system added to the end while another is finalized
    // gets its turn too.
    for (uint32_t i = 0; i < list.systems.Size(); ++i)
        list.systems[i]->FinalizeUpdate();
    list.jobsScheduled = false;
}

void ParticleSystem::EndUpdateAll(float dt)
{
    // Returns at once if the jobs have already been synchronised; otherwise no system may be
    // touched before this.
    SyncJobs(dt);
    ParticleSystemUpdateList& list = UpdateList();
    // Scripts answering the messages may destroy systems, which leaves the list: each is looked up by ID.
    std::vector<int32_t> reporting;
    // The IDs are gathered first because removal reorders the list, which must not happen while it
    // is being walked.
    for (ParticleSystem* system : list.systems)
        if (system->m_CollisionModule.collisionMessages)
            reporting.push_back(system->GetInstanceID());
    for (int32_t id : reporting)
    {
        ParticleSystem* system = ObjectCast<ParticleSystem>(Object::FindByInstanceIDUnlocked(id));
        if (system != nullptr && system->IsActiveInHierarchy())
            system->SendCollisionMessages();
    }
    for (uint32_t i = 0; i < list.systems.Size();)
    {
        ParticleSystem& system = *list.systems[i];
        // Empty and no longer emitting, so the system has run out. The index stays, since another
        // system has moved into this slot.
        if (system.m_Particles.Size() == 0 && system.m_State.playing && system.m_State.stopEmitting)
        {
            system.m_State.playing = false;
            system.RemoveFromUpdateList();
            continue;
        }
        ++i;
    }
}

ParticleSystemRenderer* ParticleSystem::FindRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

// Copies what the simulation needs, so that UpdateBounds reads no other component while it runs in
// a job. A mode of -1 stands for no renderer.
void ParticleSystem::CacheRendererSettings()
{
    const ParticleSystemRenderer* renderer = FindRenderer();
    m_RendererMode = renderer != nullptr ? renderer->m_RenderMode : -1;
    m_RendererVelocityScale = renderer != nullptr ? renderer->m_VelocityScale : 0.0f;
    m_RendererLengthScale = renderer != nullptr ? renderer->m_LengthScale : 0.0f;
}

// --- Collision queries and messages ---

ParticleSystemHooks& GetParticleSystemHooks()
{
    static ParticleSystemHooks hooks;
    return hooks;
}

// True only on a frame whose countdown has reached 0, so the answer holds until
// DistributeCollisionBudget moves the countdown on.
bool ParticleSystem::NeedsCollisionQueries() const
{
    return IsActiveInHierarchy() && m_CollisionModule.enabled && m_CollisionModule.type == kCollisionWorld &&
           m_CollisionSkipCountdown == 0;
}

// Gives each system its number of raycasts for the frame. Below medium quality a system gets one
// for each particle on its turn; the others divide a common budget, first evenly and then by
// handing on what small systems did not use.
void ParticleSystem::DistributeCollisionBudget()
{
    ParticleSystemUpdateList& list = UpdateList();
    uint32_t limited = 0;
    for (ParticleSystem* system : list.systems)
    {
        const int32_t quality = system->m_CollisionModule.quality;
        // Only a change of quality restarts the rhythm. At low quality the countdown runs 4, 3, 2,
        // 1, 0, so the fifth frame raycasts and the count starts again at 4.
        if (quality != system->m_LastCollisionQuality)
        {
            // Low quality raycasts on one frame in five.
            system->m_CollisionSkipPeriod = system->m_CollisionSkipCountdown = quality == kCollisionQualityLow ? 4 : 0;
            system->m_LastCollisionQuality = quality;
        }
        system->m_CollisionQueryBudget = 0;
        if (!system->NeedsCollisionQueries())
            continue;
        if (quality < kCollisionQualityMedium)
            system->m_CollisionQueryBudget = int32_t(system->m_Particles.Size());
        else
            ++limited;
    }
    if (limited > 0)
    {
        int (*hook)() = GetParticleSystemHooks().particleRaycastBudget;
        // Without a hook the budget is 4 raycasts; a negative answer counts as none.
        int64_t left = std::max(hook != nullptr ? hook() : 4, 0);
        // With a budget of 10 and three systems of 2, 8 and 8 particles the share is 3. The first
        // pass gives 2, 3 and 3, and the 2 left over go to the second system, which ends with 5.
        const int64_t share = left / limited;
        // Has to match the test that counted limited above, or the shares would not fit the number
        // of systems served.
        auto isLimited = [](const ParticleSystem& system) {
            return system.NeedsCollisionQueries() && system.m_CollisionModule.quality >= kCollisionQualityMedium;
        };
        for (ParticleSystem* system : list.systems)
        {
            if (!isLimited(*system))
                continue;
            int64_t budget = std::min<int64_t>(system->m_Particles.Size(), share);
            system->m_CollisionQueryBudget = int32_t(budget);
            left = std::max<int64_t>(left - budget, 0);
        }
        // What is left goes out in list order.
        for (ParticleSystem* system : list.systems)
        {
            if (!isLimited(*system))
                continue;
            int64_t extra = std::min<int64_t>(left, int64_t(system->m_Particles.Size()) - system->m_CollisionQueryBudget);
            system->m_CollisionQueryBudget += int32_t(extra);
            left -= extra;
        }
    }
    // The countdowns move only after all budgets are set, because NeedsCollisionQueries reads them
    // in each of the loops above.
    for (ParticleSystem* system : list.systems)
    {
        if (system->m_CollisionSkipCountdown == 0)
            system->m_CollisionSkipCountdown = system->m_CollisionSkipPeriod;
        else
            --system->m_CollisionSkipCountdown;
    }
}

void ParticleSystem::SendCollisionMessages()
{
    // Exchanges the two event lists, so the hits recorded by the last update become the ones to
    // report.
    m_Particles.collisionEvents.Swap();
    // A copy: the handlers may destroy this system and its lists.
    const DynamicArray<ParticleCollisionEvent> events = m_Particles.collisionEvents.GetToReport();
    const int32_t selfID = GetInstanceID();
    int32_t lastDelivered = 0;
    bool delivered = false;
    for (const ParticleCollisionEvent& event : events)
    {
        // Only neighbouring events are compared: hits on A, A, B, A are reported as A, B, A. The
        // flag keeps the initial 0 from being taken for an object already reported.
        if (delivered && event.hitID == lastDelivered)
            continue;
        // Only loaded objects count; nothing is loaded for a message.
        Component* body = ObjectCast<Component>(Object::FindByInstanceIDUnlocked(event.hitID));
        GameObject* other = body != nullptr ? body->GetGameObjectPtr() : nullptr;
        if (other == nullptr)
            continue;
        // Looked up anew for each event, since an earlier handler may have destroyed this system;
        // no member is used after the copy above.
        ParticleSystem* self = ObjectCast<ParticleSystem>(Object::FindByInstanceIDUnlocked(selfID));
        GameObject* own = self != nullptr ? self->GetGameObjectPtr() : nullptr;
        if (own == nullptr)
            return;
        lastDelivered = event.hitID;
        delivered = true;
        // Read before the message is sent, as the object may not survive it.
        const int32_t otherID = other->GetInstanceID();
        MessageData toSelf = {GameObject::kClassID, reinterpret_cast<intptr_t>(other), nullptr};
        own->SendMessageToComponents(kMsgOnParticleCollision, toSelf);
        // Both may be gone after the first message.
        self = ObjectCast<ParticleSystem>(Object::FindByInstanceIDUnlocked(selfID));
        own = self != nullptr ? self->GetGameObjectPtr() : nullptr;
        other = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(otherID));
        // With this side gone there is no one left to report; if only the other object is gone,
        // the remaining events still go out.
        if (own == nullptr)
            return;
        if (other == nullptr)
            continue;
        MessageData toOther = {GameObject::kClassID, reinterpret_cast<intptr_t>(own), nullptr};
        other->SendMessageToComponents(kMsgOnParticleCollision, toOther);
    }
}

// --- One system's update ---

void ParticleSystem::UpdateEmitterTransform()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    // Without a transform the last matrices stay in use.
    if (transform == nullptr)
        return;
    // The matrices leave out the scale, which is kept beside them in emitterScale.
    transform->GetLocalToWorldMatrixNoScale(m_State.emitterMatrix);
    transform->GetWorldToLocalMatrixNoScale(m_State.emitterMatrixInverse);
    m_State.emitterScale = transform->GetLossyScale();
}

void ParticleSystem::PrepareUpdate(float dt, bool fixedStep)
{
    // Read before the refresh overwrites it; the difference is the emitter's movement over the
    // frame.
    Vector3f oldPosition = m_State.emitterMatrix.GetPosition();
    UpdateEmitterTransform();
    if (m_State.playing && dt > kMinFrameDelta)
    {
        // Particles that move with the transform already follow the emitter, so its velocity
        // counts as zero for them. Otherwise a move of 0.5 in 0.02 seconds gives 25 units per
        // second.
        m_State.emitterVelocity = m_ReadOnlyState.moveWithTransform
                                      ? Vector3f(0.0f, 0.0f, 0.0f)
                                      : (m_State.emitterMatrix.GetPosition() - oldPosition) * (1.0f / dt);
    }
    MergeStaging();
    CacheRendererSettings();
    if (m_RendererMode == kParticleRenderMesh)
    {
        // The staging set gets the same optional data as the main one, so that merged particles
        // come with it. The two blocks below keep to the same rule.
        for (ParticleSystemParticles* ps : {&m_Particles, &m_ParticlesStaging})
            if (!ps->usesAxisOfRotation)
                ps->SetUsesAxisOfRotation();
    }
    if (m_RotationModule.enabled || m_RotationBySpeedModule.enabled)
    {
        for (ParticleSystemParticles* ps : {&m_Particles, &m_ParticlesStaging})
            if (!ps->usesRotationalSpeed)
                ps->SetUsesRotationalSpeed();
    }
    if (m_SubModule.enabled)
    {
        int births = m_SubModule.GetSubEmitterCount(kSubEmitterBirth);
        if (births > 0)
        {
            // One accumulator for each birth sub-emitter, so that every particle can keep count
            // for each of them separately.
            m_Particles.SetNumEmitAccumulators(births);
            m_ParticlesStaging.SetNumEmitAccumulators(births);
        }
    }
    uint32_t records = BuildSubEmitterData();
    if (m_State.deferSubEmission)
    {
        // The room for queued sub-emissions is fixed before the job starts. 3 records with an
        // estimate of 500 would ask for 1500 and are held to 1024; the product is taken in 64 bits
        // so that it cannot wrap before the cap.
        uint64_t capacity = uint64_t(records) * EstimateEmission(dt, fixedStep);
        m_State.deferredSubEmissionCapacity = uint32_t(std::min<uint64_t>(capacity, kMaxDeferredSubEmissions));
        m_State.deferredSubEmissions.Resize(0);
        m_State.deferredSubEmissions.Reserve(m_State.deferredSubEmissionCapacity);
    }
    // These caches are filled here for the job to read, and FinalizeUpdate releases them.
    if (m_CollisionModule.enabled)
        m_CollisionModule.AllocateAndCache(m_ReadOnlyState, m_State);
    if (m_ExternalForcesModule.enabled)
        ExternalForcesModule::GatherWindZones(m_State);
}

// Splits the time into equal steps no longer than kMaxSubStep. With a limit of 0.03, for instance,
// 0.07 becomes three steps of about 0.0233 rather than two full ones and a remainder.
float ParticleSystem::SubStepLength(float scaledDt, bool fixedStep)
{
    if (fixedStep)
        return FixedTimeStep();
    if (scaledDt <= kMaxSubStep)
        return scaledDt;
    return scaledDt / std::ceil(scaledDt / kMaxSubStep);
}

void ParticleSystem::Update(ParticleSystemParticles& ps, float dt, bool fixedStep, bool proceduralMode,
                            int32_t collisionBudget)
{
    m_State.collisionQueryBudget = collisionBudget;
    // A negative speed counts as zero. Outside fixed stepping the step is then zero too, and the
    // update ends below.
    float scaledDt = std::max(0.0f, m_ReadOnlyState.speed) * dt;
    float h = SubStepLength(scaledDt, fixedStep);
    // Also false for NaN.
    if (!(h >= 0.00001f))
        return;
    if (m_State.playing)
    {
        // Time is collected rather than used at once: what is shorter than a step stays for the
        // next update.
        m_State.accumulatedDt += scaledDt;
        const ParticleSystemEmissionData& emission = m_EmissionModule.GetEmissionData();
        // Emission by distance is worked out once for the whole span, since the emitter's velocity
        // is known only per frame. These particles are added before the steps, which then simulate
        // them along with the rest.
        if (emission.type == kEmissionTypeDistance)
        {
            float length = m_ReadOnlyState.lengthInSec;
            float fromT = m_State.t;
            float toT = m_State.accumulatedDt + m_State.t;
            // A looping system wraps: time 4.5 plus 1.0 with a length of 5 gives 0.5. Any other
            // stops at its length.
            toT = m_ReadOnlyState.looping ? std::fmod(toT, length) : std::min(toT, length);
            uint32_t total = 0, rate = 0;
            if (m_EmissionModule.enabled)
            {
                // The free places under the particle limit. The signed 64-bit difference keeps a
                // set that is already over the limit from wrapping to a huge number.
                uint32_t room = uint32_t(std::max<int64_t>(0, int64_t(m_InitialModule.maxNumParticles) - ps.Size()));
                EmissionModule::CalculateEmission(m_State.emissionState, total, rate, emission, m_State.emitterVelocity,
                                                  fromT, toT, scaledDt, length, room);
            }
            EmitParticles(ps, toT, scaledDt, rate, total, 0.0f);
        }
        UpdateSteps(ps, h, proceduralMode);
        if (proceduralMode)
            ProceduralUpdate();
    }
    // Also done while not playing, so that the box still fits the particles.
    UpdateBounds(ps);
}

void ParticleSystem::UpdateSteps(ParticleSystemParticles& ps, float h, bool proceduralMode)
{
    if (m_State.delayRemaining > 0.0f)
    {
        // The delay uses up time first, and only the excess is simulated: a delay of 0.05 against
        // 0.08 collected leaves 0.03 and no delay.
        float r = m_State.delayRemaining - m_State.accumulatedDt;
        m_State.accumulatedDt = r > 0.0f ? 0.0f : -r;
        m_State.delayRemaining = std::max(0.0f, r);
    }
    // An endless delay met by an endless time leaves no number: that time is dropped.
    if (std::isnan(m_State.accumulatedDt))
        m_State.accumulatedDt = 0.0f;
    if (m_State.accumulatedDt < h)
        return;
    // A file's huge speed would ask for more steps than any frame can take (and overflow the count): the time
    // beyond the cap is dropped.
    if (m_State.accumulatedDt / h > float(kMaxSubStepsPerUpdate))
        m_State.accumulatedDt = float(kMaxSubStepsPerUpdate) * h;
    const ParticleSystemEmissionData& emission = m_EmissionModule.GetEmissionData();
    const int32_t stepCount = int32_t(m_State.accumulatedDt / h);
    for (int32_t i = 0; m_State.accumulatedDt >= h; ++i)
    {
        float fromT = m_State.t;
        AdvanceTime(h);
        float toT = m_State.t;
        // The whole steps still to come after this one: 2, 1, 0 for three steps. StartParticles
        // uses it to place births along the emitter's path.
        float remaining = float(stepCount - 1 - i);
        // Ends the emission only; the living particles go on being updated.
        if (!m_ReadOnlyState.looping && m_State.t >= m_ReadOnlyState.lengthInSec)
        {
            m_State.stopped = true;
            m_State.stopEmitting = true;
        }
        if (proceduralMode)
        {
            // The procedural mode keeps records of emissions instead of stepping particles, so
            // only their ages advance.
            for (ProceduralEmissionRecord& record : m_State.proceduralEmissions)
                record.age += h;
        }
        else
        {
            // Comes before the emission of the step: newborn particles are aged by their own share
            // in StartParticles and must not get a full step as well.
            UpdateParticles(ps, 0, h);
        }
        if (emission.type != kEmissionTypeDistance && !m_State.stopEmitting)
        {
            uint32_t total = 0, rate = 0;
            if (m_EmissionModule.enabled)
            {
                uint32_t room = uint32_t(std::max<int64_t>(0, int64_t(m_InitialModule.maxNumParticles) - ps.Size()));
                EmissionModule::CalculateEmission(m_State.emissionState, total, rate, emission, m_State.emitterVelocity,
                                                  fromT, toT, h, m_ReadOnlyState.lengthInSec, room);
            }
            if (proceduralMode)
                RecordProceduralEmission(toT, h, rate, total);
            else
                EmitParticles(ps, toT, h, rate, total, remaining);
        }
        m_State.accumulatedDt -= h;
        // Particles staged during this step join the set now and are updated from the next step
        // on.
        MergeStaging();
        // The external forces test their zones against the bounds.
        if (!proceduralMode && m_State.accumulatedDt >= h && m_ExternalForcesModule.enabled)
            UpdateBounds(ps);
    }
}

void ParticleSystem::AdvanceTime(float h)
{
    m_State.t += h;
    // Sub-emissions queued in earlier steps grow older with each further step, so they can later
    // be started at their true age.
    for (SubEmissionRecord& record : m_State.deferredSubEmissions)
        record.age += h;
    if (m_ReadOnlyState.looping)
    {
        if (m_State.t > m_ReadOnlyState.lengthInSec)
        {
            // Subtracting keeps the overshoot: 4.98 plus a step of 0.04 with a length of 5
            // continues at 0.02 in the next loop.
            m_State.t -= m_ReadOnlyState.lengthInSec;
            ++m_State.loopCount;
        }
    }
    else
    {
        m_State.t = std::min(m_State.t, m_ReadOnlyState.lengthInSec);
    }
}

// Serves both a full step over all particles and the partial first step of a single newborn one.
// The order counts: the velocity limit follows the modules that add velocity and force, and
// rotation by speed comes last, working from the limited result.
void ParticleSystem::UpdateModules(ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt)
{
    m_InitialModule.Update(m_ReadOnlyState, m_State, ps, first, end, dt);
    if (m_RotationModule.enabled)
        m_RotationModule.Update(ps, first, end);
    if (m_VelocityModule.enabled)
        m_VelocityModule.Update(m_ReadOnlyState, m_State, ps, first, end);
    if (m_ForceModule.enabled)
        m_ForceModule.Update(m_ReadOnlyState, m_State, ps, first, end, dt);
    if (m_ExternalForcesModule.enabled)
        m_ExternalForcesModule.Update(m_ReadOnlyState, m_State, ps, first, end, dt);
    if (m_ClampVelocityModule.enabled)
        m_ClampVelocityModule.Update(m_ReadOnlyState, m_State, ps, first, end);
    if (m_RotationBySpeedModule.enabled)
        m_RotationBySpeedModule.Update(ps, first, end);
}

// Removes particle i by copying the last one over it, and lowers the caller's count. The arrays
// keep their size, so the caller has to resize them at the end and look at index i again.
void ParticleSystem::KillParticle(ParticleSystemParticles& ps, uint32_t i, uint32_t& count)
{
    const DynamicArray<SubEmitterData>& deaths = m_State.subEmitters[kSubEmitterDeath];
    for (uint32_t k = 0; k < deaths.Size(); ++k)
    {
        // A new state for every sub-emitter and death, so that no death carries on from another's
        // emission.
        ParticleSystemEmissionState fresh;
        // Must precede the copy below, which overwrites the dying particle.
        SubEmit(fresh, deaths[k], ps, kSubEmitterDeath, int(k), i, 0.0f, SubModule::kEventEmissionStep,
                SubModule::kEventCycleLength);
    }
    ps.CopyParticle(i, count - 1);
    --count;
}

void ParticleSystem::UpdateParticles(ParticleSystemParticles& ps, uint32_t first, float h)
{
    uint32_t count = ps.Size();
    UpdateModules(ps, first, count, h);
    for (uint32_t i = first; i < count;)
    {
        ps.lifetime[i] -= h;
        // A lifetime of exactly 0 lives through the step.
        if (ps.lifetime[i] < 0.0f)
            KillParticle(ps, i, count);
        else
            ++i;
    }
    ps.Resize(count);
    // Uses the velocity the modules have just updated. The animated part moves the particle too
    // but is stored separately and does not add up in velocity.
    for (uint32_t j = first; j < count; ++j)
        ps.position[j] = ps.position[j] + (ps.velocity[j] + ps.animatedVelocity[j]) * h;
    if (ps.usesRotationalSpeed)
        for (uint32_t j = first; j < count; ++j)
            ps.rotation[j] += ps.rotationalSpeed[j] * h;
    if (m_SubModule.enabled)
        m_SubModule.Update(*this, m_State, ps, first, count, h);
    // Follows the move, so the collisions see the new positions.
    if (m_CollisionModule.enabled && count > first)
        m_CollisionModule.Update(*this, m_ReadOnlyState, m_State, ps, first, h);
}

void ParticleSystem::EmitParticles(ParticleSystemParticles& ps, float toT, float h, uint32_t rateCount,
                                   uint32_t totalCount, float remainingSteps)
{
    if (totalCount == 0)
        return;
    uint32_t from = ps.Size();
    uint32_t limit = uint32_t(std::max(m_InitialModule.maxNumParticles, 0));
    // Stops at the limit: 95 particles plus 10 with a limit of 100 give 100, of which 5 are new.
    // The sum is taken in 64 bits so that it cannot wrap.
    uint32_t newCount = uint32_t(std::min<uint64_t>(uint64_t(from) + totalCount, limit));
    if (!ps.Resize(newCount))
        return;
    // If the limit has been lowered below the present size, the resize cut off the surplus; first
    // then equals the size, and nothing is started.
    uint32_t first = std::min(newCount, from);
    // Particles that move with the transform are started in its local space, hence the identity.
    Matrix4x4f matrix = m_ReadOnlyState.moveWithTransform ? Matrix4x4f::identity : m_State.emitterMatrix;
    StartParticles(ps, m_State.emissionState, m_State.emitterVelocity, matrix, first, h, toT, rateCount,
                   remainingSteps);
}

// Sets up the particles from first on and lets each live through its share of the step. Some may
// die in the process, so the set can end up smaller than it came in.
void ParticleSystem::StartParticles(ParticleSystemParticles& ps, const ParticleSystemEmissionState& emissionState,
                                    const Vector3f& emitterVelocity, const Matrix4x4f& matrix, uint32_t first,
                                    float h, float toT, uint32_t rateCount, float remainingSteps)
{
    uint32_t count = ps.Size();
    if (first >= count)
        return;
    m_InitialModule.Start(m_ReadOnlyState, ps, matrix, first, toT);
    if (m_ShapeModule.enabled)
        m_ShapeModule.Start(m_State, ps, matrix, first);
    const float t = toT / m_ReadOnlyState.lengthInSec;
    const Vector3f inherited = emitterVelocity * m_InitialModule.inheritVelocity;
    for (uint32_t i = first; i < count; ++i)
    {
        // The random number is derived from the particle's own seed, with an offset that belongs
        // to the start speed. The velocity left by the steps above acts as a direction and is
        // scaled here.
        float r = ParticleRandom01(ps.randomSeed[i], InitialModule::kStartSpeedRandomOffset);
        ps.velocity[i] = ps.velocity[i] * m_InitialModule.startSpeed.Evaluate(t, r) + inherited;
    }

    // Each particle was born at its share of the step, so it has already aged and moved a little.
    const float f = emissionState.invEmitAmount;
    const float phi = emissionState.emitFraction;
    for (uint32_t k = 0; first + k < count;)
    {
        uint32_t i = first + k;
        // a is the share of the step already lived. An emitFraction of 0.5 and an invEmitAmount of
        // 0.25 give 0.125, 0.375, 0.625 and 0.875, an even spread. Particles beyond rateCount are
        // born at the end of the step and get 0.
        float a = k < rateCount ? std::clamp((float(k) + phi) * f, 0.0f, 1.0f) : 0.0f;
        float age = a * h;
        // Called for one particle at a time, because each has its own age.
        UpdateModules(ps, i, i + 1, age);
        // The matrix holds the emitter's place at the end of the frame, so the particle is moved
        // back to where the emitter was at its birth. At 10 units per second, a step of 0.02, a =
        // 0.5 and one step remaining, that is 10 * 0.03 = 0.3 units.
        ps.position[i] = ps.position[i] - emitterVelocity * ((a + remainingSteps) * h);
        ps.lifetime[i] -= age;
        if (ps.lifetime[i] < 0.0f)
        {
            KillParticle(ps, i, count);
            continue; // the particle moved into i is processed with the same k
        }
        ps.position[i] = ps.position[i] + (ps.velocity[i] + ps.animatedVelocity[i]) * age;
        if (ps.usesRotationalSpeed)
            ps.rotation[i] += ps.rotationalSpeed[i] * age;
        if (m_SubModule.enabled)
            m_SubModule.Update(*this, m_State, ps, i, i + 1, age);
        ++k;
    }
    ps.Resize(count);
}

// Encloses the particle positions and then widens the box by the largest size a particle can be
// drawn at. An empty set gets a zero box at the origin.
void ParticleSystem::UpdateBounds(const ParticleSystemParticles& ps)
{
    uint32_t count = ps.Size();
    if (count == 0)
    {
        m_State.boundsMin = m_State.boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    Vector3f lo, hi;
    if (CanUseProcedural())
    {
        ComputeProceduralBounds(lo, hi);
    }
    else
    {
        lo = hi = ps.position[0];
        for (uint32_t i = 1; i < count; ++i)
        {
            lo = Min(lo, ps.position[i]);
            hi = Max(hi, ps.position[i]);
        }
        // Stretched particles reach back along their velocity.
        if (m_RendererMode == kParticleRenderStretched)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                const float speed = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]);
                // Particles almost at rest have no tail, and dividing by their speed would give an
                // enormous reach.
                if (speed * speed <= 0.00001f)
                    continue;
                // The reach is a time, turned into a length by the velocity: speed 2, size 0.5,
                // velocity scale 0.1 and length scale 2 give 0.1 + 0.5 = 0.6, a tail of 1.2 units.
                const float reach = m_RendererVelocityScale + m_RendererLengthScale * ps.size[i] / speed;
                const Vector3f tail = ps.position[i] - ps.velocity[i] * reach;
                lo = Min(lo, tail);
                hi = Max(hi, tail);
            }
        }
    }
    // 0.71 is half the diagonal of a unit square, rounded up, so a quad may turn freely. A largest
    // start size of 2 and a size curve peaking at 1.5 give 1.42 * 1.5 = 2.13; boundsMargin acts as
    // a lower limit.
    float margin = 0.71f * m_InitialModule.startSize.GetScalarRange().second;
    if (m_SizeModule.enabled)
        margin *= m_SizeModule.curve.GetScalarRange().second;
    if (m_SizeBySpeedModule.enabled)
        margin *= m_SizeBySpeedModule.curve.GetScalarRange().second;
    margin = std::max(margin, m_State.boundsMargin);
    Vector3f grow(margin, margin, margin);
    m_State.boundsMin = lo - grow;
    m_State.boundsMax = hi + grow;
}

// Works out what is drawn without touching the particles. The outputs are indexed like the
// particles, so entries first to end are written, not entries from 0.
void ParticleSystem::ComputeRenderValues(const ParticleSystemParticles& ps, ColorRGBA32* colors, float* sizes,
                                         float* sheetPositions, uint32_t first, uint32_t end) const
{
    // The modules change these copies; applied to the stored values, their effect would build up
    // from frame to frame.
    std::copy(ps.color.begin() + first, ps.color.begin() + end, colors + first);
    std::copy(ps.size.begin() + first, ps.size.begin() + end, sizes + first);
    if (m_ColorModule.enabled)
        m_ColorModule.Update(ps, colors, first, end);
    if (m_ColorBySpeedModule.enabled)
        m_ColorBySpeedModule.Update(ps, colors, first, end);
    if (m_SizeModule.enabled)
        m_SizeModule.Update(ps, sizes, first, end);
    if (m_SizeBySpeedModule.enabled)
        m_SizeBySpeedModule.Update(ps, sizes, first, end);
    // A null pointer means that the caller needs no sheet positions.
    if (sheetPositions == nullptr)
        return;
    if (m_UVModule.enabled)
        m_UVModule.Update(ps, sheetPositions, first, end);
    else
        std::fill(sheetPositions + first, sheetPositions + end, 0.0f);
}

void ParticleSystem::GetNumTiles(int32_t& x, int32_t& y) const
{
    x = y = 1;
    if (m_UVModule.enabled)
        m_UVModule.GetNumTiles(x, y);
}

void ParticleSystem::MergeStaging()
{
    MergeInto(m_Particles, m_ParticlesStaging);
}

// The closing half of PrepareUpdate, run once the system's job is done: it carries out the queued
// sub-emissions, releases what was cached for the job and refreshes the renderer's box.
void ParticleSystem::FinalizeUpdate()
{
    m_State.deferSubEmission = false;
    // The queue is worked off before the sub-emitter data it was built with is cleared.
    ProcessDeferredSubEmissions();
    ClearSubEmitterData();
    CollisionModule::FreeCache(m_State);
    ExternalForcesModule::ReleaseWindZones(m_State);
    // Merged before the box is computed, so that the set is complete by then.
    MergeStaging();
    if (ParticleSystemRenderer* renderer = FindRenderer())
    {
        MinMaxAABB box;
        renderer->ComputeParticleSystemBounds(*this, box);
        renderer->SetLocalAABB(box.ToAABB());
    }
}

namespace
{
void OnShapeMeshDeleted(Object* receiver, int, MessageData&)
{
    // The cast holds because the handler is registered for this class's ID; the same goes for the
    // handler below.
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().DidDeleteMesh();
}

void OnShapeMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().DidModifyMeshData();
}

// Passed to the class registration below. It connects mesh messages to the shape module, which has
// to react when its mesh changes or goes away.
void InitializeParticleSystemClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(ParticleSystem::kClassID, kMsgOnDidModifyMeshDelete, &OnShapeMeshDeleted, 0);
        registry->RegisterHandler(ParticleSystem::kClassID, kMsgOnDidModifyMesh, &OnShapeMeshModified, 0);
    }
}
} // namespace

void RegisterClassCallbacks_ParticleSystem()
{
    RegisterClassCallbacks(ParticleSystem::kClassID, &ParticleSystem::RegisterClass, &InitializeParticleSystemClass,
                           nullptr, nullptr);
}

/*
 * Generates procedural textures on a low-priority worker and hands the pixels back to the thread
 * that calls Update. A material goes through the link queue, the processing queue, the current
 * item and the finished list; input changes wait in a pending list until a generation request
 * claims them. Each list has its own mutex, and work enters its next stage before others can see
 * it gone from the last, so a check that follows the same order cannot miss it. The kit's static
 * callbacks reach the system through the context's user data and act on the material and outputs
 * that ProcessItem sets. The lists hold plain material pointers, so a material must be removed
 * before it is destroyed.
 */
#include "Runtime/Procedural/SubstanceSystem.h"

#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceLinker.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Null before CreateSubstanceSystem and after DestroySubstanceSystem, so callers of
// GetSubstanceSystem have to test it.
std::unique_ptr<SubstanceSystem> s_SubstanceSystem;
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return s_SubstanceSystem.get();
}

void CreateSubstanceSystem()
{
    CreateSubstanceSystem(0);
}

// A second call changes nothing, the stack size included. The hooks look the system up at each
// call instead of capturing it, so they do nothing when there is none.
void CreateSubstanceSystem(uint32_t workerStackSize)
{
    if (s_SubstanceSystem)
        return;
    s_SubstanceSystem = std::make_unique<SubstanceSystem>(workerStackSize);
    PreloadProceduralHooks& hooks = GetPreloadProceduralHooks();
    hooks.beginLevelLoad = [] {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->BeginLoadingGeneration();
    };
    hooks.waitForLevelLoad = [](std::atomic<float>* output, float objectCount) {
        SubstanceProgress progress;
        progress.output = output;
        // Waiting fills 0.9 of the progress range at most: with half of the total done, the output
        // reads 0.45. `progress` can live on the stack because WaitForCompletion returns before it
        // goes.
        progress.weight = 0.9f;
        progress.total = objectCount;
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->WaitForCompletion(&progress);
    };
    hooks.preloadStep = [](bool stopping) {
        SubstanceSystem* system = GetSubstanceSystem();
        // Preloading drives Update just while the load in progress still has work here.
        if (system && !system->IsCurrentLoadFinished())
            system->Update(stopping);
    };
}

void DestroySubstanceSystem()
{
    // The hooks go first, so that preloading no longer calls in while the system is being
    // destroyed.
    GetPreloadProceduralHooks() = {};
    s_SubstanceSystem.reset();
}

namespace
{
// A process that ends without the engine's clean-up (a test, mostly) still stops the worker before
// the allocators it runs on are released at exit.
[[maybe_unused]] const int s_SubstanceSystemExitEntry = AddRuntimeInitCleanupEntry(0, nullptr, &DestroySubstanceSystem, 0);
}

SubstanceSystem::SubstanceSystem(uint32_t workerStackSize)
{
    using namespace ProceduralKit;
    // `this` becomes the context's user data, from which the static callbacks get back to the
    // system. They are all registered before the worker starts, since it may begin computing at
    // once.
    ContextInit(&m_KitContext, this, kEngineApiVersion, 0);
    ContextSetCallback(m_KitContext, kCallbackMalloc, &SubstanceSystem::OnMalloc);
    ContextSetCallback(m_KitContext, kCallbackFree, &SubstanceSystem::OnFree);
    ContextSetCallback(m_KitContext, kCallbackInputImageLock, &SubstanceSystem::OnInputImageLock);
    ContextSetCallback(m_KitContext, kCallbackRaiseMemoryBudget, &SubstanceSystem::OnRaiseMemoryBudget);
    ContextSetCallback(m_KitContext, kCallbackOutputCompleted, &SubstanceSystem::OnOutputCompleted);
    m_WorkerThread.SetName("OvrinSubstanceThread");
    // A worker that cannot start (logged by Run) leaves its passes to Update, on the caller.
    m_HasWorker = m_WorkerThread.Run(&SubstanceSystem::WorkerThreadLoop, this, workerStackSize);
    m_WorkerThread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // The worker finishes the pass it is in; what is still queued is freed here, pixels and all.
    m_QuitRequested = true;
    // The flag is set before the signal: a worker asleep in Wait needs the wake-up to run one more
    // pass, see the flag and end. Without it the join below would never return.
    m_WakeSemaphore.Signal();
    m_WorkerThread.WaitForExit(kJoinOnly);
    // No locks are taken, as the worker has ended by now.
    for (auto* list : {&m_PendingInputItems, &m_ProcessingQueue, &m_FinishedItems})
        for (std::unique_ptr<SubstanceWorkItem>& item : *list)
            FreeItem(item);
    if (m_KitContext)
        ProceduralKit::ContextRelease(m_KitContext); // materials' handles may outlive it
}

// The pixels are raw memory from OnMalloc that destroying the item would not release, so they are
// freed first. A null item is accepted.
void SubstanceSystem::FreeItem(std::unique_ptr<SubstanceWorkItem>& item)
{
    if (item)
        FreeOutputs(item->outputs);
    item.reset();
}

int SubstanceSystem::WorkerThreadLoop(void* userData)
{
    auto* system = static_cast<SubstanceSystem*>(userData);
    while (!system->m_QuitRequested.load())
    {
        system->m_WakeSemaphore.Wait();
        system->RunPass();
        // Cleared after the pass, not before, so that Update sends no second signal while one is
        // being served. Work that arrives too late for this pass is still queued, and a later
        // Update finds the system not idle and signals again.
        system->m_WakePending.store(0);
    }
    return 0;
}

// Bounded, so that a pass ends even if work keeps arriving; a step computes one item at most, and
// with empty queues it returns quickly.
void SubstanceSystem::RunPass()
{
    for (int step = 0; step < kPassLimit; ++step)
        ProcessQueue();
}

// One step of the chain: link what waits, then take one item, compute it and pass it on. Linking
// comes first because it feeds the processing queue.
void SubstanceSystem::ProcessQueue()
{
    LinkQueuedMaterials();
    {
        MutexLock queueLock(m_ProcessingQueueMutex);
        if (m_ProcessingQueue.empty())
            return;
        // Taken while the queue lock is still held, so the item is never seen in neither place by
        // a check that looks at the queue and then at the current item.
        MutexLock currentLock(m_CurrentItemMutex);
        m_CurrentItem = std::move(m_ProcessingQueue.front());
        m_ProcessingQueue.pop_front();
    }
    // Only the worker replaces m_CurrentItem; removal waits while it is set, so it stays valid.
    const bool deliver = ProcessItem(*m_CurrentItem);
    if (deliver)
    {
        // The finished lock is taken before the current item is emptied. A check that finds no
        // current item then waits on the finished list until the item is in it.
        MutexLock finishedLock(m_FinishedMutex);
        std::unique_ptr<SubstanceWorkItem> item;
        {
            MutexLock currentLock(m_CurrentItemMutex);
            item = std::move(m_CurrentItem);
        }
        m_FinishedItems.push_back(std::move(item));
        return;
    }
    MutexLock currentLock(m_CurrentItemMutex);
    FreeItem(m_CurrentItem);
}

// The compute mutex keeps the worker and GenerateNow apart, because the callbacks share one set of
// current outputs, current material and output map. Queued input changes go into the material
// before generation; during Generate the kit calls back to fetch input images and deliver outputs.
// The result tells whether the item should go on to be uploaded.
bool SubstanceSystem::ProcessItem(SubstanceWorkItem& item)
{
    MutexLock computeLock(m_ComputeMutex);
    ProceduralMaterial& material = *item.material;
    for (auto& [name, value] : item.inputChanges)
        material.ApplyInputValue(name, value);
    m_OutputTextureMap.clear();
    m_CurrentOutputs = &item.outputs;
    m_CurrentMaterial = &material;
    const bool deliver = material.Generate(item.outputs, &item.cachedOutputs);
    {
        MutexLock inputLock(ProceduralMaterial::InputMutex());
        // The time the outputs were made for travels with the item to UploadOutputs. A material
        // without this input leaves the item's time as it was.
        if (const SubstanceInput* time = material.FindInput("$time"))
            item.time = time->value.scalar[0];
    }
    // The end of a linked batch: the handle goes back to its idle budget and the input images are
    // released. Clearing the flag makes this happen once for the batch.
    if (material.GetFlags() & ProceduralMaterial::kFlagLastOfBatch)
    {
        UpdateMemoryBudget(material, false, false);
        material.ReleaseTextureInputImages();
        material.ClearFlags(ProceduralMaterial::kFlagLastOfBatch);
    }
    m_CurrentOutputs = nullptr;
    m_CurrentMaterial = nullptr;
    return deliver;
}

// Links the waiting materials as one batch, so that they share a handle, then queues them for
// computing. The atomic size spares an empty queue the locks. The linking mutex is held to the
// end, which lets RemoveMatching wait for a running step.
void SubstanceSystem::LinkQueuedMaterials()
{
    if (m_LinkQueueSize.load() == 0)
        return;
    MutexLock linkingLock(m_LinkingMutex);
    std::vector<ProceduralMaterial*> batch;
    {
        MutexLock queueLock(m_LinkQueueMutex);
        // A copy, not a move: the materials stay visible in the link queue until they have been
        // queued for processing, so a load is not reported finished in between.
        batch = m_LinkQueue;
    }
    if (batch.empty())
        return;
    {
        // Linking reads the inputs the main thread may be setting on a material not yet linked.
        MutexLock inputLock(ProceduralMaterial::InputMutex());
        PackSubstances(batch, m_KitContext);
    }
    for (ProceduralMaterial* material : batch)
    {
        const uint32_t flags = material->GetFlags();
        const int behavior = material->GetLoadingBehavior();
        // While the world plays, a material with one of these two behaviours is linked but not
        // generated, unless a generation was asked for: QueueForProcessing sets the force flag in
        // that case.
        const bool skipWhilePlaying = (flags & ProceduralMaterial::kFlagForceGenerate) == 0 && IsWorldPlaying() &&
                                      (behavior == 0 || behavior == ProceduralMaterial::kBehaviorCachedNotQueued);
        if ((flags & ProceduralMaterial::kFlagBroken) == 0 && !skipWhilePlaying)
            QueueForProcessing(*material, false); // its inputs were captured when queued for linking
        MutexLock queueLock(m_LinkQueueMutex);
        m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), material), m_LinkQueue.end());
        m_LinkQueueSize = m_LinkQueue.size();
    }
    // Set before ProcessQueue takes its next item, so ProcessItem finds it when it computes this
    // material.
    batch.back()->AddFlags(ProceduralMaterial::kFlagLastOfBatch);
}

namespace
{
// The caller must hold the list's mutex, and the result may be used only as long as it is held.
// Null when the material has no item.
template <class List>
std::unique_ptr<SubstanceWorkItem>* FindItem(List& list, const ProceduralMaterial& material)
{
    for (std::unique_ptr<SubstanceWorkItem>& item : list)
        if (item->material == &material)
            return &item;
    return nullptr;
}
} // namespace

// Ignores a broken or already linked material. Input changes still waiting for the material are
// applied to it directly and their item is dropped, since linking is to work from the material's
// own values.
void SubstanceSystem::QueueForLinking(ProceduralMaterial& material)
{
    if ((material.GetFlags() & ProceduralMaterial::kFlagBroken) || material.GetSubstanceHandle())
        return;
    material.CaptureTextureInputs(); // called by the thread that owns the sources, never the worker
    {
        MutexLock pendingLock(m_PendingInputMutex);
        for (auto it = m_PendingInputItems.begin(); it != m_PendingInputItems.end(); ++it)
            if ((*it)->material == &material)
            {
                for (auto& [name, value] : (*it)->inputChanges)
                    material.ApplyInputValue(name, value);
                FreeItem(*it);
                m_PendingInputItems.erase(it);
                break;
            }
    }
    MutexLock queueLock(m_LinkQueueMutex);
    // A material is listed once, however often it is requested.
    if (std::find(m_LinkQueue.begin(), m_LinkQueue.end(), &material) == m_LinkQueue.end())
        m_LinkQueue.push_back(&material);
    m_LinkQueueSize = m_LinkQueue.size();
}

void SubstanceSystem::QueueForProcessing(ProceduralMaterial& material)
{
    QueueForProcessing(material, true);
}

// Without a handle the request turns into one for linking, which leads back here once linked. With
// one, a material already queued needs nothing more, one with pending input changes has that item
// moved over, and any other gets a new item. So repeated requests before computing cost one
// generation.
void SubstanceSystem::QueueForProcessing(ProceduralMaterial& material, bool captureInputs)
{
    const uint32_t flags = material.GetFlags();
    if (flags & ProceduralMaterial::kFlagBroken)
        return;
    if (material.GetSubstanceHandle() == nullptr)
    {
        // Records that generation was asked for explicitly; otherwise LinkQueuedMaterials would
        // link the material and stop there while the world plays.
        const int behavior = material.GetLoadingBehavior();
        if (IsWorldPlaying() && (behavior == 0 || behavior == ProceduralMaterial::kBehaviorCachedNotQueued))
            material.AddFlags(ProceduralMaterial::kFlagForceGenerate);
        QueueForLinking(material);
        return;
    }
    if (captureInputs)
        material.CaptureTextureInputs();
    {
        MutexLock queueLock(m_ProcessingQueueMutex);
        if (FindItem(m_ProcessingQueue, material))
            return;
    }
    // Both locks are held, pending before processing, so the item is never seen outside both
    // lists.
    MutexLock pendingLock(m_PendingInputMutex);
    MutexLock queueLock(m_ProcessingQueueMutex);
    for (auto it = m_PendingInputItems.begin(); it != m_PendingInputItems.end(); ++it)
        if ((*it)->material == &material)
        {
            // splice relinks the list node, so the item and its input changes move without a copy.
            m_ProcessingQueue.splice(m_ProcessingQueue.end(), m_PendingInputItems, it);
            return;
        }
    auto item = std::make_unique<SubstanceWorkItem>();
    item->material = &material;
    m_ProcessingQueue.push_back(std::move(item));
}

// Sends a change to where it takes effect next: into the material itself while it is unlinked or
// waiting to be linked, into its queued or pending item when there is one, or into a new pending
// item. Later values replace earlier ones under the same name, so 0.2 followed by 0.7 leaves 0.7.
// A pending item starts no generation; QueueForProcessing has to claim it before Update discards
// it.
void SubstanceSystem::QueueInputChange(ProceduralMaterial& material, const std::string& name,
                                       const SubstanceValue& value)
{
    if (material.GetFlags() & ProceduralMaterial::kFlagBroken)
        return;
    SubstanceValue applied = value;
    if (material.GetSubstanceHandle() == nullptr)
        return material.ApplyInputValue(name, applied);
    {
        MutexLock queueLock(m_ProcessingQueueMutex);
        if (auto* item = FindItem(m_ProcessingQueue, material))
        {
            (*item)->inputChanges[name] = value;
            return;
        }
    }
    {
        MutexLock pendingLock(m_PendingInputMutex);
        if (auto* item = FindItem(m_PendingInputItems, material))
        {
            (*item)->inputChanges[name] = value;
            return;
        }
    }
    {
        MutexLock queueLock(m_LinkQueueMutex);
        if (std::find(m_LinkQueue.begin(), m_LinkQueue.end(), &material) != m_LinkQueue.end())
            return material.ApplyInputValue(name, applied);
    }
    auto item = std::make_unique<SubstanceWorkItem>();
    item->material = &material;
    item->inputChanges[name] = value;
    MutexLock pendingLock(m_PendingInputMutex);
    m_PendingInputItems.push_back(std::move(item));
}

void SubstanceSystem::AddAnimatedMaterial(ProceduralMaterial& material)
{
    // The list keeps plain pointers without duplicates, and RemoveMatching takes them out again.
    if ((material.GetFlags() & ProceduralMaterial::kFlagAnimated) == 0)
        return;
    MutexLock animatedLock(m_AnimatedMutex);
    if (std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), &material) == m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(&material);
}

// Update uses this to decide whether waking the worker is worthwhile. Finished items awaiting
// upload count as work too.
bool SubstanceSystem::IsIdle()
{
    if (m_LinkQueueSize.load() != 0)
        return false;
    for (auto* list : {&m_PendingInputItems, &m_ProcessingQueue, &m_FinishedItems})
    {
        // Each list under its own lock: the worker moves items between them.
        Mutex& mutex = list == &m_PendingInputItems ? m_PendingInputMutex
                       : list == &m_ProcessingQueue ? m_ProcessingQueueMutex
                                                    : m_FinishedMutex;
        MutexLock lock(mutex);
        if (!list->empty())
            return false;
    }
    MutexLock currentLock(m_CurrentItemMutex);
    return m_CurrentItem == nullptr;
}

// The caller's half of the system: it wakes the worker, or does its work if there is none, drops
// unclaimed input changes, advances animations and uploads finished items. With `stopping` it
// starts no new passes or animations and discards what is queued, but still uploads what is done.
void SubstanceSystem::Update(bool stopping)
{
    if (!m_HasWorker)
    {
        if (!stopping)
            RunPass();
    }
    else if (!IsIdle())
    {
        int expected = 0;
        // Succeeds only when no wake-up is outstanding, so repeated updates during a long pass do
        // not pile up signals that would each cost another pass.
        if (m_WakePending.compare_exchange_strong(expected, 1))
        {
            ++m_WakeCount;
            m_WakeSemaphore.Signal();
        }
    }
    {
        MutexLock pendingLock(m_PendingInputMutex);
        m_PendingInputItems.clear(); // input changes no generation request claimed
    }
    TimeManager* timeManager = PeekTimeManager(); // absent in a bare engine
    // Animation rests during WaitForCompletion, as it may queue new work and keep the wait from
    // ending.
    if (!m_WaitingForCompletion.load() && !stopping && timeManager)
    {
        const float time = static_cast<float>(timeManager->GetCurTime());
        MutexLock animatedLock(m_AnimatedMutex);
        // By index: a time update may queue work but never adds or removes animated materials.
        for (size_t i = 0; i < m_AnimatedMaterials.size(); ++i)
            m_AnimatedMaterials[i]->UpdateAnimation(time);
    }
    // At most kPassLimit + 1 items are uploaded in a call, which bounds its cost; the rest wait
    // for the next one. An item is taken out under the lock but uploaded outside it, so the worker
    // can go on delivering.
    for (int applied = 0; applied <= kPassLimit; ++applied)
    {
        std::unique_ptr<SubstanceWorkItem> item;
        {
            MutexLock finishedLock(m_FinishedMutex);
            if (m_FinishedItems.empty())
                break;
            item = std::move(m_FinishedItems.front());
            m_FinishedItems.pop_front();
        }
        {
            MutexLock inputLock(ProceduralMaterial::InputMutex()); // the worker reads the textures' state
            UploadOutputs(*item);
        }
        FreeItem(item);
    }
    if (stopping)
    {
        MutexLock queueLock(m_ProcessingQueueMutex);
        // Items still in this queue have not been computed and hold no pixels, so clearing the
        // list is enough.
        m_ProcessingQueue.clear();
    }
}

// Looks for materials stamped with the current loading generation, so leftovers of other loads do
// not hold this one up. The stages are checked in the order work moves through them; in another
// order an item could slip from an unchecked stage into one already found empty.
bool SubstanceSystem::IsCurrentLoadFinished()
{
    const int generation = m_LoadingGeneration.load();
    auto current = [generation](const ProceduralMaterial* material) {
        return material && material->GetLoadingGeneration() == generation;
    };
    auto anyItem = [&current](const std::list<std::unique_ptr<SubstanceWorkItem>>& list) {
        return std::any_of(list.begin(), list.end(), [&current](const auto& item) { return current(item->material); });
    };
    {
        MutexLock lock(m_LinkQueueMutex);
        if (std::any_of(m_LinkQueue.begin(), m_LinkQueue.end(), current))
            return false;
    }
    {
        MutexLock lock(m_PendingInputMutex);
        if (anyItem(m_PendingInputItems))
            return false;
    }
    {
        MutexLock lock(m_ProcessingQueueMutex);
        if (anyItem(m_ProcessingQueue))
            return false;
    }
    {
        MutexLock lock(m_CurrentItemMutex);
        if (m_CurrentItem && current(m_CurrentItem->material))
            return false;
    }
    MutexLock lock(m_FinishedMutex);
    return !anyItem(m_FinishedItems);
}

void SubstanceSystem::WaitForCompletion(SubstanceProgress* progress)
{
    // Makes Update leave animations alone until the wait is over.
    m_WaitingForCompletion = true;
    size_t linkCount = m_LinkQueueSize.load();
    if (progress)
        progress->total += static_cast<float>(linkCount);
    while (!IsCurrentLoadFinished())
    {
        // On the main thread the wait has to run Update itself, since it wakes the worker and
        // empties the finished list. On another thread the loop just polls and depends on Update
        // being called elsewhere.
        if (IsMainThread())
            Update(false);
        if (progress)
        {
            const size_t now = m_LinkQueueSize.load();
            // Progress counts materials leaving the link queue: a fall from 10 to 7 adds 3. With a
            // total of 40 and 10 done at weight 0.9, the output is 10 * 0.9 / 40 = 0.225. A total
            // of 0 reports 1 instead of dividing by it.
            progress->done = std::min(progress->done + static_cast<float>(linkCount) - static_cast<float>(now), progress->total);
            linkCount = now;
            if (progress->output)
                *progress->output = progress->total == 0.0f ? 1.0f : progress->done * progress->weight / progress->total;
        }
        ThreadSleep(0.001);
    }
    m_WaitingForCompletion = false;
}

// Takes materials out of each stage in the order work flows, so that none can reappear behind the
// sweep. `belongs` picks what is dropped, `waitsFor` which running computation must end first. It
// must not be called from the computation it waits for, as it would then wait for itself.
template <class Belongs, class WaitsFor>
void SubstanceSystem::RemoveMatching(Belongs belongs, WaitsFor waitsFor)
{
    {
        MutexLock animatedLock(m_AnimatedMutex);
        m_AnimatedMaterials.erase(std::remove_if(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), belongs),
                                  m_AnimatedMaterials.end());
        MutexLock linkingLock(m_LinkingMutex); // waits for a running link step
        MutexLock queueLock(m_LinkQueueMutex);
        m_LinkQueue.erase(std::remove_if(m_LinkQueue.begin(), m_LinkQueue.end(), belongs), m_LinkQueue.end());
        m_LinkQueueSize = m_LinkQueue.size();
    }
    auto dropFrom = [&belongs](std::list<std::unique_ptr<SubstanceWorkItem>>& list) {
        for (auto it = list.begin(); it != list.end();)
            if (belongs((*it)->material))
            {
                FreeItem(*it);
                it = list.erase(it);
            }
            else
                ++it;
    };
    {
        MutexLock queueLock(m_ProcessingQueueMutex);
        dropFrom(m_ProcessingQueue);
    }
    {
        // Also the pending input items: their material is about to go.
        MutexLock pendingLock(m_PendingInputMutex);
        dropFrom(m_PendingInputItems);
    }
    // The processing queue was swept before this, so the worker cannot pick up another dropped
    // item from what was there. The finished list comes after it, because the item just waited for
    // may have landed there.
    for (;;)
    {
        {
            MutexLock currentLock(m_CurrentItemMutex);
            if (!m_CurrentItem || !waitsFor(m_CurrentItem->material))
                break;
        }
        ThreadSleep(0.001);
    }
    {
        MutexLock finishedLock(m_FinishedMutex);
        dropFrom(m_FinishedItems);
    }
    // BeginMaterialBudget would otherwise use the pointer after the material is gone.
    MutexLock budgetLock(m_BudgetMutex);
    if (m_BudgetMaterial && belongs(m_BudgetMaterial))
        m_BudgetMaterial = nullptr;
}

void SubstanceSystem::RemoveMaterial(ProceduralMaterial& material)
{
    // Run again for a material already removed: it may have been queued since, and its
    // destruction must leave no item naming it.
    const SubstanceLinkedData* linked = material.GetLinkedData();
    RemoveMatching([&material](const ProceduralMaterial* other) { return other == &material; },
                   // The worker computing a material of the same linked record uses this one's handle.
                   [&material, linked](const ProceduralMaterial* current) {
                       return current == &material || (linked && current->GetLinkedData() == linked);
                   });
    // Set last, when the sweep has finished.
    material.AddFlags(ProceduralMaterial::kFlagRemoved);
}

void SubstanceSystem::RemoveTextureMaterial(ProceduralTexture& texture)
{
    if (ProceduralMaterial* material = texture.GetCachedMaterial())
        RemoveMaterial(*material);
}

// Drops the materials that refer to this archive and waits for a running one of them, since
// computing may still read a linked binary the archive owns.
void SubstanceSystem::RemoveArchive(SubstanceArchive& archive)
{
    const PPtr<SubstanceArchive> reference(&archive);
    const auto ofArchive = [reference](const ProceduralMaterial* material) {
        return material->GetPackagePPtr() == reference;
    };
    RemoveMatching(ofArchive, ofArchive);
}

void SubstanceSystem::SetCurrentOutputs(const SubstanceOutputs& outputs)
{
    // Has an effect only inside ProcessItem; at other times there is no item to receive the
    // outputs.
    if (m_CurrentOutputs)
        *m_CurrentOutputs = outputs;
}

size_t SubstanceSystem::GetFinishedCount()
{
    MutexLock finishedLock(m_FinishedMutex);
    return m_FinishedItems.size();
}

// Puts in an item that did not pass through the worker. Update uploads it and frees its pixels
// with OnFree, so they must come from OnMalloc.
void SubstanceSystem::AddFinishedItem(std::unique_ptr<SubstanceWorkItem> item)
{
    MutexLock finishedLock(m_FinishedMutex);
    m_FinishedItems.push_back(std::move(item));
}

// Levels 0 to 2 give 64, 128 and 256 MiB (64u << 20 is 67108864 bytes) and level 3 gives 0. Any
// other level gives 1, which UpdateMemoryBudget replaces while processing.
uint32_t SubstanceBudgetLevelToBytes(int level)
{
    switch (level)
    {
    case 0: return 64u << 20;
    case 1: return 128u << 20;
    case 2: return 256u << 20;
    case 3: return 0;
    default: return 1;
    }
}

// Gives the material's handle its idle or its processing budget, first moving up one level if
// asked. Handles are shared by a linked batch, so this affects the other materials of it too.
// Failures are logged and otherwise ignored.
void SubstanceSystem::UpdateMemoryBudget(ProceduralMaterial& material, bool useProcessingLevel, bool raiseLevel)
{
    using namespace ProceduralKit;
    Handle* handle = material.GetSubstanceHandle();
    if (handle == nullptr)
        return;
    if (raiseLevel)
        material.SetProcessingBudgetLevel(material.GetProcessingBudgetLevel() + 1);
    SubstanceHardwareResources resources;
    resources.bytes[4] = 9; // the one processor the kit may use
    for (int slot = 1; slot < 32; ++slot)
        resources.bytes[4 + slot] = 1;
    uint32_t budget = SubstanceBudgetLevelToBytes(material.GetIdleBudgetLevel());
    if (useProcessingLevel)
    {
        budget = SubstanceBudgetLevelToBytes(material.GetProcessingBudgetLevel());
        // Computing gets at least the 64 MiB of level 0 when the level has no size of its own.
        if (budget == 1)
            budget = 64u << 20;
    }
    resources.SetMemoryBudget(budget);
    if (HandleSetHardwareResources(handle, 0, &resources, nullptr, nullptr) != kResultOk)
        ErrorStringObject("Failed to set substance memory budget", material.GetInstanceID());
    // A raise comes from a callback in the middle of a computation, so the handle is not started
    // again there; other changes are followed by a start.
    if (!raiseLevel && HandleStart(handle, 0) != kResultOk)
        ErrorStringObject("Failed to update substance memory budget", material.GetInstanceID());
}

// Moves the processing budget to the current material. The previous one goes back to idle unless
// it shares the same handle, where the call below replaces the setting anyway.
void SubstanceSystem::BeginMaterialBudget()
{
    if (m_CurrentMaterial == nullptr)
        return;
    MutexLock budgetLock(m_BudgetMutex);
    // Removal clears the pointer before its material goes.
    if (m_BudgetMaterial && m_BudgetMaterial->GetSubstanceHandle() != m_CurrentMaterial->GetSubstanceHandle())
        UpdateMemoryBudget(*m_BudgetMaterial, false, false);
    m_BudgetMaterial = m_CurrentMaterial;
    UpdateMemoryBudget(*m_CurrentMaterial, true, false);
}

void SubstanceSystem::OnRaiseMemoryBudget(ProceduralKit::Handle* handle, uint32_t, uint32_t)
{
    auto* system = static_cast<SubstanceSystem*>(ProceduralKit::ContextUserData(ProceduralKit::HandleContext(handle)));
    // Level 3 is the top, so a computation raises its budget step by step and then stops: 64, 128,
    // 256 MiB, then the 0 of level 3.
    if (system && system->m_CurrentMaterial && system->m_CurrentMaterial->GetProcessingBudgetLevel() != 3)
        system->UpdateMemoryBudget(*system->m_CurrentMaterial, true, true);
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    alignment = std::max<size_t>(alignment, 16);
    // Rounded up to a multiple of the alignment, as aligned_alloc requires: 100 bytes at 16 become
    // 112, and a request for 0 bytes gets 16. A failure is logged and returned as null.
    void* pointer = std::aligned_alloc(alignment, (std::max<size_t>(size, 1) + alignment - 1) / alignment * alignment);
    if (pointer == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return pointer;
}

void SubstanceSystem::OnFree(void* pointer)
{
    std::free(pointer);
}

void SubstanceSystem::FreeOutputs(SubstanceOutputs& outputs)
{
    for (auto& [texture, data] : outputs)
        OnFree(data.pixels);
    outputs.clear();
}

// Called by the kit while a material is generating. The output is matched to its texture by
// identifier, and its pixels are put in the current item, which owns them until FreeOutputs.
// Outputs not in the map are ignored.
void SubstanceSystem::OnOutputCompleted(ProceduralKit::Handle* handle, uint32_t outputIndex)
{
    using namespace ProceduralKit;
    auto* system = static_cast<SubstanceSystem*>(ContextUserData(HandleContext(handle)));
    OutputDescription description;
    if (system == nullptr || system->m_CurrentOutputs == nullptr ||
        HandleGetOutputDesc(handle, outputIndex, &description) != kResultOk)
        return;
    const auto texture = system->m_OutputTextureMap.find(description.identifier);
    if (texture == system->m_OutputTextureMap.end())
        return;
    if (texture->second->GetCurrentOutputID() != description.identifier)
    {
        WarningStringFormat("Received Substance output %08x with no associated texture", description.identifier);
        return;
    }
    SubstanceTextureData data;
    if (HandleGetOutputTexture(handle, kFlagByIdentifier, description.identifier, 1, &data) != kResultOk)
    {
        ErrorStringObject("Failed to retrieve substance texture data",
                          system->m_CurrentMaterial ? system->m_CurrentMaterial->GetInstanceID() : 0);
        return;
    }
    SubstanceTextureData& slot = (*system->m_CurrentOutputs)[texture->second];
    // If the texture already had pixels in this item, they are released before the new ones take
    // their place.
    OnFree(slot.pixels);
    slot = data;
}

void SubstanceSystem::OnInputImageLock(ProceduralKit::Handle* handle, uint32_t, uint32_t inputIdentifier, uint32_t,
                                       ProceduralKit::SubstanceTextureInput* request)
{
    using namespace ProceduralKit;
    auto* system = static_cast<SubstanceSystem*>(ContextUserData(HandleContext(handle)));
    if (system == nullptr || system->m_CurrentMaterial == nullptr || request == nullptr)
        return;
    // The material knows its inputs by handle index; the kit asks by identifier.
    InputDescription description;
    for (uint32_t index = 0; HandleGetInputDesc(handle, index, &description) == kResultOk; ++index)
        if (description.identifier == inputIdentifier)
            return system->m_CurrentMaterial->ApplyTextureInput(index, *request);
}

// Does the whole chain on the calling thread: links the material alone if it has no handle,
// computes it with the changes queued for it, uploads and frees the result. It waits for a link
// step or computation the worker is in.
bool SubstanceSystem::GenerateNow(ProceduralMaterial& material)
{
    if (material.GetSubstanceHandle() == nullptr && (material.GetFlags() & ProceduralMaterial::kFlagBroken) == 0)
    {
        MutexLock linkingLock(m_LinkingMutex);
        {
            MutexLock inputLock(ProceduralMaterial::InputMutex());
            PackSubstances({&material}, m_KitContext);
        }
        // The material is linked by now, so its place in the queue is given up and the worker does
        // not link it again.
        MutexLock queueLock(m_LinkQueueMutex);
        m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), &material), m_LinkQueue.end());
        m_LinkQueueSize = m_LinkQueue.size();
    }
    material.CaptureTextureInputs();
    // The changes queued for the material come with it, older ones first.
    SubstanceWorkItem item;
    item.material = &material;
    for (auto [list, mutex] : {std::pair{&m_PendingInputItems, &m_PendingInputMutex},
                               std::pair{&m_ProcessingQueue, &m_ProcessingQueueMutex}})
    {
        MutexLock lock(*mutex);
        for (auto it = list->begin(); it != list->end();)
            if ((*it)->material == &material)
            {
                for (auto& [name, value] : (*it)->inputChanges)
                    item.inputChanges[name] = value;
                // Erased as their changes are taken over, so the worker does not generate the same
                // material a second time for them.
                it = list->erase(it);
            }
            else
                ++it;
    }
    const bool delivered = ProcessItem(item);
    material.ReleaseTextureInputImages(); // the end of its (one-material) batch
    UpdateMemoryBudget(material, false, false);
    UploadOutputs(item);
    // The item lives on the stack and would not free its pixels by itself.
    FreeOutputs(item.outputs);
    return delivered;
}

void SubstanceSystem::UploadOutputs(const SubstanceWorkItem& item)
{
    for (const auto& [texture, data] : item.outputs)
    {
        texture->UploadGeneratedData(data);
        // The cached set holds base identifiers, as cache files are named by them; the current
        // identifier is the shuffled output's and would not be found. The pixels stay with the
        // item, for the caller to free.
        texture->NoteArrival(item.cachedOutputs.count(texture->GetBaseOutputID()) != 0, item.time);
    }
}

#pragma once
// SubstanceSystem: the one object that generates procedural materials' textures (made at start-up
// by the SubstanceArchive class). The main thread queues materials, input changes and removals;
// the worker "OvrinSubstanceThread" links queued materials, applies their input changes and runs
// the kit, collecting each material's outputs into a work item; the main thread's Update uploads
// the finished items. Also the kit context with its callbacks, the per-material memory budgets,
// the wait for a level load's materials, and a generation on the calling thread (GenerateNow).

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Semaphore.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/Procedural/ProceduralMaterial.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;

using SubstanceOutputs = std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>;

// One material's generation request: the input changes applied on the worker before computing,
// and the outputs it produced (their pixels owned by the item until uploaded).
struct SubstanceWorkItem
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputChanges;
    SubstanceOutputs outputs;
    std::set<uint32_t> cachedOutputs; // base identifiers of the outputs read from the disk cache
    float time = 0.0f;                // the material's "$time" when it was computed
};

// A loader's view of WaitForCompletion: `output` (when set) receives done * weight / total.
struct SubstanceProgress
{
    std::atomic<float>* output = nullptr; // read by the main thread while a loader waits
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
};

class SubstanceSystem
{
public:
    // workerStackSize: the worker's stack, 0 for the system's default.
    explicit SubstanceSystem(uint32_t workerStackSize = 0);
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    ProceduralKit::Context* GetKitContext() const { return m_KitContext; }
    // Filled by the material before each computation, read by the finished-output callback.
    std::map<uint32_t, ProceduralTexture*>& GetOutputTextureMap() { return m_OutputTextureMap; }

    // Steps per wake of the worker; Update applies one more finished item than this per call.
    static constexpr int kPassLimit = 40;

    // Main thread, once a frame (and from the preload step and WaitForCompletion): wakes the worker
    // when there is work (runs its pass itself when the worker could not start), drops input
    // changes no generation request claimed, gives time-driven materials the clock, uploads at
    // most kPassLimit + 1 finished items; `stopping` also drops what is still queued for the worker.
    void Update(bool stopping);
    // Nothing waits to be linked, applied, computed or uploaded.
    bool IsIdle();
    // No queued, processing or finished work belongs to a material of the current loading generation.
    bool IsCurrentLoadFinished();
    // Blocks until IsCurrentLoadFinished, pumping Update when called on the main thread.
    void WaitForCompletion(SubstanceProgress* progress = nullptr);
    // The counter a level load raises at its start; materials made afterwards belong to it.
    int GetLoadingGeneration() const { return m_LoadingGeneration.load(); }
    void BeginLoadingGeneration() { ++m_LoadingGeneration; }

    // Queueing (main thread, or the worker's link step). A broken material is never queued.
    void QueueForLinking(ProceduralMaterial& material);
    void QueueForProcessing(ProceduralMaterial& material);
    // Sets an input: at once without a handle or while waiting to be linked, else held with the
    // material's queued item, or in a pending item a generation request must claim before the
    // next Update.
    void QueueInputChange(ProceduralMaterial& material, const std::string& name, const SubstanceValue& value);
    void AddAnimatedMaterial(ProceduralMaterial& material);
    // Detach a material, a texture's material or every material of an archive that is going away:
    // their queued and finished work is freed; waits while the worker computes one of them.
    void RemoveMaterial(ProceduralMaterial& material);
    void RemoveTextureMaterial(ProceduralTexture& texture);
    void RemoveArchive(SubstanceArchive& archive);
    // Worker: the current item's outputs become those read from cache files (pixels taken over).
    void SetCurrentOutputs(const SubstanceOutputs& outputs);

    // Links the material alone when it has no handle, generates it with whatever input changes are
    // queued for it, and uploads each output to its texture, all on the calling thread. True when
    // the step produced outputs or had nothing to do (Generate's answer).
    bool GenerateNow(ProceduralMaterial& material);
    // Frees the pixels of the outputs and empties the map.
    static void FreeOutputs(SubstanceOutputs& outputs);

    // Sets the material's kit budget: its processing level's (raised by one first with
    // raiseLevel) or its idle level's; without raiseLevel the handle takes it at once.
    void UpdateMemoryBudget(ProceduralMaterial& material, bool useProcessingLevel, bool raiseLevel);
    // Before a computation: the material generated last goes back to its idle budget, the one
    // being generated gets its processing budget.
    void BeginMaterialBudget();

    // The kit's memory: 16-byte aligned or more, null (logged) when it fails.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* pointer);

    // Whether the worker thread runs; without it Update makes the worker's passes.
    bool HasWorker() const { return m_HasWorker; }
    // Counts for tests: semaphore posts made, and finished items waiting for the main thread.
    int GetWakeCount() const { return m_WakeCount.load(); }
    size_t GetFinishedCount();
    // Tests: appends a finished item as the worker does.
    void AddFinishedItem(std::unique_ptr<SubstanceWorkItem> item);

private:
    static int WorkerThreadLoop(void* system);
    // kPassLimit steps of the queue: one wake of the worker.
    void RunPass();
    // The link step queues without capturing image inputs: the worker must not read their sources.
    void QueueForProcessing(ProceduralMaterial& material, bool captureInputs);
    void ProcessQueue();
    void LinkQueuedMaterials();
    // Processes one item on the calling thread (the worker's step, and GenerateNow).
    bool ProcessItem(SubstanceWorkItem& item);
    // Main thread: each output of a processed item to its texture, noted as arrived.
    static void UploadOutputs(const SubstanceWorkItem& item);
    // Frees the work of the materials `belongs` picks, waiting while the worker computes one
    // `waitsFor` picks.
    template <class Belongs, class WaitsFor>
    void RemoveMatching(Belongs belongs, WaitsFor waitsFor);
    static void FreeItem(std::unique_ptr<SubstanceWorkItem>& item);

    static void OnOutputCompleted(ProceduralKit::Handle* handle, uint32_t outputIndex);
    static void OnRaiseMemoryBudget(ProceduralKit::Handle* handle, uint32_t currentBudget, uint32_t neededBytes);
    static void OnInputImageLock(ProceduralKit::Handle* handle, uint32_t, uint32_t inputIdentifier, uint32_t,
                                 ProceduralKit::SubstanceTextureInput* request);

    ProceduralKit::Context* m_KitContext = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputTextureMap;
    SubstanceOutputs* m_CurrentOutputs = nullptr; // the outputs of the material being generated
    ProceduralMaterial* m_CurrentMaterial = nullptr;
    ProceduralMaterial* m_BudgetMaterial = nullptr; // cleared by its removal
    Mutex m_BudgetMutex;
    // Whoever holds it computes: the worker's step, or GenerateNow.
    Mutex m_ComputeMutex;

    std::atomic<int> m_LoadingGeneration{0};
    std::list<std::unique_ptr<SubstanceWorkItem>> m_PendingInputItems;
    Mutex m_PendingInputMutex;
    std::list<std::unique_ptr<SubstanceWorkItem>> m_ProcessingQueue;
    Mutex m_ProcessingQueueMutex;
    std::list<std::unique_ptr<SubstanceWorkItem>> m_FinishedItems;
    Mutex m_FinishedMutex;
    std::vector<ProceduralMaterial*> m_LinkQueue;
    std::atomic<size_t> m_LinkQueueSize{0}; // read without the lock by the worker and IsIdle
    Mutex m_LinkQueueMutex;
    std::unique_ptr<SubstanceWorkItem> m_CurrentItem;
    Mutex m_CurrentItemMutex;
    std::vector<ProceduralMaterial*> m_AnimatedMaterials;
    Mutex m_AnimatedMutex;
    Mutex m_LinkingMutex;
    std::atomic<bool> m_WaitingForCompletion{false};
    Semaphore m_WakeSemaphore;
    std::atomic<int> m_WakePending{0};
    std::atomic<int> m_WakeCount{0};
    std::atomic<bool> m_QuitRequested{false}; // the worker's stop, seen after it wakes
    Thread m_WorkerThread;
    bool m_HasWorker = false;
};

// 0: 64 MiB, 1: 128 MiB, 2: 256 MiB, 3: no limit (0), any other level 1 byte.
uint32_t SubstanceBudgetLevelToBytes(int level);

// The one system: made by the SubstanceArchive class's initialisation, destroyed by its cleanup;
// null before and after.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
// The same with the worker's stack size (tests: one too small to start it).
void CreateSubstanceSystem(uint32_t workerStackSize);
void DestroySubstanceSystem();

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/DynamicHeapAllocator.h"
#include "Runtime/ObjectModel/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/ObjectModel/Memory/LoadRegion.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"
#include "Runtime/ObjectModel/Memory/OvrinDefaultAllocator.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Platform/System/SanitizerBuild.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
using DefaultAllocator = OvrinDefaultAllocator<LowLevelAllocator>;
#if defined(OVRIN_ADDRESS_SANITIZER)
// Under the address sanitizer the fallback is the general heap over the sanitizer's own: most test
// programs never start the label allocators, and a pooled fallback would hide their leaks from the
// leak checker and hand a freed block out again at once, past the sanitizer's quarantine.
using FallbackAllocator = OvrinDefaultAllocator<LowLevelAllocator>;
#else
using FallbackAllocator = DynamicHeapAllocator<LowLevelAllocator>;
const size_t kFallbackPoolSize = 1024 * 1024;
// Every request of the fallback uses the large-request pools.
const size_t kFallbackSplitSize = 0;
#endif

// The engine objects' allocator and the default one keep released blocks in runs of their size
// class for the next ones, which makes a create-and-destroy round skip the system heap: objects,
// and the small arrays they own (a transform's children), made and released in rounds. Runs, not
// single kept blocks: blocks kept one by one among the system heap's own blocks fragmented its
// free memory (reading a file of 100,000 objects after an earlier one was destroyed took four
// times as long). Under the address sanitizer its own heap serves every block, so that it sees
// each release.
#if defined(OVRIN_ADDRESS_SANITIZER)
constexpr bool kKeepReleasedBlocks = false;
#else
constexpr bool kKeepReleasedBlocks = true;
#endif

const size_t kMainThreadTempSize = 512 * 1024;
const size_t kWorkerThreadTempSize = 64 * 1024;

// The static arena: room for exactly the manager and its seven allocators, each placed at a
// 16-byte boundary. Nothing placed here is ever released.
constexpr size_t ArenaSlot(size_t size)
{
    return (size + 15) / 16 * 16;
}
constexpr size_t kArenaSize = ArenaSlot(sizeof(EngineMemoryManager)) + ArenaSlot(sizeof(FallbackAllocator)) +
                              ArenaSlot(sizeof(TLSAllocator<StackAllocator>)) +
                              4 * ArenaSlot(sizeof(DefaultAllocator)) +
                              ArenaSlot(sizeof(IphoneNewLabelAllocator));
alignas(16) unsigned char g_Arena[kArenaSize];
size_t g_ArenaUsed = 0;

// Called only while the manager is built (first use, or the main thread's set-up), never
// concurrently with itself.
void* ArenaPlace(size_t size)
{
    if (g_ArenaUsed + ArenaSlot(size) > kArenaSize)
        __builtin_trap();
    void* memory = g_Arena + g_ArenaUsed;
    g_ArenaUsed += ArenaSlot(size);
    return memory;
}

template <class T, class... Arguments> T* PlaceInArena(Arguments&&... arguments)
{
    return new (ArenaPlace(sizeof(T))) T(std::forward<Arguments>(arguments)...);
}

std::atomic<bool> g_LoggedMissingLabelAllocator{false};

// The out-of-memory report is formatted here: the manager that just failed is never asked for the
// memory to describe its failure.
const size_t kReportCapacity = 30720;
char g_ReportBuffer[kReportCapacity];
Mutex& ReportMutex()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex(); // never destroyed: reports may come during exit
    return *mutex;
}
thread_local bool t_WritingReport = false;

const int kOutOfMemoryLogLine = 920;
}

size_t RoundMemoryAlignment(size_t alignment)
{
    if (alignment == 0)
        return kDefaultMemoryAlignment;
    return ((alignment - 1) | 15) + 1;
}

void ReportText::Append(const char* format, ...)
{
    if (length + 1 >= capacity)
        return;
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf(data + length, capacity - length, format, arguments);
    va_end(arguments);
    if (written > 0)
        length = std::min(capacity - 1, length + static_cast<size_t>(written));
}

// Takes the global operators new and delete along with the manager (see GlobalNewDelete.cpp).
extern const bool g_GlobalNewDeleteReplaced;
[[maybe_unused]] const bool* volatile g_KeepGlobalNewDelete = &g_GlobalNewDeleteReplaced;

EngineMemoryManager& EngineMemoryManager::Instance()
{
    static EngineMemoryManager* manager = new (ArenaPlace(sizeof(EngineMemoryManager))) EngineMemoryManager();
    return *manager;
}

EngineMemoryManager::EngineMemoryManager()
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    m_Fallback = PlaceInArena<FallbackAllocator>("ALLOC_FALLBACK");
#else
    m_Fallback = PlaceInArena<FallbackAllocator>(kFallbackPoolSize, kFallbackSplitSize, true, "ALLOC_FALLBACK");
#endif
    ResetLabelTable(m_Fallback);
}

void EngineMemoryManager::ResetLabelTable(BaseAllocator* allocator)
{
    for (BaseAllocator*& entry : m_LabelTable)
        entry = allocator;
}

void EngineMemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_RegisteredCount < kMaxRegisteredAllocators)
        m_Registered[m_RegisteredCount++] = allocator;
}

BaseAllocator* EngineMemoryManager::GetRegisteredAllocator(int index) const
{
    return index >= 0 && index < m_RegisteredCount ? m_Registered[index] : nullptr;
}

void EngineMemoryManager::CreateLabelAllocators()
{
    m_Temporary = PlaceInArena<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    BaseAllocator* defaultAllocator = PlaceInArena<DefaultAllocator>("ALLOC_DEFAULT", kKeepReleasedBlocks);
    RegisterAllocator(defaultAllocator);
    ResetLabelTable(defaultAllocator);
    m_LabelTable[kMemTempAlloc] = m_Temporary;
    m_LabelTable[kMemStaticString] = m_Fallback;

    BaseAllocator* newDelete = PlaceInArena<IphoneNewLabelAllocator>("IOS new_delete");
    RegisterAllocator(newDelete);
    m_LabelTable[kMemNewDelete] = newDelete;

    BaseAllocator* gameObjects = PlaceInArena<DefaultAllocator>("ALLOC_GAMEOBJECT", kKeepReleasedBlocks);
    BaseAllocator* graphics = PlaceInArena<DefaultAllocator>("ALLOC_GFX");
    BaseAllocator* profiler = PlaceInArena<DefaultAllocator>("ALLOC_PROFILER");
    RegisterAllocator(gameObjects);
    RegisterAllocator(graphics);
    RegisterAllocator(profiler);
    for (int32_t label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                          kMemBatchedGeometry, kMemTexture})
        m_LabelTable[label] = graphics;
    m_LabelTable[kMemBaseObject] = gameObjects;
    for (int32_t label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelTable[label] = profiler;

    m_AllocatorsCreated = true;
    m_Active = true;
}

BaseAllocator* EngineMemoryManager::AllocatorForLabel(int32_t label)
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelTable[label];
    for (int i = 0; i < m_CustomLabelCount; ++i)
        if (m_CustomLabels[i].label == label)
            return m_CustomLabels[i].allocator;
    return nullptr;
}

namespace
{
// Kept out of line so that the label lookup of every request inlines.
[[gnu::cold, gnu::noinline]] void LogMissingLabelAllocator(int32_t label)
{
    if (!g_LoggedMissingLabelAllocator.exchange(true))
        LogEngineMessage(
            FormatLogMessage("Memory label %d has no allocator: it is served by the default allocator", label)
                .c_str(),
            0, "", __LINE__, kLogModeError);
}
}

BaseAllocator* EngineMemoryManager::AllocatorForLabelOrDefault(int32_t label)
{
    if (BaseAllocator* allocator = AllocatorForLabel(label))
        return allocator;
    LogMissingLabelAllocator(label);
    return m_LabelTable[kMemDefault];
}

bool EngineMemoryManager::RegisterCustomLabelAllocator(int32_t label, BaseAllocator* allocator)
{
    if (label <= kMemLabelCount || allocator == nullptr || m_CustomLabelCount == kMaxCustomLabels)
        return false;
    // Kept in ascending label order: the owner search asks them in that order.
    int position = m_CustomLabelCount;
    while (position > 0 && m_CustomLabels[position - 1].label > label)
    {
        m_CustomLabels[position] = m_CustomLabels[position - 1];
        --position;
    }
    m_CustomLabels[position] = {label, allocator};
    ++m_CustomLabelCount;
    return true;
}

void* EngineMemoryManager::Allocate(size_t size, size_t alignment, int32_t label, int options,
                                    const char* file, int line)
{
    alignment = RoundMemoryAlignment(alignment);
    if (void* object = LoadRegion::AllocateObjectBeingMade(size, label == kMemBaseObject && alignment == kDefaultMemoryAlignment))
        return object;
    if (!m_Active)
        return m_Fallback->Allocate(size, alignment);
    if (label == kMemTempAlloc)
    {
        if (void* pointer = m_Temporary->Allocate(size, alignment))
            return pointer;
        label = kMemDefault;
    }
    void* pointer = AllocatorForLabelOrDefault(label)->Allocate(size, alignment);
    if (pointer == nullptr && (options & kAllocateOptionMayFail) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return pointer;
}

void EngineMemoryManager::Deallocate(void* pointer, int32_t label)
{
    if (pointer == nullptr)
        return;
    if (LoadRegion::Holds(pointer))
    {
        LoadRegion::Release(pointer);
        return;
    }
    if (!m_Active)
    {
        ReleaseBlock(pointer);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (m_Temporary->TryDeallocate(pointer))
            return;
        label = kMemDefault;
    }
    if (!AllocatorForLabelOrDefault(label)->TryDeallocate(pointer))
        ReleaseBlock(pointer);
}

void* EngineMemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, int32_t label,
                                      int options, const char* file, int line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    alignment = RoundMemoryAlignment(alignment);
    if (!m_Active)
    {
        // A block of an allocator retired at shutdown moves to the fallback below.
        if (m_Fallback->Contains(pointer))
            return m_Fallback->Reallocate(pointer, size, alignment);
    }
    else
    {
        if (label == kMemTempAlloc)
        {
            if (void* moved = m_Temporary->Reallocate(pointer, size, alignment))
                return moved;
            label = kMemDefault;
        }
        BaseAllocator* allocator = AllocatorForLabelOrDefault(label);
        if (allocator->Contains(pointer))
        {
            void* moved = allocator->Reallocate(pointer, size, alignment);
            if (moved == nullptr && (options & kAllocateOptionMayFail) == 0)
                ReportOutOfMemory(size, alignment, label, line, file);
            return moved;
        }
    }
    // The block moves between allocators; its size must come from an allocator that owns it.
    BaseAllocator* owner = FindOwningAllocator(pointer);
    if (owner == nullptr)
    {
        LogEngineMessage("Could not reallocate a block that no allocator owns", 0, file, line, kLogModeError);
        return nullptr;
    }
    void* moved = Allocate(size, alignment, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    const size_t oldSize = owner->GetPtrSize(pointer);
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    ReleaseBlock(pointer);
    return moved;
}

void EngineMemoryManager::ReleaseBlock(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (LoadRegion::Holds(pointer))
    {
        LoadRegion::Release(pointer);
        return;
    }
    // A block that no allocator confirms is left alone: handing it to the system heap would free
    // what the system never gave, or free it a second time.
    if (BaseAllocator* owner = FindOwningAllocator(pointer))
        owner->Deallocate(pointer);
}

BaseAllocator* EngineMemoryManager::FindOwningAllocator(const void* pointer)
{
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        BaseAllocator* allocator = m_Registered[i];
        if (allocator != nullptr && allocator->IsAssigned() && allocator->Contains(pointer))
            return allocator;
    }
    if (m_Fallback->Contains(pointer))
        return m_Fallback;
    for (int i = 0; i < m_CustomLabelCount; ++i)
        if (m_CustomLabels[i].allocator->Contains(pointer))
            return m_CustomLabels[i].allocator;
    if (m_Temporary != nullptr && m_Temporary->Contains(pointer))
        return m_Temporary;
    for (int i = 0; i < m_RetiredCount; ++i)
        if (m_Retired[i]->Contains(pointer))
            return m_Retired[i];
    return nullptr;
}

void EngineMemoryManager::InitThreadAllocators(size_t size)
{
    size_t defaultSize = kWorkerThreadTempSize;
    if (IsMainThread() && !m_AllocatorsCreated)
    {
        CreateLabelAllocators();
        defaultSize = kMainThreadTempSize;
    }
    // Without the temporary allocator (before the main thread's set-up, or after shutdown) the
    // thread has no temporary memory; its temporary requests go to the default label.
    if (m_Temporary == nullptr)
        return;
    // A thread set up twice keeps its first stack: replacing it would orphan the old one and its
    // blocks, and hand the main thread a worker's smaller stack.
    if (TLSAllocator<StackAllocator>::Current() != nullptr)
        return;
    void* memory =
        Allocate(sizeof(StackAllocator), kDefaultMemoryAlignment, kMemManager, kAllocateOptionNone, "", 0);
    if (memory == nullptr)
        return;
    StackAllocator* stack = new (memory) StackAllocator(size != 0 ? size : defaultSize, "ALLOC_TEMP_THREAD");
    m_Temporary->ThreadInitialize(stack);
}

void EngineMemoryManager::DestroyAllocators()
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->ThreadCleanup();
    if (m_Temporary != nullptr)
        m_Temporary->ThreadCleanup();
    if (!IsMainThread())
        return;
    m_Temporary = nullptr;
    m_Active = false;
    for (int i = 0; i < m_RegisteredCount && m_RetiredCount < kMaxRegisteredAllocators; ++i)
    {
        m_Retired[m_RetiredCount++] = m_Registered[i];
        m_Registered[i] = nullptr;
    }
    m_RegisteredCount = 0;
    ResetLabelTable(m_Fallback);
}

void EngineMemoryManager::SetThreadTempAllocatorSize(size_t size)
{
    if (StackAllocator* stack = TLSAllocator<StackAllocator>::Current())
        stack->Resize(size);
}

void EngineMemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_Temporary != nullptr)
        m_Temporary->FrameMaintenance(cleanup);
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->FrameMaintenance(cleanup);
}

void EngineMemoryManager::ReportOutOfMemory(size_t size, size_t alignment, int32_t label, int line,
                                            const char* file)
{
    // A report that runs out of memory itself ends here instead of overwriting the buffer.
    if (t_WritingReport)
        return;
    t_WritingReport = true;
    MutexLock lock(ReportMutex());
    ReportText text{g_ReportBuffer, sizeof g_ReportBuffer, 0};
    g_ReportBuffer[0] = '\0';
    text.Append("Could not allocate memory: System out of memory!\n");
    text.Append("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                static_cast<int>(alignment), GetMemoryLabelName(label));
    text.Append("Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    AppendMemoryOverview(text);
    LogPrintf("%s", g_ReportBuffer);
    LogEngineMessage(g_ReportBuffer, 0, "", kOutOfMemoryLogLine, kLogMaskCriticalError);
    t_WritingReport = false;
}

void EngineMemoryManager::AppendMemoryOverview(ReportText& text)
{
    text.Append("Memory overview\n\n");
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        BaseAllocator* allocator = m_Registered[i];
        if (allocator == nullptr)
            continue;
        text.Append("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                    allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                    allocator->GetReservedMemorySize());
    }
}

void* AllocLabelled(size_t size, int32_t label, size_t alignment, const char* file, int line)
{
    // A load's objects, most of its allocations, are placed before the manager is looked up.
    if (void* object = LoadRegion::AllocateObjectBeingMade(
            size, label == kMemBaseObject && alignment <= kDefaultMemoryAlignment))
        return object;
    return EngineMemoryManager::Instance().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* AllocLabelledWithOptions(size_t size, size_t alignment, int32_t label, int options, const char* file,
                               int line)
{
    return EngineMemoryManager::Instance().Allocate(size, alignment, label, options, file, line);
}

void* ReallocLabelled(void* pointer, size_t size, size_t alignment, int32_t label, int options,
                      const char* file, int line)
{
    return EngineMemoryManager::Instance().Reallocate(pointer, size, alignment, label, options, file, line);
}

void FreeLabelled(void* pointer, int32_t label)
{
    // Many releases are of nothing (arrays and names that never held a block): those return before
    // the manager is looked up, and save no registers. A loaded object's goes straight to its chunk.
    if (pointer == nullptr)
        return;
    if (LoadRegion::Holds(pointer))
    {
        LoadRegion::Release(pointer);
        return;
    }
    EngineMemoryManager::Instance().Deallocate(pointer, label);
}

void InitMainThreadAllocators()
{
    EngineMemoryManager::Instance().InitThreadAllocators(0);
}

void ShutdownThreadAllocators()
{
    EngineMemoryManager::Instance().DestroyAllocators();
}

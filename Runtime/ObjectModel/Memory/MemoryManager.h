#pragma once
// Every engine allocation names a memory label; the memory manager maps each label to an allocator
// and forwards allocation, reallocation and release to it. It replaces the global operators new
// and delete (label "NewDelete"), gives each engine thread a stack of temporary memory (label
// "TempAlloc"), and reports exhaustion with a per-allocator overview; it never throws. The manager
// and its allocators live in a static arena: it never allocates for itself.
//
// Engine code allocates through the macros at the end of this header.

#include "Runtime/ObjectModel/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class BaseAllocator;
class StackAllocator;
template <class Allocator> class TLSAllocator;

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    // When the allocator has nothing, answer null without the out-of-memory report.
    kAllocateOptionMayFail = 1,
};

const size_t kDefaultMemoryAlignment = 16;

// Alignments are rounded up to a multiple of 16 (0 counts as 16).
size_t RoundMemoryAlignment(size_t alignment);

// A fixed-size text buffer that formatted appends never overrun (they are cut at the end).
struct ReportText
{
    char* data;
    size_t capacity;
    size_t length;

    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class EngineMemoryManager
{
public:
    // Builds the manager in the static arena on first use.
    static EngineMemoryManager& Instance();

    // Null when the allocator has nothing (reported unless options has kAllocateOptionMayFail).
    void* Allocate(size_t size, size_t alignment, int32_t label, int options, const char* file, int line);
    // Null is ignored.
    void Deallocate(void* pointer, int32_t label);
    // Null keeps the old block.
    void* Reallocate(void* pointer, size_t size, size_t alignment, int32_t label, int options,
                     const char* file, int line);
    // Frees a block through whichever allocator owns it; a block no allocator owns is left alone.
    void ReleaseBlock(void* pointer);
    BaseAllocator* FindOwningAllocator(const void* pointer);
    // Null for kMemLabelCount and for custom labels without an allocator.
    BaseAllocator* AllocatorForLabel(int32_t label);

    // Gives the calling thread its temporary memory (size 0: 512 KB on the main thread, else 64 KB);
    // on the main thread the first call also builds the label allocators.
    void InitThreadAllocators(size_t size);
    // Per-thread clean-up at thread exit; on the main thread also destroys the label allocators.
    void DestroyAllocators();
    void SetThreadTempAllocatorSize(size_t size);
    void FrameMaintenance(bool cleanup);

    // Writes the out-of-memory report to the console and logs it as an error. The text is built in
    // static storage: the manager that just failed is never asked for memory to describe it.
    void ReportOutOfMemory(size_t size, size_t alignment, int32_t label, int line, const char* file);
    void AppendMemoryOverview(ReportText& text);
    // Called by the unused-asset sweep; they do nothing.
    static void IdentityHookA() {}
    static void IdentityHookB() {}

    // Serves a custom label (above kMemLabelCount) from an allocator the host owns. False when the
    // label is not custom or the table is full. Call before other threads allocate.
    bool RegisterCustomLabelAllocator(int32_t label, BaseAllocator* allocator);

    bool IsActive() const { return m_Active; }
    int GetRegisteredAllocatorCount() const { return m_RegisteredCount; }
    BaseAllocator* GetRegisteredAllocator(int index) const;
    BaseAllocator* GetFallbackAllocator() const { return m_Fallback; }
    TLSAllocator<StackAllocator>* GetTemporaryAllocator() const { return m_Temporary; }

    static const int kMaxRegisteredAllocators = 16;
    static const int kMaxCustomLabels = 16;

private:
    EngineMemoryManager();
    void CreateLabelAllocators();
    void RegisterAllocator(BaseAllocator* allocator);
    // The label's allocator, or the default label's for a label without one (logged once).
    BaseAllocator* AllocatorForLabelOrDefault(int32_t label);
    // Stops every allocation path from reaching a destroyed allocator.
    void ResetLabelTable(BaseAllocator* allocator);

    struct CustomLabelEntry
    {
        int32_t label;
        BaseAllocator* allocator;
    };

    int m_RegisteredCount = 0;
    bool m_AllocatorsCreated = false;
    bool m_Active = false;
    TLSAllocator<StackAllocator>* m_Temporary = nullptr;
    BaseAllocator* m_Fallback = nullptr;
    BaseAllocator* m_Registered[kMaxRegisteredAllocators] = {};
    // The label allocators after shutdown: they hand out nothing, but take back their blocks, which
    // static destructors free after the shutdown at exit.
    BaseAllocator* m_Retired[kMaxRegisteredAllocators] = {};
    int m_RetiredCount = 0;
    BaseAllocator* m_LabelTable[kMemLabelCount] = {};
    CustomLabelEntry m_CustomLabels[kMaxCustomLabels] = {};
    int m_CustomLabelCount = 0;
};

void* AllocLabelled(size_t size, int32_t label, size_t alignment, const char* file, int line);
void* AllocLabelledWithOptions(size_t size, size_t alignment, int32_t label, int options, const char* file,
                               int line);
void* ReallocLabelled(void* pointer, size_t size, size_t alignment, int32_t label, int options,
                      const char* file, int line);
void FreeLabelled(void* pointer, int32_t label);
inline void FreeLabelledB(void* pointer, int32_t label)
{
    FreeLabelled(pointer, label);
}
// Once at engine start, after RecordMainThreadID: the label allocators and the main thread's
// temporary memory.
void InitMainThreadAllocators();
// At engine shutdown on the main thread: every request goes to the fallback allocator afterwards.
void ShutdownThreadAllocators();

// Constructs a T in memory of the label; null (and nothing constructed) when memory is exhausted.
template <class T, class... Arguments>
T* NewLabelled(int32_t label, const char* file, int line, Arguments&&... arguments)
{
    void* memory = AllocLabelled(sizeof(T), label, alignof(T), file, line);
    return memory != nullptr ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template <class T> void DeleteLabelled(T* object, int32_t label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeLabelled(object, label);
}

// Allocation at an engine site: the calling file and line are recorded for the out-of-memory report.
#define OVRIN_MALLOC(label, size) AllocLabelled((size), (label), kDefaultMemoryAlignment, __FILE__, __LINE__)
#define OVRIN_MALLOC_ALIGNED(label, size, alignment)                                                         \
    AllocLabelled((size), (label), (alignment), __FILE__, __LINE__)
// May fail silently: null without the out-of-memory report.
#define OVRIN_MALLOC_NULL(label, size)                                                                       \
    AllocLabelledWithOptions((size), kDefaultMemoryAlignment, (label), kAllocateOptionMayFail, __FILE__,     \
                             __LINE__)
#define OVRIN_REALLOC(label, pointer, size)                                                                  \
    ReallocLabelled((pointer), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__,      \
                    __LINE__)
#define OVRIN_FREE(label, pointer) FreeLabelled((pointer), (label))
// OVRIN_NEW(Type, label)(arguments...) constructs; OVRIN_DELETE(pointer, label) destroys and frees.
#define OVRIN_NEW(Type, label) NewLabelledAt<Type>((label), __FILE__, __LINE__)
#define OVRIN_DELETE(pointer, label) DeleteLabelled((pointer), (label))

// The call object behind OVRIN_NEW: carries label and site to the constructor arguments.
template <class T> struct NewLabelledAt
{
    int32_t label;
    const char* file;
    int line;
    NewLabelledAt(int32_t label_, const char* file_, int line_) : label(label_), file(file_), line(line_) {}
    template <class... Arguments> T* operator()(Arguments&&... arguments) const
    {
        return NewLabelled<T>(label, file, line, std::forward<Arguments>(arguments)...);
    }
};

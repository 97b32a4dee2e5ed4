// The global operators new and delete, so that library and engine objects are labelled too
// (label "NewDelete"). The throwing forms keep the language's contract: after the manager has
// reported the exhaustion they throw std::bad_alloc rather than hand null to a constructor.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <new>

// Referenced by the manager so that the linker takes these operators from the archive whenever it
// takes the manager, even when the sanitizer runtime or the C++ library already defines them.
extern const bool g_GlobalNewDeleteReplaced = true;

namespace
{
void* NewBlock(size_t size, size_t alignment, const char* file)
{
    return EngineMemoryManager::Instance().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file,
                                                    0);
}

void* NewBlockOrThrow(size_t size, size_t alignment, const char* file)
{
    void* pointer = NewBlock(size == 0 ? 4 : size, alignment, file);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

void DeleteBlock(void* pointer) noexcept
{
    EngineMemoryManager::Instance().Deallocate(pointer, kMemNewDelete);
}
}

void* operator new(size_t size)
{
    return NewBlockOrThrow(size, kDefaultMemoryAlignment, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewBlockOrThrow(size, kDefaultMemoryAlignment, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, kDefaultMemoryAlignment, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, kDefaultMemoryAlignment, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return NewBlockOrThrow(size, static_cast<size_t>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewBlockOrThrow(size, static_cast<size_t>(alignment), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, static_cast<size_t>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, static_cast<size_t>(alignment), "Overloaded New[]");
}

void operator delete(void* pointer) noexcept
{
    DeleteBlock(pointer);
}

void operator delete[](void* pointer) noexcept
{
    DeleteBlock(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    DeleteBlock(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    DeleteBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
    DeleteBlock(pointer);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    DeleteBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(pointer);
}

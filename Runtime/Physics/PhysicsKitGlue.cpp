/*
 * Forwards the physics kit's memory requests to the engine's labelled allocator and its messages
 * to the engine log, through two objects that live in function statics.
 */
#include "Runtime/Physics/PhysicsKitGlue.h"

#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
constexpr size_t kKitAlignment = 16;
}

void* PhysicsKitAllocator::Allocate(size_t size, const char* file, int line)
{
    return AllocLabelled(size, kMemPhysics, kKitAlignment, file, line);
}

void PhysicsKitAllocator::Free(void* block)
{
    // Must name the same label as Allocate, since the block was taken under it.
    FreeLabelled(block, kMemPhysics);
}

void PhysicsKitErrorStream::ReportError(int code, const char* message, const char* file, int line)
{
    if (code == PhysicsKit::kErrorDebugWarning)
        return;
    LogEngineMessage(message, 0, file, line, kLogModeError);
}

int PhysicsKitErrorStream::ReportAssertViolation(const char* message, const char* file, int line)
{
    LogEngineMessage(message, 0, file, line, kLogModeAssert);
    return 0;
}

void PhysicsKitErrorStream::Print(const char* message)
{
    LogEngineMessage(message, 0, "", 0, kLogModeNote);
}

PhysicsKitAllocator& GetPhysicsKitAllocator()
{
    // Made on the first call and the same object from then on, so the kit may keep the reference
    // it is given.
    static PhysicsKitAllocator allocator;
    return allocator;
}

PhysicsKitErrorStream& GetPhysicsKitErrorStream()
{
    static PhysicsKitErrorStream stream;
    return stream;
}

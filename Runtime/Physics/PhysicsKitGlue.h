#pragma once
// The two objects the physics kit takes from the engine: its allocator (the engine memory manager,
// 16-byte aligned, under the physics label) and its error stream (the engine log). Process-wide,
// made before the kit.

#include "Platform/PhysicsKit/PhysicsKit.h"

class PhysicsKitAllocator final : public PhysicsKit::Allocator
{
public:
    void* Allocate(size_t size, const char* file, int line) override;
    void Free(void* block) override;
};

class PhysicsKitErrorStream final : public PhysicsKit::OutputStream
{
public:
    // The kit's debug warnings are dropped; every other code is logged as an error at the kit's site.
    void ReportError(int code, const char* message, const char* file, int line) override;
    // Logged as an assertion; the kit goes on.
    int ReportAssertViolation(const char* message, const char* file, int line) override;
    void Print(const char* message) override;
};

PhysicsKitAllocator& GetPhysicsKitAllocator();
PhysicsKitErrorStream& GetPhysicsKitErrorStream();

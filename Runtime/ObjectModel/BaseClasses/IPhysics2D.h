#pragma once
// The 2D physics layer as the rest of the engine sees it.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // The managed Collision2D of a collision message's record (kMessageParameterCollision2D), as a
    // managed object header; null when nothing can make it.
    virtual void* ConvertCollision2D(void* record)
    {
        (void)record;
        return nullptr;
    }
};

// The process-wide slot: null until the module's start-up sets it.
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* instance);

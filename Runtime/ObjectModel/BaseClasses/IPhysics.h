#pragma once
// The 3D physics layer as the rest of the engine sees it; its operations come with that layer.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

class IPhysics
{
public:
    virtual ~IPhysics() = default;
};

// The process-wide slot: null until the module's start-up sets it.
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);

#pragma once
// The state-machine animation layer as the rest of the engine sees it; its operations come with that layer.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

class IAnimation
{
public:
    virtual ~IAnimation() = default;
};

// The process-wide slot: null until the module's start-up sets it.
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* instance);

#pragma once
// How legacy networking reads and writes the states of legacy animation; the operations come with that layer.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
};

// The process-wide slot: null until the module's start-up sets it.
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* instance);

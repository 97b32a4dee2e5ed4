#pragma once
// How legacy networking reads and writes the play state of a legacy Animation component, one record
// per state in the component's state order. The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

#include <cstdint>

class Object;

struct AnimationNetworkState
{
    bool enabled = false;
    float weight = 0;
    float time = 0;
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // The states of animation (built first when they were not); 0 for an object that is no component
    // of legacy animation.
    virtual int GetStateCount(Object& animation)
    {
        (void)animation;
        return 0;
    }
    // At most count records, and no more than the component has states.
    virtual void ReadStates(Object& animation, AnimationNetworkState* records, int count)
    {
        (void)animation, (void)records, (void)count;
    }
    virtual void WriteStates(Object& animation, const AnimationNetworkState* records, int count)
    {
        (void)animation, (void)records, (void)count;
    }
};

// The process-wide slot: null until the module's start-up sets it.
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* instance);

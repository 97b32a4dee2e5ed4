#pragma once
// Process-wide lists of plain callbacks through which modules react to a few engine events without
// being known to the code that raises them. Fixed size and allocation-free; main thread only.

typedef void (*GlobalCallback)();

class GlobalCallbackList
{
public:
    static constexpr int kSlotCount = 6;

    // Stores the callback in the first free slot; does nothing when all slots are in use. The same
    // callback registered twice takes two slots.
    void Register(GlobalCallback callback);
    // Frees every slot holding the callback; the other slots do not move.
    void Unregister(GlobalCallback callback);
    // Calls each registered callback, slot 0 first.
    void Invoke();

private:
    GlobalCallback m_Slots[kSlotCount] = {};
};

// Indices of the lists the engine raises.
enum GlobalCallbackListIndex
{
    kGlobalCallbacksDidLoadLevel = 0,         // a newly loaded level has been integrated
    kGlobalCallbacksAnimationModule = 1,      // registered by the animation module; never raised
    kGlobalCallbacksDidUnloadScene = 2,       // the previous scene's objects and managers are gone
    kGlobalCallbacksGraphicsInitialized = 5,  // graphics are up and the default shader is loaded
    kGlobalCallbackListCount = 8,
};

struct GlobalCallbacks
{
    GlobalCallbackList lists[kGlobalCallbackListCount];

    GlobalCallbackList& operator[](int index) { return lists[index]; }
};

// The one process-wide record; all slots are empty before any static initialiser can register.
GlobalCallbacks& GetGlobalCallbacks();

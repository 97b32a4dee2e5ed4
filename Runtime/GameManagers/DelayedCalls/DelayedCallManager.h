#pragma once
// DelayedCallManager: runs native callbacks on engine objects later: after a delay, from a later
// frame, or repeatedly, at the fixed points of the frame where the player loop calls Update with one
// mode bit. Script Invoke and InvokeRepeating, coroutine resumption, script Start scheduling and
// delayed destruction are built on it. Calls are kept sorted by due time, so a pass stops at the
// first call not yet due. Main thread only; global manager in slot 8; nothing serialized.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/Memory/MemoryPoolAllocator.h"

#include <set>

// Where a call may run (the player loop's pass bits), and its frame condition.
enum DelayedCallMode
{
    kRunFixedFrameRate = 0x1,   // in every fixed time step
    kRunDynamicFrameRate = 0x2, // after Update and again after LateUpdate
    kRunStartupFrame = 0x4,     // early in the frame, before the fixed steps
    kWaitForNextFrame = 0x8,    // not before the frame after the one it was made (or last ran) in
    kEndOfFrame = 0x20,         // after rendering
};

class DelayedCallManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, 98)
public:
    using Callback = void (*)(Object* object, void* userData);
    // Releases user data: for a call dropped without running, and after a one-shot call ran.
    using CleanupFunction = void (*)(void* userData);
    // Answers 1 for a call to cancel.
    using MatchFunction = int (*)(void* callUserData, void* matchData);

    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    // Runs ClearAll.
    ~DelayedCallManager() override;

    // Schedules callback on the object (by instance ID) at current time + delay; a delay of exactly
    // 0 counts as -1 (due at once). A repeat rate other than 0 repeats the call that often. A call
    // made during a pass is never run by that pass.
    void CallDelayed(Callback callback, int instanceID, float delay, void* userData, float repeatRate,
                     CleanupFunction cleanup, int mode);
    // Removes the object's calls of callback for which match (when given) answers 1 with (the call's
    // user data, matchData); each removed call's user data is cleaned up.
    void CancelCalls(int instanceID, Callback callback, MatchFunction match, void* matchData);
    void CancelCallsMatchingEither(int instanceID, Callback first, Callback second);
    // One pass: runs, in due order, the due calls that share a bit with modeMask. A call whose object
    // is gone is dropped with its clean-up. Callbacks may schedule and cancel calls freely.
    void Update(int modeMask);
    // Cleans up every call's user data and drops them all.
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }
    // The calls whose object is alive: the rest only wait to be dropped when due.
    size_t CountCallsOfLiveObjects() const;

private:
    struct DelayedCall
    {
        float time; // due time; the sort key
        int frame;  // first frame the call may run in; -1 for none
        float repeatRate;
        bool repeat;
        void* userData;
        Callback callback;
        CleanupFunction cleanup;
        int instanceID;
        int mode;
        int updateCount; // the manager's update count when the call was made

        // Equal times keep the order of scheduling: a multiset inserts after its equals.
        bool operator<(const DelayedCall& other) const { return time < other.time; }
        void Cleanup() const
        {
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
    };
    using Container = std::multiset<DelayedCall, std::less<DelayedCall>, MemoryPoolAllocator<DelayedCall>>;

    // Erases the call, first moving the running pass's cursor past it.
    void Remove(Container::iterator call);
    // Erases every call that matches, then runs their clean-ups in due order.
    template <class Matches>
    void CancelMatching(Matches matches);

    Container m_Calls;
    Container::iterator m_NextCall; // what the running pass visits next
    int m_UpdateCount;
};

// The manager in slot 8.
DelayedCallManager& GetDelayedCallManager();

// Destroys the object immediately once delay seconds have passed, in the fixed-step or update passes
// (script Destroy with a positive delay). A null object schedules nothing that could run.
void DestroyObjectDelayed(Object* object, float delay);

void RegisterClassCallbacks_DelayedCallManager();

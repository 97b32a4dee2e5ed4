/*
 * Keeps callbacks in a set sorted by due time and runs those that are due each time Update is
 * called. CallDelayed turns a delay into a due time, a first frame and a stamp of the current
 * pass, and Update tests these three along with the mode bits. Removals go through Remove, which
 * keeps the running pass's cursor valid, so callbacks and clean-ups may cancel calls while a pass
 * walks the set. A call holds its object by instance ID and looks it up when due, so the object
 * may die first.
 */
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/GameManagers/Time/TimeManager.h"

#include <cmath>
#include <limits>
#include <iterator>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)

namespace
{
// The due time after offset seconds. NaN has no place in the order: such a call never comes due
// (until cancelled).
float DueTime(double time, double offset)
{
    // The sum is made in double and rounded to float once; Update rounds the current time the same
    // way, so the two compare at equal precision.
    const float due = static_cast<float>(time + offset);
    return std::isnan(due) ? std::numeric_limits<float>::infinity() : due;
}
}

// m_Calls is declared before m_NextCall, so its end() exists by the time the cursor is set from
// it. Outside a pass the cursor rests at end().
DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_NextCall(m_Calls.end()), m_UpdateCount(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    // Destroying the set alone would drop the calls without releasing their user data.
    ClearAll();
}

void DelayedCallManager::CallDelayed(Callback callback, int instanceID, float delay, void* userData,
                                     float repeatRate, CleanupFunction cleanup, int mode)
{
    // The polled readings, not the manager: a program without a time manager (a tool, a test) may
    // still destroy objects or start coroutines, which then run at time 0.
    const TimeReadings& time = GetPolledTime();
    DelayedCall call;
    // With a delay of 0 at time 5 the due time is 4, which sorts the call ahead of those due at 5.
    const double effectiveDelay = delay == 0.0f ? -1.0 : static_cast<double>(delay);
    call.time = DueTime(time.GetCurTime(), effectiveDelay);
    // -1 is below any frame count, so the frame test in Update lets such a call through.
    call.frame = (mode & kWaitForNextFrame) ? time.GetFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.instanceID = instanceID;
    call.mode = mode;
    // Update raises the count before it walks, so a call made during the pass carries that pass's
    // number and is skipped, while one made between passes carries an older number and may run in
    // the next.
    call.updateCount = m_UpdateCount;
    m_Calls.insert(call);
}

void DelayedCallManager::Remove(Container::iterator call)
{
    // Matters when a callback cancels the call the pass would visit next: the cursor steps on
    // before its node is erased.
    if (m_NextCall == call)
        ++m_NextCall;
    m_Calls.erase(call);
}

template <class Matches>
void DelayedCallManager::CancelMatching(Matches matches)
{
    std::vector<DelayedCall> removed;
    for (Container::iterator call = m_Calls.begin(); call != m_Calls.end();)
    {
        // Steps on before the erase, which invalidates only the erased call's iterator. For the
        // same reason a matcher must not add to or remove from the calls itself.
        Container::iterator current = call++;
        if (!matches(*current))
            continue;
        removed.push_back(*current);
        Remove(current);
    }
    // Only once the walk is over: a clean-up may cancel further calls.
    for (const DelayedCall& call : removed)
        call.Cleanup();
}

size_t DelayedCallManager::CountCallsOfLiveObjects() const
{
    size_t live = 0;
    // An ID whose object is gone finds null and adds 0. The calls stay as they are; dropping dead
    // ones is left to Update.
    for (const DelayedCall& call : m_Calls)
        live += Object::FindByInstanceIDUnlocked(call.instanceID) != nullptr;
    return live;
}

void DelayedCallManager::CancelCalls(int instanceID, Callback callback, MatchFunction match, void* matchData)
{
    CancelMatching([&](const DelayedCall& call) {
        return call.instanceID == instanceID && call.callback == callback &&
               (match == nullptr || match(call.userData, matchData) == 1);
    });
}

void DelayedCallManager::CancelCallsMatchingEither(int instanceID, Callback first, Callback second)
{
    CancelMatching([&](const DelayedCall& call) {
        return call.instanceID == instanceID && (call.callback == first || call.callback == second);
    });
}

void DelayedCallManager::Update(int modeMask)
{
    const TimeReadings& timeManager = GetPolledTime();
    const float time = static_cast<float>(timeManager.GetCurTime());
    const int frame = timeManager.GetFrameCount();
    ++m_UpdateCount;

    Container::iterator call = m_Calls.begin();
    // The set is sorted, so the first call with a later due time ends the pass. A call due exactly
    // now still runs.
    while (call != m_Calls.end() && !(call->time > time))
    {
        m_NextCall = std::next(call);
        if ((call->mode & modeMask) == 0 || call->updateCount == m_UpdateCount || call->frame > frame)
        {
            call = m_NextCall;
            continue;
        }
        // A copy, because Remove destroys the stored call before its callback and clean-up are
        // run.
        const DelayedCall due = *call;
        Object* object = Object::FindByInstanceIDUnlocked(due.instanceID);
        if (object == nullptr)
        {
            Remove(call);
            due.Cleanup();
        }
        else if (due.repeat)
        {
            DelayedCall next = due;
            // Counts from the due time, not from now, so late passes cause no drift. With a due
            // time of 1.0, a rate of 0.25 and the time at 1.6, the call runs for 1.0, 1.25 and 1.5
            // in this pass and stays queued for 1.75.
            next.time = DueTime(due.time, due.repeatRate);
            if (due.mode & kWaitForNextFrame)
                next.frame = frame + 1;
            // Queued before the callback runs, so the callback can cancel its own repetition. That
            // cancel also cleans up the user data, which the callback must not use afterwards.
            const Container::iterator placed = m_Calls.insert(next);
            // A period that has elapsed again runs again in this pass; a time that did not advance
            // (a negative rate, or one lost to float precision) waits for the next pass.
            if (next.time > due.time && std::next(call) == placed)
                m_NextCall = placed;
            Remove(call);
            due.callback(object, due.userData);
        }
        else
        {
            // Taken out first, so a cancel from inside the callback can't find this call and clean
            // up its user data a second time.
            Remove(call);
            due.callback(object, due.userData);
            due.Cleanup();
        }
        call = m_NextCall;
    }
    m_NextCall = m_Calls.end();
}

void DelayedCallManager::ClearAll()
{
    // Calls that a clean-up schedules are added after the walk and so remain in the set.
    CancelMatching([](const DelayedCall&) { return true; });
}

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetGameManagerBySlot(kDelayedCallManagerSlot));
}

namespace
{
void DestroyObjectDelayedCallback(Object* object, void*)
{
    DestroyObjectImmediate(object, 0);
}
}

void DestroyObjectDelayed(Object* object, float delay)
{
    // Only the ID is kept, so if the object is destroyed earlier the call is dropped when due.
    // With both bits set, whichever of the two kinds of pass comes first after the due time runs
    // it.
    GetDelayedCallManager().CallDelayed(&DestroyObjectDelayedCallback, object != nullptr ? object->GetInstanceID() : 0,
                                        delay, nullptr, 0.0f, nullptr, kRunFixedFrameRate | kRunDynamicFrameRate);
}

void RegisterClassCallbacks_DelayedCallManager()
{
    RegisterClassCallbacks(DelayedCallManager::kClassID, &DelayedCallManager::RegisterClass, nullptr, nullptr, nullptr);
}

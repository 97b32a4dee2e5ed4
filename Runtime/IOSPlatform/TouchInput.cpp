/*
 * Collects touch events in a live table and publishes them to the engine one frame at a time.
 * HandleTouchEvent writes s_Live as events arrive; UpdateTouchesForFrame settles the phases,
 * copies the table to s_Snapshot and advances s_InputFrame. The query functions read the copy, so
 * events arriving later don't change what a frame sees. Each record carries the frame of its last
 * change, and comparing it with s_InputFrame decides whether deltas restart, a slot is freed or a
 * touch counts as active. ResetTouchTable must run before the first event, because it hands out
 * the finger ids.
 */
#include "Runtime/IOSPlatform/TouchInput.h"

#include "Runtime/IOSPlatform/MotionSensors.h"

#include "Runtime/IOSPlatform/GameControllers.h"
#include "Runtime/IOSPlatform/MouseEmulation.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
// Slots below count may be free: a slot keeps its index, and so its finger id, while other touches
// come and go.
struct TouchTable
{
    TouchRecord records[kMaxTouchCount];
    unsigned count = 0;
};

TouchTable s_Live;
TouchTable s_Snapshot;
uint32_t s_InputFrame = 1;
const TouchView* s_MainView = nullptr;
std::set<const TouchView*> s_IgnoredViews;
std::set<const TouchView*> s_MainRelativeViews;

bool IsFinished(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

// Running: its end has not been seen, neither deferred nor (within this frame) as the phase.
bool StillRuns(const TouchRecord& record)
{
    // A platform may reuse an identity within the frame in which its touch ended. Such a record no
    // longer matches, so the new touch gets a slot of its own and the ended one is still reported.
    return !IsFinished(record.deferredPhase) && !(record.frame >= s_InputFrame && IsFinished(record.touch.phase));
}

void ResetRecordForPhase(TouchRecord& record, int32_t phase)
{
    record.touch.positionDeltaX = record.touch.positionDeltaY = 0;
    record.touch.timeDelta = 0;
    record.touch.tapCount = 0;
    record.touch.phase = phase;
    record.deferredPhase = 0;
}

// Looks for the running touch first and only then takes the lowest free slot. A slot just taken
// keeps its old frame number, which is below s_InputFrame, so ApplyPhase treats the event as the
// first of its frame.
TouchRecord* SlotFor(const void* identity)
{
    for (unsigned i = 0; i < s_Live.count; ++i)
    {
        if (s_Live.records[i].identity == identity && StillRuns(s_Live.records[i]))
            return &s_Live.records[i];
    }
    for (unsigned i = 0; i < kMaxTouchCount; ++i)
    {
        if (s_Live.records[i].identity == nullptr)
        {
            s_Live.records[i].identity = identity;
            s_Live.count = std::max(s_Live.count, i + 1);
            return &s_Live.records[i];
        }
    }
    return nullptr; // all 128 taken: dropped
}

// Merges an event into what the frame already holds. The first event of a frame restarts the
// deltas; later ones add to them and change the phase only where the engine would otherwise miss
// something.
void ApplyPhase(TouchRecord& record, const PlatformTouch& touch)
{
    const int32_t phase = touch.phase;
    if (phase == kTouchBegan)
    {
        record.timestamp = static_cast<float>(touch.timestamp);
        ResetRecordForPhase(record, phase);
    }
    else if (record.frame < s_InputFrame)
        ResetRecordForPhase(record, phase);
    else if (IsFinished(phase))
    {
        // Began must be seen for one frame. With Began and Ended both in frame 5, the snapshot of
        // frame 5 shows Began, and the update of frame 6 moves the deferred Ended into the phase.
        if (record.touch.phase == kTouchBegan)
            record.deferredPhase = phase;
        else
            record.touch.phase = phase;
    }
    else if (phase == kTouchMoved && record.touch.phase == kTouchStationary)
        record.touch.phase = kTouchMoved;
}

void ApplyCoordinates(TouchRecord& record, const PlatformTouch& touch)
{
    // With a main view set, a main-relative touch is shifted by its view's origin and scaled by
    // the main view's size. Without one it falls back to its own view.
    const bool mainRelative = s_MainView != nullptr && s_MainRelativeViews.count(touch.view) != 0;
    const TouchView& reference = mainRelative ? *s_MainView : *touch.view;
    const float offsetX = mainRelative ? touch.view->originX : 0.0f;
    const float offsetY = mainRelative ? touch.view->originY : 0.0f;
    const float x = touch.x + offsetX, y = touch.y + offsetY;
    record.touch.rawPositionX = x;
    record.touch.rawPositionY = y;
    ViewPointToScreen(x, y, reference, record.touch.positionX, record.touch.positionY);
    float previousX, previousY;
    ViewPointToScreen(touch.previousX + offsetX, touch.previousY + offsetY, reference, previousX, previousY);
    // Added up, not assigned, so that several moves within one frame give their total.
    record.touch.positionDeltaX += record.touch.positionX - previousX;
    record.touch.positionDeltaY += record.touch.positionY - previousY;
}

void ReleaseFinishedSlots()
{
    unsigned highest = 0;
    for (unsigned i = 0; i < s_Live.count; ++i)
    {
        TouchRecord& record = s_Live.records[i];
        // A touch that ended in the current frame stays until the snapshot has copied it: one
        // ended in frame 5 is freed by the first event handled in frame 6.
        if (record.frame < s_InputFrame && (record.identity == nullptr || IsFinished(record.touch.phase)))
            record.identity = nullptr;
        if (record.identity != nullptr)
            highest = i + 1;
    }
    // The count shrinks to the highest used slot plus one: with slots 0 and 2 in use it is 3, and
    // slot 1 is open to the next touch.
    s_Live.count = highest;
}

template <class Visit>
void ForEachActiveSnapshotRecord(Visit&& visit)
{
    for (unsigned i = 0; i < s_Snapshot.count; ++i)
    {
        const TouchRecord& record = s_Snapshot.records[i];
        // The frame number has advanced since the copy, so the snapshot's own frame is
        // s_InputFrame - 1. Records of touches that finished in earlier frames, but whose slots
        // are not yet freed, fail this test. A visitor returning false stops the walk.
        if (record.identity != nullptr && record.frame == s_InputFrame - 1 && !visit(record))
            return;
    }
}
}

void SetMainTouchView(const TouchView* view)
{
    // The pointer is kept and read at later events, so the view must stay alive until another, or
    // null, is set.
    s_MainView = view;
}

// Scales by the view's size, which must not be zero, and flips the vertical axis. In a 320 by 480
// view on a 640 by 960 screen, the point (80, 120) becomes (160, 720).
void ViewPointToScreen(float x, float y, const TouchView& view, float& screenX, float& screenY)
{
    const float width = static_cast<float>(GetScreenState().currentWidth);
    const float height = static_cast<float>(GetScreenState().currentHeight);
    screenX = x / view.width * width;
    screenY = (1.0f - y / view.height) * height;
}

void HandleTouchEvent(const PlatformTouch* changed, size_t changedCount, const void* const* all, size_t allCount)
{
    // Must precede SlotFor: a finished touch from an earlier frame would still match its identity
    // there.
    ReleaseFinishedSlots();
    for (size_t t = 0; t < changedCount; ++t)
    {
        const PlatformTouch& touch = changed[t];
        if (touch.view == nullptr || s_IgnoredViews.count(touch.view) != 0)
            continue;
        TouchRecord* record = SlotFor(touch.identity);
        if (record == nullptr)
            continue;
        ApplyPhase(*record, touch);
        ApplyCoordinates(*record, touch);
        record->touch.tapCount = touch.tapCount;
        record->touch.timeDelta += std::max(0.0f, static_cast<float>(touch.timestamp) - record->timestamp);
        // Stamped after ApplyPhase, which needs the old frame number to recognise the first event
        // of a frame.
        record->frame = s_InputFrame;
        record->timestamp = std::max(0.0f, static_cast<float>(touch.timestamp));
        record->touch.timeDelta = std::max(0.0f, record->touch.timeDelta);
    }
    for (unsigned i = 0; i < s_Live.count; ++i)
    {
        TouchRecord& record = s_Live.records[i];
        if (record.identity == nullptr || IsFinished(record.touch.phase) || IsFinished(record.deferredPhase))
            continue;
        // A touch the platform no longer lists will get no end event and would hold its slot.
        // Canceling it lets ReleaseFinishedSlots free it. Touches with a deferred end were skipped
        // above, since their absence from the list is expected.
        if (std::find(all, all + allCount, record.identity) == all + allCount)
        {
            record.touch.phase = kTouchCanceled;
            ErrorString("Stale touch detected!");
        }
    }
}

void UpdateTouchesForFrame()
{
    for (unsigned i = 0; i < s_Live.count; ++i)
    {
        TouchRecord& record = s_Live.records[i];
        // Records changed by an event in this frame already hold the phase to report. The rest
        // either take their deferred end or become stationary.
        if (record.identity == nullptr || record.frame >= s_InputFrame || IsFinished(record.touch.phase))
            continue;
        if (IsFinished(record.deferredPhase))
        {
            record.touch.phase = record.deferredPhase;
            record.deferredPhase = 0;
        }
        else
            record.touch.phase = kTouchStationary;
        record.touch.positionDeltaX = record.touch.positionDeltaY = 0;
        record.frame = s_InputFrame;
    }
    s_Snapshot.count = s_Live.count;
    std::copy(s_Live.records, s_Live.records + s_Live.count, s_Snapshot.records);
    // Advanced after the copy, because the snapshot queries look for the previous frame number.
    ++s_InputFrame;
    EmulateMouseFromTouches();
    UpdateGameControllers();
}

unsigned GetActiveTouchCount()
{
    unsigned count = 0;
    ForEachActiveSnapshotRecord([&](const TouchRecord&) { return ++count, true; });
    return count;
}

int GetActiveTouch(unsigned index, Touch& out)
{
    int found = 0;
    ForEachActiveSnapshotRecord(
        [&](const TouchRecord& record)
        {
            // Counts down over the active records, so index 0 stops at the first one.
            if (index-- != 0)
                return true;
            out = record.touch;
            found = 1;
            return false;
        });
    return found;
}

unsigned GetTouchesDownCount()
{
    unsigned count = 0;
    for (unsigned i = 0; i < s_Snapshot.count; ++i)
    {
        const TouchRecord& record = s_Snapshot.records[i];
        // Needs no frame test: the update has brought each unfinished record to the snapshot's
        // frame.
        if (record.identity != nullptr && !IsFinished(record.touch.phase))
            ++count;
    }
    return count;
}

void ResetTouchTable()
{
    s_Live.count = s_Snapshot.count = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchRecord& record = s_Live.records[i];
        record = TouchRecord{};
        // The finger id is the slot's index and is set nowhere else, so successive touches in one
        // slot share it.
        record.touch.fingerId = i;
        record.touch.phase = kTouchCanceled;
    }
}

void StartTouchInput()
{
    // Starting at 1 keeps the cleared records, whose frame is 0, older than the current frame.
    s_InputFrame = 1;
    ResetTouchTable();
    ClearAccelerationEvents();
}

// This machine's window never reports device orientations, so there are no orientation
// notifications to end here.
void InitializeTouchInput()
{
    ResetTouchTable();
    ClearAccelerationEvents();
}

uint32_t GetInputFrameNumber()
{
    return s_InputFrame;
}

void RegisterTouchView(const TouchView* view, int mode)
{
    // Removing the view first keeps it in at most one set when its mode changes.
    UnregisterTouchView(view);
    if (mode == 0)
        s_IgnoredViews.insert(view);
    else if (mode == 1)
        s_MainRelativeViews.insert(view);
}

void UnregisterTouchView(const TouchView* view)
{
    s_IgnoredViews.erase(view);
    s_MainRelativeViews.erase(view);
}

#pragma once
// Touch tracking: the platform's touch events become a fixed table of 128 touch records, and once
// per frame a snapshot of it is what the engine reads (phases, positions, deltas, tap counts).
// A touch that begins and ends within one frame is reported as Began, then Ended the frame after.
// Main thread only.

#include <cstddef>
#include <cstdint>

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

inline constexpr int kMaxTouchCount = 128;

// A view that takes touches: its bounds in points and its origin within the main view.
struct TouchView
{
    float width;
    float height;
    float originX = 0;
    float originY = 0;
};

// One touch as the platform reports it in an event; identity stays the same for the touch's life.
struct PlatformTouch
{
    const void* identity;
    const TouchView* view;
    int32_t phase;
    float x, y;                 // location in its view, points, origin top left
    float previousX, previousY; // the location at the touch's previous event
    int32_t tapCount;
    double timestamp;
};

// The engine's managed Touch layout: the first seven fields of a record.
struct Touch
{
    int32_t fingerId;
    float positionX, positionY;
    float rawPositionX, rawPositionY;
    float positionDeltaX, positionDeltaY;
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
};

struct TouchRecord
{
    Touch touch;
    const void* identity; // null: a free slot
    uint32_t frame;
    float timestamp;
    int32_t deferredPhase;
};

// The main view; touches on main-view-relative views are reported in its coordinates.
void SetMainTouchView(const TouchView* view);
// changed: the touches of the event; all: every touch the event knows (for the stale check).
void HandleTouchEvent(const PlatformTouch* changed, size_t changedCount, const void* const* all, size_t allCount);
// Once per frame before the engine reads input; ends with the mouse emulation and the game
// controllers.
void UpdateTouchesForFrame();

unsigned GetActiveTouchCount();
// 1 and the index-th active touch of the snapshot; 0 (out untouched) past the active count.
int GetActiveTouch(unsigned index, Touch& out);
unsigned GetTouchesDownCount();

void ResetTouchTable();
// Frame number 1, an empty table and no acceleration events (graphics start).
void StartTouchInput();
// An empty table and no acceleration events, the frame number kept (the player's shutdown).
void InitializeTouchInput();
uint32_t GetInputFrameNumber();

// Mode 0: touches on the view are ignored; 1: reported relative to the main view; else neither.
void RegisterTouchView(const TouchView* view, int mode);
void UnregisterTouchView(const TouchView* view);

// View points to screen pixels, origin bottom left, through the screen's current size.
void ViewPointToScreen(float x, float y, const TouchView& view, float& screenX, float& screenY);

#pragma once
// The avatar recorder: an Animator's evaluation memory copied frame by frame with a time stamp, in
// a ring of a fixed number of entries or a list that grows, and the recorded frame for a time handed
// back, so that an Animator can be scrubbed back through recorded time. Main thread only.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"

#include <cstdint>
#include <vector>

namespace corvalt::animation
{
class AvatarPlayback
{
public:
    explicit AvatarPlayback(int32_t memoryLabel);
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;
    virtual ~AvatarPlayback();

    // No frame storage (recording refused).
    static constexpr int32_t kNoStorage = -1;
    // Every recorded frame is appended.
    static constexpr int32_t kUnbounded = 0;

    // Drops every frame and starts over with the storage: kNoStorage, kUnbounded or a ring of that
    // many entries.
    void SetFrameCount(int32_t frameCount);
    int32_t GetFrameCount() const { return m_FrameCount; }
    // Frees every recorded frame and empties the entries; the indices stay.
    void Clear();

    // A copy of memory, timed 0 for the first frame and the cursor's time plus timeStep after;
    // without storage, warns and records nothing. A ring drops its oldest frame when full.
    void RecordFrame(float timeStep, const AvatarMemory& memory);
    // The last frame recorded at or before time (the oldest when all are later, the newest when none
    // is), which becomes the cursor, with its time; null, time left alone, before any recording.
    const AvatarMemory* PlayFrame(float time, float& frameTime);
    // -1 while the cursor is -1.
    float GetCursorTime() const;
    float GetStopTime() const;

    int32_t GetStart() const { return m_Start; }
    int32_t GetStop() const { return m_Stop; }
    int32_t GetCursor() const { return m_Cursor; }
    // The entry's time; -1 outside the entries.
    float GetFrameTime(int32_t index) const;

private:
    struct Frame
    {
        AvatarMemory* memory = nullptr;
        float time = 0;
    };
    int32_t Next(int32_t index) const;
    float TimeAt(int32_t index) const;

    std::vector<Frame> m_Frames;
    int32_t m_FrameCount = kNoStorage;
    int32_t m_Start = -1;
    int32_t m_Stop = -1;
    int32_t m_Cursor = -1;
    memory::CorvaltAllocator m_Allocator;
};
} // namespace corvalt::animation

/*
 * Keeps cloned evaluation memories in a vector used either as a ring or as a growing list, with
 * three indices over it: the oldest frame, the newest and the cursor. Recording advances the
 * cursor and makes it the newest frame; playing back only moves the cursor, so the next recording
 * continues from there. SetFrameCount must choose a storage first, since a new recorder has none.
 */
#include "Runtime/Animation/StateMachine/AvatarPlayback.h"

#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace corvalt::animation
{
AvatarPlayback::AvatarPlayback(int32_t memoryLabel) : m_Allocator(memoryLabel) {}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::SetFrameCount(int32_t frameCount)
{
    Clear();
    m_FrameCount = frameCount < 0 ? kNoStorage : frameCount;
    m_Start = m_Stop = m_Cursor = -1;
    // A ring holds its entries from the start.
    if (m_FrameCount > 0)
        m_Frames.resize(size_t(m_FrameCount));
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        m_Allocator.Deallocate(frame.memory);
    m_Frames.clear();
}

// In a ring of 3, index 2 is followed by 0. From -1 it gives 0, which is how the first recording
// lands in the first entry.
int32_t AvatarPlayback::Next(int32_t index) const
{
    ++index;
    return m_FrameCount > 0 && index >= m_FrameCount ? 0 : index;
}

float AvatarPlayback::TimeAt(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Frames.size() ? m_Frames[size_t(index)].time : -1.0f;
}

float AvatarPlayback::GetFrameTime(int32_t index) const
{
    return TimeAt(index);
}

void AvatarPlayback::RecordFrame(float timeStep, const AvatarMemory& memory)
{
    // A ring without its entries (Clear ran) records nothing either.
    if (m_FrameCount == kNoStorage || (m_FrameCount > 0 && m_Frames.size() != size_t(m_FrameCount)))
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    // Read before the cursor moves, because the new time builds on the frame the cursor still
    // points at.
    const float time = m_Start == -1 ? 0.0f : TimeAt(m_Cursor) + timeStep;
    uint32_t size = 0;
    // The clone comes before any index changes, so a failed one leaves the recording intact.
    AvatarMemory* copy = CloneMemoryBlob(memory, m_Allocator, size);
    if (copy == nullptr)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    m_Cursor = Next(m_Cursor);
    // The first frame moves the start from -1 to 0. Later, in a full ring of 3 starting at 0, the
    // cursor wraps from 2 to 0 and pushes the start to 1.
    if (m_Start == -1 || m_Cursor == m_Start)
        m_Start = Next(m_Start);
    m_Stop = m_Cursor;
    if (m_FrameCount > 0)
    {
        Frame& entry = m_Frames[size_t(m_Cursor)];
        m_Allocator.Deallocate(entry.memory);
        entry = {copy, time};
    }
    else
    {
        // Recording after playing back continues from the cursor: later frames are dropped.
        for (size_t i = size_t(m_Cursor); i < m_Frames.size(); ++i)
            m_Allocator.Deallocate(m_Frames[i].memory);
        // With 5 frames and the cursor played back to 2, the new frame becomes index 3 and the old
        // 3 and 4 are gone.
        m_Frames.resize(size_t(m_Cursor));
        m_Frames.push_back({copy, time});
    }
}

const AvatarMemory* AvatarPlayback::PlayFrame(float time, float& frameTime)
{
    if (m_Start == -1)
        return nullptr;
    int32_t chosen = m_Start;
    // For times 0, 0.5 and 1, asking for 0.7 stops at 1 and keeps 0.5. Stopping at the first later
    // frame relies on times that do not decrease from start to stop.
    for (int32_t index = m_Start;; index = Next(index))
    {
        // Written as a negation so that a NaN time also stops at once, on the oldest frame.
        if (!(TimeAt(index) <= time))
            break;
        chosen = index;
        if (index == m_Stop)
            break;
    }
    m_Cursor = chosen;
    frameTime = TimeAt(chosen);
    return m_Frames[size_t(chosen)].memory;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_Cursor == -1 ? -1.0f : TimeAt(m_Cursor);
}

float AvatarPlayback::GetStopTime() const
{
    return m_Cursor == -1 ? -1.0f : TimeAt(m_Stop);
}
} // namespace corvalt::animation

#include "Platform/Application/DisplayLink.h"

#include "Platform/Application/RunLoop.h"
#include "Platform/System/MonotonicClock.h"

DisplayLink::DisplayLink(std::function<void()> action, int frameInterval)
    : m_Action(std::move(action)), m_FrameInterval(frameInterval < 1 ? 1 : frameInterval)
{
    m_NextTick = GetMonotonicTicks() + kRefreshTicks * static_cast<uint64_t>(m_FrameInterval);
    RunLoopAddDisplayLink(this);
}

DisplayLink::~DisplayLink()
{
    RunLoopRemoveDisplayLink(this);
}

void DisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
}

bool DisplayLink::FireIfDue(uint64_t now)
{
    if (m_Unpaced)
        m_NextTick = now; // due again at once: the run loop never sleeps for it
    else
    {
        if (now < m_NextTick)
            return false;
        const uint64_t period = kRefreshTicks * static_cast<uint64_t>(m_FrameInterval);
        // The next grid point after now: ticks missed while busy or paused are dropped.
        m_NextTick += ((now - m_NextTick) / period + 1) * period;
    }
    if (m_Paused)
        return false;
    m_TickCount++;
    m_Action();
    return true;
}

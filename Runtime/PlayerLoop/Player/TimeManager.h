#pragma once
// TimeManager: the least of it that its readers need so far (the active clock's time and the frame
// count); the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, 5)
public:
    using Super::Super;

    // Per frame: counts the frame.
    virtual void Update() { ++m_FrameCount; }
    void SetTime(double time) { m_Time = time; }

    double GetCurTime() const { return m_Time; }
    int GetFrameCount() const { return m_FrameCount; }

private:
    double m_Time = 0.0;
    int m_FrameCount = 0;
};

// The manager in slot 7.
TimeManager& GetTimeManager();

void RegisterTimeManagerClass();

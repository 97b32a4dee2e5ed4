#pragma once
// Kit tests that run whole frames at a fixed step of 1/8 s: the clock, the scripts' updates
// through the engine's behaviour updates, the destructions they asked for, then the panels' late
// update. The UI camera is off: its touches are not these tests' business.

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "tests/UIKit/UIEventFixture.h"

namespace uikittest
{
class ScriptFrameTest : public UIEventTest
{
protected:
    static constexpr float kFrame = 0.125f;

    void SetUp() override
    {
        UIEventTest::SetUp();
        m_Camera->set_enabled(false);
        GetTimeManager().SetFixedFrameStep(kFrame);
        GetTimeManager().SetTimeScale(1.0f);
        // A new clock holds its first frame and then takes a short step after the pause.
        for (int i = 0; i < 3; ++i)
            Frame();
        TakeLines();
    }
    void TearDown() override
    {
        GetTimeManager().SetTimeScale(1.0f);
        GetTimeManager().SetFixedFrameStep(0.0f);
        UIEventTest::TearDown();
    }
    static void Frame()
    {
        GetTimeManager().Update();
        GetBehaviourManager()->Update();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        UIKitTest::Frame();
    }
};
}

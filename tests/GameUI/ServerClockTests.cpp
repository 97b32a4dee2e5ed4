// The server clock: set from the server's seconds as the wall clock eight hours east of UTC,
// ticking once a second on the game clock, moved on by the seconds a pause made it miss.

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/DateTime.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>

namespace uikittest
{
namespace
{
using gameui::UITimer;
using tavrec::vm::corlib::DateTime;

std::string Read(DateTime value)
{
    return tavrec::vm::String::ToUtf8(value.ToStringBody());
}

class ServerClockTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Clock = Add<UITimer>(MakeObject("Timer"));
    }
    tavrec::gc::Root<UITimer> m_Clock;
};

TEST_F(ServerClockTest, TimeChangeCountsFromEightOClockOnTheFirstDayOf1970)
{
    struct Case
    {
        uint32_t seconds;
        const char* read;
    };
    const Case cases[] = {
        {0, "01/01/1970 08:00:00"},
        {86400, "01/02/1970 08:00:00"},
        {57600, "01/02/1970 00:00:00"},
        {4294967295u, "02/07/2106 14:28:15"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        DateTime value = UITimer::TimeChange(c.seconds);
        EXPECT_EQ(Read(value), c.read);
        EXPECT_EQ(value.get_Kind(), tavrec::vm::corlib::DateTimeKind::Utc);
    }
    // Differences are exact seconds.
    DateTime early = UITimer::TimeChange(1700000000u);
    DateTime late = UITimer::TimeChange(1700012345u);
    EXPECT_EQ(late.get_Ticks() - early.get_Ticks(), 12345 * tavrec::vm::corlib::kTicksPerSecond);
}

TEST_F(ServerClockTest, TheClockTicksOnceASecondAndASecondAnswerRestartsTheTick)
{
    ovrintest::LogCapture log;
    UITimer::GetServerTime(0);
    EXPECT_EQ(UITimer::second, 0u);
    DateTime now = UITimer::ServerTime;
    EXPECT_EQ(Read(now), "01/01/1970 08:00:00");
    EXPECT_EQ(log.CountMessagesContaining("服务器当前时间:01/01/1970 08:00:00"), 1u);
    for (int i = 0; i < 9; ++i) // 1.125 s
        Frame();
    now = UITimer::ServerTime;
    EXPECT_EQ(Read(now), "01/01/1970 08:00:01");
    EXPECT_EQ(UITimer::second, 1u);
    // A new answer half way through a second: one tick, a second after the answer.
    for (int i = 0; i < 4; ++i)
        Frame();
    UITimer::GetServerTime(100);
    for (int i = 0; i < 7; ++i) // 0.875 s
        Frame();
    EXPECT_EQ(UITimer::second, 100u);
    for (int i = 0; i < 2; ++i)
        Frame();
    EXPECT_EQ(UITimer::second, 101u);
    now = UITimer::ServerTime;
    EXPECT_EQ(now.get_Ticks(), UITimer::TimeChange(101).get_Ticks()) << "the two values move together";
}

TEST_F(ServerClockTest, ComingBackFromAPauseAddsTheSecondsTheTickMissed)
{
    struct Case
    {
        const char* name;
        int missed;
    };
    const Case cases[] = {{"a 60 s pause", 60}, {"no pause", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UITimer::GetServerTime(5000);
        // The real-time clock ran on while the game clock stood: as if recTime were taken earlier.
        UITimer::recTime = UITimer::recTime + c.missed;
        UITimer::UpdateLocalTime();
        EXPECT_GE(UITimer::second, uint32_t(5000 + c.missed));
        EXPECT_LE(UITimer::second, uint32_t(5001 + c.missed));
        DateTime now = UITimer::ServerTime;
        EXPECT_EQ(now.get_Ticks(), UITimer::TimeChange(UITimer::second).get_Ticks());
        // A second correction right after finds nothing missed.
        const uint32_t corrected = UITimer::second;
        UITimer::UpdateLocalTime();
        EXPECT_LE(UITimer::second, corrected + 1);
    }
}
}
}

// The call record keeps only the latest calls, numbered on across a clear, so the headless player's
// record stays bounded however long it runs and the test levels still log each call once.
#include "Game/UI/StandInCalls.h"

#include <gtest/gtest.h>

namespace
{
TEST(RecordedCalls, KeepsTheLatestMillionAndNumbersOnAcrossAClear)
{
    gameui::ClearRecordedCalls();
    const uint64_t start = gameui::RecordedCallCount();
    for (int i = 0; i < 1000005; ++i)
        gameui::RecordCall("C" + std::to_string(i));

    const std::vector<std::string> kept = gameui::RecordedCalls();
    ASSERT_EQ(kept.size(), 1000000u);
    EXPECT_EQ(kept.front(), "C5");
    EXPECT_EQ(kept.back(), "C1000004");
    EXPECT_EQ(gameui::RecordedCallCount(), start + 1000005);

    uint64_t count = 0;
    // From a call still kept: that one on.
    EXPECT_EQ(gameui::RecordedCallsFrom(start + 1000003, count), (std::vector<std::string>{"C1000003", "C1000004"}));
    EXPECT_EQ(count, start + 1000005);
    // From a call no longer kept: all that are; from the next call to come: none.
    EXPECT_EQ(gameui::RecordedCallsFrom(start, count).size(), 1000000u);
    EXPECT_TRUE(gameui::RecordedCallsFrom(start + 1000005, count).empty());

    gameui::ClearRecordedCalls();
    gameui::RecordCall("after");
    EXPECT_EQ(gameui::RecordedCallsFrom(start + 1000005, count), std::vector<std::string>{"after"});
    EXPECT_EQ(count, start + 1000006);
    gameui::ClearRecordedCalls();
}

// A call named by a literal is kept by its address, a built one by its text: both read back as
// texts, in the order they came, and a built text outlives the string it was made from.
TEST(RecordedCalls, LiteralAndBuiltCallsReadBackInOrder)
{
    gameui::ClearRecordedCalls();
    gameui::RecordCall("UIMainMessage.UpdateGold");
    {
        std::string built = gameui::CallText("UIBackSack.ItemChange", {gameui::ArgText(7u), gameui::ArgText(int32_t(-1))});
        gameui::RecordCall(built);
        built.assign("overwritten");
    }
    gameui::RecordCall(gameui::CallText("UIMainMessage.SetChatSign", {gameui::ArgText(3u)}));
    gameui::RecordCall("UIMainMessage.UpdateLv");
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIMainMessage.UpdateGold", "UIBackSack.ItemChange(7,-1)",
                                                                 "UIMainMessage.SetChatSign(3)", "UIMainMessage.UpdateLv"}));
    gameui::ClearRecordedCalls();
}
}

// The call record keeps only the latest calls, numbered on across a clear, so the headless player's
// record stays bounded however long it runs and the test levels still log each call once.
#include "Game/UI/StandInCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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

// The HUD records on the main thread while a reader on another copies the record: every copy is a
// run of whole calls, in order, up to the count it reports, across chunks and a clear the reader
// makes half-way (the writer waits for it there, so that the clear falls between the halves).
TEST(RecordedCallsConcurrency, AReaderOnAnotherThreadCopiesWholeCallsInOrderWhileTheyAreMade)
{
    constexpr uint64_t kCalls = 100000;
    gameui::ClearRecordedCalls();
    const uint64_t start = gameui::RecordedCallCount();
    std::string fault;
    std::atomic<bool> cleared{false};
    std::thread reader([&] {
        uint64_t from = start;
        while (fault.empty() && from < start + kCalls)
        {
            uint64_t made = 0;
            const std::vector<std::string> texts = gameui::RecordedCallsFrom(from, made);
            const uint64_t first = made - texts.size();
            if (made < from || first < from)
                fault = "a copy from " + std::to_string(from) + " began at " + std::to_string(first);
            for (size_t i = 0; fault.empty() && i < texts.size(); ++i)
                if (texts[i] != "C" + std::to_string(first + i - start))
                    fault = "call " + std::to_string(first + i - start) + " read as \"" + texts[i] + "\"";
            if (texts.empty())
                std::this_thread::yield(); // nothing new yet: the writer's turn
            from = made;
            if (!cleared && from == start + kCalls / 2)
            {
                gameui::ClearRecordedCalls();
                cleared = true;
                cleared.notify_one();
            }
        }
        cleared = true; // a fault ends the reading: the writer is not kept waiting
        cleared.notify_one();
    });
    for (uint64_t i = 0; i < kCalls; ++i)
    {
        if (i == kCalls / 2)
            cleared.wait(false);
        gameui::RecordCall("C" + std::to_string(i));
    }
    reader.join();
    EXPECT_EQ(fault, "");
    const std::vector<std::string> kept = gameui::RecordedCalls();
    ASSERT_EQ(kept.size(), kCalls / 2) << "the reader's clear dropped the first half";
    EXPECT_EQ(kept.front(), "C" + std::to_string(kCalls / 2));
    EXPECT_EQ(kept.back(), "C" + std::to_string(kCalls - 1));
    gameui::ClearRecordedCalls();
}
}

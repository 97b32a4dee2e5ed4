/*
 * Runs the social layer with more than one thread: completions on a worker, a disposal from
 * another thread, and several producers filling the callback queue. In the three cases scripts are
 * reached through SocialRecorder::Frame on the main thread, which is where the tests count or
 * compare deliveries. A completion or a disposal made elsewhere therefore shows no effect until
 * the next frame.
 */
#include "Runtime/IOSPlatform/SocialAchievements.h"
#include "Runtime/IOSPlatform/SocialPlatform.h"
#include "tests/IOSPlatform/FakeGameKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace ovrintest
{
namespace
{
// The service completes every request on a worker thread; scripts see every call on the main
// thread, and only from the frame's last step.
TEST(SocialConcurrency, CompletionsOnAWorkerThreadReachScriptsOnTheMainThread)
{
    FakeGameKit fake;
    fake.friendIDs = {"G:a", "G:b"};
    fake.players = {gamekit::Player{std::string("a"), std::string("G:a"), true}, gamekit::Player{std::string("b"), std::string("G:b"), true}};
    fake.descriptions = {gamekit::AchievementDescription{std::string("x"), std::nullopt, std::nullopt, std::nullopt, false, 5}};
    SocialRecorder recorder(&fake);
    GcLocalUser* user = GameCenterGetLocalUser();
    GameCenterAuthenticate(user);
    GameCenterLoadAchievementDescriptions();
    GameCenterReportScore(9, "arena");
    int board = 0;
    GcLeaderboardHandle* handle = GcLeaderboardLoadScores(&board, "arena", 1, 3, 0, 2);
    bool friendsAsked = false;
    // Later requests depend on earlier answers: the friends load waits for the sign-in, and photos
    // follow the records they belong to. One round per step would be too few, since queued
    // callbacks also leave one per frame.
    for (int frame = 0; frame < 12; ++frame)
    {
        fake.CompleteAllOnWorkerThread();
        EXPECT_TRUE(SocialRecorder::Take().empty()) << "frame " << frame << ": delivered outside the frame";
        SocialRecorder::Frame();
        if (!friendsAsked && GameCenterIsAuthenticated(user))
        {
            GameCenterLoadFriends(user);
            friendsAsked = true;
        }
    }
    GcLeaderboardDispose(handle);
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> texts;
    for (const RecordedScriptCall& call : SocialRecorder::Calls())
    {
        EXPECT_EQ(call.thread, main) << call.text;
        texts.push_back(call.text);
    }
    // These checks look for presence, not order, because several loads overlap. The fake holds no
    // scores, yet the board still gets an empty list, "SetScores [0]".
    for (const char* expected : {"AuthenticateCallbackWrapper 1", "SetAchievementDescriptionImage 32x16 0", "TriggerAchievementDescriptionCallback",
                                 "ScoreCallbackWrapper 1", "SetScores [0]", "LeaderboardCallbackWrapper 1", "ClearFriends 2",
                                 "SetFriendImage 32x16 1", "TriggerFriendsCallbackWrapper 1"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
}

// A leaderboard's finalizer disposes its handle on the finalizer thread: the handle goes at the
// next dispatch on the main thread, and the load it started then delivers nothing.
TEST(SocialConcurrency, AHandleDisposedOffTheMainThreadGoesAtTheNextDispatch)
{
    FakeGameKit fake;
    fake.authenticated = true;
    SocialRecorder recorder(&fake);
    int board = 0;
    GcLeaderboardHandle* handle = GcLeaderboardLoadScores(&board, "arena", 1, 3, 0, 2);
    std::thread([handle] { GcLeaderboardDispose(handle); }).join();
    // Disposal withdraws no request: the load is still pending here and completes after the frame
    // that drops the handle.
    EXPECT_EQ(fake.PendingCount(), 1u);
    SocialRecorder::Frame();
    fake.CompleteAll();
    EXPECT_EQ(SocialRecorder::Frame(), std::vector<std::string>{"LeaderboardCallbackWrapper 1"})
        << "the load's end only: nothing reaches the board";
}

// Producers on several threads queue while the main thread dispatches: every entry arrives once.
TEST(SocialConcurrency, EntriesQueuedFromManyThreadsArriveOnceEach)
{
    SocialRecorder recorder(nullptr);
    const int kThreads = 4, kEach = 50;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([] {
            for (int i = 0; i < kEach; ++i)
                QueueSocialCallback("Produced", i);
        });
    int delivered = 0;
    // With one entry per frame, these 4 * 50 / 2 = 100 frames can deliver at most half of the 200
    // entries, so the queue is read while producers may still be writing.
    for (int frame = 0; frame < kThreads * kEach / 2; ++frame)
        delivered += static_cast<int>(SocialRecorder::Frame().size());
    for (std::thread& producer : producers)
        producer.join();
    // No entry can be added after the joins. 200 more frames are enough even if the first loop
    // found the queue empty.
    for (int frame = 0; frame < kThreads * kEach; ++frame)
        delivered += static_cast<int>(SocialRecorder::Frame().size());
    EXPECT_EQ(delivered, kThreads * kEach);
}
}
}

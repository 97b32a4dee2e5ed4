/*
 * Drives the Game Center calls against a scripted service and checks which script calls come out,
 * in what order and on which frame. A test fills a FakeGameKit, gives it to a SocialRecorder,
 * makes requests, answers them with CompleteAll or CompleteAt, and runs Frame to collect the
 * deliveries as text. An answer can lead to a further request, so a load of several steps needs a
 * completion and a frame for each. Queued callbacks leave one per frame, while direct calls can
 * share a frame. The fake is declared before the recorder that points to it, so it is destroyed
 * after it.
 */
#include "Runtime/IOSPlatform/SocialAchievements.h"
#include "Runtime/IOSPlatform/SocialPlatform.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "tests/IOSPlatform/FakeGameKit.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
using Texts = std::vector<std::string>;

// Named("a") has the identifier "G:a", the form the tests use in friend lists and user lists.
gamekit::Player Named(const std::string& alias)
{
    return gamekit::Player{alias, "G:" + alias, true};
}

TEST(SocialPlatform, WithoutAServiceSignInAnswersNotAvailableAtOnce)
{
    SocialRecorder recorder(nullptr);
    GcLocalUser* user = GameCenterGetLocalUser();
    EXPECT_FALSE(user->gameKitAvailable);
    GameCenterAuthenticate(user);
    // Take reads what was delivered without running a frame, so this shows that the answer came
    // from inside the call itself.
    EXPECT_EQ(SocialRecorder::Take(), Texts{"AuthenticateCallbackWrapper 0"});
    EXPECT_FALSE(GameCenterIsAuthenticated(user));
    EXPECT_EQ(GameCenterLocalUserName(user), "");
    EXPECT_EQ(GameCenterLocalUserID(user), "");
    GameCenterLoadFriends(user);
    EXPECT_EQ(SocialRecorder::Take(), Texts{"TriggerFriendsCallbackWrapper 0"});
}

// The service knows the player's alias and identifier before the sign-in: scripts see them only
// once it has completed.
TEST(SocialPlatform, TheNameAndIdentifierStayEmptyUntilTheSignInCompletes)
{
    FakeGameKit fake;
    SocialRecorder recorder(&fake);
    GcLocalUser* user = GameCenterGetLocalUser();
    EXPECT_EQ(GameCenterLocalUserName(user), "");
    EXPECT_EQ(GameCenterLocalUserID(user), "");
    GameCenterAuthenticate(user);
    fake.CompleteAll();
    EXPECT_EQ(GameCenterLocalUserName(user), "Ayla");
    EXPECT_EQ(GameCenterLocalUserID(user), "G:1");
}

TEST(SocialPlatform, ASystemOlderThanFourOneOrNoLocalPlayerMakesTheServiceUnavailable)
{
    // "4.0" and "4.1" stand on either side of the limit. "10.0" catches a comparison of the
    // versions as text, in which it would sort before "4.1".
    for (auto [version, hasPlayer, available] : {std::tuple{"4.0", true, false}, {"4.1", true, true}, {"10.0", true, true}, {"7.0", false, false}})
    {
        FakeGameKit fake;
        fake.systemVersion = version;
        fake.hasLocalPlayer = hasPlayer;
        // The service claims to be signed in for all four rows, so the second check shows that an
        // unavailable service hides that claim.
        fake.authenticated = true;
        SocialRecorder recorder(&fake);
        EXPECT_EQ(GameCenterGetLocalUser()->gameKitAvailable, available) << version;
        EXPECT_EQ(GameCenterIsAuthenticated(GameCenterGetLocalUser()), available) << version;
    }
}

TEST(SocialPlatform, SignInIsAnsweredOnALaterFrameWithThePlayersPhoto)
{
    FakeGameKit fake;
    SocialRecorder recorder(&fake);
    GcLocalUser* user = GameCenterGetLocalUser();
    GameCenterAuthenticate(user);
    EXPECT_TRUE(SocialRecorder::Take().empty());
    fake.CompleteAll(); // the sign-in
    EXPECT_TRUE(SocialRecorder::Take().empty()) << "nothing reaches scripts outside the frame";
    // This frame handles the completed sign-in by asking for the photo. Scripts get no answer yet,
    // because the sign-in callback waits until the photo has arrived too.
    EXPECT_TRUE(SocialRecorder::Frame().empty());
    EXPECT_EQ(fake.requests.back(), "LoadPhoto G:1");
    fake.CompleteAll(); // the photo
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"AuthenticateCallbackWrapper 1"});
    EXPECT_TRUE(GameCenterIsAuthenticated(user));
    Texture2D* image = GameCenterLocalUserImage(user);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 32);
    // The second call returns the same texture, so asking for the image again makes no new one.
    EXPECT_EQ(GameCenterLocalUserImage(user), image);
    // Signed in already: answered at once without asking the platform.
    GameCenterAuthenticate(user);
    EXPECT_EQ(SocialRecorder::Take(), Texts{"AuthenticateCallbackWrapper 1"});
    // A repeated sign-in starts neither a sign-in request nor another photo load.
    EXPECT_EQ(fake.PendingCount(), 0u);
}

TEST(SocialPlatform, ThePhotosPixelsBecomeTheUserImageBottomRowFirst)
{
    struct Case
    {
        gamekit::Image photo;
        int width;
    };
    // Top row red, bottom row blue; a side no texture takes gives the default picture.
    gamekit::Image pixels{2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 255, 128}};
    const Case cases[] = {{pixels, 2}, {gamekit::Image{10001, 1, {}}, 76}};
    for (const Case& c : cases)
    {
        FakeGameKit fake;
        fake.photo = c.photo;
        SocialRecorder recorder(&fake);
        GcLocalUser* user = GameCenterGetLocalUser();
        GameCenterAuthenticate(user);
        // Two rounds are needed: the first completes the sign-in and its frame requests the photo,
        // the second completes the photo and its frame makes the image.
        fake.CompleteAll();
        SocialRecorder::Frame();
        fake.CompleteAll();
        SocialRecorder::Frame();
        Texture2D* image = GameCenterLocalUserImage(user);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetDataWidth(), c.width);
        if (c.width != 2)
            continue;
        // ARGB32, row 0 the photo's last row.
        const uint8_t* data = image->GetRawImageData();
        // The photo's last row is RGBA (0, 0, 255, 128). With alpha moved to the front it becomes
        // (128, 0, 0, 255), the first pixel of the texture.
        EXPECT_EQ((std::vector<uint8_t>(data, data + 4)), (std::vector<uint8_t>{128, 0, 0, 255}));
        // A row is 2 pixels of 4 bytes, so offset 8 is the start of row 1. It holds the photo's
        // top row, RGBA (255, 0, 0, 255), as (255, 255, 0, 0).
        EXPECT_EQ((std::vector<uint8_t>(data + 8, data + 12)), (std::vector<uint8_t>{255, 255, 0, 0}));
    }
}

TEST(SocialPlatform, AFailedSignInQueuesZeroAndTheUserImageIsTheDefault)
{
    FakeGameKit fake;
    fake.authenticateSucceeds = false;
    SocialRecorder recorder(&fake);
    GcLocalUser* user = GameCenterGetLocalUser();
    GameCenterAuthenticate(user);
    fake.CompleteAll();
    // A failure is answered in the first frame, with no round for a photo in between.
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"AuthenticateCallbackWrapper 0"});
    Texture2D* image = GameCenterLocalUserImage(user);
    EXPECT_EQ(image->GetDataWidth(), 76);
    EXPECT_EQ(image->GetDataHeight(), 76);
    EXPECT_EQ(image->GetTextureFormat(), kTexFormatARGB32);
}

TEST(SocialPlatform, ThreeFriendsArriveWithTheirPhotosInArrivalOrderThenOneTrigger)
{
    FakeGameKit fake;
    fake.authenticated = true;
    fake.friendIDs = {"G:a", "G:b", "G:c"};
    fake.players = {Named("a"), Named("b"), Named("c")};
    SocialRecorder recorder(&fake);
    GameCenterLoadFriends(GameCenterGetLocalUser());
    fake.CompleteAll(); // friend identifiers
    EXPECT_TRUE(SocialRecorder::Frame().empty());
    fake.CompleteAll(); // players
    // The list goes out before the photos because a photo call carries just an index into it,
    // which means nothing until the entries are set.
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"ClearFriends 3", "SetFriends a 0", "SetFriends b 1", "SetFriends c 2"}));
    ASSERT_EQ(fake.PendingCount(), 3u);
    // CompleteAt counts the requests still pending, so indices shift as requests leave. From a, b,
    // c, completing 2 answers c and completing 0 answers a; b is then at index 0. The index in the
    // delivered text remains the friend's place in the list.
    fake.CompleteAt(2);
    fake.CompleteAt(0);
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetFriendImage 32x16 2", "SetFriendImage 32x16 0"}));
    fake.CompleteAt(0);
    // The trigger follows the last outstanding photo, whichever friend it belongs to, and shares
    // its frame.
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetFriendImage 32x16 1", "TriggerFriendsCallbackWrapper 1"}));
    EXPECT_TRUE(SocialRecorder::Frame().empty());
}

TEST(SocialPlatform, AFailedFriendsLoadReportsFailure)
{
    for (bool failPlayers : {false, true})
    {
        FakeGameKit fake;
        fake.authenticated = true;
        fake.friendIDs = {"G:a"};
        (failPlayers ? fake.playersError : fake.friendsError) = std::string("offline");
        SocialRecorder recorder(&fake);
        GameCenterLoadFriends(GameCenterGetLocalUser());
        Texts delivered;
        // The rounds cover the longer path: with failPlayers the identifiers load first and the
        // error comes a step later. Collecting over three frames also shows that neither path
        // sends ClearFriends or a second trigger.
        for (int frame = 0; frame < 3; ++frame)
        {
            fake.CompleteAll();
            for (const std::string& text : SocialRecorder::Frame())
                delivered.push_back(text);
        }
        EXPECT_EQ(delivered, Texts{"TriggerFriendsCallbackWrapper 0"}) << failPlayers;
    }
}

TEST(SocialPlatform, UsersLoadWithAnEmptyListQueuesTheTriggerWithoutClearing)
{
    FakeGameKit fake;
    SocialRecorder recorder(&fake);
    GameCenterLoadUsers({});
    // An empty list makes no request, so no completion will come to end the load and the trigger
    // has to be queued by the call itself.
    EXPECT_EQ(fake.PendingCount(), 0u);
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"TriggerUsersCallbackWrapper"});
}

TEST(SocialPlatform, OverlappingLoadsCountTheirOwnPhotos)
{
    FakeGameKit fake;
    fake.players = {Named("a"), Named("b")};
    SocialRecorder recorder(&fake);
    GameCenterLoadUsers({"G:a", "G:b"});
    GameCenterLoadUsers({"G:a", "G:b"});
    fake.CompleteAll(); // both player loads
    SocialRecorder::Frame();
    ASSERT_EQ(fake.PendingCount(), 4u); // two photos per load
    // One photo of the first load and one of the second: neither load is complete.
    fake.CompleteAt(0);
    // After the first completion the pending photos are b of the first load, then a and b of the
    // second. Index 1 is therefore a of the second load, which is why both deliveries below carry
    // index 0.
    fake.CompleteAt(1);
    // A single count that the second load had set back to 2 would reach zero here and send a
    // trigger too early.
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetUserImage 32x16 0", "SetUserImage 32x16 0"}));
    fake.CompleteAll();
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetUserImage 32x16 1", "SetUserImage 32x16 1", "TriggerUsersCallbackWrapper"}));
    // Both loads finished in the frame before, but the queue gives out one entry per frame, so the
    // second trigger comes now.
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"TriggerUsersCallbackWrapper"});
}

TEST(SocialPlatform, AMissingPhotoWithAnErrorGivesTheDefaultImage)
{
    FakeGameKit fake;
    fake.players = {Named("a")};
    fake.photo.reset();
    fake.photoError = std::string("no photo");
    SocialRecorder recorder(&fake);
    GameCenterLoadUsers({"G:a"});
    fake.CompleteAll();
    SocialRecorder::Frame();
    fake.CompleteAll();
    // A failed photo still counts as arrived. Otherwise the load would wait for it and the trigger
    // would not come.
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetUserImage 76x76 0", "TriggerUsersCallbackWrapper"}));
}

TEST(SocialPlatform, QueuedEntriesArriveOnePerFrameOldestFirst)
{
    SocialRecorder recorder(nullptr);
    QueueSocialCallback("First", 7);
    QueueSocialCallbackNoArgument("Second");
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"First 7"});
    const auto& last = SocialRecorder::Calls().back();
    EXPECT_EQ(std::get<int32_t>(last.call.argument), 7);
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"Second"});
    // An entry queued without an argument is held as NoArgument, not as the integer 0, so the two
    // stay distinct for the receiver.
    EXPECT_TRUE(std::holds_alternative<SocialScriptCall::NoArgument>(SocialRecorder::Calls().back().call.argument));
    EXPECT_TRUE(SocialRecorder::Frame().empty());
}

TEST(SocialAchievements, ProgressReportsFollowTheCache)
{
    FakeGameKit fake;
    fake.achievements = {{"a", 40.0, false, false, 0.0, false}, {"done", 100.0, true, false, 0.0, false}};
    SocialRecorder recorder(&fake);
    GameCenterLoadAchievements();
    fake.CompleteAll();
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"AchievementCallbackWrapper [2]"});
    // The rows build on one another, because an accepted report changes the cache. "a" is loaded
    // at 40, so 50 is sent and cached; 30 is then lower and a second 50 is no gain, so both are
    // answered 0 without a request. "new" is not in the loaded list, so 10 is sent, and 20 is sent
    // after it as the higher value.
    const struct
    {
        const char* identifier;
        double percent;
        const char* report; // null: none
        int answer;
    } cases[] = {
        {"a", 50.0, "ReportAchievement a 50", 1},
        {"a", 30.0, nullptr, 0},
        {"a", 50.0, nullptr, 0},
        {"done", 100.0, nullptr, 0},
        {"new", 10.0, "ReportAchievement new 10", 1},
        {"new", 20.0, "ReportAchievement new 20", 1},
    };
    for (const auto& c : cases)
    {
        fake.requests.clear();
        GameCenterReportProgress(c.identifier, c.percent);
        EXPECT_EQ(fake.requests, c.report != nullptr ? Texts{c.report} : Texts{}) << c.identifier << ' ' << c.percent;
        fake.CompleteAll();
        // Exactly one answer for one report.
        EXPECT_EQ(SocialRecorder::Frame(), Texts{"ProgressCallbackWrapper " + std::to_string(c.answer)}) << c.identifier << ' ' << c.percent;
        EXPECT_TRUE(SocialRecorder::Frame().empty());
    }
}

TEST(SocialAchievements, AReportWithoutACacheLoadsFirstAndAnswersOnce)
{
    FakeGameKit fake;
    fake.achievements = {{"a", 40.0, false, false, 0.0, false}};
    SocialRecorder recorder(&fake);
    GameCenterSetShowBanner(true);
    GameCenterReportProgress("b", 25.0);
    // Without a cache there is nothing to compare 25 with, so the achievements are requested first
    // and the report waits for them.
    EXPECT_EQ(fake.requests, Texts{"LoadAchievements"});
    fake.CompleteAll();
    // Handling the finished load in this frame sends the waiting report. Its answer needs another
    // completion and another frame.
    SocialRecorder::Frame();
    EXPECT_EQ(fake.requests.back(), "ReportAchievement b 25");
    ASSERT_EQ(fake.reported.size(), 1u);
    EXPECT_TRUE(fake.reported[0].showsCompletionBanner);
    fake.CompleteAll();
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"ProgressCallbackWrapper 1"});
    EXPECT_TRUE(SocialRecorder::Frame().empty());
    // The cache now exists: no second load.
    fake.requests.clear();
    GameCenterReportProgress("a", 60.0);
    // The cache filled by the load has "a" at 40, so 60 is higher and goes out directly.
    EXPECT_EQ(fake.requests, Texts{"ReportAchievement a 60"});
}

TEST(SocialAchievements, DescriptionImagesOutOfOrderEndWithOneTrigger)
{
    FakeGameKit fake;
    for (const char* id : {"x", "y", "z"})
        fake.descriptions.push_back({std::string(id), std::string("T"), std::nullopt, std::nullopt, false, 10});
    SocialRecorder recorder(&fake);
    GameCenterLoadAchievementDescriptions();
    fake.CompleteAll();
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"ClearAchievementDescriptions 3", "SetAchievementDescription x 0",
                                              "SetAchievementDescription y 1", "SetAchievementDescription z 2"}));
    // Both calls use index 1: the first answers y, after which z has moved down to that place. x
    // stays at index 0 and is answered last.
    fake.CompleteAt(1);
    fake.CompleteAt(1);
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetAchievementDescriptionImage 32x16 1", "SetAchievementDescriptionImage 32x16 2"}));
    fake.CompleteAt(0);
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetAchievementDescriptionImage 32x16 0", "TriggerAchievementDescriptionCallback"}));
}

TEST(SocialAchievements, FailedLoadsStillEndWithTheirNotification)
{
    FakeGameKit fake;
    // One chained assignment gives the same error to four kinds of request, so no load below can
    // succeed.
    fake.descriptionsError = fake.achievementsError = fake.reportError = fake.scoresError = std::string("offline");
    SocialRecorder recorder(&fake);
    GameCenterLoadAchievementDescriptions();
    GameCenterLoadAchievements();
    GameCenterResetAchievements();
    GameCenterReportScore(5, "arena");
    GameCenterLoadLeaderboardScores("arena");
    fake.CompleteAll();
    // The two loads that return a list still pass an empty one. The cleared descriptions come last
    // here although they were requested first.
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"AchievementCallbackWrapper [0]", "ScoreLoaderCallbackWrapper [0]", "ClearAchievementDescriptions 0"}));
    const Texts queued[] = {{"TriggerAchievementDescriptionCallback"}, {"TriggerResetAchievementCallback 0"}, {"ScoreCallbackWrapper 0"}};
    // The remaining results leave one per frame, in the order of the calls that caused them.
    for (const Texts& next : queued)
        EXPECT_EQ(SocialRecorder::Frame(), next);
    // A report whose achievement load fails ends silently.
    GameCenterReportProgress("a", 10.0);
    // The failed load above left no cache, so this report has to load again and fails at that
    // step. Scripts get no ProgressCallbackWrapper, unlike a report refused by the cache, which is
    // answered 0.
    fake.CompleteAll();
    EXPECT_TRUE(SocialRecorder::Frame().empty());
}

TEST(SocialAchievements, ScoresSplitIntoLowAndHighWordsAndLeaderboardsAskTheirRanges)
{
    FakeGameKit fake;
    // The value is 4294967296 + 5. It does not fit in 32 bits, so it is split into the low word 5
    // and the high word 1. The date is given as a floating-point number and arrives as an integer.
    fake.scores = {gamekit::Score{std::string("arena"), std::string("4G"), std::string("G:1"), (int64_t{1} << 32) + 5, 1.5e9, 3}};
    fake.localScore = fake.scores[0];
    SocialRecorder recorder(&fake);
    GameCenterLoadLeaderboardScores("arena");
    ASSERT_EQ(fake.loadedLeaderboards.size(), 1u);
    EXPECT_EQ(fake.loadedLeaderboards[0].rangeLength, 1);
    EXPECT_EQ(fake.loadedLeaderboards[0].timeScope, 2);
    fake.CompleteAll();
    SocialRecorder::Frame();
    const auto& scores = std::get<std::vector<GcScoreData>>(SocialRecorder::Calls().back().call.argument);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].m_ValueLow, 5);
    EXPECT_EQ(scores[0].m_ValueHigh, 1);
    EXPECT_EQ(scores[0].m_Date, 1500000000);
    EXPECT_EQ(scores[0].m_Rank, 3);

    // The variable's value is not used: its address serves as the identity of the script-side
    // leaderboard, to be recognised in the recorded calls.
    int board = 0;
    GcLeaderboardHandle* handle = GcLeaderboardLoadScoresWithUsers(&board, "arena", 1, {"G:1", "G:2"});
    EXPECT_TRUE(GcLeaderboardLoading(handle));
    // This reference points into the fake's list of loads, so it is used before another
    // leaderboard load can add to that list.
    const gamekit::Leaderboard& asked = fake.loadedLeaderboards.back();
    EXPECT_EQ(asked.rangeStart, 1);
    EXPECT_EQ(asked.rangeLength, 10);
    EXPECT_EQ(asked.playerScope, 0);
    EXPECT_EQ(asked.playerIDs, (Texts{"G:1", "G:2"}));
    fake.CompleteAll();
    // Loading ends with the completion, before a frame has delivered the scores to the board.
    EXPECT_FALSE(GcLeaderboardLoading(handle));
    EXPECT_EQ(SocialRecorder::Frame(), (Texts{"SetScores [1]", "SetLocalScore 5", "SetMaxRange 40", "SetTitle Arena", "LeaderboardCallbackWrapper 1"}));
    // The entry before the last is SetTitle, a call on the board itself, so it has to carry the
    // pointer given at the load.
    EXPECT_EQ(SocialRecorder::Calls()[SocialRecorder::Calls().size() - 2].call.leaderboard, &board);
    GcLeaderboardDispose(handle);
}

TEST(SocialAchievements, AFailedOrDisposedLeaderboardLoadCallsNoLeaderboardMethod)
{
    FakeGameKit fake;
    SocialRecorder recorder(&fake);
    int board = 0;
    fake.scoresError = std::string("offline");
    GcLeaderboardHandle* failed = GcLeaderboardLoadScores(&board, "arena", 1, 5, 0, 2);
    fake.CompleteAll();
    // A failure sends the callback with 0 and no Set call, so the board's earlier content is left
    // alone.
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"LeaderboardCallbackWrapper 0"});
    GcLeaderboardDispose(failed);

    fake.scoresError.reset();
    GcLeaderboardHandle* disposed = GcLeaderboardLoadScores(&board, "arena", 1, 5, 0, 2);
    GcLeaderboardDispose(disposed);
    fake.CompleteAll();
    // The service did answer, so the callback reports 1, but the handle was gone by then and
    // SetScores and the other board calls are left out.
    EXPECT_EQ(SocialRecorder::Frame(), Texts{"LeaderboardCallbackWrapper 1"});
}

TEST(SocialAchievements, ScreensOpenOnceAndCloseWhenFinished)
{
    FakeGameKit fake;
    SocialRecorder recorder(&fake);
    GameCenterShowAchievementsUI();
    GameCenterShowAchievementsUI();
    EXPECT_TRUE(IsAchievementsScreenShown());
    // The second call finds the screen shown and sends no further request.
    EXPECT_EQ(fake.requests, Texts{"ShowAchievementsScreen"});
    fake.finishScreen();
    // The closing is checked after a frame has run, as for other answers from the service.
    SocialRecorder::Frame();
    EXPECT_FALSE(IsAchievementsScreenShown());
    EXPECT_EQ(fake.dismissCount, 1);
    GameCenterShowLeaderboardUI();
    // Without a category the request names none and uses time scope 2; the call below passes both
    // values itself.
    EXPECT_EQ(fake.requests.back(), "ShowLeaderboardScreen none 2");
    fake.finishScreen();
    SocialRecorder::Frame();
    GameCenterShowLeaderboardUIForCategory("arena", 0);
    EXPECT_EQ(fake.requests.back(), "ShowLeaderboardScreen arena 0");
    EXPECT_TRUE(IsLeaderboardScreenShown());
    fake.screensAvailable = false;
    // The leaderboard screen is still shown at this point. The reset drops that state, so the last
    // check depends on the unavailable screens and not on one already open.
    ResetSocialAchievementsForTests();
    GameCenterShowAchievementsUI();
    EXPECT_FALSE(IsAchievementsScreenShown());
}
}
}

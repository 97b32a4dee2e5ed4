/*
 * Drives the banner and interstitial wrappers by calling their ad views' delegates and posting
 * view notifications directly. The results are read in three places: the ad view's own position
 * and flags, the script events gathered in s_Events, and the player calls that
 * RecordingEngine::Take hands over and clears. Hooks, interstitial state and event list all
 * outlive a single test, so the fixture sets them afresh before the test body runs.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/UI/ADBanner.h"
#include "Classes/UI/OvrinView.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
using Calls = std::vector<std::string>;

// Kept at namespace scope so that the hook lambdas reach it without capturing anything; it
// survives from test to test, hence the clear in SetUp.
Calls s_Events;

struct AdTest : ::testing::Test
{
    void SetUp() override
    {
        GetAdScriptEventHooks() = AdScriptEventHooks{[] { s_Events.push_back("BannerWasClicked"); }, [] { s_Events.push_back("BannerWasLoaded"); },
                                                     [] { s_Events.push_back("InterstitialWasLoaded"); }};
        s_Events.clear();
        ResetInterstitialStateForTests();
        // Drops the calls recorded so far, so that the first Take in a test returns just what that
        // test caused.
        RecordingEngine::Take();
    }
    void TearDown() override
    {
        // With the hooks emptied, ad events of later tests in the process no longer land in
        // s_Events. Calls still waiting in the run loop are run here instead of being left to the
        // next test.
        GetAdScriptEventHooks() = AdScriptEventHooks{};
        RunLoopRunUntilIdle();
    }
    RecordingEngine engine;
};

TEST_F(AdTest, BannersAreLaidOutByTheirCodeAndHiddenBelowUntilShown)
{
    // The expected x and y are the ad's centre. In a 320 by 480 parent, layout 1 puts a banner at
    // 480 - 25 = 455, and a hidden one waits at 480 + 50 = 530, wholly below the edge; the
    // rectangle hides by the same sum, 1024 + 250 = 1274. Layout -1 takes the user's position, but
    // a banner uses just its y: 100, 200 gives 160, 200, while the rectangle goes to 70, 80 as
    // asked.
    const struct
    {
        float parentW, parentH;
        ads::AdType type;
        int layout;
        float userX, userY;
        bool shown;
        float x, y;
    } cases[] = {
        {320, 480, ads::kAdTypeBanner, 1, 0, 0, true, 160, 455},
        {320, 480, ads::kAdTypeBanner, 1, 0, 0, false, 160, 530},
        {320, 480, ads::kAdTypeBanner, 0, 0, 0, true, 160, 25},
        {320, 480, ads::kAdTypeBanner, 2, 0, 0, true, 160, 25},   // a banner is never centred
        {320, 480, ads::kAdTypeBanner, -1, 100, 200, true, 160, 200},
        {768, 1024, ads::kAdTypeMediumRectangle, 10, 0, 0, true, 384, 512},
        {768, 1024, ads::kAdTypeMediumRectangle, 5, 0, 0, true, 618, 899},
        {768, 1024, ads::kAdTypeMediumRectangle, 0, 0, 0, true, 150, 125},
        {768, 1024, ads::kAdTypeMediumRectangle, 15, 70, 80, true, 70, 80},
        {768, 1024, ads::kAdTypeMediumRectangle, -1, 70, 80, true, 70, 80},
        {768, 1024, ads::kAdTypeMediumRectangle, 10, 0, 0, false, 384, 1274},
    };
    for (const auto& c : cases)
    {
        PlatformView parent(c.parentW, c.parentH, 1.0f);
        OvrinADBanner banner(&parent, c.layout, c.type);
        banner.positionForUserLayout(c.userX, c.userY);
        banner.showBanner(c.shown);
        EXPECT_EQ(banner.view()->centerX, c.x) << c.layout << ' ' << c.shown;
        EXPECT_EQ(banner.view()->centerY, c.y) << c.layout << ' ' << c.shown;
        EXPECT_EQ(banner.adVisible(), c.shown);
    }
}

TEST_F(AdTest, AdsInsideTheApplicationPauseTheGameAndClicksAndLoadsReachScripts)
{
    PlatformView parent(320, 480, 1.0f);
    OvrinADBanner banner(&parent, 1);
    ads::BannerView* view = banner.view();
    view->delegate->bannerViewDidLoadAd(view);
    EXPECT_TRUE(view->delegate->bannerViewActionShouldBegin(view, false));
    EXPECT_EQ(RecordingEngine::Take(), Calls{"PausePlayer(true)"});
    view->delegate->bannerViewActionDidFinish(view);
    EXPECT_EQ(RecordingEngine::Take(), Calls{"PausePlayer(false)"});
    // One that leaves the application does not pause it here.
    EXPECT_TRUE(view->delegate->bannerViewActionShouldBegin(view, true));
    EXPECT_TRUE(RecordingEngine::Take().empty());
    // Two actions were begun, but the list holds a single click.
    EXPECT_EQ(s_Events, (Calls{"BannerWasLoaded", "BannerWasClicked"}));
}

TEST_F(AdTest, AFailedBannerMovesOffScreenAndIsReported)
{
    PlatformView parent(320, 480, 1.0f);
    OvrinADBanner banner(&parent, 1);
    banner.showBanner(true);
    ::testing::internal::CaptureStdout();
    banner.view()->delegate->bannerViewDidFailToReceiveAd(banner.view(), "no fill");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ADBannerView error: no fill\n");
    EXPECT_FALSE(banner.adVisible());
    // The same place as a banner hidden through showBanner(false): 480 + 50.
    EXPECT_EQ(banner.view()->centerY, 530.0f);
    EXPECT_TRUE(s_Events.empty()) << "failures are not reported to scripts";
}

TEST_F(AdTest, RotationHidesTheBannerAndShowsItAgainInTheNewOrientation)
{
    PlatformView parent(320, 480, 1.0f);
    OvrinADBanner banner(&parent, 1);
    banner.showBanner(true);
    NotificationCenter::Default().Post(kOvrinViewWillRotate, nullptr);
    EXPECT_TRUE(banner.view()->hidden);
    OvrinView main(480, 320, 1.0f);
    main.willRotateTo(3);
    // The notification carries the rotated view as its object, unlike the one before the rotation,
    // which is posted with null.
    NotificationCenter::Default().Post(kOvrinViewDidRotate, &main);
    EXPECT_FALSE(banner.view()->hidden);
    EXPECT_EQ(banner.view()->currentContentSizeIdentifier, ads::kContentSizeIdentifierLandscape);
    EXPECT_EQ(banner.view()->bounds.height, 32.0f);
}

TEST_F(AdTest, AnInterstitialPausesTheGameWhileItCoversTheMainViewAndReloadsAfter)
{
    int controller = 0;
    OvrinInterstitialAd interstitial(&controller, true);
    ads::InterstitialAd* first = interstitial.view();
    first->loaded = true;
    first->delegate->interstitialAdDidLoad(first);
    EXPECT_EQ(s_Events, Calls{"InterstitialWasLoaded"});
    interstitial.show();
    EXPECT_EQ(first->presentedFrom, &controller);
    // The state goes 0, 1, 2 and back to 0: 1 once show was called, 2 when the main view is gone,
    // 0 when it is about to return. Pausing goes with the covering: one pause is recorded up to
    // state 2 and one resume on the way back.
    EXPECT_EQ(InterstitialPresentationState(), 1);
    NotificationCenter::Default().Post(kOvrinMainViewDidDisappear, nullptr);
    EXPECT_EQ(InterstitialPresentationState(), 2);
    EXPECT_EQ(RecordingEngine::Take(), Calls{"PausePlayer(true)"});
    NotificationCenter::Default().Post(kOvrinMainViewWillAppear, nullptr);
    EXPECT_EQ(InterstitialPresentationState(), 0);
    EXPECT_EQ(RecordingEngine::Take(), Calls{"PausePlayer(false)"});
    first->delegate->interstitialAdActionDidFinish(first);
    EXPECT_NE(interstitial.view(), first) << "a new ad after each one";
    EXPECT_NE(interstitial.view(), nullptr);
    RunLoopRunUntilIdle();

    OvrinInterstitialAd once(&controller, false);
    ads::InterstitialAd* ad = once.view();
    ::testing::internal::CaptureStdout();
    ad->delegate->interstitialAdDidFail(ad, "offline");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ADInterstitialAd error: offline\n");
    // An assertion rather than an expectation, because the next statement calls through this
    // pointer.
    ASSERT_NE(once.view(), nullptr) << "reloaded after a failure";
    once.view()->delegate->interstitialAdDidUnload(once.view());
    EXPECT_EQ(once.view(), nullptr) << "without auto-reload it unloads";
}
}
}

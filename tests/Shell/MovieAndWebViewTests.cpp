#include "tests/Shell/ShellTestSupport.h"

#include "Classes/OvrinAppController.h"
#include "Classes/UI/MoviePlayerContext.h"
#include "Classes/UI/StatusBar.h"
#include "Classes/UI/WebViewController.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Video/MediaPlayer.h"
#include "Platform/Web/URLOpener.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
using Calls = std::vector<std::string>;

class FakeMovieScreen : public MovieScreen
{
public:
    // Two recognizers, both enabled, of which the first is the pinch: a test can tell switching
    // off the pinch from switching off both.
    explicit FakeMovieScreen(Calls* log) : m_Log(log) { gestureRecognizers = {{true, true}, {false, true}}; }
    void SetBackgroundColor(float r, float g, float b, float a) override
    {
        // Each part is multiplied by 10, cut to a whole number and joined without spaces: 0, 0, 0,
        // 1 gives "00010".
        m_Log->push_back("background " + std::to_string(int(r * 10)) + std::to_string(int(g * 10)) + std::to_string(int(b * 10)) + std::to_string(int(a * 10)));
    }
    void SetControlStyle(int style) override { m_Log->push_back("controlStyle " + std::to_string(style)); }
    void SetScalingMode(int mode) override { m_Log->push_back("scalingMode " + std::to_string(mode)); }
    void Present(bool) override { m_Log->push_back("present"); }
    void Dismiss(bool) override { m_Log->push_back("dismiss"); }
    void Play() override { m_Log->push_back("play"); }
    void Pause() override { m_Log->push_back("pause"); }
    void Stop() override { m_Log->push_back("stop"); }

private:
    // The fixture's log, not owned.
    Calls* m_Log;
};

struct MovieTest : ::testing::Test
{
    void SetUp() override
    {
        // The request is logged before the answer is chosen, so a screen that cannot be made still
        // leaves its "make" line.
        SetMovieScreenMaker([this](const std::string& url) -> std::unique_ptr<MovieScreen> {
            log.push_back("make " + url);
            if (!screensAvailable)
                return nullptr;
            auto screen = std::make_unique<FakeMovieScreen>(&log);
            // Only a look at the screen: the caller owns it, so the pointer is good no longer than
            // the movie keeps its screen.
            last = screen.get();
            return screen;
        });
        // Drops whatever was recorded before the test began.
        RecordingEngine::Take();
    }
    void TearDown() override
    {
        // The maker captures this fixture and must not outlive it.
        SetMovieScreenMaker(nullptr);
        // Calls still waiting would otherwise run in a later test's first turn.
        RunLoopDiscardPendingCalls();
        SetStatusBarHidden(true);
        SetInfoStatusBarHidden(true);
    }
    // The calls to the engine since the last look, and the movie screen's.
    Calls Engine() { return RecordingEngine::Take(); }

    RecordingEngine engine;
    Calls log;
    FakeMovieScreen* last = nullptr;
    bool screensAvailable = true;
};

TEST_F(MovieTest, AMoviePausesTheGameAndIsShownOnTheNextTurn)
{
    // The last argument is whether a touch cancels the movie; with false no cancel view is made,
    // as checked below.
    MoviePlayerContext movie("file:///intro.mp4", ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 2, 1, false);
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), &movie);
    // The pause comes at once from the constructor, while the screen waits for the next turn.
    EXPECT_EQ(Engine(), Calls{"PausePlayer(true)"});
    EXPECT_TRUE(log.empty()) << "not before the next run-loop turn";
    RunLoopRunUntilIdle();
    EXPECT_EQ(log, (Calls{"make file:///intro.mp4", "background 00010", "controlStyle 2", "scalingMode 1", "present"}));
    EXPECT_TRUE(OvrinVideoViewController::HasAutorotationMethods());
    EXPECT_EQ(movie.auxView(), nullptr);
    log.clear();
    // The platform says the movie ended.
    SetStatusBarHidden(false);
    // Sent with the fake screen as its object, as the platform's own player would be the sender.
    NotificationCenter::Default().Post(kMoviePlayerPlaybackDidFinishNotification, last);
    EXPECT_EQ(log, (Calls{"pause", "stop", "dismiss"}));
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_TRUE(IsStatusBarHidden()) << "as the application asks";
    EXPECT_TRUE(Engine().empty());
    RunLoopRunUntilIdle();
    // The resume is put off by one turn, so the engine list is still empty right after the movie
    // ended.
    EXPECT_EQ(Engine(), Calls{"PausePlayer(false)"}) << "resumed once the screen has gone";
}

TEST_F(MovieTest, ATouchOnTheCancelViewStopsTheMovieAndPinchingIsOff)
{
    // With true there is a cancel view, which is in the window once the first turn has run.
    MoviePlayerContext movie("file:///intro.mp4", ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f}, 0, 0, true);
    RunLoopRunUntilIdle();
    ASSERT_NE(movie.auxView(), nullptr);
    EXPECT_TRUE(movie.auxView()->inWindow);
    // The pinch is switched off when a touch begins, not when the screen is made.
    movie.movieController()->touchesBegan();
    EXPECT_FALSE(last->gestureRecognizers[0].enabled) << "the pinch";
    EXPECT_TRUE(last->gestureRecognizers[1].enabled);
    // A route change (headphones out) pauses the platform player: it plays on.
    log.clear();
    NotificationCenter::Default().Post(kAudioSessionRouteChangeNotification, nullptr);
    EXPECT_EQ(log, Calls{"play"});
    movie.auxView()->touchesEnded();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(movie.auxView(), nullptr);
    // Drops the pause made at the start, so that the check below sees only the resume.
    Engine();
    RunLoopRunUntilIdle();
    EXPECT_EQ(Engine(), Calls{"PausePlayer(false)"});
}

TEST_F(MovieTest, AMovieScreenThatCannotBeMadeKeepsTheGamePausedUntilStopped)
{
    screensAvailable = false;
    MoviePlayerContext movie("file:///missing.mp4", ColorRGBAf{0, 0, 0, 1}, 0, 0, false);
    RunLoopRunUntilIdle();
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    Engine();
    StopCurrentMovie();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    // No run-loop turn lies between the stop and this check: with no screen to dismiss, the resume
    // comes at once.
    EXPECT_EQ(Engine(), Calls{"PausePlayer(false)"}) << "nothing else would resume it";
    StopCurrentMovie(); // nothing playing: nothing happens
    EXPECT_TRUE(Engine().empty());
}

TEST_F(MovieTest, ResigningActiveStopsThePlayingMovie)
{
    // A started shell, so that the stop comes from the application's own WillResignActive and not
    // from a direct call.
    ShellRun run;
    run.Start();
    auto movie = std::make_unique<MoviePlayerContext>("file:///intro.mp4", ColorRGBAf{0, 0, 0, 1}, 0, 0, false);
    RunLoopRunUntilIdle();
    ASSERT_TRUE(MoviePlayerContext::isPlaying());
    run.controller->WillResignActive();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    // Destroyed after it was stopped and while the shell is still running.
    movie.reset();
}

struct WebViewTest : ::testing::Test
{
    void SetUp() override
    {
        // Says that each URL was opened, so the list holds exactly what OpenURL let through.
        SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        RecordingEngine::Take();
    }
    void TearDown() override
    {
        SetURLOpener(nullptr);
        SetWebPageLoader(nullptr);
        SetStatusBarHidden(true);
    }
    RecordingEngine engine;
    Calls opened;
};

TEST_F(WebViewTest, OpenURLHandsURLsOfAnySchemeToTheSystemAndNothingElse)
{
    OpenURL("https://example.org/a?b=c");
    OpenURL("mailto:someone@example.org");
    // This and the next three lines have no scheme, or no text at all, and must neither reach the
    // opener nor crash on the null pointer.
    OpenURL("-help");
    OpenURL("not a url");
    OpenURL("");
    OpenURL(nullptr);
    EXPECT_EQ(opened, (Calls{"https://example.org/a?b=c", "mailto:someone@example.org"}));
    // A scheme has to start with a letter; digits, '+', '-' and '.' may only follow it, as in the
    // next line.
    EXPECT_FALSE(HasURLScheme("1abc:x"));
    EXPECT_TRUE(HasURLScheme("x-game+1.a:y"));
}

TEST_F(WebViewTest, ThePageOpensWithItsButtonAndClosesResumingTheGame)
{
    std::function<void(bool, const std::string&)> finishLoad;
    // Keeps the completion instead of calling it, so the page goes on loading until the test
    // finishes it.
    SetWebPageLoader([&](const std::string&, std::function<void(bool, const std::string&)> done) { finishLoad = done; });
    WebViewController controller;
    EXPECT_FALSE(controller.webView()->inWindow);
    EXPECT_EQ(controller.closeButton()->title, "Close");
    EXPECT_EQ(controller.closeButton()->frame.y, 448.0f);
    EXPECT_EQ(controller.webView()->frame.height, 432.0f);
    controller.load("https://example.org/");
    EXPECT_TRUE(controller.webView()->inWindow);
    EXPECT_TRUE(controller.closeButton()->inWindow);
    EXPECT_FALSE(IsStatusBarHidden());
    EXPECT_EQ(controller.webView()->loadingURL, "https://example.org/");
    EXPECT_TRUE(RecordingEngine::Take().empty()) << "showing does not pause the game";
    // Closed while the page still loads.
    controller.closeButton()->touchUpInside();
    EXPECT_FALSE(controller.webView()->inWindow);
    EXPECT_FALSE(controller.closeButton()->inWindow);
    EXPECT_TRUE(IsStatusBarHidden());
    // Closing resumes the game even though showing the page did not pause it.
    EXPECT_EQ(RecordingEngine::Take(), Calls{"PausePlayer(false)"});
    // The load ends after the page was closed: the late answer must be harmless, and the
    // controller must still be able to load again.
    finishLoad(true, "");
    // It can be shown again.
    controller.load("https://example.org/b");
    EXPECT_TRUE(controller.webView()->inWindow);
}

TEST_F(WebViewTest, APageThatFailsShowsTheRedErrorPageWithTheDescriptionAsText)
{
    WebViewController controller;
    // No loader is set yet, so the controller reports that itself, on the same error page and
    // before load returns.
    controller.load("https://unreachable.invalid/");
    EXPECT_EQ(controller.webView()->shownHTML,
              "<html><center><font size=+5 color='red'>An error occurred:<br>Web pages cannot be shown on this machine</font></center></html>");
    SetWebPageLoader([](const std::string&, std::function<void(bool, const std::string&)> done) { done(false, "<b>No & route</b>"); });
    controller.load("https://unreachable.invalid/");
    // The description is escaped so that it shows as text. The ampersand has to be replaced before
    // the angle brackets, or the ones brought in by their replacements would be escaped a second
    // time.
    EXPECT_EQ(controller.webView()->shownHTML,
              "<html><center><font size=+5 color='red'>An error occurred:<br>&lt;b&gt;No &amp; route&lt;/b&gt;</font></center></html>");
    EXPECT_TRUE(controller.closeButton()->inWindow) << "Close stays usable";
}
}
}

/*
 * Plays a generated five-colour clip through VideoPlayer on a hand-moved clock and identifies the
 * frame shown by reading back its texture's centre pixel. The fixture writes the clip and sets the
 * delegate, but leaves loading to the tests, since some check the unloaded or failed state.
 * Playback time changes only when a test advances FakeClock, while delegate calls are checked
 * after the run loop has been run until idle.
 */
#include "tests/Shell/ShellTestSupport.h"
#include "tests/Shell/VideoClipWriter.h"

#include "Classes/Ovrin/VideoPlayer.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Graphics/GLESPlatform.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace ovrintest
{
namespace
{
const int kFramesPerSecond = 10;
// 100,000,000 ticks: the clock counts nanoseconds, and a frame lasts a tenth of a second.
const uint64_t kTicksPerFrame = 1000000000ull / kFramesPerSecond;
// All different, so one pixel tells which frame is shown; the lossless codec allows exact
// comparison.
const std::vector<RGB> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};

struct Delegate : VideoPlayerDelegate
{
    // Counters rather than flags, so that a repeated callback fails a test.
    int ready = 0;
    int finished = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
};

// The RGB of the texture's centre.
RGB CentreOf(intptr_t texture, int width, int height)
{
    // OpenGL ES cannot read a texture back directly, so it is attached to a temporary framebuffer.
    // For the 16 by 8 clip the pixel read is (8, 4).
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
    uint8_t pixel[4] = {};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return RGB{pixel[0], pixel[1], pixel[2]};
}

struct VideoTest : ::testing::Test
{
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(WriteSolidColourClip(folder.File("clip.mkv"), 16, 8, kFramesPerSecond, kColours, error)) << error;
        url = "file://" + folder.File("clip.mkv");
        // The route-change flag lives outside the player, so one left set by an earlier test would
        // carry over.
        ResetVideoAudioRouteForTests();
        player.setDelegate(&delegate);
    }
    void TearDown() override
    {
        // Unloaded first, so that calls queued up to and during the unload are discarded too and
        // cannot run in a later test.
        player.unloadPlayer();
        RunLoopDiscardPendingCalls();
    }
    // Loads and waits until the player is ready.
    void LoadAndWait()
    {
        ASSERT_TRUE(player.loadVideo(url));
        player.waitForAssetLoading();
        // Runs what loading left queued on the run loop; the ready state is checked only after
        // that.
        RunLoopRunUntilIdle();
        ASSERT_TRUE(player.readyToPlay());
    }

    // Members are destroyed in reverse order, so the player goes before the delegate it points to,
    // the GL context, the clip's folder and the clock. Keep it last.
    FakeClock clock;
    TemporaryFolder folder;
    CurrentGLESContext context;
    std::string url;
    Delegate delegate;
    VideoPlayer player;
};

TEST_F(VideoTest, ALoadedMovieIsReadyWithItsSizeAndDuration)
{
    EXPECT_FALSE(player.playToTexture()) << "not ready yet";
    EXPECT_EQ(player.durationSeconds(), 0.0f);
    LoadAndWait();
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_EQ(player.videoWidth(), 16.0f);
    EXPECT_EQ(player.videoHeight(), 8.0f);
    // The container gives the last frame's time as the length.
    EXPECT_NEAR(player.durationSeconds(), 0.4f, 0.001f);
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(url));
    // Only the address is judged here: a file URL is accepted and a web one refused.
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://example.invalid/clip.mkv"));
    EXPECT_FALSE(player.loadVideo("")) << "no asset from an empty text";
    EXPECT_TRUE(player.setAudioVolume(0.25f));
}

TEST_F(VideoTest, FramesFollowThePlayersTimeConvertingOnlyTheNewestDueFrame)
{
    LoadAndWait();
    ASSERT_TRUE(player.playToTexture());
    EXPECT_TRUE(player.isPlaying());
    // At the very start the time equals the last request's (zero): nothing is read yet.
    EXPECT_EQ(player.curFrameTexture(), 0);
    // A tenth of a frame, 0.01 s, is enough to make frame 0 due.
    FakeClock::Advance(kTicksPerFrame / 10);
    const intptr_t first = player.curFrameTexture();
    ASSERT_NE(first, 0);
    EXPECT_EQ(CentreOf(first, 16, 8), kColours[0]);
    // The same time again: the same texture, nothing read.
    const CMTime read = player.currentFrameTimestamp();
    EXPECT_EQ(player.curFrameTexture(), first);
    EXPECT_EQ(CMTimeCompare(player.currentFrameTimestamp(), read), 0);
    // Two and a half frames on: frame 2 is shown, frame 1 was dropped unread.
    FakeClock::Advance(kTicksPerFrame * 5 / 2 - kTicksPerFrame / 10);
    // The time is now 0.25 s: frame 2 (0.2 s) is the newest one due, and frame 3 (0.3 s) is still
    // to come.
    const intptr_t third = player.curFrameTexture();
    ASSERT_NE(third, 0);
    EXPECT_EQ(CentreOf(third, 16, 8), kColours[2]);
    FakeClock::Advance(kTicksPerFrame);
    const intptr_t fourth = player.curFrameTexture();
    EXPECT_NE(fourth, third) << "the last frame's texture stays intact while the next is written";
    EXPECT_EQ(CentreOf(fourth, 16, 8), kColours[3]);
    // The older texture is read again after the newer one was filled, which would show the wrong
    // colour if both shared storage.
    EXPECT_EQ(CentreOf(third, 16, 8), kColours[2]);
    // Past the end: no texture, and the delegate hears of the end once.
    FakeClock::Advance(kTicksPerFrame * 10);
    // At 1.35 s the clip is long over, yet the first request still delivers frame 4; only the
    // following ones return 0.
    EXPECT_EQ(CentreOf(player.curFrameTexture(), 16, 8), kColours[4]) << "the last frame, at the movie's end";
    EXPECT_EQ(player.curFrameTexture(), 0);
    EXPECT_EQ(player.curFrameTexture(), 0);
    // Two requests came back empty, but the end must be reported once.
    RunLoopRunUntilIdle();
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoTest, SeekingAndRewindingMoveTheFrameTimes)
{
    LoadAndWait();
    player.seekTo(2.5f);
    EXPECT_EQ(player.currentFrameTimestamp().timescale, 1);
    // The seek time is kept in whole seconds, 2.5 becoming 3, and is not clamped to the clip's 0.4
    // s.
    EXPECT_EQ(player.currentFrameTimestamp().value, 3);
    player.rewind();
    EXPECT_EQ(CMTimeGetSeconds(player.currentFrameTimestamp()), 0.0);
}

TEST_F(VideoTest, AnAudioRouteChangeRestartsThePlayerOnceOnly)
{
    LoadAndWait();
    ASSERT_TRUE(player.playToTexture());
    player.curFrameTexture();
    // Unplugging headphones: the system pauses the player and tells of the route change.
    player.player()->Pause();
    NotificationCenter::Default().Post(kAudioSessionRouteChangeNotification, nullptr);
    EXPECT_TRUE(VideoAudioRouteChanged());
    // The next frame request is what acts on the flag: it restarts playback and clears it.
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying()) << "restarted after the route change";
    EXPECT_FALSE(VideoAudioRouteChanged());
    // Paused by the game afterwards: it stays paused.
    player.pause();
    FakeClock::Advance(kTicksPerFrame);
    // With the flag already used up, a further request leaves the pause alone.
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoTest, AFileThatIsNoMovieIsReportedAndNeverReady)
{
    {
        // Closed before loading, so the bytes are flushed to disk when the player opens the file.
        FILE* file = std::fopen(folder.File("junk.mkv").c_str(), "wb");
        std::fputs("not a movie at all", file);
        std::fclose(file);
    }
    ::testing::internal::CaptureStdout();
    // Loading is accepted because the address is well formed; the bad content shows only once the
    // asset is prepared. Output capture therefore spans the wait and the run loop.
    ASSERT_TRUE(player.loadVideo("file://" + folder.File("junk.mkv")));
    player.waitForAssetLoading();
    RunLoopRunUntilIdle();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[prepareAsset]Error: "), std::string::npos) << printed;
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_FALSE(player.playToTexture());
    EXPECT_EQ(player.curFrameTexture(), 0);
}
}
}

// The playback of a character's clips under stepped clocks: Once and Loop ends, the queue,
// restarts, Stop and a time set while stopped, and triggers once per pass at any frame rate.

#include "Managed/BoneKit/Format/BonePlayback.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using bonekit::BonePlayback;
using bonekit::WrapMode;

// Three clips of 30 frames at 30 fps (1 s each): a trigger at frame 10 of "hero_run".
bonekit::BoneCharacter ThreeClips()
{
    // The order of the names fixes the clip indices that the tests pass to NormalizedTime: 0 is
    // hero_stand, 1 is hero_run and 2 is hero_attack.
    bonekit::BoneCharacter character = bonewriter::MakeChainCharacter(3, {"hero_stand", "hero_run", "hero_attack"});
    character.clips[1].triggers.push_back({10, "step", "bone1"});
    return character;
}

// Collects each fired trigger as "clip:tag". The handler captures a pointer to this recorder, so
// the recorder must stay in place and outlive the handlers it gives out.
struct Recorder
{
    std::vector<std::string> fired;
    BonePlayback::TriggerHandler Handler()
    {
        return [this](const bonekit::BoneClip& clip, const bonekit::ClipTrigger& trigger) {
            fired.push_back(clip.name + ":" + trigger.tag);
        };
    }
};

TEST(BonePlayback, ClipOrderTable)
{
    struct Case
    {
        const char* what;
        WrapMode firstWrap;
        bool queueAttack;
        std::vector<float> steps;
        const char* playing; // "" for none
        float normalizedFirst;
        float normalizedAttack;
    };
    // Each clip lasts 1 s, so seconds beyond the first second are what a row hands on. Steps of
    // 0.5 and 0.6 make 1.1 s: the Once clip stops at 1.0 and the queued attack gets the 0.1 left.
    // A loop stepped to 1.25 s wraps to 0.25, or with a clip queued ends at 1.0 and gives that
    // 0.25 away. The 2.5 s step uses up both clips and drops the last 0.5 s.
    const Case cases[] = {
        {"a Once clip ends and stops", WrapMode::Once, false, {0.5f, 0.6f}, "", 1.0f, 0.0f},
        {"its queued clip starts that frame with the rest", WrapMode::Once, true, {0.5f, 0.6f}, "hero_attack", 1.0f, 0.1f},
        {"a Loop clip keeps the remainder", WrapMode::Loop, false, {0.5f, 0.75f}, "hero_stand", 0.25f, 0.0f},
        {"a queued clip waits for the loop's pass", WrapMode::Loop, true, {0.5f, 0.25f}, "hero_stand", 0.75f, 0.0f},
        {"and starts when the pass ends", WrapMode::Loop, true, {0.5f, 0.75f}, "hero_attack", 1.0f, 0.25f},
        {"a long step past a queued Once clip too", WrapMode::Once, true, {2.5f}, "", 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bonekit::BoneCharacter character = ThreeClips();
        BonePlayback playback(character);
        // The wrap mode is set on the playback's state for the clip, as the character itself is
        // const.
        playback.State("hero_stand")->wrapMode = c.firstWrap;
        ASSERT_TRUE(playback.Play("hero_stand"));
        if (c.queueAttack)
        {
            ASSERT_TRUE(playback.PlayQueued("hero_attack"));
        }
        for (float step : c.steps)
            playback.Advance(step, nullptr);
        // Every clip is asked, so a row also fails when a second clip plays beside the expected
        // one.
        for (const char* name : {"hero_stand", "hero_run", "hero_attack"})
            EXPECT_EQ(playback.IsPlaying(name), name == std::string(c.playing)) << name;
        EXPECT_NEAR(playback.NormalizedTime(0), c.normalizedFirst, 1e-5f);
        EXPECT_NEAR(playback.NormalizedTime(2), c.normalizedAttack, 1e-5f);
    }
}

TEST(BonePlayback, PlayRestartsAndStopKeepsATimeSetForTheNextPlay)
{
    const bonekit::BoneCharacter character = ThreeClips();
    BonePlayback playback(character);
    playback.Play("hero_run");
    playback.Advance(0.5f, nullptr);
    playback.Play("hero_run");
    // Playing the clip that is already running rewinds it, here from 0.5 to exactly 0.
    EXPECT_EQ(playback.NormalizedTime(1), 0.0f);
    EXPECT_EQ(playback.PoseFrame(), 0.0f);

    playback.Advance(0.25f, nullptr);
    playback.Stop();
    EXPECT_FALSE(playback.IsPlayingAny());
    playback.Advance(0.5f, nullptr); // stopped: nothing moves
    // Stop leaves the time reached readable; it is the next Play that rewinds it, unless a time
    // was set in between.
    EXPECT_NEAR(playback.NormalizedTime(1), 0.25f, 1e-6f);
    playback.SetNormalizedTime(1, 0.4f);
    playback.Play("hero_run");
    EXPECT_NEAR(playback.NormalizedTime(1), 0.4f, 1e-6f);
    // The frame is the normalized time multiplied by the frame count, not by the last frame's
    // index: 0.4 * 30 = 12.
    EXPECT_NEAR(playback.PoseFrame(), 12.0f, 1e-4f);
    // A time not set while stopped: Play starts from the beginning.
    playback.Stop();
    playback.Play("hero_run");
    EXPECT_EQ(playback.NormalizedTime(1), 0.0f);
    // Unknown names do nothing.
    EXPECT_FALSE(playback.Play("hero_fly"));
    // A refused name must leave the running clip alone, which the IsPlaying check below confirms.
    EXPECT_FALSE(playback.PlayQueued("hero_fly"));
    EXPECT_EQ(playback.State("hero_fly"), nullptr);
    EXPECT_TRUE(playback.IsPlaying("hero_run"));
    // Queued with nothing playing, a clip starts at once.
    playback.Stop();
    EXPECT_TRUE(playback.PlayQueued("hero_stand"));
    EXPECT_TRUE(playback.IsPlaying("hero_stand"));
    // Play drops what was queued.
    playback.PlayQueued("hero_attack");
    playback.Play("hero_stand");
    // The step outlasts the 1 s clip by 0.5 s, so a hero_attack still in the queue would now be
    // playing at 0.5.
    playback.Advance(1.5f, nullptr);
    EXPECT_FALSE(playback.IsPlayingAny());
    EXPECT_EQ(playback.NormalizedTime(2), 0.0f);
}

TEST(BonePlayback, TriggerFiresOncePerPassAtAnyFrameRate)
{
    struct Case
    {
        float fps;
        int frames;
        int expected;
    };
    // Two and a half passes of the 1 s loop: the trigger at frame 10 (1/3 s) is passed three times.
    const Case cases[] = {{30, 75, 3}, {60, 150, 3}, {5, 11, 2}, {5, 12, 3}, {0.4f, 1, 3}};
    // The trigger is due at 1/3, 4/3 and 7/3 s. At 5 fps, 11 steps reach 2.2 s and pass two of
    // them, while the twelfth reaches 2.4 s and passes the third. At 0.4 fps a single 2.5 s step
    // has to report all three.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fps);
        const bonekit::BoneCharacter character = ThreeClips();
        BonePlayback playback(character);
        playback.State("hero_run")->wrapMode = WrapMode::Loop;
        playback.Play("hero_run");
        Recorder recorder;
        for (int i = 0; i < c.frames; ++i)
            playback.Advance(1.0f / c.fps, recorder.Handler());
        EXPECT_EQ(static_cast<int>(recorder.fired.size()), c.expected);
        for (const std::string& fired : recorder.fired)
            EXPECT_EQ(fired, "hero_run:step");
        // Never while stopped.
        playback.Stop();
        const size_t before = recorder.fired.size();
        for (int i = 0; i < c.frames; ++i)
            playback.Advance(1.0f / c.fps, recorder.Handler());
        EXPECT_EQ(recorder.fired.size(), before);
    }
}

TEST(BonePlayback, HandlerThatStopsOrPlaysEndsTheStep)
{
    const bonekit::BoneCharacter character = ThreeClips();
    BonePlayback playback(character);
    playback.State("hero_run")->wrapMode = WrapMode::Loop;
    playback.Play("hero_run");
    int calls = 0;
    // Left to run, 5 s of this loop would pass the trigger five times. A Play from inside the
    // handler ends the step at the first one, and the time left over is dropped: unlike a queued
    // clip, hero_attack stays at 0.
    playback.Advance(5.0f, [&](const bonekit::BoneClip&, const bonekit::ClipTrigger&) {
        ++calls;
        playback.Play("hero_attack");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(playback.IsPlaying("hero_attack"));
    EXPECT_EQ(playback.NormalizedTime(2), 0.0f);
}

TEST(BonePlayback, CharacterWithoutClipsDoesNothing)
{
    const bonekit::BoneCharacter character = bonewriter::MakeChainCharacter(2, {});
    BonePlayback playback(character);
    EXPECT_EQ(playback.ClipCount(), 0);
    EXPECT_FALSE(playback.Play("hero_stand"));
    playback.Advance(1, nullptr);
    // With no clip to show, both the clip index and the frame read -1, so a caller has to test for
    // that before using them.
    EXPECT_EQ(playback.PoseClip(), -1);
    EXPECT_EQ(playback.PoseFrame(), -1);
}
}

// The kit's component over the engine API with the script runtime started: clips by name through
// the clip states, triggers to managed handlers, the anchors, the tint and a damaged character.

#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/String.h"
#include "tests/BoneKit/TriggerProbe.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ScriptedEngineStart.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bonekittest
{
namespace
{
using boneanim::BoneAnimation;
using tavrec::vm::Ref;
namespace engine = ovrinengine;

// Names and texts reach the managed side as UTF-8 through a C string, so a text holding a zero
// byte would end there.
tavrec::vm::StringRef Managed(const std::string& text)
{
    return tavrec::vm::String::FromUtf8(text.c_str());
}

// Three clips of 30 frames at 30 fps (1 s each); a trigger at frame 10 of "hero_run".
bonekit::BoneCharacter ThreeClips()
{
    // The clip order matters: index 1 below is "hero_run", the one clip of the three given a
    // trigger.
    bonekit::BoneCharacter character = bonewriter::MakeChainCharacter(3, {"hero_stand", "hero_run", "hero_attack"});
    // At 30 fps, frame 10 lies a third of a second into the clip. The frame, "step" and "bone1"
    // come back in the probe's log line as "hero_run:10:step:bone1".
    character.clips[1].triggers.push_back({10, "step", "bone1"});
    return character;
}

// Copies the bytes into a new managed array, so the result does not depend on the vector staying
// alive. An empty vector gives an array of length 0.
Ref<tavrec::vm::ArrayOf<uint8_t>> BytesOf(const std::vector<uint8_t>& bytes)
{
    auto array = tavrec::vm::ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

// Runs the component on the real managers but with a clock the tests control. Tests either call
// Advance for an exact step or Frame for a whole engine tick. Objects listed in m_Made are
// destroyed after each test, because the managers and the trigger log outlive the fixture.
class BoneAnimationTest : public ::testing::Test
{
protected:
    // Four frames make one pass of a one-second clip. A quarter has an exact binary form, so
    // summing it adds no rounding error.
    static constexpr float kFrame = 0.25f;

    void SetUp() override
    {
        ovrintest::StartScriptedEngineOnce({"OvrinEngine", "BoneKit", "BoneKitTests"});
        // The time manager is shared by the tests, so the step is set here each time and put back
        // to 0 in TearDown. A time scale of 1 lets the step reach the components unchanged.
        GetTimeManager().SetFixedFrameStep(kFrame);
        GetTimeManager().SetTimeScale(1);
        // These frames run before the test makes its objects. The log is cleared after them, so a
        // trigger fired here cannot count in the test.
        for (int i = 0; i < 3; ++i)
            Frame();
        g_TriggerLog.clear();
    }

    void TearDown() override
    {
        // Newest first, with i one above the index so the unsigned counter stops at 0 instead of
        // wrapping. A test may have destroyed an object itself; its reference then converts to
        // false and is skipped.
        for (size_t i = m_Made.size(); i > 0; --i)
            if (engine::Object::op_Implicit(m_Made[i - 1]))
                engine::Object::DestroyImmediate(m_Made[i - 1]);
        m_Made.clear();
        GetTimeManager().SetFixedFrameStep(0);
        g_TriggerLog.clear();
    }

    // An active object with an animation of the character loaded.
    Ref<BoneAnimation> MakeAnimation(const bonekit::BoneCharacter& character, bool active = true)
    {
        // The active state is set before the component is added, and the object is listed for
        // TearDown before anything below can fail.
        auto go = tavrec::vm::New<engine::GameObject>(Managed("hero"));
        go->SetActive(active);
        m_Made.push_back(go.Get());
        Ref<BoneAnimation> animation =
            engine::ComponentAs<BoneAnimation>(go->AddComponent(engine::TypeObjectOf<BoneAnimation>()).Get());
        // The character goes through its encoded form, so these tests cover decoding too. The
        // check is an EXPECT because a gtest ASSERT returns without a value, which a function
        // returning a Ref cannot do.
        EXPECT_TRUE(animation->LoadCharacter(BytesOf(bonekit::EncodeCharacter(character)), Managed("hero.bytes")));
        return animation;
    }

    // One engine tick. The clock moves first so that the behaviours' update reads this frame's
    // step, and the delayed calls run after that update.
    static void Frame()
    {
        GetTimeManager().Update();
        GetBehaviourManager()->Update();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }

    // Holds bare pointers to managed objects from outside managed memory, hence the collector's
    // own container instead of a std::vector. It is in order of creation, which TearDown reverses.
    tavrec::gc::ScannedVector<engine::Object*> m_Made;
};

TEST_F(BoneAnimationTest, ClipsByNameTable)
{
    struct Case
    {
        const char* what;
        engine::WrapMode standWrap;
        bool queueAttack;
        // Seconds, handed to Advance one after another. The two times below are normalized and
        // read after the last step.
        std::vector<float> steps;
        const char* playing; // "" for none
        float standTime;
        float attackTime;
    };
    // The clips last 1 s. Once: 0.5 + 0.6 passes the end by 0.1, so the clip stands at 1.0, and a
    // queued clip receives that 0.1 in the same step. Loop: 0.5 + 0.75 = 1.25 wraps to 0.25.
    const Case cases[] = {
        {"Once ends with nothing playing", engine::WrapMode::Once, false, {0.5f, 0.6f}, "", 1.0f, 0.0f},
        {"its queued clip starts that frame", engine::WrapMode::Once, true, {0.5f, 0.6f}, "hero_attack", 1.0f, 0.1f},
        {"Loop keeps the remainder", engine::WrapMode::Loop, false, {0.5f, 0.75f}, "hero_stand", 0.25f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<BoneAnimation> animation = MakeAnimation(ThreeClips());
        animation->get_Item(Managed("hero_stand"))->set_wrapMode(c.standWrap);
        // A second lookup by name must show the mode just set, so the setting belongs to the clip
        // and not to one returned state object.
        EXPECT_EQ(animation->get_Item(Managed("hero_stand"))->get_wrapMode(), c.standWrap);
        ASSERT_TRUE(animation->Play(Managed("hero_stand")));
        if (c.queueAttack)
        {
            // Queued while "hero_stand" is still playing, so it has to wait for that clip's end.
            ASSERT_TRUE(animation->PlayQueued(Managed("hero_attack")));
        }
        for (float step : c.steps)
            animation->Advance(step);
        // Checks the three names in each row, so a second clip left playing fails as well. An
        // empty expected name matches none of them, which demands false for each.
        for (const char* name : {"hero_stand", "hero_run", "hero_attack"})
            EXPECT_EQ(animation->IsPlaying(Managed(name)), name == std::string(c.playing)) << name;
        EXPECT_NEAR(animation->get_Item(Managed("hero_stand"))->get_normalizedTime(), c.standTime, 1e-5f);
        EXPECT_NEAR(animation->get_Item(Managed("hero_attack"))->get_normalizedTime(), c.attackTime, 1e-5f);
    }
}

TEST_F(BoneAnimationTest, RestartStopResumeAndTheClipList)
{
    // 18 frames at 12 fps last 1.5 s. Both values differ from the 30 used elsewhere, so a clip
    // length built on a fixed rate would show.
    Ref<BoneAnimation> slow = MakeAnimation(bonewriter::MakeChainCharacter(2, {"hero_stand", "hero_attack"}, 12, 18));
    EXPECT_EQ(slow->GetClipCount(), 2);
    ASSERT_EQ(slow->mAnimationClips->Length(), 2);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(slow->mAnimationClips[1]->animationName), "hero_attack");
    EXPECT_FLOAT_EQ(slow->mAnimationClips[1]->fps, 12.0f);
    EXPECT_EQ(slow->mAnimationClips[1]->frameCount, 18);
    EXPECT_FLOAT_EQ(slow->mAnimationClips[1]->length, 1.5f);

    Ref<BoneAnimation> animation = MakeAnimation(ThreeClips());
    // An unknown name is an ordinary result, null or false, and not an exception.
    EXPECT_EQ(animation->get_Item(Managed("hero_missing")), nullptr);
    EXPECT_FALSE(animation->Play(Managed("hero_missing")));

    animation->Play(Managed("hero_run"));
    animation->Advance(0.5f);
    // Play on a clip that is already playing goes back to 0. Play after Stop, further down, goes
    // on from where the clip stands.
    animation->Play(Managed("hero_run"));
    EXPECT_NEAR(animation->get_Item(Managed("hero_run"))->get_normalizedTime(), 0.0f, 1e-5f) << "Play of the playing clip restarts";
    animation->Advance(0.3f);
    animation->Stop();
    EXPECT_FALSE(animation->get_isPlaying());
    // The time of a stopped clip can still be set, and the half second advanced next must leave it
    // at 0.4.
    animation->get_Item(Managed("hero_run"))->set_normalizedTime(0.4f);
    animation->Advance(0.5f);
    EXPECT_NEAR(animation->get_Item(Managed("hero_run"))->get_normalizedTime(), 0.4f, 1e-5f) << "a stopped clip stands";
    animation->Play(Managed("hero_run"));
    EXPECT_TRUE(animation->IsPlaying(Managed("hero_run")));
    EXPECT_NEAR(animation->get_Item(Managed("hero_run"))->get_normalizedTime(), 0.4f, 1e-5f);
    // A tenth of a second of a one-second clip moves it from 0.4 to 0.5, which shows that the
    // resumed clip really runs.
    animation->Advance(0.1f);
    EXPECT_NEAR(animation->get_Item(Managed("hero_run"))->get_normalizedTime(), 0.5f, 1e-5f);
}

TEST_F(BoneAnimationTest, TriggerOncePerPassAtEveryFrameRateNeverWhileStopped)
{
    // Two passes of the looping clip at each frame rate: frame 10 is passed twice.
    for (float fps : {30.0f, 60.0f, 5.0f})
    {
        SCOPED_TRACE(fps);
        // The log is global and SetUp clears it once per test, so each frame rate has to start
        // from an empty one.
        g_TriggerLog.clear();
        Ref<BoneAnimation> animation = MakeAnimation(ThreeClips());
        auto probe = tavrec::vm::New<TriggerProbe>();
        animation->RegisterUserTriggerDelegate(boneanim::UserTriggerDelegate::New<&TriggerProbe::OnTrigger>(probe));
        animation->get_Item(Managed("hero_run"))->set_wrapMode(engine::WrapMode::Loop);
        animation->Play(Managed("hero_run"));
        // 60, 120 and 10 steps. At 5 fps a step covers 6 clip frames, from 6 to 12, so frame 10 is
        // passed without being landed on. At 60 fps a step is half a frame, and the steps around
        // frame 10 must still fire it once. The passes fall near 0.33 s and 1.33 s, well before
        // the 2 s end, so rounding in the summed steps does not change the count.
        const int frames = int(2.0f * fps);
        for (int i = 0; i < frames; ++i)
            animation->Advance(1.0f / fps);
        EXPECT_EQ(g_TriggerLog, (std::vector<std::string>{"hero_run:10:step:bone1", "hero_run:10:step:bone1"}));
        animation->Stop();
        // The same two seconds again: a running clip would add two more entries.
        for (int i = 0; i < frames; ++i)
            animation->Advance(1.0f / fps);
        EXPECT_EQ(g_TriggerLog.size(), 2u) << "none while stopped";
    }
}

TEST_F(BoneAnimationTest, HandlersMayStopOrDestroyTheAnimation)
{
    Ref<BoneAnimation> animation = MakeAnimation(ThreeClips());
    auto probe = tavrec::vm::New<TriggerProbe>();
    // The probe calls back into the animation while Advance is still on the stack, so the step has
    // to notice the change after a handler returns.
    probe->stopOnTrigger = animation;
    animation->RegisterUserTriggerDelegate(boneanim::UserTriggerDelegate::New<&TriggerProbe::OnTrigger>(probe));
    animation->get_Item(Managed("hero_run"))->set_wrapMode(engine::WrapMode::Loop);
    animation->Play(Managed("hero_run"));
    // One step over three passes: the stop in the first trigger ends the step.
    animation->Advance(3.0f);
    // Without the stop, three seconds of a looping one-second clip would log three triggers.
    EXPECT_EQ(g_TriggerLog.size(), 1u);
    EXPECT_FALSE(animation->get_isPlaying());

    g_TriggerLog.clear();
    // The same probe stays registered and now destroys the game object instead of stopping the
    // animation.
    probe->stopOnTrigger = nullptr;
    probe->destroyOnTrigger = animation->get_gameObject();
    // Registered as well as the first probe, not in its place. It has no action set, so it just
    // logs and shows that the handlers after the destroying one are still called.
    auto second = tavrec::vm::New<TriggerProbe>();
    animation->RegisterUserTriggerDelegate(boneanim::UserTriggerDelegate::New<&TriggerProbe::OnTrigger>(second));
    animation->Play(Managed("hero_run"));
    animation->Advance(3.0f);
    EXPECT_EQ(g_TriggerLog.size(), 2u) << "both handlers of the first trigger, then nothing";
    // The reference is still held, but the object behind it is gone and converts to false. Its
    // game object remains in m_Made, where TearDown's check skips it.
    EXPECT_FALSE(engine::Object::op_Implicit(animation));
}

TEST_F(BoneAnimationTest, UpdateAdvancesOnTheEngineClockAndRewritesOnlyAMovedPose)
{
    Ref<BoneAnimation> animation = MakeAnimation(ThreeClips());
    const int32_t afterLoad = animation->get_meshWrites();
    EXPECT_EQ(afterLoad, 1) << "the rest pose is written at load";
    // Three bones with four corners each give 12 vertices.
    EXPECT_EQ(animation->get_vertices()->Length(), 3 * 4) << "a quad per bone";
    animation->Play(Managed("hero_stand"));
    Frame();
    Frame();
    // Two frames of 0.25 s on a one-second clip. Nothing here calls Advance, so the time can come
    // only from the component's own update.
    EXPECT_NEAR(animation->get_Item(Managed("hero_stand"))->get_normalizedTime(), 0.5f, 1e-5f);
    const int32_t playing = animation->get_meshWrites();
    EXPECT_GT(playing, afterLoad);
    // The count was read before Stop, so neither Stop nor the two idle frames may write the mesh.
    animation->Stop();
    Frame();
    Frame();
    EXPECT_EQ(animation->get_meshWrites(), playing) << "a still pose is not written again";
}

TEST_F(BoneAnimationTest, BoneTransformsFollowTheSampledPose)
{
    const bonekit::BoneCharacter character = ThreeClips();
    Ref<BoneAnimation> animation = MakeAnimation(character);
    EXPECT_EQ(animation->GetBoneTransform(Managed("pos_missing")), nullptr);
    Ref<engine::Transform> bone = animation->GetBoneTransform(Managed("bone2"));
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(ReferenceEquals(animation->GetBoneTransform(Managed("bone2")), bone)) << "one transform a bone";
    // The anchor hangs directly under the animation and not under its parent bone. Its local
    // position must therefore hold the pose already composed along the chain, which is why it is
    // compared with boneWorld below.
    EXPECT_TRUE(ReferenceEquals(bone->get_parent(), animation->get_transform()));

    // The same steps on the kit's core give the pose to follow.
    bonekit::BonePlayback playback(character);
    bonekit::BoneMeshBuilder builder;
    bonekit::BoneMesh mesh;
    playback.Play("hero_attack");
    animation->Play(Managed("hero_attack"));
    // The zero step compares the pose at the clip's start; the others compare it at 0.3 s and 0.7
    // s. Both sides get identical steps.
    for (float step : {0.0f, 0.3f, 0.4f})
    {
        playback.Advance(step, nullptr);
        animation->Advance(step);
        builder.Update(character, playback, {}, false, mesh);
        const bonekit::Affine2D& world = mesh.boneWorld[size_t(character.FindBone("bone2"))];
        const engine::Vector3 at = bone->get_localPosition();
        EXPECT_NEAR(at.x, world.tx, 1e-4f);
        EXPECT_NEAR(at.y, world.ty, 1e-4f);
        // Euler angles are read back from 0 up to 360, while the core's angle may be negative.
        // Adding 360 before the remainder maps -30 to 330 and leaves 30 at 30.
        EXPECT_NEAR(bone->get_localEulerAngles().z, std::fmod(world.RotationDegrees() + 360.0f, 360.0f), 1e-2f);
    }
}

TEST_F(BoneAnimationTest, MeshColorTintsOnlyWithUpdateColors)
{
    for (bool update : {false, true})
    {
        SCOPED_TRACE(update);
        Ref<BoneAnimation> animation = MakeAnimation(ThreeClips());
        // The color and the flag are set before Advance, since loading has already written the
        // mesh once and the new values need another write to show.
        animation->mMeshColor = engine::Color{1.0f, 1.0f, 1.0f, 0.5f};
        animation->updateColors = update;
        animation->Play(Managed("hero_stand"));
        animation->Advance(0.1f);
        auto colors = animation->get_vertexColors();
        // An empty array would let the loop below pass without checking anything.
        ASSERT_GT(colors->Length(), 0);
        for (int32_t i = 0; i < colors->Length(); ++i)
        {
            // Half of 255 is 127.5, which rounds to 128. With the flag off, alpha stays at the
            // bone's own 255. Red is 255 either way because the tint's red is 1.
            EXPECT_EQ(colors->Data()[i].a, update ? 128 : 255) << i;
            EXPECT_EQ(colors->Data()[i].r, 255) << i;
        }
    }
}

TEST_F(BoneAnimationTest, ADamagedAssetLoadsWithoutClipsAndOneError)
{
    std::vector<uint8_t> bytes = bonekit::EncodeCharacter(ThreeClips());
    bytes.resize(bytes.size() / 2);
    auto* asset = CreateObjectFromCode<TextAsset>();
    // Built from a range, so zero bytes within the binary data are kept; a C string would end at
    // the first one.
    asset->SetScript(std::string(bytes.begin(), bytes.end()));
    asset->SetName("hero_cut");
    auto go = tavrec::vm::New<engine::GameObject>(Managed("hero"));
    // Inactive, so that adding the component does not wake it before characterAsset is set.
    go->SetActive(false);
    m_Made.push_back(go.Get());
    Ref<engine::TextAsset> managedAsset = static_cast<engine::TextAsset*>(ToManagedObject(ObjectToScriptingWrapper(asset)));
    m_Made.push_back(managedAsset.Get());
    Ref<BoneAnimation> animation =
        engine::ComponentAs<BoneAnimation>(go->AddComponent(engine::TypeObjectOf<BoneAnimation>()).Get());
    animation->characterAsset = managedAsset;
    // Starts just before the wake-up, so the counts cover the load and what follows it.
    ovrintest::LogCapture log;
    go->SetActive(true); // wake-up loads the asset
    EXPECT_EQ(log.CountMessagesContaining("BoneAnimation: the character hero_cut is damaged and loads without clips"), 1u)
        << log.ConsoleText();
    EXPECT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(animation->GetClipCount(), 0);
    // From here to the null lookups, the component without clips must answer each call quietly.
    // The entry count further down, still 1, confirms that none of them logged.
    EXPECT_FALSE(animation->Play(Managed("hero_stand")));
    EXPECT_FALSE(animation->PlayQueued(Managed("hero_stand")));
    EXPECT_FALSE(animation->IsPlaying(Managed("hero_stand")));
    EXPECT_EQ(animation->get_Item(Managed("hero_stand")), nullptr);
    animation->Stop();
    Frame();
    EXPECT_EQ(animation->get_Item(nullptr), nullptr);
    EXPECT_EQ(animation->GetBoneTransform(nullptr), nullptr);

    // The sound asset loads the same way; the anchors of a character before go with it.
    const std::vector<uint8_t> sound = bonekit::EncodeCharacter(ThreeClips());
    // The native asset gets new bytes behind the same managed wrapper, so the component's
    // reference needs no change.
    asset->SetScript(std::string(sound.begin(), sound.end()));
    EXPECT_TRUE(animation->LoadCharacter(animation->characterAsset));
    EXPECT_EQ(animation->GetClipCount(), 3);
    EXPECT_EQ(log.EntryCount(), 1u);
    Ref<engine::Transform> anchor = animation->GetBoneTransform(Managed("bone1"));
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(animation->LoadCharacter(animation->characterAsset));
    // The old anchor is checked after a whole frame, which leaves room for a destruction that is
    // put off until the frame's delayed calls.
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(anchor));
    EXPECT_EQ(animation->get_transform()->get_childCount(), 0);
}
}
}

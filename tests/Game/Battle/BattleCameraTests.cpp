// The battle's cameras: the view fitted to the screen's aspect band by band, the final-blow view on
// wide screens, the shake on the battle clock (its length by speed, a retune keeping its clock, a
// speed of 0 stopping it, an empty curve holding height 1000, frozen while paused), the manager's
// request reaching the camera, and the UI camera published and withdrawn.

#include "Game/Battle/CameraSceneFollow.tav.h"
#include "Game/Battle/CameraThefinalblow.tav.h"
#include "Game/Battle/CameraUIMain.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Rendering/Camera.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <limits>
#include <string>

namespace battletest
{
namespace
{
using gamebattle::CameraSceneFollow;
using gamebattle::GameTime;

// These tests build small scenes by hand and drive them with fixed frames of a sixtieth of a
// second, then read the results off the components. CameraWith supplies a started camera for a
// chosen aspect, and ShakingCamera wraps it in a running battle with a game clock and a known
// curve. The shake tests call SetShake and advance frame by frame until Is_shake drops, so
// measured lengths are whole numbers of steps and are compared with a tolerance of a frame or
// more.
constexpr float kStep = 1.0f / 60.0f;

class BattleCameraTest : public BattleTest
{
protected:
    // A camera of the aspect given, with the component T, started by a frame.
    template <class T>
    Ref<T> CameraWith(float aspect)
    {
        Ref<engine::GameObject> go = MakeObject("battle camera");
        Ref<engine::Camera> lens = engine::ComponentAs<engine::Camera>(go->AddComponent(engine::TypeObjectOf<engine::Camera>()).Get());
        lens->set_orthographic(true);
        lens->set_orthographicSize(250);
        // The aspect is set on the native camera behind the managed one, and before the component
        // is added, so it is in place when the component starts in the frame below.
        static_cast<Camera*>(ScriptingObjectGetNativePointer(ToScriptingObject(lens.Get())))->SetAspect(aspect);
        Ref<T> component = engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
        Frame(kStep);
        return component;
    }

    static float SizeOf(Ref<engine::Component> component)
    {
        return engine::ComponentAs<engine::Camera>(component->GetComponent(engine::TypeObjectOf<engine::Camera>()).Get())
            ->get_orthographicSize();
    }

    // A shaking camera on a running battle's clock: its curve rises to 3 at mid-shake.
    Ref<CameraSceneFollow> ShakingCamera(bool emptyCurve = false)
    {
        // The battle and its clock come first, because the camera made next already runs a frame.
        StartBattle();
        GameTime::Spawn();
        Ref<CameraSceneFollow> follow = CameraWith<CameraSceneFollow>(16.0f / 9.0f);
        if (!emptyCurve)
        {
            auto keys = tavrec::vm::ArrayOf<engine::Keyframe>::New(3);
            keys->Data()[0].Ctor(0.0f, 0.0f);
            keys->Data()[1].Ctor(0.5f, 3.0f);
            keys->Data()[2].Ctor(1.0f, 0.0f);
            follow->curve = tavrec::vm::New<engine::AnimationCurve>(keys);
        }
        // An x of 5 is distinct from zero, so a shake that disturbed or lost the sideways position
        // would show.
        follow->get_transform()->set_localPosition(engine::Vector3{5, 1000, -250});
        Frame(kStep);
        return follow;
    }

    // Frames until the shake ends, at most the seconds given; the seconds it took.
    static float ShakeLength(Ref<CameraSceneFollow> follow, float most)
    {
        // The cap turns a shake that never ends into a failed comparison instead of a hang.
        // Without a running shake the result is 0.
        float shaken = 0;
        for (; follow->Is_shake && shaken < most; shaken += kStep)
            Frame(kStep);
        return shaken;
    }
};

TEST_F(BattleCameraTest, TheViewIsFittedToTheScreensAspectBand)
{
    struct Case
    {
        float aspect;
        float follow;
        float finalBlow;  // 250: the scene's size stays
    };
    // The rows sit on both sides of the band edges. From 1.49 down to 4/3 the expected size times
    // the aspect stays near 445.2 (1.49 * 298.8), and below that near 426.6 (1.25 * 341.3), while
    // 1.6 and 1.5 share a fixed 300.
    const Case cases[] = {
        {16.0f / 9.0f, 288.0f, 180.0f}, {1.6f, 300.0f, 250.0f},    {1.5f, 300.0f, 250.0f},    {1.49f, 298.8f, 250.0f},
        {4.0f / 3.0f, 333.9f, 250.0f},  {1.32f, 323.2f, 250.0f},   {1.25f, 341.3f, 250.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.aspect));
        EXPECT_NEAR(SizeOf(CameraWith<CameraSceneFollow>(c.aspect)), c.follow, 0.05f);
        EXPECT_NEAR(SizeOf(CameraWith<gamebattle::CameraThefinalblow>(c.aspect)), c.finalBlow, 0.05f);
    }
}

TEST_F(BattleCameraTest, AShakeRunsAlongItsCurveOnTheBattleClockForItsSpeedsLength)
{
    struct Case
    {
        float speed;
        float seconds;
    };
    // The clock runs from 0 to 1 at twice the speed, so speed 1 takes 1 / (2 * 1) = 0.5 s and
    // speed 2 takes 0.25 s.
    for (const Case& c : {Case{1, 0.5f}, Case{2, 0.25f}})
    {
        SCOPED_TRACE(c.speed);
        Ref<CameraSceneFollow> follow = ShakingCamera();
        follow->SetShake(c.speed);
        float highest = 0;
        float shaken = 0;
        for (; follow->Is_shake && shaken < 2; shaken += kStep)
        {
            Frame(kStep);
            // The peak is sampled once a frame and may be stepped over: at speed 2 the clock moves
            // about 0.067 a frame, passing from 0.467 to 0.533 around the key at 0.5. Hence the
            // tolerance of 1 on the height.
            highest = std::max(highest, follow->get_transform()->get_localPosition().y);
            EXPECT_FLOAT_EQ(follow->get_transform()->get_localPosition().x, 5.0f) << "only the height moves";
        }
        EXPECT_NEAR(shaken, c.seconds, 1.5f * kStep);
        EXPECT_NEAR(highest, 1030.0f, 1.0f) << "ten units per curve unit around 1000";
        EXPECT_FLOAT_EQ(follow->shaketime, 0.0f);
        // Rebuilds the fixture by hand so the next speed gets a new battle and clock. The last
        // SetUp leaves something for the framework's own TearDown to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(BattleCameraTest, ASecondShakeRetunesTheRunningOneAndASpeedOfZeroStopsIt)
{
    Ref<CameraSceneFollow> follow = ShakingCamera();
    follow->SetShake(1);
    for (int i = 0; i < 6; ++i)
        Frame(kStep);
    const float clock = follow->shaketime;
    // Moving the camera mid-shake tells a kept starting position (5) from one recorded again (9).
    follow->get_transform()->set_localPosition(engine::Vector3{9, 1000, -250});
    follow->SetShake(2);
    EXPECT_FLOAT_EQ(follow->shaketime, clock) << "the clock goes on";
    EXPECT_FLOAT_EQ(follow->pos.x, 5.0f) << "the position recorded at the start stays";
    EXPECT_FLOAT_EQ(follow->zhoangdu, 2.0f);
    // Only the rest of the clock runs at the new speed: from a clock of 0.2, 0.8 / 4 gives 0.2 s.
    EXPECT_NEAR(ShakeLength(follow, 2), (1 - clock) / (2 * 2), 1.5f * kStep);

    // A speed of 0 would leave the clock standing and the shake running for ever.
    follow->SetShake(1);
    // A frame moves the clock off 0, so the zero checked after the stop is a reset.
    Frame(kStep);
    follow->SetShake(0);
    EXPECT_FALSE(follow->Is_shake);
    EXPECT_FLOAT_EQ(follow->shaketime, 0.0f);
    follow->SetShake(-1);
    EXPECT_FALSE(follow->Is_shake);
    follow->SetShake(1);
    Frame(kStep);
    // Every ordered comparison with NaN is false, so a plain test for speed <= 0 would let it
    // through.
    follow->SetShake(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(follow->Is_shake) << "nor a speed that is not a number";
    EXPECT_FLOAT_EQ(follow->shaketime, 0.0f);
}

TEST_F(BattleCameraTest, AnEmptyCurveHoldsTheHeightAndAPauseFreezesTheShake)
{
    Ref<CameraSceneFollow> follow = ShakingCamera(true);
    // Starting at 1017 shows that the height is set around a fixed 1000, not around where the
    // camera stood.
    follow->get_transform()->set_localPosition(engine::Vector3{0, 1017, -250});
    follow->SetShake(1);
    Frame(kStep);
    EXPECT_FLOAT_EQ(follow->get_transform()->get_localPosition().y, 1000.0f);
    const float clock = follow->shaketime;
    GameTime::SetGamestate(false);
    // Sixty frames are a full second, twice the length of a shake at speed 1, so a clock that
    // ignored the pause would have finished it.
    for (int i = 0; i < 60; ++i)
        Frame(kStep);
    EXPECT_TRUE(follow->Is_shake);
    EXPECT_FLOAT_EQ(follow->shaketime, clock) << "frozen while paused";
    GameTime::SetGamestate(true);
    EXPECT_NEAR(ShakeLength(follow, 2), (1 - clock) / 2, 2.5f * kStep) << "the rest of the shake after the pause";
    EXPECT_FLOAT_EQ(follow->get_transform()->get_localPosition().y, 1000.0f);
}

TEST_F(BattleCameraTest, TheManagersShakeReachesItsCamera)
{
    Ref<CameraSceneFollow> follow = ShakingCamera();
    Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance;
    // The manager reaches the shake through this game object, so it must be set before SetShake is
    // called on the manager.
    battle->GameCamera = follow->get_gameObject();
    battle->SetShake(2);
    EXPECT_TRUE(follow->Is_shake);
    EXPECT_FLOAT_EQ(follow->zhoangdu, 2.0f);
    EXPECT_EQ(battle->shakes, 1);
}

TEST_F(BattleCameraTest, TheUICameraIsPublishedWithTheSceneAndWithdrawnAfter)
{
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    Ref<gamebattle::CameraUIMain> own = CameraWith<gamebattle::CameraUIMain>(1.5f);
    Ref<engine::Camera> ownLens = engine::ComponentAs<engine::Camera>(own->GetComponent(engine::TypeObjectOf<engine::Camera>()).Get());
    EXPECT_EQ(local->uiCamera.Get(), ownLens.Get()) << "its object's camera";

    Ref<engine::GameObject> go = MakeObject("ui");
    // The object stays inactive until GameCamera is assigned, so the component first wakes with
    // the field already filled.
    go->SetActive(false);
    Ref<gamebattle::CameraUIMain> named =
        engine::ComponentAs<gamebattle::CameraUIMain>(go->AddComponent(engine::TypeObjectOf<gamebattle::CameraUIMain>()).Get());
    Ref<engine::Camera> given = engine::ComponentAs<engine::Camera>(MakeObject("given")->AddComponent(engine::TypeObjectOf<engine::Camera>()).Get());
    named->GameCamera = given;
    go->SetActive(true);
    Frame(kStep);
    EXPECT_EQ(local->uiCamera.Get(), given.Get()) << "the camera set in the scene first";
    // DestroyImmediate takes effect within the call, so no frame is needed before the check. The
    // first camera still exists, yet the published one becomes null and does not fall back to it.
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(local->uiCamera.Get(), nullptr);
}
}
}

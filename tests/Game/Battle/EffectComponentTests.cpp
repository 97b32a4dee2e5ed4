// The particle and bone-animation effects and the lifetime components under a stepped clock: battle
// time, pausing with the fight, mirroring, the clip effect's duration and end, auto-destruction.

#include "Game/Battle/CEffAnim.tav.h"
#include "Game/Battle/CFX_AutoDestructZintar.tav.h"
#include "Game/Battle/CParticlebase.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/LRParticlebase.tav.h"
#include "Game/Battle/ParticleScaler.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Managed/Engine/Rendering/TrailRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Particles/ParticleTestSupport.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

namespace battletest
{
namespace
{
// Takes a plain pointer, so a caller that holds a Ref passes Get().
template <class T> Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

TEST_F(BattleTest, ParticleEffectLivesItsRuntimeOfBattleTime)
{
    Ref<gamebattle::ZemmoManager> battle = StartBattle();
    gamebattle::GameTime::Spawn();
    Ref<engine::GameObject> go = MakeObject("effect");
    Ref<gamebattle::CParticlebase> effect = AddTo<gamebattle::CParticlebase>(go.Get());
    // The 2 passed in is ignored here and the effect's own 5 s are returned. A looping effect,
    // further down, returns the given time instead.
    EXPECT_EQ(effect->OnInit(false, 2.0f), 5.0f) << "a non-looping effect lives Runtime";
    EXPECT_FALSE(effect->get_loop());
    // Frames of 0.15 s, below the battle's cap: 4.95 s.
    for (int i = 0; i < 33; ++i)
        Frame(0.15f);
    ASSERT_TRUE(engine::Object::op_Implicit(go));
    // Paused: the battle clock stands, and so does the effect.
    battle->IsPlay = false;
    // Eight frames are 1.2 s. Counted on top of 4.95 they would carry the effect well past 5, so
    // its survival shows that the clock stood still.
    for (int i = 0; i < 8; ++i)
        Frame(0.15f);
    EXPECT_TRUE(engine::Object::op_Implicit(go)) << "frozen while paused";
    battle->IsPlay = true;
    // One more step takes the age from 4.95 to 5.10, the first value past the limit.
    Frame(0.15f);
    EXPECT_FALSE(engine::Object::op_Implicit(go)) << "the first update past 5 s " << effect->utime;

    Ref<engine::GameObject> looping = MakeObject("looping");
    Ref<gamebattle::CParticlebase> loops = AddTo<gamebattle::CParticlebase>(looping.Get());
    EXPECT_EQ(loops->OnInit(true, 2.0f), 2.0f);
    // Far more frame time than the 2 s that OnInit returned: a looping effect does not end by
    // itself when that time is over.
    for (int i = 0; i < 24; ++i)
        Frame(0.25f);
    EXPECT_TRUE(engine::Object::op_Implicit(looping));
    // Outside a battle nothing counts.
    gamebattle::ZemmoManager::_instance = nullptr;
    // With looping off nothing but the missing battle can keep utime from growing.
    loops->set_loop(false);
    const float before = loops->utime;
    Frame(0.25f);
    EXPECT_EQ(loops->utime, before);
}

TEST_F(BattleTest, MainSystemPausesOnlyInTheFight)
{
    Ref<gamebattle::ZemmoManager> battle = StartBattle();
    Ref<engine::GameObject> go = MakeObject("effect");
    Ref<engine::ParticleSystem> system = AddTo<engine::ParticleSystem>(go.Get());
    Ref<gamebattle::CParticlebase> effect = AddTo<gamebattle::CParticlebase>(go.Get());
    // The main system is set by hand, since this is the one that the effect pauses and plays with
    // the battle.
    effect->particle = system;
    system->Play(true);
    Frame(0.1f);
    ASSERT_TRUE(system->get_isPlaying());
    battle->IsPlay = false;
    Frame(0.1f);
    EXPECT_TRUE(system->get_isPaused()) << "paused with the fight";
    battle->IsPlay = true;
    Frame(0.1f);
    EXPECT_TRUE(system->get_isPlaying()) << "and played again";
    // Another war state than the fight's. The same IsPlay = false that paused the system above
    // must now leave it playing.
    battle->warstate = 3;
    battle->IsPlay = false;
    Frame(0.1f);
    EXPECT_TRUE(system->get_isPlaying()) << "outside the fight a pause leaves it";
}

TEST_F(BattleTest, RightSideMirroring)
{
    Ref<engine::GameObject> go = MakeObject("effect");
    Ref<engine::ParticleSystem> system = AddTo<engine::ParticleSystem>(go.Get());
    Ref<gamebattle::CParticlebase> effect = AddTo<gamebattle::CParticlebase>(go.Get());
    system->set_startRotation(0.5f);
    effect->particlelist->Add(system);
    effect->particleSo->Add(system);
    effect->SetRotation();
    // A half turn is added and the sum negated: 0.5 becomes -(0.5 + 3.1416) = -3.6416. The system
    // is in both of the effect's lists when this is worked out.
    EXPECT_NEAR(system->get_startRotation(), -(0.5f + 3.1415927f), 1e-5f);

    // Right side: asked before its start, mirrored once at its start; left side: never.
    for (bool right : {true, false})
    {
        SCOPED_TRACE(right ? "right" : "left");
        Ref<engine::GameObject> root = MakeObject("mirrored");
        // Inactive while the tree is built and the request made, so that the mirror's start finds
        // everything ready when the root is switched on.
        root->SetActive(false);
        Ref<engine::GameObject> middle = MakeObject("middle");
        middle->get_transform()->SetParent(root->get_transform(), false);
        Ref<engine::GameObject> leaf = MakeObject("leaf");
        // Two levels below the root, so that the flattening, which makes the leaf a direct child
        // of the root, can be seen from its parent.
        leaf->get_transform()->SetParent(middle->get_transform(), false);
        leaf->get_transform()->set_localPosition(engine::Vector3{0, 0, 2});
        Ref<engine::ParticleSystem> sparks = AddTo<engine::ParticleSystem>(leaf.Get());
        sparks->set_startRotation(0.25f);
        Ref<gamebattle::LRParticlebase> mirror = AddTo<gamebattle::LRParticlebase>(root.Get());
        Ref<gamebattle::CParticlebase> owner = AddTo<gamebattle::CParticlebase>(root.Get());
        // The request goes to the owner, which passes it on through this link.
        owner->MyParticle = mirror;
        if (right)
            owner->SetLRParticle();
        root->SetActive(true);
        Frame(0.1f);
        // The second frame checks that the mirroring happens once. Repeated, it would negate the
        // rotation back to 0.25 and turn the root round to where it began.
        Frame(0.1f);
        // True on either side, so it does not tell whether the effect was mirrored.
        EXPECT_TRUE(mirror->RLS);
        EXPECT_EQ(ReferenceEquals(leaf->get_transform()->get_parent(), root->get_transform()), right) << "flattened";
        // Only the sign changes here, without the half turn that SetRotation adds.
        EXPECT_NEAR(sparks->get_startRotation(), right ? -0.25f : 0.25f, 1e-5f);
        // A mirrored effect is also turned half round about its vertical axis.
        EXPECT_NEAR(root->get_transform()->get_localEulerAngles().y, right ? 180.0f : 0.0f, 1e-3f);
    }
}

TEST_F(BattleTest, ClipEffectDurationAndEnd)
{
    struct Case
    {
        float frameRate;
        int32_t frames;
        float expected; // OnInit(false, 3)
        size_t errors;
    };
    // The clip's frames over its truncated frame rate (a second of 30 frames lasts a second, not a
    // frame); below 1 the given duration, logged.
    const Case cases[] = {{30.0f, 30, 1.0f, 0}, {24.0f, 14, 14.0f / 24.0f, 0}, {12.5f, 25, 25.0f / 12.0f, 0}, {0.5f, 2, 3.0f, 1}};
    // The rate is cut to a whole number before the division: 12.5 becomes 12, so 25 frames last 25
    // / 12 = 2.083 s and not 2. A rate of 0.5 becomes 0, which cannot divide, so the given 3 s are
    // used and one message is logged.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frameRate);
        Ref<boneanim::BoneAnimation> animation =
            MakeAnimation(bonewriter::MakeChainCharacter(2, {"fx_stand", "fx_burst"}, c.frameRate, c.frames));
        Ref<gamebattle::CEffAnim> effect = AddTo<gamebattle::CEffAnim>(animation->get_gameObject().Get());
        effect->boneAnimation = animation;
        // Clips count from zero, so 1 is fx_burst, the second in the list.
        effect->AnimID = 1;
        // A new capture for each case, so that a message from one is not counted in the next.
        ovrintest::LogCapture log;
        EXPECT_NEAR(effect->OnInit(false, 3.0f), c.expected, 1e-5f);
        EXPECT_EQ(log.CountMessagesContaining("CEffAnim: the clip fx_burst has a frame rate below 1"), c.errors);
        EXPECT_EQ(effect->Fps, int32_t(c.frameRate));
    }
    Ref<gamebattle::CEffAnim> bare = AddTo<gamebattle::CEffAnim>(MakeObject("bare").Get());
    // With no clip to measure, the given duration is returned unchanged.
    EXPECT_EQ(bare->OnInit(true, 3.0f), 3.0f) << "without an animation";

    // The clip plays once and its object ends past 0.95 of it.
    Ref<boneanim::BoneAnimation> animation = MakeAnimation(bonewriter::MakeChainCharacter(2, {"fx_stand", "fx_burst"}));
    Ref<engine::GameObject> go = animation->get_gameObject();
    Ref<gamebattle::CEffAnim> effect = AddTo<gamebattle::CEffAnim>(go.Get());
    effect->boneAnimation = animation;
    effect->AnimID = 1;
    Frame(0.1f); // its start
    EXPECT_TRUE(animation->IsPlaying(Managed("fx_burst")));
    EXPECT_EQ(animation->get_Item(Managed("fx_burst"))->get_wrapMode(), engine::WrapMode::Once);
    // With its start frame the effect has now had 0.9 s and must still be there. The two frames
    // after the check carry it past the end.
    for (int i = 0; i < 8; ++i)
        Frame(0.1f);
    EXPECT_TRUE(engine::Object::op_Implicit(go));
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(engine::Object::op_Implicit(go));
}

TEST_F(BattleTest, AutoDestructWaitsWhileParticlesLive)
{
    for (bool onlyDeactivate : {true, false})
    {
        SCOPED_TRACE(onlyDeactivate);
        Ref<engine::GameObject> go = MakeObject("burst");
        AddTo<engine::ParticleSystem>(go.Get());
        // The flag is set before the first frame, ahead of any check the component makes.
        AddTo<gamebattle::CFX_AutoDestructZintar>(go.Get())->OnlyDeactivate = onlyDeactivate;
        ovrintest::LogCapture log;
        // Only 0.1 s in all, too short for the playing system to finish, so neither setting may
        // end or deactivate the object.
        for (int i = 0; i < 5; ++i)
            Frame(0.02f);
        EXPECT_TRUE(engine::Object::op_Implicit(go)) << "alive while it plays";
        EXPECT_TRUE(go->get_activeSelf());
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    }
    // Without a particle system it ends at once and leaves the object as it is.
    Ref<engine::GameObject> plain = MakeObject("plain");
    AddTo<gamebattle::CFX_AutoDestructZintar>(plain.Get());
    // Two frames, so that the component's start and an end in the frame after it would both be
    // seen.
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_TRUE(engine::Object::op_Implicit(plain));
    EXPECT_TRUE(plain->get_activeSelf());
}

// Once its particles have died the effect ends: destroyed, or only deactivated when asked.
TEST_F(BattleTest, AutoDestructEndsOnceTheLastParticleDies)
{
    // A frame with the particles simulated ahead of the scripts, as the player loop orders them.
    const auto FrameWithParticles = [](float seconds) {
        ::ParticleSystem::BeginUpdateAll(seconds);
        ::ParticleSystem::SyncJobs(seconds);
        ::ParticleSystem::EndUpdateAll(seconds);
        Frame(seconds);
    };
    for (bool onlyDeactivate : {true, false})
    {
        SCOPED_TRACE(onlyDeactivate);
        Ref<engine::GameObject> go = MakeObject("burst");
        Ref<engine::ParticleSystem> system = AddTo<engine::ParticleSystem>(go.Get());
        // The native system behind the managed one is needed to place particles directly and to
        // ask whether any are still alive.
        auto* native = ScriptingWrapperTo<::ParticleSystem>(Wrapper(system.Get()));
        ASSERT_NE(native, nullptr);
        // Two particles of their own lifetimes, and nothing more emitted.
        native->GetEmissionModule().enabled = false;
        particletest::PlaceParticle(native->GetParticles(), Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1.0f, 0.3f);
        // The lifetimes differ, 0.3 and 0.5, so there is a stretch with one particle dead and the
        // other alive, in which the effect must not count as finished.
        particletest::PlaceParticle(native->GetParticles(), Vector3f(1, 0, 0), Vector3f(0, 1, 0), 1.0f, 0.5f);
        EXPECT_EQ(system->get_particleCount(), 2) << "scripts count the live particles";
        ovrintest::LogCapture log;
        // Added once the particles are in place, so that its first check already finds them alive.
        AddTo<gamebattle::CFX_AutoDestructZintar>(go.Get())->OnlyDeactivate = onlyDeactivate;
        system->Play();
        // Stopping ends the playing but keeps the particles that are out, which is the state the
        // effect has to wait through.
        system->Stop();
        // Stopped, the system keeps its live particles a while, and so does the effect its object.
        FrameWithParticles(0.05f);
        FrameWithParticles(0.05f);
        // Guards the two checks below: 0.1 s have passed and both particles should be alive,
        // otherwise a surviving object would prove nothing.
        ASSERT_GT(native->GetParticles().Size(), 0u);
        EXPECT_TRUE(engine::Object::op_Implicit(go));
        EXPECT_TRUE(go->get_activeSelf());
        int frames = 0;
        // At most 400 frames, or 20 s, so a particle that does not die fails the assertion below
        // instead of hanging the test.
        while (native->IsAlive() && frames++ < 400)
            FrameWithParticles(0.05f);
        ASSERT_FALSE(native->IsAlive()) << "the particles never died";
        EXPECT_EQ(system->get_particleCount(), 0);
        // The check after the last death ends it.
        FrameWithParticles(0.05f);
        // The second frame leaves room for the check and for the removal that follows it.
        FrameWithParticles(0.05f);
        if (onlyDeactivate)
        {
            // Asserted, because the next line uses the object and must not do so if it was
            // destroyed.
            ASSERT_TRUE(engine::Object::op_Implicit(go));
            EXPECT_FALSE(go->get_activeSelf());
        }
        else
        {
            EXPECT_FALSE(engine::Object::op_Implicit(go));
        }
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    }
}

TEST_F(BattleTest, ParticleScalerScalesEveryTrailBelow)
{
    Ref<engine::GameObject> root = MakeObject("fx");
    Ref<engine::GameObject> child = MakeObject("child");
    child->get_transform()->SetParent(root->get_transform(), false);
    // The trail is on the child and the scaler on the root, so the scaler has to search below its
    // own object.
    Ref<engine::TrailRenderer> trail = AddTo<engine::TrailRenderer>(child.Get());
    trail->set_startWidth(2.0f);
    trail->set_endWidth(0.5f);
    Ref<gamebattle::ParticleScaler> scaler = AddTo<gamebattle::ParticleScaler>(root.Get());
    scaler->particleScale = 3.0f;
    Frame(0.1f);
    // After a frame the scaler has taken over the new particleScale as its last known one.
    EXPECT_EQ(scaler->prevScale, 3.0f);
    // The factor multiplies both widths: 2 * 1.5 = 3 and 0.5 * 1.5 = 0.75. These results also show
    // that the frame before left the widths alone, as a scaling by 3 there would have made the
    // start width 9.
    scaler->ScaleTrailRenderers(1.5f);
    EXPECT_EQ(trail->get_startWidth(), 3.0f);
    EXPECT_EQ(trail->get_endWidth(), 0.75f);
}
}
}

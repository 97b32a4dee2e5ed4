// The background music by the screen on top: shared tracks go on without a restart, the default
// over the city and back, and a destroyed source starting its track again.

#include "Game/UI/Common/UIBgAudio.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Audio/AudioClip.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

class BgAudioTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        BindKeepAcrossLoads();
    }
    void TearDown() override
    {
        gameui::UIBgAudio::instance = nullptr;
        if (Ref<gameui::SoundBase> sound = gameui::SoundBase::mInst; engine::Object::op_Implicit(sound))
            engine::Object::DestroyImmediate(sound->get_gameObject());
        gameui::SoundBase::mInst = nullptr;
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }
    static Ref<engine::AudioClip> Clip(const char* name)
    {
        return engine::AudioClip::Create(Text(name), 4410, 1, 44100, false, false);
    }
    // The track the music source started since the last look, if any: a start gives the source
    // the music volume again, so a source left at a mark went on.
    std::vector<std::string> Started()
    {
        static constexpr float kGoingOn = 0.125f;
        Ref<engine::AudioSource> source = gameui::SoundBase::mInst.Get() != nullptr ? gameui::SoundBase::mInst->Solesource : nullptr;
        if (!engine::Object::op_Implicit(source) || source->get_volume() == kGoingOn)
            return {};
        source->set_volume(kGoingOn);
        return {"SoundBase.SoleBGAudioClip(" + Utf8(source->get_clip()->get_name()) + ")"};
    }
};

TEST_F(BgAudioTest, TheTrackFollowsTheScreenOnTopAndGoesOnWhereItIsShared)
{
    Ref<engine::GameObject> go = MakeObject("Sound");
    Ref<gameui::UIBgAudio> music = Add<gameui::UIBgAudio>(go);
    EXPECT_EQ(gameui::UIBgAudio::instance.Get(), music.Get());
    music->mainClip = Clip("Main");
    music->dungeonClip = Clip("Dungeon");
    music->defaultClip = Clip("Default");
    struct Step
    {
        const char* name;
        UI screen;
        std::vector<std::string> started;
    };
    const Step steps[] = {
        {"the city", UI::MAIN, {"SoundBase.SoleBGAudioClip(Main)"}},
        {"the dungeon", UI::DUNGEON, {"SoundBase.SoleBGAudioClip(Dungeon)"}},
        {"its section: the same track goes on", UI::DUNGEONSECTION, {}},
        {"the preparation: still the same", UI::FIGHTREADY, {}},
        {"back to the city", UI::MAIN, {"SoundBase.SoleBGAudioClip(Main)"}},
        {"the bag over the city", UI::BACKPACK, {"SoundBase.SoleBGAudioClip(Default)"}},
        {"the shop: the default goes on", UI::SHOP, {}},
        {"the bag closed", UI::MAIN, {"SoundBase.SoleBGAudioClip(Main)"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        UIGlobal::currentUI = step.screen;
        music->PlayAudion();
        EXPECT_EQ(Started(), step.started);
    }
    // The source destroyed: the same track starts again.
    ASSERT_TRUE(engine::Object::op_Implicit(music->recAudionSource));
    engine::Object::DestroyImmediate(music->recAudionSource->get_gameObject());
    music->PlayAudion();
    EXPECT_EQ(Started(), std::vector<std::string>{"SoundBase.SoleBGAudioClip(Main)"});
    EXPECT_TRUE(engine::Object::op_Implicit(music->recAudionSource));
    EXPECT_TRUE(engine::Object::op_Equality(music->recAudionSource->get_clip(), music->mainClip));
}
}
}

// The hero heads: the small head's icon, frame and name and its tap (the card popup with an empty
// description), and the settlement head's experience text and bar run (a gain below the hero's
// experience, a level-up passing 1 and marked, a hero at the player's level), and a hero the
// tables lack.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Hero/UIHeroSlotBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIHeroSlot_Closing;
using gameui::UIHeroSlotBase;
using tavrec::vm::New;
using ExpRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;

class HeroSlotTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_ExpWas = ConfigsData::cfg_Exp.Get();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        ConfigsData::cfg_Exp = New<ExpRows>();
        for (uint32_t lv = 1; lv <= 20; ++lv)
        {
            auto row = New<ConfigsData::Exp>();
            row->lv = lv;
            row->heroExp = 100 * lv;
            ConfigsData::cfg_Exp->Set(lv, row);
        }
        ConfigsData::cfg_hero = New<HeroRows>();
        auto hero = New<ConfigsData::Hero>();
        hero->id = 8;
        hero->color = 4;
        hero->name = Text("Archer");
        hero->icon = Text("icon_8");
        ConfigsData::cfg_hero->Set(8u, hero);
        atlases->heroAtlas = MakeAtlas("Heroes", {"icon_8"}).Get();
        auto player = New<msg::PlayerData>();
        player->set_Lv(5);
        UIGlobal::playerdata = player;
    }
    void TearDown() override
    {
        ConfigsData::cfg_Exp = m_ExpWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    template <class Slot>
    Ref<Slot> MakeHead()
    {
        Ref<engine::GameObject> go = MakeObject("Head");
        Ref<Slot> slot = Add<Slot>(go);
        slot->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", go));
        slot->sp_color = Add<uikit::UISprite>(MakeObject("Frame", go));
        slot->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        return slot;
    }

private:
    tavrec::gc::Root<ExpRows> m_ExpWas;
    tavrec::gc::Root<HeroRows> m_HeroesWas;
};

TEST_F(HeroSlotTest, AHeadShowsTheHeroAndItsTapOpensTheCardWithAnEmptyDescription)
{
    Ref<UIHeroSlotBase> head = MakeHead<UIHeroSlotBase>();
    head->Init(8u);
    EXPECT_EQ(Utf8(head->sp_icon->get_spriteName()), "icon_8");
    EXPECT_EQ(Utf8(head->sp_color->get_spriteName()), "ui_txk_k_zi");
    EXPECT_NE(Utf8(head->lb_name->get_text()).find("Archer"), std::string::npos);
    head->get_gameObject()->SendMessage(Text("OnClick"));
    const std::vector<std::string> calls = gameui::RecordedCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIPopupManager.ShowHero(8,,false)"), 1);

    head->Init(4714u);
    EXPECT_EQ(Utf8(head->sp_icon->get_spriteName()), "item_hero_nvjing_09") << "a hero the tables lack";
    EXPECT_EQ(Utf8(head->lb_name->get_text()), "");
}

TEST_F(HeroSlotTest, TheSettlementBarRunsFromBeforeTheBattleAndMarksALevelUp)
{
    struct Case
    {
        const char* name;
        uint32_t lv, exp, gain;
        float from, to;
        bool levelUp;
    };
    const Case cases[] = {
        // need(3) = 300
        {"a gain below the experience held", 3, 240, 90, 150.0f / 300, 240.0f / 300, false},
        {"a level-up below the player's level", 3, 30, 90, (90.0f + 200 - 30) / 300, 30.0f / 300 + 1, true},
        // need(5) = 500, the player's level
        {"a level-up at the player's level", 5, 10, 700, 200.0f / 500, 10.0f / 500 + 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<UIHeroSlot_Closing> head = MakeHead<UIHeroSlot_Closing>();
        Ref<engine::GameObject> go = head->get_gameObject();
        head->lb_expAdd = Add<uikit::UILabel>(MakeObject("Gain", go));
        head->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go));
        head->sl_exp = Add<uikit::UISlider>(MakeObject("Bar", go));
        head->go_lvUp = MakeObject("LvUp", go);
        head->go_lvUp->SetActive(false);
        head->lv = c.lv;
        head->heroExpAdd = c.gain;
        auto hero = New<msg::Hero>();
        hero->set_ActorId(8);
        hero->set_Lv(c.lv);
        hero->set_Exp(c.exp);
        head->Init(hero);
        EXPECT_FLOAT_EQ(head->from, c.from);
        EXPECT_FLOAT_EQ(head->to, c.to);
        EXPECT_FLOAT_EQ(head->sl_exp->get_value(), c.from);
        EXPECT_EQ(Utf8(head->lb_expAdd->get_text()), "[FFFF00]经验[-] [00ff66]+" + std::to_string(c.gain));
        EXPECT_EQ(Utf8(head->lb_name->get_text()), "Archer") << "the plain name";
        EXPECT_EQ(Utf8(head->lb_lv->get_text()), std::to_string(c.lv));
        for (int i = 0; i < 12; ++i)
            Frame();
        EXPECT_EQ(head->go_lvUp->get_activeSelf(), c.levelUp);
        EXPECT_NEAR(head->sl_exp->get_value(), c.levelUp ? c.to - 1 : c.to, 1e-4);
    }
}
}
}

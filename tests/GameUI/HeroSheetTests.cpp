// The hero attribute sheet over fixture tables: the main attribute's labels, the attribute block,
// the talents' colours, a level-1 preview with its talents' bonuses and its buttons hidden, the
// level-up and advancement shortcuts at their limits, stepping, and a hero the tables lack.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gameui::UIConstValue;
using gameui::UIGlobal;
using gameui::UIHeroMoreInformation;
using gameui::UIMethod;
using tavrec::vm::New;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using KindRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Properties>>;
using SkillRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::HeroSkill>>;
using ListRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtGiftlist>>;
using GiftRows = tavrec::vm::corlib::Dictionary<int32_t, Ref<ConfigsData::TxtGift>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;

std::string Code(tavrec::vm::StringRef code)
{
    return Utf8(code);
}

// The tables, the hero store and the box manager are static fields that other tests also read, so
// the fixture swaps in its own and puts the earlier ones back afterwards. The Root members hold
// the earlier objects while no static field refers to them.
class HeroSheetTest : public ScriptFrameTest
{
protected:
    // The order matters: the old tables are saved before they are overwritten, the new ones are
    // filled next, and the sheet is built last, so its first frame already finds every table and
    // the box manager in place.
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_KindsWas = ConfigsData::cfg_properties.Get();
        m_SkillsWas = ConfigsData::cfg_HeroSkill.Get();
        m_ListsWas = ConfigsData::cfg_Giftlist.Get();
        m_GiftsWas = ConfigsData::cfg_Gift.Get();
        m_StoreWas = CHeroData::heros.Get();
        ConfigsData::cfg_hero = New<HeroRows>();
        ConfigsData::cfg_properties = New<KindRows>();
        ConfigsData::cfg_HeroSkill = New<SkillRows>();
        ConfigsData::cfg_Giftlist = New<ListRows>();
        ConfigsData::cfg_Gift = New<GiftRows>();
        CHeroData::heros = New<HeroStore>();
        // The three kinds carry the same coefficients, so the heroes' sheets differ by kind in
        // their labels and not through these numbers.
        for (uint32_t kind = 1; kind <= 3; ++kind)
        {
            auto row = New<ConfigsData::Properties>();
            row->Stype = kind;
            row->con = 10, row->attack = 2, row->phydef = 0.5f, row->Magdef = 0.25f;
            ConfigsData::cfg_properties->Set(kind, row);
        }
        // Heroes 1 strength, 2 agility, 3 intelligence; hero 3 has the talent list 70.
        for (uint32_t id : {1u, 2u, 3u})
        {
            auto row = New<ConfigsData::Hero>();
            row->id = id;
            row->name = Text(("Hero" + std::to_string(id)).c_str());
            // Id and main attribute are the same number here, so a test that picks hero 2 also
            // picks attribute 2.
            row->stype = id;
            row->color = 2;
            row->str = 10, row->dex = 8, row->inte = 6, row->con = 100, row->attack = 40, row->phydef = 7, row->magdef = 5;
            // A preview shows these ratings as they stand. Hit is 1020 here but 1010 in an owned
            // hero's record, which tells the two sources apart.
            row->hit = 1020, row->rat = 3, row->cri = 4, row->criadd = 150, row->res = 2, row->blo = 1, row->pen = 6;
            // This must equal the key the skill is stored under below, or the preview's second
            // block would find no skill.
            row->id_Skill = 500;
            row->leader = 4;
            row->Gift = id == 3 ? 70 : 0;
            ConfigsData::cfg_hero->Set(id, row);
        }
        auto skill = New<ConfigsData::HeroSkill>();
        skill->name = Text("Blaze");
        skill->shuoming = Text("burns the row");
        ConfigsData::cfg_HeroSkill->Set(500u, skill);
        // Talents 11 to 16: 11 adds 50 life at awakening 0; 12 needs awakening 5.
        for (int32_t id = 11; id <= 16; ++id)
        {
            auto gift = New<ConfigsData::TxtGift>();
            gift->ID = id;
            gift->name = Text(("Talent" + std::to_string(id)).c_str());
            gift->describe = Text(("does " + std::to_string(id)).c_str());
            // Only talent 11 has type 1. The preview test expects its 50 in the life value and no
            // gain from the type 2 talents.
            gift->I_GiftType = id == 11 ? 1 : 2;
            gift->I_ADDType = 1;
            gift->I_baifangshishu = 50;
            ConfigsData::cfg_Gift->Set(id, gift);
        }
        auto list = New<ConfigsData::TxtGiftlist>();
        list->ID = 70;
        // The place in this list matters as much as the talent: colours follow the index, and the
        // {0, 0} entry takes up index 2 without giving a line. The level of -1 tests a signed
        // comparison with the hero's colour, since converted to unsigned it would be 4294967295
        // and count as not yet reached.
        for (auto [gift, awake] : std::initializer_list<std::pair<int32_t, int32_t>>{{11, 0}, {12, 5}, {0, 0}, {14, 1}, {15, -1}, {16, 0}})
        {
            auto entry = New<ConfigsData::GiftTeam>();
            entry->Gift_id = gift;
            entry->Juexing_LV = awake;
            list->Giftteam->Add(entry);
        }
        ConfigsData::cfg_Giftlist->Set(70u, list);

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // The object is switched off before the manager is added, so the component is there to be
        // found through the static instance but is not started by the frame below.
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        Ref<engine::GameObject> go = MakeObject("HeroSheet");
        m_Sheet = Add<UIHeroMoreInformation>(go).Get();
        // The sheet's root is the object that carries the component, so showing or hiding ui_self
        // switches the whole sheet with its child labels and buttons.
        m_Sheet->ui_self = go;
        m_Sheet->lb_info1 = Add<uikit::UILabel>(MakeObject("Info1", go));
        m_Sheet->lb_info2 = Add<uikit::UILabel>(MakeObject("Info2", go));
        m_Sheet->lb_info3 = Add<uikit::UILabel>(MakeObject("Info3", go));
        m_Sheet->lb_info4 = Add<uikit::UILabel>(MakeObject("Info4", go));
        m_Sheet->bt_lvUp = Add<uikit::UIButton>(MakeObject("LvUp", go));
        m_Sheet->bt_advanced = Add<uikit::UIButton>(MakeObject("Advance", go));
        m_Sheet->bt_nextHero = Add<uikit::UIButton>(MakeObject("Next", go));
        m_Sheet->bt_backHero = Add<uikit::UIButton>(MakeObject("Back", go));
        // This runs only after all the widgets are assigned, because a start that came earlier
        // would meet null fields.
        Frame(); // Start
    }
    // Statics are restored before the base class tears down, so the box manager's instance no
    // longer refers to a scene object of this test by then.
    void TearDown() override
    {
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_properties = m_KindsWas.Get();
        ConfigsData::cfg_HeroSkill = m_SkillsWas.Get();
        ConfigsData::cfg_Giftlist = m_ListsWas.Get();
        ConfigsData::cfg_Gift = m_GiftsWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    // Owned heroes 21, 22 and 23 of the table ids 1, 2 and 3, at the level and quality.
    static void Own(uint32_t lv, uint32_t quality)
    {
        auto heroes = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
        for (uint32_t actor : {1u, 2u, 3u})
        {
            auto hero = New<msg::Hero>();
            // The cid doubles as the key in the hero store below: table id 1 is cid 21, table id 3
            // is cid 23.
            hero->set_Cid(20 + actor);
            hero->set_ActorId(actor);
            hero->set_Lv(lv);
            hero->set_Quality(quality);
            // Each hero gets its own value, 1000, 2000 or 3000, so the rating on the sheet shows
            // which hero was read.
            hero->set_FightCapability(1000 * actor);
            heroes->Add(hero);
            auto record = New<HeroProperty>();
            // The record and the message list share one hero object, so a later change to its
            // table id is seen through both.
            record->hero = hero;
            // The fractions test rounding: 1234.5 must show as 1235 and 321.4 as 321.
            record->con = 1234.5f, record->attack = 321.4f, record->phydef = 55, record->magdef = 44, record->hit = 1010;
            record->rat = 9, record->cri = 8, record->criadd = 150, record->res = 7, record->blo = 6, record->pen = 5;
            record->skillDesc = Text("skill text");
            // Set replaces an earlier record under the same key, which lets one test call this
            // helper several times with other levels and qualities.
            CHeroData::heros->Set(20 + actor, record);
        }
        auto data = New<msg::HeroData>();
        data->set_Hero(heroes);
        UIGlobal::heroData = data;
    }

    // Reads the text of block 1 to 4. The number is turned into an index by subtracting one,
    // without a range check, so any other value would read outside the array.
    std::string Info(int block) const
    {
        const Ref<uikit::UILabel> labels[] = {m_Sheet->lb_info1, m_Sheet->lb_info2, m_Sheet->lb_info3, m_Sheet->lb_info4};
        return Utf8(labels[block - 1]->get_text());
    }

    tavrec::gc::Root<UIHeroMoreInformation> m_Sheet;

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
    tavrec::gc::Root<KindRows> m_KindsWas;
    tavrec::gc::Root<SkillRows> m_SkillsWas;
    tavrec::gc::Root<ListRows> m_ListsWas;
    tavrec::gc::Root<GiftRows> m_GiftsWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

TEST_F(HeroSheetTest, AnOwnedHerosBlocksByItsMainAttribute)
{
    struct Case
    {
        uint32_t cid;
        const char* kind;
        const char* attack;
    };
    // Cid 21 leads to table id 1 and so to attribute 1, and likewise for the others. Only the
    // intelligence hero's attack line has the magic label. The spaces after the labels are part of
    // the expected text.
    const Case cases[] = {{21, "力量", "物攻    "}, {22, "敏捷", "物攻    "}, {23, "智力", "魔攻    "}};
    Own(37, 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        m_Sheet->curHeroCid = c.cid;
        // Init without an argument takes its hero from curHeroCid, so the cid has to be set first.
        m_Sheet->Init();
        // The rating is worked out from the cid: for 22 it is 1000 * (22 - 20) = 2000.
        EXPECT_EQ(Info(1), std::string("类型    ") + c.kind + "\n等级    37\n战力    " + std::to_string(1000 * (c.cid - 20)));
        EXPECT_EQ(Info(2), "skill text");
        // These are the stored record's numbers and not the table's. The block ends without a line
        // break, so an extra one would fail the comparison.
        EXPECT_EQ(Info(3), std::string("生命    1235\n") + c.attack +
                               "321\n物防    55\n法防    44\n命中    1010\n闪避    9\n暴击    8\n暴伤    150\n韧性    7\n格档    6\n穿透    5");
    }
    // The counterpart of the preview test, where this same button must be hidden.
    EXPECT_TRUE(m_Sheet->bt_lvUp->get_gameObject()->get_activeSelf());
}

// Calls Info4 directly with a bare record, so neither an owned hero nor a filled sheet is needed.
TEST_F(HeroSheetTest, TalentsAreGreyUntilAwakenedAndColouredByTheirPlace)
{
    struct Case
    {
        const char* name;
        uint32_t color;
        std::string expected;
    };
    // The codes are read from the constants, so the test checks which place gets which colour and
    // does not depend on the codes themselves.
    const std::string white = Code(UIConstValue::get_White()), green = Code(UIConstValue::get_Greed()),
                      purple = Code(UIConstValue::get_Purple()), orange = Code(UIConstValue::get_Orange()),
                      grey = Code(UIConstValue::get_Gray());
    // Entry 2 (Gift_id 0) is skipped but keeps its place; the sixth has no code of its own; a
    // negative awakening level is never grey.
    const Case cases[] = {
        {"colour 0: the second and fourth not yet", 0,
         white + "Talent11 does 11[-]\n" + grey + "Talent12 does 12[-]\n" + grey + "Talent14 does 14[-]\n" + orange +
             "Talent15 does 15[-]\nTalent16 does 16"},
        {"colour 5: all awakened", 5,
         white + "Talent11 does 11[-]\n" + green + "Talent12 does 12[-]\n" + purple + "Talent14 does 14[-]\n" + orange +
             "Talent15 does 15[-]\nTalent16 does 16"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto record = New<HeroProperty>();
        // The list id selects the six entries and the record's colour is measured against each
        // entry's awakening level. At colour 0 the levels 5 and 1 are out of reach, so talents 12
        // and 14 turn grey. At colour 5 even level 5 is reached.
        record->GiftID = 70;
        record->color = c.color;
        EXPECT_EQ(Utf8(m_Sheet->Info4(record)), c.expected);
    }
    auto none = New<HeroProperty>();
    none->GiftID = 71;
    EXPECT_EQ(Utf8(m_Sheet->Info4(none)), "") << "a list the table lacks";
}

// A preview takes a table id and builds a level 1 hero from the tables, while the sheet without an
// argument shows a hero from the store.
TEST_F(HeroSheetTest, APreviewShowsLevelOneWithItsTalentsAndHidesTheOwnedHeroButtons)
{
    // Owned heroes are loaded and one is selected on purpose: a preview that fell back to them
    // would show level 37 and the strength label.
    Own(37, 4);
    m_Sheet->curHeroCid = 21;
    m_Sheet->Init(3u);
    EXPECT_TRUE(m_Sheet->isPreview);
    // Level 1 with talent 11's 50 life (the hero's colour 2 reaches awakening 0 only for it and 15).
    auto expected = New<HeroProperty>();
    // The expected values come from the same formulas the game uses, so this checks how level,
    // hero and talent bonus are put together and not the formulas.
    expected->con = UIMethod::Con(1, 3) + 50, expected->attack = UIMethod::Attack(1, 3);
    expected->phydef = UIMethod::Phydef(1, 3), expected->magdef = UIMethod::Magdef(1, 3);
    expected->hit = 1020, expected->rat = 3, expected->cri = 4, expected->criadd = 150, expected->res = 2;
    expected->blo = 1, expected->pen = 6;
    const uint32_t fight = uint32_t(UIMethod::HeroFight(expected));
    EXPECT_EQ(Info(1), "类型    智力\n等级    1\n战力    " + std::to_string(fight));
    // The colour code covers only the skill's name and the colon, as [-] closes it before the
    // description.
    EXPECT_EQ(Info(2), Utf8(UIMethod::SetHeroNameColor(3)) + "Blaze：[-]burns the row");
    // Only the first line is compared. Adding 0.5 before the cut to int rounds halves up, as the
    // owned sheet does with 1234.5.
    EXPECT_EQ(Info(3).substr(0, Info(3).find('\n')), "生命    " + std::to_string(int(UIMethod::Con(1, 3) + 50 + 0.5f)));
    for (Ref<uikit::UIButton> button : {m_Sheet->bt_lvUp, m_Sheet->bt_advanced, m_Sheet->bt_nextHero, m_Sheet->bt_backHero})
        EXPECT_FALSE(button->get_gameObject()->get_activeSelf());
    // Its handlers act on no owned hero.
    m_Sheet->OnNext();
    // Hero 22 follows 21 in the list, so an unchanged cid means that the step was refused and not
    // that there was nowhere to go.
    EXPECT_EQ(m_Sheet->curHeroCid, 21u);
    // A negative rating shows 0: all ratings low.
    Ref<ConfigsData::Hero> row;
    // The lookup hands out the table's own row, so the change below alters the table itself. It
    // needs no undoing, because the whole table is replaced on teardown.
    ConfigsData::cfg_hero->TryGetValue(1u, &row);
    row->hit = 0;
    m_Sheet->Init(1u);
    // The rating is the last text of the block, so everything after the last space is the number.
    EXPECT_EQ(Info(1).substr(Info(1).rfind(' ') + 1), "0");
    // An owned hero again shows its buttons.
    m_Sheet->Init();
    // The cid is still 21 from before the previews, so the sheet has an owned hero to return to.
    EXPECT_FALSE(m_Sheet->isPreview);
    EXPECT_TRUE(m_Sheet->bt_nextHero->get_gameObject()->get_activeSelf());
}

TEST_F(HeroSheetTest, TheShortcutsStopAtTheLimitsAndSteppingWraps)
{
    struct Case
    {
        const char* name;
        uint32_t lv, quality;
        // A pointer to the handler lets one table drive both buttons.
        void (UIHeroMoreInformation::*press)();
        std::vector<std::string> tips;
    };
    // Each limit is paired with the value just below it, 100 with 99 and 12 with 11. The last two
    // cases hold the other value at its own limit, which shows that level-up ignores the quality
    // and advancement ignores the level.
    const Case cases[] = {
        {"level-up at 100", 100, 4, &UIHeroMoreInformation::OnLvUp, {"此英雄已满级了"}},
        {"advancement at quality 12", 40, 12, &UIHeroMoreInformation::OnAdvanced, {"此英雄已进阶到最强了"}},
        {"level-up at 99", 99, 12, &UIHeroMoreInformation::OnLvUp, {}},
        {"advancement at quality 11", 100, 11, &UIHeroMoreInformation::OnAdvanced, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Own(c.lv, c.quality);
        m_Sheet->curHeroCid = 22;
        m_Sheet->Init();
        // Cleared after the sheet is filled and just before the press, so only tips raised by the
        // handler are compared.
        UIGlobal::commonTips->Clear();
        (m_Sheet.Get()->*c.press)();
        EXPECT_EQ(PendingTips(), c.tips);
    }
    Own(10, 1);
    std::vector<uint32_t> shown;
    // Starting on the last of the three heroes makes the first step wrap forward from 23 to 21.
    // The step back then wraps to 23, and one more gives 22.
    m_Sheet->curHeroCid = 23;
    m_Sheet->OnNext();
    shown.push_back(m_Sheet->curHeroCid);
    m_Sheet->OnBack();
    shown.push_back(m_Sheet->curHeroCid);
    m_Sheet->OnBack();
    shown.push_back(m_Sheet->curHeroCid);
    EXPECT_EQ(shown, (std::vector<uint32_t>{21, 23, 22}));
    // The length is in UTF-8 bytes: two characters of three bytes, four spaces and two more
    // characters make 6 + 4 + 6 = 16.
    EXPECT_EQ(Info(1).substr(0, 16), "类型    敏捷") << "each step fills the sheet";
}

TEST_F(HeroSheetTest, AHeroTheTablesLackShowsEmptyBlocks)
{
    Own(10, 1);
    Ref<HeroProperty> record;
    CHeroData::heros->TryGetValue(21u, &record);
    // The store's record and the message list refer to this same hero, so both now name a table id
    // without a row.
    Ref<msg::Hero>(record->hero.Get())->set_ActorId(9999);
    m_Sheet->curHeroCid = 21;
    m_Sheet->Init();
    for (int block = 1; block <= 4; ++block)
        EXPECT_EQ(Info(block), "") << block;
    // The same check for a preview, whose id comes straight from the caller instead of from an
    // owned hero.
    m_Sheet->Init(9998u);
    EXPECT_EQ(Info(1), "");
    m_Sheet->curHeroCid = 77; // not owned
    m_Sheet->Init();
    EXPECT_EQ(Info(3), "");
}

// Covers the path from the static call to the sheet: the id is checked, the sheet is shown, its
// depth is raised and it is filled as a preview.
TEST_F(HeroSheetTest, ThePopupManagerShowsAPreviewAboveTheOpenScreens)
{
    Ref<gameui::UIPopupManager> was = gameui::UIPopupManager::instance;
    Ref<engine::GameObject> managerObject = MakeObject("PopupManager");
    // The manager stays inactive until its panel and sheet are assigned, so whatever runs when it
    // wakes finds them set.
    managerObject->SetActive(false);
    Ref<gameui::UIPopupManager> manager = Add<gameui::UIPopupManager>(managerObject);
    manager->boxPanel = MakeObject("BoxPanel");
    manager->panel = Add<uikit::UIPanel>(manager->boxPanel);
    manager->heroMoreInfo = m_Sheet.Get();
    managerObject->SetActive(true);
    Ref<uikit::UIPanel> own = Add<uikit::UIPanel>(m_Sheet->get_gameObject());
    // Hidden first, so that both outcomes can be told apart: id 0 must leave it hidden and id 2
    // must show it.
    m_Sheet->ui_self->SetActive(false);
    UIGlobal::curDepth = 40;
    gameui::UIPopupManager::ShowHeroMoreInfo(0);
    EXPECT_FALSE(m_Sheet->ui_self->get_activeSelf()) << "hero 0 shows nothing";
    gameui::UIPopupManager::ShowHeroMoreInfo(2);
    EXPECT_TRUE(m_Sheet->ui_self->get_activeSelf());
    // The panel lands three above the current depth: 40 + 3 = 43.
    EXPECT_EQ(own->get_depth(), 43);
    EXPECT_TRUE(m_Sheet->isPreview);
    EXPECT_EQ(Info(1).substr(0, 16), "类型    敏捷");
    // The fixture's teardown does not cover this instance, so the test restores it itself. The
    // checks above are EXPECTs, which do not return early, so this line is reached even when one
    // fails.
    gameui::UIPopupManager::instance = was.Get();
}
}
}

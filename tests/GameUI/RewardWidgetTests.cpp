// The reward row's widget: an item drawn as every item widget draws it, a hero in its quality frame
// from the hero atlas, a hero the table lacks, another kind that shows nothing, and what a tap opens.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;

// Adds a hero table with one hero and a hero atlas to the item tables of the base fixture. The
// recorded calls stand for the windows a tap would open.
class RewardWidgetTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // The recorded calls are shared between tests, so they are emptied both before and after
        // each one.
        gameui::ClearRecordedCalls();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        ConfigsData::cfg_hero = New<HeroRows>();
        Ref<ConfigsData::Hero> hero = New<ConfigsData::Hero>();
        hero->id = 201;
        // The hero's quality is 4, and the test below expects the frame that SetItemColorIcon
        // gives for 4.
        hero->color = 4;
        hero->icon = Text("hero_201");
        hero->name = Text("Hero");
        ConfigsData::cfg_hero->Set(201, hero);
        heroAtlas = MakeAtlas("Heroes", {"hero_201"}).Get();
        // The widget must end up with this very atlas object, because the test compares atlases by
        // identity and not by sprite name.
        atlases->heroAtlas = heroAtlas.Get();
        AddItem(10, "Sword", "icon_sword", [](Row& row) { row.Color = 3; });
    }
    void TearDown() override
    {
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Every part starts out as "old", so a part that Init leaves alone can be told from one it has
    // drawn.
    Ref<gameui::UILevelUpItem> MakeReward()
    {
        Ref<engine::GameObject> go = MakeObject("Reward");
        Ref<gameui::UILevelUpItem> widget = Add<gameui::UILevelUpItem>(go);
        Ref<uikit::UIAtlas> prefabAtlas = MakeAtlas("PrefabAtlas", {"old"});
        widget->sp_icon = MakeSprite(go, prefabAtlas, "old", 1);
        widget->sp_color = MakeSprite(go, prefabAtlas, "old", 2);
        widget->lb_num = Add<uikit::UILabel>(MakeObject("Count", go));
        widget->lb_num->set_text(Text("old"));
        return widget;
    }

    tavrec::gc::Root<uikit::UIAtlas> heroAtlas;

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
};

// Type 1 is an item and type 2 a hero. A hero has no count, so the label keeps "old". A hero
// missing from the table draws nothing, yet a tap still asks for its information by id. Any other
// type neither draws nor reacts to the tap.
TEST_F(RewardWidgetTest, EachKindDrawsItsRewardAndATapOpensItsInformation)
{
    struct Case
    {
        const char* name;
        uint32_t id, type, num;
        const char* icon;
        bool heroAtlasUsed;
        const char* count;
        std::vector<std::string> tap;
    } cases[] = {
        {"item", 10, 1, 4, "icon_sword", false, "4", {"UIPopupManager.ShowItemInfo(10,4)"}},
        {"hero", 201, 2, 1, "hero_201", true, "old", {"UIPopupManager.ShowHeroMoreInfo(201)"}},
        {"hero the table lacks", 999, 2, 1, "old", false, "old", {"UIPopupManager.ShowHeroMoreInfo(999)"}},
        {"another kind", 10, 3, 4, "old", false, "old", {}},
    };
    GameLogOn logOn;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<gameui::UILevelUpItem> widget = MakeReward();
        widget->Init(c.id, c.type, c.num);
        // The type is stored even when nothing is drawn for it.
        EXPECT_EQ(widget->recType, c.type);
        EXPECT_EQ(Utf8(widget->sp_icon->get_spriteName()), c.icon);
        // Compares two truth values, so the cases that expect false also prove that the hero atlas
        // was not put on the icon by mistake.
        EXPECT_EQ(widget->sp_icon->get_atlas().Get() == heroAtlas.Get(), c.heroAtlasUsed);
        if (c.heroAtlasUsed)
            EXPECT_EQ(Utf8(widget->sp_color->get_spriteName()), Utf8(gameui::UIMethod::SetItemColorIcon(4)));
        EXPECT_EQ(Utf8(widget->lb_num->get_text()), c.count);
        // Emptied after Init, so the list compared below holds only what the tap caused.
        gameui::ClearRecordedCalls();
        widget->get_gameObject()->SendMessage(Text("OnClick"));
        EXPECT_EQ(gameui::RecordedCalls(), c.tap);
    }
}

// Each pass makes a new widget, so the miss must be remembered outside the widget. Id 998 is used
// nowhere else in these tests; 999 may already have been reported by the test above, and then no
// line would come here.
TEST_F(RewardWidgetTest, AHeroTheTableLacksIsLoggedOnce)
{
    GameLogOn logOn;
    ovrintest::LogCapture log;
    for (int i = 0; i < 2; ++i)
        MakeReward()->Init(998, 2, 1);
    EXPECT_EQ(log.CountMessagesContaining("no hero 998"), 1u);
}
}
}

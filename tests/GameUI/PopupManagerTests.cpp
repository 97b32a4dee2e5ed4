// The popup manager over the main city's box panel: the floating tips' pacing, the item box, the
// confirm box, the rune-before-hero order, the hero card, the obtained-items list and its timing;
// and the item guide's and the level-up box's contents.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIBubblingTips.tav.h"
#include "Game/UI/Common/UIConfirmTips.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/Popups/UIPlayerLvUpBox.tav.h"
#include "Game/UI/Popups/UIPopupItemGuide.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Popups/UIShowGetItems.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "libtavrec/gc/Root.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIGlobal;
using gameui::UIPopupManager;
using Items = tavrec::vm::corlib::List<Ref<msg::Item>>;

// Builds the item list from pairs of id and count. Order is kept and a repeated id stays a
// separate stack, which the guide's test relies on.
Ref<Items> MakeItems(std::initializer_list<std::pair<uint32_t, uint32_t>> entries)
{
    Ref<Items> items = tavrec::vm::New<Items>();
    for (auto [id, num] : entries)
    {
        Ref<msg::Item> item = tavrec::vm::New<msg::Item>();
        item->set_ItemId(id);
        item->set_Num(num);
        items->Add(item);
    }
    return items;
}

// The main city's shell: "UI Root/UIPopupPanel/BoxPanel", the manager found it by its path, a tip
// prefab, the item box, the confirm box and the obtained-items list with its row prefab.
class PopupManagerTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // The waiting tips are a static list that outlives the manager. It is emptied here and
        // again in TearDown, so no tip passes from one test to another.
        Ref<tavrec::vm::corlib::List<Ref<gameui::BubblingTip>>> waiting = UIPopupManager::mBubblingTip;
        waiting->Clear();
        m_DepthWas = UIGlobal::curDepth;
        // The popups place the box panel relative to this depth: from 20, most of them put it at
        // 22 and the item box at 21.
        UIGlobal::curDepth = 20;
        m_RuneWas = UIGlobal::newRune;
        m_HeroWas = UIGlobal::newHero;
        // The object names and their nesting are the path by which the manager finds its panel, so
        // a change to either leaves the manager without one.
        Ref<engine::GameObject> root = MakeObject("UI Root");
        m_BoxPanel = MakePanel("BoxPanel", 0, MakeObject("UIPopupPanel", root)).Get();

        // The tip prefab stays outside the box panel and inactive, so TipsShown() counts the
        // copies and not the prefab.
        Ref<engine::GameObject> tip = MakeObject("Tip");
        tip->SetActive(false);
        Ref<gameui::UIBubblingTips> tipScript = Add<gameui::UIBubblingTips>(tip);
        tipScript->lb_tips = Add<uikit::UILabel>(MakeObject("Text", tip));
        // The tween sits on the tip's own object, which is why the pacing test can fetch it
        // straight from the panel's children.
        tipScript->tw_pos = Add<uikit::TweenPosition>(tip);

        m_Box = MakeItemBox().Get();
        m_Confirm = Add<gameui::UIConfirmTips>(MakeObject("Confirm")).Get();
        m_Confirm->lb_title = Add<uikit::UILabel>(MakeObject("Title", m_Confirm->get_gameObject()));
        m_Confirm->lb_content = Add<uikit::UILabel>(MakeObject("Content", m_Confirm->get_gameObject()));
        // The boxes and the list start hidden, so a test that finds one active knows that a call
        // opened it.
        m_Confirm->get_gameObject()->SetActive(false);

        Ref<engine::GameObject> list = MakeObject("GotItems");
        m_List = Add<gameui::UIShowGetItems>(list).Get();
        m_List->grid = Add<uikit::UIGrid>(MakeObject("Grid", list));
        m_List->bt_exit = Add<uikit::UIButton>(MakeObject("Exit", list));
        Ref<engine::GameObject> row = MakeObject("Row");
        Ref<gameui::UIItemBase> rowWidget = Add<gameui::UIItemBase>(row);
        rowWidget->lb_num = Add<uikit::UILabel>(MakeObject("Num", row));
        m_List->go_item = row;
        list->SetActive(false);

        Ref<engine::GameObject> managerObject = MakeObject("PopupManager");
        // The object is inactive while the script is added, which holds Awake back until the
        // fields below are set. On an active object Awake would run inside Add and find them
        // empty.
        managerObject->SetActive(false);
        m_Manager = Add<UIPopupManager>(managerObject).Get();
        m_Manager->go_bubblingTis = tip;
        m_Manager->ui_itemMsg = m_Box->get_gameObject();
        m_Manager->confirmTips = m_Confirm.Get();
        m_Manager->ui_showGetItems = m_List.Get();
        managerObject->SetActive(true); // Awake
        Frame();                         // Start: the box panel by its path
    }
    // Puts back the shared depth and the waiting rune and hero, which are static like the list of
    // tips.
    void TearDown() override
    {
        UIGlobal::curDepth = m_DepthWas;
        UIGlobal::newRune = m_RuneWas;
        UIGlobal::newHero = m_HeroWas;
        Ref<tavrec::vm::corlib::List<Ref<gameui::BubblingTip>>> waiting = UIPopupManager::mBubblingTip;
        waiting->Clear();
        ItemTableTest::TearDown();
    }

    // Makes a hidden item box whose labels all read "old", so a test can tell a label that was
    // left alone from one that was filled.
    Ref<gameui::UIBox_ItemMsg> MakeItemBox()
    {
        Ref<engine::GameObject> go = MakeObject("ItemBox");
        Ref<gameui::UIBox_ItemMsg> box = Add<gameui::UIBox_ItemMsg>(go);
        box->sp_itemIcon = MakeSprite(go, itemAtlas, "old", 1);
        box->sp_itemColor = MakeSprite(go, itemAtlas, "old", 2);
        for (Ref<uikit::UILabel>* label : {&box->lb_quality, &box->lb_name, &box->lb_info, &box->lb_function, &box->lb_sellMoney,
                                           &box->lb_num, &box->lb_stype})
        {
            *label = Add<uikit::UILabel>(MakeObject("Label", go));
            (*label)->set_text(Text("old"));
        }
        box->go_stype = MakeObject("Stype", go);
        go->SetActive(false);
        return box;
    }
    // Reads the tips from the box panel's children in their order there, which is the order they
    // were started in. Children without the tip script are passed over; the check also turns away
    // a destroyed component, which a plain null test would let through.
    std::vector<std::string> TipsShown() const
    {
        std::vector<std::string> texts;
        Ref<engine::Transform> parent = m_BoxPanel->get_transform();
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            if (Ref<gameui::UIBubblingTips> tip = parent->GetChild(i)->GetComponent<gameui::UIBubblingTips>(); engine::Object::op_Implicit(tip))
                texts.push_back(Utf8(tip->lb_tips->get_text()));
        return texts;
    }

    // Roots, because a test runs many frames and these objects must stay reachable from the
    // fixture throughout.
    tavrec::gc::Root<uikit::UIPanel> m_BoxPanel;
    tavrec::gc::Root<gameui::UIBox_ItemMsg> m_Box;
    tavrec::gc::Root<gameui::UIConfirmTips> m_Confirm;
    tavrec::gc::Root<gameui::UIShowGetItems> m_List;
    tavrec::gc::Root<UIPopupManager> m_Manager;

private:
    int32_t m_DepthWas = 0;
    uint32_t m_RuneWas = 0;
    uint32_t m_HeroWas = 0;
};

// Frames are 1/8 s: a tip, a frame short of 0.15 s, the next tip.
TEST_F(PopupManagerTest, TipsRaisedInOneFrameStartOnSeparateFramesOldestFirst)
{
    EXPECT_EQ(m_Manager->panel.Get(), m_BoxPanel.Get()) << "found by its path";
    UIPopupManager::BubblingTips(Text("one"));
    UIPopupManager::BubblingTips(Text("two"));
    // This tip brings its own start, end and duration, while the two before it use the defaults.
    UIPopupManager::BubblingTips(Text("three"), engine::Vector3{1.0f, 2.0f, 3.0f}, engine::Vector3{4.0f, 5.0f, 6.0f}, 0.5f);
    std::vector<size_t> shownAfter;
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame();
        shownAfter.push_back(TipsShown().size());
    }
    // The first tip starts on frame 1. On frame 2 just 0.125 s have passed, short of 0.15 s, so
    // nothing starts; on frame 3 it is 0.25 s and the second comes. The third follows in the same
    // way on frame 5.
    EXPECT_EQ(shownAfter, (std::vector<size_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(TipsShown(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(m_BoxPanel->get_depth(), 22);
    Ref<engine::Transform> parent = m_BoxPanel->get_transform();
    Ref<uikit::TweenPosition> first = parent->GetChild(0)->GetComponent<uikit::TweenPosition>();
    Ref<uikit::TweenPosition> last = parent->GetChild(2)->GetComponent<uikit::TweenPosition>();
    // A tip raised with text alone rises from 0 to 200 in one second. The third keeps the end
    // point and half second it was given.
    EXPECT_EQ(first->from.y, 0.0f);
    EXPECT_EQ(first->to.y, 200.0f);
    EXPECT_EQ(first->duration, 1.0f);
    EXPECT_EQ(last->to.z, 6.0f);
    EXPECT_EQ(last->duration, 0.5f);
    // After a quiet spell a tip starts on the next frame.
    Frame();
    UIPopupManager::BubblingTips(Text("four"));
    Frame();
    // The first three are still children of the panel, so the new one makes four.
    EXPECT_EQ(TipsShown().size(), 4u);
}

TEST_F(PopupManagerTest, TheItemBoxOpensOnceAndStaysHiddenForAnItemTheTableLacks)
{
    // Strent is what each item level adds to the attack, as the last lines of this test show.
    AddItem(60, "Sword", "icon_sword", [](Row& row) { row.Type = 1; row.Attack = 100; row.Strent = 12.5f; });
    GameLogOn logOn;
    struct Case
    {
        const char* name;
        uint32_t id;
        bool boxOpen;
        bool shown;
        const char* shownName;
        size_t misses;
    };
    const Case cases[] = {
        {"a known item", 60, false, true, "Sword +0", 0},
        {"while the box shows", 60, true, true, "old", 0},
        {"an id the table lacks", 404, false, false, "old", 1},
    };
    // While the box is open, a second call leaves both its text and the panel's depth as they
    // were. For an unknown id the box stays closed and its name stays "old", yet the panel is
    // still raised to 21.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Box->lb_name->set_text(Text("old"));
        m_Box->get_gameObject()->SetActive(c.boxOpen);
        // Set back to 0 in each case, so that a depth of 21 can come just from this case's call.
        m_BoxPanel->set_depth(0);
        // A new capture for each case, so that a miss logged in one is not counted in the next.
        ovrintest::LogCapture log;
        UIPopupManager::ShowItemInfo(c.id, 3);
        EXPECT_EQ(m_Box->get_gameObject()->get_activeSelf(), c.shown);
        EXPECT_EQ(Utf8(m_Box->lb_name->get_text()), c.shownName);
        EXPECT_EQ(m_BoxPanel->get_depth(), c.boxOpen ? 0 : 21);
        EXPECT_EQ(log.CountMessagesContaining("找不到cfg_ItemData ID=404"), c.misses) << "logged once";
    }
    m_Box->get_gameObject()->SetActive(false);
    // At item level 9 the attack shown is 100 + 9 × 12.5 = 212.5.
    m_Box->itemLv = 9;
    UIPopupManager::ShowItemInfo(60, 1);
    EXPECT_EQ(Utf8(m_Box->lb_info->get_text()), "[FFFFFF]攻击+[00ff66]212.5[-]\n");
}

TEST_F(PopupManagerTest, AConfirmBoxShowsAboveTheScreensAndWithoutAManagerIsKept)
{
    // The kept confirms are static too, so whatever is in the list goes before the counting
    // starts.
    Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>> kept = UIPopupManager::confirms;
    kept->Clear();
    UIPopupManager::ConfirmTips(gameui::ConfirmType(0), Text("T"), Text("C"));
    EXPECT_TRUE(m_Confirm->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(m_Confirm->lb_content->get_text()), "C");
    EXPECT_EQ(m_BoxPanel->get_depth(), 22);
    EXPECT_EQ(kept->Count(), 0);
    // Destroyed at once: an ordinary Destroy waits for the end of the frame, and the next call
    // would still find the manager.
    engine::Object::DestroyImmediate(m_Manager->get_gameObject());
    EXPECT_EQ(Ref<UIPopupManager>(UIPopupManager::instance.Get()).Get(), nullptr);
    UIPopupManager::ConfirmTips(gameui::ConfirmType(0), Text("T2"), Text("C2"), 7, 8);
    ASSERT_EQ(kept->Count(), 1);
    // The kept text joins the type, title and content with bars. The two numbers passed after them
    // are not part of it.
    EXPECT_EQ(Utf8(kept->Get(0)), "0|T2|C2");
}

TEST_F(PopupManagerTest, AHeroWaitsForTheRuneAndHeroZeroShowsNothing)
{
    struct Case
    {
        const char* name;
        uint32_t rune;
        bool runePopupShowing;
        bool card;
    };
    const Case cases[] = {
        {"no rune", 0, false, true},
        {"a rune waiting", 9, false, false},
        {"the rune's popup still showing", 0, true, false},
    };
    // Stands for the rune's popup. The manager is given this object as newRune, and the third case
    // differs from the first just in whether it is active.
    Ref<engine::GameObject> runePopup = MakeObject("openRune(Clone)");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gameui::ClearRecordedCalls();
        UIGlobal::newRune = c.rune;
        UIGlobal::newHero = 200;
        runePopup->SetActive(c.runePopupShowing);
        m_Manager->newRune = runePopup;
        UIPopupManager::GetNewHero();
        // The fixture gives the manager no hero card, so showing a hero leaves a recorded call to
        // read: hero 200, an empty description and the light on.
        EXPECT_EQ(gameui::RecordedCalls(), c.card ? std::vector<std::string>{"UIPopupManager.ShowHero(200,,true)"} : std::vector<std::string>{});
        // A hero that is shown is cleared to 0 and so is not shown twice. One that has to wait
        // keeps its id for a later call.
        EXPECT_EQ(UIGlobal::newHero, c.card ? 0u : 200u);
    }
    gameui::ClearRecordedCalls();
    UIGlobal::newRune = 0;
    // Id 0 means no hero. Neither the waiting hero nor a direct call for the card or for its
    // details may leave a recorded call.
    UIGlobal::newHero = 0;
    UIPopupManager::GetNewHero();
    UIPopupManager::ShowHero(0, Text(""), true);
    UIPopupManager::ShowHeroMoreInfo(0);
    EXPECT_TRUE(gameui::RecordedCalls().empty());
    // A rune whose popup the resources lack stays waiting.
    ovrintest::LogCapture log;
    UIGlobal::newRune = 9;
    UIPopupManager::OpenNewRune();
    // The id is not used up by the failed attempt, so the rune still counts as waiting and still
    // holds back a hero.
    EXPECT_EQ(UIGlobal::newRune, 9u);
    EXPECT_EQ(log.CountMessagesContaining("UIPrefabs/openRune"), 1u);
}

TEST_F(PopupManagerTest, TheHeroCardShowsTheHeroWithItsDescriptionAndStartsOverWhenShowing)
{
    using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::Hero>>;
    // The root keeps the replaced hero table alive until the last line of the test puts it back.
    tavrec::gc::Root<HeroRows> heroesWas(gamedata::ConfigsData::cfg_hero.Get());
    gamedata::ConfigsData::cfg_hero = tavrec::vm::New<HeroRows>();
    for (auto [id, about] : {std::pair{200u, "Archer"}, {201u, "Mage"}})
    {
        auto row = tavrec::vm::New<gamedata::ConfigsData::Hero>();
        // The card's lb_heroDesc takes its text from the row's about.
        row->id = id, row->quality = 3, row->name = Text(about), row->about = Text(about);
        gamedata::ConfigsData::cfg_hero->Set(id, row);
    }
    Ref<engine::GameObject> cardObject = MakeObject("HeroCard");
    Ref<gameui::UIHeroCardBase> card = Add<gameui::UIHeroCardBase>(cardObject);
    card->lb_heroDesc = Add<uikit::UILabel>(MakeObject("About", cardObject));
    card->lb_desc = Add<uikit::UILabel>(MakeObject("Desc", cardObject));
    card->canTurn = false;
    // Hidden before the manager gets it, so that ShowHero has to switch it on.
    cardObject->SetActive(false);
    m_Manager->heroCard = card;
    Ref<engine::GameObject> light = MakeObject("Light");
    m_Manager->go_light_hero = light;

    // The text passed in goes to lb_desc, beside the hero's own text from the table. The last
    // argument decides whether the light is on.
    UIPopupManager::ShowHero(200, Text("new"), true);
    EXPECT_TRUE(cardObject->get_activeSelf());
    EXPECT_EQ(Utf8(card->lb_heroDesc->get_text()), "Archer");
    EXPECT_EQ(Utf8(card->lb_desc->get_text()), "new");
    EXPECT_TRUE(light->get_activeSelf());
    EXPECT_EQ(m_BoxPanel->get_depth(), 22);
    // A head's tap while the card shows: the other hero, no light.
    UIPopupManager::ShowHero(201, Text(""), false);
    EXPECT_TRUE(cardObject->get_activeSelf());
    EXPECT_EQ(Utf8(card->lb_heroDesc->get_text()), "Mage");
    // The empty text replaces "new": the card does not keep the description of the hero before.
    EXPECT_EQ(Utf8(card->lb_desc->get_text()), "");
    EXPECT_FALSE(light->get_activeSelf());
    cardObject->SetActive(false);
    UIPopupManager::ShowHero(0, Text("none"), true);
    EXPECT_FALSE(cardObject->get_activeSelf()) << "hero 0 shows nothing";
    gamedata::ConfigsData::cfg_hero = heroesWas.Get();
}

TEST_F(PopupManagerTest, TheObtainedListHidesThreeSecondsAfterItsLastFill)
{
    GameLogOn logOn;
    ovrintest::LogCapture log;
    UIPopupManager::ShowGetItems(MakeItems({}));
    EXPECT_FALSE(m_List->get_gameObject()->get_activeSelf()) << "an empty list shows nothing";
    UIPopupManager::ShowGetItems(MakeItems({{1001, 5}, {1002, 25000}}));
    EXPECT_TRUE(m_List->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_BoxPanel->get_depth(), 22);
    ASSERT_EQ(m_List->msgs->Count(), 2);
    // Counts are shortened by ten thousands: 25000 is 2.5 times 万.
    EXPECT_EQ(Utf8(m_List->msgs->Get(1)->GetComponent<gameui::UIItemBase>()->lb_num->get_text()), "2.5万");
    // Each item obtained is also logged as id and count, with the full number and not the
    // shortened one.
    EXPECT_EQ(log.CountMessagesContaining("1001:5"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("1002:25000"), 1u);
    Ref<engine::GameObject> firstRow = m_List->msgs->Get(0);
    // The second fill comes one second into the first one's three, so the two possible hiding
    // times lie eight frames apart.
    for (int frame = 0; frame < 8; ++frame) // one second
        Frame();
    UIPopupManager::ShowGetItems(MakeItems({{1003, 1}}));
    Frame();
    // A destroyed object still counts as alive until its frame ends, hence the frame run before
    // this check.
    EXPECT_FALSE(engine::Object::op_Implicit(firstRow)) << "the second fill replaces the first";
    ASSERT_EQ(m_List->msgs->Count(), 1);
    std::vector<bool> shown;
    // One frame has already run since the fill, so pass n of the loop is n + 1 frames after it.
    // Frames 22 and 23 (2.75 s and 2.875 s) still show the list; at frame 24, 3 s have passed and
    // it is hidden. A timer left from the first fill would have hidden it after frame 16, and all
    // four would be false.
    for (int frame = 1; frame < 25; ++frame)
    {
        Frame();
        if (frame >= 21) // 22 to 25 frames of 1/8 s after the fill
            shown.push_back(m_List->get_gameObject()->get_activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false})) << "3 s after the second fill, not the first";
}

TEST_F(PopupManagerTest, TheExitButtonRemovesTheRowsAndTheNextFillStartsAfresh)
{
    // The list is opened directly, without the manager, so nothing has started the timer that
    // would hide it.
    m_List->get_gameObject()->SetActive(true);
    Frame(); // the list's Start
    m_List->Init(MakeItems({{1001, 1}, {1002, 2}}));
    Ref<engine::GameObject> row = m_List->msgs->Get(0);
    m_List->bt_exit->get_gameObject()->SendMessage(Text("OnClick"));
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(row));
    // The exit button destroys the rows but leaves their two entries in the list. The next Init
    // therefore has to empty the list before it adds, or the count below would be 3.
    EXPECT_EQ(m_List->msgs->Count(), 2) << "still listed";
    EXPECT_TRUE(m_List->get_gameObject()->get_activeSelf()) << "the frame waits for its hide";
    m_List->Init(MakeItems({{1003, 3}}));
    EXPECT_EQ(m_List->msgs->Count(), 1);
}

TEST_F(PopupManagerTest, ASecondManagerIsLoggedAndTakesOver)
{
    ovrintest::LogCapture log;
    // The object is active, so Awake runs inside Add: the message is logged and the instance
    // replaced before this line ends.
    Ref<UIPopupManager> second = Add<UIPopupManager>(MakeObject("Second"));
    EXPECT_EQ(log.CountMessagesContaining("UIPopupManager more than one! at GameObject:Second"), 1u);
    EXPECT_EQ(Ref<UIPopupManager>(UIPopupManager::instance.Get()).Get(), second.Get());
}

// These tests need the item table but no popup manager. They build the guide and the level-up box
// themselves and call Init on them.
class ItemGuideTest : public ItemTableTest
{
};

TEST_F(ItemGuideTest, TheGuideShowsTheFirstStackOwnedTheAttributesAndTheLinks)
{
    // Three attributes are set and the others left alone. The guide must list the set ones in its
    // own order, attack, magic defence, hit, and put the description last.
    AddItem(70, "Gem", "icon_gem", [](Row& row) {
        row.Quality = 3;
        row.Attack = 30;
        row.Hit = 5;
        row.Magdef = 1.5f;
        row.desc = Text("D");
        row.LinkType = 1;
        row.Link->Add(10212);
    });
    // No attributes, no links and another link type: the text is the description alone, and the
    // links are hidden.
    AddItem(71, "Plain", "icon_stone", [](Row& row) { row.desc = Text("only"); row.LinkType = 2; });
    Ref<msg::ItemData> bagWas = UIGlobal::itemData;
    Ref<msg::ItemData> bag = tavrec::vm::New<msg::ItemData>();
    // Two stacks of the same item. The guide shows 4, the first stack, and neither 9 nor the sum
    // of 13.
    bag->set_Items(MakeItems({{70, 4}, {70, 9}}));
    UIGlobal::itemData = bag;
    struct Case
    {
        uint32_t id;
        const char* owned;
        const char* info;
        bool links;
    };
    const Case cases[] = {
        {70, "拥有数量  4", "攻击 +30\n法防 +1.5\n命中 +5\nD", true},
        {71, "拥有数量  0", "only", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Ref<engine::GameObject> go = MakeObject("Guide");
        Ref<gameui::UIPopupItemGuide> guide = Add<gameui::UIPopupItemGuide>(go);
        for (Ref<uikit::UILabel>* label : {&guide->itemNum, &guide->lb_name, &guide->lb_quality, &guide->lb_info})
            *label = Add<uikit::UILabel>(MakeObject("Label", go));
        // The sprite starts on a different atlas, so the check below shows that the guide changes
        // it to the items' atlas.
        guide->sp_icon = MakeSprite(go, MakeAtlas("Prefab", {"x"}), "x", 1);
        guide->go_links = MakeObject("Links", go);
        Ref<gameui::UIGetItemGuide> link = Add<gameui::UIGetItemGuide>(MakeObject("Link", guide->go_links));
        // The link row is already there before Init. Init shows it with its section or hides it;
        // in this test it need not make one.
        guide->links->Add(link);
        guide->Init(c.id);
        EXPECT_EQ(Utf8(guide->itemNum->get_text()), c.owned) << "the first stack";
        EXPECT_EQ(Utf8(guide->lb_info->get_text()), c.info);
        EXPECT_EQ(Utf8(guide->lb_quality->get_text()), c.id == 70 ? "品质：3" : "品质：0");
        EXPECT_EQ(guide->sp_icon->get_atlas().Get(), itemAtlas.Get());
        EXPECT_EQ(guide->go_links->get_activeSelf(), c.links);
        EXPECT_EQ(link->get_gameObject()->get_activeSelf(), c.links);
        if (c.links)
        {
            EXPECT_EQ(link->section_id, 10212u);
        }
    }
    // An item the table lacks: every label as it was, the miss logged once.
    GameLogOn logOn;
    ovrintest::LogCapture log;
    Ref<engine::GameObject> go = MakeObject("Guide");
    Ref<gameui::UIPopupItemGuide> guide = Add<gameui::UIPopupItemGuide>(go);
    for (Ref<uikit::UILabel>* label : {&guide->itemNum, &guide->lb_name, &guide->lb_quality, &guide->lb_info})
    {
        *label = Add<uikit::UILabel>(MakeObject("Label", go));
        (*label)->set_text(Text("old"));
    }
    guide->Init(404u);
    for (uikit::UILabel* label : {guide->itemNum.Get(), guide->lb_name.Get(), guide->lb_quality.Get(), guide->lb_info.Get()})
        EXPECT_EQ(Utf8(label->get_text()), "old");
    // One message for the whole fill, though the guide has several labels that need the same row.
    EXPECT_EQ(log.CountMessagesContaining("找不到cfg_ItemData ID=404"), 1u);
    UIGlobal::itemData = bagWas;
}

TEST_F(ItemGuideTest, TheLevelUpBoxShowsTheLimitsAndTheFeaturesTheLevelOpens)
{
    using OpenRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtOpenLv>>;
    Ref<OpenRows> openWas = gamedata::ConfigsData::cfg_openLv;
    Ref<OpenRows> open = tavrec::vm::New<OpenRows>();
    // Two features open at level 11 and one at 10. Action 5 is added before action 4, and the box
    // lists them in that order, so it follows the table and not the action ids.
    for (auto [action, lv, desc] : {std::tuple<uint32_t, uint32_t, const char*>{5, 11, "竞技场"}, {3, 10, "副本"}, {4, 11, "商店"}})
    {
        Ref<gamedata::ConfigsData::TxtOpenLv> row = tavrec::vm::New<gamedata::ConfigsData::TxtOpenLv>();
        row->action = action;
        row->lv = lv;
        row->desc = Text(desc);
        open->Add(action, row);
    }
    gamedata::ConfigsData::cfg_openLv = open;
    Ref<msg::PlayerData> playerWas = UIGlobal::playerdata;
    const int32_t depthWas = UIGlobal::curDepth;
    // The box's panel goes ten above this depth, hence the 25 checked below.
    UIGlobal::curDepth = 15;
    struct Case
    {
        uint32_t lv, power;
        const char* lvBefore;
        const char* powerBefore;
        const char* heroBefore;
        const char* heroAfter;
        const char* opened;
    };
    // The box works the old values out from the new ones: level less 1 and power less 10, neither
    // going below 0. The hero limit is the player's level but at least 10, so reaching level 10
    // leaves it at 10 and reaching 11 raises it from 10 to 11.
    const Case cases[] = {
        {10, 500, "lv9", "490", "10", "10", "副本\n"},
        {11, 500, "lv10", "490", "10", "11", "竞技场\n商店\n"},
        {0, 5, "lv0", "0", "10", "10", ""}, // no level or power below the gain wraps round
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lv);
        Ref<msg::PlayerData> player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(c.lv);
        player->set_Power(c.power);
        UIGlobal::playerdata = player;
        // A new box for each case, so that no label can pass on the text of the case before.
        Ref<engine::GameObject> go = MakeObject("PlayerLvUp");
        Ref<gameui::UIPlayerLvUpBox> box = Add<gameui::UIPlayerLvUpBox>(go);
        for (Ref<uikit::UILabel>* label : {&box->lb_lv_bf, &box->lb_lv_af, &box->lb_power_bf, &box->lb_power_af, &box->lb_heroLv_bf,
                                           &box->lb_heroLv_af, &box->lb_newFunction})
            *label = Add<uikit::UILabel>(MakeObject("Label", go));
        box->panel = MakePanel("Panel", 0, go);
        box->Init();
        EXPECT_EQ(Utf8(box->lb_lv_bf->get_text()), c.lvBefore);
        EXPECT_EQ(Utf8(box->lb_lv_af->get_text()), "lv" + std::to_string(c.lv));
        EXPECT_EQ(Utf8(box->lb_power_bf->get_text()), c.powerBefore);
        EXPECT_EQ(Utf8(box->lb_power_af->get_text()), std::to_string(c.power));
        EXPECT_EQ(Utf8(box->lb_heroLv_bf->get_text()), c.heroBefore);
        EXPECT_EQ(Utf8(box->lb_heroLv_af->get_text()), c.heroAfter);
        EXPECT_EQ(Utf8(box->lb_newFunction->get_text()), c.opened);
        EXPECT_EQ(box->panel->get_depth(), 25);
        // Set by hand, since the test never has the player really gain a level; leaving the box
        // must clear it.
        UIGlobal::isLvUpNow = true;
        box->OnExit();
        EXPECT_FALSE(UIGlobal::isLvUpNow);
    }
    // The depth, the player and the table are static, so they go back to what they were before
    // this test.
    UIGlobal::curDepth = depthWas;
    UIGlobal::playerdata = playerWas;
    gamedata::ConfigsData::cfg_openLv = openWas;
}
}
}

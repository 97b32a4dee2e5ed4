// The equipment screen over a prefab-like set-up: a slot's selection with its type's toggle and the
// red dots of evolution and refining, the tabs closing the view in front (and only that one), the
// piece panel's exit closing every open view, and the switch row handing the piece to the view in
// front. The views are test screens registered under the views' names.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/UIBubblingTips.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/UpEquipt.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Equipment/UIEqEvolution.tav.h"
#include "Game/UI/Equipment/UIEqMsg.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/Msg/Classes/OpenSlotRefine.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SlotRefine.tav.h"
#include "Game/UI/Equipment/UIRefineProperty.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UI;
using gameui::UIEquiptment;
using gameui::UIGlobal;

// A weapon that evolves at level 5 with 3 of the stone 6001; colour 1 (green) for its refine lines.
constexpr uint32_t kSword = 3001, kStone = 6001;

// Base fixture for the equipment views. It wires a whole UIEquiptment by hand, puts a known team
// member in place, and restores in TearDown what it replaced. EvolutionViewTest and RefineViewTest
// build on it, so a change to its items, team slot or clean-up order reaches their tests too.
class EquipmentScreenTest : public ItemTableTest
{
protected:
    // The order matters: item rows and the team manager come first, then the screen is wired while
    // inactive, then it is activated and given one frame. The recorded calls are cleared last, so
    // a test sees only what it caused itself.
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The single evolve material makes the red dot depend on two numbers alone, level 5 and 3
        // stones, which the first test moves one at a time.
        AddItem(kSword, "Sword", "icon_sword", [](Row& r) {
            r.Type = 1, r.Stype = 1, r.Color = 1, r.evolveLv = 5;
            auto stones = tavrec::vm::New<gamedata::ConfigsData::TxtItem>();
            stones->itemId = kStone;
            stones->itemNum = 3;
            r.evolveItem->Add(stones);
        });
        AddItem(kStone, "Stone", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 2; });
        // The previous manager is kept so that TearDown can put it back. The static outlives the
        // test, and a later test would otherwise meet this fixture's team.
        m_TeamWas = gameui::UITeamManager::instance.Get();
        m_Team = tavrec::vm::New<gameui::UITeamManager>().Get();
        auto member = tavrec::vm::New<msg::TeamData>();
        // Team slot 2 is the number the screen hands on as the member's position. It differs from
        // the equipment slot types the tests pair it with, such as 1 and 3, so swapped arguments
        // show up in the checks.
        member->set_Slot(2);
        m_Team->currentTeamData = member;
        gameui::UITeamManager::instance = m_Team.Get();
        // Both the list of open views and the registry of view scripts are static, so entries left
        // by another test would count as open or registered here.
        UIGlobal::openUI->Clear();
        gameui::UIManager::mUIScript->Clear();

        Ref<engine::GameObject> go = MakeObject("Equipment");
        // The object stays inactive until its fields are filled. Activating it earlier would let
        // the screen's start-up code meet null buttons and toggles.
        go->SetActive(false);
        m_Screen = Add<UIEquiptment>(go).Get();
        m_Screen->ui_moreInfo = MakeObject("MoreInfo", go);
        // The panel starts hidden, so a later check that it is shown proves that a selection
        // opened it.
        m_Screen->ui_moreInfo->SetActive(false);
        m_Screen->go_evolution_Icon = MakeObject("EvolutionDot", go);
        m_Screen->go_refine_Icon = MakeObject("RefineDot", go);
        // The loop walks over the addresses of the fields, so each new button is written into the
        // screen itself and not into a copy.
        for (auto* button : {&m_Screen->bt_change, &m_Screen->bt_intesify, &m_Screen->bt_refine, &m_Screen->bt_enter, &m_Screen->bt_exit})
            *button = Add<uikit::UIButton>(MakeObject("Button", go)).Get();
        // The three tabs share group 3, which makes them exclusive: turning one on turns the
        // others off. The slot toggles below are given no group, so nothing here clears one when
        // another goes on.
        for (auto* tab : {&m_Screen->tg_change, &m_Screen->tg_intesify, &m_Screen->tg_refine})
        {
            *tab = Add<uikit::UIToggle>(MakeObject("Tab", go)).Get();
            (*tab)->group = 3;
        }
        // The strengthening tab starts on, so a tab must be chosen later for tg_change to hold the
        // value; it is not on by default.
        m_Screen->tg_intesify->startsActive = true;
        for (auto* slot : {&m_Screen->tg_weapon, &m_Screen->tg_armour, &m_Screen->tg_necklace, &m_Screen->tg_boot})
            *slot = Add<uikit::UIToggle>(MakeObject("SlotTab", go)).Get();
        // Activation and the frame after it run the start-up callbacks, where the buttons get
        // their handlers. A click sent before this would reach nothing.
        go->SetActive(true);
        Frame(); // Start
        gameui::ClearRecordedCalls();
    }
    // The screen is destroyed before the statics are reset, so whatever runs on its destruction
    // still finds them. The base TearDown comes last, as its SetUp came first.
    void TearDown() override
    {
        // The conversion asks whether the engine object still lives, which a plain null check
        // would not tell for one already destroyed. Destruction is immediate because no further
        // frame is run here.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIEquiptment::instance = nullptr;
        // This puts back whatever manager was there before SetUp, which may be null.
        gameui::UITeamManager::instance = m_TeamWas.Get();
        // Tests of this class and RefineViewTest can leave a refine view in this static;
        // RefineViewTest relies on this line, as its own TearDown does not reset it.
        gameui::UIEqRefine::instance = nullptr;
        gameui::UIEqEvolution::instance = nullptr;
        gameui::UIManager::mUIScript->Clear();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Builds a slot record holding one piece. The first refine group is an empty list, ready for a
    // test to add lines to; the second and third groups are not set at all, so code reading them
    // must cope with that.
    static Ref<msg::EqSlot> Slot(uint32_t type, uint32_t itemId, uint32_t lv)
    {
        auto slot = tavrec::vm::New<msg::EqSlot>();
        slot->set_Slot(type);
        auto eq = tavrec::vm::New<msg::Equiptment>();
        eq->set_Id(itemId);
        eq->set_Lv(lv);
        eq->set_Refine1(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Refine>>>());
        slot->set_Eq(eq);
        return slot;
    }
    // Replaces the whole bag with a single stack of the stone. A count of 0 still makes a stack,
    // one that holds nothing, rather than an empty bag.
    static void HoldStones(uint32_t num)
    {
        auto items = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
        auto stones = tavrec::vm::New<msg::Item>();
        stones->set_NetId(1);
        stones->set_ItemId(kStone);
        stones->set_Num(num);
        items->Add(stones);
        auto data = tavrec::vm::New<msg::ItemData>();
        data->set_Items(items);
        UIGlobal::itemData = data;
        // Classification has to follow the assignment, because it works from the item data in
        // place at the time. Without it the material counts would still be those of the previous
        // bag.
        gameui::UIBackSack::ItemClassify();
    }
    // A view registered under its class name, its panel shown and open in front when asked.
    Ref<gameuitest::TestScreen> View(const char* name, UI id, bool open)
    {
        // Being registered and being open are separate here: the script goes into the registry in
        // either case, while only an open view enters openUI. Which view is in front is a third
        // state, currentUI, which the tests set themselves.
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<gameuitest::TestScreen> view = Add<gameuitest::TestScreen>(go);
        view->curUI = id;
        // The panel is an object of its own below the view's, so a test can tell that closing
        // hides the panel, apart from the count of exits.
        view->ui_cur = MakeObject("Panel", go);
        gameui::UIManager::mUIScript->Set(Text(name), view);
        if (open)
            UIGlobal::openUI->Add(id);
        return view;
    }
    // "weapon armour necklace boot" of the slot toggles on.
    std::string SlotTogglesOn() const
    {
        // The names follow a fixed order, not the order of clicks: with boot and then weapon
        // turned on the result is "weapon boot". With none on it is an empty string.
        std::string on;
        const char* names[] = {"weapon", "armour", "necklace", "boot"};
        Ref<uikit::UIToggle> toggles[] = {m_Screen->tg_weapon.Get(), m_Screen->tg_armour.Get(), m_Screen->tg_necklace.Get(),
                                          m_Screen->tg_boot.Get()};
        for (int i = 0; i < 4; ++i)
            if (toggles[i]->get_value())
                on += std::string(on.empty() ? "" : " ") + names[i];
        return on;
    }
    // Reads the object's own flag, not whether its parents are active, so a hidden parent does not
    // make a shown child count as hidden.
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }

    // These roots keep the screen and the team manager from being collected while the fixture
    // holds them from native memory.
    tavrec::gc::Root<UIEquiptment> m_Screen;
    tavrec::gc::Root<gameui::UITeamManager> m_Team;

private:
    // Only SetUp and TearDown use this, to carry the previous manager across the test.
    tavrec::gc::Root<gameui::UITeamManager> m_TeamWas;
};

// The evolution dot needs both conditions at once: level 5 with 3 stones lights it, level 5 with 2
// does not, and level 4 with 9 does not either. The slot type must make no difference, so the
// cases also run through all six types.
TEST_F(EquipmentScreenTest, ASelectedSlotShowsThePanelItsToggleAndTheRedDots)
{
    struct Case
    {
        uint32_t type, lv, stones;
        const char* toggles;
        bool evolution;
    };
    const Case cases[] = {
        {1, 5, 3, "weapon", true},
        {2, 5, 2, "armour", false}, // a stone short
        {3, 4, 9, "necklace", false}, // a level short
        {4, 5, 3, "boot", true},
        {5, 5, 3, "", true}, // wings and mounts have no toggle
        {6, 5, 3, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The toggles are cleared by hand because they have no group. Without this the second case
        // would read "weapon armour" if the screen only turned its own toggle on.
        for (auto* toggle : {&m_Screen->tg_weapon, &m_Screen->tg_armour, &m_Screen->tg_necklace, &m_Screen->tg_boot})
            (*toggle)->set_value(false);
        // The panel is hidden again so that each case proves its own selection opens it, not the
        // one before.
        m_Screen->ui_moreInfo->SetActive(false);
        // The stones must be in the bag before UpEq, which works out the dots during the call.
        HoldStones(c.stones);
        Ref<msg::EqSlot> slot = Slot(c.type, kSword, c.lv);
        m_Screen->UpEq(slot, c.type);
        // Compares addresses: the screen has to keep the very record it was given, not an equal
        // one.
        EXPECT_EQ(Ref<msg::EqSlot>(m_Screen->curEqSlot).Get(), slot.Get());
        EXPECT_TRUE(Shown(m_Screen->ui_moreInfo));
        EXPECT_EQ(SlotTogglesOn(), c.toggles);
        EXPECT_EQ(Shown(m_Screen->go_evolution_Icon), c.evolution);
    }
    // Without a selection the dots stay as they are.
    m_Screen->curEqSlot = nullptr;
    // An empty stack of stones together with a dot forced on makes a wrong evaluation visible: if
    // the update went ahead without a selection, the evolution dot would go off.
    HoldStones(0);
    m_Screen->go_evolution_Icon->SetActive(true);
    m_Screen->go_refine_Icon->SetActive(true);
    m_Screen->UpdateEvolutionIcon();
    m_Screen->UpdateRefineIcon();
    EXPECT_TRUE(Shown(m_Screen->go_evolution_Icon));
    EXPECT_TRUE(Shown(m_Screen->go_refine_Icon));
}

// Two views are in the open list and one is only registered. Clicking the evolution tab may close
// just the view that currentUI names, and none when that is the evolution view itself.
TEST_F(EquipmentScreenTest, ATabClosesOnlyTheViewInFront)
{
    Ref<gameuitest::TestScreen> intesify = View("UIIntesify", UI::EQINTENSIFY, true);
    Ref<gameuitest::TestScreen> refine = View("UIEqRefine", UI::EQREFINE, true);
    Ref<gameuitest::TestScreen> evolution = View("UIEqEvolution", UI::EQEVOLUTION, false);
    // The tab handlers need a selected piece, so one is chosen before the first click.
    m_Screen->UpEq(Slot(1, kSword, 1), 1);
    // The evolution tab while evolution is in front: nothing closes.
    UIGlobal::currentUI = UI::EQEVOLUTION;
    // The click goes through the button's message, so the test also covers the link between button
    // and handler.
    m_Screen->bt_change->SendMessage(Text("OnClick"));
    // The sum covers the three views at once: one exit of any of them would make it 1.
    EXPECT_EQ(intesify->exits + refine->exits + evolution->exits, 0);
    // The evolution tab while refining is in front: the refine view closes, its panel hidden.
    UIGlobal::currentUI = UI::EQREFINE;
    m_Screen->bt_change->SendMessage(Text("OnClick"));
    EXPECT_EQ(refine->exits, 1);
    // The exit count and the hidden panel are checked apart, since closing consists of both the
    // call to the script and hiding its object.
    EXPECT_FALSE(Shown(refine->ui_cur));
    EXPECT_EQ(intesify->exits, 0) << "open below, not in front";
    EXPECT_TRUE(Shown(intesify->ui_cur));
}

// Leaving goes by the open list, unlike the tabs, which go by the view in front.
TEST_F(EquipmentScreenTest, LeavingThePanelResetsTheTogglesAndClosesEveryOpenView)
{
    // Selecting type 2 turns the armour toggle on, and the strengthening tab is turned on next, so
    // both resets have something to undo.
    m_Screen->UpEq(Slot(2, kSword, 1), 2);
    m_Screen->tg_intesify->set_value(true);
    // No view open: the toggles alone.
    m_Screen->bt_exit->SendMessage(Text("OnClick"));
    // The evolution tab is the one the panel falls back to; with the shared group this also turns
    // the strengthening tab off.
    EXPECT_TRUE(m_Screen->tg_change->get_value());
    EXPECT_EQ(SlotTogglesOn(), "");
    // Two open, whichever is in front.
    Ref<gameuitest::TestScreen> intesify = View("UIIntesify", UI::EQINTENSIFY, true);
    Ref<gameuitest::TestScreen> refine = View("UIEqRefine", UI::EQREFINE, true);
    Ref<gameuitest::TestScreen> evolution = View("UIEqEvolution", UI::EQEVOLUTION, false);
    // A screen that is none of the three is in front, so a version that looked at currentUI alone
    // would close nothing and fail the checks.
    UIGlobal::currentUI = UI::TEAM;
    m_Screen->OnEixt();
    EXPECT_EQ(intesify->exits, 1);
    EXPECT_EQ(refine->exits, 1);
    // The evolution view is registered but not in openUI, so it gets no exit and its panel stays
    // shown.
    EXPECT_EQ(evolution->exits, 0);
    EXPECT_FALSE(Shown(intesify->ui_cur));
    EXPECT_FALSE(Shown(refine->ui_cur));
    EXPECT_TRUE(Shown(evolution->ui_cur));
}

// The same call is made with three different screens in front. The selected piece then goes to the
// refine view, to the evolution view, or to neither.
TEST_F(EquipmentScreenTest, TheSwitchRowHandsThePieceToTheViewInFront)
{
    tavrec::gc::Root<gameui::UIEqRefine> refine;
    // The view is a bare object without a game object, which is enough because the screen reaches
    // it through its static instance and only fills in values. The root holds it for the length of
    // the test.
    refine = tavrec::vm::New<gameui::UIEqRefine>().Get();
    gameui::UIEqRefine::instance = refine.Get();
    tavrec::gc::Root<gameui::UIEqEvolution> evolution;
    evolution = tavrec::vm::New<gameui::UIEqEvolution>().Get();
    gameui::UIEqEvolution::instance = evolution.Get();
    // Type 3, item 3001 and level 7 are distinct numbers, and so is team slot 2, so the checks can
    // tell which value landed in which field.
    Ref<msg::EqSlot> slot = Slot(3, kSword, 7);
    auto line = tavrec::vm::New<msg::Refine>();
    line->set_Type(2);
    line->set_Value(40);
    slot->get_Eq()->get_Refine1()->Add(line);

    UIGlobal::currentUI = UI::EQREFINE;
    m_Screen->OnSlotChangeClick(slot, 3);
    EXPECT_EQ(Ref<msg::EqSlot>(m_Screen->curEqSlot).Get(), slot.Get());
    EXPECT_EQ(refine->itemId, kSword);
    EXPECT_EQ(refine->itemLv, 7u);
    // The refine view's slot is the team member's, 2 from SetUp, while eqSlot is the piece's place
    // on that member, 3 from the call.
    EXPECT_EQ(refine->slot, 2u);
    EXPECT_EQ(refine->eqSlot, 3u);
    Ref<tavrec::vm::corlib::List<ListOf<msg::Refine>>> groups = refine->refines;
    // Three groups are expected although only the first was set on the piece, so the view can
    // index the second and third without looking for null first. The check stops the test here
    // because the next line reads an entry.
    ASSERT_EQ(groups->Count(), 3) << "the three groups, each its own list";
    // The first group is the piece's own list, not a copy, so lines added to the piece later are
    // seen through the view as well.
    EXPECT_EQ(groups->Get(0).Get(), slot->get_Eq()->get_Refine1().Get());
    UIGlobal::currentUI = UI::EQEVOLUTION;
    m_Screen->OnSlotChangeClick(slot, 3);
    EXPECT_EQ(evolution->tSlot, 2u);
    // Another screen in front: no view is touched.
    UIGlobal::currentUI = UI::TEAM;
    // A different slot is passed here, so a stray hand-over would show up as a second recorded
    // call with other arguments.
    m_Screen->OnSlotChangeClick(Slot(1, kSword, 1), 1);
    // The whole record since SetUp is compared. One entry means that the evolution view was
    // entered once and that the hand-over with the team screen in front reached it no more.
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIEqEvolution.OnEnter(2," + gameui::ArgText(slot) + ")"}));
}

// The comparison's tips, by hand: each MoveNext is one step (a wait, or the empty frame at the end).
TEST_F(EquipmentScreenTest, AComparisonTipsEachDifferenceInCodeOrder)
{
    // Both pieces have the same life, 10, so comparing them at level 0 gives no tip for it. Attack
    // goes from 20 to 15, a loss of 5, and magic defence from none to 12.5.
    AddItem(3101, "Blade", "icon_sword", [](Row& r) { r.Type = 1, r.Attack = 20, r.Con = 10, r.Strent = 1.5f; });
    AddItem(3102, "Staff", "icon_sword", [](Row& r) { r.Type = 1, r.Attack = 15, r.Magdef = 12.5f, r.Con = 10; });
    // Builds a piece from id, level and first-group lines. Id 0 stands for no piece worn, and has
    // no row in the item table.
    auto piece = [](uint32_t id, uint32_t lv, std::initializer_list<std::pair<uint32_t, uint32_t>> firstGroup) {
        auto eq = tavrec::vm::New<msg::Equiptment>();
        eq->set_Id(id);
        eq->set_Lv(lv);
        auto lines = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Refine>>>();
        for (const auto& [type, value] : firstGroup)
        {
            auto line = tavrec::vm::New<msg::Refine>();
            line->set_Type(type);
            line->set_Value(value);
            lines->Add(line);
        }
        eq->set_Refine1(lines);
        // The other groups are not compared.
        eq->set_Refine2(lines);
        return eq;
    };
    struct Case
    {
        // The pieces come from functions, so they are built when the case runs and not while the
        // table is set up.
        const char* name;
        std::function<Ref<msg::Equiptment>()> old, now;
        std::vector<std::string> tips;
    };
    // In the last case level 3 with growth 1.5 adds 4.5 to each attribute the blade has. Life is
    // 10 plus that, shown as 14; attack is 20 plus that plus the line's 7, shown as 31. The halves
    // do not appear, and the line of type 12 gives no tip.
    const Case cases[] = {
        {"equal pieces", [&] { return piece(3101, 2, {}); }, [&] { return piece(3101, 2, {}); }, {}},
        {"a loss of attack, a gain of magic defence", [&] { return piece(3101, 0, {}); }, [&] { return piece(3102, 0, {}); },
         {"[FF0000]攻击-5", "[00ff66]法防+12.5"}},
        {"against no piece: strengthening and the first group's lines count", [&] { return piece(0, 0, {}); },
         [&] { return piece(3101, 3, {{2, 7}, {12, 9}}); }, {"[00ff66]生命+14", "[00ff66]攻击+31"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<tavrec::vm::corlib::List<Ref<gameui::BubblingTip>>> queued = gameui::UIPopupManager::mBubblingTip;
        // The tip queue is static, so it is emptied before the comparison and again after its
        // entries are read.
        queued->Clear();
        // Compare returns its steps without running to the end by itself. The tips are queued as
        // the loop below moves it on.
        Ref<tavrec::vm::corlib::IEnumerator> steps = m_Screen->Compare(c.old(), c.now());
        int count = 0;
        // The limit of 20 ends the loop even if the steps never finish; the count check then fails
        // instead of the test hanging.
        while (steps->MoveNext() && count < 20)
            ++count;
        // Two tips take three steps and equal pieces take one, the empty frame alone.
        EXPECT_EQ(count, int(c.tips.size()) + 1) << "a wait before each tip, then one empty frame";
        std::vector<std::string> shown;
        for (int32_t i = 0; i < queued->Count(); ++i)
        {
            Ref<gameui::BubblingTip> tip = queued->Get(i);
            shown.push_back(Utf8(tip->tips));
            // Each tip has to rise from height 0 to 200, ending at x -90, in a time of 1, whatever
            // its place in the queue.
            EXPECT_EQ(tip->from.y, 0.0f);
            EXPECT_EQ(tip->to.y, 200.0f);
            EXPECT_EQ(tip->to.x, -90.0f);
            EXPECT_EQ(tip->time, 1.0f);
        }
        EXPECT_EQ(shown, c.tips);
        queued->Clear();
    }
}

// The widget shows one attribute only, raised by level times growth: 12.5 + 2 × 1.5 gives 15.5,
// and 40 + 3 × 2 gives 46. The second piece also has attack 9, but life comes first in the order
// and takes the line.
TEST_F(EquipmentScreenTest, AnEquipmentWidgetShowsItsLevelAndItsFirstAttributeAtThatLevel)
{
    AddItem(3201, "Cloak", "icon_sword", [](Row& r) { r.Type = 1, r.Magdef = 12.5f, r.Strent = 1.5f; });
    AddItem(3202, "Mail", "icon_sword", [](Row& r) { r.Type = 1, r.Con = 40, r.Attack = 9, r.Strent = 2.0f; });
    AddItem(3203, "Ring", "icon_sword", [](Row& r) { r.Type = 1; });
    Ref<engine::GameObject> go = MakeObject("EqWidget");
    Ref<gameui::UIEqMsg> widget = Add<gameui::UIEqMsg>(go);
    widget->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
    widget->lb_property = Add<uikit::UILabel>(MakeObject("Property", go));
    struct Case
    {
        uint32_t id, lv;
        const char* property;
    };
    // The order of the cases counts: the ring has no attributes, so its expected text is the one
    // the mail left behind on the same widget.
    for (const Case& c : {Case{3201, 2, "法防 +15.5"}, Case{3202, 3, "生命 +46"}, Case{3203, 1, "生命 +46"}})
    {
        SCOPED_TRACE(c.id);
        widget->itemId = c.id;
        widget->itemLv = c.lv;
        widget->Init();
        EXPECT_EQ(Utf8(widget->lb_property->get_text()), c.property) << "a piece without attributes keeps the line";
        const std::string name = Utf8(widget->lb_name->get_text());
        // Checks just the last three characters, a space, a plus sign and one digit, which fits
        // only levels below 10. The part before them is left to the name's own formatting.
        EXPECT_EQ(name.substr(name.size() - 3), " +" + std::to_string(c.lv));
    }
}

// The row is asked twice for section 10105: first with it closed, where it shows how many are
// still to open, then with it open, where it keeps the section's record for its button to lead to.
TEST_F(EquipmentScreenTest, AGuideRowCountsTheSectionsStillToOpenOrLeadsToItsSection)
{
    using Sections = tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::FB_Section>>;
    tavrec::gc::Root<Sections> sectionsWas;
    // The section table is static and is swapped for one with a single row, so it is kept in a
    // root until it is put back at the end.
    sectionsWas = gamedata::ConfigsData::cfg_FB_Section.Get();
    gamedata::ConfigsData::cfg_FB_Section = tavrec::vm::New<Sections>();
    auto cave = tavrec::vm::New<gamedata::ConfigsData::FB_Section>();
    cave->id = 10105;
    cave->name = Text("Cave");
    // The title of the row turns chapter 101 into chapter 1, as the expected text below shows.
    cave->id_Chapter = 101;
    Ref<Sections> rows = gamedata::ConfigsData::cfg_FB_Section;
    rows->Set(10105, cave);
    auto dungeon = tavrec::vm::New<msg::DungeonData>();
    auto open = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Section>>>();
    // The list is captured by reference and also handed to the dungeon data. Adding to it later
    // changes what the row sees on its next Init, without setting the data again.
    auto opened = [&open](uint32_t id) {
        auto record = tavrec::vm::New<msg::Section>();
        record->set_SectionId(id);
        open->Add(record);
    };
    opened(10101);
    opened(10102);
    dungeon->set_Sections(open);
    UIGlobal::dungeronData = dungeon;

    Ref<engine::GameObject> go = MakeObject("GuideRow");
    Ref<gameui::UIEqGuideMsg> row = Add<gameui::UIEqGuideMsg>(go);
    row->go_open = MakeObject("Open", go);
    row->lb_open = Add<uikit::UILabel>(MakeObject("Locked", go));
    // The button sits on the very object that go_open names, so hiding that object hides the
    // button with it.
    row->bt = Add<uikit::UIButton>(row->go_open);
    row->lb_section = Add<uikit::UILabel>(MakeObject("Section", go));
    row->lb_title = Add<uikit::UILabel>(MakeObject("Title", go));
    // The second argument picks the slot name and the third the quality: 1 gives the weapon and 3
    // gives green. Sections up to 10102 are open, so 10103, 10104 and 10105 remain, which is the 3
    // in the text.
    row->Init(10105, 1, 3);
    EXPECT_EQ(Utf8(row->lb_title->get_text()), "[00ff66]绿色品质武器");
    EXPECT_EQ(Utf8(row->lb_section->get_text()), "第1章·Cave");
    EXPECT_EQ(Utf8(row->lb_open->get_text()), "还差3关开启！");
    EXPECT_TRUE(Shown(row->lb_open->get_gameObject()));
    EXPECT_FALSE(Shown(row->go_open));
    // The button is switched off as well as hidden, so a click sent to it while the section is
    // closed does nothing.
    EXPECT_FALSE(row->bt->get_isEnabled());
    // A closed section leaves no record behind, so the row has nothing to lead to.
    EXPECT_EQ(Ref<msg::Section>(row->section).Get(), nullptr);

    opened(10103);
    // Section 10104 is left out on purpose of the check: the row opens because 10105 itself has a
    // record, not because the ones before it are complete.
    opened(10105);
    // Type 7 is no slot the title has a name for, so only the quality, 1 for white, is written.
    row->Init(10105, 7, 1);
    EXPECT_EQ(Utf8(row->lb_title->get_text()), "[FFFFFF]白色品质") << "no name for another slot type";
    EXPECT_FALSE(Shown(row->lb_open->get_gameObject()));
    EXPECT_TRUE(Shown(row->go_open));
    EXPECT_TRUE(row->bt->get_isEnabled());
    EXPECT_EQ(Ref<msg::Section>(row->section)->get_SectionId(), 10105u);
    // Only EXPECT checks come before this line, and these let the test run on after a failure, so
    // the table is put back then too.
    gamedata::ConfigsData::cfg_FB_Section = sectionsWas.Get();
}

// The evolution view over a set-up of its own: a sword (attack 20, growth 1.5) that evolves at
// level 5 into a sharper one (attack 30, growth 2, and life the first lacks) with 3 stones, 2 ores
// and an empty third place.
class EvolutionViewTest : public EquipmentScreenTest
{
protected:
    // Adds to the base set-up a piece with a successor, a table of tips and a wired evolution
    // view. The base SetUp has already added the stone, so only the ore is new among the
    // materials.
    void SetUp() override
    {
        EquipmentScreenTest::SetUp();
        AddItem(3301, "Sword", "icon_sword", [](Row& r) {
            r.Type = 1, r.Attack = 20, r.Strent = 1.5f, r.evolveLv = 5, r.evolveId = 3302, r.Lv = 10;
            // The three places cover an amount to be met by stacks of one item, one of another,
            // and id 0 for an empty place. The u suffixes keep the pairs of one type, which the
            // braced list needs.
            for (const auto& [id, num] : {std::pair{kStone, 3u}, std::pair{6002u, 2u}, std::pair{0u, 0u}})
            {
                auto need = tavrec::vm::New<gamedata::ConfigsData::TxtItem>();
                need->itemId = id;
                need->itemNum = num;
                r.evolveItem->Add(need);
            }
        });
        // No evolveId is set here, which makes this piece the end of its line.
        AddItem(3302, "Sharp sword", "icon_sword", [](Row& r) { r.Type = 1, r.Attack = 30, r.Con = 50, r.Strent = 2.0f; });
        AddItem(6002, "Ore", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 2; });
        using Tips = tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>;
        m_TipsWas = gamedata::ConfigsData::cfg_boxTip.Get();
        auto tips = tavrec::vm::New<Tips>();
        auto shortTip = tavrec::vm::New<gamedata::ConfigsData::UIBoxTips>();
        shortTip->id = 10206;
        // The tip for missing materials is looked up by its id, so its text has to be in this
        // table. The tip for a level too low is not in it and reaches the queue as plain text.
        shortTip->cncontent = Text("材料不足");
        tips->Set(10206, shortTip);
        gamedata::ConfigsData::cfg_boxTip = tips;

        Ref<engine::GameObject> go = MakeObject("Evolution");
        go->SetActive(false);
        m_View = Add<gameui::UIEqEvolution>(go).Get();
        // Builds an item widget with its two sprites and, for a material, a count label. The
        // evolved and the current piece have none, so the view must manage without it there.
        auto widget = [this, &go](bool counted) {
            Ref<engine::GameObject> at = MakeObject("Item", go);
            Ref<gameui::UIEvolutionItem> item = Add<gameui::UIEvolutionItem>(at);
            // The sprites start with a real icon name, so a blank name later shows that the view
            // cleared it.
            item->sp_icon = MakeSprite(at, itemAtlas, "icon_gem", 1);
            item->sp_color = MakeSprite(at, itemAtlas, "icon_gem", 2);
            if (counted)
                item->lb_num = Add<uikit::UILabel>(MakeObject("Num", at));
            return item;
        };
        // Three widgets, one for each place in the sword's material list.
        for (int i = 0; i < 3; ++i)
            m_View->items->Add(widget(true));
        m_View->evolveItem = widget(false);
        m_View->nowItem = widget(false);
        m_View->lb_bfInfo = Add<uikit::UILabel>(MakeObject("Before", go));
        m_View->lb_afInfo = Add<uikit::UILabel>(MakeObject("After", go));
        m_View->lb_needLv = Add<uikit::UILabel>(MakeObject("Need", go));
        m_View->bt_evolve = Add<uikit::UIButton>(MakeObject("Evolve", go));
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        // The view puts up its boxes and tips through this static instance, so it has to exist
        // before the first Init.
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        go->SetActive(true);
        Frame(); // Start
        // Zero means that no request has gone out. The tests tell a refused click from a sent one
        // by this number.
        gamenet::NetworkMgr::recMsgId = 0;
    }
    // Undoes this class's part first, the view before the tables it reads, and then hands over to
    // the base, which resets the shared statics.
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_View.Get()))
            engine::Object::DestroyImmediate(m_View->get_gameObject());
        gameui::UIEqEvolution::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        gamedata::ConfigsData::cfg_boxTip = m_TipsWas.Get();
        gamenet::NetworkMgr::recMsgId = 0;
        EquipmentScreenTest::TearDown();
    }
    // Fills the bag with the given stacks. Each gets its own net id, counting from 1, so two
    // stacks of the same item stay separate entries, as in a real bag.
    static void Hold(std::initializer_list<std::pair<uint32_t, uint32_t>> stacks)
    {
        auto items = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
        uint32_t netId = 1;
        for (const auto& [itemId, num] : stacks)
        {
            auto item = tavrec::vm::New<msg::Item>();
            item->set_NetId(netId++);
            item->set_ItemId(itemId);
            item->set_Num(num);
            items->Add(item);
        }
        auto data = tavrec::vm::New<msg::ItemData>();
        data->set_Items(items);
        UIGlobal::itemData = data;
        gameui::UIBackSack::ItemClassify();
    }
    // Selects a piece the way the screen would: team slot 2, equipment slot 1, then Init. The
    // fields must be set first, because Init reads them.
    void Show(uint32_t itemId, uint32_t lv)
    {
        m_View->tSlot = 2;
        m_View->eqSlot = Slot(1, itemId, lv);
        m_View->Init();
    }
    // Returns the label with its colour code, so a check on it covers both the numbers and whether
    // they show as enough.
    std::string Count(int at) const { return Utf8(Ref<gameui::UIEvolutionItem>(m_View->items->Get(at))->lb_num->get_text()); }
    bool Enough(int at) const { return Ref<gameui::UIEvolutionItem>(m_View->items->Get(at))->enough; }
    // Clicks the button instead of calling the handler, so a disabled or unconnected button would
    // be noticed.
    void Evolve() const { m_View->bt_evolve->SendMessage(Text("OnClick")); }

    // Held in a root because the fixture lives in native memory, where the collector does not look
    // for references.
    tavrec::gc::Root<gameui::UIEqEvolution> m_View;

private:
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>> m_TipsWas;
};

// Stones come in two stacks, 2 + 2 = 4 against a need of 3, so they are enough. The ore has 1 of
// 2, and that alone must block the evolution.
TEST_F(EvolutionViewTest, MaterialsCountEveryStackAndAnEmptyPlaceCountsAsEnough)
{
    Hold({{kStone, 2}, {6002, 1}, {kStone, 2}});
    Show(3301, 4);
    EXPECT_EQ(Count(0), "[00ff66]4/3") << "two stacks of the stone";
    EXPECT_EQ(Count(1), "[FF0000]1/2");
    EXPECT_EQ(Count(2), "");
    EXPECT_TRUE(Enough(0));
    EXPECT_FALSE(Enough(1));
    EXPECT_TRUE(Enough(2));
    EXPECT_EQ(Ref<gameui::UIEvolutionItem>(m_View->items->Get(2))->itemId, 0u);
    // The lines at level 4: life, which only the evolved sword has, in neither.
    EXPECT_EQ(Utf8(m_View->lb_bfInfo->get_text()), "攻击+26\n");
    EXPECT_EQ(Utf8(m_View->lb_afInfo->get_text()), "攻击+38\n");
    EXPECT_EQ(Utf8(m_View->showMsg), "[00ff66]攻击 +12");
    EXPECT_EQ(Utf8(m_View->lb_needLv->get_text()), "[ff9000]强化需求 [-][FF0000]5") << "a level short: red";
    // Both the level and the ore are short here. Only the material tip appears, so materials are
    // checked before the level.
    Evolve();
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"材料不足"});
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
}

// The bag holds exactly what is needed, so the level is the only difference between the refused
// click at 4 and the accepted one at 5.
TEST_F(EvolutionViewTest, EvolvingNeedsTheLevelThenSendsTheSlots)
{
    Hold({{kStone, 3}, {6002, 2}});
    Show(3301, 4);
    Evolve();
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"装备强化等级不足"});
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    // The first tip is removed so that the last check can require an empty list.
    UIGlobal::commonTips->Clear();
    Show(3301, 5);
    EXPECT_EQ(Utf8(m_View->lb_needLv->get_text()), "[ff9000]强化需求 [-][00ff66]5");
    Evolve();
    // Stops the test if the request was not sent, since the body read next would then be no
    // UpEquipt message.
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 90);
    Ref<msg::UpEquipt> sent = msg::UpEquipt::Deserialize(SentBody());
    // The request names the piece by place, team slot 2 and equipment slot 1, and not by its item
    // id.
    EXPECT_EQ(sent->get_Tslot(), 2u);
    EXPECT_EQ(sent->get_Eqslot(), 1u);
    EXPECT_TRUE(PendingTips().empty());
}

// The successor-less piece is shown twice to prove that the tip comes with each Init and is not
// held back as already said.
TEST_F(EvolutionViewTest, TheEndOfTheLineSaysSoOnEveryInitAndKeepsTheButtonOff)
{
    Hold({{kStone, 3}, {6002, 2}});
    // A piece that can evolve is shown first, so there is a text of gains to be kept and an icon
    // to be cleared.
    Show(3301, 5);
    const std::string gains = Utf8(m_View->showMsg);
    for (int i = 0; i < 2; ++i)
        Show(3302, 5);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"此装备已进化到最后等级", "此装备已进化到最后等级"}));
    EXPECT_FALSE(m_View->bt_evolve->get_isEnabled());
    EXPECT_EQ(Utf8(m_View->evolveItem->sp_icon->get_spriteName()), "");
    EXPECT_EQ(Utf8(m_View->showMsg), gains) << "the previous piece's gains stay";
}

TEST_F(EvolutionViewTest, AMaterialWidgetWithoutItsCountNeverHoldsEnough)
{
    Hold({{kStone, 3}, {6002, 2}});
    Show(3301, 5);
    // Without this first result the later check could pass on a flag that had never been true.
    ASSERT_TRUE(Enough(1));
    Ref<gameui::UIEvolutionItem> ore = m_View->items->Get(1);
    // Taking the label away makes the view skip the counting. The flag has to drop to false then,
    // although the bag still holds 2 of 2 ores.
    ore->lb_num = nullptr;
    Show(3301, 5);
    EXPECT_FALSE(Enough(1)) << "not the previous piece's flag";
    Evolve();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
}

// The refine view over a blue piece (colour 3) and a white one: opening prices by the lines open,
// refine prices by the locks, the day's free refines, and the requests with their answers.
class RefineViewTest : public EquipmentScreenTest
{
protected:
    // The colours of these two items, set in SetUp, decide which groups the view offers.
    static constexpr uint32_t kBlue = 3401, kWhite = 3402;

    // Replaces three static tables and the player record with small known ones, then wires the
    // view while inactive and starts it with one frame, as the base does for the screen.
    void SetUp() override
    {
        EquipmentScreenTest::SetUp();
        AddItem(kBlue, "Blue blade", "icon_sword", [](Row& r) { r.Type = 1, r.Color = 3; });
        AddItem(kWhite, "Plain blade", "icon_sword", [](Row& r) { r.Type = 1, r.Color = 1; });
        using Open = gamedata::ConfigsData::TxtOpenRefineProperty;
        using Price = gamedata::ConfigsData::TxtRefine;
        m_OpenWas = gamedata::ConfigsData::cfg_openRefineProperty.Get();
        m_PriceWas = gamedata::ConfigsData::cfg_refine.Get();
        m_TipsWas = gamedata::ConfigsData::cfg_boxTip.Get();
        auto open = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<Open>>>();
        auto openRow = tavrec::vm::New<Open>();
        openRow->silver = tavrec::vm::New<tavrec::vm::corlib::List<uint32_t>>();
        // The opening price is picked by how many lines are open already: with one open the second
        // entry, 200, applies. Three entries match the three lines a group can hold.
        for (uint32_t silver : {100u, 200u, 300u})
            openRow->silver->Add(silver);
        open->Set(3, openRow);
        gamedata::ConfigsData::cfg_openRefineProperty = open;
        auto prices = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<Price>>>();
        // Refine prices are kept by group, 2 for green and 3 for blue, and within a group by the
        // number of locks: a blue refine costs 50 with none, 80 with one and 120 with two.
        for (const auto& [colour, costs] : {std::pair{2u, std::vector<uint32_t>{10, 20, 30}}, std::pair{3u, std::vector<uint32_t>{50, 80, 120}}})
        {
            auto row = tavrec::vm::New<Price>();
            for (uint32_t cost : costs)
                row->lockNum->Add(cost);
            prices->Set(colour, row);
        }
        gamedata::ConfigsData::cfg_refine = prices;
        // Left empty, as the tests here see tips given by id through the recorded calls and not
        // through a text.
        gamedata::ConfigsData::cfg_boxTip = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>>();
        auto player = tavrec::vm::New<msg::PlayerData>();
        // 1000 silver covers each price in the tables, so prices show as affordable unless a test
        // lowers the amount.
        player->set_Silver(1000);
        player->set_Gold(40);
        UIGlobal::playerdata = player;

        Ref<engine::GameObject> go = MakeObject("Refine");
        go->SetActive(false);
        m_View = Add<gameui::UIEqRefine>(go).Get();
        for (auto* button : {&m_View->bt_green, &m_View->bt_blue, &m_View->bt_purple, &m_View->bt_refine})
            *button = Add<uikit::UIButton>(MakeObject("Button", go)).Get();
        // The button gets a parent of its own, since it is this row that the view shows and hides,
        // and OpenRowShown looks at it.
        m_View->bt_openProperty = Add<uikit::UIButton>(MakeObject("Open", MakeObject("OpenRow", go))).Get();
        for (auto* mark : {&m_View->go_green, &m_View->go_blue, &m_View->go_purple, &m_View->go_tip, &m_View->go_iconGreen,
                           &m_View->go_iconBlue, &m_View->go_iconPurple})
            *mark = MakeObject("Mark", go).Get();
        for (auto* label : {&m_View->lb_opneMoney, &m_View->lb_refineMoney, &m_View->lb_hasGold, &m_View->lb_hasSilver, &m_View->lb_tips})
            *label = Add<uikit::UILabel>(MakeObject("Label", go)).Get();
        m_View->grid = Add<uikit::UIGrid>(MakeObject("Grid", go)).Get();
        // This line is the template for the rows of the list. It carries a text and a lock toggle,
        // the two parts that each row needs.
        Ref<engine::GameObject> line = MakeObject("Line", go);
        Ref<gameui::UIRefineProperty> prefab = Add<gameui::UIRefineProperty>(line);
        prefab->lb_property = Add<uikit::UILabel>(MakeObject("Text", line));
        prefab->toggle = Add<uikit::UIToggle>(MakeObject("Lock", line));
        m_View->go_eqProperty = line;
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(MakeObject("Boxes")).Get();
        go->SetActive(true);
        Frame(); // Start
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    // The view goes before its tables. The static instance of UIEqRefine is reset by the base
    // TearDown, called last.
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_View.Get()))
            engine::Object::DestroyImmediate(m_View->get_gameObject());
        gameui::UIBoxManager::instance = nullptr;
        gamedata::ConfigsData::cfg_openRefineProperty = m_OpenWas.Get();
        gamedata::ConfigsData::cfg_refine = m_PriceWas.Get();
        gamedata::ConfigsData::cfg_boxTip = m_TipsWas.Get();
        gamenet::NetworkMgr::recMsgId = 0;
        EquipmentScreenTest::TearDown();
    }
    // Lines by slot, given out of order so the view's sort shows.
    static ListOf<msg::Refine> Lines(std::initializer_list<uint32_t> slots)
    {
        auto lines = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Refine>>>();
        for (uint32_t at : slots)
        {
            auto line = tavrec::vm::New<msg::Refine>();
            line->set_Slot(at);
            line->set_Type(2);
            // The value is ten times the slot, so slot 2 holds 20; the test of the maximum builds
            // on that number.
            line->set_Value(10 * at);
            lines->Add(line);
        }
        return lines;
    }
    // Hands the view a piece at team slot 2, equipment slot 1 and level 5, with the third group
    // left empty. OnEnter comes second because it builds the rows from the values set before it.
    void Enter(uint32_t itemId, std::initializer_list<uint32_t> green, std::initializer_list<uint32_t> blue)
    {
        auto groups = tavrec::vm::New<tavrec::vm::corlib::List<ListOf<msg::Refine>>>();
        for (ListOf<msg::Refine> group : {Lines(green), Lines(blue), Lines({})})
            groups->Add(group);
        m_View->SetStartValue(2, 1, itemId, 5, groups);
        m_View->OnEnter();
    }
    // A tab or button click, then a frame so new lines start (their lock boxes only then report).
    void Press(Ref<uikit::UIButton> button)
    {
        button->SendMessage(Text("OnClick"));
        Frame();
    }
    // Looks the toggle up anew on each call, because choosing another tab replaces the rows. A
    // toggle kept from before would belong to a row no longer shown.
    Ref<uikit::UIToggle> Lock(int at) const { return Ref<gameui::UIRefineProperty>(m_View->propMsg->Get(at))->toggle; }
    // Tells whether each lock may be switched, not whether it is on.
    std::vector<bool> LocksEnabled() const
    {
        std::vector<bool> enabled;
        for (int i = 0; i < m_View->propMsg->Count(); ++i)
            enabled.push_back(Lock(i)->get_enabled());
        return enabled;
    }
    std::string Text_(Ref<uikit::UILabel> label) const { return Utf8(label->get_text()); }
    bool Shown(Ref<uikit::UILabel> label) const { return label->get_gameObject()->get_activeSelf(); }
    // Looks at the button's parent, because the view hides the whole row and leaves the button's
    // own flag alone.
    bool OpenRowShown() const { return m_View->bt_openProperty->get_transform()->get_parent()->get_gameObject()->get_activeSelf(); }
    // "slot/eqslot/locks/colour" of the refine sent last; empty when none was.
    static std::string SentRefine()
    {
        // Number 87 is the refine request. The number stays after a send, so a test that sends
        // again sets it to 0 first, or it might read the earlier request.
        if (gamenet::NetworkMgr::recMsgId != 87)
            return "";
        Ref<msg::SlotRefine> sent = msg::SlotRefine::Deserialize(SentBody());
        std::string locks;
        // A request without locks may carry no list at all, so null is tested before the count.
        // The locks are then written as nothing between the slashes, as in "2/1//3".
        for (int32_t i = 0; sent->get_Lock().Get() != nullptr && i < sent->get_Lock()->Count(); ++i)
            locks += (i > 0 ? "," : "") + std::to_string(sent->get_Lock()->Get(i));
        return std::to_string(sent->get_Slot()) + "/" + std::to_string(sent->get_Eqslot()) + "/" + locks + "/" + std::to_string(sent->get_Color());
    }
    template <typename Answer>
    void Answer_(int32_t id, uint32_t result)
    {
        // Serializes an answer and feeds it to the view as the network would, so reading the
        // message is tested along with the reaction. Result 0 is success; the tests use 1 and 2
        // for the failures.
        auto answer = tavrec::vm::New<Answer>();
        answer->set_Result(result);
        m_View->AnsNetWork(id, New<tavrec::vm::corlib::MemoryStream>(Answer::SerializeToBytes(answer)));
    }

    // Public to the tests through the fixture, while the saved tables below it are only for
    // putting back.
    tavrec::gc::Root<gameui::UIEqRefine> m_View;

private:
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtOpenRefineProperty>>> m_OpenWas;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtRefine>>> m_PriceWas;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>> m_TipsWas;
};

TEST_F(RefineViewTest, ABluePieceOffersGreenAndBlueAndTheBlueTabShowsItsGroup)
{
    // Slots of the blue group are given as 3, 1, 2 so that the later check on their order proves a
    // sort.
    Enter(kBlue, {1}, {3, 1, 2});
    EXPECT_TRUE(m_View->bt_green->get_isEnabled());
    EXPECT_TRUE(m_View->bt_blue->get_isEnabled());
    EXPECT_FALSE(m_View->bt_purple->get_isEnabled());
    ASSERT_EQ(m_View->propMsg->Count(), 1);
    // Locking the only line would leave nothing to refine, so its lock is off limits.
    EXPECT_EQ(LocksEnabled(), std::vector<bool>{false}) << "a single line can never be locked";
    EXPECT_EQ(Text_(m_View->lb_opneMoney), "200银币开启") << "the second line's price";
    EXPECT_TRUE(OpenRowShown());
    EXPECT_EQ(Text_(m_View->lb_hasSilver), "1000");
    EXPECT_EQ(Text_(m_View->lb_hasGold), "40");
    // The green tab is chosen on entering, and its price without locks is 10; after the switch to
    // blue the same label reads 50.
    EXPECT_EQ(Text_(m_View->lb_refineMoney), "[00ff66]10");

    Press(m_View->bt_blue);
    EXPECT_EQ(m_View->curType, gameui::RefineType::BLUE);
    EXPECT_TRUE(m_View->go_blue->get_activeSelf());
    EXPECT_FALSE(m_View->go_green->get_activeSelf());
    ASSERT_EQ(m_View->propMsg->Count(), 3);
    std::vector<uint32_t> slots;
    for (int i = 0; i < 3; ++i)
        slots.push_back(Ref<msg::Refine>(Ref<gameui::UIRefineProperty>(m_View->propMsg->Get(i))->curRefine)->get_Slot());
    EXPECT_EQ(slots, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_FALSE(OpenRowShown()) << "three lines open";
    EXPECT_EQ(Text_(m_View->lb_opneMoney), "200银币开启") << "the price keeps its last text";
    EXPECT_EQ(Text_(m_View->lb_refineMoney), "[00ff66]50");
    // The tab already chosen does nothing, even with other lines meanwhile.
    Ref<tavrec::vm::corlib::List<ListOf<msg::Refine>>>(m_View->refines)->Set(1, Lines({1}));
    // The group behind the tab now has one line, so a rebuild would bring the count down to 1.
    // Staying at 3 shows that the click was ignored.
    Press(m_View->bt_blue);
    EXPECT_EQ(m_View->propMsg->Count(), 3);
}

// At least one line has to stay free to be refined. With two of three locked the remaining lock is
// disabled, and releasing one enables it again.
TEST_F(RefineViewTest, TwoLocksOfThreeKeepTheLastLineOpenAndSetThePrice)
{
    Enter(kBlue, {}, {1, 2, 3});
    Press(m_View->bt_blue);
    // One lock moves the price from the first entry, 50, to the second, 80. The check works
    // because Press ran a frame, after which the rows report their changes.
    Lock(0)->set_value(true);
    EXPECT_EQ(LocksEnabled(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Text_(m_View->lb_refineMoney), "[00ff66]80");
    Lock(2)->set_value(true);
    EXPECT_EQ(LocksEnabled(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Text_(m_View->lb_refineMoney), "[00ff66]120");
    Press(m_View->bt_refine);
    EXPECT_EQ(SentRefine(), "2/1/1,3/3");
    EXPECT_FALSE(m_View->bt_refine->get_isEnabled()) << "until the answer";
    Lock(0)->set_value(false);
    EXPECT_EQ(LocksEnabled(), (std::vector<bool>{true, true, true}));
}

// The lines are entered unsorted, yet the locks must be sent as 1, 2, 3, the order in which the
// rows stand.
TEST_F(RefineViewTest, TheLocksSentAreTheLockedLinesInRowOrderOrNone)
{
    Enter(kBlue, {}, {3, 1, 2});
    Press(m_View->bt_blue);
    struct Case
    {
        std::vector<bool> locks;
        const char* sent;
    } const cases[] = {
        {{false, false, false}, "2/1//3"},
        {{true, false, true}, "2/1/1,3/3"},
        {{true, true, true}, "2/1/1,2,3/3"}, // not through the boxes, but the price caps at two locks
    };
    for (const Case& c : cases)
    {
        // Setting the value directly also works on a lock that is disabled, which is how the third
        // case gets three locks on.
        for (int i = 0; i < 3; ++i)
            Lock(i)->set_value(c.locks[size_t(i)]);
        // Cleared for each case, so that a request which was not sent gives an empty string and
        // not the previous result.
        gamenet::NetworkMgr::recMsgId = 0;
        // Called directly because the button stays disabled after a send until an answer comes,
        // and none is given between the cases.
        m_View->Refine();
        EXPECT_EQ(SentRefine(), c.sent);
    }
    // Three locks are on after the last case, but the number used for the price stops at 2, the
    // last index of the price list.
    EXPECT_EQ(m_View->lockNum, 2);
}

TEST_F(RefineViewTest, ShortOfSilverOpensThePurchaseBoxUnlessFreeRefinesAreLeft)
{
    // Set before Enter, because the price takes its colour when the view is built: 40 silver
    // against 50 gives red.
    UIGlobal::playerdata->set_Silver(40);
    Enter(kBlue, {}, {1, 2});
    Press(m_View->bt_blue);
    EXPECT_EQ(Text_(m_View->lb_refineMoney), "[FF0000]50");
    gameui::ClearRecordedCalls();
    Press(m_View->bt_refine);
    EXPECT_EQ(SentRefine(), "");
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.CommonBuy(0)"});
    // Nothing was sent, so no answer would come to enable the button again; it must not have been
    // disabled.
    EXPECT_TRUE(m_View->bt_refine->get_isEnabled());

    UIGlobal::playerdata->set_FreeRefine(2);
    // The player record changed behind the view's back, so the label has to be refreshed by hand.
    m_View->UpdateRefineMoney();
    EXPECT_EQ(Text_(m_View->lb_tips), "每日免费精炼[00ff66]2/3[-]次");
    EXPECT_TRUE(Shown(m_View->lb_tips));
    EXPECT_FALSE(Shown(m_View->lb_refineMoney));
    // Silver is still 40, below the price of 50, so it is the free refines alone that let this
    // request through.
    Press(m_View->bt_refine);
    EXPECT_EQ(SentRefine(), "2/1//3");
}

// A line at its group's highest value and not locked asks first; the confirm box's refine then sends.
TEST_F(RefineViewTest, AnUnlockedLineAtItsMaximumAsksBeforeTheRefine)
{
    using Ranges = tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtRefineProperty>>;
    // The table is put back however the test ends.
    struct Restore
    {
        // Holds the earlier table until the destructor puts it back. A failed ASSERT leaves the
        // test at once, and the destructor runs on that path as well.
        tavrec::gc::Root<Ranges> was;
        ~Restore()
        {
            gamedata::ConfigsData::cfg_refineProperty = was.Get();
            gameui::UIPopupManager::confirms->Clear();
        }
    } restore;
    // Has to come before the table is replaced; saved later, it would restore the test's own
    // table.
    restore.was = gamedata::ConfigsData::cfg_refineProperty.Get();
    auto ranges = tavrec::vm::New<Ranges>();
    auto blue = tavrec::vm::New<gamedata::ConfigsData::TxtRefineProperty>();
    // One entry per attribute type, type 1 at index 0 and type 2 at index 1. The lines here are of
    // type 2, so only the second entry gets a range.
    for (int type = 1; type <= 2; ++type)
        blue->Property->Add(tavrec::vm::New<gamedata::ConfigsData::TxtRefineValue>());
    ovrinengine::Vector2 highest{};
    highest.x = 1;
    highest.y = 20; // attack (2) reaches 20: the line of slot 2 (value 20) is at its maximum
    Ref<gamedata::ConfigsData::TxtRefineValue>(blue->Property->Get(1))->values->Add(highest);
    // Key 3 is the blue group, the one whose lines the test refines.
    ranges->Set(3, blue);
    gamedata::ConfigsData::cfg_refineProperty = ranges;
    gameui::UIPopupManager::confirms->Clear();

    Enter(kBlue, {}, {1, 2});
    Press(m_View->bt_blue);
    // Row 1 is the line of slot 2 with value 20, equal to the highest. Reaching the maximum is
    // enough; it need not be passed.
    ASSERT_TRUE(Ref<gameui::UIRefineProperty>(m_View->propMsg->Get(1))->isMax);
    Press(m_View->bt_refine);
    EXPECT_EQ(SentRefine(), "");
    ASSERT_EQ(gameui::UIPopupManager::confirms->Count(), 1);
    EXPECT_EQ(Utf8(gameui::UIPopupManager::confirms->Get(0)), "1|提示|有max值属性没锁定，\n是否继续精炼？");
    EXPECT_TRUE(m_View->bt_refine->get_isEnabled());
    // The direct call skips the question, so it sends at once although the line is still unlocked.
    m_View->Refine(); // the box's confirm
    EXPECT_EQ(SentRefine(), "2/1//3");
    // Locked, the line at its maximum asks nothing (once the answer gave the button back).
    EXPECT_FALSE(m_View->bt_refine->get_isEnabled());
    // Without this answer the button would stay disabled and the next press would do nothing.
    Answer_<msg::SlotRefine>(87, 0);
    gamenet::NetworkMgr::recMsgId = 0;
    Lock(1)->set_value(true);
    Press(m_View->bt_refine);
    EXPECT_EQ(SentRefine(), "2/1/2/3");
    // The count is still the 1 from the first press, so the second press added no question.
    EXPECT_EQ(gameui::UIPopupManager::confirms->Count(), 1);
}

// Two different refusals: a white piece gives tip 11806 for both refining and opening, even with a
// line in its green group, while a blue piece without lines gives 11803.
TEST_F(RefineViewTest, AWhitePieceOrAnEmptyGroupRefusesWithItsTip)
{
    Enter(kWhite, {1}, {});
    EXPECT_TRUE(m_View->go_tip->get_activeSelf());
    EXPECT_FALSE(OpenRowShown());
    Press(m_View->bt_refine);
    m_View->OnOpen(); // its row is hidden
    Enter(kBlue, {}, {});
    Press(m_View->bt_refine);
    // The number is still 0 from SetUp, so none of the three attempts sent anything.
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIBoxManager.CommonTips(11806)", "UIBoxManager.CommonTips(11806)",
                                                                  "UIBoxManager.CommonTips(11803)"}));
}

// Walks through the results of both requests. Opening and refining share the tip for result 1, but
// for result 2 opening brings up the purchase box where refining only says that silver is short.
TEST_F(RefineViewTest, OpeningALineAsksForTheNextCountAndTheAnswersSaySo)
{
    Enter(kBlue, {}, {1});
    Press(m_View->bt_blue);
    Press(m_View->bt_openProperty);
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 88);
    Ref<msg::OpenSlotRefine> sent = msg::OpenSlotRefine::Deserialize(SentBody());
    // The request carries the number of lines wanted afterwards, 1 + 1 = 2, not the number to add.
    EXPECT_EQ(sent->get_Num(), 2u);
    EXPECT_EQ(sent->get_Color(), 3u);
    EXPECT_EQ(sent->get_Slot(), 2u);
    gameui::ClearRecordedCalls();
    Answer_<msg::OpenSlotRefine>(88, 0);
    EXPECT_EQ(m_View->propMsg->Count(), 1) << "the new line comes with the team record";
    Answer_<msg::OpenSlotRefine>(88, 2);
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.CommonBuy(0)"});
    Answer_<msg::OpenSlotRefine>(88, 1);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"数据异常"});
    // The tip of the last answer is removed, as the first round of the loop expects an empty list.
    UIGlobal::commonTips->Clear();

    // Every refine answer gives the button back.
    for (const auto& [result, tip] : {std::pair{0u, ""}, std::pair{1u, "数据异常"}, std::pair{2u, "银币不足"}})
    {
        // Puts the button into the state it has while a request is under way, so each result has
        // to enable it by itself.
        m_View->bt_refine->set_isEnabled(false);
        Answer_<msg::SlotRefine>(87, result);
        EXPECT_TRUE(m_View->bt_refine->get_isEnabled());
        // An empty text stands for no tip at all: its first character is the terminator, which
        // picks the empty list.
        EXPECT_EQ(PendingTips(), *tip ? std::vector<std::string>{tip} : std::vector<std::string>{});
        UIGlobal::commonTips->Clear();
    }
    // An answer that cannot be read fails in its handler (the socket logs it) but gives the button back.
    m_View->bt_refine->set_isEnabled(false);
    // A single byte that does not read as an answer, so the handler fails while decoding it.
    auto garbage = tavrec::vm::ArrayOf<uint8_t>::New(1);
    garbage->Set(0, 0xff);
    // The error must leave the handler, yet the button has to be enabled by then. Otherwise one
    // bad answer would block refining for as long as the view stays as it is.
    EXPECT_ANY_THROW(m_View->AnsNetWork(87, New<tavrec::vm::corlib::MemoryStream>(garbage)));
    EXPECT_TRUE(m_View->bt_refine->get_isEnabled());
}
}
}

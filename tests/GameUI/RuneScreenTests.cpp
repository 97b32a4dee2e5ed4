// The two rune screens over a fixture rune table: the click screen's build (battle slots, the two
// side lists, a rune both in battle and opened, ids the table lacks), its exchange in both click
// orders with the flight, the record and the request, the clicks that only move the mark, a click
// during a flight; the drag-and-drop screen's board (locked cells and the next to open, the card
// grid, rows off the board, the stored layout), its cards' drop rules (a drag or a drop during an
// exchange flight among them) and press-and-hold pop, and what leaving it stores.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Rune/UINewRune.tav.h"
#include "Game/UI/Rune/UIRune.tav.h"
#include "Game/UI/Rune/UIRuneCard.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UINewRune;
using gameui::UINewRuneMsg;
using gameui::UIRune;
using gameui::UIRuneCard;
using gameui::UIRuneSlot;
using tavrec::vm::New;
using RuneRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtRuneSkill>>;
using RuneList = tavrec::vm::corlib::List<Ref<msg::Rune>>;
using Layout = std::vector<std::pair<uint32_t, uint32_t>>; // (slot, id)

// Slots are numbered from 1 to 6, while the screens' lists of slot objects count from 0, so slot n
// is entry n - 1.
constexpr int kBattleSlots = 6;

// The drop rules tell a surface by its tag. This one marks a surface on which a card may be laid
// down freely, as opposed to another card or an untagged object.
void TagAsRoot(Ref<engine::GameObject> go) { TagByName(go, "Drag and Drop Root", 20010); }
// Marks an object as a card, so that dropping on it is treated as a possible exchange.
void TagAsCard(Ref<engine::GameObject> go) { TagByName(go, "Drag and Drop Item", 20011); }

// The rune table, the player's rune record and level, the game's log and the drop tags, for one
// test; the table and record put back after it.
class RuneTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_RowsWas = ConfigsData::cfg_runeSkill.Get();
        m_RunesWas = UIGlobal::runesData.Get();
        m_PlayerWas = UIGlobal::playerdata.Get();
        // Every test starts with an empty rune table and adds just the rows it needs.
        ConfigsData::cfg_runeSkill = New<RuneRows>().Get();
        Ref<msg::PlayerData> player = New<msg::PlayerData>();
        UIGlobal::playerdata = player.Get();
        // SetLevel writes into the current record, so the new player has to be in place first.
        // Level 99 is above every opening level used here, so all runes are open unless a test
        // lowers it.
        SetLevel(99);
        atlas = MakeAtlas("Runes", {"rune_first", "rune_a", "rune_b"}).Get();
        // The grey atlas has an icon for rune_a, named with _h at the end, but none for rune_b.
        // That gap is what the missing grey icon case uses.
        greyAtlas = MakeAtlas("GreyRunes", {"grey_first", "rune_a_h"}).Get();
        // Zero means that no request has gone out. Tests set it back to 0 before a step and then
        // read it to see whether that step sent one.
        gamenet::NetworkMgr::recMsgId = 0;
    }
    void TearDown() override
    {
        UIGlobal::playerdata = m_PlayerWas.Get();
        UIGlobal::runesData = m_RunesWas.Get();
        ConfigsData::cfg_runeSkill = m_RowsWas.Get();
        ScriptFrameTest::TearDown();
    }

    // Adds a rune row under its id, replacing one that is already there. Target 1 puts the rune on
    // the left side and 2 on the right; the slot gives its place in the board order.
    Ref<ConfigsData::TxtRuneSkill> AddRune(uint32_t id, uint32_t target, uint32_t slot = 1, uint32_t openLv = 1, uint32_t lv = 1,
                                           const char* icon = "rune_a")
    {
        Ref<ConfigsData::TxtRuneSkill> row = New<ConfigsData::TxtRuneSkill>();
        row->runeId = id;
        row->target = target;
        row->slot = slot;
        row->openLv = openLv;
        row->lv = lv;
        row->icon = Text(icon);
        row->name = Text(("rune" + std::to_string(id)).c_str());
        // The description holds a backslash followed by the letter n, as two characters and not as
        // a line break. The screens have to turn them into a real second line, which the tests on
        // the description labels check.
        row->desc = Text(("rune " + std::to_string(id) + "\\nsecond line").c_str());
        Ref<RuneRows> rows = ConfigsData::cfg_runeSkill;
        rows->Set(id, row);
        return row;
    }
    static void SetLevel(uint32_t lv)
    {
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        player->set_Lv(lv);
    }
    // Replaces the whole record. The battle pairs keep the order given here, and that matters
    // because the tests compare the stored layout in order.
    static void SetRecord(const Layout& battle, std::initializer_list<uint32_t> opened)
    {
        Ref<msg::Runes> runes = New<msg::Runes>();
        runes->set_Rune(New<RuneList>());
        for (auto [slot, id] : battle)
        {
            Ref<msg::Rune> entry = New<msg::Rune>();
            entry->set_Slot(slot);
            entry->set_Id(id);
            runes->get_Rune()->Add(entry);
        }
        runes->set_Openrune(New<tavrec::vm::corlib::List<uint32_t>>());
        for (uint32_t id : opened)
            runes->get_Openrune()->Add(id);
        UIGlobal::runesData = runes.Get();
    }
    // The stored battle layout as (slot, id) pairs, in stored order and not sorted by slot. A
    // record without a list gives an empty layout.
    static Layout Stored()
    {
        Layout layout;
        Ref<msg::Runes> runes = UIGlobal::runesData;
        for (int32_t i = 0; runes->get_Rune().Get() != nullptr && i < runes->get_Rune()->Count(); ++i)
            layout.emplace_back(runes->get_Rune()->Get(i)->get_Slot(), runes->get_Rune()->Get(i)->get_Id());
        return layout;
    }
    // Runs whole frames until the given time is covered, so the time that passes is rounded up to
    // the next frame.
    static void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrame)
            Frame();
    }

    tavrec::gc::Root<uikit::UIAtlas> atlas;
    tavrec::gc::Root<uikit::UIAtlas> greyAtlas;

private:
    tavrec::gc::Root<RuneRows> m_RowsWas;
    tavrec::gc::Root<msg::Runes> m_RunesWas;
    tavrec::gc::Root<msg::PlayerData> m_PlayerWas;
};

// The click screen: left runes 11 to 14, right runes 21 and 22; 11 and 13 in battle slots 1 and
// 2, 21 in slot 4; everything opened.
class NewRuneTest : public RuneTest
{
protected:
    void SetUp() override
    {
        RuneTest::SetUp();
        for (uint32_t id : {11u, 12u, 13u, 14u})
            AddRune(id, 1);
        for (uint32_t id : {21u, 22u})
            AddRune(id, 2, 1, 1, 1, "rune_b");
        // The record must be there before OnEnter below, because that call builds the items from
        // it.
        SetRecord({{1, 11}, {2, 13}, {4, 21}}, {11, 12, 13, 14, 21, 22});
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The templates lie under an inactive object, so their scripts do not wake and they do not
        // count as part of the screen.
        prefabs->SetActive(false);
        Ref<engine::GameObject> itemGo = MakeObject("RuneMsg", prefabs);
        Ref<UINewRuneMsg> item = Add<UINewRuneMsg>(itemGo);
        item->sp_icon = MakeSprite(itemGo, atlas.Get(), "rune_first", 1).Get();
        item->go_cur = MakeObject("Mark", itemGo).Get();
        Ref<engine::GameObject> frameGo = MakeObject("Frame", prefabs);

        Ref<engine::GameObject> go = MakeObject("NewRune");
        // The screen is kept inactive while its fields are filled in. Its Awake would otherwise
        // run as soon as the component is added, with none of them set.
        go->SetActive(false);
        screen = Add<UINewRune>(go).Get();
        for (int i = 0; i < kBattleSlots; ++i)
        {
            Ref<engine::GameObject> pos = MakeObject("BattlePos", go);
            // The positions lie 100 apart, so the place of an item tells which slot it is on.
            pos->get_transform()->set_position(engine::Vector3{100.0f * float(i), 300.0f, 0.0f});
            screen->go_battlePos->Add(pos);
        }
        screen->grid_left = Add<uikit::UIGrid>(MakeObject("Left", go)).Get();
        screen->grid_left_slot = Add<uikit::UIGrid>(MakeObject("LeftFrames", go)).Get();
        screen->grid_right = Add<uikit::UIGrid>(MakeObject("Right", go)).Get();
        screen->grid_right_slot = Add<uikit::UIGrid>(MakeObject("RightFrames", go)).Get();
        screen->grid_right->get_transform()->set_position(engine::Vector3{500.0f, 0.0f, 0.0f});
        screen->go_runeMsg = itemGo.Get();
        screen->go_runeSlot = frameGo.Get();
        screen->lb_desc = Add<uikit::UILabel>(MakeObject("Desc", go)).Get();
        screen->lb_desc_right = Add<uikit::UILabel>(MakeObject("DescRight", go)).Get();
        screen->animPanel = MakePanel("Flights", 5, go).Get();
        screen->animCollider = MakeObject("Blocker", go).Get();
        // The blocker is off at rest and comes on for the length of a flight.
        screen->animCollider->SetActive(false);
        // With this value a flight is over after one frame and a further 0.25 s, which is how long
        // the exchange test runs.
        screen->speed = 0.25f;
        go->SetActive(true); // Awake
        // Start gets its frame before OnEnter, so the build runs on a screen that is fully set up.
        Frame();             // Start
        screen->OnEnter();
    }

    // Finds a battle item by the slot in its rune record, not by its index: slot 3 may be empty
    // while slot 4 is taken, as in the standard record. Null when no item holds the slot.
    Ref<UINewRuneMsg> Battle(uint32_t slot)
    {
        for (int32_t i = 0; i < screen->battleMsgs->Count(); ++i)
            if (Ref<UINewRuneMsg> item = screen->battleMsgs->Get(i); item->mRune->get_Slot() == slot)
                return item;
        return nullptr;
    }
    // Searches the side lists only, so a rune in battle gives null. After an exchange the same
    // item answers to the other rune's id.
    Ref<UINewRuneMsg> Listed(uint32_t id)
    {
        for (int32_t i = 0; i < screen->runeMsgs->Count(); ++i)
            if (Ref<UINewRuneMsg> item = screen->runeMsgs->Get(i); item->mRune->get_Id() == id)
                return item;
        return nullptr;
    }
    // The screen keeps the items of both sides in one list, so the side is told by the grid an
    // item is parented to.
    std::vector<uint32_t> ListedIds(Ref<uikit::UIGrid> grid)
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < screen->runeMsgs->Count(); ++i)
            if (Ref<UINewRuneMsg> item = screen->runeMsgs->Get(i);
                item->get_transform()->get_parent().Get() == grid->get_transform().Get())
                ids.push_back(item->mRune->get_Id());
        return ids;
    }
    // Goes through the object's message, the way a tap reaches the item, and not through a direct
    // call on the screen.
    static void Click(Ref<UINewRuneMsg> item) { item->SendMessage(Text("OnClick")); }
    // The runes of the items whose selection mark shows.
    std::vector<uint32_t> Marked()
    {
        std::vector<uint32_t> marked;
        // Both lists are searched, listed items first. The result therefore also shows a second
        // mark left on by mistake, wherever it is.
        for (int32_t i = 0; i < screen->runeMsgs->Count(); ++i)
            if (screen->runeMsgs->Get(i)->go_cur->get_activeSelf())
                marked.push_back(screen->runeMsgs->Get(i)->mRune->get_Id());
        for (int32_t i = 0; i < screen->battleMsgs->Count(); ++i)
            if (screen->battleMsgs->Get(i)->go_cur->get_activeSelf())
                marked.push_back(screen->battleMsgs->Get(i)->mRune->get_Id());
        return marked;
    }

    tavrec::gc::Root<UINewRune> screen;
};

// The first half checks a normal build, the second half rebuilds from a record with entries that
// cannot be shown.
TEST_F(NewRuneTest, TheBuildPutsBattleRunesOnTheirSlotsAndTheOthersOnTheirSidesList)
{
    ASSERT_EQ(screen->battleMsgs->Count(), 3);
    EXPECT_EQ(Battle(1)->get_transform()->get_parent().Get(), screen->go_battlePos->Get(0)->get_transform().Get());
    EXPECT_EQ(Battle(4)->mRune->get_Id(), 21u);
    EXPECT_EQ(Utf8(Battle(4)->sp_icon->get_spriteName()), "rune_b");
    // 11 and 13 are in battle and opened: only on their slots.
    EXPECT_EQ(ListedIds(screen->grid_left), (std::vector<uint32_t>{12, 14}));
    EXPECT_EQ(ListedIds(screen->grid_right), (std::vector<uint32_t>{22}));
    // Each listed rune has its own frame in a separate grid: two on the left for 12 and 14, one on
    // the right for 22.
    EXPECT_EQ(screen->grid_left_slot->get_transform()->get_childCount(), 2);
    EXPECT_EQ(screen->grid_right_slot->get_transform()->get_childCount(), 1);
    // The list of made objects holds the three battle items, and an item plus a frame for each of
    // the three listed runes, which makes nine.
    EXPECT_EQ(screen->go_msgs->Count(), 3 + 3 * 2);

    // Ids the table lacks, a slot past the battle positions: no item, each miss logged once.
    GameLogOn logOn;
    ovrintest::LogCapture lines;
    // 77 is in battle and 78 opened, but neither has a row. 12 has a row but sits on slot 9, past
    // the six positions. Only 11 can become a battle item.
    SetRecord({{1, 11}, {2, 77}, {9, 12}}, {11, 12, 78, 14});
    screen->OnExit();
    screen->OnEnter();
    // The second build meets the same two missing ids again, and the count of two lines below
    // shows that it adds no more.
    screen->OnExit();
    screen->OnEnter();
    EXPECT_EQ(screen->battleMsgs->Count(), 1);
    EXPECT_EQ(ListedIds(screen->grid_left), (std::vector<uint32_t>{14})) << "12 is in battle, though on no slot";
    EXPECT_EQ(lines.CountMessagesContaining("RuneSkill"), 2u);
    // No record: no items.
    UIGlobal::runesData = New<msg::Runes>().Get();
    // This time OnEnter follows an OnEnter with no OnExit between them, so it must also clear the
    // items of the build before.
    screen->OnEnter();
    EXPECT_EQ(screen->battleMsgs->Count() + screen->runeMsgs->Count(), 0);
}

// The rune from the list goes into the battle slot and the battle rune into the list, whichever of
// the two was clicked first. The record changes at the second click; the flight is only the
// picture of it.
TEST_F(NewRuneTest, ABattleAndAListedRuneOfOneSideExchangeInEitherClickOrder)
{
    for (bool battleFirst : {true, false})
    {
        SCOPED_TRACE(battleFirst ? "battle item first" : "listed item first");
        // The first pass leaves 12 in slot 1, so the record is put back and the items rebuilt
        // before the other click order is tried.
        SetRecord({{1, 11}, {2, 13}, {4, 21}}, {11, 12, 13, 14, 21, 22});
        screen->OnExit();
        screen->OnEnter();
        Ref<UINewRuneMsg> slot1 = Battle(1), listed = Listed(12);
        // Taken before the clicks, as the ends of the path that the flying copies are checked
        // against.
        const engine::Vector3 slotAt = slot1->get_transform()->get_position(), listedAt = listed->get_transform()->get_position();
        gamenet::NetworkMgr::recMsgId = 0;
        Click(battleFirst ? slot1 : listed);
        Click(battleFirst ? listed : slot1);
        // The record and the request at once; the two items hidden under the flight.
        EXPECT_EQ(Stored(), (Layout{{2, 13}, {4, 21}, {1, 12}}));
        // The request carries only the slot and the rune that enters it. The rune that leaves is
        // not named: sending slot 1 with 12 is enough.
        ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 68);
        Ref<msg::Rune> sent = msg::Rune::Deserialize(SentBody());
        EXPECT_EQ(sent->get_Slot(), 1u);
        EXPECT_EQ(sent->get_Id(), 12u);
        EXPECT_TRUE(screen->animCollider->get_activeSelf());
        EXPECT_FALSE(slot1->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(listed->get_gameObject()->get_activeSelf());
        // One copy for each rune flies on the animation panel while the real items are hidden.
        ASSERT_EQ(screen->animPanel->get_transform()->get_childCount(), 2);
        Frame();
        // Half way the copies pass each other.
        const float copyX = screen->animPanel->get_transform()->GetChild(0)->get_position().x;
        // The copy looked at may be either of the two and may fly either way, so the bounds are
        // the smaller and the larger end.
        EXPECT_GT(copyX, std::min(slotAt.x, listedAt.x));
        EXPECT_LT(copyX, std::max(slotAt.x, listedAt.x));
        Run(0.25f);
        EXPECT_EQ(screen->animPanel->get_transform()->get_childCount(), 0);
        EXPECT_FALSE(screen->animCollider->get_activeSelf());
        EXPECT_TRUE(slot1->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(listed->get_gameObject()->get_activeSelf());
        // The items stay where they are and show each other's rune.
        EXPECT_EQ(slot1->mRune->get_Id(), 12u);
        EXPECT_EQ(slot1->mRune->get_Slot(), 1u);
        EXPECT_EQ(listed->mRune->get_Id(), 11u);
        // Slot 0 marks a rune that is not in battle.
        EXPECT_EQ(listed->mRune->get_Slot(), 0u);
        EXPECT_EQ(Marked(), std::vector<uint32_t>{});
        // The clicked item's new rune, in black, on two lines.
        const uint32_t shown = battleFirst ? 11 : 12;
        EXPECT_EQ(Utf8(screen->lb_desc->get_text()), "[000000]rune " + std::to_string(shown) + "\nsecond line");
        // The next click starts a new selection.
        gamenet::NetworkMgr::recMsgId = 0;
        Click(Battle(2));
        EXPECT_EQ(screen->curRuneMsg.Get(), Battle(2).Get());
        // The exchange has forgotten its pair, so this click is a first click again and cannot
        // start another exchange with a leftover partner.
        EXPECT_EQ(screen->otherMsg.Get(), nullptr);
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    }
}

// An exchange needs one battle item and one listed item of the same side. Any other pair makes the
// second item the new first choice, with no request and no change to the record. Clicking the same
// item again keeps its mark and does not switch it off.
TEST_F(NewRuneTest, OtherPairsOnlyMoveTheMarkToTheSecondItem)
{
    struct Case
    {
        const char* name;
        uint32_t first, second; // a slot (battle) or, from 10, a listed id
    } cases[] = {
        {"two battle items", 1, 2},
        {"two listed items", 12, 14},
        {"a left and a right rune", 1, 22},
        {"the same item twice", 12, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A rebuild drops the selection and the marks of the case before, so each case begins with
        // nothing chosen.
        screen->OnExit();
        screen->OnEnter();
        // Battle slots run from 1 to 6 and the rune ids start at 11, so one number can stand for
        // either. The item is looked up on every use because the rebuild replaces the items.
        auto item = [this](uint32_t key) { return key < 10 ? Battle(key) : Listed(key); };
        gamenet::NetworkMgr::recMsgId = 0;
        Click(item(c.first));
        EXPECT_EQ(Marked(), std::vector<uint32_t>{item(c.first)->mRune->get_Id()});
        Click(item(c.second));
        EXPECT_EQ(Marked(), std::vector<uint32_t>{item(c.second)->mRune->get_Id()});
        EXPECT_EQ(screen->curRuneMsg.Get(), item(c.second).Get());
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
        EXPECT_EQ(Stored(), (Layout{{1, 11}, {2, 13}, {4, 21}}));
    }
    // A right-side rune's description goes to the right label.
    Click(Listed(22));
    EXPECT_EQ(Utf8(screen->lb_desc_right->get_text()), "[000000]rune 22\nsecond line");
}

// The flight works on the two chosen items until it lands, so a click in between must not change
// the selection or begin a second exchange.
TEST_F(NewRuneTest, AClickDuringAFlightIsIgnored)
{
    Ref<UINewRuneMsg> slot1 = Battle(1), listed = Listed(12);
    Click(slot1);
    Click(listed);
    // Cleared after the exchange has sent its own request, so anything other than 0 below would
    // come from the clicks made during the flight.
    gamenet::NetworkMgr::recMsgId = 0;
    Click(Battle(2));
    Click(Listed(14));
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    // The first item clicked is still the current one, so neither of the ignored clicks has
    // replaced it.
    EXPECT_EQ(screen->curRuneMsg.Get(), slot1.Get());
    // Longer than the flight, so both items must be back in view, and the click after it is taken
    // again.
    Run(0.5f);
    EXPECT_TRUE(slot1->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(listed->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Stored(), (Layout{{2, 13}, {4, 21}, {1, 12}}));
    Click(Battle(2));
    EXPECT_EQ(screen->curRuneMsg.Get(), Battle(2).Get());
}

// The drag-and-drop screen: left runes 31 to 38 (board order by slot), right runes 41 to 43; the
// six battle slots above the boards; the drag-and-drop root under the UI.
class DragRuneTest : public RuneTest
{
protected:
    // Builds the two templates, the screen with its boards and slots, and the drag root, but no
    // cards. Each test adds its runes first and then builds.
    void SetUp() override
    {
        RuneTest::SetUp();
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> cellGo = MakeObject("Cell", prefabs);
        Ref<UIRuneSlot> cell = Add<UIRuneSlot>(cellGo);
        cell->sp_runeSlot = MakeSprite(cellGo, atlas.Get(), "rune_first", 1).Get();
        cell->lb_openLv = Add<uikit::UILabel>(MakeObject("Level", cellGo)).Get();
        cell->sp_lock = MakeSprite(cellGo, atlas.Get(), "rune_first", 2).Get();
        cell->go_battle = MakeObject("Open", cellGo).Get();
        Ref<engine::GameObject> cardGo = MakeObject("Card", prefabs);
        // The tag is set on the template so that the cards made from it carry it. Without it a
        // drop on a card would count as a drop on an untagged surface.
        TagAsCard(cardGo);
        Ref<UIRuneCard> card = Add<UIRuneCard>(cardGo);
        card->runeIcon = MakeSprite(cardGo, atlas.Get(), "rune_first", 3).Get();
        // The hold test presses for 0.6 s, well past this delay.
        card->pressAndHoldDelay = 0.25f;

        Ref<engine::GameObject> go = MakeObject("Rune");
        go->SetActive(false);
        screen = Add<UIRune>(go).Get();
        Ref<engine::GameObject> battle = MakeObject("Battle", go);
        for (int i = 0; i < kBattleSlots; ++i)
        {
            Ref<engine::GameObject> slot = MakeObject("BattleSlot", battle);
            // The battle slots and the two boards lie far apart, so a card's position alone shows
            // which of them it is on.
            slot->get_transform()->set_position(engine::Vector3{1000.0f + 100.0f * float(i), 500.0f, 0.0f});
            screen->battleSlotList->Add(slot);
        }
        screen->go_slot = cellGo.Get();
        screen->go_rune = cardGo.Get();
        screen->left_slotGrid = Add<uikit::UIGrid>(MakeObject("LeftCells", go)).Get();
        screen->right_slotGrid = Add<uikit::UIGrid>(MakeObject("RightCells", go)).Get();
        screen->go_left_runePos = MakeObject("LeftCards", go).Get();
        screen->go_right_runePos = MakeObject("RightCards", go).Get();
        screen->go_right_runePos->get_transform()->set_position(engine::Vector3{2000.0f, 0.0f, 0.0f});
        screen->runeAtlas = atlas.Get();
        screen->rune_greyAtlas = greyAtlas.Get();
        screen->lb_desc = Add<uikit::UILabel>(MakeObject("Desc", go)).Get();
        Ref<engine::GameObject> rootGo = MakeObject("DragRoot");
        Add<uikit::UIDragDropRoot>(rootGo);
        // Dragged cards are parented to this object while they are lifted. The tests use it to
        // check that a card was picked up and put down again.
        dragRoot = rootGo.Get();
        go->SetActive(true); // Awake
        Frame();             // Start
    }
    // Runs the screen's build steps directly, without OnEnter and its wait for the record. The
    // sort comes first because the cells follow the sorted order. Building again replaces the
    // earlier cells and cards, so references to them must be fetched anew.
    void Build()
    {
        screen->RuneSkillSort();
        screen->CreatSlot();
        screen->SetRunePos();
    }
    // Left 31..38 at board slots 1..8, right 41..43 at 9..11 (all open from level 1).
    void StandardBoard()
    {
        for (uint32_t i = 0; i < 8; ++i)
            AddRune(31 + i, 1, 1 + i);
        for (uint32_t i = 0; i < 3; ++i)
            AddRune(41 + i, 2, 9 + i);
    }
    // Null for a rune without a card, which is the case for a locked rune as well as for a row
    // that is off the board.
    Ref<UIRuneCard> Card(uint32_t id)
    {
        for (int32_t i = 0; i < screen->runeCard->Count(); ++i)
            if (Ref<UIRuneCard> card = screen->runeCard->Get(i); card->localRune->runeId == id)
                return card;
        return nullptr;
    }
    std::vector<uint32_t> CellIds()
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < screen->slotStList->Count(); ++i)
            ids.push_back(screen->slotStList->Get(i)->localRune->runeId);
        return ids;
    }
    // Unlike cards, cells exist for locked runes too.
    Ref<UIRuneSlot> Cell(uint32_t id)
    {
        for (int32_t i = 0; i < screen->slotStList->Count(); ++i)
            if (Ref<UIRuneSlot> cell = screen->slotStList->Get(i); cell->localRune->runeId == id)
                return cell;
        return nullptr;
    }
    // The kit's drag of the card released over the surface, and the move tweens run out.
    static void Drag(Ref<UIRuneCard> card, Ref<engine::GameObject> surface)
    {
        card->OnDragDropStart();
        card->OnDragDropRelease(surface);
        Run(0.25f);
    }
    // World positions, because cards on a board, in battle and on the drag root have different
    // parents.
    static engine::Vector3 At(Ref<UIRuneCard> card) { return card->get_transform()->get_position(); }
    // Allows a small difference, since a card at rest has been carried there by a tween. Depth is
    // not compared.
    static bool Same(engine::Vector3 a, engine::Vector3 b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; }
    // Takes the slot number as the record has it, from 1 to 6.
    engine::Vector3 SlotAt(int slot) { return screen->battleSlotList->Get(slot - 1)->get_transform()->get_position(); }

    tavrec::gc::Root<UIRune> screen;
    tavrec::gc::Root<engine::GameObject> dragRoot;
};

TEST_F(DragRuneTest, LockedCellsShowTheirLevelAndOnlyTheFirstInBoardOrderIsNextToOpen)
{
    // Board order by slot over both boards: 52 (right, slot 1), 51 (left, 2), 53 (left, 3).
    AddRune(51, 1, 2, 10, 1, "rune_b");
    AddRune(52, 2, 1, 5, 1, "rune_a");
    AddRune(53, 1, 3, 20, 1, "rune_a");
    // Level 1 is below all three opening levels, so every cell is locked and no card is made.
    SetLevel(1);
    Build();
    // The slots 1, 2 and 3 decide the order, not the ids or the sides. Only one locked rune over
    // both boards is the next to open, and here it lies on the right.
    EXPECT_EQ(CellIds(), (std::vector<uint32_t>{52, 51, 53}));
    EXPECT_EQ(screen->runeCard->Count(), 0);
    Ref<UIRuneSlot> next = Cell(52), later = Cell(51);
    EXPECT_TRUE(next->isNextOpen);
    EXPECT_FALSE(later->isNextOpen);
    EXPECT_FALSE(Cell(53)->isNextOpen);
    EXPECT_EQ(next->get_transform()->get_parent().Get(), screen->right_slotGrid->get_transform().Get());
    EXPECT_EQ(Utf8(next->lb_openLv->get_text()), "5级");
    // The next cell to open shows its grey icon and no lock. The later ones show the lock and no
    // icon, and all of them show their level.
    EXPECT_FALSE(next->sp_lock->get_gameObject()->get_activeSelf());
    EXPECT_EQ(next->sp_runeSlot->get_atlas().Get(), greyAtlas.Get());
    EXPECT_EQ(Utf8(next->sp_runeSlot->get_spriteName()), "rune_a_h");
    EXPECT_FALSE(next->go_battle->get_activeSelf());
    EXPECT_EQ(Utf8(later->lb_openLv->get_text()), "10级");
    EXPECT_TRUE(later->sp_lock->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(later->sp_runeSlot->get_spriteName()), "");
    // Level 5 opens 52: the next to open is 51, on the other board; its grey icon is missing.
    SetLevel(5);
    Build();
    EXPECT_EQ(screen->runeCard->Count(), 1);
    EXPECT_TRUE(Cell(52)->go_battle->get_activeSelf());
    // An open cell goes over to the coloured atlas and loses its level text.
    EXPECT_EQ(Cell(52)->sp_runeSlot->get_atlas().Get(), atlas.Get());
    EXPECT_EQ(Utf8(Cell(52)->lb_openLv->get_text()), "");
    EXPECT_TRUE(Cell(51)->isNextOpen);
    // The grey atlas has no rune_b_h, so the cell falls back to that atlas's first sprite.
    EXPECT_EQ(Utf8(Cell(51)->sp_runeSlot->get_spriteName()), "grey_first");
    EXPECT_EQ(screen->slotList->Count(), 3) << "the rebuild replaced the cells";
}

TEST_F(DragRuneTest, CardsLieInThreeColumnsAndRowsOffTheBoardGetNone)
{
    for (uint32_t i = 0; i < 7; ++i)
        AddRune(31 + i, 1, 10 - i); // board order is the reverse of the ids
    // Left out for its level and not for its slot, since 62 has an even higher slot and does get a
    // cell.
    AddRune(60, 1, 20, 1, 2);       // level 2
    AddRune(61, 1, 0);              // slot 0
    AddRune(62, 2, 30, 1, 1, "no_such_icon");
    Build();
    // Rune 37 has slot 4 and 31 has slot 10, so the left ids come out in reverse. Neither 60 nor
    // 61 appears.
    EXPECT_EQ(CellIds(), (std::vector<uint32_t>{37, 36, 35, 34, 33, 32, 31, 62}));
    // Card n lies at x = 120 * (n % 3) and y = -115 * (n / 3), counting from 0. Card 4, for
    // example, is in the second column of the second row at (120, -115).
    const std::pair<float, float> want[] = {{0, 0}, {120, 0}, {240, 0}, {0, -115}, {120, -115}, {240, -115}, {0, -230}};
    for (uint32_t n = 0; n < 7; ++n)
    {
        SCOPED_TRACE(n);
        const engine::Vector3 at = Card(37 - n)->get_transform()->get_localPosition();
        EXPECT_EQ(at.x, want[n].first);
        EXPECT_EQ(at.y, want[n].second);
    }
    // 62 comes eighth in the common order but is the first card on the right, so it takes the
    // first place there.
    EXPECT_EQ(Card(62)->get_transform()->get_localPosition().x, 0.0f) << "the right board counts on its own";
    EXPECT_EQ(Utf8(Card(62)->runeIcon->get_spriteName()), "rune_first");
    // Each card remembers its cell as its home, the place it flies to when it leaves battle.
    EXPECT_EQ(Card(31)->startPos.Get(), Cell(31)->get_transform().Get());
    // A click shows the description on two lines and raises the event with the row only.
    Card(33)->SendMessage(Text("OnClick"));
    EXPECT_EQ(Utf8(screen->lb_desc->get_text()), "rune 33\nsecond line");
}

TEST_F(DragRuneTest, TheStoredLayoutPutsCardsOnTheirBattleSlots)
{
    StandardBoard();
    // Only 32 and 41 can be placed: 33 asks for a slot that does not exist and 99 has no row. The
    // opened list is empty and the cards are still made, because on this screen the player's level
    // decides what is open.
    SetRecord({{3, 32}, {9, 33}, {5, 41}, {6, 99}}, {});
    Build();
    EXPECT_TRUE(Card(32)->isBattle);
    EXPECT_EQ(Card(32)->slot, 3u);
    EXPECT_TRUE(Same(At(Card(32)), SlotAt(3)));
    // The card becomes a sibling of the slot object and not its child.
    EXPECT_EQ(Card(32)->get_transform()->get_parent().Get(), screen->battleSlotList->Get(2)->get_transform()->get_parent().Get());
    EXPECT_FALSE(Card(33)->isBattle) << "slot 9 is no battle slot";
    EXPECT_TRUE(Card(41)->isBattle);
    // No record: every card on its board.
    UIGlobal::runesData = New<msg::Runes>().Get();
    // A rebuild with an empty record must not carry the battle flags over from the cards of the
    // build before.
    Build();
    for (int32_t i = 0; i < screen->runeCard->Count(); ++i)
        EXPECT_FALSE(screen->runeCard->Get(i)->isBattle);
}

// Goes through the pairings of dragged card and surface. Only a battle card and a board card of
// the same side change places; the other drops leave the flags and slots of both cards as they
// were.
TEST_F(DragRuneTest, TheDropRulesTable)
{
    StandardBoard();
    Ref<engine::GameObject> table = MakeObject("Table");
    // A place that no slot or cell has, so a card that stays on the root cannot be mistaken for
    // one that flew back.
    table->get_transform()->set_position(engine::Vector3{700.0f, 700.0f, 0.0f});
    TagAsRoot(table);
    Ref<engine::GameObject> untagged = MakeObject("Backdrop");
    enum class Onto { Card, Nothing, Untagged, Root };
    struct Case
    {
        const char* name;
        uint32_t dragged;
        Onto onto;
        uint32_t target; // the card dropped on
        // Afterwards: the dragged card's place ('s' its start, 'h' its home cell, 'o' where the
        // other card was, 'r' the root surface), its battle flag and slot, and the other's.
        char place;
        bool battle;
        uint32_t slot;
        bool otherBattle;
        uint32_t otherSlot;
    } cases[] = {
        {"board on a battle card of its side: exchanged", 34, Onto::Card, 31, 'o', true, 1, false, 0},
        {"battle on a board card of its side: exchanged", 31, Onto::Card, 34, 'h', false, 0, true, 1},
        {"battle on battle: back", 31, Onto::Card, 32, 's', true, 1, true, 2},
        {"board on board: back home", 34, Onto::Card, 35, 'h', false, 0, false, 0},
        {"board on the other side's battle card: back", 41, Onto::Card, 31, 's', false, 0, true, 1},
        {"on nothing: back", 32, Onto::Nothing, 0, 's', true, 2, false, 0},
        {"on an untagged surface: back", 34, Onto::Untagged, 0, 's', false, 0, false, 0},
        {"a battle card laid on the root: stays in battle there", 32, Onto::Root, 0, 'r', true, 2, false, 0},
        {"a board card laid on the root: back, still on the board", 34, Onto::Root, 0, 's', false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fills all six slots, which leaves 34 and 35 on the left board and 41 on the right one.
        // It is set again for every case because the drops change the cards.
        SetRecord({{1, 31}, {2, 32}, {3, 33}, {4, 36}, {5, 37}, {6, 38}}, {});
        Build();
        Ref<UIRuneCard> card = Card(c.dragged), other = c.target != 0 ? Card(c.target) : nullptr;
        // A battle card's start is its slot while its home is its cell on the board, so the two
        // must be told apart. Both are read before the drag moves anything.
        const engine::Vector3 start = At(card), home = card->startPos->get_position();
        const engine::Vector3 otherStart = other.Get() != nullptr ? At(other) : start;
        const engine::Vector3 otherHome = other.Get() != nullptr ? other->startPos->get_position() : start;
        // Kept because the drop may flip the flag, and the comparison below uses the change to
        // tell whether an exchange took place.
        const bool otherWasBattle = other.Get() != nullptr && other->isBattle;
        Ref<engine::GameObject> surface = c.onto == Onto::Card ? other->get_gameObject()
                                          : c.onto == Onto::Untagged ? untagged
                                          : c.onto == Onto::Root ? table
                                                                 : Ref<engine::GameObject>(nullptr);
        card->OnDragDropStart();
        EXPECT_EQ(card->get_transform()->get_parent().Get(), dragRoot->get_transform().Get()) << "lifted while dragged";
        card->OnDragDropRelease(surface);
        // Covers the flight, so the positions are compared after the cards have landed.
        Run(0.25f);
        const engine::Vector3 want = c.place == 's' ? start : c.place == 'h' ? home : c.place == 'o' ? otherStart : table->get_transform()->get_position();
        EXPECT_TRUE(Same(At(card), want)) << At(card).x << "," << At(card).y;
        EXPECT_EQ(card->isBattle, c.battle);
        EXPECT_EQ(card->slot, c.slot);
        if (other.Get() != nullptr)
        {
            EXPECT_EQ(other->isBattle, c.otherBattle);
            EXPECT_EQ(other->slot, c.otherSlot);
            // An exchanged card takes the dragged card's start (into battle) or its home cell.
            const bool exchanged = otherWasBattle != other->isBattle;
            // With 34 dropped on 31, card 31 leaves battle and goes to its own cell. With 31
            // dropped on 34, card 34 enters battle and takes the place where 31 was, together with
            // its slot 1.
            const engine::Vector3 otherWant = !exchanged ? otherStart : other->isBattle ? start : otherHome;
            EXPECT_TRUE(Same(At(other), otherWant)) << At(other).x << "," << At(other).y;
            EXPECT_NE(other->get_transform()->get_parent().Get(), dragRoot->get_transform().Get());
        }
        EXPECT_NE(card->get_transform()->get_parent().Get(), dragRoot->get_transform().Get()) << "put down after the flight";
    }
}

// A layout is written on leaving only if it has six battle cards, on valid slots, and differs from
// the stored one. In the other cases the record stays as it was and the reason is logged.
TEST_F(DragRuneTest, LeavingStoresACompleteChangedLayoutOnly)
{
    GameLogOn logOn;
    StandardBoard();
    const Layout six{{1, 31}, {2, 32}, {3, 33}, {4, 34}, {5, 35}, {6, 41}};
    struct Case
    {
        const char* name;
        Layout stored;
        std::vector<uint32_t> swap; // a board card dragged onto a battle card, before leaving
        const char* log;
        Layout after;
    } cases[] = {
        {"five in battle", {{1, 31}, {2, 32}, {3, 33}, {4, 34}, {5, 35}}, {}, "符文数量不对!!", {{1, 31}, {2, 32}, {3, 33}, {4, 34}, {5, 35}}},
        {"six unchanged", six, {}, "NoChangeRune", six},
        {"a swap", six, {36, 32}, nullptr, {{1, 31}, {3, 33}, {4, 34}, {5, 35}, {2, 36}, {6, 41}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetRecord(c.stored, {});
        Build();
        if (!c.swap.empty())
            Drag(Card(c.swap[0]), Card(c.swap[1])->get_gameObject());
        // Started after the build and the drag, so it counts only the lines that leaving writes.
        ovrintest::LogCapture lines;
        gamenet::NetworkMgr::recMsgId = 0;
        screen->OnExit();
        if (c.log != nullptr)
            EXPECT_EQ(lines.CountMessagesContaining(c.log), 1u);
        EXPECT_EQ(Stored(), c.after);
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "the layout is the client's own";
        // Leaving clears the screen's own lists whether or not the layout was stored.
        EXPECT_EQ(screen->runeCard->Count() + screen->slotList->Count(), 0);
        // The card objects are gone only after a frame has run, so the children are counted after
        // it.
        Frame();
        EXPECT_EQ(screen->go_left_runePos->get_transform()->get_childCount(), 0);
    }
    // A card in battle on a slot outside 1 to 6 refuses the whole save.
    SetRecord(six, {});
    Build();
    // The slot is spoilt by hand, since no drop in these tests leads to a slot outside the six.
    // The count is still six, so it is the slot that stops the save.
    Card(31)->slot = 7;
    ovrintest::LogCapture lines;
    screen->OnExit();
    EXPECT_EQ(lines.CountMessagesContaining("位置不对:7"), 1u);
    EXPECT_EQ(Stored(), six);
}

TEST_F(DragRuneTest, ABoardCardLaidOnTheRootKeepsTheLayoutSavable)
{
    StandardBoard();
    SetRecord({{1, 31}, {2, 32}, {3, 33}, {4, 34}, {5, 35}, {6, 41}}, {});
    Build();
    Ref<engine::GameObject> table = MakeObject("Table");
    TagAsRoot(table);
    // 36 has to go back to the board without being flagged as a battle card. If it kept the flag,
    // there would be seven of them and the real exchange after it could not be stored.
    Drag(Card(36), table);
    Drag(Card(37), Card(32)->get_gameObject());
    screen->OnExit();
    // Only the exchange shows: 37 has slot 2 in place of 32, and 36 is not in the layout.
    EXPECT_EQ(Stored(), (Layout{{1, 31}, {3, 33}, {4, 34}, {5, 35}, {2, 37}, {6, 41}}));
}

// While an exchange flies, neither card takes a drag and a card dropped on either flies back: the
// exchange lands as it was begun and the layout stays the one it made.
TEST_F(DragRuneTest, ACardInAnExchangeFlightTakesNoDragAndNoDrop)
{
    StandardBoard();
    SetRecord({{1, 31}, {2, 32}, {3, 33}, {4, 34}, {5, 35}, {6, 41}}, {});
    Build();
    Ref<UIRuneCard> board = Card(36), battle = Card(31), dropped = Card(37);
    // The three places are read before the first drag, because from then on the cards are moving.
    const engine::Vector3 slot1 = At(battle), battleHome = battle->startPos->get_position(), droppedStart = At(dropped);
    board->OnDragDropStart();
    board->OnDragDropRelease(battle->get_gameObject());
    // One frame is enough to have both tweens under way and neither of them finished.
    Frame();
    // Both in flight: a drag on either leaves it where its tween carries it.
    for (Ref<UIRuneCard> flying : {board, battle})
    {
        Ref<engine::Transform> parent = flying->get_transform()->get_parent();
        flying->OnDragDropStart();
        // A drag that is accepted moves the card to the drag root, so an unchanged parent shows
        // that it was refused.
        EXPECT_EQ(flying->get_transform()->get_parent().Get(), parent.Get());
    }
    dropped->OnDragDropStart();
    // This would be a valid exchange if 36 had already landed in slot 1. In flight it must not be,
    // or 36 would be sent to two places at once.
    dropped->OnDragDropRelease(board->get_gameObject());
    Run(0.25f);
    EXPECT_TRUE(Same(At(board), slot1));
    EXPECT_TRUE(Same(At(battle), battleHome));
    EXPECT_TRUE(Same(At(dropped), droppedStart));
    EXPECT_TRUE(board->isBattle);
    // The dragged card has the slot of the card it replaced, in spite of the drop made on it
    // during the flight.
    EXPECT_EQ(board->slot, 1u);
    EXPECT_FALSE(battle->isBattle);
    EXPECT_FALSE(dropped->isBattle);
    EXPECT_NE(dropped->get_transform()->get_parent().Get(), dragRoot->get_transform().Get());
    // Landed, they take drops again.
    Drag(dropped, board->get_gameObject());
    // The same drop that was refused in the air now works: 37 goes to slot 1 and 36 returns to the
    // board.
    EXPECT_TRUE(dropped->isBattle);
    EXPECT_TRUE(Same(At(dropped), slot1));
    screen->OnExit();
    // Slot 1 went from 31 to 36 and then to 37, and only the last holder is stored. Its pair
    // stands after 35's because the layout follows the board order.
    EXPECT_EQ(Stored(), (Layout{{2, 32}, {3, 33}, {4, 34}, {5, 35}, {1, 37}, {6, 41}}));
}

TEST_F(DragRuneTest, AHeldPressPopsTheCardUnlessADragStarted)
{
    // A fixed step makes the time exact: the 30 frames below are 0.6 s, so the 0.25 s delay is
    // surely over.
    GetTimeManager().SetFixedFrameStep(0.02f);
    StandardBoard();
    Build();
    for (bool drag : {false, true})
    {
        SCOPED_TRACE(drag ? "a drag before the delay" : "held still");
        Ref<UIRuneCard> card = Card(33);
        card->OnPress(true);
        if (drag)
            card->OnDragStart();
        // The largest scale over all the frames is kept, so the check does not depend on the frame
        // in which the pop reaches its height.
        float largest = 0;
        for (int i = 0; i < 30; ++i) // 0.6 s
        {
            Frame();
            largest = std::max(largest, card->get_transform()->get_localScale().x);
        }
        card->OnPress(false);
        // A held card grows to 1.2 times its size. Once a drag has begun the pop must not come at
        // all, even though the press goes on.
        EXPECT_NEAR(largest, drag ? 1.0f : 1.2f, 0.02f);
        // Checked before another frame runs, so letting go has to bring the size back at once.
        EXPECT_FLOAT_EQ(card->get_transform()->get_localScale().x, 1.0f);
        Frame();
    }
}

// OnEnter asks for the record with a request and builds only when the answer is there. The test
// plays the server by putting a new record in place.
TEST_F(DragRuneTest, TheBuildWaitsForTheAskedRecord)
{
    StandardBoard();
    SetRecord({}, {});
    gamenet::NetworkMgr::recMsgId = 0;
    screen->OnEnter();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 69);
    // Even after many frames the record that was there before the request must not be taken for
    // the answer.
    Run(0.5f);
    EXPECT_EQ(screen->runeCard->Count(), 0) << "no answer yet";
    SetRecord({{1, 31}}, {});
    // The waiting build needs frames to notice the new record, and two are allowed for it.
    Frame();
    Frame();
    // Eight cards on the left and three on the right, one for each rune of the standard board.
    ASSERT_EQ(screen->runeCard->Count(), 11);
    EXPECT_TRUE(Card(31)->isBattle);
    // Leaving before the build: nothing is built.
    screen->OnExit();
    screen->OnEnter();
    // Leaving has to end the wait as well. Otherwise the record arriving later would build cards
    // on a screen that is already closed.
    screen->OnExit();
    SetRecord({{1, 31}}, {});
    Run(0.5f);
    EXPECT_EQ(screen->runeCard->Count(), 0);
}

// The cells a build makes are laid out by their grid, so each open card's home cell lies where the
// card was placed: a card flown home lands on its own cell.
TEST_F(DragRuneTest, TheBuiltCellsLieWhereTheirCardsArePlaced)
{
    for (Ref<uikit::UIGrid> grid : {screen->left_slotGrid, screen->right_slotGrid})
    {
        // These are the same three columns and the same 120 by 115 spacing at which the cards are
        // placed. They are set before the build, since that is when the cells are laid out.
        grid->maxPerLine = 3;
        grid->cellWidth = 120.0f;
        grid->cellHeight = 115.0f;
    }
    StandardBoard();
    Build();
    // The first cell, the end of the first row, the start of the second, and one in the third row:
    // 38 is number 7 from 0 and lies at (120, -230).
    for (uint32_t id : {31u, 33u, 34u, 38u})
    {
        SCOPED_TRACE(id);
        // Cells and cards hang under different parents, so each is read relative to its own. The
        // card's numbers are right when they match those the grid gave the cell.
        const engine::Vector3 cell = Cell(id)->get_transform()->get_localPosition(), card = Card(id)->get_transform()->get_localPosition();
        EXPECT_EQ(cell.x, card.x);
        EXPECT_EQ(cell.y, card.y);
    }
}
}
}

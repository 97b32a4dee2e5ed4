// The formation panel and its cards over a fixture team of three heroes (101 captain in team slot
// 1, 102 in slot 2) on five cells: the cards' drops (a free cell, another card, empty space), the
// head and model fallbacks, the open cells by level, what leaving sends (nothing unchanged, the
// whole formation after a move, nothing and a logged formation when it is invalid), the captain
// button, and stored formations that do not fit the cells.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroLeader.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SetAllFormation.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Team/UIFormatHoreCard.tav.h"
#include "Game/UI/Team/UIFormatSlot.tav.h"
#include "Game/UI/Team/UITeamFormat.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Game/UI/UISetModelQueue.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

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
using gamebattle::SlotProperty;
using gamedata::ConfigsData;
using gameui::UIFormatHoreCard;
using gameui::UIFormatSlot;
using gameui::UIGlobal;
using gameui::UITeamFormat;
using tavrec::vm::New;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using FormationRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFormation>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;
using SlotStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<SlotProperty>>;

// The numbers given to the two tag names that a drop is judged by: kCellTag goes on the Drop child
// of a cell, kCardTag on the cards themselves.
constexpr uint32_t kCellTag = 20000, kCardTag = 20001;
constexpr int kCells = 5;

// The loaded level's name as the tests set it (the player's binding is the level loader's).
std::string& LoadedLevel()
{
    // Returned by reference so a test can assign a new name. The bound call reads it each time, so
    // the change counts from the next query on.
    static std::string name = "MainCity";
    return name;
}
void BindLoadedLevel()
{
    // SetUp runs for every test, but the static initializer adds the binding only once per
    // process. The lambda has to be without captures to become a plain function pointer, which is
    // why it gets the name through LoadedLevel().
    static const bool bound = tavrec::vm::InternalCalls::Add(
        "OvrinEngine.Application::get_loadedLevelName()",
        reinterpret_cast<const void*>(+[]() -> TavrecString* { return tavrec::vm::String::New(LoadedLevel().c_str()); }));
    (void)bound;
}

// Builds the panel, its five cells and a card prefab, with the hero, team and formation data they
// read. A hero has two ids here: the cid (101 to 103), which team and formation use, and the actor
// id (1 to 3), which selects the config row.
class FormationTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        BindLoadedLevel();
        // The name outlives a test, and one test leaves it at a loading scene, so each SetUp sets
        // it back.
        LoadedLevel() = "MainCity";
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_FormationWas = ConfigsData::cfg_Formation.Get();
        m_StoreWas = CHeroData::heros.Get();
        m_SlotsWas = CHeroData::slotProperty.Get();
        m_GiftsWas = CHeroData::slotGiftProperty.Get();
        ConfigsData::cfg_hero = New<HeroRows>();
        for (uint32_t actor : {1u, 2u, 3u})
        {
            auto row = New<ConfigsData::Hero>();
            row->id = actor;
            row->quality = 4;
            row->stype = 2;
            row->color = 3;
            row->name = Text("Hero");
            // Actor 3, the hero with cid 103, names an icon that the atlas below lacks, and so
            // shows the fallback head icon_first.
            row->icon = Text(actor == 3 ? "icon_missing" : "icon_1");
            row->card = Text("hero_model");
            ConfigsData::cfg_hero->Set(actor, row);
        }
        atlases->heroAtlas = MakeAtlas("Heroes", {"icon_first", "icon_1"}).Get();
        auto rows = New<FormationRows>();
        // Each pair is a number of open cells and the level from which it holds: 2 from level 1, 3
        // from level 10, 5 from level 20. Level 15 therefore gives 3.
        for (auto [num, minLv] : {std::pair<uint32_t, uint32_t>{2, 1}, {3, 10}, {5, 20}})
        {
            auto row = New<ConfigsData::TxtFormation>();
            row->num = num;
            row->minLv = minLv;
            rows->Set(minLv, row);
        }
        ConfigsData::cfg_Formation = rows;
        // Level 25 is past the last row, so all five cells are open unless a test lowers the
        // level.
        SetLevel(25);
        CHeroData::heros = New<HeroStore>();
        // The store has to exist before SetTeam, which clears and refills it.
        CHeroData::slotProperty = New<SlotStore>();
        CHeroData::slotGiftProperty = New<SlotStore>();
        for (uint32_t cid : {101u, 102u, 103u})
        {
            auto hero = New<msg::Hero>();
            hero->set_Cid(cid);
            // The values follow from the cid: 101 is actor 1 at level 11, 102 is actor 2 at level
            // 12. The card test expects "Lv.11" from this.
            hero->set_ActorId(cid - 100);
            hero->set_Lv(cid - 90);
            auto record = New<HeroProperty>();
            record->hero = hero;
            CHeroData::heros->Set(cid, record);
        }
        // The team comes before the formation, because SetTeam makes the HeroTeam record if there
        // is none and SetFormation writes into that record without a check. The third team slot
        // has no hero.
        SetTeam({{1, 101, 1}, {2, 102, 0}, {3, 0, 0}});
        SetFormation({101, 102, 0, 0, 0});

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        // The card prefab out of the scene.
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        m_CardPrefab = MakeCardObject(prefabs).Get();

        Ref<engine::GameObject> go = MakeObject("Format");
        m_Format = Add<UITeamFormat>(go).Get();
        m_Format->go_hero = m_CardPrefab.Get();
        m_Format->pTrans = MakeObject("Cards", go)->get_transform();
        for (int i = 0; i < kCells; ++i)
        {
            Ref<engine::GameObject> cellGo = MakeObject("Cell", go);
            // Cells stand 100 apart, so a card's x tells its cell: index 0 is at 0 and index 3,
            // which is slot 4, at 300.
            cellGo->get_transform()->set_position(engine::Vector3{float(i) * 100.0f, 0.0f, 0.0f});
            Ref<UIFormatSlot> cell = Add<UIFormatSlot>(cellGo);
            cell->go_unlock = MakeObject("Open", cellGo);
            // The second child of the cell, after Open. DropOf fetches it by that position, so
            // another child added before it would break the drops.
            TagByName(MakeObject("Drop", cellGo), "Drag and Drop Root", kCellTag);
            m_Format->formSlot->Add(cell);
        }
        m_Format->bt_exit->Add(Add<uikit::UIButton>(MakeObject("Exit", go)));
        m_Format->bt_setLeader = Add<uikit::UIButton>(MakeObject("Leader", go));
        m_Format->ui_cur = MakeObject("Root", go);
        Frame(); // Start
        TakeLines();
    }
    // Restores every static that SetUp replaced, so that later tests do not see the fixture's
    // heroes. LoadedLevel needs nothing here, as SetUp assigns it anew.
    void TearDown() override
    {
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_Formation = m_FormationWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        CHeroData::slotProperty = m_SlotsWas.Get();
        CHeroData::slotGiftProperty = m_GiftsWas.Get();
        UIGlobal::Reset();
        ItemTableTest::TearDown();
    }

    // Makes a card with its widgets, both for the panel's prefab and for the model test. heroPos,
    // the place of the model, stays unset; the model test adds one itself.
    Ref<engine::GameObject> MakeCardObject(Ref<engine::GameObject> parent)
    {
        Ref<engine::GameObject> go = MakeObject("Card", parent);
        TagByName(go, "Drag and Drop Item", kCardTag);
        Ref<UIFormatHoreCard> card = Add<UIFormatHoreCard>(go);
        card->sp_heroIcon = Add<uikit::UISprite>(MakeObject("Head", go));
        card->sp_quality = Add<uikit::UISprite>(MakeObject("Quality", go));
        card->sp_stype = Add<uikit::UISprite>(MakeObject("Kind", go));
        card->sp_color = Add<uikit::UISprite>(MakeObject("Frame", go));
        card->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        card->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go));
        card->go_leader = MakeObject("Leader", go);
        card->toggle = Add<uikit::UIToggle>(MakeObject("Toggle", go));
        // The highlight of the toggle; the drag test checks that it is visible again after a drop.
        card->toggle->activeSprite = Add<uikit::UISprite>(MakeObject("Highlight", go)).Get();
        return go;
    }

    static void SetLevel(uint32_t lv)
    {
        auto player = New<msg::PlayerData>();
        player->set_Lv(lv);
        UIGlobal::playerdata = player;
    }
    // One team slot: its number from 1, the cid of its hero or 0 if it is empty, and 1 in leader
    // for the captain.
    struct Member
    {
        uint32_t slot, cid, leader;
    };
    // Writes the same team to two places, the message list in UIGlobal and slotProperty in
    // CHeroData, so the two agree whichever one is read. The formation is not changed; a test that
    // brings in another hero sets both.
    static void SetTeam(std::initializer_list<Member> members)
    {
        Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
        if (team.Get() == nullptr)
        {
            team = New<msg::HeroTeam>();
            UIGlobal::heroTeam = team;
        }
        auto list = New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
        // Without this, slots of the former team that the new one does not name would stay in the
        // store.
        CHeroData::slotProperty->Clear();
        for (const Member& m : members)
        {
            auto data = New<msg::TeamData>();
            data->set_Slot(m.slot);
            data->set_HeroId(m.cid);
            data->set_Leader(m.leader);
            list->Add(data);
            auto slot = New<SlotProperty>();
            slot->slot = m.slot;
            slot->heroCid = m.cid;
            slot->leader = m.leader;
            CHeroData::slotProperty->Set(m.slot, slot);
        }
        team->set_Team(list);
    }
    // The place in the list gives the cell number, from 1, and a cid of 0 means a free cell: {101,
    // 0, 102} puts 101 in cell 1 and 102 in cell 3. The list may be shorter or longer than kCells,
    // which the test of ill-fitting formations uses.
    static void SetFormation(std::initializer_list<uint32_t> cids)
    {
        auto slots = New<tavrec::vm::corlib::List<Ref<msg::FormatSlot>>>();
        uint32_t number = 0;
        for (uint32_t cid : cids)
        {
            auto entry = New<msg::FormatSlot>();
            entry->set_Slot(++number);
            entry->set_Id(cid);
            slots->Add(entry);
        }
        auto formation = New<msg::Formation>();
        formation->set_Slot(slots);
        Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
        team->set_Formation(formation);
    }
    // The cids of the stored formation in list order, free cells as 0. Needs a team with a
    // formation set.
    static std::vector<uint32_t> Stored()
    {
        std::vector<uint32_t> ids;
        Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
        ListOf<msg::FormatSlot> slots = team->get_Formation()->get_Slot();
        for (int32_t i = 0; i < slots->Count(); ++i)
            ids.push_back(slots->Get(i)->get_Id());
        return ids;
    }
    // Finds the card by the hero's cid and gives null if there is none. The panel makes new cards
    // when it is opened again, so a test asks anew after OnEnter instead of keeping an old card.
    Ref<UIFormatHoreCard> CardOf(uint32_t cid)
    {
        for (int32_t i = 0; i < m_Format->formHeroList->Count(); ++i)
            if (Ref<UIFormatHoreCard> card = m_Format->formHeroList->Get(i); card->heroNetId == cid)
                return card;
        return nullptr;
    }
    // Takes the cell's index from 0, while the cards count slots from 1: DropOf(3) is the surface
    // of slot 4.
    Ref<engine::GameObject> DropOf(int cell)
    {
        Ref<UIFormatSlot> slot = m_Format->formSlot->Get(cell);
        return slot->get_transform()->GetChild(1)->get_gameObject();
    }
    // The kit's drag of the card from where it stands, released over the surface, and the move
    // tweens run out.
    void Drag(Ref<UIFormatHoreCard> card, Ref<engine::GameObject> surface)
    {
        // The start has to come before the release, since a drop that finds no target returns the
        // card to where its drag began. A null surface stands for empty space.
        card->OnDragDropStart();
        card->OnDragDropRelease(surface);
        for (int i = 0; i < 4; ++i)
            Frame();
    }
    static float X(Ref<UIFormatHoreCard> card) { return card->get_transform()->get_position().x; }
    // Turns a managed exception from OnExit into a test failure that carries its message. FAIL
    // returns from this function only, so the calling test goes on with its next line.
    void Leave()
    {
        try
        {
            m_Format->OnExit();
        }
        catch (const TavrecExceptionWrapper& e)
        {
            FAIL() << Utf8(tavrec::vm::Exception::MessageOf(e.GetException()));
        }
    }

    tavrec::gc::Root<UITeamFormat> m_Format;
    tavrec::gc::Root<engine::GameObject> m_CardPrefab;

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
    tavrec::gc::Root<FormationRows> m_FormationWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
    tavrec::gc::Root<SlotStore> m_SlotsWas;
    tavrec::gc::Root<SlotStore> m_GiftsWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

TEST_F(FormationTest, TheOpenCellsFollowThePlayersLevelByTheFormationRows)
{
    // The last pair goes back from level 25 to 1, which checks that cells opened before are closed
    // again and not only opened.
    for (auto [lv, open] : {std::pair<uint32_t, int>{9, 2}, {15, 3}, {25, 5}, {1, 2}})
    {
        SCOPED_TRACE(lv);
        SetLevel(lv);
        m_Format->OnEnter();
        EXPECT_EQ(m_Format->SlotNum(), uint32_t(open));
        for (int i = 0; i < kCells; ++i)
        {
            Ref<UIFormatSlot> cell = m_Format->formSlot->Get(i);
            EXPECT_EQ(cell->isUnLock, i < open) << i;
            EXPECT_EQ(cell->go_unlock->get_activeSelf(), i < open) << i;
        }
    }
    // With an empty table the number falls back to 1, not 0.
    ConfigsData::cfg_Formation = New<FormationRows>();
    EXPECT_EQ(m_Format->SlotNum(), 1u) << "no rows";
}

TEST_F(FormationTest, TheCardsShowTheirHeroesOnTheirCells)
{
    m_Format->OnEnter();
    ASSERT_EQ(m_Format->formHeroList->Count(), 2);
    Ref<UIFormatHoreCard> captain = CardOf(101), second = CardOf(102);
    ASSERT_NE(captain.Get(), nullptr);
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_EQ(captain->slot, 1u);
    EXPECT_EQ(second->slot, 2u);
    EXPECT_EQ(X(second), 100.0f) << "on its cell";
    EXPECT_EQ(captain->heroId, 1u);
    EXPECT_EQ(Utf8(captain->lb_lv->get_text()), "Lv.11");
    EXPECT_EQ(Utf8(captain->sp_heroIcon->get_spriteName()), "icon_1");
    EXPECT_TRUE(captain->go_leader->get_activeSelf());
    EXPECT_TRUE(captain->toggle->startsActive);
    EXPECT_FALSE(second->go_leader->get_activeSelf());
    EXPECT_FALSE(second->toggle->startsActive);

    // Hero 103 takes the place of 101 in both the formation and the team, and Init builds the
    // cards a second time. Two objects in heroGoList, not four, show that the first pair was
    // removed.
    SetFormation({103, 102, 0, 0, 0});
    SetTeam({{1, 103, 1}, {2, 102, 0}, {3, 0, 0}});
    m_Format->Init();
    EXPECT_EQ(m_Format->heroGoList->Count(), 2) << "the old cards went";
    EXPECT_EQ(Utf8(CardOf(103)->sp_heroIcon->get_spriteName()), "icon_first") << "a head the atlas lacks";
}

TEST_F(FormationTest, ADropOnAFreeCellMovesTheCardAndOnACardSwapsBoth)
{
    m_Format->OnEnter();
    Ref<UIFormatHoreCard> captain = CardOf(101), second = CardOf(102);

    Drag(captain, nullptr);
    EXPECT_EQ(captain->slot, 1u) << "empty space";
    EXPECT_EQ(X(captain), 0.0f) << "back where the drag started";
    EXPECT_TRUE(captain->toggle->activeSprite->get_gameObject()->get_activeSelf()) << "the highlight is back";

    // This object has neither of the two tags, so the drop counts as a miss although there is a
    // surface.
    Drag(captain, m_Format->ui_cur);
    EXPECT_EQ(captain->slot, 1u) << "an untagged surface";

    // Cell index 3 is free: the card goes from slot 1 to slot 4 and stands at 300.
    Drag(captain, DropOf(3));
    EXPECT_EQ(captain->slot, 4u);
    EXPECT_EQ(X(captain), 300.0f);

    // The surface is the other card, not its cell. The second card stood in slot 2 and the captain
    // in slot 4, so they trade: second to 4 at 300, captain to 2 at 100.
    Drag(second, captain->get_gameObject());
    EXPECT_EQ(second->slot, 4u);
    EXPECT_EQ(captain->slot, 2u);
    EXPECT_EQ(X(second), 300.0f);
    EXPECT_EQ(X(captain), 100.0f);
}

TEST_F(FormationTest, LeavingSendsTheWholeFormationOnlyWhenItChanged)
{
    m_Format->OnEnter();
    gamenet::NetworkMgr::recMsgId = 0;
    Leave();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "unchanged";
    EXPECT_EQ(m_Format->formHeroList->Count(), 0) << "the cards go";

    m_Format->OnEnter();
    // Moves 102 from cell 2 to cell 3, which turns {101, 102, 0, 0, 0} into {101, 0, 102, 0, 0}.
    Drag(CardOf(102), DropOf(2));
    Leave();
    // An assertion that ends the test here, since decoding the body as SetAllFormation makes sense
    // only if that message was sent.
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 57);
    Ref<msg::SetAllFormation> sent = msg::SetAllFormation::Deserialize(SentBody());
    ListOf<msg::FormatSlot> format = sent->get_Format();
    // Free cells are sent too, with the id 0, so the message has five entries for two heroes.
    ASSERT_EQ(format->Count(), kCells);
    const uint32_t expected[kCells] = {101, 0, 102, 0, 0};
    for (int32_t i = 0; i < kCells; ++i)
    {
        EXPECT_EQ(format->Get(i)->get_Slot(), uint32_t(i + 1));
        EXPECT_EQ(format->Get(i)->get_Id(), expected[i]) << i;
    }
    // The local copy changes on sending, without a reply from the server. The next visit compares
    // against it and so finds nothing to send.
    EXPECT_EQ(Stored(), (std::vector<uint32_t>{101, 0, 102, 0, 0})) << "stored at once";

    gamenet::NetworkMgr::recMsgId = 0;
    m_Format->OnEnter();
    // Changed after OnEnter, so it concerns only the leaving: OnExit then keeps the two cards it
    // would otherwise remove.
    LoadedLevel() = "LoadScene2";
    Leave();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "the stored formation is the sent one";
    EXPECT_EQ(m_Format->formHeroList->Count(), 2) << "the cards stay while a loading scene is loaded";
}

TEST_F(FormationTest, AnInvalidFormationShowsTheTipLogsItAndSendsNothing)
{
    GameLogOn logOn;
    SetFormation({101, 0, 0, 0, 0}); // the team holds two heroes
    m_Format->OnEnter();
    // The capture starts after OnEnter, so the logged formation must come from leaving the panel.
    ovrintest::LogCapture log;
    gamenet::NetworkMgr::recMsgId = 0;
    Leave();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"阵型数据错误！"}));
    EXPECT_EQ(Stored(), (std::vector<uint32_t>{101, 0, 0, 0, 0})) << "not touched";
    EXPECT_TRUE(log.HasMessageContaining("formation 1:101 2:0 3:0 4:0 5:0")) << "the formation is logged";
}

TEST_F(FormationTest, TheLeaderButtonSendsTheTappedHerosTeamSlotUnlessItLeads)
{
    m_Format->OnEnter();
    gamenet::NetworkMgr::recMsgId = 0;
    // No card has been tapped since the panel opened, so there is no hero to promote and nothing
    // is sent.
    m_Format->OnSetLeader();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "no card tapped";

    // Stands for the tap: OnClick is called by name on the card's object, and the card hands its
    // cid to the panel as curHeroCid.
    CardOf(101)->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_EQ(m_Format->curHeroCid, 101u);
    m_Format->OnSetLeader();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "already the captain";

    CardOf(102)->get_gameObject()->SendMessage(Text("OnClick"));
    m_Format->OnSetLeader();
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 37);
    // The body carries the team slot of hero 102 from SetTeam, not the hero's cid.
    EXPECT_EQ(msg::HeroLeader::Deserialize(SentBody())->get_Slot(), 2u);
}

TEST_F(FormationTest, StoredFormationsThatDoNotFitTheCellsShowWhatTheyCan)
{
    GameLogOn log;
    // More entries than cells: the extra entry has no cell.
    SetFormation({101, 0, 0, 0, 0, 102});
    // Hero 102 is the sixth entry and has no cell, so 101 gets the one card.
    m_Format->OnEnter();
    EXPECT_EQ(m_Format->formHeroList->Count(), 1);
    // Fewer: the cells without an entry stay closed and empty.
    SetFormation({0, 102});
    m_Format->OnEnter();
    EXPECT_EQ(m_Format->formHeroList->Count(), 1);
    // Level 25 would open all five cells, but the formation has only two entries. A cell needs an
    // entry as well, so the last one stays closed with foSlot null.
    Ref<UIFormatSlot> last = m_Format->formSlot->Get(kCells - 1);
    EXPECT_FALSE(last->isUnLock);
    EXPECT_EQ(last->foSlot.Get(), nullptr);
    // A hero the store lacks still gets a card, with empty texts.
    SetFormation({4711, 102, 0, 0, 0});
    // No hero record has the cid 4711. The card is made all the same, and its level reads 0.
    m_Format->OnEnter();
    ASSERT_NE(CardOf(4711).Get(), nullptr);
    EXPECT_EQ(Utf8(CardOf(4711)->lb_lv->get_text()), "Lv.0");
    // Without any team, opening and leaving must both pass without an exception, and no card may
    // remain from the visit before.
    UIGlobal::heroTeam = nullptr;
    m_Format->OnEnter();
    Leave();
    EXPECT_EQ(m_Format->formHeroList->Count(), 0);
}

TEST_F(FormationTest, AFailedModelBundleFallsBackToThePackagedModelShownMirroredAndKept)
{
    // A data path that does not exist makes the load of the model bundle fail, which starts the
    // fallback. The binding is added once and stays for the rest of the process.
    static const bool bound = tavrec::vm::InternalCalls::Add(
        "OvrinEngine.Application::get_persistentDataPath()",
        reinterpret_cast<const void*>(+[]() -> TavrecString* { return tavrec::vm::String::New("/nonexistent/formation-test"); }));
    (void)bound;
    // The packaged model, as the resources' table finds it.
    const ResourceTableHooks hooksWas = GetResourceTableHooks();
    // Static so that the lambda below can read it without a capture.
    static int32_t s_Model = 0;
    s_Model = MakeObject("hero_model")->GetInstanceID();
    GetResourceTableHooks().resourcesInPath = [](const std::string& path, std::vector<int32_t>& instanceIDs) {
        // The path asked for is the folder plus the card text of the hero's config row; other
        // paths add no ids and so find nothing.
        if (path == "zemmo/hero_model")
            instanceIDs.push_back(s_Model);
    };
    GetResourceTableHooks().preloadDependencies = nullptr;
    GameLogOn logOn;
    ovrintest::LogCapture log;
    Ref<engine::GameObject> go = MakeCardObject(MakeObject("Holder"));
    Ref<UIFormatHoreCard> card = go->GetComponent<UIFormatHoreCard>();
    card->heroPos = MakeObject("ModelPlace", go);
    card->heroNetId = 101;
    card->Init();
    // The load takes several frames. The loop ends as soon as the model is there, and after 40
    // frames at the latest, so a load that never finishes fails the assertion below instead of
    // hanging.
    for (int i = 0; i < 40 && !engine::Object::op_Implicit(card->hero); ++i)
        Frame();
    // Restored before the first assertion: a failed ASSERT leaves the test at once and would pass
    // the changed hooks on to the tests after it.
    GetResourceTableHooks() = hooksWas;
    Ref<engine::GameObject> shown = card->hero;
    ASSERT_TRUE(engine::Object::op_Implicit(shown));
    // The suffix shows that an instance is displayed and not the packaged object itself.
    EXPECT_EQ(Utf8(shown->get_name()), "hero_model(Clone)");
    EXPECT_EQ(shown->get_transform()->get_parent()->get_gameObject().Get(), card->heroPos.Get());
    const engine::Vector3 scale = shown->get_transform()->get_localScale();
    EXPECT_EQ(scale.x, -1.0f) << "mirrored";
    EXPECT_EQ(scale.y, 1.0f);
    EXPECT_TRUE(engine::Object::op_Implicit(shown->GetComponent<gameui::UISetModelQueue>()));
    EXPECT_FALSE(log.HasMessageContaining("same model"));

    // The same hero again: the card notices that its model is already shown, logs it and keeps the
    // object.
    card->Init();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(log.HasMessageContaining("same model"));
    EXPECT_EQ(card->hero.Get(), shown.Get()) << "not reloaded";
    // Checked besides the equality above, because two references to a destroyed object would still
    // be equal.
    EXPECT_TRUE(engine::Object::op_Implicit(shown));
}
}
}

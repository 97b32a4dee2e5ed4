// The battle screen: the rune queue and frame's timeline, a full bar keeping its card queued, the
// bars' slide and snap, play and pause with the rune area, the set-up by mode with its prefabs
// (a missing one logged and the rest set up), the knock-out banner, the networked begin and
// readiness requests, the HUD's rune frame and wave panel, a drag, a card or the grow-in crossed
// by a pause, the battle's end or a speed change, and the networked battle's coordinator: the
// election of the computing client, the turn pacing and the lost connection.

#include "Game/Battle/BattleMessages.h"
#include "Game/Battle/CAIButton.tav.h"
#include "Game/Battle/CKO.tav.h"
#include "Game/Battle/CGameGuidelines.tav.h"
#include "Game/Battle/CUIFuwenkuang.tav.h"
#include "Game/Battle/CUIJinengeff.tav.h"
#include "Game/Battle/CUIString.tav.h"
#include "Game/Battle/CSprite2DAnim.tav.h"
#include "Game/Battle/CUIVSPanel.tav.h"
#include "Game/Battle/CUIliansuo.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/CUIboshu.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/BuffData.tav.h"
#include "Game/Msg/Classes/CBoutData.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/RuneCell.tav.h"
#include "Game/Msg/Classes/WarData.tav.h"
#include "Game/Msg/Classes/WarHeroData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/PkFightStart.tav.h"
#include "Game/Msg/Classes/SyncPkFight.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/RuneFixture.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CUIboshu;
using gamebattle::CUIFuwenkuang;
using gamebattle::GameTime;
using gamebattle::WarFuwenBase;
using gamebattle::WarMainUI;
using gamebattle::ZemmoManager;
using gamenet::NetworkMgr;
using tavrec::vm::New;

// The fixture's set-up makes a skill row for each of these, 101 for side 1 and 201 for side 2. The
// tests later recognise a dealt card by these ids, so the two sides must keep different ones.
constexpr uint32_t kLeftRune = 101;
constexpr uint32_t kRightRune = 201;

// The prefabs the resources hold, by lower-case path.
std::map<std::string, int32_t> s_Prefabs;

// Stands in for the resource lookup. An unknown path adds nothing to the result, which is how the
// tests get a missing prefab. The match is exact, so a prefab must be filed under its lower-case
// path even where the game's own log message spells the path with capitals.
void PrefabsInPath(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    if (auto found = s_Prefabs.find(path); found != s_Prefabs.end())
        instanceIDs.push_back(found->second);
}

// Adds the component through the engine's type object and returns it already cast, so the tests
// can set its fields in the same statement.
template <class T> Ref<T> Add(Ref<engine::GameObject> go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

// Base of the screen tests: one local battle in progress, the battle screen attached to it and a
// resource table the test controls. The prefab map, the resource hooks and the network state are
// shared by the whole process, so what a test changes there has to be undone in the tear-down.
class BattleScreenTest : public RuneTest
{
protected:
    // The order matters. The battle clock and the skill rows exist before the battle starts, and
    // the battle and its two sides exist before the screen is hung on it. A derived fixture calls
    // this first and then adds its own objects.
    void SetUp() override
    {
        RuneTest::SetUp();
        GameTime::Spawn();
        GameTime::SetGamestate(true);
        RuneSkillRow(kLeftRune, 1);
        RuneSkillRow(kRightRune, 2);
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Screen = Add<WarMainUI>(MakeObject("battle screen"));
        // The battle reaches its screen through this field. Code that records a result or shows a
        // popup from the battle's side depends on it, and a later test sets it to null to see what
        // happens without a screen.
        m_Battle->mainui = Ref<WarMainUI>(m_Screen);
        // The rune item's prefab, inactive so only the screen moves its copies.
        Ref<engine::GameObject> rune = MakeObject("rune item");
        Add<WarFuwenBase>(rune);
        rune->SetActive(false);
        // Dealt cards are copies of this object and hang under the parent set on the next line.
        // The bar positions in the tests, such as -850 for the first left slot, are local to that
        // parent.
        m_Screen->m_Fuwen = rune;
        m_Screen->m_Fuwenparent = MakeObject("rune bar");
        // The whole hook table is copied before one entry is replaced, so the tear-down can put
        // back exactly what was there, including entries this fixture does not touch.
        m_Hooks = GetResourceTableHooks();
        GetResourceTableHooks().resourcesInPath = &PrefabsInPath;
        s_Prefabs.clear();
    }

    // Undoes the shared state before the base fixture takes the engine objects down. Ids left in
    // the prefab map would point to objects of a finished test, and an online flag left set would
    // let the next test behave as if it were connected.
    void TearDown() override
    {
        GetResourceTableHooks() = m_Hooks;
        s_Prefabs.clear();
        NetworkMgr::_online = false;
        RuneTest::TearDown();
    }

    // An object the resources answer under the path.
    Ref<engine::GameObject> Prefab(const std::string& path)
    {
        Ref<engine::GameObject> go = MakeObject(path.c_str());
        // The map holds instance ids, not references, because that is what the lookup hook hands
        // back. The managed object is turned into its native one to read the id. Filing a second
        // object under the same path replaces the first.
        s_Prefabs[path] = static_cast<GameObject*>(ScriptingObjectGetNativePointer(ToScriptingObject(go.Get())))->GetInstanceID();
        return go;
    }

    // A rune item already in the side's bar at the local x.
    Ref<WarFuwenBase> BarItem(int side, float x)
    {
        // Makes a bar item the way the screen would have left it: parented to the bar, filed in
        // its side's list and holding a group of one, itself. The height of 4 is unlike any
        // default, so a test can see whether sliding along x disturbs it.
        Ref<engine::GameObject> go = MakeObject("bar item");
        go->get_transform()->set_parent(m_Screen->m_Fuwenparent->get_transform());
        go->get_transform()->set_localPosition(engine::Vector3{x, 4.0f, 0.0f});
        Ref<WarFuwenBase> item = Add<WarFuwenBase>(go);
        // The side is 1 for left and 2 for right, and the same number picks the list below. Any
        // value other than 1 would file the item on the right.
        item->target = uint32_t(side);
        item->m_ObjectFuwen2->Add(item); // merged: it does not ask the board to merge again
        (side == 1 ? m_Screen->m_ObjectFuwenLeft : m_Screen->m_ObjectFuwenRight)->Add(item);
        return item;
    }

    // The size of the send buffer serves as a trace of what was sent. Only differences mean
    // something, so tests read it before an action and compare afterwards.
    int32_t SentBytes() { return NetworkMgr::sock->GetSendBufSize(); }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<WarMainUI> m_Screen;
    ResourceTableHooks m_Hooks{};
};

// With frames of 1/20 s the frame's and the grow-in's progress rise 0.15 a frame.
constexpr float kStep = 0.05f;

// The timeline of two cards, in frames: the frame opens at 7, the first card is made at 7 + 2 = 9
// and filed at 9 + 7 = 16, the second is made at 18 and filed at 25, and the frame closes at 32. A
// second card never starts growing while the first is on its way, as only one object can be in
// m_ObjectFuwenMove.
TEST_F(BattleScreenTest, QueuedRunesWaitForTheOpenFrameAndGrowInOneAfterTheOther)
{
    m_Screen->Getupdataui(kLeftRune, 1);
    m_Screen->Getupdataui(kRightRune, 2);
    struct Seen
    {
        // A step that never happens stays at -1 and fails its comparison with a readable value.
        // Frames are counted from 1, so no real frame can be taken for "not seen".
        int opened = -1, firstMade = -1, firstFiled = -1, secondMade = -1, secondFiled = -1, closed = -1;
    } seen;
    // The last expected event is in frame 32, so 40 frames leave room for a late one to be
    // recorded with its real number instead of being cut off.
    for (int frame = 1; frame <= 40; ++frame)
    {
        // Both states are read before the frame runs, so a change is credited to the frame that
        // caused it. Reading them only afterwards would leave nothing to compare with.
        const bool wasOpen = m_Screen->IsOpenluen;
        const bool wasGrowing = m_Screen->m_ObjectFuwenMove != nullptr;
        Frame(kStep);
        if (!wasOpen && m_Screen->IsOpenluen)
            seen.opened = frame;
        if (wasOpen && !m_Screen->IsOpenluen)
            seen.closed = frame;
        // The conditional picks which field is assigned: the first one while it is still negative,
        // the second one from then on. The filed frames below are recorded in the same way.
        if (!wasGrowing && m_Screen->m_ObjectFuwenMove != nullptr)
            (seen.firstMade < 0 ? seen.firstMade : seen.secondMade) = frame;
        if (wasGrowing && m_Screen->m_ObjectFuwenMove == nullptr)
            (seen.firstFiled < 0 ? seen.firstFiled : seen.secondFiled) = frame;
    }
    // Open at t >= 1 (7 frames), the first made once t passed 0.2 more (2 frames), filed once its
    // grow passed 1 (7 frames); the second the same after it; the frame closes 7 frames later.
    EXPECT_EQ(seen.opened, 7);
    EXPECT_EQ(seen.firstMade, 9);
    EXPECT_EQ(seen.firstFiled, 16);
    EXPECT_EQ(seen.secondMade, 18);
    EXPECT_EQ(seen.secondFiled, 25);
    EXPECT_EQ(seen.closed, 32);
    // These two are assertions that stop the test, because the lines after them read item 0 of
    // each list.
    ASSERT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 1);
    ASSERT_EQ(m_Screen->m_ObjectFuwenRight->Count(), 1);
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Get(0)->id, kLeftRune);
    EXPECT_EQ(m_Screen->m_ObjectFuwenRight->Get(0)->id, kRightRune);
    EXPECT_EQ(m_Screen->listnewfuwen->Count(), 0);
    const engine::Vector3 scale = m_Screen->m_ObjectFuwenLeft->Get(0)->get_transform()->get_localScale();
    EXPECT_FLOAT_EQ(scale.x, 1.0f) << "grown in whole";
    EXPECT_TRUE(m_Screen->m_ObjectFuwenLeft->Get(0)->can_use);

    // In the guided battle the tutorial places the runes: the player's new runes are unusable.
    m_Battle->wartype = gamebattle::WarType::Guide;
    // The first card from above is still in the bar, so the new one is item 1. It needs 16 frames
    // from the closed frame to the bar, and the 20 run here are enough.
    m_Screen->Getupdataui(kLeftRune, 1);
    for (int frame = 0; frame < 20; ++frame)
        Frame(kStep);
    ASSERT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 2);
    EXPECT_FALSE(m_Screen->m_ObjectFuwenLeft->Get(1)->can_use);
}

// Seven cards fill a bar. The left card is queued ahead of the right one, so the test also shows
// that a card that cannot be placed is passed over and does not block the cards behind it.
TEST_F(BattleScreenTest, ACardDealtToAFullBarStaysQueuedUntilASlotFrees)
{
    // The items stand at -850, -750 and so on up to -250, one per slot, which leaves the left bar
    // without room for an eighth.
    for (int i = 0; i < 7; ++i)
        BarItem(1, float(-850 + 100 * i));
    m_Screen->Getupdataui(kLeftRune, 1);
    m_Screen->Getupdataui(kRightRune, 2);
    for (int frame = 0; frame < 40; ++frame)
        Frame(kStep);
    EXPECT_EQ(m_Screen->m_ObjectFuwenRight->Count(), 1) << "the other side's card is not held up";
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 7);
    // The card has to stay in the queue itself. Taking it out before knowing that the bar has room
    // would lose it, since nothing else holds it while it waits.
    ASSERT_EQ(m_Screen->listnewfuwen->Count(), 1) << "the full bar's card is kept, not lost";
    EXPECT_EQ(m_Screen->listnewfuwen->Get(0)->id, kLeftRune);
    EXPECT_TRUE(m_Screen->IsOpenluen) << "the frame stays open while a card waits";
    // A placed rune leaves the bar: the card comes in.
    engine::Object::DestroyImmediate(m_Screen->m_ObjectFuwenLeft->Get(3)->get_gameObject());
    // The frame is still open from the waiting, so the card only has to be made and grown in.
    // Twenty frames cover even the 16 that a closed frame would need.
    for (int frame = 0; frame < 20; ++frame)
        Frame(kStep);
    EXPECT_EQ(m_Screen->listnewfuwen->Count(), 0);
    ASSERT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 7);
    // The destroyed item was the fourth. The ones after it move up and the new card joins at the
    // end, at index 6, so the list keeps the order in which the cards came.
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Get(6)->id, kLeftRune);
}

// The offset runs towards the middle of the screen on both sides, so one table serves both bars.
// With 20 the left item starts at -830 and ends at -835, and the right one starts at 830 and ends
// at 835. Past the slot a small overshoot of 0.5 is tolerated, while 1.5 is set back to the slot
// exactly.
TEST_F(BattleScreenTest, BarRunesSlideTowardsTheirSlotsAndSnapWhenTheyOvershoot)
{
    struct Case
    {
        const char* name;
        int side;
        float offset; // from slot 0 towards the screen's middle; negative is past the slot
        float expected;
        bool mergeAgain;
    };
    // Slot 0 is at -850 on the left bar and 850 on the right bar; a frame of 0.05 s moves 5 units.
    const Case cases[] = {
        {"half a unit past the slot stays", 1, -0.5f, -850.5f, false},
        {"a unit and a half past snaps to the slot", 1, -1.5f, -850.0f, true},
        {"behind the slot moves towards it", 1, 20.0f, -835.0f, false},
        {"right bar: half a unit past stays", 2, -0.5f, 850.5f, false},
        {"right bar: a unit and a half past snaps", 2, -1.5f, 850.0f, true},
        {"right bar: behind the slot moves towards it", 2, 20.0f, 835.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lists are emptied so that the new item is the only one and its slot is slot 0. An
        // item left from the case before would push it to the next slot and shift the expected
        // position.
        m_Screen->m_ObjectFuwenLeft->Clear();
        m_Screen->m_ObjectFuwenRight->Clear();
        // The snap raises this flag to ask the board for another merge, since an item that has
        // arrived may now join its neighbour. It is lowered for each case, or the first snap would
        // make the later rows pass or fail by accident.
        m_Battle->UPdataFuwen = false;
        Ref<WarFuwenBase> item = BarItem(c.side, c.side == 1 ? -850.0f + c.offset : 850.0f - c.offset);
        Frame(kStep);
        const engine::Vector3 at = item->get_transform()->get_localPosition();
        EXPECT_NEAR(at.x, c.expected, 0.01f);
        EXPECT_FLOAT_EQ(at.y, 4.0f) << "the bar keeps its height";
        EXPECT_EQ(m_Battle->UPdataFuwen, c.mergeAgain);
    }
}

// Follows one pause through: what changes inside the call itself, what the next frame keeps, and
// how the area comes back after play goes on. The checks right after OnIsplay run no frame in
// between, so work put off to the next frame would fail them.
TEST_F(BattleScreenTest, PausingHidesTheRuneAreaAtOnceAndStopsTheBattleClock)
{
    Ref<engine::GameObject> area = MakeObject("rune area");
    m_Screen->m_UI_fuwen = Add<uikit::UIWidget>(area);
    m_Screen->m_uizanting = Add<uikit::UIPanel>(MakeObject("running"));
    m_Screen->m_UIPazanting = Add<uikit::UIWidget>(MakeObject("paused"));
    // Five frames of 0.05 s make 0.25 s of battle time, more than the 0.2 s the rune area needs
    // before it shows. Without them the area would still be hidden and the pause would have
    // nothing to hide.
    Frame(kStep);
    Frame(kStep);
    Frame(kStep);
    Frame(kStep);
    Frame(kStep);
    ASSERT_TRUE(area->get_activeSelf());
    // A drag in progress is cancelled with the area.
    Ref<engine::GameObject> proxy = MakeObject("drag proxy");
    Ref<gamebattle::WarFuwenMove> drag = Add<gamebattle::WarFuwenMove>(proxy);
    // The current drag is found through this static field, so setting it is enough to make the
    // object the drag in progress. The pause has to clear it, or a later release would act on a
    // card in a hidden area.
    gamebattle::WarFuwenMove::_inst = drag;

    m_Screen->OnIsplay();
    EXPECT_FALSE(m_Battle->IsPlay);
    EXPECT_FALSE(GameTime::IsPlay());
    EXPECT_FALSE(area->get_activeSelf()) << "hidden in the same call";
    EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr);
    EXPECT_FLOAT_EQ(m_Screen->m_uizanting->get_alpha(), 0.0f);
    EXPECT_FLOAT_EQ(m_Screen->m_UIPazanting->get_alpha(), 1.0f);
    // The frame still runs with its 0.05 s, yet the battle clock must advance by nothing. The area
    // is checked again because the screen's own frame could bring it back.
    Frame(kStep);
    EXPECT_EQ(GameTime::get_deltaTime(), 0.0f);
    EXPECT_FALSE(area->get_activeSelf());

    m_Screen->OnUIplayGame();
    EXPECT_TRUE(m_Battle->IsPlay);
    EXPECT_FLOAT_EQ(m_Screen->m_uizanting->get_alpha(), 1.0f);
    EXPECT_FLOAT_EQ(m_Screen->m_UIPazanting->get_alpha(), 0.0f);
    // With frames of 0.03 s the sixth reaches 0.18 s and the seventh 0.21 s, the first past 0.2 s.
    // The limit of 20 keeps the loop from running forever if the area never returns.
    int frames = 0;
    while (!area->get_activeSelf() && frames < 20)
    {
        Frame(0.03f);
        ++frames;
    }
    EXPECT_EQ(frames, 7) << "shown again once 0.2 s of battle time has passed";

    // A guided battle's play button does not pause; after the battle it shows the pause overlay.
    m_Battle->wartype = gamebattle::WarType::Guide;
    m_Screen->OnIsplay();
    EXPECT_TRUE(m_Battle->IsPlay);
    m_Battle->wartype = gamebattle::WarType::Chapter;
    // Once the battle is won the same button shows the overlay but leaves IsPlay true. The pause
    // of the fight and the overlay are separate things, and only a running fight is stopped.
    m_Battle->warstate = ZemmoManager::Win;
    m_Screen->OnIsplay();
    EXPECT_TRUE(m_Battle->IsPlay);
    EXPECT_FLOAT_EQ(m_Screen->m_UIPazanting->get_alpha(), 1.0f);
    Frame(kStep);
    EXPECT_FALSE(area->get_activeSelf()) << "no rune area outside the fight";
}

// Runs the set-up once per row on the same screen. The waves and running columns are the panels'
// alpha, 1 shown and 0 hidden, and panels counts the versus panels the call adds as children.
// Mode, stars, connection and the presence of the skip prefab are varied to reach each branch.
TEST_F(BattleScreenTest, TheSetUpByModeMakesItsPrefabsAndAMissingOneIsLoggedWithoutStoppingIt)
{
    m_Screen->MainUI = MakeObject("screen root");
    m_Screen->uiboshu = Add<CUIboshu>(MakeObject("wave panel"));
    m_Screen->uiboshu->ShowUI_boshu = Add<uikit::UIPanel>(MakeObject("waves"));
    m_Screen->m_uizanting = Add<uikit::UIPanel>(MakeObject("running"));
    struct Case
    {
        const char* name;
        gamebattle::WarType mode;
        uint32_t score;
        bool networked;
        bool skipPrefab;
        bool skip;
        float waves;
        float running;
        int panels;
    };
    const Case cases[] = {
        {"a chapter won with three stars gets the skip button", gamebattle::WarType::Chapter, 3, false, true, true, 1.0f, 1.0f, 0},
        {"a chapter of two stars gets none", gamebattle::WarType::Chapter, 2, false, true, false, 1.0f, 1.0f, 0},
        {"a missing skip prefab is logged and the set-up goes on", gamebattle::WarType::Chapter, 3, true, false, false, 0.0f, 0.0f, 1},
        {"an arena battle gets a versus panel", gamebattle::WarType::Arena, 0, false, true, false, 0.0f, 0.0f, 1},
        {"a networked arena battle replaces it twice", gamebattle::WarType::Arena, 0, true, true, false, 0.0f, 0.0f, 2},
    };
    // The versus panel is available for the whole test. Only the skip button's prefab comes and
    // goes from row to row.
    Prefab("gamescene/ui/vspanel");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.skipPrefab)
            Prefab("gamescene/ui/ui_tiaoguo");
        else
            s_Prefabs.erase("gamescene/ui/ui_tiaoguo");
        // Both fields are cleared because the screen is reused. A button or panel left from the
        // row before would be taken for one made by this call.
        m_Screen->JumpOver = nullptr;
        m_Screen->UI_ObjBout = nullptr;
        m_Battle->wartype = c.mode;
        m_Battle->Score = c.score;
        m_Battle->Servercline->internet = c.networked;
        // Panels of earlier rows remain children of the screen, so the rows compare the growth in
        // children and use the old count as the index of the first new panel.
        const int childrenBefore = m_Screen->get_transform()->get_childCount();
        ovrintest::LogCapture log;
        m_Screen->InitUI();
        // The engine's conversion to bool is used instead of a null check, because it also reads
        // false for an object that has been destroyed while a reference to it is still held.
        EXPECT_EQ(engine::Object::op_Implicit(m_Screen->JumpOver), c.skip);
        if (c.skip)
        {
            EXPECT_EQ(m_Screen->JumpOver->get_transform()->get_parent().Get(), m_Screen->MainUI->get_transform().Get());
            EXPECT_FLOAT_EQ(m_Screen->JumpOver->get_transform()->get_localPosition().y, -70.0f);
        }
        // The message is expected in exactly one row, the chapter with three stars whose prefab
        // was taken away. A chapter with two stars never asks for the button, so its silence shows
        // that the lookup is not made needlessly.
        EXPECT_EQ(log.HasMessageContaining("GameScene/UI/UI_tiaoguo"), c.mode == gamebattle::WarType::Chapter && c.score >= 3 && !c.skipPrefab);
        EXPECT_FLOAT_EQ(m_Screen->uiboshu->ShowUI_boshu->get_alpha(), c.waves);
        EXPECT_FLOAT_EQ(m_Screen->m_uizanting->get_alpha(), c.running);
        EXPECT_EQ(m_Screen->get_transform()->get_childCount() - childrenBefore, c.panels);
        EXPECT_EQ(engine::Object::op_Implicit(m_Screen->UI_ObjBout), c.panels > 0);
        // In a networked arena battle the set-up makes a panel and then a second one in its place.
        // The older one stays as a child but is inactive, so only the panel held in UI_ObjBout is
        // visible.
        if (c.panels == 2)
        {
            EXPECT_TRUE(m_Screen->UI_ObjBout->get_activeSelf());
            EXPECT_FALSE(m_Screen->get_transform()->GetChild(childrenBefore)->get_gameObject()->get_activeSelf())
                << "the first panel put away";
        }
    }
}

// The first call makes the banner and returns false whatever time it is given, here 1.5 s. That
// time still counts, which is why the next call is done with no further time at all.
TEST_F(BattleScreenTest, TheKnockOutBannerReportsDoneAfterASecondNeverOnTheCallThatMakesIt)
{
    Prefab("gamescene/ui/ko");
    EXPECT_FALSE(m_Screen->OnPlayAnimKO(1.5f)) << "the creating call";
    EXPECT_TRUE(engine::Object::op_Implicit(m_Screen->Obj_KO));
    EXPECT_TRUE(m_Screen->OnPlayAnimKO(0.0f));
    // Setting the time back to 0 replays the banner that already exists. The steps of 0.5, 0.49
    // and 0.01 then add up to 0.5, 0.99 and 1, and only the last reaches the second.
    m_Screen->Ko_time = 0.0f;
    EXPECT_FALSE(m_Screen->OnPlayAnimKO(0.5f));
    EXPECT_FALSE(m_Screen->OnPlayAnimKO(0.49f));
    EXPECT_TRUE(m_Screen->OnPlayAnimKO(0.01f));
}

// Without its prefab the banner is asked for once, logged once, and still ends after a second: a
// networked battle moves on from its knock-out only when the banner is done.
TEST_F(BattleScreenTest, AMissingKnockOutBannerIsToldOfOnceAndStillEndsAfterASecond)
{
    // The same clock without a prefab: 0.5 from the first call, 0.9 after the second and 1 after
    // the third. Three calls produce one message, so the failed lookup is remembered and not
    // repeated each frame.
    ovrintest::LogCapture log;
    EXPECT_FALSE(m_Screen->OnPlayAnimKO(0.5f)) << "the creating call";
    EXPECT_FALSE(m_Screen->OnPlayAnimKO(0.4f));
    EXPECT_TRUE(m_Screen->OnPlayAnimKO(0.1f));
    EXPECT_EQ(log.CountMessagesContaining("GameScene/UI/KO\" is missing"), 1u);
}

// Eighty frames of 0.5 s are run per row. A resend needs more than 3 s, so requests go out in
// frames 0, 7, 14 and so on to 63, ten in all. The next one would fall in frame 70 and is the
// popup instead. lianchi counts the resends, so it ends one below the number of requests.
TEST_F(BattleScreenTest, AnUnansweredBeginRequestIsResentEveryThreeSecondsThenGivenUp)
{
    struct Case
    {
        const char* name;
        bool online;
        bool answered;
        int requests;
        bool gaveUp;
    };
    // Frames of 0.5 s for 40 s: a resend on the seventh frame after each send (more than 3 s).
    const Case cases[] = {
        {"nine resends, then the disconnection popup", true, false, 10, true},
        {"a lost game server gives up at the first resend", false, false, 1, true},
        {"an answered begin sends nothing more", true, true, 1, false},
    };
    Prefab("gamescene/ui/ui_diaoxiang");
    Prefab("gamescene/ui/ui_onwait");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The screen is shared by the three rows, so its request state is put back by hand.
        // Is_diaoxian has to be false again or a row after a lost connection would start out
        // already given up.
        m_Screen->IS_retry = false;
        m_Screen->lianchi = 0;
        m_Screen->Is_revaBegin = false;
        m_Screen->Is_diaoxian = false;
        // These two calls and the frame after them clear away the popup of the row before. The
        // last row depends on it: it expects no disconnection popup although the row ahead of it
        // ended with one. The children are counted only after that frame.
        m_Screen->OnWaitPlay(true);
        m_Screen->hasInter(true);
        Frame(0.5f);
        // The connection flag is set after the cleaning up and before the first request. In the
        // offline row that first request is still written, and the state of the connection is
        // looked at only when a resend is due.
        NetworkMgr::_online = c.online;
        const int32_t before = SentBytes();
        const int childrenBefore = m_Screen->get_transform()->get_childCount();
        for (int frame = 0; frame < 80; ++frame)
        {
            m_Screen->SendInternebeginnew();
            if (frame == 0)
                EXPECT_TRUE(engine::Object::op_Implicit(m_Screen->waitplay)) << "the waiting sign with the first request";
            // The answer arrives after the first request has gone out. From then on the remaining
            // 79 calls must send nothing.
            if (c.answered)
                m_Screen->Is_revaBegin = true;
            Frame(0.5f);
        }
        EXPECT_EQ((SentBytes() - before) / 4, c.requests) << "bare requests of 4 bytes";
        EXPECT_EQ(NetworkMgr::msgId, 146);
        EXPECT_EQ(m_Screen->lianchi, c.requests - 1);
        EXPECT_EQ(m_Screen->Is_diaoxian, c.gaveUp);
        EXPECT_EQ(engine::Object::op_Implicit(m_Screen->JumpOver), c.gaveUp) << "the disconnection popup";
        EXPECT_EQ(engine::Object::op_Implicit(m_Screen->waitplay), !c.gaveUp) << "the waiting sign, in its place once given up";
        // The waiting sign and the disconnection popup are never both there. Giving up removes the
        // one and adds the other, so the number of children grows by one in each row.
        EXPECT_EQ(m_Screen->get_transform()->get_childCount() - childrenBefore, 1) << "one popup either way";
    }
}

// Sends the same action again and again with the time moved on between calls. The order of
// outcomes is a first report, silence within 1.2 s, two repeats, then a request to compute in
// place of a third repeat, and at last the popup when syncs stay unanswered.
TEST_F(BattleScreenTest, ReadinessReportsForOneActionGoOnceWithin1_2SecondsAndRepeatTwiceAtMost)
{
    const int32_t start = SentBytes();
    int32_t last = start;
    // Each call answers whether anything was sent since the call before it and then moves the
    // mark. It must therefore be asked once after each step, or the growth of one step is credited
    // to the next.
    auto sent = [&] {
        const bool grew = SentBytes() > last;
        last = SentBytes();
        return grew;
    };
    m_Screen->SendInternet(1, 7);
    EXPECT_TRUE(sent()) << "a new action";
    Frame(1.0f);
    m_Screen->SendInternet(1, 7);
    EXPECT_FALSE(sent()) << "the same action within 1.2 s";
    // The refused call did not restart the wait. The time counts from the last report that really
    // went out, so 1.0 s and 0.5 s add up to 1.5 s and pass the limit.
    Frame(0.5f);
    m_Screen->SendInternet(1, 7);
    EXPECT_TRUE(sent()) << "the first repeat";
    Frame(1.5f);
    m_Screen->SendInternet(1, 7);
    EXPECT_TRUE(sent()) << "the second repeat";
    Frame(1.5f);
    m_Screen->SendInternet(1, 7);
    // The body is read from the last message sent, so this line has to stay ahead of any further
    // sending.
    EXPECT_EQ(msg::SyncPkFight::Deserialize(uikittest::SentBody())->get_Boutdata()->get_Serverlr(), gamebattle::ServerClinet::RequestCode)
        << "no third repeat: a request to compute instead";
    EXPECT_TRUE(sent());
    EXPECT_FALSE(engine::Object::op_Implicit(m_Screen->JumpOver)) << "the syncs were answered: the computing client is not taken for gone";
    // Three syncs without an answer: the disconnection popup, once however often the report repeats.
    Prefab("gamescene/ui/ui_diaoxiang");
    // These two fields put the coordinator into the state after three syncs without an answer.
    // With the popup up, further reports for the same action send nothing and do not add a second
    // popup.
    m_Battle->Servercline->hasARP = true;
    m_Battle->Servercline->Num_degree = 3;
    const int childrenBefore = m_Screen->get_transform()->get_childCount();
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        Frame(1.5f);
        m_Screen->SendInternet(1, 7);
        EXPECT_FALSE(sent());
    }
    EXPECT_TRUE(engine::Object::op_Implicit(m_Screen->JumpOver));
    EXPECT_EQ(m_Screen->get_transform()->get_childCount() - childrenBefore, 1);
    // A new action number starts the count afresh, so its first report goes out at once even
    // though the action before it had been given up.
    m_Screen->SendInternet(1, 8);
    EXPECT_TRUE(sent()) << "the next action";
    EXPECT_EQ(m_Screen->End_ID, 8);
}

// Both halves end in a win and differ only in Onlong, so the flag alone decides whether a result
// is recorded. When it is, the chapter number becomes the section and a win is recorded as 1.
TEST_F(BattleScreenTest, AnOfflineBattleRecordsNoResult)
{
    m_Battle->Onlong = false;
    m_Battle->warstate = ZemmoManager::Win;
    m_Screen->OnShowGameOver(true);
    EXPECT_FALSE(m_Screen->S_SendData);
    m_Battle->Onlong = true;
    m_Battle->Chapter_num = 10101;
    m_Screen->OnShowGameOver(true);
    EXPECT_TRUE(m_Screen->S_SendData);
    EXPECT_EQ(m_Screen->S_section, 10101u);
    EXPECT_EQ(m_Screen->S_result, 1u);
}

// Every way a battle on real data ends records its result on the battle screen, once: the last
// team's fall seen in the fight (FXServer 5 or 4), the win and fail states' steps, the skip.
TEST_F(BattleScreenTest, EveryEndOfABattleOnRealDataRecordsItsResultOnce)
{
    m_Battle->Onlong = true;
    m_Battle->Chapter_num = 10101;
    struct Case
    {
        const char* what;
        void (*end)(ZemmoManager&);
        uint32_t result;
    };
    // The rows enter the end of the battle at five different points, through plain function
    // pointers so that the table needs no capture. Result 1 is a win and 2 a loss, and a skip
    // counts as a win.
    const Case cases[] = {
        {"the last enemy team fell", [](ZemmoManager& b) { b.FXServer = 5; b.ModeAIPlay(); }, 1},
        {"the own last team fell", [](ZemmoManager& b) { b.FXServer = 4; b.ModeAIPlay(); }, 2},
        {"the win step", [](ZemmoManager& b) { b.warstate = ZemmoManager::Win; b.OnWin(); }, 1},
        {"the fail step", [](ZemmoManager& b) { b.warstate = ZemmoManager::Fail; b.OnFail(); }, 2},
        {"the skip", [](ZemmoManager& b) { b.OnJumpOver(); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Is_GameOver is what makes the recording happen once, so it has to be lowered for each
        // row. The result fields are cleared as well, or a row that recorded nothing could pass on
        // the values of the one before.
        m_Battle->Is_GameOver = false;
        m_Battle->warstate = ZemmoManager::War;
        m_Screen->S_SendData = false;
        m_Screen->S_result = 0;
        c.end(*m_Battle.Get());
        EXPECT_TRUE(m_Battle->Is_GameOver);
        EXPECT_TRUE(m_Screen->S_SendData);
        EXPECT_EQ(m_Screen->S_section, 10101u);
        EXPECT_EQ(m_Screen->S_result, c.result);
        // Ended already: nothing is recorded again.
        m_Screen->S_SendData = false;
        // The same end is run a second time with Is_GameOver still raised. S_SendData was lowered
        // just before, so it would show even a repeat that recorded the same values.
        c.end(*m_Battle.Get());
        EXPECT_FALSE(m_Screen->S_SendData);
    }
}

// Stars are 3 less the heroes lost, but not below 1 for a win. One lost gives 2, two give 1, and
// three or five would give 0 or less and are held at 1. A defeat gives 0 whatever was lost.
TEST_F(BattleScreenTest, AWinEarnsThreeStarsLessTheHeroesLostAndAtLeastOne)
{
    const int standing = m_Battle->OnDeatHero();
    struct Case
    {
        uint32_t result;
        int lost;
        uint32_t stars;
    };
    const Case cases[] = {{1, 0, 3}, {1, 1, 2}, {1, 2, 1}, {1, 3, 1}, {1, 5, 1}, {2, 0, 0}, {2, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "result " << c.result << ", lost " << c.lost);
        // The losses are never stored. The screen works them out as the heroes the battle began
        // with less those standing now, so the test raises the starting number instead of felling
        // anyone.
        m_Battle->N_Heros = standing + c.lost;
        m_Screen->S_SendData = false;
        m_Screen->SEND_CG_REQ_FINISH_DUNGEON(10102, c.result);
        EXPECT_EQ(m_Screen->S_xingshu, c.stars);
        EXPECT_EQ(m_Screen->S_section, 10102u);
        EXPECT_EQ(m_Screen->S_result, c.result);
        EXPECT_TRUE(m_Screen->S_SendData);
    }
}

// Despite its name, OnDeatHero returns the number of heroes still standing. The test is at its
// border: a life of 0 counts and a life of -5 does not, so of the two heroes one is counted.
TEST_F(BattleScreenTest, AHeroKilledToExactlyZeroStillCountsAsStanding)
{
    Ref<gamebattle::ZemmoHero> first = MakeFighter(1, 1);
    Ref<gamebattle::ZemmoHero> second = MakeFighter(1, 2);
    auto heroes = m_Battle->ZemmoTeamLeft->heroteam;
    heroes->Clear();
    heroes->Add(1, first);
    heroes->Add(2, second);
    first->Cur_lift = 0;
    second->Cur_lift = -5;
    EXPECT_EQ(m_Battle->OnDeatHero(), 1);
    // The count is also asked for while the battle has no left team, and then it must be 0 and not
    // fail on the null team.
    m_Battle->ZemmoTeamLeft = nullptr;
    EXPECT_EQ(m_Battle->OnDeatHero(), 0) << "no team";
}

// Pins the number of the request with which each mode reports its result. A mode without one has
// no server answer to wait for, so the screen loads the main screen itself in the same call.
TEST_F(BattleScreenTest, EachModeReportsWithItsOwnRequestOnceAndAModeWithoutOneGoesBackAtOnce)
{
    using gamebattle::WarType;
    struct Case
    {
        WarType mode;
        int request; // 0: none
    };
    const Case cases[] = {
        {WarType::Chapter, 46},      {WarType::Arena, 65},         {WarType::Contend, 93},
        {WarType::ChapterMode, 115}, {WarType::BossMode, 128},     {WarType::HeroWar, 122},
        {WarType::VSMODE, 147},      {WarType::VSPVP, 147},        {WarType::VS_TeamPVPSeq, 147},
        {WarType::VS_FriendPk, 147}, {WarType::Wanted, 197},       {WarType::Tiltyard, 0},
        {WarType::None, 0},          {WarType::functionaltest, 0}, {WarType::VS_TeamPVPCheck, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        gameui::ClearRecordedCalls();
        m_Battle->wartype = c.mode;
        // The report counter, the recorded calls and the last message number are reset for each
        // row. The message number is cleared after the result is filed, so what is read next comes
        // from OnSendSeverData alone.
        m_Screen->Senddata = 0;
        m_Screen->SEND_CG_REQ_FINISH_DUNGEON(10101, 1);
        NetworkMgr::msgId = 0;
        m_Screen->OnSendSeverData();
        EXPECT_EQ(int(NetworkMgr::msgId), c.request);
        EXPECT_FALSE(m_Screen->S_SendData);
        const std::vector<std::string> back = c.request == 0 ? std::vector<std::string>{"UIGlobal.OnLoade(MainUI)"}
                                                             : std::vector<std::string>{};
        EXPECT_EQ(gameui::RecordedCalls(), back);
        // The first call lowers S_SendData, so a second call finds nothing to report. Clearing the
        // message number in between is what makes a repeated send visible.
        NetworkMgr::msgId = 0;
        m_Screen->OnSendSeverData();
        EXPECT_EQ(int(NetworkMgr::msgId), 0) << "sent once";
    }
    // Without a connection such a mode still goes back at once.
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    // The sender is shared by all tests, so it is put back as soon as the call is done. The mode
    // used here has no request of its own and must not depend on there being a sender.
    NetworkMgr::m_pSend = nullptr;
    gameui::ClearRecordedCalls();
    m_Battle->wartype = gamebattle::WarType::Tiltyard;
    m_Screen->SEND_CG_REQ_FINISH_DUNGEON(10101, 2);
    m_Screen->OnSendSeverData();
    NetworkMgr::m_pSend = sender;
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainUI)"});
}

// Thirty calls leave the screen where it is and the next one goes back to the city, unless the
// server has confirmed the result. In both cases the counter stands at 0 afterwards, so a count
// begun later starts from the beginning.
TEST_F(BattleScreenTest, The31stUnconfirmedReportReturnsToTheCityAndAConfirmedOneNever)
{
    for (bool confirmed : {false, true})
    {
        SCOPED_TRACE(confirmed);
        gameui::ClearRecordedCalls();
        m_Screen->rendend = confirmed;
        m_Screen->Senddata = 0;
        for (int call = 1; call <= 30; ++call)
            m_Screen->OnSendSeverData();
        EXPECT_TRUE(gameui::RecordedCalls().empty());
        m_Screen->OnSendSeverData();
        EXPECT_EQ(gameui::RecordedCalls().size(), confirmed ? 0u : 1u);
        EXPECT_EQ(m_Screen->Senddata, 0);
    }
}

// The frames are 1/8 s, a value that binary fractions hold exactly, so no rounding can move a
// report by a frame. Eight frames of fighting pass without a report before the battle is won.
TEST_F(BattleScreenTest, AFinishedBattleReportsAtOnceAndThenEveryTwoSecondsOfTheBattleClock)
{
    m_Battle->wartype = gamebattle::WarType::Chapter;
    m_Battle->warstate = ZemmoManager::War;
    for (int frame = 0; frame < 8; ++frame)
        Frame(0.125f);
    EXPECT_EQ(m_Screen->Senddata, 0) << "no report while fighting";
    m_Battle->warstate = ZemmoManager::Win;
    m_Screen->SEND_CG_REQ_FINISH_DUNGEON(10101, 1);
    NetworkMgr::msgId = 0;
    // This single frame already sends the first report. The 39 that follow bring the time to 40 x
    // 0.125 = 5 s, which adds the reports at 2 s and 4 s and makes three, with the next due only
    // at 6 s.
    Frame(0.125f);
    EXPECT_EQ(m_Screen->Senddata, 1);
    EXPECT_EQ(int(NetworkMgr::msgId), 46);
    // Calls at 2 and 4 s; 5 s in.
    for (int frame = 0; frame < 39; ++frame)
        Frame(0.125f);
    EXPECT_EQ(m_Screen->Senddata, 3);
}

// Copies three kinds of record into their messages and compares field by field. The values within
// a record are mostly different from each other, so two fields exchanged in the copying would be
// noticed.
TEST_F(BattleScreenTest, TheRecordsBecomeTheirMessagesWithTheClockTruncatedAndNoHitBuffs)
{
    namespace messages = gamebattle::battlemessages;
    auto action = New<gamebattle::WarALG>();
    action->ID_war = 12;
    action->IDflow = 3;
    action->Rounds = 2;
    action->War_mode = 1;
    action->War_type = 2;
    action->Team = 2;
    action->Pos_cell = 5;
    // A value close to the next whole number tells cutting off from rounding: 2.9 must become 2,
    // where rounding would give 3.
    action->G_time = 2.9f;
    action->Fury = 50;
    auto hit = New<gamebattle::WarData>();
    hit->Team = 1;
    hit->Pos_cell = 4;
    hit->hurttype = 8;
    hit->hurt = 31;
    hit->Drains = 2;
    hit->hurtrebound = 1;
    hit->Fury = 25;
    // The hit is given a buff on purpose. Without one the check that the message carries no buffs
    // could pass simply because there were none to copy.
    hit->buffData->Add(New<gamebattle::BuffData>());
    action->warData->Add(hit);
    Ref<msg::WarALG> sent = messages::ActionMessage(action);
    EXPECT_EQ(sent->get_GTime(), 2);
    EXPECT_EQ(sent->get_IdWar(), 12);
    EXPECT_EQ(sent->get_FlowId(), 3);
    EXPECT_EQ(sent->get_Rounds(), 2);
    EXPECT_EQ(sent->get_WarMod(), 1);
    EXPECT_EQ(sent->get_WarType(), 2);
    EXPECT_EQ(sent->get_Team(), 2);
    EXPECT_EQ(sent->get_PosCell(), 5);
    EXPECT_EQ(sent->get_Fury(), 50);
    ASSERT_EQ(sent->get_Wardata()->Count(), 1);
    Ref<msg::WarData> sentHit = sent->get_Wardata()->Get(0);
    EXPECT_EQ(sentHit->get_PosCell(), 4);
    EXPECT_EQ(sentHit->get_Hurttype(), 8);
    EXPECT_EQ(sentHit->get_Hurt(), 31);
    EXPECT_EQ(sentHit->get_Drains(), 2);
    EXPECT_EQ(sentHit->get_Hurtrebound(), 1);
    EXPECT_EQ(sentHit->get_Fury(), 25);
    EXPECT_FALSE(sentHit->hasBuffdata) << "the hit's buffs stay behind";

    // A missing end record is allowed and gives a missing message. The callers can so pass on what
    // they have without a check of their own.
    EXPECT_EQ(messages::EndMessage(nullptr).Get(), nullptr);
    auto end = New<gamebattle::WarEndData>();
    end->Team = 1;
    end->ID_war = 12;
    auto standing = New<gamebattle::WarHeroData>();
    standing->Team = 2;
    standing->Poscell = 7;
    standing->Hp = 300;
    standing->FuFury = 75;
    end->Hero->Add(standing);
    Ref<msg::WarEndData> sentEnd = messages::EndMessage(end);
    EXPECT_EQ(sentEnd->get_Team(), 1);
    EXPECT_EQ(sentEnd->get_IdWar(), 12);
    ASSERT_EQ(sentEnd->get_Hero()->Count(), 1);
    EXPECT_EQ(sentEnd->get_Hero()->Get(0)->get_Poscell(), 7);
    EXPECT_EQ(sentEnd->get_Hero()->Get(0)->get_Hp(), 300);
    EXPECT_EQ(sentEnd->get_Hero()->Get(0)->get_Fufur(), 75);

    auto rune = New<gamebattle::ClreRune>();
    rune->ID = 101;
    rune->account = 3;
    rune->Team = 1;
    rune->pos_cell = 2;
    rune->ID_war = 12;
    auto cell = New<gamebattle::RuneCell>();
    cell->pos_cell = 6;
    cell->hurt = 40;
    cell->Team = 2;
    rune->skill->Add(cell);
    auto buff = New<gamebattle::BuffData>();
    buff->pos_cell = 6;
    buff->Team = 2;
    buff->Buff_num = 305;
    buff->ID = 9;
    buff->buffdata = 4;
    rune->buffData->Add(buff);
    // The second argument does not come from the record. It is written into the message's
    // Serverlr, which is why the record has no such field set above.
    Ref<msg::ClreRune> sentRune = messages::RuneMessage(rune, 2);
    EXPECT_EQ(sentRune->get_Id(), 101);
    EXPECT_EQ(sentRune->get_Account(), 3);
    EXPECT_EQ(sentRune->get_Serverlr(), 2);
    ASSERT_EQ(sentRune->get_Skill()->Count(), 1);
    EXPECT_EQ(sentRune->get_Skill()->Get(0)->get_Hurt(), 40);
    ASSERT_EQ(sentRune->get_Buffdata()->Count(), 1);
    EXPECT_EQ(sentRune->get_Buffdata()->Get(0)->get_BuffNum(), 305);
    // The buff's text was never set and is null. The message must leave the field out instead of
    // sending an empty text, which the receiver could not tell from a real one.
    EXPECT_FALSE(sentRune->get_Buffdata()->Get(0)->hasStruData) << "no text, none sent";
}

// Both the action and the rune travel in request 142. The message number is cleared between the
// two, as the second send would otherwise pass on the number left by the first.
TEST_F(BattleScreenTest, ANetworkedBattlesActionAndRuneGoInTheSyncRequest)
{
    // The coordinator is replaced with a new networked one, since the flag on it decides between
    // sending and playing. The counters at the end show which way the rune went: one sent and none
    // applied on this client.
    m_Battle->Servercline = New<gamebattle::ServerClinet>();
    m_Battle->Servercline->internet = true;
    auto bouts = New<gamebattle::MainWarManager>();
    NetworkMgr::msgId = 0;
    const int32_t before = SentBytes();
    bouts->SendInternetwaralg(New<gamebattle::WarALG>(), bouts->SetInternetEndData(1));
    EXPECT_EQ(int(NetworkMgr::msgId), 142);
    EXPECT_GT(SentBytes(), before);
    NetworkMgr::msgId = 0;
    bouts->SendFuwen(New<gamebattle::ClreRune>());
    EXPECT_EQ(int(NetworkMgr::msgId), 142) << "a networked battle's rune is sent, not played";
    EXPECT_EQ(bouts->runesSent, 1);
    EXPECT_EQ(bouts->runesApplied, 0);
}

// The first notice of a battle id goes at once and each resend needs more than 2 s since the last
// one. Eleven resends are allowed, and the twelfth attempt opens the disconnection popup and sends
// nothing.
TEST_F(BattleScreenTest, EndNoticesResendEveryTwoSecondsAndAfterElevenTheDisconnectionPopupComes)
{
    Prefab("gamescene/ui/ui_diaoxiang");
    Prefab("gamescene/ui/ui_onwait");
    const int32_t start = SentBytes();
    int32_t last = start;
    auto sent = [&] {
        const bool grew = SentBytes() > last;
        last = SentBytes();
        return grew;
    };
    m_Screen->OnWaitPlay(false);
    EXPECT_TRUE(engine::Object::op_Implicit(m_Screen->waitplay));
    m_Screen->SendEndWar(5);
    EXPECT_TRUE(sent()) << "a new battle id";
    EXPECT_EQ(int(NetworkMgr::msgId), 142);
    Frame(1.5f);
    m_Screen->SendEndWar(5);
    EXPECT_FALSE(sent()) << "within 2 s";
    // Each pass waits 2.5 s, past the limit of 2 s. The call refused at 1.5 s did not restart the
    // wait, and Enddiaoxian counts only the resends, so it stands at 11 and not 12 after the loop.
    for (int resend = 1; resend <= 11; ++resend)
    {
        Frame(2.5f);
        m_Screen->SendEndWar(5);
        EXPECT_TRUE(sent()) << "resend " << resend;
    }
    EXPECT_EQ(m_Screen->Enddiaoxian, 11);
    Frame(2.5f);
    m_Screen->SendEndWar(5);
    EXPECT_FALSE(sent()) << "the twelfth is the popup";
    EXPECT_TRUE(engine::Object::op_Implicit(m_Screen->JumpOver));
    EXPECT_FALSE(engine::Object::op_Implicit(m_Screen->waitplay)) << "in place of the waiting popup";
    // A new id is sent even though the id before it ended in the popup. The limit is bound to the
    // id and not to the screen.
    m_Screen->SendEndWar(6);
    EXPECT_TRUE(sent()) << "the next battle id goes at once";
}

// Four different numbers are used so that two labels exchanged with each other would show. The
// wave numbers and the round numbers come from separate pairs of fields on the battle.
TEST_F(BattleScreenTest, TheLabelsShowTheWavesAndRounds)
{
    m_Screen->ge_boshu = Add<uikit::UILabel>(MakeObject("wave"));
    m_Screen->zon_boshu = Add<uikit::UILabel>(MakeObject("waves"));
    m_Screen->UI_huihe = Add<uikit::UILabel>(MakeObject("round"));
    m_Screen->UI_zhonhuihe = Add<uikit::UILabel>(MakeObject("rounds"));
    m_Battle->m_Curwar_num = 2;
    m_Battle->m_monwar_num = 3;
    m_Battle->m_Zhonbout = 20;
    m_Battle->m_bout = 5;
    m_Screen->Init();
    m_Screen->OnShowHuihe();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Screen->ge_boshu->get_text()), "2");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Screen->zon_boshu->get_text()), "3");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Screen->UI_zhonhuihe->get_text()), "20");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Screen->UI_huihe->get_text()), "5");
}

// The drag: a merged group of two items of the rune, a proxy over it, and cells of both sides in the
// battle scene's lists, each with its frame sprite.
class RuneDragTest : public BattleScreenTest
{
protected:
    // Adds what a drag needs to the battle screen: the second-level rune rows, a scene with the
    // lists of cells that a drag lights, and an object to copy as the drag's proxy.
    void SetUp() override
    {
        BattleScreenTest::SetUp();
        RuneSkillRow(kLeftLevel2, 1, 2);
        RuneSkillRow(kRightLevel2, 2, 2);
        m_Scene = Add<gamebattle::WarScene>(MakeObject("battle scene"));
        m_Battle->warscene = Ref<gamebattle::WarScene>(m_Scene);
        // Auto battle makes rune items ignore touches. The setting lives in a shared object that
        // outlasts the test, so it is switched off here and again in the tear-down.
        gamedata::LocalData::get_instance()->m_IaAIplay = false;
        Ref<engine::GameObject> proxy = MakeObject("drag proxy prefab");
        Add<gamebattle::WarFuwenMove>(proxy);
        // The template is inactive, so it takes no part in the tests itself. Only the copies made
        // by a press become the current drag.
        proxy->SetActive(false);
        m_ProxyPrefab = proxy;
    }

    void TearDown() override
    {
        // A test that stops half-way can leave a proxy as the current drag. It is dropped before
        // the objects are taken down, or the next test would begin with a drag in progress.
        gamebattle::WarFuwenMove::_inst = nullptr;
        gamedata::LocalData::get_instance()->m_IaAIplay = false;
        BattleScreenTest::TearDown();
    }

    // Makes a cell with a living hero and an unlit frame, alpha 0. A drag lights only the cells in
    // the scene's lists, so passing false for listed gives a cell that exists and is free but
    // stays dark.
    Ref<gamebattle::FuwenCell> Cell(int team, int cell, bool listed = true)
    {
        Ref<gamebattle::FuwenCell> at = FullRageHero(team, cell);
        at->sprite = Add<uikit::UISprite>(at->get_gameObject());
        at->sprite->set_alpha(0.0f);
        if (listed)
            (team == 1 ? m_Scene->CellLeft : m_Scene->CellRight)->Add(at->get_gameObject());
        return at;
    }

    // A merged group of two items of the rune for the side's cells.
    tavrec::vm::ListOf<WarFuwenBase> Group(uint32_t rune, int side)
    {
        // The two items share this one list in place of the single lists BarItem gave them. That
        // shared list is what makes them a merged group, so the drag darkens and releases both
        // when either is pressed.
        auto group = New<tavrec::vm::corlib::List<Ref<WarFuwenBase>>>();
        for (int i = 0; i < 2; ++i)
        {
            Ref<WarFuwenBase> item = BarItem(side, float(-850 + 100 * i));
            item->m_ObjectFuwen2 = group;
            item->Useid = rune;
            item->mfx = side;
            item->icon = Managed("rune_" + std::to_string(rune));
            item->prefab_move = Ref<engine::GameObject>(m_ProxyPrefab);
            item->sprite = Add<uikit::UISprite>(item->get_gameObject());
            group->Add(item);
        }
        return group;
    }

    // Looks at the red channel alone, which is enough because the items are either white with 1 or
    // darkened with 0. The answer is true only if the whole group has the value, so one item left
    // behind is found.
    static bool White(tavrec::vm::ListOf<WarFuwenBase> group, float value)
    {
        for (int32_t i = 0; i < group->Count(); ++i)
            if (group->Get(i)->sprite->get_color().r != value)
                return false;
        return true;
    }

    static constexpr uint32_t kLeftLevel2 = 102;
    static constexpr uint32_t kRightLevel2 = 202;
    tavrec::gc::Root<gamebattle::WarScene> m_Scene;
    tavrec::gc::Root<engine::GameObject> m_ProxyPrefab;
};

// Each row starts a valid drag and then changes one condition of the drop. A placed rune keeps its
// group dark, while a cancelled drop gives the colours back and ends the highlight. In both cases
// the proxy is gone a frame later.
TEST_F(RuneDragTest, EveryDropButOnAFreeLitCellOfItsSideInTheFightIsCancelled)
{
    enum class Surface { None, OwnCell, UnlitCell, DeadHero, HeldRune, OtherSide };
    struct Case
    {
        const char* name;
        Surface surface;
        int state;
        bool ai;
        bool placed;
    };
    const Case cases[] = {
        {"a free lit cell of its side takes the rune", Surface::OwnCell, ZemmoManager::War, false, true},
        {"outside a cell", Surface::None, ZemmoManager::War, false, false},
        {"an unlit cell refuses a touch", Surface::UnlitCell, ZemmoManager::War, false, false},
        {"an unlit cell takes the rune AI's drop", Surface::UnlitCell, ZemmoManager::War, true, true},
        {"a cell without a living hero", Surface::DeadHero, ZemmoManager::War, false, false},
        {"a cell that holds a rune", Surface::HeldRune, ZemmoManager::War, false, false},
        {"the other side's cell", Surface::OtherSide, ZemmoManager::War, false, false},
        {"outside the fight", Surface::OwnCell, ZemmoManager::Win, false, false},
    };
    int cellNumber = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->warstate = ZemmoManager::War;
        // Five cells are made for each row, and the numbers start again at 1 once they pass 9. Two
        // rows use 1 to 5 and 6 to 10, and the third is back at 1.
        Ref<gamebattle::FuwenCell> own = Cell(1, cellNumber++);
        Ref<gamebattle::FuwenCell> unlit = Cell(1, cellNumber++, false);
        Ref<gamebattle::FuwenCell> dead = Cell(1, cellNumber++);
        // The hero falls before the drag begins, so the cell is there and belongs to the right
        // side but has nobody in it to take a rune.
        dead->hero->Cur_lift = 0;
        Ref<gamebattle::FuwenCell> held = Cell(1, cellNumber++);
        Ref<gamebattle::FuwenCell> other = Cell(2, cellNumber++);
        if (cellNumber > 9)
            cellNumber = 1;
        tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
        Ref<WarFuwenBase> item = group->Get(0);
        // The press depends on who drags. A touch and the rune AI enter by different methods and
        // are released by different ones below, and only the AI may use an unlit cell.
        c.ai ? item->OnAIPress(true) : item->OnPressRune(true);
        Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
        ASSERT_TRUE(engine::Object::op_Implicit(proxy));
        // The cell is filled after the press, so the drag began with the cell still free. The
        // refusal must then come from a check at the release and cannot rest on what was free at
        // the start.
        held->has_fuwen = true;
        EXPECT_TRUE(White(group, 0.0f)) << "darkened while dragged";
        EXPECT_TRUE(m_Screen->m_MoveFuwen);
        EXPECT_NEAR(own->sprite->get_alpha(), 0.8f, 1e-6f) << "its side's free cells lit";
        EXPECT_FLOAT_EQ(other->sprite->get_alpha(), 0.0f);
        // The state also changes after the press. A drag begun in the fight and let go after the
        // battle has ended must be cancelled, even over a cell that would otherwise take the rune.
        m_Battle->warstate = c.state;
        Ref<engine::GameObject> surface;
        switch (c.surface)
        {
        case Surface::None: break;
        case Surface::OwnCell: surface = own->get_gameObject(); break;
        case Surface::UnlitCell: surface = unlit->get_gameObject(); break;
        case Surface::DeadHero: surface = dead->get_gameObject(); break;
        case Surface::HeldRune: surface = held->get_gameObject(); break;
        case Surface::OtherSide: surface = other->get_gameObject(); break;
        }
        c.ai ? proxy->OnAIDragDropRelease(surface) : proxy->OnDragDropRelease(surface);
        // Only these two cells are asked, as the table expects a rune on no other. The held cell
        // carries its mark from the start and would be misread as a placing.
        const bool placed = (c.surface == Surface::OwnCell && own->has_fuwen) || (c.surface == Surface::UnlitCell && unlit->has_fuwen);
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(White(group, 1.0f), !c.placed) << "the colours back on a cancel";
        EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr);
        EXPECT_FALSE(m_Screen->m_MoveFuwen);
        if (!c.placed)
            EXPECT_FLOAT_EQ(own->sprite->get_alpha(), 0.0f) << "the highlight ended";
        Frame(kStep);
        EXPECT_FALSE(engine::Object::op_Implicit(proxy)) << "the proxy gone";
        // The cells are switched off and the lists emptied, so the next row's drag lights and
        // finds its own cells only, even where the cell numbers are used again.
        for (Ref<gamebattle::FuwenCell> cell : {own, unlit, dead, held, other})
            cell->get_gameObject()->SetActive(false);
        m_Scene->CellLeft->Clear();
        m_Scene->CellRight->Clear();
        m_Screen->m_ObjectFuwenLeft->Clear();
    }
}

// Drives a drag with the messages the UI kit sends to the pressed object, in the kit's order, and
// not by calling the rune item's methods. This covers the names of the handlers and the types of
// their arguments.
TEST_F(RuneDragTest, TheKitsTouchMessagesDragTheProxyAndItsReleasePutsTheRuneDownOverTheCellUnderTheFinger)
{
    Ref<gamebattle::FuwenCell> target = Cell(1, 3);
    tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
    Ref<engine::GameObject> item = group->Get(0)->get_gameObject();
    // The kit passes its arguments as objects, so a bool or a vector has to be boxed with its own
    // type before it is handed over.
    auto boxed = [](auto value) {
        return tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<decltype(value)>(), &value));
    };
    // The item's place is kept because the drag must move only the proxy. An item that moved
    // itself would leave its slot and be pulled back by the bar's sliding.
    const engine::Vector3 itemAt = item->get_transform()->get_localPosition();
    uikit::UICamera::Notify(item, Managed("OnPress"), boxed(true));
    Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
    ASSERT_TRUE(engine::Object::op_Implicit(proxy)) << "the press reaches the rune item, not the kit's item";
    uikit::UICamera::Notify(item, Managed("OnDragStart"), nullptr);
    uikit::UICamera::Notify(item, Managed("OnDrag"), boxed(engine::Vector2{30.0f, 0.0f}));
    EXPECT_NEAR(item->get_transform()->get_localPosition().x, itemAt.x, 1e-4f) << "the item itself stays in its bar";
    EXPECT_GT(proxy->get_transform()->get_localPosition().x, itemAt.x) << "the proxy follows the finger";
    // The release finds its target through this field, so it is set before the press ends and
    // cleared afterwards for the tests that follow.
    uikit::UICamera::hoveredObject = target->get_gameObject();
    uikit::UICamera::Notify(item, Managed("OnPress"), boxed(false));
    // The kit reports both the end of the press and the end of the drag. The rune is put down
    // once, and the second message finds no drag left to act on.
    uikit::UICamera::Notify(item, Managed("OnDragEnd"), nullptr);
    uikit::UICamera::hoveredObject = nullptr;
    EXPECT_TRUE(target->has_fuwen);
    EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr);
}

// A touch's proxy is lifted as the kit lifts a dragged item: under the drag-and-drop root where it
// was on the screen, drawn on the root's panel apart from the bar's; the rune AI's proxy stays in
// the bar.
TEST_F(RuneDragTest, ATouchsProxyIsLiftedOntoTheDragRootWhereItWasAndTheAIsStaysInTheBar)
{
    Ref<uikit::UIPanel> barPanel = Add<uikit::UIPanel>(m_Screen->m_Fuwenparent);
    Ref<engine::GameObject> root = MakeObject("drag root");
    // The root is moved and scaled, so places in its space differ from places on the screen.
    // Carrying over the item's local position unchanged would put the proxy somewhere else. The
    // depth of 5 serves the later check that the proxy's own local depth is 0.
    root->get_transform()->set_localPosition(engine::Vector3{40.0f, -30.0f, 5.0f});
    root->get_transform()->set_localScale(engine::Vector3{2.0f, 2.0f, 1.0f});
    Ref<uikit::UIPanel> rootPanel = Add<uikit::UIPanel>(root);
    Add<uikit::UIDragDropRoot>(root);
    // The proxy needs a sprite here, because the panel that draws it is looked up from the
    // sprite's transform.
    Add<uikit::UISprite>(Ref<engine::GameObject>(m_ProxyPrefab));
    for (bool ai : {false, true})
    {
        SCOPED_TRACE(ai ? "the rune AI's press" : "a touch");
        Ref<gamebattle::FuwenCell> target = Cell(1, ai ? 4 : 3);
        tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
        Ref<WarFuwenBase> item = group->Get(0);
        // Taken in world space, the only one the bar and the root have in common. It is read
        // before the press and turned into the parent's space for the check of the movement.
        const engine::Vector3 itemAt = item->get_transform()->get_position();
        ai ? item->OnAIPress(true) : item->OnPressRune(true);
        Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
        ASSERT_TRUE(engine::Object::op_Implicit(proxy));
        Ref<engine::Transform> at = proxy->get_transform();
        EXPECT_TRUE(ReferenceEquals(at->get_parent(), ai ? m_Screen->m_Fuwenparent->get_transform() : root->get_transform()));
        const engine::Vector3 world = at->get_position();
        EXPECT_NEAR(world.x, itemAt.x, 1e-3f) << "lifted where it was on the screen";
        EXPECT_NEAR(world.y, itemAt.y, 1e-3f);
        EXPECT_FLOAT_EQ(at->get_localPosition().z, 0.0f);
        Ref<uikit::UISprite> icon = proxy->get_gameObject()->GetComponent<uikit::UISprite>();
        ASSERT_TRUE(engine::Object::op_Implicit(icon));
        EXPECT_TRUE(ReferenceEquals(uikit::UIPanel::Find(icon->get_transform()), ai ? barPanel : rootPanel)) << "drawn on the root's panel, apart from the bar";
        uikit::UICamera::hoveredObject = target->get_gameObject();
        // The movement is given in the parent's own units. Under the root, scaled by 2, three
        // units locally are six on the screen, so the check subtracts the start in the same local
        // space and expects 3 for both parents.
        proxy->OnDragDropMove(engine::Vector3{3.0f, 0.0f, 0.0f});
        uikit::UICamera::hoveredObject = nullptr;
        EXPECT_NEAR(at->get_localPosition().x - (at->get_parent()->InverseTransformPoint(itemAt)).x, 3.0f, 1e-3f) << "moved in its new parent's space";
        ai ? proxy->OnAIDragDropRelease(target->get_gameObject()) : proxy->OnDragDropRelease(target->get_gameObject());
        EXPECT_TRUE(target->has_fuwen) << "put down from the root as from the bar";
        Frame(kStep);
        EXPECT_FALSE(engine::Object::op_Implicit(proxy));
        m_Screen->m_ObjectFuwenLeft->Clear();
    }
}

TEST_F(RuneDragTest, PressesMakeAProxyOnlyForMergedItemsAndTouchesWaitWhileAutoBattlePlays)
{
    Ref<gamebattle::FuwenCell> own = Cell(1, 1);
    tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
    Ref<WarFuwenBase> unmerged = BarItem(1, -650.0f);
    // With its group emptied the item counts as not yet merged. Neither kind of press may then
    // start a drag, because there is no group for the proxy to carry.
    unmerged->m_ObjectFuwen2->Clear();
    unmerged->prefab_move = Ref<engine::GameObject>(m_ProxyPrefab);
    unmerged->OnPressRune(true);
    unmerged->OnAIPress(true);
    EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr) << "an unmerged item does nothing";

    // Auto battle shuts out the finger but not the rune AI, which works through these same items.
    // The two presses on one group show the difference.
    gamedata::LocalData::get_instance()->m_IaAIplay = true;
    group->Get(0)->OnPressRune(true);
    EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr) << "touches ignored during auto battle";
    group->Get(0)->OnAIPress(true);
    Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
    ASSERT_TRUE(engine::Object::op_Implicit(proxy)) << "the rune AI's press works";
    // The proxy is given the rune, the group and the side at the press. It holds the very same
    // list as the items, so giving back the colours on a cancel reaches both of them.
    EXPECT_EQ(proxy->m_fuwenID, kLeftRune);
    EXPECT_EQ(proxy->fuwenlist.Get(), group.Get());
    EXPECT_EQ(proxy->m_fangxiang, 1);
    // The AI's release over nothing cancels even a proxy it never dragged.
    group->Get(0)->OnAIPress(false);
    EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr);
    EXPECT_TRUE(White(group, 1.0f));
    EXPECT_FALSE(own->has_fuwen);
}

// While a drag is over a cell, the cell's frame sprite shows the rune's icon. Moving on has to
// give the frame back to the cell left behind, and hovering over nothing has to do the same, or a
// cell would keep the picture of a rune it does not hold.
TEST_F(RuneDragTest, HoveringOverACellThenAnotherShowsTheIconInTheSecondAndTheFrameInTheFirst)
{
    Ref<gamebattle::FuwenCell> a = Cell(1, 1);
    Ref<gamebattle::FuwenCell> b = Cell(1, 2);
    tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
    group->Get(0)->OnPressRune(true);
    Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
    ASSERT_TRUE(engine::Object::op_Implicit(proxy));
    auto name = [](Ref<gamebattle::FuwenCell> cell) { return tavrec::vm::String::ToUtf8(cell->sprite->get_spriteName()); };
    const std::string icon = "rune_" + std::to_string(kLeftRune);
    // The cell hovered over is passed in directly, without moving the proxy. That keeps the test
    // on the exchange of sprite names between the cells.
    proxy->OnHoverOver(a->get_gameObject());
    EXPECT_EQ(name(a), icon);
    proxy->OnHoverOver(b->get_gameObject());
    EXPECT_EQ(name(b), icon);
    EXPECT_EQ(name(a), "ui_lktb_hong");
    proxy->OnHoverOver(nullptr);
    EXPECT_EQ(name(b), "ui_lktb_hong");
    EXPECT_EQ(proxy->Cfuwen2.Get(), nullptr);
    // The drag is ended by a release over nothing, so that no proxy outlives the test's own steps.
    proxy->OnDragDropRelease(nullptr);
}

// Places a second-level rune once on each side while that side's chain is running. On the right
// the chain ends and three cards follow, on the left it goes on and nothing is dealt.
TEST_F(RuneDragTest, ALevel2RuneEndsTheRightSidesChainButNotTheLeftSides)
{
    struct Case
    {
        const char* name;
        int side;
        uint32_t rune;
        bool chainEnded;
    };
    const Case cases[] = {
        {"right side, level 2", 2, kRightLevel2, true},
        {"left side, level 2", 1, kLeftLevel2, false},
    };
    // The follow-up deals through the rune share; the screen is held still so the dealt cards stay
    // queued where they can be counted.
    m_Battle->runefield = Add<gamebattle::ZemmoRuneField>(MakeObject("rune share"));
    // The rune share needs a stock to deal from, so it is given one rune of each side. Without it
    // the follow-up would have no card to queue.
    m_Battle->mfuwen->m_Nfuwen = 7;
    m_Battle->mfuwen->OnsetFuwen(RuneList({kLeftRune, kRightRune}));
    // An inactive screen runs no frames and takes nothing out of the queue. The cards dealt can
    // then be counted all at once, where a running screen would already have moved some into the
    // bars.
    m_Screen->get_gameObject()->SetActive(false);
    int cell = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<gamebattle::FuwenCell> target = Cell(c.side, cell++);
        tavrec::vm::ListOf<WarFuwenBase> group = Group(c.rune, c.side);
        Ref<gamebattle::CFuwenliangsou> chain = c.side == 1 ? m_Screen->c_fuwenliansuoL : m_Screen->c_fuwenliansuoR;
        // The chain is switched on by hand for each row and the queue emptied. The expected change
        // is then from running to ended, and no card of the row before is counted.
        chain->Bm_fuwenliansuo = true;
        m_Screen->listnewfuwen->Clear();
        group->Get(0)->OnPressRune(true);
        Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
        ASSERT_TRUE(engine::Object::op_Implicit(proxy));
        proxy->OnDragDropRelease(target->get_gameObject());
        EXPECT_TRUE(target->has_fuwen);
        EXPECT_EQ(!chain->Bm_fuwenliansuo, c.chainEnded);
        // Ten frames of 0.1 s make a full second. Three cards at 0.2 s apart fit into that with
        // time to spare, so a fourth would be seen as well.
        for (int frame = 0; frame < 10; ++frame)
            Frame(0.1f);
        int dealt = 0;
        for (int32_t i = 0; i < m_Screen->listnewfuwen->Count(); ++i)
            dealt += int(m_Screen->listnewfuwen->Get(i)->fanxing) == c.side ? 1 : 0;
        EXPECT_EQ(dealt, c.chainEnded ? 3 : 0) << "the follow-up's three cards, one every 0.2 s";
    }
}

// The width grows by 0.85 for each full three levels: level 2 gives 0, level 3 gives 0.85 and
// level 6 gives 1.7. The marker takes its x from the rune it follows and is drawn only while the
// chain runs.
TEST_F(BattleScreenTest, AChainMarkerFollowsItsRuneAndWidensEveryThreeLevels)
{
    Ref<gamebattle::CUIliansuo> markers = Add<gamebattle::CUIliansuo>(MakeObject("chain markers"));
    Ref<gamebattle::CUIliansuo::Cliansuo> left = markers->m_liansuoL;
    left->sprite = Add<uikit::UISprite>(MakeObject("chain sprite"));
    Ref<engine::GameObject> still = MakeObject("chain animation");
    still->SetActive(false); // its frames are not this test's
    left->Canim = Add<gamebattle::CSprite2DAnim>(still);
    left->Object = MakeObject("chain marker")->get_transform();
    Frame(kStep);
    EXPECT_FALSE(left->sprite->get_enabled()) << "closed at the start";

    Ref<WarFuwenBase> rune = BarItem(1, -650.0f);
    struct Case
    {
        int level;
        float width;
    };
    for (const Case& c : {Case{2, 0.0f}, Case{3, 0.85f}, Case{6, 1.7f}})
    {
        SCOPED_TRACE(c.level);
        // The marker reads the chain's state from the screen each frame, so the test writes the
        // rune, the level and the running flag there and lets one frame pass before it looks.
        m_Screen->c_fuwenliansuoL->pos = rune;
        m_Screen->c_fuwenliansuoL->LV = c.level;
        m_Screen->c_fuwenliansuoL->Bm_fuwenliansuo = true;
        Frame(kStep);
        EXPECT_TRUE(left->sprite->get_enabled());
        EXPECT_NEAR(left->Object->get_localScale().x, c.width, 1e-5f);
        EXPECT_NEAR(left->Object->get_localPosition().x, rune->get_transform()->get_localPosition().x, 1e-3f);
        m_Screen->c_fuwenliansuoL->Bm_fuwenliansuo = false;
        Frame(kStep);
        EXPECT_FALSE(left->sprite->get_enabled());
    }
    m_Screen->c_fuwenliansuoL->Bm_fuwenliansuo = true;
    Frame(kStep);
    const float last = left->Object->get_localPosition().x;
    // The rune is destroyed while its chain still runs, so the chain is left pointing at an object
    // that is gone. The marker must notice this before it asks for a position.
    engine::Object::DestroyImmediate(rune->get_gameObject());
    Frame(kStep);
    EXPECT_FLOAT_EQ(left->Object->get_localPosition().x, last) << "a rune gone leaves the marker where it was";
}

// The speed button of a local battle: thresholds 5, 10 and 20, texts "x0" to "x3", tips "lock1" to
// "lock3".
class SpeedButtonTest : public BattleScreenTest
{
protected:
    // Supplies the table, the player and the tutorial list that the button reads, then sets the
    // time scale to 1. That value is none of the button's own speeds 1.25, 2, 2.6 and 3.2, so a
    // scale of 1 later means the button did not touch it.
    void SetUp() override
    {
        BattleScreenTest::SetUp();
        // Each line is a key and its value with a comma between them. The first three are the
        // player levels that open a speed, the next four the button's texts, and the last three
        // the tips for a speed still closed.
        gamedata::ConfigsData::ReadConfigText(Managed("LocalData"), Managed("Speed_lv1,5\nSpeed_lv2,10\nSpeed_lv3,20\n"
                                                                            "Speed_Swar0,x0\nSpeed_Swar1,x1\nSpeed_Swar2,x2\nSpeed_Swar3,x3\n"
                                                                            "open_Swar1,lock1\nopen_Swar2,lock2\nopen_Swar3,lock3\n"));
        m_Player = New<msg::PlayerData>();
        gameui::UIGlobal::playerdata = Ref<msg::PlayerData>(m_Player);
        gameui::UIGlobal::UIGuideId = New<tavrec::vm::corlib::List<uint32_t>>();
        Add<gameui::UIBoxManager>(MakeObject("boxes"));
        Ref<engine::GameObject> go = MakeObject("speed button");
        m_Button = Add<gamebattle::CAIButton>(go);
        m_Button->label = Add<uikit::UILabel>(MakeObject("speed text"));
        m_Button->go_guide = MakeObject("guide marker");
        engine::Time::set_timeScale(1.0f);
        // Cleared last, so calls recorded during the set-up do not count as tips shown by a click.
        gameui::ClearRecordedCalls();
    }

    // The time scale and the tutorial list belong to the process and not to the button. A scale
    // left at 3.2 would make the later tests run on a different clock.
    void TearDown() override
    {
        engine::Time::set_timeScale(1.0f);
        gameui::UIGlobal::UIGuideId->Clear();
        BattleScreenTest::TearDown();
    }

    std::string Text() const { return tavrec::vm::String::ToUtf8(m_Button->label->get_text()); }
    static bool Auto() { return gamedata::LocalData::get_instance()->m_IaAIplay; }
    // Counts the recorded calls that match the whole text, so a tip for another speed is not
    // mistaken for the expected one, and a tip shown twice gives 2.
    static int Tips(const char* text)
    {
        int n = 0;
        for (const std::string& call : gameui::RecordedCalls())
            n += call == std::string("UIBoxManager.CommonTips(") + text + ")" ? 1 : 0;
        return n;
    }

    tavrec::gc::Root<msg::PlayerData> m_Player;
    tavrec::gc::Root<gamebattle::CAIButton> m_Button;
};

// At level 12 the first two speeds are open (5 and 10) and the third (20) is not, so the third
// click shows its tip and drops back to the start. At level 25 the fourth click returns to the
// start without a tip. Below level 5 a click changes neither speed nor text.
TEST_F(SpeedButtonTest, EachClickStepsToTheNextSpeedThePlayersLevelAllows)
{
    struct Step
    {
        float scale;
        const char* text;
        bool automatic;
        const char* tip; // shown on this click, or null
    };
    struct Case
    {
        const char* name;
        uint32_t level;
        std::vector<Step> clicks;
    };
    const Case cases[] = {
        {"below the first level: the tip and nothing else", 3, {{1.0f, "x0", false, "lock1"}}},
        {"between the second and third levels", 12, {{2.0f, "x1", true, nullptr}, {2.6f, "x2", true, nullptr}, {1.25f, "x0", false, "lock3"}}},
        {"every level", 25,
         {{2.0f, "x1", true, nullptr}, {2.6f, "x2", true, nullptr}, {3.2f, "x3", true, nullptr}, {1.25f, "x0", false, nullptr}}},
    };
    Frame(kStep); // the button starts
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Player->set_Lv(c.level);
        // The button is reused for each row, so its speed is set back to none. The text is already
        // "x0", because the last click of each row ends there.
        m_Button->Playspeed = gamebattle::CAIButton::SpeedX::None;
        engine::Time::set_timeScale(1.0f);
        EXPECT_EQ(Text(), "x0");
        for (size_t i = 0; i < c.clicks.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Cleared before each click, so a tip has to come from this click. A click that
            // expects none demands an empty list, which rules out other popups too.
            gameui::ClearRecordedCalls();
            m_Button->OnClick();
            EXPECT_FLOAT_EQ(engine::Time::get_timeScale(), c.clicks[i].scale);
            EXPECT_EQ(Text(), c.clicks[i].text);
            EXPECT_EQ(Auto(), c.clicks[i].automatic);
            if (c.clicks[i].tip != nullptr)
                EXPECT_EQ(Tips(c.clicks[i].tip), 1);
            else
                EXPECT_TRUE(gameui::RecordedCalls().empty());
        }
    }
}

// The tutorial step 3033 is pending while it is in the shared list. The button shows its marker
// for as long and sends one request with the first speed-up. The list is emptied here in place of
// the server, since the button itself only asks.
TEST_F(SpeedButtonTest, TheFirstSpeedUpFinishesThePendingTutorialStepOnceAndLeavingResetsTheSpeed)
{
    m_Player->set_Lv(25);
    gameui::UIGlobal::UIGuideId->Add(3033);
    Frame(kStep);
    EXPECT_TRUE(m_Button->go_guide->get_activeSelf()) << "the marker shows while the step is pending";
    const int32_t before = SentBytes();
    m_Button->OnClick();
    EXPECT_GT(SentBytes(), before);
    EXPECT_EQ(NetworkMgr::msgId, 137);
    EXPECT_FALSE(m_Button->go_guide->get_activeSelf());
    gameui::UIGlobal::UIGuideId->Clear(); // the server's answer
    const int32_t after = SentBytes();
    // Four further clicks go through 2.6, 3.2 and 1.25 to 2 again. The cycle passes the first
    // speed a second time, and it must not send the finished step again.
    m_Button->OnClick();
    m_Button->OnClick();
    m_Button->OnClick();
    m_Button->OnClick();
    EXPECT_EQ(SentBytes(), after) << "no second request once the step is done";
    EXPECT_FLOAT_EQ(engine::Time::get_timeScale(), 2.0f);
    // Destroying the button stands for leaving the battle. It has to put the time scale back to
    // 1.25 and switch automatic play off, as both would otherwise carry over into the next screen.
    engine::Object::DestroyImmediate(m_Button->get_gameObject());
    EXPECT_FLOAT_EQ(engine::Time::get_timeScale(), 1.25f) << "leaving the battle screen";
    EXPECT_FALSE(Auto());
}

TEST_F(SpeedButtonTest, ABossBattleHidesTheButtonAndANetworkedOneOnlyTogglesAutomaticPlay)
{
    m_Battle->wartype = gamebattle::WarType::BossMode;
    Frame(kStep);
    EXPECT_FALSE(m_Button->get_gameObject()->get_activeSelf());

    // A second button is made because the first has just hidden itself and an inactive object runs
    // no more frames.
    Ref<engine::GameObject> go = MakeObject("networked button");
    Ref<gamebattle::CAIButton> button = Add<gamebattle::CAIButton>(go);
    m_Battle->wartype = gamebattle::WarType::VS_TeamPVPSeq;
    m_Battle->Servercline->internet = true;
    Frame(kStep);
    engine::Time::set_timeScale(1.0f);
    // In a networked battle a click may not change the speed, as both clients have to keep the
    // same pace. The first click leaves the scale at 1. The second, which ends automatic play,
    // sets it to 1.25.
    button->OnClick();
    EXPECT_TRUE(Auto());
    EXPECT_FLOAT_EQ(engine::Time::get_timeScale(), 1.0f) << "the speed stays";
    button->OnClick();
    EXPECT_FALSE(Auto());
    EXPECT_FLOAT_EQ(engine::Time::get_timeScale(), 1.25f);
}

// A versus panel of three slots a side on the battle screen's panel object.
class VersusPanelTest : public BattleScreenTest
{
protected:
    // Builds a panel by hand with three slots on each side and two players to show. The halo and
    // the beaten mark begin at 0.5, a value the panel's marks do not use, so Row can tell a mark
    // that was set from one never touched.
    void SetUp() override
    {
        BattleScreenTest::SetUp();
        Ref<engine::GameObject> go = MakeObject("versus panel");
        m_Panel = Add<gamebattle::CUIVSPanel>(go);
        m_Panel->L_player->UItouxiangname = Add<uikit::UILabel>(MakeObject("left name"));
        m_Panel->L_player->UIattack = Add<uikit::UILabel>(MakeObject("left power"));
        m_Panel->UIhueheshi = Add<uikit::UILabel>(MakeObject("bout"));
        for (Ref<gamebattle::CUIVSPanel::PlayersTeam> row : {m_Panel->PlayersTeamL.Get(), m_Panel->PlayersTeamR.Get()})
            for (int i = 0; i < 3; ++i)
            {
                auto slot = New<gamebattle::CUIVSPanel::Hero_data>();
                slot->players = MakeObject("slot");
                slot->players->SetActive(false);
                slot->heroname = Add<uikit::UILabel>(MakeObject("slot name"));
                slot->guangquan = Add<uikit::UISprite>(MakeObject("halo"));
                slot->death = Add<uikit::UISprite>(MakeObject("beaten"));
                slot->guangquan->set_alpha(0.5f);
                slot->death->set_alpha(0.5f);
                row->player->Add(slot);
            }
        // The screen passes its messages on to the object in this field, so the panel has to be
        // the one held there for the tests that go through the screen.
        m_Screen->UI_ObjBout = go;
        for (const char* name : {"Ann", "Bo"})
        {
            gamebattle::FightData player{};
            player.Playername = Managed(name);
            m_Battle->GameData->OneselfData->Add(player);
            m_Battle->GameData->enemyData->Add(player);
        }
        // The two counts differ from the three slots in both directions: two on the own side leave
        // a slot over, and five on the other side exceed the slots. Filling the rows must stop at
        // whichever runs out first.
        m_Battle->m_Oneself_num = 2;
        m_Battle->m_monwar_num = 5; // more players than the row has slots
    }

    // Each left slot: "-" unfilled, "." filled, "*" fighting, "x" beaten.
    std::string Row() const
    {
        // The order of the questions decides the mark. A slot whose object is inactive is unfilled
        // whatever its sprites say, then the halo marks the fighting player, then the beaten mark
        // is asked, and a filled slot with neither is a dot.
        std::string marks;
        for (int32_t i = 0; i < m_Panel->PlayersTeamL->player->Count(); ++i)
        {
            Ref<gamebattle::CUIVSPanel::Hero_data> slot = m_Panel->PlayersTeamL->player->Get(i);
            const float halo = slot->guangquan->get_alpha();
            const float beaten = slot->death->get_alpha();
            marks += !slot->players->get_activeSelf() ? '-' : halo == 1.0f ? '*' : beaten == 1.0f ? 'x' : '.';
        }
        return marks;
    }

    tavrec::gc::Root<gamebattle::CUIVSPanel> m_Panel;
};

// The number passed in is the index of the player now fighting. Slots before it are beaten and the
// slot at it has the halo: 0 gives "*.-" and 1 gives "x*-". The third slot has no player and stays
// unfilled throughout.
TEST_F(VersusPanelTest, OnlyATeamBattleInTurnFillsTheRowsAndTheMarksFollowTheFightingPlayer)
{
    m_Battle->wartype = gamebattle::WarType::Arena;
    m_Panel->Initplayers();
    EXPECT_EQ(m_Panel->TeamL_num, 0);
    m_Panel->SetPlayestestL(0);
    EXPECT_EQ(Row(), "---") << "nothing outside a team battle in turn";

    m_Battle->wartype = gamebattle::WarType::VS_TeamPVPSeq;
    m_Panel->Initplayers();
    EXPECT_EQ(Row(), "..-");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Panel->PlayersTeamL->player->Get(1)->heroname->get_text()), "Bo");
    EXPECT_EQ(m_Panel->TeamR_num, 2) << "no more slots than players";
    m_Panel->SetPlayestestL(0);
    EXPECT_EQ(Row(), "*.-");
    m_Panel->SetPlayestestL(1);
    EXPECT_EQ(Row(), "x*-");
    m_Panel->SetPlayestestL(2);
    EXPECT_EQ(Row(), "xx-") << "at or above the count every slot is beaten";
    // An index far beyond the row must be harmless, as must the call for a sign the panel does not
    // have. Nothing is compared here, since the point is that both calls return.
    m_Panel->SetPlayestestR(9);
    m_Panel->Set3V3(true); // no sign: nothing
}

// Goes through the battle screen and not the panel. The name and the power arrive in the labels,
// the last argument 1 moves the marks on to the second player, and the round is taken from the
// battle's m_bout.
TEST_F(VersusPanelTest, TheBattleScreensMessagesReachThePanelByName)
{
    m_Battle->wartype = gamebattle::WarType::VS_TeamPVPSeq;
    m_Panel->Initplayers();
    m_Screen->OnshowLPlayersdata(7, Managed("Ann"), 1234, 1);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Panel->L_player->UItouxiangname->get_text()), "Ann");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Panel->L_player->UIattack->get_text()), "1234");
    EXPECT_EQ(Row(), "x*-");
    m_Battle->m_bout = 4;
    m_Screen->OnShowHuihe();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Panel->UIhueheshi->get_text()), "4");
}

// Follows the pointer through its states: pointing at the card, dragging once the card is picked
// up, back to pointing when it is let go elsewhere, and finished when the rune lies on its cell. A
// cell is the target only if its number matches the one set on the battle clock.
TEST_F(RuneDragTest, TheTutorialPointerLeadsTheCardToItsCellAndEndsOnceTheRuneIsPlaced)
{
    using gamebattle::GuideType;
    m_Battle->wartype = gamebattle::WarType::Guide;
    GameTime::set_cell_pos(5);
    Ref<gamebattle::CGameGuidelines> pointer = Add<gamebattle::CGameGuidelines>(MakeObject("tutorial pointer"));
    pointer->uishouzhi = Add<uikit::UISprite>(MakeObject("finger"));
    pointer->uiquan = Add<uikit::UISprite>(MakeObject("ring"));
    pointer->InitGuide(1);
    // The pointer starts before any cell exists. It has to point at the card and wait, because the
    // target cell makes itself known only when a drag lights it.
    EXPECT_EQ(pointer->guidetpye, GuideType::poin) << "no cell has named itself the target yet";
    Frame(kStep);
    EXPECT_GE(pointer->uiquan->get_transform()->get_localScale().x, 1.0f) << "the ring pulses at the card";

    Ref<gamebattle::FuwenCell> target = Cell(1, 5);
    tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
    group->Get(0)->OnPressRune(true);
    Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
    ASSERT_TRUE(engine::Object::op_Implicit(proxy));
    EXPECT_EQ(m_Battle->m_GuidCell.Get(), target.Get()) << "lit by the drag's start";
    Frame(kStep);
    EXPECT_EQ(pointer->guidetpye, GuideType::tuodong) << "picking the card up";
    EXPECT_FLOAT_EQ(pointer->uiquan->get_transform()->get_localScale().x, 0.0f);

    // A release over nothing ends the drag without placing the rune. The next frame must bring the
    // pointer back to the card, or the player would be left without guidance.
    proxy->OnDragDropRelease(nullptr);
    Frame(kStep);
    EXPECT_EQ(pointer->guidetpye, GuideType::poin) << "let go elsewhere";

    group->Get(0)->OnPressRune(true);
    Frame(kStep);
    EXPECT_EQ(pointer->guidetpye, GuideType::tuodong);
    gamebattle::WarFuwenMove::_inst->OnDragDropRelease(target->get_gameObject());
    EXPECT_TRUE(target->has_fuwen);
    GameTime::set_cell_pos(0); // the tutorial step placing its rune forgets the cell
    Frame(kStep);
    EXPECT_EQ(pointer->guidetpye, GuideType::wanchang);
    EXPECT_FLOAT_EQ(pointer->uishouzhi->get_transform()->get_localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(pointer->uiquan->get_transform()->get_localScale().x, 0.0f);
    // One more frame is run after the end. Without a drag in progress the pointer would otherwise
    // fall back to pointing, so the finished state has to be kept until InitGuide is called again.
    Frame(kStep);
    EXPECT_EQ(pointer->guidetpye, GuideType::wanchang) << "final until the next start";
}

// The guided cell shows which list was lit. Side 1 lights the left cells, while 2 and also 0 light
// the right ones. Both cells have the number 4, so the side alone decides between them.
TEST_F(RuneDragTest, LightingSide2Or0AddressesTheRightSidesCells)
{
    m_Battle->wartype = gamebattle::WarType::Guide;
    GameTime::set_cell_pos(4);
    Ref<gamebattle::FuwenCell> left = Cell(1, 4);
    Ref<gamebattle::FuwenCell> right = Cell(2, 4);
    for (int side : {2, 0, 1})
    {
        SCOPED_TRACE(side);
        // Cleared for each side, or the cell found by the round before could pass for this one's
        // answer.
        m_Battle->m_GuidCell = nullptr;
        m_Scene->OnShowfuwenkuang(side);
        EXPECT_EQ(m_Battle->m_GuidCell.Get(), (side == 1 ? left : right).Get());
    }
    // The guided cell's number is kept outside the battle, so it is put back to 0 for the tests
    // that come after.
    GameTime::set_cell_pos(0);
}

// The click comes after 19 s and is ignored, and two more frames take the wait to 21 s, past the
// limit. From then on a click loads the main screen. The time scale is set to 1 so that each frame
// counts as one second.
TEST_F(BattleScreenTest, TheWaitingPopupIgnoresClicksForItsFirst20SecondsThenLeaves)
{
    Ref<gamebattle::CUIOnWait> popup = Add<gamebattle::CUIOnWait>(MakeObject("waiting popup"));
    popup->label = Add<uikit::UILabel>(MakeObject("waiting text"));
    engine::Time::set_timeScale(1.0f);
    gameui::UIGlobal::LoadMap = nullptr;
    for (int i = 0; i < 19; ++i)
        Frame(1.0f);
    popup->OnClick();
    EXPECT_FALSE(popup->IS_leave);
    EXPECT_EQ(gameui::UIGlobal::LoadMap.Get(), nullptr) << "a click while waiting does nothing";
    Frame(1.0f);
    Frame(1.0f);
    EXPECT_TRUE(popup->IS_leave);
    popup->OnClick();
    ASSERT_NE(gameui::UIGlobal::LoadMap.Get(), nullptr);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(gameui::UIGlobal::LoadMap), "MainUI");
    // The request to load a screen is left in shared fields that nothing in this test acts on, so
    // both are cleared again.
    gameui::UIGlobal::LoadMap = nullptr;
    gameui::UIGlobal::isLoadPending = false;
}

// The battle messages: a sync that outran the battle's set-up is kept, not dropped, and played
// once the battle is set up, starting the fight; other ids are not the battle's; a fight start of
// type 1 starts the fight, another type only marks it begun. Without a connection manager the
// handler is not registered and the log says so.
TEST_F(BattleScreenTest, ASyncBeforeTheSetUpIsKeptUntilItAndAFightStartBeginsTheFight)
{
    // Turns a message into the stream of bytes in which it would arrive from the network, so the
    // handler under test also does its own reading. The template takes any message type with a
    // serialiser.
    auto bytes = []<class Message>(Ref<Message> message) {
        return tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(Message::SerializeToBytes(message));
    };
    auto end = tavrec::vm::New<msg::WarEndData>();
    // An end record of team 2 with the code 0 is the right side's word that it is done. Its
    // effect, IS_wangchengR, is easy to see and shows whether the sync has really been applied.
    end->set_Team(2);
    end->set_Finish(0);
    end->set_IdWar(3);
    auto sync = tavrec::vm::New<msg::SyncPkFight>();
    sync->set_Enddata(end);
    m_Battle->is_GameInit = false;
    m_Battle->begin = false;
    m_Battle->IS_wangchengR = false;
    m_Screen->AnsNetWork(142, bytes(sync));
    // A message with another number and an empty body arrives between. It must be neither kept nor
    // read, so the queue holds one entry and not two.
    m_Screen->AnsNetWork(7, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(tavrec::vm::ArrayOf<uint8_t>::New(0)));
    EXPECT_EQ(m_Screen->earlySyncs->Count(), 1);
    EXPECT_FALSE(m_Screen->Is_revaBegin);
    EXPECT_FALSE(m_Battle->IS_wangchengR);
    m_Screen->PlayEarlySyncs();
    EXPECT_EQ(m_Screen->earlySyncs->Count(), 1) << "the battle is not set up yet";
    m_Battle->is_GameInit = true;
    // With the battle set up, the same call now applies the kept sync and empties the queue.
    // Emptying it matters, since a second call would otherwise play the sync again.
    m_Screen->PlayEarlySyncs();
    EXPECT_EQ(m_Screen->earlySyncs->Count(), 0);
    EXPECT_TRUE(m_Battle->IS_wangchengR);
    EXPECT_TRUE(m_Screen->Is_revaBegin);
    EXPECT_TRUE(m_Battle->begin);

    // Both flags are lowered for each type, and type 2 comes first. It raises only Is_revaBegin,
    // so a fight started by type 1 cannot hide a fault in the other branch.
    for (uint32_t type : {2u, 1u})
    {
        SCOPED_TRACE(type);
        m_Screen->Is_revaBegin = false;
        m_Battle->begin = false;
        auto start = tavrec::vm::New<msg::PkFightStart>();
        start->set_Type(type);
        m_Screen->AnsNetWork(146, bytes(start));
        EXPECT_TRUE(m_Screen->Is_revaBegin);
        EXPECT_EQ(m_Battle->begin, type == 1);
    }

    // The last check is about the case without a connection manager, so its absence is made sure
    // of first. With one present the handler would be registered and no message would be logged.
    ASSERT_EQ(NetworkMgr::get_instance().Get(), nullptr);
    ovrintest::LogCapture log;
    m_Screen->RegisterAnswers();
    EXPECT_TRUE(log.HasMessageContaining("NO Sever Open"));
}

class RuneFrameTest : public BattleTest
{
protected:
    // Sets up the rune frame alone, without a battle screen, so the tests call its open and close
    // steps themselves. The bar begins full and the label reads "4", both unlike what the tests
    // expect later.
    void SetUp() override
    {
        BattleTest::SetUp();
        GameTime::Spawn();
        GameTime::SetGamestate(true);
        m_Battle = StartBattle();
        m_Frame = Add<CUIFuwenkuang>(MakeObject("rune frame"));
        m_Frame->UI_luang = Add<uikit::UISprite>(MakeObject("bar"));
        m_Frame->UI_luang->set_fillAmount(1.0f);
        m_Frame->C_Bout = Add<uikit::UILabel>(MakeObject("count"));
        m_Frame->C_Bout->set_text(Managed("4"));
    }

    // A flying item has a place for the closed frame and one for the open frame. Opening moves it
    // from the first to the second and closing takes it back.
    void AddItem(engine::Vector3 closed, engine::Vector3 open)
    {
        auto item = New<CUIFuwenkuang::UIluen>();
        item->sprite = Add<uikit::UISprite>(MakeObject("flying item"));
        item->v_posstari = closed;
        item->v_posend = open;
        m_Frame->UIzhuangluan->Add(item);
    }

    // The fill once the closed frame has settled.
    float Settled()
    {
        // Thirty frames of 0.1 s are 3 s of battle time, after which the bar has stopped moving.
        // With the battle paused the same frames pass without any effect on it.
        for (int i = 0; i < 30; ++i)
            Frame(0.1f);
        return m_Frame->UI_luang->get_fillAmount();
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<CUIFuwenkuang> m_Frame;
};

// The bar shows the count as a part of 5: a count of 5 fills it, 1 gives 0.2 and 3 gives 0.6. An
// item is added first because a frame without items does not touch its bar.
TEST_F(RuneFrameTest, TheBarSettlesAtTheCountInFifthsOnceTheFrameCloses)
{
    AddItem(engine::Vector3{0, 0, 0}, engine::Vector3{100, 0, 0});
    struct Case
    {
        int count;
        float settled;
    };
    // The counts go down and up again, so the bar has to settle from above as well as from below.
    for (const Case& c : {Case{5, 1.0f}, Case{1, 0.2f}, Case{3, 0.6f}})
    {
        SCOPED_TRACE(c.count);
        // As the battle screen does: the frame closes, then the countdown is set.
        m_Frame->OnOpenluen(1.0f);
        m_Frame->OnCloceluen(1.0f);
        m_Frame->SetBoutN(c.count);
        EXPECT_NEAR(Settled(), c.settled, 1e-5f);
    }
    // 0 clears the count's label and keeps the level.
    m_Frame->SetBoutN(2);
    // The level for a count of 2 is kept to compare with. A count of 0 empties the label and sets
    // UI_Por to 0 but leaves Cur_por alone, so the bar does not drop when the countdown is merely
    // switched off.
    const float level = m_Frame->Cur_por;
    m_Frame->SetBoutN(0);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Frame->C_Bout->get_text()), "");
    EXPECT_FLOAT_EQ(m_Frame->UI_Por, 0.0f);
    EXPECT_FLOAT_EQ(m_Frame->Cur_por, level);
}

// Half open, the item is half-way at x = 50 and half its size. The count of 4 stands for a level
// of 0.8, and the bar shows half of that, 0.4. Closing fully brings the item back to its start at
// full size.
TEST_F(RuneFrameTest, OpeningMovesTheItemsAndEmptiesTheBarWhilePausedTimeHoldsTheSettle)
{
    AddItem(engine::Vector3{0, 0, 0}, engine::Vector3{100, 20, 0});
    m_Frame->SetBoutN(4);
    m_Frame->OnOpenluen(0.5f);
    Ref<engine::Transform> item = m_Frame->UIzhuangluan->Get(0)->sprite->get_transform();
    EXPECT_FLOAT_EQ(item->get_localPosition().x, 50.0f);
    EXPECT_FLOAT_EQ(item->get_localScale().x, 0.5f);
    EXPECT_NEAR(m_Frame->UI_luang->get_fillAmount(), 0.4f, 1e-5f);
    EXPECT_FALSE(m_Frame->IS_OC);
    m_Frame->OnCloceluen(1.0f);
    EXPECT_FLOAT_EQ(item->get_localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(item->get_localScale().x, 1.0f);
    m_Frame->SetBoutN(1);
    // The bar settles on the battle clock, so a pause freezes it. The first wait leaves it full at
    // 1, and the second, with play going on, brings it to 1/5.
    m_Battle->IsPlay = false;
    EXPECT_FLOAT_EQ(Settled(), 1.0f) << "no settling while the battle is paused";
    m_Battle->IsPlay = true;
    EXPECT_NEAR(Settled(), 0.2f, 1e-5f);
}

// With no items, opening and closing return without touching the bar or IS_OC, so the 0.7 set by
// hand stays. The level for the count of 2 is still worked out as 0.4, because SetBoutN does not
// depend on the items.
TEST_F(RuneFrameTest, AFrameWithoutItemsLeavesItsBarAlone)
{
    m_Frame->SetBoutN(2);
    m_Frame->UI_luang->set_fillAmount(0.7f);
    m_Frame->OnOpenluen(0.5f);
    EXPECT_FLOAT_EQ(m_Frame->UI_luang->get_fillAmount(), 0.7f);
    EXPECT_FALSE(m_Frame->IS_OC);
    m_Frame->OnCloceluen(1.0f);
    EXPECT_FLOAT_EQ(m_Frame->UI_luang->get_fillAmount(), 0.7f);
    EXPECT_FALSE(m_Frame->IS_OC);
    EXPECT_NEAR(m_Frame->Cur_por, 0.4f, 1e-6f);
}

// The panel is shown and hidden by its alpha alone. The first call comes while no panel is set
// yet, and it has to return quietly.
TEST_F(RuneFrameTest, TheWavePanelShowsAndHidesAsAWhole)
{
    Ref<CUIboshu> waves = Add<CUIboshu>(MakeObject("wave panel"));
    waves->HitShowPanel(true); // without its panel: nothing
    waves->ShowUI_boshu = Add<uikit::UIPanel>(MakeObject("panel"));
    waves->HitShowPanel(false);
    EXPECT_FLOAT_EQ(waves->ShowUI_boshu->get_alpha(), 0.0f);
    waves->HitShowPanel(true);
    EXPECT_FLOAT_EQ(waves->ShowUI_boshu->get_alpha(), 1.0f);
}
}
}

namespace battletest
{
namespace
{
// The banner's time in battle seconds is 0.5 before the pause, still 0.5 after two paused seconds,
// 0.9 after four more frames and 1.1 after the last two. The steps avoid 1.0 itself, where adding
// up tenths could land on either side.
TEST_F(RuneFrameTest, TheSkillBannerPlaysOneSecondOfBattleTimeHeldWhilePaused)
{
    Ref<gamebattle::CUIJinengeff> banner = Add<gamebattle::CUIJinengeff>(MakeObject("skill banner"));
    // The banner enters itself in this static field as soon as it is added, which is how other
    // code finds it without a reference.
    EXPECT_EQ(gamebattle::CUIJinengeff::_inc.Get(), banner.Get());
    banner->uiwindget = Add<uikit::UIWidget>(MakeObject("banner root"));
    banner->TOnject = MakeObject("top part");
    // The top part is to travel from x = -300 to 0 along a curve. No curve is set in this test, so
    // the part stays at -300, and the banner must still end on time.
    banner->CS_m_TOnject->Vec3_start = engine::Vector3{-300.0f, 0.0f, 0.0f};
    banner->CS_m_TOnject->Vec3_end = engine::Vector3{0.0f, 0.0f, 0.0f};
    banner->Seidata(nullptr, engine::Vector3{});
    EXPECT_FALSE(banner->GetPlayOK()) << "right after it starts";
    EXPECT_FLOAT_EQ(banner->uiwindget->get_alpha(), 1.0f);
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    m_Battle->IsPlay = false;
    for (int i = 0; i < 20; ++i)
        Frame(0.1f);
    EXPECT_FALSE(banner->GetPlayOK()) << "held while the battle is paused";
    m_Battle->IsPlay = true;
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_FALSE(banner->GetPlayOK()) << "0.9 s of battle time";
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(banner->GetPlayOK()) << "1.1 s";
    EXPECT_FLOAT_EQ(banner->uiwindget->get_alpha(), 0.0f);
    EXPECT_TRUE(banner->GetPlayOK()) << "until the next start";
    EXPECT_FLOAT_EQ(banner->TOnject->get_transform()->get_localPosition().x, -300.0f) << "an empty curve keeps the parts at their start";
    banner->Seidata(nullptr, engine::Vector3{});
    EXPECT_FALSE(banner->GetPlayOK());
}
}
}

namespace battletest
{
namespace
{
// A touch drag under way when the battle pauses or ends, released in that same frame: the drag is
// cancelled whichever comes first, the group keeps its two cards, white again, and nothing is put
// down; a tap while paused reaches no card of the hidden rune area.
TEST_F(RuneDragTest, ADragCutShortByAPauseOrTheBattlesEndLosesNoCardAndPlacesNothing)
{
    // The three cuts differ in what the release meets: an area already hidden by the pause, an
    // area hidden by the screen's frame after the end, and a battle that has ended while the area
    // is still there.
    enum class Cut { Pause, EndBeforeTheRelease, EndAfterTheRelease };
    struct Case
    {
        const char* name;
        Cut cut;
    };
    const Case cases[] = {
        {"paused mid-drag", Cut::Pause},
        {"the battle ends, the screen's frame runs, then the release", Cut::EndBeforeTheRelease},
        {"the battle ends and the release comes before the screen's frame", Cut::EndAfterTheRelease},
    };
    // The bars live in the rune area, which a pause hides.
    m_Screen->m_UI_fuwen = Add<uikit::UIWidget>(m_Screen->m_Fuwenparent);
    // The kit's messages take objects, so the values are boxed with their own types as the kit
    // would do it.
    auto boxed = [](auto value) {
        return tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<decltype(value)>(), &value));
    };
    int cellNumber = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The row before may have left the battle won, paused or with its rune area hidden. These
        // are put right first, since a press outside the fight or in a hidden area would start no
        // drag.
        m_Battle->warstate = ZemmoManager::War;
        m_Battle->IsPlay = true;
        GameTime::SetGamestate(true);
        m_Screen->m_Fuwenparent->SetActive(true);
        Ref<gamebattle::FuwenCell> target = Cell(1, cellNumber++);
        tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
        Ref<engine::GameObject> item = group->Get(0)->get_gameObject();
        uikit::UICamera::Notify(item, Managed("OnPress"), boxed(true));
        Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
        ASSERT_TRUE(engine::Object::op_Implicit(proxy));
        uikit::UICamera::Notify(item, Managed("OnDrag"), boxed(engine::Vector2{30.0f, 0.0f}));
        // The finger is over a cell that would take the rune. If the cut failed to cancel the
        // drag, the release would place it there and the test would see it.
        uikit::UICamera::hoveredObject = target->get_gameObject();
        switch (c.cut)
        {
        case Cut::Pause: m_Screen->OnIsplay(); break;
        case Cut::EndBeforeTheRelease:
            // The screen's frame outside the fight: the rune area wanted no more, and hidden.
            m_Battle->warstate = ZemmoManager::Win;
            // Clearing the wish to show the area and then calling the method does in one step what
            // the screen's frame does outside the fight. The drag has to be cancelled together
            // with the area.
            m_Screen->Is_showFuwen = false;
            m_Screen->OnShowfuwen();
            break;
        case Cut::EndAfterTheRelease: m_Battle->warstate = ZemmoManager::Win; break;
        }
        // The kit's release, as it comes after the cut in the same frame.
        uikit::UICamera::Notify(item, Managed("OnPress"), boxed(false));
        // The kit sends these two even when the drag has already been cancelled. They must find
        // nothing to release and must not start or place anything.
        uikit::UICamera::Notify(item, Managed("OnDragEnd"), nullptr);
        uikit::UICamera::hoveredObject = nullptr;
        EXPECT_FALSE(target->has_fuwen);
        EXPECT_TRUE(White(group, 1.0f));
        EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr);
        EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 2);
        if (c.cut == Cut::Pause)
        {
            // A tap while paused: the hidden area's cards take no touch.
            uikit::UICamera::Notify(item, Managed("OnPress"), boxed(true));
            EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr);
            // Play goes on again before the frame runs, so the checks below see the cards in an
            // area that is wanted, with the drag still gone and the first card usable.
            m_Screen->OnUIplayGame();
        }
        Frame(kStep);
        EXPECT_FALSE(engine::Object::op_Implicit(proxy));
        EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 2) << "both cards still in the bar";
        EXPECT_TRUE(group->Get(0)->can_use);
        target->get_gameObject()->SetActive(false);
        m_Scene->CellLeft->Clear();
        // The cards of this row are switched off and taken out of the list, so the next row counts
        // only its own two.
        for (int32_t i = 0; i < group->Count(); ++i)
            group->Get(i)->get_gameObject()->SetActive(false);
        m_Screen->m_ObjectFuwenLeft->Clear();
    }
}

// Cards dealt while the battle is paused wait and come in once it goes on, and a speed change
// while one grows in changes nothing of its timeline: the bars run on the battle clock.
TEST_F(BattleScreenTest, CardsDealtDuringAPauseWaitAndASpeedChangeLeavesTheGrowInAlone)
{
    // The battle is paused before anything is dealt. The 40 frames that follow would be enough for
    // two cards to be filed, which takes 25, so an empty bar is the work of the pause.
    m_Screen->OnIsplay();
    ASSERT_FALSE(m_Battle->IsPlay);
    m_Screen->Getupdataui(kLeftRune, 1);
    m_Screen->Getupdataui(kRightRune, 2);
    for (int frame = 0; frame < 40; ++frame)
        Frame(kStep);
    EXPECT_EQ(m_Screen->listnewfuwen->Count(), 2) << "nothing taken while paused";
    EXPECT_FALSE(m_Screen->IsOpenluen);
    m_Screen->OnUIplayGame();
    int firstFiled = -1;
    int frame = 0;
    // The loop runs until no card is queued and none is growing, and its counter then gives the
    // frame of the last filing. The speed change falls after frame 12, between the first card's
    // making in 9 and its filing in 16.
    for (; frame < 40 && m_Screen->listnewfuwen->Count() + (m_Screen->m_ObjectFuwenMove != nullptr ? 1 : 0) > 0; ++frame)
    {
        // Half-way through the first grow-in the speed goes to its top level.
        if (frame == 12)
            engine::Time::set_timeScale(3.2f);
        Frame(kStep);
        if (firstFiled < 0 && m_Screen->m_ObjectFuwenLeft->Count() == 1)
            firstFiled = frame + 1;
    }
    engine::Time::set_timeScale(1.0f);
    // The numbers 16 and 25 are the same as in the undisturbed timeline at the top of the file.
    // Had the bars followed the time scale of 3.2, the rest of the growth would have taken about a
    // third of the frames.
    EXPECT_EQ(firstFiled, 16) << "as at the normal speed";
    EXPECT_EQ(frame, 25);
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 1) << "filed once";
    EXPECT_EQ(m_Screen->m_ObjectFuwenRight->Count(), 1);
}

using gamebattle::ServerClinet;

// The networked battle's coordinator on one client: its control records go out in sync requests
// the tests read back; the other client's records are handed in as the battle screen would.
class CoordinatorTest : public BattleScreenTest
{
protected:
    // Gives the battle a fresh networked coordinator and makes this client the left player, number
    // 1 on its side. Several flags and counters live in the coordinator and last for a battle, so
    // sharing one between tests would carry them over.
    void SetUp() override
    {
        BattleScreenTest::SetUp();
        m_Link = New<ServerClinet>();
        m_Link->internet = true;
        m_Battle->Servercline = Ref<ServerClinet>(m_Link);
        m_Battle->GameData->PlayerLR = 1;
        m_Battle->M_Teamzhanghao = 1;
    }

    void TearDown() override
    {
        // The coordinator is let go before the battle it worked for is taken down.
        m_Link = nullptr;
        BattleScreenTest::TearDown();
    }

    // The bout or control record of the last sync sent, with a mark whether a sync went out since
    // the last call.
    Ref<msg::CBoutData> Sent()
    {
        // Null means that nothing has been sent since the last call. The mark moves with each
        // call, so tests call this once just to forget what was sent earlier. The record returned
        // is that of the latest sync, even if several went out.
        const int32_t now = SentBytes();
        const bool grew = now > m_Seen;
        m_Seen = now;
        return grew ? msg::SyncPkFight::Deserialize(uikittest::SentBody())->get_Boutdata() : Ref<msg::CBoutData>();
    }

    // Makes a record as the other client would send it. Serverlr holds either a code such as a
    // request or a claim, or a player number, and lsType names the sender or the one addressed.
    static Ref<msg::CBoutData> Record(int serverlr, int lsType, int bout = 0)
    {
        auto record = New<msg::CBoutData>();
        record->set_Serverlr(serverlr);
        record->set_LsType(lsType);
        record->set_Bout(bout);
        return record;
    }

    // Runs the computing client's turn check once every half second of real time; true when the
    // turn ran (it clears both acknowledgements).
    bool TurnRuns()
    {
        // Half a second passes before each check, so the number of checks is also a measure of
        // time. While the coordinator is still waiting at least one acknowledgement stays set, and
        // both clear only when the turn runs.
        Frame(0.5f);
        m_Link->OnBout(1);
        return !m_Link->Team_left && !m_Link->Team_Right;
    }

    // The checks until a turn runs, at most 20.
    int ChecksUntilTurn()
    {
        // Counts the successful check as well, so 1 means the turn ran at once. The limit of 20
        // checks, or 10 s, ends the loop if no turn ever runs.
        int checks = 1;
        while (!TurnRuns() && checks < 20)
            ++checks;
        return checks;
    }

    tavrec::gc::Root<ServerClinet> m_Link;
    int32_t m_Seen = 0;
};

// A computing request whose own echo returns within 1.5 s lets the next request claim the role
// with 101, and the claim's echo makes this client compute; a later echo clears the request, so
// the next call asks again. A refusal (401) addressed to this client ends its request and its role.
TEST_F(CoordinatorTest, AComputingRequestEchoedInTimeClaimsTheRoleAndALateOneAsksAgain)
{
    // The two delays lie on either side of the 1.5 s limit. The echo measures the client's own
    // connection: one fast enough may compute, a slow one has to ask again.
    const struct
    {
        float echoAfter;
        bool claims;
    } cases[] = {{1.0f, true}, {2.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.echoAfter);
        m_Link->players_ID = 2;
        m_Link->IS_Server = m_Link->B_ReServert = m_Link->B_CreatServer = false;
        // Drops whatever was sent before, so the request read below is the one made by this row.
        Sent();
        m_Link->RequestServer();
        Ref<msg::CBoutData> request = Sent();
        ASSERT_NE(request.Get(), nullptr);
        EXPECT_EQ(request->get_Serverlr(), ServerClinet::RequestCode);
        EXPECT_EQ(request->get_LsType(), 2);
        Frame(c.echoAfter);
        // The client gets its own request back, recognised by its number 2. It only takes the time
        // from it and must not answer, which is why nothing may be sent here.
        m_Link->ReceiveServerInternetBout(Record(ServerClinet::RequestCode, 2));
        EXPECT_EQ(m_Link->B_CreatServer, c.claims);
        EXPECT_EQ(m_Link->B_ReServert, c.claims);
        EXPECT_EQ(Sent().Get(), nullptr) << "its own request is not answered";
        m_Link->RequestServer();
        Ref<msg::CBoutData> next = Sent();
        ASSERT_NE(next.Get(), nullptr);
        EXPECT_EQ(next->get_Serverlr(), c.claims ? ServerClinet::ClaimCode : ServerClinet::RequestCode);
        if (!c.claims)
            continue;
        EXPECT_FALSE(m_Link->B_ReServert);
        m_Link->ReceiveServerInternetBout(Record(ServerClinet::ClaimCode, 2));
        EXPECT_TRUE(m_Link->IS_Server);
        EXPECT_EQ(m_Link->ServerID, 2);
        // The role follows the latest claim heard. When another client claims it, this one stops
        // computing and takes 3 as the number to follow, so that two clients do not compute at
        // once.
        m_Link->ReceiveServerInternetBout(Record(ServerClinet::ClaimCode, 3));
        EXPECT_FALSE(m_Link->IS_Server) << "another client's claim";
        EXPECT_EQ(m_Link->ServerID, 3);
    }
    m_Link->IS_Server = m_Link->B_ReServert = true;
    // A refusal names its addressee in LsType. The one for client 3 leaves this client's role
    // alone, and only the one for 2 takes the role and the open request away.
    m_Link->ReceiveServerInternetBout(Record(ServerClinet::RefusalCode, 3));
    EXPECT_TRUE(m_Link->IS_Server) << "a refusal of another client";
    m_Link->ReceiveServerInternetBout(Record(ServerClinet::RefusalCode, 2));
    EXPECT_FALSE(m_Link->IS_Server);
    EXPECT_FALSE(m_Link->B_ReServert);
}

// A request from a larger player number is answered with the speed record (102, the requester in
// Bout); when the answer's own echo is back within 1.0 s the requester is refused with 401, a
// slower one lets it be. A request from a smaller number is left to the others.
TEST_F(CoordinatorTest, ASpeedAnswerEchoedWithinASecondRefusesTheRequester)
{
    // This client has the number 1 and the requester 3, so it is the one to answer. It measures
    // its own speed by the echo of that answer and refuses the requester only if it proves fast,
    // at 0.5 s but not at 1.5 s.
    m_Link->players_ID = 1;
    const struct
    {
        float echoAfter;
        bool refuses;
    } cases[] = {{0.5f, true}, {1.5f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.echoAfter);
        Sent();
        m_Link->ReceiveServerInternetBout(Record(ServerClinet::RequestCode, 3));
        Ref<msg::CBoutData> answer = Sent();
        ASSERT_NE(answer.Get(), nullptr);
        EXPECT_EQ(answer->get_Serverlr(), ServerClinet::SpeedCode);
        EXPECT_EQ(answer->get_LsType(), 1);
        EXPECT_EQ(answer->get_Bout(), 3);
        Frame(c.echoAfter);
        // The echo carries the requester's number in Bout. That is how the refusal, sent only now,
        // knows whom to address.
        m_Link->ReceiveServerInternetBout(Record(ServerClinet::SpeedCode, 1, 3));
        Ref<msg::CBoutData> refusal = Sent();
        ASSERT_EQ(refusal.Get() != nullptr, c.refuses);
        if (c.refuses)
        {
            EXPECT_EQ(refusal->get_Serverlr(), ServerClinet::RefusalCode);
            EXPECT_EQ(refusal->get_LsType(), 3);
        }
    }
    // With its own number raised to 4 the same request comes from a smaller number, and this
    // client keeps silent.
    m_Link->players_ID = 4;
    m_Link->ReceiveServerInternetBout(Record(ServerClinet::RequestCode, 3));
    EXPECT_EQ(Sent().Get(), nullptr);
}

// Two clients computing: the one receiving a bout record of a smaller player number gives the role
// up and follows it (the record kept, the announced hero taken); the smaller one keeps computing.
// The waiting side's complaint (501) brings the computing client's limit nearer and means nothing
// to a following client.
TEST_F(CoordinatorTest, OfTwoClaimantsTheSmallerNumberComputesAndAComplaintHurriesOnlyTheComputingClient)
{
    // Both rows begin with this client computing and a bout record arriving from another that also
    // computes. Number 2 yields to 1, while 1 ignores the record of 2, so both clients reach the
    // same decision without asking each other.
    const struct
    {
        int own, other;
        bool keepsRole;
    } cases[] = {{2, 1, false}, {1, 2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.own);
        m_Link->players_ID = m_Link->ServerID = c.own;
        m_Link->IS_Server = true;
        // The marks of a lost connection are set beforehand. A record from the other client proves
        // that the connection works, so they are cleared whether the role is kept or not.
        m_Link->Is_ARP = m_Link->hasARP = true;
        auto bout = Record(c.other, c.other);
        // The announced hero is taken only together with the record. The client that keeps the
        // role decides on the hero itself, so its own value stays at 0.
        bout->set_AtId(6);
        m_Link->ReceiveServerInternetBout(bout);
        EXPECT_EQ(m_Link->IS_Server, c.keepsRole);
        EXPECT_EQ(m_Link->ServerID, c.keepsRole ? c.own : c.other);
        EXPECT_EQ(m_Link->boutdata.Get() == bout.Get(), !c.keepsRole);
        EXPECT_EQ(m_Link->AtID, c.keepsRole ? 0 : 6);
        EXPECT_FALSE(m_Link->Is_ARP);
        EXPECT_FALSE(m_Link->hasARP);
        m_Link->AtID = 0;
    }
    for (bool computes : {true, false})
    {
        m_Link->IS_Server = computes;
        // The complaint adds half a second to the time already waited, from 1.0 to 1.5, which
        // brings the limit closer. On a client that does not compute nothing is waiting, and the
        // value stays.
        m_Link->waritime = 1.0f;
        m_Link->ReceiveServerInternetBout(Record(ServerClinet::LongWaitCode, 3));
        EXPECT_FLOAT_EQ(m_Link->waritime, computes ? 1.5f : 1.0f);
    }
}

// The computing client runs a turn once both sides acknowledged; a silent side holds it 4 s from the
// fight's begin or the last turn, then counts as absent ("等待时间过长" logged) and its
// acknowledgement is assumed at every check, until an acknowledgement of its own (end code 0)
// clears the mark. A team replacement waits 2 s for the sides' end codes 7 and 8 the same way.
TEST_F(CoordinatorTest, MissingAcknowledgementsAreAssumedAfterTheirTimeUntilTheSideAnswersAgain)
{
    m_Link->players_ID = m_Link->ServerID = 1;
    m_Link->IS_Server = true;
    // The player has run a while before the fight begins: the wait starts with the fight.
    Frame(30.0f);
    m_Link->SetBegin(true);
    {
        ovrintest::LogCapture log;
        // At half a second per check, eight checks stay within the 4 s, the ninth passes them and
        // marks the right side as absent, and the tenth finds the assumed acknowledgement and runs
        // the turn.
        EXPECT_EQ(ChecksUntilTurn(), 10) << "8 checks within 4 s, the one that marks the silent side, then the turn";
        EXPECT_EQ(log.CountMessagesContaining("等待时间过长"), 1u);
        EXPECT_EQ(log.CountMessagesContaining("本机已掉线"), 0u) << "nothing went out unanswered";
    }
    EXPECT_TRUE(m_Link->Is_ARP_Right);
    // While the mark stands the full wait is not repeated. One check assumes the acknowledgement
    // and the next runs the turn, so an absent side costs two checks each turn and not ten.
    EXPECT_EQ(ChecksUntilTurn(), 2) << "the absent side's acknowledgement is assumed at the next check";
    EXPECT_EQ(ChecksUntilTurn(), 2);
    auto ack = New<msg::WarEndData>();
    // The record speaks for team 2, the right side, and its code 0 means that an action has been
    // shown. It both counts for the turn now due and takes the mark away, so the turn after it is
    // held for the full wait again.
    ack->set_Team(2);
    ack->set_Finish(0);
    m_Link->ReceiveServerEndEnddata(ack);
    EXPECT_FALSE(m_Link->Is_ARP_Right);
    EXPECT_EQ(ChecksUntilTurn(), 1) << "acknowledged";
    EXPECT_EQ(ChecksUntilTurn(), 10) << "the side answers for itself again";

    // A replacement the right side (answering again) does not finish.
    m_Link->Is_ARP_Right = false;
    const auto framesOfReplacement = [&] {
        // The left side is entered as finished from the start, so the right side is the only one
        // missing. The wait is set to 0 so that the time left from the turns above does not
        // shorten it.
        m_Link->Replacetheteam = m_Link->Re_left = true;
        m_Link->waritime = 0;
        int frames = 0;
        while (m_Link->Replacetheteam && frames < 20)
        {
            Frame(0.5f);
            m_Link->OnBout(1);
            ++frames;
        }
        return frames;
    };
    // The same pattern with 2 s: four frames within the limit, a fifth that marks the silent side
    // and a sixth that ends the replacement. With the mark already set it takes two.
    EXPECT_EQ(framesOfReplacement(), 6) << "2 s, the silent side marked, then the replacement ends";
    EXPECT_TRUE(m_Link->Is_ARP_Right);
    EXPECT_EQ(m_Link->Bout, 0);
    EXPECT_EQ(framesOfReplacement(), 2) << "its finish assumed";
    auto finished = New<msg::WarEndData>();
    // Code 8 is the right side's word that its replacement is finished. Like an acknowledgement,
    // it shows that the side is there and clears the mark.
    finished->set_Finish(8);
    m_Link->ReceiveServerEndEnddata(finished);
    EXPECT_FALSE(m_Link->Is_ARP_Right);
}

// With more than two syncs out unanswered, the wait that runs out shows the disconnection popup and
// logs "本机已掉线" once; the next end record removes the popup, and a bout record from the
// computing client clears the lost mark.
TEST_F(CoordinatorTest, ALostConnectionShowsThePopupUntilTheNextEndRecord)
{
    Prefab("gamescene/ui/ui_diaoxiang");
    Prefab("gamescene/ui/ui_onwait");
    m_Link->IS_Server = true;
    m_Link->players_ID = m_Link->ServerID = 1;
    m_Link->SetBegin(true);
    // Building a bout record is what raises the count of unanswered syncs. Three of them make it
    // more than two, the point from which a silence is put down to this client's own connection.
    for (int sync = 0; sync < 3; ++sync)
        m_Link->SetBoutdata();
    // The wait is counted from now, so the time spent on setting up is not part of it.
    m_Link->Oldwaritime = engine::Time::get_realtimeSinceStartup();
    {
        ovrintest::LogCapture log;
        // Stops at the first message, or after 12 checks if none comes. The count that follows
        // would show a message logged more than once.
        for (int check = 0; check < 12 && !log.HasMessageContaining("本机已掉线"); ++check)
            TurnRuns();
        EXPECT_EQ(log.CountMessagesContaining("本机已掉线"), 1u);
    }
    EXPECT_TRUE(engine::Object::op_Implicit(m_Screen->JumpOver));
    auto end = New<msg::WarEndData>();
    // Any end record shows that the server is heard again, so the popup goes. The lost mark itself
    // stays until a bout record comes, which the last lines of the test show.
    end->set_Finish(3);
    m_Link->ReceiveServerEndEnddata(end);
    EXPECT_FALSE(engine::Object::op_Implicit(m_Screen->JumpOver));
    EXPECT_TRUE(m_Link->Is_ARP);
    // The bout record comes from player 2 while this client follows. Such a record answers the
    // syncs sent, so it clears the mark and sets the count back to 0.
    m_Link->IS_Server = false;
    m_Link->ReceiveServerInternetBout(Record(2, 2));
    EXPECT_FALSE(m_Link->Is_ARP);
    EXPECT_EQ(m_Link->Num_degree, 0);
}

// A following client's third unanswered readiness report asks to compute (100) instead of a
// repeat; a watching client complains of the long wait (501) twice first. A sync's bout record
// reaches the coordinator, whose team numbers the follower takes (a team the side lacks refused);
// one after the battle's end is ignored.
TEST_F(CoordinatorTest, AFollowerLeftWaitingAsksToComputeAndTakesTheBoutRecordsItReceives)
{
    // Follows a client that does not compute and hears nothing: two repeats of its report, then a
    // request to take over the computing. The watcher part and the handling of incoming records
    // follow on the same coordinator.
    m_Link->players_ID = 2;
    m_Screen->SendInternet(1, 7);
    Sent();
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        Frame(1.5f);
        m_Screen->SendInternet(1, 7);
        Ref<msg::CBoutData> bout = Sent();
        ASSERT_NE(bout.Get(), nullptr);
        EXPECT_EQ(bout->get_Serverlr(), 0) << "a repeat carries the follower's bout record";
    }
    Frame(1.5f);
    // Each report carries a bout record and so raises the unanswered count. It is set back here
    // because a count of three would bring the disconnection popup in place of the request the
    // test is after.
    m_Link->Num_degree = 0;
    m_Screen->SendInternet(1, 7);
    Ref<msg::CBoutData> request = Sent();
    ASSERT_NE(request.Get(), nullptr);
    EXPECT_EQ(request->get_Serverlr(), ServerClinet::RequestCode);

    // A watcher has no readiness to report, so its first call only notes the action. Its later
    // calls send the complaint, which makes the computing client's wait run out sooner.
    m_Screen->Sendoutsider(m_Battle->GameData, 9);
    EXPECT_EQ(Sent().Get(), nullptr) << "a watcher's new action sends nothing";
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        Frame(1.5f);
        m_Screen->Sendoutsider(m_Battle->GameData, 9);
        Ref<msg::CBoutData> complaint = Sent();
        ASSERT_NE(complaint.Get(), nullptr);
        EXPECT_EQ(complaint->get_Serverlr(), ServerClinet::LongWaitCode);
    }

    m_Screen->Is_revaBegin = true;
    auto sync = New<msg::SyncPkFight>();
    auto bout = Record(1, 1);
    // The team numbers are the ones already on the field, so this record brings no replacement and
    // shows only that it reaches the coordinator and answers the open syncs.
    bout->set_TeamL(1);
    bout->set_TeamR(1);
    sync->set_Boutdata(bout);
    m_Screen->ApplySync(sync);
    EXPECT_EQ(m_Link->boutdata.Get(), bout.Get());
    EXPECT_EQ(m_Link->Num_degree, 0);

    // A team number the side has no team for is refused and the number kept.
    {
        ovrintest::LogCapture log;
        auto unknown = New<msg::SyncPkFight>();
        auto record = Record(1, 1);
        // The own side has no fifth team. Taking the number anyway would leave the battle pointing
        // at a team that does not exist, so the change is refused with a message and the number
        // stays at 1.
        record->set_TeamL(5);
        record->set_TeamR(1);
        unknown->set_Boutdata(record);
        m_Screen->ApplySync(unknown);
        EXPECT_TRUE(log.HasMessageContaining("team replacement refused"));
        EXPECT_EQ(m_Battle->m_OneselfCurwar_num, 1);
    }

    // After the battle's end a record changes nothing.
    m_Battle->Is_GameOver = true;
    m_Link->Num_degree = 2;
    auto late = New<msg::SyncPkFight>();
    late->set_Boutdata(Record(ServerClinet::ClaimCode, 2));
    m_Screen->ApplySync(late);
    EXPECT_FALSE(m_Link->IS_Server);
    EXPECT_EQ(m_Link->Num_degree, 2);
}

// Whatever the coordinator is handed when its battle, screen or side is gone is dropped without an
// exception, and told of once: the coordinator is made afresh for each battle.
TEST_F(CoordinatorTest, ARecordWithoutItsBattleScreenOrSideIsDroppedAndToldOfOnce)
{
    // Each row names what is handed in, whether a battle is present, the call itself and the words
    // expected in the log. The call is a function object, as some rows need the helpers captured
    // from around them.
    struct Case
    {
        const char* name;
        bool withBattle;
        std::function<void(Ref<ServerClinet>)> hand;
        const char* told;
    };
    auto rune = [] {
        auto placement = New<msg::FRuneData>();
        placement->set_Team(1);
        placement->set_Lplayer(1);
        placement->set_PosCell(2);
        placement->set_Id(11);
        return placement;
    };
    auto end = [] {
        auto record = New<msg::WarEndData>();
        record->set_Team(1);
        record->set_Finish(1);
        return record;
    };
    // The rows without a battle are told that the battle is missing. The last two have a battle
    // but lack the left team or the screen, so they reach further into the code before the gap is
    // found.
    const Case cases[] = {
        {"the round system", false, [](Ref<ServerClinet> link) { link->Init(); }, "a round system without a battle"},
        {"a turn", false, [](Ref<ServerClinet> link) { link->OnBout(1); }, "a turn without a battle"},
        {"a bout record", false, [](Ref<ServerClinet> link) { link->ReceiveServerInternetBout(Record(2, 2)); },
         "a bout record without a battle"},
        {"an end record", false, [&](Ref<ServerClinet> link) { link->ReceiveServerEndEnddata(end()); },
         "an end record without a battle"},
        {"a rune placement", false,
         [&](Ref<ServerClinet> link) {
             link->IS_Server = true;
             link->ReceiveServerInternetFrune(rune());
         },
         "a rune placement without a battle"},
        {"a rune placement on a side without its team", true,
         [&](Ref<ServerClinet> link) {
             link->IS_Server = true;
             ZemmoManager::_instance->ZemmoTeamLeft = nullptr;
             link->ReceiveServerInternetFrune(rune());
         },
         "a rune placement on the empty left cell 2"},
        {"a lost connection", true,
         [](Ref<ServerClinet> link) {
             ZemmoManager::_instance->mainui = nullptr;
             link->IS_Server = true;
             link->Replacetheteam = true;
             link->hasARP = true;
             link->Num_degree = 3;
             link->OnBout(1);
         },
         "a lost connection without a battle screen"},
    };
    // One row sets the battle's left team to null, so the team is kept here and put back after
    // each row together with the screen.
    Ref<gamebattle::ZemmoTeam> left = m_Battle->ZemmoTeamLeft;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The memory of what was already reported belongs to the coordinator. A new one for each
        // row lets each message appear once, and handing the same thing in twice shows that the
        // second time is silent.
        Ref<ServerClinet> link = New<ServerClinet>();
        link->internet = true;
        link->players_ID = link->ServerID = 1;
        ZemmoManager::_instance = c.withBattle ? Ref<ZemmoManager>(m_Battle) : Ref<ZemmoManager>();
        ovrintest::LogCapture log;
        EXPECT_NO_THROW(c.hand(link));
        EXPECT_NO_THROW(c.hand(link));
        EXPECT_EQ(log.CountMessagesContaining(std::string("ServerClinet: ") + c.told + ": the record is dropped"), 1u);
        // Counts the common ending of the messages as well, so a second message with different
        // words would not go unnoticed beside the expected one.
        EXPECT_EQ(log.CountMessagesContaining("the record is dropped"), 1u) << "once a battle";
        ZemmoManager::_instance = Ref<ZemmoManager>(m_Battle);
        m_Battle->ZemmoTeamLeft = left;
        m_Battle->mainui = Ref<WarMainUI>(m_Screen);
    }
}
}
}

namespace battletest
{
namespace
{
// The object has its own label, and the layout's text is in it before the component runs. The rows
// cover the three ways that text can survive or change: the key, the switch for using the table,
// and the label chosen.
TEST_F(BattleScreenTest, ALocalTextLabelShowsItsKeysTextAndAnEmptyKeyKeepsTheLayoutsText)
{
    // The table holds a single key, so a lookup of any other is a miss. A miss shows as empty
    // text, while an empty key is not looked up at all and leaves the label alone.
    gamedata::ConfigsData::ReadConfigText(Managed("LocalData"), Managed("Speed_Swar1,x1\n"));
    struct Case
    {
        const char* name;
        const char* key;
        bool fromTable;
        bool labelSet; // else the object's own label
        const char* shown;
    };
    const Case cases[] = {
        {"a key of the table", "Speed_Swar1", true, true, "x1"},
        {"an empty key keeps the layout's text", "", true, true, "layout"},
        {"a key the table lacks reads as empty", "open_Swar9", true, true, ""},
        {"not from the table", "Speed_Swar1", false, true, "layout"},
        {"without a label set, the object's own", "Speed_Swar1", true, false, "x1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<engine::GameObject> go = MakeObject("text");
        Ref<uikit::UILabel> own = Add<uikit::UILabel>(go);
        own->set_text(Managed("layout"));
        Ref<gamebattle::CUIString> text = Add<gamebattle::CUIString>(go);
        text->Bouttonname = Managed(c.key);
        text->b_LocalData = c.fromTable;
        if (c.labelSet)
            text->label = own;
        // The component sets the text when it runs, not when its fields are assigned. The fields
        // are therefore filled in first and a frame is run before the label is read.
        Frame(kStep);
        EXPECT_EQ(tavrec::vm::String::ToUtf8(own->get_text()), c.shown);
    }
}

// The bout record every sync carries: the own team's number on the left for side 1, on the right
// for side 2; the computing client names itself in Serverlr, a follower leaves 0. The coordinator's
// acknowledgement goes once per action within 2 s and eleven times again at most in a battle,
// while a new action's first goes at once.
TEST_F(CoordinatorTest, TheBoutRecordCarriesTheSidesTeamsAndAcknowledgementsRepeatElevenTimesAtMost)
{
    // The own side is at its second team and the other at its third. For a left player this gives
    // 2 and 3, for a right player 3 and 2, so both clients describe the same battle in the same
    // order.
    m_Battle->m_OneselfCurwar_num = 2;
    m_Battle->m_Curwar_num = 3;
    m_Link->players_ID = 4;
    const struct
    {
        int side;
        bool computes;
        int teamL, teamR, serverlr;
    } cases[] = {{1, false, 2, 3, 0}, {2, false, 3, 2, 0}, {1, true, 2, 3, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.side) + (c.computes ? " computing" : ""));
        m_Battle->GameData->PlayerLR = c.side;
        m_Link->IS_Server = c.computes;
        Ref<msg::CBoutData> bout = m_Link->SetBoutdata();
        EXPECT_EQ(bout->get_TeamL(), c.teamL);
        EXPECT_EQ(bout->get_TeamR(), c.teamR);
        EXPECT_EQ(bout->get_Serverlr(), c.serverlr);
        EXPECT_EQ(bout->get_LsType(), 4);
    }
    // Each of the three records made above raised the count of unanswered syncs by one, whether
    // this client computed or followed.
    EXPECT_EQ(m_Link->Num_degree, 3);

    m_Link->IS_Server = false;
    Sent();
    // The acknowledgement travels with a bout record, so Sent is not null when one goes out. The
    // action's number is read from the end record in the same message.
    m_Link->SendEndWar(5, 1);
    ASSERT_NE(Sent().Get(), nullptr) << "a new action";
    EXPECT_EQ(msg::SyncPkFight::Deserialize(uikittest::SentBody())->get_Enddata()->get_IdWar(), 5);
    Frame(1.5f);
    m_Link->SendEndWar(5, 1);
    EXPECT_EQ(Sent().Get(), nullptr) << "within 2 s";
    int repeats = 0;
    // Each call waits 2.5 s, long enough to be allowed to repeat. Of the 14 calls 11 send and the
    // last three do not, so the limit is reached inside the loop.
    for (int call = 0; call < 14; ++call)
    {
        Frame(2.5f);
        m_Link->SendEndWar(5, 1);
        repeats += Sent().Get() != nullptr;
    }
    EXPECT_EQ(repeats, 11);
    // The first notice of a new action is never counted as a repeat and always goes. Its own
    // repeat does not, because the eleven are shared by the whole battle and are not given again
    // for each action.
    m_Link->SendEndWar(6, 1);
    EXPECT_NE(Sent().Get(), nullptr) << "the next action's first goes";
    Frame(2.5f);
    m_Link->SendEndWar(6, 1);
    EXPECT_EQ(Sent().Get(), nullptr) << "the repeats of the battle are spent";
}

// A networked fight's fall (an arena PvP's last enemy team, FXServer 5): the knock-out plays, its
// banner missing, for a second, then the battle waits in Over with nothing decided and nothing
// reported until the server's end record names the winner; a fall with a next team (FXServer 2)
// brings it on and sets the fight up again from Takesplace.
TEST_F(CoordinatorTest, ANetworkedFallPlaysTheKnockOutAndWaitsForTheServersEndRecord)
{
    // Steps the battle's states by hand, without frames: Haswar while the knock-out plays, Over
    // while the outcome is open, and then either the result or the next team.
    m_Battle->wartype = gamebattle::WarType::VSPVP;
    m_Battle->FXServer = 5;
    m_Battle->warstate = ZemmoManager::Haswar;
    // The battle's own step is a quarter of a second, so the banner's second takes four calls. The
    // prefab is not provided, which shows that a missing banner does not hold the battle up.
    m_Battle->m_Updatetime = 0.25f;
    int frames = 0;
    for (; m_Battle->warstate == ZemmoManager::Haswar && frames < 10; ++frames)
        m_Battle->OnHaswar();
    EXPECT_EQ(frames, 4) << "a second of the banner, the creating call's quarter among it";
    ASSERT_EQ(m_Battle->warstate, ZemmoManager::Over);
    // Over is entered twice to show that it is a waiting state. The outcome code is used up and
    // set to 0, yet neither a win nor the end of the game follows from it on this client.
    m_Battle->OnOver();
    m_Battle->OnOver();
    EXPECT_EQ(m_Battle->warstate, ZemmoManager::Over);
    EXPECT_EQ(m_Battle->FXServer, 0);
    EXPECT_FALSE(m_Battle->Is_GameOver);
    Ref<msg::WarEndData> end = New<msg::WarEndData>();
    // The code 1 names the left player's side as the winner. This client is the left player, so
    // for it the record means a win.
    end->set_Finish(1);
    m_Link->ReceiveServerEndEnddata(end);
    EXPECT_EQ(m_Battle->warstate, ZemmoManager::Win);

    m_Battle->warstate = ZemmoManager::Over;
    // This code stands for the other side's next team. Over then leads on to Takesplace at once
    // and clears the code, so the same fall is not handled a second time.
    m_Battle->FXServer = 2;
    m_Battle->OnOver();
    EXPECT_EQ(m_Battle->warstate, ZemmoManager::Takesplace);
    EXPECT_EQ(m_Battle->FXServer, 0);
    EXPECT_EQ(m_Battle->M_Teamzhanghao, m_Battle->Player_ID == m_Battle->m_OneselfCurwar_num ? 1 : 3);
}

// The ring's pulse follows the pointer's own frames: begun after any number of frames, it is the same
// size on each of its frames (from the game's time since its start, a pointer shot after a sign-in
// a frame longer showed another size).
TEST_F(RuneDragTest, TheTutorialPointersRingPulsesAlikeWheneverThePointerBegins)
{
    m_Battle->wartype = gamebattle::WarType::Guide;
    GameTime::set_cell_pos(5);
    Ref<gamebattle::CGameGuidelines> pointer = Add<gamebattle::CGameGuidelines>(MakeObject("tutorial pointer"));
    pointer->uishouzhi = Add<uikit::UISprite>(MakeObject("finger"));
    pointer->uiquan = Add<uikit::UISprite>(MakeObject("ring"));
    std::vector<float> first;
    // The pointer is started again after 0, 1, 7 and 23 further frames. The numbers share no
    // common step, so a pulse tied to a running clock would be caught at a different point of its
    // swing.
    for (int before : {0, 1, 7, 23})
    {
        SCOPED_TRACE(before);
        for (int i = 0; i < before; ++i)
            Frame(1.0f / 30.0f);
        // This call has to set the pulse back to its beginning. It comes right before the 40
        // measured frames, so each series starts at the same place.
        pointer->InitGuide(1);
        std::vector<float> sizes;
        for (int i = 0; i < 40; ++i)
        {
            Frame(1.0f / 30.0f);
            sizes.push_back(pointer->uiquan->get_transform()->get_localScale().x);
        }
        if (first.empty())
            first = sizes;
        // The sizes are compared for exact equality. This can be asked because the same steps of
        // time are added up from the same start, so even the rounding is the same.
        EXPECT_EQ(sizes, first);
    }
    // Without this check a ring that never changes its size would pass the comparison above, since
    // equal series are all it asks for.
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 1.4f) << "it pulses";
    GameTime::set_cell_pos(0);
}
}
}

namespace battletest
{
namespace
{
// The computing client of a versus battle tells the server which side won once the knock-out of
// the deciding fall has played (FXServer 5: its own side, 4: the other), in the shared battle's
// sides (1 the left player's): nothing before the banner's second, one end record after it, none
// for a team change or on a client that does not compute.
TEST_F(BattleScreenTest, ANetworkedFightsDecidingFallIsReportedOnceItsKnockOutHasPlayed)
{
    struct Case
    {
        const char* what;
        int playerLR;
        int outcome; // FXServer
        bool computes;
        int reported; // the end record's Finish, 0 for none
    };
    // The battle's code says whether the own side won (5) or lost (4), the report says which
    // player's side did. For a right player the two are turned round: a win is reported as 2 and a
    // loss as 1.
    const Case cases[] = {
        {"the left player's side won", 1, 5, true, 1},
        {"the right player's side won", 2, 5, true, 2},
        {"the left player's side lost", 1, 4, true, 2},
        {"the right player's side lost", 2, 4, true, 1},
        {"the other side's next team comes", 1, 2, true, 0},
        {"a client that does not compute", 1, 5, false, 0},
    };
    Prefab("gamescene/ui/ko");
    // Frames of 1/16 s, which add up to the banner's second exactly.
    constexpr float frame = 0.0625f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Battle->wartype = gamebattle::WarType::VSPVP;
        // Each row has a new coordinator, so nothing sent or counted for the row before affects
        // it. Only the client with IS_Server set may report, or the server would be told of the
        // same fall twice.
        m_Battle->Servercline = New<gamebattle::ServerClinet>();
        m_Battle->Servercline->internet = true;
        m_Battle->Servercline->IS_Server = c.computes;
        m_Battle->GameData->PlayerLR = c.playerLR;
        m_Battle->FXServer = c.outcome;
        m_Battle->warstate = ZemmoManager::Haswar;
        m_Screen->Ko_time = 0;
        m_Battle->m_Updatetime = frame;
        const int32_t before = SentBytes();
        // Fifteen steps make 15/16 s, one short of the second, and nothing may have been sent by
        // then. The sixteenth ends the banner, and the report goes out in that same call.
        for (int i = 0; i < 15; ++i)
            m_Battle->OnHaswar();
        EXPECT_EQ(m_Battle->warstate, ZemmoManager::Haswar) << "the banner plays for a second";
        EXPECT_EQ(SentBytes(), before) << "nothing is reported while it plays";
        m_Battle->OnHaswar();
        EXPECT_EQ(m_Battle->warstate, ZemmoManager::Over);
        if (c.reported == 0)
        {
            EXPECT_EQ(SentBytes(), before);
            continue;
        }
        ASSERT_GT(SentBytes(), before);
        Ref<msg::WarEndData> end = msg::SyncPkFight::Deserialize(uikittest::SentBody())->get_Enddata();
        ASSERT_NE(end.Get(), nullptr);
        // The side that won is in Finish. Team and IdWar have the same values, 1 and 0, in each
        // row that reports.
        EXPECT_EQ(end->get_Team(), 1);
        EXPECT_EQ(end->get_Finish(), c.reported);
        EXPECT_EQ(end->get_IdWar(), 0);
    }
}
}
}

namespace battletest
{
namespace
{
// A networked fight's falls on one client, its fighters on the cells with the lives given.
class NetworkedFallTest : public CoordinatorTest
{
protected:
    // Fills both sides afresh, a fighter on cell 1 of the left and one on cell 4 of the right. The
    // own side always stands on the left, whichever player this client is. A life of 0 is a fall
    // here, although the star count still takes such a hero as standing.
    void Fighters(bool leftFalls, bool rightFalls)
    {
        OpenSides(Ref<ZemmoManager>(m_Battle));
        MakeFighter(1, 1)->Cur_lift = leftFalls ? 0 : 100;
        MakeFighter(2, 4)->Cur_lift = rightFalls ? 0 : 100;
    }

    // The end record of the last sync sent since the mark, null when none went out.
    Ref<msg::WarEndData> EndSentSince(int32_t mark)
    {
        // The end record of the latest sync, but only if something was sent after the mark. Null
        // therefore means either that nothing went out or that the sync carried no end record.
        return SentBytes() > mark ? msg::SyncPkFight::Deserialize(uikittest::SentBody())->get_Enddata() : Ref<msg::WarEndData>();
    }
};

// A fall tells the server what follows it, in the shared battle's codes: a side without a team
// left decides the fight (the own side's loss first when both fell), which every client takes at
// once with its knock-out (the computing client reports it once the banner has played); else the
// computing client announces the change once (5 the left player's side moves on to the team, 6
// the right player's, 4 both) and goes on fighting until the server's end record brings it, as a
// follower does, which announces nothing.
TEST_F(NetworkedFallTest, AFallDecidesTheFightOrAnnouncesTheTeamChangeOnce)
{
    // Each row gives who falls, how many teams each side has and what must follow. With both sides
    // at team 1, a count of 1 means the last team has fallen and decides the fight, while 2 or
    // more means a change, announced with the number of the next team.
    struct Case
    {
        const char* what;
        int playerLR;
        bool computes;
        bool leftFalls, rightFalls;
        int ownTeams, otherTeams;
        int outcome; // FXServer of a decided fight, 0 for a change
        int finish, team; // the change announced, 0 for none
    };
    // The codes are seen from the shared battle, the cells from this client. When the right cells
    // fall, the opponent moves on: for the left player that is the right player's side, code 6,
    // and for the right player it is the left player's side, code 5.
    const Case cases[] = {
        {"the opponent's last team fell", 1, true, false, true, 1, 1, 5, 0, 0},
        {"the own last team fell", 2, true, true, false, 1, 2, 4, 0, 0},
        {"both fell, the opponent's last", 1, true, true, true, 2, 1, 5, 0, 0},
        {"both fell, the own last first", 1, true, true, true, 1, 1, 4, 0, 0},
        {"both fell, the own last, the opponent's not", 2, true, true, true, 1, 2, 4, 0, 0},
        {"the opponent moves on, this the left player", 1, true, false, true, 1, 2, 0, 6, 2},
        {"the opponent moves on, this the right player", 2, true, false, true, 1, 2, 0, 5, 2},
        {"the own side moves on, this the left player", 1, true, true, false, 3, 1, 0, 5, 2},
        {"the own side moves on, this the right player", 2, true, true, false, 2, 1, 0, 6, 2},
        {"both move on", 1, true, true, true, 2, 2, 0, 4, 1},
        {"a follower's deciding fall", 2, false, false, true, 1, 1, 5, 0, 0},
        {"a follower's team change", 1, false, false, true, 1, 2, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fighters(c.leftFalls, c.rightFalls);
        m_Battle->wartype = gamebattle::WarType::VSPVP;
        m_Battle->GameData->PlayerLR = c.playerLR;
        m_Battle->m_Oneself_num = c.ownTeams;
        m_Battle->m_monwar_num = c.otherTeams;
        m_Battle->m_OneselfCurwar_num = m_Battle->m_Curwar_num = 1;
        m_Battle->warstate = ZemmoManager::War;
        m_Battle->FXServer = 0;
        m_Link->IS_Server = c.computes;
        m_Link->Replacetheteam = false;
        // A time left over from an earlier banner would end the new one at once. The value 1.5
        // makes sure that the fall itself sets it back to 0.
        m_Screen->Ko_time = 1.5f;
        const int32_t mark = SentBytes();
        EXPECT_TRUE(m_Battle->OnWinfail());
        EXPECT_EQ(m_Battle->FXServer, c.outcome);
        EXPECT_EQ(m_Battle->warstate, c.outcome != 0 ? ZemmoManager::Haswar : ZemmoManager::War);
        if (c.outcome != 0)
            EXPECT_EQ(m_Screen->Ko_time, 0.0f) << "the knock-out plays from its start";
        Ref<msg::WarEndData> sent = EndSentSince(mark);
        if (c.finish == 0)
        {
            EXPECT_EQ(sent.Get(), nullptr) << "nothing announced";
            continue;
        }
        ASSERT_NE(sent.Get(), nullptr);
        EXPECT_EQ(sent->get_Finish(), c.finish);
        EXPECT_EQ(sent->get_Team(), c.team);
        EXPECT_TRUE(m_Link->Replacetheteam) << "the turns are held";
        const int32_t again = SentBytes();
        // The battle is still in the fight and the fallen are still there, so the next check sees
        // the same fall again. The held turns are the mark that it has been announced, and the
        // server is not told twice.
        EXPECT_TRUE(m_Battle->OnWinfail());
        EXPECT_EQ(SentBytes(), again) << "announced once";
    }
}

// A follower ready for the next action takes a fall that decides the fight instead of reporting:
// its knock-out plays, as on the computing client; for a team change, or with nobody fallen, it
// reports that it has shown the action.
TEST_F(NetworkedFallTest, AFollowerReadyAfterADecidingFallPlaysTheKnockOutInsteadOfReporting)
{
    const struct
    {
        const char* what;
        bool rightFalls;
        int otherTeams;
        bool knockOut;
    } cases[] = {{"the opponent's last team fell", true, 1, true}, {"the opponent moves on", true, 2, false}, {"nobody fell", false, 1, false}};
    // Each row gets a new action number. The acknowledgement of a new action goes out at once, so
    // a row without a report is silent by decision and not because of the wait between repeats.
    int32_t idWar = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fighters(false, c.rightFalls);
        m_Battle->wartype = gamebattle::WarType::VSPVP;
        m_Battle->m_Oneself_num = 1;
        m_Battle->m_monwar_num = c.otherTeams;
        m_Battle->m_OneselfCurwar_num = m_Battle->m_Curwar_num = 1;
        m_Battle->warstate = ZemmoManager::War;
        m_Battle->FXServer = 0;
        m_Battle->begin = true;
        m_Battle->m_at_Zemmo = m_Battle->ZemmoTeamLeft->Find(1);
        m_Battle->ID_war = ++idWar;
        // The waiting times are set so that the single call below is the one in which the follower
        // is ready for the next action. What it does at that moment is the whole of the test.
        m_Battle->G_WaitTime = 0.5f;
        m_Battle->wait_time = 1.0f;
        m_Link->IS_Server = false;
        const int32_t mark = SentBytes();
        m_Battle->OnWarIniternet(0.05f);
        EXPECT_EQ(m_Battle->warstate, c.knockOut ? ZemmoManager::Haswar : ZemmoManager::War);
        Ref<msg::WarEndData> sent = EndSentSince(mark);
        if (c.knockOut)
        {
            EXPECT_EQ(sent.Get(), nullptr) << "no report";
            continue;
        }
        ASSERT_NE(sent.Get(), nullptr);
        // The code 0 is the plain acknowledgement that the action has been shown. Even with an
        // opponent fallen it is all a follower sends when another team is to come.
        EXPECT_EQ(sent->get_Finish(), 0);
        EXPECT_EQ(sent->get_IdWar(), idWar);
    }
}

// The server's team change (here 6: the right player's side moves on, seen by the left player)
// answers the readiness reports and restarts the replacement pause; the knock-out plays from its
// start, and its banner goes once the next team has come on. Back on the field the player tells
// the others its side stands (7), and the computing client's turns wait for both sides' word.
TEST_F(NetworkedFallTest, ATeamChangePlaysTheKnockOutThenHidesTheBannerAndTheSidesSayTheyStand)
{
    // The banner needs its own component here, because the test looks at whether it is shown or
    // hidden and not only at how long it lasts.
    Add<gamebattle::CKO>(Prefab("gamescene/ui/ko"));
    Prefab("gamescene/ui/fightingicon");
    Fighters(false, true);
    m_Battle->wartype = gamebattle::WarType::VSPVP;
    m_Battle->ZemmoMonsterTeam->Add(m_Battle->ZemmoTeamRight);
    Ref<gamebattle::ZemmoTeam> next = New<gamebattle::ZemmoTeam>();
    // A new fighter enters the team now on the field, so it is put into the next team and then
    // taken out of the present one. Otherwise the present right side would still have a living
    // fighter.
    next->heroteam->Set(5, MakeFighter(2, 5));
    m_Battle->ZemmoTeamRight->heroteam->Remove(5);
    m_Battle->ZemmoMonsterTeam->Add(next);
    m_Battle->m_monwar_num = 2;
    m_Battle->m_Oneself_num = m_Battle->m_OneselfCurwar_num = m_Battle->m_Curwar_num = 1;
    m_Battle->Player_ID = 1;
    m_Link->SetBegin(true);
    m_Link->IS_Server = true;
    m_Link->players_ID = m_Link->ServerID = 1;
    // The marks of a finished pause, two resends and an old banner time are set beforehand. The
    // team change has to clear each of them, and starting from 0 would hide it if one were
    // forgotten.
    m_Link->Re_left = m_Link->Re_right = true;
    m_Screen->Enddiaoxian = 2;
    m_Screen->Ko_time = 1.5f;
    m_Battle->m_Updatetime = 0.25f;

    auto change = New<msg::WarEndData>();
    change->set_Finish(6);
    change->set_Team(2);
    m_Link->ReceiveServerEndEnddata(change);
    EXPECT_EQ(m_Battle->warstate, ZemmoManager::Haswar);
    EXPECT_EQ(m_Battle->m_Curwar_num, 2);
    EXPECT_EQ(m_Screen->Enddiaoxian, 0) << "the reports are answered";
    EXPECT_TRUE(m_Link->Replacetheteam);
    EXPECT_FALSE(m_Link->Re_left || m_Link->Re_right) << "the pause waits afresh";
    EXPECT_EQ(m_Screen->Ko_time, 0.0f);
    int frames = 0;
    // Four steps of a quarter second make the banner's second. The current team number has already
    // gone up to 2, but the next team itself comes on only in the following state.
    for (; m_Battle->warstate == ZemmoManager::Haswar && frames < 10; ++frames)
        m_Battle->OnHaswar();
    EXPECT_EQ(frames, 4) << "a second of the banner";
    ASSERT_TRUE(engine::Object::op_Implicit(m_Screen->c_ko));
    // B_start is false while the banner is shown and true once it has been hidden. The banner is
    // kept and used again for the next fall, which the later call shows.
    EXPECT_FALSE(m_Screen->c_ko->B_start) << "shown";
    m_Battle->OnOver();
    EXPECT_EQ(m_Battle->warstate, ZemmoManager::Takesplace);
    EXPECT_EQ(Ref<gamebattle::ZemmoTeam>(m_Battle->ZemmoTeamRight).Get(), next.Get());
    EXPECT_TRUE(m_Screen->c_ko->B_start) << "the banner hidden once the next team has come on";
    m_Screen->Ko_time = 0; // as the next fall sets it
    m_Screen->OnPlayAnimKO(0.25f);
    EXPECT_FALSE(m_Screen->c_ko->B_start) << "the next knock-out shows it again";

    const int32_t mark = SentBytes();
    // Starting the fight again sends this client's own word that its side stands, code 7 for the
    // left player. It goes out also on the computing client, which takes it from the echo like the
    // others.
    m_Battle->OnStartWar();
    Ref<msg::WarEndData> standing = EndSentSince(mark);
    ASSERT_NE(standing.Get(), nullptr);
    EXPECT_EQ(standing->get_Finish(), 7);
    EXPECT_EQ(m_Battle->M_Teamzhanghao, 1);
    EXPECT_EQ(m_Battle->warstate, ZemmoManager::War);
    // One side's word is not enough. The turn check leaves the replacement in force until code 8
    // has come from the right side as well, and half a second passes before each check so that the
    // 2 s limit is not reached.
    m_Link->ReceiveServerEndEnddata(standing);
    Frame(0.5f);
    m_Link->OnBout(1);
    EXPECT_TRUE(m_Link->Replacetheteam) << "the other side has not said it stands";
    auto other = New<msg::WarEndData>();
    other->set_Finish(8);
    m_Link->ReceiveServerEndEnddata(other);
    Frame(0.5f);
    m_Link->OnBout(1);
    EXPECT_FALSE(m_Link->Replacetheteam);
}

// A drag's every frame hovers the same cell: the icon stays, and once the cell is gone from its
// object the same object lights nothing and a release there places nothing.
TEST_F(RuneDragTest, HoveringTheSameCellEachFrameKeepsItsIconUntilTheCellIsGone)
{
    Ref<gamebattle::FuwenCell> a = Cell(1, 1);
    tavrec::vm::ListOf<WarFuwenBase> group = Group(kLeftRune, 1);
    group->Get(0)->OnPressRune(true);
    Ref<gamebattle::WarFuwenMove> proxy = gamebattle::WarFuwenMove::_inst;
    ASSERT_TRUE(engine::Object::op_Implicit(proxy));
    Ref<engine::GameObject> under = a->get_gameObject();
    // Moving and hovering alternate as they do in a real drag. The cell hovered over is also the
    // one left behind, so restoring the old cell's frame must not wipe out the icon just shown.
    for (int frame = 0; frame < 3; ++frame)
        proxy->OnDragDropMove(engine::Vector3{1.0f, 0.0f, 0.0f}), proxy->OnHoverOver(under);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(a->sprite->get_spriteName()), "rune_" + std::to_string(kLeftRune));
    EXPECT_EQ(proxy->Cfuwen2.Get(), a.Get());
    // Only the cell component is destroyed, while its object stays and is still under the finger.
    // The proxy has to look for the cell anew on each hover and not trust the one it remembers.
    engine::Object::DestroyImmediate(a);
    proxy->OnHoverOver(under);
    EXPECT_EQ(proxy->Cfuwen.Get(), nullptr);
    EXPECT_EQ(proxy->Cfuwen2.Get(), nullptr);
    // The object no longer has a cell, so the release is treated like one outside any cell: the
    // drag ends and the cards get their colour back.
    proxy->OnDragDropRelease(under);
    EXPECT_EQ(gamebattle::WarFuwenMove::_inst.Get(), nullptr) << "cancelled";
    EXPECT_TRUE(White(group, 1.0f));
}
}
}

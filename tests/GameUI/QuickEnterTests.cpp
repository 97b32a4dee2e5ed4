// The feature navigation: the opening-level gate and its tip, a screen's prefab loaded under the UI
// root once and reused, the starting values handed to the screen, entering on top, and every
// coroutine form against its immediate one (the same screen and calls, one frame later, with the
// new screen's Start run before its OnEnter).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Msg/Classes/ActivityMon.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/MonData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UIWanted.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/Main/UIEnterClick.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIResetTransform.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UI;
using gameui::UIGlobal;
using gameui::UIManager;
using gameui::UIQuickEnter;
using gameuitest::NavScreen;

// The packaged resources the tests' prefabs stand in, by lower-case path (main thread only).
std::vector<std::pair<std::string, int32_t>> s_QuickEnterPrefabs;

// The comparison is exact, so the caller has to ask with the lower-case path that MakePrefab
// stores. Ids of several prefabs stored at one path are appended in the order they were added. A
// path nobody stored leaves the list untouched, which is how the tests play a missing prefab.
void QuickEnterPrefabsInPath(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    for (const auto& [stored, id] : s_QuickEnterPrefabs)
        if (stored == path)
            instanceIDs.push_back(id);
}

// A configuration table as the game holds it: rows by numeric id. The fixture saves and replaces
// whole tables of this shape instead of editing the shared ones.
template <class Row>
using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

// One screen of a test prefab: its object's name, identity and class (0 NavScreen, 1 B, 2 C).
struct PrefabScreen
{
    // Used when the prefab has several screens, as the name of the child that carries this one. A
    // lone screen sits on the prefab's root, whose name comes from the path, and this name is then
    // ignored.
    const char* name;
    UI identity;
    // Screens register under their class name, so two screens of one class cannot be told apart in
    // the registry. A test that needs several at once gives each its own kind and looks them up as
    // NavScreen, NavScreenB and NavScreenC.
    int kind = 0;
    // False leaves the screen without its myPanel, which makes the manager refuse to enter it
    // although its prefab loads.
    bool complete = true;
};

class QuickEnterTest : public ScriptFrameTest
{
protected:
    // The lookup hooks and configuration tables are saved before they are replaced, and the stack
    // is reset last, when the root, the navigation and the manager exist.
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        BindKeepAcrossLoads(); // the battle entry switches to the battle level
        m_Log.emplace();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The hooks are process-wide. The previous set is kept whole so that TearDown can put back
        // both entries changed here.
        m_PreviousHooks = GetResourceTableHooks();
        GetResourceTableHooks().resourcesInPath = &QuickEnterPrefabsInPath;
        // The test prefabs have no packaged dependencies, so preloading them is made to do
        // nothing.
        GetResourceTableHooks().preloadDependencies = [](int32_t) {};
        s_QuickEnterPrefabs.clear();
        // These hold the shared tables for the length of the test. The section and chapter tables
        // are saved here too, although only a test that needs them replaces them.
        m_OpenLv = ConfigsData::cfg_openLv;
        m_Sections = ConfigsData::cfg_FB_Section;
        m_Chapters = ConfigsData::cfg_FB_Chapter;
        auto openLv = tavrec::vm::New<Rows<ConfigsData::TxtOpenLv>>();
        // Every gated feature but the camp battle (22), which has no row.
        for (uint32_t feature : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 24u, 26u})
        {
            // Each row opens its feature at level 10. A player at 10 passes and one at 9 is
            // refused, so the two sides of the gate are one level apart.
            auto row = tavrec::vm::New<ConfigsData::TxtOpenLv>();
            row->action = feature;
            row->lv = 10;
            openLv->Add(feature, row);
        }
        ConfigsData::cfg_openLv = openLv;
        // The player stands exactly at the opening level, so gated features are open unless a test
        // lowers the level, removes the player data or asks for a feature without a row.
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(10);
        UIGlobal::playerdata = player;

        // The root is made first, so it already stands when the navigation component is added to
        // an object outside it. Screens are expected to load as its children, and Loaded() counts
        // them there.
        m_Root = MakeObject("UI Root");
        // The box object is inactive before its component is added, and the instance is assigned
        // by hand rather than left to the component. TearDown clears that pointer again.
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        m_Enter = Add<UIQuickEnter>(MakeObject("QuickEnter"));
        m_Manager = Add<UIManager>(MakeObject("UIManager"));
        ResetStack();
    }
    // The base class is torn down first, while the test's hooks and tables are still in place for
    // whatever the objects do on their way out. After that the shared state is put back.
    void TearDown() override
    {
        ScriptFrameTest::TearDown();
        GetResourceTableHooks() = m_PreviousHooks;
        s_QuickEnterPrefabs.clear();
        ConfigsData::cfg_openLv = m_OpenLv.Get();
        ConfigsData::cfg_FB_Section = m_Sections.Get();
        ConfigsData::cfg_FB_Chapter = m_Chapters.Get();
        // These statics outlive the fixture's objects. Left as they are, they would point the next
        // test at screens, a root and a message box that no longer belong to a living scene.
        gameui::UIBoxManager::instance = nullptr;
        UIQuickEnter::UIRoot = nullptr;
        UIManager::mUIScript->Clear();
        UIManager::openUIScript->Clear();
        UIManager::curScript = nullptr;
        UIManager::recScript = nullptr;
        UIGlobal::Reset();
    }
    // The main city alone open, nothing loaded under the UI root.
    void ResetStack()
    {
        // The walk goes from the last child down, so an index still to be visited stays valid even
        // if a child leaves the list at once.
        for (int i = m_Root->get_transform()->get_childCount() - 1; i >= 0; --i)
            engine::Object::Destroy(m_Root->get_transform()->GetChild(i)->get_gameObject());
        // Destroy takes effect at the end of a frame. Without this frame the old copies would
        // still be children of the root and Loaded() would count them. The registries are cleared
        // afterwards, when the copies are gone.
        Frame();
        UIManager::mUIScript->Clear();
        UIManager::openUIScript->Clear();
        UIGlobal::openUI->Clear();
        // Depth 10 with no open screens is the state of the main city alone. The battle entry is
        // later expected to return to the same 10.
        UIGlobal::curDepth = 10;
        UIGlobal::currentUI = UI::MAIN;
        // Entered() assumes wanted type 0 unless told otherwise, so a difficulty left over from an
        // earlier case would change the expected text of OnEnter.
        UIGlobal::wantedType = 0;
        UIGlobal::commonTips->Clear();
        // Cleared last, so that calls recorded while the old screens were going away are not taken
        // for calls of the next case. The stored prefabs and the player's level are kept: a test
        // may make its prefabs once and reset the stack between its cases.
        gameui::ClearRecordedCalls();
    }
    // A prefab stored at the path: one screen on its root, or several on children of it. Made
    // while no registry is there, so that only its copies register.
    Ref<engine::GameObject> MakePrefab(const char* path, std::initializer_list<PrefabScreen> screens)
    {
        // The manager's instance is taken away while the prefab is built and put back before
        // returning. Otherwise the prefab's own screen would register under its class name, and
        // the navigation would find it and skip loading a copy.
        Ref<UIManager> manager = UIManager::instance;
        UIManager::instance = nullptr;
        const std::string text(path);
        // The object takes the part after the first slash, so "UIPrefabs/Arena" becomes "Arena".
        // With no slash, find gives npos, npos + 1 wraps to 0, and the whole text is the name.
        Ref<engine::GameObject> root = MakeObject(text.substr(text.find('/') + 1).c_str());
        for (const PrefabScreen& s : screens)
        {
            // A single screen goes on the root itself. With several, each gets a child object, so
            // one load brings them all in one copy.
            Ref<engine::GameObject> go = screens.size() == 1 ? root : MakeObject(s.name, root.Get());
            Ref<NavScreen> screen = s.kind == 1   ? Ref<NavScreen>(Add<gameuitest::NavScreenB>(go).Get())
                                    : s.kind == 2 ? Ref<NavScreen>(Add<gameuitest::NavScreenC>(go).Get())
                                                  : Add<NavScreen>(go);
            // Skipping the panel is the whole difference between a complete screen and one that is
            // refused on entering.
            if (s.complete)
                screen->myPanel = MakePanel("Panel", 0, go);
            // The object shown and hidden as the screen's content. It is a separate child, so a
            // test can hide it and see whether entering shows it again.
            screen->ui_cur = MakeObject("Root", go);
            screen->curUI = s.identity;
            // The two toggles matter to the dungeon tests, which read which one an entry has
            // switched on. They exist on each test screen so that one prefab shape serves all
            // features.
            screen->tg_normal = Add<uikit::UIToggle>(MakeObject("Normal", go));
            screen->tg_hard = Add<uikit::UIToggle>(MakeObject("Hard", go));
        }
        UIManager::instance = manager.Get();
        // The stored key is lower-case because the lookup compares without folding. The cast to
        // unsigned char is needed since tolower is undefined for negative char values.
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The lookup hook hands out instance ids, not references, so the id of the native object
        // behind the managed one is what gets stored.
        s_QuickEnterPrefabs.emplace_back(
            lower, static_cast<::Object*>(root->m_OvrinRuntimeReferenceData.cachedPtr.Get())->GetInstanceID());
        return root;
    }
    // What the test screens were handed and did, in order.
    static std::vector<std::string> NavCalls()
    {
        // The prefix test rfind(..., 0) == 0 matches at the start of the text, so calls of
        // NavScreenB and NavScreenC are kept as well, while entries such as
        // "UIGlobal.OnLoade(MainGame)" are left out. The order of recording is preserved, which
        // lets a test check that values are handed over before OnEnter.
        std::vector<std::string> calls;
        for (const std::string& call : gameui::RecordedCalls())
            if (call.rfind("NavScreen", 0) == 0)
                calls.push_back(call);
        return calls;
    }
    // Counts direct children of the fixture's UI root, meaning loaded prefab copies and not
    // screens. The equipment prefab with its three screens counts as 1, and a copy without any
    // screen counts too.
    int Loaded() const { return m_Root->get_transform()->get_childCount(); }
    // The copy's screen registered under its class name.
    static Ref<NavScreen> Registered(const char* name)
    {
        // A name that is not registered leaves this reference null, and so does a screen of
        // another class after the cast. Callers assert on the result before using it.
        Ref<gameui::UIBase> screen;
        UIManager::mUIScript->TryGetValue(tavrec::vm::String::New(name), &screen);
        return tavrec::vm::As<NavScreen>(screen);
    }
    // The manager keeps its open screens from bottom to top, so the last entry is the one on top.
    // With nothing open the result is null.
    static Ref<gameui::UIBase> Top()
    {
        Ref<tavrec::vm::corlib::List<Ref<gameui::UIBase>>> open = UIManager::openUIScript;
        return open->Count() > 0 ? Ref<gameui::UIBase>(open->Get(open->Count() - 1)) : Ref<gameui::UIBase>();
    }
    // Builds the text a test screen records on entering. Started is 0 when the screen is entered
    // before its Start has run and 1 when after it. Entered(1, 8) gives "NavScreen.OnEnter(started
    // 1,hero 8,wanted 0)".
    static std::string Entered(int started, uint32_t hero = 0, uint32_t wanted = 0, const char* screen = "NavScreen")
    {
        return std::string(screen) + ".OnEnter(started " + std::to_string(started) + ",hero " + std::to_string(hero) +
               ",wanted " + std::to_string(wanted) + ")";
    }
public:
    // Runs the steps on the navigation component. It is public because a case's lambda calls it
    // through a QuickEnterTest reference, and C++ does not let code of a derived test class reach
    // a protected member of the base that way.
    void Start(Ref<tavrec::vm::corlib::IEnumerator> steps) { m_Enter->StartCoroutine(steps); }

protected:

    // The managed objects are held in collector roots because the fixture object itself lives
    // outside the managed heap. A plain pointer here would not keep them alive between SetUp and
    // TearDown.
    tavrec::gc::Root<engine::GameObject> m_Root;
    tavrec::gc::Root<UIQuickEnter> m_Enter;
    tavrec::gc::Root<UIManager> m_Manager;
    tavrec::gc::Root<Rows<ConfigsData::TxtOpenLv>> m_OpenLv;
    tavrec::gc::Root<Rows<ConfigsData::FB_Section>> m_Sections;
    tavrec::gc::Root<Rows<ConfigsData::FB_Chapter>> m_Chapters;
    ResourceTableHooks m_PreviousHooks{};
    // Optional, so that it is constructed in SetUp after the base class is ready rather than
    // together with the fixture.
    std::optional<GameLogOn> m_Log;
};

// Each case resets the stack but shares the three prefabs made before the loop. A refused entry
// has to leave all three traces empty or untouched: the expected tip, no copy under the root and
// no recorded call.
TEST_F(QuickEnterTest, TheOpeningLevelGateOpensAtItsLevelAndOtherwiseTellsTheLevelAndLoadsNothing)
{
    struct Case
    {
        const char* name;
        uint32_t playerLv; // 0: no player data
        std::function<void()> enter;
        // The tips are compared as a complete list, so a second tip, or one where none is due,
        // fails the case. Missing player data closes the gate without a tip, unlike a level that
        // is too low.
        std::vector<std::string> tips;
        int loaded;
    };
    const Case cases[] = {
        {"the arena at its level", 10, [] { UIQuickEnter::EnterArena(); }, {}, 1},
        {"the arena one level below", 9, [] { UIQuickEnter::EnterArena(); }, {"竞技场功能10级开放"}, 0},
        {"no player data yet", 0, [] { UIQuickEnter::EnterArena(); }, {}, 0},
        {"the immediate wanted entry's word", 9, [] { UIQuickEnter::EnterWanted(); }, {"通缉命10级开放"}, 0},
        {"a feature that opens at any level", 1, [] { UIQuickEnter::EnterHero(); }, {}, 1},
    };
    MakePrefab("UIPrefabs/Arena", {{"Arena", UI::ARENA}});
    MakePrefab("UIPrefabs/Wanted", {{"Wanted", UI::WANTED}});
    MakePrefab("UIPrefabs/Hero", {{"Hero", UI::HERO}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetStack();
        // The player is made anew per case. Level 0 in the table means the reference itself stays
        // null, not a player at level 0.
        Ref<msg::PlayerData> player = c.playerLv == 0 ? Ref<msg::PlayerData>() : tavrec::vm::New<msg::PlayerData>();
        if (player.Get() != nullptr)
            player->set_Lv(c.playerLv);
        UIGlobal::playerdata = player;
        c.enter();
        EXPECT_EQ(PendingTips(), c.tips);
        EXPECT_EQ(Loaded(), c.loaded);
        // These are immediate entries, so a newly loaded screen is entered before its Start and
        // reports started 0.
        EXPECT_EQ(NavCalls(), c.loaded ? std::vector<std::string>{Entered(0)} : std::vector<std::string>{});
    }
}

// A feature id without an opening-level row keeps the feature closed and is logged once.
TEST_F(QuickEnterTest, AFeatureWithoutAnOpeningLevelRowStaysClosedAndIsLoggedOnce)
{
    // Whether the message was already given is remembered beyond a single test, so another test
    // that opens the camp battle without its row could use it up. A fresh process makes the count
    // of one dependable.
    ExpectInAFreshProcess([&] {
        ovrintest::LogCapture log;
        MakePrefab("UIPrefabs/VS", {{"VS", UI::VS}});
        // Both forms run into the missing row, the immediate one here and the coroutine next. One
        // message for the two shows that they share the check and its memory.
        UIQuickEnter::EnterVS();
        Start(UIQuickEnter::EnterVS(0.001f));
        Frame();
        EXPECT_EQ(Loaded(), 0);
        EXPECT_TRUE(PendingTips().empty());
        EXPECT_EQ(log.CountMessagesContaining("UIQuickEnter: no opening level row for feature 22"), 1u);
    });
}

TEST_F(QuickEnterTest, ALoadedScreenIsReusedOpenOrNotAndAnOpenOneMovesToTheTop)
{
    MakePrefab("UIPrefabs/Arena", {{"Arena", UI::ARENA}});
    // The hero screen is of kind 1 so that it registers as NavScreenB beside the arena's
    // NavScreen. With the same class the second entry would find the first screen.
    MakePrefab("UIPrefabs/Hero", {{"Hero", UI::HERO, 1}});
    UIQuickEnter::EnterArena();
    UIQuickEnter::EnterHero();
    Frame(); // the copies run their Start
    Ref<NavScreen> arena = Registered("NavScreen");
    Ref<NavScreen> hero = Registered("NavScreenB");
    ASSERT_TRUE(engine::Object::op_Implicit(arena));
    ASSERT_TRUE(engine::Object::op_Implicit(hero));
    EXPECT_EQ(arena->get_transform()->get_parent().Get(), m_Root->get_transform().Get()) << "under the UI root";
    EXPECT_EQ(Top().Get(), static_cast<gameui::UIBase*>(hero.Get()));

    // The arena is open but beneath the hero screen. Entering it again must reorder the stack, so
    // the count of copies stays at 2 while the top changes.
    UIQuickEnter::EnterArena();
    EXPECT_EQ(Loaded(), 2) << "no copy of an open screen";
    EXPECT_EQ(Top().Get(), static_cast<gameui::UIBase*>(arena.Get()));
    EXPECT_EQ(UIGlobal::currentUI, UI::ARENA);

    // Leaving the arena uncovers the hero screen and makes it the current one. The arena's copy
    // stays registered under the root, closed, which is the state the next entry has to recognise.
    arena->ExitCurUI();
    EXPECT_EQ(UIGlobal::currentUI, UI::HERO);
    // Without this the list would still hold the earlier entries, and the comparison below could
    // not show that reopening calls OnEnter once.
    gameui::ClearRecordedCalls();
    UIQuickEnter::EnterArena();
    EXPECT_EQ(Loaded(), 2) << "a loaded but closed screen is entered without loading";
    EXPECT_EQ(NavCalls(), std::vector<std::string>{Entered(1)});
    EXPECT_EQ(Top().Get(), static_cast<gameui::UIBase*>(arena.Get()));
}

TEST_F(QuickEnterTest, OneEquipmentLoadBringsAllThreeEquipmentScreens)
{
    // Three kinds in one prefab: evolution is NavScreen, intensify NavScreenB and refine
    // NavScreenC. Entering one of them must pick it by class out of the shared copy.
    MakePrefab("UIPrefabs/Equipment",
               {{"Evolution", UI::EQEVOLUTION, 0}, {"Intensify", UI::EQINTENSIFY, 1}, {"Refine", UI::EQREFINE, 2}});
    auto slot = tavrec::vm::New<msg::EqSlot>();
    slot->set_Slot(3);
    UIQuickEnter::EnterEqIntesify(slot);
    // The slot's id 3 arrives before OnEnter, so the screen can already use its starting value
    // when it enters.
    EXPECT_EQ(NavCalls(), (std::vector<std::string>{"NavScreenB.SetStartValue(3)", Entered(0, 0, 0, "NavScreenB")}));
    // This frame runs Start on all three screens of the copy, including the two not entered yet.
    // That is why the refine screen reports started 1 on its first entry further down.
    Frame();
    gameui::ClearRecordedCalls();
    UIQuickEnter::EnterEqEvolution(2, slot);
    EXPECT_EQ(Loaded(), 1) << "the evolution screen came with the first load";
    Ref<NavScreen> evolution = Registered("NavScreen");
    ASSERT_TRUE(engine::Object::op_Implicit(evolution));
    EXPECT_EQ(evolution->tSlot, 2u);
    EXPECT_EQ(evolution->eqSlot.Get(), slot.Get());
    EXPECT_EQ(UIGlobal::currentUI, UI::EQEVOLUTION);
    gameui::ClearRecordedCalls();
    // Three empty groups are enough, because the test screen records the number of groups and not
    // their content. The last number in "SetStartValue(1,4,3001,9,3)" is this count.
    auto refines = tavrec::vm::New<tavrec::vm::corlib::List<ListOf<msg::Refine>>>();
    for (int group = 0; group < 3; ++group)
        refines->Add(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Refine>>>());
    UIQuickEnter::EnterEqRefine(1, 4, 3001, 9, refines);
    EXPECT_EQ(Loaded(), 1);
    EXPECT_EQ(NavCalls(),
              (std::vector<std::string>{"NavScreenC.SetStartValue(1,4,3001,9,3)", Entered(1, 0, 0, "NavScreenC")}));
}

TEST_F(QuickEnterTest, ASecondHeroReachesTheOpenLevelUpScreenBeforeItMovesToTheTop)
{
    MakePrefab("UIPrefabs/HeroLvUp", {{"HeroLvUp", UI::HEROLVUP}});
    // The bag is opened over the level-up screen, so the second request for a hero meets a screen
    // that is open but not on top.
    MakePrefab("UIPrefabs/Bag", {{"Bag", UI::BACKPACK, 1}});
    UIQuickEnter::EnterHeroLvUp(7);
    UIQuickEnter::EnterBag();
    Frame();
    // Hidden by hand so that the final check proves the second entry shows the content again and
    // does not merely find it still visible.
    Registered("NavScreen")->ui_cur->SetActive(false);
    gameui::ClearRecordedCalls();
    UIQuickEnter::EnterHeroLvUp(8);
    // OnEnter already sees hero 8. The new id therefore has to be written to the loaded screen
    // before it is entered; done afterwards, this would still read 7.
    EXPECT_EQ(NavCalls(), std::vector<std::string>{Entered(1, 8)});
    EXPECT_EQ(UIGlobal::currentUI, UI::HEROLVUP);
    EXPECT_TRUE(Registered("NavScreen")->ui_cur->get_activeSelf());
}

// The two forms of the plain dungeon entry differ on purpose of the table: the immediate one
// leaves both toggles off, while the coroutine switches the one for its difficulty. The group
// forms switch a toggle although they are immediate.
TEST_F(QuickEnterTest, DungeonEntriesChooseNormalOrHardChaptersAndTheGroupFormsSwitchTheirToggle)
{
    struct Case
    {
        const char* name;
        std::function<void(QuickEnterTest&)> enter;
        bool normal;
        // Zero is the value an untouched test screen carries, so it stands for the entries that
        // hand over no group.
        int group;
        bool normalToggle;
        bool hardToggle;
    };
    const Case cases[] = {
        {"a hard group", [](QuickEnterTest&) { UIQuickEnter::EnterDungeonGroup(false, 3); }, false, 3, false, true},
        {"a normal group", [](QuickEnterTest&) { UIQuickEnter::EnterDungeonGroup(true, 2); }, true, 2, true, false},
        {"the immediate hard dungeon switches no toggle", [](QuickEnterTest&) { UIQuickEnter::EnterDungeon(false); }, false, 0,
         false, false},
        {"the coroutine's hard dungeon does",
         [](QuickEnterTest& test) {
             test.Start(UIQuickEnter::EnterDungeon(0.001f, false));
             Frame();
         },
         false, 0, false, true},
    };
    MakePrefab("UIPrefabs/Dungeon", {{"Dungeon", UI::DUNGEON}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetStack();
        // Set to the opposite of what is expected, so the check below passes only if the entry
        // wrote the flag itself.
        UIGlobal::isNormalChapter = !c.normal;
        c.enter(*this);
        Ref<NavScreen> dungeon = Registered("NavScreen");
        ASSERT_TRUE(engine::Object::op_Implicit(dungeon));
        EXPECT_EQ(UIGlobal::isNormalChapter, c.normal);
        EXPECT_EQ(dungeon->Group, c.group);
        EXPECT_EQ(dungeon->tg_normal->get_value(), c.normalToggle);
        EXPECT_EQ(dungeon->tg_hard->get_value(), c.hardToggle);
    }
}

// The chapter answer clears enterSction: the next return to a section opens the dungeon without
// the section list; the call after it opens the list.
TEST_F(QuickEnterTest, ReturningToASectionOpensItsChapterListUnlessAChapterAnswerCameBetween)
{
    // The tables lead from the section to its chapter: section 10201 has a row naming chapter 102,
    // and the row of 102 gives type 2 and group 4. Both tables are fresh, and the fixture puts the
    // shared ones back.
    auto sections = tavrec::vm::New<Rows<ConfigsData::FB_Section>>();
    auto sectionRow = tavrec::vm::New<ConfigsData::FB_Section>();
    sectionRow->id_Chapter = 102;
    sections->Add(10201u, sectionRow);
    ConfigsData::cfg_FB_Section = sections;
    auto chapters = tavrec::vm::New<Rows<ConfigsData::FB_Chapter>>();
    auto chapterRow = tavrec::vm::New<ConfigsData::FB_Chapter>();
    chapterRow->id_max_cat = 102;
    chapterRow->type = 2;
    chapterRow->group = 4;
    chapters->Add(102u, chapterRow);
    ConfigsData::cfg_FB_Chapter = chapters;
    // The player's own dungeon data has to contain chapter 102 as well. The configuration rows
    // describe the chapter, while this list holds the chapter message the player has.
    auto dungeon = tavrec::vm::New<msg::DungeonData>();
    auto owned = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Chapter>>>();
    auto chapter = tavrec::vm::New<msg::Chapter>();
    chapter->set_ChapterId(102);
    owned->Add(chapter);
    dungeon->set_Chapters(owned);
    UIGlobal::dungeronData = dungeon;
    MakePrefab("UIPrefabs/Dungeon", {{"Dungeon", UI::DUNGEON}});
    auto section = tavrec::vm::New<msg::Section>();
    section->set_SectionId(10201);

    // The flag is a static and is set here explicitly, so the test does not depend on what ran
    // before it. The first call skips the list and turns the flag on; the second finds it on.
    UIQuickEnter::enterSction = false; // a chapter answer came
    UIQuickEnter::EnterDungeonChapterAndSection(section);
    EXPECT_EQ(NavCalls(), std::vector<std::string>{Entered(0)});
    EXPECT_FALSE(UIGlobal::isNormalChapter) << "chapter type 2 is hard";
    EXPECT_EQ(Registered("NavScreen")->Group, 4);
    EXPECT_TRUE(UIQuickEnter::enterSction);
    gameui::ClearRecordedCalls();
    UIQuickEnter::EnterDungeonChapterAndSection(section);
    // The second entry still reports started 0, since no frame has passed and the reused copy has
    // not run its Start. The click on chapter 102 comes after OnEnter.
    EXPECT_EQ(NavCalls(), (std::vector<std::string>{Entered(0), "NavScreen.EventClick(102)"}));
}

// On the way back from a battle the loading level's root stands beside the city's while the city
// starts: a screen the city opens goes under the city's own root (the service's), not the root a
// search by name finds first, which leaves with the loading level and takes the screen along.
TEST_F(QuickEnterTest, ScreensLoadUnderTheServicesOwnRootWhileALoadingLevelsRootStands)
{
    // A second object with the same name as the fixture's root. The assertion that follows makes
    // sure a search by name really finds the other one first, without which the test would prove
    // nothing.
    Ref<engine::GameObject> city = MakeObject("UI Root");
    ASSERT_EQ(engine::GameObject::Find(tavrec::vm::String::New("UI Root")).Get(), m_Root.Get()) << "the other root is found first by name";
    // The component sits beneath the city's root, and adding it makes that root the shared UIRoot.
    // It also takes over the shared instance, which the end of the test gives back to the
    // fixture's component.
    Ref<UIQuickEnter> service = Add<UIQuickEnter>(MakeObject("Screens", city.Get()));
    EXPECT_EQ(UIQuickEnter::UIRoot.Get(), city.Get());
    MakePrefab("UIPrefabs/Dungeon", {{"Dungeon", UI::DUNGEON}});
    UIQuickEnter::EnterDungeon(true);
    Ref<NavScreen> screen = Registered("NavScreen");
    ASSERT_NE(screen.Get(), nullptr);
    EXPECT_EQ(screen->get_transform()->get_parent()->get_gameObject().Get(), city.Get());
    // Loaded() looks at the fixture's root, so 0 means that the screen did not go under the root
    // found by name.
    EXPECT_EQ(Loaded(), 0);
    // Destroys the city together with the second navigation component and the screen beneath it.
    // The static instance is then pointed back at the component that is still alive.
    engine::Object::DestroyImmediate(city);
    UIQuickEnter::instance = m_Enter.Get();
}

// The hall sends its request when it enters: none on the entry that asked for none, ID_EnterHall
// on the next, ID_BackRoom once when it comes back from a room; ID_ExitHall each time it is left.
// Every entry but the hall's own request asks for the page of rooms too (ID_RoomsData): news of
// the hall that came while it did not exist were lost.
TEST_F(QuickEnterTest, TheHallOfTeamBattlesIsEnteredOnceWithoutItsRequestAndWithItAfter)
{
    // The real hall class is needed for its network requests, so MakePrefab, which builds test
    // screens, cannot be used. Its steps are repeated by hand: hide the manager, fill in the
    // fields that entering needs, restore the manager and store the id.
    Ref<UIManager> manager = UIManager::instance;
    UIManager::instance = nullptr; // the prefab's hall must not register
    Ref<engine::GameObject> prefab = MakeObject("TeamPVP");
    Ref<gameui::UITeamPVP> made = Add<gameui::UITeamPVP>(prefab);
    made->myPanel = MakePanel("Panel", 0, prefab);
    made->ui_cur = MakeObject("Root", prefab);
    made->curUI = UI::TEAMPVP;
    UIManager::instance = manager.Get();
    // Written in lower case because the lookup compares exactly and this entry bypasses the
    // conversion in MakePrefab.
    s_QuickEnterPrefabs.emplace_back("uiprefabs/teampvp",
                                     static_cast<::Object*>(prefab->m_OvrinRuntimeReferenceData.cachedPtr.Get())->GetInstanceID());
    struct Case
    {
        const char* name;
        std::function<void()> enter;
        const char* request; // the hall's request, none when null
        bool page;           // the page asked for after it
    };
    // The order of the cases matters. They share one hall and no reset runs between them, so a
    // flag left behind by one entry would show up in the request of the next. The last case
    // repeats the second after a return from a room for that reason.
    const Case cases[] = {
        {"no request on this entry", [] { UIQuickEnter::EnterTeamPvpNoSend(); }, nullptr, true},
        {"the next entry enters the hall", [] { UIQuickEnter::EnterTeamPvp(false); }, "MsgId:ID_EnterHall", false},
        {"back from a room", [] { UIQuickEnter::EnterTeamPvp(true); }, "MsgId:ID_BackRoom", true},
        {"back only once", [] { UIQuickEnter::EnterTeamPvp(false); }, "MsgId:ID_EnterHall", false},
    };
    GameLogOn logging;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture per case, so the counts cover this entry alone and not the requests of the
        // cases before it.
        ovrintest::LogCapture log;
        c.enter();
        // Both requests are counted in each case: the expected one must appear once and the other
        // not at all. With a null request both must be absent.
        for (const char* request : {"MsgId:ID_EnterHall", "MsgId:ID_BackRoom"})
            EXPECT_EQ(log.CountMessagesContaining(request), c.request != nullptr && std::string(request) == c.request ? 1u : 0u)
                << request;
        EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_RoomsData"), c.page ? 1u : 0u);
        Ref<gameui::UITeamPVP> hall = gameui::UITeamPVP::instance;
        ASSERT_TRUE(engine::Object::op_Implicit(hall));
        EXPECT_EQ(UIGlobal::currentUI, UI::TEAMPVP);
        // Both flags are back at their resting values after each entry. The entry uses up isBack
        // and the suppressed request, so neither affects a later one.
        EXPECT_FALSE(hall->isBack);
        EXPECT_TRUE(hall->sendMsg);
        hall->ExitCurUI();
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 164) << "leaving the hall";
    }
    // Four entries have been served by one copy, since leaving the hall closes it but keeps it
    // loaded.
    EXPECT_EQ(Loaded(), 1);
}

TEST_F(QuickEnterTest, WantedEntriesRunTheTargetListOrSetTheDifficultyAfterEntering)
{
    MakePrefab("UIPrefabs/Wanted", {{"Wanted", UI::WANTED}});
    UIQuickEnter::EnterWanted();
    // The immediate form lists the targets right after entering, so OnEnterType follows OnEnter.
    // The coroutine forms tested further down do not make that call.
    EXPECT_EQ(NavCalls(), (std::vector<std::string>{Entered(0), "NavScreen.OnEnterType()"}));
    Registered("NavScreen")->ExitCurUI();
    // Lets the loaded screen run its Start, so the next entry reports started 1.
    Frame();
    gameui::ClearRecordedCalls();
    // An old difficulty that differs from the requested 2, so the recorded text shows which of
    // them OnEnter saw. As the screen is already loaded, the coroutine does everything in its
    // first step and needs no frame.
    UIGlobal::wantedType = 1;
    Start(UIQuickEnter::EnterWantedMain(2));
    EXPECT_EQ(NavCalls(), std::vector<std::string>{Entered(1, 0, 1)}) << "OnEnter still sees the old difficulty";
    EXPECT_EQ(UIGlobal::wantedType, 2u);
}

TEST_F(QuickEnterTest, AScreenThatCannotEnterStaysLoadedAndTheStackAsItWas)
{
    ovrintest::LogCapture log;
    // The last value leaves out the panel, so this screen loads but is refused when it should
    // enter.
    MakePrefab("UIPrefabs/Task", {{"Task", UI::TASK, 0, false}});
    UIQuickEnter::EnterTask();
    UIQuickEnter::EnterMail(); // no prefab at all
    MakeObject("Shop"); // a prefab without a screen
    s_QuickEnterPrefabs.emplace_back("uiprefabs/shop", static_cast<::Object*>(engine::GameObject::Find(tavrec::vm::String::New("Shop"))
                                                                               ->m_OvrinRuntimeReferenceData.cachedPtr.Get())
                                                          ->GetInstanceID());
    UIQuickEnter::EnterShop(0);
    // The task and shop copies make 2; the mail entry had no prefab to copy. Each of the three
    // failures leaves its own message, while the current screen and the open stack stay as they
    // were.
    EXPECT_EQ(Loaded(), 2) << "the refused screen and the empty copy stay where they were put";
    EXPECT_TRUE(NavCalls().empty());
    EXPECT_EQ(UIGlobal::currentUI, UI::MAIN);
    EXPECT_EQ(log.CountMessagesContaining("UIQuickEnter: \"UIPrefabs/Shop\" carries no screen for UIShop"), 1u);
    EXPECT_EQ(UIManager::openUIScript->Count(), 0);
    EXPECT_EQ(log.CountMessagesContaining("Screen NavScreen has no myPanel"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("UIQuickEnter: no registered screen NavScreen"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("UIQuickEnter: no screen prefab \"UIPrefabs/Mail\""), 1u);
}

// Every coroutine form against its immediate form: the same calls on the same screen, one frame
// later when the screen had to be loaded (its Start run first), at once when it was loaded.
TEST_F(QuickEnterTest, EveryCoroutineFormDoesWhatItsImmediateFormDoesOneFrameLater)
{
    using Steps = Ref<tavrec::vm::corlib::IEnumerator>;
    // The messages carry different ids, so the number in a recorded call shows which object was
    // handed over. The chapter is compared by reference instead, through the case's check.
    auto section = tavrec::vm::New<msg::Section>();
    section->set_SectionId(10001);
    auto city = tavrec::vm::New<msg::City>();
    city->set_Id(5);
    auto arena = tavrec::vm::New<msg::Arena>();
    arena->set_PlayerId(77);
    auto chapter = tavrec::vm::New<msg::Chapter>();
    chapter->set_ChapterId(3);
    // A case pairs a coroutine with its immediate form where there is one. The same expectations
    // are used for a screen still to be loaded, for one already loaded and for the immediate form;
    // only the started number differs.
    struct Case
    {
        const char* coroutine;
        const char* prefab;
        UI identity;
        std::function<Steps()> start;
        std::function<void()> immediate; // null: the coroutine form only
        // Calls expected ahead of OnEnter, in which the fight preparation screens receive what
        // they are to fight.
        std::vector<std::string> before;
        uint32_t hero = 0;
        std::vector<std::string> after = {};
        // For values the screen keeps in fields instead of recording as a call. It runs after the
        // first coroutine entry and again after the immediate one.
        std::function<void(NavScreen&)> check = nullptr;
    };
    // The delays range from 0 to 10, yet all cases are held to the same timing of one frame after
    // the load. The five FightReady cases share a prefab path and identity and differ in the value
    // handed over.
    const Case cases[] = {
        {"EnterDungeonReady", "UIPrefabs/FightReady", UI::FIGHTREADY, [&] { return UIQuickEnter::EnterDungeonReady(section, 0.001f); },
         nullptr, {"NavScreen.InitDungeonValue(10001)"}},
        {"EnterCityReady", "UIPrefabs/FightReady", UI::FIGHTREADY, [&] { return UIQuickEnter::EnterCityReady(city, 0.001f); }, nullptr,
         {"NavScreen.InitCityValue(5)"}},
        {"EnterChallengeReady", "UIPrefabs/FightReady", UI::FIGHTREADY, [] { return UIQuickEnter::EnterChallengeReady(9, 0.0f); },
         nullptr, {"NavScreen.InitChallengeValue(9)"}},
        {"EnterArenaReady", "UIPrefabs/FightReady", UI::FIGHTREADY, [&] { return UIQuickEnter::EnterArenaReady(arena, 0.02f); },
         nullptr, {"NavScreen.InitArenaValue(77)"}},
        {"EnterHerosArmsReady", "UIPrefabs/FightReady", UI::FIGHTREADY, [] { return UIQuickEnter::EnterHerosArmsReady(6, 0.0f); },
         nullptr, {"NavScreen.InitHeroArmsValue(6)"}},
        {"EnterCity", "UIPrefabs/City", UI::CITY, [] { return UIQuickEnter::EnterCity(10.0f); }, [] { UIQuickEnter::EnterCity(); }, {}},
        {"EnterDungeon", "UIPrefabs/Dungeon", UI::DUNGEON, [] { return UIQuickEnter::EnterDungeon(0.001f, true); },
         [] { UIQuickEnter::EnterDungeon(true); }, {}, 0, {},
         [](NavScreen& s) { EXPECT_TRUE(UIGlobal::isNormalChapter); (void)s; }},
        {"EnterHero", "UIPrefabs/Hero", UI::HERO, [] { return UIQuickEnter::EnterHero(0.001f); }, [] { UIQuickEnter::EnterHero(); }, {}},
        {"EnterAltar", "UIPrefabs/Altar", UI::ALTAR, [] { return UIQuickEnter::EnterAltar(0.001f); }, [] { UIQuickEnter::EnterAltar(); }, {}},
        {"EnterArena", "UIPrefabs/Arena", UI::ARENA, [] { return UIQuickEnter::EnterArena(0.001f); }, [] { UIQuickEnter::EnterArena(); }, {}},
        {"EnterBoss", "UIPrefabs/Boss", UI::BOSS, [] { return UIQuickEnter::EnterBoss(0.001f); }, [] { UIQuickEnter::EnterBoss(); }, {}},
        {"EnterBag", "UIPrefabs/Bag", UI::BACKPACK, [] { return UIQuickEnter::EnterBag(0.001f); }, [] { UIQuickEnter::EnterBag(); }, {}},
        {"EnterHeroLvUp", "UIPrefabs/HeroLvUp", UI::HEROLVUP, [] { return UIQuickEnter::EnterHeroLvUp(11, 0.001f); },
         [] { UIQuickEnter::EnterHeroLvUp(11); }, {}, 11},
        {"EnterInlay", "UIPrefabs/JewelInlay", UI::JEWEL, [] { return UIQuickEnter::EnterInlay(12, 0.001f); },
         [] { UIQuickEnter::EnterHeroAwake(12); }, {}, 12},
        {"EnterHeroAdvanced", "UIPrefabs/HeroAdvanced", UI::HEROADVANCE, [] { return UIQuickEnter::EnterHeroAdvanced(13, 0.001f); },
         [] { UIQuickEnter::EnterHeroAdvanced(13); }, {}, 13},
        {"EnterActivityFB", "UIPrefabs/ActivityFB", UI::ACIVITYFB, [] { return UIQuickEnter::EnterActivityFB(0.001f); },
         [] { UIQuickEnter::EnterActivityFB(); }, {}},
        {"EnterHallOfFame", "UIPrefabs/HallOfFame", UI::HOF, [] { return UIQuickEnter::EnterHallOfFame(0.001f); },
         [] { UIQuickEnter::EnterHallOfFame(); }, {}},
        {"EnterTask", "UIPrefabs/Task", UI::TASK, [] { return UIQuickEnter::EnterTask(0.001f); }, [] { UIQuickEnter::EnterTask(); }, {}},
        {"EnterMail", "UIPrefabs/Mail", UI::EMAIL, [] { return UIQuickEnter::EnterMail(0.001f); }, [] { UIQuickEnter::EnterMail(); }, {}},
        {"EnterHerosArms", "UIPrefabs/Hero'sArms", UI::HEROARMS, [] { return UIQuickEnter::EnterHerosArms(0.001f); },
         [] { UIQuickEnter::EnterHerosArms(); }, {}},
        {"EnterShop", "UIPrefabs/Shop", UI::SHOP, [] { return UIQuickEnter::EnterShop(2, 0.001f); }, [] { UIQuickEnter::EnterShop(2); },
         {}, 0, {}, [](NavScreen& s) { EXPECT_EQ(s.shopType, 2u); }},
        {"EnterVipShop (the coroutine alone sets the view)", "UIPrefabs/Vip", UI::VIP,
         [] { return UIQuickEnter::EnterVipShop(3, 0.001f); }, nullptr, {}, 0, {}, [](NavScreen& s) { EXPECT_EQ(s.uiType, 3u); }},
        {"EnterTeam", "UIPrefabs/Team", UI::TEAM, [] { return UIQuickEnter::EnterTeam(0.001f); }, [] { UIQuickEnter::EnterTeam(); }, {}},
        {"EnterAchievement", "UIPrefabs/Achievement", UI::ACHIEVEMENT, [] { return UIQuickEnter::EnterAchievement(0.001f); },
         [] { UIQuickEnter::EnterAchievement(); }, {}},
        {"EnterFriend", "UIPrefabs/Friend", UI::FRIEND, [] { return UIQuickEnter::EnterFriend(0.001f); }, nullptr, {}},
        {"EnterRune", "UIPrefabs/Rune", UI::RUNE, [] { return UIQuickEnter::EnterRune(0.001f); }, nullptr, {}},
        {"EnterSection", "UIPrefabs/Section", UI::DUNGEONSECTION, [&] { return UIQuickEnter::EnterSection(chapter, 0.001f); },
         [&] { UIQuickEnter::EnterSection(chapter); }, {}, 0, {}, [&](NavScreen& s) { EXPECT_EQ(s.curChapter.Get(), chapter.Get()); }},
        {"EnterCompound on hero items", "UIPrefabs/Compound", UI::ITEMCOMPOUND, [] { return UIQuickEnter::EnterCompound(0.001f, false); },
         nullptr, {}, 0, {}, [](NavScreen& s) { EXPECT_EQ(s.curType, 1u); }},
        {"EnterVS (its row at level 10 here)", "UIPrefabs/VS", UI::VS, nullptr, nullptr, {}},
        {"EnterTeamPvp", "UIPrefabs/TeamPVP", UI::TEAMPVP, [] { return UIQuickEnter::EnterTeamPvp(0.001f, true); },
         [] { UIQuickEnter::EnterTeamPvp(true); }, {}, 0, {}, [](NavScreen& s) { EXPECT_TRUE(s.isBack); }},
        {"EnterLevelUpRewards", "UIPrefabs/LevelUpRewards", UI::LEVELUPREWARDS, [] { return UIQuickEnter::EnterLevelUpRewards(0.001f); },
         nullptr, {}},
        {"EnterLuckyRoller", "UIPrefabs/LuckyRoller", UI::LUCKYROOLER, [] { return UIQuickEnter::EnterLuckyRoller(0.001f); }, nullptr, {}},
        {"EnterWanted (the coroutine lists no targets)", "UIPrefabs/Wanted", UI::WANTED, [] { return UIQuickEnter::EnterWanted(0.001f); },
         nullptr, {}},
        {"EnterWantedMain", "UIPrefabs/Wanted", UI::WANTED, [] { return UIQuickEnter::EnterWantedMain(3); }, nullptr, {}, 0, {},
         [](NavScreen&) { EXPECT_EQ(UIGlobal::wantedType, 3u); }},
        {"EnterDailyQuiz", "UIPrefabs/DailyQuiz", UI::DAILYQUIZ, [] { return UIQuickEnter::EnterDailyQuiz(0.001f); }, nullptr, {}},
        {"EnterOnlineRewards", "UIPrefabs/OnlineRewards", UI::ONLINEREWARDS, [] { return UIQuickEnter::EnterOnlineRewards(0.001f); },
         nullptr, {}},
        {"EnterLiveness", "UIPrefabs/Liveness", UI::LIVENESS, [] { return UIQuickEnter::EnterLiveness(0.001f); }, nullptr, {}},
        {"EnterMonCheckIn", "UIPrefabs/MonCheckIn", UI::MONCHECKIN, [] { return UIQuickEnter::EnterMonCheckIn(0.001f); }, nullptr, {}},
        {"EnterGrowUp", "UIPrefabs/GrowUp", UI::GROWUP, [] { return UIQuickEnter::EnterGrowUp(0.001f); }, nullptr, {}},
        {"EnterOpenSerActivity", "UIPrefabs/OpenServiceActivities", UI::OPENSERVICEACTIVITY,
         [] { return UIQuickEnter::EnterOpenSerActivity(0.001f); }, nullptr, {}},
        {"EnterCheckerboard", "UIPrefabs/Checkerboard", UI::CHECKERBOARD, [] { return UIQuickEnter::EnterCheckerboard(0.001f); },
         nullptr, {}},
    };
    // The camp battle's row, for its own case.
    auto vsRow = tavrec::vm::New<ConfigsData::TxtOpenLv>();
    // Level 10 equals the player's level, so the camp battle opens here. The row goes into the
    // table made by SetUp, which TearDown drops, so other tests still find the feature without a
    // row.
    vsRow->lv = 10;
    ConfigsData::cfg_openLv->Add(22u, vsRow);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.coroutine);
        ResetStack();
        MakePrefab(c.prefab, {{"Screen", c.identity}});
        // The camp battle's case has no start function in the table; both of its forms are
        // supplied here and on the next line. For other cases a null immediate form means that the
        // twin part is skipped.
        const std::function<Steps()> start = c.start ? c.start : [] { return UIQuickEnter::EnterVS(0.001f); };
        const std::function<void()> immediate = c.start ? c.immediate : [] { UIQuickEnter::EnterVS(); };
        // Reads the wanted difficulty when it is called, so the moment matters. For
        // EnterWantedMain(3) the first expectation is taken before the start, when the type is 0,
        // and the entry sets 3 after OnEnter. The second entry therefore sees 3, and the later
        // call of this function expects 3.
        auto expected = [&](int started) {
            std::vector<std::string> calls = c.before;
            calls.push_back(Entered(started, c.hero, UIGlobal::wantedType));
            calls.insert(calls.end(), c.after.begin(), c.after.end());
            return calls;
        };
        // Not loaded: the load in the first step, the rest one frame later.
        const std::vector<std::string> enteredLater = expected(1);
        // Starting a coroutine runs it up to its first yield at once. The copy must therefore
        // exist now, while starting values and OnEnter wait for the next frame, after the new
        // screen's Start.
        Start(start());
        EXPECT_EQ(Loaded(), 1);
        EXPECT_TRUE(NavCalls().empty()) << "nothing handed or entered in the loading frame";
        Frame();
        EXPECT_EQ(NavCalls(), enteredLater);
        Ref<NavScreen> screen = tavrec::vm::As<NavScreen>(Top());
        ASSERT_TRUE(engine::Object::op_Implicit(screen));
        EXPECT_EQ(screen->curUI, c.identity);
        if (c.check)
            c.check(*screen);
        // Loaded already: all in the first step.
        screen->ExitCurUI();
        // The screen has just been left but is still registered. A second start has nothing to
        // load, so the calls appear without a frame and the count stays at 1.
        gameui::ClearRecordedCalls();
        Start(start());
        EXPECT_EQ(NavCalls(), expected(1));
        EXPECT_EQ(Loaded(), 1);
        // Checked after both coroutine runs, so a feature without an immediate form still has its
        // loaded and unloaded paths tested.
        if (!immediate)
            continue;
        // The immediate twin: the same, with the new screen entered before its Start.
        ResetStack();
        // The reset has destroyed the copy, so the immediate form has to load again. No frame
        // follows, which is why the screen reports started 0.
        MakePrefab(c.prefab, {{"Screen", c.identity}});
        immediate();
        EXPECT_EQ(NavCalls(), expected(0));
        EXPECT_EQ(Loaded(), 1);
        if (c.check)
            c.check(*tavrec::vm::As<NavScreen>(Top()));
    }
}

TEST_F(QuickEnterTest, TheDailyQuizStaysClosedOnceTodaysQuizIsDone)
{
    MakePrefab("UIPrefabs/DailyQuiz", {{"DailyQuiz", UI::DAILYQUIZ}});
    // The finished quiz comes first. There is no reset between the two rounds, and a screen loaded
    // by the open quiz would still be counted when the closed one is checked.
    for (uint32_t answer : {1u, 0u})
    {
        SCOPED_TRACE(answer);
        UIGlobal::commonTips->Clear();
        // Changes the player made by SetUp. An answer of 1 gives the tip and no load; 0 lets the
        // screen open.
        UIGlobal::playerdata->set_Answer(answer);
        Start(UIQuickEnter::EnterDailyQuiz(0.001f));
        Frame();
        EXPECT_EQ(PendingTips(), answer == 1 ? std::vector<std::string>{"当天答题活动已完成，请明天再来！"} : std::vector<std::string>{});
        EXPECT_EQ(Loaded(), answer == 1 ? 0 : 1);
    }
}

TEST_F(QuickEnterTest, TheBattleSceneEmptiesTheOpenScreens)
{
    // Two open screens and a raised depth of 17, so that an empty list and a depth of 10
    // afterwards show a real reset.
    UIGlobal::openUI->Add(UI::HERO);
    UIGlobal::openUI->Add(UI::BACKPACK);
    UIGlobal::curDepth = 17;
    gameui::ClearRecordedCalls();
    UIQuickEnter::LoadMainGame();
    // The open list and the depth belong to the city's screens, and nothing of them may carry over
    // into the battle.
    EXPECT_EQ(UIGlobal::currentUI, UI::FIGHTING);
    EXPECT_EQ(UIGlobal::openUI->Count(), 0);
    EXPECT_EQ(UIGlobal::curDepth, 10);
    // Through the loading screen: the battle level is remembered for the loading scene to load.
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"});
    EXPECT_EQ(Utf8(UIGlobal::LoadMap), "MainGame");
}
// The wanted targets of the current difficulty, weakest first by their row's intensity at that
// difficulty; a difficulty without a list keeps the list shown.
TEST_F(QuickEnterTest, TheWantedTargetsOfTheDifficultyShownAreSortedByIntensity)
{
    using WantedRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtWanted>>;
    // The wanted table is not among those the fixture saves, so this test holds the shared one
    // itself and puts it back at the end. The checks below are of the kind that continue after a
    // failure, so the restoring line is still reached.
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<WantedRows>>> saved;
    saved = ConfigsData::cfg_wanted.Get();
    auto byDifficulty = tavrec::vm::New<tavrec::vm::corlib::List<Ref<WantedRows>>>();
    // The list has one table per difficulty, in order: position 0 serves difficulty 1 and position
    // 1 serves difficulty 2.
    for (uint32_t difficulty : {1u, 2u})
    {
        auto rows = tavrec::vm::New<WantedRows>();
        for (auto [id, intensity] : {std::pair<uint32_t, uint32_t>{501, 3}, {502, 1}, {503, 2}})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtWanted>();
            row->id = id;
            // The second difficulty mirrors the first. Intensities 3, 1, 2 for 501, 502, 503
            // become 1, 3, 2, so the expected order changes from 502, 503, 501 to 501, 503, 502. A
            // sort that read the wrong table would be caught.
            row->intensity = difficulty == 1 ? intensity : 4 - intensity;
            rows->Add(id, row);
        }
        byDifficulty->Add(rows);
    }
    ConfigsData::cfg_wanted = byDifficulty;
    auto data = tavrec::vm::New<msg::ActivityMonData>();
    auto lists = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ActivityMon>>>();
    for (uint32_t type : {1u, 2u})
    {
        auto list = tavrec::vm::New<msg::ActivityMon>();
        list->set_Type(type);
        auto monsters = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::MonData>>>();
        // The targets arrive in order of id, which is neither of the two expected orders, so an
        // unsorted list cannot pass.
        for (uint32_t id : {501u, 502u, 503u})
        {
            auto monster = tavrec::vm::New<msg::MonData>();
            monster->set_Id(id);
            monsters->Add(monster);
        }
        list->set_Mondata(monsters);
        lists->Add(list);
    }
    data->set_Data(lists);
    UIGlobal::wantedData = data;
    // Reads the ids in the order shown. A missing list gives an empty result, so a failure is
    // reported by the comparison instead of ending in a null access.
    auto ids = [](Ref<msg::ActivityMon> list) {
        std::vector<uint32_t> order;
        for (int i = 0; list.Get() != nullptr && i < list->get_Mondata()->Count(); ++i)
            order.push_back(list->get_Mondata()->Get(i)->get_Id());
        return order;
    };
    struct Case
    {
        const char* name;
        uint32_t type;
        std::vector<uint32_t> shown;
    };
    // The third case depends on the second: difficulty 3 has no list, so the order of difficulty 2
    // has to remain on the screen. Reordering the cases would change what is expected here.
    const Case cases[] = {
        {"intensities 3, 1, 2 listed as 1, 2, 3", 1, {502, 503, 501}},
        {"the other difficulty's intensities", 2, {501, 503, 502}},
        {"a difficulty without a list keeps the one shown", 3, {501, 503, 502}},
    };
    Ref<gameui::UIWanted> screen = Add<gameui::UIWanted>(MakeObject("Wanted"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::wantedType = c.type;
        screen->OnEnterType();
        EXPECT_EQ(ids(screen->curWanted), c.shown);
    }
    // The shown list is emptied as well, because an entry without data could otherwise leave the
    // previous targets in place and hide whether anything was filled in.
    UIGlobal::wantedData = nullptr;
    screen->curWanted = nullptr;
    screen->OnEnterType();
    EXPECT_EQ(screen->curWanted.Get(), nullptr) << "no wanted data: nothing shown";
    ConfigsData::cfg_wanted = saved.Get();
}
// The delay argument changes nothing: loaded in the first step, entered in the next frame.
TEST_F(QuickEnterTest, TheCoroutinesDelayArgumentChangesNothing)
{
    // Even a delay of 10 is over after one frame. Code that relies on the argument to postpone an
    // entry will not get a longer wait.
    for (float delay : {0.0f, 0.001f, 10.0f})
    {
        SCOPED_TRACE(delay);
        ResetStack();
        MakePrefab("UIPrefabs/City", {{"City", UI::CITY}});
        Start(UIQuickEnter::EnterCity(delay));
        EXPECT_EQ(Loaded(), 1);
        EXPECT_TRUE(NavCalls().empty());
        Frame();
        EXPECT_EQ(NavCalls(), std::vector<std::string>{Entered(1)});
    }
}

// A coroutine whose component goes before the frame after the load leaves the screen loaded and
// not entered; an opening of a feature the navigation does not know does nothing but say so.
TEST_F(QuickEnterTest, AnOpeningCutShortOrOfAnUnknownFeatureEntersNothing)
{
    // One capture for the whole test, so the message about the unknown feature is counted across
    // both attempts at the end.
    ovrintest::LogCapture log;
    MakePrefab("UIPrefabs/Task", {{"Task", UI::TASK}});
    for (bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed ? "the starter destroyed" : "the starter's object deactivated");
        ResetStack();
        Ref<engine::GameObject> starter = MakeObject("Starter");
        // The coroutine belongs to a component of its own and not to the fixture's navigation, so
        // the test can end it by taking away its owner. The load has already happened in the first
        // step.
        Add<gameui::UIResetTransform>(starter)->StartCoroutine(UIQuickEnter::EnterTask(0.001f));
        EXPECT_EQ(Loaded(), 1);
        if (destroyed)
            engine::Object::DestroyImmediate(starter);
        else
            starter->SetActive(false);
        // Two frames, one more than an entry needs, so a late entry would show as well.
        Frame();
        Frame();
        EXPECT_EQ(Loaded(), 1) << "the screen stays loaded";
        EXPECT_TRUE(NavCalls().empty());
        EXPECT_EQ(UIManager::openUIScript->Count(), 0);
    }

    // The steps are driven by hand here. The first MoveNext reports the feature and ends; the
    // second shows that a finished opening stays finished and does not repeat the message.
    Ref<UIQuickEnter::Opening> unknown = tavrec::vm::New<UIQuickEnter::Opening>(99, true);
    EXPECT_FALSE(unknown->MoveNext());
    EXPECT_FALSE(unknown->MoveNext());
    EXPECT_EQ(log.CountMessagesContaining("UIQuickEnter: no feature 99"), 1u) << "said once, then finished";
}
// Back to strengthening after a battle: the formation screen, then its equipment view on the first
// slot of the team it shows, else of the player's first team.
TEST_F(QuickEnterTest, TheWayBackToStrengtheningChoosesTheTeamsFirstSlot)
{
    // Builds a slot that is recognisable by its id. The expected calls are made from new slots
    // with the same ids, so they are compared by the text of ArgText and not by object.
    auto slotOf = [](uint32_t id) {
        auto slot = tavrec::vm::New<msg::EqSlot>();
        slot->set_Slot(id);
        return slot;
    };
    auto teamWith = [](std::initializer_list<Ref<msg::EqSlot>> slots) {
        auto team = tavrec::vm::New<msg::TeamData>();
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::EqSlot>>>();
        for (const Ref<msg::EqSlot>& slot : slots)
            list->Add(slot);
        team->set_Eq(list);
        return team;
    };
    // The player's own first team holds slot 7, while the shown team uses 3 and 4. The id in the
    // recorded call therefore tells which team was chosen.
    auto teams = tavrec::vm::New<msg::HeroTeam>();
    auto first = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
    first->Add(teamWith({slotOf(7)}));
    teams->set_Team(first);
    UIGlobal::heroTeam = teams;
    // Made directly, without an object of its own. The navigation reaches it through the static
    // instance, which the test assigns here and clears at the end.
    tavrec::gc::Root<gameui::UIEquiptment> view;
    view = tavrec::vm::New<gameui::UIEquiptment>().Get();
    view->tg_intesify = Add<uikit::UIToggle>(MakeObject("IntesifyTab")).Get();
    gameui::UIEquiptment::instance = view.Get();
    struct Case
    {
        const char* name;
        // A function, so that the team is built when its case runs. A null team differs from a
        // team without slots: the former opens the formation screen alone, the latter falls back
        // to the player's first team.
        std::function<Ref<msg::TeamData>()> shown;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"the shown team's first slot", [&] { return teamWith({slotOf(3), slotOf(4)}); },
         {"UIEquiptment.OnSlotClick(" + gameui::ArgText(slotOf(3)) + ",1)", "UIEquiptment.OnIntesify"}},
        {"a shown team without slots: the player's first team's", [&] { return teamWith({}); },
         {"UIEquiptment.OnSlotClick(" + gameui::ArgText(slotOf(7)) + ",1)", "UIEquiptment.OnIntesify"}},
        {"no team shown: the formation screen alone", [] { return Ref<msg::TeamData>(); }, {}},
    };
    MakePrefab("UIPrefabs/Team", {{"Team", UI::TEAM}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetStack();
        // Switched off before each case, so that it being on afterwards is the work of this entry.
        view->tg_intesify->set_value(false);
        // The formation screen is opened once to have a loaded copy, given the team to show and
        // closed again. The entry under test then reuses that copy, so it meets the team planted
        // here.
        UIQuickEnter::EnterTeam();
        Registered("NavScreen")->currentTeamData = c.shown();
        Registered("NavScreen")->ExitCurUI();
        gameui::ClearRecordedCalls();
        UIQuickEnter::EnterEqIntesify();
        EXPECT_EQ(UIGlobal::currentUI, UI::TEAM);
        std::vector<std::string> calls;
        for (const std::string& call : gameui::RecordedCalls())
            if (call.rfind("UIEquiptment.", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        // The equipment tab must be on exactly when the equipment view was used, so the case
        // without a shown team also checks that the toggle stays off.
        EXPECT_EQ(view->tg_intesify->get_value(), !c.calls.empty());
    }
    gameui::UIEquiptment::instance = nullptr;
    UIGlobal::heroTeam = nullptr;
}
}
}

namespace uikittest
{
namespace
{
// The main city's feature buttons, every one: a click starts its feature's navigation on the button
// component, which loads the feature's screen at once and enters it a frame later with the
// button's starting value; the camp battle's button marks the versus screen for the camp battle
// first (its feature has no opening-level row here, so nothing loads). Calling a handler directly
// does exactly what the click does; bag, achievements and compounding have handlers but no click.
TEST_F(QuickEnterTest, EveryFeatureButtonEntersItsFeatureAsItsHandlerDoes)
{
    using Button = gameui::UIEnterButton;
    // The city object stands outside the UI root, so the reset between cases, which destroys the
    // root's children, leaves the buttons and their wiring alone.
    Ref<engine::GameObject> city = MakeObject("City");
    Ref<Button> buttons = Add<Button>(city);
    // Returns a check bound to one shop type. The type is captured by value, since the check runs
    // long after this call has returned.
    auto shopType = [](uint32_t type) {
        return [type](Ref<NavScreen> s) { EXPECT_EQ(s->shopType, type); };
    };
    struct Case
    {
        // Pointers to members let one loop assign, click and call all buttons and handlers, so a
        // new feature needs one more row and no further code.
        Ref<uikit::UIButton> Button::*button; // null: no click wired
        void (Button::*handler)();
        const char* prefab;
        UI identity;
        // Copies expected under the UI root after the entry. It is 0 for the camp battle, which
        // stays closed in this fixture, and the checks of the entered screen are then skipped.
        int loaded;
        std::function<void(Ref<NavScreen>)> handed;
    };
    const Case cases[] = {
        {&Button::bt_hero, &Button::EnterHero, "UIPrefabs/Hero", UI::HERO, 1, {}},
        {&Button::bt_boss, &Button::EnterBoss, "UIPrefabs/Boss", UI::BOSS, 1, {}},
        {&Button::bt_arena, &Button::EnterArena, "UIPrefabs/Arena", UI::ARENA, 1, {}},
        {&Button::bt_altar, &Button::EnterAltar, "UIPrefabs/Altar", UI::ALTAR, 1, {}},
        {&Button::bt_city, &Button::EnterCity, "UIPrefabs/City", UI::CITY, 1, {}},
        {&Button::bt_dungeon, &Button::EnterDungeon, "UIPrefabs/Dungeon", UI::DUNGEON, 1,
         [](Ref<NavScreen> s) {
             EXPECT_TRUE(UIGlobal::isNormalChapter);
             EXPECT_TRUE(s->tg_normal->get_value());
         }},
        {&Button::bt_activityFB, &Button::EnterActivityFB, "UIPrefabs/ActivityFB", UI::ACIVITYFB, 1, {}},
        {&Button::bt_hallOfFame, &Button::EnterHallOfFame, "UIPrefabs/HallOfFame", UI::HOF, 1, {}},
        {&Button::bt_task, &Button::EnterTask, "UIPrefabs/Task", UI::TASK, 1, {}},
        {&Button::bt_mail, &Button::EnterMail, "UIPrefabs/Mail", UI::EMAIL, 1, {}},
        {&Button::bt_herosArms, &Button::EnterHerosArms, "UIPrefabs/Hero'sArms", UI::HEROARMS, 1, {}},
        {&Button::bt_shop, &Button::EnterShop, "UIPrefabs/Shop", UI::SHOP, 1, shopType(0)},
        {&Button::bt_vipShop, &Button::EnterVipShop, "UIPrefabs/Vip", UI::VIP, 1,
         [](Ref<NavScreen> s) { EXPECT_EQ(s->uiType, 3u); }},
        {&Button::bt_friend, &Button::EnterFriend, "UIPrefabs/Friend", UI::FRIEND, 1, {}},
        {&Button::bt_campFight, &Button::EnterCampFight, "UIPrefabs/VS", UI::VS, 0, {}},
        {&Button::bt_teamPvp, &Button::EnterTeamPve, "UIPrefabs/TeamPVP", UI::TEAMPVP, 1,
         [](Ref<NavScreen> s) {
             EXPECT_FALSE(s->isBack);
             EXPECT_TRUE(s->sendMsg);
         }},
        {&Button::bt_levelUpRewards, &Button::EnterLevelUpRewards, "UIPrefabs/LevelUpRewards", UI::LEVELUPREWARDS, 1, {}},
        {&Button::bt_luckRoller, &Button::EnterLuckyRoller, "UIPrefabs/LuckyRoller", UI::LUCKYROOLER, 1, {}},
        {&Button::bt_wanted, &Button::EnterWanted, "UIPrefabs/Wanted", UI::WANTED, 1, {}},
        {&Button::bt_dailyQuiz, &Button::EnterDailyQuiz, "UIPrefabs/DailyQuiz", UI::DAILYQUIZ, 1, {}},
        {&Button::bt_liveness, &Button::EnterLiveness, "UIPrefabs/Liveness", UI::LIVENESS, 1, {}},
        {&Button::bt_onlineRewards, &Button::EnterOnlineRewards, "UIPrefabs/OnlineRewards", UI::ONLINEREWARDS, 1, {}},
        {&Button::bt_monCheckIn, &Button::EnterMonCheckIn, "UIPrefabs/MonCheckIn", UI::MONCHECKIN, 1, {}},
        {&Button::bt_growUp, &Button::EnterGrowUp, "UIPrefabs/GrowUp", UI::GROWUP, 1, {}},
        {&Button::bt_openSerActivity, &Button::EnterOpenSerActivity, "UIPrefabs/OpenServiceActivities",
         UI::OPENSERVICEACTIVITY, 1, {}},
        {&Button::bt_checkerboard, &Button::EnterCheckerboard, "UIPrefabs/Checkerboard", UI::CHECKERBOARD, 1, {}},
        {nullptr, &Button::EnterBag, "UIPrefabs/Bag", UI::BACKPACK, 1, {}},
        {nullptr, &Button::EnterAchievement, "UIPrefabs/Achievement", UI::ACHIEVEMENT, 1, {}},
        {nullptr, &Button::EnterCompound, "UIPrefabs/Compound", UI::ITEMCOMPOUND, 1,
         [](Ref<NavScreen> s) { EXPECT_EQ(s->curType, 0u); }}, // the jewel kind
    };
    // Every button is on the prefab, the five without a wired click too.
    for (Ref<uikit::UIButton> Button::*unwired :
         {&Button::bt_bag, &Button::bt_achievement, &Button::bt_activityUI, &Button::bt_compound, &Button::bt_activity})
        buttons.Get()->*unwired = Add<uikit::UIButton>(MakeObject("Unwired", city));
    // The offset 10 is the length of "UIPrefabs/", so "UIPrefabs/Hero" names the button "Hero".
    // The buttons have to be assigned before the next frame, because Start wires the ones it finds
    // at that moment.
    for (const Case& c : cases)
        if (c.button != nullptr)
            buttons.Get()->*c.button = Add<uikit::UIButton>(MakeObject(c.prefab + 10, city));
    Frame(); // Start wires the clicks
    for (Ref<uikit::UIButton> Button::*unwired :
         {&Button::bt_bag, &Button::bt_achievement, &Button::bt_activityUI, &Button::bt_compound, &Button::bt_activity})
        EXPECT_EQ((buttons.Get()->*unwired)->onClick->Count(), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.prefab);
        // The click comes first and the direct call second, with the same expectations for both.
        // Rows without a button take part in the second round alone.
        for (bool click : {true, false})
        {
            if (!click || c.button != nullptr)
            {
                SCOPED_TRACE(click ? "clicked" : "handler called");
                ResetStack();
                // The reset keeps stored prefabs, so they are dropped here. The store then holds
                // just this feature's prefab, and a handler that asked for another path would load
                // nothing.
                s_QuickEnterPrefabs.clear();
                MakePrefab(c.prefab, {{c.prefab + 10, c.identity}});
                // Both flags start at false, so the camp battle mark and the normal chapter must
                // come from the handler of this round.
                UIGlobal::isEnterCampFight = false;
                UIGlobal::isNormalChapter = false;
                if (click)
                {
                    EXPECT_EQ((buttons.Get()->*c.button)->onClick->Count(), 1);
                    // Runs the button's list of click handlers directly, without going through
                    // input. The count checked before it guards against a handler wired twice,
                    // which would open the feature twice.
                    uikit::EventDelegate::Execute((buttons.Get()->*c.button)->onClick);
                }
                else
                {
                    (buttons.Get()->*c.handler)();
                }
                EXPECT_EQ(UIGlobal::isEnterCampFight, c.handler == &Button::EnterCampFight) << "set before the navigation";
                EXPECT_EQ(Loaded(), c.loaded) << "loaded at the click";
                EXPECT_TRUE(NavCalls().empty()) << "entered only on the next frame";
                Frame();
                if (!c.loaded)
                    continue;
                Ref<NavScreen> top = tavrec::vm::As<NavScreen>(Top());
                ASSERT_NE(top.Get(), nullptr);
                EXPECT_EQ(top->curUI, c.identity);
                if (c.handed)
                    c.handed(top);
            }
        }
    }
}

// The prefab's relay gives the three unwired features a click: its button runs the handler it names,
// which navigates as a direct call does; a feature number the enumeration lacks, or no target,
// opens nothing (the former logged).
TEST_F(QuickEnterTest, AClickRelayEntersTheUnwiredFeatureItNames)
{
    using Click = gameui::UIEnterClick;
    // The relays are made beneath this object and not beneath the UI root, so resetting the stack
    // does not destroy them.
    Ref<engine::GameObject> city = MakeObject("City");
    Ref<gameui::UIEnterButton> buttons = Add<gameui::UIEnterButton>(city);
    struct Case
    {
        Click::Feature feature;
        const char* prefab;
        UI identity;
    };
    const Case cases[] = {
        {Click::Feature::BAG, "UIPrefabs/Bag", UI::BACKPACK},
        {Click::Feature::ACHIEVEMENT, "UIPrefabs/Achievement", UI::ACHIEVEMENT},
        {Click::Feature::COMPOUND, "UIPrefabs/Compound", UI::ITEMCOMPOUND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.prefab);
        Ref<engine::GameObject> go = MakeObject(c.prefab + 10, city);
        Ref<uikit::UIButton> button = Add<uikit::UIButton>(go);
        // The relay sits on the button's own object. Its button, target and feature are filled in
        // before the next frame, since its Start reads them to wire the click.
        Ref<Click> relay = Add<Click>(go);
        relay->button = button;
        relay->target = buttons;
        relay->feature = c.feature;
        Frame(); // Start wires the click
        // Done after the wiring frame, so the count and the recorded calls start from zero when
        // the click is executed.
        ResetStack();
        s_QuickEnterPrefabs.clear();
        MakePrefab(c.prefab, {{c.prefab + 10, c.identity}});
        ASSERT_EQ(button->onClick->Count(), 1);
        uikit::EventDelegate::Execute(button->onClick);
        EXPECT_EQ(Loaded(), 1);
        Frame();
        Ref<NavScreen> top = tavrec::vm::As<NavScreen>(Top());
        ASSERT_NE(top.Get(), nullptr);
        EXPECT_EQ(top->curUI, c.identity);
    }
    ovrintest::LogCapture log;
    // No button is assigned, as the handler is called directly below. The first call has a target
    // but the number 7, which the enumeration lacks; the second has a known feature but no target.
    Ref<engine::GameObject> go = MakeObject("Stray", city);
    Ref<Click> stray = Add<Click>(go);
    stray->target = buttons;
    stray->feature = Click::Feature(7);
    ResetStack();
    s_QuickEnterPrefabs.clear();
    stray->OnButton();
    stray->target = nullptr;
    stray->feature = Click::Feature::BAG;
    stray->OnButton();
    Frame();
    EXPECT_EQ(Loaded(), 0);
    // One message for two calls: the unknown number is reported and the missing target is passed
    // over in silence.
    EXPECT_EQ(log.CountMessagesContaining("UIEnterClick: no feature 7"), 1u);
}
}
}

namespace uikittest
{
namespace
{
// The way back from a battle: the screen recorded before it reopens when the city starts, the task
// screen first when it was open then, and the improvement shortcuts' hero screens over the team.
TEST_F(QuickEnterTest, TheCityReopensTheScreenTheBattleCameFrom)
{
    // Three different classes, because the cases have the team open together with the task or the
    // level-up screen. The level-up screen is the plain NavScreen, which is the one read for the
    // hero id later.
    MakePrefab("UIPrefabs/HeroLvUp", {{"HeroLvUp", UI::HEROLVUP}});
    MakePrefab("UIPrefabs/Team", {{"Team", UI::TEAM, 1}});
    MakePrefab("UIPrefabs/Task", {{"Task", UI::TASK, 2}});
    // A team list whose first entry is hero 31, the hero the level-up shortcut must pick when it
    // reopens its screen.
    auto teams = tavrec::vm::New<msg::HeroTeam>();
    auto entries = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
    auto first = tavrec::vm::New<msg::TeamData>();
    first->set_HeroId(31);
    entries->Add(first);
    teams->set_Team(entries);
    UIGlobal::heroTeam = teams;
    using gameui::UIBackMainScene;
    struct Case
    {
        const char* name;
        int backUI;
        bool taskOpen; // when the battle was entered
        std::vector<UI> opened;
    };
    // The expected screens are listed from bottom to top. An open task screen is remembered even
    // when no screen is recorded, but by itself it reopens nothing. The level-up shortcut brings
    // the team screen first and itself on top.
    const Case cases[] = {
        {"none, the task screen open: nothing", UIBackMainScene::NULL_UI, true, {}},
        {"the team", UIBackMainScene::TEAM, false, {UI::TEAM}},
        {"the task screen first", UIBackMainScene::TEAM, true, {UI::TASK, UI::TEAM}},
        {"the level-up of the team's first hero", UIBackMainScene::HEROLEVELUP, false, {UI::TEAM, UI::HEROLVUP}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetStack();
        UIGlobal::openUI->Clear();
        if (c.taskOpen)
            UIGlobal::openUI->Add(UI::TASK);
        // Records the screen to return to and, from the open list at this moment, whether the task
        // screen was open. The list is therefore filled before this call and emptied after it, as
        // it would be on leaving for the battle.
        UIBackMainScene::RecUI(c.backUI);
        EXPECT_EQ(UIBackMainScene::hasTask, c.taskOpen);
        UIGlobal::openUI->Clear();
        gameui::ClearRecordedCalls();
        // Reopening has just the recorded values to go by, since the open list is empty by now.
        UIBackMainScene::Back();
        std::vector<UI> opened;
        Ref<tavrec::vm::corlib::List<Ref<gameui::UIBase>>> open = UIManager::openUIScript;
        // The manager's list is read instead of the recorded calls, because it shows the resulting
        // order of the stack.
        for (int i = 0; i < open->Count(); ++i)
            opened.push_back(open->Get(i)->curUI);
        EXPECT_EQ(opened, c.opened);
        if (c.backUI == UIBackMainScene::HEROLEVELUP)
        {
            EXPECT_EQ(Registered("NavScreen")->curHeroCid, 31u) << "the first hero of the team list";
        }
        EXPECT_EQ(UIBackMainScene::backUI, c.backUI) << "kept";
    }
    // The recorded screen survives Back, so it is cleared by hand here. Left in place, it would
    // make a later return to the city reopen a screen of this test.
    UIBackMainScene::backUI = UIBackMainScene::NULL_UI;
    UIBackMainScene::hasTask = false;
    UIGlobal::heroTeam = nullptr;
}
}
}

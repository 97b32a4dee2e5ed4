// The screen stack: entering lifts a screen's panels above everything open and makes it current,
// leaving makes the one below current, an open screen moves back to the top, a FULL screen hides
// the one below, and a left screen may destroy itself after a delay; the registry keys screens by
// class name and refuses one that could not enter.

#include "Game/UI/UIBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UISetPanelDepth.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <optional>

namespace uikittest
{
namespace
{
using gameui::UI;
using gameui::UIBase;
using gameui::UIGlobal;
using gameui::UIManager;
using gameuitest::TestScreen;

// Drives enter, leave and re-enter on hand-built screens and checks the state they share: the
// static lists and current-screen references of UIManager, and the open ids, current id and top
// depth of UIGlobal. SetUp puts a main screen at depth 10 under the tests; MakeScreen builds the
// others, and EnterCurUI gives them their depths. Because that state is static it outlives a test,
// so SetUp and TearDown clear it, and loops that reuse the stack close their screens and put
// curDepth back to 10 between cases. Bands and OpenUI turn the stack into plain values that can be
// compared whole.
class ScreenStackTest : public ScriptFrameTest
{
protected:
    // The base SetUp must run first, since what follows creates objects. The main screen is
    // written into the static state by hand and never goes through EnterCurUI, which is why its
    // enter count stays 0. It goes into openUIScript but not UIGlobal::openUI, so OpenUI() never
    // lists it while Bands() does. Nothing here sets curDepth: the tests count on it being 10
    // after Reset, so that the first screen entered gets 11.
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Log.emplace();
        UIGlobal::Reset();
        UIManager::mUIScript->Clear();
        UIManager::openUIScript->Clear();
        m_Manager = Add<UIManager>(MakeObject("UIManager"));
        // The main city: the bottom screen, at depth 10, never leaving.
        m_Main = MakeScreen("Main", UI::MAIN, {});
        m_Main->myPanel->set_depth(10);
        UIManager::openUIScript->Add(m_Main.Get());
        UIManager::curScript = m_Main.Get();
        UIManager::recScript = m_Main.Get();
        UIGlobal::currentUI = UI::MAIN;
    }
    // The screen references are static and would otherwise still point at this test's objects when
    // the next test starts.
    void TearDown() override
    {
        ScriptFrameTest::TearDown();
        UIManager::mUIScript->Clear();
        UIManager::openUIScript->Clear();
        UIManager::curScript = nullptr;
        UIManager::recScript = nullptr;
    }
    // A screen whose root holds one inner panel per offset above the screen's panel.
    template <class Screen = TestScreen>
    Ref<Screen> MakeScreen(const char* name, UI id, std::initializer_list<int> offsets)
    {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<uikit::UIPanel> panel = MakePanel("Panel", 0, go);
        Ref<engine::GameObject> root = MakeObject("Root", go);
        Ref<Screen> screen = Add<Screen>(go);
        screen->myPanel = panel;
        screen->ui_cur = root;
        screen->curUI = id;
        for (int offset : offsets)
        {
            Ref<uikit::UIPanel> inner = MakePanel("Inner", 0, root);
            Ref<gameui::UISetPanelDepth> depth = Add<gameui::UISetPanelDepth>(inner->get_gameObject());
            depth->parentPanel = panel;
            depth->addDepth = offset;
            screen->panels->Add(depth);
        }
        return screen;
    }
    // Each open screen's identity with its band, bottom first.
    static std::vector<std::pair<int, std::pair<int, int>>> Bands()
    {
        std::vector<std::pair<int, std::pair<int, int>>> bands;
        for (int i = 0; i < UIManager::openUIScript->Count(); ++i)
        {
            Ref<UIBase> screen = UIManager::openUIScript->Get(i);
            bands.push_back({int(screen->curUI), {screen->myPanel->get_depth(), screen->GetMaxDepth()}});
        }
        return bands;
    }
    // Ids in the order they were opened, the top one last.
    static std::vector<int> OpenUI()
    {
        std::vector<int> open;
        for (int i = 0; i < UIGlobal::openUI->Count(); ++i)
            open.push_back(int(UIGlobal::openUI->Get(i)));
        return open;
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // Held as collector roots for the length of the test, unlike the plain Ref locals in the test
    // bodies.
    tavrec::gc::Root<UIManager> m_Manager;
    tavrec::gc::Root<TestScreen> m_Main;
    std::optional<GameLogOn> m_Log; // on once the runtime is up
};

// Plain ints, to match what Bands() and OpenUI() return.
constexpr int kMain = int(UI::MAIN), kHero = int(UI::HERO), kBag = int(UI::BACKPACK), kShop = int(UI::SHOP);

// Hero has a base and two inner panels, so it takes 11 to 13 and bag starts at 14 and ends at 15.
TEST_F(ScreenStackTest, EnteringLiftsTheBandMakesTheScreenCurrentAndLeavingReturnsToTheOneBelow)
{
    Ref<TestScreen> hero = MakeScreen("Hero", UI::HERO, {1, 2});
    Ref<TestScreen> bag = MakeScreen("Bag", UI::BACKPACK, {1});
    hero->EnterCurUI();
    EXPECT_EQ(hero->enters, 1) << "OnEnter runs inside EnterCurUI when delatyTime is 0";
    EXPECT_EQ(hero->beforeActive, 0);
    bag->EnterCurUI();
    using Bands_ = std::vector<std::pair<int, std::pair<int, int>>>;
    EXPECT_EQ(Bands(), (Bands_{{kMain, {10, 10}}, {kHero, {11, 13}}, {kBag, {14, 15}}}));
    EXPECT_EQ(UIGlobal::curDepth, 15);
    EXPECT_EQ(OpenUI(), (std::vector<int>{kHero, kBag}));
    EXPECT_EQ(UIGlobal::currentUI, UI::BACKPACK);
    EXPECT_EQ(bag->recUI, UI::HERO);
    EXPECT_EQ(UIManager::curScript.Get(), bag.Get());
    EXPECT_EQ(UIManager::recScript.Get(), hero.Get());
    EXPECT_TRUE(bag->ui_cur->get_activeSelf());

    // Closing the screen that is not on top: the last open one is current, the top falls to the
    // closed screen's base - 1.
    hero->ExitCurUI();
    EXPECT_EQ(hero->exits, 1);
    EXPECT_EQ(Bands(), (Bands_{{kMain, {10, 10}}, {kBag, {14, 15}}}));
    EXPECT_EQ(UIGlobal::curDepth, 10);
    EXPECT_EQ(UIManager::curScript.Get(), bag.Get());
    EXPECT_EQ(UIGlobal::currentUI, UI::BACKPACK);
    EXPECT_EQ(OpenUI(), (std::vector<int>{kBag}));
    bag->ExitCurUI();
    EXPECT_EQ(UIManager::curScript.Get(), m_Main.Get());
    EXPECT_EQ(UIGlobal::currentUI, UI::MAIN);
    // Bag's base was 14, so the top is now 13, not main's 10. The value depends on the order of
    // closing, which is why looping tests reset it by hand.
    EXPECT_EQ(UIGlobal::curDepth, 13);
    EXPECT_TRUE(OpenUI().empty());
    // Left screens stay loaded and do not run OnEnter again when the one below becomes current.
    EXPECT_EQ(hero->enters, 1);
    EXPECT_EQ(m_Main->enters, 0);
}

// Moving hero takes its three depths out from under bag, which drops from 14 to 11 and keeps its
// width of two; hero then goes in at 13 to 15. Moving bag, already on top, ends with the numbers
// it started from. In both cases curDepth stays 15, as the total height is unchanged.
TEST_F(ScreenStackTest, MovingAnOpenScreenToTheTopClosesTheGapItLeaves)
{
    using Bands_ = std::vector<std::pair<int, std::pair<int, int>>>;
    struct Case
    {
        const char* name;
        int moved; // 0: hero, 1: bag
        Bands_ bands;
        int curDepth;
        std::vector<int> openUI;
    };
    const Case cases[] = {
        {"a screen below the top goes above the others", 0, {{kMain, {10, 10}}, {kBag, {11, 12}}, {kHero, {13, 15}}}, 15,
         {kBag, kHero}},
        {"the top screen keeps its band and every other depth", 1, {{kMain, {10, 10}}, {kHero, {11, 13}}, {kBag, {14, 15}}},
         15, {kHero, kBag}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<TestScreen> hero = MakeScreen("Hero", UI::HERO, {1, 2});
        Ref<TestScreen> bag = MakeScreen("Bag", UI::BACKPACK, {1});
        hero->EnterCurUI();
        bag->EnterCurUI();
        Ref<TestScreen> moved = c.moved == 0 ? hero : bag;
        const int entersBefore = moved->enters;
        // Entering an open screen moves it: OnExit and OnEnter once each, in the open list once.
        moved->EnterCurUI();
        EXPECT_EQ(Bands(), c.bands);
        EXPECT_EQ(UIGlobal::curDepth, c.curDepth);
        EXPECT_EQ(OpenUI(), c.openUI);
        EXPECT_EQ(moved->enters, entersBefore + 1);
        EXPECT_EQ(moved->exits, 1);
        EXPECT_EQ(UIManager::curScript.Get(), moved.Get());
        EXPECT_TRUE(moved->ui_cur->get_activeSelf());
        bag->ExitCurUI();
        hero->ExitCurUI();
        // In the first case hero leaves last from base 13, which sets curDepth to 12; without this
        // line the next case would start at 13 instead of 11.
        UIGlobal::curDepth = 10;
    }
}

// An open screen whose panel went after it entered holds no band: moving another screen to the top
// passes it over, and the screens above it close the gap the moved one leaves.
TEST_F(ScreenStackTest, MovingAScreenToTheTopPassesOverAnOpenScreenThatLostItsPanel)
{
    for (bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed ? "its panel destroyed" : "its panel unset");
        Ref<TestScreen> hero = MakeScreen("Hero", UI::HERO, {1, 2});
        Ref<TestScreen> bag = MakeScreen("Bag", UI::BACKPACK, {1});
        Ref<TestScreen> shop = MakeScreen("Shop", UI::SHOP, {});
        hero->EnterCurUI();
        bag->EnterCurUI();
        shop->EnterCurUI();
        // The starting bands are hero 11 to 13, bag 14 to 15 and shop 16. The later figures are
        // worked from these, so the test stops here if they differ.
        ASSERT_EQ(shop->myPanel->get_depth(), 16);
        // Two ways to lose a panel: a destroyed one leaves a reference that is still set but
        // points at a dead object, while the other is plainly null. Both must be passed over.
        if (destroyed)
            engine::Object::DestroyImmediate(bag->myPanel->get_gameObject());
        else
            bag->myPanel = nullptr;
        EXPECT_NO_THROW(hero->EnterCurUI());
        EXPECT_EQ(shop->myPanel->get_depth(), 11) << "the shop takes the moved screen's place";
        // Shop drops to 11, yet hero goes in at 14, not 12. The figures fit a top lowered by
        // hero's three depths, 16 to 13, with hero placed one above it and ending at 16.
        EXPECT_EQ(hero->myPanel->get_depth(), 14);
        EXPECT_EQ(hero->GetMaxDepth(), 16);
        EXPECT_EQ(UIGlobal::curDepth, 16);
        EXPECT_EQ(OpenUI(), (std::vector<int>{kBag, kShop, kHero}));
        EXPECT_EQ(UIManager::curScript.Get(), hero.Get());
        EXPECT_EQ(hero->exits, 1);
        EXPECT_TRUE(hero->ui_cur->get_activeSelf());
        // Bag no longer has a panel to leave with, so it is taken out of both lists by hand;
        // otherwise it would still be open in the second pass.
        UIManager::openUIScript->Remove(bag.Get());
        UIGlobal::openUI->Remove(UI::BACKPACK);
        hero->ExitCurUI();
        shop->ExitCurUI();
        UIGlobal::curDepth = 10;
    }
}

// Hiding reaches one screen down and no further: main, two below the FULL shop, stays active. Hero
// is only switched off, not closed, so closing shop shows it again without a new entry.
TEST_F(ScreenStackTest, AFullScreenHidesTheOneBelowUntilItCloses)
{
    Ref<TestScreen> hero = MakeScreen("Hero", UI::HERO, {});
    Ref<TestScreen> shop = MakeScreen("Shop", UI::SHOP, {});
    shop->winType = UIBase::WindowType::FULL;
    hero->EnterCurUI();
    EXPECT_TRUE(m_Main->ui_cur->get_activeSelf()) << "a WINDOW screen leaves the one below visible";
    shop->EnterCurUI();
    EXPECT_FALSE(hero->ui_cur->get_activeSelf());
    EXPECT_TRUE(m_Main->ui_cur->get_activeSelf());
    shop->ExitCurUI();
    EXPECT_TRUE(hero->ui_cur->get_activeSelf());
    EXPECT_EQ(UIManager::curScript.Get(), hero.Get());
    EXPECT_EQ(UIGlobal::currentUI, UI::HERO);
    (void)kShop;
}

TEST_F(ScreenStackTest, ADelayedEntryRaisesTheEventAtOnceAndRunsOnEnterLater)
{
    Ref<TestScreen> hero = MakeScreen("Hero", UI::HERO, {});
    hero->delatyTime = 0.5f;
    hero->add_eventBeforeActive(UIBase::BeforeActive::New<&TestScreen::CountBeforeActive>(hero));
    hero->EnterCurUI();
    EXPECT_EQ(hero->beforeActive, 1);
    EXPECT_EQ(hero->enters, 0);
    EXPECT_EQ(UIManager::curScript.Get(), hero.Get()) << "current at once, filled later";
    // A frame is 0.125 s, so three frames make 0.375 s, short of the 0.5 s delay, and two more
    // make 0.625 s, past it.
    Frames(3);
    EXPECT_EQ(hero->enters, 0);
    Frames(2);
    EXPECT_EQ(hero->enters, 1);
    // Without a delay the event is not raised.
    hero->ExitCurUI();
    hero->delatyTime = 0.0f;
    hero->EnterCurUI();
    // The handler is still attached, so a count that stays at 1 shows that an entry without delay
    // skips the event.
    EXPECT_EQ(hero->beforeActive, 1);
    EXPECT_EQ(hero->enters, 2);
}

TEST_F(ScreenStackTest, ALeftScreenDestroysItselfAfterItsDelayUnlessItEntersAgain)
{
    struct Case
    {
        const char* name;
        float delayDestory;
        bool reenter;
        bool unload;
        bool destroyed;
    };
    const Case cases[] = {
        {"0 keeps the screen loaded", 0.0f, false, false, false},
        {"3 destroys it 3 s after it left", 3.0f, false, false, true},
        {"entering again before then keeps it", 3.0f, true, false, false},
        {"destoryUnload also unloads unused assets", 3.0f, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the unload count does not include messages from an
        // earlier one.
        ovrintest::LogCapture log;
        Ref<TestScreen> hero = MakeScreen("Hero", UI::HERO, {});
        hero->delayDestory = c.delayDestory;
        hero->destoryUnload = c.unload;
        hero->EnterCurUI();
        hero->ExitCurUI();
        Frames(8); // 1 s
        // Re-entry comes 1 s after leaving, inside the 3 s delay. The following 2.5 s run past the
        // moment the screen would have been destroyed, so a destruction that was not called off
        // would show.
        if (c.reenter)
            hero->EnterCurUI();
        Frames(20); // 3.5 s
        // The conversion gives false for a destroyed object even though the reference itself is
        // still set.
        EXPECT_EQ(!engine::Object::op_Implicit(hero), c.destroyed);
        EXPECT_EQ(log.CountMessagesContaining("UnloadUnusedAssets"), c.unload ? 1u : 0u);
        // Only the re-entered screen is still open here. The destroyed ones are ruled out first,
        // and the one that was kept loaded has already left.
        if (engine::Object::op_Implicit(hero) && UIManager::openUIScript->Contains(hero.Get()))
            hero->ExitCurUI();
        UIGlobal::curDepth = 10;
    }
}

// The two screens have different object names but the same class, so they compete for one key. The
// second is logged and dropped, and null adds no entry.
TEST_F(ScreenStackTest, TheRegistryKeepsTheFirstScreenOfAClassAndRefusesAnIncompleteOne)
{
    Ref<TestScreen> first = MakeScreen("Hero", UI::HERO, {});
    Ref<TestScreen> second = MakeScreen("Hero2", UI::HERO, {});
    {
        ovrintest::LogCapture log;
        m_Manager->RegisterUI(first);
        m_Manager->RegisterUI(second);
        m_Manager->RegisterUI(nullptr);
        EXPECT_EQ(log.CountMessagesContaining("Already registered UI===TestScreen"), 1u);
    }
    ASSERT_EQ(UIManager::mUIScript->Count(), 1);
    EXPECT_EQ(UIManager::mUIScript->Get(Text("TestScreen")).Get(), first.Get());

    struct Case
    {
        const char* name;
        int broken; // 0: no myPanel, 1: no ui_cur, 2: an empty panels entry
        const char* logged;
    };
    const Case cases[] = {
        {"without myPanel", 0, "Screen OtherTestScreen has no myPanel"},
        {"without ui_cur", 1, "Screen OtherTestScreen has no ui_cur"},
        {"with an empty panels entry", 2, "Screen OtherTestScreen has an empty panels entry"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture caseLog;
        // A different class from the one registered above, so a refusal can only come from the
        // broken part and not from a key already taken. The screen is built complete and then
        // broken in one place.
        Ref<gameuitest::OtherTestScreen> screen = MakeScreen<gameuitest::OtherTestScreen>("Other", UI::SHOP, {1});
        if (c.broken == 0)
            screen->myPanel = nullptr;
        else if (c.broken == 1)
            screen->ui_cur = nullptr;
        else
            screen->panels->Add(nullptr);
        m_Manager->RegisterUI(screen);
        EXPECT_FALSE(UIManager::mUIScript->ContainsKey(Text("OtherTestScreen")));
        // Entering it anyway leaves the stack as it was.
        screen->EnterCurUI();
        // The one open screen is main.
        EXPECT_EQ(UIManager::openUIScript->Count(), 1);
        EXPECT_EQ(UIGlobal::curDepth, 10);
        EXPECT_EQ(UIGlobal::currentUI, UI::MAIN);
        // Two messages: one from RegisterUI and one from EnterCurUI, as both refuse an incomplete
        // screen.
        EXPECT_EQ(caseLog.CountMessagesContaining(c.logged), 2u);
    }

    // Unregistering destroys the screen; an unknown name does nothing.
    m_Manager->UnRegisterUI(Text("Nothing"));
    m_Manager->UnRegisterUI(Text("TestScreen"));
    Frame();
    EXPECT_EQ(UIManager::mUIScript->Count(), 0);
    EXPECT_FALSE(engine::Object::op_Implicit(first));
    // The second screen was never in the registry, so removing the class name leaves it alive.
    EXPECT_TRUE(engine::Object::op_Implicit(second));
}

TEST_F(ScreenStackTest, CreatePrefabsMakesOneCopyPerSceneByName)
{
    // Under a switched-off holder, as an asset outside the scene: the search finds only copies.
    Ref<engine::GameObject> assets = MakeObject("Assets");
    assets->SetActive(false);
    Ref<engine::GameObject> prefab = MakeObject("Boxes", assets);
    struct Case
    {
        const char* name;
        const char* kkname;
        bool present;
        const char* made; // null: nothing made
    };
    const Case cases[] = {
        {"the prefab's own name", "", false, "Boxes"},
        {"the given name", "Popups", false, "Popups"},
        {"an object of the name already there", "Taken", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<engine::GameObject> existing = c.present ? MakeObject(c.kkname) : Ref<engine::GameObject>();
        Ref<engine::GameObject> holder = MakeObject("Holder");
        // Kept inactive while the component is added and filled in, because Awake does the work
        // and would otherwise run before prefab and kkname are set.
        holder->SetActive(false);
        Ref<gameui::CreatePrefabs> create = Add<gameui::CreatePrefabs>(holder);
        create->prefab = prefab;
        create->kkname = Text(c.kkname);
        create->Don = false;
        holder->SetActive(true); // Awake
        if (c.made == nullptr)
        {
            // Finding the same object as before shows the existing one was left in place.
            EXPECT_EQ(engine::GameObject::Find(Text(c.kkname)).Get(), existing.Get());
            continue;
        }
        Ref<engine::GameObject> made = engine::GameObject::Find(Text(c.made));
        ASSERT_TRUE(engine::Object::op_Implicit(made));
        // The copy can carry the same name as the prefab, so identity is what tells them apart.
        EXPECT_NE(made.Get(), prefab.Get());
        // Destroyed at once, so the copy is gone from the scene before the next case searches by
        // name.
        engine::Object::DestroyImmediate(made);
    }
}
}
}

// The story battle: the dialogue box's typewriter at a stepped clock, its clicks and the battle
// screen that feeds it; the story's three tables (a bad row skipped with its table and line); the
// dialogue groups and what their ends set going; and the story manager's states: waiting for the
// camp, the heroes spawned one by one, the recorded battle stepped in id order.

#include "Game/Battle/CGameGuidelines.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager2.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/UI/Guide/CUIDialogue.tav.h"
#include "Game/UI/Guide/CUIGuide.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Game/Battle/RuneFixture.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::Cplayback;
using gamebattle::GameTime;
using gamebattle::WarMainUI;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoManager2;
using gamedata::ConfigsData;
using gameui::CUIDialogue;
using tavrec::vm::ListOf;
using tavrec::vm::New;
namespace String = tavrec::vm::String;

// Drives the dialogue box, the story tables and the story manager by hand: a test fills tables
// from text, puts the manager or box into a chosen state, steps frames and reads the fields back.
// Fixtures stack, with the cutscene tests reusing the dialogue box and the rune and run tests
// reusing the bare story manager. Most objects are built inactive and switched on after their
// fields are set, so activation finds them complete. The current manager, the config tables, the
// model list and the battle clock are shared statics, so what a test puts there has to be taken
// out before the next one.
template <class T> Ref<T> Add(Ref<engine::GameObject> go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

std::string Text(tavrec::vm::StringRef text)
{
    // A null string reads as empty, so a comparison with "" passes for a label without text as
    // well as for one that was cleared.
    return text == nullptr ? std::string() : String::ToUtf8(text);
}

class DialogueBoxTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        Ref<engine::GameObject> go = MakeObject("dialogue box");
        // The box stays inactive until both sides are assigned, so nothing that runs on activation
        // meets an empty PanelL or PanelR.
        go->SetActive(false);
        m_Box = Add<CUIDialogue>(go);
        m_Box->PanelL = Side("left");
        m_Box->PanelR = Side("right");
        go->SetActive(true);
        // Portraits the head cache holds: no download is asked for.
        auto cards = gamedata::LocalData::get_instance()->Tex_HeroHead;
        // FeedFromBattle names a row's portrait "card" plus its id, so the ids 11 to 13, 21 and 22
        // hit these entries, and "face" and "card" serve the lines written by hand.
        for (const char* card : {"face", "card", "card11", "card12", "card13", "card21", "card22"})
            cards->Set(Managed(card), tavrec::vm::New<engine::Texture2D>(4, 4));
    }

    void TearDown() override
    {
        // FeedFromBattle writes its rows into this static table; left there, they would be found
        // by the tests that follow.
        ConfigsData::Statics()->cfg_dialogue->Clear();
        BattleTest::TearDown();
    }

    Ref<CUIDialogue::GUIPanel> Side(const std::string& name)
    {
        auto side = New<CUIDialogue::GUIPanel>();
        side->Panel = Add<uikit::UIPanel>(MakeObject((name + " panel").c_str()));
        side->m_touxiang = Add<uikit::UITexture>(MakeObject((name + " portrait").c_str()));
        side->m_touxiangname = Add<uikit::UILabel>(MakeObject((name + " name").c_str()));
        side->m_Dialogue = Add<uikit::UILabel>(MakeObject((name + " text").c_str()));
        side->button = Add<uikit::UIButton>(MakeObject((name + " advance").c_str()));
        side->back = Add<uikit::UIButton>(MakeObject((name + " back").c_str()));
        side->uixiadian = Add<uikit::UISprite>(MakeObject((name + " marker").c_str()));
        // The marker starts switched off, so a marker seen later was switched on by the box.
        side->uixiadian->get_gameObject()->SetActive(false);
        return side;
    }

    std::string Shown() const { return Text(m_Box->mLabel->get_text()); }
    bool MarkersShown() const
    {
        // Both markers have to be on. A false result may still mean that one of them shows, so a
        // test that wants neither has to look at the two separately.
        return m_Box->PanelL->uixiadian->get_gameObject()->get_activeSelf() && m_Box->PanelR->uixiadian->get_gameObject()->get_activeSelf();
    }

    // Frames of 1/200 s until the line is typed out: the real time at which each step showed more.
    std::vector<float> TypeOut()
    {
        // Returns one time for each step that made the label longer. The first entry is the first
        // character itself, so n waits between characters need n + 1 entries.
        std::vector<float> times;
        Frame(0.005f); // the line's first frame restarts the typing
        size_t shown = Shown().size();
        // The 2000 frames are 10 s of clock, so a typewriter that stops fails the test instead of
        // hanging it. The offset counts characters of the managed text, while the size below
        // counts UTF-8 bytes; only a change in the size is used, so the two need not agree.
        for (int frame = 0; frame < 2000 && m_Box->mOffset < m_Box->mText->length; ++frame)
        {
            Frame(0.005f);
            if (Shown().size() != shown)
            {
                shown = Shown().size();
                // Taken from the real time and not the scaled game time, because the typing runs
                // on real time too.
                times.push_back(engine::Time::get_realtimeSinceStartup());
            }
        }
        return times;
    }

    // A battle manager with the rows of the ids as its running step's lines, and a battle screen
    // whose dialogue box this one is.
    void FeedFromBattle(std::initializer_list<uint32_t> ids)
    {
        // Links the parts in both directions: the screen fetches lines from the battle and passes
        // them to the box, and the box goes back to the screen when a click wants the next line.
        // The battle counts the lines handed out in Ncfgdialogue.
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        // The running step holds ids and not rows: each id is looked up in cfg_dialogue, so it has
        // to be put in both places.
        m_Battle->cfgdialogue = New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t id : ids)
        {
            auto row = New<ConfigsData::TxtDialogue>();
            row->ID = id;
            row->Car_ID = 1; // a side's leader: none here, so the row's own portrait stays
            row->Car_name = Managed("card" + std::to_string(id));
            // Even ids speak from the right (2) and odd ids from the left (1), so neighbouring ids
            // switch sides and a test can tell from the panel which line is up.
            row->Aspect = id % 2 == 0 ? 2 : 1;
            row->Dialoguebase = Managed("line " + std::to_string(id));
            ConfigsData::Statics()->cfg_dialogue->Set(id, row);
            m_Battle->cfgdialogue->Add(id);
        }
        Ref<engine::GameObject> screen = MakeObject("battle screen");
        // The screen stays inactive; the tests call its methods directly.
        screen->SetActive(false);
        m_Screen = Add<WarMainUI>(screen);
        m_Screen->Dialogue = Ref<CUIDialogue>(m_Box);
        m_Box->OnSetWarUI(Ref<WarMainUI>(m_Screen));
    }

    // The fixture is a plain C++ object, so it holds its managed objects through roots to keep
    // them from the collector for the length of the test.
    tavrec::gc::Root<CUIDialogue> m_Box;
    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<WarMainUI> m_Screen;
};

TEST_F(DialogueBoxTest, EachCharacterWaitsAFortiethOfASecondAndTheAsciiStopsAndLineBreaksFourTimesThat)
{
    struct Case
    {
        const char* what;
        const char* data;
        // The waits after each character typed, the prefix's and suffix's included.
        std::vector<float> waits;
    };
    // The plain wait is 1/40 s and the pause is four times that, 0.1 s. TypeOut steps at 0.005 s,
    // so either wait spans several frames and the two can't be confused.
    const float c = 0.025f, s = 0.1f;
    const std::vector<Case> cases = {
        // Five spaces, the colour code with the character after it, four more spaces.
        {"an empty line still types its spaces", "", {c, c, c, c, c, c, c, c, c}},
        // The character typed with the colour code waits as the code's bracket does.
        {"a stop, a break written as backslash n, and a full-width stop", "a.\\n。b",
         {c, c, c, c, c, c, s, s, c, c, c, c, c, c}},
        {"! and ? pause, a bracket that starts no code is a character", "x!?[y", {c, c, c, c, c, c, s, s, c, c, c, c, c, c}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        m_Box->OnReadDialogue(Managed("face"), Managed("Aren"), 1, Managed(k.data));
        const std::vector<float> times = TypeOut();
        // Has to stop the test on a mismatch, since the loop below reads a wait for each pair of
        // times. For the empty line there are five spaces, one step for the code with its
        // character and four more spaces: 10 times and 9 waits.
        ASSERT_EQ(times.size(), k.waits.size() + 1);
        // A character can only appear on a frame, so a measured wait may be off by one frame of
        // 0.005 s; the rest of the tolerance is for rounding.
        for (size_t i = 0; i + 1 < times.size(); ++i)
            EXPECT_NEAR(times[i + 1] - times[i], k.waits[i], 0.0051f) << "after character " << i;
        // The table text holds a backslash and an n as two characters, which the label shows as
        // one real line break. One replacement is enough, as no case has more than one break.
        std::string whole = std::string("     [000000]") + k.data + "     ";
        if (size_t at = whole.find("\\n"); at != std::string::npos)
            whole.replace(at, 2, "\n");
        EXPECT_EQ(Shown(), whole);
        EXPECT_TRUE(MarkersShown());
    }
}

TEST_F(DialogueBoxTest, TheLineShowsOnItsSideWithItsSpeakerAndTheTypingIgnoresTheBattleSpeed)
{
    m_Box->OnReadDialogue(Managed("face"), Managed("Aren"), 2, Managed("hello"));
    Ref<engine::Texture> face;
    gamedata::LocalData::get_instance()->Tex_HeroHead->TryGetValue(Managed("face"), &face);
    // Compared by identity with the cached texture, so a copy or a placeholder would fail.
    EXPECT_EQ(m_Box->PanelR->m_touxiang->get_mainTexture().Get(), face.Get()) << "a cached portrait shows at once";
    {
        ovrintest::LogCapture quiet; // the download a missing portrait asks for is not here
        m_Box->OnReadDialogue(Managed("nobody"), Managed("Aren"), 2, Managed("hello"));
    }
    // The side that speaks is shown by alpha: the right panel goes to 1 and the left one to 0,
    // while both objects stay active.
    EXPECT_EQ(m_Box->PanelR->Panel->get_alpha(), 1.0f);
    EXPECT_EQ(m_Box->PanelL->Panel->get_alpha(), 0.0f);
    EXPECT_EQ(Text(m_Box->PanelR->m_touxiangname->get_text()), "Aren");
    EXPECT_EQ(m_Box->mLabel.Get(), m_Box->PanelR->m_Dialogue.Get());
    EXPECT_EQ(m_Box->PanelR->m_touxiang->get_alpha(), 0.0f) << "an uncached portrait hides while it loads";
    EXPECT_TRUE(m_Box->GethasDialogue());
    // With the time scale at zero the game time stands still, so any character that appears must
    // have been timed by the real clock.
    GetTimeManager().SetTimeScale(0);
    Frame(0.005f);
    // Ten frames of 0.025 s give ten steps. The label goes from 5 bytes to 14 in a single step,
    // because the eight-character colour code comes together with the h, so 9 bytes are passed as
    // soon as the sixth step is typed.
    for (int i = 0; i < 10; ++i)
        Frame(0.025f);
    // The time scale is global to the engine and is put back before the checks go on.
    GetTimeManager().SetTimeScale(1);
    EXPECT_GE(Shown().size(), 9u) << "typed on at real time while the game time stands";
    // Hiding also empties the side's label, so no old text flashes up with the next line.
    m_Box->hitDialogue();
    EXPECT_FALSE(m_Box->GethasDialogue());
    EXPECT_EQ(Text(m_Box->PanelR->m_Dialogue->get_text()), "");
}

TEST_F(DialogueBoxTest, AClickCompletesTheLineTheNextAdvancesAndBackShowsTheLineBefore)
{
    FeedFromBattle({11, 12, 13});
    m_Screen->OnDialogue();
    EXPECT_EQ(Text(m_Box->mText), "     [000000]line 11     ");
    EXPECT_FALSE(m_Box->PanelL->back->get_gameObject()->get_activeSelf()) << "no back on the first line";
    // The first frame restarts the typing and the next ones type a few spaces. Fewer than ten
    // bytes shows that the colour code isn't out yet, so the click below meets a line still being
    // typed.
    Frame(0.005f);
    Frame(0.005f);
    Frame(0.03f);
    ASSERT_LT(Shown().size(), 10u);

    // A click on a line still being typed only completes it. The markers come on at once, but the
    // label catches up on the next frame that is due, hence the frame of 0.03 s, which is longer
    // than one wait of 0.025 s.
    m_Box->OnButtonDialogue();
    EXPECT_TRUE(MarkersShown());
    Frame(0.03f);
    EXPECT_EQ(Shown(), Text(m_Box->mText)) << "the next due frame shows the whole line";
    EXPECT_EQ(m_Battle->Ncfgdialogue, 1) << "the completing click asked for nothing";

    m_Box->OnButtonDialogue();
    EXPECT_EQ(m_Battle->Ncfgdialogue, 2);
    EXPECT_EQ(Text(m_Box->mText), "     [000000]line 12     ");
    EXPECT_EQ(m_Box->PanelR->Panel->get_alpha(), 1.0f) << "line 12 speaks from the right";
    EXPECT_FALSE(MarkersShown());
    EXPECT_TRUE(m_Box->PanelR->back->get_gameObject()->get_activeSelf());

    m_Box->Getback();
    EXPECT_EQ(Text(m_Box->mText), "     [000000]line 11     ");
    EXPECT_EQ(m_Battle->Ncfgdialogue, 1);
    m_Box->Getback();
    EXPECT_EQ(m_Battle->Ncfgdialogue, 1) << "nothing before the first line";

    // Past the last line the step is told and the box hides.
    m_Battle->Dia_QH = 2;
    // Three lines handed out of three leave none to fetch, which puts the battle at the end of its
    // step without clicking through the rest.
    m_Battle->Ncfgdialogue = 3;
    // With the offset at the end of the text the click counts as one on a finished line; otherwise
    // it would only complete the typing.
    m_Box->mOffset = m_Box->mText->length;
    m_Box->OnButtonDialogue();
    EXPECT_FALSE(m_Box->GethasDialogue());
    EXPECT_EQ(m_Battle->Ncfgdialogue, 0) << "the step was told its lines are done";
}

TEST_F(DialogueBoxTest, ASingleLineOrABoxWithoutScreenHidesOnClickWithoutAskingForMore)
{
    // The battle has two lines ready, so a count still at 0 after the click proves that the box
    // did not ask, and not that there was nothing to get.
    FeedFromBattle({21, 22});
    auto row = New<ConfigsData::TxtDialogue>();
    row->Car_ID = 1;
    row->Aspect = 1;
    row->Car_name = Managed("card");
    row->Dialoguebase = Managed("once");
    m_Screen->Is_showFuwen = true;
    // This shows a row straight from the caller and marks the box with IS_Nonext, so the click
    // that follows closes it instead of fetching from the running step.
    m_Screen->OnSetDialogueOne(row);
    EXPECT_TRUE(m_Box->IS_Nonext);
    EXPECT_FALSE(m_Screen->Is_showFuwen) << "the rune area gives way";
    EXPECT_TRUE(m_Screen->GethasDialogue());
    m_Box->mOffset = m_Box->mText->length;
    m_Box->OnButtonDialogue();
    EXPECT_FALSE(m_Screen->GethasDialogue());
    EXPECT_EQ(m_Battle->Ncfgdialogue, 0);

    // The flag is cleared so that the closing below can't come from it: what is left to close the
    // box is the absent screen.
    m_Box->IS_Nonext = false;
    m_Box->OnReadDialogue(Managed("card"), Managed("Aren"), 1, Managed("x"));
    m_Box->UI = nullptr;
    m_Box->OnButtonDialogue();
    EXPECT_FALSE(m_Box->GethasDialogue());
}

// A box hidden while its line still types (a single line clicked away, an event's pause): the line
// types on unseen, but no marker asks for a click and a click, or back, runs nothing on.
TEST_F(DialogueBoxTest, AHiddenBoxShowsNoMarkerAndTakesNoClick)
{
    FeedFromBattle({31, 32});
    m_Screen->OnDialogue();
    Frame(0.005f);
    Frame(0.005f);
    // Hides the box in the middle of a line. Typing goes on in the hidden label, so the frames
    // below can still bring the offset to the end.
    m_Box->OnNoShowDialogue();
    for (int frame = 0; frame < 200 && m_Box->mOffset < m_Box->mText->length; ++frame)
        Frame(0.05f);
    // One more frame after the last character, so that a marker switched on by a finished line
    // would have had its chance to appear.
    Frame(0.05f);
    EXPECT_FALSE(m_Box->PanelL->uixiadian->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Box->PanelR->uixiadian->get_gameObject()->get_activeSelf());
    // Both buttons are pressed while the line is complete but hidden, the state in which a visible
    // box would fetch another line. The count stays at the 1 left by the opening line.
    m_Box->OnButtonDialogue();
    m_Box->Getback();
    EXPECT_EQ(m_Battle->Ncfgdialogue, 1) << "the hidden box asked for no line";
    EXPECT_FALSE(m_Box->GethasDialogue());

    // Shown again, its line typed out: the markers ask for the click that advances.
    m_Box->OnReadDialogue(Managed("card31"), Managed("Aren"), 1, Managed("again"));
    TypeOut();
    Frame(0.05f);
    EXPECT_TRUE(MarkersShown());
    // The box is visible and its line complete, so the click is taken again and the battle hands
    // out its second line.
    m_Box->OnButtonDialogue();
    EXPECT_EQ(m_Battle->Ncfgdialogue, 2);
    EXPECT_EQ(Text(m_Box->mText), "     [000000]line 32     ");
}

TEST_F(DialogueBoxTest, AStoryLineWhoseEventPlaysHidesTheBoxAndShowsTwoSecondsLaterAnotherOnTheNextFrame)
{
    Ref<engine::GameObject> holder = MakeObject("story manager");
    holder->SetActive(false);
    Ref<ZemmoManager2> story = Add<ZemmoManager2>(holder);
    story->wartype = gamebattle::WarType::Guide;
    OpenSides(Ref<ZemmoManager>(story));
    // The cells are id, group, side, speaker id, portrait, name, event and text. Both rows belong
    // to group 3; the first carries event 2, the shake, and the second carries event 0, which
    // plays nothing.
    story->OnDialougelianmeng(Managed("1,3,1,201,face,Vos,2,the ground shakes\n2,3,2,201,face,Vos,0,and stills\n"));
    // Sorts the rows read into their groups. GetDialogue serves lines by group, so this has to
    // follow the reading.
    story->SetDlist();
    story->storygroup = 3;
    // The manager sits on an inactive object, so the test itself makes it the current one before
    // the screen asks for a line.
    ZemmoManager::_instance = Ref<ZemmoManager>(story);
    m_Screen = Add<WarMainUI>(MakeObject("battle screen"));
    m_Screen->Dialogue = Ref<CUIDialogue>(m_Box);
    m_Box->OnSetWarUI(Ref<WarMainUI>(m_Screen));
    // A line is already up when the event starts, so the check below sees a visible box being
    // hidden and not one that was hidden from the beginning.
    m_Box->OnReadDialogue(Managed("face"), Managed("Aren"), 1, Managed("before"));

    m_Screen->OnDialogue();
    EXPECT_EQ(story->shakes, 1) << "the event plays as the line is handed out";
    Frame(0.05f);
    EXPECT_FALSE(m_Box->GethasDialogue()) << "hidden while the event plays";
    // Starts at 0.05 to count the frame already run. The wait for the event's line is 2 s, and the
    // tolerance allows two of the 0.05 s steps.
    float waited = 0.05f;
    for (; waited < 3.0f && !m_Box->GethasDialogue(); waited += 0.05f)
        Frame(0.05f);
    EXPECT_NEAR(waited, 2.0f, 0.11f);
    EXPECT_EQ(Text(m_Box->mText), "     [000000]the ground shakes     ");
    EXPECT_EQ(m_Box->PanelL->Panel->get_alpha(), 1.0f);

    // The text is read once before and once after a frame: the call only queues a line without an
    // event, and the frame puts it up.
    m_Screen->OnDialogue();
    EXPECT_EQ(Text(m_Box->mText), "     [000000]the ground shakes     ") << "a line without an event waits for the next frame";
    Frame(0.05f);
    EXPECT_EQ(Text(m_Box->mText), "     [000000]and stills     ");
    EXPECT_EQ(m_Box->PanelR->Panel->get_alpha(), 1.0f);

    // Past the group's last line the story moves on and the box hides.
    m_Screen->OnDialogue();
    EXPECT_EQ(story->storygroup, 4u);
    EXPECT_EQ(story->StoryID, 4);
    EXPECT_FALSE(m_Box->GethasDialogue());
    // This fixture's TearDown doesn't reset the current manager, so the test does it.
    ZemmoManager::_instance = nullptr;
}

// The story manager in its cutscene: a battle scene without scenery layers, the battle screen with
// the dialogue box, heroes standing on cell markers of their own.
class CutsceneTest : public DialogueBoxTest
{
protected:
    void SetUp() override
    {
        DialogueBoxTest::SetUp();
        GameTime::Spawn();
        GameTime::SetGamestate(true);
        m_Holder = MakeObject("story manager");
        // The manager stays inactive until Play, so a test can place heroes and fill the tables
        // first.
        m_Holder->SetActive(false);
        m_Story = Add<ZemmoManager2>(Ref<engine::GameObject>(m_Holder));
        OpenSides(Ref<ZemmoManager>(m_Story));
        Ref<engine::GameObject> scene = MakeObject("battle scene");
        scene->SetActive(false);
        m_Story->warscene = Add<gamebattle::WarScene>(scene);
        m_Screen = Add<WarMainUI>(MakeObject("battle screen"));
        m_Screen->Dialogue = Ref<CUIDialogue>(m_Box);
        // The box has to know the screen as well as the screen the box: a click that finds no
        // screen merely closes the line.
        m_Box->OnSetWarUI(Ref<WarMainUI>(m_Screen));
        m_Story->mainui = Ref<WarMainUI>(m_Screen);
    }
    void TearDown() override
    {
        // The current manager is cleared before the base fixture takes its objects away, so the
        // static doesn't outlive the manager it refers to.
        ZemmoManager::_instance = nullptr;
        DialogueBoxTest::TearDown();
    }

    // A hero of the team on the cell, standing on its marker at x; with animate, a character of
    // every clip and its skills made.
    Ref<gamebattle::ZemmoHero> StandOn(int team, int cell, float cellX, int lift = 100, bool animate = false)
    {
        // Puts the hero under its cell number in the team's table, which is where the manager
        // finds it. A lift of 0 makes a fallen hero, one that the scenes leave where it is.
        Ref<gamebattle::ZemmoHero> hero = MakeFighter(team, cell);
        if (animate)
        {
            // The character and the name are in place before InitHero runs. The scene 2 strikes
            // need this set-up, for they read the hero's skill and its attack instance; the
            // walking scenes do without it.
            hero->boneAnimation = AddAnimation(hero->get_gameObject(), ActionCharacter(7));
            hero->hero_name = Managed("hero");
            ovrintest::LogCapture quiet; // no skill table: the instances stay unloaded
            hero->InitHero();
        }
        // Each hero gets a marker of its own, so a test may move the hero away and still tell from
        // cellX where the cell is.
        hero->m_pos_cell = MakeObject("cell");
        hero->m_pos_cell->get_transform()->set_position(engine::Vector3{cellX, 0.0f, 0.0f});
        hero->get_transform()->set_position(engine::Vector3{cellX, 0.0f, 0.0f});
        hero->Cur_lift = lift;
        (team == 1 ? m_Story->ZemmoTeamLeft : m_Story->ZemmoTeamRight)->heroteam->Set(cell, hero);
        return hero;
    }

    // Starts the cutscene at the scene.
    void Play(int storyId)
    {
        // The scene number is set before activation. The state is set after it, so it replaces
        // whatever activation left there, and the manager enters the cutscene without the wait for
        // the camp and the spawning.
        m_Story->StoryID = storyId;
        m_Holder->SetActive(true);
        m_Story->warstate = ZemmoManager::Takesplace;
    }

    // Frames of the step until the condition holds or the seconds pass; whether it held.
    bool FramesUntil(const std::function<bool()>& done, float step, float seconds)
    {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more at the end, so the last frame counts too.
        for (float t = 0.0f; t < seconds; t += step)
        {
            if (done())
                return true;
            Frame(step);
        }
        return done();
    }

    tavrec::gc::Root<engine::GameObject> m_Holder;
    tavrec::gc::Root<ZemmoManager2> m_Story;
};

TEST_F(CutsceneTest, SceneOneRunsTheRightTeamInWhileTheSceneryScrollsThenItsTalkEndsTheScene)
{
    Ref<gamebattle::ZemmoHero> left = StandOn(1, 4, -300.0f);
    Ref<gamebattle::ZemmoHero> right = StandOn(2, 1, 300.0f);
    Ref<gamebattle::ZemmoHero> fallen = StandOn(2, 2, 400.0f, 0);
    // One line of group 1, spoken from the right by 201. One line is enough for the scene to stop
    // and wait for the box.
    m_Story->OnDialougelianmeng(Managed("1,1,2,201,face,Vos,0,who goes there\n"));
    m_Story->SetDlist();
    Play(1);

    // At 60 frames a second the run takes 30 frames, the scroll 80 (0.3 of 2.5 dt a frame).
    Frame(1.0f / 60.0f);
    // Both living heroes are measured 512 to the left of their cells: -300 - 512 = -812 and 300 -
    // 512 = -212. The fallen one keeps its 400.
    EXPECT_FLOAT_EQ(left->get_transform()->get_position().x, -812.0f) << "off screen";
    EXPECT_FLOAT_EQ(right->get_transform()->get_position().x, -212.0f);
    EXPECT_FLOAT_EQ(fallen->get_transform()->get_position().x, 400.0f) << "a fallen hero is not moved";
    // Frame numbers at which the run's time reached 1 and the scenery stopped; zero means not yet.
    // The loop ends with the scroll, the longer of the two: 2.5 / 60 * 0.3 = 0.0125 a frame, so 80
    // frames make 1.
    int ran = 0, scrolled = 0;
    for (int frame = 1; frame <= 120 && scrolled == 0; ++frame)
    {
        Frame(1.0f / 60.0f);
        if (ran == 0 && m_Story->run01time >= 1.0f)
            ran = frame;
        if (!m_Story->warscenemove)
            scrolled = frame;
    }
    EXPECT_NEAR(ran, 30, 1);
    EXPECT_NEAR(scrolled, 80, 2);
    EXPECT_FLOAT_EQ(right->get_transform()->get_position().x, -212.0f) << "the run ends 512 past its start";

    // The line comes a second after the scroll, so a window of 1.5 s accepts it and still fails if
    // it doesn't come.
    EXPECT_TRUE(FramesUntil([&] { return m_Box->GethasDialogue(); }, 1.0f / 60.0f, 1.5f)) << "group 1's first line a second after the scroll";
    EXPECT_EQ(m_Story->JuqingID01, 3);
    Frame(1.0f / 60.0f);
    EXPECT_EQ(m_Story->storygroup, 1u) << "the scene waits while a line shows";
    // Hides the box without a click. The scene watches whether a line is showing, so the next
    // frame is enough to move it to scene 2 and group 2.
    m_Box->hitDialogue();
    Frame(1.0f / 60.0f);
    EXPECT_EQ(m_Story->storygroup, 2u);
    EXPECT_EQ(m_Story->StoryID, 2);
    EXPECT_EQ(m_Story->JuqingID01, 4);
}

TEST_F(CutsceneTest, SceneTwoShowsItsFirstLineAloneBringsTheSceneryBackAndRunsTheLeftTeamInBeforeLineOne)
{
    Ref<gamebattle::ZemmoHero> left = StandOn(1, 4, -300.0f);
    Ref<gamebattle::ZemmoHero> fallen = StandOn(1, 5, -350.0f, 0);
    Ref<gamebattle::ZemmoHero> right = StandOn(2, 1, 300.0f);
    // Puts the right hero where scene 1 leaves it, 512 left of its cell, so the check further down
    // shows that scene 2 brings it back to 300.
    right->get_transform()->set_position(engine::Vector3{-212.0f, 0.0f, 0.0f});
    m_Story->OnDialougelianmeng(Managed("1,2,1,1,face,Aren,0,alone\n2,2,2,201,face,Vos,0,second\n3,2,1,1,face,Aren,0,third\n"));
    m_Story->SetDlist();
    Play(2);

    Frame(1.0f / 60.0f);
    EXPECT_EQ(m_Story->storygroup, 2u);
    EXPECT_EQ(Text(m_Box->mText), "     [000000]alone     ");
    EXPECT_TRUE(m_Box->IS_Nonext) << "a click closes it";
    // The line shown alone isn't counted as part of the talk. The index goes to 1 once the scenery
    // is back, so the talk starts with the second row and the lone line isn't repeated.
    EXPECT_EQ(m_Story->cur_Dialogue, 0);
    Frame(1.0f / 60.0f);
    EXPECT_EQ(m_Story->JuqingID02, 2) << "the scene waits while the line shows";
    // The box has to be hidden for the scene to go on; until then JuqingID02 stays at 2.
    m_Box->hitDialogue();

    // The scenery comes back in half a second of battle time, the right team held on its cells.
    ASSERT_TRUE(FramesUntil([&] { return m_Story->Is_Ltomove02; }, 1.0f / 60.0f, 1.0f));
    EXPECT_EQ(m_Story->Ltomove02_time, 0.0f) << "the left team's run starts its own time";
    EXPECT_FLOAT_EQ(right->get_transform()->get_position().x, 300.0f);
    // The run starts 400 behind the cell, -300 - 400 = -700, and the later check finds the hero on
    // -300 again.
    EXPECT_FLOAT_EQ(left->get_transform()->get_position().x, -700.0f) << "400 behind its cell";
    EXPECT_FLOAT_EQ(fallen->get_transform()->get_position().x, -350.0f) << "a fallen hero does not run";
    EXPECT_EQ(m_Story->cur_Dialogue, 1);
    EXPECT_TRUE(m_Story->warscenemove);
    Frame(1.0f / 60.0f);
    EXPECT_GT(left->get_transform()->get_position().x, -700.0f);

    // The talk starts when the run is over, so at this point the hero has to be on its cell and
    // the scenery has to stand still.
    ASSERT_TRUE(FramesUntil([&] { return m_Box->GethasDialogue(); }, 1.0f / 60.0f, 4.0f));
    EXPECT_FALSE(m_Story->warscenemove);
    EXPECT_FLOAT_EQ(left->get_transform()->get_position().x, -300.0f) << "the run ends on the cell";
    EXPECT_EQ(Text(m_Box->mText), "     [000000]second     ") << "line 1 of group 2";
    EXPECT_FALSE(m_Box->IS_Nonext);
    // Index 2 is the next line to hand out, the third row.
    EXPECT_EQ(m_Story->cur_Dialogue, 2);
}

TEST_F(CutsceneTest, SceneTwosThreeStrikesEachFireOnceWhateverTheFrameRateThenTheCameraPansRight)
{
    struct Case
    {
        const char* what;
        float step;
        // A frame of this length once the strikes are due, 0 for none.
        float hitch;
    };
    // The same scene runs at three steady frame rates and once with a single long frame. All four
    // passes share one manager, so each reopens the teams and sets every field that the pass
    // before it moved.
    for (const Case& c : {Case{"30 fps", 1.0f / 30.0f, 0.0f}, Case{"60 fps", 1.0f / 60.0f, 0.0f}, Case{"144 fps", 1.0f / 144.0f, 0.0f},
                          Case{"a hitch", 1.0f / 60.0f, 0.45f}})
    {
        SCOPED_TRACE(c.what);
        OpenSides(Ref<ZemmoManager>(m_Story));
        tavrec::gc::ScannedVector<gamebattle::ZemmoHero*> strikers, targets;
        // When each striker's effect is due, in seconds from the start of its attack. The three
        // values are far enough apart for the strikes to be told from one another at 30 frames a
        // second.
        const float effectTimes[] = {0.2f, 0.5f, 0.8f};
        for (int i = 0; i < 3; ++i)
        {
            // The strikers stand on the left cells 4, 5 and 6 and their targets on the right cells
            // 1, 2 and 3. The pairs share an index, which the identity check below relies on.
            strikers.push_back(StandOn(1, 4 + i, -300.0f - 50.0f * float(i), 100, true).Get());
            strikers.back()->useSkill->Creat_Efftime = effectTimes[i];
            targets.push_back(StandOn(2, 1 + i, 300.0f + 50.0f * float(i), 100, true).Get());
        }
        Ref<gamebattle::ZemmoHero> turning = StandOn(2, 5, 450.0f, 100, true);
        // The right fifth hero starts mirrored, so the scale of 1 at the end is a turn made by the
        // scene.
        turning->boneAnimation->get_transform()->set_localScale(engine::Vector3{-1.0f, 1.0f, 1.0f});
        Ref<engine::GameObject> camera = MakeObject("camera");
        camera->get_transform()->set_position(engine::Vector3{10.0f, 1000.0f, -600.0f});
        m_Story->GameCamera = camera;
        m_Story->StoryID = 2;
        // Enters scene 2 behind its run: the left team has arrived, no strike has happened, and
        // neither the pan nor its time has begun.
        m_Story->JuqingID02 = 3;
        m_Story->Is_Ltomove02 = true;
        m_Story->warscenemove = false;
        m_Story->n4 = m_Story->n5 = m_Story->n6 = false;
        m_Story->L_cammove02 = false;
        m_Story->L_Cameratime = 0.0f;
        m_Story->storygroup = 2;
        Play(2);
        m_Story->InWarruning(); // group 2's last line was read

        std::vector<float> firedAt(3, -1.0f);
        float t = 0.0f;
        bool hitched = false;
        while (t < 3.0f && m_Story->StoryID == 2)
        {
            // The long frame comes once, after 0.25 s. It carries the time from about 0.26 to
            // about 0.71 s, past the second strike at 0.5 s, so a strike looked for at an exact
            // moment would be missed.
            const float step = c.hitch > 0.0f && !hitched && t > 0.25f ? c.hitch : c.step;
            hitched = hitched || step == c.hitch;
            Frame(step);
            t += step;
            for (int i = 0; i < 3; ++i)
            {
                // The striker's attack holds one entry for each hit it made. More than one means
                // that the strike fired again on a later frame, and the test stops there.
                const int32_t count = strikers[size_t(i)]->zemmoatpugong->listhurt->Count();
                ASSERT_LE(count, 1) << "striker " << i << " strikes once";
                if (count == 1 && firedAt[size_t(i)] < 0.0f)
                {
                    firedAt[size_t(i)] = t;
                    EXPECT_TRUE(ReferenceEquals(strikers[size_t(i)]->zemmoatpugong->listhurt->Get(0).Get(), targets[size_t(i)]));
                }
            }
            // Checked on every frame of the pan and not just at its end, so a pan that starts
            // before the last strike is caught.
            if (m_Story->L_cammove02)
                EXPECT_TRUE(m_Story->n4 && m_Story->n5 && m_Story->n6) << "the pan waits for all three";
        }
        for (int i = 0; i < 3; ++i)
        {
            // A time still at -1 means that this strike did not happen at all. The moment itself
            // is compared for the steady rates only, since the long frame shifts it by up to its
            // own length.
            EXPECT_GT(firedAt[size_t(i)], 0.0f) << "striker " << i;
            // The 1 s attack clip starts at the group's end; the strikes are looked for 0.1 s later.
            if (c.hitch == 0.0f)
                EXPECT_NEAR(firedAt[size_t(i)], std::max(0.1f, effectTimes[i]), 2.0f * c.step + 0.01f) << "striker " << i;
        }
        EXPECT_EQ(m_Story->StoryID, 3);
        EXPECT_EQ(m_Story->storygroup, 3u);
        // The camera began at 10, and 10 + 512 = 522.
        EXPECT_FLOAT_EQ(camera->get_transform()->get_position().x, 522.0f) << "panned 512 right";
        EXPECT_FLOAT_EQ(turning->boneAnimation->get_transform()->get_localScale().x, 1.0f) << "the right fifth turns";
        EXPECT_EQ(m_Story->L_Cameratime, 0.0f);
    }
}

TEST_F(CutsceneTest, ScenesTwoStrikesWithoutTheirHeroEndTheStoryIntoTheNamePanel)
{
    StandOn(1, 4, -300.0f);
    StandOn(1, 5, -350.0f);
    StandOn(2, 1, 300.0f);
    StandOn(2, 2, 350.0f);
    StandOn(2, 3, 400.0f);
    // No hero stands on the left cell 6, so two of the three strikes can take place and the third
    // can't. The fields below place the story just before the strikes.
    m_Story->JuqingID02 = 3;
    m_Story->Is_Ltomove02 = true;
    m_Story->storygroup = 2;
    // Created before the first frame, so it catches the message about the missing hero whenever it
    // is written.
    ovrintest::LogCapture log;
    Play(2);
    m_Story->InWarruning();
    // The window of 8 s covers the time the manager waits for the missing strike before it gives
    // up and goes to Win.
    ASSERT_TRUE(FramesUntil([&] { return m_Story->warstate == ZemmoManager::Win; }, 0.1f, 8.0f));
    // The strike is looked for on many frames, yet the message may appear just once.
    EXPECT_EQ(log.CountMessagesContaining("scene 2's strike of the left cell 6 on the right cell 3 misses a hero"), 1u);
    EXPECT_TRUE(log.HasMessageContaining("scene 2's strikes never took place; the story ends"));
    EXPECT_TRUE(m_Story->n4 && m_Story->n5) << "the heroes there struck";
}

TEST_F(CutsceneTest, SceneFourPansBackOpensGroupFourAndAfterItTheLeftTeamAdvancesIntoGroupFive)
{
    Ref<gamebattle::ZemmoHero> left = StandOn(1, 4, -300.0f);
    // Both heroes start away from their cells, the left one far behind and the right one 800 up.
    // Their cells are at -300 and at height 0, so the later positions can only come from the scene
    // placing them.
    left->get_transform()->set_position(engine::Vector3{-900.0f, 0.0f, 0.0f});
    Ref<gamebattle::ZemmoHero> right = StandOn(2, 5, 450.0f);
    right->get_transform()->set_position(engine::Vector3{450.0f, 800.0f, 0.0f});
    m_Story->OnDialougelianmeng(Managed("1,4,1,1,face,Aren,0,fourth\n2,5,1,1,face,Aren,0,fifth\n"));
    m_Story->SetDlist();
    // The two camera positions are 512 apart, as scene 2's pan would have left them: this test
    // starts at scene 4 and has to supply them. The camera stands on the second, and the pan
    // brings it back to the first.
    m_Story->camera_pos = engine::Vector3{10.0f, 1000.0f, -600.0f};
    m_Story->camera_pos2 = engine::Vector3{522.0f, 1000.0f, -600.0f};
    Ref<engine::GameObject> camera = MakeObject("camera");
    camera->get_transform()->set_position(m_Story->camera_pos2);
    m_Story->GameCamera = camera;
    m_Story->storygroup = 4;
    Play(4);

    ASSERT_TRUE(FramesUntil([&] { return m_Box->GethasDialogue(); }, 1.0f / 60.0f, 1.0f));
    EXPECT_FALSE(m_Story->L_cammove04);
    EXPECT_FLOAT_EQ(camera->get_transform()->get_position().x, 10.0f) << "back where scene 2's pan began";
    EXPECT_EQ(Text(m_Box->mText), "     [000000]fourth     ");
    // Half a second with the line still on show; group 4 has to stay current for all of it.
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 60.0f);
    EXPECT_EQ(m_Story->storygroup, 4u) << "the team waits for the talk";

    m_Box->hitDialogue();
    // Hiding the box doesn't tell the manager that the group is finished, so the test makes that
    // call itself.
    m_Story->InWarruning(); // group 4's lines are done
    EXPECT_TRUE(m_Story->LRun04);
    EXPECT_FLOAT_EQ(left->get_transform()->get_position().x, -300.0f) << "on its cell, running";
    ASSERT_TRUE(FramesUntil([&] { return m_Story->storygroup == 5; }, 1.0f / 60.0f, 3.0f));
    EXPECT_FLOAT_EQ(right->get_transform()->get_position().y, 0.0f) << "the right team stands on its cells";
    EXPECT_EQ(m_Story->StoryID, 5);
    EXPECT_FALSE(m_Story->warscenemove);
    EXPECT_EQ(Text(m_Box->mText), "     [000000]fifth     ");
    // Group 5's line was handed out as the group opened, so the index is already at 1.
    EXPECT_EQ(m_Story->cur_Dialogue, 1);
}

TEST_F(CutsceneTest, TheWholeStoryPlaysAtASteppedClockFromTheRightTeamsEntranceToItsLastLine)
{
    // The right team's boss: its monster row and a model at hand.
    std::ifstream monsters(std::string(OVRIN_BATTLE_TABLES) + "/Monster.csv");
    std::string monster;
    std::getline(monsters, monster);
    // Reads the first monster row alone, enough for the boss that group 3 brings in.
    gamedata::ConfigsData::ReadConfigText(Managed("Monster"), Managed(monster + "\n"));
    Ref<engine::GameObject> model = MakeObject("mon_wolf");
    // The model is a source for copies and stays inactive itself. It carries the hero, the buff
    // manager and the gift messages.
    model->SetActive(false);
    model->AddComponent(engine::TypeObjectOf<gamebattle::ZemmoHero>());
    model->AddComponent(engine::TypeObjectOf<gamebattle::CBuffManager>());
    model->AddComponent(engine::TypeObjectOf<gamebattle::CGiftMessages>());
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    local->heros = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
    auto entry = New<gamedata::GameHero>();
    entry->name = Managed("mon_wolf");
    entry->obj = model;
    entry->num = 1;
    local->heros->Add(entry);
    // Nine markers at 100 apart give the scene a cell object for every place on the right; the
    // boss drops onto the fifth, at x = 500.
    for (int cell = 1; cell <= 9; ++cell)
    {
        Ref<engine::GameObject> marker = MakeObject("right cell");
        marker->get_transform()->set_position(engine::Vector3{100.0f * float(cell), 0.0f, 0.0f});
        m_Story->warscene->CellRight->Add(marker);
    }
    // These are the cells the story addresses by number: the left 4, 5 and 6 strike the right 1, 2
    // and 3, the left 2 is used by guided runes, and the right 5 turns and later gives its place
    // to the boss.
    for (int cell : {2, 4, 5, 6})
        StandOn(1, cell, -100.0f * float(cell));
    for (int cell : {1, 2, 3, 5})
        StandOn(2, cell, 100.0f * float(cell));
    m_Story->BossHoer = New<ZemmoManager2::GuideData>();
    m_Story->BossHoer->ID = 9001;
    m_Story->BossHoer->Lift = 900;
    m_Story->BossHoer->cell = 5;
    // Group 6 has no rows, as the recorded battle takes its place. The four lines of group 3 carry
    // the events 1 to 4 in order, so each event is played once on the way.
    m_Story->OnDialougelianmeng(Managed("1,1,2,1,face,Vos,0,g1a\n2,1,1,1,face,Aren,0,g1b\n"
                                        "3,2,1,1,face,Aren,0,g2 alone\n4,2,1,1,face,Aren,0,g2a\n5,2,2,1,face,Vos,0,g2b\n"
                                        "6,3,2,1,face,Vos,1,g3 turn\n7,3,2,1,face,Vos,2,g3 shake\n8,3,2,1,face,Vos,3,g3 flee\n"
                                        "9,3,2,1,face,Vos,4,g3 boss\n10,4,1,1,face,Aren,0,g4\n11,5,1,1,face,Aren,0,g5\n"
                                        "12,7,1,1,face,Aren,0,g7a\n13,7,1,1,face,Aren,0,g7b\n"));
    m_Story->SetDlist();
    // The recorded battle: a line, a rune grant and its end.
    m_Story->OnReadWardate(Managed("0,1,1,1,war line,Aren\n1,3,9001\n2,7,1\n"));
    ovrintest::LogCapture log;
    Play(1);

    // The player reads every line to its end and clicks on.
    std::vector<std::string> shown;
    std::set<uint32_t> groups;
    bool bossArrived = false;
    const float step = 1.0f / 30.0f;
    // Ends when both lines of group 7 were handed out and the box has closed. A story that gets
    // stuck leaves the loop after 60 s of clock and fails in the comparison below.
    for (float t = 0.0f; t < 60.0f && !(m_Story->storygroup == 7 && m_Story->cur_Dialogue == 2 && !m_Box->GethasDialogue()); t += step)
    {
        Frame(step);
        groups.insert(m_Story->storygroup);
        // The right team starts with four heroes, so a count of one on any frame marks the boss's
        // arrival. It is remembered, because the count is not checked again at the end.
        bossArrived = bossArrived || m_Story->ZemmoTeamRight->heroteam->Count() == 1;
        // Skips the frames on which there is nothing to click: the box is hidden or the line is
        // still being typed.
        if (!m_Box->GethasDialogue() || m_Box->mOffset < m_Box->mText->length)
            continue;
        std::string line = Text(m_Box->mText);
        // Cuts the five spaces and the eight characters of the colour code from the front, 13 in
        // all, and five spaces from the end. A line of 21 characters leaves 21 - 18 = 3, such as
        // g1a.
        line = line.substr(13, line.size() - 18); // the colour prefix and the spaces after
        // A finished line can still be there a frame after its click, because a line without an
        // event comes up one frame later; it is then recorded once.
        if (shown.empty() || shown.back() != line)
            shown.push_back(line);
        m_Box->OnButtonDialogue();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"g1a", "g1b", "g2 alone", "g2a", "g2b", "g3 turn", "g3 shake", "g3 flee", "g3 boss", "g4",
                                               "g5", "war line", "g7a", "g7b"}));
    EXPECT_EQ(groups, (std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(bossArrived) << "the boss alone on the right";
    EXPECT_TRUE(m_Story->n4 && m_Story->n5 && m_Story->n6) << "scene 2's strikes";
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Takesplace) << "back from the war for the last group";
    // Three recorded steps were taken, so the next id is 3.
    EXPECT_EQ(m_Story->m_warIDdata, 3);
    EXPECT_FALSE(m_Box->GethasDialogue());
    // The model list and the monster table are static, and the fixture doesn't empty them.
    local->heros = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
    gamedata::ConfigsData::cfg_Monster->Clear();
}

// The story manager on an inactive object: its tables and dialogue driven by hand.
class StoryTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        m_Object = MakeObject("story manager");
        m_Object->SetActive(false);
        m_Story = Add<ZemmoManager2>(Ref<engine::GameObject>(m_Object));
        // The object stays inactive, so nothing the manager does on activation runs. The test
        // makes it the current manager itself, as the static calls need one.
        ZemmoManager::_instance = Ref<ZemmoManager>(m_Story);
        OpenSides(Ref<ZemmoManager>(m_Story));
    }
    void TearDown() override
    {
        ZemmoManager::_instance = nullptr;
        BattleTest::TearDown();
    }

    std::vector<uint32_t> GroupIds(uint32_t group)
    {
        std::vector<uint32_t> ids;
        tavrec::vm::Ref<tavrec::vm::corlib::List<tavrec::vm::Ref<ZemmoManager2::TxtDialogue>>> lines;
        // A group without lines gives an empty result, so a test can compare ids without asking
        // first whether the group exists.
        if (m_Story->Con_Dialoguelist->TryGetValue(group, &lines))
            for (int32_t i = 0; i < lines->Count(); ++i)
                ids.push_back(lines->Get(i)->ID);
        return ids;
    }

    tavrec::gc::Root<engine::GameObject> m_Object;
    tavrec::gc::Root<ZemmoManager2> m_Story;
};

TEST_F(StoryTest, TheHeroTableSortsRowsBySideAndSkipsABadRowWithItsLineReadingOn)
{
    ovrintest::LogCapture log;
    m_Story->OnHeroData(Managed("x,1,101,Aren,500,4\n"
                                "x,2,201,Vos,300,1\r\n"
                                "x,4,401,Nobody,1,1\n"
                                "x,3,301,First boss,900,5\n"
                                "x,1,102\n"
                                "x,1,10x,Bad,1,1\n"
                                "\n"
                                "x,3,302,Boss,999,5\n"
                                "x,1,103,Kel,400,6\n"));
    // The cells are an unread one, the kind of row, the id, the name, the lift and the cell. Kind
    // 1 goes left, 2 goes right and 3 is the boss; the row of kind 4 lands in none of them, and
    // the two faulty rows of kind 1 leave Aren and Kel.
    ASSERT_EQ(m_Story->H_GuideDataL->Count(), 2);
    EXPECT_EQ(m_Story->H_GuideDataL->Get(0)->ID, 101);
    EXPECT_EQ(Text(m_Story->H_GuideDataL->Get(0)->hero_name), "Aren");
    EXPECT_EQ(m_Story->H_GuideDataL->Get(0)->Lift, 500);
    EXPECT_EQ(m_Story->H_GuideDataL->Get(0)->cell, 4);
    EXPECT_EQ(m_Story->H_GuideDataL->Get(1)->ID, 103) << "the rows after the bad ones are read";
    ASSERT_EQ(m_Story->H_GuideDataR->Count(), 1);
    EXPECT_EQ(m_Story->H_GuideDataR->Get(0)->cell, 1) << "a CR LF line's cell ends at the CR";
    ASSERT_NE(m_Story->BossHoer.Get(), nullptr);
    EXPECT_EQ(m_Story->BossHoer->ID, 302) << "a later boss row replaces an earlier one";
    // Lines are counted from 1 and cells from 0: the fifth row ends after three cells, and the bad
    // number 10x of the sixth row is cell 2.
    EXPECT_TRUE(log.HasMessageContaining("HeroDatalianmeng line 5: it has 3 cells of the 6 it needs; the row is skipped"));
    EXPECT_TRUE(log.HasMessageContaining("HeroDatalianmeng line 6: cell 2 is no number; the row is skipped"));

    // A second reading replaces the first and doesn't add to it; otherwise the left side would
    // still have its two heroes.
    m_Story->OnHeroData(Managed("x,2,201,Vos,300,1\n"));
    EXPECT_EQ(m_Story->H_GuideDataL->Count(), 0) << "read again, the lists start empty";
    EXPECT_EQ(m_Story->H_GuideDataR->Count(), 1);
}

TEST_F(StoryTest, DialogueLinesGroupInTableOrderAndADuplicateIdIsRefused)
{
    ovrintest::LogCapture log;
    m_Story->OnDialougelianmeng(Managed("5,2,1,1,face,Aren,0,second group\n"
                                        "1,1,2,201,vos,Vos,100,hello\\nthere\n"
                                        "3,1,1,1,face,,2,shake\n"
                                        "1,1,1,1,face,Aren,0,again\n"
                                        "7,1,1,1,face,Aren,x,bad event\n"
                                        "9,1,1,1,face,Aren,0\n"
                                        "4,1,1,1,face,Aren,0,last\n"));
    // The groups exist once this has run; reading the text fills the table by id.
    m_Story->SetDlist();
    // A group keeps the order in which its rows were read. The second row with id 1, the row with
    // a bad event and the short row are missing, while the row with an empty name is kept.
    EXPECT_EQ(GroupIds(1), (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(GroupIds(2), (std::vector<uint32_t>{5}));
    Ref<ZemmoManager2::TxtDialogue> broken;
    // The first row with an id wins, so id 1 still holds the greeting and not the text of the
    // refused row.
    ASSERT_TRUE(m_Story->Con_Dialogue->TryGetValue(1, &broken));
    EXPECT_EQ(Text(broken->Dialoguebase), "hello\\nthere") << "the box breaks the line, not the table";
    EXPECT_TRUE(log.HasMessageContaining("Dialougelianmeng line 4: id 1 was read already; the row is skipped"));
    EXPECT_TRUE(log.HasMessageContaining("Dialougelianmeng line 5: cell 6 is no number"));
    EXPECT_TRUE(log.HasMessageContaining("Dialougelianmeng line 6: it has 7 cells of the 8 it needs"));
}

TEST_F(StoryTest, RecordedStepsReadTheCellsOfTheirKind)
{
    ovrintest::LogCapture log;
    m_Story->OnReadWardate(Managed("0,1,201,2,Run!,Vos\n"
                                   "1,2,1,4,2,2:1:-120:1&2:2:-80:1\n"
                                   "2,3,9001\n"
                                   "3,4,7,3,1,5\n"
                                   "4,5,9002,1,5,2\n"
                                   "5,6,9003\n"
                                   "6,7,1,not read,x\n"
                                   "7,9\n"
                                   "8,2,1,4,2,2:1\n"
                                   "9,3\n"
                                   "6,3,1\n"));
    // Steps are looked up by id; an id without a step gives null, which is how the refused rows
    // show below.
    auto step = [&](int id) { return m_Story->GetCplayback(id); };
    ASSERT_NE(step(0).Get(), nullptr);
    // The second cell chooses the kind of step, and with it the meaning of the rest. For kind 1
    // they are speaker, side, text and name.
    EXPECT_EQ(step(0)->data->dialouge->Car_ID, 201u);
    EXPECT_EQ(step(0)->data->dialouge->Aspect, 2u);
    EXPECT_EQ(Text(step(0)->data->dialouge->Dialoguebase), "Run!");
    EXPECT_EQ(Text(step(0)->data->dialouge->Hero_name), "Vos");
    ASSERT_NE(step(1).Get(), nullptr);
    EXPECT_EQ(step(1)->data->attack->Cell_pos, 4);
    EXPECT_EQ(step(1)->data->attack->attacktype, 2);
    // The hits of an attack are joined by & and the parts of one hit by colons.
    // 2:1:-120:1&2:2:-80:1 is two hits, and the third part of the second one is its hurt, -80.
    ASSERT_EQ(step(1)->data->attack->listhurtH->Count(), 2);
    EXPECT_EQ(step(1)->data->attack->listhurtH->Get(1)->hurt, -80);
    EXPECT_EQ(step(2)->data->fewen->ID, 9001);
    EXPECT_EQ(step(3)->data->buff->bufftype, 7);
    EXPECT_EQ(step(3)->data->buff->Cell_pos, 5);
    // A guide step has the rune, the side, the cell and the number of the guided step, so
    // 9002,1,5,2 is step 2.
    EXPECT_EQ(step(4)->data->zhidao->YindaoID, 2);
    EXPECT_EQ(step(5)->data->newfuwen->ID, 9003);
    EXPECT_EQ(step(6)->data->endgame->Gameover, 1) << "an End step reads cell 2 only";
    EXPECT_EQ(int(step(7)->data->playtype), 9) << "an unknown kind reads nothing more";
    // Step 8 has a hit with two parts instead of four, and step 9 has no cell for its rune. Both
    // rows are dropped whole, so no half-filled step can be played.
    EXPECT_EQ(step(8).Get(), nullptr);
    EXPECT_EQ(step(9).Get(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("TheWarDatalianmeng line 9: its hit list does not parse; the row is skipped"));
    EXPECT_TRUE(log.HasMessageContaining("TheWarDatalianmeng line 10: it has 2 cells of the 3 it needs"));
    EXPECT_TRUE(log.HasMessageContaining("TheWarDatalianmeng line 11: id 6 was read already"));
}

TEST_F(StoryTest, TheHudGetsTheGroupsLinesInOrderWithTheirEventsThenNone)
{
    m_Story->OnDialougelianmeng(Managed("1,3,1,1,face,Aren,100,calm\n"
                                        "2,3,2,201,vos,Vos,2,shaking\n"));
    m_Story->SetDlist();
    m_Story->storygroup = 3;
    m_Story->cur_Dialogue = 0;
    // Each call hands out the line at cur_Dialogue in the current group and moves the index on.
    // The line's event is played in the same call, so asking twice would play the next event too.
    Ref<ConfigsData::TxtDialogue> first = m_Story->GetDialogue();
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(Text(first->Dialoguebase), "calm");
    EXPECT_EQ(first->PlayTime, 0u) << "event 100 plays nothing: the line shows at once";
    EXPECT_EQ(m_Story->shakes, 0);
    EXPECT_EQ(m_Story->cur_Dialogue, 1);
    Ref<ConfigsData::TxtDialogue> second = m_Story->GetDialogue();
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_EQ(second->Car_ID, 201u);
    EXPECT_EQ(second->Aspect, 2u);
    // The delay travels with the line in PlayTime, and the box waits that long before it shows it.
    // It is 0 for an event that plays nothing.
    EXPECT_EQ(second->PlayTime, 2u) << "shown 2 s later";
    EXPECT_EQ(m_Story->shakes, 1);
    EXPECT_FLOAT_EQ(m_Story->shakeStrength, 0.3f);
    // Past the end the call gives null and the index stays at 2, so asking again does no harm to
    // the count.
    EXPECT_EQ(m_Story->GetDialogue().Get(), nullptr);
    EXPECT_EQ(m_Story->cur_Dialogue, 2);
    m_Story->storygroup = 6;
    EXPECT_EQ(m_Story->GetDialogue().Get(), nullptr) << "a group without lines";
}

TEST_F(StoryTest, EachGroupsEndMovesTheStoryOn)
{
    struct Case
    {
        uint32_t group;
        uint32_t groupAfter;
        int storyAfter;
        bool leftRuns;
    };
    // What the end of a group sets going differs by group: 3 opens group 4 and scene 4, 4 lets the
    // left team run, and 6 opens the last group. After group 1 nothing moves, as the scene itself
    // goes on when the box closes.
    for (const Case c : {Case{1, 1, 1, false}, Case{3, 4, 4, false}, Case{4, 4, 1, true}, Case{6, 7, 1, false}})
    {
        SCOPED_TRACE(c.group);
        // The three fields are set afresh for each case, so a change made by one can't pass for
        // the result of the next.
        m_Story->storygroup = c.group;
        m_Story->StoryID = 1;
        m_Story->LRun04 = false;
        m_Story->InWarruning();
        EXPECT_EQ(m_Story->storygroup, c.groupAfter);
        EXPECT_EQ(m_Story->StoryID, c.storyAfter);
        EXPECT_EQ(m_Story->LRun04, c.leftRuns);
    }
}

TEST_F(StoryTest, TheEndOfGroupFiveStartsTheWarTwoSecondsLaterAndGroupSevensAsksForAName)
{
    // The delay counts in frames of the manager, so its object has to be active here.
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::Win; // no state handler runs
    m_Story->storygroup = 5;
    m_Story->InWarruning();
    EXPECT_EQ(m_Story->storygroup, 6u) << "at once";
    float waited = 0.0f;
    // The group changes at once but the war starts after the delay. The loop gives up after 3 s,
    // and the tolerance covers one step of 0.1 s and a half.
    while (m_Story->warstate != ZemmoManager::War && waited < 3.0f)
    {
        Frame(0.1f);
        waited += 0.1f;
    }
    EXPECT_EQ(m_Story->warstate, ZemmoManager::War);
    EXPECT_NEAR(waited, 2.0f, 0.15f);
}

TEST_F(StoryTest, TheGamesStoryTablesReadWholeAndHoldWhatTheCutsceneAndTheGuidedRunesNeed)
{
    const auto read = [](const char* table) {
        std::ifstream in(std::string(OVRIN_GAME_TABLES) + "/" + table + ".csv");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto ids = [&](const char* table) {
        std::set<int> found;
        std::istringstream rows(read(table));
        // Collects the number in front of the first comma. Rows of one character or none, such as
        // an empty line with its CR, are passed over, as stoi would throw on them.
        for (std::string row; std::getline(rows, row);)
            if (row.size() > 1)
                found.insert(std::stoi(row.substr(0, row.find(','))));
        return found;
    };
    // A comma in a line's text would cut it short: every dialogue row has its eight cells exactly.
    std::istringstream dialogue(read("Dialougelianmeng"));
    // Seven commas make eight cells. This is counted in the raw text because the reader takes the
    // first eight cells and would not complain about a ninth.
    for (std::string row; std::getline(dialogue, row);)
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 7) << row;
    ovrintest::LogCapture log;
    m_Story->OnHeroData(Managed(read("HeroDatalianmeng")));
    m_Story->OnDialougelianmeng(Managed(read("Dialougelianmeng")));
    m_Story->SetDlist();
    m_Story->OnReadWardate(Managed(read("TheWarDatalianmeng")));
    EXPECT_EQ(log.CountMessagesContaining("the row is skipped"), 0u);

    // Every story hero is a hero of the hero table, the boss a monster; the cells the cutscene and
    // the guided runes address are taken.
    const std::set<int> heroes = ids("Hero"), monsters = ids("Monster");
    std::set<int> left, right;
    // Collects the cells of one side and checks on the way that each hero id is in the hero table.
    const auto cellsOf = [&](ListOf<ZemmoManager2::GuideData> rows, std::set<int>& cells) {
        for (int32_t i = 0; i < rows->Count(); ++i)
        {
            EXPECT_EQ(heroes.count(rows->Get(i)->ID), 1u) << rows->Get(i)->ID;
            cells.insert(rows->Get(i)->cell);
        }
    };
    cellsOf(m_Story->H_GuideDataL, left);
    cellsOf(m_Story->H_GuideDataR, right);
    // The right side needs 1, 2 and 3 as targets of scene 2 and 5 for the turn and the guided
    // runes; the left needs 4, 5 and 6 as strikers and 2 for guided runes. Further heroes on other
    // cells are allowed, so the check is for inclusion.
    const std::set<int> leftNeeded{2, 4, 5, 6}, rightNeeded{1, 2, 3, 5};
    EXPECT_TRUE(std::includes(left.begin(), left.end(), leftNeeded.begin(), leftNeeded.end()));
    EXPECT_TRUE(std::includes(right.begin(), right.end(), rightNeeded.begin(), rightNeeded.end()));
    ASSERT_NE(m_Story->BossHoer.Get(), nullptr);
    EXPECT_EQ(monsters.count(m_Story->BossHoer->ID), 1u);
    EXPECT_EQ(m_Story->BossHoer->cell, 5);

    // Groups 1 to 5 and 7 talk (6 is the recorded battle); group 2 has its line alone and more;
    // group 3's lines turn, shake, chase off and replace the right team, in that order.
    for (uint32_t group : {1u, 2u, 3u, 4u, 5u, 7u})
        EXPECT_FALSE(GroupIds(group).empty()) << "group " << group;
    // One line is shown alone before the scenery returns, and the talk after it starts with the
    // second row, so two lines at least have to follow the first.
    EXPECT_GE(GroupIds(2).size(), 3u);
    // Lines without an event are left out, so the talk may have quiet lines between the four
    // events as long as their order holds.
    std::vector<uint32_t> events;
    for (uint32_t id : GroupIds(3))
    {
        Ref<ZemmoManager2::TxtDialogue> line;
        m_Story->Con_Dialogue->TryGetValue(id, &line);
        if (line->Event != 0)
            events.push_back(line->Event);
    }
    EXPECT_EQ(events, (std::vector<uint32_t>{1, 2, 3, 4}));

    // The recorded battle: ids from 0 without a gap to its End step; the four guided steps in order,
    // each on one of the story's rune sources, the last on the boss.
    int32_t last = -1;
    m_Story->DicCplayback->ForEach([&](int32_t id, Ref<Cplayback>) { last = std::max(last, id); });
    // Ids are unique, so with a largest id of last a count of last + 1 means that every id from 0
    // on is there. For ids 0, 1 and 3 the count would be 3 and not 4.
    EXPECT_EQ(m_Story->DicCplayback->Count(), last + 1);
    EXPECT_EQ(m_Story->GetCplayback(last)->data->playtype, Cplayback::PlayType::End);
    std::vector<int32_t> guided, runes;
    for (int32_t id = 0; id <= last; ++id)
        if (Ref<Cplayback> step = m_Story->GetCplayback(id); step->data->playtype == Cplayback::PlayType::Zhidao)
        {
            guided.push_back(step->data->zhidao->YindaoID);
            runes.push_back(step->data->zhidao->ID);
            // The cell has to hold a hero on the side that the step names, since the rune is
            // dropped on that hero.
            EXPECT_EQ(step->data->zhidao->Team == 1 ? left.count(step->data->zhidao->Cell_pos) : right.count(step->data->zhidao->Cell_pos), 1u);
        }
    EXPECT_EQ(guided, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(runes, (std::vector<int32_t>{10040, 10030, 10090, 10110}));
}

// The story manager woken in its level, at a stepped clock.
class StoryRunTest : public StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        GameTime::Spawn();
        // Set before the manager is activated, so its first frame already finds the battle clock
        // spawned and running.
        GameTime::SetGamestate(true);
        Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
        local->heros = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
        gamedata::ConfigsData::ReadConfigText(Managed("Hero"), Managed(HeroRows()));
        AddModel("card_Brann");
        AddModel("hero_nvjing_09");
        // card_Sela has no model anywhere.
        Ref<gamedata::GameHero> missing = New<gamedata::GameHero>();
        // The list has an entry for Sela but the entry has no object, so the spawning has to fall
        // back on another model and the list still doesn't count her as unknown.
        missing->name = Managed("card_Sela");
        missing->num = 1;
        local->heros->Add(missing);
    }
    void TearDown() override
    {
        // The manager spawned these heroes itself, so the fixture has no list of them and goes
        // through both teams. A hero may have been destroyed already while its entry stays, hence
        // the test before it is destroyed.
        for (Ref<gamebattle::ZemmoTeam> team : {m_Story->Zemmoheros.Get(), m_Story->ZemmoherosArena.Get()})
            team->heroteam->ForEach([](int32_t, Ref<gamebattle::ZemmoHero> hero) {
                if (engine::Object::op_Implicit(hero))
                    engine::Object::DestroyImmediate(hero->get_gameObject());
            });
        gamedata::LocalData::get_instance()->heros = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
        StoryTest::TearDown();
    }

    // The first line of a table of the battle tests.
    static std::string BattleTableLine(const char* table)
    {
        // The tests use single rows of the battle tables, so a test knows exactly which heroes and
        // monsters exist.
        std::ifstream in(std::string(OVRIN_BATTLE_TABLES) + "/" + table);
        std::string line;
        std::getline(in, line);
        return line + "\n";
    }

    static std::string HeroRows()
    {
        std::ifstream in(std::string(OVRIN_BATTLE_TABLES) + "/Hero.csv");
        std::string first, second;
        std::getline(in, first);
        std::getline(in, second);
        return first + "\n" + second + "\n";
    }

    void AddModel(const char* name)
    {
        Ref<engine::GameObject> model = MakeObject(name);
        // The list entry points to this inactive object, and the spawned hero is a copy of it.
        model->SetActive(false);
        model->AddComponent(engine::TypeObjectOf<gamebattle::ZemmoHero>());
        model->AddComponent(engine::TypeObjectOf<gamebattle::CBuffManager>());
        model->AddComponent(engine::TypeObjectOf<gamebattle::CGiftMessages>());
        Ref<gamedata::GameHero> entry = New<gamedata::GameHero>();
        entry->name = Managed(name);
        entry->obj = model;
        entry->num = 1;
        gamedata::LocalData::get_instance()->heros->Add(entry);
    }

    // Counts both sides together, as the heroes of the left and right are spawned by one sequence.
    int Spawned() const { return m_Story->Zemmoheros->heroteam->Count() + m_Story->ZemmoherosArena->heroteam->Count(); }

    // Frames of the step until the condition holds or the seconds pass; the seconds it took.
    float RunUntil(const std::function<bool()>& done, float step, float seconds)
    {
        // Returns about the full number of seconds when the condition didn't come true, so callers
        // check the time or the state. With a condition that is always false it simply lets that
        // much time pass.
        float t = 0.0f;
        for (; t < seconds && !done(); t += step)
            Frame(step);
        return t;
    }
};

TEST_F(StoryRunTest, TheStoryWaitsForTheCampThenSpawnsTheLeftThenTheRightHeroesAHundredthApartAndStarts)
{
    Ref<engine::GameObject> camera = MakeMainCamera();
    camera->set_name(Managed("Main Camera"));
    Ref<engine::Camera> lens = engine::ComponentAs<engine::Camera>(camera->GetComponent(engine::TypeObjectOf<engine::Camera>()).Get());
    // Two thirds of the (square) screen's height: an aspect of 1.5.
    lens->set_rect(engine::Rect{0.0f, 0.0f, 1.0f, 2.0f / 3.0f});
    // Brann on the left (cell 4, the leader's row id), Sela on the right without a model.
    m_Story->OnHeroData(Managed("x,1,100101,Brann the bold,500,4\nx,2,100202,Sela,300,2\nx,3,9001,Wolf king,900,5\n"));
    m_Object->SetActive(true);
    ovrintest::LogCapture log;
    Frame(0.05f);
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Init);
    EXPECT_EQ(m_Story->wartype, gamebattle::WarType::Guide);
    EXPECT_NEAR(lens->get_aspect(), 1.5f, 1e-4f);
    // The view is 512 units wide to either side of the middle, so the size follows from the
    // aspect: 512 / 1.5 = 341.33.
    EXPECT_NEAR(lens->get_orthographicSize(), 341.33f, 0.01f);

    // A whole second passes without a choice of camp, long enough for two heroes a hundredth apart
    // to have been spawned many times over.
    RunUntil([] { return false; }, 0.05f, 1.0f);
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Init) << "no camp, no story";
    EXPECT_EQ(Spawned(), 0);

    // Stands for the choice of the camp, which lets the spawning begin.
    m_Story->OnStory();
    std::vector<float> spawnedAt;
    for (int frame = 0; frame < 40 && !m_Story->IS_loadOk; ++frame)
    {
        const int before = Spawned();
        // Frames a quarter as long as the gap between heroes, so two spawns fall on different
        // frames and the gap can be measured.
        Frame(0.0025f);
        if (Spawned() != before)
            spawnedAt.push_back(engine::Time::get_realtimeSinceStartup());
        EXPECT_LE(Spawned() - before, 1) << "one hero a step";
    }
    ASSERT_EQ(spawnedAt.size(), 2u);
    EXPECT_NEAR(spawnedAt[1] - spawnedAt[0], 0.01f, 0.003f);
    EXPECT_EQ(m_Story->ZemmoherosArena->heroteam->Count(), 1) << "the right hero comes second";
    Ref<gamebattle::ZemmoHero> sela;
    ASSERT_TRUE(m_Story->ZemmoherosArena->heroteam->TryGetValue(2, &sela));
    EXPECT_EQ(Text(sela->hero_name), "hero_nvjing_09");
    EXPECT_EQ(Text(m_Story->listHersArena->Get(0)->cardName), "card_Sela") << "the property keeps its own card";
    EXPECT_EQ(m_Story->listHers->Get(0)->con, 500.0f);
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Init);

    // The last spawn sets IS_loadOk and the state changes on the frame after it. The teams the
    // cutscene uses are then the very tables that the spawning filled.
    Frame(0.0025f);
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Takesplace) << "the next frame starts the cutscene";
    EXPECT_TRUE(ReferenceEquals(m_Story->ZemmoTeamLeft.Get(), m_Story->Zemmoheros.Get()));
    Ref<gamebattle::ZemmoHero> brann;
    ASSERT_TRUE(m_Story->ZemmoTeamLeft->heroteam->TryGetValue(4, &brann));
    EXPECT_EQ(Text(brann->In_name), "Brann the bold");
    EXPECT_EQ(brann->m_fury, 50);
    EXPECT_TRUE(brann->get_gameObject()->get_activeSelf());
    // The scene was left out here, so the missing cell object is reported and the hero is still
    // spawned.
    EXPECT_TRUE(log.HasMessageContaining("has no cell object for cell 4")) << "no scene here";
}

TEST_F(StoryRunTest, TheStorysModelsAreCachedAHundredthApartBeforeTheLoadingScreenMayGoAndItsRuneEffectsAfter)
{
    gamedata::ConfigsData::ReadConfigText(Managed("Monster"), Managed(BattleTableLine("Monster.csv")));
    m_Story->OnHeroData(Managed("x,1,100101,Brann,500,4\nx,2,100202,Sela,300,2\nx,3,9001,Wolf king,900,5\n"));
    // Rune 7001's effect chains to a second; its buff has an effect of its own. Rune 7002 has no row.
    RuneSkillRow(7001, 1);
    Ref<ConfigsData::TxtRuneSkill> rune;
    // Rune 7001 leads to its first effect by procedureEff and to its buff by buff1.
    ConfigsData::cfg_runeSkill->TryGetValue(7001, &rune);
    rune->procedureEff = 71;
    rune->buff1 = 72;
    // Effect 71 names 73 as its next and 73 ends the chain with 0, so caching has to follow the
    // chain to reach the second one.
    for (auto [id, name, next] : {std::tuple{71u, "eff_first", 73u}, std::tuple{73u, "eff_chained", 0u}})
    {
        auto effect = New<ConfigsData::TxtEff>();
        effect->id = id;
        effect->name = Managed(name);
        effect->nextid = next;
        ConfigsData::cfg_TxtEff->Set(id, effect);
    }
    auto buff = New<ConfigsData::HeroBuff>();
    buff->id = 72;
    buff->buffeff = Managed("buff_glow");
    ConfigsData::cfg_HeroBuff->Set(72, buff);
    m_Story->Fewenid->Add(7001);
    // An id without a row; it should be reported and not stop the story.
    m_Story->Fewenid->Add(7002);
    AddModel("mon_wolf"); // the player would fetch it; here it is at hand
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    // Load stands for the loading screen being allowed to go. It is cleared so that the wait below
    // measures the moment the manager sets it.
    local->Load = false;
    const int32_t cached = local->heros->Count();
    ovrintest::LogCapture log;
    m_Object->SetActive(true);
    // Four waits of 0.01 s make 0.04 s. The step of 0.0025 s is fine enough to tell four waits
    // from three or five.
    const float waited = RunUntil([&] { return local->Load; }, 0.0025f, 1.0f);
    EXPECT_NEAR(waited, 0.04f, 0.006f) << "a first wait, then the two heroes' and the boss's models a hundredth apart";
    // The models were in the list beforehand, so an unchanged count shows that caching added no
    // second entry for them.
    EXPECT_EQ(local->heros->Count(), cached) << "each once";
    EXPECT_TRUE(log.HasMessageContaining("txtEffeff_chained"));
    EXPECT_TRUE(log.HasMessageContaining("the rune effects are not cached: no rune skill row 7002"));
    ConfigsData::cfg_runeSkill->Clear();
    ConfigsData::cfg_TxtEff->Clear();
    ConfigsData::cfg_HeroBuff->Clear();
}

TEST_F(StoryRunTest, RecordedStepsPlayInIdOrderARuneStepPausesTwoSecondsAndAGapOnlyCostsTime)
{
    // 0 a rune step, 1 and 3 buff steps for the right team (they do nothing), no 2, 4 the end.
    m_Story->OnReadWardate(Managed("0,3,9001\n1,4,7,3,2,1\n3,4,7,3,2,2\n4,7,1\n"));
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::War;
    std::vector<float> takenAt, pauses;
    int taken = m_Story->m_warIDdata;
    float t = 0.0f;
    // Records when the step counter moves and the pause it leaves. The loop ends when the last
    // step has opened group 7.
    for (; t < 5.0f && m_Story->storygroup != 7; t += 0.05f)
    {
        Frame(0.05f);
        if (m_Story->m_warIDdata != taken)
        {
            taken = m_Story->m_warIDdata;
            takenAt.push_back(t);
            pauses.push_back(m_Story->wariNesttime);
        }
    }
    // Five moves for four steps: the missing id 2 takes a turn of its own.
    ASSERT_EQ(takenAt.size(), 5u);
    // The pause each step leaves before the next: the rune step's 2 s, then the short one again.
    EXPECT_FLOAT_EQ(pauses[0], 2.0f);
    EXPECT_FLOAT_EQ(pauses[1], 0.002f);
    EXPECT_NEAR(takenAt[1] - takenAt[0], 2.0f, 0.06f) << "two seconds after the rune step";
    // The short pause is 0.002 s, less than a frame of 0.05 s, so from here on one step is taken
    // on each frame.
    EXPECT_NEAR(takenAt[2] - takenAt[1], 0.05f, 0.01f) << "then back to the short pause";
    EXPECT_NEAR(takenAt[3] - takenAt[2], 0.05f, 0.01f) << "the missing id costs one pause";
    EXPECT_EQ(m_Story->storygroup, 7u) << "the End step leads into the last group";
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Takesplace);
    // The last group opens a second after the End step was taken.
    EXPECT_NEAR(t - takenAt[4], 1.0f, 0.06f);
}

TEST_F(StoryRunTest, TheDKeyPlaysTheNextRecordedStepAtOnceAndF1EndsTheStoryOnceTheCampWasChosen)
{
    // A rune step would hold the timed stepping two seconds: only the key moves on meanwhile.
    m_Story->OnReadWardate(Managed("0,3,9001\n1,3,9002\n2,3,9003\n"));
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::War;
    Frame(0.05f);
    // The first frame has taken step 0 and started its pause of 2 s. Two frames of 0.05 s further
    // on that pause is far from over.
    ASSERT_EQ(m_Story->m_warIDdata, 1);
    g_KeyDown = 100; // D
    Frame(0.05f);
    g_KeyDown = 0;
    EXPECT_EQ(m_Story->m_warIDdata, 2) << "the key's step, before the pause is over";
    // With the key released nothing moves, so the step before came from the key and the pause is
    // still in force.
    Frame(0.05f);
    EXPECT_EQ(m_Story->m_warIDdata, 2);

    // The camp screen exists but its choice isn't finished, and in that state F1 has no effect.
    Ref<engine::GameObject> screen = MakeObject("camp screen");
    screen->SetActive(false);
    m_Story->cuiGuide = Add<gameui::CUIGuide>(screen);
    g_KeyDown = 282; // F1
    Frame(0.05f);
    EXPECT_EQ(m_Story->warstate, ZemmoManager::War) << "no camp was chosen";
    m_Story->cuiGuide = nullptr;
}

TEST_F(StoryRunTest, ARecordedBattleThatNeverReachesItsEndHandsOverToTheNamePanel)
{
    ovrintest::LogCapture log;
    // Step 0 names the left cell 3, where no hero stands.
    m_Story->OnReadWardate(Managed("0,2,1,3,1,2:1:-10:1\n"));
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::War;
    // The manager gives up about 5 s after it runs out of steps. The limits leave room for a few
    // frames of 0.1 s on either side.
    const float waited = RunUntil([&] { return m_Story->warstate != ZemmoManager::War; }, 0.1f, 10.0f);
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Win);
    EXPECT_GT(waited, 4.9f);
    EXPECT_LT(waited, 5.5f);
    // The faulty step is reported and passed over once, so it doesn't hold up the steps that might
    // follow.
    EXPECT_EQ(log.CountMessagesContaining("recorded step 0 names a cell without a hero"), 1u);
    EXPECT_TRUE(log.HasMessageContaining("the recorded battle ended without its last step"));
}

TEST_F(StoryTest, EndingTheStoryEarlyWaitsForTheCampChoice)
{
    Ref<engine::GameObject> screen = MakeObject("camp screen");
    screen->SetActive(false);
    m_Story->cuiGuide = Add<gameui::CUIGuide>(screen);
    m_Story->warstate = ZemmoManager::Init;
    m_Story->EndGameGuide();
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Init) << "before the camp was chosen";
    // The choice is finished now. From here on ending the story early is allowed, and the button
    // below makes use of it.
    m_Story->cuiGuide->IsRunend = true;
    // The battle screen's play button ends the guided battle instead of pausing it.
    m_Story->wartype = gamebattle::WarType::Guide;
    m_Story->warstate = ZemmoManager::War;
    m_Story->IsPlay = true;
    // In a guided battle the button leads to Win. IsPlay is still true afterwards, so the pausing
    // branch didn't run as well.
    Add<WarMainUI>(MakeObject("battle screen"))->OnIsplay();
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Win);
    EXPECT_TRUE(m_Story->IsPlay) << "not paused";
}

// The tutorial's runes on a battle screen whose rune prefab is an item with its icon.
class RuneGuideTest : public StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        GameTime::Spawn();
        for (uint32_t id : {10040u, 10030u, 10090u, 10110u, 10111u})
        {
            // The second value is the side the rune is for: 10090, 10110 and 10111 go to the
            // right, the other two to the left.
            RuneSkillRow(id, id == 10090 || id >= 10110 ? 2 : 1);
            Ref<ConfigsData::TxtRuneSkill> rune;
            ConfigsData::cfg_runeSkill->TryGetValue(id, &rune);
            // A whole-number division: 10040 / 10 = 1004 and 10090 / 10 = 1009. For 10110 and
            // 10111 it gives 1011, which gets no buff row below, as the last guided step hits and
            // lays no buff.
            rune->buff1 = id / 10; // hero-buff rows 1004, 1003, 1009
        }
        for (int32_t buff : {1003, 1004, 1009})
        {
            auto row = New<ConfigsData::HeroBuff>();
            row->id = buff;
            row->type = 1;
            ConfigsData::cfg_HeroBuff->Set(buff, row);
        }
        Ref<engine::GameObject> screen = MakeObject("battle screen");
        screen->SetActive(false);
        m_Screen = Add<WarMainUI>(screen);
        Ref<engine::GameObject> rune = MakeObject("rune item");
        Add<gamebattle::WarFuwenBase>(rune);
        rune->SetActive(false);
        // The item serves as the prefab for the runes on the bars, and it is inactive so that it
        // doesn't act as a rune itself.
        m_Screen->m_Fuwen = rune;
        m_Screen->m_Fuwenparent = MakeObject("rune bars");
        m_Story->mainui = Ref<WarMainUI>(m_Screen);
    }
    void TearDown() override
    {
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_HeroBuff->Clear();
        // The cell a guided rune waits for is a static of the clock. Left set, it would hold up
        // the recorded battle of the next test.
        GameTime::set_cell_pos(0);
        // The runes on the bars were made by the screen, so they are destroyed here one by one,
        // before the base fixture takes the manager down.
        for (ListOf<gamebattle::WarFuwenBase> bar : {m_Screen->m_ObjectFuwenLeft, m_Screen->m_ObjectFuwenRight})
            for (int32_t i = 0; i < bar->Count(); ++i)
                engine::Object::DestroyImmediate(bar->Get(i)->get_gameObject());
        StoryTest::TearDown();
    }
    std::vector<int> Usable() const
    {
        // Goes through the left bar first and then the right, so the order of the ids tells which
        // bar they came from.
        std::vector<int> ids;
        for (ListOf<gamebattle::WarFuwenBase> bar : {m_Screen->m_ObjectFuwenLeft, m_Screen->m_ObjectFuwenRight})
            for (int32_t i = 0; i < bar->Count(); ++i)
                if (bar->Get(i)->can_use)
                    ids.push_back(bar->Get(i)->ID);
        return ids;
    }

    tavrec::gc::Root<WarMainUI> m_Screen;
};

TEST_F(RuneGuideTest, TheFourSourcesGoStraightIntoTheirBarsAndOnlyTheGuidedIdCanBeDragged)
{
    // Id 0 stands for no rune, and the bar stays empty. Without this a step that has none would
    // put a blank item on the bar.
    m_Screen->InitCreatFuwen(0, 1);
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 0) << "no rune 0";
    m_Story->Initfuwen();
    ASSERT_EQ(m_Screen->m_ObjectFuwenLeft->Count(), 2);
    ASSERT_EQ(m_Screen->m_ObjectFuwenRight->Count(), 2);
    // The left bar has 10040 and then 10030, the right one 10090 and then 10110. The checks below
    // address the runes by these places.
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Get(0)->ID, 10040);
    EXPECT_EQ(m_Screen->m_ObjectFuwenRight->Get(1)->ID, 10110);
    EXPECT_TRUE(m_Story->UPdataFuwen);
    // Nothing is on the move to its bar, and the scale is already 1, so a guided step can use the
    // rune on the very next frame.
    EXPECT_TRUE(engine::Object::op_Implicit(m_Screen->m_ObjectFuwenMove.Get()) == false) << "no grow-in";
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Get(0)->get_transform()->get_localScale().x, 1.0f);

    for (ListOf<gamebattle::WarFuwenBase> bar : {m_Screen->m_ObjectFuwenLeft, m_Screen->m_ObjectFuwenRight})
        for (int32_t i = 0; i < bar->Count(); ++i)
        {
            bar->Get(i)->sprite = Add<uikit::UISprite>(MakeObject("rune icon"));
            // A dark, half-transparent colour, so that turning white on unlocking shows in the
            // alpha as well as in the red.
            bar->Get(i)->sprite->set_color(engine::Color{0.2f, 0.2f, 0.2f, 0.5f});
        }
    // A right source of the left one's id: both unlock, the hand starts from the right one.
    m_Screen->m_ObjectFuwenRight->Get(0)->ID = 10030;
    m_Screen->m_ObjectFuwenRight->Get(0)->get_transform()->set_position(engine::Vector3{70.0f, 5.0f, 0.0f});
    // Makes every rune of this id usable and locks the rest, then notes where the hand has to
    // start. The right bar is gone through last, so its rune's x of 70 is the one that stays.
    m_Story->Suoding(10030);
    EXPECT_EQ(Usable(), (std::vector<int>{10030, 10030}));
    EXPECT_FLOAT_EQ(m_Story->Guide_fuwenpos.x, 70.0f);
    Ref<uikit::UISprite> icon = m_Screen->m_ObjectFuwenLeft->Get(1)->sprite;
    EXPECT_EQ(icon->get_color().a, 1.0f) << "an unlocked rune turns white";
    EXPECT_EQ(m_Screen->m_ObjectFuwenLeft->Get(0)->sprite->get_color().a, 0.5f) << "a locked one keeps its colour";
    // No rune has the id 0, so this locks all of them. Colours are set on unlocking alone, which
    // is why the icon stays white.
    m_Story->Suoding(0);
    EXPECT_TRUE(Usable().empty());
    EXPECT_EQ(icon->get_color().r, 1.0f) << "locking leaves the icon's colour";
}

TEST_F(RuneGuideTest, TheFourthStepsSkillHits60000OnTheRightFifthCellAndTheOthersLayTheirBuffs)
{
    OpenSides(Ref<ZemmoManager>(m_Story));
    // The guided skills look for their heroes by fixed cells: the left 2 for the first two and the
    // right 5 for the others. Without these two heroes there would be nobody to aim at.
    Ref<gamebattle::ZemmoHero> left = MakeFighter(1, 2);
    Ref<gamebattle::ZemmoHero> right = MakeFighter(2, 5);
    m_Story->ZemmoTeamLeft->heroteam->Set(2, left);
    m_Story->ZemmoTeamRight->heroteam->Set(5, right);
    Ref<gamebattle::FuwenSkill> last = ZemmoManager2::OnYindao04();
    ASSERT_NE(last.Get(), nullptr);
    EXPECT_EQ(last->runeId, 10111u);
    ASSERT_EQ(last->listhurt->Count(), 1);
    EXPECT_EQ(last->listhurt->Get(0)->hurt, 60000);
    EXPECT_TRUE(ReferenceEquals(last->listhurt->Get(0)->hero.Get(), right.Get()));
    struct Case
    {
        // The makers are static functions and find the teams through the current manager, which
        // the base fixture has set.
        Ref<gamebattle::FuwenSkill> (*make)();
        int32_t buff, value;
        int side;
    };
    for (const Case& c : {Case{&ZemmoManager2::OnYindao01, 1004, 10000, 1}, Case{&ZemmoManager2::OnYindao02, 1003, 80, 1},
                          Case{&ZemmoManager2::OnYindao03, 1009, 0, 2}})
    {
        SCOPED_TRACE(c.buff);
        Ref<gamebattle::FuwenSkill> skill = c.make();
        ASSERT_NE(skill.Get(), nullptr);
        ASSERT_EQ(skill->Buffhurt1->Count(), 1);
        Ref<gamebattle::FuwenSkill::bufflist> entry = skill->Buffhurt1->Get(0);
        EXPECT_EQ(entry->hero.Get(), (c.side == 1 ? left : right).Get());
        EXPECT_EQ(entry->buff->buff->id, c.buff);
        EXPECT_EQ(entry->buff->buffdata, c.value);
        // One round and one trigger, so a guided buff is used up after the step it was laid for.
        EXPECT_EQ(entry->buff->bout, 1);
        EXPECT_EQ(entry->buff->i_chufacishu, 1);
    }

    // Dropped at the fourth step, whatever rune it was, the cell casts the step's own skill.
    m_Story->wartype = gamebattle::WarType::Guide;
    // Rune 10110 on side 2, cell 5, as guided step 4. It is the step number, and not the rune that
    // is dropped, that chooses the skill.
    GameTime::GetZhidao(10110, 2, 5, 4);
    Ref<gamebattle::FuwenCell> cell = Add<gamebattle::FuwenCell>(MakeObject("rune cell"));
    cell->ID = 5;
    cell->TeamID = 2;
    cell->SendHero2(right);
    auto dropped = New<gamebattle::FuwenSkill>();
    // A rune of another step is dropped on purpose. The cell has to put the fourth step's skill in
    // its place, so runeId becomes 10111 and the hit is the 60000 from above.
    dropped->runeId = 10040;
    cell->GetFuwen(dropped, 1);
    ASSERT_NE(cell->P_fuwenskillOne.Get(), nullptr);
    EXPECT_EQ(cell->P_fuwenskillOne->runeId, 10111u);
    ASSERT_EQ(cell->P_fuwenskillOne->listhurt->Count(), 1);
    EXPECT_EQ(cell->P_fuwenskillOne->listhurt->Get(0)->hurt, 60000);
    EXPECT_TRUE(ReferenceEquals(cell->P_fuwenskillOne->listhurt->Get(0)->hero.Get(), right.Get()));

    // With the right team empty there is no hero on cell 5. The result is null and not a skill
    // without a target, so callers have to check for it.
    m_Story->ZemmoTeamRight->heroteam->Clear();
    ovrintest::LogCapture log;
    EXPECT_EQ(ZemmoManager2::OnYindao04().Get(), nullptr) << "no hero, no skill";
}

TEST_F(RuneGuideTest, AGuideStepRemembersItsCellUnlocksItsRuneAndHoldsTheRecordedBattle)
{
    m_Story->Initfuwen();
    Ref<engine::GameObject> hand = MakeObject("hand");
    hand->SetActive(false);
    // The guide lines are on an inactive object, so the step can reach them without their own
    // frames running in this test.
    m_Story->Guidelines = Add<gamebattle::CGameGuidelines>(hand);
    m_Story->OnReadWardate(Managed("0,5,10090,2,5,3\n1,3,9001\n"));
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::War;
    Frame(0.05f);
    EXPECT_EQ(m_Story->m_warIDdata, 1);
    // The step leaves its cell and number in the clock's statics, where the rune cell reads them
    // when something is dropped.
    EXPECT_EQ(GameTime::get_cell_pos(), 5);
    EXPECT_EQ(GameTime::get_yindaoID(), 3);
    EXPECT_EQ(Usable(), (std::vector<int>{10090}));
    // A full second of frames, many times the usual short pause, and the counter has to stay at 1.
    for (int i = 0; i < 20; ++i)
        Frame(0.05f);
    EXPECT_EQ(m_Story->m_warIDdata, 1) << "held while the rune waits for its cell";
    // Placing the rune sets the awaited cell back to 0; the test does so by hand, and the next
    // frame takes step 1.
    GameTime::set_cell_pos(0);
    Frame(0.05f);
    EXPECT_EQ(m_Story->m_warIDdata, 2);
    EXPECT_TRUE(Usable().empty()) << "the next step locks every rune";
}

TEST_F(RuneGuideTest, AGuideStepForARuneNoBarHoldsIsLoggedAndTheRecordedBattleGoesOn)
{
    m_Story->Initfuwen();
    ovrintest::LogCapture log;
    m_Story->OnReadWardate(Managed("0,5,12345,1,2,1\n1,3,9001\n"));
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::War;
    Frame(0.05f);
    EXPECT_EQ(m_Story->m_warIDdata, 1);
    // The awaited cell stays 0 for a rune that can't be dragged. Were it set, the battle would
    // wait for a drop that nobody can make.
    EXPECT_EQ(GameTime::get_cell_pos(), 0) << "nothing to wait for";
    Frame(0.05f);
    EXPECT_EQ(m_Story->m_warIDdata, 2);
    EXPECT_EQ(log.CountMessagesContaining("recorded step 0 guides a rune no bar holds: skipped"), 1u);
}

TEST_F(StoryRunTest, TheRightTeamTurnsFleesOnceAndTheBossDropsOntoItsCellInASecond)
{
    gamedata::ConfigsData::ReadConfigText(Managed("Monster"), Managed(BattleTableLine("Monster.csv")));
    AddModel("mon_wolf");
    Ref<engine::GameObject> scene = MakeObject("battle scene");
    scene->SetActive(false);
    m_Story->warscene = Add<gamebattle::WarScene>(scene);
    for (int cell = 1; cell <= 9; ++cell)
    {
        Ref<engine::GameObject> marker = MakeObject("right cell");
        marker->get_transform()->set_position(engine::Vector3{100.0f * float(cell), 0.0f, 0.0f});
        m_Story->warscene->CellRight->Add(marker);
    }
    Ref<gamebattle::ZemmoHero> enemy = MakeFighter(2, 1);
    // The hero gets the scene's own marker for cell 1, at x = 100, as turning puts it back on that
    // cell.
    enemy->m_pos_cell = m_Story->warscene->CellOf(2, 1);
    m_Story->ZemmoherosArena->heroteam->Set(1, enemy);
    // Both names refer to one team, so the spawn table and the fighting team change together when
    // the boss replaces the enemies.
    m_Story->ZemmoTeamRight = m_Story->ZemmoherosArena;
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::Win; // no state handler runs

    m_Story->Envet01();
    EXPECT_FLOAT_EQ(enemy->get_transform()->get_position().x, 100.0f) << "turned on its cell";
    m_Story->Envet03();
    EXPECT_FLOAT_EQ(m_Story->shakeStrength, 1.0f);
    // The flight ends when taoli goes false. It takes a second and moves the hero by 900, from 100
    // to 1000.
    const float fled = RunUntil([&] { return !m_Story->taoli; }, 0.05f, 3.0f);
    EXPECT_NEAR(fled, 1.0f, 0.11f) << "a second of engine time";
    EXPECT_FLOAT_EQ(enemy->get_transform()->get_position().x, 1000.0f);
    // The hero is put back by hand so that a second flight would show as a move. Half a second
    // later it still stands at 100.
    enemy->get_transform()->set_position(engine::Vector3{100.0f, 0.0f, 0.0f});
    m_Story->Envet03();
    RunUntil([] { return false; }, 0.05f, 0.5f);
    EXPECT_FLOAT_EQ(enemy->get_transform()->get_position().x, 100.0f) << "a second flight ends at once";

    m_Story->BossHoer = New<ZemmoManager2::GuideData>();
    m_Story->BossHoer->ID = 9001;
    m_Story->BossHoer->Lift = 900;
    m_Story->BossHoer->cell = 5;
    // The earlier events have shaken the screen already, so the drop is measured from this count:
    // one shake as the boss appears and one as it lands.
    const int shakes = m_Story->shakes;
    m_Story->Envet04();
    Ref<gamebattle::ZemmoHero> boss;
    ASSERT_TRUE(m_Story->ZemmoTeamRight->heroteam->TryGetValue(5, &boss));
    // The boss stands alone under cell 5, the cell of its row, and has become the team's leader.
    EXPECT_EQ(m_Story->ZemmoTeamRight->heroteam->Count(), 1) << "the fleeing team is gone";
    EXPECT_TRUE(boss->Boss);
    EXPECT_EQ(boss->m_fury, 50);
    EXPECT_TRUE(ReferenceEquals(m_Story->ZemmoTeamRight->Leader.Get(), boss.Get()));
    EXPECT_EQ(Text(boss->In_name), "Wolf");
    EXPECT_EQ(m_Story->shakes, shakes + 1);
    Frame(0.05f);
    EXPECT_GT(boss->get_transform()->get_position().y, 700.0f) << "it starts high above its cell";
    const float landed = RunUntil([&] { return m_Story->shakes == shakes + 2; }, 0.05f, 3.0f);
    EXPECT_NEAR(landed, 1.0f, 0.11f);
    EXPECT_FLOAT_EQ(boss->get_transform()->get_position().y, 0.0f);
    // The fifth marker is at 5 * 100 = 500.
    EXPECT_FLOAT_EQ(boss->get_transform()->get_position().x, 500.0f);
    // The boss is taken out of the team and destroyed here, so TearDown doesn't come across it
    // again.
    m_Story->ZemmoherosArena->heroteam->Clear();
    engine::Object::DestroyImmediate(boss->get_gameObject());
}

TEST_F(StoryTest, ABossWithoutItsRowEndsTheStoryIntoTheNamePanel)
{
    ovrintest::LogCapture log;
    m_Story->warstate = ZemmoManager::Takesplace;
    m_Story->BossHoer = New<ZemmoManager2::GuideData>();
    m_Story->BossHoer->ID = 123456;
    // The id is in no row and the table is empty as well, so the boss can't be built whatever
    // other tests have read.
    gamedata::ConfigsData::cfg_Monster->Clear();
    // Without its boss the story can't go on to the next group, so it goes straight to Win and
    // says why.
    m_Story->Envet04();
    EXPECT_EQ(m_Story->warstate, ZemmoManager::Win);
    EXPECT_TRUE(log.HasMessageContaining("the story has no boss row; the story ends"));
}

// A hidden box only fades out, and its advance button covers the rune bar below it: its buttons
// (their colliders, where they have one) go off while it hides, so a press on the bar reaches the
// rune, and come back with the next line.
TEST_F(DialogueBoxTest, AHiddenBoxLetsPressesThroughToTheBattleUnderIt)
{
    const auto enabled = [&] {
        std::vector<bool> states;
        // Gives four states in a fixed order: the left side's advance and back buttons, then the
        // right side's.
        for (Ref<CUIDialogue::GUIPanel> side : {m_Box->PanelL.Get(), m_Box->PanelR.Get()})
            for (Ref<uikit::UIButton> button : {side->button.Get(), side->back.Get()})
                states.push_back(button->get_isEnabled());
        return states;
    };
    EXPECT_EQ(enabled(), std::vector<bool>(4, false)) << "the box starts hidden";
    // The line speaks from the right, yet the left side's buttons come on too. The state of the
    // buttons follows whether the box is shown, not which side speaks.
    m_Box->OnReadDialogue(Managed("face"), Managed("Aren"), 2, Managed("hello"));
    EXPECT_EQ(enabled(), std::vector<bool>(4, true)) << "either side's button advances a shown line";
    m_Box->OnNoShowDialogue();
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
    m_Box->OnReadDialogue(Managed("face"), Managed("Aren"), 1, Managed("again"));
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));
}

// A guided rune placed on its cell waits in the battle's queue like any placed rune: the story's
// set-up gives the battle its rune field, so the next steps fire it, and the cell, free again,
// takes the next guided rune (the first two guided runes share the left team's cell 2).
TEST_F(RuneGuideTest, AGuidedRuneFiresFromTheQueueAndFreesItsCellForTheNextGuidedRune)
{
    // Takes the place of the spawning, as if the heroes were all there, before the set-up that
    // makes the rune field.
    m_Story->IS_loadOk = true;
    m_Story->OnInit();
    EXPECT_TRUE(engine::Object::op_Implicit(m_Story->runefield.Get())) << "the story's set-up makes the rune field";
    Ref<gamebattle::ZemmoHero> hero = MakeFighter(1, 2);
    // The hero needs a lift to be a living target when the rune fires.
    hero->Mam_lift = 1000;
    hero->Cur_lift = 1000;
    m_Story->ZemmoTeamLeft->heroteam->Set(2, hero);
    Ref<gamebattle::FuwenCell> cell = Add<gamebattle::FuwenCell>(MakeObject("rune cell"));
    cell->ID = 2;
    cell->TeamID = 1;
    cell->SendHero2(hero);
    m_Story->OnReadWardate(Managed("0,5,10040,1,2,1\n1,5,10030,1,2,2\n"));
    m_Story->Initfuwen();
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::War;
    Frame(0.05f);
    ASSERT_EQ(GameTime::get_cell_pos(), 2);

    // The drop: the cell holds the rune, and the placement comes back as the step's skill.
    cell->has_fuwen = true;
    // The skill dropped is an empty one. The cell replaces it with the first guided step's own
    // skill, which the rune id 10040 shows.
    cell->GetFuwen(New<gamebattle::FuwenSkill>(), 1);
    // The drop itself releases the recorded battle, while the cell stays taken until the rune has
    // fired.
    EXPECT_EQ(GameTime::get_cell_pos(), 0);
    ASSERT_NE(cell->P_fuwenskillOne.Get(), nullptr);
    EXPECT_EQ(cell->P_fuwenskillOne->runeId, 10040u) << "the first step's skill";
    EXPECT_FALSE(cell->GetCell()) << "held until it fires";

    // The awaited cell turns from 0 again when the second guided step begins, which ends the loop.
    // The limit is 200 frames, 10 s.
    for (int frame = 0; frame < 200 && GameTime::get_cell_pos() == 0; ++frame)
        Frame(0.05f);
    EXPECT_EQ(GameTime::get_yindaoID(), 2) << "the second guided step";
    // The queue is empty and the cell has let go of its skill, so the rune fired before the second
    // step asked for the same cell.
    EXPECT_EQ(m_Story->m_fuwenlist->Count(), 0) << "the placed rune fired";
    EXPECT_EQ(cell->P_fuwenskillOne.Get(), nullptr);
    EXPECT_TRUE(cell->GetCell()) << "the cell takes the next guided rune";
}

// The game's rune table gives each guided rune a row of a kind no other row has: runes of one kind
// and level merge on the bars into the last such row, which would turn every guided rune into one
// rune. The rows cost nothing and sit on no rune page; the buffs they lay are hero-buff rows.
TEST_F(StoryTest, TheGamesRuneTableGivesEachGuidedRuneARowOfAKindOfItsOwn)
{
    const auto read = [](const char* table) {
        std::ifstream in(std::string(OVRIN_GAME_TABLES) + "/" + table + ".csv");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    gamedata::ConfigsData::ReadConfigText(Managed("RuneSkill"), Managed(read("RuneSkill")));
    gamedata::ConfigsData::ReadConfigText(Managed("HeroBuff"), Managed(read("HeroBuff")));
    // Holds the kind of every row, repeats included, so a count of 1 for a guided rune's kind
    // means that no other row has it.
    std::multiset<uint32_t> kinds;
    ConfigsData::cfg_runeSkill->ForEach([&](uint32_t, Ref<ConfigsData::TxtRuneSkill> row) { kinds.insert(row->type); });
    struct Guided
    {
        uint32_t id, target;
        bool buff;
    };
    // The first two are for the left side and the rest for the right. The last two lay no buff, so
    // for them no hero-buff row is asked for.
    for (const Guided& g : {Guided{10040, 1, true}, Guided{10030, 1, true}, Guided{10090, 2, true}, Guided{10110, 2, false},
                            Guided{10111, 2, false}})
    {
        SCOPED_TRACE(g.id);
        Ref<ConfigsData::TxtRuneSkill> row = ConfigsData::Getcfg_runeSkill(g.id);
        ASSERT_NE(row.Get(), nullptr);
        EXPECT_EQ(kinds.count(row->type), 1u) << "kind " << row->type;
        EXPECT_EQ(row->target, g.target);
        EXPECT_EQ(row->consumeValue, 0);
        EXPECT_EQ(row->slot, 0u);
        if (g.buff)
            EXPECT_NE(ConfigsData::Getcfg_herobuff(int32_t(row->buff1)).Get(), nullptr) << "buff " << row->buff1;
    }
    // Both tables are static and now hold the whole of the game's rows, which other tests must not
    // find.
    ConfigsData::cfg_runeSkill->Clear();
    ConfigsData::cfg_HeroBuff->Clear();
}

// Without a camera the pans move the scenery alone, said once, and the story goes on.
TEST_F(CutsceneTest, APanWithoutACameraIsLoggedOnceAndTheStoryGoesOn)
{
    StandOn(1, 4, -300.0f);
    m_Story->OnDialougelianmeng(Managed("1,4,1,1,face,Aren,0,fourth\n"));
    m_Story->SetDlist();
    // Stated outright, so the pan has no camera to move even if activation would look for one
    // later.
    m_Story->GameCamera = nullptr;
    m_Story->storygroup = 4;
    ovrintest::LogCapture log;
    Play(4);
    ASSERT_TRUE(FramesUntil([&] { return m_Box->GethasDialogue(); }, 1.0f / 60.0f, 1.0f)) << "group 4 begins after the pan";
    EXPECT_FALSE(m_Story->L_cammove04);
    EXPECT_EQ(Text(m_Box->mText), "     [000000]fourth     ");
    // The pan runs over many frames, and the message is written for the first of them alone.
    EXPECT_EQ(log.CountMessagesContaining("the story has no camera: its pans move the scenery alone"), 1u);
}
}
}

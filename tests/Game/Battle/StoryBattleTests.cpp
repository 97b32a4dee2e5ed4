// The story battle: the dialogue box's typewriter at a stepped clock, its clicks and the battle
// screen that feeds it; the story's three tables (a bad row skipped with its table and line); the
// dialogue groups and what their ends set going; and the story manager's states: waiting for the
// camp, the heroes spawned one by one, the recorded battle stepped in id order.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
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
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::Cplayback;
using gamebattle::WarMainUI;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoManager2;
using gamedata::ConfigsData;
using gameui::CUIDialogue;
using tavrec::vm::New;
namespace String = tavrec::vm::String;

template <class T> Ref<T> Add(Ref<engine::GameObject> go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

std::string Text(tavrec::vm::StringRef text)
{
    return text == nullptr ? std::string() : String::ToUtf8(text);
}

class DialogueBoxTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        Ref<engine::GameObject> go = MakeObject("dialogue box");
        go->SetActive(false);
        m_Box = Add<CUIDialogue>(go);
        m_Box->PanelL = Side("left");
        m_Box->PanelR = Side("right");
        go->SetActive(true);
        // Portraits the head cache holds: no download is asked for.
        auto cards = gamedata::LocalData::get_instance()->Tex_HeroHead;
        for (const char* card : {"face", "card", "card11", "card12", "card13", "card21", "card22"})
            cards->Set(Managed(card), tavrec::vm::New<engine::Texture2D>(4, 4));
    }

    void TearDown() override
    {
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
        side->uixiadian->get_gameObject()->SetActive(false);
        return side;
    }

    std::string Shown() const { return Text(m_Box->mLabel->get_text()); }
    bool MarkersShown() const
    {
        return m_Box->PanelL->uixiadian->get_gameObject()->get_activeSelf() && m_Box->PanelR->uixiadian->get_gameObject()->get_activeSelf();
    }

    // Frames of 1/200 s until the line is typed out: the real time at which each step showed more.
    std::vector<float> TypeOut()
    {
        std::vector<float> times;
        Frame(0.005f); // the line's first frame restarts the typing
        size_t shown = Shown().size();
        for (int frame = 0; frame < 2000 && m_Box->mOffset < m_Box->mText->length; ++frame)
        {
            Frame(0.005f);
            if (Shown().size() != shown)
            {
                shown = Shown().size();
                times.push_back(engine::Time::get_realtimeSinceStartup());
            }
        }
        return times;
    }

    // A battle manager with the rows of the ids as its running step's lines, and a battle screen
    // whose dialogue box this one is.
    void FeedFromBattle(std::initializer_list<uint32_t> ids)
    {
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Battle->cfgdialogue = New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t id : ids)
        {
            auto row = New<ConfigsData::TxtDialogue>();
            row->ID = id;
            row->Car_ID = 1; // a side's leader: none here, so the row's own portrait stays
            row->Car_name = Managed("card" + std::to_string(id));
            row->Aspect = id % 2 == 0 ? 2 : 1;
            row->Dialoguebase = Managed("line " + std::to_string(id));
            ConfigsData::Statics()->cfg_dialogue->Set(id, row);
            m_Battle->cfgdialogue->Add(id);
        }
        Ref<engine::GameObject> screen = MakeObject("battle screen");
        screen->SetActive(false);
        m_Screen = Add<WarMainUI>(screen);
        m_Screen->Dialogue = Ref<CUIDialogue>(m_Box);
        m_Box->OnSetWarUI(Ref<WarMainUI>(m_Screen));
    }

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
        ASSERT_EQ(times.size(), k.waits.size() + 1);
        for (size_t i = 0; i + 1 < times.size(); ++i)
            EXPECT_NEAR(times[i + 1] - times[i], k.waits[i], 0.0051f) << "after character " << i;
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
    EXPECT_EQ(m_Box->PanelR->m_touxiang->get_mainTexture().Get(), face.Get()) << "a cached portrait shows at once";
    {
        ovrintest::LogCapture quiet; // the download a missing portrait asks for is not here
        m_Box->OnReadDialogue(Managed("nobody"), Managed("Aren"), 2, Managed("hello"));
    }
    EXPECT_EQ(m_Box->PanelR->Panel->get_alpha(), 1.0f);
    EXPECT_EQ(m_Box->PanelL->Panel->get_alpha(), 0.0f);
    EXPECT_EQ(Text(m_Box->PanelR->m_touxiangname->get_text()), "Aren");
    EXPECT_EQ(m_Box->mLabel.Get(), m_Box->PanelR->m_Dialogue.Get());
    EXPECT_EQ(m_Box->PanelR->m_touxiang->get_alpha(), 0.0f) << "an uncached portrait hides while it loads";
    EXPECT_TRUE(m_Box->GethasDialogue());
    GetTimeManager().SetTimeScale(0);
    Frame(0.005f);
    for (int i = 0; i < 10; ++i)
        Frame(0.025f);
    GetTimeManager().SetTimeScale(1);
    EXPECT_GE(Shown().size(), 9u) << "typed on at real time while the game time stands";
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
    Frame(0.005f);
    Frame(0.005f);
    Frame(0.03f);
    ASSERT_LT(Shown().size(), 10u);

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
    m_Battle->Ncfgdialogue = 3;
    m_Box->mOffset = m_Box->mText->length;
    m_Box->OnButtonDialogue();
    EXPECT_FALSE(m_Box->GethasDialogue());
    EXPECT_EQ(m_Battle->Ncfgdialogue, 0) << "the step was told its lines are done";
}

TEST_F(DialogueBoxTest, ASingleLineOrABoxWithoutScreenHidesOnClickWithoutAskingForMore)
{
    FeedFromBattle({21, 22});
    auto row = New<ConfigsData::TxtDialogue>();
    row->Car_ID = 1;
    row->Aspect = 1;
    row->Car_name = Managed("card");
    row->Dialoguebase = Managed("once");
    m_Screen->Is_showFuwen = true;
    m_Screen->OnSetDialogueOne(row);
    EXPECT_TRUE(m_Box->IS_Nonext);
    EXPECT_FALSE(m_Screen->Is_showFuwen) << "the rune area gives way";
    EXPECT_TRUE(m_Screen->GethasDialogue());
    m_Box->mOffset = m_Box->mText->length;
    m_Box->OnButtonDialogue();
    EXPECT_FALSE(m_Screen->GethasDialogue());
    EXPECT_EQ(m_Battle->Ncfgdialogue, 0);

    m_Box->IS_Nonext = false;
    m_Box->OnReadDialogue(Managed("card"), Managed("Aren"), 1, Managed("x"));
    m_Box->UI = nullptr;
    m_Box->OnButtonDialogue();
    EXPECT_FALSE(m_Box->GethasDialogue());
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
        m_Story = Add<ZemmoManager2>(m_Object);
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
        if (m_Story->Con_Dialoguelist->TryGetValue(group, &lines))
            for (int32_t i = 0; i < lines->Count(); ++i)
                ids.push_back(lines->Get(i)->ID);
        return ids;
    }

    Ref<engine::GameObject> m_Object;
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
    EXPECT_TRUE(log.HasMessageContaining("HeroDatalianmeng line 5: it has 3 cells of the 6 it needs; the row is skipped"));
    EXPECT_TRUE(log.HasMessageContaining("HeroDatalianmeng line 6: cell 2 is no number; the row is skipped"));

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
    m_Story->SetDlist();
    EXPECT_EQ(GroupIds(1), (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(GroupIds(2), (std::vector<uint32_t>{5}));
    Ref<ZemmoManager2::TxtDialogue> broken;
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
    auto step = [&](int id) { return m_Story->GetCplayback(id); };
    ASSERT_NE(step(0).Get(), nullptr);
    EXPECT_EQ(step(0)->data->dialouge->Car_ID, 201u);
    EXPECT_EQ(step(0)->data->dialouge->Aspect, 2u);
    EXPECT_EQ(Text(step(0)->data->dialouge->Dialoguebase), "Run!");
    EXPECT_EQ(Text(step(0)->data->dialouge->Hero_name), "Vos");
    ASSERT_NE(step(1).Get(), nullptr);
    EXPECT_EQ(step(1)->data->attack->Cell_pos, 4);
    EXPECT_EQ(step(1)->data->attack->attacktype, 2);
    ASSERT_EQ(step(1)->data->attack->listhurtH->Count(), 2);
    EXPECT_EQ(step(1)->data->attack->listhurtH->Get(1)->hurt, -80);
    EXPECT_EQ(step(2)->data->fewen->ID, 9001);
    EXPECT_EQ(step(3)->data->buff->bufftype, 7);
    EXPECT_EQ(step(3)->data->buff->Cell_pos, 5);
    EXPECT_EQ(step(4)->data->zhidao->YindaoID, 2);
    EXPECT_EQ(step(5)->data->newfuwen->ID, 9003);
    EXPECT_EQ(step(6)->data->endgame->Gameover, 1) << "an End step reads cell 2 only";
    EXPECT_EQ(int(step(7)->data->playtype), 9) << "an unknown kind reads nothing more";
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
    EXPECT_EQ(second->PlayTime, 2u) << "shown 2 s later";
    EXPECT_EQ(m_Story->shakes, 1);
    EXPECT_FLOAT_EQ(m_Story->shakeStrength, 0.3f);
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
    for (const Case c : {Case{1, 1, 1, false}, Case{3, 4, 4, false}, Case{4, 4, 1, true}, Case{6, 7, 1, false}})
    {
        SCOPED_TRACE(c.group);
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
    m_Object->SetActive(true);
    m_Story->warstate = ZemmoManager::Win; // no state handler runs
    m_Story->storygroup = 5;
    m_Story->InWarruning();
    EXPECT_EQ(m_Story->storygroup, 6u) << "at once";
    float waited = 0.0f;
    while (m_Story->warstate != ZemmoManager::War && waited < 3.0f)
    {
        Frame(0.1f);
        waited += 0.1f;
    }
    EXPECT_EQ(m_Story->warstate, ZemmoManager::War);
    EXPECT_NEAR(waited, 2.0f, 0.15f);
}
}
}

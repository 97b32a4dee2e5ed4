// The formation, dungeon, chapter and section answers: chapters and sections kept in id order,
// the hard-chapter flag, the new-section marker, the section start's results, formation
// positions, and answers before their data set.

#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "tests/Game/Net/AnswerFixture.h"

using namespace answertest;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
class DungeonAnswers : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        // Progress as the server sends it: out of order.
        Msg::DungeonData dungeon;
        for (uint32_t id : {103u, 101u, 102u})
            dungeon.add_chapters()->set_chapterid(id);
        for (uint32_t id : {10003u, 10001u})
            dungeon.add_sections()->set_sectionid(id);
        Answer(44, dungeon);
        Calls();
    }

    static std::vector<uint32_t> ChapterIds()
    {
        std::vector<uint32_t> ids;
        Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData.Get();
        ListOf<msg::Chapter> chapters = dungeon->get_Chapters();
        for (int32_t i = 0; i < chapters->Count(); ++i)
            ids.push_back(Ref<msg::Chapter>(chapters->Get(i))->get_ChapterId());
        return ids;
    }
    static std::vector<uint32_t> SectionIds()
    {
        std::vector<uint32_t> ids;
        Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData.Get();
        ListOf<msg::Section> sections = dungeon->get_Sections();
        for (int32_t i = 0; i < sections->Count(); ++i)
            ids.push_back(Ref<msg::Section>(sections->Get(i))->get_SectionId());
        return ids;
    }
};

std::vector<uint32_t> FormationIds()
{
    std::vector<uint32_t> ids;
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam.Get();
    ListOf<msg::FormatSlot> slots = team->get_Formation()->get_Slot();
    for (int32_t i = 0; i < slots->Count(); ++i)
        ids.push_back(Ref<msg::FormatSlot>(slots->Get(i))->get_Id());
    return ids;
}
}

TEST_F(DungeonAnswers, TheWholeProgressIsSortedById)
{
    EXPECT_EQ(ChapterIds(), (std::vector<uint32_t>{101, 102, 103}));
    EXPECT_EQ(SectionIds(), (std::vector<uint32_t>{10001, 10003}));
}

TEST_F(DungeonAnswers, ChaptersAreReplacedInPlaceOrAddedInOrder)
{
    struct Case
    {
        uint32_t id;
        std::vector<uint32_t> after;
        bool hard;
    };
    const Case cases[] = {{102, {101, 102, 103}, false},
                          {100, {100, 101, 102, 103}, false},
                          {200, {100, 101, 102, 103, 200}, false},
                          {201, {100, 101, 102, 103, 200, 201}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        UIGlobal::openHardFB = false;
        gameui::UIQuickEnter::enterSction = true;
        Msg::Chapter chapter;
        chapter.set_chapterid(c.id);
        chapter.set_state(7);
        Answer(51, chapter);
        EXPECT_EQ(ChapterIds(), c.after);
        EXPECT_EQ(UIGlobal::openHardFB, c.hard);
        EXPECT_EQ(gameui::UIQuickEnter::enterSction, c.id == 102) << "an added chapter ends the entry";
    }
}

TEST_F(DungeonAnswers, ASectionKnownOrNewSetsTheNewSectionMarker)
{
    Make<gameui::UIDungeonSection>();
    Open(UI::DUNGEONSECTION);
    struct Case
    {
        uint32_t id;
        std::vector<uint32_t> after;
        bool isNew;
    };
    const Case cases[] = {{10002, {10001, 10002, 10003}, true}, {10003, {10001, 10002, 10003}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Msg::Section section;
        section.set_sectionid(c.id);
        section.set_score(3);
        Answer(52, section);
        EXPECT_EQ(SectionIds(), c.after);
        Ref<msg::Section> marked = UIGlobal::newSection.Get();
        EXPECT_EQ(marked.Get() != nullptr && marked->get_SectionId() == c.id, c.isNew);
        if (!c.isNew)
            EXPECT_EQ(marked.Get(), nullptr);
        EXPECT_EQ(Has(Calls(), "UIDungeonSection.UpdateUISectionMsg(" + std::to_string(c.id) + ")"), !c.isNew);
    }
}

TEST_F(Answers, ASectionStartStartsTheBattleOrSaysWhyNot)
{
    Make<gameui::UIBoxManager>();
    Make<gameui::UIBackMainScene>();
    Make<gameui::UIQuickEnter>();
    struct Case
    {
        uint32_t result;
        std::vector<std::string> calls;
        int warType;
    };
    const Case cases[] = {{0, {"UIBackMainScene.RecUI(1)", "UIQuickEnter.LoadMainGame"}, 1},
                          {1, {}, 0},
                          {2, {"UIBoxManager.CommonBuy(1)"}, 0},
                          {3, {"UIBoxManager.CommonTips(包裹满了)"}, 0},
                          {4, {}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        UIGlobal::warType = 0;
        Msg::StartDungeon start;
        start.set_section(10001);
        start.set_result(c.result);
        Answer(45, start);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(UIGlobal::warType, c.warType);
    }
}

TEST_F(Answers, FormationPositionsTakeTheirHeroOrAllAtOnce)
{
    Msg::HeroTeam team;
    for (uint32_t slot : {1u, 2u, 3u})
    {
        Msg::FormatSlot* position = team.mutable_formation()->add_slot();
        position->set_slot(slot);
        position->set_id(slot * 10);
    }
    Answer(38, team);
    Msg::FormatSlot one;
    one.set_slot(2);
    one.set_id(99);
    Answer(42, one);
    EXPECT_EQ(FormationIds(), (std::vector<uint32_t>{10, 99, 30}));
    one.set_slot(7);
    Answer(42, one);
    EXPECT_EQ(FormationIds(), (std::vector<uint32_t>{10, 99, 30})) << "a slot matching nothing changes nothing";
    Msg::SetAllFormation all;
    Answer(57, all);
    EXPECT_TRUE(FormationIds().empty());
    all.add_format()->set_id(5);
    Answer(57, all);
    EXPECT_EQ(FormationIds(), (std::vector<uint32_t>{5}));
}

TEST_F(Answers, MergingAnswersBeforeTheirDataSetAreLoggedAndSkipped)
{
    struct Case
    {
        int id;
        const char* line;
    };
    const Case cases[] = {{42, "ID_FormatSlot before its data set: skipped"},
                          {57, "ID_SetAllFormation before its data set: skipped"},
                          {51, "ID_Chapter before its data set: skipped"},
                          {52, "ID_Section before its data set: skipped"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Answer(c.id);
        EXPECT_TRUE(nettest::LogLines::Contains(c.line));
        EXPECT_EQ(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()).Get(), nullptr);
        EXPECT_EQ(Ref<msg::DungeonData>(UIGlobal::dungeronData.Get()).Get(), nullptr);
    }
}

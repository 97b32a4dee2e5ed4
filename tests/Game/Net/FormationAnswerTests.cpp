// The formation, dungeon, chapter and section answers: chapters and sections kept in id order,
// the hard-chapter flag, the new-section marker, the section start's results, formation
// positions, answers before their data set, and the rune guide's trigger after each progress update.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Equipment/UIIntesify.tav.h"
#include "Game/UI/Equipment/UIJewelInlay.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "tests/Game/Net/AnswerFixture.h"

using namespace answertest;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
// Starts each test with chapters 101 to 103 and sections 10001 and 10003 already stored. The gap
// at 10002 leaves room for a section that has to go in the middle.
class DungeonAnswers : public Answers
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the answer sent below already relies on it.
        Answers::SetUp();
        // Progress as the server sends it: out of order.
        Msg::DungeonData dungeon;
        for (uint32_t id : {103u, 101u, 102u})
            dungeon.add_chapters()->set_chapterid(id);
        for (uint32_t id : {10003u, 10001u})
            dungeon.add_sections()->set_sectionid(id);
        Answer(44, dungeon);
        // Drops the calls caused by the set-up, so that a test sees only its own.
        Calls();
    }

    // Gives the ids in stored order without sorting them, so a comparison checks the order too.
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

// Outside the fixture class, because its callers run on the plain Answers fixture. The team and
// its formation must have been stored by a 38 answer first: neither is checked for null.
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
    // The cases build on one another, as nothing is reset between them: 100 stays in the lists
    // that follow. 102 is known and replaced where it stands, 100 goes to the front, 200 and 201
    // to the end. The hard flag is raised by 201 but not yet by 200.
    const Case cases[] = {{102, {101, 102, 103}, false},
                          {100, {100, 101, 102, 103}, false},
                          {200, {100, 101, 102, 103, 200}, false},
                          {201, {100, 101, 102, 103, 200, 201}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Lowered before each answer, so that a raised flag belongs to this case.
        UIGlobal::openHardFB = false;
        // Raised each time to see who lowers it: the known chapter 102 leaves it true, the three
        // added ones make it false.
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
    // The new section has to come first. It leaves the marker set, and the known section after it
    // must clear the marker to null. In the other order, a marker that is never cleared would go
    // unnoticed.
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
        // The null test stands before the id is read, because the marker is null in the second
        // case.
        EXPECT_EQ(marked.Get() != nullptr && marked->get_SectionId() == c.id, c.isNew);
        if (!c.isNew)
            EXPECT_EQ(marked.Get(), nullptr);
        // Only the known section is refreshed on the open screen; the new one sets the marker
        // instead.
        EXPECT_EQ(Has(Calls(), "UIDungeonSection.UpdateUISectionMsg(" + std::to_string(c.id) + ")"), !c.isNew);
    }
}

TEST_F(Answers, ASectionStartStartsTheBattleOrSaysWhyNot)
{
    Make<gameui::UIBoxManager>();
    Make<gameui::UIQuickEnter>();
    struct Case
    {
        uint32_t result;
        std::vector<std::string> calls;
        int warType;
    };
    // Only result 0 loads the battle, with war type 1 and the screen to return to set to 1.
    // Results 2 and 3 each show their own box, while 1 and 4 show none.
    const Case cases[] = {{0, {"UIGlobal.OnLoade(MainGame)"}, 1},
                          {1, {}, 0},
                          {2, {"UIBoxManager.CommonBuy(1)"}, 0},
                          {3, {"UIBoxManager.CommonTips(包裹满了)"}, 0},
                          {4, {}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        // Result 0 comes first and sets both values to 1; without the reset, the refused starts
        // after it would seem to have set them.
        UIGlobal::warType = 0;
        gameui::UIBackMainScene::backUI = 0;
        Msg::StartDungeon start;
        start.set_section(10001);
        start.set_result(c.result);
        Answer(45, start);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(UIGlobal::warType, c.warType);
        EXPECT_EQ(gameui::UIBackMainScene::backUI, c.result == 0 ? 1 : 0) << "the dungeon is reopened after the battle";
    }
    // The value is static and would otherwise be carried into later tests.
    gameui::UIBackMainScene::backUI = 0;
}

TEST_F(Answers, FormationPositionsTakeTheirHeroOrAllAtOnce)
{
    Msg::HeroTeam team;
    // Slots 1, 2 and 3 hold ids 10, 20 and 30, so the ids show which position an answer touched.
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
    // Only the id at slot 2 changes, from 20 to 99; the position keeps its place in the list.
    Answer(42, one);
    EXPECT_EQ(FormationIds(), (std::vector<uint32_t>{10, 99, 30}));
    // The message still carries id 99. A handler that added unknown slots would make a fourth
    // entry.
    one.set_slot(7);
    Answer(42, one);
    EXPECT_EQ(FormationIds(), (std::vector<uint32_t>{10, 99, 30})) << "a slot matching nothing changes nothing";
    // This answer replaces the whole formation, so one without entries empties it instead of
    // leaving it as it was.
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
    // These answers change part of a stored set: 39, 42 and 57 the team, 51 and 52 the dungeon
    // progress. Without the set there is nothing to merge into.
    const Case cases[] = {{39, "ID_TeamData before its data set: skipped"},
                          {42, "ID_FormatSlot before its data set: skipped"},
                          {57, "ID_SetAllFormation before its data set: skipped"},
                          {51, "ID_Chapter before its data set: skipped"},
                          {52, "ID_Section before its data set: skipped"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Answer(c.id);
        EXPECT_TRUE(nettest::LogLines::Contains(c.line));
        // Both sets must still be null after each answer: a skipped one does not create an empty
        // set, which would make the next case run on different ground.
        EXPECT_EQ(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()).Get(), nullptr);
        EXPECT_EQ(Ref<msg::DungeonData>(UIGlobal::dungeronData.Get()).Get(), nullptr);
    }
}

namespace
{
// A team of slots 1 (hero 1, capability 100) and 2 (empty), and the owned heroes 1 and 2.
class TeamAnswers : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        Msg::HeroData heroes;
        for (uint32_t cid : {1u, 2u})
        {
            Msg::Hero* hero = heroes.add_hero();
            hero->set_cid(cid);
            // Gives capability 100 to hero 1 and 200 to hero 2.
            hero->set_fightcapability(cid * 100);
        }
        Answer(23, heroes);
        Msg::HeroTeam team;
        Msg::TeamData* first = team.add_team();
        first->set_slot(1);
        first->set_heroid(1);
        first->set_lock(0);
        Msg::EqSlot* position = first->add_eq();
        position->set_slot(3);
        position->mutable_eq()->set_id(700);
        position->mutable_eq()->set_lv(4);
        // Only the slot is set, so this entry's hero id reads as 0, which a later test relies on.
        team.add_team()->set_slot(2);
        Answer(38, team);
        Calls();
    }

    // Null when no entry has the slot. The tests use Entry(1) and Entry(2) without a check because
    // the set-up stores both.
    static Ref<msg::TeamData> Entry(uint32_t slot)
    {
        Ref<msg::HeroTeam> team = UIGlobal::heroTeam.Get();
        ListOf<msg::TeamData> entries = team->get_Team();
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (Ref<msg::TeamData> entry = entries->Get(i); entry->get_Slot() == slot)
                return entry;
        return Ref<msg::TeamData>();
    }
    static Ref<gamebattle::SlotProperty> Slot(uint32_t slot)
    {
        Ref<corlib::Dictionary<uint32_t, Ref<gamebattle::SlotProperty>>> slots = gamebattle::CHeroData::slotProperty;
        Ref<gamebattle::SlotProperty> property;
        // A missing key gives a null reference, not an error. Tests that use the result directly
        // need the slot's record to exist.
        return slots->TryGetValue(slot, &property) ? property : Ref<gamebattle::SlotProperty>();
    }
    // Names the item the set-up put in position 3, id 700, with another level. Hero and lock are
    // left out, so the answer is about the equipment alone.
    static Msg::TeamData EquipmentChange(uint32_t lv)
    {
        Msg::TeamData change;
        change.set_slot(1);
        Msg::EqSlot* position = change.add_eq();
        position->set_slot(3);
        position->mutable_eq()->set_id(700);
        position->mutable_eq()->set_lv(lv);
        return change;
    }
};
}

TEST_F(TeamAnswers, ALockAloneChangesTheLockAndRefreshesOnlyTheTeamAndTheCity)
{
    Make<gameui::UITeamManager>();
    Make<gameui::UIMainMessage>();
    Open(UI::TEAM);
    Open(UI::MAIN);
    // Only the slot and the lock are set; the hero and equipment checks below show that what is
    // absent keeps its stored value.
    Msg::TeamData change;
    change.set_slot(1);
    change.set_lock(1);
    Answer(39, change);
    EXPECT_EQ(Entry(1)->get_Lock(), 1u);
    // The lock is kept in two places, the team entry and the slot's property record, and both have
    // to follow.
    EXPECT_EQ(Slot(1)->Lock, 1u);
    EXPECT_EQ(Entry(1)->get_HeroId(), 1u);
    EXPECT_EQ(Entry(1)->get_Eq()->Count(), 1);
    // The whole list is compared, so a further refresh or another order would fail as well.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UITeamManager.Init", "UIMainMessage.SetTeamSign"}));
}

TEST_F(TeamAnswers, AStrengtheningSucceedsOnlyAfterItsRequest)
{
    auto equipment = Make<gameui::UIEquiptment>();
    Make<gameui::UIIntesify>();
    UIGlobal::currentUI = UI::EQINTENSIFY;
    // The same equipment answer is sent in both rounds and only the last request differs: success
    // is reported after 40, not after 39.
    for (int request : {39, 40})
    {
        SCOPED_TRACE(request);
        auto selected = New<msg::EqSlot>();
        selected->set_Slot(3);
        auto old = New<msg::Equiptment>();
        old->set_Id(700);
        // The selected item is built anew at level 4 in each round. In the second round the stored
        // item is already at level 7, so only this copy still holds the old level.
        old->set_Lv(4);
        selected->set_Eq(old);
        equipment->curEqSlot = selected.Get();
        gamenet::NetworkMgr::msgId = request;
        Answer(39, EquipmentChange(7));
        Ref<msg::EqSlot> stored = Entry(1)->get_Eq()->Get(0);
        EXPECT_EQ(stored->get_Eq()->get_Lv(), 7u);
        const auto calls = Calls();
        EXPECT_TRUE(Has(calls, "UIEquiptment.UpdateEqSlot"));
        // The slot is updated on the screen either way; the request decides only about the success
        // message, whose 3 is the equipment position.
        EXPECT_EQ(Has(calls, "UIIntesify.IntesifySucceed(3)"), request == 40);
        // The slot's bonuses recomputed: attack 10 grown 1 a level.
        EXPECT_FLOAT_EQ(Slot(1)->attack, 17.0f);
    }
}

TEST_F(TeamAnswers, AJewelAlwaysRecomputesAndRefreshesTheJewelScreenOnlyWhenOpen)
{
    Make<gameui::UITeamManager>();
    Make<gameui::UIJewelInlay>();
    // The closed round comes first, as the screen stays open once opened; the team is not reset in
    // between.
    for (bool open : {false, true})
    {
        SCOPED_TRACE(open);
        if (open)
            Open(UI::JEWEL);
        Msg::TeamData change;
        change.set_slot(1);
        change.mutable_jewel()->mutable_property()->set_attack(5);
        // An impossible value, so the 19 expected below cannot be left over from an earlier
        // computation.
        Slot(1)->attack = -1;
        Ref<corlib::Dictionary<uint32_t, Ref<gamebattle::SlotProperty>>> gifts = gamebattle::CHeroData::slotGiftProperty;
        // Removed for the same reason: finding the key again proves that the answer put it back,
        // with the jewel screen open or closed.
        gifts->Remove(1);
        Answer(39, change);
        EXPECT_NE(Ref<msg::Jewel>(Entry(1)->get_Jewel()).Get(), nullptr);
        const auto calls = Calls();
        // Both recomputed: the item's 10 + 4 and the jewel's 5; hero 1's slot talent record.
        EXPECT_FLOAT_EQ(Slot(1)->attack, 19.0f);
        EXPECT_TRUE(gifts->ContainsKey(1));
        EXPECT_EQ(Has(calls, "UITeamManager.UpdateCurTeamDate"), open);
        EXPECT_EQ(Has(calls, "UIJewelInlay.Init"), open);
    }
}

TEST_F(TeamAnswers, ASlotMatchingNothingChangesNothing)
{
    Msg::TeamData change;
    // The team has only slots 1 and 2. Lock and hero are both sent, so a handler that fell back to
    // some entry would show in one of them.
    change.set_slot(9);
    change.set_lock(1);
    change.set_heroid(2);
    Answer(39, change);
    EXPECT_EQ(Entry(1)->get_Lock(), 0u);
    EXPECT_EQ(Entry(2)->get_HeroId(), 0u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DungeonAnswers, EveryProgressUpdateAsksTheRuneGuideAgain)
{
    // The guide screen has to exist to record the question; it is not opened, so the check does
    // not depend on that.
    Make<gameui::UIGuide>();
    Msg::DungeonData dungeon;
    dungeon.add_sections()->set_sectionid(10007);
    Msg::Chapter chapter;
    chapter.set_chapterid(104);
    Msg::Section section;
    section.set_sectionid(10008);
    // Pointers to the common message base let one loop send three kinds of body. They stay valid
    // because the messages above outlive the loop.
    const std::pair<uint32_t, const google::protobuf::Message*> updates[] = {{44, &dungeon}, {51, &chapter}, {52, &section}};
    for (const auto& [id, body] : updates)
    {
        SCOPED_TRACE(id);
        // Empties the record before each update, so that one update's question cannot stand in for
        // the next one's.
        Calls();
        Answer(id, *body);
        EXPECT_TRUE(Has(Calls(), "UIGuide.CheckID3018"));
    }
}

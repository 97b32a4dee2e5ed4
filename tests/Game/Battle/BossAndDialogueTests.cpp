// The boss whose attack grows with each of its actions, and a chapter's dialogue rows sorted by wave
// and moment (a missing row keeping none of them).

#include "Game/Battle/CDialoguebase.tav.h"
#include "Game/Battle/CHeroBoss.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CDialoguebase;
using gamebattle::ZemmoHero;
using gamedata::ConfigsData;
using tavrec::vm::New;

// Checks two separate things: how attack grows from action to action, and how dialogue rows are
// grouped. The first test sends a boss and an ordinary hero through the same call. The dialogue
// tests fill a static table in SetUp, let Init pick rows from it by id and read the groups back
// through GetDialogue. That table outlives a single test, so TearDown has to empty it.
TEST_F(BattleTest, ABossAttacksAFifthHarderAfterEachActionAndAnOrdinaryHeroAsBefore)
{
    // Both objects are held as ZemmoHero, so the boss's growth must be reached through the base
    // type.
    Ref<ZemmoHero> boss = engine::ComponentAs<ZemmoHero>(
        MakeObject("boss")->AddComponent(engine::TypeObjectOf<gamebattle::CHeroBoss>()).Get());
    Ref<ZemmoHero> hero = engine::ComponentAs<ZemmoHero>(MakeObject("hero")->AddComponent(engine::TypeObjectOf<ZemmoHero>()).Get());
    boss->attack = 1000;
    hero->attack = 1000;
    // The rise compounds: 1000 x 1.2 = 1200, then 1200 x 1.2 = 1440. A fifth of the starting value
    // each time would give 1400.
    const float expected[] = {1200, 1440};
    for (float attack : expected)
    {
        boss->SetAddAttack();
        hero->SetAddAttack();
        EXPECT_FLOAT_EQ(boss->attack, attack);
        EXPECT_FLOAT_EQ(hero->attack, 1000.0f);
    }
}

class DialogueTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // id: wave, play time
        for (auto [id, wave, time] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                 {1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {4, 2, 0}, {5, 3, 7}, {6, 5, 1}})
        {
            auto row = New<ConfigsData::TxtDialogue>();
            row->ID = id;
            row->Wavenumber = wave;
            row->PlayTime = time;
            ConfigsData::Statics()->cfg_dialogue->Set(id, row);
        }
    }
    void TearDown() override
    {
        ConfigsData::Statics()->cfg_dialogue->Clear();
        BattleTest::TearDown();
    }

    static tavrec::vm::ListOf<uint32_t> Ids(std::initializer_list<uint32_t> ids)
    {
        auto list = New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t id : ids)
            list->Add(id);
        return list;
    }

    static std::vector<uint32_t> RowsOf(Ref<CDialoguebase> dialogue, int wave, int moment)
    {
        std::vector<uint32_t> ids;
        auto rows = dialogue->GetDialogue(wave, moment);
        for (int32_t i = 0; i < rows->Count(); ++i)
            ids.push_back(rows->Get(i)->ID);
        return ids;
    }
};

TEST_F(DialogueTest, RowsAreSortedByWaveAndMoment)
{
    auto dialogue = New<CDialoguebase>();
    // Id 0 is skipped and does not count as a missing row. Within a group the rows keep the order
    // of this list, hence {2, 1} for wave 1.
    dialogue->Init(Ids({2, 0, 1, 3, 4, 5, 6}));
    struct Case
    {
        int wave;
        int moment;
        std::vector<uint32_t> rows;
    };
    // Play times other than 1 and 2 fall into the third group: row 4 with time 0 and row 5 with
    // time 7 are both found at moment 3. Moment 0 reads that same group, {4} for wave 2.
    const Case cases[] = {
        {1, 1, {2, 1}}, {1, 2, {3}}, {1, 3, {}}, {2, 3, {4}}, {2, 0, {4}}, {3, 3, {5}}, {2, 1, {}},
        {4, 1, {}} /* another wave: empty */, {0, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowsOf(dialogue, c.wave, c.moment), c.rows) << c.wave << "/" << c.moment;
    EXPECT_NE(dialogue->GetDialogue(4, 1).Get(), dialogue->GetDialogue(4, 1).Get()) << "a new list each time";
}

TEST_F(DialogueTest, AnIdWithoutRowKeepsNoneOfTheRows)
{
    auto dialogue = New<CDialoguebase>();
    // This first Init succeeds and keeps row 1, so the empty groups below also show that the
    // failing Init drops what was there before. Ids 1 and 3 stand ahead of 99 in the list and are
    // not kept either.
    dialogue->Init(Ids({1}));
    ovrintest::LogCapture log;
    dialogue->Init(Ids({1, 3, 99, 4}));
    EXPECT_EQ(log.CountMessagesContaining("no dialogue row 99"), 1u);
    for (int wave = 1; wave <= 3; ++wave)
        for (int moment = 1; moment <= 3; ++moment)
            EXPECT_TRUE(RowsOf(dialogue, wave, moment).empty()) << wave << "/" << moment;
}
}
}

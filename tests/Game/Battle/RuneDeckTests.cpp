// The player's rune supply: the equipped runes sorted by the board side their rune skill targets,
// the two decks of fifteen shuffled blocks, drawing round and round with one tally, and the deal
// that picks a side by request, by deck size or by a coin.

#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/Game/Battle/RuneFixture.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CALGRuneBase;
using gamebattle::MFuwen;
using gamebattle::SRune;
using gamedata::ConfigsData;
using tavrec::vm::New;

std::vector<uint32_t> Ids(tavrec::vm::ListOf<uint32_t> list)
{
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < list->Count(); ++i)
        ids.push_back(list->Get(i));
    return ids;
}

// Builds the managed list that InitLeftPlayOne and InitRightPlayOne take, so a deck can be built
// straight from ids, without rune-skill rows or OnsetFuwen.
tavrec::vm::ListOf<uint32_t> IdList(const std::vector<uint32_t>& ids)
{
    auto list = New<tavrec::vm::corlib::List<uint32_t>>();
    for (uint32_t id : ids)
        list->Add(id);
    return list;
}

class RuneDeckTest : public BattleTest
{
protected:
    // The rune-skill table is static and outlives a test, so it is cleared here and again in
    // TearDown. The fixed seed makes each test's shuffles repeatable.
    void SetUp() override
    {
        BattleTest::SetUp();
        ConfigsData::cfg_runeSkill->Clear();
        Seed(5);
        m_Runes = New<MFuwen>();
    }

    void TearDown() override
    {
        m_Runes = nullptr;
        ConfigsData::cfg_runeSkill->Clear();
        BattleTest::TearDown();
    }

    static void Seed(uint32_t seed) { GetScriptRandomState() = ScriptRandomStateFromSeed(seed); }

    // LeftPlay holds both sides' decks, RuneL and RuneR, and the one Record they share.
    Ref<CALGRuneBase::R_Rune> Decks() { return m_Runes->CALGRune->LeftPlay; }

    // The tally as id -> draws.
    std::map<uint32_t, uint32_t> Tally()
    {
        std::map<uint32_t, uint32_t> tally;
        auto record = Decks()->Record;
        // Entries are assigned by id, not summed, so a split tally would show: two entries for id
        // 7 with 1 and 2 draws would read as 2, not 3.
        for (int32_t i = 0; i < record->Count(); ++i)
            tally[record->Get(i)->ID] = record->Get(i)->Number;
        return tally;
    }

    tavrec::gc::Root<MFuwen> m_Runes;
};

TEST_F(RuneDeckTest, AFreshStateHoldsItsDefaults)
{
    // Is_useFuwen starts off, so a test that wants the rune share dealing cards has to switch it
    // on.
    EXPECT_FALSE(m_Runes->Is_useFuwen);
    EXPECT_EQ(m_Runes->m_mofazhi, 1000);
    EXPECT_EQ(m_Runes->m_luenhuishu, 0);
    EXPECT_EQ(m_Runes->N_luenghuigeshu, 5);
    EXPECT_EQ(m_Runes->m_Nfuwen, 4);
    EXPECT_EQ(m_Runes->m_fuwenIDlist->Count(), 0);
    EXPECT_EQ(Decks()->GetRuneCountL(), 0);
    EXPECT_EQ(Decks()->GetRuneCountR(), 0);
    EXPECT_EQ(Decks()->Record->Count(), 0);
}

TEST_F(RuneDeckTest, RunesAreSortedByTheirSkillsTargetLastEquippedFirst)
{
    // Rune 15 targets side 1, runes 12 and 20 target 2 and 3, and 99 is left without a row on
    // purpose.
    RuneSkillRow(15, 1);
    RuneSkillRow(12, 2);
    RuneSkillRow(20, 3);
    struct Case
    {
        std::vector<uint32_t> equipped;
        std::vector<uint32_t> all, left, right;
    };
    const Case cases[] = {
        {{0, 12, 15}, {15, 12}, {15}, {12}},
        // Any target but 1 is the right team's.
        {{20, 15}, {15, 20}, {15}, {20}},
        // An id without a row is kept among the player's ids but dealt from neither deck.
        {{15, 99}, {99, 15}, {15}, {}},
        {{0, 0}, {}, {}, {}},
    };
    // The cases run on one MFuwen without a reset, so each OnsetFuwen must also replace what the
    // case before left behind. The last case, with only zero ids, has to empty the left deck that
    // rune 15 filled.
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        m_Runes->OnsetFuwen(RuneList(c.equipped));
        EXPECT_EQ(Ids(m_Runes->m_fuwenIDlist), c.all);
        EXPECT_EQ(Ids(m_Runes->m_fuwenIDlistLeft), c.left);
        EXPECT_EQ(Ids(m_Runes->m_fuwenIDlistRight), c.right);
        // Fifteen blocks with three copies of each id give 45 cards an id, and none for a side
        // without ids.
        EXPECT_EQ(Decks()->GetRuneCountL(), int32_t(45 * c.left.size()));
        EXPECT_EQ(Decks()->GetRuneCountR(), int32_t(45 * c.right.size()));
        // Ids that reached neither side: for {15, 99} that is 2 - 1 - 0 = 1, so one logged line is
        // expected.
        const size_t missing = c.all.size() - c.left.size() - c.right.size();
        EXPECT_EQ(log.CountMessagesContaining("has no rune-skill row"), missing);
    }
    m_Runes->OnsetFuwen(RuneList({0, 12, 15}));
    // With a single id a side, the shuffle cannot change the deck, so the whole content can be
    // compared.
    EXPECT_EQ(Ids(Decks()->RuneL), std::vector<uint32_t>(45, 15));
    EXPECT_EQ(Ids(Decks()->RuneR), std::vector<uint32_t>(45, 12));
}

TEST_F(RuneDeckTest, WithoutAListTheIdListsEmptyAndTheDecksStay)
{
    RuneSkillRow(15, 1);
    m_Runes->OnsetFuwen(RuneList({15}));
    // This is a null list, not an empty one: the id lists are cleared but the 45 cards dealt from
    // rune 15 remain.
    m_Runes->OnsetFuwen(tavrec::vm::ListOf<msg::Rune>());
    EXPECT_EQ(m_Runes->m_fuwenIDlist->Count(), 0);
    EXPECT_EQ(m_Runes->m_fuwenIDlistLeft->Count(), 0);
    EXPECT_EQ(Decks()->GetRuneCountL(), 45);
}

TEST_F(RuneDeckTest, EachBlockOfADeckHoldsEveryIdThreeTimes)
{
    for (uint32_t seed : {1u, 2u, 77u})
    {
        Seed(seed);
        m_Runes->CALGRune->InitLeftPlayOne(IdList({3, 8}));
        const std::vector<uint32_t> deck = Ids(Decks()->RuneL);
        // Asserted, because the loop below indexes up to card 89 (block 14, k 5).
        ASSERT_EQ(deck.size(), 90u);
        for (size_t block = 0; block < 15; ++block)
        {
            std::map<uint32_t, int> counts;
            for (size_t k = 0; k < 6; ++k)
                ++counts[deck[block * 6 + k]];
            EXPECT_EQ(counts, (std::map<uint32_t, int>{{3, 3}, {8, 3}})) << "seed " << seed << " block " << block;
        }
    }
    // The blocks are shuffled, not copies of one order.
    Seed(9);
    // Four ids make blocks of 12 cards. Blocks 1 to 14 are compared with block 0, and one that
    // differs is enough.
    m_Runes->CALGRune->InitLeftPlayOne(IdList({1, 2, 3, 4}));
    const std::vector<uint32_t> deck = Ids(Decks()->RuneL);
    bool differ = false;
    for (size_t block = 1; block < 15 && !differ; ++block)
        differ = !std::equal(deck.begin(), deck.begin() + 12, deck.begin() + long(block * 12));
    EXPECT_TRUE(differ);
}

TEST_F(RuneDeckTest, DrawsGoRoundTheDeckAndAreTallied)
{
    m_Runes->CALGRune->InitLeftPlayOne(IdList({3, 8}));
    const std::vector<uint32_t> deck = Ids(Decks()->RuneL);
    std::map<uint32_t, uint32_t> drawn;
    for (int draw = 0; draw < 90; ++draw)
    {
        const uint32_t id = Decks()->GetRuneL();
        EXPECT_EQ(id, deck[size_t(draw)]);
        // N_Left is the zero-based place of the card just dealt: 0 after the first draw, 89 after
        // the ninetieth.
        EXPECT_EQ(Decks()->N_Left, draw);
        ++drawn[id];
    }
    EXPECT_EQ(Decks()->GetRuneL(), deck[0]) << "the 91st draw starts the deck again";
    ++drawn[deck[0]];
    // The total runs on past the end of the deck while the place wraps: draw 91 is card (91 - 1) %
    // 90 = 0.
    EXPECT_EQ(Decks()->Total_Lelft, 91);
    EXPECT_EQ(Decks()->N_Left, 0);
    EXPECT_EQ(Decks()->GetRuneCountL(), 90) << "a draw consumes nothing";
    EXPECT_EQ(Tally(), drawn);
    EXPECT_EQ(Decks()->Total_Right, 0);
}

TEST_F(RuneDeckTest, RebuildingKeepsTheDrawCountAndTheTally)
{
    m_Runes->CALGRune->InitLeftPlayOne(IdList({3}));
    for (int draw = 0; draw < 50; ++draw)
        Decks()->GetRuneL();
    m_Runes->CALGRune->InitLeftPlayOne(IdList({4, 5}));
    const std::vector<uint32_t> deck = Ids(Decks()->RuneL);
    // The next card follows from the total, not from the last place: 50 draws from 45 cards ended
    // at place 4, yet the new 90-card deck goes on at 50 % 90 = 50.
    EXPECT_EQ(Decks()->GetRuneL(), deck[50]);
    EXPECT_EQ(Decks()->Total_Lelft, 51);
    // Rune 3 is in no deck any more, but its draws stay counted.
    EXPECT_EQ(Tally()[3], 50u);
}

TEST_F(RuneDeckTest, AnIdDrawnFromBothDecksHasOneTallyEntry)
{
    m_Runes->CALGRune->InitLeftPlayOne(IdList({7}));
    m_Runes->CALGRune->InitRightPlayOne(IdList({7}));
    Decks()->GetRuneL();
    Decks()->GetRuneR();
    Decks()->GetRuneR();
    EXPECT_EQ(Tally(), (std::map<uint32_t, uint32_t>{{7, 3}}));
}

TEST_F(RuneDeckTest, AnEmptyDeckDealsIdZeroAndCountsNothing)
{
    for (int32_t side : {1, 2})
    {
        const SRune card = m_Runes->CALGRune->GetRunePlayOne(side, true);
        EXPECT_EQ(card.ID, 0u);
        // The side asked for is reported even when it has no card to give.
        EXPECT_EQ(card.DIR, uint32_t(side));
    }
    EXPECT_EQ(Decks()->Total_Lelft, 0);
    EXPECT_EQ(Decks()->Total_Right, 0);
    EXPECT_EQ(Decks()->Record->Count(), 0);
}

TEST_F(RuneDeckTest, TheDealPicksTheAskedSideTheLongerDeckOrTheCoin)
{
    struct Case
    {
        std::vector<uint32_t> left, right;
        int32_t side;
        bool asked;
        // 0 when the coin decides: right when it is not 0.
        uint32_t expected;
    };
    const Case cases[] = {
        {{1}, {2}, 1, true, 1},
        {{1}, {2}, 2, true, 2},
        {{1, 3}, {2}, 0, false, 1},
        {{1}, {2, 4}, 0, false, 2},
        // A side number without the request is a free choice too.
        {{1, 3}, {2}, 2, false, 1},
        // A request for an unknown side is one as well.
        {{1}, {2, 4}, 5, true, 2},
        {{1}, {2}, 0, false, 0},
        {{1, 3}, {2, 4}, 1, false, 0},
        // Two empty decks deal id 0 from the left without tossing the coin.
        {{}, {}, 0, false, 1},
    };
    for (const Case& c : cases)
    {
        // An empty id list empties the deck, which the last case needs after the full decks of the
        // one before.
        m_Runes->CALGRune->InitLeftPlayOne(IdList(c.left));
        m_Runes->CALGRune->InitRightPlayOne(IdList(c.right));
        std::map<uint32_t, int> sides;
        for (uint32_t seed = 1; seed <= 40; ++seed)
        {
            Seed(seed);
            // Tosses the coin the deal is about to toss, then reseeds so that the deal starts from
            // the same state. This holds only while the coin is the deal's first roll and uses the
            // same range; the upper bound is exclusive, so it gives 0 or 1.
            const int32_t coin = ovrinengine::Random::Range(0, 2);
            Seed(seed);
            const SRune card = m_Runes->CALGRune->GetRunePlayOne(c.side, c.asked);
            const uint32_t expected = c.expected != 0 ? c.expected : (coin != 0 ? 2u : 1u);
            ASSERT_EQ(card.DIR, expected) << "seed " << seed;
            // The two sides share no id in these cases, so finding the card among these ids also
            // proves which deck it came from.
            const std::vector<uint32_t>& ids = expected == 1 ? c.left : c.right;
            if (ids.empty())
                EXPECT_EQ(card.ID, 0u);
            else
                EXPECT_NE(std::find(ids.begin(), ids.end(), card.ID), ids.end());
            ++sides[card.DIR];
        }
        // Without this, a coin stuck on one side would pass, since the expected side is read from
        // the same generator.
        if (c.expected == 0)
            EXPECT_EQ(sides.size(), 2u) << "the coin falls both ways";
        if (c.left.empty() && c.right.empty())
        {
            // The battle's next roll is the one it would have been without the deal.
            Seed(9);
            // A toss inside the deal would advance the generator, and the roll after it would no
            // longer match this one.
            const int32_t next = ovrinengine::Random::Range(0, 1000);
            Seed(9);
            m_Runes->CALGRune->GetRunePlayOne(c.side, c.asked);
            EXPECT_EQ(ovrinengine::Random::Range(0, 1000), next);
        }
    }
}
}
}

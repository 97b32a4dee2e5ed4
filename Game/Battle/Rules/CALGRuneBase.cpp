#include "Game/Battle/Rules/CALGRuneBase.tav.h"

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Managed/Engine/Application/Time.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runedecks
{
constexpr int kBlocks = 15;
constexpr int kCopiesPerBlock = 3;

// Fifteen blocks, each a uniform shuffle of three copies of the side's ids, drawn one by one from
// what is left of the block.
void BuildDeck(ListOf<uint32_t> deck, ListOf<uint32_t> ids)
{
    if (ids == nullptr)
        return;
    std::vector<uint32_t> block;
    for (int b = 0; b < kBlocks; ++b)
    {
        for (int copy = 0; copy < kCopiesPerBlock; ++copy)
            for (int32_t k = 0; k < ids->Count(); ++k)
                block.push_back(ids->Get(k));
        while (!block.empty())
        {
            const int32_t i = ovrinengine::Random::Range(0, int32_t(block.size()));
            deck->Add(block[size_t(i)]);
            block.erase(block.begin() + i);
        }
    }
}

// The deck is read round and round: the draw count picks the position.
uint32_t Draw(CALGRuneBase::R_Rune& decks, ListOf<uint32_t> deck, int32_t& total, int32_t& position)
{
    if (deck->Count() == 0)
        return 0;
    position = total % deck->Count();
    const uint32_t id = deck->Get(position);
    ++total;
    decks.OnRecord(id);
    return id;
}

SRune Card(uint32_t id, uint32_t side)
{
    SRune card{};
    card.ID = id;
    card.DIR = side;
    return card;
}
}

void CALGRuneBase::R_Rune::InitLeft(uint32_t id)
{
    RuneL->Add(id);
}

void CALGRuneBase::R_Rune::InitRight(uint32_t id)
{
    RuneR->Add(id);
}

uint32_t CALGRuneBase::R_Rune::GetRuneL()
{
    return runedecks::Draw(*this, RuneL, Total_Lelft, N_Left);
}

uint32_t CALGRuneBase::R_Rune::GetRuneR()
{
    return runedecks::Draw(*this, RuneR, Total_Right, N_Right);
}

void CALGRuneBase::R_Rune::OnRecord(uint32_t id)
{
    for (int32_t i = 0; i < Record->Count(); ++i)
    {
        Ref<RuneRecord> entry = Record->Get(i);
        if (entry->ID == id)
        {
            ++entry->Number;
            return;
        }
    }
    auto entry = New<RuneRecord>();
    entry->ID = id;
    entry->Number = 1;
    Record->Add(entry);
}

int32_t CALGRuneBase::R_Rune::GetRuneCountL()
{
    return RuneL->Count();
}

int32_t CALGRuneBase::R_Rune::GetRuneCountR()
{
    return RuneR->Count();
}

void CALGRuneBase::R_Rune::OnCleatL()
{
    RuneL->Clear();
}

void CALGRuneBase::R_Rune::OnCleatR()
{
    RuneR->Clear();
}

void CALGRuneBase::InitLeftPlayOne(ListOf<uint32_t> P_Rune)
{
    LeftPlay->OnCleatL();
    runedecks::BuildDeck(LeftPlay->RuneL, P_Rune);
}

void CALGRuneBase::InitRightPlayOne(ListOf<uint32_t> P_Rune)
{
    LeftPlay->OnCleatR();
    runedecks::BuildDeck(LeftPlay->RuneR, P_Rune);
}

SRune CALGRuneBase::GetRunePlayOne(int32_t LR, bool ran)
{
    constexpr uint32_t kLeft = 1;
    constexpr uint32_t kRight = 2;
    if (ran && LR == 2)
        return runedecks::Card(LeftPlay->GetRuneR(), kRight);
    if (ran && LR == 1)
        return runedecks::Card(LeftPlay->GetRuneL(), kLeft);
    const int32_t left = LeftPlay->GetRuneCountL();
    const int32_t right = LeftPlay->GetRuneCountR();
    // Two empty decks deal nothing: a coin between them would spend one of the battle's rolls, and
    // a battle without runes would roll otherwise shown than headless.
    if (left == 0 && right == 0)
        return runedecks::Card(LeftPlay->GetRuneL(), kLeft);
    bool fromLeft;
    if (std::abs(left - right) < 4)
        fromLeft = ovrinengine::Random::Range(0, 2) == 0;
    else
        fromLeft = left > right;
    return fromLeft ? runedecks::Card(LeftPlay->GetRuneL(), kLeft) : runedecks::Card(LeftPlay->GetRuneR(), kRight);
}
}

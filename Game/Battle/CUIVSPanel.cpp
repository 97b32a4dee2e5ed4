/*
 * Drives the versus display: two rows of player slots, one per side, and two headers with picture,
 * name and attack number. Initplayers fills the rows from the battle's data and keeps how many
 * slots each side got; SetPlayestestL and SetPlayestestR then mark those slots as the fight moves
 * from player to player. The header setters are independent of the rows and can be called in any
 * order. Widgets that are not there are passed over, so a partly built panel still shows the rest.
 */
#include "Game/Battle/CUIVSPanel.tav.h"

#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gamebattle
{
using ovrinengine::Object;
namespace String = tavrec::vm::String;

namespace
{
void SetText(Ref<uikit::UILabel> label, StringRef text)
{
    if (Object::op_Implicit(label))
        label->set_text(text);
}

void SetNumber(Ref<uikit::UILabel> label, int64_t value)
{
    SetText(label, String::New(std::to_string(value).c_str()));
}

void SetAlpha(Ref<uikit::UISprite> sprite, float alpha)
{
    if (Object::op_Implicit(sprite))
        sprite->set_alpha(alpha);
}

// Fills the row's first count slots from the side's players; slots or players missing are skipped.
// The count kept is the number of slots filled, so the marks never reach past the row.
int32_t FillRow(Ref<CUIVSPanel::PlayersTeam> row, ListOf<FightData> players, int32_t count)
{
    if (row == nullptr || row->player == nullptr || players == nullptr)
        return 0;
    // The smallest of the three bounds the loop: 5 asked for, 3 slots and 4 players fill 3 slots.
    count = std::min({count, row->player->Count(), players->Count()});
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<CUIVSPanel::Hero_data> slot = row->player->Get(i);
        // A null slot is passed over but still counted, which keeps slot and player indices in
        // step.
        if (slot == nullptr)
            continue;
        const FightData player = players->Get(i);
        if (Object::op_Implicit(slot->players))
            slot->players->SetActive(true);
        SetText(slot->heroname, player.Playername);
        // Both marks start hidden; MarkRow brings them up later.
        SetAlpha(slot->guangquan, 0.0f);
        SetAlpha(slot->death, 0.0f);
        if (Object::op_Implicit(slot->herot))
            gameui::UIMethod::SetPlayerHeadIcon(player.PlayerAvatar, slot->herot);
    }
    // A negative count fills nothing and is kept as 0.
    return std::max(count, 0);
}

void MarkRow(Ref<CUIVSPanel::PlayersTeam> row, int32_t count, int32_t fighting)
{
    if (row == nullptr || row->player == nullptr)
        return;
    for (int32_t i = 0; i < count && i < row->player->Count(); ++i)
    {
        Ref<CUIVSPanel::Hero_data> slot = row->player->Get(i);
        // Slots after the fighting one keep the marks they have. With count 3 and fighting 1, slot
        // 0 shows death, slot 1 shows guangquan and slot 2 is untouched; fighting 3 shows death on
        // all three, and -1 changes nothing.
        if (slot == nullptr || i > fighting)
            continue;
        SetAlpha(slot->guangquan, i == fighting ? 1.0f : 0.0f);
        SetAlpha(slot->death, i == fighting ? 0.0f : 1.0f);
    }
}

void SetHeader(Ref<CUIVSPanel::CVSpanel> header, StringRef txname, StringRef playname, int32_t at)
{
    if (header == nullptr)
        return;
    if (Object::op_Implicit(header->UItouxiang))
        header->UItouxiang->set_spriteName(txname);
    SetText(header->UItouxiangname, playname);
    SetNumber(header->UIattack, at);
}
}

void CUIVSPanel::Initplayers()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // In any other war type the rows and both counts stay as they were.
    if (battle == nullptr || battle->wartype != WarType::VS_TeamPVPSeq || battle->GameData == nullptr)
        return;
    // The kept counts limit the later marking to slots filled here.
    TeamL_num = FillRow(PlayersTeamL, battle->GameData->OneselfData, battle->m_Oneself_num);
    TeamR_num = FillRow(PlayersTeamR, battle->GameData->enemyData, battle->m_monwar_num);
}

void CUIVSPanel::SetPlayestestL(int32_t N_num)
{
    MarkRow(PlayersTeamL, TeamL_num, N_num);
}

void CUIVSPanel::SetPlayestestR(int32_t N_num)
{
    MarkRow(PlayersTeamR, TeamR_num, N_num);
}

void CUIVSPanel::Set3V3(bool b_show)
{
    if (Object::op_Implicit(VS_3V3))
        VS_3V3->SetActive(b_show);
}

void CUIVSPanel::SettouxiangL(StringRef txname, StringRef playname, int32_t at)
{
    SetHeader(L_player, txname, playname, at);
}

void CUIVSPanel::SettouxiangR(StringRef txname, StringRef playname, int32_t at)
{
    SetHeader(R_player, txname, playname, at);
}

void CUIVSPanel::SetLplayname(StringRef playname)
{
    if (L_player != nullptr)
        SetText(L_player->UItouxiangname, playname);
}

void CUIVSPanel::SetRplayname(StringRef playname)
{
    if (R_player != nullptr)
        SetText(R_player->UItouxiangname, playname);
}

void CUIVSPanel::SetLplaytouxiang(uint32_t txname)
{
    // The picture comes from a number that UIMethod resolves, whereas SettouxiangL sets a sprite
    // name directly.
    if (L_player != nullptr && Object::op_Implicit(L_player->UItouxiang))
        gameui::UIMethod::SetPlayerHeadIcon(txname, L_player->UItouxiang);
}

void CUIVSPanel::SetRplaytouxiang(uint32_t txname)
{
    if (R_player != nullptr && Object::op_Implicit(R_player->UItouxiang))
        gameui::UIMethod::SetPlayerHeadIcon(txname, R_player->UItouxiang);
}

void CUIVSPanel::SetLplayUIattack(int32_t at)
{
    if (L_player != nullptr)
        SetNumber(L_player->UIattack, at);
}

void CUIVSPanel::SetRplayUIattack(int32_t at)
{
    if (R_player != nullptr)
        SetNumber(R_player->UIattack, at);
}

void CUIVSPanel::sendBout(int32_t he)
{
    SetNumber(UIhueheshi, he);
}
}

/*
 * Checks a player's team before a battle and reports a refusal. FaultOfPlayersTeam returns the
 * first fault it finds as text, and an empty string means none was found. RefuseBattle takes such
 * a text, logs it, and shows the player a fixed message without the details.
 */
#include "Game/UI/PlayersBattleData.h"

#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"

#include <set>

namespace gameui::battledata
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

std::string FaultOfPlayersTeam(Ref<msg::FightData> data, ListOf<gamebattle::HeroProperty> placed)
{
    Ref<msg::HeroTeam> team = data.Get() != nullptr ? data->get_Team() : nullptr;
    Ref<msg::Formation> formation = team.Get() != nullptr ? team->get_Formation() : nullptr;
    ListOf<msg::FormatSlot> cells = formation.Get() != nullptr ? formation->get_Slot() : nullptr;
    int32_t named = 0;
    // A slot with id 0 names no hero and is not counted. A null anywhere on the way to the slots
    // leaves the count at 0.
    for (int32_t i = 0; cells.Get() != nullptr && i < cells->Count(); ++i)
        if (Ref<msg::FormatSlot> cell = cells->Get(i); cell.Get() != nullptr && cell->get_Id() != 0)
            ++named;
    const int32_t count = placed.Get() != nullptr ? placed->Count() : 0;
    // Only a shortfall is a fault: 5 named and 3 placed gives "2 of the 5 heroes its formation
    // names are unknown".
    if (count < named)
        return std::to_string(named - count) + " of the " + std::to_string(named) + " heroes its formation names are unknown";
    std::set<uint32_t> taken;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t cell = Ref<gamebattle::HeroProperty>(placed->Get(i))->formatSlot;
        if (cell < 1 || cell > 9)
            return "a hero stands on cell " + std::to_string(cell) + ", outside the nine";
        // The insert reports false when the cell is already in the set, which is how a second hero
        // on it is noticed.
        if (!taken.insert(cell).second)
            return "two heroes stand on cell " + std::to_string(cell);
    }
    return {};
}

void RefuseBattle(const char* answer, const std::string& fault)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New((std::string(answer) + ": " + fault).c_str()));
    UIPopupManager::ConfirmTips(ConfirmType(0), tavrec::vm::String::New("提示"), tavrec::vm::String::New("数据异常"));
}
}

#pragma once
// What the city screen and its attack panel both read: the stored city data, the holder of a city
// (a blank one for a garrison's missing record), the city's table row and the clock texts.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/PlayerCity.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
// The dispatcher's city data, made empty on first use.
tavrec::vm::Ref<msg::MyCityData> CityData();
// The player's own city; a blank one (Id 0) when none is stored.
tavrec::vm::Ref<msg::City> OwnCity();
tavrec::vm::Ref<msg::PlayerData> CityPlayer();
tavrec::vm::Ref<msg::PlayerCity> HolderOf(tavrec::vm::Ref<msg::City> city);
// The city's row; a blank row (logged) when the table has none.
tavrec::vm::Ref<gamedata::ConfigsData::TxtCity> CityRow(uint32_t cityId);
// "hh:mm:ss", or "mm:ss" without hours (minutes beyond 99 keep their digits).
std::string CityClockText(int64_t seconds, bool hours);
// The clock less the holder's taking time.
int64_t SecondsHeld(tavrec::vm::Ref<msg::City> city);
}

#pragma once
// What an attribute record takes from its hero row as it stands, for owned heroes and computer
// opponents alike: the ratings that do not grow with level, the names, skills, colour, sounds and
// talent list.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"

namespace gamebattle
{
void CopyHeroRowColumns(Ref<HeroProperty> record, Ref<gamedata::ConfigsData::Hero> row);
}

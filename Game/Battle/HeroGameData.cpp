#include "Game/Battle/HeroGameData.tav.h"

namespace gamebattle
{
Ref<FightData> FightData::Copy()
{
    Ref<FightData> copy = New<FightData>();
    copy->Playername = Playername;
    copy->PlayerFighting = PlayerFighting;
    copy->PlayerAvatar = PlayerAvatar;
    copy->PlayerID = PlayerID;
    copy->hero = hero;
    copy->rune = rune;
    copy->AI_play = AI_play;
    return copy;
}
}

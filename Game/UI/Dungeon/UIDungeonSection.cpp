#include "Game/UI/Dungeon/UIDungeonSection.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIDungeonSection::SetTeamSign()
{
    RecordCall("UIDungeonSection.SetTeamSign");
}

void UIDungeonSection::UpdatePower()
{
    RecordCall("UIDungeonSection.UpdatePower");
}
}

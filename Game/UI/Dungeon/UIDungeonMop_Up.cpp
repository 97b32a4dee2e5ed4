#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIDungeonMop_Up::Init()
{
    RecordCall("UIDungeonMop_Up.Init");
}
}

#include "Game/UI/Dungeon/UIDungeonManager.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIDungeonManager::UpdateCurChapter()
{
    RecordCall("UIDungeonManager.UpdateCurChapter");
}

void UIDungeonManager::updateChapters()
{
    RecordCall("UIDungeonManager.updateChapters");
}
}

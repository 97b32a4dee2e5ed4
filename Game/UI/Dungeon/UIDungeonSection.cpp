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

void UIDungeonSection::UpdateChapter()
{
    RecordCall("UIDungeonSection.UpdateChapter");
}

void UIDungeonSection::ShowBox()
{
    RecordCall("UIDungeonSection.ShowBox");
}

void UIDungeonSection::ShowRewards()
{
    RecordCall("UIDungeonSection.ShowRewards");
}

void UIDungeonSection::UpdateUISectionMsg(Ref<msg::Section> section)
{
    RecordCall(CallText("UIDungeonSection.UpdateUISectionMsg", {ArgText(section)}));
}

void UIDungeonSection::SetTaskSign()
{
    RecordCall("UIDungeonSection.SetTaskSign");
}
}

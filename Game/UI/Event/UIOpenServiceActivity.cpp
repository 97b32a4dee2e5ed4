#include "Game/UI/Event/UIOpenServiceActivity.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UITimer.tav.h"

namespace gameui
{
void UIOpenServiceActivity::UpdateGold()
{
    RecordCall("UIOpenServiceActivity.UpdateGold");
}

void UIOpenServiceActivity::UpdateSilver()
{
    RecordCall("UIOpenServiceActivity.UpdateSilver");
}

void UIOpenServiceActivity::UpdateCheckInSign()
{
    RecordCall("UIOpenServiceActivity.UpdateCheckInSign");
}

void UIOpenServiceActivity::UpdateAddSign()
{
    RecordCall("UIOpenServiceActivity.UpdateAddSign");
}

void UIOpenServiceActivity::UpdateLoopSign()
{
    RecordCall("UIOpenServiceActivity.UpdateLoopSign");
}

void UIOpenServiceActivity::UpdateDaySign()
{
    RecordCall("UIOpenServiceActivity.UpdateDaySign");
}

void UIOpenServiceActivity::UpdateRollerSign()
{
    RecordCall("UIOpenServiceActivity.UpdateRollerSign");
}

void UIOpenServiceActivity::UpdateLvUpSign()
{
    RecordCall("UIOpenServiceActivity.UpdateLvUpSign");
}

void UIOpenServiceActivity::UpdateCtsConsumeSign()
{
    RecordCall("UIOpenServiceActivity.UpdateCtsConsumeSign");
}

bool UIOpenServiceActivity::CheckTimeBody(int32_t id)
{
    Ref<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtOpenActivities>>> rows = gamedata::ConfigsData::cfg_OpenActivities;
    Ref<gamedata::ConfigsData::TxtOpenActivities> row;
    if (id < 0 || rows.Get() == nullptr || !rows->TryGetValue(uint32_t(id), &row) || row.Get() == nullptr)
        return false;
    const uint32_t now = UITimer::second;
    return row->startTime == 0 || (row->startTime <= now && now <= row->endTime);
}
}

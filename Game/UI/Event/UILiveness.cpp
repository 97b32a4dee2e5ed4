#include "Game/UI/Event/UILiveness.tav.h"

#include "Game/Msg/Classes/LivenessData.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UILiveness::UpdateMsg(Ref<msg::LivenessData> task)
{
    RecordCall(CallText("UILiveness.UpdateMsg", {ArgText(task->get_Id())}));
}

void UILiveness::UpdateRewards()
{
    RecordCall("UILiveness.UpdateRewards");
}

void UILiveness::UpdateSlider()
{
    RecordCall("UILiveness.UpdateSlider");
}
}

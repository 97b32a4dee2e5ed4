#include "Game/UI/Task/UITask.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UITask::ClickNewTask()
{
    RecordCall("UITask.ClickNewTask");
}
}

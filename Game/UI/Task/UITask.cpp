#include "Game/UI/Task/UITask.tav.h"

#include "Game/Msg/Classes/Task.tav.h"
#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UITask::ClickNewTask()
{
    RecordCall("UITask.ClickNewTask");
}

void UITask::SetButtonCur()
{
    RecordCall("UITask.SetButtonCur");
}

void UITask::UpdateTask(Ref<msg::Task> task)
{
    RecordCall(CallText("UITask.UpdateTask", {ArgText(task->get_TaskId())}));
}

void UITask::ChangeTask(Ref<msg::Task> task)
{
    RecordCall(CallText("UITask.ChangeTask", {ArgText(task->get_TaskId())}));
}

void UITask::FinishTask(Ref<msg::Task> task)
{
    RecordCall(CallText("UITask.FinishTask", {ArgText(task->get_TaskId())}));
}
}

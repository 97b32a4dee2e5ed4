/*
 * Shows the player's tasks as a list with four tabs, and fills the list rows, which serve tasks
 * and achievements alike. Entering the screen or pressing another tab goes through SetButtonCur,
 * which copies the tab's tasks into curTask, and then Init, which sorts that copy and builds the
 * rows. go_msg holds the row objects and taskMasList their scripts; one index serves both when a
 * row is removed, so the two must stay in step. UpdateTask, ChangeTask and FinishTask change one
 * row found by task id without a rebuild. A row whose task is null stands for an achievement, and
 * its buttons act on that.
 */
#include "Game/UI/Task/UITask.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
// Compared with a task's get_Type. The values also order the list: CompareTasks breaks a tie by
// the smaller type, which puts daily (1) before weekly (5).
constexpr uint32_t kMainLine = 4, kDaily = 1, kWeekly = 5;
constexpr uint32_t kNormalDungeonEvent = 2, kEliteDungeonEvent = 3;
constexpr float kRewardSpacing = 120.0f;

using TaskRows = corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtTask>>;

// The table row of a task or achievement id; a missing id is logged once per table, since every
// rebuild looks it up again.
Ref<ConfigsData::TxtTask> TaskTableRowOf(Ref<TaskRows> table, uint32_t id, const char* what, std::set<uint32_t>& logged)
{
    Ref<ConfigsData::TxtTask> row = gamedata::TableRowOf(table, id);
    // insert().second is true just the first time an id goes in, and the set is touched only when
    // the row is missing.
    if (row.Get() == nullptr && logged.insert(id).second)
        gamelogin::Debuger::LogError(String::New(("UITask: " + std::string(what) + " " + std::to_string(id) + " is not in its table").c_str()));
    return row;
}

Ref<ConfigsData::TxtTask> TaskRow(uint32_t id)
{
    // Kept for the whole run and apart from the achievements' set, so a missing task 12 does not
    // silence the message for a missing achievement 12.
    static std::set<uint32_t> logged;
    return TaskTableRowOf(ConfigsData::cfg_task, id, "task", logged);
}

Ref<ConfigsData::TxtTask> AchievementRow(uint32_t id)
{
    static std::set<uint32_t> logged;
    return TaskTableRowOf(ConfigsData::cfg_achievement, id, "achievement", logged);
}

// Without player data the level is 0, so Init then leaves out the tasks whose table row asks for
// level 1 or more.
uint32_t TaskPlayerLevel()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Lv() : 0;
}

// The list held in UIGlobal itself, not a copy: sorting or clearing it would change the shared
// data. Null when there is no task data.
ListOf<msg::Task> TaskScreenHeldTasks()
{
    Ref<msg::TaskData> data = UIGlobal::taskData;
    return data.Get() != nullptr ? data->get_Tasks() : nullptr;
}

void TaskEnableButton(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

void TaskSetSprite(Ref<uikit::UISprite> sprite, StringRef name)
{
    if (Object::op_Implicit(sprite))
        sprite->set_spriteName(name);
}

StringRef TaskDecimal(uint32_t value)
{
    return String::New(std::to_string(value).c_str());
}

// The float ordering of the runtime's CompareTo: NaN below every number and equal to itself, so
// a task whose table count is 0 still sorts by a total order.
int TaskCompareFloat(float a, float b)
{
    // std::sort needs a consistent order, and a plain < is false both ways for NaN, which would
    // make it look equal to every number.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// What the task order and the level filter read of one task: its table row looked up once.
struct TaskKey
{
    bool mainLine;
    // Progress as a fraction of the count to reach, 3 of 4 giving 0.75. It can exceed 1 and is 0
    // when the table lacks the task.
    float ratio;
    uint32_t type;
    // Place in the list before sorting; SortTasks uses it to fetch the task that belongs to the
    // key.
    int32_t at;
    // False for a null task and for one the table lacks; Init makes no row for either.
    bool known;
    uint32_t lv;
};

// Main-line tasks first, each group by descending progress; among the others a daily task before
// a weekly one at the same progress.
int CompareTasks(const TaskKey& a, const TaskKey& b)
{
    // The arguments are swapped to sort downwards: with a at 0.5 and b at 0.25 this compares 0.25
    // to 0.5, gets -1 and puts a first. NaN therefore comes last.
    if (a.mainLine && b.mainLine)
        return TaskCompareFloat(b.ratio, a.ratio);
    // Just one of the two is main-line here, and it goes first whatever the progress.
    if (a.mainLine != b.mainLine)
        return a.mainLine ? -1 : 1;
    if (int byRatio = TaskCompareFloat(b.ratio, a.ratio); byRatio != 0)
        return byRatio;
    return a.type < b.type ? -1 : (a.type > b.type ? 1 : 0);
}

// Sorts the tasks in place; the keys come back in the new order (their `at` the old places).
std::vector<TaskKey> SortTasks(ListOf<msg::Task> tasks)
{
    std::vector<TaskKey> keys;
    keys.reserve(size_t(tasks->Count()));
    for (int32_t i = 0; i < tasks->Count(); ++i)
    {
        // A null task still gets a key, so that there are as many keys as tasks and the write-back
        // below covers the whole list.
        Ref<msg::Task> task = tasks->Get(i);
        Ref<ConfigsData::TxtTask> row = task.Get() != nullptr ? TaskRow(task->get_TaskId()) : nullptr;
        const bool known = row.Get() != nullptr;
        keys.push_back({task.Get() != nullptr && task->get_Type() == kMainLine,
                        known ? float(task->get_Num()) / float(row->taskTime) : 0.0f, task.Get() != nullptr ? task->get_Type() : 0,
                        i, known, known ? row->lv : 0});
    }
    std::sort(keys.begin(), keys.end(), [](const TaskKey& a, const TaskKey& b) { return CompareTasks(a, b) < 0; });
    // The old order is copied out first, because writing in place would overwrite tasks that are
    // still to be read. With keys whose `at` is 2, 0, 1, place 0 gets the old third task, place 1
    // the old first and place 2 the old second.
    auto before = ArrayOf<Ref<msg::Task>>::New(tasks->Count());
    for (int32_t i = 0; i < before->Length(); ++i)
        before->Set(i, tasks->Get(i));
    for (size_t i = 0; i < keys.size(); ++i)
        tasks->Set(int32_t(i), before->Get(keys[i].at));
    return keys;
}

// The player's section of a dungeon task's target, or null.
Ref<msg::Section> TaskTargetSection(uint32_t target)
{
    Ref<msg::DungeonData> dungeons = UIGlobal::dungeronData;
    ListOf<msg::Section> sections = dungeons.Get() != nullptr ? dungeons->get_Sections() : nullptr;
    for (int32_t i = 0; sections.Get() != nullptr && i < sections->Count(); ++i)
        if (Ref<msg::Section> section = sections->Get(i); section.Get() != nullptr && section->get_SectionId() == target)
            return section;
    return nullptr;
}

// Target 0 means the task names no section; for event types other than the two dungeon ones the
// target is not looked at.
bool TaskTargetsSection(Ref<ConfigsData::TxtTask> row)
{
    return row->target != 0 && (row->eventType == kNormalDungeonEvent || row->eventType == kEliteDungeonEvent);
}

// The row in `rows` showing the task id, or -1.
int32_t RowShowing(ListOf<UITaskMsg> rows, uint32_t id)
{
    // Destroyed rows and rows without a task are passed over, so an index from here has a live
    // script behind it.
    for (int32_t i = 0; i < rows->Count(); ++i)
        if (Ref<UITaskMsg> row = rows->Get(i); Object::op_Implicit(row))
            if (Ref<msg::Task> shown = row->task; shown.Get() != nullptr && shown->get_TaskId() == id)
                return i;
    return -1;
}

void TaskReposition(Ref<uikit::UIGrid> grid)
{
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}
}

void UITask::Awake()
{
    // A second live screen is reported but still takes over `instance` below.
    if (Ref<UITask> loaded = instance; Object::op_Implicit(loaded) && loaded.Get() != this)
        gamelogin::Debuger::LogError(corlib::Concat({ScreenName().Get(), u" more than one! at GameObject:"_managed.Get(), get_gameObject()->get_name().Get()}));
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UITask::StartBody()
{
    UIBase::StartBody();
    // The four tabs share one handler, which tells them apart by UIButton::current.
    for (Ref<uikit::UIButton> tab : {bt_all.Get(), bt_main.Get(), bt_day.Get(), bt_week.Get()})
        if (Object::op_Implicit(tab))
            EventDelegate::Add(tab->onClick, EventDelegate::Callback::New<&UITask::OnChange>(this));
}

void UITask::OnEnterBody()
{
    SetButtonCur();
}

void UITask::OnExitBody()
{
    // Back to the first tab, so the next entry lists all tasks; the toggles below are set to
    // match.
    stateType = 1;
    for (auto [toggle, on] : {std::pair{tg_all.Get(), true}, {tg_day.Get(), false}, {tg_main.Get(), false}, {tg_week.Get(), false}})
        if (Ref<uikit::UIToggle> tab = toggle; Object::op_Implicit(tab))
            tab->set_value(on);
    DestroyGridRows(go_msg);
    taskMasList->Clear();
    // OnChange ignores a press on the current button, so a tab left set here would not react after
    // the screen is entered again.
    curButton = nullptr;
}

void UITask::OnDestroy()
{
    UnRegisterSelf();
    // A later screen may have taken `instance` over in Awake; it must not lose it when this one
    // goes.
    if (Ref<UITask> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

void UITask::SetNull()
{
    panel = nullptr;
    grid = nullptr;
    go_taskMsg = nullptr;
}

// Rebuilds the list for the tab in stateType: collects the tasks into curTask, then has Init sort
// and show them.
void UITask::SetButtonCur()
{
    RecordCall("UITask.SetButtonCur");
    curTask->Clear();
    ListOf<msg::Task> tasks = SetCurTask(stateType);
    // Copied one by one, since for tab 1 `tasks` is the shared held list and Init sorts curTask in
    // place.
    for (int32_t i = 0; tasks.Get() != nullptr && i < tasks->Count(); ++i)
        curTask->Add(tasks->Get(i));
    Init();
}

// Tab 1 gives back the held list itself, which may be null; tabs 2, 3 and 4 give a new list with
// the main-line, daily or weekly tasks. Another number gives an empty list, as kind stays 0 and
// the loop does not run.
ListOf<msg::Task> UITask::SetCurTask(int32_t type)
{
    if (type == 1)
        return TaskScreenHeldTasks();
    auto chosen = tavrec::vm::New<corlib::List<Ref<msg::Task>>>();
    const uint32_t kind = type == 2 ? kMainLine : type == 3 ? kDaily : type == 4 ? kWeekly : 0;
    ListOf<msg::Task> tasks = TaskScreenHeldTasks();
    for (int32_t i = 0; kind != 0 && tasks.Get() != nullptr && i < tasks->Count(); ++i)
        if (Ref<msg::Task> task = tasks->Get(i); task.Get() != nullptr && task->get_Type() == kind)
            chosen->Add(task);
    return chosen;
}

void UITask::OnChange()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    // Pressing the open tab again does not rebuild the list. After entry curButton is null, so the
    // first press on a tab does rebuild, even on the one already shown.
    if (!Object::op_Implicit(pressed) || pressed.Get() == curButton.Get())
        return;
    int32_t tab = 0;
    if (pressed.Get() == bt_all.Get())
        tab = 1;
    else if (pressed.Get() == bt_main.Get())
        tab = 2;
    else if (pressed.Get() == bt_day.Get())
        tab = 3;
    else if (pressed.Get() == bt_week.Get())
        tab = 4;
    // A button that is not a tab leaves curButton and stateType as they were.
    if (tab == 0)
        return;
    curButton = pressed;
    stateType = tab;
    SetButtonCur();
}

// Replaces the rows by new ones in sorted order. The rows are built from curTask, so SetButtonCur
// has to fill it first.
void UITask::Init()
{
    DestroyGridRows(go_msg);
    taskMasList->Clear();
    // keys[i] describes curTask's task i from here on, which saves a second table lookup in the
    // loop.
    const std::vector<TaskKey> keys = SortTasks(curTask);
    const uint32_t level = TaskPlayerLevel();
    // Bounded by both: a row's fill may run handlers that change the list.
    for (int32_t i = 0; i < curTask->Count() && size_t(i) < keys.size(); ++i)
    {
        Ref<msg::Task> task = curTask->Get(i);
        // A task for level 12 stays hidden from a level 11 player and shows from level 12 on.
        if (task.Get() == nullptr || !keys[size_t(i)].known || level < keys[size_t(i)].lv)
            continue;
        bool alive = true;
        Ref<UITaskMsg> msg = AddGridRow<UITaskMsg>(this, grid, go_taskMsg, go_msg, alive);
        // The screen itself is gone when the flag comes back false, so the build stops without
        // touching another member.
        if (!alive)
            return;
        if (msg.Get() == nullptr)
            continue;
        msg->Init(task);
        // A row's fill may run handlers that close the screen.
        if (!Object::op_Implicit(this))
            return;
        taskMasList->Add(msg);
    }
    if (Ref<uikit::UIPanel> list = panel; Object::op_Implicit(list))
    {
        // Clip offset and position are set back together; they have to match for the list to show
        // from its start.
        list->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
        list->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    }
    TaskReposition(grid);
}

// Refills the row that shows this task id. The list is not sorted again, so the row keeps its
// place although its progress changed. A task without a row changes nothing.
void UITask::UpdateTask(Ref<msg::Task> task)
{
    RecordCall(CallText("UITask.UpdateTask", {task.Get() != nullptr ? ArgText(task->get_TaskId()) : std::string("null")}));
    if (task.Get() == nullptr)
        return;
    if (int32_t at = RowShowing(taskMasList, task->get_TaskId()); at >= 0)
        taskMasList->Get(at)->Init(task);
}

// Puts a follow-up task into the row of the one it succeeds, found by get_Pretask: when task 8
// names 7 as its predecessor, the row showing 7 turns into 8 at the same place. Main-line tasks
// are not handled here.
void UITask::ChangeTask(Ref<msg::Task> task)
{
    RecordCall(CallText("UITask.ChangeTask", {task.Get() != nullptr ? ArgText(task->get_TaskId()) : std::string("null")}));
    if (task.Get() == nullptr || task->get_Type() == kMainLine)
        return;
    const int32_t at = RowShowing(taskMasList, task->get_Pretask());
    if (at < 0)
        return;
    // A successor the table lacks is left out with its predecessor's row.
    if (TaskRow(task->get_TaskId()).Get() == nullptr)
    {
        // The object is fetched before RemoveAt, after which the index means the next row.
        if (Ref<GameObject> go = go_msg->Get(at); Object::op_Implicit(go))
            Object::Destroy(go);
        go_msg->RemoveAt(at);
        taskMasList->RemoveAt(at);
        TaskReposition(grid);
        return;
    }
    Ref<UITaskMsg> row = taskMasList->Get(at);
    row->task = task;
    row->Init(task);
}

// Removes the finished task's row, object and script together. The grid is laid out again even
// when no row was found or the task is null.
void UITask::FinishTask(Ref<msg::Task> task)
{
    RecordCall(CallText("UITask.FinishTask", {task.Get() != nullptr ? ArgText(task->get_TaskId()) : std::string("null")}));
    if (task.Get() != nullptr)
        if (int32_t at = RowShowing(taskMasList, task->get_TaskId()); at >= 0)
        {
            Ref<GameObject> go = go_msg->Get(at);
            go_msg->RemoveAt(at);
            if (Object::op_Implicit(go))
                Object::Destroy(go);
            taskMasList->RemoveAt(at);
        }
    TaskReposition(grid);
}

// Rebuilds the list if a task in curTask asks for exactly the player's present level, which is one
// that Init hid a level earlier. At level 12 a task with lv 12 triggers it, one with lv 11 does
// not.
void UITask::ClickNewTask()
{
    RecordCall("UITask.ClickNewTask");
    const uint32_t level = TaskPlayerLevel();
    for (int32_t i = 0; i < curTask->Count(); ++i)
        if (Ref<msg::Task> task = curTask->Get(i); task.Get() != nullptr)
            if (Ref<ConfigsData::TxtTask> row = TaskRow(task->get_TaskId()); row.Get() != nullptr && row->lv == level)
                return SetButtonCur();
}

void UITaskMsg::Start()
{
    if (Object::op_Implicit(bt_go))
        EventDelegate::Add(bt_go->onClick, EventDelegate::Callback::New<&UITaskMsg::OnGoUI>(this));
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UITaskMsg::OnGet>(this));
}

namespace
{
// The parts a task and an achievement row share: icon, description and name.
void TaskFillTexts(UITaskMsg& msg, Ref<ConfigsData::TxtTask> row)
{
    TaskSetSprite(msg.sp_icon, row->icon);
    SetLabelText(msg.lb_content, row->desc);
    SetLabelText(msg.lb_name, row->name);
}

// The go button of a dungeon task with a target leads to the player's section only.
void FindTargetSection(UITaskMsg& msg, Ref<ConfigsData::TxtTask> row)
{
    // Cleared first, so a row filled anew does not lead to the section of its former task.
    msg.targe_section = nullptr;
    if (!TaskTargetsSection(row))
        return;
    msg.targe_section = TaskTargetSection(row->target);
    Ref<msg::Section> found = msg.targe_section;
    // Overrides the state the caller gave the button, so callers must enable or disable it before
    // this call. Without a target the caller's setting stands.
    TaskEnableButton(msg.bt_go, found.Get() != nullptr);
}

void TaskShowKind(UITaskMsg& msg, uint32_t kind)
{
    const char* label;
    const char* sprite;
    uint32_t colour;
    switch (kind)
    {
    case kMainLine: label = "主线", sprite = "ui_ty_qz_z", colour = 4; break;
    case kDaily: label = "日常", sprite = "ui_ty_qz_lv", colour = 2; break;
    case kWeekly: label = "周常", sprite = "ui_ty_qz_lan", colour = 3; break;
    // Another kind leaves label and sprites as they are.
    default: return;
    }
    TaskSetSprite(msg.sp_type, String::New(sprite));
    TaskSetSprite(msg.sp_colorBg, UIMethod::SetItemColorIcon(colour));
    SetLabelText(msg.lb_type, String::New(label));
}
}

// Fills the row for a task. The task is stored even when the table lacks it, in which case the
// visible parts keep what they showed.
void UITaskMsg::Init(Ref<msg::Task> mTask)
{
    task = mTask;
    if (mTask.Get() == nullptr)
        return;
    Ref<ConfigsData::TxtTask> row = TaskRow(mTask->get_TaskId());
    if (row.Get() == nullptr)
        return;
    TaskFillTexts(*this, row);
    const uint32_t num = mTask->get_Num();
    // Also guards the division below: a count to reach of 0 makes this true for any num, so the
    // percentage is not worked out with a zero divisor.
    const bool complete = row->taskTime <= num;
    ShowPart(bt_go, !complete);
    ShowPart(bt_get, complete);
    if (complete)
        SetLabelText(lb_percent, corlib::Concat({UIConstValue::get_Greed().Get(), u"100%"_managed.Get()}));
    else
    {
        // A whole percentage, halves away from zero as the number format "0" rounds.
        const float percent = float(num) / float(row->taskTime) * 100.0f;
        // 1 of 8 is 12.5 and shows as 13%. 399 of 400 is 99.75 and shows as 100%, yet the task is
        // not complete: the go button stays and the get button is hidden.
        SetLabelText(lb_percent, corlib::Concat({UIConstValue::get_Red().Get(), String::New((std::to_string(std::lround(percent)) + "%").c_str())}));
    }
    TaskEnableButton(bt_go, mTask->get_State() == 0);
    TaskShowKind(*this, mTask->get_Type());
    FindTargetSection(*this, row);
    CreatItem(row->rewards);
}

// Fills the row for an achievement and leaves `task` alone; it has to be null for the buttons to
// act on achievementId.
void UITaskMsg::Init(uint32_t achId, uint32_t num, uint32_t state)
{
    achievementId = achId;
    Ref<ConfigsData::TxtTask> row = AchievementRow(achId);
    if (row.Get() == nullptr)
        return;
    TaskFillTexts(*this, row);
    const bool complete = row->taskTime <= num;
    ShowPart(bt_go, !complete);
    ShowPart(bt_get, complete);
    // Progress is capped at the count to reach: 12 of 10 reads "10/10", while 3 of 10 reads
    // "3/10".
    const std::string progress = complete ? std::to_string(row->taskTime) : std::to_string(num);
    // Replaces the plain name TaskFillTexts has just set. The "[-]" ends the colour begun before
    // the numbers, so the closing bracket has the label's own colour.
    SetLabelText(lb_name, corlib::Concat({row->name.Get(), u"("_managed.Get(),
                                          (complete ? UIConstValue::get_Greed() : UIConstValue::get_Red()).Get(),
                                          String::New((progress + "/" + std::to_string(row->taskTime) + "[-])").c_str())}));
    // Any state but 0 takes away both actions: go is disabled and get is hidden even though the
    // count is reached.
    if (state != 0)
    {
        TaskEnableButton(bt_go, false);
        ShowPart(bt_get, false);
    }
    else
    {
        TaskEnableButton(bt_go, true);
        FindTargetSection(*this, row);
    }
    CreatItem(row->rewards);
}

// Rebuilds the reward icons. The old ones go first, as the row is filled again on each update; a
// null list leaves the row without icons.
void UITaskMsg::CreatItem(ListOf<ConfigsData::TxtTaskRewards> rewards)
{
    DestroyGridRows(goList);
    msgList->Clear();
    for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
    {
        Ref<ConfigsData::TxtTaskRewards> reward = rewards->Get(i);
        if (reward.Get() == nullptr)
            continue;
        bool alive = true;
        Ref<UIItemBase> item = AddGridRow<UIItemBase>(this, itemGrid, go_item, goList, alive);
        if (!alive)
            return;
        if (item.Get() == nullptr)
            continue;
        msgList->Add(item);
        item->itemId = reward->id;
        item->itemNum = reward->value;
        item->Init();
        // The item's fill may destroy the row or the item, and both are used below.
        if (!Object::op_Implicit(this) || !Object::op_Implicit(item))
            return;
        // Written after the item's own Init, so this amount is the text that stays.
        SetLabelText(item->lb_num, corlib::Concat({u"×"_managed.Get(), TaskDecimal(reward->value).Get()}));
    }
    for (int32_t i = 0; i < goList->Count(); ++i)
        if (Ref<GameObject> go = goList->Get(i); Object::op_Implicit(go))
            go->get_transform()->set_localPosition(ovrinengine::Vector3{kRewardSpacing * float(i), 0.0f, 0.0f});
}

// Takes the player to where the task or achievement is done, chosen by the table row's event type.
// Some types show just a tip, and those not listed do nothing.
void UITaskMsg::OnGoUI()
{
    Ref<msg::Task> shown = task;
    Ref<ConfigsData::TxtTask> row = shown.Get() != nullptr ? TaskRow(shown->get_TaskId()) : AchievementRow(achievementId);
    if (row.Get() == nullptr)
        return;
    Ref<corlib::IEnumerator> step;
    switch (row->eventType)
    {
    case 1: step = UIQuickEnter::EnterAltar(0.0f); break;
    case kNormalDungeonEvent:
    case kEliteDungeonEvent:
    {
        const bool normal = row->eventType == kNormalDungeonEvent;
        // Elite dungeons are refused until openHardFB is set, before the target is looked at.
        if (!normal && !UIGlobal::openHardFB)
            return ShowCommonTip(u"精英副本还未开启！"_managed);
        if (row->target == 0)
        {
            step = UIQuickEnter::EnterDungeon(0.0f, normal);
            break;
        }
        Ref<msg::Section> section = targe_section;
        // FindTargetSection found no section of the player's for this target, so there is nowhere
        // to go.
        if (section.Get() == nullptr)
            return;
        // With the section screen not open it is opened for this section. Otherwise the task
        // screen is left and the open section screen is filled again.
        if (!UIGlobal::openUI->Contains(UI::DUNGEONSECTION))
            return UIQuickEnter::EnterDungeonSection(section);
        Ref<UIBase> screen;
        if (UIManager::mUIScript->TryGetValue(u"UITask"_managed, &screen) && Object::op_Implicit(screen))
            screen->Exit();
        // Leaving may have run handlers: the section screen is looked up again.
        if (Ref<UIDungeonSection> open = UIDungeonSection::instance; Object::op_Implicit(open))
            open->Init(section);
        return;
    }
    case 4:
    case 7: step = UIQuickEnter::EnterArena(0.0f); break;
    case 5: step = UIQuickEnter::EnterActivityFB(0.0f); break;
    case 6:
    case 18: step = UIQuickEnter::EnterCity(0.0f); break;
    case 8:
    case 20: step = UIQuickEnter::EnterHerosArms(0.0f); break;
    case 9:
    case 10: step = UIQuickEnter::EnterHero(0.0f); break;
    case 12:
    case 13: step = UIQuickEnter::EnterBoss(0.0f); break;
    case 14: return ShowCommonTip(u"精炼你的装备！"_managed);
    case 15:
    case 16: return ShowCommonTip(u"进化你的装备！"_managed);
    case 17: return ShowCommonTip(u"强化你的装备！"_managed);
    case 19: return ShowCommonTip(u"升级角色的等级!"_managed);
    case 21: step = UIQuickEnter::EnterTeamPvp(0.0f, false); break;
    default: return;
    }
    // The cases that get here have all set step; the others returned.
    StartCoroutine(step);
}

// Asks the server for the reward and leaves the row as it is. The task decides which request goes
// out: one with a task sends the task id, one without sends achievementId.
void UITaskMsg::OnGet()
{
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() == nullptr)
        return;
    if (Ref<msg::Task> shown = task; shown.Get() != nullptr)
        send->SEND_CG_REQ_FINISH_TASK(shown->get_TaskId());
    else
        send->SEND_CG_REQ_REQ_FINISH_ACHIEVEMENT(achievementId);
}

void UITaskMsg::OnDestroy()
{
    sp_icon = sp_colorBg = sp_type = sp_msg = nullptr;
    lb_content = lb_name = lb_type = lb_percent = nullptr;
    bt_go = bt_get = nullptr;
    go_item = nullptr;
    itemGrid = nullptr;
    task = nullptr;
    goList = nullptr;
    msgList = nullptr;
    targe_section = nullptr;
}
}

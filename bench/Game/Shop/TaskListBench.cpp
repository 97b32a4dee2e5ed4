// The task screen's list of 300 tasks sorted and filtered by the player's level (SetButtonCur on
// the all tab) twice over. First without its row prefab, so no widgets are made, against a plain C++
// sort of the same records by the same keys (main line first, then descending progress, then
// ascending kind; each record's progress worked out once) over a std::vector and a
// std::unordered_map of the table's counts and levels, with the same level filter: at most 3 times
// the plain sort. Then with its rows (each a copy of the row prefab with its texts, progress, kind
// badge, buttons and two reward items) against the same rows rebuilt by script calls: the old rows
// destroyed, the tasks sorted by the same keys read from the table, and for each shown task the
// prefab copied under the grid and its widgets written directly, the reward items copied and filled
// from the item table: at most 1.2 times the script's rebuild. The dispatcher-facing call record is
// emptied and the destroyed rows removed after each run, outside the timing.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/Root.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using gamedata::ConfigsData;
using gameui::UITask;
using tavrec::vm::Ref;
using TaskRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtTask>>;

constexpr int kTasks = 300;
constexpr uint32_t kPlayerLevel = 40;
constexpr uint32_t kKinds[] = {4, 1, 5, 2};
constexpr uint32_t kRewardItems[] = {6001, 6002, 6004, 3001, 3002};

struct TaskRecord
{
    uint32_t id, type, num;
};

struct TableCounts
{
    uint32_t taskTime, lv;
};

// The same tasks twice: as the server's records in UIGlobal.taskData with their table rows, and as
// plain records with a plain table for the peer.
void SetUpTasks(std::vector<TaskRecord>& records, std::unordered_map<uint32_t, TableCounts>& table)
{
    auto rows = tavrec::vm::New<TaskRows>();
    auto data = tavrec::vm::New<msg::TaskData>();
    auto tasks = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Task>>>();
    for (int i = 0; i < kTasks; ++i)
    {
        const uint32_t id = uint32_t(1000 + i * 7 % kTasks), type = kKinds[i % 4], num = uint32_t(i * 13 % 17);
        const uint32_t taskTime = uint32_t(5 + i % 11), lv = uint32_t(i * 3 % 50);
        auto row = tavrec::vm::New<ConfigsData::TxtTask>();
        row->id = id;
        row->type = type;
        row->taskTime = taskTime;
        row->lv = lv;
        for (uint32_t item : {kRewardItems[i % 3], kRewardItems[3 + i % 2]})
        {
            auto reward = tavrec::vm::New<ConfigsData::TxtTaskRewards>();
            reward->id = item;
            reward->value = uint32_t(100 + i);
            row->rewards->Add(reward);
        }
        row->name = tavrec::vm::String::New(("Task " + std::to_string(id)).c_str());
        row->desc = tavrec::vm::String::New(("Do task " + std::to_string(id)).c_str());
        row->icon = tavrec::vm::String::New(("task_" + std::to_string(id)).c_str());
        rows->Set(id, row);
        auto task = tavrec::vm::New<msg::Task>();
        task->set_TaskId(id);
        task->set_Type(type);
        task->set_Num(num);
        tasks->Add(task);
        records.push_back({id, type, num});
        table[id] = {taskTime, lv};
    }
    data->set_Tasks(tasks);
    ConfigsData::cfg_task = rows;
    gameui::UIGlobal::taskData = data;
    auto player = tavrec::vm::New<msg::PlayerData>();
    player->set_Lv(kPlayerLevel);
    gameui::UIGlobal::playerdata = player;
}

// The peer: each record with its progress worked out once from the table, sorted by the keys,
// and those at or below the player's level kept.
[[gnu::noinline]] size_t SortPlainly(const std::vector<TaskRecord>& held, const std::unordered_map<uint32_t, TableCounts>& table,
                                     std::vector<TaskRecord>& sorted, std::vector<TaskRecord>& shown)
{
    struct Keyed
    {
        TaskRecord task;
        float ratio;
        uint32_t lv;
    };
    GlibcVector<Keyed> keyed;
    keyed.reserve(held.size());
    for (const TaskRecord& task : held)
    {
        const TableCounts& row = table.at(task.id);
        keyed.push_back({task, float(task.num) / float(row.taskTime), row.lv});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const bool mainA = a.task.type == 4, mainB = b.task.type == 4;
        if (mainA != mainB)
            return mainA;
        if (a.ratio != b.ratio || mainA)
            return a.ratio > b.ratio;
        return a.task.type < b.task.type;
    });
    sorted.clear();
    shown.clear();
    const uint32_t level = OpaqueValue(kPlayerLevel);
    for (const Keyed& entry : keyed)
    {
        sorted.push_back(entry.task);
        if (entry.lv <= level)
            shown.push_back(entry.task);
    }
    return shown.size();
}

// The keys of the screen's sorted tasks, as the peer's order gives them.
std::string KeysOf(const std::vector<std::pair<bool, float>>& keys)
{
    std::string text;
    for (auto [main, ratio] : keys)
        text += (main ? "m" : "") + std::to_string(ratio) + " ";
    return text;
}

void BM_TaskListSort_VsPlainSort(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    gamelogin::Debuger::EnableLog = false;
    std::vector<TaskRecord> records;
    std::unordered_map<uint32_t, TableCounts> table;
    SetUpTasks(records, table);
    tavrec::gc::Root<UITask> screen;
    screen = tavrec::vm::New<UITask>().Get();
    std::vector<TaskRecord> sorted, shown;
    size_t peerShown = 0;
    PairedSideBySide(
        state, 20, double(kTasks), 3.0, [&] { screen->SetButtonCur(); },
        [&] { peerShown = SortPlainly(records, table, sorted, shown); }, [] { gameui::ClearRecordedCalls(); });

    // Both orders by their keys (equal keys may stand in either order).
    std::vector<std::pair<bool, float>> ours, peer;
    for (int32_t i = 0; i < screen->curTask->Count(); ++i)
    {
        Ref<msg::Task> task = screen->curTask->Get(i);
        ours.emplace_back(task->get_Type() == 4, float(task->get_Num()) / float(table.at(task->get_TaskId()).taskTime));
    }
    for (const TaskRecord& task : sorted)
        peer.emplace_back(task.type == 4, float(task.num) / float(table.at(task.id).taskTime));
    if (peerShown == 0 || KeysOf(ours) != KeysOf(peer))
        state.SkipWithError(("the screen's order differs from the plain sort's: " + KeysOf(ours)).c_str());
}
BENCHMARK(BM_TaskListSort_VsPlainSort)->Unit(benchmark::kMicrosecond);

namespace engine = ovrinengine;
using tavrec::vm::operator""_managed;
using ItemRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>;

template <class T>
Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent != nullptr)
        go->get_transform()->set_parent(parent->get_transform());
    return go;
}

// The reward items' rows and the item atlas they are drawn from, as the item manager holds it.
Ref<uikit::UIAtlas> SetUpItems(engine::GameObject* root)
{
    auto items = tavrec::vm::New<ItemRows>();
    Ref<gameui::UIAtlasManager> atlases = AddTo<gameui::UIAtlasManager>(MakeObject("Atlases", root).Get());
    gameui::UIAtlasManager::instance = atlases;
    Ref<uikit::UIAtlas> atlas = AddTo<uikit::UIAtlas>(MakeObject("Items", root).Get());
    for (uint32_t id : kRewardItems)
    {
        auto row = tavrec::vm::New<ConfigsData::ItemDateTxt>();
        row->ID = id;
        row->Icon = tavrec::vm::String::New(("item_" + std::to_string(id)).c_str());
        row->Color = id % 5 + 1;
        items->Add(id, row);
        auto sprite = tavrec::vm::New<uikit::UISpriteData>();
        sprite->name = row->Icon;
        atlas->get_spriteList()->Add(sprite);
    }
    atlases->itemAtlas->Add(atlas);
    ConfigsData::cfg_ItemData = items;
    return atlas;
}

Ref<uikit::UISprite> SpriteOn(engine::GameObject* parent, const char* name)
{
    return AddTo<uikit::UISprite>(MakeObject(name, parent).Get());
}

Ref<uikit::UILabel> LabelOn(engine::GameObject* parent, const char* name)
{
    return AddTo<uikit::UILabel>(MakeObject(name, parent).Get());
}

Ref<uikit::UIButton> ButtonOn(engine::GameObject* parent, const char* name)
{
    Ref<engine::GameObject> go = MakeObject(name, parent);
    LabelOn(go.Get(), "Label");
    return AddTo<uikit::UIButton>(go.Get());
}

// The screen as its prefab holds it: the list's panel and grid and the row prefab with its
// widgets and reward item prefab (the whole under an inactive root: only the calls timed run).
Ref<UITask> MakeScreen(engine::GameObject* root)
{
    Ref<engine::GameObject> go = MakeObject("Task", root);
    Ref<UITask> screen = AddTo<UITask>(go.Get());
    Ref<engine::GameObject> list = MakeObject("list", go.Get());
    screen->panel = AddTo<uikit::UIPanel>(list.Get());
    screen->grid = AddTo<uikit::UIGrid>(MakeObject("grid", list.Get()).Get());
    Ref<engine::GameObject> row = MakeObject("row", list.Get());
    row->SetActive(false);
    Ref<gameui::UITaskMsg> msg = AddTo<gameui::UITaskMsg>(row.Get());
    msg->sp_msg = AddTo<uikit::UISprite>(row.Get());
    msg->sp_colorBg = SpriteOn(row.Get(), "sp_colorBg");
    msg->sp_icon = SpriteOn(row.Get(), "sp_icon");
    Ref<uikit::UISprite> badge = SpriteOn(row.Get(), "sp_type");
    msg->sp_type = badge;
    msg->lb_type = LabelOn(badge->get_gameObject().Get(), "lb_type");
    msg->lb_name = LabelOn(row.Get(), "lb_name");
    msg->lb_content = LabelOn(row.Get(), "lb_content");
    msg->lb_percent = LabelOn(row.Get(), "lb_percent");
    msg->itemGrid = AddTo<uikit::UIGrid>(MakeObject("itemGrid", row.Get()).Get());
    Ref<engine::GameObject> item = MakeObject("item", row.Get());
    item->SetActive(false);
    Ref<gameui::UIItemBase> widget = AddTo<gameui::UIItemBase>(item.Get());
    widget->sp_color = AddTo<uikit::UISprite>(item.Get());
    widget->sp_icon = SpriteOn(item.Get(), "icon");
    widget->lb_num = LabelOn(item.Get(), "lb_num");
    msg->go_item = item;
    msg->bt_go = ButtonOn(row.Get(), "bt_go");
    msg->bt_get = ButtonOn(row.Get(), "bt_get");
    screen->go_taskMsg = row;
    return screen;
}

// The script's rebuild: the old rows destroyed, the tasks sorted by the same keys (each task's
// table row read once), and each shown task's row copied from the prefab and written directly.
[[gnu::noinline]] void RebuildByScript(UITask* screen, uikit::UIAtlas* atlas, tavrec::vm::corlib::List<Ref<engine::GameObject>>* made)
{
    for (int32_t i = 0; i < made->Count(); ++i)
    {
        Ref<engine::GameObject> old = made->Get(i);
        old->SetActive(false);
        engine::Object::Destroy(old);
    }
    made->Clear();
    // The sort's keys by each task's place in the list (the table row read once for them).
    struct Keyed
    {
        int32_t at;
        uint32_t type, lv;
        float ratio;
    };
    Ref<msg::TaskData> data = gameui::UIGlobal::taskData;
    tavrec::vm::ListOf<msg::Task> tasks = data->get_Tasks();
    Ref<TaskRows> table = ConfigsData::cfg_task;
    GlibcVector<Keyed> keyed;
    keyed.reserve(size_t(tasks->Count()));
    for (int32_t i = 0; i < tasks->Count(); ++i)
    {
        Ref<msg::Task> task = tasks->Get(i);
        Ref<ConfigsData::TxtTask> row;
        table->TryGetValue(task->get_TaskId(), &row);
        keyed.push_back({i, task->get_Type(), row->lv, float(task->get_Num()) / float(row->taskTime)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const bool mainA = a.type == 4, mainB = b.type == 4;
        if (mainA != mainB)
            return mainA;
        if (a.ratio != b.ratio || mainA)
            return a.ratio > b.ratio;
        return a.type < b.type;
    });
    Ref<msg::PlayerData> player = gameui::UIGlobal::playerdata;
    const uint32_t level = player->get_Lv();
    Ref<engine::GameObject> gridObject = screen->grid->get_gameObject();
    for (const Keyed& entry : keyed)
    {
        if (level < entry.lv)
            continue;
        Ref<msg::Task> task = tasks->Get(entry.at);
        Ref<ConfigsData::TxtTask> taskRow;
        table->TryGetValue(task->get_TaskId(), &taskRow);
        Ref<engine::GameObject> go = uikit::NGUITools::AddChild(gridObject, screen->go_taskMsg);
        go->SetActive(true);
        made->Add(go);
        Ref<gameui::UITaskMsg> row = go->GetComponent<gameui::UITaskMsg>();
        row->sp_icon->set_spriteName(taskRow->icon);
        row->lb_content->set_text(taskRow->desc);
        row->lb_name->set_text(taskRow->name);
        const uint32_t num = task->get_Num(), taskTime = taskRow->taskTime;
        const bool complete = taskTime <= num;
        row->bt_go->get_gameObject()->SetActive(!complete);
        row->bt_get->get_gameObject()->SetActive(complete);
        row->lb_percent->set_text(
            complete ? tavrec::vm::corlib::Concat({gameui::UIConstValue::get_Greed().Get(), u"100%"_managed.Get()})
                     : tavrec::vm::corlib::Concat({gameui::UIConstValue::get_Red().Get(),
                                                   tavrec::vm::String::New((std::to_string(std::lround(float(num) / float(taskTime) * 100.0f)) + "%").c_str())}));
        row->bt_go->set_isEnabled(task->get_State() == 0);
        const uint32_t kind = task->get_Type();
        if (kind == 4 || kind == 1 || kind == 5)
        {
            row->sp_type->set_spriteName(tavrec::vm::String::New(kind == 4 ? "ui_ty_qz_z" : kind == 1 ? "ui_ty_qz_lv" : "ui_ty_qz_lan"));
            row->sp_colorBg->set_spriteName(gameui::UIMethod::SetItemColorIcon(kind == 4 ? 4 : kind == 1 ? 2 : 3));
            row->lb_type->set_text(tavrec::vm::String::New(kind == 4 ? "主线" : kind == 1 ? "日常" : "周常"));
        }
        Ref<engine::GameObject> itemParent = row->itemGrid->get_gameObject();
        tavrec::vm::ListOf<ConfigsData::TxtTaskRewards> rewards = taskRow->rewards;
        for (int32_t r = 0; r < rewards->Count(); ++r)
        {
            Ref<ConfigsData::TxtTaskRewards> reward = rewards->Get(r);
            Ref<engine::GameObject> itemGo = uikit::NGUITools::AddChild(itemParent, row->go_item);
            itemGo->SetActive(true);
            Ref<gameui::UIItemBase> item = itemGo->GetComponent<gameui::UIItemBase>();
            Ref<ConfigsData::ItemDateTxt> itemRow = ConfigsData::GetItemData(reward->id);
            item->itemId = reward->id;
            item->itemNum = reward->value;
            item->sp_icon->set_atlas(atlas);
            item->sp_icon->set_spriteName(itemRow->Icon);
            item->sp_color->set_spriteName(gameui::UIMethod::SetItemColorIcon(itemRow->Color));
            item->lb_num->set_text(tavrec::vm::corlib::Concat(
                {u"×"_managed.Get(), tavrec::vm::String::New(std::to_string(reward->value).c_str())}));
            itemGo->get_transform()->set_localPosition(engine::Vector3{120.0f * float(r), 0.0f, 0.0f});
        }
    }
    screen->panel->set_clipOffset(engine::Vector2{0.0f, 0.0f});
    screen->panel->get_transform()->set_localPosition(engine::Vector3{0.0f, 0.0f, 0.0f});
    screen->grid->repositionNow = true;
}

// What the grid's rows show, in order: name, progress, the button shown and the reward counts.
std::string RowsOf(engine::GameObject* grid)
{
    std::string text;
    engine::Transform* under = grid->get_transform().Get();
    for (int32_t i = 0; i < under->get_childCount(); ++i)
    {
        Ref<gameui::UITaskMsg> row = under->GetChild(i)->GetComponent<gameui::UITaskMsg>();
        text += tavrec::vm::String::ToUtf8(row->lb_name->get_text()) + " " + tavrec::vm::String::ToUtf8(row->lb_percent->get_text()) +
                (row->bt_get->get_gameObject()->get_activeSelf() ? " get" : " go");
        engine::Transform* items = row->itemGrid->get_transform().Get();
        for (int32_t r = 0; r < items->get_childCount(); ++r)
            text += " " + tavrec::vm::String::ToUtf8(items->GetChild(r)->GetComponent<gameui::UIItemBase>()->lb_num->get_text());
        text += "|";
    }
    return text;
}

void BM_TaskListRebuildWithRows_VsScriptRows(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    gamelogin::Debuger::EnableLog = false;
    std::vector<TaskRecord> records;
    std::unordered_map<uint32_t, TableCounts> table;
    SetUpTasks(records, table);
    tavrec::gc::Root<engine::GameObject> root;
    root = MakeObject("Task root", nullptr).Get();
    root->SetActive(false);
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    atlas = SetUpItems(root.Get()).Get();
    tavrec::gc::Root<UITask> ours;
    ours = MakeScreen(root.Get()).Get();
    tavrec::gc::Root<UITask> peer;
    peer = MakeScreen(root.Get()).Get();
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<engine::GameObject>>> made;
    made = tavrec::vm::New<tavrec::vm::corlib::List<Ref<engine::GameObject>>>().Get();
    // The destroyed rows go as the frame's delayed calls would take them.
    auto removeDestroyed = [] {
        gameui::ClearRecordedCalls();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    };
    PairedSideBySide(
        state, 5, double(kTasks), 1.2, [&] { ours->SetButtonCur(); }, [&] { RebuildByScript(peer.Get(), atlas.Get(), made.Get()); },
        removeDestroyed);

    const std::string shown = RowsOf(ours->grid->get_gameObject().Get());
    if (ours->taskMasList->Count() == 0 || shown != RowsOf(peer->grid->get_gameObject().Get()))
        state.SkipWithError(("the screen's rows differ from the script's: " + shown).c_str());
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_TaskListRebuildWithRows_VsScriptRows)->Unit(benchmark::kMicrosecond);
}

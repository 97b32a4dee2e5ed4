// The task screen's list of 300 tasks sorted and filtered by the player's level (SetButtonCur on
// the all tab, the screen without its row prefab, so no widgets are made) against a plain C++ sort
// of the same records by the same keys (main line first, then descending progress, then ascending
// kind; each record's progress worked out once) over a std::vector and a std::unordered_map of the
// table's counts and levels, with the same level filter. The screen must cost at most 3 times the
// plain sort. The dispatcher-facing call record is emptied after each run, outside the timing.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"

#include <algorithm>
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
    std::vector<Keyed> keyed;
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
}

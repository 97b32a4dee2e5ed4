#include "Game/UI/Task/UIAchievement.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Achievement.tav.h"
#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
namespace corlib = tavrec::vm::corlib;

namespace
{
// One listed achievement: the server's record or, without one, progress 0 and state 0. The
// count to reach is read once, before any row's fill may run handlers that change the table.
struct AchievementEntry
{
    uint32_t id, num, state, need;
};

// The last record of the id, as a later record replaces an earlier one.
bool HeldAchievement(ListOf<msg::Achievement> held, uint32_t id, AchievementEntry& entry)
{
    bool found = false;
    for (int32_t i = 0; held.Get() != nullptr && i < held->Count(); ++i)
        if (Ref<msg::Achievement> ach = held->Get(i); ach.Get() != nullptr && ach->get_AchId() == id)
        {
            entry.num = ach->get_Num();
            entry.state = ach->get_State();
            found = true;
        }
    return found;
}

// Every table row in table order with its record; records of ids the table lacks are left out.
std::vector<AchievementEntry> AchievementEntries()
{
    Ref<msg::AchievementData> data = UIGlobal::achievementData;
    ListOf<msg::Achievement> held = data.Get() != nullptr ? data->get_Aches() : nullptr;
    std::vector<AchievementEntry> entries;
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_achievement.Get()))
    {
        Ref<ConfigsData::TxtTask> row = gamedata::TableRowOf(ConfigsData::cfg_achievement.Get(), id);
        if (row.Get() == nullptr)
            continue;
        AchievementEntry entry{id, 0, 0, row->taskTime};
        HeldAchievement(held, id, entry);
        entries.push_back(entry);
    }
    return entries;
}

// Unclaimed before claimed; within a state, reached before not reached. Stable, so equal entries
// keep the table's order and the list reads the same on every entry.
void SortAchievements(std::vector<AchievementEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const AchievementEntry& a, const AchievementEntry& b) {
        if (a.state != b.state)
            return a.state < b.state;
        return a.need <= a.num && b.need > b.num;
    });
}
}

void UIAchievement::Awake()
{
    if (Ref<UIAchievement> loaded = instance; Object::op_Implicit(loaded) && loaded.Get() != this)
        gamelogin::Debuger::LogError(corlib::Concat({ScreenName().Get(), u" more than one! at GameObject:"_managed.Get(), get_gameObject()->get_name().Get()}));
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIAchievement::StartBody()
{
    UIBase::StartBody();
}

void UIAchievement::OnEnterBody()
{
    Init();
}

void UIAchievement::OnExitBody()
{
    DestroyGridRows(go_msg);
    taskMasList->Clear();
}

void UIAchievement::OnDestroy()
{
    UnRegisterSelf();
    if (Ref<UIAchievement> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIAchievement::SetNull()
{
    if (ListOf<UITaskMsg> rows = taskMasList; rows.Get() != nullptr)
        rows->Clear();
}

void UIAchievement::Init()
{
    DestroyGridRows(go_msg);
    taskMasList->Clear();
    std::vector<AchievementEntry> entries = AchievementEntries();
    SortAchievements(entries);
    for (const AchievementEntry& entry : entries)
    {
        bool alive = true;
        Ref<UITaskMsg> msg = AddGridRow<UITaskMsg>(this, grid, go_taskMsg, go_msg, alive);
        if (!alive)
            return;
        if (msg.Get() == nullptr)
            continue;
        msg->Init(entry.id, entry.num, entry.state);
        // A row's fill may run handlers that close the screen.
        if (!Object::op_Implicit(this))
            return;
        taskMasList->Add(msg);
    }
    if (Ref<uikit::UIPanel> list = panel; Object::op_Implicit(list))
    {
        list->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
        list->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    }
    if (Ref<uikit::UIGrid> rows = grid; Object::op_Implicit(rows))
        rows->repositionNow = true;
}

void UIAchievement::UpdateAchievement(Ref<msg::Achievement> achievement)
{
    const std::string text = achievement.Get() == nullptr
        ? "null"
        : std::to_string(achievement->get_AchId()) + "/" + std::to_string(achievement->get_Num()) + "/" +
            std::to_string(achievement->get_State());
    RecordCall(CallText("UIAchievement.UpdateAchievement", {text}));
    ListOf<UITaskMsg> rows = taskMasList;
    if (achievement.Get() == nullptr || rows.Get() == nullptr)
        return;
    for (int32_t i = 0; i < rows->Count(); ++i)
        if (Ref<UITaskMsg> row = rows->Get(i); Object::op_Implicit(row) && row->achievementId == achievement->get_AchId())
            return row->Init(achievement->get_AchId(), achievement->get_Num(), achievement->get_State());
}
}

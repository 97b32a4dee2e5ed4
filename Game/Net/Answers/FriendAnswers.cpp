// The friend, task, rank, activity-dungeon and hero-road answers: the three friend lists with the
// moves between them, the task list replaced, followed or ended task by task, the rank lists handed
// to their screens, the activity dungeon's battle, and the hero-road record. Ids 111, 112, 115 and
// 118 have no handler: they end the dispatch at once.

#include "Game/Net/Answers/Answers.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/AddFriend.tav.h"
#include "Game/Msg/Classes/BanFriend.tav.h"
#include "Game/Msg/Classes/DelFriend.tav.h"
#include "Game/Msg/Classes/Friend.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RankData.tav.h"
#include "Game/Msg/Classes/RankDatas.tav.h"
#include "Game/Msg/Classes/ReqFriend.tav.h"
#include "Game/Msg/Classes/SearchFriend.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/StartActivityFB.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Friend/UIFriend.tav.h"
#include "Game/UI/Hero/UIHerosArms.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Rank/UIHallofFame.tav.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"

#include <array>
#include <string>

namespace gamenet::answers
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

using FriendTab = gameui::UIFriend::UIType;
// The screen the activity dungeon's battle returns to.
constexpr int32_t kBackToChallenge = 5;

// One of the three friend lists, made empty where the friends answer has not come yet.
ListOf<msg::Friend> HeldList(ListOf<msg::Friend> (msg::Friends::*get)(), void (msg::Friends::*set)(ListOf<msg::Friend>))
{
    // The getter and setter are passed as member pointers so that one function serves all three
    // lists. The list returned is the held one, so what a handler adds or removes stays in the
    // friends record.
    return ListOrEmpty<msg::Friend>(RecordOrNew<msg::Friends>(UIGlobal::freinds), get, set);
}

ListOf<msg::Friend> HeldFriends()
{
    return HeldList(&msg::Friends::get_Myfriends, &msg::Friends::set_Myfriends);
}

ListOf<msg::Friend> HeldRequests()
{
    return HeldList(&msg::Friends::get_Reqfriends, &msg::Friends::set_Reqfriends);
}

ListOf<msg::Friend> HeldBlocked()
{
    return HeldList(&msg::Friends::get_Banfriends, &msg::Friends::set_Banfriends);
}

// The index of the first entry with the player's id; -1 when none has it. With a trace, each
// entry looked at is logged as "its id:the id".
int32_t IndexOf(ListOf<msg::Friend> list, uint32_t fid, bool trace = false)
{
    // Only the first match counts, so where an id occurs twice Move and Remove take the earlier
    // entry and leave the later one.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        const uint32_t each = list->Get(i)->get_Fid();
        if (trace)
            Log(std::to_string(each) + ":" + std::to_string(fid));
        if (each == fid)
            return i;
    }
    return -1;
}

// The entry with the player's id moves from one list to the end of the other, if it is there.
bool Move(ListOf<msg::Friend> from, ListOf<msg::Friend> to, uint32_t fid, bool trace = false)
{
    const int32_t at = IndexOf(from, fid, trace);
    // False tells the caller that nothing moved and both lists are unchanged. OnBanFriend uses it
    // to log only a real move.
    if (at < 0)
        return false;
    // Added before it is removed: after RemoveAt the index would name the next entry or lie past
    // the end. Moving id 9 from 7, 9, 12 leaves 7, 12 and puts 9 last in the other list.
    to->Add(from->Get(at));
    from->RemoveAt(at);
    return true;
}

void Remove(ListOf<msg::Friend> from, uint32_t fid)
{
    // An id that is not in the list is ignored.
    if (const int32_t at = IndexOf(from, fid); at >= 0)
        from->RemoveAt(at);
}

// The friends screen rebuilt while it is open on one of the tabs (any tab when none is named).
void RebuildFriends(std::initializer_list<FriendTab> tabs = {})
{
    Ref<gameui::UIFriend> screen = OpenScreen<gameui::UIFriend>(UI::FRIEND);
    if (screen.Get() == nullptr)
        return;
    // With no tabs named this starts out true and the loop has nothing to do, so the screen is
    // rebuilt on any tab. Otherwise it becomes true only if the current tab is among those named.
    bool shown = tabs.size() == 0;
    for (FriendTab tab : tabs)
        shown = shown || screen->curType == tab;
    if (shown)
        screen->Init();
}

void FriendSign()
{
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetFriendSign();
}

void OnFriend(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("Friend");
    msg::Friend::Deserialize(body);
}

void OnFriends(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("Friends");
    // The whole record is replaced, so a list taken from the earlier one is no longer the held
    // list. That is why the handlers fetch theirs through HeldList for each answer.
    UIGlobal::freinds = msg::Friends::Deserialize(body);
}

void OnSearchFriend(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("SearchFriend");
    Ref<msg::SearchFriend> search = msg::SearchFriend::Deserialize(body);
    // An answer without a player leaves the screen as it is.
    if (!search->hasSfriend)
        return;
    if (auto screen = Instance<gameui::UIFriend>(); screen.Get() != nullptr)
        screen->ShowSearchFriend(search->get_Sfriend());
}

// The result of the player's own request, by Result; any value past the table: the friend list is full.
const char* RequestTip(uint32_t result)
{
    // The index is the result: 0 request sent, 1 already requested, 2 already friends, 3 blocked
    // by the other player, 4 error, 5 the request list is full. The order of the texts must not
    // change.
    static constexpr std::array<const char*, 6> kTips = {"成功申请", "已经申请", "已经是好友", "对方屏蔽", "异常", "申请列表满了"};
    // The result is unsigned, so one comparison covers the whole range: 5 is the last entry, and 6
    // or more gives the text for a full friend list.
    return result < kTips.size() ? kTips[result] : "好友已满了";
}

void OnReqFriend(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ReqFriend");
    Ref<msg::ReqFriend> request = msg::ReqFriend::Deserialize(body);
    // The two parts are independent: a result speaks of the player's own request, while Rfriend is
    // someone else's request coming in. Only the latter changes a list and plays the sound.
    if (request->hasResult)
        Tip(RequestTip(request->get_Result()));
    if (request->hasRfriend)
    {
        HeldRequests()->Add(request->get_Rfriend());
        uikit::NGUITools::PlaySound(gameui::UISoundEffectManager::get_S_Chat(), 1.0f);
    }
    RebuildFriends({FriendTab::REQ});
    FriendSign();
}

void OnAddFriend(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("AddFriend");
    Ref<msg::AddFriend> answer = msg::AddFriend::Deserialize(body);
    // Flag 1 means accepted: the entry moves from the requests to the friends by its id, or the
    // friend's record comes with the answer and is added. With any other flag the request is just
    // removed.
    if (answer->get_Flag() == 1)
    {
        if (answer->hasFid)
            Move(HeldRequests(), HeldFriends(), answer->get_Fid());
        if (answer->hasRfriend)
            HeldFriends()->Add(answer->get_Rfriend());
    }
    else
        Remove(HeldRequests(), answer->get_Fid());
    // No tab is named, as accepting changes both the requests and the friends.
    RebuildFriends();
    FriendSign();
}

void OnBanFriend(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("BanFriend");
    Ref<msg::BanFriend> answer = msg::BanFriend::Deserialize(body);
    if (answer->get_Flag() == 1)
    {
        // The move is tried only if the answer has an id, and it does nothing when that player is
        // not among the friends. A player who comes as a whole record is added below instead.
        if (answer->hasFid && Move(HeldFriends(), HeldBlocked(), answer->get_Fid(), true))
            Log("Ban");
        if (answer->hasRfriend)
        {
            Log("rfriend");
            HeldBlocked()->Add(answer->get_Rfriend());
        }
    }
    else
        Remove(HeldBlocked(), answer->get_Fid());
    FriendSign();
    // A block can take an entry out of the friends and put it among the blocked, so either of the
    // two tabs may be out of date.
    RebuildFriends({FriendTab::BAN, FriendTab::FRIEND});
}

void OnLookUpInfo(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("LookUpInfo");
    Ref<msg::LookUpInfo> info = msg::LookUpInfo::Deserialize(body);
    gameui::UIPopupManager::PlayerInfo(info);
}

void OnDelFriend(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("DelFriend");
    Ref<msg::DelFriend> answer = msg::DelFriend::Deserialize(body);
    ListOf<msg::Friend> friends = HeldFriends();
    // The index is valid only for the list it was found in, so the search and the removal use the
    // same friends reference.
    if (const int32_t at = IndexOf(friends, answer->get_Id(), true); at >= 0)
        friends->RemoveAt(at);
    RebuildFriends({FriendTab::FRIEND});
}

// The task list, made empty where the task answer has not come yet.
ListOf<msg::Task> HeldTasks()
{
    Ref<msg::TaskData> held = RecordOrNew<msg::TaskData>(UIGlobal::taskData);
    return ListOrEmpty<msg::Task>(held, &msg::TaskData::get_Tasks, &msg::TaskData::set_Tasks);
}

// The player has the level the task's row asks for; a task not in the table, or no player data
// yet, does not qualify.
bool LevelReached(uint32_t taskId)
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtTask>>> table = gamedata::ConfigsData::cfg_task;
    Ref<gamedata::ConfigsData::TxtTask> row;
    // The tests run from left to right: the table is searched only once it is known to exist, and
    // row is read only after the lookup has succeeded.
    if (player.Get() == nullptr || table.Get() == nullptr || !table->TryGetValue(taskId, &row) || row.Get() == nullptr)
        return false;
    // The level itself is enough: a task that asks for 20 is open to a player of level 20 but not
    // to one of level 19.
    return player->get_Lv() >= row->lv;
}

template <class Screen>
Ref<Screen> TaskScreen()
{
    return OpenScreen<Screen>(UI::TASK);
}

void TaskSigns()
{
    if (auto section = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION); section.Get() != nullptr)
        section->SetTaskSign();
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetTaskSign();
}

void OnTask(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("Task");
    Ref<msg::Task> task = msg::Task::Deserialize(body);
    ListOf<msg::Task> tasks = HeldTasks();
    // State 1 is the end of a task and takes it off the list. In any other state the task replaces
    // an entry or is added.
    if (task->get_State() != 1)
    {
        // The task itself, or else the one it follows, is replaced where it stands.
        int32_t at = -1;
        // A follow-up task takes the place of the one before it. With tasks 10 and 20 held, an
        // answer for task 21 with Pretask 20 stops at index 1, and the list becomes 10, 21. The
        // first entry that fits either id wins.
        for (int32_t i = 0; i < tasks->Count() && at < 0; ++i)
            if (Ref<msg::Task> each = tasks->Get(i);
                each->get_TaskId() == task->get_TaskId() || each->get_TaskId() == task->get_Pretask())
                at = i;
        if (at >= 0)
        {
            tasks->Set(at, task);
            if (auto screen = TaskScreen<gameui::UITask>(); screen.Get() != nullptr)
                screen->UpdateTask(task);
            if (auto screen = TaskScreen<gameui::UITask>(); screen.Get() != nullptr)
                screen->ChangeTask(task);
        }
        else
        {
            Log("New");
            tasks->Add(task);
            // The task is in the list whatever the player's level. The level decides only whether
            // the open task screen is refreshed for it.
            if (auto screen = TaskScreen<gameui::UITask>(); screen.Get() != nullptr && LevelReached(task->get_TaskId()))
                screen->SetButtonCur();
        }
    }
    else
    {
        for (int32_t i = 0; i < tasks->Count(); ++i)
            if (tasks->Get(i)->get_TaskId() == task->get_TaskId())
            {
                // The break has to follow at once, since the removal shifts the later entries
                // down. Only the first entry with the id goes.
                tasks->RemoveAt(i);
                break;
            }
        if (auto screen = TaskScreen<gameui::UITask>(); screen.Get() != nullptr)
            screen->FinishTask(task);
    }
    TaskSigns();
}

void OnTaskData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("TaskData");
    // Stored before the calls below, which are not given the data and so depend on the held record
    // being the new one.
    UIGlobal::taskData = msg::TaskData::Deserialize(body);
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetTaskSign();
    if (auto screen = TaskScreen<gameui::UITask>(); screen.Get() != nullptr)
        screen->SetButtonCur();
}

void OnRankDatas(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("RankDatas");
    Ref<msg::RankDatas> ranks = msg::RankDatas::Deserialize(body);
    const uint32_t type = ranks->get_Type();
    // Types 1 to 3 share the hall of fame's list, and type 4 goes to the hero-road screen. A value
    // outside 1 to 4 stores nothing and gets only the Init() at the end.
    if (type >= 1 && type <= 3)
    {
        ListOf<msg::RankData> rank = ranks->get_Rank();
        // An answer without ranks becomes an empty list, so that the hall does not receive null.
        if (rank.Get() == nullptr)
            rank = New<corlib::List<Ref<msg::RankData>>>();
        if (auto hall = Instance<gameui::UIHallofFame>(); hall.Get() != nullptr)
            hall->curRankDatas = rank;
    }
    else if (type == 4)
    {
        if (auto road = OpenScreen<gameui::UIHerosArms>(UI::HEROARMS); road.Get() != nullptr)
            road->ShowRank(ranks->get_Rank());
    }
    // The hall's Init() takes no list, so curRankDatas has to be set before this point.
    if (auto hall = OpenScreen<gameui::UIHallofFame>(UI::HOF); hall.Get() != nullptr)
        hall->Init();
}

void OnStartActivityFB(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("StartActivityFB");
    Ref<msg::StartActivityFB> start = msg::StartActivityFB::Deserialize(body);
    // Only 0 starts the battle. 1 (no challenge attempts left) is logged without a tip, while 2
    // (level too low) and 3 (data error) are shown to the player.
    switch (start->get_Result())
    {
    case 0:
    {
        Log("开始挑战");
        // The answer brings just an id, so a new section is made with that id and no other field
        // set. It is not added to the dungeon progress.
        Ref<msg::Section> section = New<msg::Section>();
        section->set_SectionId(start->get_Id());
        // Must be set before EnterBattle, which is told the kind of war and the screen to return
        // to but not the section.
        UIGlobal::curSection = section;
        EnterBattle(int32_t(gamebattle::WarType::ChapterMode), kBackToChallenge);
        break;
    }
    case 1: Log("挑战次数不足"); break;
    case 2: Tip("等级不够"); break;
    case 3: Tip("数据异常"); break;
    default: break;
    }
}

void OnHeroLoad(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("HeroLoad");
    // Replaced as a whole before the screen and the sign are refreshed, as neither call is given
    // the record.
    UIGlobal::herosRoad = msg::HeroLoad::Deserialize(body);
    if (auto road = OpenScreen<gameui::UIHerosArms>(UI::HEROARMS); road.Get() != nullptr)
        road->Init();
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetHerosRoadSign();
}

// Each id may have one handler here, and the entries are kept in rising order with gaps for the
// ids that have none.
constexpr Answer kFriendAnswers[] = {
    {101, OnFriend},     {102, OnFriends},  {103, OnSearchFriend}, {104, OnReqFriend},       {105, OnAddFriend},
    {106, OnBanFriend},  {107, OnLookUpInfo}, {108, OnDelFriend},  {109, OnTask},            {110, OnTaskData},
    {113, OnRankDatas},  {114, OnStartActivityFB}, {119, OnHeroLoad}};
}

std::span<const Answer> FriendAnswers()
{
    // A view of the constant table above, valid for the whole run of the program.
    return kFriendAnswers;
}
}

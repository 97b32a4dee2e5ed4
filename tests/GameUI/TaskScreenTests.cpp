// The task screen over a prefab-like set-up: the task order and the four tabs, the progress text
// and buttons of a row, tasks above the player's level until that level is reached, the rows
// patched in place by the dispatcher's calls (a daily successor, a main-line one, a finished task),
// ids the table lacks, the go button's dungeon target and tips, the reward items and the
// achievement rows the same row component shows; the achievement screen's list of those rows.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Achievement.tav.h"
#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/FinishAchievement.tav.h"
#include "Game/Msg/Classes/FinishTask.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Task/UIAchievement.tav.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIAchievement;
using gameui::UIGlobal;
using gameui::UITask;
using gameui::UITaskMsg;

using TaskRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtTask>>;

// The columns of a table row that the tests vary. They are filled by position, so the order of the
// fields matters: {2, 12, 0, 0, 10} is task 2, shown from player level 12, with a count of 10 to
// reach.
struct TaskRowFixture
{
    uint32_t id, lv, eventType, target, taskTime;
};

// Fixture that builds the task screen from parts, over empty task and achievement tables. A test
// adds table rows with AddTask, stores the server's list with Hold, calls Enter to draw, and then
// reads the rows back through Row and Shown. The achievement fixture derives from it and reuses
// its row prefab.
class TaskScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // Drops the player, task and dungeon data of earlier tests. TearDown does the same again,
        // so nothing stored here reaches the next one.
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        Ref<TaskRows> tasksWas = ConfigsData::cfg_task;
        m_TasksWas = tasksWas.Get();
        Ref<TaskRows> achievementsWas = ConfigsData::cfg_achievement;
        m_AchievementsWas = achievementsWas.Get();
        // Both tables start empty, so the ids a test adds are the only known ones and every other
        // id counts as missing from the table.
        ConfigsData::cfg_task = tavrec::vm::New<TaskRows>();
        ConfigsData::cfg_achievement = tavrec::vm::New<TaskRows>();
        // The two items that the reward test refers to by id.
        AddItem(1001, "Silver", "icon_stone");
        AddItem(1002, "Gold", "icon_gem");
        // Level 20 is above the level 1 that most rows ask for, so the level check hides nothing
        // unless a test stores a lower player.
        StorePlayer(20);

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The prefabs sit under an inactive parent, so they never run as live widgets. The screen
        // copies the row for every task it shows.
        prefabs->SetActive(false);
        Ref<engine::GameObject> item = MakeObject("Item", prefabs);
        Ref<gameui::UIItemBase> widget = Add<gameui::UIItemBase>(item);
        widget->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", item));
        widget->lb_num = Add<uikit::UILabel>(MakeObject("Num", item));
        Ref<engine::GameObject> row = MakeObject("Row", prefabs);
        Ref<UITaskMsg> msg = Add<UITaskMsg>(row);
        msg->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", row));
        msg->sp_colorBg = Add<uikit::UISprite>(MakeObject("Frame", row));
        // The text "prefab" here and on the kind label marks an untouched part: a row that still
        // shows it has had no badge set.
        msg->sp_colorBg->set_spriteName(Text("prefab"));
        msg->lb_content = Add<uikit::UILabel>(MakeObject("Desc", row));
        msg->lb_name = Add<uikit::UILabel>(MakeObject("Name", row));
        msg->bt_go = Add<uikit::UIButton>(MakeObject("Go", row));
        msg->bt_get = Add<uikit::UIButton>(MakeObject("Get", row));
        msg->sp_type = Add<uikit::UISprite>(MakeObject("Kind", row));
        msg->lb_type = Add<uikit::UILabel>(MakeObject("KindText", row));
        msg->lb_type->set_text(Text("prefab"));
        msg->lb_percent = Add<uikit::UILabel>(MakeObject("Percent", row));
        msg->itemGrid = Add<uikit::UIGrid>(MakeObject("Rewards", row));
        // The row carries its own item prefab, from which its reward items are made.
        msg->go_item = item;

        Ref<engine::GameObject> go = MakeObject("Task");
        // This object is active, so the remaining parts are filled in after the component was
        // added but before the Frame() at the end of this method, which runs its Start.
        m_Screen = Add<UITask>(go).Get();
        m_Screen->go_taskMsg = row;
        m_Screen->panel = Add<uikit::UIPanel>(MakeObject("Panel", go));
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Screen->panel->get_gameObject()));
        // Button and toggle of a tab live on the same object, as one press has to act on both. The
        // results come back through the two references.
        auto tab = [&](const char* name, Ref<uikit::UIButton>& button, Ref<uikit::UIToggle>& toggle) {
            Ref<engine::GameObject> tabGo = MakeObject(name, go);
            button = Add<uikit::UIButton>(tabGo);
            toggle = Add<uikit::UIToggle>(tabGo);
        };
        Ref<uikit::UIButton> all, main, day, week;
        Ref<uikit::UIToggle> tgAll, tgMain, tgDay, tgWeek;
        tab("All", all, tgAll);
        tab("Main", main, tgMain);
        tab("Day", day, tgDay);
        tab("Week", week, tgWeek);
        m_Screen->bt_all = all;
        m_Screen->bt_main = main;
        m_Screen->bt_day = day;
        m_Screen->bt_week = week;
        m_Screen->tg_all = tgAll;
        m_Screen->tg_main = tgMain;
        m_Screen->tg_day = tgDay;
        m_Screen->tg_week = tgWeek;
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        Frame(); // Start
    }
    // The screen is destroyed at once rather than at the end of a frame, since no frame follows,
    // and before the tables and global data it reads are put back.
    void TearDown() override
    {
        // op_Implicit is the engine's test for a living object, so a screen that is already
        // destroyed isn't destroyed twice.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UITask::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_task = m_TasksWas.Get();
        ConfigsData::cfg_achievement = m_AchievementsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Serves both tables, because tasks and achievements share a row type. Name and description
    // are derived from the id, such as "Task8" and "Desc8", so a label shows which row filled it.
    // The row is returned so that a test can add more to it.
    static Ref<ConfigsData::TxtTask> AddRow(Ref<TaskRows> table, const TaskRowFixture& fixture)
    {
        auto row = tavrec::vm::New<ConfigsData::TxtTask>();
        row->id = fixture.id;
        row->name = Text(("Task" + std::to_string(fixture.id)).c_str());
        row->desc = Text(("Desc" + std::to_string(fixture.id)).c_str());
        row->icon = Text("icon_sword");
        row->lv = fixture.lv;
        row->eventType = fixture.eventType;
        row->target = fixture.target;
        row->taskTime = fixture.taskTime;
        table->Set(fixture.id, row);
        return row;
    }
    static Ref<ConfigsData::TxtTask> AddTask(const TaskRowFixture& fixture) { return AddRow(ConfigsData::cfg_task, fixture); }
    // Stores a whole new player. A level change in a test is therefore just another call with the
    // new level.
    static void StorePlayer(uint32_t lv)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(lv);
        UIGlobal::playerdata = player;
    }
    // The defaults describe an ordinary task in progress: state 0, and a pretask of 0, meaning
    // that it follows no other task.
    static Ref<msg::Task> MakeTask(uint32_t id, uint32_t type, uint32_t num, uint32_t state = 0, uint32_t pretask = 0)
    {
        auto task = tavrec::vm::New<msg::Task>();
        task->set_TaskId(id);
        task->set_Type(type);
        task->set_Num(num);
        task->set_State(state);
        task->set_Pretask(pretask);
        return task;
    }
    // Replaces the held list and keeps the given order, which lets a test show that the screen
    // sorts by itself. Nothing is redrawn until Enter or SetButtonCur. An empty list here is not
    // the same as taskData being null, which stands for no list received yet.
    static void Hold(std::initializer_list<Ref<msg::Task>> tasks)
    {
        auto data = tavrec::vm::New<msg::TaskData>();
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Task>>>();
        for (Ref<msg::Task> task : tasks)
            list->Add(task);
        data->set_Tasks(list);
        UIGlobal::taskData = data;
    }
    // The last message id and the recorded calls are cleared after entering, so a test sees only
    // what its own later steps cause.
    void Enter()
    {
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    // Sends the click by method name to the button's object, so the press goes through whatever
    // handler is wired to it and not directly to the screen.
    void Press(Ref<uikit::UIButton> button) const { button->SendMessage(Text("OnClick")); }
    Ref<UITaskMsg> Row(int32_t at) const { return m_Screen->taskMasList->Get(at); }
    // The task ids of the rows shown, in order.
    std::vector<uint32_t> Shown() const
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Screen->taskMasList->Count(); ++i)
            ids.push_back(Ref<msg::Task>(Row(i)->task)->get_TaskId());
        // The id is read from the task the row holds now, so a row patched with a successor
        // reports the successor's id.
        return ids;
    }
    static std::string LabelOf(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    static bool Visible(Ref<uikit::UIButton> button) { return button->get_gameObject()->get_activeSelf(); }
    // SetButtonCur is the full rebuild, so this count tells a rebuild from a change made to rows
    // in place.
    int SetButtonCurCalls() const
    {
        const std::vector<std::string> calls = gameui::RecordedCalls();
        return int(std::count(calls.begin(), calls.end(), "UITask.SetButtonCur"));
    }

    tavrec::gc::Root<UITask> m_Screen;

private:
    tavrec::gc::Root<TaskRows> m_TasksWas;
    tavrec::gc::Root<TaskRows> m_AchievementsWas;
};

TEST_F(TaskScreenTest, MainLineTasksComeFirstThenProgressAndEachTabShowsItsKind)
{
    // All rows ask for a count of 10, so progress depends on the message's num alone. The kind
    // comes from the message's type: 4 main line, 1 daily, 5 weekly.
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u})
        AddTask({id, 1, 0, 0, 10});
    // A main 5/10, B daily 10/10, C weekly 10/10, D daily 2/10, a second main-line task at 0 and a
    // task of kind 2 at 1/10.
    Hold({MakeTask(4, 1, 2), MakeTask(3, 5, 10), MakeTask(6, 2, 1), MakeTask(2, 1, 10), MakeTask(5, 4, 0), MakeTask(1, 4, 5)});
    Enter();
    // The main line leads, with task 1 at 5/10 before task 5 at 0. The rest follow by progress: 2
    // and 3 tie at 10/10 and show as 2 then 3, although 3 was held first, followed by 4 at 2/10
    // and 6 at 1/10.
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1, 5, 2, 3, 4, 6}));
    struct Badge
    {
        const char *label, *frame;
    };
    // Listed in the order shown, not by id. The last entry is task 6, whose kind 2 has no badge,
    // so the prefab's own label and frame remain.
    const Badge badges[] = {{"主线", "ui_bb_tbk_zi"}, {"主线", "ui_bb_tbk_zi"}, {"日常", "ui_bb_tbk_lv"},
                            {"周常", "ui_bb_tbk_lan"}, {"日常", "ui_bb_tbk_lv"}, {"prefab", "prefab"}};
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(LabelOf(Row(i)->lb_type), badges[i].label);
        EXPECT_EQ(Utf8(Row(i)->sp_colorBg->get_spriteName()), badges[i].frame);
    }
    EXPECT_EQ(Utf8(Row(3)->sp_type->get_spriteName()), "ui_ty_qz_lan");
    EXPECT_EQ(m_Screen->go_msg->Count(), 6);

    struct TabCase
    {
        // A pointer to the button field, so that the table can name a tab and the loop can resolve
        // it on the screen.
        Ref<uikit::UIButton> UITask::*button;
        std::vector<uint32_t> shown;
    };
    // The all tab comes last because it is current after entering, and pressing the current tab is
    // ignored. Task 6 belongs to none of the three kinds and appears under the all tab only.
    for (const TabCase& c : {TabCase{&UITask::bt_week, {3}}, TabCase{&UITask::bt_main, {1, 5}},
                             TabCase{&UITask::bt_day, {2, 4}}, TabCase{&UITask::bt_all, {1, 5, 2, 3, 4, 6}}})
    {
        Press(m_Screen.Get()->*c.button);
        EXPECT_EQ(Shown(), c.shown);
    }
    EXPECT_EQ(m_Screen->go_msg->Count(), 6) << "each rebuild replaces the rows";

    // The current tab pressed again does nothing.
    Press(m_Screen->bt_week);
    // The first press made the weekly tab current. Clearing after it leaves only the second press
    // to be counted.
    gameui::ClearRecordedCalls();
    Press(m_Screen->bt_week);
    EXPECT_EQ(SetButtonCurCalls(), 0);
    // Leaving returns to the all tab with no rows; the tab used before takes effect after entry.
    m_Screen->OnExit();
    EXPECT_EQ(m_Screen->taskMasList->Count(), 0);
    // stateType 1 is the all tab. The field and the toggles are checked separately, as they could
    // disagree.
    EXPECT_EQ(m_Screen->stateType, 1);
    EXPECT_TRUE(m_Screen->tg_all->get_value());
    EXPECT_FALSE(m_Screen->tg_week->get_value());
    Enter();
    EXPECT_EQ(Shown().size(), 6u);
    // This press would be ignored if leaving had kept the weekly tab as the current one, so the
    // single row proves the reset.
    Press(m_Screen->bt_week);
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{3}));
}

TEST_F(TaskScreenTest, ProgressReadsAsAWholeRedPercentageUntilCompleteThenTheClaimIsOffered)
{
    // A count of 3 makes the rounding visible: 1/3 reads 33% and 2/3 reads 67%. The count of 10
    // below shows that 12 done still reads 100%.
    AddTask({1, 1, 0, 0, 3});
    AddTask({2, 1, 0, 0, 10});
    // go and goEnabled are separate because hiding the go button on a complete task doesn't
    // disable it: it is hidden but still enabled.
    struct Case
    {
        uint32_t id, num, state;
        const char* percent;
        bool go, goEnabled, get;
    };
    const Case cases[] = {
        {1, 1, 0, "[FF0000]33%", true, true, false},
        {1, 2, 0, "[FF0000]67%", true, true, false},
        {1, 0, 2, "[FF0000]0%", true, false, false}, // a state other than 0 disables go
        {2, 10, 0, "[00ff66]100%", false, true, true},
        {2, 12, 0, "[00ff66]100%", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.num) + " of task " + std::to_string(c.id));
        Hold({MakeTask(c.id, 1, c.num, c.state)});
        Enter();
        // Fatal on a mismatch, since the checks after it reach into row 0.
        ASSERT_EQ(Shown(), (std::vector<uint32_t>{c.id}));
        EXPECT_EQ(LabelOf(Row(0)->lb_percent), c.percent);
        EXPECT_EQ(Visible(Row(0)->bt_go), c.go);
        EXPECT_EQ(Row(0)->bt_go->get_isEnabled(), c.goEnabled);
        EXPECT_EQ(Visible(Row(0)->bt_get), c.get);
        EXPECT_EQ(LabelOf(Row(0)->lb_name), "Task" + std::to_string(c.id));
        EXPECT_EQ(LabelOf(Row(0)->lb_content), "Desc" + std::to_string(c.id));
    }
    // The claim asks the server and changes nothing itself.
    Frame(); // the row's Start
    Press(Row(0)->bt_get);
    // Enter set the id to 0, so 111 can only come from this press. The row on screen is still that
    // of the last case, task 2.
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 111);
    EXPECT_EQ(msg::FinishTask::Deserialize(SentBody())->get_Id(), 2u);
    // The complete task keeps its row: removing it is left to the server's answer, which arrives
    // through FinishTask.
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{2}));
}

TEST_F(TaskScreenTest, ATaskAboveThePlayersLevelShowsWhenThatLevelIsReached)
{
    AddTask({1, 1, 0, 0, 10});
    // Levels 12 and 14 leave a gap at 13, which is needed below to tell reaching a level exactly
    // from passing it.
    AddTask({2, 12, 0, 0, 10});
    AddTask({3, 14, 0, 0, 10});
    StorePlayer(11);
    Hold({MakeTask(1, 1, 0), MakeTask(2, 1, 0), MakeTask(3, 1, 0)});
    Enter();
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1}));
    // ClickNewTask rebuilds the list only when a held task asks for exactly the player's present
    // level.
    m_Screen->ClickNewTask();
    EXPECT_EQ(SetButtonCurCalls(), 0) << "no task of exactly level 11";
    StorePlayer(13);
    m_Screen->ClickNewTask();
    EXPECT_EQ(SetButtonCurCalls(), 0) << "level 13 passed 12 without stopping there";
    StorePlayer(12);
    // Level 12 matches task 2 and causes one rebuild. Task 3 stays hidden, as 14 is still above
    // the player.
    m_Screen->ClickNewTask();
    EXPECT_EQ(SetButtonCurCalls(), 1);
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(TaskScreenTest, TheDispatchersCallsPatchRowsInPlace)
{
    // 11 and 12 are the successors. They need table rows before they are sent, because a task the
    // table lacks can't fill a row.
    for (uint32_t id : {1u, 2u, 3u, 11u, 12u})
        AddTask({id, 1, 0, 0, 10});
    Hold({MakeTask(1, 4, 5), MakeTask(2, 1, 3), MakeTask(3, 1, 1)});
    Enter();
    ASSERT_EQ(Shown(), (std::vector<uint32_t>{1, 2, 3}));
    // Kept to show later that the successor reuses this very component and not a new one in the
    // same place.
    Ref<UITaskMsg> daily = Row(1);

    // A daily successor takes its predecessor's row, without a rebuild.
    Ref<msg::Task> next = MakeTask(11, 1, 10, 0, 2);
    // No row has id 11 yet, so UpdateTask changes nothing. ChangeTask then finds the row of
    // pretask 2 and fills it with task 11, which is already at 10/10.
    m_Screen->UpdateTask(next);
    m_Screen->ChangeTask(next);
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1, 11, 3}));
    EXPECT_EQ(Row(1).Get(), daily.Get());
    EXPECT_EQ(LabelOf(daily->lb_percent), "[00ff66]100%");
    EXPECT_EQ(SetButtonCurCalls(), 0);

    // A main-line successor is not patched by ChangeTask, and UpdateTask finds no row of its id.
    Ref<msg::Task> mainNext = MakeTask(12, 4, 1, 0, 1);
    // Its pretask 1 does have a row, but the kind is main line, so that row keeps showing task 1.
    m_Screen->UpdateTask(mainNext);
    m_Screen->ChangeTask(mainNext);
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1, 11, 3}));

    // The task's own progress refills its row.
    m_Screen->UpdateTask(MakeTask(3, 1, 4));
    // 4 of 10. The message is a new object with the same id, so the row is found by id and not by
    // identity.
    EXPECT_EQ(LabelOf(Row(2)->lb_percent), "[FF0000]40%");

    // A finished task's row goes; an id no row shows removes nothing.
    m_Screen->FinishTask(MakeTask(11, 1, 10, 1));
    m_Screen->FinishTask(MakeTask(40, 1, 10, 1));
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1, 3}));
    // The list of row objects shrinks together with the list of row components; the two must stay
    // the same length.
    EXPECT_EQ(m_Screen->go_msg->Count(), 2);
    // The flag asks the grid to lay itself out again, which closes the gap the removed row left.
    EXPECT_TRUE(m_Screen->grid->repositionNow);
    // The complete record holds no SetButtonCur, so none of these calls fell back on a rebuild.
    // Calls that found no row are recorded as well.
    EXPECT_EQ(gameui::RecordedCalls(),
              (std::vector<std::string>{"UITask.UpdateTask(11)", "UITask.ChangeTask(11)", "UITask.UpdateTask(12)",
                                        "UITask.ChangeTask(12)", "UITask.UpdateTask(3)", "UITask.FinishTask(11)",
                                        "UITask.FinishTask(40)"}));
}

TEST_F(TaskScreenTest, TaskIdsTheTableLacksAreLeftOutAndLoggedOnce)
{
    // Capturing starts before the first entry, because the one expected line is written there.
    ovrintest::LogCapture log;
    AddTask({1, 1, 0, 0, 10});
    AddTask({2, 1, 0, 0, 10});
    // Task 77 is held first and is furthest along, so it would lead the list if it weren't left
    // out.
    Hold({MakeTask(77, 1, 9), MakeTask(1, 1, 5), MakeTask(2, 1, 1)});
    Enter();
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1, 2}));
    // A second rebuild meets the same unknown id. The count below stays at 1, so an id is logged
    // once and not at every rebuild.
    m_Screen->SetButtonCur();
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(log.CountMessagesContaining("task 77 is not in its table"), 1u);
    // A successor the table lacks leaves its predecessor's row out.
    m_Screen->ChangeTask(MakeTask(78, 1, 0, 0, 2));
    // Row 2 is gone: its task was replaced by one that can't be drawn, and the old task must not
    // stay on show.
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(m_Screen->go_msg->Count(), 1);
    // The screen before the first task list arrived: no rows.
    UIGlobal::taskData = nullptr;
    // Null task data still clears the rows drawn before; the rebuild doesn't keep the old ones.
    m_Screen->SetButtonCur();
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TaskScreenTest, TheGoButtonNeedsTheTargetSectionAndSomeKindsOnlyTip)
{
    AddTask({1, 1, 2, 1101, 10});  // a normal dungeon section the player has
    AddTask({2, 1, 2, 9999, 10});  // one the player's dungeon data lacks
    AddTask({3, 1, 3, 0, 10});     // the elite dungeon map
    AddTask({4, 1, 17, 0, 10});    // strengthen
    AddTask({5, 1, 19, 0, 10});    // the character's level
    AddTask({6, 1, 11, 0, 10});    // nothing
    auto section = tavrec::vm::New<msg::Section>();
    // The only section the player's dungeon data holds. It enables the go button of task 1, while
    // target 9999 of task 2 matches nothing.
    section->set_SectionId(1101);
    auto dungeons = tavrec::vm::New<msg::DungeonData>();
    auto sections = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Section>>>();
    sections->Add(section);
    dungeons->set_Sections(sections);
    UIGlobal::dungeronData = dungeons;
    // With the elite dungeons closed, the go button of task 3 answers with a tip.
    UIGlobal::openHardFB = false;
    // The falling progress, 6 down to 1, fixes the sorted order, so Row(i) is task i + 1 in the
    // checks below.
    Hold({MakeTask(1, 1, 6), MakeTask(2, 1, 5), MakeTask(3, 1, 4), MakeTask(4, 1, 3), MakeTask(5, 1, 2), MakeTask(6, 1, 1)});
    Enter();
    ASSERT_EQ(Shown(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(Row(0)->bt_go->get_isEnabled());
    // Compares identity: the row keeps the section object of the dungeon data itself, not a copy.
    EXPECT_EQ(Ref<msg::Section>(Row(0)->targe_section).Get(), section.Get());
    EXPECT_FALSE(Row(1)->bt_go->get_isEnabled()) << "a section the dungeon data lacks";
    EXPECT_EQ(Ref<msg::Section>(Row(1)->targe_section).Get(), nullptr);
    UIGlobal::commonTips->Clear();
    // Rows 2 to 5 are tasks 3 to 6. Four calls leave three tips, since the kind of task 6 does
    // nothing at all.
    for (int32_t i = 2; i < 6; ++i)
        Row(i)->OnGoUI();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"精英副本还未开启！", "强化你的装备！", "升级角色的等级!"}));
    EXPECT_EQ(UITask::instance.Get(), m_Screen.Get()) << "the screen stays open";
}

TEST_F(TaskScreenTest, RewardsArePlacedInARowWithPlainCounts)
{
    Ref<ConfigsData::TxtTask> row = AddTask({1, 1, 0, 0, 10});
    // Item 1001 is listed twice with different counts, to show that equal rewards aren't merged
    // into one.
    for (auto [id, value] : {std::pair{1001u, 15000u}, std::pair{1002u, 20u}, std::pair{1001u, 3u}})
    {
        auto reward = tavrec::vm::New<ConfigsData::TxtTaskRewards>();
        reward->id = id;
        reward->value = value;
        row->rewards->Add(reward);
    }
    Hold({MakeTask(1, 1, 0)});
    Enter();
    Ref<UITaskMsg> msg = Row(0);
    ASSERT_EQ(msg->msgList->Count(), 3);
    // 15000 is written out in full and not shortened to units of ten thousand.
    const char* counts[] = {"×15000", "×20", "×3"};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<gameui::UIItemBase> item = msg->msgList->Get(i);
        EXPECT_EQ(LabelOf(item->lb_num), counts[i]);
        // Items stand 120 apart, so the three lie at x 0, 120 and 240.
        EXPECT_FLOAT_EQ(item->get_transform()->get_localPosition().x, 120.0f * float(i));
    }
    // A refill replaces the items.
    m_Screen->UpdateTask(MakeTask(1, 1, 4));
    // Three again and not six: the refill drops the old item objects before it makes new ones.
    EXPECT_EQ(msg->goList->Count(), 3);
}

TEST_F(TaskScreenTest, AchievementRowsShowTheirCountInTheNameAndAClaimedOneNoButton)
{
    // Id 8 goes only into the achievement table, so a name of "Task8" proves which table the row
    // read.
    AddRow(ConfigsData::cfg_achievement, {8, 1, 0, 0, 10});
    // An empty list gives a screen without rows, so the row created by hand below is the only one.
    Hold({});
    Enter();
    Ref<engine::GameObject> go = uikit::NGUITools::AddChild(m_Screen->grid->get_gameObject(), m_Screen->go_taskMsg);
    go->SetActive(true);
    Ref<UITaskMsg> msg = go->GetComponent<UITaskMsg>();
    // In the cases below, a count above the target is cut to it, so 12 of 10 reads 10/10. State 1
    // means claimed: then neither button is visible and go is disabled too.
    struct Case
    {
        uint32_t num, state;
        const char* name;
        bool go, goEnabled, get;
    };
    const Case cases[] = {
        {3, 0, "Task8([FF0000]3/10[-])", true, true, false},
        {12, 0, "Task8([00ff66]10/10[-])", false, true, true},
        {10, 1, "Task8([00ff66]10/10[-])", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same component is refilled for every case, so each one must also undo what the one
        // before it set.
        msg->Init(8, c.num, c.state);
        EXPECT_EQ(LabelOf(msg->lb_name), c.name);
        EXPECT_EQ(Visible(msg->bt_go), c.go);
        EXPECT_EQ(msg->bt_go->get_isEnabled(), c.goEnabled);
        EXPECT_EQ(Visible(msg->bt_get), c.get);
    }
    // Back to an unclaimed state before the claim, because the last case left the row claimed.
    msg->Init(8, 12, 0);
    msg->OnGet();
    // The row component sends a different request for an achievement than for a task: 140 with
    // FinishAchievement here, 111 with FinishTask for a task row.
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 140);
    EXPECT_EQ(msg::FinishAchievement::Deserialize(SentBody())->get_Id(), 8u);
}

TEST_F(TaskScreenTest, TheDispatchersCallsOnAScreenWithoutItsPartsDoNothingElse)
{
    // The answer tests' screen: no prefab parts, no rows.
    Ref<UITask> bare = tavrec::vm::New<UITask>();
    // The calls below get real data, a task in the table and below the player's level, so it is
    // the absent parts and not an empty list that they have to cope with.
    AddTask({1, 1, 0, 0, 10});
    Hold({MakeTask(1, 1, 0)});
    bare->SetButtonCur();
    bare->UpdateTask(MakeTask(1, 1, 2));
    bare->ChangeTask(MakeTask(2, 1, 0, 0, 1));
    bare->FinishTask(MakeTask(1, 1, 0, 1));
    bare->ClickNewTask();
    // Each call is recorded even though it can't draw anything. SetButtonCur appears once, for the
    // direct call, so none of the others started a rebuild.
    EXPECT_EQ(gameui::RecordedCalls(),
              (std::vector<std::string>{"UITask.SetButtonCur", "UITask.UpdateTask(1)", "UITask.ChangeTask(2)",
                                        "UITask.FinishTask(1)", "UITask.ClickNewTask"}));
}

// The achievement screen on the task screen's row prefab.
class AchievementScreenTest : public TaskScreenTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it makes the row prefab that this screen borrows, the empty
        // achievement table and the player.
        TaskScreenTest::SetUp();
        Ref<engine::GameObject> go = MakeObject("Achievement");
        m_Achievements = Add<UIAchievement>(go).Get();
        m_Achievements->go_taskMsg = m_Screen->go_taskMsg;
        m_Achievements->panel = Add<uikit::UIPanel>(MakeObject("Panel", go));
        m_Achievements->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Achievements->panel->get_gameObject()));
        Frame(); // Start
    }
    // This screen goes before the base tear-down, which destroys the task screen and restores the
    // tables. A test may have destroyed it already, hence the check for a living object.
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_Achievements.Get()))
            engine::Object::DestroyImmediate(m_Achievements->get_gameObject());
        UIAchievement::instance = nullptr;
        m_Achievements = nullptr;
        TaskScreenTest::TearDown();
    }

    // Only the count to reach varies; level 1, event type 0 and target 0 are the same for all.
    static void AddAchievement(uint32_t id, uint32_t taskTime) { AddRow(ConfigsData::cfg_achievement, {id, 1, 0, 0, taskTime}); }
    // State 0 is a reward not yet claimed and 1 a claimed one, whatever the count says. The type
    // is the same for all records.
    static Ref<msg::Achievement> MakeAchievement(uint32_t id, uint32_t num, uint32_t state)
    {
        auto ach = tavrec::vm::New<msg::Achievement>();
        ach->set_AchId(id);
        ach->set_Type(1);
        ach->set_Num(num);
        ach->set_State(state);
        return ach;
    }
    // Passes the records on in the given order, repeated ids included, so a test can send the same
    // achievement twice.
    static void HoldAchievements(std::initializer_list<Ref<msg::Achievement>> records)
    {
        auto data = tavrec::vm::New<msg::AchievementData>();
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Achievement>>>();
        for (Ref<msg::Achievement> ach : records)
            list->Add(ach);
        data->set_Aches(list);
        UIGlobal::achievementData = data;
    }
    void EnterAchievements()
    {
        m_Achievements->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    Ref<UITaskMsg> Entry(int32_t at) const { return m_Achievements->taskMasList->Get(at); }
    // Reads the entries' own achievementId. Unlike Shown, it can't go through the task message, as
    // an achievement entry is filled from an id, a count and a state.
    std::vector<uint32_t> Listed() const
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Achievements->taskMasList->Count(); ++i)
            ids.push_back(Entry(i)->achievementId);
        return ids;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_Achievements->taskMasList->Count(); ++i)
            names.push_back(LabelOf(Entry(i)->lb_name));
        return names;
    }
    // Counts the objects really in the grid. The screen's own lists can be empty while destroyed
    // rows still hang there until the frame ends.
    int32_t GridChildren() const { return m_Achievements->grid->get_transform()->get_childCount(); }

    tavrec::gc::Root<UIAchievement> m_Achievements;
};

TEST_F(AchievementScreenTest, EveryTableRowIsListedUnclaimedFirstAndReachedBeforeNotReached)
{
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u})
        AddAchievement(id, 10);
    // 1 at 3/10; 2 reached; 3 reached and claimed; 4 without a record; 5 sent twice, the later
    // record reached; 6 claimed below its count; 99 not in the table.
    HoldAchievements({MakeAchievement(1, 3, 0), MakeAchievement(2, 10, 0), MakeAchievement(3, 10, 1), MakeAchievement(5, 1, 0),
                      MakeAchievement(99, 50, 0), MakeAchievement(6, 2, 1), MakeAchievement(5, 12, 0)});
    EnterAchievements();
    // Reached and unclaimed come first: 2, then 5, whose later record of 12 replaced the 1. Then
    // the unfinished 1 and 4, then the claimed ones, 3 reached before 6 not reached. 99 has no
    // table row and is left out.
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{2, 5, 1, 4, 3, 6}));
    // The names confirm the same: 5 reads 10/10, cut from 12, and 4 reads 0/10 for lack of a
    // record.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Task2([00ff66]10/10[-])", "Task5([00ff66]10/10[-])", "Task1([FF0000]3/10[-])",
                                                 "Task4([FF0000]0/10[-])", "Task3([00ff66]10/10[-])", "Task6([FF0000]2/10[-])"}));
    EXPECT_EQ(m_Achievements->go_msg->Count(), 6);
    EXPECT_TRUE(Visible(Entry(0)->bt_get));
    EXPECT_TRUE(Entry(3)->bt_go->get_isEnabled()) << "no record reads as state 0";
    EXPECT_FALSE(Visible(Entry(4)->bt_get)) << "a claimed reward is not offered again";
    // Entry 5 is achievement 6, claimed at only 2/10. The state alone decides: its go button is
    // disabled though the count isn't reached.
    EXPECT_FALSE(Entry(5)->bt_go->get_isEnabled());
    EXPECT_TRUE(m_Achievements->grid->repositionNow);

    // Before the first list arrived every row is at 0, in the table's order.
    UIGlobal::achievementData = nullptr;
    // Init rebuilds without entering again. The counts fall back to 0, so nothing of the earlier
    // records is kept in the screen.
    m_Achievements->Init();
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(LabelOf(Entry(1)->lb_name), "Task2([FF0000]0/10[-])");
    EXPECT_EQ(m_Achievements->go_msg->Count(), 6) << "a rebuild replaces the rows";
}

TEST_F(AchievementScreenTest, TheClaimAsksTheServerAndItsAnswerRedrawsOnlyThatEntry)
{
    // Achievement 3 has a table row but gets no record, so that the update below can bring its
    // first one.
    for (uint32_t id : {1u, 2u, 3u})
        AddAchievement(id, 10);
    HoldAchievements({MakeAchievement(1, 4, 0), MakeAchievement(2, 10, 0)});
    EnterAchievements();
    // 2 is reached and leads; 1 at 4/10 and 3 at 0/10 follow in the table's order.
    ASSERT_EQ(Listed(), (std::vector<uint32_t>{2, 1, 3}));
    Frame(); // the rows' Start
    Press(Entry(0)->bt_get);
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 140);
    EXPECT_EQ(msg::FinishAchievement::Deserialize(SentBody())->get_Id(), 2u);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{2, 1, 3})) << "the claim changes nothing itself";

    // The server's answer: the claimed entry loses its claim button in place, the others and the
    // order stay; an id without an entry and a null record change nothing.
    const std::vector<std::string> before = Names();
    Ref<UITaskMsg> claimed = Entry(0);
    m_Achievements->UpdateAchievement(MakeAchievement(2, 10, 1));
    // A first record for this id: the entry exists because of its table row, and goes from 0/10 to
    // 6/10.
    m_Achievements->UpdateAchievement(MakeAchievement(3, 6, 0));
    m_Achievements->UpdateAchievement(MakeAchievement(77, 1, 0));
    m_Achievements->UpdateAchievement(nullptr);
    EXPECT_EQ(Entry(0).Get(), claimed.Get());
    EXPECT_FALSE(Visible(claimed->bt_get));
    EXPECT_FALSE(claimed->bt_go->get_isEnabled());
    // A rebuild would have moved the claimed 2 to the end, so the unchanged order shows that
    // nothing was sorted again.
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(Names(), (std::vector<std::string>{before[0], before[1], "Task3([FF0000]6/10[-])"}));
    EXPECT_EQ(m_Achievements->go_msg->Count(), 3);
    // The record shows id, count and state of each update, and "null" for the null record. Nothing
    // else was called in between.
    EXPECT_EQ(gameui::RecordedCalls(),
              (std::vector<std::string>{"UIAchievement.UpdateAchievement(2/10/1)", "UIAchievement.UpdateAchievement(3/6/0)",
                                        "UIAchievement.UpdateAchievement(77/1/0)", "UIAchievement.UpdateAchievement(null)"}));
}

TEST_F(AchievementScreenTest, LeavingRemovesEveryEntryAndEnteringRebuildsFromTheCurrentRecords)
{
    for (uint32_t id : {1u, 2u})
        AddAchievement(id, 5);
    HoldAchievements({MakeAchievement(1, 1, 0)});
    EnterAchievements();
    ASSERT_EQ(Listed(), (std::vector<uint32_t>{1, 2}));
    m_Achievements->OnExit();
    // Both lists are empty at once, while the row objects themselves last until the frame ends.
    EXPECT_EQ(m_Achievements->taskMasList->Count(), 0);
    EXPECT_EQ(m_Achievements->go_msg->Count(), 0);
    Frame(); // the destroyed rows go at the frame's end
    EXPECT_EQ(GridChildren(), 0);
    // An update while closed finds no entry.
    m_Achievements->UpdateAchievement(MakeAchievement(1, 5, 0));
    EXPECT_EQ(m_Achievements->taskMasList->Count(), 0);

    // The records are replaced while the screen is closed. On entry 1 is claimed and 2 is reached
    // and unclaimed, so 2 now comes first.
    HoldAchievements({MakeAchievement(1, 5, 1), MakeAchievement(2, 5, 0)});
    EnterAchievements();
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{2, 1}));
    Frame();
    // Exactly two, so no row of the first visit is left beside the new ones.
    EXPECT_EQ(GridChildren(), 2);
    // A second screen is logged and takes over; destroyed, each lets go of its instance.
    ovrintest::LogCapture log;
    // The object is active, so adding the component is enough to make it take over the instance
    // and write the log line.
    Ref<UIAchievement> second = Add<UIAchievement>(MakeObject("Second"));
    EXPECT_EQ(log.CountMessagesContaining("UIAchievement more than one! at GameObject:Second"), 1u);
    EXPECT_EQ(UIAchievement::instance.Get(), second.Get());
    // The instance points at the second screen at this moment, so destroying it sets the instance
    // to null and doesn't bring the first one back.
    engine::Object::DestroyImmediate(second->get_gameObject());
    EXPECT_EQ(UIAchievement::instance.Get(), nullptr);
    // Put back by hand, because the first screen lost the instance to the second. Without this the
    // last check would pass without testing anything.
    UIAchievement::instance = m_Achievements.Get();
    engine::Object::DestroyImmediate(m_Achievements->get_gameObject());
    EXPECT_EQ(UIAchievement::instance.Get(), nullptr);
}
}
}

// The story dungeon's screens over prefab-like set-ups and tables of the tests' own rows: the
// chapter map (groups locked past the furthest reached, markers of the shown group and their
// states, the difficulty toggles, a chapter arriving while it is open), the section list (entries
// of the unlocked sections with their icons, attempts and stars, the star boxes and their claim,
// the tutorial's scroll to a section) and the sweep box (the count, the rows one a second, the
// refusals).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/CleanReward.tav.h"
#include "Game/Msg/Classes/DungeonClean.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/StarBox.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/Dungeon/DungeonParts.h"
#include "Game/UI/Dungeon/UIDungeonManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Main/ScreenMembers.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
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
using gameui::UIDungeonChapterMsg;
using gameui::UIDungeonManager;
using gameui::UIDungeonMop_Up;
using gameui::UIDungeonMop_upItem;
using gameui::UIDungeonSection;
using gameui::UIGlobal;
using gameui::UISectionMsg;
namespace corlib = tavrec::vm::corlib;

// The alias is transparent to template deduction, so Keep works out Row from the type of the Root
// it is given.
template <class Row>
using TableOf = corlib::Dictionary<uint32_t, Ref<Row>>;

// Plain values for one chapter row, copied into the table by DungeonTest::SetUp. Index k of
// demands and rewards belongs to star box k + 1: the stars it needs and the id of its reward list.
// A reward id of 0 means that the chapter has no such box, which is how 102 comes to hide its
// second one.
struct ChapterRecipe
{
    uint32_t id, type, group;
    const char* icon;
    // The x place of the marker on the map. It differs for each chapter, so a test can tell from
    // it that a marker stands where its own row says.
    float x;
    uint32_t demands[3];
    uint32_t rewards[3];
};

// Values for one section row. The teams are ids of monster waves in the order they are fought; a 0
// stands for an unused wave and is passed over when the entry looks for its leader's icon.
struct SectionRecipe
{
    uint32_t id, chapter;
    std::vector<uint32_t> teams;
};

// Normal chapters 101, 102 and 104 in group 1, 103 in group 2; elite 201 in group 1. Each has
// three sections (stars possible: 9); 102 has no second box.
const ChapterRecipe kChapters[] = {
    {101, 1, 1, "icon_forest", 10.0f, {3, 6, 9}, {501, 502, 503}},
    {102, 1, 1, "icon_missing", 20.0f, {3, 6, 9}, {501, 0, 503}},
    {103, 1, 2, "icon_forest", 30.0f, {3, 6, 9}, {501, 502, 503}},
    {104, 1, 1, "icon_forest", 40.0f, {3, 6, 9}, {501, 502, 503}},
    {201, 2, 1, "icon_forest", 50.0f, {3, 6, 9}, {501, 502, 503}},
};

// Common ground of the three screen fixtures. The screens read static config tables and static
// player data, so SetUp puts small tables in place of the present ones and TearDown puts the old
// ones back. The helpers then write rows into the swapped tables or records into UIGlobal, from
// where the screens pick them up. A derived fixture calls this SetUp first and this TearDown last,
// so that its screen is built and destroyed while the test's tables are in place.
class DungeonTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // The globals and the recorded calls are static and outlive a fixture, so they are cleared
        // here as well as in TearDown. A count of calls would otherwise include those of an
        // earlier test.
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The swaps have to come before the first row is added: the Add helpers write to whatever
        // table the static field holds at that moment, which without the swap would be the shared
        // one.
        Keep(m_Chapters, ConfigsData::cfg_FB_Chapter);
        Keep(m_Sections, ConfigsData::cfg_FB_Section);
        Keep(m_Teams, ConfigsData::cfg_MonsterTeam);
        Keep(m_Monsters, ConfigsData::cfg_Monster);
        Keep(m_Runes, ConfigsData::cfg_openRune);
        Keep(m_RuneSkills, ConfigsData::cfg_runeSkill);
        Keep(m_Rewards, ConfigsData::cfg_Reward);
        // This config is a list of ids and not a table of rows, so Keep does not fit it and the
        // same swap is written out.
        Ref<corlib::List<uint32_t>> heroesWas = ConfigsData::cfg_dungeoHero;
        m_Heroes = heroesWas.Get();
        ConfigsData::cfg_dungeoHero = tavrec::vm::New<corlib::List<uint32_t>>();
        for (const ChapterRecipe& recipe : kChapters)
        {
            auto row = tavrec::vm::New<ConfigsData::FB_Chapter>();
            row->id_max_cat = recipe.id;
            row->name = Text(("chapter " + std::to_string(recipe.id)).c_str());
            row->lvDesc = Text("Lv 10");
            row->type = recipe.type;
            row->group = recipe.group;
            row->icon = Text(recipe.icon);
            row->pos = ovrinengine::Vector3{recipe.x, 5.0f, 0.0f};
            row->demand10 = recipe.demands[0];
            row->demand20 = recipe.demands[1];
            row->demand30 = recipe.demands[2];
            row->rewards10 = recipe.rewards[0];
            row->rewards20 = recipe.rewards[1];
            row->rewards30 = recipe.rewards[2];
            Ref<TableOf<ConfigsData::FB_Chapter>> rows = ConfigsData::cfg_FB_Chapter;
            rows->Set(recipe.id, row);
            // Section ids are the chapter's id times 100 plus 1 to 3, so chapter 101 gets 10101,
            // 10102 and 10103. All have wave 7 as their one wave. With up to 3 stars each, a
            // chapter can give 9, the figure the tests expect as the total.
            for (uint32_t s = 1; s <= 3; ++s)
                AddSection({recipe.id * 100 + s, recipe.id, {7}});
        }
        // The leader is a position counted from 1, so 2 picks monster 1002 and the entries of the
        // default sections show mon_wolf. Monster 1001 gets no row of its own.
        AddTeam(7, {1001, 1002}, 2);
        AddMonster(1002, "mon_wolf");
        // Of the lists the chapters name, 501 alone exists. Lists 502 and 503 are left out, and
        // the star box test relies on that when it expects box 2 to open with no items.
        AddReward(501, {{3001, 2}, {1001, 500}});
        // Every test starts on the normal difficulty with the elite one closed. A test that needs
        // elite chapters sets openHardFB before it enters the screen.
        UIGlobal::openHardFB = false;
        UIGlobal::isNormalChapter = true;
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
    }
    // Derived fixtures destroy their screen before they call this, so the screen goes while the
    // tables it was built from are still set. Only then do the shared tables return to the static
    // fields.
    void TearDown() override
    {
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_FB_Chapter = m_Chapters.Get();
        ConfigsData::cfg_FB_Section = m_Sections.Get();
        ConfigsData::cfg_MonsterTeam = m_Teams.Get();
        ConfigsData::cfg_Monster = m_Monsters.Get();
        ConfigsData::cfg_openRune = m_Runes.Get();
        ConfigsData::cfg_runeSkill = m_RuneSkills.Get();
        ConfigsData::cfg_Reward = m_Rewards.Get();
        ConfigsData::cfg_dungeoHero = m_Heroes.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // The table's present rows kept for TearDown, the test's own empty table in their place.
    template <class Row, class Field>
    static void Keep(tavrec::gc::Root<TableOf<Row>>& was, Field& table)
    {
        // The present table goes into the fixture's Root before the field is overwritten. In the
        // other order the Root would hold the new empty table and TearDown would restore that.
        // While the test runs the static field no longer refers to the old table, so the Root is
        // what keeps it from being collected.
        Ref<TableOf<Row>> rows = table;
        was = rows.Get();
        table = tavrec::vm::New<TableOf<Row>>();
    }
    // Adds or replaces one section row, since Set with an id already present overwrites it. The
    // leader icon test uses this to give section 90001 new waves in each pass.
    static void AddSection(const SectionRecipe& recipe)
    {
        auto row = tavrec::vm::New<ConfigsData::FB_Section>();
        row->id = recipe.id;
        row->name = Text(("section " + std::to_string(recipe.id)).c_str());
        row->id_Chapter = recipe.chapter;
        // The tests read both numbers back from the entries: 5 is the right-hand side of 剩余次数:4/5,
        // and 6 is the cost in 所需体力 6.
        row->challenge_num = 5;
        row->power = 6;
        for (uint32_t team : recipe.teams)
            row->MonsterTeam->Add(team);
        Ref<TableOf<ConfigsData::FB_Section>> rows = ConfigsData::cfg_FB_Section;
        rows->Set(recipe.id, row);
    }
    // Adds a wave whose slots hold the given monsters in order. The leader is a position from 1,
    // with 0 for no leader; a monster id of 0 makes an empty slot. A leader pointing at an empty
    // slot is a table error that the entry logs, while a leader of 0 is passed over without a
    // word.
    static void AddTeam(uint32_t id, std::initializer_list<uint32_t> monsters, uint32_t leader)
    {
        auto team = tavrec::vm::New<ConfigsData::MonsterTeam>();
        team->id = id;
        team->leader = leader;
        for (uint32_t monster : monsters)
        {
            auto slot = tavrec::vm::New<ConfigsData::Team>();
            slot->id = monster;
            team->team->Add(slot);
        }
        Ref<TableOf<ConfigsData::MonsterTeam>> rows = ConfigsData::cfg_MonsterTeam;
        rows->Set(id, team);
    }
    // The icon is a sprite name looked up in the hero atlas. A name the atlas lacks makes the
    // entry fall back to item_mon_yezhu_1001.
    static void AddMonster(uint32_t id, const char* icon)
    {
        auto monster = tavrec::vm::New<ConfigsData::Monster>();
        monster->id = id;
        monster->icon = Text(icon);
        Ref<TableOf<ConfigsData::Monster>> rows = ConfigsData::cfg_Monster;
        rows->Set(id, monster);
    }
    // The items keep the order given here, and the reward panel shows them in that order: for list
    // 501 the sword comes first and the silver second.
    static void AddReward(uint32_t id, std::initializer_list<std::pair<uint32_t, uint32_t>> items)
    {
        auto list = tavrec::vm::New<ConfigsData::TxtFB_Reward>();
        list->id = id;
        for (auto [item, num] : items)
        {
            auto reward = tavrec::vm::New<ConfigsData::TxtReward>();
            reward->itemId = item;
            reward->num = num;
            list->rewards->Add(reward);
        }
        Ref<TableOf<ConfigsData::TxtFB_Reward>> rows = ConfigsData::cfg_Reward;
        rows->Set(id, list);
    }

    // One chapter of the player's. As the tests use it, state 3 is passed, 2 is the current one
    // and 1 is on record but still locked. The reward value is a set of bits for the boxes already
    // opened, with bit 0 for box 1: a value of 2 means box 2 alone, and 3 means boxes 1 and 2.
    struct Owned
    {
        uint32_t id, state, reward;
    };
    // One unlocked section. The score is its stars from 0 to 3, where 0 is unlocked but not yet
    // passed. The time is the number of attempts left, not a duration: {10101, 3, 4} shows as 4/5.
    struct Cleared
    {
        uint32_t id, score, time;
    };
    // The player's dungeon records, in the order given (the dispatcher keeps them by id).
    static void StoreDungeon(std::initializer_list<Owned> chapters, std::initializer_list<Cleared> sections)
    {
        // Each call builds a whole new record and replaces the old one, so anything a screen still
        // holds from an earlier call belongs to the replaced data. What is not listed counts as
        // not the player's. Sections are listed flat, and it is their table row that ties them to
        // a chapter.
        auto dungeon = tavrec::vm::New<msg::DungeonData>();
        auto chapterList = tavrec::vm::New<corlib::List<Ref<msg::Chapter>>>();
        for (const Owned& owned : chapters)
            chapterList->Add(Chapter(owned));
        auto sectionList = tavrec::vm::New<corlib::List<Ref<msg::Section>>>();
        for (const Cleared& cleared : sections)
            sectionList->Add(Section(cleared));
        dungeon->set_Chapters(chapterList);
        dungeon->set_Sections(sectionList);
        UIGlobal::dungeronData = dungeon;
    }
    // Makes a new object at each call. Tests put one in the place of a stored record with the same
    // id to check that a screen takes up the new object and does not stay with the one it held.
    static Ref<msg::Chapter> Chapter(const Owned& owned)
    {
        auto chapter = tavrec::vm::New<msg::Chapter>();
        chapter->set_ChapterId(owned.id);
        chapter->set_State(owned.state);
        chapter->set_Reward(owned.reward);
        return chapter;
    }
    // The record carries the server's part of a section alone. Name, cost, waves and the attempts
    // allowed come from the table row with the same id.
    static Ref<msg::Section> Section(const Cleared& cleared)
    {
        auto section = tavrec::vm::New<msg::Section>();
        section->set_SectionId(cleared.id);
        section->set_Score(cleared.score);
        section->set_Time(cleared.time);
        return section;
    }
    // Power is the stamina that the section screen and the sweep box show. The call replaces the
    // whole player record, so a screen shows the new value only after it is entered or initialised
    // again.
    static void StorePower(uint32_t power)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Power(power);
        player->set_Lv(10);
        UIGlobal::playerdata = player;
    }

    Ref<uikit::UILabel> Label(const char* name, engine::GameObject* parent) { return Add<uikit::UILabel>(MakeObject(name, parent)); }
    // The sprite sits on the button's own object because SpriteOf and GroupSprites look for it
    // there.
    Ref<uikit::UIButton> Button(const char* name, engine::GameObject* parent)
    {
        Ref<engine::GameObject> go = MakeObject(name, parent);
        Add<uikit::UISprite>(go);
        return Add<uikit::UIButton>(go);
    }
    // A label whose text was never set reads as an empty string, so a case can expect "" for
    // labels that the screen leaves alone.
    static std::string LabelOf(Ref<uikit::UILabel> label)
    {
        tavrec::vm::StringRef text = label->get_text();
        return text.Get() != nullptr ? Utf8(text) : std::string();
    }
    // Reads the object's own active flag, not whether it is visible. A part under a hidden parent
    // still counts as shown if it is switched on itself.
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }
    // The owner's object must carry a sprite, as the objects made by Button do; there is no check
    // for a missing one.
    static std::string SpriteOf(Ref<engine::Component> owner)
    {
        return Utf8(owner->get_gameObject()->GetComponent<uikit::UISprite>()->get_spriteName());
    }
    // An answer through the game's dispatcher, as the connection hands it over.
    void Dispatch(int id, Ref<tavrec::vm::ArrayOf<uint8_t>> body)
    {
        // The dispatcher is made at the first answer of a test and used again for later ones, so
        // tests that send no answers never create one.
        if (!engine::Object::op_Implicit(m_Dispatcher.Get()))
        {
            Ref<engine::GameObject> network = MakeObject("Network");
            // This has to come before the component is added, so that the manager at no time sits
            // on an active object.
            network->SetActive(false); // its start-up is the network tests' business
            m_Dispatcher = Add<gamenet::NetworkMgr>(network).Get();
        }
        // The body goes in as serialised bytes, so a test of an answer covers reading the message,
        // storing it and refreshing the open screens, not the refresh alone.
        m_Dispatcher->AnsNetWork(id, tavrec::vm::New<corlib::MemoryStream>(body));
    }
    // Marks a screen as open in the global list without opening it. The answers test needs this
    // before it dispatches, because it calls the screen's OnEnter directly and does not go through
    // the navigation.
    static void Open(gameui::UI screen)
    {
        Ref<corlib::List<gameui::UI>> open = UIGlobal::openUI;
        open->Add(screen);
    }
    // Compares the whole recorded text, arguments included, so UIGuide.CheckID3022(101) does not
    // match a call for another chapter. It counts from the last ClearRecordedCalls, and tests
    // clear the record just before the step they measure.
    static int CountOf(const std::string& call)
    {
        const std::vector<std::string> calls = gameui::RecordedCalls();
        return int(std::count(calls.begin(), calls.end(), call));
    }
    // A click as the UI kit delivers it, with UIButton.current set while the button's list runs.
    static void Click(Ref<uikit::UIButton> button) { button->get_gameObject()->SendMessage(u"OnClick"_managed); }

    tavrec::gc::Root<TableOf<ConfigsData::FB_Chapter>> m_Chapters;
    tavrec::gc::Root<TableOf<ConfigsData::FB_Section>> m_Sections;
    tavrec::gc::Root<TableOf<ConfigsData::MonsterTeam>> m_Teams;
    tavrec::gc::Root<TableOf<ConfigsData::Monster>> m_Monsters;
    // No test here adds rune rows, so both rune tables stay empty and the section screen is
    // expected to keep its rune mark hidden.
    tavrec::gc::Root<TableOf<ConfigsData::TxtOpenRune>> m_Runes;
    tavrec::gc::Root<TableOf<ConfigsData::TxtRuneSkill>> m_RuneSkills;
    tavrec::gc::Root<TableOf<ConfigsData::TxtFB_Reward>> m_Rewards;
    tavrec::gc::Root<corlib::List<uint32_t>> m_Heroes;
    tavrec::gc::Root<gamenet::NetworkMgr> m_Dispatcher;
};

// Builds the chapter map by hand, with the fields filled as its prefab would fill them. There are
// five group buttons but chapters in groups 1 and 2 only, so groups 3 to 5 can never be reached.
// The screen copies the hidden marker for each chapter of the shown group and keeps the copies in
// chapterList, which the helpers below read.
class DungeonChapterTest : public DungeonTest
{
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        Ref<engine::GameObject> go = MakeObject("Dungeon");
        m_Screen = Add<UIDungeonManager>(go).Get();
        // Entry i - 1 of both lists belongs to group i, so the button and its selection mark must
        // be added together and in order. The sprite prefab_group is a name the screen does not
        // set itself: finding it later shows that the screen left the button untouched.
        for (int i = 1; i <= 5; ++i)
        {
            Ref<uikit::UIButton> button = Button(("Group" + std::to_string(i)).c_str(), go);
            button->get_gameObject()->GetComponent<uikit::UISprite>()->set_spriteName(Text("prefab_group"));
            m_Screen->buttons->Add(button);
            m_Screen->buttonCurSp->Add(MakeObject(("Selected" + std::to_string(i)).c_str(), go));
        }
        m_Screen->tg_normal = Add<uikit::UIToggle>(MakeObject("Normal", go));
        m_Screen->tg_hard = Add<uikit::UIToggle>(MakeObject("Elite", go));
        m_Screen->chapterGroup = MakeObject("Map", go);
        m_Screen->lb_name = Label("GroupName", go);
        m_Screen->tex_map = Add<uikit::UITexture>(MakeObject("MapPicture", go));
        // The marker prefab, kept hidden.
        Ref<engine::GameObject> marker = MakeObject("Marker", go);
        Ref<UIDungeonChapterMsg> msg = Add<UIDungeonChapterMsg>(marker);
        // The parts all hang under the marker object, so a copy of the marker brings its own icon
        // and labels and does not share those of the prefab.
        msg->sp_icon = Add<uikit::UISprite>(marker);
        // The atlas has icon_forest but not the icon_missing that chapter 102 names. The second
        // sprite is the one markers fall back to, so 102 is expected to show it.
        msg->sp_icon->set_atlas(MakeAtlas("Chapters", {"icon_forest", "sign_chengbao_01"}));
        msg->button = Add<uikit::UIButton>(marker);
        msg->go_section = MakeObject("Current", marker);
        msg->lb_name = Label("Name", marker);
        msg->lb_lv = Label("Level", marker);
        msg->go_scores = MakeObject("Scores", marker);
        msg->lb_AllScores = Label("All", msg->go_scores);
        msg->lb_curScores = Label("Earned", msg->go_scores);
        msg->go_sign = MakeObject("RedDot", marker);
        marker->SetActive(false);
        m_Screen->go_chapter = marker;
        // Start runs here, so the tests enter a screen that has already started. The test about
        // entering earlier makes a fresh copy of the screen instead.
        Frame(); // Start
    }
    void TearDown() override
    {
        // The screen is destroyed at once, before the base class restores the tables, and only if
        // it still exists. Its static instance is cleared by hand, as it would otherwise still
        // refer to the destroyed screen in the next test.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIDungeonManager::instance = nullptr;
        DungeonTest::TearDown();
    }

    void Enter()
    {
        m_Screen->OnEnter();
        Frame();
    }
    // Gives null when the shown group has no marker for the chapter. Tests that use the result
    // without a check have first made sure, or take it as given, that the marker is there.
    Ref<UIDungeonChapterMsg> Marker(uint32_t id)
    {
        for (int32_t i = 0; i < m_Screen->chapterList->Count(); ++i)
            if (Ref<UIDungeonChapterMsg> marker = m_Screen->chapterList->Get(i); marker->chapterId == id)
                return marker;
        return nullptr;
    }
    // The ids in the order the screen made the markers, so comparing the result checks order and
    // number as well as content.
    std::vector<uint32_t> MarkerIds()
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Screen->chapterList->Count(); ++i)
            ids.push_back(m_Screen->chapterList->Get(i)->chapterId);
        return ids;
    }
    // Joins each button's sprite with " off" when it is disabled, so one comparison covers the
    // picture and the lock of all five buttons.
    std::vector<std::string> GroupSprites()
    {
        std::vector<std::string> sprites;
        for (int32_t i = 0; i < m_Screen->buttons->Count(); ++i)
            sprites.push_back(SpriteOf(m_Screen->buttons->Get(i)) + (m_Screen->buttons->Get(i)->get_isEnabled() ? "" : " off"));
        return sprites;
    }

    tavrec::gc::Root<UIDungeonManager> m_Screen;
};

// Chapter 103 lies in group 2, so that is the furthest group. Buttons 1 and 2 get their own
// pictures, buttons 3 to 5 the lock. The screen counts groups from 0 in toggleIndex, hence the 1
// for group 2.
TEST_F(DungeonChapterTest, EntryOpensTheFurthestGroupAndLocksTheGroupsBeyondIt)
{
    StoreDungeon({{101, 3, 0}, {102, 3, 0}, {103, 2, 0}}, {});
    Enter();
    EXPECT_EQ(GroupSprites(), (std::vector<std::string>{"ui_mlhzj_gqan_01", "ui_mlhzj_gqan_02", "ui_mlhzj_gqan_lock off",
                                                        "ui_mlhzj_gqan_lock off", "ui_mlhzj_gqan_lock off"}));
    EXPECT_EQ(m_Screen->toggleIndex, 1);
    EXPECT_EQ(LabelOf(m_Screen->lb_name), "第二章 远征之路");
    EXPECT_EQ(MarkerIds(), std::vector<uint32_t>{103});
    EXPECT_FALSE(Shown(m_Screen->buttonCurSp->Get(0)));
    EXPECT_TRUE(Shown(m_Screen->buttonCurSp->Get(1)));
    EXPECT_FALSE(m_Screen->tg_hard->get_enabled()) << "no elite chapter yet";

    // Group 1 holds the normal chapters of its rows only, in table order, at their places.
    Click(m_Screen->buttons->Get(0));
    // Chapter 104 is listed although the player does not have it: the group is filled from the
    // table, not from the player's record. Chapter 103 is missing because of its group, and 201
    // because it is elite.
    EXPECT_EQ(MarkerIds(), (std::vector<uint32_t>{101, 102, 104}));
    EXPECT_EQ(LabelOf(m_Screen->lb_name), "第一章 英雄复苏");
    EXPECT_EQ(m_Screen->go_chaptersList->Count(), 3);
    EXPECT_FLOAT_EQ(Marker(104)->get_transform()->get_localPosition().x, 40.0f);
    EXPECT_EQ(Marker(101)->get_transform()->get_parent().Get(), m_Screen->chapterGroup->get_transform().Get());

    // Leaving removes the markers and forgets the preselected group.
    m_Screen->set_Group(2);
    m_Screen->OnExit();
    Frame();
    EXPECT_EQ(m_Screen->chapterList->Count(), 0);
    // A group of 0 means that none is preselected, so the next entry would choose the furthest one
    // again.
    EXPECT_EQ(m_Screen->get_Group(), 0);
}

// The way back from a battle enters the map in the frame its copy is made, before its Start ran.
TEST_F(DungeonChapterTest, EnteredBeforeItsFirstFrameItOpensTheFurthestGroupAndItsStartAddsNoSecondClick)
{
    // Both chapters are in group 1, so group 1 is the furthest. It has three markers, 101, 102 and
    // 104, the last without a record of the player's.
    StoreDungeon({{101, 3, 0}, {102, 2, 0}}, {});
    // The copy is a new component whose Start has not run, although the original's has. OnEnter on
    // it therefore comes first, which the fixture's own screen can no longer show.
    Ref<engine::GameObject> copy = tavrec::vm::As<engine::GameObject>(engine::Object::Instantiate(m_Screen->get_gameObject()));
    Ref<UIDungeonManager> screen = copy->GetComponent<UIDungeonManager>();
    screen->OnEnter();
    EXPECT_EQ(screen->chapterList->Count(), 3);
    EXPECT_EQ(LabelOf(screen->lb_name), "第一章 英雄复苏");
    Frame(); // Start
    ovrintest::LogCapture log;
    GameLogOn logOn;
    Click(screen->buttons->Get(0));
    // The screen logs OnChange for each run of the handler. Had Start added the handler a second
    // time after OnEnter already did, one click would be logged twice.
    EXPECT_EQ(log.CountMessagesContaining("OnChange"), 1u);
    EXPECT_EQ(screen->chapterList->Count(), 3);
    // TearDown destroys m_Screen alone, so the copy has to be removed here.
    engine::Object::DestroyImmediate(copy);
}

TEST_F(DungeonChapterTest, AMarkerShowsItsChaptersStateStarsAndBox)
{
    // Set before Enter, because the entry decides whether the elite toggle can be used.
    UIGlobal::openHardFB = true;
    // 101 passed with 4 stars (box 1 of 3 stars openable), 102 current with box 1 opened and
    // 3 stars; 104 is not the player's.
    StoreDungeon({{101, 3, 0}, {102, 2, 1}, {201, 1, 0}}, {{10101, 3, 2}, {10102, 1, 2}, {10201, 3, 2}});
    Enter();
    EXPECT_TRUE(m_Screen->tg_hard->get_enabled());
    // What a marker should show. The enabled flag also says whether the marker holds a record of
    // the player's, which the last check of the loop reads from it.
    struct Case
    {
        uint32_t id;
        bool enabled, current, scores;
        const char* earned;
        bool dot;
        const char* icon;
    };
    // For 101 the stars are 3 + 1 = 4, enough for box 1 at 3, and no box is opened, so the dot
    // shows. For 102 the 3 stars are also enough, but bit 0 says that box 1 is taken, so there is
    // no dot. 104 has no record: its star labels stay empty, while its icon and name still come
    // from the table.
    const Case cases[] = {
        {101, true, false, true, "4", true, "icon_forest"},
        {102, true, true, true, "3", false, "sign_chengbao_01"},
        {104, false, false, false, "", false, "icon_forest"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Ref<UIDungeonChapterMsg> marker = Marker(c.id);
        ASSERT_NE(marker.Get(), nullptr);
        EXPECT_EQ(marker->button->get_isEnabled(), c.enabled);
        EXPECT_EQ(Shown(marker->go_section), c.current);
        EXPECT_EQ(Shown(marker->go_scores), c.scores);
        EXPECT_EQ(LabelOf(marker->lb_curScores), c.earned);
        EXPECT_EQ(LabelOf(marker->lb_AllScores), c.scores ? "9" : "");
        EXPECT_EQ(Shown(marker->go_sign), c.dot);
        EXPECT_EQ(Utf8(marker->sp_icon->get_spriteName()), c.icon);
        EXPECT_EQ(LabelOf(marker->lb_name), "chapter " + std::to_string(c.id));
        EXPECT_EQ(marker->chapter.Get() != nullptr, c.enabled);
    }

    // The elite toggle reports: its chapters replace the normal ones. A locked chapter's marker
    // is disabled without stars.
    uikit::UIToggle::current = m_Screen->tg_hard.Get();
    // The screen learns from UIToggle::current which toggle reported, so it is set around the call
    // as the kit does while a toggle's callbacks run, and cleared again afterwards.
    m_Screen->OnChangeDifficulty();
    uikit::UIToggle::current = nullptr;
    EXPECT_FALSE(UIGlobal::isNormalChapter);
    EXPECT_EQ(MarkerIds(), std::vector<uint32_t>{201});
    // Chapter 201 is on the player's record but with state 1, so having a record is not enough to
    // make a marker clickable.
    EXPECT_FALSE(Marker(201)->button->get_isEnabled());
    EXPECT_FALSE(Shown(Marker(201)->go_scores));
}

TEST_F(DungeonChapterTest, WithoutChaptersOrBeyondTheFurthestGroupNothingOpens)
{
    // No chapter of the difficulty: the buttons keep their prefab state.
    StoreDungeon({}, {});
    Enter();
    EXPECT_EQ(GroupSprites(), std::vector<std::string>(5, "prefab_group"));
    EXPECT_EQ(m_Screen->chapterList->Count(), 0);

    // A preselected group past the furthest: its button is locked and the click opens nothing.
    StoreDungeon({{101, 2, 0}}, {});
    // Leaving forgets the preselected group, so OnExit has to come before the group is set. The
    // other way round the value would be lost and the screen would open group 1.
    m_Screen->OnExit();
    // As the navigation sets it, by the name of its value.
    ASSERT_TRUE(gameui::SetScreenField(m_Screen.Get(), "Group", int32_t(3)));
    Enter();
    EXPECT_EQ(GroupSprites()[2], "ui_mlhzj_gqan_lock off");
    EXPECT_EQ(m_Screen->chapterList->Count(), 0);
    // The index still has its old value of 0; had the click on group 3 been accepted, it would be
    // 2.
    EXPECT_EQ(m_Screen->toggleIndex, 0);
}

TEST_F(DungeonChapterTest, AChapterArrivingWhileOpenUpdatesItsMarkerAndAClickOpensOnlyAPlayersChapter)
{
    StoreDungeon({{101, 3, 0}, {102, 2, 0}}, {});
    Enter();
    ASSERT_FALSE(Marker(104)->button->get_isEnabled());
    // Chapter 104 arrives as the dispatcher stores it; 103 of group 2 gets no marker here.
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    // The records are added to the stored list in place, as the screen has to notice a change in
    // data it already shows. No new entry takes place between this and the checks.
    dungeon->get_Chapters()->Add(Chapter({103, 3, 0}));
    dungeon->get_Chapters()->Add(Chapter({104, 2, 0}));
    m_Screen->UpdateCurChapter();
    m_Screen->updateChapters();
    EXPECT_TRUE(Marker(104)->button->get_isEnabled());
    EXPECT_TRUE(Shown(Marker(104)->go_section));
    // 104 already had a disabled marker, which is updated where it stands. The list therefore
    // stays at three and gets no second marker for the chapter.
    EXPECT_EQ(MarkerIds(), (std::vector<uint32_t>{101, 102, 104}));

    // Null is what a marker without a record has to pass on. Such a click must leave the current
    // chapter unset.
    m_Screen->EventClick(nullptr);
    EXPECT_EQ(m_Screen->currentChapter.Get(), nullptr);
    // The record is fetched before the click so that the check after it compares object with
    // object: the screen must take the marker's own record, not an equal one.
    Ref<msg::Chapter> tapped = Marker(101)->chapter;
    Marker(101)->get_gameObject()->SendMessage(u"OnClick"_managed);
    EXPECT_EQ(m_Screen->currentChapter.Get(), tapped.Get());
    // A newer record of the tapped chapter replaces it.
    dungeon->get_Chapters()->Set(0, Chapter({101, 3, 1}));
    m_Screen->UpdateCurChapter();
    // The tapped record had a reward of 0. Reading 1 shows that the screen found the new object by
    // its id and let go of the old one.
    EXPECT_EQ(m_Screen->currentChapter->get_Reward(), 1u);
}

// Builds the section list by hand. OnEnter reads curChapter, copies the hidden entry for each of
// the chapter's unlocked sections and draws the three star boxes; a click on a box fills the
// reward panel from the chapter's reward list. The tests then change the stored records and call
// the refresh methods, directly or through the dispatcher.
class DungeonSectionTest : public DungeonTest
{
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        // The atlas in which the leaders' icons are looked up. It has mon_wolf and mon_bear only,
        // so any other monster icon takes the fallback path.
        heroAtlas = MakeAtlas("Heroes", {"mon_wolf", "mon_bear"}).Get();
        atlases->heroAtlas = heroAtlas.Get();
        Ref<engine::GameObject> go = MakeObject("Section");
        m_Screen = Add<UIDungeonSection>(go).Get();
        m_Screen->lb_chapterName = Label("ChapterName", go);
        m_Screen->lb_power = Label("Power", go);
        m_Screen->lb_allScores = Label("AllScores", go);
        m_Screen->lb_curScores = Label("CurScores", go);
        m_Screen->lb_desc = Label("BoxCondition", go);
        m_Screen->tex_nimiMap = Add<uikit::UITexture>(MakeObject("MiniMap", go));
        m_Screen->go_teamIcon = MakeObject("TeamDot", go);
        m_Screen->go_taskIcon = MakeObject("TaskDot", go);
        m_Screen->sectionPanel = MakePanel("List", 1, go);
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Screen->sectionPanel->get_gameObject()));
        m_Screen->grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
        // The scroll test below is worked out from this height: rows sit 125 apart, so the fourth
        // one down from the top lies at -375 and the fifth at -500.
        m_Screen->grid->cellHeight = 125.0f;
        m_Screen->go_section = MakeEntry(go);
        m_Screen->go_guide = MakeObject("Hand", go);
        m_Screen->go_guide->SetActive(false);
        m_Screen->go_rune = MakeObject("Rune", go);
        m_Screen->sp_rune = Add<uikit::UISprite>(m_Screen->go_rune);
        for (int k = 1; k <= 3; ++k)
        {
            const std::string n = std::to_string(k);
            Ref<uikit::UIButton> box = Button(("Box" + n).c_str(), go);
            Ref<uikit::UISprite> sprite = box->get_gameObject()->GetComponent<uikit::UISprite>();
            Ref<engine::GameObject> anim = MakeObject(("BoxAnim" + n).c_str(), box->get_gameObject());
            Ref<uikit::UILabel> need = Label(("Need" + n).c_str(), box->get_gameObject());
            // The screen has separate fields for each box and no list, hence the branches. The
            // comma operators keep a box's four assignments in one statement, so that the branches
            // need no braces.
            if (k == 1)
                m_Screen->bt_box1 = box, m_Screen->sp_box1 = sprite, m_Screen->go_box1Anim = anim, m_Screen->lb_needScore1 = need;
            else if (k == 2)
                m_Screen->bt_box2 = box, m_Screen->sp_box2 = sprite, m_Screen->go_box2Anim = anim, m_Screen->lb_needScore2 = need;
            else
                m_Screen->bt_box3 = box, m_Screen->sp_box3 = sprite, m_Screen->go_box3Anim = anim, m_Screen->lb_needScore3 = need;
        }
        // The panel and its item prefab both start hidden. Whether the panel is active matters
        // beyond looks, as a chapter answer redraws the rewards only while it shows.
        Ref<engine::GameObject> panel = MakeObject("RewardPanel", go);
        m_Screen->ui_getReward = panel;
        m_Screen->bt_getReward = Button("Claim", panel);
        m_Screen->bt_exitReward = Button("CloseRewards", panel);
        m_Screen->rewardGrid = Add<uikit::UIGrid>(MakeObject("Rewards", panel));
        Ref<engine::GameObject> item = MakeObject("RewardItem", panel);
        Ref<gameui::UIDropItem> drop = Add<gameui::UIDropItem>(item);
        drop->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", item));
        drop->lb_num = Label("Num", item);
        item->SetActive(false);
        m_Screen->go_rewardItem = item;
        panel->SetActive(false);
        // Reward list 501 names these two items, so both need a row in the item table before a box
        // panel shows them.
        AddItem(3001, "Sword", "icon_sword");
        AddItem(1001, "Silver", "icon_stone");
        Frame(); // Start
    }
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIDungeonSection::instance = nullptr;
        DungeonTest::TearDown();
    }

    // A section entry as its prefab holds it, hidden.
    Ref<engine::GameObject> MakeEntry(engine::GameObject* parent)
    {
        Ref<engine::GameObject> go = MakeObject("Entry", parent);
        Ref<UISectionMsg> entry = Add<UISectionMsg>(go);
        // The entry has nine children: three labels, the leader's icon, three stars and the marks
        // for new and passed. The scroll test counts on that number when it expects a tenth after
        // the hand is put under an entry.
        entry->button = Add<uikit::UIButton>(go);
        entry->lb_name = Label("Name", go);
        entry->lb_times = Label("Times", go);
        entry->lb_vitality = Label("Stamina", go);
        entry->sp_icon = Add<uikit::UISprite>(MakeObject("Leader", go));
        // A name outside the atlas that the code under test never sets. If an entry still has it
        // afterwards, no leader icon was chosen.
        entry->sp_icon->set_spriteName(Text("prefab_icon"));
        entry->go_star1 = MakeObject("Star1", go);
        entry->go_star2 = MakeObject("Star2", go);
        entry->go_star3 = MakeObject("Star3", go);
        entry->go_new = MakeObject("New", go);
        entry->go_pass = MakeObject("Pass", go);
        entry->go_new->SetActive(false);
        entry->go_pass->SetActive(false);
        go->SetActive(false);
        return go;
    }
    // The chapter is looked up in the stored records, so StoreDungeon has to come first. After the
    // records are replaced the screen has to be entered again to take up the new ones.
    void Enter(uint32_t chapterId)
    {
        m_Screen->curChapter = gameui::dungeon::PlayerChapter(chapterId).Get();
        m_Screen->OnEnter();
        Frame();
    }
    std::vector<uint32_t> EntryIds()
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Screen->sectionMsgList->Count(); ++i)
            ids.push_back(m_Screen->sectionMsgList->Get(i)->section->get_SectionId());
        return ids;
    }
    // Gives null when the chapter's list has no entry for the section.
    Ref<UISectionMsg> Entry(uint32_t id)
    {
        for (int32_t i = 0; i < m_Screen->sectionMsgList->Count(); ++i)
            if (Ref<UISectionMsg> entry = m_Screen->sectionMsgList->Get(i); entry->section->get_SectionId() == id)
                return entry;
        return nullptr;
    }

    tavrec::gc::Root<UIDungeonSection> m_Screen;
    tavrec::gc::Root<uikit::UIAtlas> heroAtlas;
};

TEST_F(DungeonSectionTest, TheChapterListsItsUnlockedSectionsWithAttemptsAndStars)
{
    StorePower(42);
    // 10201 belongs to chapter 102 and stands between the others on purpose: the list has to skip
    // it and keep the order of the rest. The earned stars of chapter 101 are 3 + 2 + 0 = 5. 10103
    // has a score of 0, so it is new and not passed.
    StoreDungeon({{101, 3, 0}, {102, 2, 0}}, {{10101, 3, 4}, {10201, 0, 5}, {10102, 2, 2}, {10103, 0, 5}});
    Enter(101);
    EXPECT_EQ(EntryIds(), (std::vector<uint32_t>{10101, 10102, 10103})) << "the chapter's, in the data's order";
    EXPECT_EQ(LabelOf(m_Screen->lb_chapterName), "chapter 101");
    EXPECT_EQ(LabelOf(m_Screen->lb_power), "42");
    EXPECT_EQ(LabelOf(m_Screen->lb_allScores), "9");
    EXPECT_EQ(LabelOf(m_Screen->lb_curScores), "5");
    EXPECT_FALSE(Shown(m_Screen->go_rune)) << "no rune opens in this chapter";
    struct Case
    {
        uint32_t id;
        bool stars[3];
        bool fresh, passed;
        const char* times;
    };
    const Case cases[] = {
        {10101, {true, true, true}, false, true, "剩余次数:4/5"},
        {10102, {true, true, false}, false, true, "剩余次数:2/5"},
        {10103, {false, false, false}, true, false, "剩余次数:5/5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Ref<UISectionMsg> entry = Entry(c.id);
        EXPECT_EQ(Shown(entry->go_star1), c.stars[0]);
        EXPECT_EQ(Shown(entry->go_star2), c.stars[1]);
        EXPECT_EQ(Shown(entry->go_star3), c.stars[2]);
        EXPECT_EQ(Shown(entry->go_new), c.fresh);
        EXPECT_EQ(Shown(entry->go_pass), c.passed);
        EXPECT_EQ(LabelOf(entry->lb_times), c.times);
        EXPECT_EQ(LabelOf(entry->lb_vitality), "所需体力 6");
        EXPECT_EQ(LabelOf(entry->lb_name), "section " + std::to_string(c.id));
        EXPECT_EQ(Utf8(entry->sp_icon->get_spriteName()), "mon_wolf");
        EXPECT_TRUE(entry->button->get_isEnabled());
    }

    // A section update reaches its entry only; a chapter with no unlocked section lists nothing.
    m_Screen->UpdateUISectionMsg(Section({10103, 1, 4}));
    EXPECT_TRUE(Shown(Entry(10103)->go_star1));
    EXPECT_EQ(LabelOf(Entry(10103)->lb_times), "剩余次数:4/5");
    // Chapter 104 has three sections in the table but none on the player's record, so the list
    // must come out empty, with the entries of the chapter shown before removed.
    StoreDungeon({{101, 3, 0}, {104, 2, 0}}, {{10101, 3, 4}});
    Enter(104);
    EXPECT_TRUE(EntryIds().empty());
    EXPECT_EQ(m_Screen->sectionGoList->Count(), 0);
}

TEST_F(DungeonSectionTest, TheLeadersIconComesFromTheLastWaveTheRowNames)
{
    // Four more waves, each for one path: 8 is plain, 9 has its leader on an empty slot, 10 has no
    // leader, and 11 has a leader whose icon is not in the atlas.
    AddTeam(8, {1003}, 1);
    AddMonster(1003, "mon_bear");
    AddTeam(9, {0, 1002}, 1);
    AddTeam(10, {1002}, 0);
    AddTeam(11, {1004}, 1);
    AddMonster(1004, "mon_not_in_atlas");
    struct Case
    {
        std::vector<uint32_t> waves;
        const char* icon;
        const char* logged;
    };
    // The last wave that is not 0 decides. {7, 8, 0} uses wave 8 and gives the bear; {8, 8, 7}
    // uses wave 7, whose second slot is the wolf. Wave 9 points at an empty slot, so the error is
    // logged and the prefab's icon stays. Wave 10 keeps the icon without a log line, and wave 11
    // gets the fallback sprite.
    const Case cases[] = {
        {{8, 0, 0}, "mon_bear", nullptr},
        {{7, 8, 0}, "mon_bear", nullptr},
        {{8, 8, 7}, "mon_wolf", nullptr},
        {{9}, "prefab_icon", "怪物队列ID 9 队长设置有错"},
        {{10}, "prefab_icon", nullptr},
        {{11}, "item_mon_yezhu_1001", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.icon);
        AddSection({90001, 101, c.waves});
        ovrintest::LogCapture log;
        GameLogOn logOn;
        // A fresh copy in each pass, so the icon starts as prefab_icon again and a case that sets
        // none cannot pass on the result of the one before.
        Ref<engine::GameObject> copy = uikit::NGUITools::AddChild(m_Screen->get_gameObject(), m_Screen->go_section);
        Ref<UISectionMsg> entry = copy->GetComponent<UISectionMsg>();
        entry->section = Section({90001, 1, 3});
        entry->localSection = gameui::dungeon::SectionRow(90001).Get();
        // Switched on first, so that the check below proves SetLocalInfo turned the button off and
        // did not merely find it so.
        entry->button->set_isEnabled(true);
        entry->SetLocalInfo();
        EXPECT_EQ(Utf8(entry->sp_icon->get_spriteName()), c.icon);
        EXPECT_FALSE(entry->button->get_isEnabled()) << "not clickable before the server's record";
        EXPECT_EQ(log.CountMessagesContaining("队长设置有错"), c.logged != nullptr ? 1u : 0u);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.HasMessageContaining(c.logged));
        // The second half of an entry's set-up: SetLocalInfo fills in what the table knows, and
        // Init adds the server's record and makes the entry clickable.
        entry->Init();
        EXPECT_TRUE(entry->button->get_isEnabled());
        engine::Object::DestroyImmediate(copy);
    }
}

TEST_F(DungeonSectionTest, StarBoxesOpenOnTheirStarsEachOnItsOwnAndTheClaimNamesChapterAndBox)
{
    // 101: 6 stars, box 2 already opened (bit 1), box 1 not: box 1 and only box 1 can be opened.
    StoreDungeon({{101, 3, 2}, {102, 2, 0}}, {{10101, 3, 0}, {10102, 3, 0}});
    Enter(101);
    EXPECT_EQ(SpriteOf(m_Screen->bt_box1), "ui_fbzml_mbx_gb");
    EXPECT_EQ(SpriteOf(m_Screen->bt_box2), "ui_fbzml_ybx_dk");
    EXPECT_EQ(SpriteOf(m_Screen->bt_box3), "ui_fbzml_jbx_gb");
    EXPECT_TRUE(Shown(m_Screen->go_box1Anim));
    EXPECT_FALSE(Shown(m_Screen->go_box2Anim)) << "opened";
    EXPECT_FALSE(Shown(m_Screen->go_box3Anim)) << "9 stars needed";
    EXPECT_EQ(LabelOf(m_Screen->lb_needScore3), "9");

    Click(m_Screen->bt_box1);
    EXPECT_TRUE(Shown(m_Screen->ui_getReward));
    EXPECT_EQ(m_Screen->boxIndex, 1u);
    EXPECT_EQ(LabelOf(m_Screen->lb_desc), "[ff9000]达到[-][00ff66]3星[-][ff9000]可领取[-]");
    EXPECT_TRUE(m_Screen->bt_getReward->get_isEnabled());
    ASSERT_EQ(m_Screen->rewardItems->Count(), 2);
    Ref<gameui::UIDropItem> first = m_Screen->rewardItems->Get(0)->GetComponent<gameui::UIDropItem>();
    EXPECT_EQ(first->itemId, 3001u);
    EXPECT_EQ(first->itemNum, 2u);

    // The last message id is set to 0 first, so that 67 can only come from the click on the claim
    // button.
    gamenet::NetworkMgr::recMsgId = 0;
    Click(m_Screen->bt_getReward);
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 67);
    Ref<msg::StarBox> claim = msg::StarBox::Deserialize(SentBody());
    EXPECT_EQ(claim->get_Id(), 101u);
    EXPECT_EQ(claim->get_Num(), 1u);

    // The opened box's panel: the claim button off. A refresh shows the same box again.
    Click(m_Screen->bt_box2);
    EXPECT_FALSE(m_Screen->bt_getReward->get_isEnabled());
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    // A reward of 3 has bits 0 and 1 set, so boxes 1 and 2 both count as opened.
    dungeon->get_Chapters()->Set(0, Chapter({101, 3, 3}));
    // The screen has to take the new record from the store before the boxes and rewards are drawn
    // again, as they are drawn from the chapter it holds.
    m_Screen->UpdateChapter();
    m_Screen->ShowBox();
    m_Screen->ShowRewards();
    EXPECT_EQ(m_Screen->boxIndex, 2u);
    EXPECT_EQ(SpriteOf(m_Screen->bt_box1), "ui_fbzml_mbx_dk");
    EXPECT_FALSE(Shown(m_Screen->go_box1Anim));
    EXPECT_EQ(m_Screen->rewardItems->Count(), 0) << "list 502 is not in the table";

    // Chapter 102 has no second box.
    Enter(102);
    EXPECT_TRUE(Shown(m_Screen->bt_box1->get_gameObject()));
    // The second reward id of chapter 102 is 0, and the box is hidden outright instead of being
    // shown closed.
    EXPECT_FALSE(Shown(m_Screen->bt_box2->get_gameObject()));
}

// The dispatcher's chapter answer redraws the boxes, and the reward panel only while it shows; its
// section answer reaches the section's entry.
TEST_F(DungeonSectionTest, AnswersOfTheOpenScreenRefreshItsBoxesPanelAndEntries)
{
    // The stars are 3 + 1 = 4, so box 1 with its need of 3 can be opened and the claim button
    // starts enabled. The answer then has something to switch off.
    StoreDungeon({{101, 3, 0}}, {{10101, 3, 0}, {10102, 1, 0}});
    Open(gameui::UI::DUNGEONSECTION);
    Enter(101);
    Click(m_Screen->bt_box1);
    ASSERT_TRUE(m_Screen->bt_getReward->get_isEnabled());
    // Entering and clicking record calls of their own, so the record is cleared to count only what
    // the answer causes.
    gameui::ClearRecordedCalls();
    // Answer 51 carries a chapter and 52, further down, a section. The reward of 1 marks box 1 as
    // opened.
    Dispatch(51, msg::Chapter::SerializeToBytes(Chapter({101, 3, 1})));
    EXPECT_EQ(SpriteOf(m_Screen->bt_box1), "ui_fbzml_mbx_dk");
    EXPECT_FALSE(m_Screen->bt_getReward->get_isEnabled()) << "the open panel shows the box opened";
    EXPECT_EQ(CountOf("UIDungeonSection.ShowRewards"), 1);
    // With the panel hidden the same answer is sent again: the boxes must still be redrawn, the
    // rewards must not.
    m_Screen->ui_getReward->SetActive(false);
    gameui::ClearRecordedCalls();
    Dispatch(51, msg::Chapter::SerializeToBytes(Chapter({101, 3, 1})));
    EXPECT_EQ(CountOf("UIDungeonSection.ShowBox"), 1);
    EXPECT_EQ(CountOf("UIDungeonSection.ShowRewards"), 0) << "the hidden panel is left";

    Dispatch(52, msg::Section::SerializeToBytes(Section({10102, 3, 0})));
    EXPECT_TRUE(Shown(Entry(10102)->go_star3));
    EXPECT_EQ(LabelOf(Entry(10102)->lb_times), "剩余次数:0/5");
}

TEST_F(DungeonSectionTest, OpenedOnASectionItScrollsToItsEntryOrSaysTheChapterIsNotOpen)
{
    StoreDungeon({{101, 3, 0}}, {{10101, 3, 1}, {10102, 3, 1}, {10103, 1, 1}});
    ovrintest::LogCapture log;
    GameLogOn logOn;
    // 10401 belongs to chapter 104, which the player does not have, so the screen logs that it is
    // not open and lists nothing.
    m_Screen->Init(Section({10401, 0, 0}));
    EXPECT_TRUE(log.HasMessageContaining("此section没开通"));
    EXPECT_TRUE(EntryIds().empty());

    m_Screen->Init(Section({10103, 1, 1}));
    EXPECT_EQ(EntryIds().size(), 3u);
    Ref<UISectionMsg> pointed = m_Screen->guideSectionMsg;
    ASSERT_EQ(pointed.Get(), Entry(10103).Get());
    EXPECT_EQ(pointed->get_transform()->get_childCount(), 10) << "the hand under the entry";
    EXPECT_EQ(m_Screen->curSection.Get(), nullptr);
    struct Case
    {
        float y, panelY, clipY;
    };
    // Entries down to -375 count as in view and nothing moves. At -500 the panel is expected to
    // move by 125, one row, and the clip offset to become 500, the entry's distance from the top.
    const Case cases[] = {{-300.0f, 0.0f, 0.0f}, {-375.0f, 0.0f, 0.0f}, {-500.0f, 125.0f, 500.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.y);
        // SetGuidePanel changes both values, so they go back to 0 in each pass; otherwise a case
        // would start from the scroll of the one before.
        m_Screen->sectionPanel->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
        m_Screen->sectionPanel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
        pointed->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, c.y, 0.0f});
        m_Screen->SetGuidePanel();
        EXPECT_FLOAT_EQ(m_Screen->sectionPanel->get_transform()->get_localPosition().y, c.panelY);
        EXPECT_FLOAT_EQ(m_Screen->sectionPanel->get_clipOffset().y, c.clipY);
    }
}

// The tutorial's step 3022 is offered the chapter on entry while it is pending, and only then.
TEST_F(DungeonSectionTest, ThePendingTutorialStepIsOfferedTheChapter)
{
    StoreDungeon({{101, 3, 0}}, {{10101, 3, 0}});
    gameui::UIGuide::instance = tavrec::vm::New<gameui::UIGuide>().Get();
    UIGlobal::UIGuideId = tavrec::vm::New<corlib::List<uint32_t>>();
    Ref<corlib::List<uint32_t>> steps = UIGlobal::UIGuideId;
    // The pass without the step has to come first, since the step stays in the list once it is
    // added.
    for (bool pending : {false, true})
    {
        SCOPED_TRACE(pending);
        if (pending)
            steps->Add(3022);
        gameui::ClearRecordedCalls();
        Enter(101);
        EXPECT_EQ(CountOf("UIGuide.CheckID3022(101)"), pending ? 1 : 0);
    }
    // The instance is static and DungeonTest::TearDown does not clear it by name, so it is dropped
    // here.
    gameui::UIGuide::instance = nullptr;
}

// The team dot follows the formation's red-dot check: an open empty slot while an owned hero
// stands nowhere in the formation lights it, at entry and at each refresh the dispatcher makes.
TEST_F(DungeonSectionTest, TheTeamDotShowsWhileTheFormationHasAnOpenSlotForAnIdleHero)
{
    StoreDungeon({{101, 3, 0}}, {{10101, 3, 0}});
    Enter(101);
    EXPECT_FALSE(Shown(m_Screen->go_teamIcon)) << "no heroes";
    auto hero = tavrec::vm::New<msg::Hero>();
    hero->set_Cid(7);
    auto heroes = tavrec::vm::New<msg::HeroData>();
    heroes->set_Hero(tavrec::vm::New<corlib::List<Ref<msg::Hero>>>());
    heroes->get_Hero()->Add(hero);
    UIGlobal::heroData = heroes;
    auto open = tavrec::vm::New<msg::TeamData>();
    // The value reads the other way round from its name: 1 is a slot that can be used, 0 a locked
    // one. The slot has no hero set, so hero 7 could go there and the dot lights.
    open->set_Lock(1);
    auto team = tavrec::vm::New<msg::HeroTeam>();
    team->set_Team(tavrec::vm::New<corlib::List<Ref<msg::TeamData>>>());
    team->get_Team()->Add(open);
    UIGlobal::heroTeam = team;
    m_Screen->SetTeamSign();
    EXPECT_TRUE(Shown(m_Screen->go_teamIcon));
    Enter(101);
    EXPECT_TRUE(Shown(m_Screen->go_teamIcon)) << "entered again";
    open->set_Lock(0);
    m_Screen->SetTeamSign();
    EXPECT_FALSE(Shown(m_Screen->go_teamIcon)) << "the slot locked";
    UIGlobal::heroData = nullptr;
    UIGlobal::heroTeam = nullptr;
}

TEST_F(DungeonSectionTest, ScoresTheServerCannotSendAndSectionsTheTableLacksAreLoggedNotShown)
{
    ovrintest::LogCapture log;
    GameLogOn logOn;
    // 77777 has no row in the section table. It must be left out with a log line, while the
    // section next to it is still listed.
    StoreDungeon({{101, 3, 0}}, {{10101, 2, 1}, {77777, 3, 1}});
    Enter(101);
    EXPECT_EQ(EntryIds(), std::vector<uint32_t>{10101});
    EXPECT_TRUE(log.HasMessageContaining("section 77777 is not in the section table"));
    // A score has to be 0 to 3. The 4 is refused with a log line, and the two stars from the
    // stored score of 2 stay as they were, with the third still off.
    m_Screen->UpdateUISectionMsg(Section({10101, 4, 1}));
    Ref<UISectionMsg> entry = Entry(10101);
    EXPECT_TRUE(Shown(entry->go_star2)) << "the marks stay as they were";
    EXPECT_FALSE(Shown(entry->go_star3));
    EXPECT_EQ(log.CountMessagesContaining("has a score of 4"), 1u);
}

// Builds the sweep box on a hidden object. Show brings it up with a count taken from the stamina,
// the sweep button sends a request for the section held by UIFightReady, and Answer plays the
// server's reply into the box. From then on the rows appear with the game's clock, which the tests
// move on with Seconds.
class DungeonSweepTest : public DungeonTest
{
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        Ref<engine::GameObject> go = MakeObject("Sweep");
        // Hidden before the component is added, so nothing of the box runs until Show.
        go->SetActive(false);
        m_Box = Add<UIDungeonMop_Up>(go).Get();
        m_Box->lb_mop_upTime = Label("Stamina", go);
        m_Box->lb_mop_up = Label("Count", go);
        m_Box->bt_mop_up = Button("Sweep", go);
        m_Box->bt_close = Button("Close", go);
        m_Box->bt_plus = Button("Plus", go);
        m_Box->bt_subtract = Button("Minus", go);
        m_Box->scrollView = MakePanel("Rows", 1, go);
        m_Box->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Box->scrollView->get_gameObject()));
        Ref<engine::GameObject> row = MakeObject("Row", go);
        Ref<UIDungeonMop_upItem> item = Add<UIDungeonMop_upItem>(row);
        item->lb_NumOfTime = Label("Title", row);
        item->lb_heroExp = Label("HeroExp", row);
        item->lb_exp = Label("Exp", row);
        item->lb_silver = Label("Silver", row);
        item->grid = MakeObject("Icons", row);
        item->go_otherLable = MakeObject("Nothing", row);
        Ref<engine::GameObject> icon = MakeObject("Icon", row);
        Ref<gameui::UIDropItem> drop = Add<gameui::UIDropItem>(icon);
        drop->sp_icon = Add<uikit::UISprite>(MakeObject("Sprite", icon));
        icon->SetActive(false);
        item->go_item = icon;
        row->SetActive(false);
        m_Box->go_mop_up_item = row;
        AddItem(3001, "Sword", "icon_sword");
        // The box takes the section to sweep from this instance. Section 10101 is the id the
        // request must carry, and the refusal test sets the section to null to check that then
        // nothing is sent.
        m_Ready = tavrec::vm::New<gameui::UIFightReady>().Get();
        m_Ready->curSection = Section({10101, 3, 5}).Get();
        gameui::UIFightReady::instance = m_Ready.Get();
    }
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_Box.Get()))
            engine::Object::DestroyImmediate(m_Box->get_gameObject());
        UIDungeonMop_Up::instance = nullptr;
        gameui::UIFightReady::instance = nullptr;
        DungeonTest::TearDown();
    }
    // The object has to be active for the frame to run Start, and Init comes after that. Init sets
    // the count from the stored stamina, so a test that checks the starting count calls StorePower
    // before this.
    void Show()
    {
        m_Box->get_gameObject()->SetActive(true);
        Frame(); // Start
        m_Box->Init();
    }
    // Each sweep is a pair of its number and its items as id and count, in the order the server
    // would list them, which need not be by number. The reply goes straight to the box's own
    // AnsNetWork as serialised bytes, past the dispatcher. Refusals leave the sweeps out and send
    // an empty list.
    void Answer(uint32_t result, std::initializer_list<std::pair<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>>> sweeps = {})
    {
        auto answer = tavrec::vm::New<msg::DungeonClean>();
        answer->set_Result(result);
        auto rewards = tavrec::vm::New<corlib::List<Ref<msg::CleanReward>>>();
        for (const auto& [num, items] : sweeps)
        {
            auto reward = tavrec::vm::New<msg::CleanReward>();
            reward->set_Num(num);
            auto list = tavrec::vm::New<corlib::List<Ref<msg::ItemList>>>();
            for (auto [id, count] : items)
            {
                auto item = tavrec::vm::New<msg::ItemList>();
                item->set_Id(id);
                item->set_Num(count);
                list->Add(item);
            }
            reward->set_Items(list);
            rewards->Add(reward);
        }
        answer->set_Rewards(rewards);
        m_Box->AnsNetWork(73, tavrec::vm::New<corlib::MemoryStream>(msg::DungeonClean::SerializeToBytes(answer)));
    }
    // True only when both buttons are on, so a false result says that at least one of them is off,
    // not that both are.
    bool ButtonsOn() { return m_Box->bt_mop_up->get_isEnabled() && m_Box->bt_close->get_isEnabled(); }
    // Runs whole frames that add up to the given time. Half a frame is taken off the limit so that
    // rounding in the sum cannot add one frame too many: with frames of 1/8 s, 0.875 gives exactly
    // 7.
    static void Seconds(float seconds)
    {
        for (float t = 0.0f; t < seconds - kFrame / 2; t += kFrame)
            Frame();
    }

    tavrec::gc::Root<UIDungeonMop_Up> m_Box;
    tavrec::gc::Root<gameui::UIFightReady> m_Ready;
};

TEST_F(DungeonSweepTest, TheCountCyclesWithinWhatTheStaminaAllows)
{
    struct Case
    {
        uint32_t stamina, from;
        bool plus;
        uint32_t to;
    };
    // The expected values fit 5 stamina a sweep and at most 10 sweeps: 23 allows 4, 4 allows none,
    // and 80 would allow 16 but is cut to 10. Plus beyond the top goes back to 1, and minus from 1
    // goes to the top. With 4 stamina plus therefore stays at 1, while minus gives 0.
    const Case cases[] = {
        {23, 4, true, 1}, {23, 3, true, 4}, {23, 1, false, 4}, {23, 2, false, 1},
        {4, 1, true, 1},  {4, 1, false, 0}, {80, 10, true, 1}, {80, 1, false, 10},
    };
    Show();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stamina) + (c.plus ? " plus from " : " minus from ") + std::to_string(c.from));
        StorePower(c.stamina);
        m_Box->num = c.from;
        Click(c.plus ? m_Box->bt_plus : m_Box->bt_subtract);
        EXPECT_EQ(m_Box->num, c.to);
        EXPECT_EQ(LabelOf(m_Box->lb_mop_up), "扫荡" + std::to_string(c.to) + "次");
    }
    StorePower(23);
    m_Box->Init();
    EXPECT_EQ(LabelOf(m_Box->lb_mop_upTime), "体力: 23");
}

TEST_F(DungeonSweepTest, TheTutorialsSweepStepKeepsTheCountAtOne)
{
    UIGlobal::UIGuideId = tavrec::vm::New<corlib::List<uint32_t>>();
    Ref<corlib::List<uint32_t>> steps = UIGlobal::UIGuideId;
    steps->Add(3024);
    // Stamina of 50 would start the count at 10, so the 1 below comes from the pending step 3024
    // alone.
    StorePower(50);
    Show();
    EXPECT_EQ(m_Box->num, 1u);
    Click(m_Box->bt_plus);
    // The step fixes only the starting value: the buttons still change the count, and the next
    // Init sets it back to 1.
    EXPECT_EQ(m_Box->num, 2u);
    m_Box->Init();
    EXPECT_EQ(m_Box->num, 1u);
    EXPECT_EQ(LabelOf(m_Box->lb_mop_up), "扫荡1次");
}

TEST_F(DungeonSweepTest, RowsComeInSweepOrderOneASecondWithTheListScrollingAfterEachButTheLast)
{
    StorePower(50);
    Show();
    EXPECT_EQ(m_Box->num, 10u);
    // Set directly so that the request asks for as many sweeps as the answer below holds.
    m_Box->num = 3;
    gamenet::NetworkMgr::recMsgId = 0;
    Click(m_Box->bt_mop_up);
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 73);
    Ref<msg::DungeonClean> sent = msg::DungeonClean::Deserialize(SentBody());
    EXPECT_EQ(sent->get_Id(), 10101u);
    EXPECT_EQ(sent->get_Num(), 3u);
    EXPECT_FALSE(ButtonsOn());

    // The sweeps arrive as 3, 1, 2 to show that the box sorts them. Item 1006 becomes the
    // experience, 1001 the silver and 1007 the heroes' experience; other items become icons. The
    // first sweep has item 3001 twice, which must give two icons and not one with the sum.
    Answer(0, {{3, {{1006, 30}, {1001, 300}}}, {1, {{1006, 10}, {1001, 100}, {1007, 5}, {3001, 1}, {3001, 2}}}, {2, {{1001, 200}}}});
    auto titles = [this] {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < m_Box->rewardsGo->Count(); ++i)
            shown.push_back(LabelOf(m_Box->rewardsGo->Get(i)->GetComponent<UIDungeonMop_upItem>()->lb_NumOfTime));
        return shown;
    };
    // The first row appears with the answer itself, without the wait that the later ones have.
    EXPECT_EQ(titles(), std::vector<std::string>{"第1次扫荡"});
    EXPECT_FALSE(ButtonsOn()) << "until the last row";
    // Just short of a second, so still one row. The next half second passes the mark with some
    // room, which keeps the check from depending on the exact frame.
    Seconds(0.875f);
    EXPECT_EQ(titles().size(), 1u);
    Seconds(0.5f);
    EXPECT_EQ(titles(), (std::vector<std::string>{"第1次扫荡", "第2次扫荡"}));
    // One row is 260 high, and the list moves up by that much to bring the next row into view.
    EXPECT_FLOAT_EQ(m_Box->scrollView->get_transform()->get_localPosition().y, 260.0f);
    Seconds(1.0f);
    EXPECT_EQ(titles(), (std::vector<std::string>{"第1次扫荡", "第2次扫荡", "第3次扫荡"}));
    EXPECT_FALSE(ButtonsOn());
    // The buttons come back about a second after the last row, not together with it.
    Seconds(1.0f);
    EXPECT_TRUE(ButtonsOn());
    // Three rows make two scrolls, 2 times 260. The clip offset goes the opposite way by the same
    // amount, so the visible window stays in place while the rows move.
    EXPECT_FLOAT_EQ(m_Box->scrollView->get_transform()->get_localPosition().y, 520.0f) << "no scroll after the last";
    EXPECT_FLOAT_EQ(m_Box->scrollView->get_clipOffset().y, -520.0f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(m_Box->rewardsGo->Get(i)->get_transform()->get_localPosition().y, -260.0f * float(i));

    Ref<UIDungeonMop_upItem> first = m_Box->rewardsGo->Get(0)->GetComponent<UIDungeonMop_upItem>();
    EXPECT_EQ(LabelOf(first->lb_exp), "10");
    EXPECT_EQ(LabelOf(first->lb_silver), "100");
    EXPECT_EQ(LabelOf(first->lb_heroExp), "获得上阵英雄经验 5");
    EXPECT_FALSE(Shown(first->go_otherLable));
    ASSERT_EQ(first->grid->get_transform()->get_childCount(), 2);
    EXPECT_FLOAT_EQ(first->grid->get_transform()->GetChild(1)->get_localPosition().x, 100.0f);
    // The icons keep the order of the items, 100 apart, so the second one is the later entry of
    // item 3001 with its count of 2.
    EXPECT_EQ(first->grid->get_transform()->GetChild(1)->GetComponent<gameui::UIDropItem>()->itemNum, 2u);
    Ref<UIDungeonMop_upItem> third = m_Box->rewardsGo->Get(2)->GetComponent<UIDungeonMop_upItem>();
    EXPECT_TRUE(Shown(third->go_otherLable)) << "only experience and silver";

    // Hiding the box clears its rows.
    m_Box->get_gameObject()->SetActive(false);
    EXPECT_EQ(m_Box->rewardsGo->Count(), 0);
    EXPECT_FLOAT_EQ(m_Box->scrollView->get_transform()->get_localPosition().y, 0.0f);
}

// A section answer refreshes the box while it shows; a reward icon of the pre-battle list shows
// the item with the count the player holds (the last stack's).
TEST_F(DungeonSweepTest, TheBoxRefreshesOnASectionAnswerAndARewardIconShowsTheHeldCount)
{
    StoreDungeon({{101, 3, 0}}, {{10101, 3, 5}});
    StorePower(50);
    Show();
    // Show calls Init itself, so the record is cleared after it and the 1 counts the answer's
    // refresh alone.
    gameui::ClearRecordedCalls();
    Dispatch(52, msg::Section::SerializeToBytes(Section({10101, 3, 4})));
    EXPECT_EQ(CountOf("UIDungeonMop_Up.Init"), 1);
    m_Box->get_gameObject()->SetActive(false);
    gameui::ClearRecordedCalls();
    Dispatch(52, msg::Section::SerializeToBytes(Section({10101, 3, 3})));
    EXPECT_EQ(CountOf("UIDungeonMop_Up.Init"), 0) << "hidden";

    auto bag = tavrec::vm::New<msg::ItemData>();
    auto items = tavrec::vm::New<corlib::List<Ref<msg::Item>>>();
    // Two stacks of the same item. The click reports 9, the last stack's count, and not the sum of
    // 13.
    for (uint32_t num : {4u, 9u})
    {
        auto item = tavrec::vm::New<msg::Item>();
        item->set_ItemId(3001);
        item->set_Num(num);
        items->Add(item);
    }
    bag->set_Items(items);
    UIGlobal::itemData = bag;
    Ref<engine::GameObject> go = MakeObject("RewardIcon");
    Ref<gameui::UIDungeonRewardItem> icon = Add<gameui::UIDungeonRewardItem>(go);
    icon->itemId = 3001;
    gameui::ClearRecordedCalls();
    go->SendMessage(u"OnClick"_managed);
    // The bag has no item 3002, and the icon still opens the information with a count of 0.
    icon->itemId = 3002;
    go->SendMessage(u"OnClick"_managed);
    const std::vector<std::string> calls = gameui::RecordedCalls();
    EXPECT_EQ(calls, (std::vector<std::string>{"UIPopupManager.ShowItemInfo(3001,9)", "UIPopupManager.ShowItemInfo(3002,0)"}));
}

TEST_F(DungeonSweepTest, ARefusalSaysWhyAndGivesTheButtonsBack)
{
    struct Case
    {
        uint32_t result;
        std::string call;
    };
    // Results 1 and 2 share one text, and 4 opens a purchase box instead of showing a tip. For the
    // unknown 9 the player sees nothing and the result is only logged, yet the buttons must come
    // back all the same.
    const Case cases[] = {
        {1, "UIBoxManager.CommonTips(扫荡失败)"},   {2, "UIBoxManager.CommonTips(扫荡失败)"},
        {3, "UIBoxManager.CommonTips(扫荡次数不足)"}, {4, "UIBoxManager.CommonBuy(1)"},
        {5, "UIBoxManager.CommonTips(副本次数不够)"}, {9, ""},
    };
    StorePower(50);
    Show();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        // The capture is made inside the loop, so the check for result 9 reads the log lines of
        // its own pass only.
        ovrintest::LogCapture log;
        GameLogOn logOn;
        Click(m_Box->bt_mop_up);
        ASSERT_FALSE(ButtonsOn());
        gameui::ClearRecordedCalls();
        Answer(c.result);
        EXPECT_TRUE(ButtonsOn());
        std::vector<std::string> calls = gameui::RecordedCalls();
        // The box may refresh itself on a refusal, which is recorded too. Those entries are taken
        // out so that the comparison sees just what the player is told.
        std::erase(calls, "UIDungeonMop_Up.Init");
        EXPECT_EQ(calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        EXPECT_EQ(m_Box->rewardsGo->Count(), 0);
        if (c.result == 9)
            EXPECT_TRUE(log.HasMessageContaining("unknown sweep result 9"));
    }
    // Without a section to sweep nothing is sent and the buttons stay.
    m_Ready->curSection = nullptr;
    // With the id at 0 before the click, a 0 after it shows that no request went out.
    gamenet::NetworkMgr::recMsgId = 0;
    Click(m_Box->bt_mop_up);
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_TRUE(ButtonsOn());
}

// Entered again inside another button's click (the city's dungeon button, once the map is loaded),
// the map still opens its furthest group: the group's click is not refused as a nested one, and
// the outer button is current again afterwards.
TEST_F(DungeonChapterTest, EnteredAgainInsideAnotherButtonsClickItOpensTheFurthestGroup)
{
    // Both chapters are in group 1, so the second entry has to open group 1 with its three markers
    // again.
    StoreDungeon({{101, 3, 0}, {102, 2, 0}}, {});
    Enter();
    m_Screen->OnExit();
    Frame();
    ASSERT_EQ(m_Screen->chapterList->Count(), 0);
    Ref<uikit::UIButton> outer = Add<uikit::UIButton>(MakeObject("CityDungeonButton"));
    // Stands for the time during which the outer button's click list runs. The kit lets a click
    // through only while no button is current, so the screen has to set this aside for its own
    // click and put it back.
    uikit::UIButton::current = outer;
    m_Screen->OnEnter();
    EXPECT_EQ(uikit::UIButton::current.Get(), outer.Get());
    // The field is static; left set, it would make the kit refuse the clicks of later tests.
    uikit::UIButton::current = nullptr;
    EXPECT_EQ(MarkerIds(), (std::vector<uint32_t>{101, 102, 104}));
    EXPECT_EQ(LabelOf(m_Screen->lb_name), "第一章 英雄复苏");
}
}
}

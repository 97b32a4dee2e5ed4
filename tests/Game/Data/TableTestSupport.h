/*
 * Runs table-reader tests from lists of cases: each case names a table, supplies or loads its
 * text, and states what the read should leave behind. The runners pass the text to
 * ConfigsData::ReadConfigText, then call the case's own lambda to print the resulting fields and
 * compare them with the expected text. The tables are static dictionaries and the debug hook
 * writes to one shared vector, so state carries over between cases unless it is cleared. The order
 * is therefore clear, start the recorder, read, compare.
 */
#pragma once
// What the table tests share: a managed string as text, and the class of what a call raises.

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableColumns.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace tabletest
{
// Gives null a visible text of its own, so a comparison can tell a null string from an empty one.
inline std::string Text(const TavrecString* text)
{
    return text == nullptr ? "<null>" : tavrec::vm::String::ToUtf8(text);
}

// The class name of the managed exception the call raises, or "" when none.
template <class F>
std::string Thrown(F call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        // The wrapper carries the managed exception object, and the object's header leads to its
        // class. Only this wrapper type is caught; any other C++ exception passes through to the
        // caller.
        return reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name;
    }
    return "";
}
}

// The tables' tests share their fixtures, the debug hook's recorder and the runs of their case tables.
namespace tabletest
{
using namespace tavrec::vm;
using gamedata::ConfigsData;

// The observer is a plain function that can't capture anything, so what it records has to live in
// a global. Being inline, it is one vector for all the sources that include this header.
inline std::vector<std::string> s_Hooked;

inline void RecordHook(TavrecString* text)
{
    s_Hooked.push_back(text == nullptr ? "<null>" : String::ToUtf8(text));
}

// Records what reaches the debug hook for the test's length.
class HookRecorder
{
public:
    HookRecorder()
    {
        // Drops what an earlier recorder left behind, so Calls() starts empty for each new
        // recorder.
        s_Hooked.clear();
        gamedata::SetDebugObserver(&RecordHook);
    }
    // Resets the observer to null, not to a previous one, so recorders must not overlap: the first
    // to end would silence the other.
    ~HookRecorder() { gamedata::SetDebugObserver(nullptr); }
    // Returns the shared vector itself, so the contents change as soon as another recorder is
    // constructed.
    const std::vector<std::string>& Calls() const { return s_Hooked; }
};

inline std::string Fixture(const char* table)
{
    // Binary mode keeps the file's line endings as they are. A file that can't be opened gives an
    // empty text without raising anything here.
    std::ifstream file(std::string(OVRIN_TABLE_FIXTURES) + "/" + table + ".csv", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void Read(const char* name, const std::string& text)
{
    ConfigsData::ReadConfigText(String::New(name), String::New(text.c_str()));
}

// Every dictionary this file's tables fill, emptied so a test sees only its own rows.
inline void ClearTables()
{
    // Empties the dictionaries in place. cfg_LocalData is not among them, so tests that fill it
    // must clear it themselves, as LocalDataStore does.
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    t->cfg_ItemData->Clear();
    t->cfg_heroSummon->Clear();
    t->cfg_hero->Clear();
    t->cfg_Monster->Clear();
    t->cfg_MonsterTeam->Clear();
    t->cfg_properties->Clear();
    t->cfg_quality->Clear();
    t->cfg_HeroAwakeItem->Clear();
    t->cfg_HeroSkill->Clear();
    t->cfg_HeroBuff->Clear();
    t->cfg_TxtEff->Clear();
    t->cfg_runeSkill->Clear();
    t->cfg_boxTip->Clear();
    t->cfg_shopData->Clear();
    t->cfg_shopFresh->Clear();
    t->cfg_Exp->Clear();
    t->cfg_playerLeader->Clear();
    t->cfg_Formation->Clear();
    t->cfg_IntesifyMoney->Clear();
    t->cfg_FB_Chapter->Clear();
    t->cfg_FB_Section->Clear();
    t->cfg_Reward->Clear();
    t->cfg_herosroadReward->Clear();
    t->cfg_challengReward->Clear();
    t->cfg_compoundReward->Clear();
    t->cfg_vip->Clear();
    t->cfg_consumeTime->Clear();
    t->cfg_signIn->Clear();
    t->cfg_levelUpRewards->Clear();
    t->cfg_headIcon->Clear();
    t->cfg_honorLv->Clear();
    t->cfg_teamSlotLv->Clear();
    t->cfg_openLv->Clear();
    t->cfg_openRune->Clear();
    t->cfg_openRefineProperty->Clear();
    t->cfg_refine->Clear();
    t->cfg_refineProperty->Clear();
    t->cfg_heroSuit->Clear();
    t->cfg_awakeSuit->Clear();
    t->cfg_resolve->Clear();
    t->cfg_arena_rankReward->Clear();
    t->cfg_city->Clear();
    t->cfg_CityMap->Clear();
    t->cfg_SceneMap->Clear();
    t->cfg_RuneAI->Clear();
    t->cfg_ChallengeFb->Clear();
    t->cfg_bossData->Clear();
    t->cfg_bossReward->Clear();
    t->cfg_herosRoad->Clear();
    t->cfg_dialogue->Clear();
    t->cfg_task->Clear();
    t->cfg_achievement->Clear();
    t->cfg_guideTask->Clear();
    t->cfg_guideDialouge->Clear();
    t->cfg_HOFGlory->Clear();
    t->cfg_Gift->Clear();
    t->cfg_Giftlist->Clear();
    t->cfg_itemGuide->Clear();
    t->cfg_itemSystemGuide->Clear();
    t->cfg_loadingTips->Clear();
    t->cfg_notice->Clear();
    t->cfg_noShowString->Clear();
    t->cfg_checkInRewards->Clear();
    t->cfg_luckyRoller->Clear();
    t->cfg_open_goldRoller->Clear();
    t->cfg_wanted->Clear();
    t->cfg_dailyQuiz->Clear();
    t->cfg_dailyQuizRewards->Clear();
    t->cfg_liveness->Clear();
    t->cfg_livenessRewards->Clear();
    t->cfg_onlineRewards->Clear();
    t->cfg_monCheckInRewards->Clear();
    t->cfg_monCheckInChange->Clear();
    t->cfg_checkerboard->Clear();
    t->cfg_checkerboardAngle->Clear();
    t->cfg_OpenActivities->Clear();
    t->cfg_open_consumeRank->Clear();
    t->cfg_open_limitedLvUp->Clear();
    t->cfg_open_cornucopia->Clear();
    t->cfg_growUp->Clear();
    t->cfg_open_ctsConsume->Clear();
    t->cfg_open_ctsConsumeReward->Clear();
}

template <class... V>
std::string Fields(const V&... values)
{
    // Each value is followed by a space, the last one too: Fields(1, "a") gives "1 a ", so
    // expected texts must end with a space.
    std::ostringstream out;
    ((out << values << ' '), ...);
    return out.str();
}

// A table's fixture row read: the fields it leaves and what reached the debug hook.
struct FixtureCase
{
    const char* table;
    // Called only after the read, so the lambda must look its row up when it runs.
    std::function<std::string()> fields;
    std::string expected;
    // Compared exactly: left out, it demands that nothing reaches the hook.
    std::vector<std::string> hooked = {};
};

template <size_t N>
void ExpectFixtureRows(const FixtureCase (&cases)[N])
{
    for (const FixtureCase& c : cases)
    {
        // A new recorder for each table keeps one table's hook strings out of the next comparison.
        // The tables themselves are not cleared here, and an exception from Read ends the loop.
        HookRecorder hook;
        Read(c.table, Fixture(c.table));
        EXPECT_EQ(c.fields(), c.expected) << c.table;
        EXPECT_EQ(hook.Calls(), c.hooked) << c.table;
    }
}

// A table text read alone: what it raises ("" when the table reads), the fields it leaves and
// what reached the debug hook.
struct EdgeCase
{
    const char* table;
    std::string text;
    const char* thrown;
    std::function<std::string()> fields;
    std::string expected;
    std::vector<std::string> hooked = {};
};

template <size_t N>
void ExpectEdgeCases(const EdgeCase (&cases)[N])
{
    for (const EdgeCase& c : cases)
    {
        ClearTables();
        HookRecorder hook;
        // The fields are checked even when the read raises, which pins down the rows stored before
        // the failure.
        EXPECT_EQ(Thrown([&] { Read(c.table, c.text); }), c.thrown) << c.table << ": " << c.text;
        EXPECT_EQ(c.fields(), c.expected) << c.table << ": " << c.text;
        EXPECT_EQ(hook.Calls(), c.hooked) << c.table << ": " << c.text;
    }
}

template <class E>
std::string ListText(const Ref<tavrec::vm::corlib::List<E>>& list)
{
    std::ostringstream out;
    out << '[';
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if (i > 0)
            out << ' ';
        // Decided at compile time, so number lists need no itemId member. Numbers print as "[1
        // 2]", items as "[101:5 102:1]", and an empty list as "[]".
        if constexpr (std::is_arithmetic_v<E>)
            out << list->Get(i);
        else
            out << list->Get(i)->itemId << ':' << list->Get(i)->itemNum;
    }
    return out.str() + ']';
}
}

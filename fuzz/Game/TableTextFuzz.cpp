// Any table text through every parser by name: the input's first byte picks the table, the rest is
// its text. A parser either reads the text or ends the run the way a bad strict cell or a short row
// does (FormatException, IndexOutOfRangeException, and for the grouped tables KeyNotFoundException
// and ArgumentOutOfRangeException); nothing else may escape, and nothing crashes.
// The colon readers take the same text.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Data/ToolCSV.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace
{
const char* const kTables[] = {
    "Msgtip", "Jewel", "Baowu", "Material", "Debris", "Consume", "VirtualItem", "HeroSoul", "Equipt", "MonsterTeam", "Monster",
    "ExpLv", "Leader", "ShopData", "HeroPto", "Hero", "Formation", "EquiptStreng", "Quality", "HeroAwakeItem", "ShopFresh",
    "Wing", "NoSuchTable", "HeroSkill", "HeroBuff", "TxtEff", "RuneSkill", "LocalData", "FB_Chapter", "FB_Section",
    "FB_NormalReward", "FB_EliteReward", "BoxRewards", "GiftBagReward", "ArenaReward", "BossReward", "HerosRoadRewards",
    "ChallengeFbReward", "CompoundReward", "Vip", "ConsumeTime", "SignIn", "LevelUpRewards", "HeadIcon", "HonorLv",
    "TeamSlotOpenLv", "OpenLv", "OpenRune", "Refine_Open", "Refine_Consume", "Refine_Value", "HeroSuit", "AwakeSuit", "Resolve",
    "ArenaRankReward", "City", "CityMap", "SceneMap", "RuneAI", "ChallengeFB", "BossData", "BossRewards", "HerosRoad",
    "DungeoHero", "Dialogue", "Task", "MainTaskData", "WeekTask", "AchievementData", "GuideTask", "GuideDialouge", "HOFGlory",
    "Gift", "Giftlist", "ItemsGuide", "ItemSystemGuide", "LoadingTips", "Notice", "NoShowString", "CheckInRewards",
    "LuckyRoller", "GoldRoller", "Wanted", "DailyQuiz", "DailyQuizReward", "Liveness", "LivenessReward", "OnlineReward",
    "MonCheckInRewards", "MonCheckInChange", "Checkerboard", "CheckerboardAngle", "OpenActivities", "ConsumeRank",
    "LimitedLvUp", "Cornucopia", "GrowUp", "CtsConsume", "CtsConsumeReward",
};

// Runs the call; only the ends of a loading run that the tables allow may be raised.
template <class F>
void Expect(F call, bool mayEndTheRun)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        const char* name = reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name;
        // A short row or a bad strict cell; a reward continuation before any group (no such key);
        // a wanted group out of order (no such list element).
        const bool endsTheRun = std::strcmp(name, "FormatException") == 0 || std::strcmp(name, "IndexOutOfRangeException") == 0 ||
                                std::strcmp(name, "KeyNotFoundException") == 0 || std::strcmp(name, "ArgumentOutOfRangeException") == 0;
        if (!mayEndTheRun || !endsTheRun)
            std::abort();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tavrec::vm;
    static const bool s_Started = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game"});
        // The parsers' summaries need no scene here.
        gamedata::SetDebugObserver([](TavrecString*) {});
        return true;
    }();
    (void)s_Started;
    if (size < 1)
        return 0;
    const char* table = kTables[data[0] % (sizeof kTables / sizeof kTables[0])];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.find('\0') != std::string::npos)
        return 0;
    // Each input reads into empty tables, as the game's first load does: rows the tables kept from
    // earlier inputs (every new id adds one) grew the run past its memory limit.
    gamedata::ConfigsData::StaticCtor();
    StringRef managed = String::New(text.c_str());
    Expect([&] { gamedata::ConfigsData::ReadConfigText(String::New(table), managed); }, true);
    Expect([&] { gamedata::ToolCSV::ReadTXT(managed); }, false);
    Expect([&] { gamedata::ToolCSV::ReadReceive(managed); }, false);
    return 0;
}

// The battle's music by mode and its jingles: the clip each mode asks the resources for, each
// start logged, and one jingle per result however long its state lasts.

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::WarType;
using gamebattle::ZemmoManager;
using gamedata::ConfigsData;

// The resource paths asked for, in order; none of them is there.
std::vector<std::string> s_Asked;
// Matches the resourcesInPath hook's signature. The result vector is left untouched, so a lookup
// gets no ids back and the tests judge a sound by its request alone.
void RecordAsked(const std::string& path, std::vector<int32_t>&)
{
    s_Asked.push_back(path);
}

class BattleSoundTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // The whole hook table is copied before one entry is replaced, so TearDown can put it back
        // and later tests don't reach this recorder.
        m_Previous = GetResourceTableHooks();
        GetResourceTableHooks().resourcesInPath = &RecordAsked;
        s_Asked.clear();
        // The table is reached through the class's statics and outlives a test, hence the Clear in
        // TearDown. The names carry no folder: "chapter" is expected to be requested as
        // "audio/chapter".
        auto names = ConfigsData::Statics()->cfg_LocalData;
        for (const auto& [key, name] : {std::pair{"SoundWarChapter", "chapter"}, std::pair{"SoundWarArena", "arena"},
                                        std::pair{"SoundWarContend", "city"}, std::pair{"SoundWin", "win"},
                                        std::pair{"SoundFail", "fail"}})
            names->Set(Managed(key), Managed(name));
    }
    void TearDown() override
    {
        GetResourceTableHooks() = m_Previous;
        ConfigsData::Statics()->cfg_LocalData->Clear();
        BattleTest::TearDown();
    }

    // Compares whole paths, case included: requests are expected in lower case, though the log
    // lines spell the folder "Audio/".
    static int Asked(const std::string& path) { return int(std::count(s_Asked.begin(), s_Asked.end(), path)); }

    ResourceTableHooks m_Previous;
};

TEST_F(BattleSoundTest, EachModePlaysItsMusic)
{
    struct Case
    {
        WarType mode;
        const char* path;
    };
    // Wanted shares Chapter's clip and functionaltest shares Contend's. The last four modes expect
    // bg_zhanduo, which is not among the names SetUp stores.
    const Case cases[] = {
        {WarType::Chapter, "audio/chapter"},    {WarType::Wanted, "audio/chapter"},    {WarType::Arena, "audio/arena"},
        {WarType::Contend, "audio/city"},       {WarType::functionaltest, "audio/city"}, {WarType::BossMode, "audio/bg_zhanduo"},
        {WarType::HeroWar, "audio/bg_zhanduo"}, {WarType::VSMODE, "audio/bg_zhanduo"}, {WarType::VSPVP, "audio/bg_zhanduo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Needed for each case because modes share clips: without it Wanted would count two
        // requests for "audio/chapter", one left over from Chapter.
        s_Asked.clear();
        Ref<ZemmoManager> battle = StartBattle();
        m_Made.push_back(battle->get_gameObject().Get());
        battle->wartype = c.mode;
        ovrintest::LogCapture log;
        battle->OnPlaySoundBG();
        EXPECT_EQ(Asked(c.path), 1);
        EXPECT_TRUE(log.HasMessageContaining("ZemmoManager: music Audio/")) << "its start is logged";
    }
    // A table without the mode's name costs the music, logged, and nothing else.
    ConfigsData::Statics()->cfg_LocalData->Clear();
    // Cleared before the battle starts, so the empty check below covers the start as well as the
    // music call.
    s_Asked.clear();
    Ref<ZemmoManager> battle = StartBattle();
    battle->wartype = WarType::Chapter;
    ovrintest::LogCapture log;
    battle->OnPlaySoundBG();
    EXPECT_TRUE(s_Asked.empty());
    EXPECT_EQ(log.CountMessagesContaining("no sound named by the local data's SoundWarChapter"), 1u);
    EXPECT_FALSE(log.HasMessageContaining("ZemmoManager: music"));
}

TEST_F(BattleSoundTest, EachResultPlaysItsJingleOnce)
{
    for (const auto& [state, path] : {std::pair{ZemmoManager::Win, "audio/win"}, std::pair{ZemmoManager::Fail, "audio/fail"}})
    {
        SCOPED_TRACE(path);
        s_Asked.clear();
        Ref<ZemmoManager> battle = StartBattle();
        m_Made.push_back(battle->get_gameObject().Get());
        OpenSides(battle);
        // The result is forced rather than fought for, so the updates below begin with the battle
        // already decided.
        battle->warstate = state;
        ovrintest::LogCapture log;
        // Thirty steps of 0.05 make 1.5 seconds in the same state; a jingle started on each update
        // would be counted 30 times instead of once.
        for (int i = 0; i < 30; ++i)
            battle->ZemmoUpdate(0.05f);
        EXPECT_EQ(Asked(path), 1);
        EXPECT_EQ(Asked(state == ZemmoManager::Win ? "audio/fail" : "audio/win"), 0);
        EXPECT_EQ(log.CountMessagesContaining("ZemmoManager: jingle Audio/"), 1u);
        // Shows that the updates did handle the result, beyond playing its sound.
        EXPECT_TRUE(battle->Is_GameOver);
    }
}
}
}

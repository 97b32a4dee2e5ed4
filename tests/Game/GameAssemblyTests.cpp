// The game is one assembly: a class of any of its folders is found by name from any other, as the
// engine's name lookups (a script's class, GetComponent(string), type lookups) find them. And the
// game's settings from the player's command line.

#include "Game/UI/Rank/UIHallofFame.tav.h"
#include "Game/UI/ScreenEnums.tav.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

using namespace tavrec::vm;
using nettest::NetClient;
using nettest::PumpUntil;

namespace
{
TavrecImage* ImageOf(const char* assembly)
{
    TavrecAssembly* opened = tavrec::api::AssemblyOpen(tavrec::api::RootDomain(), assembly);
    return opened != nullptr ? tavrec::api::AssemblyImage(opened) : nullptr;
}
}

TEST(GameAssembly, EveryFoldersClassesAreFoundByNameInTheOneAssembly)
{
    const TavrecImage* game = ImageOf("Game");
    ASSERT_NE(game, nullptr);
    struct Row
    {
        const char* nameSpace;
        const char* name;
    };
    const Row rows[] = {
        {"", "NetworkMgr"},
        {"NetworkSendHandler", "SendHandler"},
        {"Pelloran.Wexa", "WexaSocket"}, // Game/Net
        {"", "UIGlobal"},
        {"", "UIPopupManager"}, // Game/UI
        {"", "Debuger"},        // Game/Login
        {"", "ZemmoManager"},   // Game/Battle
        {"", "L_wwwLoad"},
        {"Mes", "LoadType"},
        {"", "ResLoad"}, // Game/Data
    };
    for (const Row& row : rows)
        EXPECT_NE(tavrec::api::ClassFromName(game, row.nameSpace, row.name), nullptr)
            << row.nameSpace << "." << row.name;
    // The messages stay in their own assembly, which the game references.
    EXPECT_EQ(tavrec::api::ClassFromName(game, "Msg", "PlayerData"), nullptr);
    EXPECT_NE(tavrec::api::ClassFromName(ImageOf("Assembly-CSharp"), "Msg", "PlayerData"), nullptr);
}

// The numbers the screens read message fields by, as the messages' Parts give them.
TEST(GameAssembly, TheScreensEnumerationsHoldTheMessagesNumbers)
{
    using gameui::ClosingType;
    using gameui::PkFightType;
    using gameui::SlotSType;
    using HallOfFame = gameui::UIHallofFame::UIType;
    const std::pair<int, int> values[] = {
        {int(SlotSType::WEAPON), 1},
        {int(SlotSType::ARMOUR), 2},
        {int(SlotSType::NECKLACE), 3},
        {int(SlotSType::BOOT), 4},
        {int(SlotSType::WING), 5},
        {int(SlotSType::SIT), 6},
        {int(HallOfFame::ALLFIGHT), 0},
        {int(HallOfFame::HERONUM), 1},
        {int(HallOfFame::HEROFIGHT), 2},
        {int(HallOfFame::HEROAWAKE), 3},
        {int(HallOfFame::GLORY), 4},
        {int(PkFightType::VSPVP), 1},
        {int(PkFightType::VS_FriendPk), 2},
        {int(PkFightType::VSMODE), 3},
        {int(PkFightType::VS_TeamPVPSeq), 4},
        {int(ClosingType::CAMPFIGHTRESULT), 5},
        {int(ClosingType::WANTED), 7},
    };
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(values[i].first, values[i].second) << "row " << i;
    const TavrecImage* game = ImageOf("Game");
    for (const char* name : {"SlotSType", "ClosingType", "PkFightType", "UIHallofFame"})
        EXPECT_NE(tavrec::api::ClassFromName(game, "", name), nullptr) << name;
}

TEST(GameAssembly, TheFormerFolderAssembliesAreGone)
{
    for (const char* former : {"GameNet", "GameUI", "GameLogin", "GameBattle"})
        EXPECT_EQ(ImageOf(former), nullptr) << former;
}

// The player's -gate setting, on the engine's command line, takes the place of the level's gate.
TEST_F(NetClient, TheGateSettingTakesThePlaceOfTheLevelsGate)
{
    const std::string gate = "127.0.0.1:" + std::to_string(server.GatePort());
    const char* const arguments[] = {"OvrinPlayer", "-gate", gate.c_str()};
    SetupCommandLine(3, arguments);
    manager->GateIP = String::New("192.0.2.1"); // the level's, unreachable
    manager->GatePort = 9;
    manager->Start();
    EXPECT_EQ(String::ToUtf8(manager->GateIP.Get()), "127.0.0.1");
    EXPECT_EQ(manager->GatePort, server.GatePort());
    EXPECT_TRUE(PumpUntil([&] { Frame(); }, [&] { return server.RequestCount("GATE") > 0; }))
        << "the server list request reaches the set gate";
    const char* const none[] = {"OvrinPlayer"};
    SetupCommandLine(1, none);
}

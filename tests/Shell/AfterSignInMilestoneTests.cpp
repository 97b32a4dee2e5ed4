// The state after sign-in as a user proves it: the player built beside the tests runs
// tests/Game/scripts/after-sign-in.txt against the game-server double over
// tests/Game/doubles/worlds/after-sign-in.json, whose pushes follow the login; the holders the
// player logs at the end (F10, a developer build's key) are compared field by field with the
// double's world as its "world" command gives it, and the request log with the follow-ups.

#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using nlohmann::json;

// Every message field (capitalised key) of the world's record the client's record names holds the
// same value there; a mismatch names the place and both values.
void ExpectSameFields(const json& world, const json& client, const std::string& where, const std::vector<std::string>& fields)
{
    ASSERT_TRUE(client.is_object()) << where << " is not held by the client: " << client.dump();
    for (const std::string& field : fields)
    {
        if (!world.contains(field))
            continue;
        EXPECT_EQ(client.value(field, json()), world[field]) << where << "." << field;
    }
}

// The world's list against the client's, record by record in order.
void ExpectSameRecords(const json& world, const json& client, const std::string& where, const std::vector<std::string>& fields)
{
    ASSERT_TRUE(world.is_array()) << where;
    ASSERT_TRUE(client.is_array()) << where << ": " << client.dump();
    ASSERT_EQ(client.size(), world.size()) << where << ": the client holds " << client.dump();
    for (size_t i = 0; i < world.size(); ++i)
        ExpectSameFields(world[i], client[i], where + "[" + std::to_string(i) + "]", fields);
}

// The request log's lines as JSON, heartbeats left out.
std::vector<json> Requests(const std::string& log)
{
    std::vector<json> requests;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (json request = json::parse(line, nullptr, false); request.is_object() && request.value("id", 0) != 1)
            requests.push_back(request);
    return requests;
}

TEST(AfterSignInMilestone, TheClientsStateEqualsTheWorldAfterThePushes)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameScript(folder, "after-sign-in.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const json answer = json::parse(run.world, nullptr, false);
    ASSERT_TRUE(answer.is_object() && answer.value("ok", false)) << run.world;
    const json& player = answer["world"]["players"]["10001"];
    const json state = LoggedState(run.output);
    ASSERT_TRUE(state.is_object()) << run.output;

    // The pushes changed the world as a server would: the stack 3 -> 5, the new hero, the task's
    // progress, the liveness score.
    EXPECT_EQ(player["bag"][0]["Num"], 5);
    EXPECT_EQ(player["heroes"].back()["Cid"], 102);
    EXPECT_EQ(player["tasks"][1]["Num"], 2);
    EXPECT_EQ(player["liveness"]["Score"], 65);
    EXPECT_EQ(player["heroTeam"]["Formation"]["Slot"][0]["Id"], 102);
    EXPECT_EQ(player["mail"].size(), 1u);
    EXPECT_EQ(player["boss"]["Con"], 640000);

    ExpectSameFields(player, state["playerdata"], "playerdata",
                     {"Nickname", "Lv", "Silver", "Gold", "Power", "Exp", "FightCapability", "BagNum"});
    EXPECT_EQ(state["playerdata"]["Accid"], answer["world"]["accounts"][""]["Accid"]);
    ExpectSameRecords(player["bag"], state["bag"], "bag", {"NetId", "ItemId", "Num"});
    ExpectSameRecords(player["heroes"], state["heroes"], "heroes", {"Cid", "ActorId", "Lv", "Quality", "Exp"});
    ExpectSameRecords(player["tasks"], state["tasks"], "tasks", {"TaskId", "Type", "Num", "State"});
    ExpectSameFields(player["liveness"], state["liveness"], "liveness", {"Score", "Prize"});
    ASSERT_TRUE(state["heroTeam"].is_object()) << state.dump();
    ExpectSameRecords(player["heroTeam"]["Team"], state["heroTeam"]["Team"], "heroTeam.Team", {"Slot", "HeroId", "Lock", "Leader"});
    ExpectSameFields(player["heroTeam"]["Formation"], state["heroTeam"]["Formation"], "heroTeam.Formation", {"Id"});
    ExpectSameRecords(player["heroTeam"]["Formation"]["Slot"], state["heroTeam"]["Formation"]["Slot"], "heroTeam.Formation.Slot",
                      {"Slot", "Id"});
    ExpectSameRecords(player["mail"], state["mail"], "mail", {"EmailId", "Fid", "Name", "Title", "Content", "State"});
    // The boss's life has no holder outside a battle: the change is dispatched and logged without one.
    EXPECT_NE(run.output.find("Recv Msg from server: id=129"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("-==================640000"), std::string::npos) << run.output;
    // Each channel's history holds the world's lines of its Type, in order.
    for (int channel = 1; channel <= 5; ++channel)
    {
        json lines = json::array();
        for (const json& line : player["chat"])
            if (line["Type"] == channel)
                lines.push_back(line);
        ExpectSameRecords(lines, state["chat"][std::to_string(channel)], "chat " + std::to_string(channel),
                          {"Type", "Name", "Id", "Content"});
    }

    // The follow-ups: the login answered Result 0 asks for the player's record with its Accid, and
    // no request of the run is a fault.
    const std::vector<json> requests = Requests(run.requests);
    size_t login = requests.size();
    for (size_t i = 0; i < requests.size(); ++i)
    {
        EXPECT_EQ(requests[i].value("fault", ""), "") << requests[i].dump();
        if (requests[i].value("id", 0) == 2 && login == requests.size())
            login = i;
    }
    ASSERT_LT(login, requests.size()) << run.requests;
    ASSERT_LT(login + 1, requests.size()) << run.requests;
    EXPECT_EQ(requests[login + 1].value("id", 0), 8) << run.requests;
    EXPECT_EQ(requests[login + 1]["body"].value("Accid", 0), answer["world"]["accounts"][""]["Accid"]) << run.requests;
}
}
}

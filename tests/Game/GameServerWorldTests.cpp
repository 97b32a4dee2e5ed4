// The game-server double serving a world (tests/Game/doubles/game_server.py --world): requests
// sent as the client frames them, answers read back with the project's generated classes and with
// libprotobuf's, the request log, the control commands, and the requests it refuses to answer.

#include "Game/Msg/Classes/AltarReward.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/MsgServerTime.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "tests/Game/DoubleConnection.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include "msg.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/json_util.h>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace tavrec::vm;

namespace
{
using gametest::Connection;

Ref<corlib::MemoryStream> Stream(const std::string& bytes)
{
    auto array = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Data()[i] = uint8_t(bytes[i]);
    return New<corlib::MemoryStream>(array);
}

std::string Text(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

std::string Login(const std::string& uid)
{
    Msg::Login login;
    login.set_pf(1);
    login.set_uid(uid);
    login.set_tokenkey("not-logged-in-the-clear");
    return login.SerializeAsString();
}

std::string PlayerDataRequest(uint32_t accid)
{
    Msg::PlayerData request;
    request.set_accid(accid);
    return request.SerializeAsString();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The double over a world of tests/Game/doubles/worlds, its request log in a folder of the test's.
class WorldDoubleTest : public ::testing::Test
{
protected:
    explicit WorldDoubleTest(const std::string& world)
        : server("--world " OVRIN_GAME_WORLDS "/" + world + " --log '" + log.File("requests.log") + "'")
    {
    }
    void SetUp() override { ASSERT_TRUE(server.Started()); }

    ovrintest::TemporaryFolder log;
    nettest::ServerDouble server;
};

class GameServerWorld : public WorldDoubleTest
{
protected:
    GameServerWorld() : WorldDoubleTest("sample.json") {}
};

class GameServerCityWorld : public WorldDoubleTest
{
protected:
    GameServerCityWorld() : WorldDoubleTest("city.json") {}
};

class GameServerHeroesWorld : public WorldDoubleTest
{
protected:
    GameServerHeroesWorld() : WorldDoubleTest("heroes.json") {}
};

class GameServerShopsWorld : public WorldDoubleTest
{
protected:
    GameServerShopsWorld() : WorldDoubleTest("shops.json") {}
    // The world's pushes right after the login: the bag, then the tasks.
    static void ReadThePushes(Connection& game)
    {
        EXPECT_EQ(game.Answer().first, 10);
        EXPECT_EQ(game.Answer().first, 110);
        EXPECT_EQ(game.Answer().first, 44);
    }
};

class GameServerDungeonWorld : public WorldDoubleTest
{
protected:
    GameServerDungeonWorld() : WorldDoubleTest("dungeon.json") {}
};

class GameServerBagWorld : public WorldDoubleTest
{
protected:
    GameServerBagWorld() : WorldDoubleTest("bag.json") {}
};

class GameServerNewPlayerWorld : public WorldDoubleTest
{
protected:
    GameServerNewPlayerWorld() : WorldDoubleTest("new-player.json") {}
};

class GameServerTutorialWorld : public WorldDoubleTest
{
protected:
    GameServerTutorialWorld() : WorldDoubleTest("tutorial.json") {}
};

class GameServerDailyWorld : public WorldDoubleTest
{
protected:
    GameServerDailyWorld() : WorldDoubleTest("daily.json") {}
};
}

TEST_F(GameServerWorld, SignsInFromTheWorldAndAnswersThePlayersRecord)
{
    Connection gate(server.GatePort());
    gate.Request(7, "");
    auto [listId, listBody] = gate.Answer();
    ASSERT_EQ(listId, 7);
    Ref<msg::ServerList> list = msg::ServerList::Deserialize(Stream(listBody));
    ASSERT_EQ(list->get_Servers()->Count(), 1);
    EXPECT_EQ(Text(list->get_Servers()->Get(0)->get_Name()), "Loopback 1");
    EXPECT_EQ(int(list->get_Servers()->Get(0)->get_Port()), server.GamePort());

    Connection game(server.GamePort());
    game.Request(2, Login(""));
    auto [loginId, loginBody] = game.Answer();
    ASSERT_EQ(loginId, 2);
    Ref<msg::Login> login = msg::Login::Deserialize(Stream(loginBody));
    EXPECT_EQ(login->get_Result(), 0);
    EXPECT_EQ(login->get_Accid(), 10001u);

    game.Request(8, PlayerDataRequest(10001));
    auto [dataId, dataBody] = game.Answer();
    ASSERT_EQ(dataId, 8);
    Ref<msg::PlayerData> player = msg::PlayerData::Deserialize(Stream(dataBody));
    EXPECT_EQ(Text(player->get_Nickname()), "Rook");
    EXPECT_EQ(player->get_Lv(), 12u);
    EXPECT_EQ(player->get_Accid(), 10001u);
    Msg::PlayerData peer;
    ASSERT_TRUE(peer.ParseFromString(dataBody));
    EXPECT_EQ(peer.nickname(), "Rook");
    EXPECT_EQ(peer.silver(), 5200u);
    EXPECT_FALSE(peer.has_vip()) << "only the world's fields are carried";

    // The world changes on command and the next answer carries the change.
    EXPECT_EQ(server.Command(
                  R"({"cmd": "world", "op": "set", "path": "players.10001.Nickname", "value": "Bishop"})"),
              R"({"ok": true})");
    game.Request(8, PlayerDataRequest(10001));
    EXPECT_EQ(Text(msg::PlayerData::Deserialize(Stream(game.Answer().second))->get_Nickname()), "Bishop");

    // The log: one JSON line a request, the token by its length only.
    server.Requests("GAME", 3);
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_NE(
        lines.find(R"x("body": {"Pf": 1, "Tokenkey": "(23 characters)", "Uid": ""}, "fault": "", "id": 2)x"),
        std::string::npos)
        << lines;
    EXPECT_NE(
        lines.find(
            R"("body": {"Accid": 10001}, "fault": "", "id": 8, "name": "ID_PlayerData", "refused": "", "server": "GAME")"),
        std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("not-logged-in-the-clear"), std::string::npos);
}

TEST_F(GameServerWorld, RequestsItCannotServeAreLoggedAsFaultsAndTheDoubleServesOn)
{
    Connection game(server.GamePort());
    game.Request(8, PlayerDataRequest(10001)); // before the login
    game.Request(7, "");                       // the gate's request on GAME
    game.Request(999, "\x08\x01");             // no message has the id
    game.Request(8, "\xff\xff");               // does not parse
    game.Request(2, Login("nobody"));          // an account the world does not hold
    auto [id, body] = game.Answer();
    ASSERT_EQ(id, 2) << "the faulted requests are not answered";
    EXPECT_EQ(msg::Login::Deserialize(Stream(body))->get_Result(), 1);
    const std::string faults = server.Command(R"({"cmd": "requests", "server": "GAME", "count": 5})");
    for (const char* fault : {"request before the login", "the server list is the gate's",
                              "no message for id 999", "body is not a valid Msg.PlayerData"})
        EXPECT_NE(faults.find(fault), std::string::npos) << fault << "\n" << faults;
    Connection gate(server.GatePort());
    gate.Request(8, PlayerDataRequest(10001)); // the game server's request on the gate
    gate.Request(7, "");
    EXPECT_EQ(gate.Answer().first, 7) << "the double serves on";
    EXPECT_NE(
        server.Command(R"({"cmd": "requests", "server": "GATE", "count": 2})").find("is not the gate's"),
        std::string::npos);
}

TEST_F(GameServerWorld, ControlCommandsPushSetTheClockSeedAndCut)
{
    Connection game(server.GamePort());
    game.Request(2, Login(""));
    ASSERT_EQ(game.Answer().first, 2);
    // An unasked answer carries only the fields given: the generated class's has-flags show which.
    EXPECT_EQ(server.Command(R"({"cmd": "push", "server": "GAME", "id": 8, "body": {"Gold": 90}})"),
              R"({"ok": true})");
    auto [pushedId, pushed] = game.Answer();
    ASSERT_EQ(pushedId, 8);
    Ref<msg::PlayerData> change = msg::PlayerData::Deserialize(Stream(pushed));
    EXPECT_TRUE(change->hasGold);
    EXPECT_EQ(change->get_Gold(), 90u);
    EXPECT_FALSE(change->hasNickname);
    EXPECT_FALSE(change->hasLv);

    EXPECT_EQ(server.Command(R"({"cmd": "clock", "fixed": 1700000000})"),
              R"({"ok": true, "now": 1700000000})");
    game.Request(6, "");
    EXPECT_EQ(msg::MsgServerTime::Deserialize(Stream(game.Answer().second))->get_Servertime(), 1700000000u);

    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "seed", "file": "worlds/nosuch.json"})")
                  .rfind(R"({"ok": false)", 0),
              0u);
    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "seed", "file": "worlds/sample.json"})"),
              R"({"ok": true})");
    EXPECT_EQ(server.Command(R"({"cmd": "fault", "server": "GAME", "kind": "cut", "bytes": 3})"),
              R"({"ok": true})");
    game.Request(8, PlayerDataRequest(10001));
    EXPECT_EQ(game.Answer().first, -1) << "the answer was cut inside its header and the connection closed";
    EXPECT_EQ(server.Command(R"({"cmd": "nosuch"})"), R"({"ok": false, "error": "unknown command"})");
}

// A test account started at a tutorial step: its pending ids follow each player record, and a
// FinishGuide takes a pending id off and is answered with the id, a non-pending one too.
TEST_F(GameServerWorld, AnAccountStartedAtAGuideStepHasThoseStepsPendingUntilEachIsFinished)
{
    EXPECT_EQ(server.Command(R"({"cmd": "guide", "accid": 10001, "at": 3030})"),
              R"({"ok": true, "guides": [3030, 3031, 3032, 3034, 3035]})");
    EXPECT_EQ(server.Command(R"({"cmd": "guide", "accid": 10001, "at": 3005})"), R"({"ok": false, "error": "no guide step 3005"})");
    Connection game(server.GamePort());
    game.Request(2, Login(""));
    ASSERT_EQ(game.Answer().first, 2);
    auto pending = [&game]() {
        game.Request(8, PlayerDataRequest(10001));
        EXPECT_EQ(game.Answer().first, 8);
        auto [id, body] = game.Answer();
        EXPECT_EQ(id, 136);
        Msg::Guide guide;
        EXPECT_TRUE(guide.ParseFromString(body));
        return std::vector<uint32_t>(guide.guides().begin(), guide.guides().end());
    };
    EXPECT_EQ(pending(), (std::vector<uint32_t>{3030, 3031, 3032, 3034, 3035}));
    for (uint32_t id : {3031u, 3031u})
    {
        Msg::FinishGuide finish;
        finish.set_id(id);
        game.Request(137, finish.SerializeAsString());
        auto [answerId, body] = game.Answer();
        EXPECT_EQ(answerId, 137);
        Msg::FinishGuide answer;
        EXPECT_TRUE(answer.ParseFromString(body));
        EXPECT_EQ(answer.id(), id);
    }
    EXPECT_EQ(pending(), (std::vector<uint32_t>{3030, 3032, 3034, 3035}));
}

TEST(GameServerWorldFile, AWorldWithAMissingFieldIsAClearErrorAtStart)
{
    ovrintest::TemporaryFolder folder;
    std::ofstream(folder.File("broken.json")) << R"({"accounts": {"": {"Accid": 1}}, "servers": []})";
    int status = -1;
    const std::string output =
        ovrintest::RunCommandOutput(std::string("/usr/bin/python3 " OVRIN_NET_DOUBLE " --world '") +
                                        folder.File("broken.json") + "' 2>&1",
                                    &status);
    EXPECT_EQ(status, 2) << output;
    EXPECT_EQ(output, "game_server: " + folder.File("broken.json") + ": missing field \"players\"\n");
    std::ofstream(folder.File("record.json")) << R"({"accounts": {"": {}}, "servers": [], "players": {}})";
    EXPECT_NE(ovrintest::RunCommandOutput(std::string("/usr/bin/python3 " OVRIN_NET_DOUBLE " --world '") +
                                              folder.File("record.json") + "' 2>&1",
                                          &status)
                  .find("accounts[] is missing field \"Accid\""),
              std::string::npos);
}

namespace
{
// A request body from protobuf text ("Fid: 10002") for the message its id carries, through libprotobuf.
std::string PeerBody(const char* messageName, const char* text)
{
    const google::protobuf::Descriptor* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(std::string("Msg.") +
                                                                                  messageName);
    EXPECT_NE(descriptor, nullptr) << messageName;
    if (descriptor == nullptr)
        return {};
    std::unique_ptr<google::protobuf::Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get())) << text;
    return message->SerializeAsString();
}

// An answer as libprotobuf reads it, on one line.
std::string PeerText(const char* messageName, const std::string& body)
{
    const google::protobuf::Descriptor* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(std::string("Msg.") +
                                                                                  messageName);
    std::unique_ptr<google::protobuf::Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    EXPECT_TRUE(message->ParseFromString(body));
    return message->ShortDebugString();
}

// The next answer, which must have this id, as libprotobuf reads it.
std::string Next(Connection& game, int id, const char* kind)
{
    auto [got, body] = game.Answer();
    EXPECT_EQ(got, id) << kind;
    return got == id ? PeerText(kind, body) : std::string();
}

// A row of the worlds' request tables: the request sent and the answers it must bring.
struct RequestRow
{
    int id;
    const char* requestClass;
    const char* request;
    std::vector<std::pair<int, std::string>> answers; // none for a refusal
};

// Reads the answers a request must bring, in order, and checks each one's id and its text: its
// class is the one `classes` gives its id, else `otherwise`.
void ExpectAnswers(Connection& game, const std::vector<std::pair<int, std::string>>& answers,
                   const std::map<int, const char*>& classes, const char* otherwise)
{
    for (const auto& [answerId, text] : answers)
    {
        auto [id, body] = game.Answer();
        EXPECT_EQ(id, answerId) << text;
        const auto named = classes.find(answerId);
        if (id == answerId)
            EXPECT_EQ(PeerText(named != classes.end() ? named->second : otherwise, body), text);
    }
}

// Waits until the double has handled every request sent so far (a refusal answers nothing), so that
// a control command lands after them: the control socket is served apart from the game's.
void SettleRequests(Connection& game)
{
    game.Request(6, "");
    ASSERT_EQ(game.Answer().first, 6);
}

// Signs in and reads the login's answer and whatever the world pushes after it, up to the clock's
// answer to a request sent after the login.
void SignInPastThePushes(Connection& game, const std::string& account)
{
    game.Request(2, Login(account));
    game.Request(6, "");
    for (int id = 0; id != 6;)
        id = game.Answer().first;
}

// Sends a fight frame from one member of a room and checks that every member hears it relayed.
void ExpectRelayedToEveryMember(Connection& sender, const std::string& frame,
                                std::initializer_list<Connection*> members, const std::string& why = "")
{
    sender.Request(142, frame);
    for (Connection* member : members)
        EXPECT_EQ(member->Answer(), std::make_pair(142, frame)) << why;
}

// Each refusal is in the request log with its reason.
void ExpectRefusals(const ovrintest::TemporaryFolder& log, std::initializer_list<const char*> reasons)
{
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged : reasons)
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}
}

// A new day ("day") moves the clock a day on and clears both sign-ins' signed-today bits, and the
// signed-in client is told the time and its bits: each sign-in is made again the next day, the
// days signed before kept, and again refused the same day.
TEST_F(GameServerWorld, TheNextDayLetsEachSignInBeMadeAgain)
{
    Connection game(server.GamePort());
    game.Request(2, Login(""));
    ASSERT_EQ(game.Answer().first, 2);
    EXPECT_EQ(server.Command(R"({"cmd": "clock", "fixed": 1700000000})"), R"({"ok": true, "now": 1700000000})");
    const struct
    {
        int id;
        const char* requestClass; // null: an empty request
        int answerId;             // 0: no answer
        const char* answerClass;
        const char* answer;
    } signIns[] = {
        {208, nullptr, 33, "PlayerChange", "MonSign: 2147483649"},
        {77, "SignPrize", 33, "PlayerChange", "Sign: 129"},
        {208, nullptr, 0, nullptr, nullptr},
        {77, "SignPrize", 77, "SignPrize", "Result: 2"},
    };
    auto signIn = [&](const auto& row, const std::string& answer) {
        game.Request(row.id, row.requestClass != nullptr ? PeerBody(row.requestClass, "Result: 1") : "");
        if (row.answerId == 0)
            return;
        auto [id, body] = game.Answer();
        EXPECT_EQ(id, row.answerId) << row.id;
        if (id == row.answerId)
            EXPECT_EQ(PeerText(row.answerClass, body), answer) << row.id;
    };
    for (const auto& row : signIns)
        signIn(row, row.answer != nullptr ? row.answer : "");
    for (int day = 1; day <= 2; ++day)
    {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        const std::string now = std::to_string(1700000000 + 86400 * day);
        EXPECT_EQ(server.Command(R"({"cmd": "day"})"), R"({"ok": true, "now": )" + now + "}");
        auto [timeId, time] = game.Answer();
        ASSERT_EQ(timeId, 6);
        EXPECT_EQ(std::to_string(msg::MsgServerTime::Deserialize(Stream(time))->get_Servertime()), now);
        const uint32_t signed_ = (1u << (day + 1)) - 1;
        auto [changeId, change] = game.Answer();
        ASSERT_EQ(changeId, 33);
        EXPECT_EQ(PeerText("PlayerChange", change),
                  "Sign: " + std::to_string(signed_ >> 1) + " MonSign: " + std::to_string(signed_ >> 1));
        signIn(signIns[0], "MonSign: " + std::to_string(2147483648u | signed_));
        signIn(signIns[1], "Sign: " + std::to_string(128u | signed_));
        signIn(signIns[2], "");
        signIn(signIns[3], signIns[3].answer);
    }
}

// Each request of the message tables against the sample world, in order (each row sees the world
// the rows before it left): the answers' ids and bodies, none for a refusal the client reads no
// answer to.
TEST_F(GameServerWorld, TheTableOfExchangesChangesTheWorldAsAServerWould)
{
    Connection game(server.GamePort());
    game.Request(2, Login(""));
    ASSERT_EQ(game.Answer().first, 2);
    const struct
    {
        int id;
        const char* requestClass; // null: an empty request
        const char* request;
        int answerId; // 0: no answer
        const char* answerClass;
        const char* answer;
    } rows[] = {
        // A new hero joins whole; one the player has steps up a quality, carried alone.
        {25, "AddHero", "Id: 102", 26, "Hero",
         "PlayerId: 10001 Cid: 102 ActorId: 102 Lv: 1 Quality: 1 Exp: 0"},
        {25, "AddHero", "Id: 101", 26, "Hero", "Cid: 101 Quality: 3"},
        // Equipment strengthened at a team slot's position, free in this world and never past the
        // player's level 12: the slot's change carries its Eq list alone.
        {40, "EquiptIntensify", "Slot: 1 Eqslot: 1 Num: 10", 39, "TeamData",
         "Slot: 1 Eq { Slot: 1 Eq { Id: 5001 Lv: 12 } } Eq { Slot: 2 }"},
        {40, "EquiptIntensify", "Slot: 1 Eqslot: 2 Num: 1", 0, nullptr, nullptr}, // nothing worn there
        // The formation: owned heroes (102 joined above) at most once, as many positions as before.
        {57, "SetAllFormation", "Format { Slot: 1 Id: 102 } Format { Slot: 2 Id: 101 }", 57,
         "SetAllFormation", "Format { Slot: 1 Id: 102 } Format { Slot: 2 Id: 101 }"},
        {57, "SetAllFormation", "Format { Slot: 1 Id: 999 } Format { Slot: 2 Id: 0 }", 0, nullptr, nullptr},
        {57, "SetAllFormation", "Format { Slot: 1 Id: 101 } Format { Slot: 2 Id: 101 }", 0, nullptr, nullptr},
        // A bench hero into a team slot: the slot, both heroes' places and the leaving hero's cell
        // (102 is placed already, so 101's cell empties); not owned, not open or already there refused.
        {36, "HeroFight", "Id: 102 Slot: 1", 39, "TeamData", "Slot: 1 HeroId: 102"},
        {0, nullptr, "", 26, "Hero", "Cid: 102 Fight: 1"},
        {0, nullptr, "", 26, "Hero", "Cid: 101 Fight: 0"},
        {0, nullptr, "", 42, "FormatSlot", "Slot: 2 Id: 0"},
        {36, "HeroFight", "Id: 102 Slot: 1", 0, nullptr, nullptr},
        {36, "HeroFight", "Id: 999 Slot: 1", 0, nullptr, nullptr},
        {36, "HeroFight", "Id: 101 Slot: 7", 0, nullptr, nullptr},
        // The captain's own slot or an unknown one cannot be made captain.
        {37, "HeroLeader", "Slot: 1", 0, nullptr, nullptr},
        {37, "HeroLeader", "Slot: 7", 0, nullptr, nullptr},
        // Friends: a search by name, requests by the number, an accepted request, a block.
        {103, "SearchFriend", "Sname: \"ish\"", 103, "SearchFriend",
         "Sname: \"ish\" Sfriend { Fid: 10002 Fname: \"Bishop\" Lv: 20 Fight: 2600 State: 1 }"},
        {103, "SearchFriend", "Sname: \"Queen\"", 103, "SearchFriend", "Sname: \"Queen\""},
        {104, "ReqFriend", "Fid: 10002", 104, "ReqFriend", "Result: 0"},
        {104, "ReqFriend", "Fid: 10002", 104, "ReqFriend", "Result: 1"},
        {104, "ReqFriend", "Fid: 424242", 104, "ReqFriend", "Result: 4"},
        {105, "AddFriend", "Fid: 10003 Flag: 1", 105, "AddFriend", "Fid: 10003 Flag: 1"},
        {104, "ReqFriend", "Fid: 10003", 104, "ReqFriend", "Result: 2"},
        {105, "AddFriend", "Fid: 10003 Flag: 1", 0, nullptr, nullptr}, // no request waits any more
        {106, "BanFriend", "Fid: 10003 Flag: 1", 106, "BanFriend",
         "Fid: 10003 Rfriend { Fid: 10003 Fname: \"Knight\" Lv: 9 Fight: 900 State: 0 } Flag: 1"},
        // Rankings by Type, the hall of fame's glories.
        {113, "RankDatas", "Type: 4", 113, "RankDatas",
         "Type: 4 Rank { Slot: 1 PlayerId: 10003 Name: \"Knight\" Lv: 9 Camp: 2 Value: 14 }"},
        {113, "RankDatas", "Type: 2", 113, "RankDatas", "Type: 2"},
        {113, "RankDatas", "Type: 5", 113, "RankDatas", "Type: 5"},
        {112, nullptr, "", 112, "GloryDatas", "Shows { EvtId: 1 Event: 1 PlayerId: 10002 Name: \"Bishop\" }"},
        // The camp fight's result by battle kind: prizes for a win, none for a loss, a bad kind refused.
        {147, "PkFightResult", "Type: 1 Result: 1", 147, "PkFightResult",
         "Type: 1 Result: 1 Items { Id: 2001 Num: 3 }"},
        {147, "PkFightResult", "Type: 4 Result: 2", 147, "PkFightResult", "Type: 4 Result: 2"},
        {147, "PkFightResult", "Type: 7 Result: 1", 0, nullptr, nullptr},
        // Liveness tier 2 (40 points) once; again, or tier 3 (not reached), refused.
        {200, "GetLivenessPrize", "Score: 40", 202, "Liveness", "Prize: 3"},
        {200, "GetLivenessPrize", "Score: 40", 0, nullptr, nullptr},
        {200, "GetLivenessPrize", "Score: 60", 0, nullptr, nullptr},
        // The ready online step is collected; the next is not ready, and the state comes back as it is.
        {203, nullptr, "", 203, "OnLinePrize", "Id: 4 Time: 1700000600 State: 0"},
        {203, nullptr, "", 203, "OnLinePrize", "Id: 4 Time: 1700000600 State: 0"},
        // Today's monthly sign-in: the next day of the run and the signed-today bit; a second one refused.
        {208, nullptr, "", 33, "PlayerChange", "MonSign: 2147483649"},
        {208, nullptr, "", 0, nullptr, nullptr},
        // Today's seven-day sign-in: day 1 and the signed-today bit; a second one answered Result 2.
        {77, "SignPrize", "Result: 1", 33, "PlayerChange", "Sign: 129"},
        {77, "SignPrize", "Result: 1", 77, "SignPrize", "Result: 2"},
        // A spin of the silver wheel: 3,000 of the 5,200 silver paid, the prize of the world's default
        // seed drawn; a second spin, with 2,200 left, refused.
        {187, nullptr, "", 33, "PlayerChange", "Silver: 2200"},
        {0, nullptr, "", 187, "Roulette", "Id: 3"},
        {187, nullptr, "", 0, nullptr, nullptr},
        // A gold roulette spin: 50 of the 80 gold, a spin more in CycleNum, the prize of the gold
        // wheel's own generator; a second spin (30 gold) and the bonus (1 spin of 10) refused.
        {214, nullptr, "", 33, "PlayerChange", "Gold: 30"},
        {0, nullptr, "", 211, "ActivityInfo", "CycleNum: 1"},
        {0, nullptr, "", 214, "GoldRoulette", "Id: 3"},
        {214, nullptr, "", 0, nullptr, nullptr},
        {215, nullptr, "", 0, nullptr, nullptr},
        // Tasks and achievements: the lists come whole (pushed below), a complete one's reward once.
        {111, "FinishTask", "Id: 1001", 109, "Task", "TaskId: 1001 Type: 4 State: 1"},
        {111, "FinishTask", "Id: 1001", 0, nullptr, nullptr}, // over already
        {111, "FinishTask", "Id: 1002", 0, nullptr, nullptr}, // 1 of 5
        {140, "FinishAchievement", "Id: 2001", 140, "FinishAchievement", "Id: 2001 Res: 0"},
        {0, nullptr, "", 138, "Achievement", "AchId: 2001 Type: 1 Num: 10 State: 1"},
        {140, "FinishAchievement", "Id: 2001", 140, "FinishAchievement", "Id: 2001 Res: 1"},
        // The limited level-up's prizes: one that can be claimed once; claimed already or not reached,
        // refused.
        {216, "TimeLvPrize", "Id: 2", 211, "ActivityInfo",
         "LvPrize { Id: 1 State: 2 } LvPrize { Id: 2 State: 2 } LvPrize { Id: 3 State: 0 }"},
        {216, "TimeLvPrize", "Id: 2", 0, nullptr, nullptr},
        {216, "TimeLvPrize", "Id: 3", 0, nullptr, nullptr},
        // Opening-period top-up rows by kind: the total's row 1 (0 yuan) and today's row 1 (30 of 40)
        // once; the total's row 2 (500) and the looping row 4 (100) not reached, a row without a goal.
        {210, "GetActivityPrize", "Type: 1 Slot: 1", 211, "ActivityInfo", "Addprize: 1"},
        {210, "GetActivityPrize", "Type: 1 Slot: 1", 0, nullptr, nullptr},
        {210, "GetActivityPrize", "Type: 1 Slot: 2", 0, nullptr, nullptr},
        {210, "GetActivityPrize", "Type: 2 Slot: 1", 211, "ActivityInfo", "DatePrize: 1"},
        {210, "GetActivityPrize", "Type: 3 Slot: 4", 0, nullptr, nullptr},
        {210, "GetActivityPrize", "Type: 2 Slot: 9", 0, nullptr, nullptr},
        // A cornucopia investment: 20 of the 30 gold, the seed's multiplier 150%; the next (40) refused.
        {213, nullptr, "", 33, "PlayerChange", "Gold: 10"},
        {0, nullptr, "", 211, "ActivityInfo", "CollectGold: 30 CollectNum: 9"},
        {0, nullptr, "", 213, "CollectGold", "Value: 150"},
        {213, nullptr, "", 0, nullptr, nullptr},
        // A consecutive-spending day reached wins a cell of the seed (then the days' records); again,
        // a day not reached or one without a goal, refused.
        {220, "GetSerialPrize", "Id: 1", 220, "GetSerialPrize", "Id: 2"},
        {0, nullptr, "", 211, "ActivityInfo",
         "SerialPrize { Id: 1 Gold: 150 Prize: 2 } SerialPrize { Id: 2 Gold: 20 Prize: 0 }"},
        {220, "GetSerialPrize", "Id: 1", 0, nullptr, nullptr},
        {220, "GetSerialPrize", "Id: 2", 0, nullptr, nullptr},
        {220, "GetSerialPrize", "Id: 3", 0, nullptr, nullptr},
        // The whole activity record when asked, and the spending rank.
        {211, nullptr, "", 211, "ActivityInfo",
         "Addprize: 1 DateRmb: 40 DatePrize: 1 CollectGold: 30 CollectNum: 9 LvPrize { Id: 1 State: 2 } "
         "LvPrize { Id: 2 State: 2 } LvPrize { Id: 3 State: 0 } CycleNum: 1 "
         "SerialPrize { Id: 1 Gold: 150 Prize: 2 } SerialPrize { Id: 2 Gold: 20 Prize: 0 }"},
        {212, nullptr, "", 212, "ActConRank", "Data { Slot: 1 PlayerId: 10002 Name: \"Bishop\" Gold: 900 }"},
        // A gift word once per player.
        {207, "GetGiftWord", "Word: \"WELCOME\"", 0, nullptr, nullptr},
        // The board: 97 + 2 = 99 wins that square's items; the last move stops at 100.
        {209, nullptr, "", 209, "ChessBoard", "Post: 99 Num: 1 Time: 1700000060"},
        {0, nullptr, "", 217, "ChessBoardItems",
         "Items { Id: 3001 Num: 1 }"}, // the second answer of the move
        {209, nullptr, "", 209, "ChessBoard", "Post: 100 Num: 0 Time: 1700000060"},
        {209, nullptr, "", 209, "ChessBoard", "Post: 100 Num: 0 Time: 1700000060"},
    };
    EXPECT_EQ(server.Command(R"({"cmd": "clock", "fixed": 1700000000})"),
              R"({"ok": true, "now": 1700000000})");
    // The task list as the server sends it whole: the world's records without the double's own keys.
    EXPECT_EQ(server.Command(R"({"cmd": "push", "server": "GAME", "id": 110})"), R"({"ok": true})");
    auto [tasksId, tasks] = game.Answer();
    ASSERT_EQ(tasksId, 110);
    EXPECT_EQ(
        PeerText("TaskData", tasks),
        "Tasks { TaskId: 1001 Type: 4 Num: 3 State: 0 } Tasks { TaskId: 1002 Type: 1 Num: 1 State: 0 }");
    for (const auto& row : rows)
    {
        if (row.id != 0)
            game.Request(row.id, row.requestClass != nullptr ? PeerBody(row.requestClass, row.request) : "");
        if (row.answerId == 0)
            continue;
        auto [id, body] = game.Answer();
        EXPECT_EQ(id, row.answerId) << row.id << " " << row.request;
        if (id == row.answerId)
            EXPECT_EQ(PeerText(row.answerClass, body), row.answer) << row.id << " " << row.request;
    }
    // The online step's time reached on the double's clock makes it ready.
    EXPECT_EQ(server.Command(R"({"cmd": "clock", "fixed": 1700000600})"), R"({"ok": true, "now": 1700000600})");
    game.Request(203, "");
    auto [onlineId, online] = game.Answer();
    EXPECT_EQ(onlineId, 203);
    EXPECT_EQ(PeerText("OnLinePrize", online), "Id: 5 Time: 1700001200 State: 0");
    // The refused requests were answered by nothing: the next answer is a fresh one.
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    // A claim again is refused and says why in the log.
    game.Request(207, PeerBody("GetGiftWord", "Word: \"WELCOME\""));
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* refusal :
         {"\"refused\": \"level-up prize 2 claimed already\"",
          "\"refused\": \"level-up prize 3 is not reached\"",
          "\"refused\": \"no equipment at team slot 1 position 2\"",
          "\"refused\": \"the formation does not fit the team\"",
          "\"refused\": \"task 1002 is not complete\"", "\"refused\": \"no task 1001\"",
          "\"refused\": \"liveness tier 2 claimed already\"", "\"refused\": \"liveness tier 3 not reached\"",
          "\"refused\": \"gift word \\\"WELCOME\\\" used already\"",
          "\"refused\": \"no friend request from 10003\"",
          "\"refused\": \"PkFightResult Type is 1 to 4 and Result 1 or 2\"",
          "\"refused\": \"no chessboard move left\"", "\"refused\": \"signed in today already\"",
          "\"refused\": \"seven-day sign-in made today already\"",
          "\"refused\": \"2200 silver, a spin costs 3000\"", "\"refused\": \"30 gold, a spin costs 50\"",
          "\"refused\": \"1 of the 10 spins a bonus takes\"",
          "\"refused\": \"opening-period row 1 of kind 1 claimed already\"",
          "\"refused\": \"opening-period row 2 of kind 1 not reached\"",
          "\"refused\": \"looping row 4 not reached\"", "\"refused\": \"no opening-period row 9 of kind 2\"",
          "\"refused\": \"10 gold, investment 2 costs 40\"",
          "\"refused\": \"consecutive-spending day 1 claimed already\"",
          "\"refused\": \"consecutive-spending day 2 not reached\"",
          "\"refused\": \"no consecutive-spending day 3\"", "\"refused\": \"hero 999 cannot enter team slot 1\"",
          "\"refused\": \"team slot 1 cannot lead\""})
        EXPECT_NE(lines.find(refusal), std::string::npos) << refusal << "\n" << lines;
    // The world after: the heroes, the friend lists, the claims and the team.
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    for (const char* after :
         {R"("Cid": 102)", R"("Quality": 3)", R"("Prize": 3)", R"("MonSign": 2147483649)", R"("Sign": 129)",
          R"("roller_draws": [3])", R"("goldRoller_draws": [3])", R"("CycleNum": 1)", R"("used_by": [10001])",
          R"("Banfriends": [{"Fid": 10003)", R"({"Slot": 1, "Id": 102}, {"Slot": 2, "Id": 0})",
          R"("team": [{"Slot": 1, "HeroId": 102)",
          R"("Eq": {"Id": 5001, "Lv": 12})"})
        EXPECT_NE(world.find(after), std::string::npos) << after << "\n" << world;
}

// The partial hero answer as the client reads it: the generated class's has-flags show what it carries.
TEST_F(GameServerWorld, AKnownHerosAnswerCarriesOnlyItsChangedFields)
{
    Connection game(server.GamePort());
    game.Request(2, Login(""));
    ASSERT_EQ(game.Answer().first, 2);
    game.Request(25, PeerBody("AddHero", "Id: 101"));
    auto [id, body] = game.Answer();
    ASSERT_EQ(id, 26);
    Ref<msg::Hero> hero = msg::Hero::Deserialize(Stream(body));
    EXPECT_EQ(hero->get_Cid(), 101u);
    EXPECT_TRUE(hero->hasQuality);
    EXPECT_EQ(hero->get_Quality(), 3u);
    EXPECT_FALSE(hero->hasLv);
    EXPECT_FALSE(hero->hasExp);
    EXPECT_FALSE(hero->hasActorId);
}

// The tutorial world's first step gives its hero as it finishes: the hero (26) comes before the
// FinishGuide answer, while the client still holds 3001 pending, and only once (a second
// FinishGuide 3001 is answered alone). A new player's first two heroes take team slots 1 and 2 as
// they arrive (the slot, the hero now fighting, its formation cell), the first draw's too; the
// third stays on the bench. Each altar draw gives its seeded hero, then the altar record, then the
// draw.
TEST_F(GameServerTutorialWorld, TheFirstHeroesArriveIntoTheTeamAndTheAltarsFreeDrawsGiveTheirSeededHeroes)
{
    Connection game(server.GamePort());
    const auto answers = [&game](size_t count, std::string* hero = nullptr, std::string* drawn = nullptr) {
        std::vector<int> ids;
        while (ids.size() < count)
        {
            auto [id, body] = game.Answer();
            if (hero != nullptr && id == 26 && ids.empty())
                *hero = body;
            if (drawn != nullptr && id == 63)
                *drawn = body;
            ids.push_back(id);
        }
        return ids;
    };
    game.Request(2, Login("tutor-rook"));
    EXPECT_EQ(answers(6), (std::vector<int>{2, 62, 10, 38, 44, 110})) << "the altar, bag, team, dungeon and tasks after the login";
    Msg::FinishGuide finish;
    finish.set_id(3001);
    game.Request(137, finish.SerializeAsString());
    std::string heroBody;
    EXPECT_EQ(answers(5, &heroBody), (std::vector<int>{26, 39, 26, 42, 137}));
    Ref<msg::Hero> hero = msg::Hero::Deserialize(Stream(heroBody));
    EXPECT_EQ(hero->get_Cid(), 41u);
    EXPECT_EQ(hero->get_ActorId(), 101u);
    EXPECT_EQ(hero->get_PlayerId(), 10041u);
    game.Request(137, finish.SerializeAsString());
    EXPECT_EQ(game.Answer().first, 137) << "a step no longer pending gives nothing";
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("heroes": [{"Cid": 41, "ActorId": 101, "Lv": 1, "Quality": 1, "Exp": 0, "PlayerId": 10041, "Fight": 1}])"),
              std::string::npos)
        << "the one hero\n" << world;
    EXPECT_NE(world.find(R"("team": [{"Slot": 1, "HeroId": 41,)"), std::string::npos) << world;
    EXPECT_NE(world.find(R"("formation": [{"Slot": 1, "Id": 41},)"), std::string::npos) << world;
    EXPECT_NE(world.find(R"("guides": [3002,)"), std::string::npos) << world;

    for (const auto& [type, drawnHero, ids] : {std::tuple{"1", 102u, std::vector<int>{26, 39, 26, 42, 62, 63}},
                                          std::tuple{"2", 103u, std::vector<int>{26, 62, 63}}})
    {
        SCOPED_TRACE(type);
        game.Request(63, PeerBody("AltarReward", (std::string("Type: ") + type + " Pay: 1").c_str()));
        std::string drawn;
        std::vector<int> finished = ids;
        finished.push_back(137);
        EXPECT_EQ(answers(ids.size() + 1, nullptr, &drawn), finished);
        Ref<msg::AltarReward> draw = msg::AltarReward::Deserialize(Stream(drawn));
        ASSERT_EQ(draw->get_Items()->Count(), 1);
        EXPECT_EQ(draw->get_Items()->Get(0)->get_Id(), drawnHero);
        EXPECT_EQ(draw->get_Items()->Get(0)->get_Prob(), 1u);
    }
    const std::string drawnWorld = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(drawnWorld.find(R"("FreeNum": 4)"), std::string::npos) << drawnWorld;
    EXPECT_NE(drawnWorld.find(R"({"Slot": 2, "HeroId": 102,)"), std::string::npos) << drawnWorld;
    EXPECT_NE(drawnWorld.find(R"({"Slot": 3, "HeroId": 0,)"), std::string::npos) << "the third hero on the bench\n" << drawnWorld;
}

// Two clients on the game server at once, each with its own sign-in, while the control socket is
// used between their requests.
TEST_F(GameServerWorld, TwoClientsAndTheControlSocketAreServedAtOnce)
{
    Connection first(server.GamePort());
    Connection second(server.GamePort());
    first.Request(2, Login(""));
    second.Request(2, Login("second-player"));
    EXPECT_EQ(msg::Login::Deserialize(Stream(first.Answer().second))->get_Accid(), 10001u);
    EXPECT_EQ(msg::Login::Deserialize(Stream(second.Answer().second))->get_Accid(), 10002u);
    EXPECT_EQ(server.Command(R"({"cmd": "clock", "offset": 5})").rfind(R"({"ok": true)", 0), 0u);
    second.Request(8, PlayerDataRequest(10002));
    first.Request(8, PlayerDataRequest(10001));
    EXPECT_EQ(Text(msg::PlayerData::Deserialize(Stream(second.Answer().second))->get_Nickname()), "Bishop");
    EXPECT_EQ(Text(msg::PlayerData::Deserialize(Stream(first.Answer().second))->get_Nickname()), "Rook");
}

// Chat lines fan out as a server's would: a world line to every signed-in player, free while the
// sender's count lasts and then 20 gold; a private line to its named player and back to its sender,
// not to a player who blocked the sender; an empty line, an unknown name and a paid line without
// the gold are refused and reach nobody.
TEST_F(GameServerWorld, ChatLinesFanOutToTheOtherPlayers)
{
    Connection rook(server.GamePort());
    Connection bishop(server.GamePort());
    rook.Request(2, Login(""));
    ASSERT_EQ(rook.Answer().first, 2);
    bishop.Request(2, Login("second-player"));
    ASSERT_EQ(bishop.Answer().first, 2);
    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "set", "path": "players.10001.TalkNum", "value": 1})"),
              R"({"ok": true})");
    auto expect = [](Connection& to, int id, const char* kind, const std::string& text) {
        auto [answerId, body] = to.Answer();
        EXPECT_EQ(answerId, id) << text;
        if (answerId == id)
            EXPECT_EQ(PeerText(kind, body), text);
    };
    // Nothing else waits for the connection: its next answer is the server time's.
    auto nothingMore = [](Connection& to) {
        to.Request(6, "");
        EXPECT_EQ(to.Answer().first, 6);
    };
    const std::string world = R"(Type: 1 Name: "Rook" Id: 10001 Vip: 0 Camp: 1 Content: "hi {1}" Lv: 12)";
    rook.Request(82, PeerBody("Chat", R"(Type: 1 Content: "hi {1}" Tname: "")"));
    expect(rook, 82, "Chat", world);
    expect(rook, 33, "PlayerChange", "TalkNum: 0");
    expect(bishop, 82, "Chat", world);
    rook.Request(82, PeerBody("Chat", R"(Type: 1 Content: "again" Tname: "")"));
    expect(rook, 82, "Chat", R"(Type: 1 Name: "Rook" Id: 10001 Vip: 0 Camp: 1 Content: "again" Lv: 12)");
    expect(rook, 33, "PlayerChange", "Gold: 60");
    expect(bishop, 82, "Chat", R"(Type: 1 Name: "Rook" Id: 10001 Vip: 0 Camp: 1 Content: "again" Lv: 12)");

    const std::string whisper =
        R"(Type: 3 Name: "Rook" Id: 10001 Vip: 0 Camp: 1 Content: "psst" Tname: "Bishop" Tid: 10002 Lv: 12)";
    rook.Request(82, PeerBody("Chat", R"(Type: 3 Content: "psst" Tname: "Bishop")"));
    expect(rook, 82, "Chat", whisper);
    expect(bishop, 82, "Chat", whisper);
    for (const char* refused : {R"(Type: 3 Content: "psst" Tname: "Queen")", R"(Type: 1 Content: "" Tname: "")",
                                R"(Type: 4 Content: "notice" Tname: "")"})
        rook.Request(82, PeerBody("Chat", refused));
    bishop.Request(106, PeerBody("BanFriend", "Fid: 10001 Flag: 1"));
    EXPECT_EQ(bishop.Answer().first, 106);
    rook.Request(82, PeerBody("Chat", R"(Type: 3 Content: "psst" Tname: "Bishop")"));
    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "set", "path": "players.10001.Gold", "value": 10})"),
              R"({"ok": true})");
    rook.Request(82, PeerBody("Chat", R"(Type: 1 Content: "broke" Tname: "")"));
    nothingMore(rook);
    nothingMore(bishop);
    server.Requests("GAME", 13);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* refusal : {"\"refused\": \"no player named 'Queen'\"", "\"refused\": \"an empty chat line\"",
                                "\"refused\": \"players do not write to channel 4\"",
                                "\"refused\": \"Bishop blocked the sender\"",
                                "\"refused\": \"10 gold, a world line costs 20\""})
        EXPECT_NE(lines.find(refusal), std::string::npos) << refusal << "\n" << lines;
}

// Deleting a friend ends the friendship on both sides and a second delete is refused; looking a
// player up answers the record and the team's heroes with the captain marked, an unknown player
// refused.
TEST_F(GameServerWorld, FriendsAreDeletedOnBothSidesAndPlayersLookedUp)
{
    Connection rook(server.GamePort());
    rook.Request(2, Login(""));
    ASSERT_EQ(rook.Answer().first, 2);
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        const char* answerClass; // null: refused, no answer
        const char* answer;
    } rows[] = {
        {105, "AddFriend", "Fid: 10003 Flag: 1", "AddFriend", "Fid: 10003 Flag: 1"},
        // The friend lists sent whole, as after a sign-in.
        {0, nullptr, nullptr, "Friends", R"(Myfriends { Fid: 10003 Fname: "Knight" Lv: 9 State: 1 })"},
        {107, "LookUpInfo", "Id: 10001", "LookUpInfo",
         R"(Id: 10001 Info { PlayerId: 10001 Name: "Rook" Lv: 12 HeadIcon: 3 Camp: 1 FightScore: 1800 Vip: 0 } )"
         "Heros { Id: 101 HeroId: 101 Lv: 5 Leader: 1 }"},
        {107, "LookUpInfo", "Id: 10003", "LookUpInfo",
         R"(Id: 10003 Info { PlayerId: 10003 Name: "Knight" Lv: 9 HeadIcon: 0 Camp: 0 FightScore: 900 Vip: 0 })"},
        {107, "LookUpInfo", "Id: 424242", nullptr, nullptr},
        {108, "DelFriend", "Id: 10003", "DelFriend", "Id: 10003"},
        {108, "DelFriend", "Id: 10003", nullptr, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.answer != nullptr ? row.answer : row.request);
        const int answerId = row.id != 0 ? row.id : 102;
        if (row.id != 0)
            rook.Request(row.id, PeerBody(row.requestClass, row.request));
        else
        {
            // After the requests before it: the control port does not wait for them.
            server.Requests("GAME", 2);
            EXPECT_EQ(server.Command(R"({"cmd": "push", "server": "GAME", "id": 102, "accid": 10001})"), R"({"ok": true})");
        }
        if (row.answerClass == nullptr)
            continue;
        auto [id, body] = rook.Answer();
        EXPECT_EQ(id, answerId);
        if (id == answerId)
            EXPECT_EQ(PeerText(row.answerClass, body), row.answer);
    }
    server.Requests("GAME", 7);
    ExpectRefusals(log, {R"("refused": "no player 424242")", R"("refused": "10003 is not a friend")"});
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_EQ(world.find(R"("Fid": 10001)"), std::string::npos) << "Knight's list lost Rook too\n" << world;
}

// A request, its agreement and a delete reach the other player's connection as the server pushes
// them: the asker as a request, the one who agreed as a new friend, the deleting player's id.
TEST_F(GameServerWorld, FriendRequestsAgreementsAndDeletesReachTheOtherPlayer)
{
    Connection rook(server.GamePort());
    Connection bishop(server.GamePort());
    rook.Request(2, Login(""));
    ASSERT_EQ(rook.Answer().first, 2);
    bishop.Request(2, Login("second-player"));
    ASSERT_EQ(bishop.Answer().first, 2);
    auto expect = [](Connection& to, int id, const char* kind, const std::string& text) {
        auto [answerId, body] = to.Answer();
        EXPECT_EQ(answerId, id) << text;
        if (answerId == id)
            EXPECT_EQ(PeerText(kind, body), text);
    };
    rook.Request(104, PeerBody("ReqFriend", "Fid: 10002"));
    expect(rook, 104, "ReqFriend", "Result: 0");
    expect(bishop, 104, "ReqFriend", R"(Rfriend { Fid: 10001 Fname: "Rook" Lv: 12 Fight: 1800 State: 1 })");
    rook.Request(104, PeerBody("ReqFriend", "Fid: 10002"));
    expect(rook, 104, "ReqFriend", "Result: 1");
    bishop.Request(105, PeerBody("AddFriend", "Fid: 10001 Flag: 1"));
    expect(bishop, 105, "AddFriend", "Fid: 10001 Flag: 1");
    expect(rook, 105, "AddFriend", R"(Rfriend { Fid: 10002 Fname: "Bishop" Lv: 20 Fight: 2600 State: 1 } Flag: 1)");
    bishop.Request(108, PeerBody("DelFriend", "Id: 10001"));
    expect(bishop, 108, "DelFriend", "Id: 10001");
    expect(rook, 108, "DelFriend", "Id: 10002");
    // Nothing else waits for either: the next answer is the server time's.
    for (Connection* each : {&rook, &bishop})
    {
        each->Request(6, "");
        EXPECT_EQ(each->Answer().first, 6);
    }
}

// A player is shown online while signed in (or when the world says so): Rook's "online" key holds
// his online-time prize record, which once showed him online for good.
TEST_F(GameServerWorld, AFriendIsShownOnlineWhileSignedIn)
{
    Connection bishop(server.GamePort());
    bishop.Request(2, Login("second-player"));
    ASSERT_EQ(bishop.Answer().first, 2);
    auto search = [&] {
        bishop.Request(103, PeerBody("SearchFriend", "Sname: \"Rook\""));
        auto [id, body] = bishop.Answer();
        return id == 103 ? PeerText("SearchFriend", body) : "answer " + std::to_string(id);
    };
    EXPECT_EQ(search(), R"(Sname: "Rook" Sfriend { Fid: 10001 Fname: "Rook" Lv: 12 Fight: 1800 State: 0 })");
    Connection rook(server.GamePort());
    rook.Request(2, Login(""));
    ASSERT_EQ(rook.Answer().first, 2);
    EXPECT_EQ(search(), R"(Sname: "Rook" Sfriend { Fid: 10001 Fname: "Rook" Lv: 12 Fight: 1800 State: 1 })");
}

// A burst of world lines from one player reaches the other whole and in order while that player's
// own requests are answered on the same connection: no frame of a fanned-out line interleaves with
// an answer's.
TEST_F(GameServerWorld, ABurstOfWorldLinesArrivesWholeAndInOrder)
{
    constexpr int kLines = 200, kOwnRequests = 50;
    Connection rook(server.GamePort());
    Connection bishop(server.GamePort());
    rook.Request(2, Login(""));
    ASSERT_EQ(rook.Answer().first, 2);
    bishop.Request(2, Login("second-player"));
    ASSERT_EQ(bishop.Answer().first, 2);
    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "set", "path": "players.10001.TalkNum", "value": 1000})"),
              R"({"ok": true})");
    for (int i = 0; i < kLines; ++i)
    {
        rook.Request(82, PeerBody("Chat", ("Type: 1 Content: \"line " + std::to_string(i) + "\" Tname: \"\"").c_str()));
        if (i % (kLines / kOwnRequests) == 0)
            bishop.Request(6, "");
    }
    int lines = 0, times = 0;
    while (lines < kLines || times < kOwnRequests)
    {
        auto [id, body] = bishop.Answer();
        ASSERT_TRUE(id == 82 || id == 6) << "frame " << lines + times << " is id " << id;
        if (id == 6)
        {
            ++times;
            continue;
        }
        Msg::Chat line;
        ASSERT_TRUE(line.ParseFromString(body));
        EXPECT_EQ(line.content(), "line " + std::to_string(lines)) << "in order";
        ++lines;
    }
    for (int i = 0; i < kLines; ++i)
    {
        ASSERT_EQ(rook.Answer().first, 82);
        ASSERT_EQ(rook.Answer().first, 33);
    }
}

// The city's mails (city.json): an unopened one opens, then its two attachments join the bag (one
// to the potions' stack, one as a new stack) and the mail is removed; taking before opening, opening
// twice, a mail without attachments, a gone mail and an unknown command are refused; the take turns
// the world's clock from 19:57:10 to 20:00:00.
TEST_F(GameServerCityWorld, AMailOpensAndItsAttachmentsJoinTheBag)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    // The login, then the world's pushes: the bag, the dungeon, the mailbox, the tasks and the heroes.
    for (int pushed : {2, 10, 44, 54, 110, 23})
        ASSERT_EQ(game.Answer().first, pushed);
    const struct
    {
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {"Cmd: 2 Id: 9001", {}},
        {"Cmd: 1 Id: 9001",
         {{53, "EmailId: 9001 Fid: 0 Name: \"System\" Title: \"Supplies\" Content: \"A letter from the city hall\" "
               "Items { Id: 121001 Num: 3 } Items { Id: 2001 Num: 5 } State: 2"}}},
        {"Cmd: 1 Id: 9001", {}},
        {"Cmd: 2 Id: 9001",
         {{20, "Items { NetId: 7 ItemId: 121001 Num: 5 } Items { NetId: 9 ItemId: 2001 Num: 5 }"}, {56, "Id: 9001"}}},
        {"Cmd: 2 Id: 9001", {}},
        {"Cmd: 2 Id: 9002", {}},
        {"Cmd: 3 Id: 9002", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(55, PeerBody("CmdEmail", row.request));
        ExpectAnswers(game, row.answers, {{53, "Email"}, {20, "ItemChange"}}, "DeleteEmail");
    }
    // The take, the world's second answered mail request, turned the clock ("clock" "at"): the new
    // time came unasked after its answer. The refusals answered nothing: the next answer is a fresh one.
    auto [turnId, turn] = game.Answer();
    ASSERT_EQ(turnId, 6);
    EXPECT_EQ(msg::MsgServerTime::Deserialize(Stream(turn))->get_Servertime(), 1798804800u);
    game.Request(6, "");
    auto [timeId, time] = game.Answer();
    ASSERT_EQ(timeId, 6);
    EXPECT_EQ(msg::MsgServerTime::Deserialize(Stream(time))->get_Servertime(), 1798804800u);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged :
         {R"("body": {"Cmd": 1, "Id": 9001}, "fault": "", "id": 55, "name": "ID_CmdEmail", "refused": "")",
          R"("refused": "mail 9001 is not opened")", R"("refused": "mail 9001 is opened already")",
          R"("refused": "no mail 9001")", R"("refused": "mail 9002 has no attachments")",
          R"("refused": "CmdEmail Cmd is 1 or 2")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    for (const char* after : {R"({"NetId": 7, "ItemId": 121001, "Num": 5})", R"({"NetId": 9, "ItemId": 2001, "Num": 5})"})
        EXPECT_NE(world.find(after), std::string::npos) << after << "\n" << world;
    EXPECT_EQ(world.find(R"("EmailId": 9001)"), std::string::npos) << world;
}

// The city world's "silent" rule: from its first gift word on the double answers nothing (heartbeats too),
// the time request after it included, while it still reads and logs both; a push from the control
// socket still goes out, and is the next thing the client reads.
TEST_F(GameServerCityWorld, AfterItsSilentRequestTheDoubleAnswersNothingButLogs)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    for (int pushed : {2, 10, 44, 54, 110, 23})
        ASSERT_EQ(game.Answer().first, pushed);
    game.Request(6, "");
    ASSERT_EQ(game.Answer().first, 6) << "answered before the rule's request";
    // A heartbeat is echoed while the server answers (an idle client would take it as lost), not after.
    game.Request(1, "");
    ASSERT_EQ(game.Answer(), std::make_pair(1, std::string()));
    game.Request(207, PeerBody("GetGiftWord", "Word: \"CITY2027\""));
    game.Request(6, "");
    game.Request(1, "");
    EXPECT_NE(server.Command(R"({"cmd": "requests", "server": "GAME", "count": 6})").find(R"("ok": true)"), std::string::npos);
    EXPECT_EQ(server.Command(R"({"cmd": "push", "server": "GAME", "id": 8, "body": {"Gold": 90}})"), R"({"ok": true})");
    EXPECT_EQ(game.Answer().first, 8);
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_NE(lines.find(R"("body": {"Word": "CITY2027"}, "fault": "", "id": 207, "name": "ID_GetGiftWord")"), std::string::npos) << lines;
    size_t times = 0;
    for (size_t at = lines.find(R"("name": "ID_MsgServerTime")"); at != std::string::npos; at = lines.find(R"("name": "ID_MsgServerTime")", at + 1))
        ++times;
    EXPECT_EQ(times, 2u) << lines;
}

// The heroes' fragments (heroes.json): a stack at its summon count compounds into its hero (the
// stack deleted, the hero joining with the player's next Cid); one piece short, an item that
// compounds into nothing, an unknown stack and the same stack again are refused.
TEST_F(GameServerHeroesWorld, FragmentsAtTheSummonCountCompoundIntoTheirHero)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    // The login, then the world's pushes: the bag, the dungeon, the mailbox, the tasks, the heroes
    // and the team; then the player's hero road record.
    for (int pushed : {2, 10, 44, 54, 110, 23, 38, 119})
        ASSERT_EQ(game.Answer().first, pushed);
    const struct
    {
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {"Id: 32 Num: 1", {}},
        {"Id: 41 Num: 1", {}},
        {"Id: 99 Num: 1", {}},
        {"Id: 31 Num: 1", {{21, "NetId: 31"}, {26, "PlayerId: 10001 Cid: 26 ActorId: 102 Lv: 1 Quality: 1 Exp: 0"}}},
        {"Id: 31 Num: 1", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(34, PeerBody("CompoundItem", row.request));
        ExpectAnswers(game, row.answers, {{21, "DeleteItem"}}, "Hero");
    }
    // The refusals answered nothing: the next answer is a fresh one.
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    ExpectRefusals(log, {R"("refused": "29 of 30 pieces")", R"("refused": "item 5101 compounds into nothing")",
                         R"("refused": "no item 99")", R"("refused": "no item 31")"});
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_EQ(world.find(R"("ItemId": 7002)"), std::string::npos) << world;
    EXPECT_NE(world.find(R"("nextCid": 27)"), std::string::npos) << world;
}

// Advancement (heroes.json's "advances" by actor): a hero at the rule's level with the items
// (summed over stacks, taken stack by stack) and the silver becomes the next actor a quality up;
// an unknown hero, a next actor owned already (Reed Archer, summoned first), too low a level, too
// few items, too little silver and an actor with no rule are refused and answered with nothing.
TEST_F(GameServerHeroesWorld, AHeroAdvancesToTheNextActorForItsItemsAndSilver)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    for (int pushed : {2, 10, 44, 54, 110, 23, 38, 119})
        ASSERT_EQ(game.Answer().first, pushed);
    const struct
    {
        const char* before; // a control command sent before the request, or null
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {nullptr, 47, "HeroAdvance", "Netid: 99", {}},
        {R"({"cmd": "world", "op": "set", "path": "players.10001.Silver", "value": 1999})", 47, "HeroAdvance",
         "Netid: 22", {}},
        {nullptr, 34, "CompoundItem", "Id: 31 Num: 1",
         {{21, "NetId: 31"}, {26, "PlayerId: 10001 Cid: 26 ActorId: 102 Lv: 1 Quality: 1 Exp: 0"}}},
        {nullptr, 47, "HeroAdvance", "Netid: 21", {}},
        {R"({"cmd": "world", "op": "set", "path": "players.10001.bag", "value": [{"NetId": 51, "ItemId": 3001, "Num": 1}, )"
         R"({"NetId": 52, "ItemId": 3001, "Num": 3}, {"NetId": 53, "ItemId": 3002, "Num": 2}]})",
         47, "HeroAdvance", "Netid: 23", {}},
        {R"({"cmd": "world", "op": "set", "path": "players.10001.heroes.1.Lv", "value": 20})", 47, "HeroAdvance",
         "Netid: 22", {}},
        {R"({"cmd": "world", "op": "set", "path": "players.10001.Silver", "value": 2500})", 47, "HeroAdvance",
         "Netid: 22",
         {{21, "NetId: 51"},
          {20, "Items { NetId: 52 ItemId: 3001 Num: 2 }"},
          {21, "NetId: 53"},
          {33, "Silver: 500"},
          {26, "Cid: 22 ActorId: 104 Quality: 6"}}},
        {nullptr, 47, "HeroAdvance", "Netid: 22", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        if (row.before != nullptr)
        {
            SettleRequests(game);
            ASSERT_EQ(server.Command(row.before), R"({"ok": true})");
        }
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{21, "DeleteItem"}, {20, "ItemChange"}, {33, "PlayerChange"}}, "Hero");
    }
    // The refusals answered nothing: the next answer is a fresh one.
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    ExpectRefusals(log, {R"("refused": "no hero 99")", R"("refused": "hero 22 at level 12, 20 needed")",
                         R"("refused": "hero 102 is owned")", R"("refused": "3 of item 3002 needed, 2 held")",
                         R"("refused": "1999 silver, the advance costs 2000")", R"("refused": "hero 104 advances no further")"});
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("Cid": 22, "ActorId": 104)"), std::string::npos) << world;
}

// Experience items on a hero (heroes.json's "item_uses" and "hero_exp"): a single use with a
// Target and the level-up screen's quick use (pieces summed per item over the bag's stacks) give
// the items' experience, levelling the hero while it completes its level up to the player's level
// (every hero may reach 10); a hero not owned, an item giving no experience, too few pieces and no
// items are refused and answered with nothing.
TEST_F(GameServerHeroesWorld, ExperienceItemsLevelAHeroUpToThePlayersLevel)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    for (int pushed : {2, 10, 44, 54, 110, 23, 38, 119})
        ASSERT_EQ(game.Answer().first, pushed);
    const struct
    {
        const char* before; // a control command sent before the request, or null
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {nullptr, 18, "UseItem", "Id: 41 Num: 1 Target: 99", {}},
        {nullptr, 18, "UseItem", "Id: 41 Num: 1 Target: 21", {{20, "Items { NetId: 41 ItemId: 5101 Num: 3 }"}, {26, "Cid: 21 Exp: 340"}}},
        {nullptr, 72, "QuickUseItem", "Id: 99 Items { Id: 5101 Num: 1 }", {}},
        {nullptr, 72, "QuickUseItem", "Id: 21 Items { Id: 7002 Num: 1 }", {}},
        {nullptr, 72, "QuickUseItem", "Id: 21 Items { Id: 5101 Num: 2 } Items { Id: 5101 Num: 2 }", {}},
        {nullptr, 72, "QuickUseItem", "Id: 21", {}},
        // 340 + 3 x 300 + 1,200 reaches 2,440 of level 8's 3,200.
        {nullptr, 72, "QuickUseItem", "Id: 21 Items { Id: 5101 Num: 2 } Items { Id: 5102 Num: 1 } Items { Id: 5101 Num: 1 }",
         {{21, "NetId: 41"}, {21, "NetId: 42"}, {26, "Cid: 21 Exp: 2440"}}},
        // Two levels at once: 2,440 + 6,000 less level 8's 3,200 and level 9's 4,050.
        {R"({"cmd": "world", "op": "set", "path": "players.10001.bag", "value": [{"NetId": 43, "ItemId": 5102, "Num": 9}]})", 72,
         "QuickUseItem", "Id: 21 Items { Id: 5102 Num: 5 }", {{20, "Items { NetId: 43 ItemId: 5102 Num: 4 }"}, {26, "Cid: 21 Lv: 10 Exp: 1190"}}},
        // A player at level 9 holds the hero at 10, however much it is given.
        {R"({"cmd": "world", "op": "set", "path": "players.10001.Lv", "value": 9})", 72, "QuickUseItem", "Id: 21 Items { Id: 5102 Num: 4 }",
         {{21, "NetId: 43"}, {26, "Cid: 21 Exp: 5990"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        if (row.before != nullptr)
        {
            SettleRequests(game);
            ASSERT_EQ(server.Command(row.before), R"({"ok": true})");
        }
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{21, "DeleteItem"}, {20, "ItemChange"}}, "Hero");
    }
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    ExpectRefusals(log, {R"("refused": "no hero 99 to take the experience")", R"("refused": "no hero 99")",
                         R"("refused": "item 7002 gives no experience")", R"("refused": "4 of item 5101 needed, 3 held")",
                         R"("refused": "no items to use")"});
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("Cid": 21, "ActorId": 101, "PlayerId": 10001, "Lv": 10, "Quality": 2, "Exp": 5990)"), std::string::npos) << world;
}

// The hero road (heroes.json: floors 1-3 cleared, the road back at floor 1, five floors): the day's
// reset once, a battle of the current floor only and its result once, a sweep of the cleared floors
// ahead that ends at its CleanTime and is claimed once with each swept floor's prizes, the reset
// back on the next day (also for a world's record that marks it used). Refused challenges are
// answered with Result 1, the other refusals with nothing. Every accepted step ends with the road's
// record, as the client keeps no state of its own; every login gets the record unasked.
TEST_F(GameServerHeroesWorld, TheHeroRoadIsFoughtSweptClaimedAndResetOnceADay)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    for (int pushed : {2, 10, 44, 54, 110, 23, 38})
        ASSERT_EQ(game.Answer().first, pushed);
    // The record follows the world's pushes, unasked, at each login.
    ExpectAnswers(game, {{119, "MaxFloor: 3 CurFloor: 1 State: 0 Reset: 1"}}, {}, "HeroLoad");
    const struct
    {
        const char* before; // a control command sent before the request, or null
        int id;
        const char* requestClass; // null for an empty request
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {nullptr, 206, nullptr, "", {{119, "MaxFloor: 3 CurFloor: 1 State: 0 Reset: 0"}}},
        {nullptr, 206, nullptr, "", {}},
        {nullptr, 121, "StartHeroLoad", "Id: 2", {{121, "Id: 2 Result: 1"}}},
        {nullptr, 122, "HeroLoadResult", "Result: 1", {}},
        {nullptr, 121, "StartHeroLoad", "Id: 1", {{121, "Id: 1 Result: 0"}}},
        {nullptr, 122, "HeroLoadResult", "Result: 1",
         {{122, "Result: 1 Items { Id: 6001 Num: 300 }"},
          {20, "Items { NetId: 43 ItemId: 6001 Num: 300 }"},
          {119, "MaxFloor: 3 CurFloor: 2 State: 0 Reset: 0"}}},
        {nullptr, 205, nullptr, "", {}},
        {nullptr, 123, nullptr, "",
         {{119, "MaxFloor: 3 CurFloor: 2 CleanTime: 1798804920 CleanStart: 2 CleanOver: 3 State: 1 Reset: 0"}}},
        {nullptr, 121, "StartHeroLoad", "Id: 2", {{121, "Id: 2 Result: 1"}}},
        {nullptr, 123, nullptr, "", {}},
        {nullptr, 206, nullptr, "", {}},
        {R"({"cmd": "clock", "fixed": 1798804919})", 205, nullptr, "", {}},
        {R"({"cmd": "clock", "fixed": 1798804920})", 205, nullptr, "",
         {{205, "Items { Id: 7003 Num: 1 }"},
          {20, "Items { NetId: 44 ItemId: 7003 Num: 1 }"},
          {119, "MaxFloor: 3 CurFloor: 4 CleanTime: 0 CleanStart: 0 CleanOver: 3 State: 0 Reset: 0"}}},
        {nullptr, 205, nullptr, "", {}},
        {nullptr, 123, nullptr, "", {}},
        {nullptr, 121, "StartHeroLoad", "Id: 4", {{121, "Id: 4 Result: 0"}}},
        {nullptr, 122, "HeroLoadResult", "Result: 2", {{122, "Result: 2"}}},
        {R"({"cmd": "clock", "fixed": 1798891320})", 206, nullptr, "",
         {{119, "MaxFloor: 3 CurFloor: 1 CleanTime: 0 CleanStart: 0 CleanOver: 3 State: 0 Reset: 0"}}},
        {R"({"cmd": "world", "op": "set", "path": "players.10001.heroRoad.CurFloor", "value": 6})", 121,
         "StartHeroLoad", "Id: 6", {{121, "Id: 6 Result: 1"}}},
        // A world's record with the reset used (no day of its own): used today, back the next day.
        {R"({"cmd": "world", "op": "set", "path": "players.10001.heroRoad", "value": {"MaxFloor": 3, "CurFloor": 2, "State": 0, "Reset": 0}})",
         206, nullptr, "", {}},
        {R"({"cmd": "clock", "fixed": 1798977720})", 206, nullptr, "", {{119, "MaxFloor: 3 CurFloor: 1 State: 0 Reset: 0"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.request);
        if (row.before != nullptr)
        {
            SettleRequests(game);
            ASSERT_EQ(server.Command(row.before).rfind(R"({"ok": true)", 0), 0u);
        }
        game.Request(row.id, row.requestClass != nullptr ? PeerBody(row.requestClass, row.request) : std::string());
        ExpectAnswers(game, row.answers, {{121, "StartHeroLoad"}, {122, "HeroLoadResult"}, {205, "CleanHeroLoadPrize"},
                                          {20, "ItemChange"}},
                      "HeroLoad");
    }
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    ExpectRefusals(log, {R"("refused": "the reset is used today")", R"("refused": "floor 2 is not the current floor 1")",
                         R"("refused": "no hero road battle under way")", R"("refused": "no ended sweep: the sweep is in state 0")",
                         R"("refused": "the sweep is in state 1")", R"("refused": "no reset while the sweep is in state 1")",
                         R"("refused": "no ended sweep: the sweep is in state 1")",
                         R"x("refused": "no cleared floor from 4 (highest 3)")x",
                         R"("refused": "floor 6 is above the top floor 5")"});
    // A later login gets the record as it stands (the world's pushes only once).
    Connection again(server.GamePort());
    again.Request(2, Login("city-rook"));
    ASSERT_EQ(again.Answer().first, 2);
    ExpectAnswers(again, {{119, "MaxFloor: 3 CurFloor: 1 State: 0 Reset: 0"}}, {}, "HeroLoad");
}

namespace
{
class GameServerEquipmentWorld : public WorldDoubleTest
{
protected:
    GameServerEquipmentWorld() : WorldDoubleTest("equipment.json") {}
};
}

TEST_F(GameServerEquipmentWorld, JewelsMoveBetweenTheBagAndTheHerosSlots)
{
    Connection game(server.GamePort());
    SignInPastThePushes(game, "");
    const char* const jewels = "Slot: 1 Jewel { Slots { Slot: 1 Id: %u } Slots { Slot: 2 Id: %u } Property { Con: 5 } }";
    auto team = [&](uint32_t first, uint32_t second) {
        char text[160];
        std::snprintf(text, sizeof text, jewels, first, second);
        return std::string(text);
    };
    const RequestRow rows[] = {
        // The only jewel of a stack: the stack leaves the bag.
        {48, "EquiptJewel", "JewelId: 901 SlotId: 1", {{21, "NetId: 901"}, {39, team(5101, 5201)}}},
        // Over an inlaid jewel: that one comes back on a new stack.
        {48, "EquiptJewel", "JewelId: 902 SlotId: 1",
         {{20, "Items { NetId: 902 ItemId: 5102 Num: 1 }"}, {20, "Items { NetId: 903 ItemId: 5101 Num: 1 }"}, {39, team(5102, 5201)}}},
        {35, "CancelJewel", "Slot: 1 JewelSlot: 2", {{20, "Items { NetId: 904 ItemId: 5201 Num: 1 }"}, {39, team(5102, 0)}}},
        {35, "CancelJewel", "Slot: 1 JewelSlot: 2", {}}, // empty now
        {35, "CancelJewel", "Slot: 2 JewelSlot: 1", {}}, // no such team slot
        {48, "EquiptJewel", "JewelId: 999 SlotId: 1", {}},
        {48, "EquiptJewel", "JewelId: 903 SlotId: 2", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{21, "DeleteItem"}, {20, "ItemChange"}}, "TeamData");
    }
    // The refusals answered nothing and say why in the log.
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    ExpectRefusals(log, {R"("refused": "no jewel at team slot 1 jewel slot 2")", R"("refused": "no jewel 999 or team slot 1")",
                         R"("refused": "no jewel 903 or team slot 2")"});
}

TEST_F(GameServerEquipmentWorld, ARuneChangeTakesItsBattleSlotAndIsAnsweredByTheRecordOnly)
{
    Connection game(server.GamePort());
    SignInPastThePushes(game, "");
    // Opened 7 into slot 2; then refused: 8 into slot 7, 9 (not opened), 7 again (in battle).
    for (const char* change : {"Slot: 2 Id: 7", "Slot: 7 Id: 8", "Slot: 1 Id: 9", "Slot: 3 Id: 7"})
        game.Request(68, PeerBody("Rune", change));
    game.Request(69, "");
    auto [id, body] = game.Answer();
    ASSERT_EQ(id, 69) << "a change is not answered";
    EXPECT_EQ(PeerText("Runes", body), "Rune { Slot: 1 Id: 1 } Rune { Slot: 3 Id: 3 } Rune { Slot: 4 Id: 4 } Rune { Slot: 5 Id: 5 } "
                                       "Rune { Slot: 6 Id: 6 } Rune { Slot: 2 Id: 7 } Openrune: 1 Openrune: 2 Openrune: 3 "
                                       "Openrune: 4 Openrune: 5 Openrune: 6 Openrune: 7 Openrune: 8");
    ExpectRefusals(log, {R"("refused": "rune 8 is not opened or slot 7 is no battle slot")",
                         R"("refused": "rune 9 is not opened or slot 1 is no battle slot")",
                         R"("refused": "rune 7 is in battle slot 2 already")"});
}

// The weapon at team slot 1 (colour 3): the blue group's lines open one after another for silver,
// a refine rolls the unlocked lines anew (the day's free refine first, then silver by the locks),
// and what the piece cannot take is answered 1, a price above the silver 2, the world unchanged.
TEST_F(GameServerEquipmentWorld, RefineLinesOpenInTurnAndRefinesKeepTheLockedOnes)
{
    Connection game(server.GamePort());
    SignInPastThePushes(game, "");
    const std::string line1 = "Refine2 { Slot: 1 Type: 2 Value: 40 Num: 3 } ";
    auto team = [](const std::string& lines) { return "Slot: 1 Eq { Slot: 1 Eq { Id: 5001 " + lines + "Lv: 3 } } Eq { Slot: 2 }"; };
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers;
    } rows[] = {
        {88, "OpenSlotRefine", "Slot: 1 Eqslot: 1 Color: 3 Num: 1",
         {{88, "Slot: 1 Eqslot: 1 Color: 3 Num: 1 Result: 0"}, {39, team(line1)}, {33, "Silver: 5100"}}},
        {88, "OpenSlotRefine", "Slot: 1 Eqslot: 1 Color: 3 Num: 2",
         {{88, "Slot: 1 Eqslot: 1 Color: 3 Num: 2 Result: 0"},
          {39, team(line1 + "Refine2 { Slot: 2 Type: 1 Value: 300 Num: 3 } ")},
          {33, "Silver: 4900"}}},
        {88, "OpenSlotRefine", "Slot: 1 Eqslot: 1 Color: 3 Num: 3", {{88, "Slot: 1 Eqslot: 1 Color: 3 Num: 3 Result: 2"}}},
        {88, "OpenSlotRefine", "Slot: 1 Eqslot: 1 Color: 3 Num: 4", {{88, "Slot: 1 Eqslot: 1 Color: 3 Num: 4 Result: 1"}}},
        {88, "OpenSlotRefine", "Slot: 1 Eqslot: 1 Color: 4 Num: 1", {{88, "Slot: 1 Eqslot: 1 Color: 4 Num: 1 Result: 1"}}},
        {88, "OpenSlotRefine", "Slot: 1 Eqslot: 2 Color: 3 Num: 1", {{88, "Slot: 1 Eqslot: 2 Color: 3 Num: 1 Result: 1"}}},
        // The free refine: line 2 rolls, line 1 is locked.
        {87, "SlotRefine", "Slot: 1 Eqslot: 1 Lock: 1 Color: 3",
         {{87, "Slot: 1 Eqslot: 1 Property { Slot: 1 Type: 2 Value: 40 Num: 3 } Property { Slot: 2 Type: 5 Value: 12 Num: 3 } "
               "Lock: 1 Result: 0 Color: 3"},
          {39, team(line1 + "Refine2 { Slot: 2 Type: 5 Value: 12 Num: 3 } ")},
          {33, "FreeRefine: 0"}}},
        {87, "SlotRefine", "Slot: 1 Eqslot: 1 Lock: 1 Lock: 2 Color: 3", {{87, "Slot: 1 Eqslot: 1 Lock: 1 Lock: 2 Result: 1 Color: 3"}}},
        {87, "SlotRefine", "Slot: 1 Eqslot: 1 Lock: 9 Color: 3", {{87, "Slot: 1 Eqslot: 1 Lock: 9 Result: 1 Color: 3"}}},
        {87, "SlotRefine", "Slot: 1 Eqslot: 1 Color: 2", {{87, "Slot: 1 Eqslot: 1 Result: 1 Color: 2"}}},
        // No lock: both lines roll, for the group's price without locks.
        {87, "SlotRefine", "Slot: 1 Eqslot: 1 Color: 3",
         {{87, "Slot: 1 Eqslot: 1 Property { Slot: 1 Type: 2 Value: 40 Num: 3 } Property { Slot: 2 Type: 1 Value: 300 Num: 3 } "
               "Result: 0 Color: 3"},
          {39, team(line1 + "Refine2 { Slot: 2 Type: 1 Value: 300 Num: 3 } ")},
          {33, "Silver: 4850"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{39, "TeamData"}, {33, "PlayerChange"}}, row.requestClass);
    }
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    ExpectRefusals(log, {R"("refused": "99999 silver to open, 4900 held")", R"("refused": "line 4 after 2")",
                         R"("refused": "group 4 on a piece of colour 3")", R"("refused": "no equipment at team slot 1 position 2")",
                         R"("refused": "locks [1, 2] on lines [1, 2]")", R"("refused": "no line to refine")"});
}

// The weapon at team slot 1 evolves by the world's rule once strengthened to its level: the
// materials leave the bag stack by stack, the piece becomes the next one at its level; a rule's
// level or materials not met, or no piece there, are refused and answered nothing.
TEST_F(GameServerEquipmentWorld, EvolutionTakesItsMaterialsAndGivesTheNextPieceOnceTheLevelIsReached)
{
    Connection game(server.GamePort());
    SignInPastThePushes(game, "");
    auto team = [](int piece, int level) {
        return "Slot: 1 Eq { Slot: 1 Eq { Id: " + std::to_string(piece) + " Lv: " + std::to_string(level) + " } } Eq { Slot: 2 }";
    };
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers;
    } rows[] = {
        {90, "UpEquipt", "Tslot: 1 Eqslot: 2", {}},
        {90, "UpEquipt", "Tslot: 1 Eqslot: 1", {}}, // level 3 of 4
        {40, "EquiptIntensify", "Slot: 1 Eqslot: 1 Num: 1", {{33, "Silver: 4200"}, {39, team(5001, 4)}}},
        {90, "UpEquipt", "Tslot: 1 Eqslot: 1", {{21, "NetId: 902"}, {21, "NetId: 901"}, {39, team(5002, 4)}}},
        {90, "UpEquipt", "Tslot: 1 Eqslot: 1", {}}, // the next rule's material is gone
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{21, "DeleteItem"}, {33, "PlayerChange"}}, "TeamData");
    }
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6) << "the refusals answered nothing";
    ExpectRefusals(log, {R"("refused": "no equipment at team slot 1 position 2")", R"("refused": "piece 5001 at level 3, 4 needed")",
                         R"("refused": "1 of item 5101 needed, 0 held")"});
}

// The weapon (colour 3, level 3) strengthened at 1,000 silver a level from 5,200: one level, then
// ten asked and four paid for before the silver runs short, then none; the balance before the slot.
TEST_F(GameServerEquipmentWorld, StrengtheningPaysEachLevelWhileTheSilverLasts)
{
    Connection game(server.GamePort());
    SignInPastThePushes(game, "");
    auto team = [](int level) { return "Slot: 1 Eq { Slot: 1 Eq { Id: 5001 Lv: " + std::to_string(level) + " } } Eq { Slot: 2 }"; };
    const struct
    {
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {"Slot: 1 Eqslot: 1 Num: 1", {{33, "Silver: 4200"}, {39, team(4)}}},
        {"Slot: 1 Eqslot: 1 Num: 10", {{33, "Silver: 200"}, {39, team(8)}}},
        {"Slot: 1 Eqslot: 1 Num: 1", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(40, PeerBody("EquiptIntensify", row.request));
        ExpectAnswers(game, row.answers, {{33, "PlayerChange"}}, "TeamData");
    }
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6) << "the refusal answered nothing";
    ExpectRefusals(log, {R"x("refused": "piece 5001 at level 8 cannot rise (player level 12, 200 silver)")x"});
}

// The shops world: a shop answered whole, a half-price purchase paid at the halved price with the
// remainder dropped, a sold-out slot, a purchase above the balance, and an early restock at the
// cost of its ordinal (the last cost past the list) putting up the shop's restock goods.
TEST_F(GameServerShopsWorld, ShopsSellAtTheirPricesAndRestockForGold)
{
    Connection game(server.GamePort());
    game.Request(2, Login("shop-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    ReadThePushes(game);
    const RequestRow rows[] = {
        {15, "ShopData", "Id: 1001",
         {{15, "Id: 1001 Items { Slot: 1 Id: 301 Flag: 1 Discount: 0 } Time: 1798801200 Fresh: 1"}}},
        {15, "ShopData", "Id: 1234", {}},
        {16, "BuyItem", "ShopId: 1009 Slot: 1",
         {{33, "Gold: 143"}, {20, "Items { NetId: 1 ItemId: 3001 Num: 7 }"}, {61, "Slot: 1 Flag: 0"}}},
        {16, "BuyItem", "ShopId: 1009 Slot: 1", {}},
        {16, "BuyItem", "ShopId: 1009 Slot: 2", {}},
        {16, "BuyItem", "ShopId: 1001 Slot: 1", {}},
        {64, "FreshShop", "Id: 1009",
         {{33, "Gold: 123"},
          {15, "Id: 1009 Items { Slot: 1 Id: 103 Flag: 1 Discount: 0 } Items { Slot: 2 Id: 104 Flag: 1 Discount: 2 } "
               "Time: 1798801200 Fresh: 2"}}},
        {64, "FreshShop", "Id: 1008",
         {{33, "Gold: 83"}, {15, "Id: 1008 Items { Slot: 1 Id: 201 Flag: 1 Discount: 0 } Time: 1798801200 Fresh: 5"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{33, "PlayerChange"}, {20, "ItemChange"}, {61, "ShopItem"}}, "ShopData");
    }
    ExpectRefusals(log, {R"("refused": "no shop 1234")", R"("refused": "slot 1 of shop 1009 is sold out")",
                         R"("refused": "slot 2 of shop 1009 is sold out")",
                         R"("refused": "40 reputation, the goods cost 50")"});
}

// The shops world's tasks and level milestones: a finished daily task's chain successor arrives
// first, naming it as Pretask, then its end notice and its reward; a milestone is claimed once,
// only when reached and offered, and a refused claim is answered with Result 1.
TEST_F(GameServerShopsWorld, ChainedTasksAndLevelMilestonesAreClaimedOnce)
{
    Connection game(server.GamePort());
    game.Request(2, Login("shop-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    ReadThePushes(game);
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::tuple<int, const char*, std::string>> answers;
    } rows[] = {
        {111, "FinishTask", "Id: 2201", {}}, // 1 of 7
        {111, "FinishTask", "Id: 2101",
         {{109, "Task", "TaskId: 2102 Type: 1 Num: 0 State: 0 Pretask: 2101"},
          {109, "Task", "TaskId: 2101 Type: 1 State: 1"},
          {33, "PlayerChange", "Gold: 200"}}},
        {111, "FinishTask", "Id: 2102", {}}, // the successor starts at 0 of 5
        {78, "LvPrize", "Lv: 10", {{78, "LvPrize", "Lv: 10 Result: 1"}}}, // claimed already
        {78, "LvPrize", "Lv: 30", {{78, "LvPrize", "Lv: 30 Result: 1"}}}, // not reached
        {78, "LvPrize", "Lv: 40", {{78, "LvPrize", "Lv: 40 Result: 1"}}}, // not offered
        {78, "LvPrize", "Lv: 20", {{33, "PlayerChange", "Silver: 54000 Gold: 230 PrizeLv: 3"}}},
        {78, "LvPrize", "Lv: 20", {{78, "LvPrize", "Lv: 20 Result: 1"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        for (const auto& [answerId, kind, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            if (id == answerId)
                EXPECT_EQ(PeerText(kind, body), text);
        }
    }
    ExpectRefusals(log, {R"("refused": "task 2201 is not complete")", R"("refused": "task 2102 is not complete")",
                         R"("refused": "no level 10 prize to claim")", R"("refused": "no level 40 prize to claim")"});
}

// The shops world's VIP side: the gold goods of a sub-type, a purchase above the gold held refused
// and one within it paid, the gift packs by the VIP level and their flags, and the first top-up
// gift claimed once.
TEST_F(GameServerShopsWorld, VipGoodsPacksAndTheFirstGiftAreSoldAndClaimedOnce)
{
    Connection game(server.GamePort());
    game.Request(2, Login("shop-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    ReadThePushes(game);
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::tuple<int, const char*, std::string>> answers;
    } rows[] = {
        {188, "ECShopDatas", "Type: 2 Stype: 1",
         {{188, "ECShopDatas",
           "Type: 2 Stype: 1 Datas { Id: 501 Type: 2 Page: 1 Post: 2 ItemId: 3001 Num: 3 Sprice: 60 Discount: 2 Value: 1.5 } "
           "Datas { Id: 502 Type: 2 Page: 1 Post: 1 ItemId: 3002 Num: 1 Sprice: 30 Discount: 1 Value: 0.5 }"}}},
        {190, "BuyECShopItem", "Id: 503", {}},
        {190, "BuyECShopItem", "Id: 501",
         {{33, "PlayerChange", "Gold: 120"}, {20, "ItemChange", "Items { NetId: 1 ItemId: 3001 Num: 5 }"}}},
        {79, "VipPrize", "Type: 2 Lv: 2", {{79, "VipPrize", "Type: 2 Lv: 2 Result: 1"}}},
        {79, "VipPrize", "Type: 2 Lv: 1",
         {{79, "VipPrize", "Type: 2 Lv: 1 Result: 0"}, {76, "VipInfo", "LvPrize: 1"}, {33, "PlayerChange", "Gold: 140"}}},
        {79, "VipPrize", "Type: 2 Lv: 1", {{79, "VipPrize", "Type: 2 Lv: 1 Result: 2"}}},
        {189, nullptr, nullptr, {{33, "PlayerChange", "Gold: 240 FirstGift: 2"}}},
        {189, nullptr, nullptr, {}},
        // Answered, so the refusal before it is in the log.
        {79, "VipPrize", "Type: 2 Lv: 16", {{79, "VipPrize", "Type: 2 Lv: 16 Result: 3"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        game.Request(row.id, row.requestClass != nullptr ? PeerBody(row.requestClass, row.request) : "");
        for (const auto& [answerId, kind, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            if (id == answerId)
                EXPECT_EQ(PeerText(kind, body), text);
        }
    }
    ExpectRefusals(log, {R"("refused": "180 gold, the goods cost 500")", R"("refused": "VIP pack 1: result 2")",
                         R"("refused": "no first top-up gift ready")"});
}

// The growth fund (shops.json, 100 gold; rows 1 to 3 at levels 10, 20, 30; Rook at level 20 with
// 180 gold): bought from VIP 3 only and once, each row claimed once from its level for its prize,
// Growup's bit 15 and the row's bit sent with the balances; every other request refused unanswered.
TEST_F(GameServerShopsWorld, TheGrowthFundIsBoughtFromVipThreeAndEachRowClaimedOnceAtItsLevel)
{
    Connection game(server.GamePort());
    game.Request(2, Login("shop-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    ReadThePushes(game);
    const struct
    {
        int id;
        const char* request; // null: an empty request
        const char* change;  // null: refused, no answer
    } rows[] = {
        {219, "Id: 1", nullptr},
        {218, nullptr, nullptr},
        {0, nullptr, nullptr}, // VIP 3 from here on
        {218, nullptr, "Gold: 80 Growup: 32768"},
        {218, nullptr, nullptr},
        {219, "Id: 1", "Gold: 85 Growup: 32769"},
        {219, "Id: 1", nullptr},
        {219, "Id: 2", "Silver: 52300 Growup: 32771"},
        {219, "Id: 3", nullptr},
        {219, "Id: 16", nullptr},
        {219, "Id: 0", nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request != nullptr ? row.request : "");
        if (row.id == 0)
        {
            // The refused requests before it are read first: no answer says so.
            server.Requests("GAME", 3);
            EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "set", "path": "players.10001.Vip.Lv", "value": 3})"),
                      R"({"ok": true})");
            continue;
        }
        game.Request(row.id, row.request != nullptr ? PeerBody("GetGrowUpPrize", row.request) : "");
        if (row.change == nullptr)
            continue;
        auto [id, body] = game.Answer();
        EXPECT_EQ(id, 33);
        if (id == 33)
            EXPECT_EQ(PeerText("PlayerChange", body), row.change);
    }
    server.Requests("GAME", 11);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged :
         {R"("refused": "the growth fund is not bought")", R"("refused": "the growth fund needs VIP 3")",
          R"("refused": "the growth fund is bought already")", R"("refused": "growth fund row 1 is claimed already")",
          R"("refused": "growth fund row 3 needs level 30")", R"("refused": "no growth fund row 16")",
          R"("refused": "no growth fund row 0")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}

namespace
{
class GameServerArenaWorld : public WorldDoubleTest
{
protected:
    GameServerArenaWorld() : WorldDoubleTest("arena.json") {}

    // A, B and C signed in; A makes a room, B and C join it by quick match, each member hearing
    // of the next.
    void ThreeInARoom(Connection& a, Connection& b, Connection& c)
    {
        a.Request(2, Login("arena-a"));
        b.Request(2, Login("arena-b"));
        c.Request(2, Login("arena-c"));
        for (Connection* player : {&a, &b, &c})
            ASSERT_EQ(player->Answer().first, 2);
        a.Request(165, PeerBody("CreateRoom", R"(Name: "Ash room" Password: "" Type: 2 Ftype: 1 Guild: 0)"));
        ASSERT_EQ(a.Answer().first, 174);
        b.Request(166, "");
        ASSERT_EQ(a.Answer().first, 176);
        ASSERT_EQ(b.Answer().first, 174);
        c.Request(166, "");
        for (Connection* member : {&a, &b})
            ASSERT_EQ(member->Answer().first, 176);
        ASSERT_EQ(c.Answer().first, 174);
    }

    // A room request and what each player hears of it.
    struct Heard
    {
        Connection* player;
        int id;
        const char* kind;
        std::string text;
    };
    struct Row
    {
        Connection* player;
        int id;
        const char* requestClass;
        const char* request;
        std::vector<Heard> heard; // in order, the requester's own answers among them
    };
};
}

// One ladder for every player (arena.json): A at rank 12 is offered ranks 8 to 12 and the top ten;
// its challenge of its own rank or none is refused, of rank 5 refused as the world scripts it
// (Result 4, no result waits), of computer rank 11 answered with its head,
// and the win swaps the ranks; A's challenge of B's rank 9 brings B's team, and the loss leaves
// the ranks, spends A's last challenge and gives B a record; then no challenge is left. The PvP
// queue holds each player once.
TEST_F(GameServerArenaWorld, PlayersShareOneLadderOfRanksRecordsAndChallenges)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    a.Request(2, Login("arena-a"));
    b.Request(2, Login("arena-b"));
    c.Request(2, Login("arena-c"));
    for (Connection* player : {&a, &b, &c})
        ASSERT_EQ(player->Answer().first, 2);
    const std::string computer11 = R"(Slot: 11 PlayerId: 0 Name: "Lancer" Lv: 35 Fight: 20000 Head: 9)";
    a.Request(59, "");
    EXPECT_EQ(Next(a, 59, "ArenaData"),
              R"(Arena { Slot: 8 PlayerId: 0 Name: "Swordsman" Lv: 40 Fight: 30000 Head: 3 } )"
              R"(Arena { Slot: 9 PlayerId: 10002 Name: "Birch" Lv: 34 Fight: 19000 Head: 8 } )"
              R"(Arena { Slot: 10 PlayerId: 0 Name: "Blade" Lv: 36 Fight: 25000 Head: 7 } )"
              "Arena { " + computer11 + " } "
              R"(Arena { Slot: 12 PlayerId: 10001 Name: "Ash" Lv: 36 Fight: 21000 Head: 1 )"
              R"(Record { Way: 2 Result: 1 Time: 1798790280 Name: "Cedar" Slot: 12 Type: 2 } } )"
              R"(Ten { Slot: 1 PlayerId: 0 Name: "Warden" Lv: 60 Fight: 99000 Head: 5 } )"
              R"(Ten { Slot: 2 PlayerId: 0 Name: "Guard" Lv: 55 Fight: 80000 Head: 4 } )"
              R"(Ten { Slot: 3 PlayerId: 0 Name: "Ranger" Lv: 50 Fight: 70000 Head: 6 } )"
              R"(Ten { Slot: 5 PlayerId: 0 Name: "Sealed" Lv: 45 Fight: 50000 Head: 2 } )"
              R"(Ten { Slot: 7 PlayerId: 10003 Name: "Cedar" Lv: 30 Fight: 15000 Head: 2 } )"
              R"(Ten { Slot: 8 PlayerId: 0 Name: "Swordsman" Lv: 40 Fight: 30000 Head: 3 } )"
              R"(Ten { Slot: 9 PlayerId: 10002 Name: "Birch" Lv: 34 Fight: 19000 Head: 8 } )"
              R"(Ten { Slot: 10 PlayerId: 0 Name: "Blade" Lv: 36 Fight: 25000 Head: 7 } Time: 1798790400)");
    const struct
    {
        Connection* player;
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {&a, 60, "ChallengeArena", "Slot: 12", {{60, "Slot: 12 Result: 2"}}},
        {&a, 60, "ChallengeArena", "Slot: 40", {{60, "Slot: 40 Result: 2"}}},
        {&a, 65, "ChallengeResult", "Result: 1", {}},
        {&a, 60, "ChallengeArena", "Slot: 5", {{60, "Slot: 5 Result: 4"}}},
        {&a, 65, "ChallengeResult", "Result: 1", {}},
        {&a, 60, "ChallengeArena", "Slot: 11",
         {{60, R"(Slot: 11 Data { Info { Name: "Lancer" Lv: 35 Head: 9 Score: 20000 Id: 0 } } Result: 1)"}}},
        {&a, 65, "ChallengeResult", "Result: 1",
         {{33, "ArenaNum: 1 ArenaChallenge: 1"}, {65, "Result: 1 Items { Id: 3001 Num: 20 } Slot: 11"}}},
        {&a, 60, "ChallengeArena", "Slot: 9",
         {{60, R"(Slot: 9 Data { Team { Formation { Slot { Slot: 2 Id: 201 } } } )"
               R"(Hero { PlayerId: 10002 Cid: 201 ActorId: 200405 Lv: 34 Quality: 3 } Rune { Slot: 1 Id: 10020 } )"
               R"(Info { Name: "Birch" Lv: 34 Head: 8 Score: 19000 Id: 10002 } } Result: 0)"}}},
        {&a, 65, "ChallengeResult", "Result: 2", {{33, "ArenaNum: 0 ArenaChallenge: 0"}, {65, "Result: 2 Slot: 11"}}},
        {&a, 60, "ChallengeArena", "Slot: 10", {{60, "Slot: 10 Result: 3"}}},
        {&b, 186, "ArenaInfo", "", {{186, "Slot: 9"}}},
        {&a, 186, "ArenaInfo", "", {{186, "Slot: 11"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.requestClass) + " " + row.request);
        row.player->Request(row.id, *row.request != '\0' ? PeerBody(row.requestClass, row.request) : std::string());
        for (const auto& [answerId, text] : row.answers)
            EXPECT_EQ(Next(*row.player, answerId,
                           answerId == 33 ? "PlayerChange" : answerId == 60 ? "ChallengeArena" : answerId == 65 ? "ChallengeResult" : "ArenaInfo"),
                      text);
    }
    // B sees the ladder A changed: A at 11 below it, and B's record of A's lost challenge.
    b.Request(59, "");
    const std::string seen = Next(b, 59, "ArenaData");
    EXPECT_NE(seen.find(R"(Arena { Slot: 9 PlayerId: 10002 Name: "Birch" Lv: 34 Fight: 19000 Head: 8 )"
                        R"(Record { Way: 2 Result: 1 Time: 1798790400 Name: "Ash" Slot: 9 Type: 2 } })"),
              std::string::npos)
        << seen;
    EXPECT_NE(seen.find(R"(Ten { Slot: 10 PlayerId: 0 Name: "Blade")"), std::string::npos) << seen;
    // The PvP sign-up queue: one place a player, a cancel unsigned changes nothing.
    for (auto [player, id] : {std::pair<Connection*, int>{&c, 160}, {&c, 160}, {&b, 160}, {&a, 161}, {&c, 161}, {&a, 160}})
        player->Request(id, "");
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 23})");
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("queue": [10002, 10001])"), std::string::npos) << world;
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_NE(lines.find(R"("refused": "no arena challenge waits for its result")"), std::string::npos) << lines;
}

// The dungeon world: a star box opened once for its items (a second claim, a box beyond the stars
// earned and an unknown chapter refused), and sweeps that cost stamina and attempts for the
// section's rewards each time, or answer the refusal's code: stamina, stars, the section, the
// count allowed, the attempts.
TEST_F(GameServerDungeonWorld, StarBoxesOpenOnceAndSweepsCostStaminaAndAttempts)
{
    Connection game(server.GamePort());
    game.Request(2, Login("dungeon-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const std::string sweep = "Rewards { Num: %d Items { Id: 1006 Num: 10 } Items { Id: 1001 Num: 100 } Items { Id: 3001 Num: 1 } } ";
    auto swept = [&sweep](int n) {
        char text[256];
        std::snprintf(text, sizeof text, sweep.c_str(), n);
        return std::string(text);
    };
    const RequestRow rows[] = {
        {67, "StarBox", "Id: 101 Num: 1", {{20, "Items { NetId: 1 ItemId: 3001 Num: 4 }"}, {51, "ChapterId: 101 Reward: 1 State: 2"}}},
        {67, "StarBox", "Id: 101 Num: 1", {}},
        {67, "StarBox", "Id: 101 Num: 2", {}},
        {67, "StarBox", "Id: 999 Num: 1", {}},
        {73, "DungeonClean", "Id: 10101 Num: 3",
         {{73, "Id: 10101 Num: 3 " + swept(1) + swept(2) + swept(3) + "Result: 0"},
          {33, "Power: 8"},
          {52, "SectionId: 10101 Score: 3 Time: 2"},
          {20, "Items { NetId: 1 ItemId: 3001 Num: 7 } Items { NetId: 2 ItemId: 1006 Num: 30 } Items { NetId: 3 ItemId: 1001 Num: 300 }"}}},
        {73, "DungeonClean", "Id: 10101 Num: 2", {{73, "Id: 10101 Num: 2 Result: 4"}}},
        {73, "DungeonClean", "Id: 10102 Num: 1", {{73, "Id: 10102 Num: 1 Result: 2"}}},
        {73, "DungeonClean", "Id: 555 Num: 1", {{73, "Id: 555 Num: 1 Result: 1"}}},
        {73, "DungeonClean", "Id: 10103 Num: 11", {{73, "Id: 10103 Num: 11 Result: 3"}}},
        {73, "DungeonClean", "Id: 10103 Num: 1", {{73, "Id: 10103 Num: 1 Result: 5"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{20, "ItemChange"}, {51, "Chapter"}, {33, "PlayerChange"}, {52, "Section"}}, "DungeonClean");
    }
    ExpectRefusals(log, {R"("refused": "box 1 of chapter 101 is open")", R"("refused": "8 stars, box 2 needs 9")",
                         R"("refused": "no chapter 999")", R"("refused": "8 stamina, the sweeps cost 10")",
                         R"("refused": "0 attempts left")"});
}

// The dungeon world's boss: in the field with its ranking, a battle before the revive time
// refused with 1, a revival paid in gold (then refused for too little), the battle then allowed;
// with its health set to 0, the last fight's ranking and battles refused with 2.
TEST_F(GameServerDungeonWorld, TheWorldBossIsFoughtAfterTheReviveTimeOrAnEarlyRevival)
{
    Connection game(server.GamePort());
    game.Request(2, Login("dungeon-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const std::string ranking = "Rank { PlayerId: 10002 Name: \"Bishop\" Lv: 30 Damage: 1200 Slot: 1 } "
                                "Rank { PlayerId: 10001 Name: \"Rook\" Lv: 20 Damage: 800 Slot: 2 }";
    const struct
    {
        int id;
        std::vector<std::pair<int, std::string>> answers;
        const char* kind;
    } rows[] = {
        {130, {{132, "Con: 5000 " + ranking + " Id: 7"}}, "BossData"},
        {126, {{126, "Result: 1"}}, "BossFight"},
        {134, {{33, "Gold: 10 ReliveTime: 0"}, {134, "Result: 0"}}, "Relive"},
        {134, {{134, "Result: 1"}}, "Relive"},
        {126, {{126, "Result: 0"}}, "BossFight"},
        {131, {}, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        game.Request(row.id, "");
        ExpectAnswers(game, row.answers, {{33, "PlayerChange"}}, row.kind);
    }
    server.Command(R"({"cmd": "world", "op": "set", "path": "boss.Con", "value": 0})");
    game.Request(130, "");
    auto [waitId, waitBody] = game.Answer();
    EXPECT_EQ(waitId, 124);
    EXPECT_EQ(PeerText("RankBoss", waitBody), "BossId: 7");
    game.Request(126, "");
    auto [fightId, fightBody] = game.Answer();
    EXPECT_EQ(fightId, 126);
    EXPECT_EQ(PeerText("BossFight", fightBody), "Result: 2");
    EXPECT_NE(ReadFile(log.File("requests.log")).find(R"("refused": "10 gold, the revival costs 20")"), std::string::npos);
}

// A boss battle's end: its damage off the boss's health and onto the player's line, which moves up
// the ranking, and the revive time a minute on; a second report of the same battle is refused. The
// battle whose damage ends the boss makes the player its killer and brings the end notice with the
// whole damage, the rank and that rank's rewards; the boss then waits with the last fight's best.
TEST_F(GameServerDungeonWorld, ABossBattlesDamageRanksThePlayerAndTheKillingOneEndsTheBoss)
{
    Connection game(server.GamePort());
    game.Request(2, Login("dungeon-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const std::map<int, const char*> classes = {{126, "BossFight"}, {33, "PlayerChange"}, {133, "BossFinish"}, {124, "RankBoss"}};
    auto fight = [&] {
        SettleRequests(game);
        server.Command(R"({"cmd": "world", "op": "set", "path": "players.10001.ReliveTime", "value": 0})");
        game.Request(126, "");
        ExpectAnswers(game, {{126, "Result: 0"}}, classes, "");
    };
    fight();
    game.Request(128, PeerBody("BossFightResult", "Result: 1 Damage: 700"));
    ExpectAnswers(game, {{128, "Result: 1 Damage: 700"}, {33, "ReliveTime: 1798790460"}}, classes, "BossFightResult");
    game.Request(128, PeerBody("BossFightResult", "Result: 1 Damage: 700"));
    game.Request(130, "");
    ExpectAnswers(game,
                  {{132, "Con: 4300 Rank { PlayerId: 10001 Name: \"Rook\" Lv: 20 Damage: 1500 Slot: 1 } "
                         "Rank { PlayerId: 10002 Name: \"Bishop\" Lv: 30 Damage: 1200 Slot: 2 } Id: 7"}},
                  classes, "BossData");

    fight();
    game.Request(128, PeerBody("BossFightResult", "Result: 1 Damage: 9000"));
    ExpectAnswers(game, {{128, "Result: 1 Damage: 9000"}, {33, "ReliveTime: 1798790460"},
                         {133, "Damage: 10500 Slot: 1 Items { Id: 3001 Num: 2 }"}},
                  classes, "BossFightResult");
    game.Request(130, "");
    ExpectAnswers(game,
                  {{124, "Kill { PlayerId: 10001 Name: \"Rook\" Lv: 20 Damage: 10500 Slot: 1 } "
                         "Ten { PlayerId: 10001 Name: \"Rook\" Lv: 20 Damage: 10500 Slot: 1 } "
                         "Ten { PlayerId: 10002 Name: \"Bishop\" Lv: 30 Damage: 1200 Slot: 2 } BossId: 7"}},
                  classes, "");
    ExpectRefusals(log, {R"("refused": "no boss battle under way")"});
}

// A scripted killer strikes the boss down between the player's first entry and the next: that entry
// finds the boss waiting with its killer and best players and brings the player, second of the
// ranking, the end notice with that rank's rewards; a later entry brings it no more.
TEST_F(GameServerDungeonWorld, AScriptedKillerStrikesTheBossDownBetweenTwoEntriesAndTheRankedPlayerIsTold)
{
    Connection game(server.GamePort());
    game.Request(2, Login("dungeon-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    server.Command(R"({"cmd": "world", "op": "set", "path": "boss.killer", "value": {"PlayerId": 10002, "entries": 1}})");
    const std::map<int, const char*> classes = {{124, "RankBoss"}, {133, "BossFinish"}, {6, "MsgServerTime"}};
    const std::string waiting = "Kill { PlayerId: 10002 Name: \"Bishop\" Lv: 30 Damage: 1200 Slot: 1 } "
                                "Ten { PlayerId: 10002 Name: \"Bishop\" Lv: 30 Damage: 1200 Slot: 1 } "
                                "Ten { PlayerId: 10001 Name: \"Rook\" Lv: 20 Damage: 800 Slot: 2 } BossId: 7";
    game.Request(130, "");
    EXPECT_EQ(game.Answer().first, 132) << "the boss still in the field";
    game.Request(130, "");
    ExpectAnswers(game, {{124, waiting}, {133, "Damage: 800 Slot: 2 Items { Id: 3002 Num: 1 }"}}, classes, "");
    game.Request(130, "");
    ExpectAnswers(game, {{124, waiting}}, classes, "");
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6) << "no second end notice";
}

// The dungeon world's wanted missions: a fight for an attempt (the hour to the next counted from
// then, the kind having held its most), won and its reward collected once; a fight without
// attempts, a paid refresh without the gold and a free one before its time refused; a free refresh
// when due putting up the next missions.
TEST_F(GameServerDungeonWorld, WantedMissionsAreFoughtForAttemptsAndRefreshed)
{
    Connection game(server.GamePort());
    game.Request(2, Login("dungeon-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const RequestRow rows[] = {
        {204, nullptr, "",
         {{204, "Data { Type: 1 Mondata { Id: 101 Fb: 9101 State: 0 } Mondata { Id: 102 Fb: 9102 State: 0 } Num: 10 "
                "Time: 1798790400 PerTime: 1798786800 } Data { Type: 2 Mondata { Id: 201 Fb: 9201 State: 0 } Num: 0 "
                "Time: 1798794000 PerTime: 1798790000 }"}}},
        {196, "StartActivityMon", "Type: 1 Id: 101", {{196, "Type: 1 Id: 101 Fb: 9101"}}},
        {197, "FinishActivityMon", "Result: 1",
         {{197, "Result: 1"},
          {194, "Type: 1 Mondata { Id: 101 Fb: 9101 State: 1 } Mondata { Id: 102 Fb: 9102 State: 0 } Num: 9 "
                "Time: 1798790400 PerTime: 1798790400"}}},
        {198, "ActivityMonPrize", "Type: 1 Id: 101",
         {{20, "Items { NetId: 1 ItemId: 3001 Num: 5 }"},
          {194, "Type: 1 Mondata { Id: 101 Fb: 9101 State: 2 } Mondata { Id: 102 Fb: 9102 State: 0 } Num: 9 "
                "Time: 1798790400 PerTime: 1798790400"}}},
        {198, "ActivityMonPrize", "Type: 1 Id: 101", {}},
        {196, "StartActivityMon", "Type: 2 Id: 201", {}},
        {195, "FreshActivityMon", "Type: 2 Way: 0", {}},
        {195, "FreshActivityMon", "Type: 2 Way: 1", {{33, "Gold: 10"}, {194, "Type: 2 Mondata { Id: 201 Fb: 9201 State: 0 } Num: 0 Time: 1798794000 PerTime: 1798790000"}}},
        {195, "FreshActivityMon", "Type: 2 Way: 1", {}},
        {195, "FreshActivityMon", "Type: 1 Way: 0",
         {{194, "Type: 1 Mondata { Id: 103 Fb: 103 State: 0 } Mondata { Id: 104 Fb: 104 State: 0 } Num: 9 "
                "Time: 1798794000 PerTime: 1798790400"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, row.requestClass != nullptr ? PeerBody(row.requestClass, row.request) : std::string());
        ExpectAnswers(game, row.answers, {{204, "ActivityMonData"}, {196, "StartActivityMon"}, {197, "FinishActivityMon"}, {20, "ItemChange"}, {33, "PlayerChange"}},
                      "ActivityMon");
    }
    ExpectRefusals(log, {R"("refused": "wanted mission 101 has no reward to collect")",
                         R"("refused": "no wanted attempts of kind 2")", R"("refused": "the free refresh is due at 1798794000")",
                         R"("refused": "10 gold, the refresh costs 20")"});
}

// The dungeon world's activity dungeons: a level above the player's refused with 2, an unknown
// row with 3, the one attempt spent on an open level, then refused with 1.
TEST_F(GameServerDungeonWorld, ActivityDungeonsSpendTheSharedAttemptsOnOpenLevels)
{
    Connection game(server.GamePort());
    game.Request(2, Login("dungeon-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const struct
    {
        const char* request;
        std::vector<std::pair<int, std::string>> answers;
    } rows[] = {
        {"Id: 10003", {{114, "Id: 10003 Result: 2"}}},
        {"Id: 40001", {{114, "Id: 40001 Result: 3"}}},
        {"Id: 10002", {{33, "SoulFb: 0"}, {114, "Id: 10002 Result: 0"}}},
        {"Id: 10001", {{114, "Id: 10001 Result: 1"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(114, PeerBody("StartActivityFB", row.request));
        ExpectAnswers(game, row.answers, {{33, "PlayerChange"}}, "StartActivityFB");
    }
    EXPECT_NE(ReadFile(log.File("requests.log")).find(R"("refused": "level 20, the dungeon opens at 25")"), std::string::npos);
}

// The dungeon world's section battles: started for a section with attempts and stamina (refused
// without attempts, and for a section not unlocked); a win keeps the better score, costs its
// stamina and an attempt, gives its rewards and unlocks the next section; a finish of a section not
// started is refused, a loss changes nothing.
TEST_F(GameServerDungeonWorld, ASectionBattleWonKeepsTheBetterScoreAndUnlocksTheNext)
{
    Connection game(server.GamePort());
    game.Request(2, Login("dungeon-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const RequestRow rows[] = {
        {45, "StartDungeon", "Section: 10103", {{45, "Section: 10103 Result: 1"}}},
        {45, "StartDungeon", "Section: 10999", {}},
        {46, "FinishDungeon", "Section: 10102 Result: 1 Score: 3", {}},
        {45, "StartDungeon", "Section: 10102", {{45, "Section: 10102 Result: 0"}}},
        {46, "FinishDungeon", "Section: 10102 Result: 0 Score: 0", {{46, "Section: 10102 Result: 0"}}},
        {45, "StartDungeon", "Section: 10102", {{45, "Section: 10102 Result: 0"}}},
        {46, "FinishDungeon", "Section: 10102 Result: 1 Score: 3",
         {{46, "Section: 10102 Result: 1 Items { Id: 3002 Num: 1 } Score: 3"},
          {33, "Power: 17"},
          {52, "SectionId: 10102 Score: 3 Time: 4"},
          {52, "SectionId: 10104 Score: 0 Time: 5"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{45, "StartDungeon"}, {46, "FinishDungeon"}, {33, "PlayerChange"}}, "Section");
    }
    ExpectRefusals(log, {R"("refused": "section 10999 is not unlocked")", R"("refused": "no battle of section 10102 under way")"});
}

// The bag world: a sale takes its count from the one stack it names (another stack of the item
// stays) and pays its price a piece, the last pieces delete the stack, a use takes its pieces and
// gives what the world says (a colourful gem its jewels in turn), jewels compound for silver;
// counts beyond the stack, unknown stacks, items without a use and too few pieces are refused.
TEST_F(GameServerBagWorld, SalesUsesAndCompoundsTakeFromTheStackTheyName)
{
    Connection game(server.GamePort());
    game.Request(2, Login("bag-keeper"));
    ASSERT_EQ(game.Answer().first, 2);
    const RequestRow rows[] = {
        {17, "SaleItem", "Id: 1 Num: 2", {{20, "Items { NetId: 1 ItemId: 6001 Num: 3 }"}, {33, "Silver: 1060"}}},
        {17, "SaleItem", "Id: 1 Num: 4", {}},
        {17, "SaleItem", "Id: 1 Num: 0", {}},
        {17, "SaleItem", "Id: 4 Num: 3", {{21, "NetId: 4"}, {33, "Silver: 1150"}}},
        {17, "SaleItem", "Id: 4 Num: 1", {}}, // gone
        {18, "UseItem", "Id: 2 Num: 1 Target: 0", {{20, "Items { NetId: 2 ItemId: 121001 Num: 1 }"}, {33, "Power: 80"}}},
        {18, "UseItem", "Id: 3 Num: 1 Target: 0", {}},
        {18, "UseItem", "Id: 2 Num: 0 Target: 0", {{21, "NetId: 2"}, {33, "Power: 140"}}},
        // Jewels compound for silver; a colourful gem gives its jewels in turn.
        {34, "CompoundItem", "Id: 5 Num: 2",
         {{20, "Items { NetId: 5 ItemId: 4101 Num: 1 }"}, {20, "Items { NetId: 7 ItemId: 4102 Num: 2 }"}, {33, "Silver: 350"}}},
        {34, "CompoundItem", "Id: 5 Num: 1", {}},
        {18, "UseItem", "Id: 6 Num: 1 Target: 0", {{20, "Items { NetId: 6 ItemId: 7002 Num: 1 }"}, {20, "Items { NetId: 8 ItemId: 4203 Num: 1 }"}}},
        {18, "UseItem", "Id: 6 Num: 1 Target: 0", {{21, "NetId: 6"}, {20, "Items { NetId: 9 ItemId: 4201 Num: 1 }"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{33, "PlayerChange"}, {20, "ItemChange"}}, "DeleteItem");
    }
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    ExpectRefusals(log, {R"("refused": "4 of a stack of 3")", R"("refused": "0 of a stack of 3")", R"("refused": "no item 4")",
                         R"("refused": "item 3001 has no use")", R"("refused": "1 of 3 pieces")"});
}

TEST_F(GameServerNewPlayerWorld, AnAccountWithoutAPlayerIsToldToCreateOneAndCreatesItOnce)
{
    Connection game(server.GamePort());
    game.Request(2, Login("fresh-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers;
    } rows[] = {
        {8, "PlayerData", "Accid: 10031", {{9, "Flag: 1"}}},
        {19, "GetRandName", "Name: \"1\"", {{19, "Name: \"1\\345\\217\\267\\346\\226\\260\\344\\272\\272\""}}},
        {19, "GetRandName", "Name: \"1\"", {{19, "Name: \"Drifter\""}}},
        {9, "CreatePlayer", "Accid: 10031 Name: \"Rook\" Faction: 2", {{9, "Flag: 2"}}},
        {9, "CreatePlayer", "Accid: 10031 Name: \"Eighteen\" Faction: 2", {{9, "Flag: 3"}}},
        {9, "CreatePlayer", "Accid: 10031 Name: \"Drifter\" Faction: 2",
         {{9, "Flag: 1"}, {8, "Accid: 10031 Nickname: \"Drifter\" Silver: 1000 Gold: 50 Power: 60 Lv: 1 BagNum: 50 Faction: 2 HeadIcon: 1"}}},
        {9, "CreatePlayer", "Accid: 10031 Name: \"Other\" Faction: 1", {{9, "Flag: 3"}}},
        {8, "PlayerData", "Accid: 10031", {{8, "Accid: 10031 Nickname: \"Drifter\" Silver: 1000 Gold: 50 Power: 60 Lv: 1 BagNum: 50 Faction: 2 HeadIcon: 1"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {{8, "PlayerData"}, {9, "CreatePlayer"}}, "GetRandName");
    }
    server.Requests("GAME", 9);
    ExpectRefusals(log, {R"("body": {"Name": "1"}, "fault": "", "id": 19)", R"("refused": "the name Rook is taken")",
                         R"("refused": "a name of 8 characters")", R"("refused": "account 10031 has a player")"});
}


// Team rooms shared by three players (arena.json): A and C in the hall; A makes a room (C hears
// of it), B joins it from the page (A hears), B's readiness is told to both, C's join of a room
// that does not exist is refused with no answer; A leaves (B takes the room), B leaves and the
// empty room goes from C's hall.
TEST_F(GameServerArenaWorld, TeamRoomsAreSharedByThePlayersConnections)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    a.Request(2, Login("arena-a"));
    b.Request(2, Login("arena-b"));
    c.Request(2, Login("arena-c"));
    for (Connection* player : {&a, &b, &c})
        ASSERT_EQ(player->Answer().first, 2);
    const std::string ash = R"(Players { PlayerId: 10001 Name: "Ash" Lv: 36 Head: 0 Camp: 0 Slot: 1 Post: 0 Ready: 0 Team: 1 FightScore: 21000 } )";
    const std::string birch = R"(PlayerId: 10002 Name: "Birch" Lv: 34 Head: 0 Camp: 0 Slot: 2 Post: 0 Ready: %d Team: 1 FightScore: 19000)";
    auto birchReady = [&](int ready) {
        char text[160];
        std::snprintf(text, sizeof text, birch.c_str(), ready);
        return std::string(text);
    };
    const std::string room = R"(Name: "Ash room" Password: "" Type: 2 Ftype: 1 Id: 1 MaxNum: 6 )";
    auto hallRoom = [](int players) {
        return R"(Id: 1 Name: "Ash room" Password: "" Type: 2 Ftype: 1 State: 0 CurNum: )" + std::to_string(players) + " MaxNum: 6";
    };
    const Row rows[] = {
        {&a, 163, "", "", {{&a, 175, "RoomsData", "Num: 0 Cpage: 1 Tpage: 1 Type: 0"}}},
        {&c, 163, "", "", {{&c, 175, "RoomsData", "Num: 0 Cpage: 1 Tpage: 1 Type: 0"}}},
        {&a, 165, "CreateRoom", R"(Name: "Ash room" Password: "" Type: 2 Ftype: 1 Guild: 0)",
         {{&c, 178, "HallRoom", hallRoom(1)}, {&a, 174, "Room", "State: 0 " + ash + room + "CurNum: 1 Owner: 10001"}}},
        {&b, 175, "RoomsData", "Type: 0 Cpage: 1",
         {{&b, 175, "RoomsData",
           "Num: 1 Cpage: 1 Tpage: 1 Rooms { " + hallRoom(1) + " } Type: 0"}}},
        {&b, 168, "EnterRoom", "Id: 1", {{&a, 176, "RoomPlayer", birchReady(0)},
          {&c, 178, "HallRoom", hallRoom(2)},
          {&b, 174, "Room", "State: 0 " + ash + "Players { " + birchReady(0) + " } " + room + "CurNum: 2 Owner: 10001"}}},
        {&b, 173, "RoomReady", "Guild: 0", {{&a, 176, "RoomPlayer", birchReady(1)}, {&b, 176, "RoomPlayer", birchReady(1)}}},
        {&c, 168, "EnterRoom", "Id: 9", {}},
        {&a, 170, "", "", {{&b, 179, "DelRoomPlayer", "Id: 10001"},
          {&b, 174, "Room", "Owner: 10002"},
          {&c, 178, "HallRoom", hallRoom(1)},
          {&a, 179, "DelRoomPlayer", "Id: 10001"}}},
        {&b, 170, "", "", {{&a, 180, "RemoveHallRoom", "Id: 1"}, {&c, 180, "RemoveHallRoom", "Id: 1"},
          {&b, 179, "DelRoomPlayer", "Id: 10002"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.request);
        row.player->Request(row.id, *row.request != '\0' ? PeerBody(row.requestClass, row.request) : std::string());
        for (const Heard& heard : row.heard)
            EXPECT_EQ(Next(*heard.player, heard.id, heard.kind), heard.text) << heard.kind;
    }
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 12})");
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_NE(lines.find("no room 9"), std::string::npos) << lines;
}

// The dice board of daily.json (from cell 90, three throws, a seed whose die comes out 3, 2, 4, a
// cooldown of 600 s): each throw moves by the seed's die and brings the items of every cell passed
// or reached; a throw in the cooldown and one without throws left are answered with the board
// unchanged. Then the daily quiz's result: 25 gold of help (5 over the 30 held refused first) and
// two right answers pay row 2's silver and set the day's done flag; a second run is refused.
TEST_F(GameServerDailyWorld, BoardThrowsFollowTheSeedAndTheQuizIsPaidOnceADay)
{
    Connection game(server.GamePort());
    game.Request(2, Login("daily-ace"));
    ASSERT_EQ(game.Answer().first, 2);
    auto [pushedId, pushed] = game.Answer();
    ASSERT_EQ(pushedId, 209) << "the board as the login's push";
    EXPECT_EQ(PeerText("ChessBoard", pushed), "Post: 90 Num: 3 Time: 0");
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        long clock; // set before the request when non-zero
        std::vector<std::pair<int, std::string>> answers;
    } rows[] = {
        {209, nullptr, "", 0,
         {{209, "Post: 93 Num: 2 Time: 1798791000"}, {217, "Items { Id: 3001 Num: 1 } Items { Id: 6001 Num: 500 }"}}},
        {209, nullptr, "", 1798790999, {{209, "Post: 93 Num: 2 Time: 1798791000"}}},
        {209, nullptr, "", 1798791000, {{209, "Post: 95 Num: 1 Time: 1798791600"}, {217, "Items { Id: 5001 Num: 2 }"}}},
        {209, nullptr, "", 1798791600, {{209, "Post: 99 Num: 0 Time: 1798792200"}, {217, "Items { Id: 3002 Num: 1 }"}}},
        {209, nullptr, "", 1798792200, {{209, "Post: 99 Num: 0 Time: 1798792200"}}},
        {199, "AnswerActivity", "Gold: 35 Num: 2", 0, {}},
        {199, "AnswerActivity", "Gold: 25 Num: 2", 0, {{33, "Silver: 1200 Gold: 5 Answer: 1"}}},
        {199, "AnswerActivity", "Gold: 0 Num: 3", 0, {}},
        {6, nullptr, "", 0, {{6, ""}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.request + " at " + std::to_string(row.clock));
        if (row.clock != 0)
            server.Command(R"({"cmd": "clock", "fixed": )" + std::to_string(row.clock) + "}");
        game.Request(row.id, row.requestClass != nullptr ? PeerBody(row.requestClass, row.request) : "");
        for (const auto& [answerId, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            if (id == answerId && answerId != 6)
                EXPECT_EQ(PeerText(answerId == 209 ? "ChessBoard" : answerId == 217 ? "ChessBoardItems" : "PlayerChange", body), text);
        }
    }
    ExpectRefusals(log, {R"("refused": "the next chessboard throw at 1798791000")", R"("refused": "no chessboard move left")",
                         R"("refused": "35 gold of help, the player has 30")", R"("refused": "today's quiz is done")"});
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    for (const char* after : {R"("throws": [3, 2, 4])", R"("quiz_runs": [{"gold": 25, "right": 2}])"})
        EXPECT_NE(world.find(after), std::string::npos) << after << "\n" << world;
}

namespace
{
class GameServerContentionWorld : public WorldDoubleTest
{
protected:
    GameServerContentionWorld() : WorldDoubleTest("contention.json") {}
};
}

// The cities shared by three players (contention.json): the data by holder, a paid refresh and the
// next one refused for want of gold, a holder's refresh refused, the attack's refusals (an unknown
// city, a holder, a city under another attack, too few tokens), A's attack on B's city spending
// two tokens for B's line-up, the win seizing B's silver and the city taken; B sees it lost, A
// gives it up, a free refresh, and results and collections without their cause refused.
TEST_F(GameServerContentionWorld, PlayersContendForSharedCitiesWithTokensAndRefreshes)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    a.Request(2, Login("city-a"));
    b.Request(2, Login("city-b"));
    c.Request(2, Login("city-c"));
    for (Connection* player : {&a, &b, &c})
        ASSERT_EQ(player->Answer().first, 2);
    const std::string garrison1 = R"(Id: 101 CityId: 1 Owner { Id: 0 Name: "Garrison" Lv: 30 FightScore: 9000 } Produce: 0)";
    const std::string birchs = R"(Id: 102 CityId: 2 Owner { Id: 10002 Name: "Birch" Lv: 34 Camp: 2 Time: 1798786675 FightScore: 19000 })";
    const std::string garrison3 = R"(Id: 103 CityId: 3 Owner { Id: 0 Name: "Garrison" Lv: 40 FightScore: 12000 } Produce: 0)";
    const std::string garrison4 = R"(Id: 104 CityId: 4 Owner { Id: 0 Name: "Garrison" Lv: 45 FightScore: 15000 } Produce: 0)";
    const std::string ashs = R"(Id: 102 CityId: 2 Owner { Id: 10001 Name: "Ash" Lv: 36 Camp: 1 Time: 1798790400 FightScore: 21000 } Produce: 0)";
    const struct
    {
        Connection* player;
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {&a, 91, "", "",
         {{91, "OwnCity { Id: 0 } ShowCity { " + garrison1 + " } ShowCity { " + birchs + " Produce: 450 } ShowCity { " + garrison3 +
                   " } Time: 1798794125"}}},
        {&b, 91, "", "",
         {{91, "OwnCity { " + birchs + " Produce: 450 } ShowCity { " + birchs + " Produce: 450 } ShowCity { " + garrison3 +
                   " } ShowCity { " + garrison4 + " } Time: 0"}}},
        {&a, 99, "", "",
         {{33, "Gold: 10"}, {91, "ShowCity { " + garrison4 + " } ShowCity { " + garrison1 + " } ShowCity { " + birchs +
                                     " Produce: 450 } Time: 1798794000"}}},
        {&a, 99, "", "", {}},
        {&b, 99, "", "", {}},
        {&a, 92, "AttackCity", "Id: 999", {{92, "Id: 999 Result: 4"}}},
        {&b, 92, "AttackCity", "Id: 101", {{92, "Id: 101 Result: 2"}}},
        {&a, 92, "AttackCity", "Id: 103", {{92, "Id: 103 Result: 3"}}},
        {&a, 92, "AttackCity", "Id: 102",
         {{20, "Items { NetId: 7 ItemId: 122012 Num: 2 }"},
          {92, R"(Id: 102 Result: 0 Owner { Team { Formation { Slot { Slot: 3 Id: 201 } } } )"
               R"(Hero { PlayerId: 10002 Cid: 201 ActorId: 200405 Lv: 34 Quality: 3 } )"
               R"(Info { Name: "Birch" Lv: 34 Score: 19000 Id: 10002 } })"}}},
        {&c, 92, "AttackCity", "Id: 102", {{92, "Id: 102 Result: 1"}}},
        {&c, 93, "AttackCityResult", "Result: 1", {}},
        {&a, 94, "EnterCity", "Result: 1", {}},
        {&a, 93, "AttackCityResult", "Result: 1", {{33, "Silver: 1450"}, {93, "Result: 1 Silver: 450"}}},
        {&a, 94, "EnterCity", "Result: 1",
         {{94, "Result: 1"}, {91, "OwnCity { " + ashs + " } ShowCity { " + garrison4 + " } ShowCity { " + garrison1 +
                                      " } ShowCity { " + ashs + " } Time: 1798794000"}}},
        {&b, 91, "", "",
         {{91, "OwnCity { Id: 0 } ShowCity { " + ashs + " } ShowCity { " + garrison3 + " } ShowCity { " + garrison4 + " } Time: 0"}}},
        {&a, 193, "", "", {}},
        {&a, 96, "GiveUpCity", "Id: 101", {}},
        {&a, 96, "GiveUpCity", "Id: 102", {{96, "Id: 102"}, {91, "OwnCity { Id: 0 }"}}},
        {&b, 99, "", "",
         {{91, "ShowCity { " + garrison1 + R"( } ShowCity { Id: 102 CityId: 2 Owner { Id: 0 } Produce: 0 } ShowCity { )" + garrison3 +
                   " } Time: 1798794000"}}},
        {&b, 193, "", "", {}},
    };
    auto kind = [](int id) {
        switch (id)
        {
        case 20: return "ItemChange";
        case 33: return "PlayerChange";
        case 91: return "MyCityData";
        case 92: return "AttackCity";
        case 93: return "AttackCityResult";
        case 94: return "EnterCity";
        default: return "GiveUpCity";
        }
    };
    // Each request taken before the next is sent: a refusal brings no answer to wait for.
    int sent = 3;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.request);
        row.player->Request(row.id, *row.request != '\0' ? PeerBody(row.requestClass, row.request) : std::string());
        server.Command(R"({"cmd": "requests", "server": "GAME", "count": )" + std::to_string(++sent) + "}");
        for (const auto& [answerId, text] : row.answers)
        {
            auto [got, body] = row.player->Answer();
            ASSERT_EQ(got, answerId);
            EXPECT_EQ(PeerText(kind(answerId), body), text);
        }
    }
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 23})");
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged :
         {R"("refused": "20 gold to refresh, 10 held")", R"("refused": "a holder of a city cannot refresh")",
          R"("refused": "no city 999")", R"("refused": "player 10002 holds a city")", R"("refused": "5 siege tokens needed")",
          R"("refused": "city 102 is under attack")", R"("refused": "no city attack waits for its result")",
          R"("refused": "no won city waits")", R"("refused": "no city silver to collect")",
          R"("refused": "city 101 is not the player's")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}

// A room's seats, posts, readiness, kick and start (arena.json): B and C join by quick match, B
// moves to team 2 (C's move to that seat, and to a team the room lacks, refused), takes post 2;
// the owner's start waits for every member's readiness (C withdraws its own); the owner's kick
// puts C out (B's kick, and the owner's of itself, refused); the start sends both line-ups to
// both, and a quick match finds no preparing room left.
TEST_F(GameServerArenaWorld, RoomSeatsPostsKicksAndTheOwnersStart)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    a.Request(2, Login("arena-a"));
    b.Request(2, Login("arena-b"));
    c.Request(2, Login("arena-c"));
    for (Connection* player : {&a, &b, &c})
        ASSERT_EQ(player->Answer().first, 2);
    auto member = [](const char* head, int slot, int post, int ready, int team, int score) {
        return std::string(head) + " Slot: " + std::to_string(slot) + " Post: " + std::to_string(post) + " Ready: " +
               std::to_string(ready) + " Team: " + std::to_string(team) + " FightScore: " + std::to_string(score);
    };
    const char* ash = R"(PlayerId: 10001 Name: "Ash" Lv: 36 Head: 0 Camp: 0)";
    const char* birch = R"(PlayerId: 10002 Name: "Birch" Lv: 34 Head: 0 Camp: 0)";
    const char* cedar = R"(PlayerId: 10003 Name: "Cedar" Lv: 30 Head: 0 Camp: 0)";
    const std::string room = R"(Name: "Ash room" Password: "" Type: 2 Ftype: 1 Id: 1 MaxNum: 6 )";
    const std::string ashSeat = "Players { " + member(ash, 1, 0, 0, 1, 21000) + " } ";
    const std::string birchSeat = "Players { " + member(birch, 2, 0, 0, 1, 19000) + " } ";
    const std::string birchMoved = member(birch, 1, 0, 0, 2, 19000), birchPost = member(birch, 1, 2, 0, 2, 19000),
                      birchReady = member(birch, 1, 2, 1, 2, 19000);
    const std::string cedarSeat = member(cedar, 3, 0, 0, 1, 15000), cedarReady = member(cedar, 3, 0, 1, 1, 15000);
    const Row rows[] = {
        {&a, 165, "CreateRoom", R"(Name: "Ash room" Password: "" Type: 2 Ftype: 1 Guild: 0)",
         {{&a, 174, "Room", "State: 0 " + ashSeat + room + "CurNum: 1 Owner: 10001"}}},
        {&b, 166, "", "", {{&a, 176, "RoomPlayer", member(birch, 2, 0, 0, 1, 19000)},
          {&b, 174, "Room", "State: 0 " + ashSeat + birchSeat + room + "CurNum: 2 Owner: 10001"}}},
        {&c, 166, "", "", {{&a, 176, "RoomPlayer", cedarSeat}, {&b, 176, "RoomPlayer", cedarSeat},
          {&c, 174, "Room", "State: 0 " + ashSeat + birchSeat + "Players { " + cedarSeat + " } " + room + "CurNum: 3 Owner: 10001"}}},
        {&b, 177, "RoomSlot", "Team: 2 Slot: 1",
         {{&a, 176, "RoomPlayer", birchMoved}, {&c, 176, "RoomPlayer", birchMoved}, {&b, 176, "RoomPlayer", birchMoved}}},
        {&c, 177, "RoomSlot", "Team: 2 Slot: 1", {}},
        {&c, 177, "RoomSlot", "Team: 3 Slot: 1", {}},
        {&b, 172, "SelectPost", "Post: 2",
         {{&a, 176, "RoomPlayer", birchPost}, {&c, 176, "RoomPlayer", birchPost}, {&b, 176, "RoomPlayer", birchPost}}},
        {&a, 173, "RoomReady", "Guild: 0", {}},
        {&b, 173, "RoomReady", "Guild: 0",
         {{&a, 176, "RoomPlayer", birchReady}, {&c, 176, "RoomPlayer", birchReady}, {&b, 176, "RoomPlayer", birchReady}}},
        {&c, 173, "RoomReady", "Guild: 0",
         {{&a, 176, "RoomPlayer", cedarReady}, {&b, 176, "RoomPlayer", cedarReady}, {&c, 176, "RoomPlayer", cedarReady}}},
        {&c, 185, "", "", {{&a, 176, "RoomPlayer", cedarSeat}, {&b, 176, "RoomPlayer", cedarSeat}, {&c, 176, "RoomPlayer", cedarSeat}}},
        {&b, 169, "KickPlayer", "Id: 10003", {}},
        {&a, 169, "KickPlayer", "Id: 10001", {}},
        {&a, 169, "KickPlayer", "Id: 10003",
         {{&b, 179, "DelRoomPlayer", "Id: 10003"}, {&c, 179, "DelRoomPlayer", "Id: 10003"}, {&a, 179, "DelRoomPlayer", "Id: 10003"}}},
        {&a, 173, "RoomReady", "Guild: 0",
         {{&b, 182, "TeamPkData",
           R"(Lplayers { Info { Name: "Ash" Lv: 36 Head: 0 Score: 21000 Id: 10001 } Post: 0 } )"
           R"(Rplayers { Info { Name: "Birch" Lv: 34 Head: 0 Score: 19000 Id: 10002 } Post: 2 })"},
          {&a, 182, "TeamPkData",
           R"(Lplayers { Info { Name: "Ash" Lv: 36 Head: 0 Score: 21000 Id: 10001 } Post: 0 } )"
           R"(Rplayers { Info { Name: "Birch" Lv: 34 Head: 0 Score: 19000 Id: 10002 } Post: 2 })"}}},
        {&c, 166, "", "", {}},
    };
    // Each request taken before the next is sent: a refusal brings no answer to wait for.
    int sent = 3;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.request);
        row.player->Request(row.id, *row.request != '\0' ? PeerBody(row.requestClass, row.request) : std::string());
        server.Command(R"({"cmd": "requests", "server": "GAME", "count": )" + std::to_string(++sent) + "}");
        for (const Heard& heard : row.heard)
            EXPECT_EQ(Next(*heard.player, heard.id, heard.kind), heard.text) << heard.kind;
    }
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 19})");
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged :
         {R"("refused": "seat 1 of team 2 is taken")", R"("refused": "room 1 has no seat 1 of team 3")",
          R"("refused": "members [10002, 10003] are not ready")", R"("refused": "player 10002 owns no room")",
          R"("refused": "player 10001 cannot be kicked from room 1")", R"("refused": "no room to join quickly")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}

// A room's recruitment notice (arena.json), in a matching room of three seats: from a member, a
// PvP-channel line inviting to the room (its id the join button's value) to every signed-in player,
// the poster too; refused from a player outside the room and once the room is full. The owner's
// start then meets the world's "match" as the right side.
TEST_F(GameServerArenaWorld, ARoomsNoticeInvitesEveryPlayerWhileASeatIsFreeAndAMatchingRoomMeetsTheMatch)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    a.Request(2, Login("arena-a"));
    b.Request(2, Login("arena-b"));
    c.Request(2, Login("arena-c"));
    for (Connection* player : {&a, &b, &c})
        ASSERT_EQ(player->Answer().first, 2);
    // Read back as libprotobuf prints it, which escapes the UTF-8 of the text.
    const std::string invitation = PeerText(
        "Chat", PeerBody("Chat", R"(Type: 2 Name: "Birch" Id: 10002 Vip: 0 Camp: 0 Content: "Birch邀请你加入组队战：Ash room" BtnValue: "1" Lv: 34)"));
    const Row rows[] = {
        {&a, 165, "CreateRoom", R"(Name: "Ash room" Password: "" Type: 1 Ftype: 1 Guild: 0)", {{&a, 174, "Room", ""}}},
        {&c, 222, "NoticePVP", "Id: 1", {}},
        {&b, 166, "", "", {{&a, 176, "RoomPlayer", ""}, {&b, 174, "Room", ""}}},
        {&b, 222, "NoticePVP", "Id: 2", {}},
        {&b, 222, "NoticePVP", "Id: 1", {{&a, 82, "Chat", invitation}, {&c, 82, "Chat", invitation}, {&b, 82, "Chat", invitation}}},
        {&c, 166, "", "", {{&a, 176, "RoomPlayer", ""}, {&b, 176, "RoomPlayer", ""}, {&c, 174, "Room", ""}}},
        {&a, 222, "NoticePVP", "Id: 1", {}},
        {&b, 173, "RoomReady", "Guild: 0", {{&a, 176, "RoomPlayer", ""}, {&c, 176, "RoomPlayer", ""}, {&b, 176, "RoomPlayer", ""}}},
        {&c, 173, "RoomReady", "Guild: 0", {{&a, 176, "RoomPlayer", ""}, {&b, 176, "RoomPlayer", ""}, {&c, 176, "RoomPlayer", ""}}},
    };
    int sent = 3;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.request);
        row.player->Request(row.id, *row.request != '\0' ? PeerBody(row.requestClass, row.request) : std::string());
        server.Command(R"({"cmd": "requests", "server": "GAME", "count": )" + std::to_string(++sent) + "}");
        for (const Heard& heard : row.heard)
        {
            const std::string text = Next(*heard.player, heard.id, heard.kind);
            if (!heard.text.empty())
                EXPECT_EQ(text, heard.text) << heard.kind;
        }
    }
    server.Command(R"({"cmd": "world", "op": "set", "path": "team_rooms.match", "value": )"
                   R"([{"Npc": 1, "Info": {"Name": "Thorn", "Lv": 35, "Id": 0}, "Post": 1}]})");
    a.Request(173, PeerBody("RoomReady", "Guild: 0"));
    const std::string lineUps = R"(Lplayers { Info { Name: "Ash" Lv: 36 Head: 0 Score: 21000 Id: 10001 } Post: 0 } )"
                                R"(Lplayers { Info { Name: "Birch" Lv: 34 Head: 0 Score: 19000 Id: 10002 } Post: 0 } )"
                                R"(Lplayers { Info { Name: "Cedar" Lv: 30 Head: 0 Score: 15000 Id: 10003 } Post: 0 } )"
                                R"(Rplayers { Info { Name: "Thorn" Lv: 35 Id: 0 } Post: 1 Npc: 1 })";
    for (Connection* member : {&b, &c, &a})
        EXPECT_EQ(Next(*member, 182, "TeamPkData"), lineUps);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged : {R"("refused": "player 10003 is not in room 1")", R"("refused": "player 10002 is not in room 2")",
                               R"("refused": "room 1 is fighting or full")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}

// Two members asking for the same seat at once (arena.json): the double takes one request after
// the other, so one of B and C gets the seat and the other is refused; every member, the refused
// one too, hears the same one change, the double's.
TEST_F(GameServerArenaWorld, ASeatAskedForTwiceAtOnceGoesToOneAndEveryMemberHearsTheSame)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    ASSERT_NO_FATAL_FAILURE(ThreeInARoom(a, b, c));

    const std::string seat = PeerBody("RoomSlot", "Team: 2 Slot: 1");
    b.Request(177, seat);
    c.Request(177, seat);
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 8})");
    std::vector<std::string> heard;
    for (Connection* member : {&a, &b, &c})
        heard.push_back(Next(*member, 176, "RoomPlayer"));
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_EQ(heard[1], heard[2]);
    EXPECT_NE(heard[0].find("Slot: 1 Post: 0 Ready: 0 Team: 2"), std::string::npos) << heard[0];
    const bool bWon = heard[0].find("PlayerId: 10002") != std::string::npos;
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(bWon ? R"("PlayerId": 10003, "Name": "Cedar", "Lv": 30, "Head": 0, "Camp": 0, "Team": 1, "Slot": 3)"
                              : R"("PlayerId": 10002, "Name": "Birch", "Lv": 34, "Head": 0, "Camp": 0, "Team": 1, "Slot": 2)"),
              std::string::npos)
        << "the refused member keeps its seat\n"
        << world;
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_NE(lines.find(R"("refused": "seat 1 of team 2 is taken")"), std::string::npos) << lines;
}

// The owner's kick of C while C readies, at once (arena.json): whichever the double takes first,
// every member ends hearing C put out, the room without C, and C's readiness either told before
// the kick or refused after it.
TEST_F(GameServerArenaWorld, AKickWhileTheMemberReadiesLeavesEveryMemberWithTheDoublesRoom)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    ASSERT_NO_FATAL_FAILURE(ThreeInARoom(a, b, c));

    c.Request(173, PeerBody("RoomReady", "Guild: 0"));
    a.Request(169, PeerBody("KickPlayer", "Id: 10003"));
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 8})");
    std::vector<int> readiesHeard;
    for (Connection* member : {&a, &b, &c})
    {
        int readies = 0;
        for (;;)
        {
            auto [id, body] = member->Answer();
            if (id == 179)
            {
                EXPECT_EQ(PeerText("DelRoomPlayer", body), "Id: 10003");
                break;
            }
            ASSERT_EQ(id, 176) << "only C's readiness comes before the kick";
            EXPECT_NE(PeerText("RoomPlayer", body).find("PlayerId: 10003"), std::string::npos);
            ++readies;
        }
        readiesHeard.push_back(readies);
    }
    EXPECT_TRUE(readiesHeard == std::vector<int>({0, 0, 0}) || readiesHeard == std::vector<int>({1, 1, 1}));
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_EQ(world.find(R"("PlayerId": 10003, "Name": "Cedar", "Lv": 30, "Head": 0)"), std::string::npos) << world;
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_EQ(readiesHeard[0] == 0, lines.find(R"("refused": "player 10003 is in no room")") != std::string::npos) << lines;
}

namespace
{
// The three players' cities (cities.json), each signed-in account's requests also in a log of its
// own under the test's folder.
class GameServerCitiesWorld : public ::testing::Test
{
protected:
    GameServerCitiesWorld()
        : server("--world " OVRIN_GAME_WORLDS "/cities.json --log '" + log.File("requests.log") + "' --log-accounts '" +
                 log.File("accounts") + "'")
    {
    }
    void SetUp() override { ASSERT_TRUE(server.Started()); }

    ovrintest::TemporaryFolder log;
    nettest::ServerDouble server;
};
}

// A push whose path names "{accid}" goes to each account after its own first login, with its own
// record; the world's other pushes once, after the first login of any; a second login gets neither
// again. Each account's own log holds its requests, the login included, and none of another's.
TEST_F(GameServerCitiesWorld, EachAccountGetsItsOwnPushesOnceAndLogsOnlyItsOwnRequests)
{
    ASSERT_EQ(server.Command(R"({"cmd": "world", "op": "set", "path": "pushes", "value": [)"
                             R"({"id": 10, "from": "players.{accid}.bag", "wrap": "Items"},)"
                             R"({"id": 10, "from": "players.10003.bag", "wrap": "Items"}]})"),
              R"({"ok": true})");
    auto bag = [](Connection& to) {
        auto [id, body] = to.Answer();
        return id == 10 ? PeerText("ItemData", body) : "answer " + std::to_string(id);
    };
    Connection ash(server.GamePort());
    ash.Request(2, Login("cities-ash"));
    ASSERT_EQ(ash.Answer().first, 2);
    EXPECT_EQ(bag(ash), "Items { NetId: 7 ItemId: 122012 Num: 2 }");
    EXPECT_EQ(bag(ash), "Items { NetId: 5 ItemId: 122012 Num: 9 }");
    Connection birch(server.GamePort());
    birch.Request(2, Login("cities-birch"));
    ASSERT_EQ(birch.Answer().first, 2);
    EXPECT_EQ(bag(birch), "Items { NetId: 3 ItemId: 122012 Num: 1 }");
    Connection ashAgain(server.GamePort());
    ashAgain.Request(2, Login("cities-ash"));
    ASSERT_EQ(ashAgain.Answer().first, 2);
    // Nothing else waits for either: the next answer is the server time's.
    for (Connection* each : {&birch, &ashAgain})
    {
        each->Request(6, "");
        EXPECT_EQ(each->Answer().first, 6);
    }
    server.Requests("GAME", 5);
    auto names = [&](const char* accid) {
        std::vector<std::string> found;
        std::istringstream lines(ReadFile(log.File("accounts") + "/" + accid + ".log"));
        for (std::string line; std::getline(lines, line);)
            found.push_back(line.substr(line.find("\"name\": ")));
        return found;
    };
    const std::string login = R"("name": "ID_Login", "refused": "", "server": "GAME", "time": )";
    const std::string clock = R"("name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": )";
    auto untimed = [](std::vector<std::string> lines) {
        for (std::string& line : lines)
            line = line.substr(0, line.rfind(' ') + 1);
        return lines;
    };
    EXPECT_EQ(untimed(names("10001")), (std::vector<std::string>{login, login, clock}));
    EXPECT_EQ(untimed(names("10002")), (std::vector<std::string>{login, clock}));
    EXPECT_FALSE(std::filesystem::exists(log.File("accounts") + "/10003.log"));
}

namespace
{
class GameServerPvpWorld : public WorldDoubleTest
{
protected:
    GameServerPvpWorld() : WorldDoubleTest("pvp-duel.json") {}

    // Signed in, the world's pushes (heroes, team) read.
    static void SignIn(Connection& game, const std::string& uid)
    {
        game.Request(2, Login(uid));
        for (int pushed : {2, 23, 38})
            ASSERT_EQ(game.Answer().first, pushed) << uid;
    }
};

// Ash's action on Birch's hero at cell 2 (150 life before it) dealing hurt of that kind.
std::string Strike(int idWar, int hurt, int kind = 8)
{
    return "Waralg { IdWar: " + std::to_string(idWar) + " FlowId: 1 Team: 1 PosCell: 2 Wardata { Team: 2 PosCell: 2 Hurttype: " +
           std::to_string(kind) + " Hurt: " + std::to_string(hurt) +
           " } } Enddata { Team: 0 Finish: 0 IdWar: " + std::to_string(idWar) +
           " Hero { Team: 1 Poscell: 2 Hp: 900 } Hero { Team: 2 Poscell: 2 Hp: 150 } }";
}
}

// An arena PvP match (pvp-duel.json): the second sign-up pairs Ash, who waited (the left side, Slot
// 1), with Birch, each told of the other's team; the start comes to both once both asked for it.
// Each sync goes to both players, the sender too, in the order the double took them: held syncs
// come out in order at the release, a dropped one reaches no one. The action that leaves Birch's
// only hero without life decides the fight; the server's end record (Finish 1, the left player won)
// follows once a client reports that fall, and only the result the relayed battle ended with is
// taken. A report is not relayed: one before the end, one naming the other side and a second one
// are refused.
TEST_F(GameServerPvpWorld, AMatchPairsTwoPlayersRelaysTheirSyncsInOrderAndEndsWhenASideFalls)
{
    Connection ash(server.GamePort()), birch(server.GamePort());
    SignIn(ash, "duel-ash");
    SignIn(birch, "duel-birch");
    ash.Request(160, "");
    server.Requests("GAME", 3);
    birch.Request(160, "");
    const std::string ashLineUp = Next(birch, 145, "PkFightData");
    EXPECT_NE(ashLineUp.find(R"(Info { Name: "Ash" Lv: 36 Head: 0 Score: 21000 Id: 10001 } } Slot: 2 Type: 1)"), std::string::npos)
        << ashLineUp;
    EXPECT_NE(ashLineUp.find("ActorId: 109 Lv: 60"), std::string::npos) << ashLineUp;
    EXPECT_NE(Next(ash, 145, "PkFightData").find(R"(Name: "Birch")"), std::string::npos);

    // Ash asks, and asks again while Birch loads: neither is answered before Birch asks.
    ash.Request(146, "");
    server.Requests("GAME", 5);
    ash.Request(146, "");
    server.Requests("GAME", 6);
    birch.Request(146, "");
    for (Connection* player : {&ash, &birch})
        EXPECT_EQ(Next(*player, 146, "PkFightStart"), "Type: 1");

    const std::string first = PeerBody("SyncPkFight", Strike(1, 1, 4).c_str());
    const std::string ack = PeerBody("SyncPkFight", "Enddata { Team: 2 Finish: 0 IdWar: 1 }");
    EXPECT_NE(server.Command(R"({"cmd": "pvp", "hold": true})").find("\"ok\": true"), std::string::npos);
    ash.Request(142, first);
    server.Requests("GAME", 8);
    birch.Request(142, ack);
    server.Requests("GAME", 9);
    EXPECT_NE(server.Command(R"({"cmd": "pvp", "hold": false})").find("\"released\": 2"), std::string::npos);
    for (Connection* player : {&ash, &birch})
    {
        EXPECT_EQ(player->Answer(), std::make_pair(142, first));
        EXPECT_EQ(player->Answer(), std::make_pair(142, ack));
    }

    auto report = [](int finish) { return PeerBody("SyncPkFight", ("Enddata { Team: 1 Finish: " + std::to_string(finish) + " }").c_str()); };
    ash.Request(142, report(1));
    server.Requests("GAME", 10);
    server.Command(R"({"cmd": "pvp", "drop": 1})");
    ash.Request(142, PeerBody("SyncPkFight", Strike(2, 100).c_str()));
    const std::string killing = PeerBody("SyncPkFight", Strike(3, 150).c_str());
    ash.Request(142, killing);
    for (Connection* player : {&ash, &birch})
        EXPECT_EQ(player->Answer(), std::make_pair(142, killing)) << "the early report and the dropped action reached no one";
    birch.Request(142, report(2));
    ash.Request(142, report(1));
    for (Connection* player : {&ash, &birch})
        EXPECT_EQ(Next(*player, 142, "SyncPkFight"), "Enddata { Team: 0 Finish: 1 IdWar: 3 }") << "the end after Ash's report";
    ash.Request(142, report(1));

    birch.Request(147, PeerBody("PkFightResult", "Type: 1 Result: 1"));
    birch.Request(147, PeerBody("PkFightResult", "Type: 1 Result: 2"));
    ash.Request(147, PeerBody("PkFightResult", "Type: 1 Result: 1"));
    EXPECT_EQ(Next(birch, 147, "PkFightResult"), "Type: 1 Result: 2");
    EXPECT_EQ(Next(ash, 147, "PkFightResult"), "Type: 1 Result: 1");
    server.Requests("GAME", 18);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged : {R"("refused": "the PvP fight has not ended")", R"("refused": "dropped by the test")",
                               R"("refused": "the PvP fight ended with side 1's win")", R"("ended": "Finish 1 IdWar 3")",
                               R"("refused": "the PvP fight's end was sent already")",
                               R"("refused": "the PvP fight ended with player 10001's win")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("Winner": 10001,)"), std::string::npos) << world;
    const size_t results = world.find(R"("Results": {)");
    ASSERT_NE(results, std::string::npos) << world;
    const std::string taken = world.substr(results, world.find('}', results) - results);
    for (const char* result : {R"("10001": 1)", R"("10002": 2)"})
        EXPECT_NE(taken.find(result), std::string::npos) << result << "\n" << taken;
}

namespace
{
class GameServerTutorialTeamWorld : public WorldDoubleTest
{
protected:
    GameServerTutorialTeamWorld() : WorldDoubleTest("tutorial-team.json") {}
};
}

// The first battle's step is finished by the server after the battle it teaches (tutorial-team.json:
// 3008 pending, section 1-1 with three attempts): a lost battle leaves 3008 pending; the first win
// announces FinishGuide 3008 after its settlement, stamina and section, and takes it off the pending
// list; a later win announces nothing.
TEST_F(GameServerTutorialTeamWorld, TheFirstWonSectionBattleFinishesTheFirstBattleStepOnce)
{
    Connection game(server.GamePort());
    game.Request(2, Login("tutor-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    for (const int pushed : {23, 38, 44})
        ASSERT_EQ(game.Answer().first, pushed) << "the world's pushes after the login";
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers;
    } rows[] = {
        {45, "StartDungeon", "Section: 10001", {{45, "Section: 10001 Result: 0"}}},
        {46, "FinishDungeon", "Section: 10001 Result: 0 Score: 0", {{46, "Section: 10001 Result: 0"}}},
        {45, "StartDungeon", "Section: 10001", {{45, "Section: 10001 Result: 0"}}},
        {46, "FinishDungeon", "Section: 10001 Result: 1 Score: 2",
         {{46, "Section: 10001 Result: 1 Score: 3"},
          {33, "Power: 55"},
          {52, "SectionId: 10001 Score: 3 Time: 2 State: 1"},
          {137, "Id: 3008"}}},
        {45, "StartDungeon", "Section: 10001", {{45, "Section: 10001 Result: 0"}}},
        {46, "FinishDungeon", "Section: 10001 Result: 1 Score: 3",
         {{46, "Section: 10001 Result: 1 Score: 3"}, {33, "Power: 50"}, {52, "SectionId: 10001 Score: 3 Time: 1 State: 1"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers,
                      {{45, "StartDungeon"}, {46, "FinishDungeon"}, {33, "PlayerChange"}, {137, "FinishGuide"}}, "Section");
    }
    SettleRequests(game);
    EXPECT_NE(server.Command(R"({"cmd": "world", "op": "get"})").find(R"("guides": [3004, 3009,)"), std::string::npos);
}

namespace
{
class GameServerTutorialIntensifyWorld : public WorldDoubleTest
{
protected:
    // The account is started at the strengthening step, as its milestones start it.
    GameServerTutorialIntensifyWorld() : WorldDoubleTest("tutorial-intensify.json")
    {
        server.Command(R"({"cmd": "guide", "accid": 10041, "ids": [3010]})");
    }
};
}

// The strengthening step is finished by the first strengthening (tutorial-intensify.json, only 3010
// pending): its FinishGuide follows the slot's change; the next strengthening announces nothing.
TEST_F(GameServerTutorialIntensifyWorld, TheFirstStrengtheningFinishesTheStrengtheningStepOnce)
{
    Connection game(server.GamePort());
    SignInPastThePushes(game, "tutor-rook");
    const auto team = [](int level) {
        return "Slot: 1 Eq { Slot: 1 Eq { Id: 8001 Lv: " + std::to_string(level) + " } } Eq { Slot: 2 } Eq { Slot: 3 } Eq { Slot: 4 }";
    };
    const std::vector<std::pair<int, std::string>> answers[] = {
        {{33, "Silver: 700"}, {39, team(2)}, {137, "Id: 3010"}},
        {{33, "Silver: 250"}, {39, team(3)}},
    };
    for (const auto& expected : answers)
    {
        game.Request(40, PeerBody("EquiptIntensify", "Slot: 1 Eqslot: 1 Num: 1"));
        ExpectAnswers(game, expected, {{33, "PlayerChange"}, {137, "FinishGuide"}}, "TeamData");
    }
    SettleRequests(game);
    EXPECT_NE(server.Command(R"({"cmd": "world", "op": "get"})").find(R"("guides": [])"), std::string::npos);
}

// The game server's check of a reported battle: a section with battle data has its win replayed by
// GameBattleTool verify over the records the client sent while it fought.
namespace
{
class GameServerBattleCheckWorld : public ::testing::Test
{
protected:
    GameServerBattleCheckWorld()
        : server("--world " OVRIN_GAME_WORLDS "/battle-check.json --log '" + log.File("requests.log") +
                 "' --battle-tool '" OVRIN_BATTLE_TOOL "'")
    {
    }
    void SetUp() override { ASSERT_TRUE(server.Started()); }

    // The records of a stored report (chapter1.json's battle unless named), one sync request each,
    // the change applied to the report first.
    static void SendRecords(Connection& game, const std::function<void(nlohmann::json&)>& change = {},
                            const std::string& path = OVRIN_BATTLE_REPORT)
    {
        nlohmann::json report = nlohmann::json::parse(ReadFile(path));
        if (change)
            change(report);
        for (const nlohmann::json& record : report["records"])
        {
            Msg::SyncPkFight sync;
            ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(record.dump(), &sync).ok()) << record.dump();
            game.Request(142, sync.SerializeAsString());
        }
    }

    // The request log's lines of the id, as JSON.
    std::vector<nlohmann::json> Logged(int id) const
    {
        std::vector<nlohmann::json> lines;
        std::istringstream text(ReadFile(log.File("requests.log")));
        for (std::string line; std::getline(text, line);)
            if (nlohmann::json entry = nlohmann::json::parse(line, nullptr, false); !entry.is_discarded() && entry.value("id", 0) == id)
                lines.push_back(entry);
        return lines;
    }

    ovrintest::TemporaryFolder log;
    nettest::ServerDouble server;
};
}

// The battle's own records give the win with one star: confirmed with the rewards. A hurt beyond
// the rules' range, a win without records and a record after the end are each answered as a loss,
// nothing paid, the tool's reason logged; a section won with three stars before is skipped to its
// win without records. Each finish's log line says what the check found.
TEST_F(GameServerBattleCheckWorld, AReportedWinIsReplayedAndConfirmedOrAnsweredAsALoss)
{
    Connection game(server.GamePort());
    game.Request(2, Login("check-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const std::map<int, const char*> classes{{45, "StartDungeon"}, {46, "FinishDungeon"}, {33, "PlayerChange"}};
    const std::vector<std::pair<int, std::string>> lost{{46, "Section: 10101 Result: 2"}};
    const struct
    {
        const char* fight;
        int section;
        std::function<void(nlohmann::json&)> change; // null: no records sent
        const char* finish;
        std::vector<std::pair<int, std::string>> answers;
        const char* checked;
    } rows[] = {
        {"a hurt beyond the range", 10101, [](nlohmann::json& r) { r["records"][0]["Waralg"]["Wardata"][0]["Hurt"] = 95; },
         "Section: 10101 Result: 1 Score: 1", lost, "refused: record 1: action 1 of 1:1 on 2:1: hurt 95 is outside 80 to 91 for kind 8"},
        {"a win without records", 10101, nullptr, "Section: 10101 Result: 1 Score: 3", lost,
         "refused: the reported win does not follow: the right side still stands"},
        {"a record after the end", 10101, [](nlohmann::json& r) { r["records"].push_back(r["records"][26]); },
         "Section: 10101 Result: 1 Score: 1", lost, "refused: record 28: comes after the end of the battle (action 27 ended it)"},
        {"the battle's own records", 10101, [](nlohmann::json&) {}, "Section: 10101 Result: 1 Score: 1",
         {{46, "Section: 10101 Result: 1 Items { Id: 1007 Num: 120 } Items { Id: 5001 Num: 2 } Score: 1"},
          {33, "Power: 95"},
          {52, "SectionId: 10101 Score: 1 Time: 4 State: 1"}},
         "verified: won with 1 stars after 27 actions"},
        {"a skip of a three-starred section", 10102, nullptr, "Section: 10102 Result: 1 Score: 3",
         {{46, "Section: 10102 Result: 1 Items { Id: 5001 Num: 1 } Score: 3"}, {33, "Power: 90"}, {52, "SectionId: 10102 Score: 3 Time: 4 State: 1"}},
         "skipped: the section was won with three stars before"},
    };
    size_t finishes = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.fight);
        game.Request(45, PeerBody("StartDungeon", ("Section: " + std::to_string(row.section)).c_str()));
        ExpectAnswers(game, {{45, "Section: " + std::to_string(row.section) + " Result: 0"}}, classes, "Section");
        if (row.change)
            SendRecords(game, row.change);
        game.Request(46, PeerBody("FinishDungeon", row.finish));
        ExpectAnswers(game, row.answers, classes, "Section");
        const std::vector<nlohmann::json> logged = Logged(46);
        ASSERT_EQ(logged.size(), ++finishes);
        EXPECT_EQ(logged.back().value("checked", ""), row.checked);
        const bool refused = row.answers == lost;
        EXPECT_EQ(logged.back().value("refused", ""), refused ? std::string("the battle's check: ") + row.checked : "");
    }
    const std::vector<nlohmann::json> starts = Logged(45);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front().value("battle", ""), "../Battle/battles/chapter1.json");
    EXPECT_EQ(Logged(142).size(), 27u * 2 + 28u);
}

// Every step whose taught action is a request of its own is finished by the server after that
// request's answers, as the FinishGuide it announces, once: each row's world has the step pending
// among others (the tutorial worlds, or the steps the row makes pending through the control), and
// after the request it alone has left the pending list.
TEST(GameServerTutorialWorlds, EachTaughtRequestFinishesItsStepAfterItsAnswers)
{
    const struct
    {
        const char* world;
        const char* account;
        const char* pending; // the control's pending steps, or null for the world's own
        int step;
        int id;
        const char* requestClass;
        const char* request;
        const char* openedBefore = nullptr; // an OpenSlotRefine sent first (its answers read past)
    } rows[] = {
        {"tutorial.json", "tutor-rook", nullptr, 3002, 63, "AltarReward", "Type: 1 Pay: 1"},
        {"tutorial.json", "tutor-rook", nullptr, 3003, 63, "AltarReward", "Type: 2 Pay: 1"},
        {"tutorial-team.json", "tutor-rook", nullptr, 3004, 36, "HeroFight", "Id: 103 Slot: 3"},
        {"tutorial-evolution.json", "tutor-rook", nullptr, 3009, 90, "UpEquipt", "Tslot: 1 Eqslot: 1"},
        {"tutorial-inlay.json", "tutor-rook", nullptr, 3011, 48, "EquiptJewel", "SlotId: 1 JewelId: 1"},
        {"tutorial-task.json", "tutor-rook", nullptr, 3013, 111, "FinishTask", "Id: 2001"},
        {"tutorial-hero-bag.json", "tutor-rook", nullptr, 3017, 34, "CompoundItem", "Id: 1 Num: 1"},
        {"tutorial-runes.json", "tutor-rook", "[3018]", 3018, 68, "Rune", "Slot: 2 Id: 10060"},
        {"tutorial-activity.json", "tutor-rook", nullptr, 3019, 114, "StartActivityFB", "Id: 10001"},
        {"tutorial-chapter-box.json", "tutor-rook", nullptr, 3022, 67, "StarBox", "Id: 1 Num: 1"},
        {"tutorial-sweep.json", "tutor-rook", nullptr, 3024, 73, "DungeonClean", "Id: 10001 Num: 1"},
        // The refining chain: the first line opened finishes 3026, the next one 3027.
        {"equipment.json", "", "[3025, 3026, 3027]", 3026, 88, "OpenSlotRefine", "Slot: 1 Eqslot: 1 Color: 3 Num: 1"},
        {"equipment.json", "", "[3025, 3027]", 3027, 88, "OpenSlotRefine", "Slot: 1 Eqslot: 1 Color: 3 Num: 1"},
        {"equipment.json", "", "[3025]", 3025, 87, "SlotRefine", "Slot: 1 Eqslot: 1 Color: 3", "Slot: 1 Eqslot: 1 Color: 3 Num: 1"},
        {"equip-evolve-refine.json", "equip-rook", "[3028, 3029]", 3028, 34, "CompoundItem", "Id: 2 Num: 1"},
        {"sample.json", "", "[3030, 3031]", 3031, 208, nullptr, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.world) + " " + std::to_string(row.step));
        ovrintest::TemporaryFolder log;
        nettest::ServerDouble server("--world " OVRIN_GAME_WORLDS "/" + std::string(row.world) + " --log '" + log.File("requests.log") + "'");
        ASSERT_TRUE(server.Started());
        const std::string accid = nlohmann::json::parse(server.Command(R"({"cmd": "world", "op": "get"})"))["world"]["accounts"][row.account]["Accid"].dump();
        if (row.pending != nullptr)
            server.Command(R"({"cmd": "guide", "accid": )" + accid + R"(, "ids": )" + row.pending + "}");
        const auto pending = [&] {
            return nlohmann::json::parse(server.Command(R"({"cmd": "world", "op": "get"})"))["world"]["players"][accid]["guides"].get<std::vector<int>>();
        };
        std::vector<int> left = pending();
        std::erase(left, row.step);
        Connection game(server.GamePort());
        SignInPastThePushes(game, row.account);
        if (row.openedBefore != nullptr)
        {
            game.Request(88, PeerBody("OpenSlotRefine", row.openedBefore));
            game.Request(6, "");
            for (int id = 0; id != 6;)
                id = game.Answer().first;
        }
        game.Request(row.id, row.requestClass != nullptr ? PeerBody(row.requestClass, row.request) : "");
        game.Request(6, "");
        std::vector<int> ids;
        std::vector<std::string> finished;
        for (int id = 0; id != 6;)
        {
            auto [answerId, body] = game.Answer();
            id = answerId;
            ids.push_back(id);
            if (id == 137)
                finished.push_back(PeerText("FinishGuide", body));
        }
        EXPECT_EQ(finished, std::vector<std::string>{"Id: " + std::to_string(row.step)});
        ASSERT_GE(ids.size(), 2u);
        EXPECT_EQ(ids[ids.size() - 2], 137) << "the FinishGuide after the request's own answers";
        EXPECT_EQ(pending(), left);
    }
}

// The first chapter's first section, its battle data on the content's own tables: the records its
// fight gives (the stored report beside the battle data, which the battle tests keep equal to the
// fight) are replayed by the tool and the win confirmed with three stars.
TEST_F(GameServerBattleCheckWorld, TheFirstSectionsFightOnTheContentsTablesIsReplayedAndConfirmed)
{
    Connection game(server.GamePort());
    game.Request(2, Login("check-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const std::map<int, const char*> classes{{45, "StartDungeon"}, {46, "FinishDungeon"}, {33, "PlayerChange"}};
    game.Request(45, PeerBody("StartDungeon", "Section: 10001"));
    ExpectAnswers(game, {{45, "Section: 10001 Result: 0"}}, classes, "Section");
    SendRecords(game, {}, OVRIN_GAME_WORLDS "/../battles/section-10001.report.json");
    game.Request(46, PeerBody("FinishDungeon", "Section: 10001 Result: 1 Score: 3"));
    ExpectAnswers(game,
                  {{46, "Section: 10001 Result: 1 Items { Id: 5001 Num: 2 } Score: 3"},
                   {33, "Power: 95"},
                   {52, "SectionId: 10001 Score: 3 Time: 4 State: 1"}},
                  classes, "Section");
    const std::vector<nlohmann::json> logged = Logged(46);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.back().value("checked", ""), "verified: won with 3 stars after 1 actions");
    EXPECT_EQ(logged.back().value("refused", ""), "");
    ASSERT_EQ(Logged(45).size(), 1u);
    EXPECT_EQ(Logged(45).front().value("battle", ""), "battles/section-10001.json");
}

// A room's fight between its two teams (arena.json): A and B on team 1, C moved to team 2's first
// seat. The owner's start sends the line-ups to all three; the start of the battle waits for every
// member's ask, then comes to all three; each sync goes to every member, the sender too. Team 1's
// first team falling brings no end (its second fights on); the action that leaves team 2's only
// one without life decides the fight, and A's report of that fall brings the end record (Finish 1,
// team 1 won) to all. Each member's result is taken only for its own side: C's claimed win is
// refused.
TEST_F(GameServerArenaWorld, ARoomsTwoTeamsFightOneRelayedBattleAndEachSideSettlesItsResult)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    ASSERT_NO_FATAL_FAILURE(ThreeInARoom(a, b, c));
    c.Request(177, PeerBody("RoomSlot", "Team: 2 Slot: 1"));
    for (Connection* member : {&a, &b, &c})
        EXPECT_NE(Next(*member, 176, "RoomPlayer").find("PlayerId: 10003"), std::string::npos);
    for (Connection* member : {&b, &c})
    {
        member->Request(173, PeerBody("RoomReady", "Guild: 0"));
        for (Connection* hearing : {&a, &b, &c})
            ASSERT_EQ(hearing->Answer().first, 176);
    }
    a.Request(173, PeerBody("RoomReady", "Guild: 0"));
    std::vector<std::string> lineUps;
    for (Connection* member : {&b, &c, &a})
        lineUps.push_back(Next(*member, 182, "TeamPkData"));
    EXPECT_EQ(lineUps[0], lineUps[1]);
    EXPECT_EQ(lineUps[1], lineUps[2]);
    EXPECT_NE(lineUps[0].find(R"(Rplayers { Info { Name: "Cedar")"), std::string::npos) << lineUps[0];

    a.Request(146, "");
    b.Request(146, "");
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 12})");
    c.Request(146, "");
    for (Connection* member : {&c, &a, &b})
        EXPECT_EQ(Next(*member, 146, "PkFightStart"), "Type: 1") << "the start comes once all three asked";

    const std::string ack = PeerBody("SyncPkFight", "Enddata { Team: 2 Finish: 0 IdWar: 1 }");
    ExpectRelayedToEveryMember(c, ack, {&a, &b, &c});
    // Cedar's strike fells team 1's first team (his sides are his own: 1 his team), which has B's
    // next: no end. Ash's then fells team 2's only one: the end.
    const std::string felled = PeerBody("SyncPkFight", Strike(2, 150).c_str());
    ExpectRelayedToEveryMember(c, felled, {&a, &b, &c});
    const std::string killing = PeerBody("SyncPkFight", Strike(3, 150).c_str());
    ExpectRelayedToEveryMember(a, killing, {&a, &b, &c}, "no end after the first team's fall");
    a.Request(142, PeerBody("SyncPkFight", "Enddata { Team: 1 Finish: 1 }"));
    for (Connection* member : {&a, &b, &c})
        EXPECT_EQ(Next(*member, 142, "SyncPkFight"), "Enddata { Team: 0 Finish: 1 IdWar: 3 }");

    c.Request(147, PeerBody("PkFightResult", "Type: 4 Result: 1"));
    c.Request(147, PeerBody("PkFightResult", "Type: 4 Result: 2"));
    EXPECT_EQ(Next(c, 147, "PkFightResult"), "Type: 4 Result: 2");
    for (Connection* member : {&a, &b})
    {
        member->Request(147, PeerBody("PkFightResult", "Type: 4 Result: 1"));
        EXPECT_EQ(Next(*member, 147, "PkFightResult"), "Type: 4 Result: 1");
    }
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_NE(lines.find(R"("refused": "the team fight ended with side 1's win")"), std::string::npos) << lines;
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    for (const char* held : {R"("Sides": {"10001": 1, "10002": 1, "10003": 2})", R"("Fallen": {"1": 1, "2": 1})", R"("Room": 1, "Side": 1)",
                             R"("Results": {"10003": 2, "10001": 1, "10002": 1})"})
        EXPECT_NE(world.find(held), std::string::npos) << held << "\n" << world;
}

// A member cut off in its room and again in the middle of the room's fight (arena.json, C on team
// 2 as above): each time Birch's connection closes and Birch signs in again on a new one, and what
// the room and the fight send from then on comes to the new connection: C's move, the start, the
// syncs and the end record, so Birch settles the win it fought, which the double takes.
TEST_F(GameServerArenaWorld, AMemberSignedInAgainHearsTheRestOfItsRoomAndFightAndSettlesItsSidesResult)
{
    Connection a(server.GamePort()), c(server.GamePort());
    auto b = std::make_unique<Connection>(server.GamePort());
    ASSERT_NO_FATAL_FAILURE(ThreeInARoom(a, *b, c));
    const auto signInAgain = [&] {
        b = std::make_unique<Connection>(server.GamePort());
        b->Request(2, Login("arena-b"));
        ASSERT_EQ(b->Answer().first, 2);
    };
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    c.Request(177, PeerBody("RoomSlot", "Team: 2 Slot: 1"));
    for (Connection* member : {&a, b.get(), &c})
        ASSERT_EQ(member->Answer().first, 176);
    for (Connection* member : {b.get(), &c})
    {
        member->Request(173, PeerBody("RoomReady", "Guild: 0"));
        for (Connection* hearing : {&a, b.get(), &c})
            ASSERT_EQ(hearing->Answer().first, 176);
    }
    a.Request(173, PeerBody("RoomReady", "Guild: 0"));
    for (Connection* member : {b.get(), &c, &a})
        ASSERT_EQ(member->Answer().first, 182);
    for (Connection* member : {&a, b.get(), &c})
        member->Request(146, "");
    for (Connection* member : {&a, b.get(), &c})
        ASSERT_EQ(Next(*member, 146, "PkFightStart"), "Type: 1");

    ASSERT_NO_FATAL_FAILURE(signInAgain());
    // Cedar's strike fells team 1's first team (Ash's), Ash's then team 2's only one: the end.
    for (auto [sender, idWar] : {std::pair{&c, 2}, std::pair{&a, 3}})
    {
        const std::string strike = PeerBody("SyncPkFight", Strike(idWar, 150).c_str());
        ExpectRelayedToEveryMember(*sender, strike, {&a, b.get(), &c}, "the strike of war " + std::to_string(idWar));
    }
    // Ash's report of the deciding fall brings the end record.
    a.Request(142, PeerBody("SyncPkFight", "Enddata { Team: 1 Finish: 1 }"));
    for (Connection* member : {&a, b.get(), &c})
        EXPECT_EQ(Next(*member, 142, "SyncPkFight"), "Enddata { Team: 0 Finish: 1 IdWar: 3 }");

    b->Request(147, PeerBody("PkFightResult", "Type: 4 Result: 1"));
    EXPECT_EQ(Next(*b, 147, "PkFightResult"), "Type: 4 Result: 1");
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_FALSE(std::regex_search(lines, std::regex("\"refused\": \"[^\"]"))) << lines;
    EXPECT_NE(server.Command(R"({"cmd": "world", "op": "get"})").find(R"("Results": {"10002": 1})"), std::string::npos);
}

namespace
{
// The room fight of arena.json's three (Cedar moved to team 2, so side 1 has two teams, Ash's and
// Birch's, and side 2 one), started.
class GameServerRoomFight : public GameServerArenaWorld
{
protected:
    void StartWithCedarOnTeamTwo(Connection& a, Connection& b, Connection& c)
    {
        ASSERT_NO_FATAL_FAILURE(ThreeInARoom(a, b, c));
        c.Request(177, PeerBody("RoomSlot", "Team: 2 Slot: 1"));
        for (Connection* member : {&a, &b, &c})
            ASSERT_EQ(member->Answer().first, 176);
        ASSERT_NO_FATAL_FAILURE(ReadyAndStart(a, b, c));
    }

    // B and C get ready, then A, the owner, which starts the fight; all three ask to begin.
    void ReadyAndStart(Connection& a, Connection& b, Connection& c)
    {
        for (Connection* member : {&b, &c})
        {
            member->Request(173, PeerBody("RoomReady", "Guild: 0"));
            for (Connection* hearing : {&a, &b, &c})
                ASSERT_EQ(hearing->Answer().first, 176);
        }
        a.Request(173, PeerBody("RoomReady", "Guild: 0"));
        for (Connection* member : {&b, &c, &a})
            ASSERT_EQ(member->Answer().first, 182);
        for (Connection* member : {&a, &b, &c})
            member->Request(146, "");
        for (Connection* member : {&a, &b, &c})
            ASSERT_EQ(Next(*member, 146, "PkFightStart"), "Type: 1");
    }

    // The refusals of battle syncs in the request log, a line each.
    std::string Refusals() const
    {
        std::string refused;
        std::istringstream text(ReadFile(log.File("requests.log")));
        for (std::string line; std::getline(text, line);)
            if (nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
                !entry.is_discarded() && entry.value("id", 0) == 142 && !entry.value("refused", "").empty())
                refused += entry.value("refused", "") + "\n";
        return refused;
    }
};
}

// A team change the computing client announces (an end record without an action: 5 side 1 moves
// on to team Team, 6 side 2, 4 both) is relayed to every member when the falls the double counted
// support it: Cedar's strike fells side 1's first team, so side 1's move to team 2 goes out, once.
// The same move again (the computing client repeats it on each turn until the change comes back)
// is taken as a repeat and reaches no one. A move of side 2, which lost none, to a team side 1
// lacks, of both sides or any move after the end is refused and reaches no one.
TEST_F(GameServerRoomFight, ATeamChangeIsRelayedOnceWhenTheSidesFallsBeforeItSupportIt)
{
    Connection a(server.GamePort()), b(server.GamePort()), c(server.GamePort());
    ASSERT_NO_FATAL_FAILURE(StartWithCedarOnTeamTwo(a, b, c));
    const std::string felled = PeerBody("SyncPkFight", Strike(2, 150).c_str());
    ExpectRelayedToEveryMember(c, felled, {&a, &b, &c});
    for (const char* wrong : {"Team: 2 Finish: 6", "Team: 3 Finish: 5", "Team: 1 Finish: 4"})
        a.Request(142, PeerBody("SyncPkFight", (std::string("Enddata { ") + wrong + " }").c_str()));
    const std::string change = PeerBody("SyncPkFight", "Enddata { Team: 2 Finish: 5 }");
    ExpectRelayedToEveryMember(a, change, {&a, &b, &c}, "the first frame after the refused ones");
    a.Request(142, change);
    a.Request(142, change);
    const std::string killing = PeerBody("SyncPkFight", Strike(3, 150).c_str());
    ExpectRelayedToEveryMember(a, killing, {&a, &b, &c}, "the repeated change reached no one");
    a.Request(142, PeerBody("SyncPkFight", "Enddata { Team: 1 Finish: 1 }"));
    for (Connection* member : {&a, &b, &c})
        EXPECT_EQ(Next(*member, 142, "SyncPkFight"), "Enddata { Team: 0 Finish: 1 IdWar: 3 }");
    a.Request(142, PeerBody("SyncPkFight", "Enddata { Team: 1 Finish: 6 }"));
    a.Request(147, PeerBody("PkFightResult", "Type: 4 Result: 1"));
    EXPECT_EQ(Next(a, 147, "PkFightResult"), "Type: 4 Result: 1") << "nothing relayed before it";

    EXPECT_EQ(Refusals(), "side 2 has lost 0 of its 1 teams and fights with team 1: no move on to team 2\n"
                          "side 1 has lost 1 of its 2 teams and fights with team 1: no move on to team 3\n"
                          "side 2 has lost 0 of its 1 teams and fights with team 1: no move on to team 1\n"
                          "the PvP fight has ended\n");
    const std::string logged = ReadFile(log.File("requests.log"));
    const std::string repeat = R"("repeat": "the move on was relayed already")";
    size_t repeats = 0;
    for (size_t at = logged.find(repeat); at != std::string::npos; at = logged.find(repeat, at + 1))
        ++repeats;
    EXPECT_EQ(repeats, 2u) << logged;
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("Changed": {"1": 2, "2": 1})"), std::string::npos) << world;
}

// What the room and its fight send while a member's connection is closed is kept for it: Birch's
// connection closes before Cedar's move and again in the fight; at each sign-in again the new
// connection hears, after the login's answer and in order, the move, then the strikes and the end
// record it missed, and Birch settles the win.
TEST_F(GameServerRoomFight, FramesSentWhileAMembersConnectionIsClosedComeAfterItsNextSignIn)
{
    Connection a(server.GamePort()), c(server.GamePort());
    auto b = std::make_unique<Connection>(server.GamePort());
    ASSERT_NO_FATAL_FAILURE(ThreeInARoom(a, *b, c));
    const auto signInAgain = [&] {
        b = std::make_unique<Connection>(server.GamePort());
        b->Request(2, Login("arena-b"));
        ASSERT_EQ(b->Answer().first, 2);
    };
    b.reset();
    c.Request(177, PeerBody("RoomSlot", "Team: 2 Slot: 1"));
    for (Connection* member : {&a, &c})
        ASSERT_EQ(member->Answer().first, 176);
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    EXPECT_NE(Next(*b, 176, "RoomPlayer").find("PlayerId: 10003"), std::string::npos) << "Cedar's move, kept";
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(a, *b, c));

    b.reset();
    std::vector<std::string> missed;
    for (auto [sender, idWar] : {std::pair{&c, 2}, std::pair{&a, 3}})
    {
        missed.push_back(PeerBody("SyncPkFight", Strike(idWar, 150).c_str()));
        sender->Request(142, missed.back());
        for (Connection* member : {&a, &c})
            ASSERT_EQ(member->Answer(), std::make_pair(142, missed.back()));
    }
    a.Request(142, PeerBody("SyncPkFight", "Enddata { Team: 1 Finish: 1 }"));
    for (Connection* member : {&a, &c})
        ASSERT_EQ(Next(*member, 142, "SyncPkFight"), "Enddata { Team: 0 Finish: 1 IdWar: 3 }");
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    for (const std::string& strike : missed)
        EXPECT_EQ(b->Answer(), std::make_pair(142, strike));
    EXPECT_EQ(Next(*b, 142, "SyncPkFight"), "Enddata { Team: 0 Finish: 1 IdWar: 3 }") << "the end record, kept";
    b->Request(147, PeerBody("PkFightResult", "Type: 4 Result: 1"));
    EXPECT_EQ(Next(*b, 147, "PkFightResult"), "Type: 4 Result: 1");
    EXPECT_EQ(Refusals(), "");
    EXPECT_NE(server.Command(R"({"cmd": "world", "op": "get"})").find(R"("Results": {"10002": 1})"), std::string::npos);
}

// The camp battle shared by its members' connections.
namespace
{
class GameServerCampWorld : public WorldDoubleTest
{
protected:
    GameServerCampWorld() : WorldDoubleTest("camp-battle.json") {}

    // A member's record as the double writes it, every number present.
    struct Record
    {
        uint32_t id;
        const char* name;
        uint32_t camp, lv, head;
        uint32_t silver = 0, reputation = 0, win = 0, lost = 0, maxWinning = 0, winning = 0;
        std::string Text() const
        {
            char text[256];
            std::snprintf(text, sizeof text,
                          "PlayerId: %u Name: \"%s\" Camp: %u Lv: %u Score: 0 Silver: %u Reputation: %u Win: %u Lost: %u "
                          "MaxWinning: %u Winning: %u Head: %u",
                          id, name, camp, lv, silver, reputation, win, lost, maxWinning, winning, head);
            return text;
        }
    };
    static std::string List(const char* field, std::initializer_list<Record> records)
    {
        std::string text;
        for (const Record& record : records)
            text += std::string(field) + " { " + record.Text() + " } ";
        return text;
    }
    static std::string Bout(const char* winner, uint32_t winnerId, uint32_t winnerCamp, uint32_t winnerWins, const char* loser,
                            uint32_t loserId, uint32_t loserCamp, uint32_t loserWins)
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Players { Name: \"%s\" Id: %u Camp: %u Win: %u Flag: 1 } Players { Name: \"%s\" Id: %u Camp: %u Win: %u Flag: 0 }",
                      winner, winnerId, winnerCamp, winnerWins, loser, loserId, loserCamp, loserWins);
        return text;
    }
};
}

// The camp battle of camp-battle.json: scripted Flint (camp 1), Gale and Heron (camp 2), scores 1
// and 2, two scripted rounds. Ash (camp 1) enters and is answered the whole state, the ranking by
// best streak; Birch (camp 2) enters and Ash hears of him. Ash's sign-up fights the first round:
// both members hear its two reports, then the scores, the ranking and each his own record; Birch's
// fights the second; a sign-up with no round left, a withdrawal and Birch's leave bring Birch
// nothing and Ash the leave. Birch, gone, cannot sign up; Ash's next entry shows the camps without
// him.
TEST_F(GameServerCampWorld, MembersShareTheCampsAndEachSignUpFightsTheNextScriptedRound)
{
    Connection a(server.GamePort()), b(server.GamePort());
    a.Request(2, Login("camp-a"));
    b.Request(2, Login("camp-b"));
    for (Connection* player : {&a, &b})
        ASSERT_EQ(player->Answer().first, 2);
    Record flint{20001, "Flint", 1, 40, 5, 200, 20, 2, 0, 2, 2}, gale{20002, "Gale", 2, 38, 6, 100, 10, 1, 1, 1, 0},
        heron{20003, "Heron", 2, 35, 7}, ash{10001, "Ash", 1, 36, 3}, birch{10002, "Birch", 2, 34, 4};
    a.Request(153, "");
    EXPECT_EQ(Next(a, 153, "CampFightInfo"), List("Bl", {gale, heron}) + List("Win", {flint, gale, heron, ash}) +
                                                 List("Lm", {flint, ash}) + "Mydata { " + ash.Text() + " } BlScore: 1 LmScore: 2");
    b.Request(153, "");
    EXPECT_EQ(Next(a, 154, "FightPlayer"), birch.Text());
    EXPECT_EQ(Next(b, 153, "CampFightInfo"), List("Bl", {gale, heron, birch}) + List("Win", {flint, gale, heron, ash, birch}) +
                                                 List("Lm", {flint, ash}) + "Mydata { " + birch.Text() + " } BlScore: 1 LmScore: 2");

    // Round one: Flint beats Gale, Ash beats Heron; a won bout earns 10 prestige and 100 silver.
    a.Request(144, "");
    flint = {20001, "Flint", 1, 40, 5, 300, 30, 3, 0, 3, 3};
    gale.lost = 2;
    ash = {10001, "Ash", 1, 36, 3, 100, 10, 1, 0, 1, 1};
    heron.lost = 1;
    for (auto [member, own] : {std::pair{&a, ash}, std::pair{&b, birch}})
    {
        EXPECT_EQ(Next(*member, 152, "CampFightLog"), Bout("Flint", 20001, 1, 3, "Gale", 20002, 2, 1));
        EXPECT_EQ(Next(*member, 152, "CampFightLog"), Bout("Ash", 10001, 1, 1, "Heron", 20003, 2, 0));
        EXPECT_EQ(Next(*member, 153, "CampFightInfo"),
                  List("Win", {flint, gale, ash, heron, birch}) + "Mydata { " + own.Text() + " } BlScore: 1 LmScore: 4");
    }
    // Round two: Gale beats Ash, ending his streak.
    b.Request(144, "");
    gale = {20002, "Gale", 2, 38, 6, 200, 20, 2, 2, 1, 1};
    ash.lost = 1;
    ash.winning = 0;
    for (Connection* member : {&a, &b})
    {
        EXPECT_EQ(Next(*member, 152, "CampFightLog"), Bout("Gale", 20002, 2, 2, "Ash", 10001, 1, 1));
        EXPECT_NE(Next(*member, 153, "CampFightInfo").find("BlScore: 2 LmScore: 4"), std::string::npos);
    }
    b.Request(144, "");
    b.Request(151, "");
    b.Request(155, "");
    EXPECT_EQ(Next(a, 155, "ExitCampFight"), "Id: 10002") << "nothing before the leave";
    b.Request(144, "");
    a.Request(153, "");
    EXPECT_EQ(Next(a, 153, "CampFightInfo"), List("Bl", {gale, heron}) + List("Win", {flint, gale, ash, heron}) +
                                                 List("Lm", {flint, ash}) + "Mydata { " + ash.Text() + " } BlScore: 2 LmScore: 4");
    server.Requests("GAME", 11);
    ExpectRefusals(log, {"player 10002 has not entered the camp battle"});
    const std::string lines = ReadFile(log.File("requests.log"));
    EXPECT_EQ(lines.find("\"fault\": \"no"), std::string::npos) << "every camp request without a body: " << lines;
}

// The city's player info (city.json): a picked head becomes the player's and a look-up of the player
// shows it; Knight's look-up shows his camp, VIP level and his team's two heroes, the captain marked;
// head 0 and an unknown player are refused.
TEST_F(GameServerCityWorld, APickedHeadIsThePlayersAndALookUpShowsThePlayersTeam)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    for (int pushed : {2, 10, 44, 54, 110, 23})
        ASSERT_EQ(game.Answer().first, pushed);
    const RequestRow rows[] = {
        {28, "ChangeHead", "Id: 3", {{28, "Id: 3"}}},
        {28, "ChangeHead", "Id: 0", {}},
        {107, "LookUpInfo", "Id: 10001",
         {{107, "Id: 10001 Info { PlayerId: 10001 Name: \"Rook\" Lv: 20 HeadIcon: 3 Camp: 1 FightScore: 1800 Vip: 2 } "
                "Heros { Id: 101 HeroId: 101 Lv: 5 Leader: 1 }"}}},
        {107, "LookUpInfo", "Id: 10003",
         {{107, "Id: 10003 Info { PlayerId: 10003 Name: \"Knight\" Lv: 9 HeadIcon: 0 Camp: 2 FightScore: 900 Vip: 1 } "
                "Heros { Id: 301 HeroId: 102 Lv: 7 Leader: 1 } Heros { Id: 302 HeroId: 105 Lv: 4 Leader: 0 }"}}},
        {107, "LookUpInfo", "Id: 10099", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        ExpectAnswers(game, row.answers, {}, row.requestClass);
    }
    server.Requests("GAME", 6);
    ExpectRefusals(log, {R"("refused": "no head 0")", R"("refused": "no player 10099")"});
}

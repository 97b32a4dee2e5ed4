// The game-server double serving a world (tests/Game/doubles/game_server.py --world): requests
// sent as the client frames them, answers read back with the project's generated classes and with
// libprotobuf's, the request log, the control commands, and the requests it refuses to answer.

#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/MsgServerTime.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include "msg.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace tavrec::vm;

namespace
{
// A connection to one of the double's servers, speaking the game's frames: requests as Base64
// text, answers as raw bodies.
class Connection
{
public:
    explicit Connection(int port)
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{10, 0};
        setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        EXPECT_EQ(connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    ~Connection() { close(m_Socket); }

    void Request(int id, const std::string& body)
    {
        const std::string text = Base64(body);
        std::string frame = {char(text.size() >> 8), char(text.size() & 0xff), char(id >> 8),
                             char(id & 0xff)};
        frame += text;
        ASSERT_EQ(::send(m_Socket, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    }
    // The next answer's id and body; id -1 when none comes within ten seconds.
    std::pair<int, std::string> Answer()
    {
        std::string header = Read(4);
        if (header.size() < 4)
            return {-1, {}};
        const int length = (uint8_t(header[0]) << 8) | uint8_t(header[1]);
        const int id = (uint8_t(header[2]) << 8) | uint8_t(header[3]);
        return {id, Read(size_t(length - 2))};
    }

private:
    static std::string Base64(const std::string& bytes)
    {
        static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (size_t i = 0; i < bytes.size(); i += 3)
        {
            const uint32_t group = (uint8_t(bytes[i]) << 16) |
                                   (i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) << 8 : 0) |
                                   (i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0);
            text += kDigits[group >> 18];
            text += kDigits[(group >> 12) & 63];
            text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
            text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
        }
        return text;
    }
    std::string Read(size_t count)
    {
        std::string out;
        char buffer[4096];
        while (out.size() < count)
        {
            const ssize_t got = recv(m_Socket, buffer, std::min(sizeof(buffer), count - out.size()), 0);
            if (got <= 0)
                break;
            out.append(buffer, size_t(got));
        }
        return out;
    }
    int m_Socket = -1;
};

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
        // Equipment strengthened at a team slot's position: the slot's change carries its Eq list alone.
        {40, "EquiptIntensify", "Slot: 1 Eqslot: 1 Num: 10", 39, "TeamData",
         "Slot: 1 Eq { Slot: 1 Eq { Id: 5001 Lv: 13 } } Eq { Slot: 2 }"},
        {40, "EquiptIntensify", "Slot: 1 Eqslot: 2 Num: 1", 0, nullptr, nullptr}, // nothing worn there
        // The formation: owned heroes (102 joined above) at most once, as many positions as before.
        {57, "SetAllFormation", "Format { Slot: 1 Id: 102 } Format { Slot: 2 Id: 101 }", 57,
         "SetAllFormation", "Format { Slot: 1 Id: 102 } Format { Slot: 2 Id: 101 }"},
        {57, "SetAllFormation", "Format { Slot: 1 Id: 999 } Format { Slot: 2 Id: 0 }", 0, nullptr, nullptr},
        {57, "SetAllFormation", "Format { Slot: 1 Id: 101 } Format { Slot: 2 Id: 101 }", 0, nullptr, nullptr},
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
          "\"refused\": \"2200 silver, a spin costs 3000\"", "\"refused\": \"30 gold, a spin costs 50\"",
          "\"refused\": \"1 of the 10 spins a bonus takes\"",
          "\"refused\": \"opening-period row 1 of kind 1 claimed already\"",
          "\"refused\": \"opening-period row 2 of kind 1 not reached\"",
          "\"refused\": \"looping row 4 not reached\"", "\"refused\": \"no opening-period row 9 of kind 2\"",
          "\"refused\": \"10 gold, investment 2 costs 40\"",
          "\"refused\": \"consecutive-spending day 1 claimed already\"",
          "\"refused\": \"consecutive-spending day 2 not reached\"",
          "\"refused\": \"no consecutive-spending day 3\""})
        EXPECT_NE(lines.find(refusal), std::string::npos) << refusal << "\n" << lines;
    // The world after: the heroes, the friend lists and the claims.
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    for (const char* after :
         {R"("Cid": 102)", R"("Quality": 3)", R"("Prize": 3)", R"("MonSign": 2147483649)", R"("roller_draws": [3])",
          R"("goldRoller_draws": [3])", R"("CycleNum": 1)", R"("used_by": [10001])",
          R"("Banfriends": [{"Fid": 10003)", R"({"Slot": 1, "Id": 102}, {"Slot": 2, "Id": 101})",
          R"("Eq": {"Id": 5001, "Lv": 13})"})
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

// The city's mails (city.json): an unopened one opens, then its two attachments join the bag (one
// to the potions' stack, one as a new stack) and the mail is removed; taking before opening, opening
// twice, a mail without attachments, a gone mail and an unknown command are refused; the take turns
// the world's clock from 19:57:10 to 20:00:00.
TEST_F(GameServerCityWorld, AMailOpensAndItsAttachmentsJoinTheBag)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    // The login, then the world's pushes: the bag, the dungeon, the mailbox and the tasks.
    for (int pushed : {2, 10, 44, 54, 110})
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
        for (const auto& [answerId, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            const char* kind = answerId == 53 ? "Email" : answerId == 20 ? "ItemChange" : "DeleteEmail";
            if (id == answerId)
                EXPECT_EQ(PeerText(kind, body), text);
        }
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

// The city world's "silent" rule: from its first gift word on the double answers nothing,
// the time request after it included, while it still reads and logs both; a push from the control
// socket still goes out, and is the next thing the client reads.
TEST_F(GameServerCityWorld, AfterItsSilentRequestTheDoubleAnswersNothingButLogs)
{
    Connection game(server.GamePort());
    game.Request(2, Login("city-rook"));
    for (int pushed : {2, 10, 44, 54, 110})
        ASSERT_EQ(game.Answer().first, pushed);
    game.Request(6, "");
    ASSERT_EQ(game.Answer().first, 6) << "answered before the rule's request";
    game.Request(207, PeerBody("GetGiftWord", "Word: \"CITY2027\""));
    game.Request(6, "");
    EXPECT_NE(server.Command(R"({"cmd": "requests", "server": "GAME", "count": 4})").find(R"("ok": true)"), std::string::npos);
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
    // and the team.
    for (int pushed : {2, 10, 44, 54, 110, 23, 38})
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
        for (const auto& [answerId, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            if (id == answerId)
                EXPECT_EQ(PeerText(answerId == 21 ? "DeleteItem" : "Hero", body), text);
        }
    }
    // The refusals answered nothing: the next answer is a fresh one.
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged : {R"("refused": "29 of 30 pieces")", R"("refused": "item 5101 compounds into nothing")",
                               R"("refused": "no item 99")", R"("refused": "no item 31")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_EQ(world.find(R"("ItemId": 7002)"), std::string::npos) << world;
    EXPECT_NE(world.find(R"("nextCid": 27)"), std::string::npos) << world;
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
    game.Request(2, Login(""));
    // The login and whatever the world pushes after it, up to the clock's answer.
    game.Request(6, "");
    for (int id = 0; id != 6;)
        id = game.Answer().first;
    const char* const jewels = "Slot: 1 Jewel { Slots { Slot: 1 Id: %u } Slots { Slot: 2 Id: %u } Property { Con: 5 } }";
    auto team = [&](uint32_t first, uint32_t second) {
        char text[160];
        std::snprintf(text, sizeof text, jewels, first, second);
        return std::string(text);
    };
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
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
        for (const auto& [answerId, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            if (id == answerId)
                EXPECT_EQ(PeerText(answerId == 21 ? "DeleteItem" : answerId == 20 ? "ItemChange" : "TeamData", body), text);
        }
    }
    // The refusals answered nothing and say why in the log.
    game.Request(6, "");
    EXPECT_EQ(game.Answer().first, 6);
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged : {R"("refused": "no jewel at team slot 1 jewel slot 2")", R"("refused": "no jewel 999 or team slot 1")",
                               R"("refused": "no jewel 903 or team slot 2")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}

// The shops world: a shop answered whole, a half-price purchase paid at the halved price with the
// remainder dropped, a sold-out slot, a purchase above the balance, and an early restock at the
// cost of its ordinal (the last cost past the list) putting up the shop's restock goods.
TEST_F(GameServerShopsWorld, ShopsSellAtTheirPricesAndRestockForGold)
{
    Connection game(server.GamePort());
    game.Request(2, Login("shop-rook"));
    ASSERT_EQ(game.Answer().first, 2);
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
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
        for (const auto& [answerId, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            const char* kind = answerId == 33 ? "PlayerChange" : answerId == 20 ? "ItemChange" : answerId == 61 ? "ShopItem" : "ShopData";
            if (id == answerId)
                EXPECT_EQ(PeerText(kind, body), text);
        }
    }
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged : {R"("refused": "no shop 1234")", R"("refused": "slot 1 of shop 1009 is sold out")",
                               R"("refused": "slot 2 of shop 1009 is sold out")",
                               R"("refused": "40 reputation, the goods cost 50")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}

namespace
{
class GameServerArenaWorld : public WorldDoubleTest
{
protected:
    GameServerArenaWorld() : WorldDoubleTest("arena.json") {}

    // The next answer, which must have this id, as libprotobuf reads it.
    static std::string Next(Connection& game, int id, const char* kind)
    {
        auto [got, body] = game.Answer();
        EXPECT_EQ(got, id) << kind;
        return got == id ? PeerText(kind, body) : std::string();
    }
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

namespace
{
class GameServerBattlesWorld : public WorldDoubleTest
{
protected:
    GameServerBattlesWorld() : WorldDoubleTest("battles.json") {}
};
}

// Battles of the world (battles.json): a result before any start, a section without a battle and
// a win with no stars are refused; a start pays its Power; the win's rewards join the bag and its
// stars are kept; the same result again is refused, as is a start above the Power left (Result 2).
// A wanted monster starts with its section and its loss is confirmed once.
TEST_F(GameServerBattlesWorld, StartsPayTheirCostAndResultsAreCheckedOnceThenConfirmed)
{
    Connection game(server.GamePort());
    game.Request(2, Login("battler"));
    ASSERT_EQ(game.Answer().first, 2);
    const struct
    {
        int id;
        const char* requestClass;
        const char* request;
        std::vector<std::pair<int, std::string>> answers; // none for a refusal
    } rows[] = {
        {46, "FinishDungeon", "Section: 10101 Result: 1 Score: 3", {}},
        {45, "StartDungeon", "Section: 99999", {}},
        {45, "StartDungeon", "Section: 10101", {{33, "Power: 8"}, {45, "Section: 10101 Result: 0"}}},
        {46, "FinishDungeon", "Section: 10102 Result: 1 Score: 3", {}},
        {46, "FinishDungeon", "Section: 10101 Result: 1 Score: 0", {}},
        {46, "FinishDungeon", "Section: 10101 Result: 1 Score: 3", {}},
        {45, "StartDungeon", "Section: 10101", {{33, "Power: 2"}, {45, "Section: 10101 Result: 0"}}},
        {46, "FinishDungeon", "Section: 10101 Result: 1 Score: 2",
         {{20, "Items { NetId: 2 ItemId: 1007 Num: 120 } Items { NetId: 1 ItemId: 3001 Num: 5 }"},
          {46, "Section: 10101 Result: 1 Items { Id: 1007 Num: 120 } Items { Id: 3001 Num: 3 } Score: 2"}}},
        {46, "FinishDungeon", "Section: 10101 Result: 1 Score: 2", {}},
        {45, "StartDungeon", "Section: 10102", {{45, "Section: 10102 Result: 2"}}},
        {197, "FinishActivityMon", "Result: 1", {}},
        {196, "StartActivityMon", "Type: 1 Id: 4", {}},
        {196, "StartActivityMon", "Type: 1 Id: 5", {{196, "Type: 1 Id: 5 Fb: 20101"}}},
        {197, "FinishActivityMon", "Result: 2", {{197, "Result: 2"}}},
        {197, "FinishActivityMon", "Result: 2", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.requestClass) + " " + row.request);
        game.Request(row.id, PeerBody(row.requestClass, row.request));
        for (const auto& [answerId, text] : row.answers)
        {
            auto [id, body] = game.Answer();
            EXPECT_EQ(id, answerId);
            const char* kind = answerId == 33   ? "PlayerChange"
                               : answerId == 20 ? "ItemChange"
                               : answerId == 45 ? "StartDungeon"
                               : answerId == 46 ? "FinishDungeon"
                               : answerId == 196 ? "StartActivityMon"
                                                 : "FinishActivityMon";
            if (id == answerId)
                EXPECT_EQ(PeerText(kind, body), text);
        }
    }
    server.Command(R"({"cmd": "requests", "server": "GAME", "count": 16})");
    const std::string world = server.Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("stars": {"10101": 2})"), std::string::npos) << world;
    const std::string lines = ReadFile(log.File("requests.log"));
    for (const char* logged :
         {R"("refused": "no chapter battle 10101 waits for its result")", R"("refused": "no battle for section 99999")",
          R"("refused": "no chapter battle 10102 waits for its result")", R"("refused": "a win scores 0 stars")",
          R"("refused": "no wanted battle started waits for its result")",
          R"("refused": "no battle for wanted monster 4")"})
        EXPECT_NE(lines.find(logged), std::string::npos) << logged << "\n" << lines;
}

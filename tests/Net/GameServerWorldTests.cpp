// The game-server double serving a world (tests/Game/doubles/game_server.py --world): requests
// sent as the client frames them, answers read back with the project's generated classes and with
// libprotobuf's, the request log, the control commands, and the requests it refuses to answer.

#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/MsgServerTime.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include "msg.pb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tavrec::vm;

namespace
{
// A connection to one of the double's servers, speaking the game's frames: requests as Base64
// text, answers as raw bodies.
class Connection
{
public:
    // The receive timeout set here makes a silent server end a Read after ten seconds instead of
    // hanging the test. A failed connect is recorded with EXPECT, since gtest's ASSERT macros
    // return from the function and cannot be used in a constructor.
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

    // The header is two big-endian 16-bit numbers, the length of the Base64 text and the id. The
    // length leaves out the id's own bytes, unlike in an answer. Request(8, "\xff\xff") sends the
    // bytes 00 04 00 08 and then the text "//8=".
    void Request(int id, const std::string& body)
    {
        const std::string text = Base64(body);
        std::string frame = {char(text.size() >> 8), char(text.size() & 0xff), char(id >> 8), char(id & 0xff)};
        frame += text;
        // MSG_NOSIGNAL turns a send on a closed connection into a failed assertion; without it
        // SIGPIPE would end the whole test program.
        ASSERT_EQ(::send(m_Socket, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    }
    // The next answer's id and body; id -1 when none comes within ten seconds.
    std::pair<int, std::string> Answer()
    {
        std::string header = Read(4);
        if (header.size() < 4)
            return {-1, {}};
        // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended where char is
        // signed. The length counts the id's two bytes as well, so a header of 00 04 00 09 is
        // followed by a body of two bytes.
        const int length = (uint8_t(header[0]) << 8) | uint8_t(header[1]);
        const int id = (uint8_t(header[2]) << 8) | uint8_t(header[3]);
        return {id, Read(size_t(length - 2))};
    }

private:
    // Each three bytes form a 24-bit group that is written as four digits of six bits. An empty
    // body gives an empty text, so such a request is its header alone.
    static std::string Base64(const std::string& bytes)
    {
        static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (size_t i = 0; i < bytes.size(); i += 3)
        {
            // Bytes past the end count as zero here; the '=' signs below tell the reader how many
            // there were. One byte over gives two digits and "==", two bytes over give three
            // digits and "=".
            const uint32_t group = (uint8_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) << 8 : 0) |
                                   (i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0);
            text += kDigits[group >> 18];
            text += kDigits[(group >> 12) & 63];
            text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
            text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
        }
        return text;
    }
    // Returns fewer bytes than asked when the connection closes or the timeout passes, and Answer
    // uses that to tell that no header came.
    std::string Read(size_t count)
    {
        std::string out;
        char buffer[4096];
        while (out.size() < count)
        {
            // recv may hand over part of a frame, hence the loop. Asking for no more than what is
            // still wanted leaves the next frame's bytes in the socket for the next Answer.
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

// A null managed string reads as empty, so a missing field shows up as a failed comparison and not
// as a crash.
std::string Text(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

std::string Login(const std::string& uid)
{
    Msg::Login login;
    login.set_pf(1);
    login.set_uid(uid);
    // The token's text is distinctive and 23 characters long: the log test looks for that length
    // and for the absence of the text.
    login.set_tokenkey("not-logged-in-the-clear");
    return login.SerializeAsString();
}

std::string PlayerDataRequest(uint32_t accid)
{
    Msg::PlayerData request;
    request.set_accid(accid);
    return request.SerializeAsString();
}

// A file that cannot be opened reads as empty, so the searches for expected lines then fail and
// print nothing.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Members are built in the order they are declared, and the server's arguments contain a path from
// log, so log must stay before server.
class GameServerWorld : public ::testing::Test
{
protected:
    // The command line goes through a shell, so the log's path is put in single quotes to stay one
    // argument.
    GameServerWorld() : server("--world " OVRIN_GAME_WORLDS "/sample.json --log '" + log.File("requests.log") + "'") {}

    ovrintest::TemporaryFolder log;
    nettest::ServerDouble server;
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
    // The list has to name the port the double really listens on, since the ports are read from it
    // at start and not fixed in the test.
    EXPECT_EQ(int(list->get_Servers()->Get(0)->get_Port()), server.GamePort());

    Connection game(server.GamePort());
    game.Request(2, Login(""));
    auto [loginId, loginBody] = game.Answer();
    ASSERT_EQ(loginId, 2);
    Ref<msg::Login> login = msg::Login::Deserialize(Stream(loginBody));
    EXPECT_EQ(login->get_Result(), 0);
    EXPECT_EQ(login->get_Accid(), 10001u);

    // The login above has to come first on this connection: the double treats a player data
    // request before it as a fault and sends no answer.
    game.Request(8, PlayerDataRequest(10001));
    auto [dataId, dataBody] = game.Answer();
    ASSERT_EQ(dataId, 8);
    Ref<msg::PlayerData> player = msg::PlayerData::Deserialize(Stream(dataBody));
    EXPECT_EQ(Text(player->get_Nickname()), "Rook");
    EXPECT_EQ(player->get_Lv(), 12u);
    EXPECT_EQ(player->get_Accid(), 10001u);
    // The same bytes are parsed a second time with libprotobuf's class, so a mistake shared by the
    // project's own reader and these expectations would still show.
    Msg::PlayerData peer;
    ASSERT_TRUE(peer.ParseFromString(dataBody));
    EXPECT_EQ(peer.nickname(), "Rook");
    EXPECT_EQ(peer.silver(), 5200u);
    EXPECT_FALSE(peer.has_vip()) << "only the world's fields are carried";

    // The world changes on command and the next answer carries the change.
    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "set", "path": "players.10001.Nickname", "value": "Bishop"})"),
              R"({"ok": true})");
    game.Request(8, PlayerDataRequest(10001));
    EXPECT_EQ(Text(msg::PlayerData::Deserialize(Stream(game.Answer().second))->get_Nickname()), "Bishop");

    // The log: one JSON line a request, the token by its length only.
    server.Requests("GAME", 3);
    const std::string lines = ReadFile(log.File("requests.log"));
    // The raw strings use the delimiter x because the expected text holds a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    EXPECT_NE(lines.find(R"x("body": {"Pf": 1, "Tokenkey": "(23 characters)", "Uid": ""}, "fault": "", "id": 2)x"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find(R"("body": {"Accid": 10001}, "fault": "", "id": 8, "name": "ID_PlayerData", "server": "GAME")"),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("not-logged-in-the-clear"), std::string::npos);
}

TEST_F(GameServerWorld, RequestsItCannotServeAreLoggedAsFaultsAndTheDoubleServesOn)
{
    Connection game(server.GamePort());
    game.Request(8, PlayerDataRequest(10001)); // before the login
    game.Request(7, "");                       // the gate's request on GAME
    // The body is well-formed protobuf, field 1 with the value 1, so it is the id alone that makes
    // this request fail.
    game.Request(999, "\x08\x01");             // no message has the id
    // Both bytes have the continuation bit set, so the first field's tag never ends and no message
    // can be parsed from them.
    game.Request(8, "\xff\xff");               // does not parse
    game.Request(2, Login("nobody"));          // an account the world does not hold
    // Answers come in order, so reading id 2 first shows that the four requests before it got
    // none. The refused login is itself answered, with a result of 1 where an accepted one has 0.
    auto [id, body] = game.Answer();
    ASSERT_EQ(id, 2) << "the faulted requests are not answered";
    EXPECT_EQ(msg::Login::Deserialize(Stream(body))->get_Result(), 1);
    // The command is sent directly because ServerDouble::Requests would record a test failure for
    // each of these expected faults. The count of five is the four faulted requests and the login.
    const std::string faults = server.Command(R"({"cmd": "requests", "server": "GAME", "count": 5})");
    for (const char* fault : {"request before the login", "the server list is the gate's", "no message for id 999",
                              "body is not a valid Msg.PlayerData"})
        EXPECT_NE(faults.find(fault), std::string::npos) << fault << "\n" << faults;
    Connection gate(server.GatePort());
    gate.Request(8, PlayerDataRequest(10001)); // the game server's request on the gate
    gate.Request(7, "");
    EXPECT_EQ(gate.Answer().first, 7) << "the double serves on";
    EXPECT_NE(server.Command(R"({"cmd": "requests", "server": "GATE", "count": 2})").find("is not the gate's"), std::string::npos);
}

TEST_F(GameServerWorld, ControlCommandsPushSetTheClockSeedAndCut)
{
    Connection game(server.GamePort());
    game.Request(2, Login(""));
    // This takes the login's answer off the connection, so that the next Answer returns the pushed
    // message.
    ASSERT_EQ(game.Answer().first, 2);
    // An unasked answer carries only the fields given: the generated class's has-flags show which.
    EXPECT_EQ(server.Command(R"({"cmd": "push", "server": "GAME", "id": 8, "body": {"Gold": 90}})"), R"({"ok": true})");
    auto [pushedId, pushed] = game.Answer();
    ASSERT_EQ(pushedId, 8);
    Ref<msg::PlayerData> change = msg::PlayerData::Deserialize(Stream(pushed));
    EXPECT_TRUE(change->hasGold);
    EXPECT_EQ(change->get_Gold(), 90u);
    EXPECT_FALSE(change->hasNickname);
    EXPECT_FALSE(change->hasLv);

    EXPECT_EQ(server.Command(R"({"cmd": "clock", "fixed": 1700000000})"), R"({"ok": true, "now": 1700000000})");
    game.Request(6, "");
    EXPECT_EQ(msg::MsgServerTime::Deserialize(Stream(game.Answer().second))->get_Servertime(), 1700000000u);

    // rfind with position 0 looks at the start of the text only, so this checks the prefix and
    // leaves the wording of the error open.
    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "seed", "file": "worlds/nosuch.json"})").rfind(R"({"ok": false)", 0), 0u);
    EXPECT_EQ(server.Command(R"({"cmd": "world", "op": "seed", "file": "worlds/sample.json"})"), R"({"ok": true})");
    // Three bytes are one short of the four-byte header, so Read comes back short and Answer
    // returns -1.
    EXPECT_EQ(server.Command(R"({"cmd": "fault", "server": "GAME", "kind": "cut", "bytes": 3})"), R"({"ok": true})");
    game.Request(8, PlayerDataRequest(10001));
    EXPECT_EQ(game.Answer().first, -1) << "the answer was cut inside its header and the connection closed";
    EXPECT_EQ(server.Command(R"({"cmd": "nosuch"})"), R"({"ok": false, "error": "unknown command"})");
}

// The double is expected to refuse to start, so it is run as a plain command: the ServerDouble
// constructor records a test failure when no ports are printed.
TEST(GameServerWorldFile, AWorldWithAMissingFieldIsAClearErrorAtStart)
{
    ovrintest::TemporaryFolder folder;
    // The unnamed stream is destroyed at the end of the statement, which closes and flushes the
    // file before the command reads it.
    std::ofstream(folder.File("broken.json")) << R"({"accounts": {"": {"Accid": 1}}, "servers": []})";
    int status = -1;
    const std::string output = ovrintest::RunCommandOutput(
        std::string("/usr/bin/python3 " OVRIN_NET_DOUBLE " --world '") + folder.File("broken.json") + "' 2>&1", &status);
    EXPECT_EQ(status, 2) << output;
    EXPECT_EQ(output, "game_server: " + folder.File("broken.json") + ": missing field \"players\"\n");
    // This world has all three top-level fields, so the check gets past them and reaches the
    // account record that lacks its field.
    std::ofstream(folder.File("record.json")) << R"({"accounts": {"": {}}, "servers": [], "players": {}})";
    EXPECT_NE(ovrintest::RunCommandOutput(std::string("/usr/bin/python3 " OVRIN_NET_DOUBLE " --world '") +
                                              folder.File("record.json") + "' 2>&1",
                                          &status)
                  .find("accounts[] is missing field \"Accid\""),
              std::string::npos);
}

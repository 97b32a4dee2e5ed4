// The socket client and the connection manager against the loopback server double: framing in
// every cut, framing errors, losses of the connection, back-pressure in both directions, the
// connection manager's state sequences, and every request builder's body as libprotobuf decodes
// it. Every wait is bounded and waits on what it expects.

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/CBoutData.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/Net/NetFixture.h"
#include "tests/Net/NetTestSupport.tav.h"

#include <gtest/gtest.h>

#include "msg.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <map>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tavrec::vm;
using gamenet::NetworkMgr;
using gamenet::ServerType;
using gamenet::SockState;
using nettest::AnswerFrame;
using nettest::LogLines;
using nettest::NetClient;
using nettest::PumpUntil;
using nettest::Recorder;
using nettest::ServerDouble;
using pelloran::wexa::PacketProc;
using pelloran::wexa::WexaSocket;

namespace
{
// The ids are those the tests expect as a connection's first request: the gate is asked for the
// server list, the game server gets a login. After a reconnect the same request goes out again, so
// counting these ids counts connections that got as far as sending.
constexpr int32_t kServerListId = 7;
constexpr int32_t kLoginId = 2;
// Used in both directions: the client sends heartbeats to the game server, and one that arrives is
// dropped before the packet handlers see it.
constexpr int32_t kHeartBeatId = 1;

// Lines of the log since it was last cleared that contain the text.
int CountLines(const std::string& text)
{
    // Each line adds 0 or 1, so a line that holds the text twice still counts once. Tests that
    // need "logged exactly once" use this where LogLines::Contains would also accept repeats.
    int count = 0;
    for (const std::string& line : LogLines::Lines())
        count += line.find(text) != std::string::npos;
    return count;
}

// The unit may be a pair of hex digits (one payload byte) or a group of Base64 letters; times
// counts units, not bytes. Zero times gives an empty string.
std::string Repeat(const std::string& hex, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += hex;
    return text;
}
}

namespace
{
using Sender = Ref<networksendhandler::SendHandler>;

// Builds the managed list that SEND_CG_REQ_SET_ALL_FORMATION takes. Order and duplicates are kept,
// so {{1, 2}, {3, 4}} must come back from the server as "Slot: 1 Id: 2|Slot: 3 Id: 4".
ListOf<msg::FormatSlot> Slots(std::vector<std::pair<uint32_t, uint32_t>> values)
{
    auto list = New<corlib::List<Ref<msg::FormatSlot>>>();
    for (auto [slot, id] : values)
    {
        auto entry = New<msg::FormatSlot>();
        entry->set_Slot(slot);
        entry->set_Id(id);
        list->Add(entry);
    }
    return list;
}

// The entries leave Prob unset, yet the expected texts read "Id: 5 Num: 6 Prob: 0", because the
// client's message classes write scalars that were never set.
ListOf<msg::ItemList> Items(std::vector<std::pair<uint32_t, uint32_t>> values)
{
    auto list = New<corlib::List<Ref<msg::ItemList>>>();
    for (auto [id, num] : values)
    {
        auto entry = New<msg::ItemList>();
        entry->set_Id(id);
        entry->set_Num(num);
        list->Add(entry);
    }
    return list;
}

// One call of a request builder and what must reach the server for it.
// EveryBuilderSendsItsIdAndTheFieldsOfItsRow runs the rows in order and matches them to the
// received requests by position, so a row must send exactly one request.
struct BuilderRow
{
    // Only a label for the failure trace, so it may repeat for overloads or carry a remark in
    // brackets.
    const char* builder;
    // Expected id of the request. It also picks the message type with which the body is parsed,
    // through MessageNameOf.
    int id;
    // A plain function pointer, so the lambdas in the table cannot capture: whatever arguments a
    // call needs are made inside it.
    void (*call)(Sender sender);
    std::map<std::string, std::string> fields; // field name -> value as text
};

// Arguments carry their position: the first number is 101, the second 102, and strings are "s0",
// "s1" and so on. SEND_CG_REQ_CREATE_PLAYER(101, "s1", 103) must therefore give Accid 101, Name
// s1, Faction 103, and two swapped fields show up at once. Values that no argument supplies, such
// as Result 1 of SEND_CG_REQ_SIGN_PRIZE, are set by the builder itself. The value "*" asks only
// that the field is present; a field left out of the row must read as its default.
const BuilderRow kRows[] = {
    {"SEND_CG_REQ_SERVER", 4, [](Sender s) { s->SEND_CG_REQ_SERVER(); }, {}},
    {"SEND_CG_REQ_PLAYER_DATA", 8, [](Sender s) { s->SEND_CG_REQ_PLAYER_DATA(101u); }, {{"Accid", "101"}}},
    {"SEND_CG_REQ_CREATE_PLAYER", 9, [](Sender s) { s->SEND_CG_REQ_CREATE_PLAYER(101u, String::New("s1"), 103u); }, {{"Accid", "101"}, {"Name", "s1"}, {"Faction", "103"}}},
    {"SEND_CG_REQ_RAND_NAME", 19, [](Sender s) { s->SEND_CG_REQ_RAND_NAME(); }, {{"Name", "1"}}},
    {"SEND_CG_REQ_EMAIL_REGISTER", 3, [](Sender s) { s->SEND_CG_REQ_EMAIL_REGISTER(101u, String::New("s1"), String::New("s2")); }, {{"Accid", "101"}, {"Accname", "s1"}, {"Password", "s2"}}},
    {"SEND_CG_REQ_ADD_HERO", 25, [](Sender s) { s->SEND_CG_REQ_ADD_HERO(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_DELETE_HERO", 27, [](Sender s) { s->SEND_CG_REQ_DELETE_HERO(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_SHOP_DATA", 15, [](Sender s) { s->SEND_CG_REQ_SHOP_DATA(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_CHANGE_HEAD", 28, [](Sender s) { s->SEND_CG_REQ_CHANGE_HEAD(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_CHANGE_PASSWORD", 29, [](Sender s) { s->SEND_CG_REQ_CHANGE_PASSWORD(String::New("s0")); }, {{"Pass", "s0"}}},
    {"SEND_CG_REQ_ADD_ITEM", 32, [](Sender s) { s->SEND_CG_REQ_ADD_ITEM(101u, 102u); }, {{"Id", "101"}, {"Num", "102"}}},
    {"SEND_CG_REQ_USE_ITEM", 18, [](Sender s) { s->SEND_CG_REQ_USE_ITEM(101u, 102u, 103u); }, {{"Id", "101"}, {"Num", "102"}, {"Target", "103"}}},
    {"SEND_CG_REQ_BUY_ITEM", 16, [](Sender s) { s->SEND_CG_REQ_BUY_ITEM(101u, 102u); }, {{"Slot", "101"}, {"ShopId", "102"}}},
    {"SEND_CG_REQ_COMPOUND_ITEM", 34, [](Sender s) { s->SEND_CG_REQ_COMPOUND_ITEM(101u, 102u); }, {{"Id", "101"}, {"Num", "102"}}},
    {"SEND_CG_REQ_HERO_FIGHT", 36, [](Sender s) { s->SEND_CG_REQ_HERO_FIGHT(101u, 102u); }, {{"Id", "101"}, {"Slot", "102"}}},
    {"SEND_CG_REQ_HERO_LEADER", 37, [](Sender s) { s->SEND_CG_REQ_HERO_LEADER(101u); }, {{"Slot", "101"}}},
    {"SEND_CG_REQ_SALE_ITEM", 17, [](Sender s) { s->SEND_CG_REQ_SALE_ITEM(101u, 102u); }, {{"Id", "101"}, {"Num", "102"}}},
    {"SEND_CG_REQ_EQUIPT_INTESIFY", 40, [](Sender s) { s->SEND_CG_REQ_EQUIPT_INTESIFY(101u, 102u, 103u); }, {{"Slot", "101"}, {"Eqslot", "102"}, {"Num", "103"}}},
    {"SEND_CG_REQ_EQUIPT_ITEM_INTESIFY", 83, [](Sender s) { s->SEND_CG_REQ_EQUIPT_ITEM_INTESIFY(101u, 102u); }, {{"Id", "101"}, {"Num", "102"}}},
    {"SEND_CG_REQ_SET_FORMATION", 41, [](Sender s) { s->SEND_CG_REQ_SET_FORMATION(101u, 102u); }, {{"Sslot", "101"}, {"Tslot", "102"}}},
    {"SEND_CG_REQ_START_DUNGEON", 45, [](Sender s) { s->SEND_CG_REQ_START_DUNGEON(101u); }, {{"Section", "101"}}},
    {"SEND_CG_REQ_FINISH_DUNGEON", 46, [](Sender s) { s->SEND_CG_REQ_FINISH_DUNGEON(101u, 102u, 103u); }, {{"Section", "101"}, {"Result", "102"}, {"Score", "103"}}},
    {"SEND_CG_REQ_HERO_ADVANCE", 47, [](Sender s) { s->SEND_CG_REQ_HERO_ADVANCE(101u); }, {{"Netid", "101"}}},
    {"SEND_CG_REQ_EQUIPT_JEWEL", 48, [](Sender s) { s->SEND_CG_REQ_EQUIPT_JEWEL(101u, 102u); }, {{"SlotId", "101"}, {"JewelId", "102"}}},
    {"SEND_CG_REQ_CANCEL_JEWEL", 35, [](Sender s) { s->SEND_CG_REQ_CANCEL_JEWEL(101u, 102u); }, {{"Slot", "101"}, {"JewelSlot", "102"}}},
    {"SEND_CG_REQ_CMD_EMAIL", 55, [](Sender s) { s->SEND_CG_REQ_CMD_EMAIL(101u, 102u); }, {{"Cmd", "101"}, {"Id", "102"}}},
    {"SEND_CG_REQ_CHALLENGE_ARENA", 60, [](Sender s) { s->SEND_CG_REQ_CHALLENGE_ARENA(101u); }, {{"Slot", "101"}}},
    {"SEND_CG_REQ_CHALLENGE_RESULT", 65, [](Sender s) { s->SEND_CG_REQ_CHALLENGE_RESULT(101u); }, {{"Result", "101"}}},
    {"SEND_CG_REQ_ALTAR_REWARD", 63, [](Sender s) { s->SEND_CG_REQ_ALTAR_REWARD(101u, 102u); }, {{"Type", "101"}, {"Pay", "102"}}},
    {"SEND_CG_REQ_FRESH_SHOP", 64, [](Sender s) { s->SEND_CG_REQ_FRESH_SHOP(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_BROAD_CAST", 66, [](Sender s) { s->SEND_CG_REQ_BROAD_CAST(String::New("s0")); }, {{"Type", "0"}, {"Content", "s0"}}},
    {"SEND_CG_REQ_CHAPTER_BOX_REWARD", 67, [](Sender s) { s->SEND_CG_REQ_CHAPTER_BOX_REWARD(101u, 102u); }, {{"Id", "101"}, {"Num", "102"}}},
    {"SEND_CG_REQ_CHANGE_RUNES", 68, [](Sender s) { s->SEND_CG_REQ_CHANGE_RUNES(101u, 102u); }, {{"Slot", "101"}, {"Id", "102"}}},
    {"SEND_CG_REQ_DUNGEON_CLEAN", 73, [](Sender s) { s->SEND_CG_REQ_DUNGEON_CLEAN(101u, 102u); }, {{"Id", "101"}, {"Num", "102"}}},
    {"SEND_CG_REQ_OPEN_REFINE", 88, [](Sender s) { s->SEND_CG_REQ_OPEN_REFINE(101u, 102u, 103u, 104u); }, {{"Slot", "101"}, {"Eqslot", "102"}, {"Num", "103"}, {"Color", "104"}}},
    {"SEND_CG_REQ_SIGN_PRIZE", 77, [](Sender s) { s->SEND_CG_REQ_SIGN_PRIZE(); }, {{"Result", "1"}}},
    {"SEND_CG_REQ_LV_PRIZE", 78, [](Sender s) { s->SEND_CG_REQ_LV_PRIZE(101u); }, {{"Lv", "101"}}},
    {"SEND_CG_REQ_VIP_PRIZE", 79, [](Sender s) { s->SEND_CG_REQ_VIP_PRIZE(101u, 102u); }, {{"Type", "101"}, {"Lv", "102"}}},
    {"SEND_CG_REQ_CHAT", 82, [](Sender s) { s->SEND_CG_REQ_CHAT(101u, String::New("s1"), String::New("s2")); }, {{"Type", "101"}, {"Content", "s1"}, {"Tname", "s2"}}},
    {"SEND_CG_REQ_BUY_TIME", 80, [](Sender s) { s->SEND_CG_REQ_BUY_TIME(101u); }, {{"Type", "101"}}},
    {"SEND_CG_REQ_EQUIPT_UP", 90, [](Sender s) { s->SEND_CG_REQ_EQUIPT_UP(101u, 102u); }, {{"Tslot", "101"}, {"Eqslot", "102"}}},
    {"SEND_CG_REQ_EQUIPT_UP", 97, [](Sender s) { s->SEND_CG_REQ_EQUIPT_UP(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_EQUIPT_UP", 98, [](Sender s) { s->SEND_CG_REQ_EQUIPT_UP(String::New("s0"), String::New("s1")); }, {{"Title", "s0"}, {"Content", "s1"}}},
    {"SEND_CG_REQ_ATTACKCITY", 92, [](Sender s) { s->SEND_CG_REQ_ATTACKCITY(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_AttackCityResult", 93, [](Sender s) { s->SEND_CG_REQ_AttackCityResult(101u); }, {{"Result", "101"}}},
    {"SEND_CG_REQ_ENTERCITY", 94, [](Sender s) { s->SEND_CG_REQ_ENTERCITY(101u); }, {{"Result", "101"}}},
    {"SEND_CG_REQ_GIVEUPCITY", 96, [](Sender s) { s->SEND_CG_REQ_GIVEUPCITY(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_SEARCH_FRIEND", 103, [](Sender s) { s->SEND_CG_REQ_SEARCH_FRIEND(String::New("s0")); }, {{"Sname", "s0"}}},
    {"SEND_CG_REQ_REQ_FRIEND", 104, [](Sender s) { s->SEND_CG_REQ_REQ_FRIEND(101u); }, {{"Fid", "101"}}},
    {"SEND_CG_REQ_ADD_FRIEND", 105, [](Sender s) { s->SEND_CG_REQ_ADD_FRIEND(101u, 102u); }, {{"Fid", "101"}, {"Flag", "102"}}},
    {"SEND_CG_REQ_BAN_FRIEND", 106, [](Sender s) { s->SEND_CG_REQ_BAN_FRIEND(101u, 102u); }, {{"Fid", "101"}, {"Flag", "102"}}},
    {"SEND_CG_REQ_LOOKUP_INFO", 107, [](Sender s) { s->SEND_CG_REQ_LOOKUP_INFO(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_DEL_FRIEND", 108, [](Sender s) { s->SEND_CG_REQ_DEL_FRIEND(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_FINISH_TASK", 111, [](Sender s) { s->SEND_CG_REQ_FINISH_TASK(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_RANK_DATA", 113, [](Sender s) { s->SEND_CG_REQ_RANK_DATA(101u); }, {{"Type", "101"}}},
    {"SEND_CG_REQ_START_ACTION_FB", 114, [](Sender s) { s->SEND_CG_REQ_START_ACTION_FB(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_ACTION_FB_RESULT", 115, [](Sender s) { s->SEND_CG_REQ_ACTION_FB_RESULT(101u, 102u); }, {{"Result", "101"}, {"Star", "102"}}},
    {"SEND_CG_REQ_REQ_ADD_GOLD", 118, [](Sender s) { s->SEND_CG_REQ_REQ_ADD_GOLD(101u); }, {{"Gold", "101"}}},
    {"SEND_CG_REQ_REQ_START_HEROLOAD", 121, [](Sender s) { s->SEND_CG_REQ_REQ_START_HEROLOAD(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_HEROLOAD_RESULT", 122, [](Sender s) { s->SEND_CG_REQ_REQ_HEROLOAD_RESULT(101u); }, {{"Result", "101"}}},
    {"SEND_CG_REQ_REQ_ATTACK_BOSS", 127, [](Sender s) { s->SEND_CG_REQ_REQ_ATTACK_BOSS(101u); }, {{"Damage", "101"}}},
    {"SEND_CG_REQ_REQ_BOSS_FIGHT_RESULT", 128, [](Sender s) { s->SEND_CG_REQ_REQ_BOSS_FIGHT_RESULT(101u, 102u); }, {{"Result", "101"}, {"Damage", "102"}}},
    {"SEND_CG_REQ_REQ_ACTIVITYFB_RESULT", 115, [](Sender s) { s->SEND_CG_REQ_REQ_ACTIVITYFB_RESULT(101u); }, {{"Result", "101"}}},
    {"SEND_CG_REQ_REQ_FINISH_GUIDE", 137, [](Sender s) { s->SEND_CG_REQ_REQ_FINISH_GUIDE(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_FINISH_ACHIEVEMENT", 140, [](Sender s) { s->SEND_CG_REQ_REQ_FINISH_ACHIEVEMENT(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_CAMP_FIGHT_RESULT", 147, [](Sender s) { s->SEND_CG_REQ_REQ_CAMP_FIGHT_RESULT(101u, 102u); }, {{"Result", "101"}, {"Type", "102"}}},
    {"SEND_CG_REQ_REQ_FRIEND_PK", 157, [](Sender s) { s->SEND_CG_REQ_REQ_FRIEND_PK(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_ANS_FRIEND_PK", 158, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_FRIEND_PK(101u, 102u); }, {{"Res", "101"}, {"Id", "102"}}},
    {"SEND_CG_REQ_REQ_ANS_ROOMS_DATA", 175, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_ROOMS_DATA(101u, 102u); }, {{"Type", "101"}, {"Cpage", "102"}}},
    {"SEND_CG_REQ_REQ_ANS_CREATE_ROOM", 165, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_CREATE_ROOM(String::New("s0"), String::New("s1"), 103u, 104u, 105u); }, {{"Name", "s0"}, {"Password", "s1"}, {"Type", "103"}, {"Ftype", "104"}, {"Guild", "105"}}},
    {"SEND_CG_REQ_REQ_ANS_ENTER_ROOM", 168, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_ENTER_ROOM(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_ANS_CHANGE_SLOT", 177, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_CHANGE_SLOT(101u, 102u); }, {{"Team", "101"}, {"Slot", "102"}}},
    {"SEND_CG_REQ_REQ_ANS_KICK_PLAEYR", 169, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_KICK_PLAEYR(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_ANS_SELECT_POST", 172, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_SELECT_POST(101u); }, {{"Post", "101"}}},
    {"SEND_CG_REQ_REQ_ANS_ROOM_READY", 173, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_ROOM_READY(101u); }, {{"Guild", "101"}}},
    {"SEND_CG_REQ_REQ_ANS_ECSHOP_DATA", 188, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_ECSHOP_DATA(101u, 102u); }, {{"Type", "101"}, {"Stype", "102"}}},
    {"SEND_CG_REQ_REQ_ANS_BUY_ECSHOP_ITEM", 190, [](Sender s) { s->SEND_CG_REQ_REQ_ANS_BUY_ECSHOP_ITEM(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_GET_ACTIVITY_MON", 194, [](Sender s) { s->SEND_CG_REQ_REQ_GET_ACTIVITY_MON(101u); }, {{"Type", "101"}}},
    {"SEND_CG_REQ_REQ_FRESH_ACTIVITY_MON", 195, [](Sender s) { s->SEND_CG_REQ_REQ_FRESH_ACTIVITY_MON(101u, 102u); }, {{"Type", "101"}, {"Way", "102"}}},
    {"SEND_CG_REQ_REQ_START_ACTIVITY_MON", 196, [](Sender s) { s->SEND_CG_REQ_REQ_START_ACTIVITY_MON(101u, 102u); }, {{"Type", "101"}, {"Id", "102"}}},
    {"SEND_CG_REQ_REQ_FINISH_ACTIVITY_MON", 197, [](Sender s) { s->SEND_CG_REQ_REQ_FINISH_ACTIVITY_MON(101u); }, {{"Result", "101"}}},
    {"SEND_CG_REQ_REQ_GET_ACTIVITY_MON_PRIZE", 198, [](Sender s) { s->SEND_CG_REQ_REQ_GET_ACTIVITY_MON_PRIZE(101u, 102u); }, {{"Type", "101"}, {"Id", "102"}}},
    {"SEND_CG_REQ_REQ_ACTIVITY_ANSWER", 199, [](Sender s) { s->SEND_CG_REQ_REQ_ACTIVITY_ANSWER(101u, 102u); }, {{"Gold", "101"}, {"Num", "102"}}},
    {"SEND_CG_REQ_REQ_GET_LIVENESS_PRIZE", 200, [](Sender s) { s->SEND_CG_REQ_REQ_GET_LIVENESS_PRIZE(101u); }, {{"Score", "101"}}},
    {"SEND_CG_REQ_REQ_GET_GIFTWORD_PRIZE", 207, [](Sender s) { s->SEND_CG_REQ_REQ_GET_GIFTWORD_PRIZE(String::New("s0")); }, {{"Word", "s0"}}},
    {"SEND_CG_REQ_REQ_GET_ACTIVITY_PRIZE", 210, [](Sender s) { s->SEND_CG_REQ_REQ_GET_ACTIVITY_PRIZE(101u, 102u); }, {{"Type", "101"}, {"Slot", "102"}}},
    {"SEND_CG_REQ_REQ_GET_TIME_LV_PRIZE", 216, [](Sender s) { s->SEND_CG_REQ_REQ_GET_TIME_LV_PRIZE(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_GET_GROW_UP_PRIZE", 219, [](Sender s) { s->SEND_CG_REQ_REQ_GET_GROW_UP_PRIZE(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_GET_SERIAL_PRIZE", 220, [](Sender s) { s->SEND_CG_REQ_REQ_GET_SERIAL_PRIZE(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_REQ_NOTICE_PVP", 222, [](Sender s) { s->SEND_CG_REQ_REQ_NOTICE_PVP(101u); }, {{"Id", "101"}}},
    {"SEND_CG_REQ_SET_ALL_FORMATION", 57, [](Sender s) { s->SEND_CG_REQ_SET_ALL_FORMATION(Slots({{1, 2}, {3, 4}})); },
     {{"Format", "Slot: 1 Id: 2|Slot: 3 Id: 4"}}},
    {"SEND_CG_REQ_ADD_EXP", 72, [](Sender s) { s->SEND_CG_REQ_ADD_EXP(101u, Items({{5, 6}})); }, {{"Id", "101"}, {"Items", "Id: 5 Num: 6 Prob: 0"}}},
    {"SEND_CG_REQ_REFINE_PROPERTY", 87,
     [](Sender s) {
         // Two different locks show that the repeated field keeps each element and their order,
         // "7|9". The list takes the third position, which is why the next number is 104.
         auto locks = New<corlib::List<uint32_t>>();
         locks->Add(7);
         locks->Add(9);
         s->SEND_CG_REQ_REFINE_PROPERTY(101u, 102u, locks, 104u);
     },
     {{"Slot", "101"}, {"Eqslot", "102"}, {"Lock", "7|9"}, {"Color", "104"}}},
    {"SEND_CG_REQ_ITEM_DECOMPOSE", 81, [](Sender s) { s->SEND_CG_REQ_ITEM_DECOMPOSE(Items({{5, 6}, {7, 8}})); },
     {{"Items", "Id: 5 Num: 6 Prob: 0|Id: 7 Num: 8 Prob: 0"}}},
    {"SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT (only the bout given)", 142,
     [](Sender s) { s->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(nullptr, nullptr, nullptr, nullptr, New<msg::CBoutData>()); }, {{"Boutdata", "*"}}},
    {"SEND_CG_REQ_REQ_SYNC_CAMP_SERVE", 142, [](Sender s) { s->SEND_CG_REQ_REQ_SYNC_CAMP_SERVE(New<msg::CBoutData>()); }, {{"Boutdata", "*"}}},
    {"SEND_CG_REQ_CHAT (no target name)", 82, [](Sender s) { s->SEND_CG_REQ_CHAT(101u, String::New("s1")); }, {{"Type", "101"}, {"Content", "s1"}, {"Tname", ""}}},
};

// Every field the body sets, as text.
std::map<std::string, std::string> FieldsOf(const google::protobuf::Message& message)
{
    // Keyed by field name and returned by value, so that callers can look fields up and erase the
    // ones they have checked.
    std::map<std::string, std::string> fields;
    const google::protobuf::Reflection* reflection = message.GetReflection();
    std::vector<const google::protobuf::FieldDescriptor*> set;
    // ListFields gives only the fields that are present, and a repeated field only when it has
    // elements. A field missing from the result was therefore absent or empty in the body.
    reflection->ListFields(message, &set);
    for (const google::protobuf::FieldDescriptor* field : set)
    {
        std::string value;
        // Repeated fields have to be taken out first: the singular getters further down end the
        // process when they are called on a repeated field.
        if (field->is_repeated())
        {
            // Lists as their elements' texts joined by "|".
            for (int i = 0; i < reflection->FieldSize(message, field); ++i)
            {
                // The separator goes before every element but the first, so one element stays bare
                // and two give "7|9".
                if (i > 0)
                    value += "|";
                // Elements are either messages, printed in protobuf's short text form, or uint32.
                // A repeated field of another type needs its own branch here, since reflection
                // checks the type and aborts on a mismatch.
                if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE)
                    value += reflection->GetRepeatedMessage(message, field, i).ShortDebugString();
                else
                    value += std::to_string(reflection->GetRepeatedUInt32(message, field, i));
            }
            fields[field->name()] = value;
            continue;
        }
        // The getter must match the field's C++ type exactly, hence one case per type instead of a
        // common conversion.
        switch (field->cpp_type())
        {
        case google::protobuf::FieldDescriptor::CPPTYPE_UINT32: value = std::to_string(reflection->GetUInt32(message, field)); break;
        case google::protobuf::FieldDescriptor::CPPTYPE_INT32: value = std::to_string(reflection->GetInt32(message, field)); break;
        case google::protobuf::FieldDescriptor::CPPTYPE_STRING: value = reflection->GetString(message, field); break;
        case google::protobuf::FieldDescriptor::CPPTYPE_BOOL: value = reflection->GetBool(message, field) ? "true" : "false"; break;
        // The braces make a present but empty message read "{}" and not an empty text, so it does
        // not pass for a default value.
        case google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE: value = "{" + reflection->GetMessage(message, field).ShortDebugString() + "}"; break;
        // A type with no case above reads "?", which is neither a default nor a value in the
        // tables, so the comparison fails visibly instead of passing unnoticed.
        default: value = "?"; break;
        }
        fields[field->name()] = value;
    }
    return fields;
}

// Derives the message type from the id through the protocol's own enum: the value's name loses its
// first three characters, the "ID_" prefix, and gains "Msg.", so id 9 gives "Msg.CreatePlayer". An
// unknown id gives an empty string; no message type is found under that name, and callers check
// for the null descriptor before they parse.
std::string MessageNameOf(int id)
{
    // The generated pool knows the enum because msg.pb.h and its generated code are linked in; no
    // .proto file is read at run time.
    const google::protobuf::EnumDescriptor* ids = google::protobuf::DescriptorPool::generated_pool()->FindEnumTypeByName("Msg.MsgId");
    const google::protobuf::EnumValueDescriptor* value = ids != nullptr ? ids->FindValueByNumber(id) : nullptr;
    return value != nullptr ? "Msg." + value->name().substr(3) : std::string();
}
}

// Frames from the server are a two-byte big-endian length, a two-byte id and the payload, the
// length counting the id. Both recorders must report the same text: a handler that read the packet
// must not leave the next one to start at its end.
TEST_F(NetClient, FramesInEveryCutReachTwoHandlersInOrderEachFromTheStart)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    struct Row
    {
        const char* what;
        // The bytes to send, as hex digits, so two characters stand for one byte.
        std::string hex;
        // Sizes in bytes of the separate sends; an empty list sends all at once. In the last row
        // the frames take 6 and 5 bytes: the cut after 1 byte splits the first length, and the cut
        // after 1 + 7 = 8 bytes falls between the second frame's length and its id.
        std::vector<int> chunks;
        std::string expected;
        // Frames the handlers must see, which can be fewer than were sent: the heartbeat row sends
        // two and expects one.
        int frames;
    };
    // Two length bytes, two id bytes and three of payload: 7 bytes or 14 hex digits, hence the
    // size() / 2 chunks of one byte each in the first row.
    const std::string small = AnswerFrame(200, "0a0b0c");
    const std::vector<Row> rows = {
        {"one byte per send, id 0x00C8 as 200", small, std::vector<int>(small.size() / 2, 1), "200:0a0b0c;", 1},
        {"three frames in one send", AnswerFrame(5, "01") + AnswerFrame(7, "") + AnswerFrame(9, "0203"), {}, "5:01;7:;9:0203;", 3},
        {"a heartbeat is dropped", AnswerFrame(kHeartBeatId, "") + AnswerFrame(4, "ff"), {}, "4:ff;", 1},
        {"a frame cut inside its length", AnswerFrame(11, "aabb") + AnswerFrame(12, "cc"), {1, 7}, "11:aabb;12:cc;", 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto first = AddRecorder();
        auto second = AddRecorder();
        server.Send("GATE", row.hex, row.chunks);
        ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return second->count >= row.frames; }));
        EXPECT_EQ(FramesOf(first), row.expected);
        EXPECT_EQ(FramesOf(second), row.expected);
        // The handler list is static and outlives the row, so the recorders are taken out again.
        // Removal relies on a new delegate over the same object and method being equal to the one
        // that was added.
        NetworkMgr::DelDelegatePacketProc(PacketProc::New<&Recorder::OnPacket>(first));
        NetworkMgr::DelDelegatePacketProc(PacketProc::New<&Recorder::OnPacket>(second));
    }
}

TEST_F(NetClient, TheLongestFrameIsDeliveredWhole)
{
    // The limit counts the two id bytes, so the largest payload is kMaxFrame - 2: 51,198 bytes for
    // a length of 51,200. One more is the "length 51,201" that
    // ABadFrameLengthRebuildsTheConnectionAfterTheGoodFramesBeforeIt expects to be refused.
    ConnectTo(ServerType::Server_Gate, kServerListId);
    auto recorder = AddRecorder();
    // For big payloads the test reads the recorder's totals (bytes, sum, mixed) and not the text
    // that FramesOf gives.
    recorder->countOnly = true;
    server.Send("GATE", AnswerFrame(9, Repeat("5a", WexaSocket::kMaxFrame - 2)));
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return recorder->count >= 1; }));
    EXPECT_EQ(recorder->bytes, WexaSocket::kMaxFrame - 2);
    // The payload repeats a single byte, so any foreign byte inside the frame, such as part of a
    // header, would show here.
    EXPECT_EQ(recorder->mixed, 0);
}

TEST_F(NetClient, AThrowingHandlerSkipsNeitherTheOthersNorTheSendPump)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    auto throwing = AddRecorder();
    // This recorder is registered before the other one and throws while it handles a packet; both
    // frames must still reach the one behind it.
    throwing->throwing = true;
    auto after = AddRecorder();
    server.Send("GATE", AnswerFrame(5, "01") + AnswerFrame(6, "02"));
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return after->count >= 2; }));
    // The throwing recorder has the second frame too: a handler that fails once stays registered
    // and is called for later frames.
    EXPECT_EQ(FramesOf(throwing), "5:01;6:02;");
    EXPECT_EQ(FramesOf(after), "5:01;6:02;");
    EXPECT_TRUE(LogLines::Contains("handler of message 5 failed"));
    // An exception in a handler is logged and goes no further. It is not taken for a loss, so the
    // connection stays up.
    EXPECT_EQ(State(), SockState::e_connect);
}

TEST_F(NetClient, ABadFrameLengthRebuildsTheConnectionAfterTheGoodFramesBeforeIt)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    struct Row
    {
        const char* what;
        // The two length bytes as sent, with the third row's 0xc801 being 51,201. A length is good
        // from 2, which is an id without payload, up to kMaxFrame; the rows lie just outside both
        // ends and at the largest value two bytes can hold.
        const char* lengthHex;
    };
    const Row rows[] = {{"length 0", "0000"},
                        {"length 1 holds no id", "0001ff"},
                        {"length 51,201", "c801"},
                        {"length 65,535", "ffff"}};
    // ConnectTo has already used up some requests; counting goes on from there, one more for each
    // row.
    int requests = requestsSeen;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto recorder = AddRecorder();
        // A good frame, the bad length and some bytes after it go out together. The good frame
        // must still be delivered, while the bytes behind the bad length must be dropped with the
        // connection and never be read as another frame.
        server.Send("GATE", AnswerFrame(5, "01") + row.lengthHex + "00090000");
        // The reconnect asks the gate for the server list again.
        ++requests;
        // The state alone would not do: it is still e_connect before the client has read the bad
        // length. Only the additional request at the server proves that a new connection was made.
        ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
            return recorder->count >= 1 && State() == SockState::e_connect && server.Requests("GATE", 0).size() >= size_t(requests);
        }));
        // Comparing the whole list also rules out any other request: the gate has seen nothing but
        // one server-list request per connection.
        EXPECT_EQ(server.Requests("GATE", 0), std::vector<int>(size_t(requests), kServerListId));
        EXPECT_EQ(FramesOf(recorder), "5:01;");
        EXPECT_TRUE(LogLines::Contains("framing error"));
        NetworkMgr::DelDelegatePacketProc(PacketProc::New<&Recorder::OnPacket>(recorder));
    }
}

// Frames to the server differ from answers: the length counts the Base64 text alone, without the
// id. A full frame here is 4 + 1,020 = 1,024 bytes, and a request without a body has length 0.
TEST_F(NetClient, QueuedRequestsGoOutInChunksOfAtMost4096Bytes)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    // Four full frames (L = 1,020 of Base64 text: a Msg.CreatePlayer whose Name is 762 letters)
    // and one id-only frame: 4,100 bytes.
    std::string frame = std::string("\x03\xfc\x00\x09", 4) + "EvoF" + Repeat("YWFh", 254);
    // The explicit size 4 is needed because the literal contains zero bytes, at which a plain C
    // string would end. The total is 4 x 1,024 + 4 = 4,100, just 4 bytes over one chunk.
    std::string bytes = frame + frame + frame + frame + std::string("\x00\x00\x00\x07", 4);
    auto array = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::memcpy(array->Data(), bytes.data(), bytes.size());
    // Queued directly on the socket, past SendHandler, so that the byte count is known exactly.
    // The result is the number of bytes accepted.
    ASSERT_EQ(Sock()->AddSendData(array, array->Length()), 4100);
    // Proc is called by hand and not through Frame, so each call is one send step: the first moves
    // 4,096 bytes and leaves 4, the second moves the rest.
    Sock()->Proc();
    EXPECT_EQ(Sock()->GetSendBufSize(), 4);
    Sock()->Proc();
    EXPECT_EQ(Sock()->GetSendBufSize(), 0);
    // The 4,096-byte cut falls exactly between the fourth and the fifth frame. Six ids are
    // expected: the request from ConnectTo, four of id 9, and the id-only one.
    const std::vector<int> ids = server.Requests("GATE", 6);
    EXPECT_EQ(ids, (std::vector<int>{kServerListId, 9, 9, 9, 9, kServerListId}));
}

TEST_F(NetClient, NothingIsLostWhileTheServerStopsReading)
{
    // Set before the connection is made. A small send buffer fills soon once the server stops
    // reading, and the remainder has to wait in the client's own queue.
    Sock()->sendBufferSize = 4096;
    ConnectTo(ServerType::Server_Gate, kServerListId);
    server.Reading("GATE", false);
    constexpr int kFrames = 300;
    for (int i = 0; i < kFrames; ++i)
    {
        // A Msg.CreatePlayer whose Name is 690 letters (field 2, length 690 as a varint).
        auto body = New<corlib::MemoryStream>();
        // Three bytes of header and 690 letters. 0x12 is field 2 as length-delimited data; 0xb2
        // 0x05 is the varint 0x32 + 5 x 128 = 690.
        auto bytes = ArrayOf<uint8_t>::New(693);
        bytes->Data()[0] = 0x12;
        bytes->Data()[1] = 0xb2;
        bytes->Data()[2] = 0x05;
        // The letter changes from one frame to the next, so that neighbouring frames are not
        // identical.
        std::memset(bytes->Data() + 3, 'a' + i % 26, 690);
        body->Write(bytes, 0, 693);
        // Send only queues, so it succeeds although nothing is being read. 693 bytes become 924 of
        // Base64, 928 with the header, and 300 frames come to 278,400 bytes. The 200 frames pumped
        // below could move 200 x 4,096 = 819,200 bytes to a reading server, so what is left in the
        // queue is there because of back-pressure.
        ASSERT_TRUE(networksendhandler::SendHandler::Send(9, body));
    }
    // Far more than the kernel holds: frames stay queued, whole or in part, not dropped.
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_GT(Sock()->GetSendBufSize(), 0);
    // A socket that would block is no error: the client must keep the connection and try again
    // later.
    EXPECT_EQ(State(), SockState::e_connect);
    server.Reading("GATE", true);
    // Once the server reads again, the queue has to drain through the ordinary frame pump, with no
    // other prompt.
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return Sock()->GetSendBufSize() == 0; }));
    const std::vector<int> ids = server.Requests("GATE", kFrames + 1);
    // The 300 frames and the request from ConnectTo. A frame dropped, or cut where a partial send
    // stopped, would change the count.
    ASSERT_EQ(ids.size(), size_t(kFrames + 1));
}

TEST_F(NetClient, ABurstLargerThanTheReceiveRingArrivesWholeAfterAStalledMainThread)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    auto recorder = AddRecorder();
    recorder->countOnly = true;
    // 10 MB, more than the 8 MiB ring: the client stops receiving while the ring is full.
    constexpr int kFrames = 205;
    // Each frame takes 51,200 bytes and its two length bytes, so 205 of them are 10,496,410 bytes
    // against a ring of 8,388,608. The payload of frame i repeats the byte i % 251.
    server.Command("{\"cmd\": \"burst\", \"server\": \"GATE\", \"count\": 205, \"size\": 51200}");
    // The pump does nothing, which plays the stalled main thread: data is received but no frame is
    // taken out. The wait ends when less than about one chunk is free, the point at which
    // receiving has to pause.
    ASSERT_TRUE(PumpUntil([] {}, [&] { return Sock()->GetRecvBufSize() >= WexaSocket::kRingSize - WexaSocket::kChunkSize; }));
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return recorder->count >= kFrames; }));
    // Frame 3, for example, adds 3 x 51,198 = 153,594. All 205 frames have different byte values,
    // as 205 is below 251, so a frame that is lost while another comes twice changes the sum even
    // though the byte count still fits.
    int64_t sum = 0;
    for (int i = 0; i < kFrames; ++i)
        sum += int64_t(i % 251) * (WexaSocket::kMaxFrame - 2);
    EXPECT_EQ(recorder->bytes, int64_t(kFrames) * (WexaSocket::kMaxFrame - 2));
    EXPECT_EQ(recorder->sum, sum);
    EXPECT_EQ(recorder->mixed, 0);
    // AddRecvData logs when the ring cannot take what was received. No such line means that the
    // client held back in time and left the rest with the kernel and the sender.
    EXPECT_FALSE(LogLines::Contains("AddRecvData"));
}

TEST_F(NetClient, APeerThatClosesOrResetsEndsInLostServer)
{
    for (const char* how : {"fin", "rst"})
    {
        SCOPED_TRACE(how);
        // Both passes look for the same lines, so those of the first must not satisfy the second.
        LogLines::Clear();
        ConnectTo(ServerType::Server_Gate, kServerListId);
        server.Close("GATE", how);
        // A loss passes through e_disconnect and comes to rest in e_free. The client does not
        // connect again by itself here, unlike after a framing error.
        ASSERT_TRUE(FramesUntilState(SockState::e_free));
        EXPECT_TRUE(FramesUntilLogged("SetconState :e_connect--->e_disconnect", 1));
        EXPECT_TRUE(LogLines::Contains("lost server"));
        EXPECT_FALSE(NetworkMgr::_online);
        // Writing after the reset raises no SIGPIPE: the request waits for the next connection.
        networksendhandler::SendHandler::Send(kServerListId, New<corlib::MemoryStream>());
        Frame();
        // The failure count is static, and a connection lost before its first good frame counts as
        // a failure. Without the reset, the next pass could begin with a back-off delay.
        NetworkMgr::m_connet_time = 0;
    }
}

TEST_F(NetClient, AWriteTheSocketRefusesEndsTheConnectionAsALoss)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    // The client's own side closed for writing: its next write fails (EPIPE) while the receive
    // side and the double's connection stay open, so only the send path can see the loss.
    Sock()->_socket->Shutdown(system::SocketShutdown::Send);
    // Still succeeds: queuing does not touch the socket, so the refusal appears only when Proc
    // writes.
    ASSERT_TRUE(networksendhandler::SendHandler::Send(kServerListId, New<corlib::MemoryStream>()));
    // Calling Proc alone keeps the rest of the frame's work out, so the state checked next was set
    // by the send step itself.
    Sock()->Proc();
    EXPECT_TRUE(LogLines::Contains("send error!break="));
    EXPECT_EQ(State(), SockState::e_disconnect);
    EXPECT_FALSE(Sock()->IsConnected());
    EXPECT_FALSE(NetworkMgr::_online);
    // Requests queued before the loss are dropped with the connection. One that is queued after it
    // waits for the next connection, as APeerThatClosesOrResetsEndsInLostServer relies on.
    EXPECT_EQ(Sock()->GetSendBufSize(), 0);
    ASSERT_TRUE(FramesUntilState(SockState::e_free));
    EXPECT_TRUE(LogLines::Contains("lost server"));
}

TEST_F(NetClient, TenRefusedConnectsRetryWithBackOffAndTheEleventhEndsInFree)
{
    // Delays are in seconds and shortened for the test. The ten waits add up to 0.01 + 0.02 + 8 x
    // 0.04 = 0.35 s; the check below asks for 0.34 and so leaves room for rounding.
    manager->reconnectDelay = 0.01f;
    manager->reconnectDelayMax = 0.04f;
    const double started = NetworkMgr::Now();
    // A port nobody listens on: held bound, unlistened, for the whole test, so that no other test's
    // server can take it meanwhile (connects to it are refused).
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the kernel choose a free one in bind; getsockname then reads
    // back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    ASSERT_TRUE(manager->SetServer(String::New("127.0.0.1"), port, ServerType::Server_Gate));
    manager->SetConState(SockState::e_tryconnect);
    // The result is kept so that the probe socket is closed before the assertion, which would
    // leave the test at once on failure.
    const bool ended = FramesUntilState(SockState::e_free);
    close(probe);
    ASSERT_TRUE(ended);
    // Each retry waited its delay: 0.01, 0.02, then 0.04 s eight times.
    EXPECT_GE(NetworkMgr::Now() - started, 0.34);
    // Only the first failure of a series is logged, with its delay. Ten retries must not add ten
    // lines.
    EXPECT_EQ(CountLines("connection failed: connecting again after 0.01 s, then backing off"), 1);
    // The first attempt and its ten retries. The eleventh failure uses up the limit and leads to
    // e_free in place of another e_tryconnect.
    EXPECT_EQ(int32_t(NetworkMgr::m_connet_time), 11);
    EXPECT_TRUE(FramesUntilLogged("SetconState :e_connecting--->e_tryconnect", 10));
    EXPECT_TRUE(FramesUntilLogged("SetconState :e_connecting--->e_free", 1));
    // A reconnect request gets a new attempt; a success resets the count.
    ASSERT_TRUE(manager->SetServer(String::New("127.0.0.1"), server.GatePort(), ServerType::Server_Gate));
    // Needed because the client has given up: nothing leaves e_free until someone asks for a
    // reconnect.
    manager->SetReconnect();
    ASSERT_TRUE(FramesUntilState(SockState::e_connect));
    // A completed connect clears this count. The back-off of
    // FramingErrorsBackOffUntilTheFirstGoodFrame is a different matter: there it goes on until a
    // good frame arrives.
    EXPECT_EQ(int32_t(NetworkMgr::m_connet_time), 0);
}

// A plain TEST: RetryDelay is pure arithmetic on the manager's settings, so neither server nor
// connection is needed, only the runtime that the test environment starts.
TEST(NetBackOff, TheDelayDoublesFromTheFirstToTheLongest)
{
    struct Row
    {
        float first, longest;
        int failures;
        float delay;
    };
    // No failure means no wait; after that the delay is first x 2^(failures - 1), cut off at
    // longest. With 0.5 and 30, six failures give 16 and seven would give 32, so 30. INT32_MAX
    // checks that the doubling neither overflows nor runs on for long. The longest also limits the
    // very first delay (0.5 against 0.2 gives 0.2), and a negative setting on either side gives 0.
    const Row rows[] = {{0.5f, 30, 0, 0},   {0.5f, 30, 1, 0.5f}, {0.5f, 30, 2, 1},     {0.5f, 30, 3, 2},
                        {0.5f, 30, 6, 16},  {0.5f, 30, 7, 30},   {0.5f, 30, 8, 30},    {0.5f, 30, INT32_MAX, 30},
                        {2, 5, 1, 2},       {2, 5, 2, 4},        {2, 5, 3, 5},         {0.5f, 0.2f, 1, 0.2f},
                        {-1, 30, 4, 0},     {0.5f, -1, 3, 0}};
    auto manager = New<NetworkMgr>();
    // A new manager that was never started, so these are the defaults, in seconds; the loop below
    // overwrites two of them.
    EXPECT_EQ(manager->reconnectDelay, 0.5f);
    EXPECT_EQ(manager->reconnectDelayMax, 30.0f);
    EXPECT_EQ(manager->serverListTimeout, 10.0f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.first << " to " << row.longest << ", " << row.failures << " failures");
        manager->reconnectDelay = row.first;
        manager->reconnectDelayMax = row.longest;
        EXPECT_FLOAT_EQ(manager->RetryDelay(row.failures), row.delay);
    }
}

TEST_F(NetClient, FramingErrorsBackOffUntilTheFirstGoodFrame)
{
    manager->reconnectDelay = 0.05f;
    manager->reconnectDelayMax = 0.2f;
    ConnectTo(ServerType::Server_Gate, kServerListId);
    int requests = requestsSeen;
    // Sends a bad length, waits for the replacement connection and its request, and checks that at
    // least the delay went by. It returns nothing because ASSERT_TRUE leaves its function by a
    // plain return; inside the lambda that ends only the lambda.
    const auto badFrameThenReconnect = [&](double delay) {
        server.Send("GATE", "0000");
        // Read before the first Frame, in which the client discovers the bad length, so the
        // client's whole wait lies inside the measured time.
        const double sent = NetworkMgr::Now();
        ++requests;
        ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
            return State() == SockState::e_connect && server.RequestCount("GATE") >= requests;
        }));
        EXPECT_GE(NetworkMgr::Now() - sent, delay);
    };
    // The delay doubles from 0.05 and stops at 0.2. Each round does connect, which shows that a
    // connect alone does not end the back-off; otherwise every round would wait only 0.05 s.
    for (double delay : {0.05, 0.1, 0.2, 0.2})
    {
        SCOPED_TRACE(delay);
        badFrameThenReconnect(delay);
    }
    // The storm is logged as it starts and, with its count, when the first good frame ends it.
    EXPECT_EQ(CountLines("connection failed: connecting again after 0.05 s, then backing off"), 1);
    auto recorder = AddRecorder();
    server.Send("GATE", AnswerFrame(5, "01"));
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return recorder->count >= 1; }));
    // The four are the bad frames of the loop. The good frame ends the series, and the line about
    // it appears once.
    EXPECT_EQ(CountLines("connection back after 4 failed connections"), 1);
    // The next fault starts again from the first delay.
    badFrameThenReconnect(0.05);
    // The second line proves that a new series has begun: within a running one nothing more would
    // be logged.
    EXPECT_EQ(CountLines("connection failed: connecting again after 0.05 s, then backing off"), 2);
    NetworkMgr::DelDelegatePacketProc(PacketProc::New<&Recorder::OnPacket>(recorder));
}

TEST_F(NetClient, AGateThatSendsNoServerListIsGivenUpAndRetriedWithBackOff)
{
    // How long the gate may take to answer the server-list request before the client drops the
    // connection, counted in seconds.
    manager->serverListTimeout = 0.1f;
    manager->reconnectDelay = 0.05f;
    manager->reconnectDelayMax = 0.1f;
    const double started = NetworkMgr::Now();
    ConnectTo(ServerType::Server_Gate, kServerListId);
    // The double never answers: given up after 0.1 s, retried after 0.05 s, given up again, retried
    // after 0.1 s.
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
        // Two requests beyond the one that ConnectTo saw mean two complete rounds of giving up and
        // connecting again.
        return State() == SockState::e_connect && server.RequestCount("GATE") >= requestsSeen + 2;
    }));
    // The sum of both rounds: 0.1 + 0.05 for the first and 0.1 + 0.1 for the second, 0.35 s.
    EXPECT_GE(NetworkMgr::Now() - started, 0.35);
    // At least two and not exactly two, since a slow run can pass the time-out once more before
    // the test gets to look. For the same reason the next check takes the number of ids from the
    // list itself.
    EXPECT_GE(CountLines("gate server sent no server list: reconnecting"), 2);
    const std::vector<int> ids = server.Requests("GATE", 0);
    EXPECT_EQ(ids, std::vector<int>(ids.size(), kServerListId));
    // An answer ends the watch: the connection then stays for longer than the time-out.
    server.Send("GATE", AnswerFrame(kServerListId, ""));
    // The line ends the series of failures, so it also tells that the answer has been handled and
    // not merely sent.
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return LogLines::Contains("connection back after"); }));
    // The starting point for the check that follows: from here on the number must not grow.
    const int givenUp = CountLines("gate server sent no server list");
    const double answered = NetworkMgr::Now();
    // 0.3 s is three times the time-out. The second condition ends the wait early when the
    // connection is given up after all, and the count below then fails.
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
        return NetworkMgr::Now() - answered > 0.3 || CountLines("gate server sent no server list") > givenUp;
    }));
    EXPECT_EQ(CountLines("gate server sent no server list"), givenUp);
    EXPECT_EQ(State(), SockState::e_connect);
}

TEST_F(NetClient, AReconnectAfterAConnectionResetBeforeItsFirstFrameWaitsTheBackOff)
{
    // First and longest are equal, so the wait is 0.2 s however many failures have been counted.
    manager->reconnectDelay = 0.2f;
    manager->reconnectDelayMax = 0.2f;
    ConnectTo(ServerType::Server_Gate, kServerListId);
    server.Close("GATE", "rst");
    ASSERT_TRUE(FramesUntilState(SockState::e_free));
    EXPECT_TRUE(LogLines::Contains("lost server"));
    // The screens ask for a reconnect: the connection that was reset had brought nothing.
    const double asked = NetworkMgr::Now();
    // Asked for from outside, as e_free is not left otherwise. The request does not skip the
    // delay, because the connection before it ended without a single good frame.
    manager->SetReconnect();
    ASSERT_TRUE(FramesUntilState(SockState::e_connect));
    EXPECT_GE(NetworkMgr::Now() - asked, 0.2);
    EXPECT_EQ(CountLines("connection failed: connecting again after 0.2 s, then backing off"), 1);
}

TEST_F(NetClient, TenMegabytesOfGarbageEndInOneReconnectAndOverflowNothing)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    auto recorder = AddRecorder();
    recorder->countOnly = true;
    // 10 MiB, more than the ring holds. The fixed seed yields the same bytes in every run, so a
    // failure can be repeated.
    server.Command("{\"cmd\": \"garbage\", \"server\": \"GATE\", \"size\": 10485760, \"seed\": 7}");
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
        // All three are needed: the error was noticed, the client is connected again, and the new
        // connection has sent its request.
        return LogLines::Contains("framing error") && State() == SockState::e_connect &&
               server.RequestCount("GATE") >= requestsSeen + 1;
    }));
    // The rest of the garbage went with the old connection.
    EXPECT_EQ(CountLines("framing error"), 1);
    // The ring must be emptied when the connection is replaced. Old bytes left in it would be read
    // as the start of the new stream and cause a second framing error.
    EXPECT_EQ(Sock()->GetRecvBufSize(), 0);
    EXPECT_FALSE(LogLines::Contains("AddRecvData"));
    NetworkMgr::DelDelegatePacketProc(PacketProc::New<&Recorder::OnPacket>(recorder));
}

TEST_F(NetClient, ASilentGameServerIsTakenAsLostAndTheClientSignsInAgain)
{
    // Three periods without an answer make 0.15 s, after which the server counts as silent.
    manager->heartbeatInterval = 0.05f;
    ConnectTo(ServerType::Server_Game, kLoginId);
    // Only the way to the game server sets this; the loss tests at the gate check that it is off.
    EXPECT_TRUE(NetworkMgr::_online);
    // The double answers nothing: after three heartbeat periods the client reconnects and sends
    // its login again; heartbeats go to the game server only.
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return LogLines::Contains("game server silent"); }));
    ASSERT_TRUE(FramesUntilState(SockState::e_connect));
    std::vector<int> ids;
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
        // Assigned outside the lambda's scope so that the list which met the condition is still
        // there for the heartbeat check.
        ids = server.Requests("GAME", 0);
        return std::count(ids.begin(), ids.end(), kLoginId) >= 2;
    }));
    EXPECT_GE(std::count(ids.begin(), ids.end(), kHeartBeatId), 1);
}

TEST_F(NetClient, SetServerRefusesABadAddressOrPortAndKeepsTheEndPoint)
{
    // A good end point comes first, so that the rows can show it unchanged after each refusal.
    ASSERT_TRUE(manager->SetServer(String::New("127.0.0.1"), 5566, ServerType::Server_Game));
    // Too few parts, a part over 255, a port one above 65,535, and a host name: only complete
    // dotted addresses are taken, and names are not looked up.
    const char* bad[][2] = {{"127.0.0", "1"}, {"300.1.1.1", "1"}, {"127.0.0.1", "65536"}, {"localhost", "1"}};
    for (const auto& row : bad)
    {
        SCOPED_TRACE(row[0]);
        LogLines::Clear();
        EXPECT_FALSE(manager->SetServer(String::New(row[0]), std::atoi(row[1]), ServerType::Server_Game));
        EXPECT_TRUE(LogLines::Contains("地址错了"));
        EXPECT_EQ(manager->epGame->get_Port(), 5566);
    }
}

TEST_F(NetClient, ReconnectFromEveryStateGoesThroughDisconnectToTryConnect)
{
    // Setting the state by hand also covers combinations in which no socket is open, and, from the
    // second pass on, a live connection from the pass before.
    for (SockState from : {SockState::e_none, SockState::e_free, SockState::e_tryconnect, SockState::e_connecting,
                           SockState::e_connect, SockState::e_disconnect})
    {
        SCOPED_TRACE(int(from));
        manager->SetConState(from);
        manager->SetServer(String::New("127.0.0.1"), server.GatePort(), ServerType::Server_Gate);
        manager->Reconnect(ServerType::Server_Gate);
        // Reconnect changes the state at once, while the step to e_tryconnect belongs to the next
        // frame. Every starting state takes this route, so the old connection is dropped before a
        // new one is tried.
        EXPECT_EQ(State(), SockState::e_disconnect);
        Frame();
        EXPECT_EQ(State(), SockState::e_tryconnect);
        ASSERT_TRUE(FramesUntilState(SockState::e_connect));
    }
}

TEST_F(NetClient, NoLogLineCarriesTheTokenOrAPayload)
{
    // Set before ConnectTo, because that connection sends the login, and a token set later would
    // not be part of it.
    manager->_tokenKey = String::New("secret-token-7");
    ConnectTo(ServerType::Server_Game, kLoginId);
    server.Send("GAME", AnswerFrame(kLoginId, "0801"));
    // The answer may already have arrived, but handlers run inside Frame, so a recorder added
    // before the first Frame still gets it.
    auto recorder = AddRecorder();
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return recorder->count >= 1; }));
    for (const std::string& line : LogLines::Lines())
    {
        EXPECT_EQ(line.find("secret-token-7"), std::string::npos) << line;
        EXPECT_EQ(line.find("u-test"), std::string::npos) << line;
    }
    // The message's name and the online state are logged. This also shows that logging was on, so
    // the checks above did not pass on an empty log.
    EXPECT_TRUE(LogLines::Contains("MsgId:ID_Login_online:True"));
}

TEST_F(NetClient, EveryBuilderSendsItsIdAndTheFieldsOfItsRow)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    Sender sender = NetworkMgr::m_pSend;
    // All requests are queued before the first frame is pumped. They leave in the order of the
    // calls, which is what lets request i be matched with row i.
    for (const BuilderRow& row : kRows)
        row.call(sender);
    // The requests that ConnectTo saw come first in the server's list, so the rows start at index
    // requestsSeen.
    const size_t total = size_t(requestsSeen) + std::size(kRows);
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return server.Requests("GATE", 0).size() >= total; }));
    const auto requests = server.RequestBodies("GATE", int(total));
    ASSERT_EQ(requests.size(), total);
    for (size_t i = 0; i < std::size(kRows); ++i)
    {
        const BuilderRow& row = kRows[i];
        SCOPED_TRACE(row.builder);
        const auto& [id, body] = requests[size_t(requestsSeen) + i];
        EXPECT_EQ(id, row.id);
        const google::protobuf::Descriptor* type =
            google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(MessageNameOf(id));
        // Null when the id is not in the enum or its name has no message; without a type there is
        // nothing to parse with.
        ASSERT_NE(type, nullptr);
        // The message is made from its descriptor, so one loop serves every type without naming
        // the generated classes.
        std::unique_ptr<google::protobuf::Message> message(google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
        ASSERT_TRUE(message->ParseFromString(body));
        // The message classes write every scalar: a field the row does not set reads its default.
        std::map<std::string, std::string> fields = FieldsOf(*message);
        for (const auto& [name, value] : row.fields)
        {
            // Elsewhere the lookup by name inserts an empty text for a missing field. The expected
            // empty Tname of the call without a target name therefore matches both an absent and
            // an empty field, and a field that must be present needs this count.
            if (value == "*")
                EXPECT_EQ(fields.count(name), 1u) << name; // present; its contents are the message class's
            else
                EXPECT_EQ(fields[name], value) << name;
            // What is left after the loop are the fields the row does not mention.
            fields.erase(name);
        }
        // A leftover with any other value means that the builder put an argument into the wrong
        // field or set one that the row does not know of.
        for (const auto& [name, value] : fields)
            EXPECT_TRUE(value == "0" || value == "false" || value.empty()) << name << " = " << value;
    }
}

TEST_F(NetClient, AFirstStartMakesARandomAccountAndAPasswordKeptOnlyInTheKeychain)
{
    // Both stores must be empty for this to be a first start: the account lives in the
    // preferences, the password in the keychain.
    nettest::Preferences::Clear();
    gamelogin::Keychain::Delete(String::New("PassWord"));
    manager->GateIP = String::New("127.0.0.1");
    manager->GatePort = server.GatePort();
    manager->Start();
    const std::string account = String::ToUtf8(manager->Account.Get());
    const std::string password = String::ToUtf8(manager->PassWord.Get());
    // 32 lowercase hex digits. The next check finds any character outside that set.
    EXPECT_EQ(account.size(), 32u);
    EXPECT_EQ(account.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(nettest::Preferences::Get("Account"), account);
    EXPECT_FALSE(nettest::Preferences::Has("PassWord"));
    EXPECT_EQ(password.size(), 32u);
    EXPECT_EQ(String::ToUtf8(gamelogin::Keychain::Load(String::New("PassWord")).Get()), password);
    EXPECT_NE(password, account);
    // No frame has been pumped, so Start itself asks for the connection but has not made one.
    EXPECT_EQ(State(), SockState::e_tryconnect);
    // A second start keeps both.
    auto again = New<NetworkMgr>();
    // A new manager has no values of its own, so equal ones can only come from the stores.
    again->Start();
    EXPECT_EQ(String::ToUtf8(again->Account.Get()), account);
    EXPECT_EQ(String::ToUtf8(again->PassWord.Get()), password);
    // Covers the lines of both starts, the one that makes the password and the one that loads it.
    for (const std::string& line : LogLines::Lines())
        EXPECT_EQ(line.find(password), std::string::npos) << line;
}

TEST_F(NetClient, APasswordPreferenceOfAnOlderBuildMovesIntoTheKeychain)
{
    // With the account gone too, the start finds only the older build's entries set below.
    nettest::Preferences::Clear();
    nettest::Preferences::Set("PassWord", "older-secret");
    nettest::Preferences::Set("AccType", "2");
    manager->GateIP = String::New("127.0.0.1");
    manager->Start();
    EXPECT_EQ(String::ToUtf8(manager->PassWord.Get()), "older-secret");
    // Moved and not copied: after the start the password is in the keychain alone, and the manager
    // uses it unchanged.
    EXPECT_FALSE(nettest::Preferences::Has("PassWord"));
    EXPECT_EQ(String::ToUtf8(gamelogin::Keychain::Load(String::New("PassWord")).Get()), "older-secret");
    // Kept as text in the preferences and turned into a number by the start.
    EXPECT_EQ(manager->AccType, 2);
}

TEST_F(NetClient, AConnectThatHangsEndsAtItsTimeOutAndCountsAsAFailure)
{
    // A listener whose accept queue is full drops the next handshake: the connect hangs.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    // A backlog of 0 leaves room for hardly any waiting connection, and nothing here ever calls
    // accept.
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    // More connects than the queue holds. They are non-blocking, so the test does not hang on the
    // ones that get no answer, and their results do not matter.
    for (int i = 0; i < 4; ++i)
    {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        (void)connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        fillers.push_back(filler);
    }
    manager->connectTimeout = 0.2f;
    ASSERT_TRUE(manager->SetServer(String::New("127.0.0.1"), ntohs(address.sin_port), ServerType::Server_Gate));
    manager->SetConState(SockState::e_tryconnect);
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return LogLines::Contains("connect timed out"); }));
    // A time-out counts like a refused connect: one failure, followed by another try.
    EXPECT_EQ(int32_t(NetworkMgr::m_connet_time), 1);
    EXPECT_TRUE(LogLines::Contains("SetconState :e_connecting--->e_tryconnect"));
    // Stops the retries before the sockets are closed, so that no new attempt starts while the
    // listener goes away.
    manager->SetConState(SockState::e_none);
    for (int filler : fillers)
        close(filler);
    close(listener);
}

TEST_F(NetClient, DebugKeysOfADeveloperBuildSendTheirRequestsAndOpenSections)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    // A static list shared with the game's screens. The two entries are what F4 must log, and the
    // end of the test empties it again.
    Ref<corlib::List<gameui::UI>> open = gameui::UIGlobal::openUI;
    open->Clear();
    open->Add(gameui::UI::MAIN);
    open->Add(gameui::UI::CITY);
    nettest::EngineCalls::Clear();
    struct Row
    {
        const char* key;
        // The key code handed to the engine double; key is only the label in the trace.
        int code;
        // The requests' ids and their fields, in order.
        std::vector<std::pair<int, std::map<std::string, std::string>>> requests;
        // Engine calls the key must cause, compared as a whole list, so an unexpected call fails
        // the row too. The lines in logged need only be contained.
        std::vector<std::string> calls;
        std::vector<std::string> logged;
    };
    const std::string broadcast = "广播提示：老豆，家姐又嘿滴偷惹食！";
    const Row rows[] = {
        {"Escape", 27, {}, {"Quit"}, {"Quit"}},
        {"F4", 285, {}, {}, {"MAIN", "CITY"}},
        {"F7", 288, {{118, {{"Gold", "30"}}}}, {}, {}},
        {"F8", 289, {{118, {{"Gold", "198"}}}}, {}, {}},
        {"F3", 284,
         {{32, {{"Id", "1003"}, {"Num", "1350"}}}, {45, {{"Section", "10001"}}}, {46, {{"Section", "10001"}, {"Result", "1"}, {"Score", "3"}}}},
         {"CancelInvoke OpenSection", "InvokeRepeating OpenSection 0.1 0.1"},
         {}},
        {"B", 98, {{66, {{"Type", "0"}, {"Content", broadcast}}}}, {}, {}},
        {"F2", 283, {{191, {}}}, {}, {}},
        {"2", 50, {{213, {}}}, {}, {}},
        {"F9 outside a battle", 290, {}, {}, {}},
    };
    // Requests seen so far. It moves on after each row, so a row looks only at its own.
    int seen = requestsSeen;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        LogLines::Clear();
        nettest::EngineCalls::Clear();
        // The key is down for exactly one frame. It has to be released before the wait below,
        // whose further frames would otherwise take it as pressed again and send the requests
        // repeatedly.
        nettest::EngineCalls::Press(row.code);
        Frame();
        nettest::EngineCalls::Release();
        const size_t total = size_t(seen) + row.requests.size();
        ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return server.RequestCount("GATE") >= int(total); }));
        const auto requests = server.RequestBodies("GATE", int(total));
        // Exactly the expected number. For a row without requests the wait ends at once, and this
        // check says that nothing has been sent.
        ASSERT_EQ(requests.size(), total);
        for (size_t i = 0; i < row.requests.size(); ++i)
        {
            const auto& [id, body] = requests[size_t(seen) + i];
            EXPECT_EQ(id, row.requests[i].first);
            const google::protobuf::Descriptor* type =
                google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(MessageNameOf(id));
            // No fields listed means the request has no body at all. It is checked before the type
            // is needed, since nothing is parsed.
            if (row.requests[i].second.empty())
            {
                EXPECT_TRUE(body.empty()) << id;
                continue;
            }
            ASSERT_NE(type, nullptr) << id;
            std::unique_ptr<google::protobuf::Message> message(google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
            ASSERT_TRUE(message->ParseFromString(body));
            std::map<std::string, std::string> fields = FieldsOf(*message);
            // Compares only the listed fields; others in the message are not looked at, in
            // contrast to the builder table.
            for (const auto& [name, value] : row.requests[i].second)
                EXPECT_EQ(fields[name], value) << name;
        }
        seen = int(total);
        EXPECT_EQ(nettest::EngineCalls::Calls(), row.calls);
        for (const std::string& line : row.logged)
            EXPECT_TRUE(LogLines::Contains(line)) << line;
    }
    EXPECT_TRUE(gameui::UIGlobal::openSection);
    // F3 opened section 10001 itself and moved on by one. The repeating call is only recorded by
    // the engine double, so no later section was opened in the meantime.
    EXPECT_EQ(manager->sec, 10002u);
    // In a battle, F9 skips the rest of it.
    auto battle = New<gamebattle::ZemmoManager>();
    battle->warstate = gamebattle::ZemmoManager::War;
    // The key handling finds the battle through this static instance. It is cleared afterwards, so
    // that nothing later takes itself to be in a battle.
    gamebattle::ZemmoManager::_instance = battle;
    nettest::EngineCalls::Press(290);
    Frame();
    nettest::EngineCalls::Release();
    EXPECT_EQ(battle->warstate, gamebattle::ZemmoManager::Win);
    EXPECT_TRUE(battle->Is_GameOver);
    gamebattle::ZemmoManager::_instance = nullptr;
    // The opener's last section ends its repeats with the confirm box; a further call opens nothing.
    Ref<corlib::List<StringRef>> confirms = gameui::UIPopupManager::confirms;
    confirms->Clear();
    nettest::EngineCalls::Clear();
    // The last section to open. The first call sends its start and finish requests (45 and 46) and
    // moves on to 10151; the second finds nothing to open.
    manager->sec = 10150u;
    manager->OpenSection();
    manager->OpenSection();
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return server.RequestCount("GATE") >= seen + 2; }));
    const auto requests = server.RequestBodies("GATE", seen + 2);
    ASSERT_EQ(requests.size(), size_t(seen + 2));
    EXPECT_EQ(requests[size_t(seen)].first, 45);
    EXPECT_EQ(requests[size_t(seen) + 1].first, 46);
    EXPECT_EQ(manager->sec, 10151u);
    // Both calls end the repeats and show the box, hence two confirms and two CancelInvoke,
    // although only the first call sent requests.
    ASSERT_EQ(confirms->Count(), 2);
    EXPECT_EQ(String::ToUtf8(confirms->Get(0).Get()), "0|恭喜您|您已开通全部关卡，请重新登录游戏！！");
    EXPECT_EQ(nettest::EngineCalls::Calls(), (std::vector<std::string>{"CancelInvoke OpenSection", "CancelInvoke OpenSection"}));
    open->Clear();
    // Static like the list above: a value left on would reach the tests that follow.
    gameui::UIGlobal::openSection = false;
}

TEST_F(NetClient, ACampFightSyncTakesTheBoutRecordOfAServerSynchronisedBattle)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    Sender sender = NetworkMgr::m_pSend;
    auto battle = New<gamebattle::ZemmoManager>();
    auto session = New<gamebattle::ServerClinet>();
    // The mark of the session's own record: it appears there as LsType, while the record passed in
    // is known by its Bout of 3.
    session->players_ID = 7;
    battle->Servercline = session;
    // The record tells whose it is: the session's own names its player 7, the one given has bout 3.
    struct Row
    {
        const char* name;
        bool inBattle;
        bool synchronised;
        // The session's record count after the call. It rises to 1 in the first row and must stay
        // there, since neither of the others may make a record of its own.
        int records;
        const char* field;
    };
    const Row rows[] = {
        {"synchronised battle", true, true, 1, "LsType: 7"},
        {"offline battle", true, false, 1, "Bout: 3"},
        {"no battle", false, true, 1, "Bout: 3"},
    };
    for (const Row& row : rows)
    {
        // Both conditions are needed for the session's record: a battle must be running, and its
        // session must be synchronised. If either is missing, the record given by the caller is
        // sent.
        gamebattle::ZemmoManager::_instance = row.inBattle ? battle : nullptr;
        session->internet = row.synchronised;
        auto given = New<msg::CBoutData>();
        given->set_Bout(3);
        sender->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(nullptr, nullptr, nullptr, nullptr, given);
        EXPECT_EQ(session->Num_degree, row.records) << row.name;
    }
    // Cleared before the frames are pumped, so that they run outside any battle.
    gamebattle::ZemmoManager::_instance = nullptr;
    const size_t total = size_t(requestsSeen) + std::size(rows);
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return server.Requests("GATE", 0).size() >= total; }));
    const auto requests = server.RequestBodies("GATE", int(total));
    ASSERT_EQ(requests.size(), total);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const auto& [id, body] = requests[size_t(requestsSeen) + i];
        EXPECT_EQ(id, 142);
        const google::protobuf::Descriptor* type =
            google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(MessageNameOf(id));
        ASSERT_NE(type, nullptr);
        std::unique_ptr<google::protobuf::Message> message(google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
        ASSERT_TRUE(message->ParseFromString(body));
        // The nested message reads as its short text in braces, and the mark is looked for inside
        // it, so other fields of the record do not matter.
        const std::string bout = FieldsOf(*message)["Boutdata"];
        EXPECT_NE(bout.find(rows[i].field), std::string::npos) << bout;
    }
}

TEST_F(NetClient, ComingBackFromThePauseResynchronisesTheServerClockAndKeepsTheConnection)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    // A clock that missed 60 s of ticks: the return moves it on by them.
    gameui::UITimer::GetServerTime(1000);
    gameui::UITimer::recTime = gameui::UITimer::recTime + 60;
    // The connect has logged lines of its own; from here on only those of the pause and the return
    // count.
    LogLines::Clear();
    manager->OnApplicationPause(true);
    EXPECT_TRUE(LogLines::Contains("从前台到后台执行的操作"));
    // Going into the background leaves the clock alone; the correction is made on the return.
    EXPECT_EQ(gameui::UITimer::second, 1000u);
    manager->OnApplicationPause(false);
    EXPECT_TRUE(LogLines::Contains("从后台到前台执行的操作"));
    // 1000 and the missed 60 s. One second more is allowed, as real time may pass a second's edge
    // during the test.
    EXPECT_GE(gameui::UITimer::second, 1060u);
    EXPECT_LE(gameui::UITimer::second, 1061u);
    EXPECT_EQ(manager->GetConState(), SockState::e_connect);
}

// Checks the test server itself: the other tests trust it to notice a bad request, so it has to
// report one when it gets it.
TEST_F(NetClient, TheDoubleFaultsARequestWithoutItsBodyOrWithABodyItsMessageCannotRead)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    // Id 9 (Msg.CreatePlayer) with no payload; with "AAAA" (three zero bytes, no valid field); with
    // text that is not strict Base64.
    const std::string bytes = std::string("\x00\x00\x00\x09", 4) + std::string("\x00\x04\x00\x09", 4) + "AAAA" +
                              std::string("\x00\x04\x00\x09", 4) + "A*A=";
    auto array = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::memcpy(array->Data(), bytes.data(), bytes.size());
    // Goes past SendHandler, which would build well-formed frames. The three take 4 + 8 + 8 = 20
    // bytes.
    ASSERT_EQ(Sock()->AddSendData(array, array->Length()), array->Length());
    std::string answer;
    // Requests with faults are counted as well, so three more must arrive. The last answer is kept
    // for the check of its fault count.
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
        answer = server.Command("{\"cmd\": \"count\", \"server\": \"GATE\"}");
        return answer.find("\"count\": " + std::to_string(requestsSeen + 3)) != std::string::npos;
    }));
    EXPECT_NE(answer.find("\"faults\": 3"), std::string::npos) << answer;
    answer = server.Command("{\"cmd\": \"requests\", \"server\": \"GATE\", \"count\": 0}");
    // One reason per frame, in the order sent. Looking for each text shows that the three were
    // told apart and not lumped together as one kind of error.
    for (const char* fault : {"no payload for id 9", "body is not a valid Msg.CreatePlayer", "payload is not strict Base64"})
        EXPECT_NE(answer.find(fault), std::string::npos) << fault << "\n" << answer;
}

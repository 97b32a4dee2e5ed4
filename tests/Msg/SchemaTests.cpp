// The schema against the message tables: the classes of each group, the count of each field type
// on each side of the protocol, and the message ids; and collected objects kept by deep bodies.

#include "tests/Msg/MsgTestSupport.h"

#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/MsgId.tav.h"

#include "Game/Msg/Wire/MessageLayout.h"
#include "libtavrec/gc/GarbageCollector.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

using namespace msgtests;
using msg::wire::FieldKind;
namespace MessageCoder = msg::wire::MessageCoder;
using tavrec::vm::New;

namespace
{
// The classes of each group, in three shares: account, player, item and first play-feature
// classes; the second play-feature classes; the battle, room and activity classes.
struct Group
{
    // 1, 2 or 3, the key under which the schema test adds up classes and field kinds.
    int share;
    const char* name;
    // Names without the "Msg." prefix, separated by commas. Spaces before a name are dropped, but
    // an entry of spaces alone would make the parser's substr throw.
    const char* classes;
};
// A class added to the message tables must be listed here under exactly one group, and the totals
// expected below for its share must follow.
const Group kGroups[] = {
    {1, "Server list and login messages", "ReqServer, Login, EmailRegister, GetPhoneKey, PhoneBind, Server, ServerList, MsgServerTime"},
    {1, "Player data messages", "VipInfo, PlayerData, CreatePlayer, PlayerChange, ChangeHead, ChangePassword, AddPlayerExp, GetRandName, MsgTip"},
    {1, "Item messages", "Refine, Item, ItemData, ItemChange, Property, JewelSlot, Jewel, BuyItem, DeleteItem, AddItem, UseItem, SaleItem, ItemList, CompoundItem"},
    {1, "Hero and equipment messages", "Hero, Equiptment, EqSlot, HeroData, AddHero, DeleteHero, AddHeroExp, HeroEquipt, HeroFight, HeroLeader, EquiptIntensify, CancelEquipt"},
    {1, "Formation and team messages", "FormatSlot, Formation, TeamData, HeroTeam, SetFormation, SetAllFormation"},
    {1, "Shop messages", "ShopItem, ShopData, FreshShop, Shop, BuyECShopItem"},
    {1, "Dungeon messages", "Section, Sections, Chapter, DungeonData, StartDungeon, FinishDungeon, QuickUseItem, CleanReward, DungeonClean, BuyTime, ResetSection"},
    {1, "Hero advancement and equipment upgrade messages", "HeroAdvance, EquiptJewel, OpenSlotRefine, SlotRefine, ItemDecompose, ItemIntensify, UpEquipt"},
    {1, "Mail messages", "Email, EmailData, CmdEmail, DeleteEmail, WriteEmail"},
    {1, "Arena messages", "ArenaRecord, Arena, ArenaData, HeadInfo, FightData, ChallengeArena, ChallengeResult"},
    {1, "Altar, rune and broadcast messages", "Altar, AltarReward, BroadCast, StarBox, Rune, Runes"},
    {1, "Prize and chat messages", "SignPrize, LvPrize, TimeLvPrize, VipPrize, Chat"},
    {1, "City messages", "PlayerCity, City, MyCity, MyCityData, AttackCity, AttackCityResult, EnterCity, GiveUpCity"},
    {1, "Friend messages", "Friend, Friends, SearchFriend, ReqFriend, AddFriend, BanFriend, Pinfo"},
    {2, "Friend lookup messages", "HeroInfo, LookUpInfo, DelFriend"},
    {2, "Task and achievement messages", "Task, TaskData, FinishTask, Achievement, AchievementData, FinishAchievement"},
    {2, "Glory and rank list messages", "Glory, GloryDatas, RankData, RankDatas"},
    {2, "Activity dungeon, gold and hero road messages", "StartActivityFB, ActivityFBResult, AddGold, HeroLoad, StartHeroLoad, HeroLoadResult, CleanHeroLoadPrize"},
    {2, "World boss messages", "PlayerBoss, RankBoss, NoticeBoss, BossFight, AttackBoss, BossFightResult, BossChange, BossData, BossFinish, Relive"},
    {2, "Guide messages", "Guide, FinishGuide"},
    {3, "Battle data messages", "BuffData, RuneCell, WarHeroData, WarData, WarALG, ClreRune, WarEndData, FRuneData, CBoutData, SyncPkFight"},
    {3, "Camp fight and duel messages", "FightPlayer, CampFightInfo, CampFightRank, LogPlayer, CampFightLog, ExitCampFight, NoticeCampFight, CampFightOver, PkFightData, PkFightStart, PkFightResult, FriendPk, AnsFriendPk"},
    {3, "Room and hall messages", "HallRoom, RoomsData, RemoveHallRoom, RoomPlayer, Room, DelRoomPlayer, CreateRoom, EnterRoom, RoomSlot, SelectPost, KickPlayer, RoomReady, TeamPkData, TeamPkStart"},
    {3, "Arena, jewel, rune, roulette and shop messages", "OpenRune, ArenaInfo, CancelJewel, Roulette, GoldRoulette, ECShop, ECShopDatas"},
    {3, "Activity monster messages", "MonData, ActivityMon, ActivityMonData, FreshActivityMon, StartActivityMon, FinishActivityMon, ActivityMonPrize, AnswerActivity"},
    {3, "Liveness, online prize, gift word and chessboard messages", "LivenessData, Liveness, GetLivenessPrize, OnLinePrize, GetGiftWord, ChessBoard, ChessBoardItems"},
    {3, "Activity info and prize messages", "LoopPrize, LvTime, SerialCon, ActivityInfo, GetActivityPrize, ConRank, ActConRank, CollectGold, GetSerialPrize, GetGrowUpPrize, NoticePVP"},
};

// "Msg.<Name>" -> its share, for every class the groups list (a class listed twice fails).
std::map<std::string, int> ShareOfEachClass()
{
    std::map<std::string, int> shares;
    for (const Group& group : kGroups)
    {
        std::istringstream list(group.classes);
        // " Login" becomes "Msg.Login". emplace keeps the first entry and returns false for a name
        // already present, so a duplicate fails here by name and does not quietly shrink the
        // counts.
        for (std::string name; std::getline(list, name, ',');)
            EXPECT_TRUE(shares.emplace("Msg." + name.substr(name.find_first_not_of(' ')), group.share).second) << name;
    }
    return shares;
}

// The names are the keys of the expected counts. The three list kinds fall together under "list",
// and so would a kind added later without a case of its own.
std::string KindName(FieldKind kind)
{
    switch (kind)
    {
    case FieldKind::UInt32: return "uint32";
    case FieldKind::Int32: return "int32";
    case FieldKind::UInt64: return "uint64";
    case FieldKind::Bool: return "bool";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Message: return "nested";
    default: return "list";
    }
}
}

TEST(MsgSchema, HoldsTheClassesAndFieldTypesOfTheTables)
{
    std::map<std::string, int> shares = ShareOfEachClass();
    std::map<int, size_t> classesPerShare;
    for (const auto& [name, share] : shares)
        ++classesPerShare[share];
    EXPECT_EQ(classesPerShare, (std::map<int, size_t>{{1, 110}, {2, 32}, {3, 70}}));
    std::map<int, std::map<std::string, int>> kinds;
    size_t fields = 0;
    for (const msg::MessageType& type : msg::kAllMessageTypes)
    {
        auto share = shares.find(type.name);
        // An unlisted class ends the test at once, because the tally below reads its share through
        // this iterator.
        ASSERT_NE(share, shares.end()) << type.name << " is in no group";
        for (uint32_t i = 0; i < type.layout->fieldCount; ++i)
            ++kinds[share->second][KindName(type.layout->fields[i].kind)];
        fields += type.layout->fieldCount;
    }
    // The loop has shown that each message type is in a group. Equal sizes then show the other
    // direction, that no group names a class the schema lacks, given that type names are distinct.
    EXPECT_EQ(msg::kAllMessageTypes.size(), shares.size());
    // The sum of the three maps below: 447 + 97 + 245 = 789. A new field changes this number and
    // one count of its share.
    EXPECT_EQ(fields, 789u);
    // Whole maps are compared, so a kind that turns up unexpectedly fails as well. Only an
    // increment creates an entry, which is why a kind without fields in a share is missing from
    // its map and not listed as 0.
    EXPECT_EQ(kinds[1], (std::map<std::string, int>{{"uint32", 339}, {"string", 46}, {"nested", 15}, {"list", 44}, {"int32", 1}, {"bool", 1}, {"float", 1}}));
    EXPECT_EQ(kinds[2], (std::map<std::string, int>{{"uint32", 71}, {"string", 9}, {"nested", 3}, {"list", 12}, {"uint64", 2}}));
    EXPECT_EQ(kinds[3], (std::map<std::string, int>{{"uint32", 143}, {"int32", 48}, {"string", 19}, {"nested", 7}, {"list", 26}, {"float", 2}}));
    // Keys of two bytes only where the tables number fields from 16.
    std::set<std::string> longKeys;
    for (const msg::MessageType& type : msg::kAllMessageTypes)
        for (uint32_t i = 0; i < type.layout->fieldCount; ++i)
            if (type.layout->fields[i].keyLength == 2)
                longKeys.insert(type.name);
    EXPECT_EQ(longKeys, (std::set<std::string>{"Msg.PlayerData", "Msg.PlayerChange", "Msg.Email"}));
}

TEST(MsgSchema, NamesTheMessageIdsAndTheirClasses)
{
    EXPECT_EQ(msg::kAllMessageIds.size(), 209u);
    EXPECT_EQ(msg::kAllMessageIds.front().id, 1u);
    EXPECT_EQ(msg::kAllMessageIds.back().id, 222u);
    std::map<uint32_t, std::string> byId;
    for (const msg::MessageId& id : msg::kAllMessageIds)
    {
        // A repeated id would overwrite its earlier entry, so the size check after the loop also
        // proves that the ids are unique.
        byId[id.id] = id.name;
        // An id may have no class; its layout is then null and there is no name to compare.
        if (id.layout != nullptr)
        {
            // Skips the three characters of "ID_": "ID_DungeonData" has to belong to the layout
            // "Msg.DungeonData".
            EXPECT_EQ(std::string("Msg.") + (id.name + 3), id.layout->name);
        }
    }
    EXPECT_EQ(byId.size(), 209u);
    // Ids have gaps, 43 being one. This check and the size check stand before the lookups because
    // operator[] inserts an empty name for an id it does not find.
    EXPECT_EQ(byId.count(43), 0u);
    EXPECT_EQ(byId[44], "ID_DungeonData");
    EXPECT_EQ(byId[220], "ID_GetSerialPrize");
    EXPECT_EQ(byId[222], "ID_NoticePVP");
    EXPECT_EQ(byId[7], "ID_ServerList");
    EXPECT_EQ(static_cast<int32_t>(msg::MsgId::ID_Login), 2);
}

TEST(MsgSchema, SecretFieldsAreDumpedOnlyByTheirLength)
{
    const auto& login = LayoutOf("Msg.Login");
    // The token is seven ASCII characters and one of two bytes, so the dump must say 9. That shows
    // the length is counted in UTF-8 bytes, not in characters, which would give 8.
    TavrecObjectHeader* instance = Build(login, {{"Uid", "player"}, {"Tokenkey", "hunter2\xC3\xA9"}});
    std::string dump = msg::wire::DescribeMessage(instance, login);
    // Fields that were not set are dumped as well, numbers as 0, and only the secret one loses its
    // value. The order is that of the layout.
    EXPECT_EQ(dump, "Msg.Login { Pf: 0, Uid: \"player\", Tokenkey: <9 bytes>, Result: 0, Accid: 0 }");
    // Tokens and passwords only, the rooms' included (the hall lists every room's password).
    std::set<std::string> secrets;
    // Collects the flag over all classes, so a field that gains or loses it fails here until the
    // list below is changed on purpose.
    for (const msg::MessageType& type : msg::kAllMessageTypes)
        for (uint32_t i = 0; i < type.layout->fieldCount; ++i)
            if (type.layout->fields[i].secret)
                secrets.insert(std::string(type.name) + "." + type.layout->fields[i].name);
    EXPECT_EQ(secrets, (std::set<std::string>{"Msg.Login.Tokenkey", "Msg.EmailRegister.Password", "Msg.ChangePassword.Pass",
                                              "Msg.HallRoom.Password", "Msg.Room.Password", "Msg.CreateRoom.Password"}));
    const auto& hallRoom = LayoutOf("Msg.HallRoom");
    std::string room = msg::wire::DescribeMessage(Build(hallRoom, {{"Id", "3"}, {"Name", "r"}, {"Password", "1234"}}), hallRoom);
    EXPECT_EQ(room, "Msg.HallRoom { Id: 3, Name: \"r\", Password: <4 bytes>, Type: 0, Ftype: 0, State: 0, CurNum: 0, MaxNum: 0 }");
}

TEST(MsgCollector, ADeepTeamDecodedUnderCollectionsKeepsEveryNestedObject)
{
    // Four team slots, each with six equipment slots carrying refinements, and a formation.
    std::string team;
    // The hex text is built from the inside out, since each length has to be known before it can
    // be put in front of its body. The counters are printed as "0" plus one digit, so they must
    // stay below 10.
    for (int slot = 1; slot <= 4; ++slot)
    {
        std::string eqs;
        for (int eq = 1; eq <= 6; ++eq)
        {
            // Twelve bytes: the id, a refinement of four bytes behind key 12 and one of two bytes
            // behind key 1a.
            std::string equipment = "08 0" + std::to_string(eq) + " 12 04 08 01 10 02 1a 02 08 03";
            size_t length = FromHex(equipment).size();
            // Prints only the first byte of the size_t, which is its lowest on a little-endian
            // machine. It serves as a varint only below 128. The largest length here is the slot
            // body: 2 + 6 * 18 + 2 = 112 bytes.
            std::string eqSlot = "08 0" + std::to_string(eq) + " 12 " + ToHex(reinterpret_cast<const uint8_t*>(&length), 1) + " " + equipment;
            size_t eqLength = FromHex(eqSlot).size();
            eqs += " 12 " + ToHex(reinterpret_cast<const uint8_t*>(&eqLength), 1) + " " + eqSlot;
        }
        std::string body = "08 0" + std::to_string(slot) + eqs + " 18 07";
        size_t length = FromHex(body).size();
        team += " 1a " + ToHex(reinterpret_cast<const uint8_t*>(&length), 1) + " " + body;
    }
    // The formation, nine bytes behind key 22, with a nested entry of five bytes whose last number
    // is ED 07, 0x6D + 7 * 128 = 1005.
    team += " 22 09 08 01 12 05 08 02 10 ed 07";
    std::vector<uint8_t> bytes = FromHex(team);
    // The test reaches the nested objects only through this reference, so they survive only if the
    // collector follows the fields and lists below it.
    Ref<msg::HeroTeam> decoded = msg::HeroTeam::Deserialize(ManagedBytes(bytes));
    // Taken as text before the first collection, so the expected values do not depend on the
    // managed objects they describe.
    std::string values = Values(decoded, LayoutOf("Msg.HeroTeam"));
    tavrec::gc::Collect(0);
    // Gives memory freed by the first collection a chance to be used again and overwritten with
    // 0xDEAD. A nested object lost by mistake would then show as a changed value and not keep its
    // old contents by luck.
    for (int round = 0; round < 2000; ++round)
        New<msg::Equiptment>()->set_Id(0xDEAD);
    tavrec::gc::Collect(0);
    EXPECT_EQ(Values(decoded, LayoutOf("Msg.HeroTeam")), values);
    // Compared with a second decoding of the same bytes, not with the bytes themselves: the
    // encoder also writes numbers that were not set, which a body made by hand may leave out.
    EXPECT_EQ(ToHex(msg::HeroTeam::SerializeToBytes(decoded)), ToHex(msg::HeroTeam::SerializeToBytes(msg::HeroTeam::Deserialize(ManagedBytes(bytes)))));
    EXPECT_EQ(decoded->get_Team()->Count(), 4);
    // Walks to the last equipment of the last slot, indexes counting from 0. The 2 is the 10 02
    // inside the refinement behind key 12.
    EXPECT_EQ(decoded->get_Team()->Get(3)->get_Eq()->Get(5)->get_Eq()->get_Refine1()->Get(0)->get_Type(), 2u);
}

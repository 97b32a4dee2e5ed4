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
// The account, player, item and first play-feature classes; every other class is of the battle,
// room and activity tables.
const std::pair<const char*, const char*> kFirstShareGroups[] = {
    {"Server list and login messages", "ReqServer, Login, EmailRegister, GetPhoneKey, PhoneBind, Server, ServerList, MsgServerTime"},
    {"Player data messages", "VipInfo, PlayerData, CreatePlayer, PlayerChange, ChangeHead, ChangePassword, AddPlayerExp, GetRandName, MsgTip"},
    {"Item messages", "Refine, Item, ItemData, ItemChange, Property, JewelSlot, Jewel, BuyItem, DeleteItem, AddItem, UseItem, SaleItem, ItemList, CompoundItem"},
    {"Hero and equipment messages", "Hero, Equiptment, EqSlot, HeroData, AddHero, DeleteHero, AddHeroExp, HeroEquipt, HeroFight, HeroLeader, EquiptIntensify, CancelEquipt"},
    {"Formation and team messages", "FormatSlot, Formation, TeamData, HeroTeam, SetFormation, SetAllFormation"},
    {"Shop messages", "ShopItem, ShopData, FreshShop, Shop, BuyECShopItem"},
    {"Dungeon messages", "Section, Sections, Chapter, DungeonData, StartDungeon, FinishDungeon, QuickUseItem, CleanReward, DungeonClean, BuyTime, ResetSection"},
    {"Hero advancement and equipment upgrade messages", "HeroAdvance, EquiptJewel, OpenSlotRefine, SlotRefine, ItemDecompose, ItemIntensify, UpEquipt"},
    {"Mail messages", "Email, EmailData, CmdEmail, DeleteEmail, WriteEmail"},
    {"Arena messages", "ArenaRecord, Arena, ArenaData, HeadInfo, FightData, ChallengeArena, ChallengeResult"},
    {"Altar, rune and broadcast messages", "Altar, AltarReward, BroadCast, StarBox, Rune, Runes"},
    {"Prize and chat messages", "SignPrize, LvPrize, TimeLvPrize, VipPrize, Chat"},
    {"City messages", "PlayerCity, City, MyCity, MyCityData, AttackCity, AttackCityResult, EnterCity, GiveUpCity"},
    {"Friend messages", "Friend, Friends, SearchFriend, ReqFriend, AddFriend, BanFriend, Pinfo"},
};

std::set<std::string> FirstShare()
{
    std::set<std::string> names;
    for (const auto& [group, classes] : kFirstShareGroups)
    {
        std::istringstream list(classes);
        for (std::string name; std::getline(list, name, ',');)
            names.insert("Msg." + name.substr(name.find_first_not_of(' ')));
    }
    return names;
}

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
    std::set<std::string> first = FirstShare();
    EXPECT_EQ(first.size(), 110u);
    std::map<std::string, int> firstKinds, secondKinds;
    size_t fields = 0, firstClasses = 0;
    for (const msg::MessageType& type : msg::kAllMessageTypes)
    {
        bool inFirst = first.count(type.name) != 0;
        firstClasses += inFirst ? 1 : 0;
        for (uint32_t i = 0; i < type.layout->fieldCount; ++i)
            ++(inFirst ? firstKinds : secondKinds)[KindName(type.layout->fields[i].kind)];
        fields += type.layout->fieldCount;
    }
    EXPECT_EQ(msg::kAllMessageTypes.size(), 212u);
    EXPECT_EQ(firstClasses, 110u);
    EXPECT_EQ(fields, 789u);
    EXPECT_EQ(firstKinds, (std::map<std::string, int>{{"uint32", 339}, {"string", 46}, {"nested", 15}, {"list", 44}, {"int32", 1}, {"bool", 1}, {"float", 1}}));
    EXPECT_EQ(secondKinds, (std::map<std::string, int>{{"uint32", 214}, {"int32", 48}, {"string", 28}, {"nested", 10}, {"list", 38}, {"uint64", 2}, {"float", 2}}));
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
        byId[id.id] = id.name;
        if (id.layout != nullptr)
            EXPECT_EQ(std::string("Msg.") + (id.name + 3), id.layout->name);
    }
    EXPECT_EQ(byId.size(), 209u);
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
    TavrecObjectHeader* instance = Build(login, {{"Uid", "player"}, {"Tokenkey", "hunter2\xC3\xA9"}});
    std::string dump = msg::wire::DescribeMessage(instance, login);
    EXPECT_EQ(dump, "Msg.Login { Pf: 0, Uid: \"player\", Tokenkey: <9 bytes>, Result: 0, Accid: 0 }");
    for (const char* name : {"Msg.EmailRegister", "Msg.ChangePassword"})
    {
        const auto& layout = LayoutOf(name);
        size_t secrets = 0;
        for (uint32_t i = 0; i < layout.fieldCount; ++i)
            secrets += layout.fields[i].secret ? 1 : 0;
        EXPECT_EQ(secrets, 1u) << name;
    }
}

TEST(MsgCollector, ADeepTeamDecodedUnderCollectionsKeepsEveryNestedObject)
{
    // Four team slots, each with six equipment slots carrying refinements, and a formation.
    std::string team;
    for (int slot = 1; slot <= 4; ++slot)
    {
        std::string eqs;
        for (int eq = 1; eq <= 6; ++eq)
        {
            std::string equipment = "08 0" + std::to_string(eq) + " 12 04 08 01 10 02 1a 02 08 03";
            size_t length = FromHex(equipment).size();
            std::string eqSlot = "08 0" + std::to_string(eq) + " 12 " + ToHex(reinterpret_cast<const uint8_t*>(&length), 1) + " " + equipment;
            size_t eqLength = FromHex(eqSlot).size();
            eqs += " 12 " + ToHex(reinterpret_cast<const uint8_t*>(&eqLength), 1) + " " + eqSlot;
        }
        std::string body = "08 0" + std::to_string(slot) + eqs + " 18 07";
        size_t length = FromHex(body).size();
        team += " 1a " + ToHex(reinterpret_cast<const uint8_t*>(&length), 1) + " " + body;
    }
    team += " 22 09 08 01 12 05 08 02 10 ed 07";
    std::vector<uint8_t> bytes = FromHex(team);
    Ref<msg::HeroTeam> decoded = msg::HeroTeam::Deserialize(ManagedBytes(bytes));
    std::string values = Values(decoded, LayoutOf("Msg.HeroTeam"));
    tavrec::gc::Collect(0);
    for (int round = 0; round < 2000; ++round)
        New<msg::Equiptment>()->set_Id(0xDEAD);
    tavrec::gc::Collect(0);
    EXPECT_EQ(Values(decoded, LayoutOf("Msg.HeroTeam")), values);
    EXPECT_EQ(ToHex(msg::HeroTeam::SerializeToBytes(decoded)), ToHex(msg::HeroTeam::SerializeToBytes(msg::HeroTeam::Deserialize(ManagedBytes(bytes)))));
    EXPECT_EQ(decoded->get_Team()->Count(), 4);
    EXPECT_EQ(decoded->get_Team()->Get(3)->get_Eq()->Get(5)->get_Eq()->get_Refine1()->Get(0)->get_Type(), 2u);
}

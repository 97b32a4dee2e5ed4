// The sign-in, player, item, hero, team and shop bodies byte for byte, both ways.

#include "tests/Msg/MsgTestSupport.h"

#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/JewelSlot.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SetAllFormation.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"

#include "Game/Msg/Wire/MessageLayout.h"

#include <gtest/gtest.h>

using namespace msgtests;
namespace MessageCoder = msg::wire::MessageCoder;
using tavrec::vm::New;

namespace
{
// Each body is a run of protobuf fields: a key holding number * 8 + wire type, then the value. A
// number left unset is still written as 0, while an absent string, list or nested message writes
// nothing; a string set but empty counts as present, so Item with _Id "" starts with 0a 00.
// Numbers are varints, seven bits a byte, low bits first: 300 = 2 * 128 + 44 gives ac 02. Keys
// grow the same way, so field 16 has the key 80 01. The float 1.5 is 00 00 c0 3f, low byte first.
const Vector kVectors[] = {
    // Server list and sign-in.
    {"Msg.Login", {{"Pf", "3"}, {"Uid", "u"}}, "08 03 12 01 75 20 00 28 00"},
    {"Msg.ReqServer", {}, "10 00 18 00"},
    {"Msg.ReqServer", {{"Ip", "ab"}, {"Port", "300"}, {"Flag", "true"}}, "0a 02 61 62 10 ac 02 18 01"},
    {"Msg.Server", {{"_Id", "300"}}, "08 ac 02 18 00 28 00 30 00 38 00"},
    {"Msg.ServerList", {}, ""},
    // Player data.
    {"Msg.PlayerData", {{"Accid", "5"}},
     "08 05 18 00 20 00 28 00 30 00 38 00 40 00 50 00 58 00 60 00 68 00 70 00 78 00 80 01 00 90 01 00 98 01 00 a0 01 00 "
     "a8 01 00 b0 01 00 b8 01 00 c0 01 00 c8 01 00 d0 01 00 d8 01 00 e0 01 00 e8 01 00 f0 01 00 f8 01 00 80 02 00 88 02 00 90 02 00"},
    {"Msg.VipInfo", {}, "10 00 18 00 20 00 2d 00 00 00 00 30 00 38 00 40 00 48 00 50 00 58 00 60 00 68 00 70 00"},
    {"Msg.VipInfo", {{"Rmb", "1.5"}}, "10 00 18 00 20 00 2d 00 00 c0 3f 30 00 38 00 40 00 48 00 50 00 58 00 60 00 68 00 70 00"},
    {"Msg.GetRandName", {{"Name", "1"}}, "0a 01 31"},
    {"Msg.CreatePlayer", {{"Accid", "1"}, {"Name", "ab"}, {"Faction", "2"}}, "08 01 12 02 61 62 18 02 20 00"},
    {"Msg.ChangeHead", {{"Id", "3"}}, "08 03 10 00"},
    // Items.
    {"Msg.Item", {}, "10 00 18 00 20 00 28 00 30 00"},
    {"Msg.Item", {{"_Id", ""}}, "0a 00 10 00 18 00 20 00 28 00 30 00"},
    {"Msg.DeleteItem", {{"NetId", "300"}}, "08 ac 02"},
    {"Msg.UseItem", {{"Id", "5"}, {"Num", "1"}}, "08 05 10 01 18 00"},
    {"Msg.BuyItem", {{"ShopId", "2"}, {"Slot", "3"}}, "08 02 10 03"},
    {"Msg.Property", {}, "08 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00"},
    // Heroes and equipment.
    {"Msg.Hero", {}, "10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00"},
    {"Msg.EquiptIntensify", {{"Slot", "2"}, {"Eqslot", "1"}, {"Num", "10"}}, "08 02 10 01 18 0a"},
    {"Msg.HeroFight", {{"Id", "1005"}, {"Slot", "3"}}, "08 ed 07 10 03"},
    {"Msg.AddHero", {{"Id", "1001"}}, "08 e9 07"},
    {"Msg.EqSlot", {{"Slot", "1"}}, "08 01"},
    // Formations and teams.
    {"Msg.TeamData", {}, "08 00 18 00 20 00 28 00 30 00"},
    {"Msg.HeroTeam", {}, "10 00 28 00"},
    // Shops.
    {"Msg.ShopData", {{"Id", "1008"}}, "08 f0 07 18 00 20 00"},
    {"Msg.FreshShop", {{"Id", "1009"}}, "08 f1 07"},
    {"Msg.BuyECShopItem", {{"Id", "3"}}, "08 03"},
    {"Msg.Shop", {}, "10 00 20 00"},
};

TEST(MsgBodies, EncodeToTheirBytesAndBack)
{
    ExpectVectors(kVectors);
}

TEST(MsgBodies, AnswersDecodeToTheirValuesAndFlags)
{
    // These bodies are only decoded. Result=-1 takes ten varint bytes, because protobuf sends a
    // negative int32 sign-extended to 64 bits. A list without elements in the body comes out as []
    // with no has-flag; one element is enough to set the flag, even an empty one such as 12 00 in
    // MsgTip. PayGold shows a two-byte key: b8 01 is 184 = 23 * 8, field 23 as a varint.
    const Answer answers[] = {
        {"Msg.Login", "20 ff ff ff ff ff ff ff ff ff 01", "Result=-1+"},
        {"Msg.ServerList", "", "Servers=[]"},
        {"Msg.Server", "08 ac 02", "_Id=300+"},
        {"Msg.ReqServer", "18 02", "IOException: Invalid boolean value"},
        {"Msg.PlayerChange", "10 64", "Gold=100+"},
        {"Msg.PlayerChange", "b8 01 05", "PayGold=5+"},
        {"Msg.PlayerChange", "40 01", ""},
        {"Msg.MsgTip", "08 07 12 01 61 12 00", "Tip=7+ Value=[\"a\",\"\"]+"},
        {"Msg.MsgTip", "08 07", "Tip=7+ Value=[]"},
        {"Msg.Jewel", "08 05", "Slots=[]"},
        {"Msg.Hero", "18 07 28 05", "Cid=7+ Lv=5+"},
        {"Msg.HeroData", "0a 00 0a 00", "Hero=[{},{}]+"},
        {"Msg.HeroData", "", "Hero=[]"},
        {"Msg.TeamData", "08 02 30 01", "Slot=2+ Eq=[] Leader=1+"},
        {"Msg.HeroTeam", "22 00", "Team=[] Formation={Slot=[]}+"},
        {"Msg.FormatSlot", "08 03 10 ed 07", "Slot=3+ Id=1005+"},
        {"Msg.ShopData", "08 f1 07 12 08 08 01 10 05 18 01 20 00 18 00 20 02",
         "Id=1009+ Items=[{Slot=1+ Id=5+ Flag=1+ Discount=0+}]+ Time=0+ Fresh=2+"},
    };
    // An empty expected text means that no value and no has-flag is left: after 40 01, field 8 as
    // a varint, PlayerChange has nothing to show.
    ExpectAnswers(answers);
}

// Fills the instances through the classes' own setters and getters and encodes them with
// SerializeToBytes, where the tables go by field name through the layouts. Setters that stored to
// other places than the layouts name would show here.
TEST(MsgBodies, NestedBodiesTravelInsideTheirOwners)
{
    // One item: ItemId 1001, Num 5.
    Ref<msg::ItemData> bag = New<msg::ItemData>();
    // The list goes into its owner while still empty and is filled through the getter, so the
    // expected bytes also need the getter to hand back that same list.
    bag->set_Items(New<tavrec::vm::corlib::List<Ref<msg::Item>>>());
    Ref<msg::Item> item = New<msg::Item>();
    item->set_ItemId(1001);
    item->set_Num(5);
    bag->get_Items()->Add(item);
    // The length 0b counts the nested body: four two-byte fields and ItemId, which takes three
    // because 1001 = 7 * 128 + 105 is e9 07. The unset _Id adds nothing.
    EXPECT_EQ(ToHex(msg::ItemData::SerializeToBytes(bag)), "0a 0b 10 00 18 00 20 e9 07 28 05 30 00");

    Ref<msg::EqSlot> slot = New<msg::EqSlot>();
    slot->set_Slot(1);
    slot->set_Eq(New<msg::Equiptment>());
    // A nested message that is present but unset still has a body: Id and Lv as zeros, four bytes,
    // with the three Refine lists left out.
    EXPECT_EQ(ToHex(msg::EqSlot::SerializeToBytes(slot)), "08 01 12 04 08 00 28 00");

    Ref<msg::Jewel> jewel = New<msg::Jewel>();
    jewel->set_Slots(New<tavrec::vm::corlib::List<Ref<msg::JewelSlot>>>());
    Ref<msg::JewelSlot> hole = New<msg::JewelSlot>();
    hole->set_Slot(1);
    hole->set_Id(7);
    jewel->get_Slots()->Add(hole);
    EXPECT_EQ(ToHex(msg::Jewel::SerializeToBytes(jewel)), "12 04 08 01 10 07");

    Ref<msg::TeamData> team = New<msg::TeamData>();
    team->set_Slot(2);
    team->set_Eq(New<tavrec::vm::corlib::List<Ref<msg::EqSlot>>>());
    Ref<msg::EqSlot> empty = New<msg::EqSlot>();
    empty->set_Slot(1);
    team->get_Eq()->Add(empty);
    team->set_HeroId(7);
    team->set_Lock(1);
    team->set_Leader(1);
    // The element has no Eq of its own, so its body is just 08 01. Field 5 was not set here and
    // still appears as 28 00.
    EXPECT_EQ(ToHex(msg::TeamData::SerializeToBytes(team)), "08 02 12 02 08 01 18 07 20 01 28 00 30 01");

    auto positions = New<tavrec::vm::corlib::List<Ref<msg::FormatSlot>>>();
    // The first position has hero 0, which must still be written as 10 00.
    for (auto [at, hero] : {std::pair{1u, 0u}, std::pair{2u, 1005u}})
    {
        Ref<msg::FormatSlot> position = New<msg::FormatSlot>();
        position->set_Slot(at);
        position->set_Id(hero);
        positions->Add(position);
    }
    Ref<msg::SetAllFormation> all = New<msg::SetAllFormation>();
    all->set_Format(positions);
    EXPECT_EQ(ToHex(msg::SetAllFormation::SerializeToBytes(all)), "0a 04 08 01 10 00 0a 05 08 02 10 ed 07");
    Ref<msg::Formation> formation = New<msg::Formation>();
    formation->set_Id(1);
    // The list already held by SetAllFormation is shared, not rebuilt. Its elements encode to the
    // same bytes in both owners; just the key before each changes, 0a for field 1 and 12 for field
    // 2.
    formation->set_Slot(positions);
    EXPECT_EQ(ToHex(msg::Formation::SerializeToBytes(formation)), "08 01 12 04 08 01 10 00 12 05 08 02 10 ed 07");

    // A VIP record nested in the player's record.
    Ref<msg::PlayerData> player = msg::PlayerData::Deserialize(ManagedBytes(FromHex("4a 05 2d 00 00 c0 3f")));
    // Key 4a is field 9 with a length, and the five bytes after it are the key 2d and the float.
    // Both the owner's flag and the flag inside the nested record have to be set by the decode.
    EXPECT_TRUE(player->hasVip);
    EXPECT_EQ(player->get_Vip()->get_Rmb(), 1.5f);
    EXPECT_TRUE(player->get_Vip()->hasRmb);
}
}

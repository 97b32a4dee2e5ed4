// The item, hero, account, camp-fight and rank bodies byte for byte, both ways: each class once as
// it stands unset (numbers written as 0, strings and lists left out) and once with every field
// set, so a field number or type that changes in the schema changes the bytes.

#include "tests/Msg/MsgTestSupport.h"

#include <gtest/gtest.h>

using namespace msgtests;

namespace
{
// Items and the shop's.
const Vector kItemVectors[] = {
    {"Msg.AddItem", {}, "08 00 10 00"},
    {"Msg.AddItem", {{"Id", "4"}, {"Num", "7"}}, "08 04 10 07"},
    {"Msg.CompoundItem", {}, "08 00 10 00"},
    {"Msg.CompoundItem", {{"Id", "4"}, {"Num", "7"}}, "08 04 10 07"},
    {"Msg.SaleItem", {}, "08 00 10 00"},
    {"Msg.SaleItem", {{"Id", "4"}, {"Num", "7"}}, "08 04 10 07"},
    {"Msg.ItemChange", {}, ""},
    {"Msg.ItemChange",
     {{"Items", "[{_Id=ab PlayerId=7 NetId=203 ItemId=13 Num=16 Sid=206},{}]"}},
     "0a 10 0a 02 61 62 10 07 18 cb 01 20 0d 28 10 30 ce 01 0a 0a 10 00 18 00 20 00 28 00 30 00"},
    {"Msg.ItemList", {}, "08 00 10 00 18 00"},
    {"Msg.ItemList", {{"Id", "4"}, {"Num", "7"}, {"Prob", "203"}}, "08 04 10 07 18 cb 01"},
    {"Msg.ShopItem", {}, "08 00 10 00 18 00 20 00"},
    {"Msg.ShopItem",
     {{"Slot", "4"}, {"Id", "7"}, {"Flag", "203"}, {"Discount", "13"}},
     "08 04 10 07 18 cb 01 20 0d"},
    {"Msg.AddHeroExp", {}, "08 00 10 00"},
    {"Msg.AddHeroExp", {{"Id", "4"}, {"ItemId", "7"}}, "08 04 10 07"},
    {"Msg.AddPlayerExp", {}, "08 00 10 00"},
    {"Msg.AddPlayerExp", {{"Lv", "4"}, {"Exp", "7"}}, "08 04 10 07"},
};

// Heroes, their equipment and formations.
const Vector kHeroVectors[] = {
    {"Msg.DeleteHero", {}, "08 00"},
    {"Msg.DeleteHero", {{"Id", "4"}}, "08 04"},
    {"Msg.HeroEquipt", {}, "08 00 10 00"},
    {"Msg.HeroEquipt", {{"Slot", "4"}, {"ItemId", "7"}}, "08 04 10 07"},
    {"Msg.CancelEquipt", {}, "08 00 10 00"},
    {"Msg.CancelEquipt", {{"Slot", "4"}, {"Eqslot", "7"}}, "08 04 10 07"},
    {"Msg.HeroLeader", {}, "08 00"},
    {"Msg.HeroLeader", {{"Slot", "4"}}, "08 04"},
    {"Msg.Equiptment", {}, "08 00 28 00"},
    {"Msg.Equiptment",
     {{"Id", "4"},
      {"Refine1", "[{Slot=4 Type=7 Value=203 Num=13},{}]"},
      {"Refine2", "[{Slot=4 Type=7 Value=203 Num=13},{}]"},
      {"Refine3", "[{Slot=4 Type=7 Value=203 Num=13},{}]"},
      {"Lv", "16"}},
     "08 04 12 09 08 04 10 07 18 cb 01 20 0d 12 08 08 00 10 00 18 00 20 00 1a 09 08 04 10 07 18 cb 01 20 0d "
     "1a 08 08 00 10 00 18 00 20 00 22 09 08 04 10 07 18 cb 01 20 0d 22 08 08 00 10 00 18 00 20 00 28 10"},
    {"Msg.Refine", {}, "08 00 10 00 18 00 20 00"},
    {"Msg.Refine",
     {{"Slot", "4"}, {"Type", "7"}, {"Value", "203"}, {"Num", "13"}},
     "08 04 10 07 18 cb 01 20 0d"},
    {"Msg.JewelSlot", {}, "08 00 10 00"},
    {"Msg.JewelSlot", {{"Slot", "4"}, {"Id", "7"}}, "08 04 10 07"},
    {"Msg.SetFormation", {}, "08 00 10 00"},
    {"Msg.SetFormation", {{"Sslot", "4"}, {"Tslot", "7"}}, "08 04 10 07"},
};

// Accounts, the server's clock and the daily records.
const Vector kAccountVectors[] = {
    {"Msg.EmailRegister", {}, "08 00 20 00"},
    {"Msg.EmailRegister",
     {{"Accid", "4"}, {"Accname", "xyz"}, {"Password", "ab"}, {"Result", "13"}},
     "08 04 12 03 78 79 7a 1a 02 61 62 20 0d"},
    {"Msg.ChangePassword", {}, "10 00"},
    {"Msg.ChangePassword", {{"Pass", "ab"}, {"Result", "7"}}, "0a 02 61 62 10 07"},
    {"Msg.GetPhoneKey", {}, "08 00"},
    {"Msg.GetPhoneKey", {{"Key", "4"}}, "08 04"},
    {"Msg.PhoneBind", {}, "08 00 10 00 18 00 20 00"},
    {"Msg.PhoneBind",
     {{"Accid", "4"}, {"Key", "7"}, {"Phone", "203"}, {"Result", "13"}},
     "08 04 10 07 18 cb 01 20 0d"},
    {"Msg.MsgServerTime", {}, "08 00 10 00"},
    {"Msg.MsgServerTime", {{"Servertime", "4"}, {"StartTime", "7"}}, "08 04 10 07"},
    {"Msg.LvTime", {}, "08 00 10 00"},
    {"Msg.LvTime", {{"Id", "4"}, {"State", "7"}}, "08 04 10 07"},
    {"Msg.LivenessData", {}, "08 00 10 00 18 00"},
    {"Msg.LivenessData", {{"Id", "4"}, {"Num", "7"}, {"State", "203"}}, "08 04 10 07 18 cb 01"},
};

// Bosses, camp fights, rooms and ranks.
const Vector kCampVectors[] = {
    {"Msg.BossFight", {}, "08 00"},
    {"Msg.BossFight", {{"Result", "4"}}, "08 04"},
    {"Msg.NoticeBoss", {}, "08 00"},
    {"Msg.NoticeBoss", {{"Time", "4"}}, "08 04"},
    {"Msg.NoticeCampFight", {}, "08 00"},
    {"Msg.NoticeCampFight", {{"Time", "4"}}, "08 04"},
    {"Msg.CampFightOver", {}, ""},
    {"Msg.CampFightOver",
     {{"Items", "[{Id=4 Num=7 Prob=203},{}]"}},
     "0a 07 08 04 10 07 18 cb 01 0a 06 08 00 10 00 18 00"},
    {"Msg.CampFightRank", {}, ""},
    {"Msg.CampFightRank",
     {{"Rank", "[{PlayerId=4 Name=xyz Camp=203 Lv=13 Score=16 Silver=206 Reputation=22 Win=25 Lost=209 "
               "MaxWinning=31 Winning=34 Head=212},{}]"}},
     "0a 1f 08 04 12 03 78 79 7a 18 cb 01 20 0d 28 10 30 ce 01 38 16 40 19 48 d1 01 50 1f 58 22 60 d4 01 0a "
     "16 08 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00 60 00"},
    {"Msg.FightPlayer", {}, "08 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00 60 00"},
    {"Msg.FightPlayer",
     {{"PlayerId", "4"},
      {"Name", "xyz"},
      {"Camp", "203"},
      {"Lv", "13"},
      {"Score", "16"},
      {"Silver", "206"},
      {"Reputation", "22"},
      {"Win", "25"},
      {"Lost", "209"},
      {"MaxWinning", "31"},
      {"Winning", "34"},
      {"Head", "212"}},
     "08 04 12 03 78 79 7a 18 cb 01 20 0d 28 10 30 ce 01 38 16 40 19 48 d1 01 50 1f 58 22 60 d4 01"},
    {"Msg.ConRank", {}, "08 00 10 00 20 00"},
    {"Msg.ConRank",
     {{"Slot", "4"}, {"PlayerId", "7"}, {"Name", "ab"}, {"Gold", "13"}},
     "08 04 10 07 1a 02 61 62 20 0d"},
    {"Msg.RankData", {}, "08 00 10 00 20 00 28 00 30 00 38 00"},
    {"Msg.RankData",
     {{"Slot", "4"},
      {"PlayerId", "7"},
      {"Name", "ab"},
      {"Lv", "13"},
      {"Camp", "16"},
      {"Value", "206"},
      {"Head", "22"}},
     "08 04 10 07 1a 02 61 62 20 0d 28 10 30 ce 01 38 16"},
    {"Msg.RoomPlayer", {}, "08 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00 60 00 68 00"},
    {"Msg.RoomPlayer",
     {{"PlayerId", "4"},
      {"Name", "xyz"},
      {"Lv", "203"},
      {"Head", "13"},
      {"Camp", "16"},
      {"Slot", "206"},
      {"Post", "22"},
      {"Ready", "25"},
      {"Team", "209"},
      {"PidSend", "31"},
      {"Pid", "34"},
      {"Fight", "212"},
      {"FightScore", "40"}},
     "08 04 12 03 78 79 7a 18 cb 01 20 0d 28 10 30 ce 01 38 16 40 19 48 d1 01 50 1f 58 22 60 d4 01 68 28"},
};

// Within a row that sets several plain number fields the numbers differ from one another, so two
// fields that changed places would change the bytes. Some are below 128 and take one byte, others
// lie above it and take two: 203 = 128 + 75 is cb 01. Rows are independent and a mismatch does not
// stop the run, so one pass reports each class that differs. A class or field name the layouts
// lack is different: it throws and ends the test there.
TEST(MsgBodies, ItemHeroAccountAndCampBodiesEncodeToTheirBytesAndBack)
{
    // AddItem, CompoundItem and SaleItem share the same bytes, since a body does not say which
    // class it belongs to; the name in the row picks the layout. ItemChange shows a list of
    // messages: each element has its own key 0a and its length. The full item is 10 hex, 16 bytes,
    // and the unset one 0a, ten bytes for five zero fields, so an empty element keeps its place in
    // the list.
    ExpectVectors(kItemVectors);
    // Equiptment's three lists have equal contents and are told apart by their keys: 12, 1a and 22
    // for fields 2, 3 and 4. They are written one list after the other in field order, each with a
    // nine-byte element, whose Value of 203 needs two bytes, and an eight-byte element of zeros.
    // Lv, field 5, comes last as 28 10.
    ExpectVectors(kHeroVectors);
    // Strings show the gap between unset and set best: an unset EmailRegister is 08 00 20 00, with
    // fields 2 and 3 missing, and the full one puts 12 03 and 1a 02 with their text between the
    // two numbers. Phone in PhoneBind is a number and not a string, so 203 is the varint cb 01
    // after key 18.
    ExpectVectors(kAccountVectors);
    // The first element of CampFightRank has the same fields as the full FightPlayer row, so its
    // 31 bytes, 1f, equal that row; the unset one has eleven zero numbers, 22 bytes, 16. The Rank
    // text is joined from two literals, and the space that ends the first is needed: without it
    // MaxWinning=31 would run into the value of Lost, which would still parse as 209, and
    // MaxWinning would stay 0.
    ExpectVectors(kCampVectors);
}
}

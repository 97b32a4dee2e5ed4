// The battle, room and activity bodies byte for byte, both ways, one table per group: the real-time
// battle, camp fights and duels, rooms and the hall, arena, jewel, rune, roulette and shop,
// activity monsters, liveness and the chessboard, activity information and prizes.

#include "tests/Msg/MsgTestSupport.h"

#include <gtest/gtest.h>

using namespace msgtests;

namespace
{
// Each row gives a message, the fields set and the expected bytes. A key is the field number times
// 8 plus the wire type, and a number left unset still goes out as 0, as in BuffData. Larger
// numbers take 7 bits a byte, low part first: Hp=500 is F4 03, or 116 + 3 * 128. StruData travels
// as its characters, so 3F5F is 33 46 35 46.
const Vector kBattleVectors[] = {
    // Only the bout part: key 42, its length, the record.
    {"Msg.SyncPkFight", {{"Boutdata", "{Bout=3}"}}, "2A 0E 08 03 10 00 18 00 20 00 28 00 30 00 38 00"},
    {"Msg.SyncPkFight", {}, ""},
    // An action without buffs: each target's seven numbers and no key 66.
    {"Msg.WarALG", {{"IdWar", "4"}, {"Wardata", "[{Team=2 PosCell=5 Hurttype=8 Hurt=30 Fury=25}]"}},
     "08 04 10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 52 0E 08 02 10 05 18 08 20 1E 28 00 30 00 38 19"},
    // A negative Hurt in ten bytes.
    {"Msg.WarData", {{"Hurt", "-30"}}, "08 00 10 00 18 00 20 E2 FF FF FF FF FF FF FF FF 01 28 00 30 00 38 00"},
    {"Msg.WarData", {{"Buffdata", "[{Id=7 StruData=3F5F}]"}},
     "08 00 10 00 18 00 20 00 28 00 30 00 38 00 42 10 08 00 10 00 18 00 20 07 28 00 32 04 33 46 35 46"},
    // No StruData, no key 50.
    {"Msg.BuffData", {}, "08 00 10 00 18 00 20 00 28 00"},
    {"Msg.RuneCell", {{"PosCell", "3"}, {"Hurt", "120"}, {"Team", "2"}}, "08 03 10 78 18 02"},
    {"Msg.WarHeroData", {{"Team", "1"}, {"Poscell", "2"}, {"Hp", "500"}, {"Fufur", "100"}}, "08 01 10 02 18 F4 03 20 64"},
    {"Msg.FRuneData", {{"Team", "1"}, {"PosCell", "4"}, {"Id", "7"}, {"Lplayer", "2"}}, "08 01 10 04 18 07 20 02"},
    {"Msg.WarEndData", {{"Team", "1"}, {"Finish", "1"}}, "08 01 10 01 18 00"},
    {"Msg.ClreRune", {}, "08 00 10 00 18 00 20 00 38 00 40 00"},
    {"Msg.CBoutData", {{"Serverlr", "101"}, {"LsType", "9"}}, "08 00 10 00 18 00 20 00 28 00 30 09 38 65"},
};
// Each row gives bytes and the text of what was read from them. A plus marks a field that arrived;
// a list that did not arrive shows as [] without one. Hurt=-30 is accepted in ten bytes and also
// in five, where the low 32 bits are FFFFFFE2. In the last row the second 22 has length 0 and
// still adds an empty Hero.
const Answer kBattleAnswers[] = {
    {"Msg.SyncPkFight", "2A 0E 08 03 10 00 18 00 20 00 28 00 30 00 38 00",
     "Boutdata={Bout=3+ WarId=0+ AtId=0+ TeamL=0+ TeamR=0+ LsType=0+ Serverlr=0+}+"},
    {"Msg.WarALG", "52 0E 08 02 10 05 18 08 20 1E 28 00 30 00 38 19",
     "Wardata=[{Team=2+ PosCell=5+ Hurttype=8+ Hurt=30+ Drains=0+ Hurtrebound=0+ Fury=25+ Buffdata=[]}]+"},
    {"Msg.WarData", "20 E2 FF FF FF FF FF FF FF FF 01", "Hurt=-30+ Buffdata=[]"},
    {"Msg.WarData", "20 E2 FF FF FF 0F", "Hurt=-30+ Buffdata=[]"},
    {"Msg.WarEndData", "22 02 18 05 22 00", "Hero=[{Hp=5+},{}]+"},
};

TEST(MsgBattleBodies, TravelAsTheirBytes)
{
    // The writer sends unset numbers as 0, so bodies with only a few fields, such as Hurt alone,
    // are covered by the answer rows.
    ExpectVectors(kBattleVectors);
    ExpectAnswers(kBattleAnswers);
}

// Id=300 is AC 02, or 44 + 2 * 128. The player in the log takes 0B, 11 bytes: three for the name
// "a" and two for each of four numbers. FriendPk without a name sends no key for it.
const Vector kCampFightVectors[] = {
    {"Msg.AnsFriendPk", {{"Res", "1"}, {"Id", "300"}}, "08 01 10 AC 02"},
    {"Msg.FriendPk", {{"Id", "5"}}, "08 05"},
    {"Msg.PkFightResult", {{"Type", "3"}, {"Result", "2"}}, "08 03 10 02"},
    // An empty list is not on the wire, so an update cannot empty a kept one.
    {"Msg.CampFightInfo", {{"Bl", "[]"}}, "28 00 30 00"},
    {"Msg.ExitCampFight", {{"Id", "1"}}, "08 01"},
    {"Msg.PkFightData", {{"Slot", "1"}, {"Type", "2"}}, "10 01 18 02"},
    {"Msg.PkFightStart", {{"Type", "1"}}, "08 01"},
    {"Msg.LogPlayer", {}, "10 00 18 00 20 00 28 00"},
    {"Msg.CampFightLog", {{"Players", "[{Name=a Id=2}]"}}, "0A 0B 0A 01 61 10 02 18 00 20 00 28 00"},
};
// A score that arrives as 0 is marked, while one that did not arrive is left out of the text, as
// BlScore is in the second row. In the last row an Lm entry stands between two Bl entries: each
// list collects its own, in order of arrival.
const Answer kCampFightAnswers[] = {
    {"Msg.FriendPk", "08 05 12 03 61 62 63", "Id=5+ Name=\"abc\"+"},
    {"Msg.CampFightInfo", "30 05", "Bl=[] Win=[] Lm=[] LmScore=5+"},
    {"Msg.CampFightInfo", "28 00 30 00", "Bl=[] Win=[] Lm=[] BlScore=0+ LmScore=0+"},
    // Field 4 twice: one Mydata, both merged into it.
    {"Msg.CampFightInfo", "22 02 08 07 22 02 28 09", "Bl=[] Win=[] Lm=[] Mydata={PlayerId=7+ Score=9+}+"},
    {"Msg.CampFightInfo", "0A 02 08 01 1A 02 08 03 0A 02 08 02", "Bl=[{PlayerId=1+},{PlayerId=2+}]+ Win=[] Lm=[{PlayerId=3+}]+"},
};

TEST(MsgCampFightBodies, TravelAsTheirBytes)
{
    ExpectVectors(kCampFightVectors);
    ExpectAnswers(kCampFightAnswers);
}

// A string that is unset sends nothing, but one set to empty sends its key and a 0: compare
// HallRoom, which has no key 12, with the password 1A 00 in CreateRoom. The player inside Room has
// length 18, which is 24 bytes for twelve numbers of two bytes each. Room's own Id is field 8, so
// it appears late, as 40 02.
const Vector kRoomVectors[] = {
    // The page request: type 1, page 2.
    {"Msg.RoomsData", {{"Cpage", "2"}, {"Type", "1"}}, "08 00 10 02 18 00 28 01"},
    // An empty password is written with length 0.
    {"Msg.CreateRoom", {{"Name", "r"}, {"Password", ""}, {"Type", "2"}, {"Ftype", "1"}}, "08 00 12 01 72 1A 00 20 02 28 01 30 00"},
    {"Msg.HallRoom", {{"Id", "3"}, {"Password", "1234"}}, "08 03 1A 04 31 32 33 34 20 00 28 00 30 00 38 00 40 00"},
    {"Msg.RemoveHallRoom", {{"Id", "3"}}, "08 03"},
    {"Msg.DelRoomPlayer", {{"Id", "9"}}, "08 09"},
    {"Msg.EnterRoom", {{"Id", "7"}}, "08 07"},
    {"Msg.RoomSlot", {{"Team", "1"}, {"Slot", "2"}}, "08 01 10 02"},
    {"Msg.SelectPost", {{"Post", "2"}}, "08 02"},
    {"Msg.KickPlayer", {{"Id", "9"}}, "08 09"},
    {"Msg.RoomReady", {{"Guild", "1"}}, "08 01"},
    {"Msg.TeamPkStart", {{"Team", "1"}}, "08 01"},
    {"Msg.Room", {{"Players", "[{PlayerId=4}]"}, {"Id", "2"}},
     "10 00 1A 18 08 04 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00 60 00 68 00 30 00 38 00 40 02 48 00 50 00 58 00 60 00"},
};
// In the second Room row, 62 is field 12 with a length, although that field is written as a number
// with key 60. It is skipped and the player list after it is still read. RoomsData has its page
// number after the rooms, so fields need not come in order. In TeamPkData each zero-length entry
// makes a player with empty lists.
const Answer kRoomAnswers[] = {
    // Only what changed: CurNum alone, no player list.
    {"Msg.Room", "50 03", "Players=[] CurNum=3+"},
    {"Msg.Room", "62 00 1A 02 08 04", "Players=[{PlayerId=4+}]+"},
    {"Msg.RoomsData", "22 02 08 01 22 02 08 02 10 01", "Cpage=1+ Rooms=[{Id=1+},{Id=2+}]+"},
    {"Msg.TeamPkData", "0A 00 12 00 0A 00", "Lplayers=[{Hero=[] Rune=[]},{Hero=[] Rune=[]}]+ Rplayers=[{Hero=[] Rune=[]}]+"},
};

TEST(MsgRoomBodies, TravelAsTheirBytes)
{
    ExpectVectors(kRoomVectors);
    ExpectAnswers(kRoomAnswers);
}

// Value is a 4-byte float under key 4D, field 9 with wire type 5: 0.8 is 3F4CCCCD, sent low byte
// first. CancelJewel without any fields set still sends both its numbers as 0.
const Vector kShopVectors[] = {
    // The item shop's first page.
    {"Msg.ECShopDatas", {{"Type", "2"}, {"Stype", "1"}}, "08 02 10 01"},
    {"Msg.ECShop", {{"Value", "0.8"}}, "08 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00 4D CD CC 4C 3F"},
    {"Msg.CancelJewel", {{"Slot", "3"}, {"JewelSlot", "2"}}, "08 03 10 02"},
    {"Msg.CancelJewel", {}, "08 00 10 00"},
    {"Msg.OpenRune", {{"Id", "3"}}, "08 03"},
    {"Msg.ArenaInfo", {{"Slot", "12"}}, "08 0C"},
};
// When reading fails, the last column holds the exception's text in place of the fields. An empty
// body is valid and leaves every field unmarked, so a message without lists gives an empty text.
const Answer kShopAnswers[] = {
    {"Msg.ECShop", "08 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00 4D CD CC 4C 3F",
     "Id=0+ Type=0+ Page=0+ Post=0+ ItemId=0+ Num=0+ Sprice=0+ Discount=0+ Value=0.8+"},
    // Field 9 as a varint is skipped; two of its four bytes fail.
    {"Msg.ECShop", "48 05", ""},
    {"Msg.ECShop", "4D 00 00", "EndOfStreamException: Failed to read past end of stream."},
    {"Msg.ECShopDatas", "08 02", "Type=2+ Datas=[]"},
    {"Msg.OpenRune", "", ""},
    {"Msg.ArenaInfo", "", ""},
    {"Msg.Roulette", "", ""},
    {"Msg.GoldRoulette", "", ""},
};

TEST(MsgShopBodies, TravelAsTheirBytes)
{
    ExpectVectors(kShopVectors);
    ExpectAnswers(kShopAnswers);
}

// The first two rows send the same bytes: an unset list and an empty one cannot be told apart by
// the receiver. Neither sends key 22, the one under which entries travel in the answers below.
const Vector kActivityMonsterVectors[] = {
    {"Msg.ActivityMon", {}, "10 00 18 00 28 00 30 00 38 00"},
    {"Msg.ActivityMon", {{"Mondata", "[]"}}, "10 00 18 00 28 00 30 00 38 00"},
    {"Msg.StartActivityMon", {{"Type", "1"}, {"Id", "5"}}, "08 01 10 05 18 00"},
    {"Msg.FreshActivityMon", {{"Type", "2"}}, "08 02 10 00"},
    {"Msg.FreshActivityMon", {{"Type", "2"}, {"Way", "1"}}, "08 02 10 01"},
    {"Msg.FinishActivityMon", {{"Result", "1"}}, "08 01"},
    {"Msg.AnswerActivity", {{"Num", "7"}}, "08 00 10 07"},
    {"Msg.MonData", {{"Id", "1"}, {"Fb", "2"}, {"State", "1"}}, "08 01 10 02 18 01"},
    {"Msg.ActivityMonPrize", {{"Type", "1"}, {"Id", "2"}}, "08 01 10 02"},
};
// A list is shown even when the body is empty, so ActivityMonData reads as Data=[] and not as an
// empty text. Each 22 adds one entry to Mondata.
const Answer kActivityMonsterAnswers[] = {
    {"Msg.FinishActivityMon", "08 01", "Result=1+ Items=[]"},
    {"Msg.ActivityMonData", "", "Data=[]"},
    {"Msg.ActivityMon", "22 02 08 01 22 02 08 02", "Mondata=[{Id=1+},{Id=2+}]+"},
};

TEST(MsgActivityMonsterBodies, TravelAsTheirBytes)
{
    ExpectVectors(kActivityMonsterVectors);
    ExpectAnswers(kActivityMonsterAnswers);
}

// In the first row the bytes 28 28 are two different things: the first is Score's value, 40, and
// the second is the key of Prize, field 5. The entry before them has length 6, two bytes for each
// of its three numbers.
const Vector kLivenessVectors[] = {
    // Score and Prize follow the list, in field order.
    {"Msg.Liveness", {{"PlayerId", "7"}, {"Data", "[{Id=1 Num=2 State=0}]"}, {"Score", "40"}, {"Prize", "1"}}, "10 07 1A 06 08 01 10 02 18 00 20 28 28 01"},
    {"Msg.GetLivenessPrize", {{"Score", "60"}}, "08 3C"},
    {"Msg.GetGiftWord", {{"Word", ""}}, "0A 00"},
    {"Msg.GetGiftWord", {}, ""},
    {"Msg.OnLinePrize", {{"Id", "1"}}, "10 00 18 01 20 00 28 00"},
    {"Msg.ChessBoard", {}, "10 00 18 00 20 00 28 00"},
    {"Msg.ChessBoardItems", {}, ""},
};
// With only Score in the body, Prize is left out of the text altogether; with 28 00 it appears as
// 0 and is marked.
const Answer kLivenessAnswers[] = {
    {"Msg.Liveness", "20 28", "Data=[] Score=40+"},
    // The flag, not the value, says Prize came.
    {"Msg.Liveness", "28 00", "Data=[] Prize=0+"},
    {"Msg.ChessBoard", "20 02", "Num=2+"},
};

TEST(MsgLivenessBodies, TravelAsTheirBytes)
{
    ExpectVectors(kLivenessVectors);
    ExpectAnswers(kLivenessAnswers);
}

// DateRmb is a 4-byte float in field 5: 6.5 is 40D00000, sent as 00 00 D0 40. The ranking entry
// has length 0B, 11 bytes: 2 for Slot, 3 for PlayerId=300, 4 for the name "ab" and 2 for Gold.
const Vector kActivityInfoVectors[] = {
    {"Msg.ActivityInfo", {{"DateRmb", "6.5"}}, "10 00 18 00 20 00 2D 00 00 D0 40 30 00 40 00 48 00 58 00 68 00"},
    {"Msg.GetActivityPrize", {{"Type", "2"}, {"Slot", "3"}}, "08 02 10 03"},
    {"Msg.ActConRank", {{"Data", "[{Slot=1 PlayerId=300 Name=ab Gold=0}]"}}, "0A 0B 08 01 10 AC 02 1A 02 61 62 20 00"},
    {"Msg.ActConRank", {}, ""},
    {"Msg.LoopPrize", {{"Cn", "1"}, {"NextRmb", "100"}}, "08 01 10 64"},
    {"Msg.SerialCon", {{"Id", "1"}}, "08 01 10 00 18 00"},
    {"Msg.CollectGold", {{"Value", "5"}}, "08 05"},
    {"Msg.GetSerialPrize", {{"Id", "2"}}, "08 02"},
    {"Msg.GetGrowUpPrize", {{"Id", "3"}}, "08 03"},
    {"Msg.NoticePVP", {{"Id", "1"}}, "08 01"},
};
// The three prize lists are fields 7, 10 and 12, so their keys are 3A, 52 and 62. In the row with
// all of 3A, 62 and 3A, the serial prize in the middle does not split LoopPrize, which ends with
// entries 1 and 3.
const Answer kActivityInfoAnswers[] = {
    {"Msg.ActivityInfo", "2D 00 00 D0 40", "DateRmb=6.5+ LoopPrize=[] LvPrize=[] SerialPrize=[]"},
    {"Msg.ActivityInfo", "52 04 08 01 10 01", "LoopPrize=[] LvPrize=[{Id=1+ State=1+}]+ SerialPrize=[]"},
    {"Msg.ActivityInfo", "20 00", "Addprize=0+ LoopPrize=[] LvPrize=[] SerialPrize=[]"},
    {"Msg.ActivityInfo", "3A 02 08 01 62 02 08 02 3A 02 08 03", "LoopPrize=[{Cn=1+},{Cn=3+}]+ LvPrize=[] SerialPrize=[{Id=2+}]+"},
    {"Msg.ActConRank", "", "Data=[]"},
};

TEST(MsgActivityInfoBodies, TravelAsTheirBytes)
{
    ExpectVectors(kActivityInfoVectors);
    ExpectAnswers(kActivityInfoAnswers);
}
}

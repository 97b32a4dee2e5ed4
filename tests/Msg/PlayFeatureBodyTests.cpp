// The play-feature bodies byte for byte, both ways, one table per group: dungeons, hero
// advancement, mail, the arena, the altar and runes, prizes and chat, the city, friends and their
// look-up, tasks, glory and ranks, activity dungeons and the hero road, the world boss, the guide.

#include "tests/Msg/MsgTestSupport.h"

#include <gtest/gtest.h>

using namespace msgtests;

namespace
{
// A row holds a class, the fields set and the body. A key is the field number times 8 plus the
// wire type: 08 is field 1 as a varint, and E9 07 is 0x69 + 7 * 128 = 1001. Numbers are written
// even when unset, as 10 00, while strings, nested messages and lists left unset add nothing. An
// empty string does count as set: _Id "" gives 0A 00.
const Vector kDungeonVectors[] = {
    {"Msg.StartDungeon", {{"Section", "1001"}}, "08 E9 07 10 00"},
    {"Msg.Section", {}, "10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00"},
    {"Msg.Section", {{"_Id", ""}}, "0A 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00"},
    {"Msg.Chapter", {}, "10 00 18 00 20 00 28 00 30 00"},
    {"Msg.FinishDungeon", {{"Section", "10101"}, {"Result", "1"}, {"Score", "3"}}, "08 F5 4E 10 01 20 03"},
    {"Msg.Sections", {}, ""},
    {"Msg.Sections", {{"Section", "[]"}}, ""},
    {"Msg.DungeonClean", {{"Id", "10101"}, {"Num", "10"}}, "08 F5 4E 10 0A 20 00"},
    // Both chapters before the section, whatever order they arrived in.
    {"Msg.DungeonData", {{"Chapters", "[{ChapterId=1},{ChapterId=2}]"}, {"Sections", "[{SectionId=3}]"}},
     "0A 0A 10 00 18 00 20 01 28 00 30 00 0A 0A 10 00 18 00 20 02 28 00 30 00 12 12 10 00 18 00 20 03 28 00 30 00 38 00 40 00 48 00 50 00"},
    {"Msg.QuickUseItem", {{"Id", "7"}, {"Items", "[{Id=1001 Num=2}]"}}, "08 07 12 07 08 E9 07 10 02 18 00"},
    {"Msg.CleanReward", {{"Num", "1"}, {"Items", "[{Id=5}]"}}, "08 01 12 06 08 05 10 00 18 00"},
    {"Msg.BuyTime", {{"Type", "2"}}, "08 02 10 00"},
    {"Msg.ResetSection", {{"Id", "5"}}, "08 05 10 00"},
};
// A plus marks what arrived on the wire. Numbers that did not arrive are left out of the text,
// while a list without entries shows as []. So 20 00 gives Result=0+, and 12 00, an entry of
// length zero, gives Items=[{}]+. In the first row a section stands between two chapters, and both
// chapters still land in one list.
const Answer kDungeonAnswers[] = {
    {"Msg.DungeonData", "0A 02 20 01 12 02 20 03 0A 02 20 02", "Chapters=[{ChapterId=1+},{ChapterId=2+}]+ Sections=[{SectionId=3+}]+"},
    {"Msg.DungeonClean", "20 00", "Rewards=[] Result=0+"},
    {"Msg.DungeonClean", "1A 04 08 01 12 00 20 00", "Rewards=[{Num=1+ Items=[{}]+}]+ Result=0+"},
    {"Msg.FinishDungeon", "10 01 1A 02 08 05 20 03", "Result=1+ Items=[{Id=5+}]+ Score=3+"},
};

// The vectors pin down the exact bytes of our encoder; the answers pin down what the decoder makes
// of bodies that may differ from it, with numbers missing, keys in another order or unknown
// fields.
TEST(MsgDungeonBodies, TravelAsTheirBytes)
{
    ExpectVectors(kDungeonVectors);
    ExpectAnswers(kDungeonAnswers);
}

// An empty nested object differs from an absent one: BackItems {} still writes its three numbers,
// six bytes behind 1A 06. JewelId 300 is AC 02, that is 0x2C + 2 * 128.
const Vector kAdvancementVectors[] = {
    // Each locked line under its own key; Result between the locks and Color.
    {"Msg.SlotRefine", {{"Slot", "1"}, {"Eqslot", "2"}, {"Lock", "[3,5]"}, {"Color", "4"}}, "08 01 10 02 20 03 20 05 28 00 30 04"},
    {"Msg.EquiptJewel", {{"JewelId", "300"}, {"SlotId", "2"}}, "08 00 10 AC 02 18 02"},
    {"Msg.ItemDecompose", {{"BackItems", "{}"}}, "10 00 1A 06 08 00 10 00 18 00"},
    {"Msg.HeroAdvance", {}, "08 00"},
    {"Msg.OpenSlotRefine", {{"Slot", "1"}, {"Eqslot", "2"}, {"Color", "3"}, {"Num", "1"}}, "08 01 10 02 18 03 20 01 28 00"},
    {"Msg.ItemIntensify", {{"Id", "5"}, {"Num", "2"}}, "08 05 10 02"},
    {"Msg.UpEquipt", {{"Tslot", "1"}, {"Eqslot", "2"}}, "08 01 10 02 18 00"},
};
// Key 22 is field 4 with a length, the packed form of Lock. It is not read as a list: the two
// bytes are skipped and Lock stays empty, while 20 03 adds one entry. In the BackItems row Id 5
// survives from the first object and Num 2 is overwritten by 3.
const Answer kAdvancementAnswers[] = {
    {"Msg.SlotRefine", "22 02 03 05", "Property=[] Lock=[]"},
    {"Msg.SlotRefine", "1A 04 08 01 10 02 20 03", "Property=[{Slot=1+ Type=2+}]+ Lock=[3]+"},
    // The second BackItems is read into the first's object.
    {"Msg.ItemDecompose", "1A 04 08 05 10 02 1A 02 10 03", "Items=[] BackItems={Id=5+ Num=3+}+"},
    {"Msg.HeroAdvance", "", ""},
};

TEST(MsgAdvancementBodies, TravelAsTheirBytes)
{
    ExpectVectors(kAdvancementVectors);
    ExpectAnswers(kAdvancementAnswers);
}

// Field 16 is the first whose key needs two bytes: 16 * 8 + 2 = 130, written 82 01. WriteEmail has
// only strings set in these rows, so with none set its body is empty.
const Vector kMailVectors[] = {
    {"Msg.Email", {}, "10 00 18 00 20 00 38 00 58 00 60 00 68 00 70 00 78 00"},
    // 26 bytes, the last four the two-byte key 82 01 of field 16 and its one element.
    {"Msg.Email", {{"EmailId", "300"}, {"Title", "a"}, {"State", "1"}, {"Value", "[x]"}},
     "10 00 18 AC 02 20 00 38 00 42 01 61 58 01 60 00 68 00 70 00 78 00 82 01 01 78"},
    {"Msg.CmdEmail", {{"Cmd", "1"}, {"Id", "300"}}, "08 01 10 AC 02"},
    {"Msg.CmdEmail", {{"Cmd", "2"}, {"Id", "7"}}, "08 02 10 07"},
    {"Msg.DeleteEmail", {{"Id", "7"}}, "08 07"},
    {"Msg.WriteEmail", {{"Title", "a"}, {"Content", "bc"}}, "0A 01 61 12 02 62 63"},
    {"Msg.WriteEmail", {}, ""},
};
// 80 01 is 128, field 16 with wire type 0. Skipping it has to consume the value 05 as well, or the
// following 18 07 would not be read as EmailId 7. In EmailData each entry is bounded by its own
// length, so the Fid of the second does not reach the first.
const Answer kMailAnswers[] = {
    {"Msg.Email", "82 01 02 68 69", "Items=[] Value=[\"hi\"]+"},
    // Field 16 sent as a varint is skipped.
    {"Msg.Email", "80 01 05 18 07", "EmailId=7+ Items=[] Value=[]"},
    {"Msg.EmailData", "0A 02 18 07 0A 04 18 07 20 01", "Emails=[{EmailId=7+ Items=[] Value=[]},{EmailId=7+ Fid=1+ Items=[] Value=[]}]+"},
};

TEST(MsgMailBodies, TravelAsTheirBytes)
{
    ExpectVectors(kMailVectors);
    ExpectAnswers(kMailAnswers);
}

// In the last row Info takes ten bytes (0A): Lv 3 and four zero numbers, with the unset Name
// leaving no trace. Post follows as 28 02. ChallengeArena goes from key 08 straight to 18, since
// its nested field 2 is not set.
const Vector kArenaVectors[] = {
    {"Msg.ArenaRecord", {}, "08 00 10 00 18 00 28 00 30 00"},
    {"Msg.Arena", {}, "10 00 18 00 20 00 30 00 38 00 40 00 48 00"},
    {"Msg.ArenaData", {}, "18 00"},
    {"Msg.FightData", {}, "28 00 30 00"},
    {"Msg.ChallengeArena", {{"Slot", "5"}}, "08 05 18 00"},
    {"Msg.ChallengeResult", {{"Result", "1"}}, "08 01 18 00 20 00"},
    {"Msg.HeadInfo", {{"Name", "ab"}, {"Lv", "3"}}, "0A 02 61 62 10 03 18 00 20 00 28 00 30 00"},
    {"Msg.FightData", {{"Info", "{Lv=3}"}, {"Post", "2"}}, "22 0A 10 03 18 00 20 00 28 00 30 00 28 02 30 00"},
};
// Keys 0A and 12 pick the list for each entry, so Slot 1 and Slot 3 meet in Arena and Slot 2 goes
// to Ten. The entries' own Record lists show as [] too, although no bytes for them arrived.
const Answer kArenaAnswers[] = {
    // Alternating keys fill each list in the wire order of its own entries.
    {"Msg.ArenaData", "0A 02 10 01 12 02 10 02 0A 02 10 03", "Arena=[{Slot=1+ Record=[]},{Slot=3+ Record=[]}]+ Ten=[{Slot=2+ Record=[]}]+"},
    {"Msg.ArenaData", "18 05", "Arena=[] Ten=[] Time=5+"},
    // Info twice: one header, a field only the first carried kept.
    {"Msg.FightData", "22 04 0A 02 61 62 22 02 10 03", "Hero=[] Rune=[] Info={Name=\"ab\"+ Lv=3+}+"},
    // A challenge answer without Data decodes; the screen must not reach the absent line-up.
    {"Msg.ChallengeArena", "18 03", "Result=3+"},
};

TEST(MsgArenaBodies, TravelAsTheirBytes)
{
    ExpectVectors(kArenaVectors);
    ExpectAnswers(kArenaAnswers);
}

// Openrune repeats its key 28 before each number. Id 1201 is B1 09: 0x31 + 9 * 128.
const Vector kAltarVectors[] = {
    {"Msg.AltarReward", {{"Type", "1"}, {"Pay", "1"}}, "08 01 10 01"},
    {"Msg.BroadCast", {{"Content", "abc"}}, "08 00 12 03 61 62 63 18 00"},
    {"Msg.Runes", {{"Openrune", "[3,7]"}}, "10 00 18 00 28 03 28 07"},
    {"Msg.Rune", {{"Slot", "3"}, {"Id", "1201"}}, "08 03 10 B1 09"},
    {"Msg.StarBox", {{"Id", "2"}, {"Num", "1"}}, "08 02 10 01"},
};
// The first two rows carry the same numbers 3 and 7. Under the repeated key 28 both are read;
// packed behind 2A they are skipped as a field of the wrong wire type.
const Answer kAltarAnswers[] = {
    {"Msg.Runes", "28 03 28 07", "Rune=[] Openrune=[3,7]+"},
    {"Msg.Runes", "2A 02 03 07", "Rune=[] Openrune=[]"},
    {"Msg.Runes", "22 04 08 03 10 07", "Rune=[{Slot=3+ Id=7+}]+ Openrune=[]"},
    {"Msg.Altar", "58 02", "GoldPrize=2+"},
};

TEST(MsgAltarBodies, TravelAsTheirBytes)
{
    ExpectVectors(kAltarVectors);
    ExpectAnswers(kAltarAnswers);
}

// Tname is set to an empty string and therefore travels as 3A 00; leaving it out of the row would
// drop those two bytes.
const Vector kPrizeVectors[] = {
    {"Msg.SignPrize", {{"Result", "1"}}, "08 01"},
    {"Msg.Chat", {{"Type", "1"}, {"Content", "hi"}, {"Tname", ""}}, "08 01 18 00 20 00 28 00 32 02 68 69 3A 00 40 00 48 00 58 00"},
    {"Msg.LvPrize", {{"Lv", "10"}}, "08 0A 10 00"},
    {"Msg.TimeLvPrize", {{"Id", "3"}}, "08 03"},
    {"Msg.VipPrize", {{"Type", "1"}, {"Lv", "2"}}, "08 01 10 02 18 00"},
};
// The 52 00 in the middle is an entry of its own, so the list has three strings and the empty one
// keeps its place.
const Answer kPrizeAnswers[] = {
    {"Msg.Chat", "52 01 61 52 00 52 01 62", "BtnValue=[\"a\",\"\",\"b\"]+"},
    {"Msg.Chat", "", "BtnValue=[]"},
    {"Msg.VipPrize", "18 04", "Result=4+"},
};

TEST(MsgPrizeBodies, TravelAsTheirBytes)
{
    ExpectVectors(kPrizeVectors);
    ExpectAnswers(kPrizeAnswers);
}

// Owner {} carries the ten bytes of an empty PlayerCity, the same as the first row, behind 2A 0A.
// In ShowCity each number has its own key and its own length: 20 03, then 20 AC 02.
const Vector kCityVectors[] = {
    {"Msg.PlayerCity", {}, "08 00 18 00 20 00 28 00 30 00"},
    {"Msg.City", {}, "10 00 18 00 20 00 30 00 38 00 40 00 48 00"},
    {"Msg.City", {{"Owner", "{}"}}, "10 00 18 00 20 00 2A 0A 08 00 18 00 20 00 28 00 30 00 30 00 38 00 40 00 48 00"},
    {"Msg.MyCityData", {}, "18 00"},
    {"Msg.MyCity", {}, "10 00 18 00 28 00 30 00"},
    {"Msg.MyCity", {{"ShowCity", "[3,300]"}}, "10 00 18 00 20 03 20 AC 02 28 00 30 00"},
    {"Msg.AttackCity", {{"Id", "7"}}, "08 07 10 00"},
    {"Msg.AttackCityResult", {{"Result", "2"}}, "08 02 10 00 18 00"},
    {"Msg.EnterCity", {{"Result", "1"}}, "08 01"},
    {"Msg.GiveUpCity", {{"Id", "5"}}, "08 05"},
};
// The packed ShowCity is skipped by its length of 3, which covers 03 and the two bytes of 300
// together. City 5 stays ahead of city 2, as they were sent.
const Answer kCityAnswers[] = {
    {"Msg.MyCity", "22 03 03 AC 02", "ShowCity=[]"},
    // Wire order kept; the receiver sorts.
    {"Msg.MyCityData", "12 02 18 05 12 02 18 02", "ShowCity=[{CityId=5+},{CityId=2+}]+"},
    // A result 0 without Owner decodes; the city screen must not reach the absent owner.
    {"Msg.AttackCity", "10 00", "Result=0+"},
};

TEST(MsgCityBodies, TravelAsTheirBytes)
{
    ExpectVectors(kCityVectors);
    ExpectAnswers(kCityAnswers);
}

// Id 12345 is B9 60: 0x39 + 0x60 * 128 = 57 + 12288. An unset nested message leaves a gap in the
// keys, as in ReqFriend, where 18 follows 08 directly.
const Vector kFriendVectors[] = {
    {"Msg.Friend", {}, "08 00 20 00 28 00 30 00"},
    {"Msg.Friend", {{"Fid", "9"}, {"Fname", "ab"}, {"State", "1"}}, "08 09 12 02 61 62 20 00 28 00 30 01"},
    {"Msg.Friends", {}, "10 00 18 00"},
    {"Msg.SearchFriend", {}, ""},
    {"Msg.Pinfo", {}, "08 00 18 00 20 00 28 00 30 00 38 00"},
    {"Msg.SearchFriend", {{"Sname", "ab"}}, "0A 02 61 62"},
    {"Msg.ReqFriend", {{"Fid", "9"}}, "08 09 18 00"},
    {"Msg.AddFriend", {{"Fid", "9"}, {"Flag", "1"}}, "08 09 18 01 20 00"},
    {"Msg.BanFriend", {{"Fid", "9"}, {"Flag", "2"}}, "08 09 18 02"},
    // Friend look-up.
    {"Msg.LookUpInfo", {{"Id", "12345"}}, "08 B9 60 20 00"},
    {"Msg.DelFriend", {{"Id", "300"}}, "08 AC 02"},
    {"Msg.HeroInfo", {{"Id", "1"}, {"HeroId", "2"}, {"Lv", "3"}, {"Leader", "1"}}, "08 01 10 02 18 03 28 01"},
};
// Keys 22, 2A and 32 feed three lists, and the late 22 still goes to Myfriends. In the last row 12
// means Info outside and Name inside, depending on which length encloses it. The two Info parts
// merge: PlayerId comes from the first, Name from the second.
const Answer kFriendAnswers[] = {
    {"Msg.Friends", "22 02 08 01 2A 02 08 02 32 02 08 03 22 02 08 04", "Myfriends=[{Fid=1+},{Fid=4+}]+ Reqfriends=[{Fid=2+}]+ Banfriends=[{Fid=3+}]+"},
    {"Msg.Friends", "", "Myfriends=[] Reqfriends=[] Banfriends=[]"},
    {"Msg.ReqFriend", "12 02 08 09 18 00", "Rfriend={Fid=9+}+ Result=0+"},
    // Field 4, which the table leaves out, is skipped.
    {"Msg.HeroInfo", "08 01 10 02 20 07 18 03 28 01", "Id=1+ HeroId=2+ Lv=3+ Leader=1+"},
    {"Msg.LookUpInfo", "08 05", "Id=5+ Heros=[]"},
    {"Msg.LookUpInfo", "12 02 08 07 12 03 12 01 61", "Info={PlayerId=7+ Name=\"a\"+}+ Heros=[]"},
};

TEST(MsgFriendBodies, TravelAsTheirBytes)
{
    ExpectVectors(kFriendVectors);
    ExpectAnswers(kFriendAnswers);
}

// _Id comes first as 0A 03 and its three letters. Without it the body starts at 10, since an unset
// string is not written. Id 2001 is D1 0F: 0x51 + 15 * 128.
const Vector kTaskVectors[] = {
    {"Msg.FinishTask", {{"Id", "1001"}}, "08 E9 07 10 00"},
    {"Msg.FinishAchievement", {{"Id", "2001"}}, "08 D1 0F 10 00"},
    {"Msg.Task", {}, "10 00 18 00 20 00 28 00 30 00 38 00 40 00"},
    {"Msg.Task", {{"_Id", "abc"}, {"TaskId", "1001"}, {"Type", "4"}, {"Num", "3"}}, "0A 03 61 62 63 10 00 18 00 20 E9 07 28 04 30 03 38 00 40 00"},
    {"Msg.Achievement", {{"AchId", "5"}}, "10 00 18 00 20 05 28 00 30 00 38 00"},
};
// The first row is the body written for the same Task above. Each number arrives, so even the
// zeros carry a plus, unlike the shorter bodies where a missing number is not shown.
const Answer kTaskAnswers[] = {
    {"Msg.Task", "0A 03 61 62 63 10 00 18 00 20 E9 07 28 04 30 03 38 00 40 00",
     "_Id=\"abc\"+ PlayerId=0+ Sid=0+ TaskId=1001+ Type=4+ Num=3+ State=0+ Pretask=0+"},
    {"Msg.TaskData", "", "Tasks=[]"},
    {"Msg.AchievementData", "0A 02 20 05 0A 02 20 06", "Aches=[{AchId=5+},{AchId=6+}]+"},
};

TEST(MsgTaskBodies, TravelAsTheirBytes)
{
    ExpectVectors(kTaskVectors);
    ExpectAnswers(kTaskAnswers);
}

// The rank entry is 18 bytes long, hence 12 12: a key and then a length that happen to look alike.
// Value 5000 is 88 27: 8 + 39 * 128.
const Vector kRankVectors[] = {
    {"Msg.RankDatas", {{"Type", "4"}}, "08 04"},
    {"Msg.RankDatas", {{"Type", "1"}}, "08 01"},
    {"Msg.RankDatas", {{"Type", "1"}, {"Rank", "[{Slot=1 PlayerId=7 Name=abc Lv=30 Camp=1 Value=5000 Head=0}]"}},
     "08 01 12 12 08 01 10 07 1A 03 61 62 63 20 1E 28 01 30 88 27 38 00"},
    {"Msg.Glory", {{"PlayerId", "7"}, {"Name", "a"}}, "10 00 18 00 20 00 28 07 32 01 61"},
};
// A missing list decodes to an empty one, not to an error.
const Answer kRankAnswers[] = {
    {"Msg.RankDatas", "08 01", "Type=1+ Rank=[]"},
    {"Msg.GloryDatas", "", "Shows=[]"},
};

TEST(MsgRankBodies, TravelAsTheirBytes)
{
    ExpectVectors(kRankVectors);
    ExpectAnswers(kRankAnswers);
}

// HeroLoad {} writes ten numbers, fields 2 to 11, and starts at 10 because nothing is set for
// field 1. Gold 100 fits in one byte, as values up to 127 do.
const Vector kActivityDungeonVectors[] = {
    {"Msg.StartActivityFB", {{"Id", "5"}}, "08 05 10 00"},
    {"Msg.ActivityFBResult", {{"Result", "1"}, {"Star", "3"}}, "08 01 10 03"},
    {"Msg.HeroLoadResult", {{"Result", "2"}}, "08 02"},
    {"Msg.HeroLoad", {}, "10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00"},
    {"Msg.AddGold", {{"Gold", "100"}}, "08 64"},
    {"Msg.StartHeroLoad", {{"Id", "3"}}, "08 03 10 00"},
};
// The first two rows differ only in the key before the item: 1A is skipped by its length and
// leaves Items empty, 12 is read.
const Answer kActivityDungeonAnswers[] = {
    // Rewards under the key the activity dungeon's result uses are not this class's.
    {"Msg.HeroLoadResult", "08 01 1A 02 08 05", "Result=1+ Items=[]"},
    {"Msg.HeroLoadResult", "08 01 12 02 08 05", "Result=1+ Items=[{Id=5+}]+"},
    {"Msg.HeroLoad", "10 05", "PlayerId=5+"},
    {"Msg.CleanHeroLoadPrize", "", "Items=[]"},
};

TEST(MsgActivityDungeonBodies, TravelAsTheirBytes)
{
    ExpectVectors(kActivityDungeonVectors);
    ExpectAnswers(kActivityDungeonAnswers);
}

// The largest 64-bit number takes ten bytes: nine FF carry 63 bits and the closing 01 the last
// one. The nested Change is 16 bytes long, hence 12 10.
const Vector kBossVectors[] = {
    {"Msg.BossFightResult", {{"Result", "1"}, {"Damage", "300"}}, "08 01 10 AC 02"},
    // Con above 32 bits.
    {"Msg.BossChange", {{"Con", "5000000000"}}, "08 80 E4 97 D0 12"},
    {"Msg.BossChange", {{"Con", "5000000000"}, {"Change", "{PlayerId=5 Name=abc Head=0 Lv=12 Damage=300 Slot=1}"}},
     "08 80 E4 97 D0 12 12 10 08 05 12 03 61 62 63 18 00 20 0C 28 AC 02 30 01"},
    {"Msg.RankBoss", {}, "20 00"},
    {"Msg.PlayerBoss", {}, "08 00 18 00 20 00 28 00 30 00"},
    {"Msg.BossData", {{"Con", "18446744073709551615"}, {"Id", "2"}}, "08 FF FF FF FF FF FF FF FF FF 01 18 02"},
    {"Msg.AttackBoss", {{"Damage", "300"}}, "08 AC 02"},
    {"Msg.Relive", {}, "08 00"},
};
// The last two rows send the same ten-byte varint. Con is 64 bits wide and takes it; Id is 32 bits
// wide, so decoding ends with the exception, whose name and message are the expected text.
const Answer kBossAnswers[] = {
    {"Msg.BossChange", "08 80 E4 97 D0 12", "Con=5000000000+"},
    {"Msg.RankBoss", "20 03", "Ten=[] BossId=3+"},
    // Kill twice: one record, the second merged into it.
    {"Msg.RankBoss", "12 02 08 05 12 02 28 07", "Kill={PlayerId=5+ Damage=7+}+ Ten=[]"},
    {"Msg.BossFinish", "1A 02 08 01 1A 02 08 02", "Items=[{Id=1+},{Id=2+}]+"},
    {"Msg.BossData", "08 FF FF FF FF FF FF FF FF FF 01", "Con=18446744073709551615+ Rank=[]"},
    {"Msg.BossData", "18 FF FF FF FF FF FF FF FF FF 01", "IOException: Got larger VarInt than 32bit unsigned"},
};

TEST(MsgBossBodies, TravelAsTheirBytes)
{
    ExpectVectors(kBossVectors);
    ExpectAnswers(kBossAnswers);
}

// 3001 is B9 17 (57 + 23 * 128) and 3020 is CC 17 (76 + 23 * 128), each behind its own key 20.
const Vector kGuideVectors[] = {
    {"Msg.Guide", {{"Guides", "[3001,3020]"}}, "10 00 18 00 20 B9 17 20 CC 17"},
    {"Msg.FinishGuide", {{"Id", "3033"}}, "08 D9 17"},
};
// A number sent twice is kept twice, in wire order: the list does not act as a set. The packed
// form behind 22 is skipped whole.
const Answer kGuideAnswers[] = {
    {"Msg.Guide", "20 B9 17 20 CC 17 20 B9 17", "Guides=[3001,3020,3001]+"},
    {"Msg.Guide", "22 04 B9 17 CC 17", "Guides=[]"},
    {"Msg.Guide", "", "Guides=[]"},
};

TEST(MsgGuideBodies, TravelAsTheirBytes)
{
    ExpectVectors(kGuideVectors);
    ExpectAnswers(kGuideAnswers);
}
}

// The dungeon, reward, progression, world, task and activity tables through their column lists,
// and the cell readers they share.
#include "Game/Data/ConfigsData.tav.h"

#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gamedata
{
using tavrec::vm::corlib::Dictionary;
using tavrec::vm::corlib::List;
using C = ConfigsData;
using RewardLine = ConfigsData::RewardLine;
using RefineLine = ConfigsData::RefineLine;
using CheckInLine = ConfigsData::CheckInLine;
using SystemGuideLine = ConfigsData::SystemGuideLine;

namespace
{
// The separator inside cells that hold a list. ReadRefineValue, ReadGiftTargets and
// ReadGuideChapters split at this character alone, so an ASCII comma in such a cell does not part
// its numbers.
constexpr char16_t kFullWidthComma = u'\uFF0C';

// `count` lenient numbers from the index on, appended to the row's list (made when the row has none).
template <class Row, class E, Ref<List<E>> Row::*list, int count, E (*parse)(std::u16string_view) = &LenientUint>
void AppendNumbers(Row& row, const RowCells& cells, int32_t index)
{
    // A list the row already has is kept and extended, so the reader works both for row types that
    // come with their list and for those that leave it null.
    if (row.*list == nullptr)
        row.*list = New<List<E>>();
    // Nothing is filtered out, zeros included, so in a list that began empty, element k is cell
    // index + k. With index 6 and count 3 the cells are 6, 7 and 8, and the caller's next column
    // has to be 9.
    for (int32_t k = 0; k < count; k++)
        (row.*list)->Add(parse(cells.View(index + k)));
}

// "a#b": (a, b, 0), each read as an int; any other count of pieces is the origin.
void ReadMapPosition(C::FB_Chapter& row, const RowCells& cells, int32_t index)
{
    // "120#45" gives (120, 45, 0), while "120" and "120#45#7" both give (0, 0, 0): a malformed
    // cell cannot be told from a real origin afterwards.
    Cells pieces = SplitText(cells.Get(index), {u'#'});
    row.pos = pieces->Length() == 2 ? ovrinengine::Vector3{static_cast<float>(C::intParse(pieces->Get(0))), static_cast<float>(C::intParse(pieces->Get(1))), 0}
                                    : ovrinengine::Vector3{0, 0, 0};
}


// The index parameter is unnamed because it is not used: the columns below hold positions in the
// whole line, not offsets from the reward's first cell as in ReadBossProperty and ReadCheckInDay.
// Moving the reward within the line means changing every number here. Column 5 is not read.
void ReadReward(RewardLine& line, const RowCells& cells, int32_t)
{
    using R = C::TxtReward;
    static constexpr Column<R> columns[] = {
        Uint<&R::itemId>(2), Uint<&R::itemType>(3), Uint<&R::num>(4), Uint<&R::addType>(6), Uint<&R::addFactor>(7),
        Uint<&R::broadcast>(8), Uint<&R::showSlot>(9), Uint<&R::teamReward>(10), Text<&R::desc>(11),
    };
    // Each line needs its own object, since ReadRewardGroups puts this very reference into the
    // group's list. A shared one would make all rewards of a group show the last line read.
    line.reward = New<R>();
    for (const Column<R>& column : columns)
        column.read(*line.reward.Get(), cells, column.index);
}

// A line with a group id opens that group (replacing an earlier one of the id); a line without one
// adds its reward to the group opened last, which must be stored.
void ReadRewardGroups(StringRef txt, const Ref<Dictionary<uint32_t, Ref<C::TxtFB_Reward>>>& table)
{
    // Starts at 0 on each call, so the first line has to carry a group id; nothing is carried over
    // from another reward table. Lines with groups "5", "", "" and "6" give group 5 three rewards
    // and group 6 one.
    uint32_t current = 0;
    ReadRowsInto<RewardLine>(txt, 12, {Text<&RewardLine::group>(0), Uint<&RewardLine::type>(1), Special<RewardLine>(2, &ReadReward)},
                             [&](RewardLine& line) {
                                 // The test is on the cell's text, not its number: "0" opens a
                                 // group with id 0, and only an empty cell continues the open one.
                                 if (line.group != u""_managed)
                                 {
                                     Ref<C::TxtFB_Reward> group = New<C::TxtFB_Reward>();
                                     group->id = C::uintParse(line.group);
                                     // The type comes from the opening line alone. One given on a
                                     // continuing line is read into the RewardLine and then
                                     // dropped.
                                     group->type = line.type;
                                     group->rewards->Add(line.reward);
                                     // The group is stored under the same parsed id that `current`
                                     // takes, so the continuing lines find it by lookup. Because
                                     // an opening line always stores a fresh group, reading the
                                     // asset again does not double the rewards.
                                     table->Set(group->id, group);
                                     current = group->id;
                                 }
                                 else
                                     table->Get(current)->rewards->Add(line.reward);
                             });
}
}

void ConfigsData::OnFB_ChapterBody(StringRef txt)
{
    using F = FB_Chapter;
    // The 18 is one more than the highest column read, 17. Every table in these loaders keeps the
    // two in step, counting the cells a Special reader takes, so a new last column means raising
    // this number too.
    ReadRows<F>(txt, 18,
                {StrictUint<&F::id_max_cat>(0), Text<&F::name>(1), Uint<&F::id_min_begin>(2), Uint<&F::section_num>(3), Text<&F::card>(4),
                 Uint<&F::rewards10>(5), Uint<&F::demand10>(6), Uint<&F::rewards20>(7), Uint<&F::demand20>(8), Uint<&F::rewards30>(9),
                 Uint<&F::demand30>(10), Uint<&F::type>(11), Uint<&F::nextChaperId>(12), Uint<&F::openLv>(13), Uint<&F::group>(14),
                 Text<&F::icon>(15), Special<F>(16, &ReadMapPosition), Text<&F::lvDesc>(17)},
                &F::id_max_cat, Statics()->cfg_FB_Chapter);
}

void ConfigsData::OnFB_SectionBody(StringRef txt)
{
    using S = FB_Section;
    // The MonsterTeam reader takes columns 6 to 8, which is why the list goes on at 9. DDialogue
    // gets the list made by OnDialogue, empty rather than null when the cell is empty.
    // Getcfg_section falls back on the first row loaded, so the order of lines in the asset
    // matters.
    ReadRows<S>(txt, 18,
                {Uint<&S::id>(0), Text<&S::name>(1), Text<&S::card>(2), Uint<&S::id_Chapter>(3), Uint<&S::challenge_num>(4),
                 Uint<&S::war_num>(5), Special<S>(6, &AppendNumbers<S, uint32_t, &S::MonsterTeam, 3>), Uint<&S::fixRewards>(9),
                 Uint<&S::ranReward>(10), Uint<&S::power>(11), Uint<&S::limitValue>(12), Uint<&S::nextSection>(13), Uint<&S::sectionLv>(14),
                 Text<&S::FB_Scene>(15), Special<S>(16, [](S& row, const RowCells& cells, int32_t at) { row.DDialogue = OnDialogue(cells.Get(at)); }),
                 Uint<&S::SceneID>(17)},
                &S::id, Statics()->cfg_FB_Section);
}

// The four reward loaders share one line format and one reader and differ only in the dictionary
// they fill. A change in ReadRewardGroups reaches all four, while the same group id may stand in
// several tables without clashing.
void ConfigsData::InitRewardBody(StringRef txt)
{
    ReadRewardGroups(txt, Statics()->cfg_Reward);
}

void ConfigsData::HerosRoadRewardBody(StringRef txt)
{
    ReadRewardGroups(txt, Statics()->cfg_herosroadReward);
}

void ConfigsData::InitChallengRewardBody(StringRef txt)
{
    ReadRewardGroups(txt, Statics()->cfg_challengReward);
}

void ConfigsData::InitCompoundRewardBody(StringRef txt)
{
    ReadRewardGroups(txt, Statics()->cfg_compoundReward);
}

// Splits a colon list of dialogue ids and leaves the zeros out: "101:0:102" gives 101 and 102. The
// position in the list therefore does not tell the position in the cell.
Ref<List<uint32_t>> ConfigsData::OnDialogueBody(StringRef str)
{
    Ref<List<uint32_t>> ids = New<List<uint32_t>>();
    // An empty cell gives a new empty list, so callers can walk the result without a null test and
    // no two rows share a list.
    if (str == u""_managed)
        return ids;
    Cells pieces = SplitText(str, {u':'});
    for (int32_t i = 0; i < pieces->Length(); i++)
        if (const uint32_t id = uintParse(pieces->Get(i)); id != 0)
            ids->Add(id);
    return ids;
}

// Progression and equipment.

void ConfigsData::initVipBody(StringRef txt)
{
    using V = TxtVip;
    ReadRows<V>(txt, 10,
                {Uint<&V::vipLv>(0), Uint<&V::needGlod>(1), Uint<&V::buySilverTime>(2), Uint<&V::buyPowerTime>(3), Uint<&V::buyChallengeTime>(4),
                 Uint<&V::buyWantedTime>(5), Uint<&V::buyArenaTime>(6), Uint<&V::dailyBonus>(7), Uint<&V::oneRewares>(8), Text<&V::desc>(9)},
                &V::vipLv, Statics()->cfg_vip);
}

void ConfigsData::InitConsumeTimeBody(StringRef txt)
{
    using T = TxtConsumeTime;
    ReadRows<T>(txt, 6, {Uint<&T::count>(0), Uint<&T::silver>(1), Uint<&T::power>(2), Uint<&T::challenge>(3), Uint<&T::wanted>(4), Uint<&T::arena>(5)},
                &T::count, Statics()->cfg_consumeTime);
}

void ConfigsData::InitSignInBody(StringRef txt)
{
    ReadRows<TxtSignIn>(txt, 2, {Uint<&TxtSignIn::time>(0), Uint<&TxtSignIn::rewardId>(1)}, &TxtSignIn::time, Statics()->cfg_signIn);
}

void ConfigsData::InitLevelUpRewardsBody(StringRef txt)
{
    using L = TxtLevelUpRewards;
    ReadRows<L>(txt, 2, {Uint<&L::lv>(0), Uint<&L::rewardsId>(1)}, &L::lv, Statics()->cfg_levelUpRewards);
}

void ConfigsData::InitHeadIconBody(StringRef txt)
{
    using H = TxtHeadIcon;
    // GetHeadIcon answers an unknown id with the first row loaded, so the asset's first line
    // doubles as the default icon.
    ReadRows<H>(txt, 3, {Uint<&H::id>(0), Uint<&H::vip>(1), Text<&H::icon>(2)}, &H::id, Statics()->cfg_headIcon);
}

void ConfigsData::InitHonorLvBody(StringRef txt)
{
    using H = TxtHonorLv;
    // Column 0 is not read: the key, lv, is the second cell of the line. The bonuses are read as
    // floats, unlike the whole numbers of the suit tables.
    ReadRows<H>(txt, 9,
                {Uint<&H::lv>(1), Text<&H::title>(2), Uint<&H::needHonor>(3), Float<&H::con>(4), Float<&H::attack>(5), Float<&H::phydef>(6),
                 Float<&H::magdef>(7), Float<&H::cri>(8)},
                &H::lv, Statics()->cfg_honorLv);
}

void ConfigsData::InitTeamSlotLvBody(StringRef txt)
{
    using T = TxtTeamSlotLv;
    ReadRows<T>(txt, 2, {Uint<&T::slot>(0), Uint<&T::lv>(1)}, &T::slot, Statics()->cfg_teamSlotLv);
}

void ConfigsData::InitOpenLvBody(StringRef txt)
{
    using O = TxtOpenLv;
    ReadRows<O>(txt, 3, {Uint<&O::action>(0), Uint<&O::lv>(1), Text<&O::desc>(2)}, &O::action, Statics()->cfg_openLv);
}

void ConfigsData::InitOpenRuneBody(StringRef txt)
{
    using O = TxtOpenRune;
    ReadRows<O>(txt, 2, {Uint<&O::sectionId>(0), Uint<&O::runeId>(1)}, &O::sectionId, Statics()->cfg_openRune);
}

void ConfigsData::InitOpenRefineBody(StringRef txt)
{
    using O = TxtOpenRefineProperty;
    // Columns 1 to 3 become the three entries of silver in that order, zeros kept, so an entry can
    // be picked by its position. InitRefine fills lockNum the same way.
    ReadRows<O>(txt, 4, {Uint<&O::color>(0), Special<O>(1, &AppendNumbers<O, uint32_t, &O::silver, 3>)}, &O::color, Statics()->cfg_openRefineProperty);
}

void ConfigsData::InitRefineBody(StringRef txt)
{
    using R = TxtRefine;
    ReadRows<R>(txt, 4, {Uint<&R::color>(0), Special<R>(1, &AppendNumbers<R, uint32_t, &R::lockNum, 3>)}, &R::color, Statics()->cfg_refine);
}

namespace
{

// The line's value: its number and a point for each non-empty cell of columns 2 to 6, "[x，y]"
// with the brackets read as spaces; a cell without the full-width comma lacks its y.
void ReadRefineValue(RefineLine& line, const RowCells& cells, int32_t index)
{
    // A new value per line, because the colour's entry keeps the reference after the line object
    // is done with.
    line.value = New<C::TxtRefineValue>();
    line.value->num = LenientUint(cells.View(index));
    // The index is 1 here, so the loop visits columns 2 to 6, the five cells after the number.
    for (int32_t at = index + 1; at <= index + 5; at++)
    {
        // A copy is needed because the brackets are overwritten in place, while the view looks
        // into text the row does not own for writing.
        std::u16string cell(cells.View(at));
        // An empty cell adds no point, so the list can be shorter than five and a point's position
        // does not tell its column.
        if (cell.empty())
            continue;
        // The brackets are blanked, not cut out: "[3，8]" becomes " 3，8 " and splits into " 3" and
        // "8 ". The number reader gets the pieces with those spaces still on them.
        std::replace(cell.begin(), cell.end(), u'[', u' ');
        std::replace(cell.begin(), cell.end(), u']', u' ');
        Cells parts = SplitText(String::NewFromUtf16(cell.data(), static_cast<int32_t>(cell.size())), {kFullWidthComma});
        const float x = static_cast<float>(C::uintParse(parts->Get(0)));
        const float y = static_cast<float>(C::uintParse(parts->Get(1)));
        line.value->values->Add(ovrinengine::Vector2{x, y});
    }
}
}

void ConfigsData::InitRefinePropertyBody(StringRef txt)
{
    // The lines of one colour follow each other; the colour coming again later starts afresh.
    bool open = false;
    // The separate `open` flag is needed because 0 is a possible colour. Without it, a first line
    // of colour 0 would equal this starting value and look for an entry that has not been stored
    // yet.
    uint32_t openColor = 0;
    ReadRowsInto<RefineLine>(txt, 7, {Uint<&RefineLine::color>(0), Special<RefineLine>(1, &ReadRefineValue)}, [&](RefineLine& line) {
        const Ref<Dictionary<uint32_t, Ref<TxtRefineProperty>>>& table = Statics()->cfg_refineProperty;
        // Only the colour of the line before counts, not whether the table has the colour. Lines
        // coloured 1, 1, 2, 1 leave colour 2 with one value and colour 1 with the last line's
        // value alone, so an asset must keep the lines of a colour together.
        if (open && line.color == openColor)
            return table->Get(openColor)->Property->Add(line.value);
        Ref<TxtRefineProperty> entry = New<TxtRefineProperty>();
        entry->color = line.color;
        entry->Property->Add(line.value);
        // The entry is stored before its colour becomes the open one, since the following lines
        // reach it through the table. A second load replaces each colour at its first line instead
        // of adding to the old values.
        table->Set(line.color, entry);
        open = true;
        openColor = line.color;
    });
}

void ConfigsData::InitHeroSuitBody(StringRef txt)
{
    using H = TxtHeroSuit;
    ReadRows<H>(txt, 6, {Uint<&H::id>(0), Uint<&H::lv>(1), Uint<&H::heroNum>(2), Uint<&H::con>(3), Uint<&H::attack>(4), Uint<&H::cri>(5)}, &H::id,
                Statics()->cfg_heroSuit);
}

void ConfigsData::InitAwakeSuitBody(StringRef txt)
{
    using A = TxtAwakeSuit;
    ReadRows<A>(txt, 6, {Uint<&A::id>(0), Uint<&A::lv>(1), Uint<&A::awakeNum>(2), Uint<&A::con>(3), Uint<&A::attack>(4), Uint<&A::ciradd>(5)}, &A::id,
                Statics()->cfg_awakeSuit);
}

void ConfigsData::InitResolveBody(StringRef txt)
{
    using R = gamedata::TxtResolve;
    // These rows are the namespace's own TxtResolve, which GetTxtResolve hands back as a value and
    // not as a reference. A lookup in an empty table therefore gives an empty record where the
    // other tables give null.
    ReadRows<R>(txt, 3, {Uint<&R::heroId>(0), Uint<&R::itemId>(1), Uint<&R::value>(2)}, &R::heroId, Statics()->cfg_resolve);
}

void ConfigsData::InitArenaRankRewardBody(StringRef txt)
{
    using A = TxtArenaRankReward;
    ReadRows<A>(txt, 3, {Uint<&A::no>(0), Uint<&A::rewardNo>(1), Text<&A::noDesc>(2)}, &A::no, Statics()->cfg_arena_rankReward);
}

// The world, its dungeons and battles.

void ConfigsData::InitCityBody(StringRef txt)
{
    using T = TxtCity;
    // Column 3 is passed over: type is column 2 and ownTime column 4. The gap has to stay when
    // columns are added.
    ReadRows<T>(txt, 9,
                {Uint<&T::id>(0), Text<&T::cityName>(1), Uint<&T::type>(2), Uint<&T::ownTime>(4), Uint<&T::silver>(5), Uint<&T::maxSilver>(6),
                 Uint<&T::useNum>(7), Text<&T::cityIcon>(8)},
                &T::id, Statics()->cfg_city);
}

// Adds one slot to the list it is given, which is the owner's own list and not a copy. "12:3" adds
// a slot with id 12 and type 3.
void AppendTeamSlot(Ref<List<Ref<ConfigsData::Team>>> team, StringRef data)
{
    Ref<ConfigsData::Team> entry = New<ConfigsData::Team>();
    // Empty data still adds a slot, with id and type left as a new Team has them, so later slots
    // keep their positions.
    if (data != u""_managed)
    {
        Cells parts = SplitText(data, {u':'});
        // Non-empty data must have at least two parts; what follows a second colon is not looked
        // at. Both parts are read before the slot is added, so an error here leaves the team list
        // unchanged.
        entry->id = StrictUintParse(ViewOf(parts->Get(0)));
        entry->type = StrictUintParse(ViewOf(parts->Get(1)));
    }
    team->Add(entry);
}

// Changes the row in place and returns the same reference, so the result is a convenience and not
// a new row. The row must exist and have its team list; set_monster_team_slot works the same way.
Ref<ConfigsData::TxtCityMap> ConfigsData::set_CityMap_slotBody(Ref<TxtCityMap> info, StringRef Data)
{
    AppendTeamSlot(info->team, Data);
    return info;
}

Ref<ConfigsData::MonsterTeam> ConfigsData::set_monster_team_slotBody(Ref<MonsterTeam> info, StringRef Data)
{
    AppendTeamSlot(info->team, Data);
    return info;
}

void ConfigsData::InitCityMapBody(StringRef txt)
{
    using T = TxtCityMap;
    // The team slots begin at column 2 and leader is read at 8, so no other reader here touches
    // columns 2 to 7.
    ReadRows<T>(txt, 10,
                {StrictUint<&T::id>(0), StrictUint<&T::CityID>(1), Special<T>(2, &ReadTeamSlots<T>), Uint<&T::leader>(8), Float<&T::lv>(9)},
                &T::id, Statics()->cfg_CityMap);
}

// Turns a cell of entries joined by '&' into a list of effects. "1:fx:10:0:5&2:smoke:3:4:6" gives
// two, the first with maptype 1, effname "fx" and the numbers 10, 0 and 5. An empty cell gives an
// empty list.
Ref<List<Ref<ConfigsData::minEffmap>>> ConfigsData::GetSceneHBody(StringRef fileText)
{
    Ref<List<Ref<minEffmap>>> effects = New<List<Ref<minEffmap>>>();
    Cells entries = SplitText(fileText, {u'&'});
    for (int32_t i = 0; i < entries->Length(); i++)
    {
        StringRef entry = entries->Get(i);
        // Skips what is too short to be an entry, such as the empty piece after a closing '&' or a
        // lone carriage return left at the end of the line.
        if (entry->length < 2)
            continue;
        // The carriage return is a separator as well because InitSceneMap reads this cell from the
        // end of the line. In a file with CRLF line ends it would otherwise stay attached to the
        // last number.
        Cells parts = SplitText(entry, {u':', u'\r'});
        Ref<minEffmap> effect = New<minEffmap>();
        // An entry that passed the length test must have all five parts, in this order. Any
        // further piece, such as the empty one after a carriage return, is ignored.
        effect->maptype = intParse(parts->Get(0));
        effect->effname = parts->Get(1);
        effect->X = intParse(parts->Get(2));
        effect->Y = intParse(parts->Get(3));
        effect->Z = intParse(parts->Get(4));
        effects->Add(effect);
    }
    return effects;
}

void ConfigsData::InitSceneMapBody(StringRef txt)
{
    using S = SceneMap;
    // Column 6 is not read, and the effects come from column 7, the line's last. minEff takes a
    // new list for each row, so it is empty and not null for a scene without effects.
    ReadRows<S>(txt, 8,
                {StrictUint<&S::ID>(0), Text<&S::name>(1), Text<&S::map_name>(2), StrictUint<&S::boshu>(3), Int<&S::start_pos>(4),
                 Text<&S::mainEffname>(5), Special<S>(7, [](S& row, const RowCells& cells, int32_t at) { row.minEff = GetSceneH(cells.Get(at)); })},
                &S::ID, Statics()->cfg_SceneMap);
}

void ConfigsData::InitRuneAIBody(StringRef txt)
{
    using R = TxtRuneAI;
    // AImutex alone is read as a signed number. GetRuneAI gives the first row loaded for an
    // unknown id, so the first line also serves as the fallback.
    ReadRows<R>(txt, 7,
                {Uint<&R::ID>(0), Text<&R::name>(1), Uint<&R::AIpri1>(2), Uint<&R::AIpri2>(3), Uint<&R::AIpri3>(4), Uint<&R::AIpriority>(5),
                 Int<&R::AImutex>(6)},
                &R::ID, Statics()->cfg_RuneAI);
}

void ConfigsData::InitChallengeFBBody(StringRef txt)
{
    using T = TxtChallengeFB;
    // Columns 1 to 3 are passed over. The monster list takes 6 to 8, zeros kept, so a monster's
    // position in the list is its position in the line.
    ReadRows<T>(txt, 13,
                {Uint<&T::id>(0), Uint<&T::opneLv>(4), Uint<&T::num>(5), Special<T>(6, &AppendNumbers<T, uint32_t, &T::monster, 3>),
                 Uint<&T::reward>(9), Uint<&T::dropItem>(10), Uint<&T::scene>(11), Text<&T::icon>(12)},
                &T::id, Statics()->cfg_ChallengeFb);
}

namespace
{
// Eleven stats of columns 7 to 17; the property's own id stays 0.
void ReadBossProperty(C::TxtBossData& row, const RowCells& cells, int32_t index)
{
    using P = C::TxtProperty;
    // These are offsets from the reader's index, not positions in the line: with index 7, con is
    // column 7 and pen, at offset 10, is column 17. The whole block can move by changing the one
    // number in InitBossData.
    static constexpr Column<P> columns[] = {
        Uint<&P::con>(0), Uint<&P::attack>(1), Uint<&P::phydef>(2), Uint<&P::magdef>(3), Uint<&P::hit>(4), Uint<&P::rat>(5),
        Uint<&P::cri>(6), Uint<&P::criadd>(7), Uint<&P::res>(8), Uint<&P::blo>(9), Uint<&P::pen>(10),
    };
    row.property = New<P>();
    for (const Column<P>& column : columns)
        column.read(*row.property.Get(), cells, index + column.index);
}
}

void ConfigsData::InitBossDataBody(StringRef txt)
{
    using B = TxtBossData;
    ReadRows<B>(txt, 18,
                {Uint<&B::id>(0), Text<&B::name>(1), Uint<&B::atACT>(2), Uint<&B::atType>(3), Text<&B::ACT>(4), Uint<&B::norAttack>(5),
                 Uint<&B::skill>(6), Special<B>(7, &ReadBossProperty)},
                &B::id, Statics()->cfg_bossData);
}

void ConfigsData::InitBossRewardBody(StringRef txt)
{
    using B = TxtBossRewards;
    ReadRows<B>(txt, 3, {Uint<&B::id>(0), Uint<&B::rewardsId>(1), Text<&B::desc>(2)}, &B::id, Statics()->cfg_bossReward);
}

void ConfigsData::InitHeroRoadDataBody(StringRef txt)
{
    using H = TxtHerosRoad;
    ReadRows<H>(txt, 10,
                {Uint<&H::id>(0), Uint<&H::monsterId>(1), Uint<&H::fixReward>(2), Uint<&H::dropReward>(3), Text<&H::desc>(4), Uint<&H::group>(5),
                 Text<&H::name>(6), Text<&H::sectionName>(7), Uint<&H::mapID>(8), Uint<&H::lv>(9)},
                &H::id, Statics()->cfg_herosRoad);
}

namespace
{
// Holds the one cell kept of each line. The table is a plain list of ids, so no row object
// outlives the reading.
struct DungeonHeroLine
{
    uint32_t id = 0;
};
}

void ConfigsData::InitDungeoHeroBody(StringRef txt)
{
    // The one table read afresh each time: the list is replaced, not extended.
    Ref<List<uint32_t>> ids = New<List<uint32_t>>();
    // The new list is in place before the first line is read. If reading breaks off, it holds the
    // ids read so far, and whoever kept the former list still has that one unchanged.
    Statics()->cfg_dungeoHero = ids;
    // The ids go in line order with zeros and repeats kept. Extending the existing list instead
    // would double every id when the table is loaded again.
    ReadRowsInto<DungeonHeroLine>(txt, 3, {Uint<&DungeonHeroLine::id>(2)}, [&](DungeonHeroLine& line) { ids->Add(line.id); });
}

void ConfigsData::InitDialogueBody(StringRef txt)
{
    using D = TxtDialogue;
    ReadRows<D>(txt, 6,
                {Uint<&D::ID>(0), Uint<&D::Car_ID>(1), Uint<&D::Aspect>(2), Uint<&D::PlayTime>(3), Uint<&D::Wavenumber>(4), Text<&D::Dialoguebase>(5)},
                &D::ID, Statics()->cfg_dialogue);
}

// Tasks, guides, talents and texts.

namespace
{
// Three rewards from column 9 on, each kept only when its cells pass the test, by text: the first
// needs an id and a value other than "0", the other two an id other than "" and "0".
void ReadTaskRewards(C::TxtTask& row, const RowCells& cells, int32_t index)
{
    // Each reward is an id and a value side by side: with index 9 the pairs are columns 9 and 10,
    // 11 and 12, 13 and 14. That is why nextTaskID is read at 15.
    for (int32_t reward = 0; reward < 3; reward++)
    {
        const std::u16string_view id = cells.View(index + 2 * reward);
        const std::u16string_view value = cells.View(index + 2 * reward + 1);
        // The first pair is tested on its value, the others on their id. Id "0" with value "5" is
        // kept as the first reward but dropped as the second; id "7" with value "0" is dropped as
        // the first but kept as the second. The match is exact, so "00" does not count as "0".
        const bool kept = reward == 0 ? !id.empty() && value != u"0" : !id.empty() && id != u"0";
        if (!kept)
            continue;
        Ref<C::TxtTaskRewards> entry = New<C::TxtTaskRewards>();
        entry->id = LenientUint(id);
        entry->value = LenientUint(value);
        // Dropped pairs leave no gap, so a reward's place in the list does not tell its pair. The
        // list itself must come with the row, as it is not made here.
        row.rewards->Add(entry);
    }
}

// Tasks and achievements use the same row type and these same columns, so a change here alters the
// reading of both assets. Column 4 is not read.
constexpr Column<C::TxtTask> kTaskColumns[] = {
    Uint<&C::TxtTask::id>(0), Text<&C::TxtTask::name>(1), Text<&C::TxtTask::icon>(2), Uint<&C::TxtTask::type>(3),
    Uint<&C::TxtTask::lv>(5), Uint<&C::TxtTask::eventType>(6), Uint<&C::TxtTask::target>(7), Uint<&C::TxtTask::taskTime>(8),
    Special<C::TxtTask>(9, &ReadTaskRewards), Uint<&C::TxtTask::nextTaskID>(15), Text<&C::TxtTask::desc>(16),
};
}

void ConfigsData::InitTaskBody(StringRef txt)
{
    ReadRows<TxtTask>(txt, 17, {kTaskColumns}, &TxtTask::id, Statics()->cfg_task);
}

// Same format as InitTask, but a dictionary of its own, so a task and an achievement may have the
// same id.
void ConfigsData::InitAchievementBody(StringRef txt)
{
    ReadRows<TxtTask>(txt, 17, {kTaskColumns}, &TxtTask::id, Statics()->cfg_achievement);
}

void ConfigsData::InitGuideTaskBody(StringRef txt)
{
    using G = TxtGuideTask;
    ReadRows<G>(txt, 5, {Uint<&G::id>(0), Text<&G::taskName>(1), Uint<&G::openLv>(2), Uint<&G::nextId>(3), Text<&G::desc>(4)}, &G::id,
                Statics()->cfg_guideTask);
}

void ConfigsData::InitGuideDialougeBody(StringRef txt)
{
    using G = TxtGuideDialouge;
    ReadRows<G>(txt, 2, {Uint<&G::id>(0), Text<&G::desc>(1)}, &G::id, Statics()->cfg_guideDialouge);
}

void ConfigsData::InitHOFGloryBody(StringRef txt)
{
    using H = TxtHOFGlory;
    ReadRows<H>(txt, 5, {Uint<&H::id>(0), Text<&H::title>(1), Uint<&H::type>(2), Uint<&H::value>(3), Text<&H::desc>(4)}, &H::id,
                Statics()->cfg_HOFGlory);
}

namespace
{
// Every part of the cell split at the full-width comma, parsed and appended in order, zeros too.
void ReadGiftTargets(C::TxtGift& row, const RowCells& cells, int32_t index)
{
    // "3，0，5" adds 3, 0 and 5 as they stand, where ReadGuideChapters would drop the zero and sort.
    // The Target list must come with the row.
    Cells parts = SplitText(cells.Get(index), {kFullWidthComma});
    for (int32_t i = 0; i < parts->Length(); i++)
        row.Target->Add(C::intParse(parts->Get(i)));
}
}

void ConfigsData::InitGiftBody(StringRef txt)
{
    using G = TxtGift;
    // All numbers here are signed, the key included, which matches the int32_t id GetTxtGift
    // takes. That lookup falls back on the first row loaded after logging an error, so the order
    // of lines matters.
    ReadRows<G>(txt, 13,
                {Int<&G::ID>(0), Text<&G::name>(1), Text<&G::describe>(2), Int<&G::I_GiftType>(3), Special<G>(4, &ReadGiftTargets), Int<&G::One_All>(5),
                 Int<&G::IS_percentage>(6), Int<&G::I_baifangshishu>(7), Int<&G::propertyADD>(8), Int<&G::I_ADDType>(9), Int<&G::I_gailv>(10),
                 Int<&G::I_teshu>(11), Int<&G::I_propertycorrcoef>(12)},
                &G::ID, Statics()->cfg_Gift);
}

namespace
{
// The one place that builds a gift entry, used by the table loader and by Gift, so both fill it
// alike. It adds without any test, and the row must already have its Giftteam list.
void AppendGift(C::TxtGiftlist& info, int32_t giftId, int32_t level)
{
    Ref<C::GiftTeam> entry = New<C::GiftTeam>();
    entry->Gift_id = giftId;
    entry->Juexing_LV = level;
    info.Giftteam->Add(entry);
}
}

Ref<ConfigsData::TxtGiftlist> ConfigsData::GiftBody(Ref<TxtGiftlist> info, int32_t Gift_id, int32_t LV)
{
    // The helper takes a plain reference, so the managed one goes through NotNull before it is
    // dereferenced. The caller's own row is extended and then returned.
    AppendGift(*NotNull(info.Get()), Gift_id, LV);
    return info;
}

void ConfigsData::InitGiftlistBody(StringRef txt)
{
    using G = TxtGiftlist;
    // Five (talent, awakening level) pairs, zeros too.
    ReadRows<G>(txt, 11,
                {Uint<&G::ID>(0), Special<G>(1, [](G& row, const RowCells& cells, int32_t at) {
                     // With the start at 1 the pairs are columns 1 and 2, 3 and 4, up to 9 and 10.
                     // All five are added every time, so entry k of a freshly read row is pair k
                     // of the line.
                     for (int32_t k = 0; k < 5; k++)
                         AppendGift(row, LenientInt(cells.View(at + 2 * k)), LenientInt(cells.View(at + 2 * k + 1)));
                 })},
                &G::ID, Statics()->cfg_Giftlist);
}

namespace
{
// The chapters split at the full-width comma, zeros left out, in ascending order.
void ReadGuideChapters(C::TxtItemGuide& row, const RowCells& cells, int32_t index)
{
    // The list is made before the cell is looked at, so an item without chapters has an empty list
    // and not null.
    row.chapterId = New<List<uint32_t>>();
    Cells parts = SplitText(cells.Get(index), {kFullWidthComma});
    std::vector<uint32_t> chapters;
    // "5，0，3" ends up as 3, 5. A chapter named twice stays twice, since only zeros are filtered.
    for (int32_t i = 0; i < parts->Length(); i++)
        if (const uint32_t chapter = C::uintParse(parts->Get(i)); chapter != 0)
            chapters.push_back(chapter);
    // The sort runs on a plain vector before anything enters the managed list, so the lowest
    // chapter comes first whatever the order in the cell.
    std::sort(chapters.begin(), chapters.end());
    for (uint32_t chapter : chapters)
        row.chapterId->Add(chapter);
}
}

void ConfigsData::InitItemGuideBody(StringRef txt)
{
    using G = TxtItemGuide;
    ReadRows<G>(txt, 2, {Uint<&G::itemId>(0), Special<G>(1, &ReadGuideChapters)}, &G::itemId, Statics()->cfg_itemGuide);
}

void ConfigsData::InitItemSystemGuideBody(StringRef txt)
{
    // A line with a system number opens its entry; a line with 0 adds its item to the open entry
    // unless the entry has it.
    uint32_t open = 0;
    using L = SystemGuideLine;
    ReadRowsInto<L>(txt, 3, {Text<&L::name>(0), Uint<&L::systemId>(1), Uint<&L::itemId>(2)}, [&](L& line) {
        const Ref<Dictionary<uint32_t, Ref<TxtItemSystemGuide>>>& table = Statics()->cfg_itemSystemGuide;
        // Since 0 means "continue", no entry can have system number 0, and the first line must
        // have another number: `open` starts at 0. Lines with (system, item) of (7, 1), (0, 2),
        // (0, 2) and (8, 3) give system 7 the items 1 and 2 and system 8 the item 3. The name on a
        // continuing line is ignored.
        if (line.systemId == 0)
        {
            // This is the stored entry's own list, so adding to it changes the table without
            // storing the entry again.
            Ref<List<uint32_t>> items = table->Get(open)->itemId;
            if (!items->Contains(line.itemId))
                items->Add(line.itemId);
            return;
        }
        Ref<TxtItemSystemGuide> entry = New<TxtItemSystemGuide>();
        entry->systemId = line.systemId;
        entry->name = line.name;
        entry->itemId = New<List<uint32_t>>();
        entry->itemId->Add(line.itemId);
        // An opening line always stores a new entry. A system number opened twice keeps only the
        // items from its later opening on, and the continuing lines go to that entry.
        table->Set(line.systemId, entry);
        open = line.systemId;
    });
}

void ConfigsData::InitLoadingTipsBody(StringRef txt)
{
    // Uses the same row type as InitTxtData but fills only ID and china; english stays as a new
    // row has it.
    ReadRows<Tips>(txt, 2, {Uint<&Tips::ID>(0), Text<&Tips::china>(1)}, &Tips::ID, Statics()->cfg_loadingTips);
}

void ConfigsData::InitNoticeBody(StringRef txt)
{
    using N = TxtNotice;
    // When a loading run ends, RefreshNotice rebuilds an open notice list from this table, so its
    // rows have to be complete by then.
    ReadRows<N>(txt, 5, {Uint<&N::id>(0), Text<&N::time>(1), Text<&N::title>(2), Text<&N::name>(3), Text<&N::desc>(4)}, &N::id,
                Statics()->cfg_notice);
}

void ConfigsData::InitNoShowStringBody(StringRef txt)
{
    using N = TxtNoShowString;
    ReadRows<N>(txt, 3, {Uint<&N::id>(0), Text<&N::bef>(1), Text<&N::aft>(2)}, &N::id, Statics()->cfg_noShowString);
}

namespace
{
// Rows after the header line only.
StringRef WithoutHeader(StringRef txt)
{
    const std::u16string_view text = ViewOf(NotNull(txt.Get()));
    const size_t end = text.find(u'\n');
    // A text without a line break is a header and nothing else, so no rows are left to read.
    if (end == std::u16string_view::npos)
        return u""_managed;
    // Copies what follows the first line break: in "head\nrow" the break is at 4 of 8 characters,
    // which leaves 8 - 4 - 1 = 3, "row". A text that ends at that break gives length 0.
    return String::NewFromUtf16(text.data() + end + 1, static_cast<int32_t>(text.size() - end - 1));
}
}

void ConfigsData::InitTxtDataBody(StringRef txt)
{
    // The title line has to go first because ID is read by the strict reader, which should meet
    // only numbers. An asset without a title line would lose its first row here.
    ReadRows<Tips>(WithoutHeader(txt), 3, {StrictUint<&Tips::ID>(0), Text<&Tips::china>(1), Text<&Tips::english>(2)}, &Tips::ID, Statics()->cfg_Data);
}

void ConfigsData::initStypeBody(StringRef txt)
{
    using S = Stype;
    ReadRows<S>(WithoutHeader(txt), 5,
                {StrictUint<&S::stype>(0), StrictFloat<&S::con>(1), StrictFloat<&S::attack>(2), StrictFloat<&S::phydef>(3), StrictFloat<&S::magdef>(4)},
                &S::stype, Statics()->cfg_stype);
    gamelogin::Debuger::Log(u"initStype"_managed);
}

// Activities and events.

namespace
{

// Offsets from the index, as in ReadBossProperty: with index 1 the day's fields are columns 1 to
// 5, after the group in column 0.
void ReadCheckInDay(CheckInLine& line, const RowCells& cells, int32_t index)
{
    using I = C::TxtCheckInfo;
    static constexpr Column<I> columns[] = {Uint<&I::day>(0), Uint<&I::type>(1), Uint<&I::itemId>(2), Uint<&I::itemNum>(3), Uint<&I::itemColor>(4)};
    // Made anew for each line, since the group's checkInfo list keeps the reference.
    line.day = New<I>();
    for (const Column<I>& column : columns)
        column.read(*line.day.Get(), cells, index + column.index);
}
}

void ConfigsData::InitCheckInRewardsBody(StringRef txt)
{
    // A group's days follow each other; a group coming again after another starts afresh.
    bool open = false;
    // As with the refine colours, the flag tells "no group yet" from a real group 0, which this
    // starting value alone could not.
    uint32_t openGroup = 0;
    ReadRowsInto<CheckInLine>(txt, 6, {Uint<&CheckInLine::group>(0), Special<CheckInLine>(1, &ReadCheckInDay)}, [&](CheckInLine& line) {
        const Ref<Dictionary<uint32_t, Ref<TxtCheckInRewards>>>& table = Statics()->cfg_checkInRewards;
        if (open && line.group == openGroup)
            return table->Get(openGroup)->checkInfo->Add(line.day);
        Ref<TxtCheckInRewards> entry = New<TxtCheckInRewards>();
        entry->groupId = line.group;
        entry->checkInfo = New<List<Ref<TxtCheckInfo>>>();
        entry->checkInfo->Add(line.day);
        // Stored before the group becomes the open one, because the days that follow are added
        // through the table. Groups 1, 1, 2 give group 1 two days and group 2 one.
        table->Set(line.group, entry);
        open = true;
        openGroup = line.group;
    });
}

namespace
{
// The lucky and the gold roller share this layout and row type, each with its own dictionary.
// Column 3 is not read. The angles are floats here, while InitCheckerboardAngle reads whole
// numbers.
constexpr Column<C::TxtLuckyRoller> kRollerColumns[] = {
    Uint<&C::TxtLuckyRoller::id>(0), Uint<&C::TxtLuckyRoller::itemId>(1), Uint<&C::TxtLuckyRoller::itemNum>(2),
    Float<&C::TxtLuckyRoller::minAngle>(4), Float<&C::TxtLuckyRoller::maxAngle>(5),
};
}

void ConfigsData::InitLuckyRollerBody(StringRef txt)
{
    ReadRows<TxtLuckyRoller>(txt, 6, {kRollerColumns}, &TxtLuckyRoller::id, Statics()->cfg_luckyRoller);
}

void ConfigsData::InitGoldRollerBody(StringRef txt)
{
    ReadRows<TxtLuckyRoller>(txt, 6, {kRollerColumns}, &TxtLuckyRoller::id, Statics()->cfg_open_goldRoller);
}

void ConfigsData::InitWantedBody(StringRef txt)
{
    // Group k's records go to element k - 1; a new group appends its dictionary, so the groups run
    // 1, 2, 3 ... in line order, and a reload appends further dictionaries.
    using W = TxtWanted;
    // Starts at 0, which no group may use: the first line has to differ from it so that a
    // dictionary is appended before any line looks one up.
    uint32_t group = 0;
    ReadRowsInto<W>(txt, 9,
                    {Uint<&W::type>(0), Uint<&W::id>(1), Text<&W::name>(2), Uint<&W::color>(3), Uint<&W::intensity>(4), Uint<&W::itemId>(6),
                     Uint<&W::itemNum>(7), Uint<&W::rewardAdd>(8)},
                    [&](Ref<W>& row) {
                        const Ref<List<Ref<Dictionary<uint32_t, Ref<W>>>>>& groups = Statics()->cfg_wanted;
                        // A change of type is the only sign of a new group. Starting from an empty
                        // list, types 1, 1, 2 append element 0, put the second row into element 1
                        // - 1 = 0, and append element 1. A gap or a different order in the types
                        // would break the link between type and position.
                        if (row->type != group)
                        {
                            Ref<Dictionary<uint32_t, Ref<W>>> records = New<Dictionary<uint32_t, Ref<W>>>();
                            records->Set(row->id, row);
                            groups->Add(records);
                            group = row->type;
                        }
                        else
                            groups->Get(static_cast<int32_t>(group) - 1)->Set(row->id, row);
                    });
}

void ConfigsData::InitDailyQuizBody(StringRef txt)
{
    using Q = TxtDailyQuiz;
    ReadRows<Q>(txt, 7,
                {Uint<&Q::id>(0), Uint<&Q::type>(1), Text<&Q::title>(2), Special<Q>(3, [](Q& row, const RowCells& cells, int32_t at) {
                     // The four answers are columns 3 to 6, added even when empty, so an answer's
                     // position in the list is its position in the line.
                     row.answer = New<List<StringRef>>();
                     for (int32_t k = 0; k < 4; k++)
                         row.answer->Add(cells.Get(at + k));
                 })},
                &Q::id, Statics()->cfg_dailyQuiz);
}

void ConfigsData::InitDailyQuizRewardBody(StringRef txt)
{
    using Q = TxtDailyQuizReward;
    ReadRows<Q>(txt, 2, {Uint<&Q::id>(0), Uint<&Q::num>(1)}, &Q::id, Statics()->cfg_dailyQuizRewards);
}

void ConfigsData::InitLivenessBody(StringRef txt)
{
    using L = TxtLiveness;
    ReadRows<L>(txt, 6, {Uint<&L::id>(0), Text<&L::title>(1), Uint<&L::eventType>(2), Text<&L::icon>(3), Uint<&L::num>(4), Uint<&L::livenessNum>(5)},
                &L::id, Statics()->cfg_liveness);
}

void ConfigsData::InitLivenessRewardsBody(StringRef txt)
{
    using L = TxtLivenessReward;
    ReadRows<L>(txt, 3, {Uint<&L::score>(0), Uint<&L::itemId>(1), Uint<&L::itemNum>(2)}, &L::score, Statics()->cfg_livenessRewards);
}

void ConfigsData::InitOnlineRewardsBody(StringRef txt)
{
    using O = TxtOnlineRewards;
    ReadRows<O>(txt, 5,
                {Uint<&O::id>(0), Special<O>(1, [](O& row, const RowCells& cells, int32_t at) {
                     // Two items as id and number pairs, columns 1 and 2, then 3 and 4. Both are
                     // always added, so a row with one reward still has a second item made from
                     // whatever its cells hold.
                     row.items = New<List<Ref<TxtItem>>>();
                     for (int32_t k = 0; k < 2; k++)
                     {
                         Ref<TxtItem> item = New<TxtItem>();
                         item->itemId = LenientUint(cells.View(at + 2 * k));
                         item->itemNum = LenientUint(cells.View(at + 2 * k + 1));
                         row.items->Add(item);
                     }
                 })},
                &O::id, Statics()->cfg_onlineRewards);
}

void ConfigsData::InitMonCheckInBody(StringRef txt)
{
    using M = TxtMonCheckIn;
    ReadRows<M>(txt, 6, {Uint<&M::day>(0), Uint<&M::vip>(1), Uint<&M::multiple>(2), Uint<&M::itemId>(3), Uint<&M::itemNum>(4), Uint<&M::itemColor>(5)},
                &M::day, Statics()->cfg_monCheckInRewards);
}

void ConfigsData::InitMonCheckInChangeBody(StringRef txt)
{
    using M = TxtMonCheckInChange;
    ReadRows<M>(txt, 3, {Uint<&M::mon>(0), Uint<&M::itemId>(1), Uint<&M::itemNum>(2)}, &M::mon, Statics()->cfg_monCheckInChange);
}

void ConfigsData::InitCheckerboardBody(StringRef txt)
{
    using B = TxtCheckerboard;
    ReadRows<B>(txt, 4, {Uint<&B::slot>(0), Uint<&B::itemId>(1), Uint<&B::itemNum>(2), Uint<&B::itemColor>(3)}, &B::slot, Statics()->cfg_checkerboard);
}

void ConfigsData::InitCheckerboardAngleBody(StringRef txt)
{
    using A = TxtCheckerboardAngle;
    ReadRows<A>(txt, 3, {Uint<&A::id>(0), Uint<&A::minAngle>(1), Uint<&A::maxAngle>(2)}, &A::id, Statics()->cfg_checkerboardAngle);
}

void ConfigsData::InitOpenActivitiesBody(StringRef txt)
{
    using O = TxtOpenActivities;
    ReadRows<O>(txt, 6,
                {Uint<&O::id>(0), Text<&O::activitiesNmae>(1), Uint<&O::startTime>(2), Text<&O::startDesc>(3), Uint<&O::endTime>(4), Text<&O::endDesc>(5)},
                &O::id, Statics()->cfg_OpenActivities);
}

namespace
{
// The consume ranking and the limited level-up share these columns and the row type; only their
// dictionaries differ.
constexpr Column<C::TxtOpenService> kOpenServiceColumns[] = {
    Uint<&C::TxtOpenService::id>(0), Uint<&C::TxtOpenService::parameter>(1), Uint<&C::TxtOpenService::rewardId>(2),
};
}

void ConfigsData::InitOpenSerConsumeRankBody(StringRef txt)
{
    ReadRows<TxtOpenService>(txt, 3, {kOpenServiceColumns}, &TxtOpenService::id, Statics()->cfg_open_consumeRank);
}

void ConfigsData::InitLimitedLvUpBody(StringRef txt)
{
    ReadRows<TxtOpenService>(txt, 3, {kOpenServiceColumns}, &TxtOpenService::id, Statics()->cfg_open_limitedLvUp);
}

void ConfigsData::InitCornucopiaBody(StringRef txt)
{
    using T = TxtCornucopia;
    // The three magnifications are columns 2 to 4, kept in line order with zeros, under the key
    // num from column 0.
    ReadRows<T>(txt, 5, {Uint<&T::num>(0), Uint<&T::gold>(1), Special<T>(2, &AppendNumbers<T, uint32_t, &T::magnification, 3>)}, &T::num,
                Statics()->cfg_open_cornucopia);
}

void ConfigsData::InitGrowUpBody(StringRef txt)
{
    using G = TxtGrowUp;
    ReadRows<G>(txt, 4, {Uint<&G::id>(0), Uint<&G::lv>(1), Uint<&G::itemId>(2), Uint<&G::itemNum>(3)}, &G::id, Statics()->cfg_growUp);
}

void ConfigsData::InitCtsConsumeBody(StringRef txt)
{
    using T = TxtCtsConsume;
    ReadRows<T>(txt, 2, {Uint<&T::day>(0), Uint<&T::num>(1)}, &T::day, Statics()->cfg_open_ctsConsume);
}

void ConfigsData::InitCtsConsumeRewardBody(StringRef txt)
{
    using T = TxtCtsConsumeReward;
    ReadRows<T>(txt, 3, {Uint<&T::id>(0), Uint<&T::itemId>(1), Uint<&T::itemNum>(2)}, &T::id, Statics()->cfg_open_ctsConsumeReward);
}
}

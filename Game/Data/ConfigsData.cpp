/*
 * Loads the game's comma-separated text tables into static dictionaries. An asset enters through
 * DispatchConfigAsset, which keeps the three story tables as whole assets and sends other known
 * names to ReadConfigText, where DispatchTable picks the parsers. Most parsers just declare which
 * column fills which field and pass that list to ReadRows, together with the smallest cell count,
 * the key field and the target dictionary. StaticCtorBody has to run before any parser, because it
 * creates those dictionaries. Number cells are read either leniently, giving 0 and a message to
 * the debug hook, or strictly, throwing on bad input.
 */
#include "Game/Data/ConfigsData.tav.h"

#include "Game/Battle/Smvc.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unordered_map>

namespace gamedata
{
using tavrec::vm::corlib::Concat;
using tavrec::vm::corlib::Dictionary;
using tavrec::vm::corlib::List;

namespace
{
// While this is not null, it takes the place of LogDebuger in HandToDebugHook.
DebugObserver s_DebugObserver = nullptr;

// The name-to-parser table: a table's name selects the parsers its text goes to, in order (none:
// the name is known and reads nothing).
using Parser = void (*)(StringRef txt);
// A lone parser belongs in first, because HoldsEveryTable looks at first alone to tell whether a
// table is required. Both null marks a known name whose text is ignored.
struct Dispatch
{
    Parser first = nullptr;
    Parser second = nullptr;
};

// Built on the first call and never deleted, so no destructor runs at exit while something may
// still look up a name. Names match exactly and by case: Gift and Giftlist are separate entries.
// Several names may share one parser, as the six tables sent to InitReward do. A name entered
// twice would not get both entries, since the map holds one per key; a second parser for a name
// goes into second.
const std::unordered_map<std::u16string, Dispatch>& DispatchTable()
{
    static const auto* table = new std::unordered_map<std::u16string, Dispatch>{
        {u"Msgtip", {&ConfigsData::InitUIBoxTips}},
        {u"Jewel", {&ConfigsData::ItemGem}},
        {u"Baowu", {&ConfigsData::ItemBaowu}},
        {u"Material", {&ConfigsData::Itemstuff}},
        {u"Debris", {&ConfigsData::Itemdebris}},
        {u"Consume", {&ConfigsData::ItemConsume}},
        {u"VirtualItem", {&ConfigsData::ItemVirtual}},
        {u"HeroSoul", {&ConfigsData::ItemAdamWar, &ConfigsData::InitHeroSummon}},
        {u"Equipt", {&ConfigsData::ItemEquip}},
        {u"MonsterTeam", {&ConfigsData::OnMonsterTeam}},
        {u"Monster", {&ConfigsData::OnMonster}},
        {u"HeroPto", {&ConfigsData::OnProperties}},
        {u"Hero", {&ConfigsData::InitHero}},
        {u"Quality", {&ConfigsData::initQuality}},
        {u"HeroAwakeItem", {&ConfigsData::initHeroAwakeItem}},
        {u"HeroSkill", {&ConfigsData::OnHeroSkill}},
        {u"HeroBuff", {&ConfigsData::OnHeroBuff}},
        {u"TxtEff", {&ConfigsData::OnTxtEff}},
        {u"RuneSkill", {&ConfigsData::InitRuneSkill}},
        {u"ExpLv", {&ConfigsData::intiExp}},
        {u"Leader", {&ConfigsData::InitPlayerLeader}},
        {u"ShopData", {&ConfigsData::InitShopData}},
        {u"Formation", {&ConfigsData::InitFormation}},
        {u"EquiptStreng", {&ConfigsData::InitSlotIntensify}},
        {u"ShopFresh", {&ConfigsData::InitShopFresh}},
        {u"LocalData", {&ConfigsData::InitLocalData}},
        {u"FB_Chapter", {&ConfigsData::OnFB_Chapter}},
        {u"FB_Section", {&ConfigsData::OnFB_Section}},
        {u"FB_NormalReward", {&ConfigsData::InitReward}},
        {u"FB_EliteReward", {&ConfigsData::InitReward}},
        {u"BoxRewards", {&ConfigsData::InitReward}},
        {u"GiftBagReward", {&ConfigsData::InitReward}},
        {u"ArenaReward", {&ConfigsData::InitReward}},
        {u"BossReward", {&ConfigsData::InitReward}},
        {u"HerosRoadRewards", {&ConfigsData::HerosRoadReward}},
        {u"ChallengeFbReward", {&ConfigsData::InitChallengReward}},
        {u"CompoundReward", {&ConfigsData::InitCompoundReward}},
        {u"Vip", {&ConfigsData::initVip}},
        {u"ConsumeTime", {&ConfigsData::InitConsumeTime}},
        {u"SignIn", {&ConfigsData::InitSignIn}},
        {u"Dialogue", {&ConfigsData::InitDialogue}},
        {u"Refine_Open", {&ConfigsData::InitOpenRefine}},
        {u"Refine_Consume", {&ConfigsData::InitRefine}},
        {u"Refine_Value", {&ConfigsData::InitRefineProperty}},
        {u"ArenaRankReward", {&ConfigsData::InitArenaRankReward}},
        {u"HeroSuit", {&ConfigsData::InitHeroSuit}},
        {u"AwakeSuit", {&ConfigsData::InitAwakeSuit}},
        {u"City", {&ConfigsData::InitCity}},
        {u"RuneAI", {&ConfigsData::InitRuneAI}},
        {u"HonorLv", {&ConfigsData::InitHonorLv}},
        {u"CityMap", {&ConfigsData::InitCityMap}},
        {u"SceneMap", {&ConfigsData::InitSceneMap}},
        {u"Task", {&ConfigsData::InitTask}},
        {u"MainTaskData", {&ConfigsData::InitTask}},
        {u"WeekTask", {&ConfigsData::InitTask}},
        {u"HOFGlory", {&ConfigsData::InitHOFGlory}},
        {u"Gift", {&ConfigsData::InitGift}},
        {u"Giftlist", {&ConfigsData::InitGiftlist}},
        {u"ChallengeFB", {&ConfigsData::InitChallengeFB}},
        {u"BossData", {&ConfigsData::InitBossData}},
        {u"HerosRoad", {&ConfigsData::InitHeroRoadData}},
        {u"BossRewards", {&ConfigsData::InitBossReward}},
        {u"HeadIcon", {&ConfigsData::InitHeadIcon}},
        {u"GuideTask", {&ConfigsData::InitGuideTask}},
        {u"AchievementData", {&ConfigsData::InitAchievement}},
        {u"TeamSlotOpenLv", {&ConfigsData::InitTeamSlotLv}},
        {u"OpenLv", {&ConfigsData::InitOpenLv}},
        {u"OpenRune", {&ConfigsData::InitOpenRune}},
        {u"Resolve", {&ConfigsData::InitResolve}},
        {u"GuideDialouge", {&ConfigsData::InitGuideDialouge}},
        {u"LevelUpRewards", {&ConfigsData::InitLevelUpRewards}},
        {u"CheckInRewards", {&ConfigsData::InitCheckInRewards}},
        {u"LuckyRoller", {&ConfigsData::InitLuckyRoller}},
        {u"ItemsGuide", {&ConfigsData::InitItemGuide}},
        {u"Wanted", {&ConfigsData::InitWanted}},
        {u"DailyQuiz", {&ConfigsData::InitDailyQuiz}},
        {u"Liveness", {&ConfigsData::InitLiveness}},
        {u"LivenessReward", {&ConfigsData::InitLivenessRewards}},
        {u"OnlineReward", {&ConfigsData::InitOnlineRewards}},
        {u"DailyQuizReward", {&ConfigsData::InitDailyQuizReward}},
        {u"LoadingTips", {&ConfigsData::InitLoadingTips}},
        {u"ItemSystemGuide", {&ConfigsData::InitItemSystemGuide}},
        {u"MonCheckInRewards", {&ConfigsData::InitMonCheckIn}},
        {u"MonCheckInChange", {&ConfigsData::InitMonCheckInChange}},
        {u"DungeoHero", {&ConfigsData::InitDungeoHero}},
        {u"Notice", {&ConfigsData::InitNotice}},
        {u"Checkerboard", {&ConfigsData::InitCheckerboard}},
        {u"CheckerboardAngle", {&ConfigsData::InitCheckerboardAngle}},
        {u"OpenActivities", {&ConfigsData::InitOpenActivities}},
        {u"ConsumeRank", {&ConfigsData::InitOpenSerConsumeRank}},
        {u"LimitedLvUp", {&ConfigsData::InitLimitedLvUp}},
        {u"Cornucopia", {&ConfigsData::InitCornucopia}},
        {u"GoldRoller", {&ConfigsData::InitGoldRoller}},
        {u"GrowUp", {&ConfigsData::InitGrowUp}},
        {u"CtsConsume", {&ConfigsData::InitCtsConsume}},
        {u"CtsConsumeReward", {&ConfigsData::InitCtsConsumeReward}},
        {u"NoShowString", {&ConfigsData::InitNoShowString}},
        // Known names that read nothing.
        {u"GiftBagLink", {}}, {u"GiftBagItem", {}}, {u"Wing", {}}, {u"Mount", {}}, {u"FB_RewardLink", {}},
        {u"FB_RewardItem", {}}, {u"Skills", {}}, {u"Head", {}}, {u"ShopType", {}}, {u"HeroAwakeProperty", {}},
    };
    return *table;
}

// Copies the characters, so the result does not depend on the managed string and can be used as a
// map key. The text must not be null; the callers here test that first.
std::u16string UnitsOf(StringRef text)
{
    return std::u16string(text->chars, static_cast<size_t>(text->length));
}

// A file name that stays in its folder: no "..", no separator, no control character.
bool IsPlainFileName(const std::u16string& name)
{
    // The dots are searched for in the whole name, not just at its start: "a..b" is turned down
    // while "hero.bin" passes. An empty name is turned down because joining it would yield the
    // folder itself.
    if (name.empty() || name.find(u"..") != std::u16string::npos)
        return false;
    // Both kinds of slash count as separators, whatever the platform.
    for (char16_t unit : name)
        if (unit == u'/' || unit == u'\\' || unit < 0x20 || unit == 0x7f)
            return false;
    return true;
}

// Reads a number without ever failing the row. An empty cell is an ordinary 0 and is not reported;
// a cell that tryParse rejects also gives 0, but its text goes to the debug hook behind the kind,
// so a rejected "abc" read as an unsigned number arrives as "Uintabc". A caller can't tell these
// zeros from a real "0". In a key column this means that unreadable ids turn into key 0.
template <class Number, bool (*tryParse)(std::u16string_view, Number&)>
Number Lenient(std::u16string_view cell, const char16_t* kind)
{
    if (cell.empty())
        return 0;
    // Left unset on purpose: it is read only after tryParse has reported success.
    Number value;
    if (tryParse(cell, value))
        return value;
    // The joined text is a temporary that lives until the end of this statement, so the pointer
    // stays valid during the call. The length is passed separately and must count both the kind
    // and the cell.
    HandToDebugHook(String::NewFromUtf16((kind + std::u16string(cell)).data(), static_cast<int32_t>(std::char_traits<char16_t>::length(kind) + cell.size())));
    return 0;
}

// A null text is no number: "Uint" or "Float" alone goes to the hook.
template <class Number, Number (*lenient)(std::u16string_view)>
Number LenientText(StringRef str, const char16_t* kind)
{
    // Null and empty differ here: null is reported to the hook, while an empty string goes on to
    // the lenient parser, which returns 0 silently.
    if (str != nullptr)
        return lenient(ViewOf(str));
    HandToDebugHook(String::NewFromUtf16(kind, static_cast<int32_t>(std::char_traits<char16_t>::length(kind))));
    return 0;
}
}

// Passing null hands the messages back to LogDebuger. The observer gets a bare string pointer, not
// a Ref.
void SetDebugObserver(DebugObserver observer)
{
    s_DebugObserver = observer;
}

// An observer, if set, gets the text and the LogDebuger instance is not even looked up. With
// neither present the text is dropped without an error, so a parser can report a bad cell before
// the scene objects exist.
void HandToDebugHook(StringRef text)
{
    if (s_DebugObserver != nullptr)
        return s_DebugObserver(text.Get());
    if (Ref<LogDebuger> hook = LogDebuger::get_instance(); hook != nullptr)
        hook->OnDebuger(text);
}

namespace
{
// Being marked noreturn, it lets the strict parsers use their value after the failed branch
// without a further return. The message quotes the cell, which helps to find it in the table.
[[noreturn]] void ThrowBadCell(std::u16string_view cell)
{
    StringRef text = String::NewFromUtf16(cell.data(), static_cast<int32_t>(cell.size()));
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateFormat(
        ("Input string was not in a correct format: \"" + String::ToUtf8(text.Get()) + "\"").c_str()));
}
}

// Unlike LenientUint, this passes even an empty cell to the parser instead of taking it as 0.
// Tables use it for cells, often ids, where a silent 0 would hide a broken row.
uint32_t StrictUintParse(std::u16string_view cell)
{
    uint32_t value;
    if (!TryParseUInt32(cell, value))
        ThrowBadCell(cell);
    return value;
}

float StrictFloatParse(std::u16string_view cell)
{
    float value;
    if (!TryParseSingle(cell, value))
        ThrowBadCell(cell);
    return value;
}

uint32_t LenientUint(std::u16string_view cell)
{
    return Lenient<uint32_t, &TryParseUInt32>(cell, u"Uint");
}

int32_t LenientInt(std::u16string_view cell)
{
    return Lenient<int32_t, &TryParseInt32>(cell, u"Uint");
}

float LenientFloat(std::u16string_view cell)
{
    return Lenient<float, &TryParseSingle>(cell, u"Float");
}

// Cuts one line into cells at commas and at carriage returns. "a,,b" followed by a carriage return
// gives four cells: "a", an empty one, "b" and an empty one after the return. An empty line gives
// one empty cell. Quotes have no special meaning, so a text cell can't contain a comma. The cells
// are views into the line, whose characters must therefore outlive their use; each call discards
// the cells of the line before.
void RowCells::Split(std::u16string_view line)
{
    m_Cells.clear();
    size_t start = 0;
    // The loop runs one step past the last character so that the final cell, which has no
    // separator behind it, is closed as well.
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == u',' || line[i] == u'\r')
        {
            m_Cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
}

// Gives a cell without allocating a managed string, which is why the number parsers take views. An
// index outside the row throws; the negative test has to come before the cast, which would turn -1
// into a huge number.
std::u16string_view RowCells::View(int32_t index) const
{
    if (index < 0 || index >= Length())
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateIndexOutOfRange());
    return m_Cells[static_cast<size_t>(index)];
}

// Makes a new managed string, so the result may be kept after the line is gone, unlike what View
// returns.
StringRef RowCells::Get(int32_t index) const
{
    const std::u16string_view cell = View(index);
    return String::NewFromUtf16(cell.data(), static_cast<int32_t>(cell.size()));
}

// Raises the same exception as View does for an index past the end, so a row that is too short
// looks the same to a catcher either way.
void ThrowShortRow()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateIndexOutOfRange());
}

// Creates every container empty, ready for the parsers to fill. A new table needs its line here as
// well as an entry in DispatchTable, or its parser would meet a null dictionary. The key type has
// to match the key column: most tables use unsigned ids, while cfg_HeroBuff and cfg_Gift use
// signed ones.
void ConfigsData::StaticCtorBody()
{
    StaticFields* tables = Statics();
    tables->cfg_ItemData = New<Dictionary<uint32_t, Ref<ItemDateTxt>>>();
    tables->cfg_heroSummon = New<Dictionary<uint32_t, Ref<TxtHeroSummon>>>();
    tables->cfg_hero = New<Dictionary<uint32_t, Ref<Hero>>>();
    tables->cfg_Monster = New<Dictionary<uint32_t, Ref<Monster>>>();
    tables->cfg_MonsterTeam = New<Dictionary<uint32_t, Ref<MonsterTeam>>>();
    tables->cfg_properties = New<Dictionary<uint32_t, Ref<Properties>>>();
    tables->cfg_quality = New<Dictionary<uint32_t, Ref<Quality>>>();
    tables->cfg_HeroAwakeItem = New<Dictionary<uint32_t, Ref<HeroAwakeItem>>>();
    // Keyed by text, not by number, and holds bare strings in place of row objects; see
    // InitLocalDataBody.
    tables->cfg_LocalData = New<Dictionary<StringRef, StringRef>>();
    tables->cfg_HeroSkill = New<Dictionary<uint32_t, Ref<HeroSkill>>>();
    tables->cfg_HeroBuff = New<Dictionary<int32_t, Ref<HeroBuff>>>();
    tables->cfg_TxtEff = New<Dictionary<uint32_t, Ref<TxtEff>>>();
    tables->cfg_runeSkill = New<Dictionary<uint32_t, Ref<TxtRuneSkill>>>();
    tables->cfg_boxTip = New<Dictionary<uint32_t, Ref<UIBoxTips>>>();
    tables->cfg_shopData = New<Dictionary<uint32_t, Ref<TxtShopData>>>();
    tables->cfg_shopFresh = New<Dictionary<uint32_t, Ref<TxtShopFresh>>>();
    tables->cfg_Exp = New<Dictionary<uint32_t, Ref<Exp>>>();
    tables->cfg_playerLeader = New<Dictionary<uint32_t, Ref<TxtLeader>>>();
    tables->cfg_Formation = New<Dictionary<uint32_t, Ref<TxtFormation>>>();
    tables->cfg_IntesifyMoney = New<Dictionary<uint32_t, Ref<TxtSlotIntensify>>>();
    tables->cfg_FB_Chapter = New<Dictionary<uint32_t, Ref<FB_Chapter>>>();
    tables->cfg_FB_Section = New<Dictionary<uint32_t, Ref<FB_Section>>>();
    tables->cfg_Reward = New<Dictionary<uint32_t, Ref<TxtFB_Reward>>>();
    // This and the next two share the row type of cfg_Reward but stay separate dictionaries, so
    // the same id can occur in each without a clash.
    tables->cfg_herosroadReward = New<Dictionary<uint32_t, Ref<TxtFB_Reward>>>();
    tables->cfg_challengReward = New<Dictionary<uint32_t, Ref<TxtFB_Reward>>>();
    tables->cfg_compoundReward = New<Dictionary<uint32_t, Ref<TxtFB_Reward>>>();
    tables->cfg_vip = New<Dictionary<uint32_t, Ref<TxtVip>>>();
    tables->cfg_consumeTime = New<Dictionary<uint32_t, Ref<TxtConsumeTime>>>();
    tables->cfg_signIn = New<Dictionary<uint32_t, Ref<TxtSignIn>>>();
    tables->cfg_levelUpRewards = New<Dictionary<uint32_t, Ref<TxtLevelUpRewards>>>();
    tables->cfg_headIcon = New<Dictionary<uint32_t, Ref<TxtHeadIcon>>>();
    tables->cfg_honorLv = New<Dictionary<uint32_t, Ref<TxtHonorLv>>>();
    tables->cfg_teamSlotLv = New<Dictionary<uint32_t, Ref<TxtTeamSlotLv>>>();
    tables->cfg_openLv = New<Dictionary<uint32_t, Ref<TxtOpenLv>>>();
    tables->cfg_openRune = New<Dictionary<uint32_t, Ref<TxtOpenRune>>>();
    tables->cfg_openRefineProperty = New<Dictionary<uint32_t, Ref<TxtOpenRefineProperty>>>();
    tables->cfg_refine = New<Dictionary<uint32_t, Ref<TxtRefine>>>();
    tables->cfg_refineProperty = New<Dictionary<uint32_t, Ref<TxtRefineProperty>>>();
    tables->cfg_heroSuit = New<Dictionary<uint32_t, Ref<TxtHeroSuit>>>();
    tables->cfg_awakeSuit = New<Dictionary<uint32_t, Ref<TxtAwakeSuit>>>();
    // Holds TxtResolve directly, without the Ref that wraps the row types of the other
    // dictionaries.
    tables->cfg_resolve = New<Dictionary<uint32_t, TxtResolve>>();
    tables->cfg_arena_rankReward = New<Dictionary<uint32_t, Ref<TxtArenaRankReward>>>();
    tables->cfg_city = New<Dictionary<uint32_t, Ref<TxtCity>>>();
    tables->cfg_CityMap = New<Dictionary<uint32_t, Ref<TxtCityMap>>>();
    tables->cfg_SceneMap = New<Dictionary<uint32_t, Ref<SceneMap>>>();
    tables->cfg_RuneAI = New<Dictionary<uint32_t, Ref<TxtRuneAI>>>();
    tables->cfg_ChallengeFb = New<Dictionary<uint32_t, Ref<TxtChallengeFB>>>();
    tables->cfg_bossData = New<Dictionary<uint32_t, Ref<TxtBossData>>>();
    tables->cfg_bossReward = New<Dictionary<uint32_t, Ref<TxtBossRewards>>>();
    tables->cfg_herosRoad = New<Dictionary<uint32_t, Ref<TxtHerosRoad>>>();
    // A plain list of numbers: it keeps an order and can hold repeats, but offers no lookup by
    // key.
    tables->cfg_dungeoHero = New<List<uint32_t>>();
    tables->cfg_dialogue = New<Dictionary<uint32_t, Ref<TxtDialogue>>>();
    tables->cfg_task = New<Dictionary<uint32_t, Ref<TxtTask>>>();
    // Uses the same row type as cfg_task, in its own dictionary, so achievement ids and task ids
    // may overlap.
    tables->cfg_achievement = New<Dictionary<uint32_t, Ref<TxtTask>>>();
    tables->cfg_guideTask = New<Dictionary<uint32_t, Ref<TxtGuideTask>>>();
    tables->cfg_guideDialouge = New<Dictionary<uint32_t, Ref<TxtGuideDialouge>>>();
    tables->cfg_HOFGlory = New<Dictionary<uint32_t, Ref<TxtHOFGlory>>>();
    tables->cfg_Gift = New<Dictionary<int32_t, Ref<TxtGift>>>();
    tables->cfg_Giftlist = New<Dictionary<uint32_t, Ref<TxtGiftlist>>>();
    tables->cfg_itemGuide = New<Dictionary<uint32_t, Ref<TxtItemGuide>>>();
    tables->cfg_itemSystemGuide = New<Dictionary<uint32_t, Ref<TxtItemSystemGuide>>>();
    tables->cfg_loadingTips = New<Dictionary<uint32_t, Ref<Tips>>>();
    tables->cfg_notice = New<Dictionary<uint32_t, Ref<TxtNotice>>>();
    tables->cfg_noShowString = New<Dictionary<uint32_t, Ref<TxtNoShowString>>>();
    tables->cfg_checkInRewards = New<Dictionary<uint32_t, Ref<TxtCheckInRewards>>>();
    tables->cfg_luckyRoller = New<Dictionary<uint32_t, Ref<TxtLuckyRoller>>>();
    tables->cfg_open_goldRoller = New<Dictionary<uint32_t, Ref<TxtLuckyRoller>>>();
    // A list of dictionaries, so a row is reached in two steps: first the position in the list,
    // then the id. The list starts empty, without any inner dictionary.
    tables->cfg_wanted = New<List<Ref<Dictionary<uint32_t, Ref<TxtWanted>>>>>();
    tables->cfg_dailyQuiz = New<Dictionary<uint32_t, Ref<TxtDailyQuiz>>>();
    tables->cfg_dailyQuizRewards = New<Dictionary<uint32_t, Ref<TxtDailyQuizReward>>>();
    tables->cfg_liveness = New<Dictionary<uint32_t, Ref<TxtLiveness>>>();
    tables->cfg_livenessRewards = New<Dictionary<uint32_t, Ref<TxtLivenessReward>>>();
    tables->cfg_onlineRewards = New<Dictionary<uint32_t, Ref<TxtOnlineRewards>>>();
    tables->cfg_monCheckInRewards = New<Dictionary<uint32_t, Ref<TxtMonCheckIn>>>();
    tables->cfg_monCheckInChange = New<Dictionary<uint32_t, Ref<TxtMonCheckInChange>>>();
    tables->cfg_checkerboard = New<Dictionary<uint32_t, Ref<TxtCheckerboard>>>();
    tables->cfg_checkerboardAngle = New<Dictionary<uint32_t, Ref<TxtCheckerboardAngle>>>();
    tables->cfg_OpenActivities = New<Dictionary<uint32_t, Ref<TxtOpenActivities>>>();
    tables->cfg_open_consumeRank = New<Dictionary<uint32_t, Ref<TxtOpenService>>>();
    tables->cfg_open_limitedLvUp = New<Dictionary<uint32_t, Ref<TxtOpenService>>>();
    tables->cfg_open_DayPay = New<Dictionary<uint32_t, Ref<TxtOpenService>>>();
    tables->cfg_open_addPay = New<Dictionary<uint32_t, Ref<TxtOpenService>>>();
    tables->cfg_open_loopPay = New<Dictionary<uint32_t, Ref<TxtOpenService>>>();
    tables->cfg_open_cornucopia = New<Dictionary<uint32_t, Ref<TxtCornucopia>>>();
    tables->cfg_growUp = New<Dictionary<uint32_t, Ref<TxtGrowUp>>>();
    tables->cfg_open_ctsConsume = New<Dictionary<uint32_t, Ref<TxtCtsConsume>>>();
    tables->cfg_open_ctsConsumeReward = New<Dictionary<uint32_t, Ref<TxtCtsConsumeReward>>>();
    tables->cfg_Data = New<Dictionary<uint32_t, Ref<Tips>>>();
    tables->cfg_stype = New<Dictionary<uint32_t, Ref<Stype>>>();
    tables->cfg_MonsterPower = New<Dictionary<uint32_t, Ref<MonsterPower>>>();
}

// If more than one of these components awakes, the latest one is the instance. The tables
// themselves are static and do not depend on it.
void ConfigsData::Awake()
{
    Statics()->instance = this;
}

void ConfigsData::Start()
{
}

void ConfigsData::newReadConfig(Ref<ovrinengine::TextAsset> txt)
{
    DispatchConfigAsset(txt);
}

// Tells whether a set of names is enough for a complete configuration: each table that has a
// parser plus the three story tables. Names that read nothing may be absent, and unknown extra
// names do no harm.
bool HoldsEveryTable(const std::set<std::u16string>& names)
{
    for (const auto& [name, dispatch] : DispatchTable())
        if (dispatch.first != nullptr && !names.contains(name))
            return false;
    // The story tables need this separate check because they have no entry in DispatchTable;
    // DispatchConfigAsset handles them by name.
    for (const char16_t* story : {u"TheWarDatalianmeng", u"HeroDatalianmeng", u"Dialougelianmeng"})
        if (!names.contains(story))
            return false;
    return true;
}

// Routes one asset by its name. Unnamed assets and assets with an unknown name are passed over
// silently, so a bundle may carry other text files too. A new story table has to be added to the
// flag test, to the chain of branches below and to HoldsEveryTable.
void DispatchConfigAsset(const Ref<ovrinengine::TextAsset>& txt)
{
    StringRef name = NotNull(txt.Get())->get_name();
    if (name == nullptr)
        return;
    ConfigsData::StaticFields* tables = ConfigsData::Statics();
    const std::u16string units = UnitsOf(name);
    // The story tables are read when the story starts, after the configuration bundle went and
    // unused assets were unloaded: the asset collector does not see managed references, so these
    // three are kept by their flags.
    if (units == u"TheWarDatalianmeng" || units == u"HeroDatalianmeng" || units == u"Dialougelianmeng")
        txt->set_hideFlags(ovrinengine::HideFlags::DontSave);
    // Story assets are stored whole and unparsed, and a later asset of the same name replaces the
    // earlier one. The last branch checks the name before asking for the text, so the text of an
    // unknown asset is never fetched.
    if (units == u"TheWarDatalianmeng")
        tables->warDatalianmeng = txt;
    else if (units == u"HeroDatalianmeng")
        tables->heroDatalianmeng = txt;
    else if (units == u"Dialougelianmeng")
        tables->dialougelianmeng = txt;
    else if (DispatchTable().contains(units))
        ConfigsData::ReadConfigText(name, txt->get_text());
}

// Runs the parsers of one table on a text that needn't come from an asset. A null or unknown name
// does nothing. The text is passed on as it is, without a null test here.
void ConfigsData::ReadConfigTextBody(StringRef name, StringRef text)
{
    if (name == nullptr)
        return;
    auto found = DispatchTable().find(UnitsOf(name));
    if (found == DispatchTable().end())
        return;
    // The parsers run one after the other on the same text. HeroSoul needs this: its rows become
    // items through ItemAdamWar and then summon entries through InitHeroSummon. If the first one
    // throws, the second does not run.
    for (Parser parser : {found->second.first, found->second.second})
        if (parser != nullptr)
            parser(text);
}

uint32_t ConfigsData::uintParseBody(StringRef str)
{
    return LenientText<uint32_t, &LenientUint>(str, u"Uint");
}

float ConfigsData::floatParseBody(StringRef str)
{
    return LenientText<float, &LenientFloat>(str, u"Float");
}

int32_t ConfigsData::intParseBody(StringRef str)
{
    return LenientText<int32_t, &LenientInt>(str, u"Uint");
}

// Writes the first length bytes of info to a new file in the folder path. It never overwrites:
// with a file of that name already there, it logs and returns. The folder must exist, since
// opening the stream does not create it, and a file that can't be opened raises an IO exception.
void ConfigsData::CreateModelFile(StringRef path, StringRef name, ArrayRef<uint8_t> info, int32_t length)
{
    // The name comes with the content: one that leaves the folder is refused, not joined.
    if (name == nullptr || !IsPlainFileName(UnitsOf(name)))
    {
        gamelogin::Debuger::Log(Concat(u"CreateModelFile: refused file name "_managed, name));
        return;
    }
    StringRef fileName = Concat(path, u"//"_managed, name);
    const std::filesystem::path file(String::ToUtf8(fileName.Get()));
    if (std::filesystem::exists(file))
    {
        ovrinengine::Debug::Log(Concat(u"如果此文件存在则打开"_managed, StringRef(String::New(std::filesystem::absolute(file).string().c_str()))));
        return;
    }
    // Checked before the stream is opened, because opening creates the file. A bad length would
    // otherwise leave an empty file behind, and the existence test above would then turn away the
    // next attempt. A length below the array's size is allowed and writes just that part; 0 gives
    // an empty file.
    if (length < 0 || length > NotNull(info.Get())->Length())
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateIndexOutOfRange());
    // Binary mode keeps the bytes unchanged; in text mode Windows would write each line feed as
    // two bytes.
    std::ofstream out(file, std::ios::binary);
    if (!out)
        tavrec::vm::corlib::ThrowIOException(u"The file could not be created.");
    ovrinengine::Debug::Log(u"如果此文件不存在则创建"_managed);
    out.write(reinterpret_cast<const char*>(info->Data()), length);
}

namespace
{
using Item = ConfigsData::ItemDateTxt;

// Columns 0 to 12 of every item table but "VirtualItem": the id, leniently but in "Baowu", then
// the rest.
constexpr Column<Item> kItemId[] = {Uint<&Item::ID>(0)};
// With this list in place of kItemId, an unreadable id throws instead of becoming key 0.
constexpr Column<Item> kStrictItemId[] = {StrictUint<&Item::ID>(0)};
// The number in brackets is the position in the row, counted from 0. The list is shared by seven
// parsers, so moving a column here moves it in each of their tables.
constexpr Column<Item> kItemHead[] = {
    Text<&Item::Name>(1), Text<&Item::Icon>(2), Uint<&Item::Type>(3), Uint<&Item::Stype>(4), Uint<&Item::Sstype>(5),
    Uint<&Item::Value>(6), Uint<&Item::Color>(7), Uint<&Item::Quality>(8), Uint<&Item::Lv>(9), Uint<&Item::Overlap>(10),
    Uint<&Item::SalePrice>(11), Text<&Item::desc>(12),
};

// The stats of gems and equipment, columns 13 to 23.
constexpr Column<Item> kItemStats[] = {
    Uint<&Item::Con>(13), Uint<&Item::Attack>(14), Uint<&Item::Phydef>(15), Float<&Item::Magdef>(16), Uint<&Item::Hit>(17),
    Uint<&Item::Rat>(18), Uint<&Item::Cri>(19), Uint<&Item::Criadd>(20), Uint<&Item::Res>(21), Uint<&Item::Blo>(22),
    Uint<&Item::Pen>(23),
};

// "type:id:id...": the link type, then every id in order, zeros included.
void ReadLinkCell(Item& row, const RowCells& cells, int32_t index)
{
    // "3:101:205" gives link type 3 and the ids 101 and 205. A cell without a colon sets just the
    // type and adds no id. The ids are appended, so the row's Link list must already exist.
    Cells pieces = SplitText(cells.Get(index), {u':'});
    row.LinkType = ConfigsData::uintParse(pieces->Get(0));
    for (int32_t i = 1; i < pieces->Length(); i++)
        row.Link->Add(ConfigsData::uintParse(pieces->Get(i)));
}

// Three (item, count) pairs from the index on, each appended, zeros too.
template <class Entry, class Row, tavrec::vm::Ref<tavrec::vm::corlib::List<Ref<Entry>>> Row::*list>
void ReadItemPairs(Row& row, const RowCells& cells, int32_t index)
{
    // From index 28 the pairs lie in cells 28 and 29, 30 and 31, 32 and 33, so the next free
    // column is 34. Since zero pairs are added too, the list grows by three entries for each row
    // and an entry's position tells which pair it came from.
    for (int32_t pair = 0; pair < 3; pair++)
    {
        // A new entry for each pair; one shared object would leave the list with three references
        // to the last pair.
        Ref<Entry> entry = New<Entry>();
        entry->itemId = LenientUint(cells.View(index + 2 * pair));
        entry->itemNum = LenientUint(cells.View(index + 2 * pair + 1));
        (row.*list)->Add(entry);
    }
}

// Columns 13 to 18 of "Debris" and "HeroSoul".
constexpr Column<Item> kDebrisColumns[] = {
    Uint<&Item::composeValue>(13), Uint<&Item::composeMoney>(14), Uint<&Item::compose>(15), Text<&Item::function>(16),
    Special<Item>(17, &ReadLinkCell), Uint<&Item::hasDebrisIcon>(18),
};

// The item tables all fill the same cfg_ItemData, so an item id has to be unique across gems,
// equipment, debris and the rest, not just within its own table.
void ReadItems(StringRef txt, int32_t minCells, std::initializer_list<std::span<const Column<Item>>> lists)
{
    ReadRows<Item>(txt, minCells, lists, &Item::ID, ConfigsData::Statics()->cfg_ItemData);
}
}

// The smallest cell count is the highest column read plus one, here 28 + 1 = 29. Adding a column
// at the end means raising this number too.
void ConfigsData::ItemGemBody(StringRef txt)
{
    static constexpr Column<Item> own[] = {
        Text<&Item::function>(24), Special<Item>(25, &ReadLinkCell), Uint<&Item::composeValue>(26), Uint<&Item::composeMoney>(27),
        Uint<&Item::compose>(28),
    };
    ReadItems(txt, 29, {kItemId, kItemHead, kItemStats, own});
}

void ConfigsData::ItemBaowuBody(StringRef txt)
{
    static constexpr Column<Item> own[] = {Text<&Item::function>(13)};
    ReadItems(txt, 14, {kStrictItemId, kItemHead, own});
}

void ConfigsData::ItemstuffBody(StringRef txt)
{
    static constexpr Column<Item> own[] = {Text<&Item::function>(13), Special<Item>(14, &ReadLinkCell), Uint<&Item::hasDebrisIcon>(15)};
    ReadItems(txt, 16, {kItemId, kItemHead, own});
}

void ConfigsData::ItemdebrisBody(StringRef txt)
{
    ReadItems(txt, 19, {kItemId, kItemHead, kDebrisColumns});
}

void ConfigsData::ItemConsumeBody(StringRef txt)
{
    static constexpr Column<Item> own[] = {Text<&Item::function>(13)};
    ReadItems(txt, 14, {kItemId, kItemHead, own});
}

// This table has its own layout, so the shared head list can't be used: Type is in column 2, not
// 3, and Icon in column 6, not 2. Columns 3 and 4 are not read, and item fields that are not
// listed keep the value they have in a new row.
void ConfigsData::ItemVirtualBody(StringRef txt)
{
    static constexpr Column<Item> own[] = {
        Uint<&Item::ID>(0), Text<&Item::Name>(1), Uint<&Item::Type>(2), Uint<&Item::Color>(5), Text<&Item::Icon>(6), Text<&Item::desc>(7),
    };
    ReadItems(txt, 8, {own});
}

// The layout is that of the debris table. The same text is read a second time by
// InitHeroSummonBody.
void ConfigsData::ItemAdamWarBody(StringRef txt)
{
    ReadItems(txt, 19, {kItemId, kItemHead, kDebrisColumns});
}

// Takes a second view of the rows ItemAdamWarBody has turned into items, keyed by the hero in
// column 15 instead of the item id in column 0. Column 15 is what the item keeps as compose and
// column 13 what it keeps as composeValue, so a change to kDebrisColumns has to be matched here.
void ConfigsData::InitHeroSummonBody(StringRef txt)
{
    using Summon = TxtHeroSummon;
    ReadRows<Summon>(txt, 16,
                     {Uint<&Summon::heroId>(15), Text<&Summon::name>(1), Uint<&Summon::type>(5), Uint<&Summon::itemId>(0), Uint<&Summon::value>(13)},
                     &Summon::heroId, Statics()->cfg_heroSummon);
}

// Column 25 is not read. The entry for column 28 covers cells 28 to 33 through ReadItemPairs,
// which is why evolveLv follows at 34 and a row needs 35 cells.
void ConfigsData::ItemEquipBody(StringRef txt)
{
    static constexpr Column<Item> own[] = {
        Float<&Item::Strent>(24), Text<&Item::function>(26), Uint<&Item::evolveId>(27),
        Special<Item>(28, &ReadItemPairs<TxtItem, Item, &Item::evolveItem>), Uint<&Item::evolveLv>(34),
    };
    ReadItems(txt, 35, {kItemId, kItemHead, kItemStats, own});
}

namespace
{
using H = ConfigsData::Hero;
using M = ConfigsData::Monster;
using A = ConfigsData::HeroAwakeItem;

// Empty or "0": at the origin, unscaled. Otherwise "x#y" or "x#y#s" (a scale of s on every axis;
// any other count leaves the scale zero); a cell without "#" lacks its y.
void ReadPlacementCell(H& row, const RowCells& cells, int32_t index)
{
    StringRef cell = cells.Get(index);
    // These two forms have to be dealt with before the split: "0" has no second piece, so reading
    // y from it would fail.
    if (cell == u""_managed || cell == u"0"_managed)
    {
        row.pos = ovrinengine::Vector3{0, 0, 0};
        row.scale = ovrinengine::Vector3{1, 1, 1};
        return;
    }
    Cells pieces = SplitText(cell, {u'#'});
    row.pos = ovrinengine::Vector3{ConfigsData::floatParse(pieces->Get(0)), ConfigsData::floatParse(pieces->Get(1)), 0};
    // "10#-20#1.5" gives the position (10, -20, 0) and the scale 1.5 on each axis, while "10#-20"
    // gives the same position and sets no scale.
    if (pieces->Length() == 3)
    {
        const float scale = ConfigsData::floatParse(pieces->Get(2));
        row.scale = ovrinengine::Vector3{scale, scale, scale};
    }
}

// Column 49 is read only by rows that have it.
void ReadDeathSound(H& row, const RowCells& cells, int32_t index)
{
    // The length test stands in for the row minimum, which does not cover this column. A row with
    // 49 cells leaves sound_Dead alone; if its line still ends in a carriage return, Split adds an
    // empty fiftieth cell and sound_Dead becomes an empty text.
    if (cells.Length() > index)
        row.sound_Dead = cells.Get(index);
}

}

// The minimum is 49 although column 49 is listed, because that last column is optional and
// ReadDeathSound checks for it. The kinds of number are mixed: ids, types and the add values in
// columns 30 to 36 throw on bad input, whereas the base stats in columns 12 to 25 turn into 0. The
// three item pairs take cells 41 to 46, so Gift is at 47.
void ConfigsData::InitHeroBody(StringRef txt)
{
    static constexpr Column<H> columns[] = {
        StrictUint<&H::id>(0), Text<&H::name>(1), StrictUint<&H::sex>(2), Text<&H::card>(3), Text<&H::icon>(4), Text<&H::bg>(5),
        StrictUint<&H::type>(6), StrictUint<&H::quality>(7), StrictUint<&H::color>(8), StrictUint<&H::camp>(9), StrictUint<&H::stype>(10), StrictUint<&H::leader>(11),
        Float<&H::str>(12), Float<&H::dex>(13), Float<&H::inte>(14), Float<&H::con>(15), Float<&H::attack>(16), Float<&H::phydef>(17), Float<&H::magdef>(18), Float<&H::hit>(19), Float<&H::rat>(20), Float<&H::cri>(21), Float<&H::criadd>(22), Float<&H::res>(23), Float<&H::blo>(24), Float<&H::pen>(25),
        Text<&H::feature>(26), StrictUint<&H::AttackType>(27), StrictUint<&H::id_Pugong>(28), StrictUint<&H::id_Skill>(29),
        StrictFloat<&H::addStr>(30), StrictFloat<&H::addDex>(31), StrictFloat<&H::addInt>(32), StrictFloat<&H::addCon>(33), StrictFloat<&H::addAttack>(34), StrictFloat<&H::addPhydef>(35), StrictFloat<&H::addMagdef>(36),
        Text<&H::shouji_soundname>(37), Text<&H::about>(38), Uint<&H::advanced_Lv>(39), Uint<&H::advanced_money>(40),
        Special<H>(41, &ReadItemPairs<TxtAdvanced_item, H, &H::advanced_items>), Uint<&H::Gift>(47), Special<H>(48, &ReadPlacementCell),
        Special<H>(49, &ReadDeathSound),
    };
    ReadRows<H>(txt, 49, {columns}, &H::id, Statics()->cfg_hero);
}

// From column 9 to column 30 each stat is followed directly by its lv partner: con at 9 and conlv
// at 10, up to pen at 29 and penlv at 30. A new stat put between them would shift every column
// after it.
void ConfigsData::OnMonsterBody(StringRef txt)
{
    static constexpr Column<M> columns[] = {
        StrictUint<&M::id>(0), Text<&M::name>(1), Uint<&M::type>(2), Uint<&M::attype>(3), Text<&M::card>(4), Uint<&M::pugong>(5),
        Uint<&M::skill>(6), Text<&M::shoji_sounname>(7), Uint<&M::Aspect>(8),
        Float<&M::con>(9), Float<&M::conlv>(10), Float<&M::attack>(11), Float<&M::attacklv>(12), Float<&M::phydef>(13), Float<&M::phydeflv>(14), Float<&M::magdef>(15), Float<&M::magdeflv>(16), Float<&M::hit>(17), Float<&M::hitlv>(18), Float<&M::rat>(19), Float<&M::ratlv>(20), Float<&M::cri>(21), Float<&M::crilv>(22), Float<&M::criadd>(23), Float<&M::criaddlv>(24), Float<&M::res>(25), Float<&M::reslv>(26), Float<&M::blo>(27), Float<&M::blolv>(28), Float<&M::pen>(29), Float<&M::penlv>(30), Float<&M::puminboss>(31), Float<&M::pumaxboss>(32), Float<&M::jyboss>(33), Float<&M::jyminboss>(34), Float<&M::jymaxboss>(35), Float<&M::tsboss1>(36), Float<&M::tsboss2>(37), Float<&M::tsboss3>(38), Float<&M::tsboss4>(39), Float<&M::tsboss5>(40),
        Text<&M::icon>(41), Uint<&M::color>(42), Uint<&M::Gift>(43), Text<&M::sound_Dead>(44), Uint<&M::modesize>(45),
    };
    const int32_t rows = ReadRows<M>(txt, 46, {columns}, &M::id, Statics()->cfg_Monster);
    // Passes the result of ReadRows on behind the table's label: a result of 120 reaches the hook
    // as "Monster:120". This goes the same way as the messages about bad cells, so an observer
    // sees both.
    HandToDebugHook(Concat(u"Monster:"_managed, rows));
}

// Columns 3 to 7 have no entry of their own here. ReadTeamSlots gets the whole row and starts at
// column 2, and the plain columns resume with leader at 8.
void ConfigsData::OnMonsterTeamBody(StringRef txt)
{
    using T = MonsterTeam;
    ReadRows<T>(txt, 10,
                {StrictUint<&T::id>(0), Text<&T::name>(1), Special<T>(2, &ReadTeamSlots<T>), Uint<&T::leader>(8), Float<&T::lv>(9)}, &T::id,
                Statics()->cfg_MonsterTeam);
}

// The key is read leniently, so a row with an unreadable Stype ends up under key 0.
void ConfigsData::OnPropertiesBody(StringRef txt)
{
    using P = Properties;
    ReadRows<P>(txt, 5, {Uint<&P::Stype>(0), Float<&P::con>(1), Float<&P::attack>(2), Float<&P::phydef>(3), Float<&P::Magdef>(4)},
                &P::Stype, Statics()->cfg_properties);
}

// Both columns are strict: an empty or unreadable LvAdd throws rather than counting as 0.
void ConfigsData::initQualityBody(StringRef txt)
{
    ReadRows<Quality>(txt, 2, {StrictUint<&Quality::quality>(0), StrictFloat<&Quality::LvAdd>(1)}, &Quality::quality, Statics()->cfg_quality);
}

void ConfigsData::initHeroAwakeItemBody(StringRef txt)
{
    ReadRows<A>(txt, 10, {Uint<&A::lv>(0), Uint<&A::item1>(1), Uint<&A::item2>(2), Uint<&A::item3>(3), Uint<&A::item4>(4), Uint<&A::item5>(5), Uint<&A::item6>(6), Uint<&A::item7>(7), Uint<&A::item8>(8), Uint<&A::item9>(9)}, &A::lv, Statics()->cfg_HeroAwakeItem);
}

void ConfigsData::OnHeroSkillBody(StringRef txt)
{
    using S = HeroSkill;
    // Column 13 is consume_type and 14 consume_num; eff_id follows the two sound texts.
    static constexpr Column<S> columns[] = {
        StrictUint<&S::id>(0), Text<&S::name>(1), Text<&S::shuoming>(2), Uint<&S::type1>(3), Uint<&S::type2>(4),
        Uint<&S::target>(5), Uint<&S::pos>(6), Uint<&S::target_num>(7), Uint<&S::target_term>(8), Uint<&S::harmratio>(9),
        Uint<&S::harm_num>(10), Uint<&S::AttackType>(11), Uint<&S::doublehit>(12), Uint<&S::consume_type>(13),
        Uint<&S::consume_num>(14), Text<&S::skill_Sound>(15), Text<&S::skill_end>(16), Uint<&S::eff_id>(17),
        Uint<&S::buff01>(18), Uint<&S::buff02>(19), Uint<&S::buff03>(20), Float<&S::initEff>(21), Uint<&S::isshake>(22),
        Uint<&S::IS_useID>(23),
    };
    ReadRows<S>(txt, 24, {columns}, &S::id, Statics()->cfg_HeroSkill);
}

// Number columns use the signed reader throughout, so negative values are kept, and the signed id
// matches the key type of cfg_HeroBuff.
void ConfigsData::OnHeroBuffBody(StringRef txt)
{
    using B = HeroBuff;
    static constexpr Column<B> columns[] = {
        Int<&B::id>(0), Text<&B::name>(1), Text<&B::shuoming>(2), Int<&B::type>(3), Int<&B::target>(4), Int<&B::pos>(5),
        Int<&B::target_num>(6), Int<&B::target_term>(7), Int<&B::probability>(8), Int<&B::balance>(9),
        Int<&B::harmratio>(10), Int<&B::harm_num>(11), Int<&B::bout>(12), Text<&B::buffeff>(13), Int<&B::addres>(14),
        Int<&B::result>(15), Int<&B::redbout>(16), Int<&B::sup>(17), Int<&B::gongshi>(18), Int<&B::shixue>(19),
        Int<&B::chufacishu>(20), Int<&B::lv>(21),
    };
    ReadRows<B>(txt, 22, {columns}, &B::id, Statics()->cfg_HeroBuff);
}

void ConfigsData::OnTxtEffBody(StringRef txt)
{
    using E = TxtEff;
    static constexpr Column<E> columns[] = {
        Uint<&E::id>(0), Text<&E::name>(1), Uint<&E::movetype>(2), Uint<&E::shake>(3), Float<&E::playtime>(4),
        Uint<&E::creattype>(5), Uint<&E::isaattack>(6), Uint<&E::nextid>(7), Uint<&E::isWeapon>(8), Uint<&E::isRot>(9),
        Uint<&E::num>(10), Float<&E::initEff>(11),
    };
    ReadRows<E>(txt, 12, {columns}, &E::id, Statics()->cfg_TxtEff);
}

// consumeValue is the one signed number in this table, so it can be negative; a minus sign in any
// other number column does not fit the unsigned reader.
void ConfigsData::InitRuneSkillBody(StringRef txt)
{
    using R = TxtRuneSkill;
    static constexpr Column<R> columns[] = {
        Uint<&R::runeId>(0), Text<&R::name>(1), Uint<&R::openLv>(2), Uint<&R::type>(3), Uint<&R::lv>(4), Text<&R::desc>(5),
        Text<&R::icon>(6), Uint<&R::target>(7), Uint<&R::skillPos>(8), Uint<&R::targetNum>(9), Uint<&R::specificHarms>(10),
        Uint<&R::PCTHarm>(11), Uint<&R::realHarm>(12), Uint<&R::skillConsume>(13), Int<&R::consumeValue>(14),
        Uint<&R::procedureEff>(15), Text<&R::resultEff>(16), Uint<&R::buff1>(17), Uint<&R::buff2>(18), Uint<&R::buff3>(19),
        Uint<&R::slot>(20), Uint<&R::opneSction>(21),
    };
    ReadRows<R>(txt, 22, {columns}, &R::runeId, Statics()->cfg_runeSkill);
}

void ConfigsData::InitUIBoxTipsBody(StringRef txt)
{
    const int32_t rows =
        ReadRows<UIBoxTips>(txt, 2, {StrictUint<&UIBoxTips::id>(0), Text<&UIBoxTips::cncontent>(1)}, &UIBoxTips::id, Statics()->cfg_boxTip);
    HandToDebugHook(Concat(u"Msgtip:"_managed, rows));
}

// Column 6 is not read, yet it must be present, because needLv and needVip are found by position
// behind it.
void ConfigsData::InitShopDataBody(StringRef txt)
{
    ReadRows<TxtShopData>(txt, 9,
                          {Uint<&TxtShopData::no>(0), Uint<&TxtShopData::shopType>(1), Uint<&TxtShopData::itemId>(2),
                           Uint<&TxtShopData::moneyType>(3), Uint<&TxtShopData::moneyValue>(4), Uint<&TxtShopData::itemValue>(5),
                           Uint<&TxtShopData::needLv>(7), Uint<&TxtShopData::needVip>(8)},
                          &TxtShopData::no, Statics()->cfg_shopData);
}

void ConfigsData::InitShopFreshBody(StringRef txt)
{
    ReadRows<TxtShopFresh>(txt, 3, {Uint<&TxtShopFresh::times>(0), Uint<&TxtShopFresh::silverShop>(1), Uint<&TxtShopFresh::goldShop>(2)},
                           &TxtShopFresh::times, Statics()->cfg_shopFresh);
}

void ConfigsData::intiExpBody(StringRef txt)
{
    ReadRows<Exp>(txt, 4, {Uint<&Exp::lv>(0), Uint<&Exp::playerExp>(1), Uint<&Exp::heroExp>(2), Uint<&Exp::maxPower>(3)}, &Exp::lv,
                  Statics()->cfg_Exp);
}

void ConfigsData::InitPlayerLeaderBody(StringRef txt)
{
    ReadRows<TxtLeader>(txt, 2, {Uint<&TxtLeader::lv>(0), Uint<&TxtLeader::leader>(1)}, &TxtLeader::lv, Statics()->cfg_playerLeader);
}

void ConfigsData::InitFormationBody(StringRef txt)
{
    ReadRows<TxtFormation>(txt, 2, {Uint<&TxtFormation::num>(0), Uint<&TxtFormation::minLv>(1)}, &TxtFormation::num, Statics()->cfg_Formation);
}

// One row for each lv, with a value for each of the five colors. The rows go to cfg_IntesifyMoney,
// whose name differs from that of the table and of the row type.
void ConfigsData::InitSlotIntensifyBody(StringRef txt)
{
    ReadRows<TxtSlotIntensify>(txt, 6,
                               {Uint<&TxtSlotIntensify::lv>(0), Uint<&TxtSlotIntensify::color1>(1), Uint<&TxtSlotIntensify::color2>(2),
                                Uint<&TxtSlotIntensify::color3>(3), Uint<&TxtSlotIntensify::color4>(4), Uint<&TxtSlotIntensify::color5>(5)},
                               &TxtSlotIntensify::lv, Statics()->cfg_IntesifyMoney);
}

// Uses ReadRowsInto with a callback because the dictionary stores the Param text itself; the row
// object just carries the two cells to it. Values stay text here, so whoever reads a number from
// this table has to parse it.
void ConfigsData::InitLocalDataBody(StringRef txt)
{
    using L = LocalData;
    static constexpr Column<L> columns[] = {Text<&L::Param_name>(0), Text<&L::Param>(1)};
    ReadRowsInto<L>(txt, 2, {columns},
                    [](const Ref<L>& row) { Statics()->cfg_LocalData->Set(row->Param_name, row->Param); });
}

// Looks the instance up on first use and keeps it in a static field. It can return null, so
// callers have to test the result, as HandToDebugHook does.
Ref<LogDebuger> LogDebuger::get_instance()
{
    StaticFields* statics = Statics();
    // A failed lookup is not remembered: each later call tries again and logs the warning again.
    // During a load without an observer that can mean one warning for each bad cell.
    if (statics->_instance == nullptr)
    {
        statics->_instance = As<LogDebuger>(gamebattle::Smvc::singletion(ovrinengine::TypeObjectOf<LogDebuger>()).Get());
        if (statics->_instance == nullptr)
            gamelogin::Debuger::LogWarning(u"Smvc:LogDebugererror"_managed);
    }
    return statics->_instance;
}

// Does nothing with the text. To see the messages, set an observer with SetDebugObserver, which
// gets them in place of this hook.
void LogDebuger::OnDebuger(StringRef)
{
}
}

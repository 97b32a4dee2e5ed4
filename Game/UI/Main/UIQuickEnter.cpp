/*
 * Opens the game's screens by feature. A table row gives a feature its prefab, screen class,
 * opening level and step; an Opening checks the level, loads the prefab if no live screen is held,
 * hands over the arguments and enters the screen. The immediate Enter methods run an Opening to
 * its end within the call, while the enumerator forms return it to be stepped and pause once after
 * a load. loadedScreens keeps what the prefabs brought, beside the screens registered in
 * UIManager::mUIScript, and lookups are repeated after calls that may run screen code.
 */
#include "Game/UI/Main/UIQuickEnter.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Main/OpenLevels.h"
#include "Game/UI/Main/ScreenMembers.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstring>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using Action = UIConstValue::ActionEvent;

namespace
{
// What a feature hands its screen before entering it, and does once it has entered.
enum class QuickStep
{
    // The screen gets nothing and is simply entered.
    None,
    // Shared by the three hero screens that work on one hero, whose id goes into curHeroCid.
    HeroCid,
    Dungeon,
    DungeonGroup,
    EqEvolution,
    EqIntesify,
    EqRefine,
    Shop,
    VipShop,
    Section,
    DungeonSection,
    Compound,
    TeamPvp,
    // Unlike TeamPvp it ignores the flag argument: isBack and sendMsg are both set to false.
    TeamPvpNoSend,
    // Carries no starting value; it calls OnEnterType after an immediate entry and picks the other
    // tip word there.
    Wanted,
    // Works after the entry only, where it stores the kind in UIGlobal::wantedType.
    WantedMain,
    DailyQuiz,
    Altar,
    FightDungeon,
    FightCity,
    FightChallenge,
    FightArena,
    FightHeroArms,
};

// A row of the feature table. Several rows may name the same prefab and even the same screen and
// then differ in their step alone, as the five fight-ready rows do.
struct QuickFeature
{
    // Also the key that groups rows: QuickLoad compares this text to find the other features a
    // loaded prefab serves.
    const char* prefab;
    // The key in both screen dictionaries, so it must match the class name under which the screen
    // registers itself.
    const char* screen;
    // The second way to recognise a screen in a loaded prefab, used when no screen there carries
    // the class name.
    UI identity;
    uint32_t gate; // 0: opens at any level
    // Read only when gate is not 0, hence empty in the rows without a level.
    const char* tipWord;
    QuickStep step;
};

// One row a feature; the two wanted entries share a gate whose word differs between the immediate
// form ("通缉命") and the coroutines ("通缉令"), as the players have always seen it.
enum QuickFeatureId : int32_t
{
    // These values index kQuickFeatures, so a new feature needs its name here and its row there at
    // the same position. A row too few still compiles: the array then ends in an empty row with a
    // null prefab, which the strcmp in QuickLoad cannot take.
    kQuickCity, kQuickDungeon, kQuickDungeonGroup, kQuickHero, kQuickAltar, kQuickArena, kQuickBoss, kQuickBag,
    kQuickHeroLvUp, kQuickHeroAwake, kQuickHeroAdvanced, kQuickEqEvolution, kQuickEqIntesify, kQuickEqRefine,
    kQuickActivityFB, kQuickHallOfFame, kQuickTask, kQuickMail, kQuickHerosArms, kQuickShop, kQuickVipShop, kQuickTeam,
    kQuickAchievement, kQuickSection, kQuickDungeonSection, kQuickVS, kQuickTeamPvp, kQuickTeamPvpNoSend, kQuickWanted,
    kQuickWantedMain, kQuickDungeonReady, kQuickCityReady, kQuickChallengeReady, kQuickArenaReady, kQuickHerosArmsReady,
    kQuickFriend, kQuickRune, kQuickCompound, kQuickLevelUpRewards, kQuickLuckyRoller, kQuickDailyQuiz,
    kQuickOnlineRewards, kQuickLiveness, kQuickMonCheckIn, kQuickGrowUp, kQuickOpenSerActivity, kQuickCheckerboard,
    // Not a feature: it sizes the table and is the upper bound for the index check in
    // MoveNextBody.
    kQuickFeatureCount,
};

// Turns an action event into the number by which the opening level row is looked up.
constexpr uint32_t Gate(Action action)
{
    return uint32_t(action);
}

// Rows stand in the order of QuickFeatureId. A gated row needs a tip word, since the tip is put
// together as word, level and ending.
constexpr QuickFeature kQuickFeatures[kQuickFeatureCount] = {
    {"UIPrefabs/City", "UICity", UI::CITY, Gate(Action::CITY), "夺城功能", QuickStep::None},
    {"UIPrefabs/Dungeon", "UIDungeonManager", UI::DUNGEON, 0, "", QuickStep::Dungeon},
    {"UIPrefabs/Dungeon", "UIDungeonManager", UI::DUNGEON, 0, "", QuickStep::DungeonGroup},
    {"UIPrefabs/Hero", "UIHeroBag", UI::HERO, 0, "", QuickStep::None},
    {"UIPrefabs/Altar", "UIAltar", UI::ALTAR, 0, "", QuickStep::Altar},
    {"UIPrefabs/Arena", "UIArena", UI::ARENA, Gate(Action::ARENA), "竞技场功能", QuickStep::None},
    {"UIPrefabs/Boss", "UIBoss", UI::BOSS, Gate(Action::BOSS), "世界Boss挑战功能", QuickStep::None},
    {"UIPrefabs/Bag", "UIBackSackManager", UI::BACKPACK, 0, "", QuickStep::None},
    {"UIPrefabs/HeroLvUp", "UIHeroLvUp", UI::HEROLVUP, 0, "", QuickStep::HeroCid},
    {"UIPrefabs/JewelInlay", "UIJewelInlay", UI::JEWEL, Gate(Action::HEROAWAKE), "英雄觉醒功能", QuickStep::HeroCid},
    {"UIPrefabs/HeroAdvanced", "UIHeroAdvanced", UI::HEROADVANCE, Gate(Action::HEROADVANCED), "英雄进阶功能",
     QuickStep::HeroCid},
    {"UIPrefabs/Equipment", "UIEqEvolution", UI::EQEVOLUTION, Gate(Action::EQEVOLUTION), "装备进化功能",
     QuickStep::EqEvolution},
    {"UIPrefabs/Equipment", "UIIntesify", UI::EQINTENSIFY, 0, "", QuickStep::EqIntesify},
    {"UIPrefabs/Equipment", "UIEqRefine", UI::EQREFINE, 0, "", QuickStep::EqRefine},
    {"UIPrefabs/ActivityFB", "UIActivityFB", UI::ACIVITYFB, Gate(Action::CHALLENGEFB), "副本试炼", QuickStep::None},
    {"UIPrefabs/HallOfFame", "UIHallofFame", UI::HOF, 0, "", QuickStep::None},
    {"UIPrefabs/Task", "UITask", UI::TASK, 0, "", QuickStep::None},
    {"UIPrefabs/Mail", "UIMail", UI::EMAIL, 0, "", QuickStep::None},
    {"UIPrefabs/Hero'sArms", "UIHerosArms", UI::HEROARMS, Gate(Action::HEROSROAD), "英雄之路功能", QuickStep::None},
    {"UIPrefabs/Shop", "UIShop", UI::SHOP, Gate(Action::SHOP), "黑市商店", QuickStep::Shop},
    {"UIPrefabs/Vip", "UIVipShop", UI::VIP, 0, "", QuickStep::VipShop},
    {"UIPrefabs/Team", "UITeamManager", UI::TEAM, 0, "", QuickStep::None},
    {"UIPrefabs/Achievement", "UIAchievement", UI::ACHIEVEMENT, 0, "", QuickStep::None},
    {"UIPrefabs/Section", "UIDungeonSection", UI::DUNGEONSECTION, 0, "", QuickStep::Section},
    {"UIPrefabs/Section", "UIDungeonSection", UI::DUNGEONSECTION, 0, "", QuickStep::DungeonSection},
    {"UIPrefabs/VS", "UIVS", UI::VS, Gate(Action::CAMPFIGHT), "阵营对战", QuickStep::None},
    {"UIPrefabs/TeamPVP", "UITeamPVP", UI::TEAMPVP, Gate(Action::TEAMPK), "多人PVP", QuickStep::TeamPvp},
    {"UIPrefabs/TeamPVP", "UITeamPVP", UI::TEAMPVP, Gate(Action::TEAMPK), "多人PVP", QuickStep::TeamPvpNoSend},
    {"UIPrefabs/Wanted", "UIWanted", UI::WANTED, Gate(Action::WANTED), "通缉令", QuickStep::Wanted},
    {"UIPrefabs/Wanted", "UIWanted", UI::WANTED, Gate(Action::WANTED), "通缉令", QuickStep::WantedMain},
    {"UIPrefabs/FightReady", "UIFightReady", UI::FIGHTREADY, 0, "", QuickStep::FightDungeon},
    {"UIPrefabs/FightReady", "UIFightReady", UI::FIGHTREADY, 0, "", QuickStep::FightCity},
    {"UIPrefabs/FightReady", "UIFightReady", UI::FIGHTREADY, 0, "", QuickStep::FightChallenge},
    {"UIPrefabs/FightReady", "UIFightReady", UI::FIGHTREADY, 0, "", QuickStep::FightArena},
    {"UIPrefabs/FightReady", "UIFightReady", UI::FIGHTREADY, 0, "", QuickStep::FightHeroArms},
    {"UIPrefabs/Friend", "UIFriend", UI::FRIEND, 0, "", QuickStep::None},
    {"UIPrefabs/Rune", "UINewRune", UI::RUNE, 0, "", QuickStep::None},
    {"UIPrefabs/Compound", "UICompound", UI::ITEMCOMPOUND, 0, "", QuickStep::Compound},
    {"UIPrefabs/LevelUpRewards", "UILevelUpRewards", UI::LEVELUPREWARDS, 0, "", QuickStep::None},
    {"UIPrefabs/LuckyRoller", "UILuckyRoller", UI::LUCKYROOLER, 0, "", QuickStep::None},
    {"UIPrefabs/DailyQuiz", "UIDailyQuiz", UI::DAILYQUIZ, Gate(Action::DAILYQUIZ), "每日答题", QuickStep::DailyQuiz},
    {"UIPrefabs/OnlineRewards", "UIOnlineRewards", UI::ONLINEREWARDS, 0, "", QuickStep::None},
    {"UIPrefabs/Liveness", "UILiveness", UI::LIVENESS, 0, "", QuickStep::None},
    {"UIPrefabs/MonCheckIn", "UIMonCheckIn", UI::MONCHECKIN, Gate(Action::MONCHECKIN), "月签功能", QuickStep::None},
    {"UIPrefabs/GrowUp", "UIGrowUp", UI::GROWUP, 0, "", QuickStep::None},
    {"UIPrefabs/OpenServiceActivities", "UIOpenServiceActivity", UI::OPENSERVICEACTIVITY, 0, "", QuickStep::None},
    {"UIPrefabs/Checkerboard", "UICheckerboard", UI::CHECKERBOARD, 0, "", QuickStep::None},
};

StringRef QuickText(const std::string& text)
{
    return String::New(text.c_str());
}

void QuickLog(const std::string& text)
{
    gamelogin::Debuger::Log(QuickText(text));
}

void QuickTip(const std::string& text)
{
    // Without a live box manager the tip is dropped, while the caller still refuses the feature.
    if (Ref<UIBoxManager> box = UIBoxManager::instance; Object::op_Implicit(box))
        box->CommonTips(QuickText(text));
}

// The opening level: a player below the row's level gets the tip "<word><lv>级开放"; no player
// yet, or no row for the feature, keeps it closed.
bool PassesQuickGate(const QuickFeature& feature, bool coroutine)
{
    // Ungated features leave here, before player data is needed; they open even when none has
    // arrived yet.
    if (feature.gate == 0)
        return true;
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<ConfigsData::TxtOpenLv> row = OpenLevelRow(feature.gate, "UIQuickEnter");
    if (player.Get() == nullptr || row.Get() == nullptr)
        return false;
    // The level itself is enough: with a row level of 20, a city request at level 19 shows
    // "夺城功能20级开放" and one at level 20 passes.
    if (player->get_Lv() < row->lv)
    {
        // With a row level of 30 the immediate wanted entry says "通缉命30级开放"; its coroutine, and
        // the WantedMain row in both forms, take the table's word.
        const char* word = feature.step == QuickStep::Wanted && !coroutine ? "通缉命" : feature.tipWord;
        QuickTip(std::string(word) + std::to_string(row->lv) + "级开放");
        return false;
    }
    // Reached only because the quiz row has a gate; with a gate of 0 the early return above would
    // skip this daily check as well.
    if (feature.step == QuickStep::DailyQuiz && player->get_Answer() == 1)
    {
        QuickTip("当天答题活动已完成，请明天再来！");
        return false;
    }
    return true;
}

// The compounding screen's kinds.
constexpr uint32_t kCompoundGem = 0, kCompoundAdam = 1;

// A kept reference can outlast its screen. The engine's test is false for a destroyed object as
// well as for null, so a plain null check would not do in its place.
bool LiveScreen(Ref<UIBase> screen)
{
    return Object::op_Implicit(screen);
}

// The UI root the screens load under: the top of the live service's own hierarchy when that is the
// level's "UI Root". On the way back from a battle the loading level stays up while the city loads
// beside it, and a search by name can find the loading level's root, which goes with that level
// and takes every screen loaded under it along.
Ref<GameObject> LevelUIRoot()
{
    if (Ref<UIQuickEnter> service = UIQuickEnter::instance; Object::op_Implicit(service))
    {
        // Starts at the service's own transform, so a service without a parent counts as its own
        // top; otherwise the loop climbs until no parent is left.
        Ref<ovrinengine::Transform> top = service->get_transform();
        for (Ref<ovrinengine::Transform> up = top->get_parent(); Object::op_Implicit(up); up = up->get_parent())
            top = up;
        if (String::ToUtf8(top->get_gameObject()->get_name().Get()) == "UI Root")
            return top->get_gameObject();
    }
    // Used when no service is alive yet, or when its topmost object has another name.
    return GameObject::Find(u"UI Root"_managed);
}
}

// loadedScreens is created here because the lookups, QuickLoad and OnDestroy use it without a null
// test. enterSction starts as true, so the first jump to a section also opens its chapter.
void UIQuickEnter::StaticCtorBody()
{
    enterSction = true;
    loadedScreens = New<corlib::Dictionary<StringRef, Ref<UIBase>>>();
}

void UIQuickEnter::Awake()
{
    // Must come before the next line: LevelUIRoot climbs from this very instance and would
    // otherwise fall back to the search by name.
    instance = this;
    UIRoot = LevelUIRoot();
}

void UIQuickEnter::Update()
{
}

void UIQuickEnter::OnDestroy()
{
    // When a new service has already replaced this one, the dictionary belongs to the new scene
    // and must not be emptied by the old one's end.
    if (instance.Get() != this)
        return;
    instance = nullptr;
    // The scene goes, and the screens loaded under its root with it.
    loadedScreens->Clear();
}

void UIQuickEnter::LoadMainGameBody()
{
    // The shared screen state is reset before the scene load is asked for: no screen counts as
    // open any more, and panel depths start again from 10.
    UIGlobal::currentUI = UI::FIGHTING;
    UIGlobal::openUI->Clear();
    UIGlobal::curDepth = 10;
    // The city's screens are not left one by one: the scene change destroys them.
    UIGlobal::OnLoade(u"MainGame"_managed);
}

// The feature's screen while it is loaded: the one registered under its class name, else the one
// its prefab brought.
static Ref<UIBase> QuickLoadedScreen(const QuickFeature& feature)
{
    // Both dictionaries can hold entries whose screen is gone, so a hit counts only if it is
    // alive. The registered screen wins; the second lookup finds screens that were loaded but did
    // not register, which keeps their prefab from being loaded again.
    StringRef name = QuickText(feature.screen);
    Ref<UIBase> screen;
    if (UIManager::mUIScript->TryGetValue(name, &screen) && LiveScreen(screen))
        return screen;
    Ref<corlib::Dictionary<StringRef, Ref<UIBase>>> loaded = UIQuickEnter::loadedScreens;
    if (loaded->TryGetValue(name, &screen) && LiveScreen(screen))
        return screen;
    return nullptr;
}

// Loads the prefab under the UI root; each screen it carries is kept for every feature of that
// prefab it serves, by class name or else by identity (one load brings all three equipment screens).
static bool QuickLoad(const QuickFeature& feature, bool coroutine)
{
    // A path that yields nothing and one that yields some other kind of asset both end in the
    // error below.
    Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(QuickText(feature.prefab)).Get());
    if (!Object::op_Implicit(prefab))
    {
        gamelogin::Debuger::LogError(QuickText(std::string("UIQuickEnter: no screen prefab \"") + feature.prefab + "\""));
        return false;
    }
    if (feature.step == QuickStep::Altar && coroutine)
        gamelogin::Debuger::Log(prefab->get_name());
    // A scene without the component still has its UI root.
    Ref<GameObject> root = UIQuickEnter::UIRoot;
    // The root is kept between loads and searched for again once it is gone, for instance after a
    // scene change.
    if (!Object::op_Implicit(root))
        UIQuickEnter::UIRoot = root = LevelUIRoot();
    Ref<GameObject> copy = uikit::NGUITools::AddChild(root, prefab);
    // The copy's Awake may have destroyed it.
    if (!Object::op_Implicit(copy))
        return false;
    // The argument true includes inactive children, so screens that the prefab keeps switched off
    // are found too.
    tavrec::vm::ArrayRef<UIBase> screens = copy->GetComponentsInChildren<UIBase>(true);
    Ref<corlib::Dictionary<StringRef, Ref<UIBase>>> loaded = UIQuickEnter::loadedScreens;
    // Goes through the whole table, not just the requested row. A load for kQuickEqRefine also
    // files UIEqEvolution and UIIntesify, so a later kQuickEqIntesify finds its screen and loads
    // nothing. Rows that share a screen, such as the two wanted ones, just write the same entry
    // again.
    for (const QuickFeature& other : kQuickFeatures)
    {
        if (std::strcmp(other.prefab, feature.prefab) != 0)
            continue;
        Ref<UIBase> chosen;
        // First pass: an exact class name. The test on chosen ends the loop at the first match.
        for (int32_t i = 0; screens.Get() != nullptr && i < screens->Length() && chosen.Get() == nullptr; ++i)
            if (Ref<UIBase> screen = screens->Get(i); LiveScreen(screen) && String::ToUtf8(screen->ScreenName().Get()) == other.screen)
                chosen = screen;
        // Second pass, which finds its loop condition false at once if the name already matched.
        // It accepts a screen by its curUI, for a prefab whose screen has another class name than
        // the table.
        for (int32_t i = 0; screens.Get() != nullptr && i < screens->Length() && chosen.Get() == nullptr; ++i)
            if (Ref<UIBase> screen = screens->Get(i); LiveScreen(screen) && screen->curUI == other.identity)
                chosen = screen;
        // Filed under the table's name and not the screen's own, because QuickLoadedScreen asks
        // with the table's name; a screen matched by identity would otherwise be missed.
        if (chosen.Get() != nullptr)
            loaded->Set(QuickText(other.screen), chosen);
    }
    // The loop may have filed screens for other rows but none for this one, so success is judged
    // by the same lookup the caller makes next.
    if (!LiveScreen(QuickLoadedScreen(feature)))
    {
        gamelogin::Debuger::LogError(
            QuickText(std::string("UIQuickEnter: \"") + feature.prefab + "\" carries no screen for " + feature.screen));
        return false;
    }
    return true;
}

// Enters the screen registered under the class name of the feature's screen; a screen that did
// not register (refused as incomplete, or never registering) stays loaded and is not entered.
static bool QuickEnterScreen(Ref<UIBase> screen)
{
    // The screen's own name is used for this lookup, which can differ from the table's when the
    // match was by identity. What gets entered is the registered object, and that need not be the
    // one passed in.
    Ref<UIBase> registered;
    StringRef name = screen->ScreenName();
    if (!UIManager::mUIScript->TryGetValue(name, &registered) || !LiveScreen(registered))
    {
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat({u"UIQuickEnter: no registered screen "_managed, name.Get()}));
        return false;
    }
    registered->EnterCurUI();
    return true;
}

void UIQuickEnter::Opening::CtorBody(int32_t feature, bool coroutine)
{
    m_Feature = feature;
    m_Coroutine = coroutine;
}

void UIQuickEnter::Opening::SetArguments(uint32_t number, bool flag, ObjectRef value)
{
    // One set of slots serves every feature, and the step decides their meaning: number may be a
    // hero id, a shop type, a dungeon group or a team slot; flag may mean normal chapter, gem or
    // back. Call it before the first MoveNext.
    m_Number = number;
    m_Flag = flag;
    m_Value = value;
}

void UIQuickEnter::Opening::SetMoreNumbers(uint32_t number2, uint32_t number3, uint32_t number4)
{
    // Read by the refine step alone, as equipment slot, equipment id and equipment level.
    m_Number2 = number2;
    m_Number3 = number3;
    m_Number4 = number4;
}

bool UIQuickEnter::Opening::MoveNextBody()
{
    // States: 0 is not begun, 1 is waiting after a load, -1 is finished. A finished Opening stays
    // finished, whatever its outcome was.
    if (m_State < 0)
        return false;
    // The index is checked before the table is touched, because it arrives as a plain integer.
    if (m_Feature < 0 || m_Feature >= kQuickFeatureCount)
    {
        m_State = -1;
        gamelogin::Debuger::LogError(QuickText("UIQuickEnter: no feature " + std::to_string(m_Feature)));
        return false;
    }
    const QuickFeature& feature = kQuickFeatures[m_Feature];
    if (m_State == 0)
    {
        // The level is checked on the first step only and ahead of the load, so a closed feature
        // costs no prefab and a resumed coroutine is not refused halfway.
        if (!PassesQuickGate(feature, m_Coroutine))
        {
            m_State = -1;
            return false;
        }
        // A screen that is already up skips the load and with it the pause, so even a coroutine
        // then runs through in a single step.
        if (!LiveScreen(QuickLoadedScreen(feature)))
        {
            if (!QuickLoad(feature, m_Coroutine))
            {
                m_State = -1;
                return false;
            }
            // The pause lets the new screen's start-up code run before it receives values. The
            // immediate form goes straight on within the same call.
            if (m_Coroutine)
            {
                m_State = 1;
                return true;
            }
        }
    }
    // Marked as finished before any screen code runs, so each return below ends the sequence and a
    // nested MoveNext does nothing.
    m_State = -1;
    // Looked up afresh, since the screen may have gone during the pause.
    Ref<UIBase> screen = QuickLoadedScreen(feature);
    if (!LiveScreen(screen))
        return false;
    // The arguments are copied into locals because CallScreen takes pointers to them, and the code
    // after the entry still needs flag and number.
    const bool coroutine = m_Coroutine;
    uint32_t number = m_Number;
    bool flag = m_Flag;
    ObjectRef value = m_Value;
    switch (feature.step)
    {
    case QuickStep::HeroCid:
        // The hero screens have their content object switched on before the id is set, and both
        // happen before the entry.
        if (Object::op_Implicit(screen->ui_cur))
            screen->ui_cur->SetActive(true);
        SetScreenField(screen, "curHeroCid", number);
        break;
    // Set ahead of the entry, so the screen finds the right chapter kind while it builds itself.
    case QuickStep::Dungeon: UIGlobal::isNormalChapter = flag; break;
    case QuickStep::DungeonGroup:
        UIGlobal::isNormalChapter = flag;
        // The group travels as an unsigned number and is turned back here: -1 is carried as
        // 4294967295 and arrives as -1 again.
        SetScreenField(screen, "Group", int32_t(number));
        break;
    case QuickStep::EqEvolution:
        SetScreenField(screen, "tSlot", number);
        SetScreenField(screen, "eqSlot", value);
        break;
    case QuickStep::EqIntesify: CallScreen(screen, "SetStartValue", {&value}); break;
    case QuickStep::EqRefine:
    {
        uint32_t eqSlot = m_Number2, eqId = m_Number3, eqLv = m_Number4;
        // The order is fixed by the screen's method: team slot, equipment slot, equipment id,
        // equipment level, then the refine lists.
        CallScreen(screen, "SetStartValue", {&number, &eqSlot, &eqId, &eqLv, &value});
        break;
    }
    case QuickStep::Shop: SetScreenField(screen, "shopType", number); break;
    case QuickStep::VipShop:
        // The immediate form has no type to give, so it leaves the screen's uiType alone; writing
        // its default 0 would change the page.
        if (coroutine)
            SetScreenField(screen, "uiType", number);
        break;
    case QuickStep::Section: SetScreenField(screen, "curChapter", value); break;
    case QuickStep::DungeonSection: SetScreenField(screen, "curSection", value); break;
    case QuickStep::Compound:
        // A true flag selects the gem kind, 0; false selects the other kind, 1.
        SetScreenField(screen, "curType", flag ? kCompoundGem : kCompoundAdam);
        break;
    case QuickStep::TeamPvp: SetScreenField(screen, "isBack", flag); break;
    case QuickStep::TeamPvpNoSend:
        SetScreenField(screen, "isBack", false);
        SetScreenField(screen, "sendMsg", false);
        break;
    case QuickStep::FightDungeon: CallScreen(screen, "InitDungeonValue", {&value}); break;
    case QuickStep::FightCity: CallScreen(screen, "InitCityValue", {&value}); break;
    case QuickStep::FightChallenge: CallScreen(screen, "InitChallengeValue", {&number}); break;
    case QuickStep::FightArena: CallScreen(screen, "InitArenaValue", {&value}); break;
    case QuickStep::FightHeroArms:
    {
        // A separate int32_t is needed because its address is handed on, and number is unsigned.
        int32_t group = int32_t(number);
        CallScreen(screen, "InitHeroArmsValue", {&group});
        break;
    }
    default: break;
    }
    // The starting values may have run screen code: the screen is looked up again.
    screen = QuickLoadedScreen(feature);
    if (!LiveScreen(screen) || !QuickEnterScreen(screen))
        return false;
    // Entering ran screen code as well, so the steps below work on a fresh lookup.
    screen = QuickLoadedScreen(feature);
    switch (feature.step)
    {
    case QuickStep::Dungeon:
        // An immediate dungeon entry leaves the toggles alone; its coroutine form shares the
        // toggle step below with DungeonGroup, which takes it in both forms.
        if (!coroutine)
            break;
        [[fallthrough]];
    case QuickStep::DungeonGroup:
        // Switches on tg_normal for a normal chapter and tg_hard otherwise. A missing field, or
        // one that is no toggle, leaves the screen as it is.
        if (Ref<uikit::UIToggle> toggle = tavrec::vm::As<uikit::UIToggle>(ScreenField(screen, flag ? "tg_normal" : "tg_hard"));
            Object::op_Implicit(toggle))
            toggle->set_value(true);
        break;
    case QuickStep::Wanted:
        // The coroutine form skips this call and stops at the plain entry.
        if (!coroutine && LiveScreen(screen))
            CallScreen(screen, "OnEnterType");
        break;
    // Written after the entry, so code that runs during the entry still sees the previous kind.
    case QuickStep::WantedMain: UIGlobal::wantedType = number; break;
    default: break;
    }
    // False only says that no step is left; it is returned after a success just as after a
    // refusal, so callers learn nothing about the outcome from it.
    return false;
}

ObjectRef UIQuickEnter::Opening::get_CurrentBody()
{
    // A null Current makes the engine resume the coroutine on the next frame, which is all the
    // wait after a load needs.
    return nullptr;
}

// Does not rewind: the state stays at -1, so each request needs a new Opening, and QuickOpening
// makes one.
void UIQuickEnter::Opening::ResetBody()
{
}

namespace
{
Ref<UIQuickEnter::Opening> QuickOpening(int32_t feature, bool coroutine, uint32_t number = 0, bool flag = false,
                                        ObjectRef value = nullptr)
{
    Ref<UIQuickEnter::Opening> opening = New<UIQuickEnter::Opening>(feature, coroutine);
    opening->SetArguments(number, flag, value);
    return opening;
}

// The immediate form: every step in this call.
void QuickOpenNow(int32_t feature, uint32_t number = 0, bool flag = false, ObjectRef value = nullptr)
{
    // State 1 is taken in coroutine form only, so the first MoveNext already returns false here
    // and the loop body does not run.
    Ref<UIQuickEnter::Opening> opening = QuickOpening(feature, false, number, flag, value);
    while (opening->MoveNext())
    {
    }
}

Ref<corlib::IEnumerator> QuickOpenLater(int32_t feature, uint32_t number = 0, bool flag = false, ObjectRef value = nullptr)
{
    // Nothing has happened when this returns: the level check and the load wait for the first
    // step, so an enumerator nobody steps opens nothing.
    return QuickOpening(feature, true, number, flag, value);
}
}

void UIQuickEnter::EnterCityBody() { QuickOpenNow(kQuickCity); }
void UIQuickEnter::EnterDungeonBody(bool isNormal) { QuickOpenNow(kQuickDungeon, 0, isNormal); }
// Number carries the group and flag the chapter kind; the Opening turns the group back to a signed
// value.
void UIQuickEnter::EnterDungeonGroupBody(bool isNormal, int32_t group) { QuickOpenNow(kQuickDungeonGroup, uint32_t(group), isNormal); }
void UIQuickEnter::EnterHeroBody() { QuickOpenNow(kQuickHero); }
void UIQuickEnter::EnterAltarBody() { QuickOpenNow(kQuickAltar); }
void UIQuickEnter::EnterArenaBody() { QuickOpenNow(kQuickArena); }
void UIQuickEnter::EnterBossBody() { QuickOpenNow(kQuickBoss); }
void UIQuickEnter::EnterBagBody() { QuickOpenNow(kQuickBag); }
void UIQuickEnter::EnterHeroLvUpBody(uint32_t heroCid) { QuickOpenNow(kQuickHeroLvUp, heroCid); }
// Awakening is shown by the UIJewelInlay screen, the one EnterInlayBody opens as well.
void UIQuickEnter::EnterHeroAwakeBody(uint32_t heroCid) { QuickOpenNow(kQuickHeroAwake, heroCid); }
void UIQuickEnter::EnterHeroAdvancedBody(uint32_t heroCid) { QuickOpenNow(kQuickHeroAdvanced, heroCid); }
void UIQuickEnter::EnterEqEvolutionBody(uint32_t teamSlot, Ref<msg::EqSlot> eqSlot)
{
    // The two values end up in the fields tSlot and eqSlot before the screen is entered.
    QuickOpenNow(kQuickEqEvolution, teamSlot, false, eqSlot);
}
void UIQuickEnter::EnterEqIntesifyBody(Ref<msg::EqSlot> eqSlot) { QuickOpenNow(kQuickEqIntesify, 0, false, eqSlot); }
// The first equipment slot of the formation screen's team, else of the player's first team.
static Ref<msg::EqSlot> QuickFirstEqSlot(Ref<msg::TeamData> shown)
{
    // Falls back to the first team when the shown one is null or has no slots; the result is null
    // if that team has none either.
    ListOf<msg::EqSlot> slots = shown.Get() != nullptr ? shown->get_Eq() : ListOf<msg::EqSlot>();
    if (slots.Get() == nullptr || slots->Count() == 0)
    {
        Ref<msg::HeroTeam> teams = UIGlobal::heroTeam;
        ListOf<msg::TeamData> team = teams.Get() != nullptr ? teams->get_Team() : ListOf<msg::TeamData>();
        Ref<msg::TeamData> first = team.Get() != nullptr && team->Count() > 0 ? Ref<msg::TeamData>(team->Get(0)) : Ref<msg::TeamData>();
        slots = first.Get() != nullptr ? first->get_Eq() : ListOf<msg::EqSlot>();
    }
    return slots.Get() != nullptr && slots->Count() > 0 ? Ref<msg::EqSlot>(slots->Get(0)) : Ref<msg::EqSlot>();
}

void UIQuickEnter::EnterEqIntesifyBody()
{
    // The form without a slot goes by way of the formation screen: it opens the team, picks a slot
    // there and presses intensify. The form above enters the intensify screen directly.
    EnterTeam();
    Ref<UIBase> team = QuickLoadedScreen(kQuickFeatures[kQuickTeam]);
    if (!LiveScreen(team))
        return;
    // The team must be there after the entry; without it, or without the equipment view, the
    // formation screen simply stays open.
    Ref<msg::TeamData> shown = tavrec::vm::As<msg::TeamData>(ScreenField(team, "currentTeamData"));
    Ref<UIEquiptment> view = UIEquiptment::instance;
    if (shown.Get() == nullptr || view.Get() == nullptr)
        return;
    // The click comes first so that OnIntesify has a selected slot to work on; the toggle is set
    // last to match the page then shown.
    view->OnSlotClick(QuickFirstEqSlot(shown), 1);
    // Each call may run handlers: the view is looked up again.
    if (view = UIEquiptment::instance; view.Get() != nullptr)
        view->OnIntesify();
    if (view = UIEquiptment::instance; view.Get() != nullptr && Object::op_Implicit(view->tg_intesify))
        view->tg_intesify->set_value(true);
}

void UIQuickEnter::EnterEqRefineBody(uint32_t teamSlot, uint32_t eqSlot, uint32_t eqId, uint32_t eqLv, Ref<corlib::List<ListOf<msg::Refine>>> refines)
{
    // Built by hand because QuickOpenNow has no room for the three extra numbers, which must be in
    // place before the first MoveNext.
    Ref<Opening> opening = QuickOpening(kQuickEqRefine, false, teamSlot, false, refines);
    opening->SetMoreNumbers(eqSlot, eqId, eqLv);
    while (opening->MoveNext())
    {
    }
}
void UIQuickEnter::EnterActivityFBBody() { QuickOpenNow(kQuickActivityFB); }
void UIQuickEnter::EnterHallOfFameBody() { QuickOpenNow(kQuickHallOfFame); }
void UIQuickEnter::EnterTaskBody() { QuickOpenNow(kQuickTask); }
void UIQuickEnter::EnterMailBody() { QuickOpenNow(kQuickMail); }
void UIQuickEnter::EnterHerosArmsBody() { QuickOpenNow(kQuickHerosArms); }
void UIQuickEnter::EnterShopBody(uint32_t type) { QuickOpenNow(kQuickShop, type); }
// Passes no type, so the shop opens on whatever page its screen already holds; the coroutine form
// below sets one.
void UIQuickEnter::EnterVipShopBody() { QuickOpenNow(kQuickVipShop); }
void UIQuickEnter::EnterTeamBody() { QuickOpenNow(kQuickTeam); }
void UIQuickEnter::EnterAchievementBody() { QuickOpenNow(kQuickAchievement); }
void UIQuickEnter::EnterSectionBody(Ref<msg::Chapter> ch) { QuickOpenNow(kQuickSection, 0, false, ch); }
void UIQuickEnter::EnterVSBody() { QuickOpenNow(kQuickVS); }
void UIQuickEnter::EnterTeamPvpBody(bool isBack) { QuickOpenNow(kQuickTeamPvp, 0, isBack); }
void UIQuickEnter::EnterTeamPvpNoSendBody() { QuickOpenNow(kQuickTeamPvpNoSend); }
void UIQuickEnter::EnterWantedBody() { QuickOpenNow(kQuickWanted); }

// The chapter of the section in the player's chapters, first match in list order.
static Ref<msg::Chapter> QuickPlayerChapter(uint32_t chapterId)
{
    // Null means either that no dungeon data is there or that the player's list lacks the chapter;
    // callers treat both as not opened.
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    if (dungeon.Get() == nullptr)
        return nullptr;
    ListOf<msg::Chapter> chapters = dungeon->get_Chapters();
    for (int32_t i = 0; chapters.Get() != nullptr && i < chapters->Count(); ++i)
        if (Ref<msg::Chapter> chapter = chapters->Get(i); chapter.Get() != nullptr && chapter->get_ChapterId() == chapterId)
            return chapter;
    return nullptr;
}

static Ref<ConfigsData::FB_Section> QuickSectionRow(Ref<msg::Section> se)
{
    // A null section, a missing table and an unknown section id all give null, so callers have one
    // case to handle.
    Ref<ConfigsData::FB_Section> row;
    if (se.Get() == nullptr || ConfigsData::cfg_FB_Section.Get() == nullptr ||
        !ConfigsData::cfg_FB_Section->TryGetValue(se->get_SectionId(), &row))
        return nullptr;
    return row;
}

void UIQuickEnter::EnterDungeonSectionBody(Ref<msg::Section> se)
{
    Ref<ConfigsData::FB_Section> row = QuickSectionRow(se);
    // The section's chapter must be among the player's own. Otherwise the request is only logged
    // and no screen is opened.
    if (row.Get() == nullptr || QuickPlayerChapter(row->id_Chapter).Get() == nullptr)
    {
        QuickLog("未开启关卡");
        return;
    }
    QuickOpenNow(kQuickDungeonSection, 0, false, se);
}

void UIQuickEnter::EnterDungeonChapterAndSectionBody(Ref<msg::Section> se)
{
    // The dungeon screen is made sure of first, so the group entry further down finds it loaded
    // and loads nothing itself.
    const QuickFeature& dungeon = kQuickFeatures[kQuickDungeonGroup];
    if (!LiveScreen(QuickLoadedScreen(dungeon)) && !QuickLoad(dungeon, false))
        return;
    Ref<ConfigsData::FB_Section> section = QuickSectionRow(se);
    Ref<ConfigsData::FB_Chapter> chapter;
    if (section.Get() == nullptr || ConfigsData::cfg_FB_Chapter.Get() == nullptr ||
        !ConfigsData::cfg_FB_Chapter->TryGetValue(section->id_Chapter, &chapter))
    {
        gamelogin::Debuger::LogError(QuickText("UIQuickEnter: no chapter row for the section"));
        return;
    }
    // Matched on the chapter row's id_max_cat, whereas EnterDungeonSectionBody matches on the
    // section's id_Chapter. A null result does not stop the dungeon from opening.
    Ref<msg::Chapter> found = QuickPlayerChapter(chapter->id_max_cat);
    // Type 1 stands for the normal chapters, so it becomes the true flag that selects tg_normal;
    // other types select tg_hard.
    EnterDungeonGroup(chapter->type == 1, int32_t(chapter->group));
    // The click comes after the entry, on a screen that has its group set. A false enterSction
    // holds it back for one call that gets this far, as the next line puts it back to true.
    if (enterSction && found.Get() != nullptr)
        CallScreen(QuickLoadedScreen(dungeon), "EventClick", {&found});
    enterSction = true;
}

// The float in this and the following forms has no name and is not read: the wait is the single
// step after a load, whatever delay the caller passes.
Ref<corlib::IEnumerator> UIQuickEnter::EnterDungeonReadyBody(Ref<msg::Section> se, float) { return QuickOpenLater(kQuickDungeonReady, 0, false, se); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterCityReadyBody(Ref<msg::City> city, float) { return QuickOpenLater(kQuickCityReady, 0, false, city); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterChallengeReadyBody(uint32_t fbId, float) { return QuickOpenLater(kQuickChallengeReady, fbId); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterArenaReadyBody(Ref<msg::Arena> arena, float) { return QuickOpenLater(kQuickArenaReady, 0, false, arena); }
// The signed group is carried as an unsigned number and turned back in the FightHeroArms step.
Ref<corlib::IEnumerator> UIQuickEnter::EnterHerosArmsReadyBody(int32_t group, float) { return QuickOpenLater(kQuickHerosArmsReady, uint32_t(group)); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterCityBody(float) { return QuickOpenLater(kQuickCity); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterDungeonBody(float, bool isNormal) { return QuickOpenLater(kQuickDungeon, 0, isNormal); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterHeroBody(float) { return QuickOpenLater(kQuickHero); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterAltarBody(float) { return QuickOpenLater(kQuickAltar); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterArenaBody(float) { return QuickOpenLater(kQuickArena); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterBossBody(float) { return QuickOpenLater(kQuickBoss); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterBagBody(float) { return QuickOpenLater(kQuickBag); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterHeroLvUpBody(uint32_t heroCid, float) { return QuickOpenLater(kQuickHeroLvUp, heroCid); }
// Uses the awakening row, so it shares that row's opening level and tip.
Ref<corlib::IEnumerator> UIQuickEnter::EnterInlayBody(uint32_t heroCid, float) { return QuickOpenLater(kQuickHeroAwake, heroCid); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterHeroAdvancedBody(uint32_t heroCid, float) { return QuickOpenLater(kQuickHeroAdvanced, heroCid); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterActivityFBBody(float) { return QuickOpenLater(kQuickActivityFB); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterHallOfFameBody(float) { return QuickOpenLater(kQuickHallOfFame); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterTaskBody(float) { return QuickOpenLater(kQuickTask); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterMailBody(float) { return QuickOpenLater(kQuickMail); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterHerosArmsBody(float) { return QuickOpenLater(kQuickHerosArms); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterShopBody(uint32_t type, float) { return QuickOpenLater(kQuickShop, type); }
// The type reaches the screen's uiType, since this form runs as a coroutine.
Ref<corlib::IEnumerator> UIQuickEnter::EnterVipShopBody(uint32_t type, float) { return QuickOpenLater(kQuickVipShop, type); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterTeamBody(float) { return QuickOpenLater(kQuickTeam); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterAchievementBody(float) { return QuickOpenLater(kQuickAchievement); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterFriendBody(float) { return QuickOpenLater(kQuickFriend); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterRuneBody(float) { return QuickOpenLater(kQuickRune); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterSectionBody(Ref<msg::Chapter> ch, float) { return QuickOpenLater(kQuickSection, 0, false, ch); }
// The bool goes into the flag slot: true opens the gem kind, false the other.
Ref<corlib::IEnumerator> UIQuickEnter::EnterCompoundBody(float, bool enterGem) { return QuickOpenLater(kQuickCompound, 0, enterGem); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterVSBody(float) { return QuickOpenLater(kQuickVS); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterTeamPvpBody(float, bool isBack) { return QuickOpenLater(kQuickTeamPvp, 0, isBack); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterLevelUpRewardsBody(float) { return QuickOpenLater(kQuickLevelUpRewards); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterLuckyRollerBody(float) { return QuickOpenLater(kQuickLuckyRoller); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterWantedBody(float) { return QuickOpenLater(kQuickWanted); }
// The type is kept in number until the screen is entered and then goes to UIGlobal::wantedType.
Ref<corlib::IEnumerator> UIQuickEnter::EnterWantedMainBody(uint32_t type) { return QuickOpenLater(kQuickWantedMain, type); }
// Besides the level, this one is refused once the player's answer mark for the day is 1.
Ref<corlib::IEnumerator> UIQuickEnter::EnterDailyQuizBody(float) { return QuickOpenLater(kQuickDailyQuiz); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterOnlineRewardsBody(float) { return QuickOpenLater(kQuickOnlineRewards); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterLivenessBody(float) { return QuickOpenLater(kQuickLiveness); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterMonCheckInBody(float) { return QuickOpenLater(kQuickMonCheckIn); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterGrowUpBody(float) { return QuickOpenLater(kQuickGrowUp); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterOpenSerActivityBody(float) { return QuickOpenLater(kQuickOpenSerActivity); }
Ref<corlib::IEnumerator> UIQuickEnter::EnterCheckerboardBody(float) { return QuickOpenLater(kQuickCheckerboard); }
}

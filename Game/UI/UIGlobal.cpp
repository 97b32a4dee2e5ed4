/*
 * Puts the UI layer's static state at its starting values and keeps the name of the level to load.
 * The static constructor runs the same reset that later callers use. A level request takes one of
 * two paths: OnLoade stores the name and goes on to GameTime at once, while OnLoade2 stores the
 * name and raises isLoadPending, which StartPendingLoad uses up later.
 */
#include "Game/UI/UIGlobal.tav.h"

#include "Game/Battle/FightData.tav.h"

#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/ArenaData.tav.h"
#include "Game/Msg/Classes/CampFightInfo.tav.h"
#include "Game/Msg/Classes/CampFightLog.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Shop.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"

#include "Game/Battle/GameTime.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/UI/StandInCalls.h"

#include <initializer_list>
#include <string>

namespace gameui
{
namespace
{
// A list holder's start members.
template <class Element>
ListOf<Element> ListOfValues(std::initializer_list<Element> values)
{
    // Values go in as written, duplicates included, and each call makes a new list, so changing
    // one holder's list never changes another's.
    auto list = New<corlib::List<Element>>();
    for (Element value : values)
        list->Add(value);
    return list;
}
}

void UIGlobal::StaticCtorBody()
{
    Reset();
}

// Holders and lists are replaced, not cleared. A reference taken before the reset still points at
// the old object and misses whatever arrives afterwards, so read through UIGlobal again after a
// reset.
void UIGlobal::ResetBody()
{
    isReconnect = false;
    isSendAgin = false;
    openSection = false;
    isPlayAnimation = false;
    // Stays null until a player record is brought, unlike holders such as itemData that start as
    // empty messages. Readers must test for null first.
    playerdata = nullptr;
    AccID = 0;
    currentLeadership = 0;
    arenaData = New<msg::ArenaData>();
    heroTeam = nullptr;
    newHero = 0;
    isLvUpNow = false;
    isAltarNow = false;
    // The flag and the name go together: a level asked for but not yet started is dropped, and
    // StartPendingLoad then returns at its first test.
    isLoadPending = false;
    LoadMap = nullptr;
    isEnterCampFight = false;
    dungeronData = nullptr;
    curSection = nullptr;
    newSection = nullptr;
    achievementData = nullptr;
    herosRoad = nullptr;
    herosRoadFloor = 0;
    CheckerboardData = nullptr;
    newRune = 0;
    wantedType = 0;
    WantedMonster = 0;
    Wantedintensity = 0;
    warType = 0;
    VSHero = {};
    VS_Slot = 0;
    openHardFB = false;
    isNormalChapter = true;
    recDungeonNormal = true;
    backGuide = false;
    bossId = 0;
    enemyData = New<corlib::List<gamebattle::FightData>>();
    OneselfData = New<corlib::List<gamebattle::FightData>>();
    hasAI = false;
    curTalk = 0;
    bossCon = 0;
    curCity = New<msg::City>();
    cityMonterId = 0;
    attackCityResult = 0;
    citySilver = 0;
    Players_ID = 0;
    isEnterFromLogin = false;
    test_isChangeAccount = false;
    isChechGuide = true;
    // The ids are not in ascending order, so look them up with a linear search, not a binary one.
    NoReturnId = ListOfValues<int32_t>({1, 57, 6, 70, 104, 103, 127, 131, 82, 144, 146, 142, 151, 153, 155, 161, 160, 164, 170, 147, 158});
    NoRecId = ListOfValues<int32_t>({1, 8, 6, 2, 170});
    openUI = New<corlib::List<UI>>();
    currentUI = UI::LOGIN;
    // UIManager::MoveToTop counts down from this value before a screen enters again: with a top of
    // 30 and a band of 4 it sets 30 - 1 - 4 = 25.
    curDepth = 10;
    commonTips = New<corlib::List<StringRef>>();
    isGuideDialouge = false;
    itemData = New<msg::ItemData>();
    adamWarData = New<corlib::List<Ref<msg::Item>>>();
    equipData = New<corlib::List<Ref<msg::Item>>>();
    gemData = New<corlib::List<Ref<msg::Item>>>();
    consumeData = New<corlib::List<Ref<msg::Item>>>();
    stuffData = New<corlib::List<Ref<msg::Item>>>();
    debrisData = New<corlib::List<Ref<msg::Item>>>();
    treasureData = New<corlib::List<Ref<msg::Item>>>();
    colourfulGemDate = New<corlib::List<Ref<msg::Item>>>();
    heroData = New<msg::HeroData>();
    emailData = New<msg::EmailData>();
    altar = New<msg::Altar>();
    runesData = New<msg::Runes>();
    cityData = New<msg::MyCityData>();
    freinds = New<msg::Friends>();
    taskData = New<msg::TaskData>();
    shop = New<msg::Shop>();
    campFightInfo = New<msg::CampFightInfo>();
    friendPK = New<msg::FriendPk>();
    LivenessData = New<msg::Liveness>();
    onlineData = New<msg::OnLinePrize>();
    wantedData = New<msg::ActivityMonData>();
    activityInfo = New<msg::ActivityInfo>();
    broadcastList = New<corlib::List<StringRef>>();
    // UIGlobalStateJson numbers the channels in another order than these lines: world 1, pvp 2,
    // private 3, system 4, room 5.
    worldData = New<corlib::List<Ref<msg::Chat>>>();
    systemData = New<corlib::List<Ref<msg::Chat>>>();
    roomData = New<corlib::List<Ref<msg::Chat>>>();
    pvpData = New<corlib::List<Ref<msg::Chat>>>();
    privateData = New<corlib::List<Ref<msg::Chat>>>();
    campFightLogs = New<corlib::List<Ref<msg::CampFightLog>>>();
    UIGuideId = New<corlib::List<uint32_t>>();
    curGuideId = 0;
    ShowNewHero = ListOfValues<UI>({UI::VIP, UI::HERO});
    NoTips = ListOfValues<UI>({UI::ALTAR, UI::FIGHTING, UI::LOGIN, UI::FIGHTREADY, UI::LUCKYROOLER, UI::ITEMCOMPOUND,
                            UI::JEWEL, UI::HEROARMS, UI::CHECKERBOARD});
    NoTips_Msg = ListOfValues<int32_t>({214, 220});
    NoTops_Money = ListOfValues<UI>({UI::FIGHTREADY, UI::FIGHTING, UI::LUCKYROOLER, UI::HEROARMS, UI::CHECKERBOARD});
    // Holds the same ids as NoTips_Msg but is a list of its own, so an id added to one has to be
    // added to the other as well if both should have it.
    NoTops_Money_Msg = ListOfValues<int32_t>({214, 220});
}

}

namespace gameui
{
// Only notes the request. A second call before the start replaces the name, so the last level
// asked for wins.
void UIGlobal::OnLoade2Body(StringRef level)
{
    RecordCall(CallText("UIGlobal.OnLoade2", {ArgText(level)}));
    LoadMap = level;
    isLoadPending = true;
}

void UIGlobal::OnLoadeBody(StringRef level)
{
    RecordCall(CallText("UIGlobal.OnLoade", {ArgText(level)}));
    LoadMap = level;
    gamebattle::GameTime::GetTxe();
}

void UIGlobal::StartPendingLoadBody()
{
    if (!isLoadPending)
        return;
    // Cleared before the load begins, so a repeated call stops at the test above and one request
    // starts one load.
    isLoadPending = false;
    // No loading scene waits for the level's start yet: the level loads whole, so it may begin at
    // once.
    gamedata::LocalData::get_instance()->LoadRun = true;
    gamebattle::GameTime::GetTxe2();
}

}

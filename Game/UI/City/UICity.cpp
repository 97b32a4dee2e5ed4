/*
 * Shows the cities on offer, a refresh countdown and the time the player has held a city, and
 * turns an accepted attack into a battle. City state lives in UIGlobal::cityData and is read
 * through helpers that put a blank record in place of a missing one, so callers test for Id 0
 * instead of null. A clicked UICityMsg row passes its city through EventClickCity to the attack
 * panel and into curCity. The server's answer arrives in AnsNetWork, which stores the defenders
 * and the battle's settings in UIGlobal before it loads the main game. The answer delegate is
 * registered in StartBody and withdrawn in OnDestroy.
 */
#include "Game/UI/City/UICity.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Msg/Classes/AttackCity.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/EnterCity.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/GiveUpCity.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/PlayerCity.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/City/CityRecords.h"
#include "Game/UI/City/UICityAttack.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/PlayersBattleData.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// 91, 99 and 193 go out as requests from here; 92, 94 and 96 are matched against incoming answers
// in AnsNetWork.
constexpr int32_t kMyCityDataId = 91, kAttackCityId = 92, kEnterCityId = 94, kGiveUpCityId = 96, kFreshCityId = 99,
                  kGetCityProduceId = 193;
// The price label in UpdateCityInfo spells out the same 20, so the two must change together.
constexpr int64_t kRefreshPrice = 20;
// InvokeRepeating and CancelInvoke find the method by this text. It must match the method's name
// exactly, or the clock does not run.
constexpr const char* kRefreshCountdown = "UpdateRefreshTime";
constexpr const char* kOwnCountdown = "UpdateOwnTime";

// For requests that consist of nothing but their id. Without a send handler the request is dropped
// silently.
void CitySend(int32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(id);
}

void WireCityClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

void EnableCityButton(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

// The enemy record of an accepted attack: the defenders' formation and runes. Without a team in
// the defenders nothing is stored and the enemy list stays empty. The reason, nothing changed, when
// the answer carries no defenders or their battle data cannot be fought; empty once stored.
std::string StoreCityDefenders(Ref<msg::AttackCity> answer)
{
    Ref<msg::FightData> owner = answer->get_Owner();
    if (owner.Get() == nullptr)
        return "the answer carries no defenders";
    const bool team = owner->get_Team().Get() != nullptr;
    gamebattle::FightData enemy{};
    if (team)
    {
        enemy.hero = gamebattle::CHeroData::GetFormatHeros(owner->get_Hero(), owner->get_Team());
        // Checked before enemyData is touched, which is what keeps the earlier enemy list intact
        // when an answer is refused.
        if (std::string fault = battledata::FaultOfPlayersTeam(owner, enemy.hero); !fault.empty())
            return "the defenders' battle data: " + fault;
    }
    ListOf<gamebattle::FightData> enemies = UIGlobal::enemyData;
    if (enemies.Get() == nullptr)
        UIGlobal::enemyData = enemies = New<corlib::List<gamebattle::FightData>>();
    // The list is reused between attacks, so it is emptied first; afterwards it holds one enemy,
    // or none when the defenders have no team.
    enemies->Clear();
    if (!team)
        return {};
    enemy.rune = owner->get_Rune();
    // The battle reads both as lists.
    if (enemy.hero.Get() == nullptr)
        enemy.hero = New<corlib::List<Ref<gamebattle::HeroProperty>>>();
    if (enemy.rune.Get() == nullptr)
        enemy.rune = New<corlib::List<Ref<msg::Rune>>>();
    enemies->Add(enemy);
    return {};
}
}

// The new record is stored back into UIGlobal, so later callers share it. The blanks from OwnCity,
// CityPlayer and HolderOf are made anew on each call and stored nowhere, so anything written into
// one of those is lost.
Ref<msg::MyCityData> CityData()
{
    Ref<msg::MyCityData> data = UIGlobal::cityData;
    if (data.Get() == nullptr)
        UIGlobal::cityData = data = New<msg::MyCityData>();
    return data;
}

Ref<msg::City> OwnCity()
{
    Ref<msg::City> own = CityData()->get_OwnCity();
    return own.Get() != nullptr ? own : New<msg::City>();
}

Ref<msg::PlayerData> CityPlayer()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player : New<msg::PlayerData>();
}

// Accepts a null city as well as a city without an owner; both give the blank holder, which
// callers recognise by Id 0.
Ref<msg::PlayerCity> HolderOf(Ref<msg::City> city)
{
    Ref<msg::PlayerCity> holder = city.Get() != nullptr ? city->get_Owner() : nullptr;
    return holder.Get() != nullptr ? holder : New<msg::PlayerCity>();
}

// The blank row lets callers read cityName or useNum without a null check. Each miss is logged
// again, since nothing remembers it.
Ref<ConfigsData::TxtCity> CityRow(uint32_t cityId)
{
    Ref<ConfigsData::TxtCity> row = gamedata::TableRowOf(ConfigsData::cfg_city.Get(), cityId);
    if (row.Get() == nullptr)
    {
        // A shown city comes from the server: a miss means the table and the server disagree.
        gamelogin::Debuger::LogError(String::New(("UICity: the city table has no city " + std::to_string(cityId)).c_str()));
        return New<ConfigsData::TxtCity>();
    }
    return row;
}

// For example, 3725 seconds give "01:02:05" with hours (3725 / 3600 = 1, 125 / 60 = 2, remainder
// 5) and "62:05" without (3725 / 60 = 62, remainder 5). The buffer has room for the digits of any
// int64_t input.
std::string CityClockText(int64_t seconds, bool hours)
{
    char text[48];
    if (hours)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return text;
}

// Both times are widened to 64 bits before the subtraction, so a taking time ahead of the clock
// gives a negative number and does not wrap round.
int64_t SecondsHeld(Ref<msg::City> city)
{
    return int64_t(UITimer::second) - int64_t(HolderOf(city)->get_Time());
}

void UICity::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UICity::StartBody()
{
    UIBase::StartBody();
    // Kept in a field because OnDestroy needs the same delegate to withdraw it.
    m_answers = pelloran::wexa::PacketProc::New<&UICity::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    // The rows are wired once here. UpdateCityInfo later only changes the city a row shows, so
    // redrawing does not stack up click handlers.
    for (int32_t i = 0; cities.Get() != nullptr && i < cities->Count(); ++i)
        if (Ref<UICityMsg> entry = cities->Get(i); Object::op_Implicit(entry))
            entry->add_eventClick(UICityMsg::ClickDelegate::New<&UICity::EventClickCity>(this));
    WireCityClick(bt_refresh, EventDelegate::Callback::New<&UICity::OnRefresh>(this));
    WireCityClick(bt_own, EventDelegate::Callback::New<&UICity::OnOwn>(this));
    WireCityClick(bt_getSilver, EventDelegate::Callback::New<&UICity::OnGetSilver>(this));
}

void UICity::OnEnterBody()
{
    LogLine("OnEnter");
    // The city data is asked for on each entry. AnsNetWork has no branch for this id, so the
    // redraw depends on a call to Init or UpdateCityInfo.
    CitySend(kMyCityDataId);
}

void UICity::OnExitBody()
{
}

void UICity::OnDestroy()
{
    // Withdrawn before the fields are cleared, so no answer reaches a screen that is half taken
    // down.
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        UnRegisterSelf();
    // Another UICity may have put itself into instance in its Awake; its entry must survive the
    // end of this one.
    if (Ref<UICity> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
    gamedata::DownLoadManager::RemoveWWWAssets(gamedata::LoadType::TE_City);
}

void UICity::SetNull()
{
    bt_own = bt_getSilver = bt_refresh = nullptr;
    lb_own = lb_refreshMoney = lb_refreshTime = nullptr;
    cityAttack = nullptr;
    curCity = nullptr;
}

// Ids other than the three handled here pass by without the body being read.
void UICity::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    if (id == kEnterCityId)
    {
        LogLine("EnterCity");
        msg::EnterCity::Deserialize(body);
    }
    else if (id == kGiveUpCityId)
    {
        LogLine("GiveUpCity");
        msg::GiveUpCity::Deserialize(body);
    }
    else if (id == kAttackCityId)
    {
        LogLine("AttackCity");
        // The answer carries the defenders' battle data: one that does not decode, or that the
        // battle cannot fight, starts nothing.
        Ref<msg::AttackCity> answer = battledata::DecodedOrRefused<msg::AttackCity>(body, "AttackCity");
        if (answer.Get() == nullptr)
            return;
        // 0 accepts the attack and 1 to 4 each show a tip with the reason. Any other result is
        // ignored without a message.
        switch (answer->get_Result())
        {
        case 0:
            // The enemy record has to be in place before the scene loads. A fault leaves the
            // switch here, with the scene, the war type and UIGlobal::curCity unchanged.
            if (std::string fault = StoreCityDefenders(answer); !fault.empty())
            {
                battledata::RefuseBattle("AttackCity", fault);
                break;
            }
            // The city is handed to UIGlobal because OnDestroy clears the screen's own curCity.
            // The return screen and the war type are likewise set before LoadMainGame.
            UIGlobal::curCity = curCity;
            LogLine("加载场景");
            UIBackMainScene::RecUI(UIBackMainScene::CITY);
            UIGlobal::warType = int32_t(gamebattle::WarType::Contend);
            UIQuickEnter::LoadMainGame();
            break;
        case 1: ShowCommonTip(String::New("正在战斗")); break;
        case 2: ShowCommonTip(String::New("异常")); break;
        case 3: ShowCommonTip(String::New("攻城次数不足")); break;
        case 4: ShowCommonTip(String::New("数据异常")); break;
        default: break;
        }
    }
}

void UICity::Init()
{
    RecordCall("UICity.Init");
    UpdateCityInfo();
}

void UICity::UpdateCityInfo()
{
    // The price is written first; when no waiting time is left, the first tick of
    // UpdateRefreshTime replaces it with the text for a free refresh.
    SetLabelText(lb_refreshMoney, "20金币");
    // The screen's only invocations.
    CancelInvoke(String::New(kRefreshCountdown));
    CancelInvoke(String::New(kOwnCountdown));
    // InvokeRepeating adds a timer on every call, so without the cancelling above each redraw
    // would make the clocks tick once more per second. The clocks may also have stopped
    // themselves, and this starts them again.
    InvokeRepeating(String::New(kRefreshCountdown), 0.0f, 1.0f);
    InvokeRepeating(String::New(kOwnCountdown), 0.0f, 1.0f);
    ListOf<msg::City> shown = CityData()->get_ShowCity();
    // The shorter list sets the limit: with 5 cities and 3 row entries, 3 cities are drawn.
    for (int32_t i = 0; shown.Get() != nullptr && cities.Get() != nullptr && i < shown->Count() && i < cities->Count(); ++i)
    {
        if (Ref<UICityMsg> entry = cities->Get(i); Object::op_Implicit(entry))
            entry->Init(shown->Get(i));
        // An entry's picture loader may run anything: the screen may be gone.
        if (!Object::op_Implicit(this))
            return;
        // Read again because the same outside code may have replaced the stored city list; the
        // next round must use the current one.
        shown = CityData()->get_ShowCity();
    }
    Ref<msg::City> own = OwnCity();
    // Holding a city and refreshing the offer exclude each other: one of the two buttons is
    // enabled, never both. The silver button also needs produce to collect.
    const bool holds = own->get_Id() != 0;
    EnableCityButton(bt_own, holds);
    ShowPart(bt_getSilver, holds && own->get_Produce() != 0);
    EnableCityButton(bt_refresh, !holds);
}

// Redraws the panel only when it already has this city. The comparison uses CityId, the key of the
// table row, so an update for city 7 leaves a panel on city 9 alone.
void UICity::UpdateAttackCity(Ref<msg::City> city)
{
    if (city.Get() == nullptr)
        return;
    RecordCall(CallText("UICity.UpdateAttackCity", {ArgText(city->get_CityId())}));
    Ref<UICityAttack> panel = cityAttack;
    if (!Object::op_Implicit(panel))
        return;
    Ref<msg::City> onShow = panel->curCity;
    if (onShow.Get() != nullptr && onShow->get_CityId() == city->get_CityId())
        panel->InitAttackUI(city);
}

void UICity::EventClickCity(Ref<msg::City> city)
{
    // Remembered for AnsNetWork, which passes it on when the attack is accepted.
    curCity = city;
    if (Ref<UICityAttack> panel = cityAttack; Object::op_Implicit(panel))
        panel->InitAttackUI(city);
}

// Ticks once a second. With a stored time of 1000 and the clock at 925, 75 seconds are left and
// the label reads "01:15"; at 1000 nothing is left and the refresh becomes free.
void UICity::UpdateRefreshTime()
{
    const int64_t left = int64_t(CityData()->get_Time()) - int64_t(UITimer::second);
    if (left > 0)
    {
        isFree = false;
        SetLabelText(lb_refreshTime, CityClockText(left, false));
        return;
    }
    // Nothing remains to count, so the timer ends itself; UpdateCityInfo starts it again.
    CancelInvoke(String::New(kRefreshCountdown));
    SetLabelText(lb_refreshTime, "");
    SetLabelText(lb_refreshMoney, "免费");
    // Lets OnRefresh skip its gold check.
    isFree = true;
}

// Counts upwards from the moment the city was taken. Without a city the label is set once and the
// timer stops until the next UpdateCityInfo.
void UICity::UpdateOwnTime()
{
    Ref<msg::City> own = OwnCity();
    if (own->get_Id() == 0)
    {
        CancelInvoke(String::New(kOwnCountdown));
        SetLabelText(lb_own, "    未占领");
        return;
    }
    SetLabelText(lb_own, "已占领" + CityClockText(SecondsHeld(own), true));
}

void UICity::OnRefresh()
{
    // Without a free refresh, 19 gold send nothing and 20 are enough. The gold is only compared
    // here, not deducted.
    if (!isFree && int64_t(CityPlayer()->get_Gold()) < kRefreshPrice)
        return;
    CitySend(kFreshCityId);
}

void UICity::OnOwn()
{
    if (Ref<UICityAttack> panel = cityAttack; Object::op_Implicit(panel))
        panel->InitAttackUI(OwnCity());
}

void UICity::OnGetSilver()
{
    CitySend(kGetCityProduceId);
}

void UICityMsg::Start()
{
    WireCityClick(bt_getSilver, EventDelegate::Callback::New<&UICityMsg::OnGetSilver>(this));
}

void UICityMsg::Init(Ref<msg::City> city)
{
    // A null city leaves the row with its earlier city and texts.
    if (city.Get() == nullptr)
        return;
    mCity = city;
    SetLabelText(lb_cityName, CityRow(city->get_CityId())->cityName);
    // Rows are reused for other cities, so the button is hidden first and comes back only for the
    // player's own city with produce to collect.
    ShowPart(bt_getSilver, false);
    Ref<msg::PlayerCity> holder = HolderOf(city);
    if (holder->get_Id() != 0)
    {
        Ref<msg::PlayerData> player = CityPlayer();
        // Green marks a holder of the player's own camp, red one of another; the label reads the
        // bracketed code as a colour.
        const char* colour = holder->get_Camp() == player->get_Faction() ? "[00ff66]" : "[FF0000]";
        SetLabelText(lb_ownerNameAndLv, colour + Utf8Of(holder->get_Name()));
        ShowPart(lb_ownerNameAndLv, true);
        if (Object::op_Implicit(sp_camp))
            sp_camp->set_spriteName(UIMethod::SetCampSpName(holder->get_Camp()));
        if (holder->get_Id() == player->get_PlayerId() && city->get_Produce() != 0)
            ShowPart(bt_getSilver, true);
    }
    else
    {
        ShowPart(lb_ownerNameAndLv, false);
        if (Object::op_Implicit(sp_camp))
            sp_camp->set_spriteName(String::New(""));
    }
    // Kept last because the loader may run other code that ends this row; no member is touched
    // after it.
    if (Ref<gamedata::DownLoadManager> loader = gamedata::DownLoadManager::instance; Object::op_Implicit(loader))
        loader->SetCityBg(sp_city, city->get_CityId());
}

void UICityMsg::OnClick()
{
    // A row that has not been given a city ignores clicks.
    if (Ref<msg::City> city = mCity; city.Get() != nullptr)
        if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
            handlers->Invoke(city);
}

void UICityMsg::OnGetSilver()
{
    // The request names no city. Init shows this button only on the row whose holder is the
    // player.
    CitySend(kGetCityProduceId);
}

void UICityMsg::OnDestroy()
{
    sp_camp = nullptr;
    lb_cityName = lb_ownerNameAndLv = nullptr;
    sp_city = nullptr;
    bt_getSilver = nullptr;
    mCity = nullptr;
}
}

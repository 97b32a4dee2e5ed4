#include "Game/UI/Main/UIMainMessage.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/BattleRequestOption.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/UIAddPower.tav.h"
#include "Game/UI/Common/UIBgAudio.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Email/UIMail.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/ServerClock.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIState.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Screen.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Math/Color.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIRoot.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr uint32_t kHerosRoadReady = 2;
constexpr uint32_t kPrivateChat = 3;
constexpr float kDimmed = 0.5f;

StringRef HudText(const std::string& text)
{
    return tavrec::vm::String::New(text.c_str());
}

// Literal parts and numbers joined into one string, each number as its ToString writes it: the
// counters are written at every refresh, straight in UTF-16.
class HudLine
{
public:
    HudLine& operator<<(std::u16string_view part)
    {
        m_Length = int32_t(std::copy(part.begin(), part.end(), m_Units + m_Length) - m_Units);
        return *this;
    }
    HudLine& operator<<(uint32_t number)
    {
        m_Length += tavrec::vm::corlib::FormatInteger(number, m_Units + m_Length);
        return *this;
    }
    StringRef Text() const { return tavrec::vm::String::NewFromUtf16(m_Units, m_Length); }

private:
    // Room for the longest line: a short literal and two numbers.
    char16_t m_Units[3 * tavrec::vm::corlib::kNumberTextCapacity];
    int32_t m_Length = 0;
};

StringRef HudNumber(uint32_t value)
{
    return (HudLine() << value).Text();
}

// "[colour]" then the two counts, each with at least two digits, joined by ":".
std::string HudCountdown(const char* colour, int32_t minutes, int32_t seconds)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%s%02d:%02d", colour, minutes, seconds);
    return text;
}

// The countdown's widget at its alpha and its text; a blank text stops the named repeat.
void ShowHudCountdown(Ref<UIMainMessage> hud, Ref<uikit::UIWidget> widget, Ref<uikit::UILabel> label, float alpha,
                      const std::string& text, const char* repeat)
{
    SetLabelText(label, HudText(text));
    if (Object::op_Implicit(widget))
        widget->set_alpha(alpha);
    if (text.empty())
        hud->CancelInvoke(tavrec::vm::String::New(repeat));
}

void RestartHudCountdown(Ref<UIMainMessage> hud, const char* name)
{
    StringRef method = tavrec::vm::String::New(name);
    hud->CancelInvoke(method);
    hud->InvokeRepeating(method, 0.0f, 1.0f);
}

bool HudFeatureOpen(uint32_t action)
{
    return UIMethod::OpenLv(action);
}

void ColourHudLabel(Ref<uikit::UIWidget> label, uint32_t action)
{
    if (Object::op_Implicit(label))
        label->set_color(HudFeatureOpen(action) ? ovrinengine::Color::get_white() : ovrinengine::Color::get_grey());
}

Ref<msg::PlayerData> HudPlayer()
{
    return UIGlobal::playerdata;
}

// The bag's entry of the item (the last stack stored for it): the bag screen's index by item id,
// and until that screen has built it, the player's item list it is built from.
Ref<msg::Item> HudBagItem(uint32_t itemId)
{
    Ref<msg::Item> found;
    if (Ref<corlib::Dictionary<uint32_t, Ref<msg::Item>>> bag = UIBackSack::items;
        bag.Get() != nullptr && bag->TryGetValue(itemId, &found) && found.Get() != nullptr)
        return found;
    Ref<msg::ItemData> data = UIGlobal::itemData;
    ListOf<msg::Item> items = data.Get() != nullptr ? data->get_Items() : ListOf<msg::Item>();
    // From the end: the first stack met is the last stored.
    for (int32_t i = items.Get() != nullptr ? items->Count() - 1 : -1; i >= 0; --i)
        if (Ref<msg::Item> item = items->Get(i); item.Get() != nullptr && item->get_ItemId() == itemId)
            return item;
    return nullptr;
}
}

void UIMainMessage::StartBody()
{
    UIBase::StartBody();
    if (UIBackMainScene::backUI == 0 && Object::op_Implicit(ui_cur))
        ui_cur->SetActive(false);
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    local->Load = true;
    ovrinengine::Time::set_timeScale(1.0f);
    UITimer::CheckTime();
    instance = this;
    SetHeroBagSign();
    SetTeamSign();
    SetTaskSign();
    if (Object::op_Implicit(mapPanel))
    {
        Ref<uikit::UIRoot> root = UIMethod::FindInParents<uikit::UIRoot>(get_transform());
        const int32_t height = Object::op_Implicit(root) ? root->manualHeight : 640;
        const int32_t screenHeight = ovrinengine::Screen::get_height();
        const int32_t width = screenHeight > 0 ? height * ovrinengine::Screen::get_width() / screenHeight : height;
        mapPanel->set_baseClipRegion(ovrinengine::Vector4{0.0f, 0.0f, float(width), float(height)});
    }
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
    UIManager::openUIScript->Add(this);
    UIManager::curScript = this;
    UIManager::recScript = this;
    UIGlobal::currentUI = UI::MAIN;
    UIGlobal::openUI->Add(UI::MAIN);
    Init();
    if (Ref<UIBgAudio> audio = UIBgAudio::instance; Object::op_Implicit(audio))
        audio->PlayAudion();
    if (Object::op_Implicit(tw_button))
        EventDelegate::Add(tw_button->onFinished, EventDelegate::Callback::New<&UIMainMessage::OnFinished>(this));
    if (Object::op_Implicit(bt_addSilver))
        EventDelegate::Add(bt_addSilver->onClick, EventDelegate::Callback::New<&UIMainMessage::OnAdd>(this));
    UIBackMainScene::Back();
    SetMainLabel();
    UIGlobal::isChechGuide = true;
    UIMethod::CheckHardFb();
    if (Object::op_Implicit(bt_chat))
        EventDelegate::Add(bt_chat->onClick, EventDelegate::Callback::New<&UIMainMessage::OnChat>(this));
}

void UIMainMessage::Update()
{
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    const bool loaded = local->LoadRun;
    if (firstEnter && loaded && UIBackMainScene::backUI == 0)
    {
        if (Object::op_Implicit(ui_cur))
            ui_cur->SetActive(true);
        firstEnter = false;
        UIGlobal::isEnterFromLogin = false;
    }
    const UI front = UIGlobal::currentUI;
    if (loaded && UIGlobal::isChechGuide && !UIGlobal::backGuide && !UIGlobal::isLvUpNow && !UIGlobal::isAltarNow &&
        front != UI::FIGHTREADY && front != UI::LUCKYROOLER && front != UI::CHECKERBOARD)
    {
        gamelogin::Debuger::Log(u"LocalData.instance.LoadRun"_managed);
        if (Ref<UIGuide> guide = UIGuide::instance; guide.Get() != nullptr)
            guide->OnGuide();
        UIGlobal::isChechGuide = false;
    }
    if (loaded)
    {
        gamenet::SendBattleRequestOption();
        UIPopupManager::OpenNewRune();
        UIPopupManager::GetNewHero();
        // The popups may have destroyed the HUD.
        if (!Object::op_Implicit(this))
            return;
        CheckBossTime();
        CheckCampTime();
    }
    if (UIGlobal::backGuide)
    {
        if (Ref<UIGuide> guide = UIGuide::instance; guide.Get() != nullptr)
            guide->ID3008_Back();
        UIGlobal::isChechGuide = false;
    }
}

void UIMainMessage::OnEnterBody()
{
}

void UIMainMessage::OnExitBody()
{
}

void UIMainMessage::Init()
{
    UpdateGold();
    UpdatePower();
    UpdateSilver();
    UpdateFight();
    Ref<msg::PlayerData> player = HudPlayer();
    if (player.Get() != nullptr)
    {
        SetLabelText(lb_name, player->get_Nickname());
        SetLabelText(lb_camp, UIMethod::SetCampName(player->get_Faction()));
    }
    SetHeatIcon();
    UpdateVip();
    UpdateLv();
    UpdateNewMail();
    SetAltarSign();
    SetActivitySign();
    SetDungeonBoxSign();
    SetCitySign();
    SetHerosRoadSign();
    SetOpenServicesSing();
    UpdatePowerWater();
}

void UIMainMessage::UpdateGold()
{
    RecordCall("UIMainMessage.UpdateGold");
    if (Ref<msg::PlayerData> player = HudPlayer(); player.Get() != nullptr)
        SetLabelText(lb_gold, HudNumber(player->get_Gold()));
}

void UIMainMessage::UpdateSilver()
{
    RecordCall("UIMainMessage.UpdateSilver");
    if (Ref<msg::PlayerData> player = HudPlayer(); player.Get() != nullptr)
        SetLabelText(lb_silver, HudNumber(player->get_Silver()));
}

void UIMainMessage::UpdatePower()
{
    RecordCall("UIMainMessage.UpdatePower");
    Ref<msg::PlayerData> player = HudPlayer();
    if (player.Get() == nullptr)
        return;
    // The level's text is made only for a log that shows it.
    if (gamelogin::Debuger::EnableLog)
        gamelogin::Debuger::Log(HudNumber(player->get_Lv()));
    // A level the table lacks shows the stamina over 0 rather than nothing.
    uint32_t maximum = 0;
    Ref<ConfigsData::Exp> row;
    if (Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>> rows = ConfigsData::cfg_Exp;
        rows.Get() != nullptr && rows->TryGetValue(player->get_Lv(), &row) && row.Get() != nullptr)
        maximum = row->maxPower;
    SetLabelText(lb_power, (HudLine() << player->get_Power() << u"/" << maximum).Text());
}

void UIMainMessage::UpdatePowerWater()
{
    RecordCall("UIMainMessage.UpdatePowerWater");
    SetLabelText(lb_powerWater, [] {
        Ref<msg::Item> potion = HudBagItem(UIAddPower::kPotion);
        return potion.Get() != nullptr ? HudNumber(potion->get_Num()) : StringRef(u""_managed);
    }());
}

void UIMainMessage::UpdateFight()
{
    RecordCall("UIMainMessage.UpdateFight");
    SetLabelText(lb_fightNum, HudNumber(gamebattle::CHeroData::AllFightCapability()));
}

void UIMainMessage::UpdateVip()
{
    RecordCall("UIMainMessage.UpdateVip");
    Ref<msg::PlayerData> player = HudPlayer();
    Ref<msg::VipInfo> vip = player.Get() != nullptr ? player->get_Vip() : Ref<msg::VipInfo>();
    SetLabelText(lb_vip, (HudLine() << u"VIP " << (vip.Get() != nullptr ? vip->get_Lv() : 0u)).Text());
}

void UIMainMessage::UpdateLv()
{
    RecordCall("UIMainMessage.UpdateLv");
    if (Ref<msg::PlayerData> player = HudPlayer(); player.Get() != nullptr)
        SetLabelText(lb_lv, HudNumber(player->get_Lv()));
}

void UIMainMessage::SetHeatIcon()
{
    RecordCall("UIMainMessage.SetHeatIcon");
    if (Ref<msg::PlayerData> player = HudPlayer(); player.Get() != nullptr && Object::op_Implicit(sp_head))
        UIMethod::SetPlayerHeadIcon(player->get_HeadIcon(), sp_head);
}

void UIMainMessage::UpdateNewMail()
{
    RecordCall("UIMainMessage.UpdateNewMail");
    const int32_t waiting = UIMail::UnreadCount();
    if (!Object::op_Implicit(lb_newMail))
        return;
    ShowPart(lb_newMail, waiting != 0);
    if (waiting != 0)
        lb_newMail->set_text(HudNumber(uint32_t(waiting)));
}

void UIMainMessage::SetHeroBagSign()
{
    RecordCall("UIMainMessage.SetHeroBagSign");
    ShowPart(go_hero_sign, UIMethod::HasAdamWarCompound());
}

void UIMainMessage::SetTeamSign()
{
    RecordCall("UIMainMessage.SetTeamSign");
    ShowPart(go_team_sign, UIMethod::TeamSign());
}

void UIMainMessage::SetTaskSign()
{
    RecordCall("UIMainMessage.SetTaskSign");
    ShowPart(go_task_sign, UIMethod::HasTask());
}

void UIMainMessage::SetAchievementSign()
{
    RecordCall("UIMainMessage.SetAchievementSign");
}

void UIMainMessage::SetFriendSign()
{
    RecordCall("UIMainMessage.SetFriendSign");
    Ref<msg::Friends> friends = UIGlobal::freinds;
    ListOf<msg::Friend> asking = friends.Get() != nullptr ? friends->get_Reqfriends() : ListOf<msg::Friend>();
    ShowPart(go_friend_sign, asking.Get() != nullptr && asking->Count() > 0);
}

void UIMainMessage::SetAltarSign()
{
    RecordCall("UIMainMessage.SetAltarSign");
    ShowPart(go_altar_sign, UIMethod::HasAltar());
}

void UIMainMessage::SetActivitySign()
{
    RecordCall("UIMainMessage.SetActivitySign");
    ShowPart(go_activity_sign, UIMethod::HasActivity());
}

void UIMainMessage::SetDungeonBoxSign()
{
    RecordCall("UIMainMessage.SetDungeonBoxSign");
    ShowPart(go_dungeon_sign, UIMethod::HasChapterSign());
}

void UIMainMessage::SetCitySign()
{
    RecordCall("UIMainMessage.SetCitySign");
    Ref<msg::MyCityData> city = UIGlobal::cityData;
    Ref<msg::City> own = city.Get() != nullptr ? city->get_OwnCity() : Ref<msg::City>();
    ShowPart(go_city_sign, own.Get() != nullptr && own->get_Produce() != 0);
}

void UIMainMessage::SetHerosRoadSign()
{
    RecordCall("UIMainMessage.SetHerosRoadSign");
    Ref<msg::HeroLoad> road = UIGlobal::herosRoad;
    ShowPart(go_herosRoad_sign, road.Get() != nullptr && road->get_State() == kHerosRoadReady);
}

void UIMainMessage::SetOpenServicesSing()
{
    RecordCall("UIMainMessage.SetOpenServicesSing");
    ShowPart(go_openServices_sign, UIMethod::OpenServiceSign());
}

void UIMainMessage::SetChatSign(Ref<msg::Chat> line)
{
    RecordCall(CallText("UIMainMessage.SetChatSign", {line.Get() != nullptr ? ArgText(line->get_Type()) : std::string("null")}));
    if (line.Get() == nullptr)
        return;
    const bool dotHidden = !Object::op_Implicit(go_chat_sign) || !go_chat_sign->get_activeSelf();
    if (dotHidden && !UIGlobal::openUI->Contains(UI::CHAT))
    {
        Ref<msg::PlayerData> player = HudPlayer();
        const uint32_t own = player.Get() != nullptr ? player->get_PlayerId() : 0;
        gamelogin::Debuger::Log(HudText(std::to_string(line->get_Tid()) + ":" + std::to_string(own)));
        if (player.Get() != nullptr && line->get_Tid() == own)
        {
            ShowPart(go_chat_sign, true);
            UIState::chat_hasPM = true;
        }
    }
    if (line->get_Type() == kPrivateChat)
        uikit::NGUITools::PlaySound(UISoundEffectManager::get_S_Chat(), 1.0f);
}

void UIMainMessage::SetMainLabel()
{
    RecordCall("UIMainMessage.SetMainLabel");
    using Action = UIConstValue::ActionEvent;
    ColourHudLabel(wg_lb_herosRoad, uint32_t(Action::HEROSROAD));
    ColourHudLabel(wg_lb_arena, uint32_t(Action::ARENA));
    ColourHudLabel(wg_lb_challengeFb, uint32_t(Action::CHALLENGEFB));
    ColourHudLabel(wg_lb_shop, uint32_t(Action::SHOP));
    ColourHudLabel(wg_lb_wanted, uint32_t(Action::WANTED));
}

void UIMainMessage::UpdateBossTime()
{
    RecordCall("UIMainMessage.UpdateBossTime");
    const ServerClockParts now = ServerClockNow();
    Ref<UIMainMessage> hud = this;
    if (!HudFeatureOpen(uint32_t(UIConstValue::ActionEvent::BOSS)))
        ShowHudCountdown(hud, go_boss, lb_bossTime, kDimmed, "", "UpdateBossTime");
    else if (now.hour == 20 && now.minute <= 29)
        ShowHudCountdown(hud, go_boss, lb_bossTime, 1.0f, HudCountdown("[00ff66]", 29 - now.minute, 59 - now.second), "UpdateBossTime");
    else if (now.hour == 19 && now.minute >= 55)
        ShowHudCountdown(hud, go_boss, lb_bossTime, kDimmed, HudCountdown("[FF0000]", 59 - now.minute, 59 - now.second), "UpdateBossTime");
    else
        ShowHudCountdown(hud, go_boss, lb_bossTime, kDimmed, "", "UpdateBossTime");
}

void UIMainMessage::UpdateCampTime()
{
    RecordCall("UIMainMessage.UpdateCampTime");
    const ServerClockParts now = ServerClockNow();
    Ref<UIMainMessage> hud = this;
    // Camp battles run on Sundays, Mondays, Wednesdays and Fridays.
    const bool battleDay = now.dayOfWeek == 0 || now.dayOfWeek == 1 || now.dayOfWeek == 3 || now.dayOfWeek == 5;
    if (battleDay && HudFeatureOpen(uint32_t(UIConstValue::ActionEvent::CAMPFIGHT)) && now.hour == 20 && now.minute >= 30 &&
        now.minute <= 54)
    {
        if (now.minute >= 35)
            ShowHudCountdown(hud, go_campFight, lb_campFightTime, 1.0f,
                             HudCountdown("[00ff66]", 54 - now.minute, 59 - now.second), "UpdateCampTime");
        else
            ShowHudCountdown(hud, go_campFight, lb_campFightTime, kDimmed,
                             HudCountdown("[FF0000]", 34 - now.minute, 59 - now.second), "UpdateCampTime");
        return;
    }
    ShowHudCountdown(hud, go_campFight, lb_campFightTime, kDimmed, "", "UpdateCampTime");
}

void UIMainMessage::CheckBossTime()
{
    RestartHudCountdown(this, "UpdateBossTime");
}

void UIMainMessage::CheckCampTime()
{
    RestartHudCountdown(this, "UpdateCampTime");
}

void UIMainMessage::OnAdd()
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonBuy(int32_t(UICommonShop::ShopType::SILVER));
}

void UIMainMessage::OnChat()
{
    ShowPart(go_chat_sign, false);
}

void UIMainMessage::OnFinished()
{
    if (!Object::op_Implicit(tw_button))
        return;
    // Mirrored by a negative width scale: the kit's sprites draw no flip of their own.
    Ref<ovrinengine::Transform> turned = tw_button->get_transform();
    ovrinengine::Vector3 scale = turned->get_localScale();
    scale.x = -scale.x;
    turned->set_localScale(scale);
}

void UIMainMessage::SetNull()
{
    lb_gold = nullptr;
    lb_power = nullptr;
    lb_powerWater = nullptr;
    lb_silver = nullptr;
    lb_name = nullptr;
    lb_vip = nullptr;
    lb_lv = nullptr;
    lb_fightNum = nullptr;
    bt_addSilver = nullptr;
    go_heroSlot = nullptr;
    heroTable = nullptr;
    tw_button = nullptr;
    lb_camp = nullptr;
    sp_head = nullptr;
    mapPanel = nullptr;
    lb_newMail = nullptr;
    go_hero_sign = nullptr;
    go_team_sign = nullptr;
    go_task_sign = nullptr;
    go_achievement_sign = nullptr;
    go_friend_sign = nullptr;
    go_altar_sign = nullptr;
    go_herosRoad_sign = nullptr;
    go_chat_sign = nullptr;
    go_activity_sign = nullptr;
    go_dungeon_sign = nullptr;
    go_city_sign = nullptr;
    go_openServices_sign = nullptr;
    bt_chat = nullptr;
    go_campFight = nullptr;
    lb_campFightTime = nullptr;
    go_boss = nullptr;
    lb_bossTime = nullptr;
    go_dailyQuiz = nullptr;
    acGrid = nullptr;
    wg_lb_herosRoad = nullptr;
    wg_lb_arena = nullptr;
    wg_lb_challengeFb = nullptr;
    wg_lb_shop = nullptr;
    wg_lb_wanted = nullptr;
}

void UIMainMessage::OnDestroy()
{
    if (instance.Get() == this)
        instance = nullptr;
    SetNull();
    CancelInvoke();
}
}

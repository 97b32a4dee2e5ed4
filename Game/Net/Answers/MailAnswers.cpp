// The mail, broadcast, rune, VIP, sign-in and chat answers: the mailbox kept in the order received,
// the broadcasts queued for the broadcast line, the rune set, the VIP record merged field by field,
// the sign-in failures' tips, and each chat channel's history of the newest lines.

#include "Game/Net/Answers/Answers.h"

#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/BroadCast.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/DeleteEmail.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/SignPrize.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UIOpenSerAddPay.tav.h"
#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Shop/UIVipShop.tav.h"
#include "Game/UI/Shop/UIAltar.tav.h"
#include "Game/UI/Chat/UIChat.tav.h"
#include "Game/UI/City/UICity.tav.h"
#include "Game/UI/City/UICityAttack.tav.h"
#include "Game/UI/Email/UIMail.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <string>

namespace gamenet::answers
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

constexpr int32_t kMailCommandId = 55;
constexpr int32_t kChatHistoryLines = 50;
// The broadcast line while one shows (the box manager makes it, and it removes itself).
constexpr char kBroadcastLabel[] = "UIMessageBox/BoxPanel/BroadcastLabel(Clone)";

// The held mails, the mailbox created empty when the whole one has not come yet.
ListOf<msg::Email> HeldMails()
{
    Ref<msg::EmailData> mailbox = RecordOrNew<msg::EmailData>(UIGlobal::emailData);
    return ListOrEmpty<msg::Email>(mailbox, &msg::EmailData::get_Emails, &msg::EmailData::set_Emails);
}

void NewMailSign()
{
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->UpdateNewMail();
}

void OnEmail(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_Email");
    Ref<msg::Email> mail = msg::Email::Deserialize(body);
    ListOf<msg::Email> mails = HeldMails();
    int32_t found = -1;
    for (int32_t i = 0; i < mails->Count() && found < 0; ++i)
        if (mails->Get(i)->get_EmailId() == mail->get_EmailId())
            found = i;
    if (found >= 0)
        mails->Set(found, mail);
    else
    {
        mails->Add(mail);
        if (auto screen = OpenScreen<gameui::UIMail>(UI::EMAIL); screen.Get() != nullptr)
            screen->ShowNewNum();
    }
    if (LastRequest() == kMailCommandId)
        if (auto screen = OpenScreen<gameui::UIMail>(UI::EMAIL); screen.Get() != nullptr)
        {
            screen->UpdateCurEmail(mail);
            // The screen's own refresh may have closed it.
            if (auto still = OpenScreen<gameui::UIMail>(UI::EMAIL); still.Get() != nullptr)
                still->ShowMailContent();
            if (auto still = OpenScreen<gameui::UIMail>(UI::EMAIL); still.Get() != nullptr)
                still->ShowNewNum();
        }
    NewMailSign();
}

void OnEmailData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_EmailData");
    Ref<msg::EmailData> mailbox = msg::EmailData::Deserialize(body);
    if (mailbox->get_Emails().Get() == nullptr)
        mailbox->set_Emails(New<corlib::List<Ref<msg::Email>>>());
    UIGlobal::emailData = mailbox;
    NewMailSign();
}

void OnDeleteEmail(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_DeleteEmail");
    Ref<msg::DeleteEmail> deletion = msg::DeleteEmail::Deserialize(body);
    ListOf<msg::Email> mails = HeldMails();
    Log(std::to_string(mails->Count()));
    const uint32_t id = deletion->get_Id();
    for (int32_t i = mails->Count() - 1; i >= 0; --i)
        if (mails->Get(i)->get_EmailId() == id)
            mails->RemoveAt(i);
    if (InFront(UI::EMAIL) && LastRequest() == kMailCommandId)
        if (auto screen = Instance<gameui::UIMail>(); screen.Get() != nullptr)
        {
            screen->DeleteMail(id);
            if (auto still = Instance<gameui::UIMail>(); still.Get() != nullptr)
                still->ShowNewNum();
        }
    NewMailSign();
}

void OnAltar(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("Altar");
    Ref<msg::Altar> altar = msg::Altar::Deserialize(body);
    Ref<msg::Altar> before = UIGlobal::altar;
    UIGlobal::altar = altar;
    // The first altar state has nothing to gain against.
    if (before.Get() != nullptr)
    {
        Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
        if (local.Get() != nullptr && local->LoadRun)
        {
            GainTip(before->get_SilverPrize(), altar->get_SilverPrize(), "张银抽奖券");
            GainTip(before->get_GoldPrize(), altar->get_GoldPrize(), "张金抽奖券");
        }
    }
    if (auto screen = OpenScreen<gameui::UIAltar>(UI::ALTAR); screen.Get() != nullptr)
        screen->Init();
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetAltarSign();
}

// The list a holder keeps, made empty where it is missing.
template <class Element, class Field>
Ref<corlib::List<Element>> MadeList(const Field& field)
{
    if (field.Get().Get() == nullptr)
        field = New<corlib::List<Element>>();
    return field.Get();
}

// The text joins the queue; with no broadcast line showing, a chain of the box manager's broadcast
// steps starts on this behaviour and shows the queue one text every 10 s. While a line shows, the
// running chain picks the text up.
void OnBroadCast(Ref<NetworkMgr> manager, Ref<corlib::Stream> body)
{
    Ref<msg::BroadCast> broadcast = msg::BroadCast::Deserialize(body);
    Ref<corlib::List<StringRef>> waiting = MadeList<StringRef>(UIGlobal::broadcastList);
    // A broadcast without a text shows an empty line: the queue holds no null.
    StringRef text = broadcast->get_Content();
    waiting->Add(text.Get() != nullptr ? text : StringRef(String::New("")));
    if (ovrinengine::GameObject::Find(FixedText(kBroadcastLabel)).Get() != nullptr)
        return;
    if (Ref<gameui::UIBoxManager> box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
        manager->StartCoroutine(box->Broadcast());
}

void OnRunes(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_Runes");
    Ref<msg::Runes> runes = msg::Runes::Deserialize(body);
    UIGlobal::runesData = runes;
}

// The opening-period activities' top-up pages and signs, and the main screen's, after a top-up.
void TopUpRefresh()
{
    if (auto screen = OpenScreen<gameui::UIOpenServiceActivity>(UI::OPENSERVICEACTIVITY); screen.Get() != nullptr)
    {
        using Type = gameui::UIOpenServiceActivity::ActivityType;
        if (screen->IsShown(Type::LoopPay))
            if (auto page = Instance<gameui::UIOpenSerLoopPay>(); page.Get() != nullptr)
                page->UpdateMsg();
        if (auto still = OpenScreen<gameui::UIOpenServiceActivity>(UI::OPENSERVICEACTIVITY); still.Get() != nullptr && still->IsShown(Type::AddPay))
            if (auto page = Instance<gameui::UIOpenSerAddPay>(); page.Get() != nullptr)
                page->UpdateMsg();
        if (auto still = OpenScreen<gameui::UIOpenServiceActivity>(UI::OPENSERVICEACTIVITY); still.Get() != nullptr)
            still->UpdateAddSign();
        if (auto still = OpenScreen<gameui::UIOpenServiceActivity>(UI::OPENSERVICEACTIVITY); still.Get() != nullptr)
            still->UpdateLoopSign();
    }
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetOpenServicesSing();
}

// The present fields join the player's VIP record, in the order below; a VIP answer before the
// player data has no record to join: skipped.
void OnVipInfo(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("VipInfo");
    Ref<msg::VipInfo> answer = msg::VipInfo::Deserialize(body);
    Ref<msg::PlayerData> player = Held(Ref<msg::PlayerData>(UIGlobal::playerdata.Get()), "ID_VipInfo");
    if (player.Get() == nullptr)
        return;
    Ref<msg::VipInfo> vip = player->get_Vip();
    if (vip.Get() == nullptr)
    {
        vip = New<msg::VipInfo>();
        player->set_Vip(vip);
    }
    if (answer->hasRmb)
    {
        vip->set_Rmb(answer->get_Rmb());
        TopUpRefresh();
    }
    if (answer->hasLv)
    {
        vip->set_Lv(answer->get_Lv());
        if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
            main->UpdateVip();
    }
    if (answer->hasPower)
        vip->set_Power(answer->get_Power());
    if (answer->hasSilver)
        vip->set_Silver(answer->get_Silver());
    if (answer->hasArenaNum)
        vip->set_ArenaNum(answer->get_ArenaNum());
    if (answer->hasLvPrize)
    {
        vip->set_LvPrize(answer->get_LvPrize());
        if (auto shop = OpenScreen<gameui::UIVipShop>(UI::VIP); shop.Get() != nullptr)
            shop->Init();
    }
    if (answer->hasDatePrize)
        vip->set_DatePrize(answer->get_DatePrize());
    if (answer->hasFb)
        vip->set_Fb(answer->get_Fb());
    if (answer->hasBsMon)
        vip->set_BsMon(answer->get_BsMon());
    if (answer->hasBwMon)
        vip->set_BwMon(answer->get_BwMon());
    if (answer->hasSjMon)
        vip->set_SjMon(answer->get_SjMon());
}

void OnSignPrize(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("SignPrize");
    Ref<msg::SignPrize> prize = msg::SignPrize::Deserialize(body);
    if (prize->get_Result() == 1)
        Tip("数据异常");
    else if (prize->get_Result() == 2)
        Tip("次数不够");
}


// The history of a chat channel (1 world, 2 duel, 3 private, 4 system, 5 room); null for any
// other channel, whose lines are shown but not kept. A history not made yet is made empty.
ListOf<msg::Chat> ChatHistory(uint32_t channel)
{
    switch (channel)
    {
    case 1: return MadeList<Ref<msg::Chat>>(UIGlobal::worldData);
    case 2: return MadeList<Ref<msg::Chat>>(UIGlobal::pvpData);
    case 3: return MadeList<Ref<msg::Chat>>(UIGlobal::privateData);
    case 4: return MadeList<Ref<msg::Chat>>(UIGlobal::systemData);
    case 5: return MadeList<Ref<msg::Chat>>(UIGlobal::roomData);
    default: return {};
    }
}

void OnChat(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::Chat> line = msg::Chat::Deserialize(body);
    Log(std::to_string(line->get_Type()));
    if (auto history = ChatHistory(line->get_Type()); history.Get() != nullptr)
    {
        if (history->Count() >= kChatHistoryLines)
            history->RemoveAt(0);
        history->Add(line);
    }
    if (auto chat = OpenScreen<gameui::UIChat>(UI::CHAT); chat.Get() != nullptr)
        chat->AddChat(line);
    if (IsOpen(UI::MAIN))
    {
        if (line->get_Type() == 1)
            gameui::UIChat::MainChat(line->get_Name(), line->get_Content());
        if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
            main->SetChatSign(line);
    }
    if (auto room = OpenScreen<gameui::UITeamPVP>(UI::TEAMPVP); room.Get() != nullptr)
        if (Ref<gameui::UITeamPvpInRoom> view = room->ui_inRoom; view.Get() != nullptr)
            view->SetChatSign(line);
}

// Back to the gate server and the login scene with no screen open; the body is not read.
void OnChangeServer(Ref<NetworkMgr> manager, Ref<corlib::Stream>)
{
    Log("change server");
    manager->ReconnectGateServer();
    UIGlobal::currentUI = UI::LOGIN;
    Ref<corlib::List<UI>> open = UIGlobal::openUI;
    open->Clear();
    UIGlobal::curDepth = 10;
    UIGlobal::OnLoade2(String::New("Login"));
}

bool AttackPanelShown(Ref<gameui::UICity> screen)
{
    Ref<gameui::UICityAttack> panel = screen->cityAttack;
    if (!ovrinengine::Object::op_Implicit(panel))
        return false;
    Ref<ovrinengine::GameObject> root = panel->ui_attack;
    return ovrinengine::Object::op_Implicit(root) && root->get_activeSelf();
}

void OnMyCityData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("MyCityData");
    Ref<msg::MyCityData> answer = msg::MyCityData::Deserialize(body);
    Ref<msg::MyCityData> city = RecordOrNew<msg::MyCityData>(UIGlobal::cityData);
    if (answer->hasOwnCity)
    {
        Log("ownCity");
        city->set_OwnCity(answer->get_OwnCity());
        if (InFront(UI::CITY))
            if (auto screen = Instance<gameui::UICity>(); screen.Get() != nullptr && AttackPanelShown(screen))
                screen->UpdateAttackCity(answer->get_OwnCity());
    }
    if (answer->hasShowCity)
    {
        Log("hasShowCity");
        ListOf<msg::City> shown = answer->get_ShowCity();
        if (shown.Get() == nullptr)
            shown = New<corlib::List<Ref<msg::City>>>();
        SortBy<msg::City>(shown, [](Ref<msg::City> each) { return each->get_CityId(); });
        city->set_ShowCity(shown);
    }
    if (answer->hasTime)
        city->set_Time(answer->get_Time());
    if (InFront(UI::CITY))
        if (auto screen = Instance<gameui::UICity>(); screen.Get() != nullptr)
            screen->Init();
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetCitySign();
}

constexpr Answer kMailAnswers[] = {{53, OnEmail}, {54, OnEmailData}, {56, OnDeleteEmail}, {62, OnAltar},
                                   {66, OnBroadCast}, {69, OnRunes}, {76, OnVipInfo}, {77, OnSignPrize}, {82, OnChat}, {89, OnChangeServer}, {91, OnMyCityData}};
}

std::span<const Answer> MailAnswers()
{
    return kMailAnswers;
}
}

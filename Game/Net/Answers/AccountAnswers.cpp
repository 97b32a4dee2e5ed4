// The account, player data and item answers: the login result, the server time, the player data
// and its partial changes, the bag and its changes, server tips and the head icon.

#include "Game/Net/Answers/Answers.h"
#include "Game/Net/Answers/BagIndex.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/Msg/Classes/ChangeHead.tav.h"
#include "Game/Msg/Classes/DeleteItem.tav.h"
#include "Game/Msg/Classes/ItemChange.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/MsgServerTime.tav.h"
#include "Game/Msg/Classes/MsgTip.tav.h"
#include "Game/Msg/Classes/PlayerChange.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/MessageNames.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/Net/SharedValue.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Bag/UICompound.tav.h"
#include "Game/UI/Arena/UIArena.tav.h"
#include "Game/UI/BattleMode/UIBoss.tav.h"
#include "Game/UI/Chat/UIChat.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIActivityFB.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Event/UIGrowUp.tav.h"
#include "Game/UI/Event/UILevelUpRewards.tav.h"
#include "Game/UI/Event/UILuckyRoller.tav.h"
#include "Game/UI/Event/UIMonCheckIn.tav.h"
#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"
#include "Game/UI/Event/UIOpenserCheckIn.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Hero/UIHeroAdvanced.tav.h"
#include "Game/UI/Hero/UIHeroAwakeCompound.tav.h"
#include "Game/UI/Hero/UIHeroLvUp.tav.h"
#include "Game/UI/Equipment/UIJewelInlay.tav.h"
#include "Game/UI/Main/UIActivityInfo.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Main/UIPlayerInfoMessage.tav.h"
#include "Game/UI/Main/UISetMainButton.tav.h"
#include "Game/UI/Shop/UIAltar.tav.h"
#include "Game/UI/Shop/UIShop.tav.h"
#include "Game/UI/Shop/UIVipShop.tav.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UITimer.tav.h"

#include <string>

namespace gamenet::answers
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

// Message ids. The first is requested after an unlisted login result; the other three are compared
// with LastRequest() to tell which request an item answer follows.
constexpr int32_t kServerListId = 7;
constexpr int32_t kSaleItemId = 17;
constexpr int32_t kUseItemId = 18;
constexpr int32_t kCompoundItemId = 34;
// A tip number whose text takes the money received as its parameter.
constexpr uint32_t kSaleTip = 11400;

// Can be null, which the callers test before running their checks.
Ref<gameui::UIGuide> Guide()
{
    return Instance<gameui::UIGuide>();
}

// The bag's stacks by NetId and by item, for the item answers' lookups.
BagIndex s_Bag;

// The bag's list, created empty when the bag has none yet.
ListOf<msg::Item> BagItems()
{
    // Two gaps are covered, a bag record that is missing and a record whose list is null, so an
    // item answer that comes before the whole bag still has a list to work on.
    Ref<msg::ItemData> bag = RecordOrNew<msg::ItemData>(UIGlobal::itemData);
    return ListOrEmpty<msg::Item>(bag, &msg::ItemData::get_Items, &msg::ItemData::set_Items);
}

// The item answers call this after the bag's list has changed. Screens that are not open are
// passed over.
void MainCitySigns()
{
    if (Ref<gameui::UIMainMessage> main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
    {
        main->SetHeroBagSign();
        main->SetTeamSign();
        main->UpdatePowerWater();
    }
    if (Ref<gameui::UIDungeonSection> section = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION);
        section.Get() != nullptr)
        section->SetTeamSign();
}

// After a sale with the bag open: its popup closes and the money received shows.
void SaleTip(Ref<gameui::UIBackSackManager> bag)
{
    // Both the change and the delete answer call here, so the last request decides whether the
    // change came from a sale.
    if (LastRequest() != kSaleItemId)
        return;
    bag->go_salePopup = false;
    // The amount is the one the bag screen holds in saleGetMoney; the answer itself is not
    // consulted.
    Tip(kSaleTip, std::to_string(bag->saleGetMoney));
}

void CompoundRefresh()
{
    Ref<gameui::UICompound> compound = OpenScreen<gameui::UICompound>(UI::ITEMCOMPOUND);
    // After an item was used the screen is left alone here, as OnItemChange has its own step for
    // that request.
    if (compound.Get() == nullptr || LastRequest() == kUseItemId)
        return;
    compound->SetValue();
    compound->UpdateCurItem();
    compound->OnItemChange(compound->curItem);
}

// A fresh record instead of the held stack, so its number can be the gain while the stack in the
// bag keeps its total. The item id and number are the two fields set.
Ref<msg::Item> ObtainedItem(uint32_t itemId, uint32_t num)
{
    auto item = New<msg::Item>();
    item->set_ItemId(itemId);
    item->set_Num(num);
    return item;
}

// Result 0 stores the account id and requests the player data, which OnPlayerData receives. The
// other results show a tip, and an unlisted one also requests the server list.
void OnLogin(Ref<NetworkMgr> manager, Ref<corlib::Stream> body)
{
    Ref<msg::Login> login = msg::Login::Deserialize(body);
    const int32_t result = login->get_Result();
    Log(std::to_string(result));
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    switch (result)
    {
    case 0:
        if (manager.Get() != nullptr)
        {
            // A relogin leaves the login panels as they are. The inner login is the LoginManager
            // and hides the message of the same name until its block ends.
            if (!manager->relogin)
                if (Ref<gamelogin::LoginManager> login = Instance<gamelogin::LoginManager>(); login.Get() != nullptr)
                {
                    if (ovrinengine::Object::op_Implicit(login->loginMainUI))
                        login->CreatloginMainUI(false);
                    // A panel not made yet is made, as a hidden one is shown.
                    Ref<ovrinengine::GameObject> panel = login->autoLogin;
                    // The existence test has to come first: it keeps get_activeSelf from being
                    // called on a panel that was not made. A panel already showing skips the whole
                    // block, so the account is not saved again.
                    if (!ovrinengine::Object::op_Implicit(panel) || !panel->get_activeSelf())
                    {
                        login->CreatAutoLogin(true);
                        manager->AccType = 2;
                        login->OnSaveAccout();
                        login->SetautBase(manager->Account);
                    }
                }
            // Cleared after the test above, so the next login counts as an ordinary one unless the
            // flag is set again.
            manager->relogin = false;
        }
        // Here login is the message again. Its account id is kept for later use and also sent with
        // the request for the player data.
        UIGlobal::AccID = login->get_Accid();
        Log("login succee:" + std::to_string(login->get_Accid()));
        sender->SEND_CG_REQ_PLAYER_DATA(login->get_Accid());
        break;
    case 1: Tip("游戏异常错误！请关闭游戏重新登录"); break;
    case 2:
        Log("user name error!!!");
        Tip("用户名错误");
        break;
    case 3:
        Log("password error!!!");
        Tip("密码错误");
        break;
    // Unlike results 1 to 3, an unknown result also sends a request, so that the server list is
    // asked for again.
    default:
        Log("login failed with result " + std::to_string(result));
        Tip("服务器异常，请关闭游戏重新登录");
        sender->SEND_CG_REQ_MSGID(kServerListId);
        break;
    }
}

void OnServerTime(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::MsgServerTime> time = msg::MsgServerTime::Deserialize(body);
    // The whole message is kept, and its time is then passed on separately to the timer.
    gameui::UITimer::serverTime = time;
    gameui::UITimer::GetServerTime(time->get_Servertime());
}

void OnPlayerData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::PlayerData> data = msg::PlayerData::Deserialize(body);
    // Stored before anything else, so that the resent request and the main UI below find the new
    // record, and partial answers have something to change.
    UIGlobal::playerdata = data;
    Log("ID_PlayerData");
    // After a relogin from the reconnect box the kept request goes out again, once.
    if (UIGlobal::isSendAgin)
    {
        Log(MessageIdName(LoadShared(NetworkMgr::recMsgId.Get())));
        Ref<pelloran::wexa::WexaSocket> sock = NetworkMgr::sock;
        sock->ResendKeptFrame();
        // Were the flag left set, the next player data would send the kept frame once more.
        UIGlobal::isSendAgin = false;
    }
    // The main UI is loaded just from the login screen; player data arriving while another screen
    // is in front replaces the record and leaves the screen in place.
    if (InFront(UI::LOGIN))
        UIGlobal::OnLoade2(String::New("MainUI"));
}

void OnItemData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::ItemData> data = msg::ItemData::Deserialize(body);
    // The bag is replaced as a whole, not merged: a stack that the answer lacks is gone from the
    // new record.
    UIGlobal::itemData = data;
    // Looked up by instance and not by open screen, unlike the team screen below, so no screen id
    // is tested for it.
    if (Ref<gameui::UIBackSack> bag = Instance<gameui::UIBackSack>(); bag.Get() != nullptr)
    {
        bag->ItemClassify();
        bag->InitItem(data);
    }
    if (Ref<gameui::UITeamManager> team = OpenScreen<gameui::UITeamManager>(UI::TEAM); team.Get() != nullptr)
        TeamSigns(team);
    MainCitySigns();
}

// Each stack in the answer replaces the held one with the same NetId or is added at the end, and
// what was gained is collected in obtained. The screens are refreshed after the loop, from the
// finished list. Numbers in the answer are new totals: 8 against a held 5 is a gain of 3.
void OnItemChange(Ref<NetworkMgr> manager, Ref<corlib::Stream> body)
{
    Log("ID_ItemChange");
    Ref<msg::ItemChange> change = msg::ItemChange::Deserialize(body);
    auto obtained = New<corlib::List<Ref<msg::Item>>>();
    ListOf<msg::Item> items = BagItems();
    ListOf<msg::Item> changed = change->get_Items();
    // A missing list counts as no changes, and the refreshes after the loop still run.
    const int32_t count = changed.Get() != nullptr ? changed->Count() : 0;
    for (int32_t c = 0; c < count; ++c)
    {
        Ref<msg::Item> item = changed->Get(c);
        const int32_t found = s_Bag.FirstOfNetId(items, item->get_NetId());
        // The gain is worked out before the stack is replaced, since afterwards the old number is
        // gone. Only a stack holding fewer is compared, so the unsigned subtraction cannot wrap,
        // and when there is none, as after a stack of 5 drops to 3 with no smaller one held,
        // nothing is added to obtained.
        if (found >= 0)
        {
            // The gain is measured against the first stack of the item holding fewer.
            if (Ref<msg::Item> stack = s_Bag.FirstHoldingFewer(items, item->get_ItemId(), item->get_Num()); stack.Get() != nullptr)
                obtained->Add(ObtainedItem(item->get_ItemId(), item->get_Num() - stack->get_Num()));
            // The old item id must be read before Set overwrites the entry, because the index is
            // told both the old and the new id for the position.
            const uint32_t before = Ref<msg::Item>(items->Get(found))->get_ItemId();
            items->Set(found, item);
            s_Bag.Replaced(items, found, before, item->get_ItemId());
            if (Ref<gameui::UIBackSack> bag = Instance<gameui::UIBackSack>(); bag.Get() != nullptr)
                bag->ItemChange(item);
        }
        else
        {
            // The stack joins the list first; the index is then given the list with the new entry
            // already at its end.
            items->Add(item);
            s_Bag.Appended(items);
            if (Ref<gameui::UIBackSack> bag = Instance<gameui::UIBackSack>(); bag.Get() != nullptr)
                bag->AddItem(item);
            // After compounding from the jewel screen, its compound panel is set up again with the
            // new item. Both the screen and the panel may be missing.
            if (LastRequest() == kCompoundItemId && InFront(UI::JEWEL))
                if (Ref<gameui::UIJewelInlay> jewel = Instance<gameui::UIJewelInlay>(); jewel.Get() != nullptr)
                    if (Ref<gameui::UIHeroAwakeCompound> panel = jewel->ui_compound; panel.Get() != nullptr)
                        panel->Init(item->get_ItemId());
            // A new stack counts in full as gained, even when other stacks of the same item are
            // held.
            obtained->Add(ObtainedItem(item->get_ItemId(), item->get_Num()));
            if (Ref<gameui::UIGuide> guide = Guide(); guide.Get() != nullptr)
                guide->CheckID3011();
        }
    }
    // Done once for the whole answer, after the loop, not once for each stack.
    if (Ref<gameui::UIBackSack> bag = Instance<gameui::UIBackSack>(); bag.Get() != nullptr)
        bag->ItemClassify();
    if (Ref<gameui::UIBackSackManager> bag = OpenScreen<gameui::UIBackSackManager>(UI::BACKPACK); bag.Get() != nullptr)
    {
        // The sale's popup is closed before the current item and the list are refreshed.
        SaleTip(bag);
        bag->UpdateCurItem();
        bag->ChangeData(bag->curType);
        bag->SetValue();
        bag->UpdateItemInfo();
    }
    if (Ref<gameui::UICompound> compound = OpenScreen<gameui::UICompound>(UI::ITEMCOMPOUND); compound.Get() != nullptr)
    {
        // This looks the screen up again and does nothing when the last request was the use of an
        // item; that case follows separately below.
        CompoundRefresh();
        if (LastRequest() == kCompoundItemId)
        {
            Log("合成成功");
            // obtained is empty when the answer brought no gain, so the count is tested before the
            // first entry is taken. Further gains are not passed to GetItem.
            if (obtained->Count() >= 1)
                compound->GetItem(obtained->Get(0));
        }
        if (LastRequest() == kUseItemId)
            for (int32_t i = 0; i < obtained->Count(); ++i)
            {
                Ref<msg::Item> item = obtained->Get(i);
                Ref<gamedata::ConfigsData::ItemDateTxt> row = gamedata::ConfigsData::GetItemData(item->get_ItemId());
                // The row is tested for null first, since the type and subtype are read from it.
                if (row.Get() != nullptr && row->Type == 2 && row->Stype == 5)
                {
                    Log("ID_UseItem" + std::to_string(obtained->Count()));
                    compound->UseColourfulGemAmin(obtained);
                }
            }
    }
    if (Ref<gameui::UIHeroLvUp> levelUp = OpenScreen<gameui::UIHeroLvUp>(UI::HEROLVUP); levelUp.Get() != nullptr)
        levelUp->ShowItem();
    FormationRefresh();
    MainCitySigns();
    if (Ref<gameui::UIHeroAdvanced> advance = OpenScreen<gameui::UIHeroAdvanced>(UI::HEROADVANCE); advance.Get() != nullptr)
        advance->Init();
    // Called for any answer, also with an empty list, so this is reached whether or not something
    // was gained.
    ShowObtainedItems(obtained);
    // The guide's checks come last, when the list and the open screens already show the change.
    if (Ref<gameui::UIGuide> guide = Guide(); guide.Get() != nullptr)
    {
        guide->CheckID3017();
        guide->CheckID3028();
        guide->CheckID3034();
        guide->CheckID3035();
    }
    (void)manager;
}

// Removes the one stack with the answer's NetId. When no stack has it the list stays as it is, but
// the open screens are refreshed all the same.
void OnDeleteItem(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_DeleteItem");
    Ref<msg::DeleteItem> removal = msg::DeleteItem::Deserialize(body);
    ListOf<msg::Item> items = BagItems();
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        // Held in its own reference, so the stack can still be handed to the bag after RemoveAt
        // has taken it out of the list.
        Ref<msg::Item> stack = items->Get(i);
        if (stack->get_NetId() != removal->get_NetId())
            continue;
        items->RemoveAt(i);
        if (Ref<gameui::UIBackSack> bag = Instance<gameui::UIBackSack>(); bag.Get() != nullptr)
            bag->DeleteItem(stack);
        // The search ends at the first match, so the loop never goes on over positions that the
        // removal has shifted.
        break;
    }
    if (Ref<gameui::UIBackSackManager> bag = OpenScreen<gameui::UIBackSackManager>(UI::BACKPACK); bag.Get() != nullptr)
    {
        bag->OnUpdateSlot();
        SaleTip(bag);
    }
    if (Ref<gameui::UIHeroAdvanced> advance = OpenScreen<gameui::UIHeroAdvanced>(UI::HEROADVANCE); advance.Get() != nullptr)
        advance->Init();
    if (Ref<gameui::UIHeroLvUp> levelUp = OpenScreen<gameui::UIHeroLvUp>(UI::HEROLVUP); levelUp.Get() != nullptr)
        levelUp->ShowItem();
    CompoundRefresh();
    FormationRefresh();
    MainCitySigns();
}

void OnMsgTip(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("MsgTip");
    Ref<msg::MsgTip> tip = msg::MsgTip::Deserialize(body);
    ListOf<TavrecString> values = tip->get_Value();
    // A tip without parameters may have no list at all; it then gets an empty array, not a null
    // one.
    const int32_t count = values.Get() != nullptr ? values->Count() : 0;
    // The values are copied in order into an array because CommonTips is handed its parameters in
    // that form.
    auto parameters = ArrayOf<Ref<TavrecString>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        parameters->Set(i, values->Get(i));
    if (Ref<gameui::UIBoxManager> box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
        box->CommonTips(tip->get_Tip(), parameters);
}

// The player record that a partial answer changes; null (and logged) before the whole one came.
Ref<msg::PlayerData> HeldPlayer(const char* answer)
{
    // A partial answer carries just some fields, so an empty record made here would lack the rest.
    // The caller drops the answer on null.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (player.Get() == nullptr)
        Log(std::string(answer) + " before the player data: skipped");
    return player;
}

void OnChangeHead(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ChangeHead");
    Ref<msg::ChangeHead> head = msg::ChangeHead::Deserialize(body);
    Ref<msg::PlayerData> player = HeldPlayer("ChangeHead");
    if (player.Get() == nullptr)
        return;
    // The record is changed before the screens are told, as their calls are given no icon.
    player->set_HeadIcon(head->get_Id());
    if (IsOpen(UI::MAIN))
    {
        if (Ref<gameui::UIMainMessage> main = Instance<gameui::UIMainMessage>(); main.Get() != nullptr)
            main->SetHeatIcon();
        if (Ref<gameui::UIPlayerInfoMessage> info = Instance<gameui::UIPlayerInfoMessage>(); info.Get() != nullptr)
            info->SetHeadIcon();
    }
}

// OnPlayerChange calls this when the level differs, after storing the new one, so what runs here
// finds it in the player record.
void LevelUp(Ref<NetworkMgr> manager)
{
    // With the lucky roller in front, neither the flag is set nor the box played; the guide checks
    // and the screen updates below run in either case.
    if (!InFront(UI::LUCKYROOLER))
    {
        UIGlobal::isLvUpNow = true;
        if (Ref<gameui::UIBoxManager> box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
        {
            // The box's steps run on the dispatcher's behaviour.
            Ref<corlib::IEnumerator> steps = box->PlayerLvUp();
            if (manager.Get() != nullptr)
                manager->StartCoroutine(steps);
        }
    }
    // These checks run at the level change itself, without waiting for the box's steps to finish.
    if (Ref<gameui::UIGuide> guide = Guide(); guide.Get() != nullptr)
    {
        guide->CheckID3020();
        guide->CheckID3024();
        guide->CheckID3012();
        guide->CheckID3010();
        guide->CheckID3029();
        guide->CheckID3030();
        guide->CheckID3031();
        guide->CheckID3032();
        guide->CheckID3034();
        guide->CheckID3035();
    }
    if (Ref<gameui::UITask> task = OpenScreen<gameui::UITask>(UI::TASK); task.Get() != nullptr)
        task->ClickNewTask();
    // One test of the main screen covers the three parts below, which are then found by instance
    // and may each be missing.
    if (IsOpen(UI::MAIN))
    {
        if (Ref<gameui::UISetMainButton> buttons = Instance<gameui::UISetMainButton>(); buttons.Get() != nullptr)
            buttons->UpdateButton();
        if (Ref<gameui::UIMainMessage> main = Instance<gameui::UIMainMessage>(); main.Get() != nullptr)
        {
            main->UpdateCampTime();
            main->UpdateBossTime();
            main->SetActivitySign();
            main->SetOpenServicesSing();
        }
        if (Ref<gameui::UIActivityInfo> activity = Instance<gameui::UIActivityInfo>(); activity.Get() != nullptr)
            activity->SetLevelUpRewardsSign();
    }
}

// A has flag marks a field that the answer carries; a field without it keeps its held value. Each
// value goes into the player record before the screens are refreshed, because their update calls
// are given no value. The fields are taken in the order of the blocks: with both Gold and Lv
// present, the gold is stored before LevelUp runs.
void OnPlayerChange(Ref<NetworkMgr> manager, Ref<corlib::Stream> body)
{
    Log("ID_PlayerChange");
    Ref<msg::PlayerChange> change = msg::PlayerChange::Deserialize(body);
    Ref<msg::PlayerData> player = HeldPlayer("ID_PlayerChange");
    if (player.Get() == nullptr)
        return;
    // These two look the screen up afresh at each use, so no reference is held from one field to
    // the next. The first goes by instance, the second needs the screen to be open.
    auto main = [] { return Instance<gameui::UIMainMessage>(); };
    auto openOpenService = [] { return OpenScreen<gameui::UIOpenServiceActivity>(UI::OPENSERVICEACTIVITY); };
    if (change->hasExp)
    {
        // Read before the record changes, since GainTip needs the old and the new value: a rise
        // from 1200 to 1500 could not be told once the record holds 1500.
        const uint32_t before = player->get_Exp();
        player->set_Exp(change->get_Exp());
        GainTip(before, change->get_Exp(), "经验");
    }
    if (change->hasGold)
    {
        const uint32_t before = player->get_Gold();
        player->set_Gold(change->get_Gold());
        GainTip(before, change->get_Gold(), "金币");
        if (auto screen = main(); screen.Get() != nullptr)
            screen->UpdateGold();
        if (auto screen = OpenScreen<gameui::UIBackSackManager>(UI::BACKPACK); screen.Get() != nullptr)
            screen->UpdateBackSackGold();
        if (auto screen = OpenScreen<gameui::UIShop>(UI::SHOP); screen.Get() != nullptr)
            screen->UpdateGold();
        if (auto screen = OpenScreen<gameui::UICompound>(UI::ITEMCOMPOUND); screen.Get() != nullptr)
            screen->UpdateGold();
        if (auto screen = OpenScreen<gameui::UIAltar>(UI::ALTAR); screen.Get() != nullptr)
            screen->UpdateGold();
        if (auto screen = OpenScreen<gameui::UILuckyRoller>(UI::LUCKYROOLER); screen.Get() != nullptr)
            screen->UpdateGold();
        if (auto screen = OpenScreen<gameui::UIVipShop>(UI::VIP); screen.Get() != nullptr)
            screen->UpdataGold();
        if (auto screen = OpenScreen<gameui::UIBoss>(UI::BOSS); screen.Get() != nullptr)
            screen->UpdateGold();
        if (auto screen = OpenScreen<gameui::UIEqRefine>(UI::EQREFINE); screen.Get() != nullptr)
            screen->UpdateGold();
        if (auto screen = openOpenService(); screen.Get() != nullptr)
        {
            using Type = gameui::UIOpenServiceActivity::ActivityType;
            // The cornucopia page has a button of its own to refresh, and is reached by instance
            // while the activity screen shows it.
            if (screen->IsShown(Type::Cornucopia))
                if (auto panel = Instance<gameui::UIOpenSerCornucopia>(); panel.Get() != nullptr)
                    panel->UpdataButton();
            // The screen is looked up again after the page's update, and its gold is left alone
            // while the lucky roller page is shown. The silver block keeps the same rule.
            if (auto still = openOpenService(); still.Get() != nullptr && !still->IsShown(Type::LuckyRoller))
                still->UpdateGold();
        }
    }
    if (change->hasLv)
    {
        // The answer may repeat the level already held. At 10 against 10 the level-up steps are
        // skipped and the main screen is still redrawn below. The test is for a difference, not
        // for a rise.
        if (change->get_Lv() != player->get_Lv())
        {
            player->set_Lv(change->get_Lv());
            LevelUp(manager);
        }
        if (auto screen = OpenScreen<gameui::UIMainMessage>(UI::MAIN); screen.Get() != nullptr)
        {
            screen->UpdateLv();
            screen->SetMainLabel();
        }
    }
    // Power is stored without a gain tip, unlike experience, gold, silver and reputation.
    if (change->hasPower)
    {
        player->set_Power(change->get_Power());
        if (auto screen = main(); screen.Get() != nullptr)
            screen->UpdatePower();
        if (auto screen = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION); screen.Get() != nullptr)
            screen->UpdatePower();
    }
    if (change->hasReputation)
    {
        const uint32_t before = player->get_Reputation();
        player->set_Reputation(change->get_Reputation());
        GainTip(before, change->get_Reputation(), "声望");
        if (auto screen = OpenScreen<gameui::UIShop>(UI::SHOP); screen.Get() != nullptr)
            screen->UpdateReputation();
    }
    if (change->hasSilver)
    {
        const uint32_t before = player->get_Silver();
        player->set_Silver(change->get_Silver());
        GainTip(before, change->get_Silver(), "银币");
        // Besides the amount, the team sign is worked out again whenever silver changes.
        if (auto screen = main(); screen.Get() != nullptr)
        {
            screen->UpdateSilver();
            screen->SetTeamSign();
        }
        if (auto screen = OpenScreen<gameui::UIBackSackManager>(UI::BACKPACK); screen.Get() != nullptr)
            screen->UpdateBackSackSilver();
        if (auto screen = OpenScreen<gameui::UIShop>(UI::SHOP); screen.Get() != nullptr)
            screen->UpdateSilver();
        if (auto screen = OpenScreen<gameui::UICompound>(UI::ITEMCOMPOUND); screen.Get() != nullptr)
            screen->UpdateSilver();
        if (auto screen = OpenScreen<gameui::UIAltar>(UI::ALTAR); screen.Get() != nullptr)
            screen->UpdateSilver();
        if (auto screen = OpenScreen<gameui::UILuckyRoller>(UI::LUCKYROOLER); screen.Get() != nullptr)
            screen->UpdateSilver();
        if (auto screen = OpenScreen<gameui::UIVipShop>(UI::VIP); screen.Get() != nullptr)
            screen->UpdataSilver();
        // No screen id is tested for this one; its own ui_moreInfo decides whether the refine icon
        // is refreshed.
        if (auto screen = Instance<gameui::UIEquiptment>(); screen.Get() != nullptr && screen->ui_moreInfo)
            screen->UpdateRefineIcon();
        if (auto screen = OpenScreen<gameui::UIEqRefine>(UI::EQREFINE); screen.Get() != nullptr)
        {
            // A change of silver refreshes the refine cost and the gold here as well, not the
            // silver alone.
            screen->UpdateRefineMoney();
            screen->UpdateSilver();
            screen->UpdateGold();
        }
        if (auto screen = openOpenService(); screen.Get() != nullptr &&
                                                     !screen->IsShown(gameui::UIOpenServiceActivity::ActivityType::LuckyRoller))
            screen->UpdateSilver();
        // The silver is already in the record when these checks run. LevelUp runs the same two, so
        // an answer with both a new level and silver runs them twice.
        if (Ref<gameui::UIGuide> guide = Guide(); guide.Get() != nullptr)
        {
            guide->CheckID3034();
            guide->CheckID3035();
        }
    }
    // Stored with no screen refreshed, as are PvpNum, PvpWin and ArenaTime below; a screen sees
    // them when it next reads the record.
    if (change->hasArenaNum)
        player->set_ArenaNum(change->get_ArenaNum());
    if (change->hasArenaChallenge)
    {
        player->set_ArenaChallenge(change->get_ArenaChallenge());
        if (auto screen = OpenScreen<gameui::UIArena>(UI::ARENA); screen.Get() != nullptr)
            screen->UpdateArenaChallengeNum();
    }
    if (change->hasReliveTime)
    {
        player->set_ReliveTime(change->get_ReliveTime());
        if (auto screen = OpenScreen<gameui::UIBoss>(UI::BOSS); screen.Get() != nullptr)
            screen->UpdateReviveTime();
    }
    if (change->hasPvpNum)
        player->set_PvpNum(change->get_PvpNum());
    if (change->hasPvpWin)
        player->set_PvpWin(change->get_PvpWin());
    if (change->hasPrizeLv)
    {
        player->set_PrizeLv(change->get_PrizeLv());
        if (auto screen = OpenScreen<gameui::UILevelUpRewards>(UI::LEVELUPREWARDS); screen.Get() != nullptr)
            screen->UpdateState();
        // The reward can also be marked on the main screen, so its signs are redrawn whether or
        // not the rewards screen is open.
        if (IsOpen(UI::MAIN))
        {
            if (auto screen = main(); screen.Get() != nullptr)
                screen->SetActivitySign();
            if (auto screen = Instance<gameui::UIActivityInfo>(); screen.Get() != nullptr)
                screen->SetLevelUpRewardsSign();
        }
    }
    if (change->hasSign)
    {
        player->set_Sign(change->get_Sign());
        // The check-in page may be missing while its activity screen is open, so both are tested.
        // The page is set up again before the screen's sign is updated.
        if (auto screen = openOpenService(); screen.Get() != nullptr)
            if (Ref<gameui::UIOpenserCheckIn> page = screen->ui_checkIn; page.Get() != nullptr)
                page->Init();
        if (auto screen = openOpenService(); screen.Get() != nullptr)
            screen->UpdateCheckInSign();
        if (auto screen = OpenScreen<gameui::UIMainMessage>(UI::MAIN); screen.Get() != nullptr)
            screen->SetOpenServicesSing();
    }
    if (change->hasSoulFb)
    {
        player->set_SoulFb(change->get_SoulFb());
        if (auto screen = OpenScreen<gameui::UIActivityFB>(UI::ACIVITYFB); screen.Get() != nullptr)
            screen->UpdateTimeNum();
    }
    if (change->hasFirstGift)
    {
        player->set_FirstGift(change->get_FirstGift());
        if (auto screen = OpenScreen<gameui::UIVipShop>(UI::VIP); screen.Get() != nullptr)
            screen->SetFristGift();
    }
    if (change->hasAnswer)
    {
        player->set_Answer(change->get_Answer());
        // The buttons are a class of their own but belong to the main screen, hence the main
        // screen's id with another type.
        if (auto screen = OpenScreen<gameui::UISetMainButton>(UI::MAIN); screen.Get() != nullptr)
            screen->UpdateButton();
    }
    if (change->hasArenaTime)
        player->set_ArenaTime(change->get_ArenaTime());
    // A separate field from Sign above: this one refreshes the monthly check-in screen and the
    // activity signs, while Sign refreshes the open-service screen.
    if (change->hasMonSign)
    {
        player->set_MonSign(change->get_MonSign());
        if (auto screen = OpenScreen<gameui::UIMonCheckIn>(UI::MONCHECKIN); screen.Get() != nullptr)
            screen->UpdateMsg();
        if (IsOpen(UI::MAIN))
        {
            if (auto screen = main(); screen.Get() != nullptr)
                screen->SetActivitySign();
            if (auto screen = Instance<gameui::UIActivityInfo>(); screen.Get() != nullptr)
                screen->SetCheckInSign();
        }
    }
    if (change->hasGrowup)
    {
        player->set_Growup(change->get_Growup());
        if (auto screen = OpenScreen<gameui::UIGrowUp>(UI::GROWUP); screen.Get() != nullptr)
            screen->UpdateMsg();
    }
    if (change->hasFreeRefine)
    {
        player->set_FreeRefine(change->get_FreeRefine());
        // The free refines are stored first, and the open refine screen then redraws its cost.
        if (auto screen = OpenScreen<gameui::UIEqRefine>(UI::EQREFINE); screen.Get() != nullptr)
            screen->UpdateRefineMoney();
    }
    if (change->hasTalkNum)
    {
        player->set_TalkNum(change->get_TalkNum());
        if (auto screen = OpenScreen<gameui::UIChat>(UI::CHAT); screen.Get() != nullptr)
            screen->UpdateFreeNum();
    }
    if (change->hasPayGold)
    {
        player->set_PayGold(change->get_PayGold());
        // The rank page can be null while the activity screen is open, and is then passed over;
        // the stored value remains in the record.
        if (auto screen = openOpenService(); screen.Get() != nullptr)
            if (Ref<gameui::UIOpenServiceConsumeRank> rank = screen->ui_conRank; rank.Get() != nullptr)
                rank->UpdateConsumeNum();
    }
}

// Pairs an answer's message id with the function that takes its body. A new answer of this group
// needs its handler above and an entry here, or AccountAnswers does not offer it.
constexpr Answer kAccountAnswers[] = {
    {2, OnLogin},        {6, OnServerTime},  {8, OnPlayerData}, {10, OnItemData},      {20, OnItemChange},
    {21, OnDeleteItem},  {22, OnMsgTip},     {28, OnChangeHead}, {33, OnPlayerChange},
};
}

std::span<const Answer> AccountAnswers()
{
    // The span points into a constant array that lasts as long as the program, so the caller may
    // keep it.
    return kAccountAnswers;
}
}

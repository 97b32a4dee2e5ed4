// Switching the shop screen between the silver and the gold shop through its tab callbacks (the
// title and balance labels, the shop looked up, and its 12 goods bound to their slots: the item
// widget's fill, price, currency icon, half-price mark, VIP layout and sold-out stamp) against what
// a screen would otherwise write: the same goods and item rows looked up, then the same labels,
// sprites and objects set directly with the atlas it knows. The switch must cost at most 1.3 times
// the direct writes, as the median of switches timed in pairs (a loaded machine slows both runs of a
// pair alike). The two shops hold different goods, so every pass changes what each slot shows; the
// balance refreshes' call record is emptied outside the timing.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Shop.tav.h"
#include "Game/Msg/Classes/ShopData.tav.h"
#include "Game/Msg/Classes/ShopItem.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Shop/UIShop.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"

#include <charconv>
#include <string>

namespace
{
namespace engine = ovrinengine;
using gamedata::ConfigsData;
using gameui::UIShop;
using gameui::UIShopItemMsg;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
using GoodsRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtShopData>>;
using ItemRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>;

constexpr int kSlots = 12;
constexpr uint32_t kSilverShop = 1008, kGoldShop = 1009;
constexpr uint32_t kCurrencies[] = {1001, 1002};

template <class T>
Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent != nullptr)
        go->get_transform()->set_parent(parent->get_transform());
    return go;
}

StringRef Text(const std::string& text)
{
    return tavrec::vm::String::New(text.c_str());
}

// The item rows (the goods' items and the two currencies), the goods rows, one item atlas, the
// player and the two shops: the silver shop's goods priced in silver at full price, the gold
// shop's in gold, every other one at half price and every fifth sold out.
void SetUpShops(engine::GameObject* root)
{
    Ref<ItemRows> items = tavrec::vm::New<ItemRows>();
    Ref<GoodsRows> goods = tavrec::vm::New<GoodsRows>();
    Ref<engine::GameObject> holder = MakeObject("Atlases", root);
    holder->SetActive(false);
    Ref<gameui::UIAtlasManager> atlases = AddTo<gameui::UIAtlasManager>(holder.Get());
    gameui::UIAtlasManager::instance = atlases;
    Ref<uikit::UIAtlas> atlas = AddTo<uikit::UIAtlas>(MakeObject("Items", root).Get());
    auto addItem = [&items, &atlas](uint32_t id) {
        Ref<ConfigsData::ItemDateTxt> row = tavrec::vm::New<ConfigsData::ItemDateTxt>();
        row->ID = id;
        row->Name = Text("物品 " + std::to_string(id));
        row->Icon = Text("item_" + std::to_string(id));
        row->Color = id % 5 + 1;
        row->Type = 2;
        items->Add(id, row);
        auto sprite = tavrec::vm::New<uikit::UISpriteData>();
        sprite->name = row->Icon;
        atlas->get_spriteList()->Add(sprite);
    };
    for (uint32_t currency : kCurrencies)
        addItem(currency);
    auto shops = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ShopData>>>();
    for (int s = 0; s < 2; ++s)
    {
        auto shop = tavrec::vm::New<msg::ShopData>();
        shop->set_Id(s == 0 ? kSilverShop : kGoldShop);
        shop->set_Items(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ShopItem>>>());
        for (int i = 0; i < kSlots; ++i)
        {
            const uint32_t id = uint32_t(s * 100 + i + 1);
            addItem(30000 + id);
            auto row = tavrec::vm::New<ConfigsData::TxtShopData>();
            row->no = id;
            row->itemId = 30000 + id;
            row->moneyType = kCurrencies[s];
            row->moneyValue = 75 + id;
            row->itemValue = 1 + id % 10;
            row->needVip = s == 1 ? id % 4 : 0;
            goods->Add(id, row);
            auto entry = tavrec::vm::New<msg::ShopItem>();
            entry->set_Slot(uint32_t(i + 1));
            entry->set_Id(id);
            entry->set_Flag(i % 5 == 4 ? 0 : 1);
            entry->set_Discount(i % 2);
            shop->get_Items()->Add(entry);
        }
        shops->Add(shop);
    }
    atlases->itemAtlas->Add(atlas);
    ConfigsData::cfg_ItemData = items;
    ConfigsData::cfg_shopData = goods;
    gameui::UIGlobal::Reset();
    Ref<msg::Shop> held = gameui::UIGlobal::shop;
    held->set_Data(shops);
    auto player = tavrec::vm::New<msg::PlayerData>();
    player->set_Gold(880);
    player->set_Silver(52000);
    gameui::UIGlobal::playerdata = player;
}

Ref<uikit::UILabel> LabelOn(engine::GameObject* parent, const char* name)
{
    return AddTo<uikit::UILabel>(MakeObject(name, parent).Get());
}

// The screen with its slots, labels and balance labels (inactive: only the calls timed run).
Ref<UIShop> MakeScreen(engine::GameObject* root)
{
    Ref<engine::GameObject> go = MakeObject("Shop", root);
    Ref<UIShop> screen = AddTo<UIShop>(go.Get());
    for (int i = 0; i < kSlots; ++i)
    {
        Ref<engine::GameObject> cell = MakeObject("Slot", go.Get());
        Ref<UIShopItemMsg> slot = AddTo<UIShopItemMsg>(cell.Get());
        slot->slot = i + 1;
        slot->go_vipShop = MakeObject("Vip", cell.Get());
        slot->go_noVipShop = MakeObject("NoVip", cell.Get());
        slot->sp_moneyType = AddTo<uikit::UISprite>(MakeObject("Money", cell.Get()).Get());
        slot->lb_money = LabelOn(cell.Get(), "Price");
        slot->lb_vip = LabelOn(cell.Get(), "VipLevel");
        slot->go_discount = MakeObject("Half", cell.Get());
        Ref<uikit::TweenScale> stamp = AddTo<uikit::TweenScale>(MakeObject("SoldOut", cell.Get()).Get());
        stamp->set_enabled(false);
        slot->go_sellAll = stamp;
        Ref<engine::GameObject> widget = MakeObject("Item", cell.Get());
        Ref<gameui::UIItemBase> item = AddTo<gameui::UIItemBase>(widget.Get());
        item->sp_icon = AddTo<uikit::UISprite>(MakeObject("Icon", widget.Get()).Get());
        item->sp_color = AddTo<uikit::UISprite>(MakeObject("Frame", widget.Get()).Get());
        item->lb_num = LabelOn(widget.Get(), "Num");
        slot->itemMsg = item;
        screen->itemList->Add(slot);
    }
    screen->lb_title = LabelOn(go.Get(), "Title");
    screen->lb_silver = LabelOn(go.Get(), "Silver");
    screen->lb_gold = LabelOn(go.Get(), "Gold");
    screen->lb_reputation = LabelOn(go.Get(), "Prestige");
    screen->lb_refreshTime = LabelOn(go.Get(), "Countdown");
    return screen;
}

// Ours: the tab callback, the gold and silver tabs in turn.
[[gnu::noinline]] void SwitchThroughTabs(UIShop* screen, bool gold)
{
    if (gold)
        screen->OnGoldShop();
    else
        screen->OnSilverShop();
}

void Show(engine::GameObject* go, bool shown)
{
    go->SetActive(shown);
}

// The peer: the same rows looked up and the same widgets written by hand.
[[gnu::noinline]] void SetDirectly(UIShop* screen, uikit::UIAtlas* atlas, bool gold)
{
    screen->lb_title->set_text(gold ? Text("金币商店") : Text("银币商店"));
    Ref<msg::PlayerData> player = gameui::UIGlobal::playerdata;
    screen->lb_gold->set_text(gameui::UIMethod::SetNum(player->get_Gold()));
    screen->lb_silver->set_text(gameui::UIMethod::SetNum(player->get_Silver()));
    Ref<msg::Shop> shops = gameui::UIGlobal::shop;
    Ref<msg::ShopData> shop = shops->get_Data()->Get(OpaqueValue(gold ? 1 : 0));
    for (int i = 0; i < kSlots; ++i)
    {
        Ref<msg::ShopItem> goods = shop->get_Items()->Get(i);
        UIShopItemMsg* slot = screen->itemList->Get(i).Get();
        Ref<GoodsRows> table = ConfigsData::cfg_shopData;
        Ref<ConfigsData::TxtShopData> row;
        table->TryGetValue(goods->get_Id(), &row);
        Ref<ConfigsData::ItemDateTxt> item = ConfigsData::GetItemData(row->itemId);
        Ref<ConfigsData::ItemDateTxt> money = ConfigsData::GetItemData(row->moneyType);
        slot->shopItem = goods;
        gameui::UIItemBase* widget = slot->itemMsg.Get();
        Show(widget->sp_color->get_gameObject().Get(), true);
        widget->itemId = row->itemId;
        widget->itemNum = row->itemValue;
        widget->sp_icon->set_atlas(atlas);
        widget->sp_icon->set_spriteName(item->Icon);
        widget->sp_color->set_spriteName(gameui::UIMethod::SetItemColorIcon(item->Color));
        widget->lb_num->set_text(gameui::UIMethod::SetNum(row->itemValue));
        char price[32];
        char* end = goods->get_Discount() != 0 ? std::to_chars(price, price + sizeof price, float(row->moneyValue) * 0.5f).ptr
                                               : std::to_chars(price, price + sizeof price, row->moneyValue).ptr;
        slot->lb_money->set_text(Text(std::string(price, end)));
        Show(slot->go_discount.Get(), goods->get_Discount() != 0);
        slot->sp_moneyType->set_atlas(atlas);
        slot->sp_moneyType->set_spriteName(money->Icon);
        if (row->needVip != 0)
            slot->lb_vip->set_text(Text("Vip" + std::to_string(row->needVip)));
        const bool goldGoods = row->moneyType == 1002;
        Show(slot->go_vipShop.Get(), goldGoods);
        Show(slot->go_noVipShop.Get(), !goldGoods);
        if (!goldGoods)
            slot->lb_vip->set_text(Text(""));
        engine::GameObject* stamp = slot->go_sellAll->get_gameObject().Get();
        if (goods->get_Flag() == 1)
        {
            stamp->get_transform()->set_localScale(engine::Vector3{0.0f, 0.0f, 0.0f});
            Show(stamp, false);
        }
        else
        {
            Show(stamp, true);
            slot->go_sellAll->PlayForward();
        }
    }
}

std::string Shows(UIShop* screen)
{
    std::string text = tavrec::vm::String::ToUtf8(screen->lb_title->get_text());
    for (int i = 0; i < kSlots; ++i)
    {
        UIShopItemMsg* slot = screen->itemList->Get(i).Get();
        text += "|" + tavrec::vm::String::ToUtf8(slot->lb_money->get_text()) + "/" +
                tavrec::vm::String::ToUtf8(slot->itemMsg->sp_icon->get_spriteName()) + "/" +
                tavrec::vm::String::ToUtf8(slot->lb_vip->get_text());
    }
    return text;
}

void BM_SwitchShops_VsDirectWidgets(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    gamelogin::Debuger::EnableLog = false;
    tavrec::gc::Root<engine::GameObject> root;
    root = MakeObject("Shop root", nullptr).Get();
    root->SetActive(false);
    SetUpShops(root.Get());
    tavrec::gc::Root<UIShop> ours;
    ours = MakeScreen(root.Get()).Get();
    tavrec::gc::Root<UIShop> peer;
    peer = MakeScreen(root.Get()).Get();
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    atlas = Ref<gameui::UIAtlasManager>(gameui::UIAtlasManager::instance.Get())->itemAtlas->Get(0).Get();
    // Each side alternates between the two shops on its own runs.
    uint32_t oursPass = 0, peerPass = 0;
    PairedSideBySide(
        state, 20, 1.0, 1.3, [&] { SwitchThroughTabs(ours.Get(), OpaqueValue(oursPass++ % 2) == 1); },
        [&] { SetDirectly(peer.Get(), atlas.Get(), OpaqueValue(peerPass++ % 2) == 1); }, [] { gameui::ClearRecordedCalls(); });
    SwitchThroughTabs(ours.Get(), true);
    SetDirectly(peer.Get(), atlas.Get(), true);
    gameui::ClearRecordedCalls();
    if (Shows(ours.Get()) != Shows(peer.Get()))
        state.SkipWithError(("the switch and the direct writes show different goods: " + Shows(ours.Get()) + " against " +
                             Shows(peer.Get())).c_str());
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_SwitchShops_VsDirectWidgets)->Unit(benchmark::kMicrosecond);
}

// Filling 500 item widgets (icon from the item atlases, frame, count in display form, name in its
// quality colour) through UIItemBase::Init against what a screen would otherwise write: the same
// table lookup, then the same sprite names and label texts set directly on the widgets, with the
// atlas it knows. The fill must cost at most 1.3 times the direct writes. Each pass alternates
// between two items so that every write changes what a widget shows.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <string>

namespace
{
namespace engine = ovrinengine;
using gamedata::ConfigsData;
using tavrec::vm::Ref;
using Widgets = tavrec::gc::ScannedVector<gameui::UIItemBase*>;
using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>;

constexpr int kWidgets = 500;
constexpr int kAtlasSprites = 60;
constexpr uint32_t kItems[] = {30101, 30102};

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

// The item table's two rows and the atlas manager with one item atlas holding their icons among others.
void SetUpItems(engine::GameObject* root)
{
    Ref<Rows> rows = tavrec::vm::New<Rows>();
    for (const uint32_t id : kItems)
    {
        Ref<ConfigsData::ItemDateTxt> row = tavrec::vm::New<ConfigsData::ItemDateTxt>();
        row->ID = id;
        row->Name = tavrec::vm::String::New(("物品 " + std::to_string(id)).c_str());
        row->Icon = tavrec::vm::String::New(("item_" + std::to_string(id)).c_str());
        row->Color = id % 5 + 1;
        row->Type = 2;
        rows->Add(id, row);
    }
    ConfigsData::cfg_ItemData = rows;
    Ref<engine::GameObject> holder = MakeObject("Atlases", root);
    holder->SetActive(false);
    Ref<gameui::UIAtlasManager> atlases = AddTo<gameui::UIAtlasManager>(holder);
    gameui::UIAtlasManager::instance = atlases;
    Ref<uikit::UIAtlas> atlas = AddTo<uikit::UIAtlas>(MakeObject("Items", root));
    for (int i = 0; i < kAtlasSprites; ++i)
    {
        auto sprite = tavrec::vm::New<uikit::UISpriteData>();
        const uint32_t id = i == kAtlasSprites / 2 ? kItems[0] : i == kAtlasSprites - 1 ? kItems[1] : 40000u + uint32_t(i);
        sprite->name = tavrec::vm::String::New(("item_" + std::to_string(id)).c_str());
        atlas->get_spriteList()->Add(sprite);
    }
    atlases->itemAtlas->Add(atlas);
}

void MakeWidgets(engine::GameObject* root, Widgets& widgets)
{
    for (int i = 0; i < kWidgets; ++i)
    {
        Ref<engine::GameObject> go = MakeObject("Item", root);
        Ref<gameui::UIItemBase> widget = AddTo<gameui::UIItemBase>(go);
        widget->sp_icon = AddTo<uikit::UISprite>(MakeObject("Icon", go));
        widget->sp_color = AddTo<uikit::UISprite>(MakeObject("Frame", go));
        widget->lb_num = AddTo<uikit::UILabel>(MakeObject("Num", go));
        widget->lb_name = AddTo<uikit::UILabel>(MakeObject("Name", go));
        widgets.push_back(widget.Get());
    }
}

// Ours: the widget's own fill through its virtual slot.
[[gnu::noinline]] void FillThroughInit(const Widgets& widgets, uint32_t itemId, uint32_t count)
{
    for (gameui::UIItemBase* widget : widgets)
    {
        widget->itemId = itemId;
        widget->itemNum = count;
        widget->Init();
    }
}

// The peer: the row looked up, then each sprite and label set by hand with the atlas known.
[[gnu::noinline]] void SetDirectly(const Widgets& widgets, uikit::UIAtlas* atlas, uint32_t itemId, uint32_t count)
{
    for (gameui::UIItemBase* widget : widgets)
    {
        Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
        widget->sp_icon->set_atlas(atlas);
        widget->sp_icon->set_spriteName(row->Icon);
        widget->sp_color->set_spriteName(gameui::UIMethod::SetItemColorIcon(row->Color));
        widget->lb_num->set_text(gameui::UIMethod::SetNum(count));
        widget->lb_name->set_text(tavrec::vm::corlib::Concat({gameui::UIMethod::ItemStringColor(row->Color).Get(), row->Name.Get()}));
    }
}

void BM_FillItemWidgets_VsDirectSprites(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    gamelogin::Debuger::EnableLog = false;
    tavrec::gc::Root<engine::GameObject> root;
    root = MakeObject("Items root", nullptr).Get();
    SetUpItems(root.Get());
    Widgets ours;
    MakeWidgets(root.Get(), ours);
    Widgets peers;
    MakeWidgets(root.Get(), peers);
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    atlas = Ref<gameui::UIAtlasManager>(gameui::UIAtlasManager::instance.Get())->itemAtlas->Get(0).Get();
    double oursSeconds = 0;
    double peerSeconds = 0;
    uint32_t pass = 0;
    for (auto _ : state)
    {
        const uint32_t itemId = OpaqueValue(kItems[pass % 2]);
        const uint32_t count = OpaqueValue(12345u + pass % 2);
        ++pass;
        oursSeconds += SecondsOf([&] { FillThroughInit(ours, itemId, count); });
        peerSeconds += SecondsOf([&] { SetDirectly(peers, atlas.Get(), itemId, count); });
    }
    // Both sides show the same.
    gameui::UIItemBase* first = ours.front();
    gameui::UIItemBase* peer = peers.front();
    if (tavrec::vm::String::ToUtf8(first->lb_name->get_text()) != tavrec::vm::String::ToUtf8(peer->lb_name->get_text()) ||
        first->sp_icon->get_atlas().Get() != peer->sp_icon->get_atlas().Get())
        state.SkipWithError("the fill and the direct writes show different items");
    ReportRatio(state, oursSeconds, peerSeconds, double(state.iterations()) * kWidgets, 1.3);
    ours.clear();
    peers.clear();
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_FillItemWidgets_VsDirectSprites)->Unit(benchmark::kMillisecond);
}

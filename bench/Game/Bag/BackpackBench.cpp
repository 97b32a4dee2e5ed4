// Opening the backpack on its first tab with a full bag (200 items: the tab's list gathered from
// the kind lists and sorted by kind and quality, 200 slots made from the slot prefab in the grid,
// each slot's icon, quality frame and count filled from the item table, the first selected, the
// fill level and the currencies written, the player's frame drawing it) against the same slots
// built by script on the engine's canvas path with the same table lookups and the same order (an
// element per widget, the counts laid out by the text generator, the canvas prepared). The goal is
// at most 1.5. Both sides' objects are destroyed after each run, untimed.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using gamebench::Child;
using gamedata::ConfigsData;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kItems = 200;
constexpr uint32_t kRows = 40;
// The kinds of type 2 the first tab lists: usable, materials, debris, gems, treasures.
constexpr uint32_t kListedKinds[] = {1, 2, 3, 5, 6};
const char* const kIcons[] = {"icon_1", "icon_2", "icon_3", "icon_4"};

// The item table's rows 1 to kRows over the listed kinds, qualities 1 to 5, and kItems stacks of
// them; the kind lists classified as the item answers leave them.
void FillBag()
{
    gameui::UIGlobal::Reset();
    auto rows = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>>();
    for (uint32_t id = 1; id <= kRows; ++id)
    {
        auto row = New<ConfigsData::ItemDateTxt>();
        row->ID = id;
        row->Name = tavrec::vm::String::New(("Item " + std::to_string(id)).c_str());
        row->Icon = tavrec::vm::String::New(kIcons[id % 4]);
        row->Type = 2;
        row->Stype = kListedKinds[id % 5];
        row->Quality = id % 5 + 1;
        row->Color = id % 5 + 1;
        rows->Add(id, row);
    }
    ConfigsData::cfg_ItemData = rows;
    auto items = New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
    for (int i = 0; i < kItems; ++i)
    {
        auto item = New<msg::Item>();
        item->set_NetId(uint32_t(i + 1));
        item->set_ItemId(uint32_t(i) % kRows + 1);
        item->set_Num(uint32_t(i % 7 + 1));
        items->Add(item);
    }
    auto data = New<msg::ItemData>();
    data->set_Items(items);
    gameui::UIGlobal::itemData = data;
    gameui::UIBackSack::ItemClassify();
    auto player = New<msg::PlayerData>();
    player->set_Silver(52000);
    player->set_Gold(180);
    gameui::UIGlobal::playerdata = player;
}

struct BackpackScene
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    tavrec::gc::Root<gameui::UIBackSackManager> screen;
    GameObject* canvasRoot = nullptr;

    BackpackScene()
    {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        gamelogin::Debuger::EnableLog = false;
        font = KitBenchFont(made).Get();
        atlas = KitBenchAtlas(made, {kIcons[0], kIcons[1], kIcons[2], kIcons[3], "ui_bb_tbk_hui", "ui_bb_tbk_bai", "ui_bb_tbk_lv",
                                     "ui_bb_tbk_lan", "ui_bb_tbk_zi", "ui_bb_tbk_cheng"},
                              16)
                    .Get();
        auto atlases = New<engine::GameObject>(tavrec::vm::String::New("Atlases"));
        made.push_back(atlases.Get());
        atlases->SetActive(false);
        gameui::UIAtlasManager::instance = AddTo<gameui::UIAtlasManager>(atlases).Get();
        gameui::UIAtlasManager::instance->itemAtlas->Add(atlas.Get());
        FillBag();
        // The screen as its prefab holds it: the panel, the first tab's toggle, the grid of six a
        // row, the labels and the slot template (frame, icon, quality frame, count, selection mark).
        auto root = New<engine::GameObject>(tavrec::vm::String::New("Bag"));
        made.push_back(root.Get());
        AddTo<uikit::UIPanel>(root);
        auto slotGo = Child("slot", root);
        Ref<gameui::UIBackSackSlot> slot = AddTo<gameui::UIBackSackSlot>(slotGo);
        Sprite(slotGo, "ui_bb_tbk_hui");
        slot->sp_currentSp = Sprite(Child("sp_current", slotGo), "ui_bb_tbk_cheng").Get();
        slot->sp_quatily = Sprite(Child("sp_quatily", slotGo), "ui_bb_tbk_hui").Get();
        slot->sp_icon = Sprite(Child("sp_icon", slotGo), kIcons[0]).Get();
        slot->lb_num = Label(Child("lb_num", slotGo)).Get();
        slot->tg_toggle = AddTo<uikit::UIToggle>(slotGo).Get();
        slot->tg_toggle->group = 42;
        slotGo->SetActive(false);
        screen = AddTo<gameui::UIBackSackManager>(root).Get();
        screen->go_slot = slotGo;
        screen->grid = AddTo<uikit::UIGrid>(Child("grid", root)).Get();
        screen->grid->maxPerLine = 6;
        screen->grid->cellWidth = 92.0f;
        screen->grid->cellHeight = 92.0f;
        auto tab = New<gameui::UIBackSackManager::Directory>();
        tab->toggle = AddTo<uikit::UIToggle>(Child("tg_all", root)).Get();
        tab->toggle->startsActive = true;
        tab->type = gameui::UIBackSackManager::Type::ALL;
        screen->toggleList->Add(tab);
        screen->lb_backsackSize = Label(Child("lb_backsackSize", root)).Get();
        screen->lb_silver = Label(Child("lb_silver", root)).Get();
        screen->lb_gold = Label(Child("lb_gold", root)).Get();
        canvasRoot = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        canvasRoot->Activate();
        KitBenchPlayerFrame();
    }
    ~BackpackScene()
    {
        gameui::UIAtlasManager::instance = nullptr;
        DestroyObjectImmediate(canvasRoot);
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        uikit::UIPanel::UpdateAll();
    }
    Ref<uikit::UILabel> Label(Ref<engine::GameObject> go)
    {
        Ref<uikit::UILabel> widget = AddTo<uikit::UILabel>(go);
        widget->set_trueTypeFont(font.Get());
        widget->set_fontSize(16);
        widget->set_width(40), widget->set_height(20);
        return widget;
    }
    Ref<uikit::UISprite> Sprite(Ref<engine::GameObject> go, const char* name)
    {
        Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(go);
        widget->set_atlas(atlas.Get());
        widget->set_spriteName(tavrec::vm::String::New(name));
        widget->set_width(84), widget->set_height(84);
        return widget;
    }
    // A canvas element under parent (the canvas when null): a rect transform and a renderer.
    Ref<engine::CanvasRenderer> Element(const char* name, Ref<engine::Transform> parent = nullptr)
    {
        return CanvasElement(canvasRoot, name, parent);
    }
    Canvas& canvas() { return *canvasRoot->QueryComponent<Canvas>(); }
};

[[gnu::noinline]] void OpenBackpack(BackpackScene& scene)
{
    scene.screen->OnEnter();
    KitBenchPlayerFrame();
}

// The slots the opening made, destroyed now (the screen's own exit defers it to the frame's end).
void CloseBackpack(BackpackScene& scene)
{
    Ref<gameui::UIBackSackManager> screen = scene.screen.Get();
    for (int32_t i = 0; i < screen->slotList->Count(); ++i)
        engine::Object::DestroyImmediate(Ref<engine::GameObject>(screen->slotList->Get(i)));
    screen->slotList->Clear();
    screen->itemList->Clear();
    KitBenchPlayerFrame();
}

// What a user writes on the canvas path for the same slots: the bag's items of the tab's kinds in
// the same order, an element per widget, the same table lookups, the counts laid out by the text
// generator and the quads set; under the root it returns.
[[gnu::noinline]] Ref<engine::GameObject> BuildCanvasSlots(BackpackScene& scene, engine::TextGenerator* generator, engine::Material* material,
                                                         tavrec::vm::corlib::List<engine::UIVertex>* quad)
{
    Ref<engine::CanvasRenderer> list = scene.Element("slots");
    tavrec::vm::ListOf<msg::Item> items = gameui::UIGlobal::itemData->get_Items();
    tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>* rows = ConfigsData::cfg_ItemData.Get();
    GlibcVector<std::tuple<uint32_t, int64_t, int32_t>> order;
    order.reserve(size_t(items->Count()));
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        Ref<ConfigsData::ItemDateTxt> row;
        if (rows->TryGetValue(Ref<msg::Item>(items->Get(i))->get_ItemId(), &row))
            order.emplace_back(row->Stype, -int64_t(row->Quality), i);
    }
    std::stable_sort(order.begin(), order.end());
    auto text = [&](Ref<engine::CanvasRenderer> renderer, tavrec::vm::StringRef value, float width) {
        generator->PopulateAlways(value, KitBenchTextSettings(scene.font.Get(), engine::Vector2{width, 20.0f}));
        renderer->SetVertices(generator->get_verts());
        Ref<engine::Material> fontMaterial = scene.font->get_material();
        renderer->SetMaterial(fontMaterial, fontMaterial->get_mainTexture());
    };
    auto quadOf = [&](Ref<engine::CanvasRenderer> renderer) {
        renderer->SetVertices(quad);
        renderer->SetMaterial(material, nullptr);
    };
    for (size_t shown = 0; shown < order.size(); ++shown)
    {
        Ref<msg::Item> item = items->Get(std::get<2>(order[shown]));
        Ref<ConfigsData::ItemDateTxt> row;
        rows->TryGetValue(item->get_ItemId(), &row);
        Ref<engine::CanvasRenderer> frame = scene.Element("slot", list->get_transform());
        Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(frame->get_transform().Get());
        rect->set_anchoredPosition(engine::Vector2{float(shown % 6) * 92.0f, -float(shown / 6) * 92.0f});
        quadOf(frame);
        quadOf(scene.Element("sp_current", rect));
        Ref<engine::CanvasRenderer> quality = scene.Element("sp_quatily", rect);
        quadOf(quality);
        quality->SetColor(gameui::UIMethod::SearchAtlas(scene.atlas.Get(), gameui::UIMethod::SetItemColorIcon(row->Color))
                              ? engine::Color{1, 1, 1, 1}
                              : engine::Color{0.5f, 0.5f, 0.5f, 1});
        Ref<engine::CanvasRenderer> icon = scene.Element("sp_icon", rect);
        quadOf(icon);
        icon->SetColor(gameui::UIMethod::SearchAtlas(scene.atlas.Get(), row->Icon) ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1});
        text(scene.Element("lb_num", rect), tavrec::vm::String::New(std::to_string(item->get_Num()).c_str()), 40.0f);
    }
    Ref<msg::PlayerData> player = gameui::UIGlobal::playerdata;
    text(scene.Element("lb_backsackSize", list->get_transform()),
         tavrec::vm::String::New((GlibcString("背包容量 ") + std::to_string(items->Count()).c_str() + "/200").c_str()), 200.0f);
    text(scene.Element("lb_silver", list->get_transform()), gameui::UIMethod::SetNum(player->get_Silver()), 120.0f);
    text(scene.Element("lb_gold", list->get_transform()), gameui::UIMethod::SetNum(player->get_Gold()), 120.0f);
    scene.canvas().Prepare();
    return list->get_gameObject();
}

void BM_BackpackOpenedWith200Slots_VsCanvasSlots(benchmark::State& state)
{
    BackpackScene scene;
    tavrec::gc::Root<engine::TextGenerator> generator;
    generator = New<engine::TextGenerator>().Get();
    tavrec::gc::Root<engine::Material> material;
    material = KitBenchMaterial().Get();
    tavrec::gc::Root<tavrec::vm::corlib::List<engine::UIVertex>> quad;
    quad = KitBenchCanvasQuad(42.0f).Get();
    tavrec::gc::Root<engine::GameObject> canvasSlots;
    OpenBackpack(scene);
    const int32_t slots = scene.screen->itemList->Count();
    const int32_t shown = Ref<tavrec::vm::corlib::List<Ref<msg::Item>>>(scene.screen->curItemList)->Count();
    CloseBackpack(scene);
    if (slots != kItems || shown != kItems)
    {
        state.SkipWithError(("the backpack made " + std::to_string(slots) + " slots for " + std::to_string(shown) + " items").c_str());
        return;
    }
    PairedSideBySide(
        state, 5, kItems, 1.5, [&] { OpenBackpack(scene); },
        [&] { canvasSlots = BuildCanvasSlots(scene, generator.Get(), material.Get(), quad.Get()).Get(); },
        [&] {
            CloseBackpack(scene);
            if (engine::Object::op_Implicit(canvasSlots.Get()))
            {
                engine::Object::DestroyImmediate(canvasSlots.Get());
                canvasSlots = nullptr;
                scene.canvas().Prepare();
            }
        });
}
BENCHMARK(BM_BackpackOpenedWith200Slots_VsCanvasSlots)->Unit(benchmark::kMillisecond);
}

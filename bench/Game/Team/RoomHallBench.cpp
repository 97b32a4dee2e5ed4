// The team battle hall paged through 100 rooms, as a player pages it: each page's answer (nine
// rooms) redraws the hall, its rows made from the row prefab (name, player count, type and state
// labels, the lock mark, the state's background sprite) and laid out by the grid, then the
// player's headless frame; against the same rows built by script on the engine's canvas path from
// the same answers (goal: at most 1.5).

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/HallRoom.tav.h"
#include "Game/Msg/Classes/RoomsData.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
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

#include <string>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using gamebench::Child;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr uint32_t kRooms = 100;
constexpr uint32_t kRoomsAPage = 9; // the double's page, as the server's
constexpr uint32_t kPages = (kRooms + kRoomsAPage - 1) / kRoomsAPage;
constexpr uint32_t kMatchingRoom = 3;

// The hall's answers for the 100 rooms: every third fighting, every fourth locked, matching and
// custom rooms in turn.
void FillHallPages(tavrec::gc::ScannedVector<msg::RoomsData*>& pages)
{
    for (uint32_t page = 1; page <= kPages; ++page)
    {
        auto rooms = New<tavrec::vm::corlib::List<Ref<msg::HallRoom>>>();
        for (uint32_t id = (page - 1) * kRoomsAPage + 1; id <= kRooms && id <= page * kRoomsAPage; ++id)
        {
            auto room = New<msg::HallRoom>();
            room->set_Id(id);
            room->set_Name(tavrec::vm::String::New(("房间" + std::to_string(id)).c_str()));
            room->set_Password(tavrec::vm::String::New(id % 4 == 0 ? "1234" : ""));
            room->set_Type(id % 2 == 0 ? kMatchingRoom : 6);
            room->set_State(id % 3 == 0 ? 1 : 0);
            room->set_CurNum(id % 6 + 1);
            room->set_MaxNum(6);
            rooms->Add(room);
        }
        auto data = New<msg::RoomsData>();
        data->set_Num(kRooms), data->set_Cpage(page), data->set_Tpage(kPages);
        data->set_Rooms(rooms);
        pages.push_back(data.Get());
    }
}

struct HallScene
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<gameui::UITeamPVP> hall;
    tavrec::gc::ScannedVector<msg::RoomsData*> pages;
    tavrec::gc::Root<engine::Font> font;
    GameObject* canvasRoot = nullptr;

    HallScene()
    {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        gamelogin::Debuger::EnableLog = false;
        font = KitBenchFont(made).Get();
        Ref<uikit::UIAtlas> atlas = KitBenchAtlas(made, {"ui_jjc_yxdt_fjdb_zzzd", "ui_jjc_yxdt_fjdb_zbz", "ui_lock"}, 16);
        if (GetRenderManagerPtr() == nullptr)
            InitRenderManager();
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, 960, 640));
        auto eye = New<engine::GameObject>(tavrec::vm::String::New("UI Camera"));
        made.push_back(eye.Get());
        Ref<engine::Camera> camera = AddTo<engine::Camera>(eye);
        camera->set_orthographic(true);
        camera->set_orthographicSize(320.0f);
        eye->get_transform()->set_position(engine::Vector3{0.0f, 0.0f, -10.0f});

        auto screen = New<engine::GameObject>(tavrec::vm::String::New("TeamPVP"));
        made.push_back(screen.Get());
        AddTo<uikit::UIPanel>(screen);
        auto label = [&](Ref<engine::GameObject> parent, const char* name) {
            Ref<uikit::UILabel> widget = AddTo<uikit::UILabel>(Child(name, parent));
            widget->set_trueTypeFont(font.Get());
            widget->set_fontSize(20);
            widget->set_width(140), widget->set_height(24);
            return widget;
        };
        // The row prefab, out of the scene.
        auto prefab = Child("Room", screen);
        prefab->SetActive(false);
        Ref<gameui::UITeamPvpRoomMsg> row = AddTo<gameui::UITeamPvpRoomMsg>(prefab);
        row->sp_bg = AddTo<uikit::UISprite>(Child("Background", prefab)).Get();
        row->sp_bg->set_atlas(atlas);
        row->sp_bg->set_width(280), row->sp_bg->set_height(100);
        row->lb_name = label(prefab, "Name").Get();
        row->lb_palyerNum = label(prefab, "Players").Get();
        row->lb_type = label(prefab, "Type").Get();
        row->lb_state = label(prefab, "State").Get();
        Ref<uikit::UISprite> lock = AddTo<uikit::UISprite>(Child("Lock", prefab));
        lock->set_atlas(atlas);
        lock->set_spriteName(tavrec::vm::String::New("ui_lock"));
        lock->set_width(24), lock->set_height(24);
        row->go_password = lock->get_gameObject();
        hall = AddTo<gameui::UITeamPVP>(screen).Get();
        hall->go_teamPvpMsg = prefab;
        hall->lb_roomNum = label(screen, "RoomNum").Get();
        hall->lb_page = label(screen, "Page").Get();
        Ref<uikit::UIGrid> grid = AddTo<uikit::UIGrid>(Child("Grid", screen));
        grid->maxPerLine = 3;
        grid->cellWidth = 300.0f;
        grid->cellHeight = 110.0f;
        hall->grid = grid.Get();
        FillHallPages(pages);
        canvasRoot = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        canvasRoot->Activate();
        for (int i = 0; i < 4; ++i)
            KitBenchPlayerFrame();
    }
    ~HallScene()
    {
        DestroyObjectImmediate(canvasRoot);
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
    }
    // A canvas element under parent (the canvas when null): a rect transform and a renderer.
    Ref<engine::CanvasRenderer> Element(const char* name, Ref<engine::Transform> parent = nullptr)
    {
        return CanvasElement(canvasRoot, name, parent);
    }
    Canvas& canvas() { return *canvasRoot->QueryComponent<Canvas>(); }
};

// Every page's answer redraws the hall, then a frame shows it; the frame's delayed calls destroy
// the rows of the page before, as the player's do.
[[gnu::noinline]] void PageThroughTheHall(HallScene& scene)
{
    for (uint32_t page = 0; page < kPages; ++page)
    {
        scene.hall->Init(scene.pages[page]);
        KitBenchPlayerFrame();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
}

// A number's digits as the peer's texts hold them.
GlibcString Decimal(long long value)
{
    return std::to_string(value).c_str();
}

// What a user writes on the canvas path for the same rows: a page's elements replaced by the next
// page's, an element per widget with the same texts laid out by the text generator, the quads set,
// the canvas prepared once a page.
[[gnu::noinline]] void PageThroughCanvasRows(HallScene& scene, engine::TextGenerator* generator, engine::Material* material,
                                             tavrec::vm::corlib::List<engine::UIVertex>* quad)
{
    auto text = [&](Ref<engine::CanvasRenderer> renderer, const GlibcString& value) {
        generator->PopulateAlways(tavrec::vm::String::New(value.c_str()), KitBenchTextSettings(scene.font.Get(), engine::Vector2{140.0f, 24.0f}));
        renderer->SetVertices(generator->get_verts());
        Ref<engine::Material> fontMaterial = scene.font->get_material();
        renderer->SetMaterial(fontMaterial, fontMaterial->get_mainTexture());
    };
    auto quadOf = [&](Ref<engine::CanvasRenderer> renderer) {
        renderer->SetVertices(quad);
        renderer->SetMaterial(material, nullptr);
    };
    Ref<engine::CanvasRenderer> list;
    for (uint32_t page = 0; page < kPages; ++page)
    {
        if (list.Get() != nullptr)
            engine::Object::DestroyImmediate(list->get_gameObject());
        list = scene.Element("rooms");
        tavrec::vm::ListOf<msg::HallRoom> rooms = scene.pages[page]->get_Rooms();
        text(scene.Element("count", list->get_transform()), "房间总数：" + Decimal(kRooms));
        text(scene.Element("page", list->get_transform()), Decimal(page + 1) + "/" + Decimal(kPages));
        for (int32_t i = 0; i < rooms->Count(); ++i)
        {
            Ref<msg::HallRoom> room = rooms->Get(i);
            Ref<engine::CanvasRenderer> background = scene.Element("room", list->get_transform());
            Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(background->get_transform().Get());
            rect->set_anchoredPosition(engine::Vector2{float(i % 3) * 300.0f, -float(i / 3) * 110.0f});
            quadOf(background);
            const bool fighting = room->get_State() != 0;
            text(scene.Element("name", rect), "名称：" + GlibcString(gameui::Utf8Of(room->get_Name()).c_str()));
            text(scene.Element("players", rect), "人数：" + Decimal(room->get_CurNum()) + "/" + Decimal(room->get_MaxNum()));
            text(scene.Element("type", rect), GlibcString("类型：") + (room->get_Type() == kMatchingRoom ? "匹配" : "自定义"));
            text(scene.Element("state", rect), fighting ? "战斗中" : "准备中");
            if (room->get_Password().Get() != nullptr && room->get_Password()->length > 0)
                quadOf(scene.Element("lock", rect));
        }
        scene.canvas().Prepare();
    }
    engine::Object::DestroyImmediate(list->get_gameObject());
}

void BM_RoomHallPagedThrough100Rooms_VsCanvasRows(benchmark::State& state)
{
    HallScene scene;
    tavrec::gc::Root<engine::TextGenerator> generator;
    generator = New<engine::TextGenerator>().Get();
    tavrec::gc::Root<engine::Material> material;
    material = KitBenchMaterial().Get();
    tavrec::gc::Root<tavrec::vm::corlib::List<engine::UIVertex>> quad;
    quad = KitBenchCanvasQuad(50.0f).Get();
    PageThroughTheHall(scene);
    // The last page's rows alone under the grid: the pages before were destroyed on their frames.
    const int32_t lastPage = int32_t(kRooms - (kPages - 1) * kRoomsAPage);
    if (scene.hall->msgs->Count() != lastPage || scene.hall->grid->get_transform()->get_childCount() != lastPage)
    {
        state.SkipWithError("the last page did not show one row per room, alone");
        return;
    }
    PairedSideBySide(
        state, 5, kRooms, 1.5, [&] { PageThroughTheHall(scene); },
        [&] { PageThroughCanvasRows(scene, generator.Get(), material.Get(), quad.Get()); });
}
BENCHMARK(BM_RoomHallPagedThrough100Rooms_VsCanvasRows)->Unit(benchmark::kMillisecond);
}

// Frames of the drag-and-drop rune screen (six battle slots, two boards of 12 cells and 10 open
// rune cards each, the screen's 60 other sprites on a panel of their own, the drag-and-drop root's
// panel, an orthographic UI camera) while one card is dragged a pixel a frame, against still
// frames of the same screen: a drag frame may cost at most 1.3 still frames. Both are the player's
// headless frame (updates, the panels' rebuild, the draw).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/UI/Rune/UIRune.tav.h"
#include "Game/UI/Rune/UIRuneCard.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <string>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using gamebench::Child;
using gamedata::ConfigsData;
using tavrec::vm::New;
using tavrec::vm::Ref;

// Given to the time manager as a fixed step, so a frame advances the clock by 1/30 s however long
// it really took.
constexpr float kFrameSeconds = 1.0f / 30.0f;
// Both timed loops run this many frames and the ratio helper is given the same number, so the two
// sides stay comparable. Keep it even: the drag loop steps back and forth and must end where it
// began.
constexpr int kFrames = 60;
constexpr uint32_t kRunesPerBoard = 12, kOpenPerBoard = 10;
constexpr int kBattleSlots = 6;
constexpr int kScreenSprites = 60;

// The constructor builds the whole screen and the destructor takes it down. The rune table and the
// player's data go into statics, so two scenes alive at once would share them.
struct RuneScene
{
    // Top-level objects in the order they were made; objects made with Child are not listed, as
    // they go with their parent. Add any new top-level object here, or the destructor will not
    // destroy it.
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<gameui::UIRune> screen;

    RuneScene()
    {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        // Keeps the cost of log output out of the measured frames.
        gamelogin::Debuger::EnableLog = false;
        Ref<engine::Font> font = KitBenchFont(made);
        Ref<uikit::UIAtlas> atlas = KitBenchAtlas(made, {"rune_1", "rune_1_h", "ui_frame"}, 16);

        // Both boards' runes, the first kOpenPerBoard of each open at level 20; six in battle.
        auto rows = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtRuneSkill>>>();
        // Ids are side * 100 + i, so the boards hold 100 to 111 and 200 to 211, and the two ranges
        // cannot collide as keys.
        for (uint32_t side = 1; side <= 2; ++side)
            for (uint32_t i = 0; i < kRunesPerBoard; ++i)
            {
                auto row = New<ConfigsData::TxtRuneSkill>();
                row->runeId = side * 100 + i;
                row->target = side;
                row->slot = side * 100 + i;
                row->lv = 1;
                // For i = 9 the rune opens at level 1; for i = 10 it needs 30, above the player's
                // 20. Runes 110, 111, 210 and 211 therefore stay locked.
                row->openLv = i < kOpenPerBoard ? 1 : 30;
                row->icon = tavrec::vm::String::New("rune_1");
                row->desc = tavrec::vm::String::New("rune");
                rows->Set(row->runeId, row);
            }
        ConfigsData::cfg_runeSkill = rows;
        auto player = New<msg::PlayerData>();
        player->set_Lv(20);
        gameui::UIGlobal::playerdata = player;
        auto runes = New<msg::Runes>();
        runes->set_Rune(New<tavrec::vm::corlib::List<Ref<msg::Rune>>>());
        for (uint32_t slot = 1; slot <= kBattleSlots; ++slot)
        {
            auto entry = New<msg::Rune>();
            entry->set_Slot(slot);
            // Slots 1 to 3 get runes 101 to 103 and slots 4 to 6 get 204 to 206. All six are in
            // the table and among the open ones.
            entry->set_Id((slot <= 3 ? 100 : 200) + slot);
            runes->get_Rune()->Add(entry);
        }
        gameui::UIGlobal::runesData = runes;

        if (GetRenderManagerPtr() == nullptr)
            InitRenderManager();
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, 960, 640));
        auto eye = New<engine::GameObject>(tavrec::vm::String::New("UI Camera"));
        made.push_back(eye.Get());
        Ref<engine::Camera> camera = AddTo<engine::Camera>(eye);
        camera->set_orthographic(true);
        // The orthographic size is half the view's height, so 2 * 320 units fill the 640 pixel
        // window and one unit is one pixel. With the camera at x = 300 the view runs from -180 to
        // 780, which takes in both boards.
        camera->set_orthographicSize(320.0f);
        eye->get_transform()->set_position(engine::Vector3{300.0f, 0.0f, -10.0f});
        auto backdrop = New<engine::GameObject>(tavrec::vm::String::New("Backdrop"));
        made.push_back(backdrop.Get());
        AddTo<uikit::UIPanel>(backdrop);
        for (int i = 0; i < kScreenSprites; ++i)
        {
            Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(Child("w", backdrop));
            widget->set_atlas(atlas);
            widget->set_spriteName(tavrec::vm::String::New("ui_frame"));
            widget->set_width(32), widget->set_height(32);
            widget->set_depth(i);
            // Integer division gives five rows of twelve: sprite 0 sits at (0, -250) and sprite 59
            // at (550, -50).
            widget->get_transform()->set_localPosition(engine::Vector3{float(i % 12) * 50.0f, float(i / 12) * 50.0f - 250.0f, 0.0f});
        }
        auto root = New<engine::GameObject>(tavrec::vm::String::New("RunePanel"));
        made.push_back(root.Get());
        AddTo<uikit::UIPanel>(root);
        // The cell and card prefabs, out of the scene as loaded prefabs are: active themselves,
        // below an inactive holder, so the cells and cards made from them are shown.
        auto prefabs = New<engine::GameObject>(tavrec::vm::String::New("Prefabs"));
        made.push_back(prefabs.Get());
        prefabs->SetActive(false);
        auto cellPrefab = Child("Cell", prefabs);
        Ref<gameui::UIRuneSlot> cell = AddTo<gameui::UIRuneSlot>(cellPrefab);
        auto sprite = [&](const char* name, Ref<engine::GameObject> parent, int size) {
            Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(Child(name, parent));
            widget->set_atlas(atlas);
            widget->set_spriteName(tavrec::vm::String::New("ui_frame"));
            widget->set_width(size), widget->set_height(size);
            return widget;
        };
        cell->sp_runeSlot = sprite("Icon", cellPrefab, 96).Get();
        cell->sp_lock = sprite("Lock", cellPrefab, 32).Get();
        Ref<uikit::UILabel> level = AddTo<uikit::UILabel>(Child("Level", cellPrefab));
        level->set_trueTypeFont(font);
        level->set_fontSize(18);
        level->set_width(80), level->set_height(24);
        cell->lb_openLv = level.Get();
        cell->go_battle = Child("Open", cellPrefab).Get();
        auto cardPrefab = Child("Card", prefabs);
        Ref<gameui::UIRuneCard> card = AddTo<gameui::UIRuneCard>(cardPrefab);
        card->runeIcon = sprite("Icon", cardPrefab, 96).Get();

        auto go = Child("Rune", root);
        // Inactive until the fields below are filled, so that the screen is not activated half
        // wired.
        go->SetActive(false);
        screen = AddTo<gameui::UIRune>(go).Get();
        auto battle = Child("Battle", go);
        for (int i = 0; i < kBattleSlots; ++i)
        {
            auto slot = Child("BattleSlot", battle);
            slot->get_transform()->set_localPosition(engine::Vector3{float(i) * 110.0f, 250.0f, 0.0f});
            sprite("SlotFrame", slot, 100);
            // Relies on the list existing as soon as the component is added, while its object is
            // still inactive.
            screen->battleSlotList->Add(slot);
        }
        // The local variable hides the scene's list of the same name; a grid hangs below the
        // screen's object and needs no entry there. Twelve cells at three per line make four
        // lines.
        auto grid = [&](const char* name, float x) {
            Ref<uikit::UIGrid> made = AddTo<uikit::UIGrid>(Child(name, go));
            made->maxPerLine = 3, made->cellWidth = 120.0f, made->cellHeight = 115.0f;
            made->get_transform()->set_localPosition(engine::Vector3{x, 100.0f, 0.0f});
            return made;
        };
        screen->left_slotGrid = grid("LeftCells", 0.0f).Get();
        screen->right_slotGrid = grid("RightCells", 400.0f).Get();
        screen->go_left_runePos = Child("LeftCards", go).Get();
        // Same position as the left grid, so equal local positions under the two parents coincide
        // on screen. The right pair matches likewise at x = 400.
        screen->go_left_runePos->get_transform()->set_localPosition(engine::Vector3{0.0f, 100.0f, 0.0f});
        screen->go_right_runePos = Child("RightCards", go).Get();
        screen->go_right_runePos->get_transform()->set_localPosition(engine::Vector3{400.0f, 100.0f, 0.0f});
        screen->go_slot = cellPrefab;
        screen->go_rune = cardPrefab;
        screen->runeAtlas = atlas.Get();
        screen->rune_greyAtlas = atlas.Get();
        go->SetActive(true);
        // A dragged card rides on the drag-and-drop root's panel, as on the screen's prefab.
        auto dragRoot = New<engine::GameObject>(tavrec::vm::String::New("DragDropRoot"));
        made.push_back(dragRoot.Get());
        AddTo<uikit::UIPanel>(dragRoot)->set_depth(10);
        AddTo<uikit::UIDragDropRoot>(dragRoot);
        screen->RuneSkillSort();
        screen->CreatSlot();
        screen->SetRunePos();
        // Lets the new screen settle, so the work of its first frames is not counted in either
        // side.
        for (int i = 0; i < 4; ++i)
            KitBenchPlayerFrame();
    }
    ~RuneScene()
    {
        // Goes from the newest object to the oldest. The index is unsigned, so it counts from size
        // down to 1 and reads i - 1; an empty list skips the loop.
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        // Comes after the objects are destroyed, so the player's data is still in place while the
        // screen goes.
        gameui::UIGlobal::Reset();
    }
};

[[gnu::noinline]] void DragFrames(Ref<gameui::UIRuneCard> card)
{
    for (int i = 0; i < kFrames; ++i)
    {
        // Each frame has a real move, yet 30 steps right and 30 left cancel out, so repeated runs
        // do not carry the card across the screen.
        card->OnDragDropMove(engine::Vector3{i % 2 == 0 ? 1.0f : -1.0f, 0.0f, 0.0f});
        KitBenchPlayerFrame();
    }
}

[[gnu::noinline]] void StillFrames()
{
    for (int i = 0; i < kFrames; ++i)
        KitBenchPlayerFrame();
}

void BM_RuneCardDragFrames_VsStillFrames(benchmark::State& state)
{
    RuneScene scene;
    // Expects 20 cards, ten open runes on each board. The check also makes the index 4 used below
    // valid.
    if (scene.screen->runeCard->Count() != int32_t(2 * kOpenPerBoard))
    {
        state.SkipWithError("the screen did not make its cards");
        return;
    }
    tavrec::gc::Root<gameui::UIRuneCard> card;
    card = scene.screen->runeCard->Get(4).Get();
    // Dragging a hidden card could cost next to nothing, and the ratio would then pass without
    // measuring anything.
    if (!card->get_gameObject()->get_activeInHierarchy())
    {
        state.SkipWithError("the dragged card is not shown");
        return;
    }
    // The drag starts once, outside the timing, so the card is held during the still frames too
    // and the two sides differ only in the move calls.
    card->OnDragDropStart();
    PairedSideBySide(state, 5, kFrames, 1.3, [&] { DragFrames(card.Get()); }, [] { StillFrames(); });
    // Ends the drag over no object, while the scene still exists; its destructor runs after this.
    card->OnDragDropRelease(nullptr);
}
BENCHMARK(BM_RuneCardDragFrames_VsStillFrames)->Unit(benchmark::kMillisecond);
}

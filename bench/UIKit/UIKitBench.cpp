// The kit beside the engine's own paths: a panel rebuilding 1,000 sprites of one atlas against the
// canvas batcher building 1,000 images of one sprite; a frame of 1,000 unchanged widgets against a
// canvas's frame of 1,000 unchanged images; 200 labels of 20 characters rebuilt against the text
// generator laying out the same strings; a touch's raycast through the UI camera against the
// physics query alone; a grid laying out 1,000 rows against a plain loop placing them through the
// transform API; a frame of a scroll view dragging 200 rows against the same frame held still.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIScrollView.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsRaycast.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/Program.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasBatching.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/UIModule.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "bench/Support/NothingDrawnVBO.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using tavrec::vm::Ref;

constexpr int kWidgets = 1000;
constexpr int kLabels = 200;

void StartKit()
{
    StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll"});
}

tavrec::vm::StringRef Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

// A panel of count sprites of one atlas, laid out in rows of 40.
struct SpritePanel
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::ScannedVector<uikit::UISprite*> sprites;
    tavrec::gc::Root<uikit::UIPanel> panel;

    explicit SpritePanel(int count = kWidgets)
    {
        auto panelObject = tavrec::vm::New<engine::GameObject>(Text("Panel"));
        made.push_back(panelObject.Get());
        panel = engine::ComponentAs<uikit::UIPanel>(panelObject->AddComponent(engine::TypeObjectOf<uikit::UIPanel>()).Get());
        Ref<uikit::UIAtlas> atlas = KitBenchAtlas(made, {"s"}, 8);
        for (int i = 0; i < count; ++i)
        {
            auto go = tavrec::vm::New<engine::GameObject>(Text("w"));
            go->get_transform()->SetParent(panelObject->get_transform(), false);
            go->get_transform()->set_localPosition(engine::Vector3{float(i % 40) * 10.0f, float(i / 40) * 10.0f, 0.0f});
            Ref<uikit::UISprite> widget = engine::ComponentAs<uikit::UISprite>(go->AddComponent(engine::TypeObjectOf<uikit::UISprite>()).Get());
            widget->set_atlas(atlas);
            widget->set_spriteName(Text("s"));
            widget->set_width(8);
            widget->set_height(8);
            sprites.push_back(widget.Get());
        }
        uikit::UIPanel::UpdateAll();
    }
    ~SpritePanel()
    {
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        uikit::UIPanel::UpdateAll();
    }
};

// The canvas peer: kWidgets images of one sprite under a canvas.
struct ImageCanvas
{
    GameObject* root = nullptr;
    Material* material = nullptr;
    std::vector<CanvasRenderer*> renderers;

    ImageCanvas()
    {
        root = CreateGameObjectWithComponentList("canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        root->Activate();
        material = Material::NewInstance();
        for (int i = 0; i < kWidgets; ++i)
        {
            GameObject* element = CreateGameObjectWithComponentList("image", 0, 0, "RectTransform", "CanvasRenderer", nullptr);
            element->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), kLocalPositionStays);
            element->QueryComponent<Transform>()->SetLocalPosition(Vector3f(float(i % 40) * 10.0f, float(i / 40) * 10.0f, 0));
            element->Activate();
            auto* renderer = element->QueryComponent<CanvasRenderer>();
            UIVertex quad[4];
            const Vector2f corners[4] = {{-4, -4}, {-4, 4}, {4, 4}, {4, -4}};
            for (int k = 0; k < 4; ++k)
                quad[k] = UIVertex{Vector3f(corners[k].x, corners[k].y, 0), Vector3f(0, 0, -1), ColorRGBA32(255, 255, 255, 255),
                                   Vector2f(float(k >> 1), float(k & 1)), Vector2f(0, 0), Vector4f(1, 0, 0, -1)};
            renderer->SetVertices(quad, 4);
            renderer->SetMaterial(material, nullptr);
            renderers.push_back(renderer);
        }
        canvas().Prepare();
    }
    ~ImageCanvas()
    {
        DestroyObjectImmediate(root);
        Object::DeleteObject(material);
    }
    Canvas& canvas() { return *root->QueryComponent<Canvas>(); }
};

// Every sprite changed and its panel rebuilt, against every image recoloured and its canvas
// batched again.
void BM_PanelRebuildThousandSprites_VsCanvasBatch(benchmark::State& state)
{
    StartKit();
    SpritePanel kit;
    ImageCanvas canvas;
    float shade = 0.0f;
    long written = 0;
    PairedSideBySide(
        state, 10, kWidgets, 1.5,
        [&] {
            shade = shade > 0.5f ? 0.0f : shade + 0.01f;
            for (uikit::UISprite* sprite : kit.sprites)
                sprite->set_color(engine::Color{shade, 1.0f, 1.0f, 1.0f});
            const long before = uikit::UIDrawCall::verticesWritten;
            uikit::UIPanel::UpdateAll();
            written = uikit::UIDrawCall::verticesWritten - before;
        },
        [&] {
            shade = shade > 0.5f ? 0.0f : shade + 0.01f;
            for (CanvasRenderer* renderer : canvas.renderers)
                renderer->SetColor(ColorRGBAf(shade, 1, 1, 1));
            canvas.canvas().Prepare();
        });
    state.counters["calls"] = double(kit.panel->drawCalls->Count());
    if (written != 4 * kWidgets || kit.panel->drawCalls->Count() != 1)
        state.SkipWithError("the panel did not redraw its sprites in one call");
}
BENCHMARK(BM_PanelRebuildThousandSprites_VsCanvasBatch)->Unit(benchmark::kMicrosecond);

// A frame in which nothing changed: the kit's pass over its widgets and panels against the
// canvas's preparation with nothing dirty.
void BM_FrameThousandUnchangedWidgets_VsCanvasImages(benchmark::State& state)
{
    StartKit();
    SpritePanel kit;
    ImageCanvas canvas;
    const long before = uikit::UIDrawCall::verticesWritten;
    PairedSideBySide(
        state, 20, kWidgets, 1.2, [&] { uikit::UIPanel::UpdateAll(); }, [&] { canvas.canvas().Prepare(); });
    if (uikit::UIDrawCall::verticesWritten != before)
        state.SkipWithError("a frame with no change wrote vertices");
}
BENCHMARK(BM_FrameThousandUnchangedWidgets_VsCanvasImages)->Unit(benchmark::kMicrosecond);

// 200 labels of 20 characters each laid out and drawn again, against the text generator laying
// out the same strings in the same font and size.
void BM_TwoHundredLabelsRebuilt_VsTextGenerator(benchmark::State& state)
{
    StartKit();
    tavrec::gc::ScannedVector<engine::Object*> made;
    Ref<engine::Font> font = KitBenchFont(made);
    auto panelObject = tavrec::vm::New<engine::GameObject>(Text("Labels"));
    panelObject->AddComponent(engine::TypeObjectOf<uikit::UIPanel>());
    tavrec::gc::ScannedVector<uikit::UILabel*> labels;
    tavrec::gc::ScannedVector<TavrecString*> strings;
    for (int i = 0; i < kLabels; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "Level %03d Hero Rook!", i);
        strings.push_back(Text(text).Get());
        auto go = tavrec::vm::New<engine::GameObject>(Text("label"));
        go->get_transform()->SetParent(panelObject->get_transform(), false);
        Ref<uikit::UILabel> label = engine::ComponentAs<uikit::UILabel>(go->AddComponent(engine::TypeObjectOf<uikit::UILabel>()).Get());
        label->set_trueTypeFont(font);
        label->set_fontSize(20);
        label->set_width(400);
        label->set_text(strings.back());
        labels.push_back(label.Get());
    }
    uikit::UIPanel::UpdateAll();
    auto generator = tavrec::vm::New<engine::TextGenerator>();
    const engine::TextGenerationSettings settings = KitBenchTextSettings(font, engine::Vector2{400.0f, 100.0f});
    PairedSideBySide(
        state, 10, kLabels, 1.3,
        [&] {
            for (uikit::UILabel* label : labels)
                label->MarkAsChanged();
            uikit::UIPanel::UpdateAll();
        },
        [&] {
            for (TavrecString* text : strings)
                generator->PopulateAlways(text, settings);
            KeepValue(generator->get_vertexCount());
        });
    engine::Object::DestroyImmediate(panelObject);
    for (engine::Object* object : made)
        engine::Object::DestroyImmediate(object);
    uikit::UIPanel::UpdateAll();
}
BENCHMARK(BM_TwoHundredLabelsRebuilt_VsTextGenerator)->Unit(benchmark::kMicrosecond);
// The cells of a grid of one line of kWidgets rows: the grid's Reposition against the loop a user
// would write over the same children, setting each local position through the transform API. The
// cell width alternates, so every call moves every row on both sides.
void BM_GridRepositionThousandRows_VsTransformLoop(benchmark::State& state)
{
    StartKit();
    auto holder = tavrec::vm::New<engine::GameObject>(Text("Grid"));
    Ref<uikit::UIGrid> grid = engine::ComponentAs<uikit::UIGrid>(holder->AddComponent(engine::TypeObjectOf<uikit::UIGrid>()).Get());
    grid->maxPerLine = 40;
    grid->cellHeight = 10.0f;
    for (int i = 0; i < kWidgets; ++i)
        tavrec::vm::New<engine::GameObject>(Text("row"))->get_transform()->SetParent(holder->get_transform(), false);
    Ref<engine::Transform> parent = holder->get_transform();
    float width = 10.0f;
    PairedSideBySide(
        state, 10, kWidgets, 1.5,
        [&] {
            width = width == 10.0f ? 11.0f : 10.0f;
            grid->cellWidth = OpaqueValue(width);
            grid->Reposition();
        },
        [&] {
            width = width == 10.0f ? 11.0f : 10.0f;
            const float cell = OpaqueValue(width);
            const int count = parent->get_childCount();
            for (int i = 0; i < count; ++i)
            {
                Ref<engine::Transform> child = parent->GetChild(i);
                const engine::Vector3 was = child->get_localPosition();
                child->set_localPosition(engine::Vector3{cell * float(i % 40), -10.0f * float(i / 40), was.z});
            }
        });
    if (parent->GetChild(41)->get_localPosition().y != -10.0f)
        state.SkipWithError("the grid did not place its second row");
    engine::Object::DestroyImmediate(holder);
}
BENCHMARK(BM_GridRepositionThousandRows_VsTransformLoop)->Unit(benchmark::kMicrosecond);

// A frame of a clipped list of 200 sprite rows under a UI camera, dragged by a pixel up and down
// (the panel and its clip offset move, the panel redraws), against the same frame with the list
// held still. Both sides are the player's whole frame (KitBenchPlayerFrame). rootScale puts the
// list under a root scaled as a screen's root scales to its height (1: no root); a screen pixel is
// unitsPerPixel units of the list's space.
void ScrollViewDragFrameAgainstStill(benchmark::State& state, float rootScale, float unitsPerPixel)
{
    constexpr int kRows = 200;
    StartKit();
    if (GetRenderManagerPtr() == nullptr)
        InitRenderManager();
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, 800, 600));
    auto eye = tavrec::vm::New<engine::GameObject>(Text("UI Camera"));
    Ref<engine::Camera> camera = engine::ComponentAs<engine::Camera>(eye->AddComponent(engine::TypeObjectOf<engine::Camera>()).Get());
    camera->set_orthographic(true);
    camera->set_orthographicSize(300.0f * rootScale * unitsPerPixel);
    eye->get_transform()->set_position(engine::Vector3{200.0f * rootScale, 100.0f * rootScale, -10.0f});
    SpritePanel kit(kRows);
    Ref<uikit::UIPanel> panel = kit.panel.Get();
    if (rootScale != 1.0f)
    {
        auto root = tavrec::vm::New<engine::GameObject>(Text("UI Root"));
        kit.made.insert(kit.made.begin(), root.Get());
        root->get_transform()->set_localScale(engine::Vector3{rootScale, rootScale, rootScale});
        panel->get_transform()->SetParent(root->get_transform(), false);
    }
    panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(engine::Vector4{200.0f, 100.0f, 400.0f, 300.0f});
    Ref<uikit::UIScrollView> view =
        engine::ComponentAs<uikit::UIScrollView>(panel->get_gameObject()->AddComponent(engine::TypeObjectOf<uikit::UIScrollView>()).Get());
    view->movement = uikit::UIScrollView::Movement::Vertical;
    KitBenchPlayerFrame();
    view->Press(true);
    if (KitBenchPlayerFrame() < 1)
    {
        state.SkipWithError("the camera did not draw the panel");
        engine::Object::DestroyImmediate(eye);
        return;
    }
    float direction = 1.0f;
    long drags = 0;
    const long before = uikit::UIDrawCall::verticesWritten;
    PairedSideBySide(
        state, 20, kRows, 1.5,
        [&] {
            direction = -direction;
            view->Drag(engine::Vector2{0.0f, OpaqueValue(direction)});
            KeepValue(KitBenchPlayerFrame());
            ++drags;
        },
        [&] { KeepValue(KitBenchPlayerFrame()); });
    // No row enters or leaves the region: a drag should write none.
    state.counters["vertices_per_drag"] = double(uikit::UIDrawCall::verticesWritten - before) / double(drags);
    view->Press(false);
    engine::Object::DestroyImmediate(eye);
}

void BM_ScrollViewDragFrameTwoHundredRows_VsStill(benchmark::State& state)
{
    ScrollViewDragFrameAgainstStill(state, 1.0f, 1.0f);
}
BENCHMARK(BM_ScrollViewDragFrameTwoHundredRows_VsStill)->Unit(benchmark::kMicrosecond);

// The same under a root of 720 units high, as every screen's list is, on a screen 1,080 pixels high:
// a drag of a pixel moves the list by two thirds of a unit.
void BM_ScrollViewDragFrameTwoHundredRowsUnderAScaledRoot_VsStill(benchmark::State& state)
{
    ScrollViewDragFrameAgainstStill(state, 2.0f / 720.0f, 720.0f / 1080.0f);
}
BENCHMARK(BM_ScrollViewDragFrameTwoHundredRowsUnderAScaledRoot_VsStill)->Unit(benchmark::kMicrosecond);
}

namespace
{
// A touch's raycast through the UI camera (the ray from the camera, every hit on its event layers,
// the widget depth of each) against 500 box colliders laid out over the screen, against the engine's
// Physics.Raycast alone along the same ray from the same camera, as a script would find the nearest.
struct ColliderGrid
{
    ColliderGrid()
    {
        if (PeekPhysicsManager() == nullptr)
            SetGameManagerSlot(kPhysicsManagerSlot, CreateObjectFromCode<PhysicsManager>());
        CreatePhysicsRaycast();
        auto eye = tavrec::vm::New<engine::GameObject>(Text("UI Camera"));
        camera = engine::ComponentAs<engine::Camera>(eye->AddComponent(engine::TypeObjectOf<engine::Camera>()).Get());
        camera->set_orthographic(true);
        camera->set_orthographicSize(1.0f);
        eye->get_transform()->set_position(engine::Vector3{0.0f, 0.0f, -10.0f});
        ui = engine::ComponentAs<uikit::UICamera>(eye->AddComponent(engine::TypeObjectOf<uikit::UICamera>()).Get());
        made.push_back(eye.Get());
        // 25 by 20 boxes over the view (2 units high, as wide as the aspect), each with a widget.
        const float width = 2.0f * camera->get_aspect();
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                auto go = tavrec::vm::New<engine::GameObject>(Text("cell"));
                go->get_transform()->set_position(engine::Vector3{(float(column) + 0.5f) / kColumns * width - width * 0.5f,
                                                                  (float(row) + 0.5f) / kRows * 2.0f - 1.0f, 0.0f});
                engine::ComponentAs<engine::BoxCollider>(go->AddComponent(engine::TypeObjectOf<engine::BoxCollider>()).Get())
                    ->set_size(engine::Vector3{width / kColumns * 0.9f, 2.0f / kRows * 0.9f, 0.1f});
                engine::ComponentAs<uikit::UIWidget>(go->AddComponent(engine::TypeObjectOf<uikit::UIWidget>()).Get())
                    ->set_depth(row);
                made.push_back(go.Get());
            }
        engine::Rect pixels = camera->get_pixelRect();
        std::mt19937 random(94);
        std::uniform_real_distribution<float> x(0.0f, pixels.get_width()), y(0.0f, pixels.get_height());
        for (int i = 0; i < kTouches; ++i)
            touches.push_back(engine::Vector2{x(random), y(random)});
    }
    ~ColliderGrid()
    {
        for (engine::Object* object : made)
            engine::Object::DestroyImmediate(object);
    }
    static constexpr int kRows = 20, kColumns = 25, kTouches = 256;
    tavrec::gc::Root<engine::Camera> camera;
    tavrec::gc::Root<uikit::UICamera> ui;
    tavrec::gc::ScannedVector<engine::Object*> made;
    std::vector<engine::Vector2> touches;
};

__attribute__((noinline)) bool ScriptRaycast(engine::Camera* camera, engine::Vector2 touch, engine::RaycastHit& hit)
{
    const engine::Ray ray = camera->ScreenPointToRay(engine::Vector3{touch.x, touch.y, 0.0f});
    return engine::Physics::Raycast(ray, hit, camera->get_farClipPlane() - camera->get_nearClipPlane(), camera->get_cullingMask());
}

void BM_TouchRaycastFiveHundredColliders_VsPhysicsRaycast(benchmark::State& state)
{
    StartKit();
    ColliderGrid grid;
    int kitHits = 0, peerHits = 0;
    PairedSideBySide(
        state, 10, ColliderGrid::kTouches, 1.3,
        [&] {
            kitHits = 0;
            for (const engine::Vector2& touch : grid.touches)
                kitHits += uikit::UICamera::Raycast(touch).Get() != nullptr;
        },
        [&] {
            peerHits = 0;
            engine::RaycastHit hit{};
            for (const engine::Vector2& touch : grid.touches)
                peerHits += ScriptRaycast(grid.camera, touch, hit);
        });
    state.counters["hits"] = double(kitHits);
    if (kitHits != peerHits || kitHits == 0)
        state.SkipWithError("the UI camera and the physics query did not hit the same touches");
}
BENCHMARK(BM_TouchRaycastFiveHundredColliders_VsPhysicsRaycast)->Unit(benchmark::kMicrosecond);
}

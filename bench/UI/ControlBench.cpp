// The controls: a navigation search among 1,000 selectables against a plain C++ loop scoring the
// same points (each candidate's rectangle centre through its transform, the same cosine over
// distance), and a slider's drag frame against what a script's drag handler would otherwise write:
// the pointer in the handle area's rectangle, its fraction along it and the handle's anchorMin and
// anchorMax set directly. Both drags are called as the event system's dispatch would call them (the
// dispatch itself is EventBench's).

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Controls/Slider.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "bench/Support/BenchRatio.h"
#include "bench/UI/UIBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
namespace engine = ovrinengine;
namespace events = ovrinengine::eventsystems;
namespace ui = ovrinengine::ui;
using tavrec::vm::Ref;

template <class T>
T* ControlBenchNative(tavrec::vm::ManagedObject* wrapper)
{
    return static_cast<T*>(ScriptingObjectGetNativePointer(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(wrapper))));
}

// A game object with a rect transform under parent (none for null).
Ref<engine::GameObject> MakeRectObject(const char* name, engine::GameObject* parent)
{
    auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
    types->Data()[0] = engine::TypeObjectOf<engine::RectTransform>();
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name), types);
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// A canvas whose rectangle is the screen's: world positions are screen pixels.
Ref<engine::GameObject> MakeScreenCanvas()
{
    Ref<engine::GameObject> root = MakeRectObject("canvas", nullptr);
    Ref<engine::RectTransform> rect = tavrec::vm::As<engine::RectTransform>(root->get_transform().Get());
    rect->set_pivot(engine::Vector2{0, 0});
    rect->set_sizeDelta(engine::Vector2{800, 600});
    root->AddComponent(engine::TypeObjectOf<engine::Canvas>());
    return root;
}

constexpr int kSelectables = 1000;

// What a user would write natively: every other candidate's rectangle centre in world space, kept
// when it lies ahead of the start, scored by cosine over distance, the best one's index.
int PlainNavigationSearch(const std::vector<::RectTransform*>& candidates, int self, Vector3f start, Vector3f dir)
{
    float bestScore = -std::numeric_limits<float>::infinity();
    int best = -1;
    for (int i = 0; i < int(candidates.size()); ++i)
    {
        if (i == self)
            continue;
        ::RectTransform* rect = candidates[size_t(i)];
        const Vector2f centre = rect->GetRect().GetCenter();
        const Vector3f offset = rect->TransformPoint(Vector3f(centre.x, centre.y, 0)) - start;
        const float dot = Dot(dir, offset);
        if (dot <= 0)
            continue;
        const float score = dot / SqrMagnitude(offset);
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

void BM_NavigationSearchAmongThousandSelectables_VsPlainLoop(benchmark::State& state)
{
    StartToolkitForBench();
    tavrec::gc::Root<engine::GameObject> root(MakeScreenCanvas().Get());
    std::vector<::RectTransform*> rects; // native components: not managed
    tavrec::gc::Root<ui::Selectable> start;
    int self = 0;
    for (int i = 0; i < kSelectables; ++i)
    {
        Ref<engine::GameObject> go = MakeRectObject("selectable", root.Get());
        Ref<ui::Selectable> selectable = engine::ComponentAs<ui::Selectable>(go->AddComponent(engine::TypeObjectOf<ui::Selectable>()).Get());
        // A grid of 40 x 25 controls 30 apart, each 20 x 20.
        Ref<engine::RectTransform> rect = tavrec::vm::As<engine::RectTransform>(go->get_transform().Get());
        rect->set_anchoredPosition(engine::Vector2{float(i % 40) * 30.0f, float(i / 40) * 30.0f});
        rect->set_sizeDelta(engine::Vector2{20, 20});
        rects.push_back(ControlBenchNative<::RectTransform>(rect.Get()));
        if (i == 12 * 40 + 20)
        {
            start = selectable.Get();
            self = i;
        }
    }
    // The search's start: the edge point of the start's rectangle to the right, in world space.
    const Rectf area = rects[size_t(self)]->GetRect();
    const Vector3f edge(area.GetCenter().x + area.width * 0.5f, area.GetCenter().y, 0);
    const Vector3f from = rects[size_t(self)]->TransformPoint(edge);
    const Vector3f right(1, 0, 0);
    Ref<ui::Selectable> found = start->FindSelectable(engine::Vector3{1, 0, 0});
    const int plain = PlainNavigationSearch(rects, self, from, right);
    if (plain < 0 || found.Get() == nullptr ||
        ControlBenchNative<::RectTransform>(Ref<engine::Transform>(found->get_transform()).Get()) != rects[size_t(plain)])
        state.SkipWithError("the search and the plain loop found different selectables");
    constexpr int kCounted = 100;
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < kCounted; ++i)
        KeepValue(start->FindSelectable(engine::Vector3{1, 0, 0}).Get());
    state.counters["managed_bytes_per_search"] = double(GC_get_total_bytes() - before) / kCounted;
    PairedSideBySide(
        state, 20, kSelectables, 2.0, [&] { KeepValue(start->FindSelectable(engine::Vector3{OpaqueValue(1.0f), 0, 0}).Get()); },
        [&] { KeepValue(PlainNavigationSearch(rects, self, from, Vector3f(OpaqueValue(1.0f), 0, 0))); });
    start = nullptr;
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_NavigationSearchAmongThousandSelectables_VsPlainLoop)->Unit(benchmark::kMicrosecond);

constexpr int kDragFrames = 100;

void BM_SliderDragFrame_VsSettingTheHandleAnchors(benchmark::State& state)
{
    StartToolkitForBench();
    tavrec::gc::Root<engine::GameObject> root(MakeScreenCanvas().Get());
    // A 200 x 20 slider from the origin, its handle area filling it and a 20 wide handle.
    Ref<engine::GameObject> body = MakeRectObject("slider", root.Get());
    Ref<engine::RectTransform> bodyRect = tavrec::vm::As<engine::RectTransform>(body->get_transform().Get());
    bodyRect->set_anchorMin(engine::Vector2{0, 0});
    bodyRect->set_anchorMax(engine::Vector2{0, 0});
    bodyRect->set_pivot(engine::Vector2{0, 0});
    bodyRect->set_anchoredPosition(engine::Vector2{0, 0});
    bodyRect->set_sizeDelta(engine::Vector2{200, 20});
    tavrec::gc::Root<ui::Slider> slider(engine::ComponentAs<ui::Slider>(body->AddComponent(engine::TypeObjectOf<ui::Slider>()).Get()).Get());
    Ref<engine::GameObject> area = MakeRectObject("handle area", body.Get());
    Ref<engine::RectTransform> areaRect = tavrec::vm::As<engine::RectTransform>(area->get_transform().Get());
    areaRect->set_anchorMin(engine::Vector2{0, 0});
    areaRect->set_anchorMax(engine::Vector2{1, 1});
    areaRect->set_sizeDelta(engine::Vector2{0, 0});
    tavrec::gc::Root<engine::RectTransform> handle(
        tavrec::vm::As<engine::RectTransform>(MakeRectObject("handle", area.Get())->get_transform().Get()).Get());
    handle->set_sizeDelta(engine::Vector2{20, 0});
    slider->set_handleRect(Ref<engine::RectTransform>(handle.Get()));
    tavrec::gc::Root<events::PointerEventData> pointer(tavrec::vm::New<events::PointerEventData>(nullptr));
    pointer->set_button(events::PointerEventData::InputButton::Left);
    tavrec::gc::Root<events::EventFunction<Ref<events::IDragHandler>>> drag(events::ExecuteEvents::get_dragHandler().Get());
    // Both sides put the handle at the same place for the same pointer.
    pointer->set_position(engine::Vector2{150, 10});
    events::ExecuteEvents::Execute<events::IDragHandler>(body.Get(), pointer.Get(), drag.Get());
    const float dragged = engine::Vector2(handle->get_anchorMin()).x;
    // What a script's drag handler would write: the pointer in the handle area's rectangle, its
    // fraction along it, then the handle's anchors.
    auto place = [&](engine::Vector2 position) {
        engine::Vector2 local{};
        if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(areaRect, position, nullptr, local))
            return;
        engine::Rect bounds = areaRect->get_rect();
        const float fraction = std::clamp((local.x - bounds.get_xMin()) / bounds.get_width(), 0.0f, 1.0f);
        handle->set_anchorMin(engine::Vector2{fraction, 0});
        handle->set_anchorMax(engine::Vector2{fraction, 1});
    };
    place(engine::Vector2{150, 10});
    if (dragged != 0.75f || engine::Vector2(handle->get_anchorMin()).x != dragged)
        state.SkipWithError("the drag and the script put the handle at different places");
    // Alternate positions, so that every frame moves the handle.
    PairedSideBySide(
        state, 20, kDragFrames, 1.5,
        [&] {
            for (int i = 0; i < kDragFrames; ++i)
            {
                pointer->set_position(engine::Vector2{OpaqueValue(i % 2 != 0 ? 50.0f : 150.0f), 10});
                slider->OnDrag(Ref<events::PointerEventData>(pointer.Get()));
            }
        },
        [&] {
            for (int i = 0; i < kDragFrames; ++i)
                place(engine::Vector2{OpaqueValue(i % 2 != 0 ? 50.0f : 150.0f), 10});
        });
    slider = nullptr;
    handle = nullptr;
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_SliderDragFrame_VsSettingTheHandleAnchors)->Unit(benchmark::kMicrosecond);
}

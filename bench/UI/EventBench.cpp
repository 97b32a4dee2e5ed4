// The toolkit's events: a click dispatched through ExecuteEvents to an object of five components
// against the engine's SendMessage by name to the same object (what a script would otherwise use),
// and a graphic raycast over 1,000 registered graphics against a plain C++ loop doing the same
// rectangle tests over the same native rect transforms and the same depth sort.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Managed/UI/EventSystems/GraphicRaycaster.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "Runtime/UICanvas/RectTransformUtility.h"
#include "bench/Support/BenchRatio.h"
#include "bench/UI/EventBench.tav.h"
#include "bench/UI/UIBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace uieventbench
{
// One counter shared by every ClickCounter instance, so it totals deliveries rather than clicks: a
// single click that reaches four components adds 4.
int g_Clicks = 0;

void ClickCounter::OnPointerClickBody(Ref<ovrinengine::eventsystems::PointerEventData>) { ++g_Clicks; }
}

namespace
{
namespace engine = ovrinengine;
namespace events = ovrinengine::eventsystems;
using tavrec::vm::Ref;

constexpr int kReceivers = 4; // with the transform, five components

// Checks once, untimed, that both routes reach the same components, then times them against each
// other on the same object with the same event data.
void BM_ExecuteClickOnFiveComponents_VsSendMessage(benchmark::State& state)
{
    StartToolkitForBench();
    tavrec::gc::Root<engine::GameObject> target(tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("button")));
    // The same component type is added each time, so one call has several receivers to find and
    // invoke on a single object.
    for (int i = 0; i < kReceivers; ++i)
        target->AddComponent(engine::TypeObjectOf<uieventbench::ClickCounter>());
    tavrec::gc::Root<events::PointerEventData> click(tavrec::vm::New<events::PointerEventData>(nullptr));
    // Built once, outside the timed part, so the message side is not charged for making a string
    // on every call.
    tavrec::gc::Root<TavrecString> method(tavrec::vm::String::New("OnPointerClick"));
    tavrec::gc::Root<events::EventFunction<Ref<events::IPointerClickHandler>>> handler(events::ExecuteEvents::get_pointerClickHandler().Get());
    // Both sides reach the same receivers.
    uieventbench::g_Clicks = 0;
    events::ExecuteEvents::Execute<events::IPointerClickHandler>(target.Get(), click.Get(), handler.Get());
    const int dispatched = uieventbench::g_Clicks;
    target->SendMessage(method.Get(), tavrec::vm::ObjectRef(reinterpret_cast<TavrecObjectHeader*>(click.Get())));
    // The counter is not reset between the two calls, so it must read 4 after Execute and 8 after
    // SendMessage. SkipWithError does not return, so control still reaches the cleanup at the end.
    if (dispatched != kReceivers || uieventbench::g_Clicks != 2 * kReceivers)
        state.SkipWithError("the dispatcher and the message did not reach the same receivers");
    // The 1000 matches the loop count inside both lambdas.
    PairedSideBySide(
        state, 20, 1000, 0.8,
        [&] {
            for (int i = 0; i < 1000; ++i)
                events::ExecuteEvents::Execute<events::IPointerClickHandler>(target.Get(), click.Get(), handler.Get());
        },
        [&] {
            for (int i = 0; i < 1000; ++i)
                target->SendMessage(method.Get(), tavrec::vm::ObjectRef(reinterpret_cast<TavrecObjectHeader*>(click.Get())));
        });
    engine::Object::DestroyImmediate(target.Get());
}
BENCHMARK(BM_ExecuteClickOnFiveComponents_VsSendMessage)->Unit(benchmark::kMicrosecond);

template <class T>
T* NativeOf(tavrec::vm::ManagedObject* wrapper)
{
    // The static_cast is unchecked: the caller must name the native type that really stands behind
    // the wrapper, as a wrong T would go unnoticed here.
    return static_cast<T*>(ScriptingObjectGetNativePointer(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(wrapper))));
}

constexpr int kGraphics = 1000;

// What a user would write without the raycaster: each element's rectangle test at the point, then
// the hits sorted topmost (greatest depth) first.
struct PeerHit
{
    // The renderer's absolute depth, used as the sort key; element is the index shared by rects
    // and renderers.
    int depth;
    int element;
};
// Index i must mean the same graphic in rects and renderers, and renderers must be at least as
// long, since only the size of rects bounds the loop. Earlier contents of hits are dropped but its
// capacity stays.
void PlainGraphicRaycast(const std::vector<::RectTransform*>& rects, const std::vector<CanvasRenderer*>& renderers, Vector2f point,
                         std::vector<PeerHit>& hits)
{
    hits.clear();
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const int depth = renderers[i]->GetAbsoluteDepth();
        // A depth of -1 rules the graphic out before the costlier rectangle test runs.
        if (depth != -1 && RectangleContainsScreenPoint(rects[i], point, nullptr))
            hits.push_back(PeerHit{depth, int(i)});
    }
    // The strict comparison gives descending depth, so depths 3, 9, 5 come out as 9, 5, 3. Hits of
    // equal depth may land in either order.
    std::sort(hits.begin(), hits.end(), [](const PeerHit& a, const PeerHit& b) { return a.depth > b.depth; });
}

void BM_GraphicRaycastOverThousandGraphics_VsPlainLoop(benchmark::State& state)
{
    StartToolkitForBench();
    // Replaces whatever screen manager was there, so the screen has a known 800 by 600 size that
    // the canvas rectangle and the tested point are chosen to fit.
    ReleaseScreenManager();
    InitScreenManager(std::make_unique<ScreenManager>());
    GetScreenManager()->SetScreenSize(800, 600);
    auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
    // Creating the objects with a RectTransform is what makes the cast of the root's transform
    // below valid; the same one-element array serves every graphic.
    types->Data()[0] = engine::TypeObjectOf<engine::RectTransform>();
    tavrec::gc::Root<engine::GameObject> root(tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("canvas"), types));
    Ref<engine::RectTransform> rootRect = tavrec::vm::As<engine::RectTransform>(root->get_transform().Get());
    rootRect->set_pivot(engine::Vector2{0, 0});
    rootRect->set_sizeDelta(engine::Vector2{800, 600});
    Ref<engine::Canvas> canvas = engine::ComponentAs<engine::Canvas>(root->AddComponent(engine::TypeObjectOf<engine::Canvas>()).Get());
    tavrec::gc::Root<engine::ui::GraphicRaycaster> raycaster(
        engine::ComponentAs<engine::ui::GraphicRaycaster>(root->AddComponent(engine::TypeObjectOf<engine::ui::GraphicRaycaster>()).Get()).Get());
    std::vector<::RectTransform*> rects;  // native components: not managed
    std::vector<CanvasRenderer*> renderers;
    for (int i = 0; i < kGraphics; ++i)
    {
        auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("graphic"), types);
        go->get_transform()->SetParent(root->get_transform(), false);
        Ref<engine::ui::Image> image = engine::ComponentAs<engine::ui::Image>(go->AddComponent(engine::TypeObjectOf<engine::ui::Image>()).Get());
        Ref<engine::RectTransform> rect = image->get_rectTransform();
        // A spread of squares, about a tenth of them over the middle of the screen.
        rect->set_anchoredPosition(engine::Vector2{float((i * 37) % 800) - 400.0f, float((i * 53) % 600) - 300.0f});
        rect->set_sizeDelta(engine::Vector2{200, 150});
        // Pushed in step with renderers to keep the indices aligned. These raw pointers own
        // nothing and are valid only until the root is destroyed.
        rects.push_back(NativeOf<::RectTransform>(rect.Get()));
        renderers.push_back(NativeOf<CanvasRenderer>(image->get_canvasRenderer().Get()));
    }
    // The canvas update comes before either raycast, because the plain loop skips renderers whose
    // depth is -1.
    engine::Canvas::SendWillRenderCanvases();
    NativeOf<::Canvas>(canvas.Get())->Prepare();
    tavrec::gc::Root<events::PointerEventData> pointer(tavrec::vm::New<events::PointerEventData>(nullptr));
    pointer->position = engine::Vector2{400, 300};
    tavrec::gc::Root<tavrec::vm::corlib::List<events::RaycastResult>> results(tavrec::vm::New<tavrec::vm::corlib::List<events::RaycastResult>>());
    std::vector<PeerHit> hits;
    // A graphic yields at most one hit, so this capacity suffices and the timed loop never
    // reallocates.
    hits.reserve(kGraphics);
    raycaster->Raycast(pointer.Get(), results.Get());
    PlainGraphicRaycast(rects, renderers, Vector2f(400, 300), hits);
    state.counters["hits"] = double(hits.size());
    // Two empty results would agree without testing anything, so no hits is an error too. Only the
    // counts are compared, not the order or which graphics were hit.
    if (hits.empty() || size_t(results->Count()) != hits.size())
        state.SkipWithError("the raycaster and the plain loop found different hits");
    PairedSideBySide(
        state, 20, kGraphics, 2.0,
        [&] {
            // Each run starts from an empty list, as the plain loop does by clearing hits.
            results->Clear();
            raycaster->Raycast(pointer.Get(), results.Get());
        },
        [&] { PlainGraphicRaycast(rects, renderers, OpaqueValue(Vector2f(400, 300)), hits); });
    // Destroying the root takes the child graphics with it, while the screen manager still exists.
    engine::Object::DestroyImmediate(root.Get());
    ReleaseScreenManager();
}
BENCHMARK(BM_GraphicRaycastOverThousandGraphics_VsPlainLoop)->Unit(benchmark::kMicrosecond);
}

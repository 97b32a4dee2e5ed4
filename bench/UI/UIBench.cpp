// The UI toolkit's rebuild: a frame after one image's colour change against a frame after all
// 1,000 changed (only the changed graphic is rebuilt), the vertices of 1,000 sliced images
// against a plain C++ loop writing the same nine quads into the same canvas renderers, and the
// layout of a 1,000-child grid against a plain loop setting the same native rect transforms.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Sprite.tav.h"
#include "Managed/Engine/Rendering/SpriteDataUtility.tav.h"
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Layout/LayoutCore.h"
#include "Managed/UI/Layout/LayoutGroups.tav.h"
#include "Managed/UI/Utility/IndexedSet.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "bench/Support/BenchRatio.h"
#include "bench/UI/UIBenchStart.h"
#include "libtavrec/gc/Root.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using tavrec::vm::Ref;

// The sizes fit together: a 30-unit image with 10-unit borders keeps a 10-unit middle, and the
// 40-pixel sprite keeps a 20-pixel middle, so all nine quads of a sliced image have an area.
constexpr int kImages = 1000;
constexpr float kSize = 30, kBorder = 10, kSpritePixels = 40;

// The cast to T is unchecked, so the caller must name the native class that really stands behind
// the wrapper.
template <class T>
T* Native(tavrec::vm::ManagedObject* wrapper)
{
    return static_cast<T*>(ScriptingObjectGetNativePointer(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(wrapper))));
}

// kImages sliced images of one bordered sprite under one canvas, drawn once; destroyed with it.
struct SlicedImages
{
    // The toolkit is started first because everything below creates native objects or managed
    // ones.
    SlicedImages()
    {
        StartToolkitForBench();
        ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
        // The sprite is filled in by hand: a 40 by 40 rectangle, 10 pixels of border on each side,
        // and a texture rectangle equal to the whole of it.
        sprite->m_Rect = Rectf(0, 0, kSpritePixels, kSpritePixels);
        sprite->m_Border = Vector4f(kBorder, kBorder, kBorder, kBorder);
        sprite->m_PixelsToUnits = 100;
        sprite->GetRenderDataForEdit().textureRect = sprite->m_Rect;
        // The local variable hides the member of the same name, hence the explicit this. From here
        // on the rooted wrapper is what the images and the destructor use.
        this->sprite = static_cast<engine::Sprite*>(ToManagedObject(ObjectToScriptingWrapper(sprite)));
        root = tavrec::vm::New<engine::GameObject>();
        root->AddComponent(engine::TypeObjectOf<engine::Canvas>());
        images = tavrec::vm::ArrayOf<Ref<ui::Image>>::New(kImages);
        for (int i = 0; i < kImages; ++i)
        {
            auto go = tavrec::vm::New<engine::GameObject>();
            go->get_transform()->SetParent(root->get_transform(), false);
            Ref<ui::Image> image = engine::ComponentAs<ui::Image>(go->AddComponent(engine::TypeObjectOf<ui::Image>()).Get());
            Ref<engine::RectTransform> rect = image->get_rectTransform();
            // Rows of 40: image 41 is column 1 of row 1, at (30, 30). The step equals the image
            // size, so neighbours touch without overlapping, and the thousand fill 25 rows.
            rect->set_anchoredPosition(engine::Vector2{float(i % 40) * kSize, float(i / 40) * kSize});
            rect->set_sizeDelta(engine::Vector2{kSize, kSize});
            image->set_sprite(this->sprite.Get());
            image->set_type(ui::Image::ImageType::Sliced);
            images->Set(i, image);
            renderers.push_back(Native<CanvasRenderer>(image->get_canvasRenderer().Get()));
        }
        // One frame is run here so that the first queue of new graphics is dealt with before a
        // benchmark changes or times anything.
        engine::Canvas::SendWillRenderCanvases();
    }
    ~SlicedImages()
    {
        // The canvas goes before the sprite, so no image outlives the sprite it shows. The raw
        // pointers in renderers must not be used after this.
        engine::Object::DestroyImmediate(root.Get());
        engine::Object::DestroyImmediate(sprite.Get());
    }
    // Reads how many graphics wait for the next canvas event. It tells something only between a
    // change and SendWillRenderCanvases.
    static int Queued() { return ui::CanvasUpdateRegistry::get_instance()->m_GraphicRebuildQueue->get_Count(); }

    tavrec::gc::Root<engine::Sprite> sprite;
    tavrec::gc::Root<engine::GameObject> root;
    // One root on the array is enough: the array keeps its thousand components reachable.
    tavrec::gc::Root<tavrec::vm::ArrayOf<Ref<ui::Image>>> images;
    std::vector<CanvasRenderer*> renderers; // native components: not managed
};

// One changed image is one graphic rebuilt, whatever the others: against the frame after every
// image changed, the same work a thousand times.
void BM_FrameAfterOneColourChange_VsAllThousandChanged(benchmark::State& state)
{
    SlicedImages scene;
    // Both sides share the shade, so whichever side runs next sets a red that differs from the one
    // its images have.
    float shade = 0;
    int rebuiltWithOne = 0;
    PairedSideBySide(
        state, 20, 1, 0.15,
        [&] {
            // The red climbs in steps of 0.01 and falls back to 0 once past 0.5, so two calls in a
            // row never give the same colour.
            shade = shade > 0.5f ? 0.0f : shade + 0.01f;
            scene.images->Get(OpaqueValue(7))->set_color(engine::Color{shade, 1, 1, 1});
            // The queue is counted after the colour change and before the event that works it off.
            // A graphic left over from an earlier frame would show here as a count above one.
            rebuiltWithOne = SlicedImages::Queued();
            engine::Canvas::SendWillRenderCanvases();
        },
        [&] {
            shade = shade > 0.5f ? 0.0f : shade + 0.01f;
            for (int i = 0; i < kImages; ++i)
                scene.images->Get(i)->set_color(engine::Color{shade, 1, 1, 1});
            engine::Canvas::SendWillRenderCanvases();
        });
    state.counters["rebuilt"] = rebuiltWithOne;
    // A ratio means nothing if the single change queued no graphic, or queued several, so the
    // result is rejected then.
    if (rebuiltWithOne != 1)
        state.SkipWithError("one colour change did not queue exactly one graphic");
}
BENCHMARK(BM_FrameAfterOneColourChange_VsAllThousandChanged)->Unit(benchmark::kMicrosecond);

// What a user would write without the toolkit: the nine quads of each image from its rectangle
// and the sprite's borders and uvs, into a reused buffer, handed to the same renderers.
void WriteSlicedVertices(const std::vector<CanvasRenderer*>& renderers, const float* left, const float* bottom, float size,
                         float border, const engine::Vector4& outer, const engine::Vector4& inner, std::vector<UIVertex>& buffer)
{
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        // The four cuts across the image: left 0, size 30 and border 10 give 0, 10, 20, 30. The
        // border must not exceed half the size, or the two middle cuts would cross.
        const float xs[4] = {left[i], left[i] + border, left[i] + size - border, left[i] + size};
        const float ys[4] = {bottom[i], bottom[i] + border, bottom[i] + size - border, bottom[i] + size};
        // The uv cuts pair with the position cuts by index: x and z of the two vectors serve the
        // horizontal axis, y and w the vertical one.
        const float us[4] = {outer.x, inner.x, inner.z, outer.z};
        const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
        // Clearing keeps the capacity, so after the caller's reserve of 36 no image makes the
        // buffer allocate.
        buffer.clear();
        // Columns run from left to right and, inside each, rows from bottom to top. The byte
        // comparison in the benchmark depends on this order.
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
            {
                // Each quad goes bottom left, top left, top right, bottom right. The quad at x 2,
                // y 1 therefore spans xs[2] to xs[3] and ys[1] to ys[2].
                const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                for (const auto& corner : corners)
                {
                    // The empty braces zero the members not assigned below, which the byte
                    // comparison would otherwise read as garbage.
                    UIVertex vertex{};
                    const int cx = x + int(corner[0]), cy = y + int(corner[1]);
                    vertex.position = Vector3f(xs[cx], ys[cy], 0);
                    vertex.normal = Vector3f(0, 0, -1);
                    vertex.color = ColorRGBA32(255, 255, 255, 255);
                    vertex.uv0 = Vector2f(us[cx], vs[cy]);
                    vertex.tangent = Vector4f(1, 0, 0, -1);
                    buffer.push_back(vertex);
                }
            }
        renderers[i]->SetVertices(buffer.data(), int32_t(buffer.size()));
    }
}

void BM_VerticesOfThousandSlicedImages_VsPlainLoop(benchmark::State& state)
{
    SlicedImages scene;
    // The rectangles are read once, outside the timed part, so the plain loop is measured on
    // writing vertices and not on asking for layout.
    std::vector<float> left(kImages), bottom(kImages);
    for (int i = 0; i < kImages; ++i)
    {
        engine::Rect rect = scene.images->Get(i)->GetPixelAdjustedRect();
        left[size_t(i)] = rect.get_x();
        bottom[size_t(i)] = rect.get_y();
    }
    // All the images show one sprite, so one pair of uv vectors serves the whole loop.
    const engine::Vector4 outer = engine::sprites::DataUtility::GetOuterUV(scene.sprite.Get());
    const engine::Vector4 inner = engine::sprites::DataUtility::GetInnerUV(scene.sprite.Get());
    std::vector<UIVertex> buffer;
    buffer.reserve(36);
    const float border = kBorder * 100 / 100; // the sprite's pixels per unit over the canvas's reference
    // The peer writes what the images write.
    for (int i = 0; i < kImages; ++i)
        scene.images->Get(i)->SetVerticesDirty();
    engine::Canvas::SendWillRenderCanvases();
    // This has to be a copy: the next call writes to the same renderer, and the check would then
    // compare the plain loop with itself. Image 0 must have drawn its 36 vertices by now.
    const std::vector<UIVertex> drawn(scene.renderers[0]->GetVertices(), scene.renderers[0]->GetVertices() + 36);
    WriteSlicedVertices(scene.renderers, left.data(), bottom.data(), kSize, border, outer, inner, buffer);
    // Positions, normals, colours, uvs and tangents must agree to the bit and in the same order,
    // for the first image.
    if (std::memcmp(drawn.data(), scene.renderers[0]->GetVertices(), sizeof(UIVertex) * 36) != 0)
        state.SkipWithError("the plain loop wrote other vertices than the images");
    PairedSideBySide(
        state, 20, kImages * 36, 2.0,
        [&] {
            // Nothing about the images has changed, so each must be marked by hand or the event
            // would have no vertices to rebuild.
            for (int i = 0; i < kImages; ++i)
                scene.images->Get(i)->SetVerticesDirty();
            engine::Canvas::SendWillRenderCanvases();
        },
        [&] {
            WriteSlicedVertices(scene.renderers, OpaqueValue(left.data()), OpaqueValue(bottom.data()), OpaqueValue(kSize),
                                OpaqueValue(border), outer, inner, buffer);
        });
    // Nine quads of four vertices are 36 for each image, so the sum over all renderers must be
    // 36,000.
    int32_t vertices = 0;
    for (CanvasRenderer* renderer : scene.renderers)
        vertices += renderer->GetVertexCount();
    if (vertices != kImages * 36)
        state.SkipWithError("the images did not draw nine quads each");
}
BENCHMARK(BM_VerticesOfThousandSlicedImages_VsPlainLoop)->Unit(benchmark::kMicrosecond);

// 1,000 children in 40 columns make 25 full rows, with no partly filled last row.
constexpr int kGridChildren = 1000, kGridColumns = 40;
constexpr float kCell = 10;

// What a user would write without the groups: each child's cell from its index, set on the native
// rect transform as the grid sets it (top-left anchors, the cell's size, the pivot's offset).
void PlaceInGrid(const std::vector<::RectTransform*>& children, float cell, int columns)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        ::RectTransform* child = children[i];
        // Integer division and remainder give the cell: child 41 is column 1, row 1, and child 999
        // is column 39, row 24.
        const float column = float(int(i) % columns), row = float(int(i) / columns);
        const Vector2f pivot = child->GetPivot();
        // Both anchors sit on one point, so the size delta is the child's size itself and the
        // anchored position is measured from the parent's top left corner.
        child->SetAnchorMin(Vector2f(0, 1));
        child->SetAnchorMax(Vector2f(0, 1));
        child->SetSizeDelta(Vector2f(cell, cell));
        // The position is that of the pivot, and y runs downwards as negative numbers. With cells
        // of 10 and a pivot of (0.5, 0.5), child 999 lands at (395, -245).
        child->SetAnchoredPosition(Vector2f(column * cell + cell * pivot.x, -(row * cell) - cell * (1 - pivot.y)));
    }
}

void BM_LayoutOfThousandChildGrid_VsPlainLoop(benchmark::State& state)
{
    StartToolkitForBench();
    tavrec::gc::Root<engine::GameObject> root(tavrec::vm::New<engine::GameObject>());
    root->AddComponent(engine::TypeObjectOf<engine::Canvas>());
    // Passing the type at creation gives the object a RectTransform from the start, which the cast
    // of the holder's transform and the native pointers of the cells rely on.
    auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
    types->Data()[0] = engine::TypeObjectOf<engine::RectTransform>();
    tavrec::gc::Root<engine::GameObject> holder(tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("grid"), types));
    holder->get_transform()->SetParent(root->get_transform(), false);
    Ref<engine::RectTransform> gridRect = tavrec::vm::As<engine::RectTransform>(holder->get_transform().Get());
    // The holder is 400 by 250 units, exactly the 40 columns and 25 rows of cells.
    gridRect->set_sizeDelta(engine::Vector2{kCell * kGridColumns, kCell * kGridChildren / kGridColumns});
    Ref<ui::GridLayoutGroup> grid = engine::ComponentAs<ui::GridLayoutGroup>(holder->AddComponent(engine::TypeObjectOf<ui::GridLayoutGroup>()).Get());
    grid->set_cellSize(engine::Vector2{kCell, kCell});
    // With the column count fixed at 40, the grid fills its rows the way the index arithmetic of
    // the plain loop does.
    grid->set_constraint(ui::GridLayoutGroup::Constraint::FixedColumnCount);
    grid->set_constraintCount(kGridColumns);
    std::vector<::RectTransform*> children; // native components: not managed
    for (int i = 0; i < kGridChildren; ++i)
    {
        auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("cell"), types);
        go->get_transform()->SetParent(holder->get_transform(), false);
        children.push_back(Native<::RectTransform>(go->get_transform().Get()));
    }
    engine::Canvas::SendWillRenderCanvases();
    // The last child is the sample because its place depends on the largest column and row. It is
    // read before the plain loop overwrites it.
    const Vector2f laidOut = children[kGridChildren - 1]->GetAnchoredPosition();
    PlaceInGrid(children, kCell, kGridColumns);
    if (children[kGridChildren - 1]->GetAnchoredPosition() != laidOut)
        state.SkipWithError("the plain loop placed the children elsewhere than the grid");
    PairedSideBySide(
        state, 20, kGridChildren, 2.0,
        [&] {
            // The cells have not changed since the last frame, so the layout must be marked or the
            // event would have none to do.
            ui::LayoutRebuilder::MarkLayoutForRebuild(gridRect);
            engine::Canvas::SendWillRenderCanvases();
        },
        [&] { PlaceInGrid(children, OpaqueValue(kCell), OpaqueValue(kGridColumns)); });
    // The holder and its cells are children of the root and go with it, so the native pointers in
    // children are dead after this line.
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_LayoutOfThousandChildGrid_VsPlainLoop)->Unit(benchmark::kMicrosecond);
}

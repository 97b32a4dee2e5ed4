// Trees of layout groups, fitters, layout elements, raw images with shadows and outlines, texts of
// any string and settings (lone surrogates, control characters and markup among them, sizes and
// spacings of any value), and a canvas scaler, built from the input: sizes, spacings, paddings, constraint counts (0 and negative
// among them), aspect ratios and scaler settings of any value (NaN and infinities too), then rebuilt
// frames, toggles, re-parenting and destruction in any order. Nothing may crash, and no value that
// is not finite may reach a rect transform that held only finite ones.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/GUI/RectOffset.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Graphics/RawImage.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Managed/UI/Graphics/VertexEffects.tav.h"
#include "Managed/UI/Layout/CanvasScaler.tav.h"
#include "Managed/UI/Layout/Fitters.tav.h"
#include "Managed/UI/Layout/LayoutGroups.tav.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/UI/UIFuzzRun.h"
#include "fuzz/UI/UIFuzzValues.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/Text/DynamicTestFont.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using fuzzinput::Take;
using uifuzz::Add;
using uifuzz::TakeFiniteFloat;
using uifuzz::TakeFloat;
using tavrec::vm::Ref;

// The runtime's own allocations, which the leak checker cannot see reached; the call sites' replaced
// interface caches, kept for the process; and the natives of padding offsets, which their wrappers'
// finalizers release once a collection finds them (none runs before the process ends).
extern "C" const char* __lsan_default_suppressions()
{
    // Static because the returned pointer has to stay valid after the call. The two entries are
    // appended directly, each on its own line as the leak checker expects.
    static const std::string s_Suppressions = std::string(fuzzengine::kScriptingLeakSuppressions) +
                                              "leak:tavrec::vm::VirtualCall\nleak:ovrinengine::CreateOwnedNative\n";
    return s_Suppressions.c_str();
}

namespace
{
// The node count is one plus a byte modulo this, so a tree has 1 to 12 nodes below the canvas.
constexpr int32_t kMaxNodes = 12;
// Bounds the time one input can take, as any step may rebuild the whole tree.
constexpr int32_t kMaxSteps = 48;

using Nodes = tavrec::vm::ArrayOf<Ref<engine::RectTransform>>;


// Liberation Sans as a dynamic font, made once for the process.
engine::Font* LatinFont()
{
    // The root holds the managed font from one call to the next.
    static tavrec::gc::Root<engine::Font> s_Font;
    if (s_Font.Get() == nullptr)
    {
        ::Font* font = fonttest::NewDynamicTestFont(fonttest::kLatinFacePath, 16);
        // The test font is native; its scripting wrapper is turned into the managed object that
        // texts take.
        s_Font = engine::ComponentAs<engine::Font>(ToManagedObject(ObjectToScriptingWrapper(font))).Get();
    }
    return s_Font.Get();
}

// Units of the input as a string, now and then a long run of one of them.
tavrec::vm::StringRef TakeText(const uint8_t*& data, size_t& size)
{
    std::u16string text;
    // A length byte gives up to 47 units: 100 gives 100 % 48 = 4. The value 255 first makes a run
    // of 4000 to 8080 equal units and then adds up to 255 % 48 = 15 more.
    const uint8_t length = Take<uint8_t>(data, size);
    if (length == 255)
        text.assign(4000 + Take<uint8_t>(data, size) * 16, char16_t(Take<uint16_t>(data, size)));
    for (uint8_t i = 0; i < length % 48 && size > 0; ++i)
        text.push_back(char16_t(Take<uint16_t>(data, size)));
    // The length is passed along, so a zero unit inside the text does not end it.
    return tavrec::vm::String::NewFromUtf16(text.data(), int32_t(text.size()));
}

// Sets every text property the input controls, both on a new text and on one that was already
// drawn, where Step calls it again with new values.
void SetUpText(ui::Text* text, const uint8_t*& data, size_t& size)
{
    text->set_font(LatinFont());
    text->set_text(TakeText(data, size));
    // The three sizes are signed 16-bit values, so zero, negative sizes and a minimum above the
    // maximum all occur.
    text->set_fontSize(Take<int16_t>(data, size));
    text->set_resizeTextMinSize(Take<int16_t>(data, size));
    text->set_resizeTextMaxSize(Take<int16_t>(data, size));
    // One byte holds five settings. 27 is binary 011011: best fit and rich text on, horizontal
    // overflow 0, vertical overflow 1 and font style 1.
    const uint8_t flags = Take<uint8_t>(data, size);
    text->set_resizeTextForBestFit((flags & 1) != 0);
    text->set_supportRichText((flags & 2) != 0);
    text->set_horizontalOverflow(static_cast<engine::HorizontalWrapMode>((flags >> 2) & 1));
    text->set_verticalOverflow(static_cast<engine::VerticalWrapMode>((flags >> 3) & 1));
    text->set_fontStyle(static_cast<engine::FontStyle>((flags >> 4) & 3));
    // Goes up to 9, one past the highest alignment that AddLayout gives a layout group.
    text->set_alignment(static_cast<engine::TextAnchor>(Take<uint8_t>(data, size) % 10));
    text->set_lineSpacing(TakeFloat(data, size));
}

// The result is empty when the object has no such component, so callers test it before use.
template <class T> Ref<T> Find(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->GetComponent(engine::TypeObjectOf<T>()).Get());
}

// Looks at size, position and both anchors, the eight floats checked at the end of a run. Scale
// and pivot are not looked at.
bool Finite(engine::RectTransform* rect)
{
    const engine::Vector2 values[] = {rect->get_sizeDelta(), rect->get_anchoredPosition(), rect->get_anchorMin(), rect->get_anchorMax()};
    for (const engine::Vector2& v : values)
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return false;
    return true;
}

// One component of layout on the node, its settings from the input.
void AddLayout(engine::GameObject* go, const uint8_t*& data, size_t& size)
{
    // Remainders 0 and 1 both make a layout group, so groups come up twice as often as each other
    // kind; 7 falls to the raw image.
    switch (Take<uint8_t>(data, size) % 8)
    {
    case 0:
    case 1:
    {
        Ref<ui::HorizontalOrVerticalLayoutGroup> group;
        if (Take<uint8_t>(data, size) & 1)
            group = Add<ui::HorizontalLayoutGroup>(go);
        else
            group = Add<ui::VerticalLayoutGroup>(go);
        // Step can call this again for a node that already has components, and Add may then return
        // nothing. Returning here leaves the settings' bytes to whatever is read next.
        if (group.Get() == nullptr)
            return;
        group->set_spacing(TakeFloat(data, size));
        const uint8_t flags = Take<uint8_t>(data, size);
        group->set_childForceExpandWidth((flags & 1) != 0);
        group->set_childForceExpandHeight((flags & 2) != 0);
        group->set_childAlignment(static_cast<engine::TextAnchor>(Take<uint8_t>(data, size) % 9));
        // Signed bytes give paddings from -128 to 127, so the paddings together can exceed the
        // group's size or be negative.
        group->set_padding(tavrec::vm::New<engine::RectOffset>(Take<int8_t>(data, size), Take<int8_t>(data, size), Take<int8_t>(data, size),
                                                               Take<int8_t>(data, size)));
        return;
    }
    case 2:
    {
        Ref<ui::GridLayoutGroup> grid = Add<ui::GridLayoutGroup>(go);
        if (grid.Get() == nullptr)
            return;
        // Braces fix the order of the two reads: x takes its bytes before y, so an input means the
        // same whichever compiler builds the target.
        grid->set_cellSize(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
        grid->set_spacing(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
        grid->set_constraint(static_cast<ui::GridLayoutGroup::Constraint>(Take<uint8_t>(data, size) % 4));
        // A signed byte reaches zero and negative counts, which would be a danger wherever a count
        // is used as a divisor.
        grid->set_constraintCount(Take<int8_t>(data, size));
        grid->set_startCorner(static_cast<ui::GridLayoutGroup::Corner>(Take<uint8_t>(data, size) % 4));
        grid->set_startAxis(static_cast<ui::GridLayoutGroup::Axis>(Take<uint8_t>(data, size) % 2));
        return;
    }
    case 3:
    {
        Ref<ui::ContentSizeFitter> fitter = Add<ui::ContentSizeFitter>(go);
        fitter->set_horizontalFit(static_cast<ui::ContentSizeFitter::FitMode>(Take<uint8_t>(data, size) % 4));
        fitter->set_verticalFit(static_cast<ui::ContentSizeFitter::FitMode>(Take<uint8_t>(data, size) % 4));
        return;
    }
    case 4:
    {
        Ref<ui::AspectRatioFitter> fitter = Add<ui::AspectRatioFitter>(go);
        fitter->set_aspectRatio(TakeFloat(data, size));
        fitter->set_aspectMode(static_cast<ui::AspectRatioFitter::AspectMode>(Take<uint8_t>(data, size) % 6));
        return;
    }
    case 5:
    {
        Ref<ui::LayoutElement> element = Add<ui::LayoutElement>(go);
        // Ignored only when the low three bits are zero, 32 of 256 byte values, so that most
        // elements take part in the layout.
        element->set_ignoreLayout((Take<uint8_t>(data, size) & 7) == 0);
        // Minimum, preferred and flexible sizes are read independently, so a minimum can exceed
        // the preferred size and any of them can be NaN.
        element->set_minWidth(TakeFloat(data, size));
        element->set_preferredWidth(TakeFloat(data, size));
        element->set_flexibleWidth(TakeFloat(data, size));
        element->set_minHeight(TakeFloat(data, size));
        element->set_preferredHeight(TakeFloat(data, size));
        element->set_flexibleHeight(TakeFloat(data, size));
        return;
    }
    case 6:
    {
        Ref<ui::Text> text = Add<ui::Text>(go);
        if (text.Get() != nullptr)
            SetUpText(text.Get(), data, size);
        return;
    }
    default:
    {
        Ref<ui::RawImage> image = Add<ui::RawImage>(go);
        if (image.Get() == nullptr)
            return;
        image->set_uvRect(engine::Rect{TakeFloat(data, size), TakeFloat(data, size), TakeFloat(data, size), TakeFloat(data, size)});
        // The effects change the image's vertices, one by an offset and the other with a colour
        // whose first and fourth components come from the input.
        if (Take<uint8_t>(data, size) & 1)
            Add<ui::Outline>(go)->set_effectDistance(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
        else
            Add<ui::Shadow>(go)->set_effectColor(engine::Color{TakeFloat(data, size), 0, 0, TakeFloat(data, size)});
        if (Take<uint8_t>(data, size) & 1)
            Add<ui::PositionAsUV1>(go);
        return;
    }
    }
}

// Applies one change to a node that Run has just found alive. It takes data and size by reference,
// so the bytes it reads are gone for the next step even if it throws.
void Step(engine::RectTransform* node, engine::RectTransform* root, Nodes& nodes, const uint8_t*& data, size_t& size)
{
    switch (Take<uint8_t>(data, size) % 8)
    {
    case 0: engine::Canvas::SendWillRenderCanvases(); break;
    // The node is not touched again in this step. Its place in the array remains, and later
    // lookups find it dead.
    case 1: engine::Object::DestroyImmediate(node->get_gameObject()); break;
    case 2: node->get_gameObject()->SetActive(!node->get_gameObject()->get_activeSelf()); break;
    case 3:
    {
        // The pick can be the node itself or one of its descendants, so SetParent is also asked
        // for parents that would close a cycle.
        Ref<engine::RectTransform> parent = nodes.Get(Take<uint8_t>(data, size) % nodes.Length());
        // A destroyed pick falls back to the canvas, which no step destroys, so there is always a
        // live parent to pass.
        engine::RectTransform* under = engine::Object::op_Implicit(parent) ? parent.Get() : root;
        node->SetParent(under, (Take<uint8_t>(data, size) & 1) != 0);
        break;
    }
    // Only finite sizes are set directly: otherwise the check at the end would fail on the input's
    // own value and not on one the layout computed. TakeFiniteFloat also wraps large values, so
    // 5000 becomes 904.
    case 4: node->set_sizeDelta(engine::Vector2{TakeFiniteFloat(data, size), TakeFiniteFloat(data, size)}); break;
    // Components pile up on a node over the steps, which brings several layout components together
    // on one object.
    case 5: AddLayout(node->get_gameObject().Get(), data, size); break;
    case 6:
    {
        // Both lookups are tried, as a node may have either, both or neither; without them the
        // step changes nothing.
        Ref<ui::RawImage> image = Find<ui::RawImage>(node->get_gameObject().Get());
        if (engine::Object::op_Implicit(image))
            image->SetNativeSize();
        Ref<ui::Text> text = Find<ui::Text>(node->get_gameObject().Get());
        if (engine::Object::op_Implicit(text))
            SetUpText(text.Get(), data, size);
        break;
    }
    default:
    {
        // Switching the effect off and on makes later rebuilds run with and without its changes to
        // the vertices.
        Ref<ui::Shadow> shadow = Find<ui::Shadow>(node->get_gameObject().Get());
        if (engine::Object::op_Implicit(shadow))
            shadow->set_enabled(!shadow->get_enabled());
        break;
    }
    }
}

// Reads the settings in a fixed order, floats of any value among them, and restarts the scaler
// only once all are in place.
void SetUpScaler(ui::CanvasScaler* scaler, const uint8_t*& data, size_t& size)
{
    scaler->set_uiScaleMode(static_cast<ui::CanvasScaler::ScaleMode>(Take<uint8_t>(data, size) % 4));
    scaler->set_scaleFactor(TakeFloat(data, size));
    scaler->set_referencePixelsPerUnit(TakeFloat(data, size));
    scaler->set_referenceResolution(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
    scaler->set_screenMatchMode(static_cast<ui::CanvasScaler::ScreenMatchMode>(Take<uint8_t>(data, size) % 4));
    scaler->set_matchWidthOrHeight(TakeFloat(data, size));
    scaler->set_physicalUnit(static_cast<ui::CanvasScaler::Unit>(Take<uint8_t>(data, size) % 6));
    scaler->set_fallbackScreenDPI(TakeFloat(data, size));
    scaler->set_defaultSpriteDPI(TakeFloat(data, size));
    scaler->set_dynamicPixelsPerUnit(TakeFloat(data, size));
    // The scaler's frame message: enabling runs it once, and again after every change.
    scaler->set_enabled(false);
    scaler->set_enabled(true);
}

// Builds the canvas and its nodes, applies the steps, rebuilds once more and checks the nodes that
// are left. RunInput removes the objects afterwards.
void Run(const uint8_t* data, size_t size)
{
    Ref<engine::GameObject> canvas = tavrec::vm::New<engine::GameObject>();
    Add<engine::Canvas>(canvas.Get());
    Ref<ui::CanvasScaler> scaler = Add<ui::CanvasScaler>(canvas.Get());
    SetUpScaler(scaler.Get(), data, size);
    // Taken after the canvas was added, since this object was made without asking for a
    // RectTransform and the cast needs one.
    Ref<engine::RectTransform> root = tavrec::vm::As<engine::RectTransform>(canvas->get_transform().Get());
    const int32_t count = 1 + Take<uint8_t>(data, size) % kMaxNodes;
    auto nodes = Nodes::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t shape = Take<uint8_t>(data, size);
        engine::RectTransform* parent = root.Get();
        // Parents come from the nodes already made, so the first tree has no cycles. For node 4,
        // shape 13 is odd and picks (13 >> 1) % 4 = node 2; even shapes hang from the canvas.
        if (i > 0 && (shape & 1) != 0)
            parent = nodes->Get((shape >> 1) % i).Get();
        // The type is given to the constructor so that the node starts out with a RectTransform,
        // on which the cast below relies.
        auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
        types->Data()[0] = engine::TypeObjectOf<engine::RectTransform>();
        auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("node"), types);
        Ref<engine::RectTransform> rect = tavrec::vm::As<engine::RectTransform>(go->get_transform().Get());
        rect->SetParent(parent, false);
        rect->set_sizeDelta(engine::Vector2{TakeFiniteFloat(data, size), TakeFiniteFloat(data, size)});
        nodes->Set(i, rect);
        // Outside the try of the step loop: a managed exception here ends the input in RunInput,
        // without steps or the final check.
        AddLayout(go.Get(), data, size);
    }
    for (int32_t step = 0; step < kMaxSteps && size > 0; ++step)
    {
        // The index byte is used up even if the node turns out dead, and that still counts as a
        // step, so the loop ends in any case.
        Ref<engine::RectTransform> node = nodes->Get(Take<uint8_t>(data, size) % count);
        // A step may destroy any node: each is looked up again before it is used.
        if (!engine::Object::op_Implicit(node))
            continue;
        // A managed exception ends only its own step. The tree stays as the step left it, and
        // later steps and the final check still run on it.
        try
        {
            Step(node.Get(), root.Get(), *nodes, data, size);
        }
        catch (const TavrecExceptionWrapper&)
        {
        }
    }
    // Applies what the last steps left waiting for a rebuild, so that the check sees the layout's
    // final values.
    engine::Canvas::SendWillRenderCanvases();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<engine::RectTransform> node = nodes->Get(i);
        // Covers the live nodes only. The canvas's own transform is not in the array and so is not
        // checked.
        if (engine::Object::op_Implicit(node))
            fuzzinput::Require(Finite(node.Get()));
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Called once before any input; the engine it starts is shared by all of them.
    uifuzz::StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Run gets its own copies of the pointer and size and moves them forward as it reads.
    uifuzz::RunInput(Run, data, size);
    return 0;
}

// Trees of images and masks built from the input: sprite rectangles, borders and pixels per unit
// (NaN and infinities among them), the canvas's reference pixels, drawing types, fill methods,
// amounts and origins of any value, then rebuilt frames, native sizes, hit tests, re-parenting,
// toggles, load repairs and destruction in any order. Nothing may crash, and no native size the
// images set may put a non-finite value into a rect transform.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Sprite.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Graphics/Masking.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/UI/UIFuzzRun.h"
#include "fuzz/UI/UIFuzzValues.h"
#include "libtavrec/vm/Exception.h"

#include <cmath>
#include <cstdint>

namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using fuzzinput::Take;
using uifuzz::Add;
using uifuzz::TakeFiniteFloat;
using uifuzz::TakeFloat;
using tavrec::vm::Ref;

// The runtime's own allocations, which the leak checker cannot see reached.
extern "C" const char* __lsan_default_suppressions()
{
    return fuzzengine::kScriptingLeakSuppressions;
}

namespace
{
constexpr int32_t kSprites = 3;
// Upper bound on the images in one tree. Run takes a byte modulo this and adds one, so a tree has
// 1 to 12 nodes and the later modulo by the node count never divides by zero.
constexpr int32_t kMaxNodes = 12;
constexpr int32_t kMaxSteps = 48;

using Images = tavrec::vm::ArrayOf<Ref<ui::Image>>;
using Sprites = tavrec::vm::ArrayOf<Ref<engine::Sprite>>;

// Writes the fields straight into the native sprite, so NaN, infinite or negative sizes reach the
// image code as they are, then hands back its managed wrapper.
Ref<engine::Sprite> MakeSprite(const uint8_t*& data, size_t& size)
{
    ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
    sprite->m_Rect = Rectf(0, 0, TakeFloat(data, size), TakeFloat(data, size));
    sprite->m_Border = Vector4f(TakeFloat(data, size), TakeFloat(data, size), TakeFloat(data, size), TakeFloat(data, size));
    sprite->m_PixelsToUnits = TakeFloat(data, size);
    // Copied after m_Rect is filled, so the texture rectangle and the sprite rectangle agree even
    // for odd values.
    sprite->GetRenderDataForEdit().textureRect = sprite->m_Rect;
    return static_cast<engine::Sprite*>(ToManagedObject(ObjectToScriptingWrapper(sprite)));
}

// Looks at the size delta and the upper anchor only; position, pivot and lower anchor are not
// covered.
bool Finite(engine::RectTransform* rect)
{
    const engine::Vector2 size = rect->get_sizeDelta(), anchor = rect->get_anchorMax();
    return std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(anchor.x) && std::isfinite(anchor.y);
}

void SetUpImage(ui::Image* image, Sprites& sprites, const uint8_t*& data, size_t& size)
{
    image->set_sprite(sprites.Get(Take<uint8_t>(data, size) % kSprites));
    // One byte value in four sets an override: 4 does, 5 does not. The second byte is taken only
    // then, so this choice shifts the meaning of all later input. A later call that skips this
    // leaves an earlier override in place.
    if ((Take<uint8_t>(data, size) & 3) == 0)
        image->set_overrideSprite(sprites.Get(Take<uint8_t>(data, size) % kSprites));
    image->set_type(static_cast<ui::Image::ImageType>(Take<uint8_t>(data, size) % 5));
    image->set_fillMethod(static_cast<ui::Image::FillMethod>(Take<uint8_t>(data, size) % 6));
    image->set_fillOrigin(Take<int8_t>(data, size));
    image->set_fillAmount(TakeFloat(data, size));
    // One bit per switch: 5 turns on clockwise and fill centre and leaves preserve aspect off.
    const uint8_t flags = Take<uint8_t>(data, size);
    image->set_fillClockwise((flags & 1) != 0);
    image->set_preserveAspect((flags & 2) != 0);
    image->set_fillCenter((flags & 4) != 0);
    image->set_eventAlphaThreshold(TakeFloat(data, size));
    Ref<engine::RectTransform> rect = image->get_rectTransform();
    // Finite on purpose, unlike the values above: a NaN size here would make finiteBefore false in
    // Step and leave the native size check with nothing to prove.
    rect->set_sizeDelta(engine::Vector2{TakeFiniteFloat(data, size), TakeFiniteFloat(data, size)});
    rect->set_pivot(engine::Vector2{TakeFiniteFloat(data, size), TakeFiniteFloat(data, size)});
}

// Needs a live image; Run tests that before each call. One byte picks the action, and the action
// takes whatever further bytes it needs.
void Step(ui::Image* image, engine::GameObject* canvas, Images& images, Sprites& sprites, const uint8_t*& data, size_t& size)
{
    switch (Take<uint8_t>(data, size) % 10)
    {
    case 0: engine::Canvas::SendWillRenderCanvases(); break;
    case 1:
    {
        Ref<engine::RectTransform> rect = image->get_rectTransform();
        const bool finiteBefore = Finite(rect.Get());
        image->SetNativeSize();
        // Only a change from finite to non-finite fails. A rect that was already non-finite passes
        // whatever the call did.
        fuzzinput::Require(!finiteBefore || Finite(rect.Get()));
        break;
    }
    case 2: engine::Object::DestroyImmediate(image->get_gameObject()); break;
    case 3: image->set_enabled(!image->get_enabled()); break;
    // The answer is dropped; the call is made only to see that odd points and thresholds do not
    // crash it.
    case 4: image->IsRaycastLocationValid(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)}, nullptr); break;
    case 5: image->set_color(engine::Color{TakeFloat(data, size), 1, 1, TakeFloat(data, size)}); break;
    case 6:
    {
        // The pick may be the image itself or one below it in the tree, so SetParent also gets
        // requests that would form a cycle. A destroyed pick falls back to the canvas.
        Ref<ui::Image> parent = images.Get(Take<uint8_t>(data, size) % images.Length());
        engine::GameObject* under = engine::Object::op_Implicit(parent) ? parent->get_gameObject().Get() : canvas;
        image->get_transform()->SetParent(under->get_transform(), (Take<uint8_t>(data, size) & 1) != 0);
        break;
    }
    case 7: SetUpImage(image, sprites, data, size); break;
    case 8:
    {
        // Only nodes built with the top shape bit have a mask; for the others this step does
        // nothing.
        Ref<ui::Mask> mask = engine::ComponentAs<ui::Mask>(image->GetComponent(engine::TypeObjectOf<ui::Mask>()).Get());
        if (engine::Object::op_Implicit(mask))
            mask->set_showMaskGraphic(!mask->get_showMaskGraphic());
        break;
    }
    default: image->OnAfterDeserialize(); break;
    }
}

void Run(const uint8_t* data, size_t size)
{
    Ref<engine::GameObject> canvas = tavrec::vm::New<engine::GameObject>();
    Add<engine::Canvas>(canvas.Get())->set_referencePixelsPerUnit(TakeFloat(data, size));
    auto sprites = Sprites::New(kSprites);
    for (int32_t i = 0; i < kSprites; ++i)
        sprites->Set(i, MakeSprite(data, size));
    const int32_t nodes = 1 + Take<uint8_t>(data, size) % kMaxNodes;
    auto images = Images::New(nodes);
    for (int32_t i = 0; i < nodes; ++i)
    {
        const uint8_t shape = Take<uint8_t>(data, size);
        engine::GameObject* parent = canvas.Get();
        // Parents come from earlier nodes only, so the starting tree has no cycle, and i > 0
        // guards the modulo. With shape 0x87 at i = 3, bit 0 is set and 67 % 3 gives node 1; the
        // top bit also adds a mask.
        if (i > 0 && (shape & 1) != 0)
            parent = images->Get((shape >> 1) % i)->get_gameObject().Get();
        auto go = tavrec::vm::New<engine::GameObject>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        Ref<ui::Image> image = Add<ui::Image>(go.Get());
        images->Set(i, image);
        if ((shape & 0x80) != 0)
            Add<ui::Mask>(go.Get());
        SetUpImage(image.Get(), *sprites, data, size);
    }
    for (int32_t step = 0; step < kMaxSteps && size > 0; ++step)
    {
        // A destroyed image keeps its slot, so picking it uses up a byte and a step without
        // acting.
        Ref<ui::Image> image = images->Get(Take<uint8_t>(data, size) % nodes);
        // A step may destroy any image: each is looked up again before it is used.
        if (!engine::Object::op_Implicit(image))
            continue;
        // A managed exception is an accepted outcome: the step is abandoned halfway and the next
        // ones run on the state it left.
        try
        {
            Step(image.Get(), canvas.Get(), *images, *sprites, data, size);
        }
        catch (const TavrecExceptionWrapper&)
        {
        }
    }
    // Rebuilds once more, so changes made by the last steps are also processed before the input
    // ends.
    engine::Canvas::SendWillRenderCanvases();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    uifuzz::StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uifuzz::RunInput(Run, data, size);
    return 0;
}

// Controls drawn by the canvas manager through the OpenGL ES 3.0 device on Mesa with the content
// folder's "UI/Default": a white button in its four states (normal, highlighted, pressed, disabled)
// tinting its image, and a slider's fill and handle at 0, 0.5 and 1. Each frame is written as PNG,
// clean under pngcheck, and ImageMagick's compare finds no pixel that differs by more than 1% from
// the same quads drawn in raw GL in the tints worked by hand.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/UI/Controls/Button.tav.h"
#include "Managed/UI/Controls/Slider.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/UIToolkit/ToolkitPixelTest.h"

#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
namespace events = ovrinengine::eventsystems;
namespace ui = ovrinengine::ui;
using ovrintest::RawQuad;
using tavrec::vm::Ref;

class ControlPixelTest : public uitest::ToolkitPixelTest
{
protected:
    void SetUp() override
    {
        ToolkitPixelTest::SetUp();
        auto host = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("event system"));
        m_Made.push_back(host.Get());
        m_System = engine::ComponentAs<events::EventSystem>(host->AddComponent(engine::TypeObjectOf<events::EventSystem>()).Get()).Get();
    }
    void TearDown() override
    {
        m_System = nullptr;
        ToolkitPixelTest::TearDown();
    }

    // An image over canvas x in [x0, x1] and the whole height, under parent (the canvas for null),
    // anchored at the parent's centre.
    Ref<ui::Image> MakeImage(engine::GameObject* parent, float x0, float x1, engine::Color color)
    {
        auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("image"));
        go->get_transform()->SetParent((parent != nullptr ? parent : m_Canvas.Get())->get_transform(), false);
        if (parent == nullptr)
            m_Made.push_back(go.Get());
        Ref<ui::Image> image = engine::ComponentAs<ui::Image>(go->AddComponent(engine::TypeObjectOf<ui::Image>()).Get());
        Ref<engine::RectTransform> rect = image->get_rectTransform();
        rect->set_anchorMin(engine::Vector2{0.5f, 0.5f});
        rect->set_anchorMax(engine::Vector2{0.5f, 0.5f});
        rect->set_pivot(engine::Vector2{0.5f, 0.5f});
        rect->set_anchoredPosition(engine::Vector2{(x0 + x1) / 2, 0});
        rect->set_sizeDelta(engine::Vector2{x1 - x0, 16});
        image->set_material(m_Material.Get());
        image->set_color(color);
        return image;
    }
    Ref<events::PointerEventData> LeftPointer()
    {
        Ref<events::PointerEventData> data = tavrec::vm::New<events::PointerEventData>(Ref<events::EventSystem>(m_System.Get()));
        data->set_button(events::PointerEventData::InputButton::Left);
        return data;
    }
    std::vector<uint8_t> Draw()
    {
        engine::Canvas::SendWillRenderCanvases();
        return DrawOverlays();
    }

    tavrec::gc::Root<events::EventSystem> m_System;
};

TEST_F(ControlPixelTest, AWhiteButtonInItsFourStates)
{
    Ref<ui::Image> image = MakeImage(nullptr, -8, 8, engine::Color{1, 1, 1, 1});
    Ref<engine::GameObject> go = image->get_gameObject();
    Ref<ui::Button> button = engine::ComponentAs<ui::Button>(go->AddComponent(engine::TypeObjectOf<ui::Button>()).Get());
    button->set_targetGraphic(image);
    ui::ColorBlock colors = button->get_colors();
    colors.set_fadeDuration(0);
    button->set_colors(colors);
    using events::ExecuteEvents;
    // Each state follows the one before: enter, press, then not interactable.
    enum Step
    {
        Nothing,
        Enter,
        Press,
        Disable,
    };
    // The disabled tint, 200/255 at alpha 128/255, blended over opaque black.
    const float grey = 200 / 255.0f, alpha = 128 / 255.0f;
    const struct
    {
        const char* name;
        Step step;
        RawQuad quad;
    } cases[] = {
        {"button-normal", Nothing, {-1, 1, {1, 1, 1, 1}}},
        {"button-highlighted", Enter, {-1, 1, {245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1}}},
        {"button-pressed", Press, {-1, 1, {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1}}},
        {"button-disabled", Disable, {-1, 1, {grey * alpha, grey * alpha, grey * alpha, alpha * alpha + (1 - alpha)}}},
    };
    for (const auto& c : cases)
    {
        if (c.step == Enter)
            ExecuteEvents::Execute<events::IPointerEnterHandler>(go.Get(), LeftPointer().Get(), ExecuteEvents::get_pointerEnterHandler());
        else if (c.step == Press)
            ExecuteEvents::Execute<events::IPointerDownHandler>(go.Get(), LeftPointer().Get(), ExecuteEvents::get_pointerDownHandler());
        else if (c.step == Disable)
            button->set_interactable(false);
        ExpectFrameMatches(Draw(), {c.quad}, c.name);
    }
}

TEST_F(ControlPixelTest, ASliderAtItsEndsAndHalfway)
{
    // A slider over the whole scene; its red fill from the left edge to the value and its blue
    // handle, 2 pixels wide, centred at the value.
    // A black body under them, which the black scene does not show.
    Ref<engine::GameObject> go = MakeImage(nullptr, -8, 8, engine::Color{0, 0, 0, 1})->get_gameObject();
    Ref<ui::Slider> slider = engine::ComponentAs<ui::Slider>(go->AddComponent(engine::TypeObjectOf<ui::Slider>()).Get());
    Ref<engine::RectTransform> fill = MakeImage(go.Get(), 0, 0, engine::Color{1, 0, 0, 1})->get_rectTransform();
    Ref<engine::RectTransform> handle = MakeImage(go.Get(), -1, 1, engine::Color{0, 0, 1, 1})->get_rectTransform();
    slider->set_fillRect(fill);
    slider->set_handleRect(handle);
    const struct
    {
        float value;
        const char* name;
        std::vector<RawQuad> quads;
    } cases[] = {
        {0, "slider-0", {{-1, Clip(-7), {0, 0, 1, 1}}}},
        {0.5f, "slider-half", {{-1, 0, {1, 0, 0, 1}}, {Clip(-1), Clip(1), {0, 0, 1, 1}}}},
        {1, "slider-1", {{-1, 1, {1, 0, 0, 1}}, {Clip(7), 1, {0, 0, 1, 1}}}},
    };
    for (const auto& c : cases)
    {
        slider->set_value(c.value);
        ExpectFrameMatches(Draw(), c.quads, c.name);
    }
}
}

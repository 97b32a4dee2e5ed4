// A vertical group of three images under a content size fitter, on a canvas whose scaler follows the
// screen against a reference resolution, drawn by the canvas manager through the OpenGL ES 3.0
// device on Mesa at two screen sizes. Where each rectangle lands is worked out here from the layout
// rules (the fitted size, the padding, the spacing, the alignment and the scale), never read back
// from the rect transforms; each frame is written as PNG, clean under pngcheck, and ImageMagick's
// compare finds no pixel that differs by more than 1% from the same rectangles drawn in raw GL.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/GUI/RectOffset.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Layout/CanvasScaler.tav.h"
#include "Managed/UI/Layout/Fitters.tav.h"
#include "Managed/UI/Layout/LayoutGroups.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "tests/UIToolkit/ToolkitPixelTest.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using tavrec::vm::Ref;

// The layout is made for a 32 x 24 screen; the scaler matches the width.
constexpr float kReferenceWidth = 32, kReferenceHeight = 24;
// The group's padding and spacing, and each image's preferred size and colour, in canvas units.
constexpr int kPadLeft = 2, kPadRight = 2, kPadTop = 1, kPadBottom = 2;
constexpr float kSpacing = 1;
struct Child
{
    float width, height;
    engine::Color color;
};
constexpr Child kChildren[] = {
    {12, 3, {1, 0, 0, 1}},
    {8, 2, {0, 1, 0, 1}},
    {4, 4, {1, 1, 1, 1}},
};
constexpr engine::Color kBackground{0, 0, 0.5f, 1};

struct ScreenCase
{
    ovrintest::FrameSize screen;
    float scale; // the width against the reference's
};

class LayoutPixelTest : public uitest::ToolkitPixelTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        // The back buffer is the screen.
        m_Frame = GetParam().screen;
        ToolkitPixelTest::SetUp();
        m_OwnScreen = GetScreenManager() == nullptr;
        if (m_OwnScreen)
            InitScreenManager();
        GetScreenManager()->SetScreenSize(float(m_Frame.width), float(m_Frame.height));
    }
    void TearDown() override
    {
        ToolkitPixelTest::TearDown();
        if (m_OwnScreen)
            ReleaseScreenManager();
    }

    Ref<ui::Image> MakeImage(engine::GameObject* parent, engine::Color color)
    {
        auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("image"));
        go->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(go.Get());
        Ref<ui::Image> image = engine::ComponentAs<ui::Image>(go->AddComponent(engine::TypeObjectOf<ui::Image>()).Get());
        image->set_material(m_Material.Get());
        image->set_color(color);
        return image;
    }

    // A rectangle in canvas units (y up from the canvas's centre) as the raw quad of its pixels at
    // the scale, from the frame's top-left corner.
    ovrintest::RawTexturedQuad PixelsOf(float left, float bottom, float right, float top, engine::Color color) const
    {
        const float scale = GetParam().scale, centreX = m_Frame.width / 2.0f, centreY = m_Frame.height / 2.0f;
        ovrintest::RawTexturedQuad quad;
        quad.texture = &m_White;
        quad.left = centreX + left * scale, quad.right = centreX + right * scale;
        quad.top = centreY - top * scale, quad.bottom = centreY - bottom * scale;
        quad.color[0] = color.r, quad.color[1] = color.g, quad.color[2] = color.b, quad.color[3] = color.a;
        return quad;
    }

    bool m_OwnScreen = false;
    ovrintest::RawTexture m_White{{255, 255, 255, 255}, 1, 1, false, false};
};

TEST_P(LayoutPixelTest, AVerticalGroupOfThreeImagesUnderAContentSizeFitter)
{
    Ref<ui::CanvasScaler> scaler =
        engine::ComponentAs<ui::CanvasScaler>(m_Canvas->AddComponent(engine::TypeObjectOf<uitest::ScalerProbe>()).Get());
    scaler->set_uiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(engine::Vector2{kReferenceWidth, kReferenceHeight});
    scaler->set_screenMatchMode(ui::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    scaler->set_matchWidthOrHeight(0);
    tavrec::vm::As<uitest::ScalerProbe>(scaler.Get())->Tick();
    Ref<engine::Canvas> canvas = engine::ComponentAs<engine::Canvas>(m_Canvas->GetComponent(engine::TypeObjectOf<engine::Canvas>()).Get());
    ASSERT_FLOAT_EQ(canvas->get_scaleFactor(), GetParam().scale);

    // The group's own image shows the size the fitter gave it; it starts far too large.
    Ref<ui::Image> background = MakeImage(m_Canvas.Get(), kBackground);
    Ref<engine::GameObject> group = background->get_gameObject();
    Ref<engine::RectTransform> groupRect = background->get_rectTransform();
    groupRect->set_anchorMin(engine::Vector2{0.5f, 0.5f});
    groupRect->set_anchorMax(engine::Vector2{0.5f, 0.5f});
    groupRect->set_pivot(engine::Vector2{0.5f, 0.5f});
    groupRect->set_sizeDelta(engine::Vector2{100, 100});
    Ref<ui::VerticalLayoutGroup> layout =
        engine::ComponentAs<ui::VerticalLayoutGroup>(group->AddComponent(engine::TypeObjectOf<ui::VerticalLayoutGroup>()).Get());
    layout->set_padding(tavrec::vm::New<engine::RectOffset>(kPadLeft, kPadRight, kPadTop, kPadBottom));
    layout->set_spacing(kSpacing);
    layout->set_childAlignment(engine::TextAnchor::MiddleCenter);
    layout->set_childForceExpandWidth(false);
    layout->set_childForceExpandHeight(false);
    Ref<ui::ContentSizeFitter> fitter =
        engine::ComponentAs<ui::ContentSizeFitter>(group->AddComponent(engine::TypeObjectOf<ui::ContentSizeFitter>()).Get());
    fitter->set_horizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    fitter->set_verticalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    for (const Child& child : kChildren)
    {
        Ref<ui::Image> image = MakeImage(group.Get(), child.color);
        Ref<ui::LayoutElement> element = engine::ComponentAs<ui::LayoutElement>(
            image->get_gameObject()->AddComponent(engine::TypeObjectOf<ui::LayoutElement>()).Get());
        element->set_preferredWidth(child.width);
        element->set_preferredHeight(child.height);
    }
    engine::Canvas::SendWillRenderCanvases();
    const std::vector<uint8_t> drawn = DrawOverlays();

    // The fitted group: the widest child and the padding across; the children, the spacing between
    // them and the padding down. Its pivot is its centre, at the canvas's.
    float widest = 0, tall = kPadTop + kPadBottom;
    for (const Child& child : kChildren)
        widest = std::max(widest, child.width), tall += child.height;
    tall += kSpacing * float(std::size(kChildren) - 1);
    const float wide = widest + kPadLeft + kPadRight;
    std::vector<ovrintest::RawTexturedQuad> expected{PixelsOf(-wide / 2, -tall / 2, wide / 2, tall / 2, kBackground)};
    // Each child at its preferred size (nothing expands it), stacked from the top padding, centred
    // across the padded width.
    float top = tall / 2 - kPadTop;
    for (const Child& child : kChildren)
    {
        const float left = -wide / 2 + kPadLeft + (wide - kPadLeft - kPadRight - child.width) / 2;
        expected.push_back(PixelsOf(left, top - child.height, left + child.width, top, child.color));
        top -= child.height + kSpacing;
    }
    const std::string name = "vertical-group-" + std::to_string(m_Frame.width) + "x" + std::to_string(m_Frame.height);
    ovrintest::ExpectSceneMatches(drawn, ovrintest::RawTexturedQuadsFrame(expected.data(), int(expected.size()), m_Frame),
                                  m_Folder, name, m_Frame);
    EXPECT_EQ(GLErrorCount(), 0);
}

// The reference screen at scale 1, and one of twice its width and another aspect at scale 2.
INSTANTIATE_TEST_SUITE_P(TwoScreens, LayoutPixelTest,
                         ::testing::Values(ScreenCase{{32, 24}, 1}, ScreenCase{{64, 40}, 2}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::to_string(info.param.screen.width) + "x" + std::to_string(info.param.screen.height);
                         });
}

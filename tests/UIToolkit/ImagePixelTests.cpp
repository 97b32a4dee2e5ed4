// Images drawn by the canvas manager through the OpenGL ES 3.0 device on Mesa with the content
// folder's "UI/Default": under one and under three nested masks (their stencil copies and the masks'
// own copies made by the toolkit), and a radial fill of a quarter. Each frame is written as PNG,
// clean under pngcheck, and ImageMagick's compare finds no pixel that differs by more than 1% from
// the same quads drawn in raw GL.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Sprite.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Graphics/Masking.tav.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "tests/UICanvas/CanvasPixelTest.h"
#include "tests/UIToolkit/UITestFixture.h"

#include "libtavrec/gc/ScannedContainers.h"

namespace
{
namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using ovrintest::RawQuad;
using tavrec::vm::Ref;

// One canvas unit is one pixel: the scene's 16 pixels are canvas x and y from -8 to 8.
float Clip(float canvas)
{
    return canvas / (ovrintest::kSceneSize / 2.0f);
}

class ImagePixelTest : public canvastest::CanvasPixelTest
{
protected:
    void SetUp() override
    {
        uitest::StartToolkitOnce();
        CanvasPixelTest::SetUp();
        Canvas& canvas = m_Tree->MakeCanvas("canvas");
        m_Canvas = static_cast<engine::GameObject*>(ToManagedObject(ObjectToScriptingWrapper(canvas.GetGameObjectPtr())));
        m_Material = static_cast<engine::Material*>(ToManagedObject(ObjectToScriptingWrapper(&UIMaterial())));
    }
    void TearDown() override
    {
        for (size_t i = m_Made.size(); i > 0; --i)
            if (engine::Object::op_Implicit(m_Made[i - 1]))
                engine::Object::DestroyImmediate(m_Made[i - 1]);
        m_Made.clear();
        engine::Canvas::SendWillRenderCanvases();
        CanvasPixelTest::TearDown();
    }

    // An image over canvas x in [x0, x1], y in [y0, y1] under parent (the canvas for null), whose
    // rectangle is (x0, y0)-(x1, y1) in canvas units.
    Ref<ui::Image> MakeImage(engine::GameObject* parent, float x0, float y0, float x1, float y1, engine::Color color)
    {
        engine::GameObject* under = parent != nullptr ? parent : m_Canvas.Get();
        auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("image"));
        go->get_transform()->SetParent(under->get_transform(), false);
        Ref<ui::Image> image = engine::ComponentAs<ui::Image>(go->AddComponent(engine::TypeObjectOf<ui::Image>()).Get());
        Ref<engine::RectTransform> rect = image->get_rectTransform();
        // Anchored at the parent's pivot, which is the canvas's centre all the way down.
        const engine::Vector2 parentCentre = parent != nullptr ? m_Centres[parent] : engine::Vector2{0, 0};
        const engine::Vector2 centre{(x0 + x1) / 2, (y0 + y1) / 2};
        rect->set_anchorMin(engine::Vector2{0.5f, 0.5f});
        rect->set_anchorMax(engine::Vector2{0.5f, 0.5f});
        rect->set_pivot(engine::Vector2{0.5f, 0.5f});
        rect->set_anchoredPosition(engine::Vector2{centre.x - parentCentre.x, centre.y - parentCentre.y});
        rect->set_sizeDelta(engine::Vector2{x1 - x0, y1 - y0});
        m_Centres[go.Get()] = centre;
        image->set_material(m_Material.Get());
        image->set_color(color);
        return image;
    }
    Ref<engine::GameObject> MakeMask(engine::GameObject* parent, float x0, float x1)
    {
        Ref<ui::Image> graphic = MakeImage(parent, x0, -8, x1, 8, engine::Color{0, 0, 0, 1});
        graphic->get_gameObject()->AddComponent(engine::TypeObjectOf<ui::Mask>());
        return graphic->get_gameObject();
    }
    // The frame once the will-render event rebuilt what changed.
    std::vector<uint8_t> Draw()
    {
        engine::Canvas::SendWillRenderCanvases();
        return DrawOverlays();
    }

    tavrec::gc::Root<engine::GameObject> m_Canvas;
    tavrec::gc::Root<engine::Material> m_Material;
    tavrec::gc::ScannedVector<engine::Object*> m_Made;
    tavrec::gc::ScannedMap<engine::GameObject*, engine::Vector2> m_Centres;
};

TEST_F(ImagePixelTest, AnImageUnderOneMask)
{
    Ref<engine::GameObject> mask = MakeMask(nullptr, -8, 0);
    MakeImage(mask.Get(), -8, -8, 8, 8, engine::Color{1, 0, 0, 1});
    // A sibling after the mask is not clipped.
    MakeImage(nullptr, 4, -8, 8, 8, engine::Color{0, 0, 1, 1});
    ExpectFrameMatches(Draw(), {{-1, 0, {1, 0, 0, 1}}, {Clip(4), 1, {0, 0, 1, 1}}}, "image-one-mask");
}

TEST_F(ImagePixelTest, AnImageUnderThreeNestedMasks)
{
    Ref<engine::GameObject> first = MakeMask(nullptr, -8, 4);
    Ref<engine::GameObject> second = MakeMask(first.Get(), -6, 8);
    Ref<engine::GameObject> third = MakeMask(second.Get(), -8, 2);
    MakeImage(third.Get(), -8, -8, 8, 8, engine::Color{1, 0, 0, 1});
    ExpectFrameMatches(Draw(), {{Clip(-6), Clip(2), {1, 0, 0, 1}}}, "image-three-masks");
}

TEST_F(ImagePixelTest, ARadialFillOfAQuarter)
{
    // A sprite of the whole white texture: the filled quarter is white.
    ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
    Texture2D* white = Texture2D::GetWhiteTexture();
    sprite->m_Rect = Rectf(0, 0, float(white->GetDataWidth()), float(white->GetDataHeight()));
    sprite->GetRenderDataForEdit().textureRect = sprite->m_Rect;
    sprite->GetRenderDataForEdit().texture = white;
    auto managedSprite = static_cast<engine::Sprite*>(ToManagedObject(ObjectToScriptingWrapper(sprite)));
    m_Made.push_back(managedSprite);
    Ref<ui::Image> image = MakeImage(nullptr, -8, -8, 8, 8, engine::Color{1, 1, 1, 1});
    image->set_sprite(managedSprite);
    image->set_type(ui::Image::ImageType::Filled);
    image->set_fillMethod(ui::Image::FillMethod::Radial360);
    image->set_fillAmount(0.25f);
    // Quarter 0, the bottom-left one, is drawn whole; the others not at all.
    RawQuad quarter{-1, 0, {1, 1, 1, 1}};
    quarter.bottom = -1;
    quarter.top = 0;
    ExpectFrameMatches(Draw(), {quarter}, "image-radial-quarter");
}
}

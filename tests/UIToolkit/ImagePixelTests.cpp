// Images drawn by the canvas manager through the OpenGL ES 3.0 device on Mesa with the content
// folder's "UI/Default": a nine-patch sprite made by ImageMagick's convert, sliced and tiled at three
// sizes; under one and under three nested masks (their stencil copies and the masks' own copies
// made by the toolkit); a radial fill of a quarter; and the texture as a raw image through a uv
// rectangle. Each frame is written as PNG,
// clean under pngcheck, and ImageMagick's compare finds no pixel that differs by more than 1% from
// the same quads drawn in raw GL.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Sprite.tav.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Graphics/Masking.tav.h"
#include "Managed/UI/Graphics/RawImage.tav.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "tests/UIToolkit/ToolkitPixelTest.h"

#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using ovrintest::RawQuad;
using tavrec::vm::Ref;

class ImagePixelTest : public uitest::ToolkitPixelTest
{
protected:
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

    // An 8 x 8 nine-patch with 2-pixel borders, written by ImageMagick: blue corners, red left and
    // right edges, yellow bottom and top edges, and a centre of green and white 2 x 2 squares, so that
    // tiling repeats it and slicing stretches it. Drawn point-sampled, clamped at the edges.
    void MakeNinePatch()
    {
        const std::string path = m_Folder.File("nine-patch.png");
        const std::string make = "convert -size 8x8 xc:'#0000ff' -fill '#ff0000' -draw 'rectangle 0,2 7,5' -fill '#ffff00' "
                                 "-draw 'rectangle 2,0 5,7' -fill '#00ff00' -draw 'rectangle 2,2 5,5' -fill '#ffffff' "
                                 "-draw 'rectangle 2,2 3,3' -draw 'rectangle 4,4 5,5' " + path;
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        ovrintest::ExpectCleanPNG(path);
        // Rows come top first; the texture and the raw one keep the bottom row first.
        FILE* pixels = popen(("convert " + path + " -depth 8 rgba:-").c_str(), "r");
        ASSERT_NE(pixels, nullptr);
        std::vector<uint8_t> top(8 * 8 * 4);
        const size_t read = std::fread(top.data(), 1, top.size(), pixels);
        ASSERT_EQ(pclose(pixels), 0);
        ASSERT_EQ(read, top.size());
        m_Raw.width = m_Raw.height = 8;
        m_Raw.bilinear = false;
        m_Raw.rgba.resize(top.size());
        auto texture = tavrec::vm::New<engine::Texture2D>(8, 8);
        m_Made.push_back(texture.Get());
        texture->set_filterMode(engine::FilterMode::Point);
        texture->set_wrapMode(engine::TextureWrapMode::Clamp);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t* texel = &top[size_t(((7 - y) * 8 + x) * 4)];
                std::copy(texel, texel + 4, &m_Raw.rgba[size_t((y * 8 + x) * 4)]);
                texture->SetPixel(x, y, engine::Color{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, 1});
            }
        texture->Apply();
        m_NinePatchTexture = texture.Get();
        ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
        sprite->m_Rect = Rectf(0, 0, 8, 8);
        sprite->m_Border = Vector4f(2, 2, 2, 2);
        sprite->GetRenderDataForEdit().textureRect = sprite->m_Rect;
        sprite->GetRenderDataForEdit().texture =
            static_cast<Texture2D*>(ScriptingObjectGetNativePointer(ToScriptingObject(texture.Get())));
        m_NinePatch = static_cast<engine::Sprite*>(ToManagedObject(ObjectToScriptingWrapper(sprite)));
        m_Made.push_back(m_NinePatch.Get());
    }
    // A part of the nine-patch over canvas x in [x0, x1], y in [y0, y1], texture u in [u0, u1] and
    // v in [v0, v1].
    ovrintest::RawTexturedQuad Part(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) const
    {
        ovrintest::RawTexturedQuad quad;
        quad.texture = &m_Raw;
        const float half = ovrintest::kSceneSize / 2.0f;
        quad.left = x0 + half, quad.right = x1 + half, quad.top = half - y1, quad.bottom = half - y0;
        quad.uLeft = u0, quad.uRight = u1, quad.vTop = v1, quad.vBottom = v0;
        return quad;
    }

    ovrintest::RawTexture m_Raw;
    tavrec::gc::Root<engine::Sprite> m_NinePatch;
    tavrec::gc::Root<engine::Texture2D> m_NinePatchTexture;
    tavrec::gc::ScannedMap<engine::GameObject*, engine::Vector2> m_Centres;
};

// Border and centre columns and rows of a nine-patch of 2-pixel borders over [from, to]: the
// positions of the cuts and their texture coordinates.
struct Cuts
{
    float at[4];
    float uv[4] = {0, 0.25f, 0.75f, 1};
};
Cuts CutsOver(float from, float to)
{
    return Cuts{{from, from + 2, to - 2, to}};
}

TEST_F(ImagePixelTest, ANinePatchSlicedAtThreeSizes)
{
    MakeNinePatch();
    const struct
    {
        float width, height;
    } sizes[] = {{16, 16}, {12, 8}, {6, 14}};
    for (const auto& size : sizes)
    {
        Ref<ui::Image> image = MakeImage(nullptr, -size.width / 2, -size.height / 2, size.width / 2, size.height / 2,
                                         engine::Color{1, 1, 1, 1});
        image->set_sprite(m_NinePatch.Get());
        image->set_type(ui::Image::ImageType::Sliced);
        const Cuts xs = CutsOver(-size.width / 2, size.width / 2), ys = CutsOver(-size.height / 2, size.height / 2);
        std::vector<ovrintest::RawTexturedQuad> parts;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                parts.push_back(Part(xs.at[x], ys.at[y], xs.at[x + 1], ys.at[y + 1], xs.uv[x], ys.uv[y], xs.uv[x + 1], ys.uv[y + 1]));
        const std::string name = "sliced-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
        ovrintest::ExpectSceneMatches(Draw(), ovrintest::RawTexturedQuadsFrame(parts.data(), int(parts.size()), {}), m_Folder, name);
        engine::Object::DestroyImmediate(image->get_gameObject());
    }
}

TEST_F(ImagePixelTest, ANinePatchTiledAtThreeSizes)
{
    MakeNinePatch();
    const struct
    {
        float width, height;
    } sizes[] = {{16, 16}, {14, 10}, {8, 8}};
    for (const auto& size : sizes)
    {
        const float left = -size.width / 2, bottom = -size.height / 2, right = size.width / 2, top = size.height / 2;
        Ref<ui::Image> image = MakeImage(nullptr, left, bottom, right, top, engine::Color{1, 1, 1, 1});
        image->set_sprite(m_NinePatch.Get());
        image->set_type(ui::Image::ImageType::Tiled);
        // The centre's 4-pixel tiles from the lower-left inner corner, the last of a row or column cut;
        // the borders along the edges keep their 2 pixels; the corners are drawn once.
        std::vector<ovrintest::RawTexturedQuad> parts;
        auto tileEnd = [](float from, float end) { return std::min(from + 4, end); };
        auto clip = [](float from, float to) { return 0.25f + 0.5f * (to - from) / 4; };
        for (float y = bottom + 2; y < top - 2; y += 4)
            for (float x = left + 2; x < right - 2; x += 4)
            {
                const float x1 = tileEnd(x, right - 2), y1 = tileEnd(y, top - 2);
                parts.push_back(Part(x, y, x1, y1, 0.25f, 0.25f, clip(x, x1), clip(y, y1)));
            }
        for (float y = bottom + 2; y < top - 2; y += 4)
        {
            const float y1 = tileEnd(y, top - 2);
            parts.push_back(Part(left, y, left + 2, y1, 0, 0.25f, 0.25f, clip(y, y1)));
            parts.push_back(Part(right - 2, y, right, y1, 0.75f, 0.25f, 1, clip(y, y1)));
        }
        for (float x = left + 2; x < right - 2; x += 4)
        {
            const float x1 = tileEnd(x, right - 2);
            parts.push_back(Part(x, bottom, x1, bottom + 2, 0.25f, 0, clip(x, x1), 0.25f));
            parts.push_back(Part(x, top - 2, x1, top, 0.25f, 0.75f, clip(x, x1), 1));
        }
        parts.push_back(Part(left, bottom, left + 2, bottom + 2, 0, 0, 0.25f, 0.25f));
        parts.push_back(Part(right - 2, bottom, right, bottom + 2, 0.75f, 0, 1, 0.25f));
        parts.push_back(Part(left, top - 2, left + 2, top, 0, 0.75f, 0.25f, 1));
        parts.push_back(Part(right - 2, top - 2, right, top, 0.75f, 0.75f, 1, 1));
        const std::string name = "tiled-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
        ovrintest::ExpectSceneMatches(Draw(), ovrintest::RawTexturedQuadsFrame(parts.data(), int(parts.size()), {}), m_Folder, name);
        engine::Object::DestroyImmediate(image->get_gameObject());
    }
}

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

// The middle half of the nine-patch's columns over the whole scene: u from 0.25 to 0.75, all rows.
TEST_F(ImagePixelTest, ARawImageThroughAUvRectangle)
{
    MakeNinePatch();
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("raw"));
    go->get_transform()->SetParent(m_Canvas->get_transform(), false);
    Ref<ui::RawImage> image = engine::ComponentAs<ui::RawImage>(go->AddComponent(engine::TypeObjectOf<ui::RawImage>()).Get());
    Ref<engine::RectTransform> rect = image->get_rectTransform();
    rect->set_anchorMin(engine::Vector2{0.5f, 0.5f});
    rect->set_anchorMax(engine::Vector2{0.5f, 0.5f});
    rect->set_sizeDelta(engine::Vector2{16, 16});
    image->set_material(m_Material.Get());
    image->set_texture(m_NinePatchTexture.Get());
    image->set_uvRect(engine::Rect{0.25f, 0, 0.5f, 1});
    const ovrintest::RawTexturedQuad shown = Part(-8, -8, 8, 8, 0.25f, 0, 0.75f, 1);
    ovrintest::ExpectSceneMatches(Draw(), ovrintest::RawTexturedQuadsFrame(&shown, 1, {}), m_Folder, "raw-image-uv-rect");
    EXPECT_EQ(GLErrorCount(), 0);
}
}

// Raw images: the quad over the rectangle with an odd shown size pulled in to keep texels whole, the
// uv rectangle, the native size, and which sets mark the image dirty.

#include "Managed/UI/Graphics/RawImage.tav.h"
#include "tests/UIToolkit/GraphicTestFixture.h"

#include <limits>

namespace uitest
{
namespace
{
// Checks the mesh, the native size and the dirty marks of raw images. The helpers make a texture
// of a given size and an image whose rectangle runs from -64 to 64 on both axes, and the expected
// corners are worked out from that range. Texture size times uv size gives the number of texels
// shown, on which both the quad and the native size depend. Some tests read the renderer after a
// frame, others call Fill directly on a list of their own.
class RawImageTest : public GraphicTest
{
protected:
    Ref<engine::Texture2D> MakeTexture(int32_t width, int32_t height)
    {
        auto texture = tavrec::vm::New<engine::Texture2D>(width, height);
        m_Made.push_back(texture.Get());
        return texture;
    }
    // A raw image over a 128 × 128 rectangle around its centre.
    Ref<RawImageProbe> MakeRawImage(engine::Texture* texture)
    {
        Ref<RawImageProbe> image = MakeGraphicOf<RawImageProbe>("raw", nullptr, 128, 128, engine::Vector2{0.5f, 0.5f});
        image->set_texture(texture);
        return image;
    }
};

// Each axis is treated by itself. With 63 texels shown the width becomes 63/64 of 128, which is
// 126, and the right edge lands at 62 while the left stays at -64. Each texel then covers exactly
// 2 units, where the full 128 would give an uneven 128/63.
TEST_F(RawImageTest, TheQuadCoversTheRectangleUnlessTheShownSizeIsOdd)
{
    const struct
    {
        int32_t width, height;
        engine::Rect uv;
        // Only the far edges are listed, because the near ones stay at -64 in every case.
        float xMax, yMax;
    } cases[] = {
        {64, 64, {0, 0, 1, 1}, 64, 64},
        {63, 64, {0, 0, 1, 1}, 62, 64},        // (63/64 - 0.5) × 128
        {64, 63, {0, 0, 1, 1}, 64, 62},
        {100, 100, {0.25f, 0, 0.5f, 1}, 64, 64}, // 50 × 100 shown: even
        {100, 100, {0, 0, 0.25f, 1}, 59.076923f, 64}, // 25 shown: (25/26 - 0.5) × 128
        {64, 64, {0, 0, 0, 1}, 64, 64},        // nothing shown: no 0/0 reaches a vertex
    };
    for (auto c : cases) // a copy: the rectangle's getters are not const
    {
        Ref<RawImageProbe> image = MakeRawImage(MakeTexture(c.width, c.height).Get());
        image->set_uvRect(c.uv);
        image->set_color(engine::Color{1, 0, 0, 1});
        Frame();
        const CanvasRenderer& drawn = RendererOf(image.Get());
        // Fatal, because the loop below reads four vertices by index.
        ASSERT_EQ(drawn.GetVertexCount(), 4) << c.width;
        const struct
        {
            // The corners run bottom left, top left, top right, bottom right. The uv values are
            // those of the whole uv rectangle even when the quad is pulled in, so no texel is cut
            // off.
            float x, y, u, v;
        } corners[] = {{-64, -64, c.uv.get_xMin(), c.uv.get_yMin()},
                       {-64, c.yMax, c.uv.get_xMin(), c.uv.get_yMax()},
                       {c.xMax, c.yMax, c.uv.get_xMax(), c.uv.get_yMax()},
                       {c.xMax, -64, c.uv.get_xMax(), c.uv.get_yMin()}};
        for (int i = 0; i < 4; ++i)
        {
            const UIVertex& vertex = drawn.GetVertices()[i];
            EXPECT_FLOAT_EQ(vertex.position.x, corners[i].x) << c.width << " corner " << i;
            EXPECT_FLOAT_EQ(vertex.position.y, corners[i].y) << c.width << " corner " << i;
            EXPECT_FLOAT_EQ(vertex.uv0.x, corners[i].u) << c.width << " corner " << i;
            EXPECT_FLOAT_EQ(vertex.uv0.y, corners[i].v) << c.width << " corner " << i;
            EXPECT_EQ(vertex.color.r, 255);
            EXPECT_EQ(vertex.color.g, 0);
        }
    }
}

// Six vertices are in the list beforehand. A fill that appended would leave ten, so the count of 4
// and a first vertex at -64 show that the old ones are gone.
TEST_F(RawImageTest, AFillReplacesWhatTheListHeld)
{
    Ref<RawImageProbe> image = MakeRawImage(MakeTexture(8, 8).Get());
    auto list = tavrec::vm::New<tavrec::vm::corlib::List<engine::UIVertex>>();
    for (int i = 0; i < 6; ++i)
        list->Add(engine::UIVertex::simpleVert);
    image->Fill(list);
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Get(0).position.x, -64);
}

// The white texture stands in while it is live; without any live texture nothing is drawn or sized.
TEST_F(RawImageTest, WithoutATextureTheWhiteOneStandsInWhileThereIsOne)
{
    Ref<RawImageProbe> image = MakeRawImage(nullptr);
    Ref<engine::Texture> white = image->get_mainTexture();
    // Asks whether the texture is live, which a comparison of the reference with null would not
    // tell for a destroyed one. The test holds in either case, and the expectations below branch
    // on the answer.
    const bool live = engine::Object::op_Implicit(white);
    EXPECT_EQ(Drawn(image.Get()).GetVertexCount(), live ? 4 : 0);
    auto list = tavrec::vm::New<tavrec::vm::corlib::List<engine::UIVertex>>();
    // A single vertex tells the outcomes apart: 4 after a fill, 1 when the list is left alone, and
    // 0 if it had been cleared without being filled.
    list->Add(engine::UIVertex::simpleVert);
    image->Fill(list);
    EXPECT_EQ(list->Count(), live ? 4 : 1) << "no texture leaves the list as it was";
    image->SetNativeSize();
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().x, live ? static_cast<float>(white->get_width()) : 128);
}

// The size is texture size times uv size, rounded to whole pixels: half of 63 is 31.5 and becomes
// 32, and a quarter of 64 is 16.
TEST_F(RawImageTest, TheNativeSizeIsTheShownPixelsAndMarksNothing)
{
    const struct
    {
        engine::Rect uv;
        float width, height;
    } cases[] = {{{0, 0, 1, 1}, 63, 64}, {{0, 0, 0.5f, 0.25f}, 32, 16}, {{0, 0, 0.25f, 1}, 16, 64}};
    for (const auto& c : cases)
    {
        Ref<RawImageProbe> image = MakeRawImage(MakeTexture(63, 64).Get());
        // The anchors start apart so that the call has something to bring together: the maximum
        // moves from (0.75, 1) to the minimum, (0.25, 0.5). With both at one point, sizeDelta is
        // the size itself.
        image->get_rectTransform()->set_anchorMin(engine::Vector2{0.25f, 0.5f});
        image->get_rectTransform()->set_anchorMax(engine::Vector2{0.75f, 1});
        image->set_uvRect(c.uv);
        image->SetNativeSize();
        Ref<engine::RectTransform> rect = image->get_rectTransform();
        EXPECT_EQ(rect->get_sizeDelta().x, c.width) << "15.75 rounds to 16";
        EXPECT_EQ(rect->get_sizeDelta().y, c.height);
        EXPECT_EQ(rect->get_anchorMax().x, 0.25f);
        EXPECT_EQ(rect->get_anchorMax().y, 0.5f);
        // The rectangle's own change marks the vertices; the call itself marks nothing.
        Frame();
        auto vertices = tavrec::vm::New<DirtyCounter>();
        // Registered only after the frame, so earlier marks are not counted. The second call sets
        // the size the rectangle already has, and a count above 0 could only come from the call
        // itself.
        image->RegisterDirtyVerticesCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(vertices));
        image->SetNativeSize();
        EXPECT_EQ(vertices->count, 0);
    }
    // A uv rectangle no rect transform can hold leaves the size alone.
    Ref<RawImageProbe> image = MakeRawImage(MakeTexture(4, 4).Get());
    // NaN times the texture's width is still NaN, and the 128 set by MakeRawImage stays.
    image->set_uvRect(engine::Rect{0, 0, std::numeric_limits<float>::quiet_NaN(), 1});
    image->SetNativeSize();
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().x, 128);
}

TEST_F(RawImageTest, OnlyAChangedTextureOrRectangleMarksTheImageDirty)
{
    Ref<engine::Texture2D> first = MakeTexture(4, 4);
    Ref<engine::Texture2D> second = MakeTexture(4, 4);
    Ref<RawImageProbe> image = MakeRawImage(first.Get());
    Frame();
    auto vertices = tavrec::vm::New<DirtyCounter>();
    auto material = tavrec::vm::New<DirtyCounter>();
    image->RegisterDirtyVerticesCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(vertices));
    image->RegisterDirtyMaterialCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(material));

    // The same texture and the uv rectangle a new image already has: neither set may count as a
    // change.
    image->set_texture(first);
    image->set_uvRect(engine::Rect{0, 0, 1, 1});
    EXPECT_EQ(vertices->count, 0);
    EXPECT_EQ(material->count, 0);
    // A new texture marks vertices and material once each, while the uv change below marks the
    // vertices only, which leaves the counts at 2 and 1.
    image->set_texture(second);
    EXPECT_EQ(vertices->count, 1);
    EXPECT_EQ(material->count, 1);
    EXPECT_EQ(image->get_mainTexture().Get(), second.Get());
    image->set_uvRect(engine::Rect{0, 0, 1, 0.5f});
    EXPECT_EQ(vertices->count, 2);
    EXPECT_EQ(material->count, 1);

    // A destroyed texture equals none: setting none changes nothing, and the white texture is drawn.
    engine::Object::DestroyImmediate(second.Get());
    EXPECT_NE(image->get_mainTexture().Get(), second.Get());
    image->set_texture(nullptr);
    EXPECT_EQ(vertices->count, 2);
}
}
}

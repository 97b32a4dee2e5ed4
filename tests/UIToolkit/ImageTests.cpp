// Images, worked by hand from their rules: the drawing rectangle under preserved aspect, native and
// preferred sizes, border fitting, sliced and tiled quads, fills linear and radial, the load repair,
// the alpha hit test's mapping, and what bad sprites and canvases draw.

#include "Managed/Engine/Rendering/SpriteDataUtility.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "tests/UIToolkit/GraphicTestFixture.h"

#include <cmath>
#include <limits>

namespace uitest
{
namespace
{
using ImageType = ui::Image::ImageType;
using FillMethod = ui::Image::FillMethod;

// Draws images of small, hand-picked sprites through the fixture's Drawn() and compares the quads
// in the canvas renderer with numbers worked out from the image's rules. Border fitting, the
// radial cut and the coordinate mapping are also called directly, with their inputs given as
// literals. Quads are four vertices each, and the corner helpers turn a quad's number into its
// opposite corners. Where a test writes a field behind the setters' back, it marks the image dirty
// or calls the load hook itself, since nothing else tells the image of the change.
class ImageTest : public GraphicTest
{
protected:
    // With the default pivot of (0, 0), vertex positions run from 0 up to the size, so the
    // expected numbers are plain distances from the left and bottom edges.
    Ref<ui::Image> MakeImage(engine::Sprite* sprite, float width, float height, engine::Vector2 pivot = engine::Vector2{0, 0},
                             engine::GameObject* parent = nullptr)
    {
        Ref<ui::Image> image = MakeGraphicOf<ui::Image>("image", parent, width, height, pivot);
        image->set_sprite(sprite);
        return image;
    }
    // Quad q's lower-left and upper-right corners.
    static const UIVertex& Low(const CanvasRenderer& renderer, int quad) { return renderer.GetVertices()[quad * 4]; }
    // Index 2 is the corner opposite index 0: quad 4 begins at vertex 16 and has its upper right
    // at 18. The quad must exist, so callers check the vertex count first.
    static const UIVertex& High(const CanvasRenderer& renderer, int quad) { return renderer.GetVertices()[quad * 4 + 2]; }
};

// A 2:1 sprite in a 100 x 100 rectangle keeps the width and halves the height to 50. The pivot
// decides where those 50 lie: centred they run from -25 to 25, with the pivot at the bottom from 0
// to 50.
TEST_F(ImageTest, PreservedAspectKeepsTheSpritesRatioAroundThePivot)
{
    Ref<engine::Sprite> wide = MakeSprite(200, 100);
    const struct
    {
        engine::Vector2 pivot;
        float yMin, yMax;
    } cases[] = {{{0.5f, 0.5f}, -25, 25}, {{0.5f, 0}, 0, 50}};
    for (const auto& c : cases)
    {
        Ref<ui::Image> image = MakeImage(wide.Get(), 100, 100, c.pivot);
        image->set_preserveAspect(true);
        const CanvasRenderer& drawn = Drawn(image.Get());
        ASSERT_EQ(drawn.GetVertexCount(), 4);
        // The horizontal pivot is 0.5 in both rows and the width is not reduced, so x runs from
        // -50 to 50 each time.
        EXPECT_FLOAT_EQ(Low(drawn, 0).position.x, -50);
        EXPECT_FLOAT_EQ(High(drawn, 0).position.x, 50);
        EXPECT_FLOAT_EQ(Low(drawn, 0).position.y, c.yMin);
        EXPECT_FLOAT_EQ(High(drawn, 0).position.y, c.yMax);
    }
}

TEST_F(ImageTest, NativeAndPreferredSizesAreTheSpritesOverThePixelsPerUnit)
{
    Ref<engine::GameObject> root = MakeObject("canvas");
    Ref<engine::Canvas> canvas = Add<engine::Canvas>(root.Get());
    canvas->set_referencePixelsPerUnit(100);
    Ref<engine::Sprite> sprite = MakeSprite(64, 32, Vector4f(4, 6, 8, 10), 200);
    Ref<ui::Image> image = MakeImage(sprite.Get(), 10, 10, engine::Vector2{0.5f, 0.5f}, root.Get());
    // Spreads the anchors apart, so that the check below can show the native size bringing the
    // maximum back onto the minimum.
    image->get_rectTransform()->set_anchorMax(engine::Vector2{1, 1});
    // The sprite's 200 over the canvas's 100 gives 2, and the sizes below are pixels over 2: 64 x
    // 32 becomes 32 x 16.
    EXPECT_EQ(image->get_pixelsPerUnit(), 2);
    image->SetNativeSize();
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().x, 32);
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().y, 16);
    EXPECT_EQ(image->get_rectTransform()->get_anchorMax().x, image->get_rectTransform()->get_anchorMin().x);
    EXPECT_EQ(image->get_preferredWidth(), 32);
    image->set_type(ImageType::Sliced);
    // Left and right borders, (4 + 8) / 2 = 6. The height is worked the same way from bottom and
    // top, (6 + 10) / 2 = 8.
    EXPECT_EQ(image->get_preferredWidth(), 6) << "the borders' minimum size, not the full width";
    EXPECT_EQ(image->get_preferredHeight(), 8);

    // A sprite of 0, negative, infinite or NaN pixels per unit has no usable quotient (the canvas keeps
    // its reference above 0): nothing changes or draws.
    ::Sprite* native = Native<::Sprite>(sprite.Get());
    for (float pixels : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        // Written straight into the native sprite, past the image, which is why the vertices are
        // marked dirty by hand before drawing.
        native->m_PixelsToUnits = pixels;
        // A size the sprite would not produce, so finding 7 afterwards proves that SetNativeSize
        // left the rectangle alone.
        image->get_rectTransform()->set_sizeDelta(engine::Vector2{7, 9});
        image->SetNativeSize();
        EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().x, 7) << pixels;
        EXPECT_EQ(image->get_preferredWidth(), 0) << pixels;
        image->SetVerticesDirty();
        EXPECT_EQ(Drawn(image.Get()).GetVertexCount(), 0) << pixels;
    }
}

// The left and right borders of 30 and 10 need 40. At a width of 20 both are scaled by 20 / 40 to
// 15 and 5, which keeps their ratio; at 40 they just fit and stay as they are; at 0 both become 0.
TEST_F(ImageTest, BordersThatDoNotFitAreScaledToFillTheAxis)
{
    const struct
    {
        float width, left, right;
    } cases[] = {{20, 15, 5}, {40, 30, 10}, {0, 0, 0}};
    for (const auto& c : cases)
    {
        const engine::Vector4 fitted =
            ui::Image::GetAdjustedBorders(engine::Vector4{30, 2, 10, 3}, engine::Rect{0, 0, c.width, 10});
        EXPECT_EQ(fitted.x, c.left) << c.width;
        EXPECT_EQ(fitted.z, c.right) << c.width;
        // Bottom and top need 2 + 3 = 5 of the 10 available, so this axis keeps its borders even
        // when the other one is scaled.
        EXPECT_EQ(fitted.y, 2) << "y fits";
    }
}

TEST_F(ImageTest, SlicedImagesDrawNineQuadsOrEightWithoutTheCentre)
{
    Ref<engine::Sprite> bordered = MakeSprite(40, 40, Vector4f(10, 10, 10, 10));
    Ref<ui::Image> image = MakeImage(bordered.Get(), 100, 60);
    image->set_type(ImageType::Sliced);
    const CanvasRenderer& nine = Drawn(image.Get());
    // Three columns by three rows of four vertices each.
    ASSERT_EQ(nine.GetVertexCount(), 36);
    // Column by column from the left, each from the bottom: the centre is quad 4.
    EXPECT_EQ(Low(nine, 4).position.x, 10);
    // The centre ends one border short of the far edges: 100 - 10 = 90 across and 60 - 10 = 50 up.
    EXPECT_EQ(High(nine, 4).position.x, 90);
    EXPECT_EQ(High(nine, 4).position.y, 50);
    image->set_fillCenter(false);
    // Eight quads are left, 8 x 4 = 32 vertices.
    EXPECT_EQ(Drawn(image.Get()).GetVertexCount(), 32);
    // Without borders a sliced image is a simple one.
    image->set_sprite(MakeSprite(40, 40));
    EXPECT_EQ(Drawn(image.Get()).GetVertexCount(), 4);
}

TEST_F(ImageTest, TilesAreCappedAtAHundredPerAxisAndTheLastOneIsCut)
{
    Ref<ui::Image> capped = MakeImage(MakeSprite(10, 10).Get(), 2000, 50);
    capped->set_type(ImageType::Tiled);
    // 10-unit tiles over 2000 × 50 would be 200 columns: tiles become 20 × 0.5.
    const CanvasRenderer& many = Drawn(capped.Get());
    // Both axes go to a hundred tiles, although only the width was over the limit; the height
    // alone would have needed just five rows.
    ASSERT_EQ(many.GetVertexCount(), 100 * 100 * 4);
    EXPECT_FLOAT_EQ(High(many, 0).position.x, 20);
    EXPECT_FLOAT_EQ(High(many, 0).position.y, 0.5f);

    Ref<engine::Sprite> sprite = MakeSprite(10, 10);
    // A width of 25 holds two whole tiles of 10 and half of a third, in a single row: three quads,
    // twelve vertices.
    Ref<ui::Image> cut = MakeImage(sprite.Get(), 25, 10);
    cut->set_type(ImageType::Tiled);
    const CanvasRenderer& row = Drawn(cut.Get());
    ASSERT_EQ(row.GetVertexCount(), 12);
    const engine::Vector4 inner = engine::sprites::DataUtility::GetInnerUV(sprite);
    const float ends[] = {10, 20, 25};
    for (int quad = 0; quad < 3; ++quad)
        EXPECT_FLOAT_EQ(High(row, quad).position.x, ends[quad]) << quad;
    // The last tile covers 5 of its 10 units, so its uv stops halfway as well. The picture is cut
    // there and not squeezed.
    EXPECT_FLOAT_EQ(High(row, 2).uv0.x, inner.x + (inner.z - inner.x) * 0.5f) << "the first half of the inner range";
}

// A horizontal fill of 0.25 over 100 units ends at 25. Radial90 turns 0.25 x 90 = 22.5 degrees,
// and 100 x tan(22.5) = 41.42 is where that line meets the top edge. Radial180 at 0.75 fills its
// first half completely, up to x = 50, and cuts the second, which makes two quads.
TEST_F(ImageTest, LinearAndRadialFillsCutTheRectangle)
{
    Ref<engine::Sprite> sprite = MakeSprite(100, 100);
    struct Case
    {
        FillMethod method;
        int origin;
        float amount;
        int vertices;
        float firstXMax; // of the first quad's upper-right corner
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, 4, 25},
        {FillMethod::Horizontal, 7, 0.25f, 4, 25}, // any origin but 1 fills from the left
        {FillMethod::Radial360, 0, 0.25f, 4, 50},  // one quarter
        {FillMethod::Radial180, 0, 0.75f, 8, 50},  // the left half whole, the right half cut
        {FillMethod::Radial90, 0, 0.25f, 4, 41.421356f},
        {FillMethod::Radial90, 9, 0.25f, 4, 41.421356f}, // an origin outside 0 to 3 draws as 0
        {FillMethod::Radial360, 0, 0.0005f, 0, 0},
        {FillMethod::Radial90, 0, 1, 4, 100},
    };
    for (const Case& c : cases)
    {
        Ref<ui::Image> image = MakeImage(sprite.Get(), 100, 100);
        image->set_type(ImageType::Filled);
        image->set_fillMethod(c.method);
        // Set after the method, because a change of method puts the origin back to 0.
        image->set_fillOrigin(c.origin);
        image->set_fillAmount(c.amount);
        const CanvasRenderer& drawn = Drawn(image.Get());
        ASSERT_EQ(drawn.GetVertexCount(), c.vertices) << static_cast<int>(c.method) << " " << c.amount;
        // An amount as small as 0.0005 draws no quad, so there is no first corner to read.
        if (c.vertices > 0)
        {
            EXPECT_NEAR(High(drawn, 0).position.x, c.firstXMax, 1e-3) << static_cast<int>(c.method);
        }
    }
}

// The cut rewrites both arrays in place and by the same fractions, so the uv corners, on a scale
// of 1, must end at a hundredth of the positions. The return value tells whether there is anything
// to draw.
TEST_F(ImageTest, ARadialCutAroundACornerMovesItsCornersByTheWedge)
{
    auto xy = tavrec::vm::ArrayOf<engine::Vector2>::New(4);
    auto uv = tavrec::vm::ArrayOf<engine::Vector2>::New(4);
    // Restores the corner order the cut works on: lower left, upper left, upper right, lower
    // right.
    auto reset = [](engine::Vector2* corners, float size) {
        corners[0] = {0, 0};
        corners[1] = {0, size};
        corners[2] = {size, size};
        corners[3] = {size, 0};
    };
    reset(xy->Data(), 100);
    reset(uv->Data(), 1);
    ASSERT_TRUE(ui::Image::RadialCut(xy, uv, 0.25f, true, 0));
    // The wedge opens from the left edge by 22.5 degrees. The upper-right corner slides along the
    // top to 41.42, and the lower-right one is moved onto the same point, so the quad becomes a
    // triangle.
    const float expected[4][2] = {{0, 0}, {0, 100}, {41.421356f, 100}, {41.421356f, 100}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(xy->Data()[i].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(xy->Data()[i].y, expected[i][1], 1e-3) << i;
        EXPECT_NEAR(uv->Data()[i].x, expected[i][0] / 100, 1e-5) << i;
    }
    // Counter-clockwise around an even corner above 0.999: whole, nothing moved; below 0.001: nothing.
    reset(xy->Data(), 100);
    EXPECT_TRUE(ui::Image::RadialCut(xy, uv, 0.9995f, false, 0));
    // Had the corner been cut, its x would have changed; 100 is the value the reset put there.
    EXPECT_EQ(xy->Data()[2].x, 100);
    EXPECT_FALSE(ui::Image::RadialCut(xy, uv, 0.0005f, false, 0));
}

// Linear fills accept the origins 0 and 1, radial ones 0 to 3. A bad origin becomes 0 and not the
// nearest good one: Radial360 with 4 loads as 0, not 3.
TEST_F(ImageTest, LoadingRepairsFillOriginsAndAmountsAndSettersClampAndReset)
{
    Ref<ui::Image> image = MakeImage(MakeSprite(10, 10), 10, 10);
    const struct
    {
        FillMethod method;
        int origin, repaired;
    } cases[] = {{FillMethod::Vertical, 2, 0}, {FillMethod::Horizontal, 1, 1}, {FillMethod::Radial90, 3, 3},
                 {FillMethod::Radial360, 4, 0}, {FillMethod::Radial180, -1, 0}};
    for (const auto& c : cases)
    {
        // The fields are written directly, as loading does, because the setters would clamp the
        // amount before the repair could be tested.
        image->m_FillMethod = c.method;
        image->m_FillOrigin = c.origin;
        image->m_FillAmount = 1.5f;
        image->OnAfterDeserialize();
        EXPECT_EQ(image->get_fillOrigin(), c.repaired) << static_cast<int>(c.method) << " " << c.origin;
        EXPECT_EQ(image->get_fillAmount(), 1);
    }
    // The loop's last row left the method at Radial180, so setting that method again is no change,
    // while Radial90 after it is one.
    image->set_fillOrigin(2);
    image->set_fillMethod(FillMethod::Radial180);
    EXPECT_EQ(image->get_fillOrigin(), 2) << "the same method keeps the origin";
    image->set_fillMethod(FillMethod::Radial90);
    EXPECT_EQ(image->get_fillOrigin(), 0);
    image->set_fillAmount(-3);
    EXPECT_EQ(image->get_fillAmount(), 0);
}

// The sprite is 40 wide with borders of 10, so its middle runs from 10 to 30. Points in the
// borders keep their distance to the nearer edge, 295 of 300 giving 40 - 5 = 35. Points between
// them are stretched over the middle when sliced and wrapped every 20 units when tiled.
TEST_F(ImageTest, TheHitTestMapsSlicedAndTiledPointsBackOntoTheSprite)
{
    Ref<engine::Sprite> sprite = MakeSprite(40, 40, Vector4f(10, 10, 10, 10));
    Ref<ui::Image> image = MakeImage(sprite.Get(), 300, 40);
    const struct
    {
        ImageType type;
        float width, x, mapped;
    } cases[] = {{ImageType::Sliced, 300, 155, 20.357143f}, // InverseLerp(10, 290, 155) of the middle 10 to 30
                 {ImageType::Sliced, 300, 295, 35},         // inside the far border: from the sprite's far edge
                 {ImageType::Sliced, 300, 5, 5},            // inside the near border
                 {ImageType::Tiled, 100, 45, 25},           // Repeat(45 - 10, 20) + 10
                 {ImageType::Simple, 300, 150, 20}};
    for (const auto& c : cases)
    {
        image->set_type(c.type);
        // The rectangle is passed in, so the tiled row can ask about a width of 100 while the
        // image itself is 300 wide.
        const engine::Vector2 mapped = image->MapCoordinate(engine::Vector2{c.x, 20}, engine::Rect{0, 0, c.width, 40});
        EXPECT_NEAR(mapped.x, c.mapped, 1e-4) << static_cast<int>(c.type) << " " << c.x;
    }
}

TEST_F(ImageTest, TransparentPixelsLetPointsThroughAndAnUnreadableTextureIsReported)
{
    // Left half transparent, right half opaque.
    auto texture = tavrec::vm::New<engine::Texture2D>(4, 2);
    m_Made.push_back(texture.Get());
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            texture->SetPixel(x, y, engine::Color{1, 1, 1, x < 2 ? 0.0f : 1.0f});
    texture->Apply();
    // Four texels over 200 units make each column 50 wide: x = 30 falls in the transparent first
    // column and x = 150 in the opaque half.
    Ref<ui::Image> image = MakeImage(MakeSprite(4, 2, Vector4f(0, 0, 0, 0), 100, texture.Get()).Get(), 200, 100);
    EXPECT_TRUE(image->IsRaycastLocationValid(engine::Vector2{10, 50}, nullptr)) << "a threshold of 1 samples nothing";
    image->set_eventAlphaThreshold(0.5f);
    // The alpha there is 0, below the threshold of 0.5, so the point passes through the image.
    EXPECT_FALSE(image->IsRaycastLocationValid(engine::Vector2{30, 50}, nullptr));
    EXPECT_TRUE(image->IsRaycastLocationValid(engine::Vector2{150, 50}, nullptr));

    // A rectangle of size 0 answers without sampling.
    image->get_rectTransform()->set_sizeDelta(engine::Vector2{0, 100});
    EXPECT_TRUE(image->IsRaycastLocationValid(engine::Vector2{0, 50}, nullptr));
    // Puts the size back, so that the next query gets past the empty-rectangle case and reaches
    // the texture.
    image->get_rectTransform()->set_sizeDelta(engine::Vector2{200, 100});

    Native<Texture2D>(texture.Get())->SetIsReadable(false);
    ovrintest::LogCapture log;
    // This point lies over a transparent texel and would be refused if it could be sampled. The
    // true shows that a texture that cannot be read counts as hit.
    EXPECT_TRUE(image->IsRaycastLocationValid(engine::Vector2{10, 50}, nullptr));
    // The message is checked in two pieces, which leaves open the text that stands between them.
    EXPECT_TRUE(log.HasMessageContaining("Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. "))
        << log.ConsoleText();
    EXPECT_TRUE(log.HasMessageContaining(" Also make sure to disable sprite packing for this sprite.")) << log.ConsoleText();
}

TEST_F(ImageTest, BadSpritesDrawNothingAndNothingNonFiniteReachesTheRectTransform)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float width, height, pixelsPerUnit;
        // Tells apart two kinds of bad sprite. One 0.4 pixels wide is too small to draw but still
        // has a finite native size, while a NaN width or an unusable pixels-per-unit value gives
        // no size at all.
        bool sized; // the native size is finite
    } cases[] = {{0.4f, 10, 100, true},  {10, 0.3f, 100, true},  {nan, 10, 100, false},
                 {10, 10, 0, false},     {10, 10, inf, false},   {10, 10, nan, false}};
    for (const auto& c : cases)
        for (ImageType type : {ImageType::Simple, ImageType::Sliced, ImageType::Tiled, ImageType::Filled})
        {
            Ref<ui::Image> image = MakeImage(MakeSprite(c.width, c.height, Vector4f(1, 1, 1, 1), c.pixelsPerUnit).Get(), 30, 20);
            image->set_type(type);
            EXPECT_EQ(Drawn(image.Get()).GetVertexCount(), 0) << c.width << " " << c.height << " " << c.pixelsPerUnit;
            image->SetNativeSize();
            const engine::Vector2 size = image->get_rectTransform()->get_sizeDelta();
            EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y));
            // The width starts at 30, a value none of these sprites has as its native width, so it
            // is still 30 exactly when SetNativeSize refused to write.
            EXPECT_EQ(size.x == 30, !c.sized) << c.width << " " << c.pixelsPerUnit;
        }
    // A NaN fill amount draws nothing.
    Ref<ui::Image> filled = MakeImage(MakeSprite(10, 10).Get(), 30, 20);
    filled->set_type(ImageType::Filled);
    filled->set_fillAmount(nan);
    EXPECT_EQ(Drawn(filled.Get()).GetVertexCount(), 0);
    // Without a sprite: the plain quad.
    filled->set_sprite(nullptr);
    // The image is still of the filled type with its NaN amount, so without a sprite neither of
    // them affects the drawing.
    EXPECT_EQ(Drawn(filled.Get()).GetVertexCount(), 4);
}
}
}

// Sprites: their bounds, UV rectangles and vertex UVs, their stored form; the outlines traced from their
// pixels, checked against Boost.Geometry on random masks; and the 2D polygon paths filled from them.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Particles/Sprites/Polygon2D.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteOutline.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostRing = bg::model::ring<BoostPoint, false>; // counter-clockwise

class SpriteTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    void TearDown() override
    {
        for (int32_t id : m_Objects)
            DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(id));
    }

    template <class T> T& Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object->GetInstanceID());
        return *object;
    }

    // An RGBA32 texture whose alpha at (x, y) is alpha(x, y); the colour channels are white.
    template <class Alpha> Texture2D& MakeTexture(int width, int height, Alpha&& alpha)
    {
        Texture2D& texture = Make<Texture2D>();
        EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* pixels = texture.GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* pixel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = alpha(x, y);
            }
        return texture;
    }

    // A sprite over the whole texture at one pixel a unit, its pivot at the lower-left corner.
    Sprite& MakeSprite(Texture2D& texture)
    {
        Sprite& sprite = Make<Sprite>();
        sprite.m_Rect = Rectf(0.0f, 0.0f, float(texture.GetDataWidth()), float(texture.GetDataHeight()));
        sprite.m_Offset = Vector2f(-sprite.m_Rect.width / 2.0f, -sprite.m_Rect.height / 2.0f);
        sprite.m_PixelsToUnits = 1.0f;
        sprite.GetRenderDataForEdit().texture = PPtr<Texture2D>(&texture);
        return sprite;
    }

    std::vector<int32_t> m_Objects;
};

std::vector<Vector2f> PathPoints(const Polygon2D& polygon, int index)
{
    const Vector2Array& path = polygon.GetPath(index);
    return std::vector<Vector2f>(path.begin(), path.end());
}

BoostRing RingOf(const std::vector<Vector2f>& points)
{
    BoostRing ring;
    for (const Vector2f& point : points)
        ring.push_back(BoostPoint(point.x, point.y));
    bg::correct(ring);
    return ring;
}
} // namespace

// --- Sprites ---

TEST_F(SpriteTest, BoundsFollowTheRectangleAndThePivot)
{
    Sprite& sprite = Make<Sprite>();
    sprite.m_Rect = Rectf(0.0f, 0.0f, 200.0f, 100.0f);
    AABB bounds = sprite.ComputeBounds();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), bounds.GetCenter());
    EXPECT_EQ(Vector3f(1.0f, 0.5f, 0.1f), bounds.GetExtent());
    sprite.m_Offset = Vector2f(-100.0f, -50.0f); // the pivot at the lower-left corner
    bounds = sprite.ComputeBounds();
    EXPECT_EQ(Vector3f(1.0f, 0.5f, 0.0f), bounds.GetCenter());
}

TEST_F(SpriteTest, VertexUVsComeFromTheTransformOnceTheTextureResolves)
{
    Texture2D& texture = MakeTexture(256, 256, [](int, int) { return 255; });
    Sprite& sprite = Make<Sprite>();
    SpriteRenderData& data = sprite.GetRenderDataForEdit();
    data.vertices = {{Vector3f(1.0f, 1.0f, 0.0f), {}}, {Vector3f(0.0f, 0.0f, 0.0f), {}}};
    data.uvTransform = Vector4f(100.0f, 0.0f, 100.0f, 0.0f);
    data.settingsRaw = kSpriteUVsFromTransform;
    data.uvDirty = true; // as after a read

    // Without a texture the refresh waits for one.
    data.RefreshUVs();
    EXPECT_TRUE(data.uvDirty);
    data.texture = PPtr<Texture2D>(&texture);
    sprite.AfterLoad(0);
    EXPECT_FALSE(data.uvDirty);
    EXPECT_FLOAT_EQ(0.390625f, data.vertices[0].uv.x);
    EXPECT_FLOAT_EQ(0.390625f, data.vertices[0].uv.y);

    // Marked stale by a texture-wide re-upload (through the textures' hook); without bit 7 the UVs are left alone.
    Texture::ReuploadAllTextures(false, false, false);
    EXPECT_TRUE(data.uvDirty);
    data.settingsRaw = 0;
    data.vertices[0].uv = Vector2f(0.0f, 0.0f);
    data.RefreshUVs();
    EXPECT_FALSE(data.uvDirty);
    EXPECT_EQ(0.0f, data.vertices[0].uv.x);
}

TEST_F(SpriteTest, UVRectanglesAndPaddingAreMeasuredOnTheUntrimmedRectangle)
{
    Texture2D& texture = MakeTexture(256, 128, [](int, int) { return 255; });
    Sprite& sprite = Make<Sprite>();
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 1.0f, 1.0f), sprite.GetOuterUV()); // no texture
    SpriteRenderData& data = sprite.GetRenderDataForEdit();
    data.texture = PPtr<Texture2D>(&texture);
    sprite.m_Rect = Rectf(0.0f, 0.0f, 40.0f, 20.0f);
    data.textureRect = Rectf(64.0f, 32.0f, 30.0f, 16.0f);
    data.textureRectOffset = Vector2f(6.0f, 1.0f);
    sprite.m_Border = Vector4f(8.0f, 4.0f, 10.0f, 5.0f);
    EXPECT_EQ(Vector4f(6.0f, 1.0f, 4.0f, 3.0f), sprite.GetPadding());
    const float w = float(texture.GetGLWidth()), h = float(texture.GetGLHeight());
    const Vector4f outer = sprite.GetOuterUV();
    EXPECT_FLOAT_EQ(64.0f / w, outer.x);
    EXPECT_FLOAT_EQ(48.0f / h, outer.w);
    const Vector4f inner = sprite.GetInnerUV();
    EXPECT_FLOAT_EQ((64.0f + 8.0f - 6.0f) / w, inner.x);
    EXPECT_FLOAT_EQ((32.0f + 4.0f - 1.0f) / h, inner.y);
    EXPECT_FLOAT_EQ((94.0f - (10.0f - 4.0f)) / w, inner.z);
    EXPECT_FLOAT_EQ((48.0f - (5.0f - 3.0f)) / h, inner.w);
}

TEST_F(SpriteTest, TheStoredFormComesBackAndAZeroScaleIsRefused)
{
    Sprite& written = Make<Sprite>();
    written.m_Rect = Rectf(1.0f, 2.0f, 3.0f, 4.0f);
    written.m_Border = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
    written.m_Extrude = 3;
    SpriteRenderData& data = written.GetRenderDataForEdit();
    data.vertices = {{Vector3f(1, 2, 3), Vector2f(7, 7)}, {Vector3f(4, 5, 6), {}}, {Vector3f(7, 8, 9), {}}};
    data.indices = {0, 1, 2};
    data.settingsRaw = 0x81;
    data.uvTransform = Vector4f(2, 3, 4, 5);
    Sprite& read = Make<Sprite>();
    ovrintest::ReadObject(read, ovrintest::WriteObject(written));
    EXPECT_EQ(written.m_Rect, read.m_Rect);
    EXPECT_EQ(written.m_Border, read.m_Border);
    EXPECT_EQ(3u, read.m_Extrude);
    const SpriteRenderData& back = read.GetRenderData();
    ASSERT_EQ(3u, back.vertices.size());
    EXPECT_EQ(Vector3f(7, 8, 9), back.vertices[2].pos);
    EXPECT_EQ(Vector2f(0, 0), back.vertices[0].uv); // only positions are stored
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), back.indices);
    EXPECT_EQ(0x81u, back.settingsRaw);
    EXPECT_EQ(Vector4f(2, 3, 4, 5), back.uvTransform);

    ovrintest::LogCapture log;
    written.m_PixelsToUnits = 0.0f;
    ovrintest::ReadObject(read, ovrintest::WriteObject(written));
    read.AfterLoad(0);
    EXPECT_EQ(Sprite::kDefaultPixelsToUnits, read.m_PixelsToUnits);
    EXPECT_TRUE(log.HasMessageContaining("invalid pixels-per-unit"));
}

// --- Outlines and polygon paths ---

TEST_F(SpriteTest, AnOpaqueSquareTracesToItsFourCorners)
{
    Texture2D& texture = MakeTexture(4, 4, [](int, int) { return 255; });
    Sprite& sprite = MakeSprite(texture);
    Polygon2D polygon;
    sprite.GenerateOutline(0.25f, 0, false, polygon);
    ASSERT_EQ(1, polygon.GetPathCount());
    EXPECT_EQ((std::vector<Vector2f>{{4, 4}, {0, 4}, {0, 0}, {4, 0}}), PathPoints(polygon, 0));

    // Offset and scale map area pixels to local units; the polygon's own offset shifts every point.
    sprite.m_Offset = Vector2f(0.0f, 0.0f);
    sprite.m_PixelsToUnits = 2.0f;
    polygon.SetFromSpriteOutline(sprite, Vector2f(0.5f, -1.0f), 0.25f, 0, false);
    EXPECT_EQ((std::vector<Vector2f>{{1.5f, 0.0f}, {-0.5f, 0.0f}, {-0.5f, -2.0f}, {1.5f, -2.0f}}),
              PathPoints(polygon, 0));
}

TEST_F(SpriteTest, AlphaAtTheToleranceIsTransparentAndHolesAreOptional)
{
    // A 24 × 24 ring: opaque except a 12 × 12 hole in the middle; the corner pixel at alpha 200 exactly.
    Texture2D& texture = MakeTexture(24, 24,
                                     [](int x, int y)
                                     {
                                         if (x == 0 && y == 0)
                                             return 200;
                                         return x >= 6 && x < 18 && y >= 6 && y < 18 ? 0 : 255;
                                     });
    Sprite& sprite = MakeSprite(texture);
    sprite.m_Extrude = 0;
    Polygon2D polygon;
    sprite.GenerateOutline(1.0f, 200, false, polygon);
    ASSERT_EQ(1, polygon.GetPathCount());
    sprite.GenerateOutline(1.0f, 200, true, polygon);
    ASSERT_EQ(2, polygon.GetPathCount());
    // The outer path turns counter-clockwise, the hole clockwise and inside it.
    const BoostRing outer = RingOf(PathPoints(polygon, 0));
    std::vector<Vector2f> holePoints = PathPoints(polygon, 1);
    double signedArea = 0.0;
    for (size_t i = 0; i < holePoints.size(); ++i)
    {
        const Vector2f& a = holePoints[i];
        const Vector2f& b = holePoints[(i + 1) % holePoints.size()];
        signedArea += double(a.x) * b.y - double(b.x) * a.y;
    }
    EXPECT_LT(signedArea, 0.0);
    for (const Vector2f& point : holePoints)
        EXPECT_TRUE(bg::within(BoostPoint(point.x, point.y), outer));
}

TEST_F(SpriteTest, RandomMasksAreEnclosedByTheirOuterPaths)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round)
    {
        const int width = 8 + int(random() % 40), height = 8 + int(random() % 40);
        std::vector<uint8_t> alpha(size_t(width) * size_t(height));
        // Blobs: a few discs of opaque pixels.
        for (int blob = 0; blob < 4; ++blob)
        {
            const int cx = int(random() % uint32_t(width)), cy = int(random() % uint32_t(height));
            const int r = 1 + int(random() % 6);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        alpha[size_t(y) * size_t(width) + size_t(x)] = 255;
        }
        Texture2D& texture = MakeTexture(
            width, height, [&](int x, int y) { return alpha[size_t(y) * size_t(width) + size_t(x)]; });
        Sprite& sprite = MakeSprite(texture);
        Polygon2D polygon;
        sprite.GenerateOutline(1.0f, 0, true, polygon);
        std::vector<BoostRing> outers;
        for (int i = 0; i < polygon.GetPathCount(); ++i)
        {
            const std::vector<Vector2f> points = PathPoints(polygon, i);
            ASSERT_GE(points.size(), 3u);
            for (const Vector2f& point : points)
            {
                EXPECT_EQ(std::floor(point.x), point.x); // whole area pixels
                EXPECT_GE(point.x, 0.0f);
                EXPECT_LE(point.x, float(width));
            }
            outers.push_back(RingOf(points));
        }
        // Every opaque pixel centre lies inside some path (holes do not cover opaque pixels here).
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (alpha[size_t(y) * size_t(width) + size_t(x)] != 0)
                {
                    bool enclosed = false;
                    for (const BoostRing& ring : outers)
                        enclosed |= bg::within(BoostPoint(x + 0.5, y + 0.5), ring);
                    EXPECT_TRUE(enclosed) << "round " << round << " pixel " << x << ", " << y;
                }
        DestroyObjectImmediate(&sprite);
        m_Objects.pop_back();
    }
}

TEST_F(SpriteTest, ARectanglePastTheTextureAndUnreadablePixelsAreHandled)
{
    Texture2D& texture = MakeTexture(8, 8, [](int, int) { return 255; });
    Sprite& sprite = MakeSprite(texture);
    sprite.m_Rect = Rectf(-4.0f, -4.0f, 20.0f, 20.0f); // reaches past every edge
    Polygon2D polygon;
    sprite.GenerateOutline(0.25f, 0, false, polygon);
    ASSERT_EQ(1, polygon.GetPathCount());
    EXPECT_EQ(4u, polygon.GetPath(0).Size());

    // A texture without pixels: the error, and the polygon as it was.
    Texture2D& empty = Make<Texture2D>();
    sprite.GetRenderDataForEdit().texture = PPtr<Texture2D>(&empty);
    ovrintest::LogCapture log;
    polygon.Reset();
    sprite.GenerateOutline(0.25f, 0, false, polygon);
    EXPECT_TRUE(log.HasMessageContaining("could not read texture pixel data"));
    EXPECT_EQ(1, polygon.GetPathCount());
    // No texture at all: nothing happens; from the outline the polygon keeps no paths.
    sprite.GetRenderDataForEdit().texture = PPtr<Texture2D>();
    polygon.SetFromSpriteOutline(sprite, Vector2f(0, 0), 0.25f, 0, false);
    EXPECT_EQ(0, polygon.GetPathCount());
}

TEST_F(SpriteTest, PolygonPathsStartSquareResizeAndRefuseIndicesOutside)
{
    Polygon2D polygon;
    ASSERT_EQ(1, polygon.GetPathCount());
    EXPECT_EQ((std::vector<Vector2f>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}), PathPoints(polygon, 0));
    polygon.ResizePaths(3);
    EXPECT_EQ(4u, polygon.GetPath(0).Size());
    EXPECT_EQ(0u, polygon.GetPath(2).Size());

    const Vector2f triangle[3] = {{0, 0}, {1, 0}, {0, 1}};
    polygon.ResizePaths(0);
    polygon.SetPath(0, triangle, 3);
    ASSERT_EQ(1, polygon.GetPathCount());
    EXPECT_EQ(3u, polygon.GetPath(0).Size());
    ovrintest::LogCapture log;
    polygon.SetPath(1, triangle, 3);
    polygon.SetPath(-1, triangle, 3);
    EXPECT_EQ(2u, log.CountMessagesContaining("Failed setting path. Index is out of bounds."));
    EXPECT_EQ(1, polygon.GetPathCount());
}

TEST_F(SpriteTest, SimplificationStopsOneBelowItsTarget)
{
    // A convex outline: detail 0.25 targets a quarter of the points and ends one below; detail 0 goes on
    // until no corner can be pushed out (neighbour normals more than a right angle apart stop it).
    std::vector<OutlinePoint> circle(40);
    for (size_t i = 0; i < circle.size(); ++i)
    {
        const float angle = float(i) * 6.2831853f / 40.0f;
        circle[i].x = 50.0f + 40.0f * std::cos(angle);
        circle[i].y = 50.0f + 40.0f * std::sin(angle);
    }
    OutlinePath path;
    path.Build(circle, 100, 100, '-', 5000.0f, 0.0f); // a hole is not clipped to its bounds
    const size_t built = path.GetPoints().size();
    ASSERT_GE(built, 20u);
    path.Simplify(1.0f - 0.25f);
    EXPECT_EQ(size_t(float(built) * 0.25f) - 1, path.GetPoints().size());
    path.Simplify(1.0f);
    EXPECT_GE(path.GetPoints().size(), 4u);
    EXPECT_LT(path.GetPoints().size(), size_t(float(built) * 0.25f) - 1);
    path.Simplify(0.75f); // starting again from the built points gives the same
    EXPECT_EQ(size_t(float(built) * 0.25f) - 1, path.GetPoints().size());
}

TEST_F(SpriteTest, ManhattanDistancesAndContourDirections)
{
    std::vector<bool> mask(5 * 3);
    mask[1 * 5 + 2] = true;
    const std::vector<uint32_t> distances = ComputeManhattanDistances(mask, 5, 3);
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 2, 3}), distances);
    // From a to b: the code of a seen from b, plus one.
    EXPECT_EQ(1, ContourDirection(Vector2f(-1, 0), Vector2f(0, 0)));
    EXPECT_EQ(5, ContourDirection(Vector2f(1, 0), Vector2f(0, 0)));
    EXPECT_EQ(-1, ContourDirection(Vector2f(3, 3), Vector2f(3, 3)));
}

TEST_F(SpriteTest, TinyAndThinShapesTraceOnlyPathsOfThreePointsOrMore)
{
    // Single pixels, one-pixel lines and diagonal touches trace the shortest contours there are.
    struct Case
    {
        const char* name;
        int width, height;
        bool (*opaque)(int x, int y);
    };
    const Case cases[] = {
        {"one pixel", 1, 1, [](int, int) { return true; }},
        {"a lone pixel", 5, 5, [](int x, int y) { return x == 2 && y == 2; }},
        {"a row", 6, 1, [](int, int) { return true; }},
        {"a column", 1, 6, [](int, int) { return true; }},
        {"a diagonal", 5, 5, [](int x, int y) { return x == y; }},
        {"scattered pixels", 7, 7, [](int x, int y) { return (x + 3 * y) % 5 == 0; }},
    };
    for (const Case& c : cases)
        for (uint32_t extrude : {0u, 1u})
            for (float detail : {0.0f, 0.5f, 1.0f, -1.0f})
            {
                Texture2D& texture =
                    MakeTexture(c.width, c.height, [&](int x, int y) { return c.opaque(x, y) ? 255 : 0; });
                Sprite& sprite = MakeSprite(texture);
                sprite.m_Extrude = extrude;
                Polygon2D polygon;
                sprite.GenerateOutline(detail, 0, true, polygon);
                for (int i = 0; i < polygon.GetPathCount(); ++i)
                    EXPECT_GE(polygon.GetPath(i).Size(), 3u)
                        << c.name << ", extrude " << extrude << ", detail " << detail << ", path " << i;
            }
}

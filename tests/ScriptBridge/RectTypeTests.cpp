// The managed Rect: edges that move one side only, half-open containment, negative sizes, and
// exact == against Equals with NaN equal to itself.

#include "Managed/Engine/Math/Rect.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"

#include <cstring>
#include <limits>

namespace ovrintest
{
namespace
{
using ovrinengine::Rect;
using ovrinengine::Vector2;
using ovrinengine::Vector3;

constexpr float kRectNaN = std::numeric_limits<float>::quiet_NaN();

Rect MakeRect(float x, float y, float width, float height)
{
    // Ctor is called like an ordinary method on an existing value, so a zeroed Rect has to come
    // first.
    Rect r{};
    r.Ctor(x, y, width, height);
    return r;
}

tavrec::vm::ManagedObject* BoxedRect(Rect value)
{
    // Equals, GetHashCode and ToString are tested on this boxed form, while op_Equality takes the
    // bare struct.
    return static_cast<tavrec::vm::ManagedObject*>(tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<Rect>(), &value));
}

class RectTypeTest : public ::testing::Test
{
protected:
    void SetUp() override { StartBridgeForTests(); }
};

TEST_F(RectTypeTest, EdgeSettersKeepTheOppositeEdge)
{
    Rect r = MakeRect(10, 20, 30, 40);
    EXPECT_EQ(r.get_xMax(), 40.0f);
    EXPECT_EQ(r.get_yMax(), 60.0f);
    // x goes from 10 to 15 and the width to 40 - 15 = 25, so xMax stays 40.
    r.set_xMin(15);
    EXPECT_TRUE(r.get_x() == 15 && r.get_width() == 25 && r.get_xMax() == 40);
    r.set_yMin(70);  // past the bottom edge: the height turns negative, the edge stays
    EXPECT_TRUE(r.get_y() == 70 && r.get_height() == -10 && r.get_yMax() == 60);
    // Here x stays 15 and the width becomes 5 - 15 = -10; it is not clamped at zero.
    r.set_xMax(5);
    EXPECT_TRUE(r.get_x() == 15 && r.get_width() == -10);
    r.set_yMax(100);
    EXPECT_TRUE(r.get_y() == 70 && r.get_height() == 30);
    // Half the signed size is added to the position, so y is 0 + -4 / 2 = -2.
    const Vector2 center = MakeRect(0, 0, 3, -4).get_center();
    EXPECT_TRUE(center.x == 1.5f && center.y == -2);
    Rect copy{};
    copy.Ctor(r);
    EXPECT_TRUE(Rect::op_Equality(copy, r));
    copy.Set(1, 2, 3, 4);
    EXPECT_TRUE(copy.get_position().x == 1 && copy.get_position().y == 2 && copy.get_size().x == 3 && copy.get_size().y == 4);
}

TEST_F(RectTypeTest, ContainsIsHalfOpenAndEmptyForNegativeSizes)
{
    const Rect r = MakeRect(0, 0, 10, 10);
    const struct
    {
        Rect rect;
        float x, y;
        bool inside;
    } cases[] = {
        {r, 0, 0, true},      {r, 9.999f, 5, true},      {r, 10, 5, false},     {r, 5, 10, false},
        {r, -0.001f, 5, false}, {r, kRectNaN, 5, false}, {MakeRect(10, 10, -10, -10), 5, 5, false},
        {MakeRect(0, 0, 0, 0), 0, 0, false},             {MakeRect(0, 0, kRectNaN, 1), 0, 0, false},
    };
    // The point (10, 5) is out because the far edge is excluded. With position 10 and size -10 a
    // point would have to be at least 10 and below 0, so none fits, not even (5, 5) between the
    // edges. NaN fails each ordered comparison.
    for (auto row : cases)
    {
        EXPECT_EQ(row.rect.Contains(Vector2{row.x, row.y}), row.inside) << row.x << ", " << row.y;
        // The Vector3 overload ignores z, so even 1e30 must not change the answer.
        EXPECT_EQ(row.rect.Contains(Vector3{row.x, row.y, 1e30f}), row.inside) << row.x << ", " << row.y;
    }
}

TEST_F(RectTypeTest, EqualityIsExactAndEqualsTakesNaNAsEqual)
{
    const Rect a = MakeRect(1, 2, 3, 4);
    EXPECT_TRUE(Rect::op_Equality(a, MakeRect(1, 2, 3, 4)));
    // 4.000001f is a different float from 4, so a comparison with a tolerance would fail here.
    EXPECT_TRUE(Rect::op_Inequality(a, MakeRect(1, 2, 3, 4.000001f)));
    EXPECT_TRUE(Rect::op_Equality(MakeRect(0.0f, 0, 0, 0), MakeRect(-0.0f, 0, 0, 0)));
    const Rect nan = MakeRect(1, 2, kRectNaN, 4);
    EXPECT_FALSE(Rect::op_Equality(nan, nan));
    EXPECT_TRUE(BoxedRect(nan)->Equals(BoxedRect(nan)));
    EXPECT_FALSE(BoxedRect(a)->Equals(BoxedRect(MakeRect(1, 2, 4, 3))));
    EXPECT_FALSE(BoxedRect(a)->Equals(nullptr));
    // x and width are hashed first and second, then y and height.
    const auto bits = [](float f) { int32_t i; std::memcpy(&i, &f, 4); return i; };
    // The left shift goes through uint32_t so that the top bits drop off without signed overflow:
    // 3.0f is 0x40400000 and becomes 0x01000000.
    EXPECT_EQ(BoxedRect(a)->GetHashCode(),
              bits(1) ^ int32_t(uint32_t(bits(3)) << 2) ^ (bits(2) >> 2) ^ (bits(4) >> 1));
}

TEST_F(RectTypeTest, ToStringNamesTheFieldsWithTwoDecimals)
{
    EXPECT_EQ(ScriptingStringToUtf8(BoxedRect(MakeRect(1, -2.5f, 3.126f, 0))->ToString()), "(x:1.00, y:-2.50, width:3.13, height:0.00)");
}
}
}

// The managed Bounds, Ray, Plane and LayerMask: centre-and-extents arithmetic, the engine's box
// queries (faces inside, -1 from inside a box, no distance written on a miss), the normalising
// constructors, the plane ray cast and the layer names of the tag manager.

#include "Managed/Engine/Math/Bounds.h"
#include "Managed/Engine/Math/LayerMask.h"
#include "Managed/Engine/Math/Plane.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cmath>
#include <limits>
#include <string>

namespace ovrintest
{
namespace
{
using ovrinengine::Bounds;
using ovrinengine::LayerMask;
using ovrinengine::Plane;
using ovrinengine::Ray;
using ovrinengine::Vector3;

// NaN compares unequal to everything, itself included, so the results it reaches are checked with
// std::isnan or the managed Equals, not with Is.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The managed constructors are Ctor members: values are made through them as New does.
Bounds MakeBounds(Vector3 center, Vector3 size)
{
    // The braces zero the fields first, since Ctor is an ordinary member call on an existing value
    // and not a C++ constructor.
    Bounds b{};
    b.Ctor(center, size);
    return b;
}
Ray MakeRay(Vector3 origin, Vector3 direction)
{
    Ray r{};
    r.Ctor(origin, direction);
    return r;
}
// Compares exactly, without tolerance: the inputs of these tests are picked so that the results
// are exact floats. A NaN component makes the answer false.
bool Is(Vector3 v, float x, float y, float z)
{
    return v.x == x && v.y == y && v.z == z;
}
// Puts the value in a managed object, so that Equals, GetHashCode and ToString are reached as a
// script reaches them on an object.
template <class T> tavrec::vm::ManagedObject* Boxed(T value)
{
    return static_cast<tavrec::vm::ManagedObject*>(tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<T>(), &value));
}
std::string Text(TavrecString* text)
{
    return tavrec::vm::String::ToUtf8(text);
}

// Needs the script runtime but no clock or game objects, so it does not build on BridgeTest. The
// layer test registers a name in the tag manager that all tests share, and TearDown puts the
// defaults back so that the name cannot reach a later test.
class BoundsRayPlaneTest : public ::testing::Test
{
protected:
    void SetUp() override { StartBridgeForTests(); }
    void TearDown() override { TagManager::ResetDefaultTagsAndLayers(); }
};

TEST_F(BoundsRayPlaneTest, BoundsKeepCentreAndExtents)
{
    Bounds box = MakeBounds(Vector3{0, 0, 0}, Vector3{2, 2, 2});
    EXPECT_TRUE(Is(box.get_extents(), 1, 1, 1));
    EXPECT_TRUE(Is(box.get_size(), 2, 2, 2));
    EXPECT_TRUE(Is(box.get_min(), -1, -1, -1) && Is(box.get_max(), 1, 1, 1));
    // The box spans -1 to 1 on x; taking in 3 makes that -1 to 3, so the centre moves to 1 and the
    // extent grows to 2.
    box.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(Is(box.get_center(), 1, 0, 0) && Is(box.get_extents(), 2, 1, 1));
    // The minimum stays where it was: x from -1 to 5 has centre 2 and extent 3.
    box.set_max(Vector3{5, 1, 1});
    EXPECT_TRUE(Is(box.get_center(), 2, 0, 0) && Is(box.get_extents(), 3, 1, 1));
    // The amount is added to the size, so each extent grows by half of it: 3 becomes 4 and 1
    // becomes 2.
    box.Expand(2);
    EXPECT_TRUE(Is(box.get_extents(), 4, 2, 2));
    box.Expand(Vector3{0, -4, 0}); // negative extents are kept as the formula gives them
    EXPECT_TRUE(Is(box.get_extents(), 4, 0, 2));
    Bounds other = MakeBounds(Vector3{10, 0, 0}, Vector3{2, 2, 2});
    // Joins (-2, 0, -2)..(6, 0, 2) with (9, -1, -1)..(11, 1, 1), taking the smaller minimum and
    // the larger maximum on each axis.
    box.Encapsulate(other);
    EXPECT_TRUE(Is(box.get_min(), -2, -1, -2) && Is(box.get_max(), 11, 1, 2));

    // Touching faces intersect; a gap on any axis does not.
    const Bounds unit = MakeBounds(Vector3{0, 0, 0}, Vector3{2, 2, 2});
    // The first pair shares the plane x = 1. In the second, z ends at 1 and starts again at 1.5.
    EXPECT_TRUE(Bounds(unit).Intersects(MakeBounds(Vector3{2, 0, 0}, Vector3{2, 2, 2})));
    EXPECT_FALSE(Bounds(unit).Intersects(MakeBounds(Vector3{0, 0, 2.5f}, Vector3{2, 2, 2})));
    // A NaN point is taken by Encapsulate (the comparisons fail) and spreads by the float rules.
    Bounds nan = unit;
    nan.Encapsulate(Vector3{kNaN, 0, 0});
    EXPECT_TRUE(std::isnan(nan.get_center().x));
}

TEST_F(BoundsRayPlaneTest, BoundsQueriesOfTheEngine)
{
    Bounds box = MakeBounds(Vector3{0, 0, 0}, Vector3{2, 2, 2});
    // The distance is squared and measured to the nearest point of the box, 0 inside: (2, 2, 0)
    // lies 1 beyond on both x and y, giving 1 + 1 = 2, and (0, -1.5, 0) lies 0.5 beyond, giving
    // 0.25.
    const struct
    {
        Vector3 point;
        bool contains;
        float sqrDistance;
    } points[] = {
        {{1, 1, 1}, true, 0},     {{0, 0, 0}, true, 0},      {{2, 0, 0}, false, 1},
        {{2, 2, 0}, false, 2},    {{3, 0, 0}, false, 4},     {{0, -1.5f, 0}, false, 0.25f},
        {{kInfinity, 0, 0}, false, kInfinity},
    };
    for (const auto& row : points)
    {
        EXPECT_EQ(box.Contains(row.point), row.contains) << row.point.x << " " << row.point.y;
        EXPECT_EQ(box.SqrDistance(row.point), row.sqrDistance) << row.point.x << " " << row.point.y;
    }
    // Refused only by a comparison that holds: a NaN coordinate is inside.
    EXPECT_TRUE(box.Contains(Vector3{kNaN, 0, 0}));

    // The distance runs along the normalised direction to the entry face: from x = -5 to the face
    // at x = -1 is 4. The diagonal ray enters at (-1, -1, 0), 4 along each of two axes, which is
    // the square root of 32.
    const struct
    {
        Vector3 origin, direction;
        bool hit;
        float distance; // 99 when not written
    } rays[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 4},
        {{0, 0, 0}, {1, 0, 0}, true, -1},     // from inside: negative entry
        {{-5, 0, 0}, {-1, 0, 0}, false, 99},  // pointing away: distance untouched
        {{-5, 3, 0}, {1, 0, 0}, false, 99},
        {{-5, 0, 0}, {2, 0, 0}, true, 4},     // the ray normalises its direction
        {{-5, -5, 0}, {1, 1, 0}, true, std::sqrt(32.0f)},
    };
    for (const auto& row : rays)
    {
        // Set anew for each ray, so that a miss that wrote to it would show as something other
        // than 99.
        float distance = 99;
        EXPECT_EQ(box.IntersectRay(MakeRay(row.origin, row.direction), distance), row.hit) << row.origin.x << " " << row.direction.x;
        EXPECT_NEAR(distance, row.distance, 1e-5f) << row.origin.x << " " << row.direction.x;
        // The overload without a distance must give the same answer.
        EXPECT_EQ(box.IntersectRay(MakeRay(row.origin, row.direction)), row.hit);
    }
}

TEST_F(BoundsRayPlaneTest, BoundsEqualityHashAndText)
{
    const Bounds a = MakeBounds(Vector3{1, 2, 3}, Vector3{2, 4, 6});
    Bounds close = a;
    // 3.000001f is a different float from 3, so the operator shows its tolerance here while Equals
    // tells the two apart.
    close.set_center(Vector3{1, 2, 3.000001f});
    EXPECT_TRUE(Bounds::op_Equality(a, close));
    EXPECT_FALSE(Boxed(a)->Equals(Boxed(close)));
    Bounds nan = a;
    // With NaN the two comparisons swap roles: the operator finds the value unequal to itself, and
    // Equals finds it equal.
    nan.set_extents(Vector3{kNaN, 0, 0});
    EXPECT_TRUE(Bounds::op_Inequality(nan, nan));
    EXPECT_TRUE(Boxed(nan)->Equals(Boxed(nan)));
    EXPECT_EQ(Boxed(a)->GetHashCode(), Boxed(Bounds(a))->GetHashCode());
    EXPECT_EQ(Text(Boxed(a)->ToString()), "Center: (1.0, 2.0, 3.0), Extents: (1.0, 2.0, 3.0)");
    Bounds copy = a;
    // The format applies to each number, so F2 gives two decimals where the default gives one.
    EXPECT_EQ(Text(copy.ToString(tavrec::vm::String::New("F2"))), "Center: (1.00, 2.00, 3.00), Extents: (1.00, 2.00, 3.00)");
}

TEST_F(BoundsRayPlaneTest, RaysNormaliseTheirDirection)
{
    Ray ray = MakeRay(Vector3{1, 2, 3}, Vector3{0, 0, 2});
    EXPECT_TRUE(Is(ray.get_direction(), 0, 0, 1));
    // Three units along the unit direction: z is 3 + 3 = 6. With the direction left at length 2 it
    // would be 9.
    EXPECT_TRUE(Is(ray.GetPoint(3), 1, 2, 6));
    // A zero direction stays zero instead of becoming NaN, and a length of 1e-5 is already short
    // enough to be treated the same way.
    EXPECT_TRUE(Is(MakeRay(Vector3{0, 0, 0}, Vector3{0, 0, 0}).get_direction(), 0, 0, 0));
    EXPECT_TRUE(Is(MakeRay(Vector3{0, 0, 0}, Vector3{0, 0, 1e-5f}).get_direction(), 0, 0, 0));
    EXPECT_EQ(Text(Boxed(ray)->ToString()), "Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)");
}

TEST_F(BoundsRayPlaneTest, PlanesAndTheirRayCast)
{
    Plane fromPoint{};
    // The distance is minus the dot product of the unit normal and the point: -(1 * 5) = -5.
    fromPoint.Ctor(Vector3{0, 2, 0}, Vector3{0, 5, 0});
    EXPECT_TRUE(Is(fromPoint.get_normal(), 0, 1, 0));
    EXPECT_EQ(fromPoint.get_distance(), -5);
    Plane threePoints{};
    // The normal is the cross product of the edges from the first point, (1, 0, 0) x (0, 0, 1) =
    // (0, -1, 0), so the order of the points decides which side it faces.
    threePoints.Ctor(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1});
    EXPECT_TRUE(Is(threePoints.get_normal(), 0, -1, 0));
    EXPECT_EQ(threePoints.get_distance(), 0);
    Plane shifted{};
    shifted.Ctor(Vector3{0, 0, 3}, Vector3{2, 0, 3}, Vector3{0, 2, 3});
    EXPECT_TRUE(Is(shifted.get_normal(), 0, 0, 1));
    EXPECT_EQ(shifted.get_distance(), -3);
    Plane collinear{};
    collinear.Ctor(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 0, 0});
    EXPECT_TRUE(Is(collinear.get_normal(), 0, 0, 0)); // a zero normal stays zero

    Plane ground{};
    ground.Ctor(Vector3{0, 1, 0}, 0.0f);
    // With the plane at y = 0, enter is minus the origin's height divided by the direction's y:
    // -10 / -1 = 10 downwards and -10 / 1 = -10 upwards. Only a positive value counts as a hit.
    const struct
    {
        Vector3 origin, direction;
        bool hit;
        float enter;
    } casts[] = {
        {{0, 10, 0}, {0, -1, 0}, true, 10},
        {{0, 10, 0}, {1, 0, 0}, false, 0},   // parallel
        {{0, 10, 0}, {0, 1, 0}, false, -10}, // behind the origin: enter still set
        {{0, 0, 0}, {0, -1, 0}, false, 0},   // on the plane: 0 is no hit
    };
    for (const auto& row : casts)
    {
        // Unlike the box query, the cast writes enter on a miss too, so 99 must not survive any
        // row.
        float enter = 99;
        EXPECT_EQ(ground.Raycast(MakeRay(row.origin, row.direction), enter), row.hit) << row.direction.y;
        EXPECT_EQ(enter, row.enter) << row.direction.y;
    }
}

TEST_F(BoundsRayPlaneTest, LayerMasksAndLayerNames)
{
    // The argument type selects the overload: the inner call makes a mask from the number and the
    // outer one turns it back.
    for (int32_t value : {0, -1, 5, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(LayerMask::op_Implicit(LayerMask::op_Implicit(value)), value);
    TagManager::ResetDefaultTagsAndLayers();
    TagManager::RegisterDefaultLayer(31, "Top");
    // Builds the managed string array a script would pass; a null name stays a null element.
    const auto names = [](std::initializer_list<const char*> list) {
        auto array = tavrec::vm::ArrayOf<tavrec::vm::StringRef>::New(int32_t(list.size()));
        int32_t i = 0;
        for (const char* name : list)
            array->Data()[i++] = name != nullptr ? tavrec::vm::String::New(name) : nullptr;
        return array;
    };
    EXPECT_EQ(LayerMask::GetMask(names({})), 0);
    EXPECT_EQ(LayerMask::GetMask(names({"Default", "Water"})), (1 << 0) | (1 << 4));
    // Layer 31 is the sign bit, so its mask is the smallest int32.
    EXPECT_EQ(LayerMask::GetMask(names({"Top"})), std::numeric_limits<int32_t>::min());
    // A name that names no layer (and a null one) adds no bit, where a shift by -1 would set bit 31.
    EXPECT_EQ(LayerMask::GetMask(names({"UI", "No such layer", nullptr, ""})), 1 << 5);
    EXPECT_EQ(ThrownBy([] { LayerMask::GetMask(nullptr); }), "NullReferenceException");

    EXPECT_EQ(LayerMask::NameToLayer(tavrec::vm::String::New("Ignore Raycast")), 2);
    // Names are matched with their case, and -1 stands for no match.
    EXPECT_EQ(LayerMask::NameToLayer(tavrec::vm::String::New("ignore raycast")), -1);
    EXPECT_EQ(LayerMask::NameToLayer(nullptr), -1);
    // Indices 31 and 3 are in range and log nothing; 32 and -1 each log one message, which makes
    // the final count 2.
    LogCapture log;
    EXPECT_EQ(Text(LayerMask::LayerToName(31)), "Top");
    EXPECT_EQ(Text(LayerMask::LayerToName(3)), "");
    EXPECT_EQ(log.CountMessagesContaining("Layer index out of bounds"), 0u);
    EXPECT_EQ(Text(LayerMask::LayerToName(32)), "");
    EXPECT_EQ(Text(LayerMask::LayerToName(-1)), "");
    EXPECT_EQ(log.CountMessagesContaining("Layer index out of bounds"), 2u);
}
}
}

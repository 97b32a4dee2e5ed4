// Typed value stores: their shape from descriptors, their defaults, and copies between stores.

#include "Runtime/Animation/corvalt/ValueArray.h"
#include "tests/Animation/PoseTestSupport.h"
#include "tests/Animation/TrackingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using animationtest::TrackingAllocator;

namespace
{
// A constant over caller-owned descriptors.
struct Descriptors
{
    std::vector<ValueConstant> values;
    ValueArrayConstant constant;
    explicit Descriptors(std::vector<ValueConstant> v) : values(std::move(v))
    {
        constant.m_ValueArray.m_Count = uint32_t(values.size());
        constant.m_ValueArray.m_Data.Set(values.empty() ? nullptr : values.data());
    }
    Descriptors(const Descriptors&) = delete;
};

ValueConstant Value(uint32_t id, uint32_t type, uint32_t index) { return {id, 0, type, index}; }

struct Sizes
{
    uint32_t b, i, f, p, q, s;
};

template <class Store>
Sizes SectionSizes(const Store& v)
{
    return {v.m_BoolValues.m_Count,     v.m_IntValues.m_Count,        v.m_FloatValues.m_Count,
            v.m_PositionValues.m_Count, v.m_QuaternionValues.m_Count, v.m_ScaleValues.m_Count};
}

void ExpectSizes(const Sizes& got, const Sizes& want)
{
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.i, want.i);
    EXPECT_EQ(got.f, want.f);
    EXPECT_EQ(got.p, want.p);
    EXPECT_EQ(got.q, want.q);
    EXPECT_EQ(got.s, want.s);
}
} // namespace

TEST(ValueArray, SectionsAreSizedByTypeCountsAndSkipTypesWithoutStorage)
{
    struct Case
    {
        const char* name;
        std::vector<ValueConstant> values;
        Sizes store, mask;
    };
    const Case cases[] = {
        {"empty", {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"triggers only", {Value(1, 9, 0), Value(2, 9, 1), Value(3, 9, 2)}, {3, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"codes 2, 5, 10 and 11 skipped",
         {Value(1, 2, 0), Value(2, 5, 0), Value(3, 10, 0), Value(4, 11, 0), Value(5, 1, 0)},
         {0, 0, 1, 0, 0, 0},
         {0, 0, 1, 0, 0, 0}},
        {"bool and trigger share a section",
         {Value(1, 4, 0), Value(2, 9, 1), Value(3, 3, 0), Value(4, 6, 0), Value(5, 7, 0), Value(6, 8, 0),
          Value(7, 8, 1)},
         {2, 1, 0, 1, 1, 2},
         {0, 1, 0, 1, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackingAllocator allocator;
        Descriptors d(c.values);
        ValueArray* store = ValueArray::Create(d.constant, allocator);
        ValueArrayMask* mask = ValueArrayMask::Create(d.constant, allocator);
        ASSERT_NE(store, nullptr);
        ASSERT_NE(mask, nullptr);
        ExpectSizes(SectionSizes(*store), c.store);
        ExpectSizes(SectionSizes(*mask), c.mask);
        EXPECT_TRUE(mask->m_BoolValues.m_Data.IsNull()) << "bools are never masked";
        // An empty section has no storage; a filled one has its own.
        EXPECT_EQ(store->m_BoolValues.m_Data.IsNull(), c.store.b == 0);
        EXPECT_EQ(store->m_ScaleValues.m_Data.IsNull(), c.store.s == 0);
        for (const bool* flag = mask->m_ScaleValues.Begin(); flag != mask->m_ScaleValues.End(); ++flag)
            EXPECT_FALSE(*flag);
        EXPECT_EQ(FindValueArrayConstantFault(d.constant), nullptr);
        EXPECT_EQ(FindValueArrayFault(*store, d.constant), nullptr);
        ValueArray::Destroy(store, allocator);
        ValueArrayMask::Destroy(mask, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
    TrackingAllocator allocator;
    ValueArray::Destroy(nullptr, allocator);
    ValueArrayMask::Destroy(nullptr, allocator);
    ValueArrayConstant::Destroy(nullptr, allocator);
}

TEST(ValueArray, FreshStoreHoldsTheDefaultsAtTheirAlignments)
{
    TrackingAllocator allocator;
    Descriptors d({Value(1, 7, 0), Value(2, 8, 0), Value(3, 6, 0), Value(4, 1, 0), Value(5, 3, 0), Value(6, 4, 0),
                   Value(7, 7, 1)});
    ValueArray* store = ValueArray::Create(d.constant, allocator);
    // The record, then bool, int, float at 1, 4, 4, then three vector sections at 16.
    EXPECT_EQ(allocator.m_Alignments, (std::vector<size_t>{4, 1, 4, 4, 16, 16, 16}));
    EXPECT_EQ(store->m_QuaternionValues[0], (float4{0, 0, 0, 1}));
    EXPECT_EQ(store->m_QuaternionValues[1], (float4{0, 0, 0, 1}));
    EXPECT_EQ(store->m_ScaleValues[0], (float4{1, 1, 1, 1}));
    EXPECT_EQ(store->m_PositionValues[0], (float4{0, 0, 0, 0}));
    EXPECT_EQ(store->m_FloatValues[0], 0.0f);
    EXPECT_EQ(store->m_IntValues[0], 0);
    EXPECT_FALSE(store->m_BoolValues[0]);
    ValueArray::Destroy(store, allocator);
}

TEST(ValueArray, ConstantsAreCreatedEmptyOrFromBindings)
{
    TrackingAllocator allocator;
    ValueArrayConstant* floats = ValueArrayConstant::CreateEmpty(kFloatType, 3, allocator);
    ASSERT_EQ(floats->m_ValueArray.m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const ValueConstant& v = floats->m_ValueArray[i];
        EXPECT_EQ(v.m_ID, 0u);
        EXPECT_EQ(v.m_TypeID, 0u);
        EXPECT_EQ(v.m_Type, 1u);
        EXPECT_EQ(v.m_Index, i);
    }
    ValueArrayConstant* none = ValueArrayConstant::CreateEmpty(kFloatType, 0, allocator);
    EXPECT_EQ(none->m_ValueArray.m_Count, 0u);
    EXPECT_TRUE(none->m_ValueArray.m_Data.IsNull());

    Descriptors source({{11, 5, 7, 0}, {12, 6, 1, 0}, {13, 7, 9, 0}});
    ValueArrayConstant* two = ValueArrayConstant::CreateFromBindings(source.constant, 2, allocator);
    ASSERT_EQ(two->m_ValueArray.m_Count, 2u);
    EXPECT_NE(two->m_ValueArray.Begin(), source.values.data()) << "records never share element arrays";
    EXPECT_EQ(two->m_ValueArray[1].m_ID, 12u);
    EXPECT_EQ(two->m_ValueArray[1].m_TypeID, 6u);
    ValueArrayConstant* clamped = ValueArrayConstant::CreateFromBindings(source.constant, 9, allocator);
    EXPECT_EQ(clamped->m_ValueArray.m_Count, 3u) << "never more than the source holds";

    // Without descriptor storage the constant is empty rather than a count over nothing.
    allocator.m_FailAfter = 1;
    ValueArrayConstant* starved = ValueArrayConstant::CreateEmpty(kFloatType, 4, allocator);
    ASSERT_NE(starved, nullptr);
    EXPECT_EQ(starved->m_ValueArray.m_Count, 0u);
    allocator.m_FailAfter = 0;
    EXPECT_EQ(ValueArray::Create(source.constant, allocator), nullptr);
    allocator.m_FailAfter = std::numeric_limits<int>::max();
    for (ValueArrayConstant* c : {floats, none, two, clamped, starved})
        ValueArrayConstant::Destroy(c, allocator);
}

TEST(ValueArray, CopyByIndexMapCopiesOnlyMatchingTypes)
{
    TrackingAllocator allocator;
    // Source: float, trigger, quaternion, int, code 5, position.
    Descriptors s({Value(1, 1, 0), Value(2, 9, 0), Value(3, 7, 0), Value(4, 3, 0), Value(5, 5, 0), Value(6, 6, 0)});
    // Destination in another order, with a float where the source's int maps to.
    Descriptors d({Value(3, 7, 0), Value(1, 1, 0), Value(2, 9, 0), Value(4, 1, 1), Value(5, 5, 0), Value(6, 6, 0),
                   Value(9, 8, 0)});
    ValueArray* a = ValueArray::Create(s.constant, allocator);
    ValueArray* b = ValueArray::Create(d.constant, allocator);
    a->m_FloatValues[0] = 2.5f;
    a->m_BoolValues[0] = true;
    a->m_QuaternionValues[0] = {0.5f, 0.5f, 0.5f, 0.5f};
    a->m_IntValues[0] = 42;
    a->m_PositionValues[0] = {1, 2, 3, 4};
    b->m_FloatValues[1] = 7.0f;
    b->m_PositionValues[0] = {9, 9, 9, 9};
    const int32_t map[] = {1, 2, 0, 3, 4, -1};
    ValueArray::CopyByIndexMap(s.constant, *a, d.constant, *b, map);
    EXPECT_EQ(b->m_FloatValues[0], 2.5f);
    EXPECT_TRUE(b->m_BoolValues[0]);
    EXPECT_EQ(b->m_QuaternionValues[0], (float4{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(b->m_FloatValues[1], 7.0f) << "an int never lands on a float";
    EXPECT_EQ(b->m_PositionValues[0], (float4{9, 9, 9, 9})) << "an unmapped value stays";
    EXPECT_EQ(b->m_ScaleValues[0], (float4{1, 1, 1, 1}));
    ValueArray::Destroy(a, allocator);
    ValueArray::Destroy(b, allocator);
}

TEST(ValueArray, CopyFromSkeletonPoseWritesTheMappedChannels)
{
    TrackingAllocator allocator;
    std::vector<skeleton::Node> nodes{{-1, -1}, {0, -1}};
    std::vector<uint32_t> ids{1, 2};
    std::vector<skeleton::Axes> axes;
    std::vector<xform> x{xform{{1, 2, 3, 0}, {0, 0, 1, 0}, {2, 2, 2, 1}}, xform{{4, 5, 6, 0}, {0, 1, 0, 0}, {3, 3, 3, 1}}};
    skeleton::Skeleton skeleton;
    skeleton::SkeletonPose pose;
    BindSkeleton(skeleton, nodes, ids, axes);
    BindPose(pose, x);
    Descriptors d({Value(1, 6, 0), Value(2, 6, 1), Value(3, 7, 0), Value(4, 8, 0)});
    ValueArray* store = ValueArray::Create(d.constant, allocator);
    const int32_t triples[] = {1, -1, 0, 0, 0, -1};
    ValueArray::CopyFromSkeletonPose(skeleton, pose, triples, *store);
    EXPECT_EQ(store->m_PositionValues[1], x[0].t);
    EXPECT_EQ(store->m_ScaleValues[0], x[0].s);
    EXPECT_EQ(store->m_PositionValues[0], x[1].t);
    EXPECT_EQ(store->m_QuaternionValues[0], x[1].q);
    ValueArray::Destroy(store, allocator);
}

TEST(ValueArray, StoredConstantsAndValuesAreChecked)
{
    struct Case
    {
        const char* name;
        std::vector<ValueConstant> values;
        bool sound;
    };
    const Case cases[] = {
        {"slots in range", {Value(1, 1, 1), Value(2, 1, 0), Value(3, 4, 0), Value(4, 9, 1)}, true},
        {"slot past its type's count", {Value(1, 1, 0), Value(2, 1, 2)}, false},
        {"bool slot counts triggers too", {Value(1, 4, 0), Value(2, 9, 2)}, false},
        {"no storage, any slot", {Value(1, 5, 99), Value(2, 10, 7)}, true},
    };
    for (const Case& c : cases)
    {
        Descriptors d(c.values);
        EXPECT_EQ(FindValueArrayConstantFault(d.constant) == nullptr, c.sound) << c.name;
    }

    TrackingAllocator allocator;
    Descriptors d({Value(1, 1, 0), Value(2, 7, 0)});
    ValueArray* store = ValueArray::Create(d.constant, allocator);
    EXPECT_EQ(FindValueArrayFault(*store, d.constant), nullptr);
    store->m_QuaternionValues[0].y = std::numeric_limits<float>::infinity();
    EXPECT_NE(FindValueArrayFault(*store, d.constant), nullptr);
    store->m_QuaternionValues[0].y = 0;
    store->m_FloatValues[0] = std::nanf("");
    EXPECT_NE(FindValueArrayFault(*store, d.constant), nullptr);
    Descriptors more({Value(1, 1, 0), Value(2, 1, 1), Value(3, 7, 0)});
    store->m_FloatValues[0] = 0;
    EXPECT_NE(FindValueArrayFault(*store, more.constant), nullptr) << "fewer values than descriptors";
    ValueArray::Destroy(store, allocator);
}

// Property override blocks: their add, set and find operations with the shape check and its
// message, colours in a linear project, and a block viewing command-stream data in place.

#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Blocks find records by bare integer id, so no property names need registering here.
constexpr int32_t kTint = 101, kGloss = 102, kMain = 103;
// Compared as a substring of the logged text, so the log line may carry more around it.
const char kMismatch[] = "The material property is different from already stored property.";

const float* vector16()
{
    // Static so that the returned pointer stays valid after the call. The values are a 4x4
    // identity.
    static const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return matrix;
}

// Makes the engine see a chosen colour space while the scope lives: 1 is linear and 0 is gamma.
struct ColorSpaceScope
{
    explicit ColorSpaceScope(int space)
    {
        s_Space = space;
        // The lambda captures nothing and reads a static member, so the query does not depend on
        // the lifetime of the scope object.
        SetColorSpaceQuery([] { return s_Space; });
    }
    // Clears the query instead of restoring an earlier one, so when scopes overlap, the first to
    // end turns the query off for both.
    ~ColorSpaceScope() { SetColorSpaceQuery(nullptr); }
    static inline int s_Space = 0;
};
}

TEST(PropertyOverrideBlock, SetsOfAnotherShapeLogTheMismatchAndKeepTheValue)
{
    ovrintest::LogCapture log;
    PropertyOverrideBlock block;
    block.AddFloat(kTint, 0.25f);
    const float vector[4] = {1, 2, 3, 4};
    // A float is stored as one row and one column, and a vector as one row and four columns. The
    // shapes differ, so the set only logs.
    block.SetVector(kTint, vector);
    block.SetTexture(kTint, 2, 9); // a float record is (1, 1): the texture takes it
    EXPECT_TRUE(log.HasMessageContaining(kMismatch));
    // The texture reused the float's record instead of adding a second one under the same id.
    ASSERT_EQ(block.GetRecords().Size(), 1u);
    EXPECT_EQ(block.GetRecords()[0].textureDimension, 2);

    // Without clearing, the check below would be satisfied by the message from the vector set
    // above.
    log.Clear();
    block.AddMatrix(kMain, vector16());
    // A 4x4 matrix does not pass for a four-column vector, neither for setting one component nor
    // for FindVector, which returns null.
    block.SetVectorComponent(kMain, 1.0f, 4, 0);
    EXPECT_TRUE(log.HasMessageContaining(kMismatch));
    EXPECT_EQ(block.FindVector(kMain), nullptr);
}

TEST(PropertyOverrideBlock, ComponentsFloatsAndFindsKeepTheirShapes)
{
    PropertyOverrideBlock block;
    // Setting one component of a missing id creates the whole 1x4 record, with the other three
    // components zero.
    block.SetVectorComponent(kTint, 0.5f, 4, 2);
    ASSERT_EQ(block.GetRecords().Size(), 1u);
    const PropertyOverrideRecord& record = block.GetRecords()[0];
    EXPECT_EQ(record.rows, 1);
    EXPECT_EQ(record.columns, 4);
    EXPECT_EQ(record.arraySize, 1);
    const float* tint = block.FindVector(kTint);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint[0], 0.0f);
    EXPECT_EQ(tint[1], 0.0f);
    EXPECT_EQ(tint[2], 0.5f);
    EXPECT_EQ(tint[3], 0.0f);
    EXPECT_EQ(block.FindFloat(kTint), nullptr) << "a vector is not a float";

    block.SetFloat(kGloss, 1.0f);
    // The second set finds the record and overwrites its value, so the block stays at two records.
    block.SetFloat(kGloss, 2.0f);
    EXPECT_EQ(block.GetRecords().Size(), 2u);
    ASSERT_NE(block.FindFloat(kGloss), nullptr);
    EXPECT_EQ(*block.FindFloat(kGloss), 2.0f);
    // Four words for the vector and one for the float. The float's offset is therefore 4, right
    // behind words 0 to 3.
    EXPECT_EQ(block.GetValues().Size(), 5u) << "values grow by the words of each shape";
    EXPECT_EQ(block.GetRecords()[1].valueOffset, 4);

    // Added twice: finds see the first record.
    block.AddFloat(kMain, 3.0f);
    // Add appends without searching for the id, unlike Set. The first record keeps answering, so a
    // repeated add does not change what finds return.
    block.AddFloat(kMain, 4.0f);
    EXPECT_EQ(*block.FindFloat(kMain), 3.0f);
}

TEST(PropertyOverrideBlock, ColoursAreLinearInALinearProjectAndReadBackInGamma)
{
    ColorSpaceScope linear(1);
    PropertyOverrideBlock block;
    // Conversion happens on the way in: 0.5 in gamma is ((0.5 + 0.055) / 1.055)^2.4, about 0.214
    // in linear. GetColor reverses it, while FindVector shows the stored value.
    block.AddColor(kTint, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const float* stored = block.FindVector(kTint);
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored[0], 0.214f, 0.001f);
    EXPECT_NEAR(stored[2], 0.214f, 0.001f);
    EXPECT_EQ(stored[3], 0.5f) << "alpha is never converted";
    ColorRGBAf color;
    ASSERT_TRUE(block.GetColor(kTint, color));
    EXPECT_NEAR(color.r, 0.5f, 0.001f);
    EXPECT_NEAR(color.a, 0.5f, 0.0001f);
    // A missing id is reported through the return value, so the colour should only be read after
    // true.
    EXPECT_FALSE(block.GetColor(kGloss, color));

    // Takes over the query while the linear scope is still open, so the second block stores 0.5
    // unchanged.
    ColorSpaceScope gamma(0);
    PropertyOverrideBlock plain;
    plain.AddColor(kTint, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(plain.FindVector(kTint)[0], 0.5f);
}

TEST(PropertyOverrideBlock, ABlockMadeFromStreamDataAnswersLikeItsSourceAndFreesNothing)
{
    PropertyOverrideBlock source;
    source.AddFloat(kGloss, 0.75f);
    const float vector[4] = {1, 2, 3, 4};
    source.AddVector(kTint, vector);
    source.AddTexture(kMain, 2, 77);
    // The result points into the source's own storage, so the source has to outlive it and every
    // block assigned from it.
    const MaterialPropertyRecords records = source.GetDeviceRecords();
    EXPECT_EQ(records.recordCount, 3u);
    // One word for the float, four for the vector and one for the texture. The texture record is
    // last and uses word 5, still inside the range.
    EXPECT_EQ(records.valueCount, 6u);
    EXPECT_TRUE(records.HoldsValueOf(records.records[2]));
    {
        // Scoped so that the view is destroyed before the source is read again.
        PropertyOverrideBlock view;
        view.AssignFromData(records.records, records.recordCount, records.values, records.valueCount);
        ASSERT_NE(view.FindFloat(kGloss), nullptr);
        EXPECT_EQ(view.FindFloat(kGloss), source.FindFloat(kGloss)) << "viewed in place";
        EXPECT_EQ(view.FindVector(kTint)[3], 4.0f);
    }
    // The source is intact after the view went (ASan would see a free of borrowed storage).
    EXPECT_EQ(*source.FindFloat(kGloss), 0.75f);

    ShaderPropertyRecord outside = records.records[0];
    // Valid offsets for a one-word value are 0 to 5 here; 6 is the first one past the end.
    outside.valueOffset = 6;
    EXPECT_FALSE(records.HoldsValueOf(outside)) << "a record past the values is refused by the device";
}

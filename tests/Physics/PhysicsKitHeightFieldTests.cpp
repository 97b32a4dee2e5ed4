// The physics kit's height fields: descriptions it refuses, samples read at any stride, the
// triangle materials and the tessellation flag, and a reload that keeps the object.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace PhysicsKit;
using physicstest::PhysicsKitTest;

constexpr uint32_t kFlag = HeightField::kTessellationFlag;

// A rows x columns grid whose raw height is 10 * row + column, with the given material bits.
std::vector<uint32_t> Grid(uint32_t rows, uint32_t columns, uint32_t bits)
{
    std::vector<uint32_t> samples(size_t(rows) * columns);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
            samples[column + size_t(row) * columns] = uint32_t(uint16_t(int16_t(10 * row + column))) | bits;
    return samples;
}

HeightFieldDesc Describe(uint32_t rows, uint32_t columns, const std::vector<uint32_t>& samples)
{
    HeightFieldDesc desc;
    desc.nbRows = rows;
    desc.nbColumns = columns;
    desc.samples = samples.data();
    desc.convexEdgeThreshold = 4.0f;
    return desc;
}

TEST_F(PhysicsKitTest, HeightFieldDescriptionsTheKitCannotTakeAreRefused)
{
    const std::vector<uint32_t> samples = Grid(4, 4, kFlag);
    struct Row
    {
        const char* what;
        void (*change)(HeightFieldDesc&);
    };
    const Row rows[] = {
        {"one row", [](HeightFieldDesc& d) { d.nbRows = 1; }},
        {"no columns", [](HeightFieldDesc& d) { d.nbColumns = 0; }},
        {"too many rows", [](HeightFieldDesc& d) { d.nbRows = (1u << 16) + 1; }},
        {"no samples", [](HeightFieldDesc& d) { d.samples = nullptr; }},
        {"stride 2", [](HeightFieldDesc& d) { d.sampleStride = 2; }},
        {"format 0", [](HeightFieldDesc& d) { d.format = 0; }},
        {"NaN threshold",
         [](HeightFieldDesc& d) { d.convexEdgeThreshold = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite thickness",
         [](HeightFieldDesc& d) { d.thickness = std::numeric_limits<float>::infinity(); }},
    };
    const uint32_t before = sdk->GetNbHeightFields();
    for (const Row& row : rows)
    {
        HeightFieldDesc desc = Describe(4, 4, samples);
        row.change(desc);
        ovrintest::LogCapture log;
        EXPECT_EQ(sdk->CreateHeightField(desc), nullptr) << row.what;
        EXPECT_EQ(sdk->GetNbHeightFields(), before) << row.what;
        EXPECT_TRUE(log.HasMessageContaining("height field description is invalid")) << row.what;
    }
}

TEST_F(PhysicsKitTest, HeightFieldSamplesKeepHeightsMaterialsAndTheirStride)
{
    // Material 5 on the first triangle, 130 masked to 2 on the second, the flag set.
    const uint32_t bits = 5u << 16 | 2u << 24 | kFlag;
    const std::vector<uint32_t> samples = Grid(3, 5, bits);
    HeightField* field = sdk->CreateHeightField(Describe(3, 5, samples));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetNbRows(), 3u);
    EXPECT_EQ(field->GetNbColumns(), 5u);
    EXPECT_EQ(field->GetHeight(2, 4), 24);
    EXPECT_EQ(field->GetTriangleMaterial(1, 1, 0), 5u);
    EXPECT_EQ(field->GetTriangleMaterial(1, 1, 1), 2u);
    EXPECT_TRUE(field->SplitsOnRisingDiagonal());

    // Samples 8 bytes apart, a negative height among them; the reload keeps the object.
    std::vector<uint32_t> wide(2 * 4 * 4, 0xDEADBEEFu);
    for (size_t i = 0; i < 16; ++i)
        wide[2 * i] = (i == 5 ? uint32_t(uint16_t(int16_t(-300))) : uint32_t(i)) | kFlag;
    HeightFieldDesc desc = Describe(4, 4, wide);
    desc.sampleStride = 8;
    ASSERT_TRUE(field->LoadFromDesc(desc));
    EXPECT_EQ(field->GetNbRows(), 4u);
    EXPECT_EQ(field->GetHeight(1, 1), -300);
    EXPECT_EQ(field->GetHeight(3, 3), 15);
    float height = 0.0f;
    ASSERT_TRUE(field->RaycastDown(1.0f, 1.0f, height));
    EXPECT_NEAR(height, -300.0f, 1e-3f);

    // A refused reload keeps the samples before it.
    ovrintest::LogCapture log;
    desc.nbColumns = 1;
    EXPECT_FALSE(field->LoadFromDesc(desc));
    EXPECT_EQ(field->GetNbColumns(), 4u);
    EXPECT_EQ(field->GetHeight(1, 1), -300);
    sdk->ReleaseHeightField(*field);
}

TEST_F(PhysicsKitTest, HeightFieldCellsSplitOnTheDiagonalTheFlagNames)
{
    // One 2 x 2 cell with only (1, 0) raised: either side of the rising diagonal tells the splits apart.
    struct Row
    {
        uint32_t flag;
        float row, column, expected;
    };
    const Row rows[] = {
        {kFlag, 0.6f, 0.2f, 400.0f}, // below the rising diagonal: 1000 * (a - b)
        {kFlag, 0.2f, 0.6f, 0.0f},   // above it: the raised corner is not part of the triangle
        {0, 0.6f, 0.2f, 600.0f},     // the falling diagonal: 1000 * a before it
        {0, 0.2f, 0.6f, 200.0f},
    };
    for (const Row& row : rows)
    {
        std::vector<uint32_t> samples = {row.flag, row.flag, 1000u | row.flag, row.flag};
        HeightField* field = sdk->CreateHeightField(Describe(2, 2, samples));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->SplitsOnRisingDiagonal(), row.flag != 0);
        float height = -1.0f;
        ASSERT_TRUE(field->RaycastDown(row.row, row.column, height));
        EXPECT_NEAR(height, row.expected, 1e-2f) << row.flag << " " << row.row << ", " << row.column;
        sdk->ReleaseHeightField(*field);
    }
}
} // namespace

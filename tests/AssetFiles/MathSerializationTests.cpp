// The math records, curves and gradients through the engine's own transfers: type trees and binary forms.

#include "tests/ObjectModel/SerializeTestSupport.h"

#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ObjectModel/Math/Gradient.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace serializetest;

namespace
{
// Steps an iterator to the child, so index must be below the child count; the tests assert that
// count first.
const TypeTreeNode& Child(const TypeTreeNode& node, size_t index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}

// An unknown path fails the test but still yields an empty node, static so that the returned
// reference stays valid and the remaining checks can run.
const TypeTreeNode& Path(const TypeTreeNode& node, const char* path)
{
    const TypeTreeNode* found = TypeTreeFindChildByPath(node, path);
    EXPECT_NE(found, nullptr) << path;
    static const TypeTreeNode missing;
    return found ? *found : missing;
}
}

TEST(MathSerialization, GradientTypeTree)
{
    Gradient gradient;
    TypeTreeNode tree;
    GenerateTypeTree(gradient, tree);
    EXPECT_EQ(tree.m_Type, "Gradient");
    // Eight colours, eight colour times from index 8, eight alpha times from index 16, then the
    // two key counts.
    ASSERT_EQ(tree.m_Children.size(), 26u);
    const TypeTreeNode& key0 = Child(tree, 0);
    EXPECT_EQ(key0.m_Name, "key0");
    EXPECT_EQ(key0.m_Type, "ColorRGBA");
    EXPECT_EQ(key0.m_MetaFlags & kMetaHidden, uint32_t(kMetaHidden));
    ASSERT_EQ(key0.m_Children.size(), 1u);
    EXPECT_EQ(Child(key0, 0).m_Name, "rgba");
    EXPECT_EQ(Child(key0, 0).m_Type, "unsigned int");
    EXPECT_EQ(key0.m_ByteSize, 4);
    EXPECT_EQ(Child(tree, 8).m_Name, "ctime0");
    EXPECT_EQ(Child(tree, 8).m_Type, "UInt16");
    EXPECT_EQ(Child(tree, 8).m_ByteSize, 2);
    EXPECT_EQ(Child(tree, 16).m_Name, "atime0");
    const TypeTreeNode& alphaCount = Child(tree, 25);
    EXPECT_EQ(alphaCount.m_Name, "m_NumAlphaKeys");
    EXPECT_EQ(alphaCount.m_Type, "UInt8");
    EXPECT_EQ(alphaCount.m_ByteSize, 1);
    // The last field carries the align flag, which shows on the parent as kMetaAnyChildAligned.
    // The padding is not part of the parent's size: 8 * 4 + 8 * 2 + 8 * 2 + 2 = 66.
    EXPECT_EQ(alphaCount.m_MetaFlags, uint32_t(kMetaHidden | kMetaAlignAfter));
    EXPECT_EQ(tree.m_MetaFlags & kMetaAnyChildAligned, uint32_t(kMetaAnyChildAligned));
    EXPECT_EQ(tree.m_ByteSize, 66);
}

TEST(MathSerialization, GradientBinaryFormAndBoundedCounts)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    std::vector<uint8_t> bytes = WriteField(gradient);
    // The 66 bytes of fields plus 2 of padding, up to the next multiple of 4.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
    // The colour key count lies behind 32 bytes of colours and 32 of times; a new gradient has 2.
    EXPECT_EQ(bytes[64], 2);

    bytes[64] = 200; // more colour keys than the record holds
    bytes[65] = 1;   // too few alpha keys
    Gradient read;
    // Bad counts do not change how much is read, as the arrays have a fixed length. The counts are
    // brought into range afterwards: 200 becomes kMaxKeys and 1 becomes 2.
    EXPECT_EQ(ReadField(bytes, read), 68u);
    EXPECT_EQ(read.GetNumColorKeys(), Gradient::kMaxKeys);
    EXPECT_EQ(read.GetNumAlphaKeys(), 2);
    // Only key 0 was given alpha 4, so the second alpha key, added to reach two, repeats the first
    // one's alpha.
    EXPECT_EQ(read.m_Keys[1].a, 4);
    OptimizedGradient optimized;
    OptimizedGradient::Build(read, optimized);
    EXPECT_LE(optimized.keyCount, uint32_t(OptimizedGradient::kMaxKeys));
}

TEST(MathSerialization, CurveTypeTreeAndRoundTrip)
{
    AnimationCurve curve;
    Keyframe a(0, 1), b(2, 5);
    a.outSlope = 3;
    curve.AddKey(a);
    curve.AddKey(b);
    curve.SetPreInfinity(2);
    curve.SetPostInfinity(4);

    TypeTreeNode tree;
    GenerateTypeTree(curve, tree);
    EXPECT_EQ(tree.m_Type, "AnimationCurve");
    EXPECT_EQ(tree.m_Version, 2);
    EXPECT_EQ(Path(tree, "m_Curve").m_Type, "vector");
    EXPECT_EQ(Path(tree, "m_Curve.Array.data").m_Type, "Keyframe");
    for (const char* field : {"time", "value", "inSlope", "outSlope"})
        EXPECT_EQ(Path(tree, (std::string("m_Curve.Array.data.") + field).c_str()).m_Type, "float") << field;
    EXPECT_EQ(Path(tree, "m_PreInfinity").m_Type, "int");
    EXPECT_EQ(Path(tree, "m_PostInfinity").m_ByteSize, 4);

    std::vector<uint8_t> bytes = WriteField(curve);
    // A 4-byte key count, two keys of four floats each, and two 4-byte wrap modes: 44 bytes.
    EXPECT_EQ(bytes.size(), 4 + 2 * 16 + 8u);
    AnimationCurve read;
    // Evaluated while still empty, so that the read has to leave the cache reset: its time must be
    // kInfinity below, or a result from the old keys could be answered.
    read.Evaluate(1);
    ReadField(bytes, read);
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetKey(0).outSlope, 3.0f);
    // The setters were given 2 and 4, while the getters answer in the internal modes: 2 comes back
    // as repeat and 4 as ping-pong.
    EXPECT_EQ(read.GetPreInfinity(), kInternalWrapModeRepeat);
    EXPECT_EQ(read.GetPostInfinity(), kInternalWrapModePingPong);
    EXPECT_EQ(read.GetCache().time, kInfinity);
    EXPECT_EQ(read.Evaluate(1.25f), curve.Evaluate(1.25f));

    Vector3Curve vectors;
    TypeTreeNode vectorTree;
    GenerateTypeTree(vectors, vectorTree);
    EXPECT_EQ(Path(vectorTree, "m_Curve.Array.data.value").m_Type, "Vector3f");
    EXPECT_EQ(Path(vectorTree, "m_Curve.Array.data.inSlope.z").m_Type, "float");
}

TEST(MathSerialization, MatrixTypeTreeNamesRowsThenColumns)
{
    Matrix4x4f m = Matrix4x4f::identity;
    TypeTreeNode tree;
    GenerateTypeTree(m, tree);
    EXPECT_EQ(tree.m_Type, "Matrix4x4f");
    // Children are listed by row * 4 + column, but byte positions follow memory, column * 4 + row.
    // So e01 is child 1 at byte 16.
    ASSERT_EQ(tree.m_Children.size(), 16u);
    EXPECT_EQ(Child(tree, 1).m_Name, "e01");
    EXPECT_EQ(Child(tree, 4).m_Name, "e10");
    EXPECT_EQ(Child(tree, 1).m_BytePosition, int32_t(4 * sizeof(float))); // e01 is memory index 4
    EXPECT_EQ(tree.m_ByteSize, 64);
}

namespace
{
// T's fields read from bytes 4 on, in a range of rangeSize bytes, through blocks of blockSize.
template <class T>
T ReadFromOffsetFour(const std::vector<uint8_t>& bytes, size_t blockSize, size_t rangeSize)
{
    RecordingCacher cacher(bytes, blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 4, rangeSize);
    T value;
    // A value no test data contains, so a field the transfer leaves untouched cannot pass for one
    // it set to zero.
    for (int i = 0; i < int(sizeof(T) / sizeof(float)); ++i)
        value[i] = -99.0f;
    transfer.Transfer(value, "value");
    transfer.GetCachedReader().End();
    // Checked after End, when the reader must have given back each block it locked.
    EXPECT_EQ(cacher.locks, 0);
    return value;
}

// A vector or rotation reads as its fields one by one would, wherever its bytes end: whole in one
// block or across two, and in a range cut inside it the fields before the cut, zeros from the cut
// field on and one bounds message naming the cut field's end.
template <class T>
void ExpectReadAsItsFields(const char* typeName)
{
    SCOPED_TRACE(typeName);
    // Reading starts at byte 4, so field i is values[1 + i]. The 7 in front and the 5 at the end
    // are never expected, which exposes a read shifted by a field.
    const float values[] = {7.0f, 1.5f, -2.0f, 3.25f, 4.0f, 5.0f};
    std::vector<uint8_t> bytes(sizeof values);
    std::memcpy(bytes.data(), values, sizeof values);
    const int fieldCount = int(sizeof(T) / sizeof(float));
    // Blocks of 64 bytes hold all the data; blocks of 8 end at bytes 8 and 16, so both types cross
    // a block boundary.
    for (const size_t blockSize : {size_t(64), size_t(8)})
        for (size_t rangeSize = 0; rangeSize <= sizeof(T); ++rangeSize)
        {
            SCOPED_TRACE("block size " + std::to_string(blockSize) + ", range " + std::to_string(rangeSize));
            // Made anew for each range size, so the entry counts below start from zero.
            ovrintest::LogCapture log;
            const T read = ReadFromOffsetFour<T>(bytes, blockSize, rangeSize);
            // Field i counts only if all its 4 bytes fit. With a range of 6, field 0 reads 1.5 and
            // the fields from 1 on read 0, although 2 bytes of field 1 are there.
            for (int i = 0; i < fieldCount; ++i)
                EXPECT_EQ(read[i], size_t(i + 1) * 4 <= rangeSize ? values[1 + i] : 0.0f) << "field " << i;
            if (rangeSize == sizeof(T))
            {
                EXPECT_EQ(log.EntryCount(), 0u);
                continue;
            }
            // The end of the first field that does not fit, counted from the start of the data. A
            // range of 6 gives 4 + (1 + 1) * 4 = 12, so the message says 12 > 10; a range of 4,
            // which ends exactly between fields, gives 12 > 8.
            const size_t cutFieldEnd = 4 + (rangeSize / 4 + 1) * 4;
            EXPECT_EQ(log.EntryCount(), 1u);
            EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds! " + std::to_string(cutFieldEnd) + " > " +
                                                 std::to_string(4 + rangeSize) + "]"));
        }
}
}

TEST(MathSerialization, VectorsAndRotationsReadAsTheirFieldsWhereverTheirBytesEnd)
{
    ExpectReadAsItsFields<Vector3f>("Vector3f");
    ExpectReadAsItsFields<Quaternionf>("Quaternionf");
}

/*
 * Checks which fields the math records hand to a transfer function, in what order, and which bytes
 * result. FieldsOf runs a value through a FieldRecorder to get names, and FloatsOf runs it through
 * a ByteWriter to get the written numbers. The matrix test also reads its bytes back through a
 * ByteReader.
 */
#include "tests/ObjectModel/MathTestSupport.h"
#include "tests/ObjectModel/MathTransferDoubles.h"

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Rect.h"

using namespace mathtest;

namespace
{
// Takes a copy because Transfer also serves for reading and so needs an object it may change;
// callers can then pass temporaries and constants.
template <class T>
std::vector<std::string> FieldsOf(T value)
{
    FieldRecorder recorder;
    value.Transfer(recorder);
    return recorder.Fields();
}

template <class T>
std::vector<float> FloatsOf(T value)
{
    ByteWriter writer;
    value.Transfer(writer);
    // Fits only records made up wholly of floats.
    std::vector<float> floats(writer.Bytes().size() / sizeof(float));
    std::memcpy(floats.data(), writer.Bytes().data(), writer.Bytes().size());
    return floats;
}
}

TEST(MathTransfer, RecordsListTheirFieldsInOrder)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(FieldsOf(Vector2f(1, 2)), (Names{"x", "y"}));
    EXPECT_EQ(FieldsOf(Vector3f(1, 2, 3)), (Names{"x", "y", "z"}));
    EXPECT_EQ(FieldsOf(Vector4f(1, 2, 3, 4)), (Names{"x", "y", "z", "w"}));
    EXPECT_EQ(FieldsOf(Quaternionf(1, 2, 3, 4)), (Names{"x", "y", "z", "w"}));
    EXPECT_EQ(FieldsOf(Rectf(1, 2, 3, 4)), (Names{"x", "y", "width", "height"}));
    // A nested record is listed first with its type, then its own fields under its path.
    EXPECT_EQ(FieldsOf(AABB::zero), (Names{"m_Center : Vector3f", "m_Center/x", "m_Center/y", "m_Center/z",
                                           "m_Extent : Vector3f", "m_Extent/x", "m_Extent/y", "m_Extent/z"}));
    EXPECT_EQ(FloatsOf(Quaternionf(1, 2, 3, 4)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(FloatsOf(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(MathTransfer, MatrixIsWrittenRowByRow)
{
    Matrix4x4f m;
    // Each element holds its memory index, so a written value tells where it came from: e01,
    // second in the file, holds 4.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    std::vector<std::string> names = FieldsOf(m);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[0], "e00");
    EXPECT_EQ(names[1], "e01");
    EXPECT_EQ(names[4], "e10");
    EXPECT_EQ(names[15], "e33");
    // Memory indices 0, 4, 8, 12, 1, 5, ... in file order.
    EXPECT_EQ(FloatsOf(m), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));

    ByteWriter writer;
    m.Transfer(writer);
    Matrix4x4f back;
    // Cleared so that an element the reader skips shows up as a difference.
    back.SetZero();
    ByteReader reader(writer.Bytes());
    back.Transfer(reader);
    ExpectBitwiseEqual(back, m);
}

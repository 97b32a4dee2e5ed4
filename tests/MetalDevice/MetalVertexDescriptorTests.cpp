/*
 * Asks the device's cache for vertex descriptors and reads the attributes and layouts back from
 * the fake Metal objects as text. The requests name the channels a shader reads, the channels a
 * mesh has and the texture generation masks; the cache answers with a descriptor and whether it
 * needs the default stream. In the tests mesh data comes from buffer 1 and missing channels from
 * buffer 5. The last test checks the table that turns a channel format and dimension into a Metal
 * vertex format.
 */
#include "tests/Support/MetalTestPlatform.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
// The values stay strings because that is how the fake reports properties. One that was never set
// is an empty string, which differs from "0".
struct Attribute
{
    std::string format, offset, bufferIndex;
    bool operator==(const Attribute& other) const
    {
        return format == other.format && offset == other.offset && bufferIndex == other.bufferIndex;
    }
};
struct Layout
{
    std::string stride, stepFunction, stepRate;
    bool operator==(const Layout& other) const
    {
        return stride == other.stride && stepFunction == other.stepFunction && stepRate == other.stepRate;
    }
};
// Lets gtest print the values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Attribute& a)
{
    return out << "{" << a.format << ", " << a.offset << ", " << a.bufferIndex << "}";
}
std::ostream& operator<<(std::ostream& out, const Layout& l)
{
    return out << "{" << l.stride << ", " << l.stepFunction << ", " << l.stepRate << "}";
}

class MetalVertexDescriptorTest : public MetalDeviceFixture
{
protected:
    // Walks from the descriptor to its "attributes" array, then to the element at the index. An
    // index the descriptor leaves unused gives three empty strings.
    Attribute AttributeAt(metal::Id descriptor, int index)
    {
        metal::Id element = fake.ObjectProperty(fake.ObjectProperty(descriptor, "attributes"), std::to_string(index));
        return {fake.Property(element, "format"), fake.Property(element, "offset"), fake.Property(element, "bufferIndex")};
    }
    Layout LayoutAt(metal::Id descriptor, int index)
    {
        metal::Id element = fake.ObjectProperty(fake.ObjectProperty(descriptor, "layouts"), std::to_string(index));
        return {fake.Property(element, "stride"), fake.Property(element, "stepFunction"), fake.Property(element, "stepRate")};
    }
    MetalVertexDescriptorCache& Cache() { return Device().GetVertexDescriptors(); }
};

TEST_F(MetalVertexDescriptorTest, MissingTangentComesFromTheDefaultStream)
{
    VertexChannelAssigns assigns;
    assigns.Bind(0, 1); // position
    assigns.Bind(5, 7); // tangent, which the mesh lacks
    // Mask 0x3 says the mesh has channels 0 and 1, so channel 5 has to come from elsewhere.
    const MetalVertexDescriptor made = Cache().GetForChannelMask(assigns, 0x3, Device().GetTexGenMasks());
    EXPECT_TRUE(made.usesDefaultStream);
    EXPECT_EQ(AttributeAt(made.descriptor, 0), (Attribute{"30", "0", "1"}));
    EXPECT_EQ(AttributeAt(made.descriptor, 1), (Attribute{"31", "0", "5"}));
    // The stride is 12 bytes of position plus 12 of channel 1, which counts because the mesh has
    // it, though no attribute reads it.
    EXPECT_EQ(LayoutAt(made.descriptor, 1), (Layout{"24", "1", "1"}));
    // A step rate of 0 keeps the stream from advancing, so one 16-byte value serves all vertices.
    EXPECT_EQ(LayoutAt(made.descriptor, 5), (Layout{"16", "0", "0"}));
}

// Targets 13 and 15 become attributes 0 and 2, and index 1 stays empty. In the other tests
// attributes are numbered without gaps.
TEST_F(MetalVertexDescriptorTest, GenericAttributesKeepTheirIndices)
{
    VertexChannelAssigns assigns;
    assigns.Bind(0, 13);
    assigns.Bind(2, 15);
    const MetalVertexDescriptor made = Cache().GetForChannelMask(assigns, 0x5, Device().GetTexGenMasks());
    EXPECT_FALSE(made.usesDefaultStream);
    EXPECT_EQ(AttributeAt(made.descriptor, 0), (Attribute{"30", "0", "1"}));
    EXPECT_EQ(AttributeAt(made.descriptor, 2), (Attribute{"9", "12", "1"}));
    EXPECT_EQ(AttributeAt(made.descriptor, 1), (Attribute{"", "", ""}));
    EXPECT_EQ(LayoutAt(made.descriptor, 1), (Layout{"16", "1", "1"}));
}

TEST_F(MetalVertexDescriptorTest, TexGenTakesCoordinatesFromTheNormalAndMakesItsOwnEntry)
{
    VertexChannelAssigns assigns;
    assigns.Bind(0, 1);
    assigns.Bind(1, 3);
    assigns.Bind(3, 5); // texcoord 0
    // Mask 0xB has bits 0, 1 and 3 set: position at 0, normal at 12 and texcoord at 24.
    const MetalVertexDescriptor plain = Cache().GetForChannelMask(assigns, 0xB, Device().GetTexGenMasks());
    EXPECT_EQ(AttributeAt(plain.descriptor, 2), (Attribute{"29", "24", "1"}));
    Device().SetTexGenMasks(0, 1); // sphere map on unit 0
    const MetalVertexDescriptor sphere = Cache().GetForChannelMask(assigns, 0xB, Device().GetTexGenMasks());
    EXPECT_NE(sphere.descriptor, plain.descriptor);
    // Attribute 2 now reads the normal: three components at offset 12 in place of two at 24.
    EXPECT_EQ(AttributeAt(sphere.descriptor, 2), (Attribute{"30", "12", "1"}));
    EXPECT_EQ(Cache().Size(), 2u);
    // Asking again with the same masks finds the existing entry.
    EXPECT_EQ(Cache().GetForChannelMask(assigns, 0xB, Device().GetTexGenMasks()).descriptor, sphere.descriptor);
}

TEST_F(MetalVertexDescriptorTest, ImmediateVertex)
{
    const MetalVertexDescriptor made = Cache().GetForImmediate(2, 7, Device().GetTexGenMasks());
    // Position, normal and colour come first, then the two texcoords at 28 and 40. They end at 52,
    // yet the stride is 76, so it must not be worked out from the last attribute in use.
    const Attribute expected[] = {{"30", "0", "1"}, {"30", "12", "1"}, {"9", "24", "1"}, {"30", "28", "1"}, {"30", "40", "1"}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(AttributeAt(made.descriptor, i), expected[i]) << i;
    EXPECT_EQ(LayoutAt(made.descriptor, 1), (Layout{"76", "1", "1"}));
    EXPECT_FALSE(made.usesDefaultStream);
    // A tangent request reads the default stream.
    const MetalVertexDescriptor tangent = Cache().GetForImmediate(0, 1 | 32, Device().GetTexGenMasks());
    EXPECT_TRUE(tangent.usesDefaultStream);
    EXPECT_EQ(AttributeAt(tangent.descriptor, 1), (Attribute{"31", "0", "5"}));
}

TEST(MetalVertexFormats, Table)
{
    // Rows are formats, columns are dimensions 0 to 4, and 0 means there is no matching Metal
    // format.
    const int expected[4][5] = {{0, 28, 29, 30, 31}, {0, 0, 25, 26, 27}, {0, 9, 9, 9, 9}, {0, 0, 1, 2, 3}};
    for (int format = 0; format < 4; ++format)
        for (int dimension = 0; dimension <= 4; ++dimension)
            EXPECT_EQ(MetalVertexFormat(format, dimension), expected[format][dimension]) << format << " " << dimension;
    // A format or dimension past the table gives 0 as well.
    EXPECT_EQ(MetalVertexFormat(4, 2), 0);
    EXPECT_EQ(MetalVertexFormat(0, 5), 0);
}
}
}

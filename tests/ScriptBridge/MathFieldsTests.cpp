// A real script with fields of the engine API's value types, serialized in the player: written
// against golden bytes (the matrix row by row, the mask's 32 bits), read into a fresh instance and
// written again to the same bytes; its type tree names each field's stored type.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/MathFieldsTests.tav.h"

#include <cstring>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// Fills the value-type fields of one script instance, writes its behaviour to a buffer, and
// compares the buffer's end with bytes built by Golden. The same buffer is then read into a second
// behaviour, which must write the same tail again, and a type tree made from the first is checked
// by field name. Golden appends in call order, so its calls must follow the stored order of the
// fields. The cast in Fields is unchecked: it holds just for a behaviour whose script is
// MathFields.
bridgetest::MathFields* Fields(MonoBehaviour& behaviour)
{
    return reinterpret_cast<bridgetest::MathFields*>(ToManagedObject(behaviour.GetInstance()));
}

// The fields as the stored form writes them, little-endian.
class Golden
{
public:
    // The list is of floats, so whole numbers in a call are converted and take four bytes apiece.
    Golden& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            Append(&value, sizeof(value));
        return *this;
    }
    Golden& Bytes(std::initializer_list<uint8_t> values)
    {
        for (uint8_t value : values)
            m_Bytes.push_back(value);
        return *this;
    }
    Golden& Int(int32_t value)
    {
        Append(&value, sizeof(value));
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    // Copies the value's memory as it stands, so the golden bytes are little-endian because the
    // host is.
    void Append(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> m_Bytes;
};

// The script's fields are expected last in the buffer, so what precedes them is not compared. A
// buffer shorter than asked for comes back whole, and the comparison then fails on length instead
// of stepping before begin().
std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes, size_t size)
{
    return size <= bytes.size() ? std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(size), bytes.end()) : bytes;
}

// Looks at direct children alone. The result points into the node's own list, so the tree must
// outlive it unchanged.
const TypeTreeNode* Child(const TypeTreeNode& node, const char* name)
{
    for (const TypeTreeNode& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}
}

TEST_F(BridgeTest, EngineValueTypeFieldsOfAScriptRoundTripThroughTheirStoredForm)
{
    MonoScript& script = Script("MathFields");
    MonoBehaviour& written = AddScript(MakeGameObject("math"), script);
    bridgetest::MathFields* fields = Fields(written);
    ASSERT_NE(fields, nullptr);
    fields->v2 = {1, 2};
    fields->v3 = {3, 4, 5};
    fields->v4 = {6, 7, 8, 9};
    fields->rect.Set(10, 11, 12, 13);
    fields->rotation = {0.5f, -0.5f, 0.5f, -0.5f};
    for (int32_t i = 0; i < 16; ++i)
        fields->matrix.set_Item(i, float(i)); // storage index i: element (i % 4, i / 4)
    fields->bounds.set_center({14, 15, 16});
    fields->bounds.set_extents({17, 18, 19});
    fields->color = {0.25f, 0.5f, 0.75f, 1};
    fields->color32 = {1, 2, 3, 255};
    // Bits 31, 4 and 0 are set. The top bit makes the int negative, so a mask cut short or widened
    // wrongly would show.
    fields->mask = ovrinengine::LayerMask::op_Implicit(int32_t(0x80000011u));

    // The tail is 43 floats, 4 colour bytes and a 4-byte mask: 172 + 4 + 4 = 180 bytes.
    const std::vector<uint8_t> golden = Golden()
                                            .Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
                                            .Floats({0.5f, -0.5f, 0.5f, -0.5f})
                                            // e00 e01 e02 e03, e10 ...: row by row
                                            .Floats({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15})
                                            .Floats({14, 15, 16, 17, 18, 19})
                                            .Floats({0.25f, 0.5f, 0.75f, 1})
                                            .Bytes({1, 2, 3, 255})
                                            .Int(int32_t(0x80000011u))
                                            .Get();
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(written, bytes, 0);
    EXPECT_EQ(Tail(bytes, golden.size()), golden);

    MonoBehaviour& read = AddScript(MakeGameObject("read"), script);
    ReadObjectFromBuffer(read, bytes, 0);
    bridgetest::MathFields* readFields = Fields(read);
    ASSERT_NE(readFields, nullptr);
    // Storage index 13 is row 1, column 3, while the stored form has it eighth. Reading must undo
    // the reordering that writing did.
    EXPECT_EQ(readFields->matrix.m13, 13.0f);
    EXPECT_EQ(readFields->bounds.get_extents().z, 19.0f);
    EXPECT_EQ(ovrinengine::LayerMask::op_Implicit(readFields->mask), int32_t(0x80000011u));
    std::vector<uint8_t> again;
    WriteObjectToBuffer(read, again, 0);
    EXPECT_EQ(Tail(again, golden.size()), golden);

    TypeTreeNode tree;
    GenerateObjectTypeTree(written, tree, 0);
    // Both colour fields carry the same type name although one is stored as 16 bytes and the other
    // as 4.
    const struct
    {
        const char* field;
        const char* type;
    } types[] = {{"v2", "Vector2f"},   {"v3", "Vector3f"},      {"v4", "Vector4f"},       {"rect", "Rectf"},
                 {"rotation", "Quaternionf"}, {"matrix", "Matrix4x4f"}, {"bounds", "AABB"}, {"color", "ColorRGBA"},
                 {"color32", "ColorRGBA"},    {"mask", "BitField"}};
    for (const auto& row : types)
    {
        const TypeTreeNode* node = Child(tree, row.field);
        // Stops the test at a missing field, because the next check dereferences the node.
        ASSERT_NE(node, nullptr) << row.field;
        EXPECT_EQ(node->m_Type, row.type) << row.field;
    }
}
}

// The type tree of script fields: node names, type names, sizes, flags and alignment marks, the
// same for the test class whatever its field values.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace scripttest;

namespace ovrintest
{
TEST(ScriptFieldTypeTree, TheTestClassGivesTheGoldenTree)
{
    // The dump comes from an instance with filled fields; the last check repeats it with a bare
    // one, so field values that leaked into the tree would show as a difference.
    const std::string dump = DumpTypeTree(DescribeScript(NewFilledEverything()));
    const std::string path = SourceDir() + "/tests/ScriptSerialization/Everything.typetree";
    // OVRIN_WRITE_GOLDEN=1 rewrites the golden tree, to be read against the rules before committing.
    if (std::getenv("OVRIN_WRITE_GOLDEN") != nullptr)
        std::ofstream(path) << dump;
    // When the golden tree was just rewritten, the ofstream was a temporary, flushed and closed at
    // the end of its statement, so this read already sees the new text.
    std::ifstream golden(path);
    // Going on without the file would compare the dump with an empty string and hide the cause, so
    // the test stops here and prints the path.
    ASSERT_TRUE(golden.good()) << path;
    std::stringstream text;
    text << golden.rdbuf();
    EXPECT_EQ(dump, text.str());
    // Described from another instance (null fields), the tree is the same.
    EXPECT_EQ(DumpTypeTree(DescribeScript(New<Everything>())), dump);
}

TEST(ScriptFieldTypeTree, NodesOfTheRowsThatCarryMarks)
{
    const TypeTreeNode tree = DescribeScript(NewFilledEverything());
    struct Case
    {
        const char* path;
        const char* type;
        int32_t size;
        uint32_t flags;
    };
    // Strings, vectors and their Array nodes have size -1. Spot's 5 shows that a class's size is
    // not rounded up to a multiple of four. A single Stats field has the type "Stats", but in an
    // array that name sits on the vector node and the element is "Generic Mono", with the same 16
    // bytes.
    const Case cases[] = {
        {"flag", "UInt8", 1, 0x4900},
        {"intValue", "int", 4, 0x800},
        {"text", "string", -1, 0x8800},
        {"text.Array", "Array", -1, 0x4801},
        {"text.Array.data", "char", 1, 0x801},
        {"position", "Vector3f", 12, 0x200800},
        {"area", "Rectf", 16, 0x800},
        {"texture", "PPtr<$Texture2D>", 8, 0x800},
        {"bytes", "vector", -1, 0xc800},
        {"bytes.Array", "Array", -1, 0x4800},
        {"bytes.Array.data", "UInt8", 1, 0x800},
        {"ints", "vector", -1, 0x800},
        {"shortList", "vector", -1, 0x4800},
        {"shortList.Array.data", "SInt16", 2, 0x800},
        {"textures.Array.data", "PPtr<$Texture2D>", 8, 0x800},
        {"statsArray", "Stats", -1, 0x800},
        {"statsArray.Array.data", "Generic Mono", 16, 0x800},
        {"statsArray.Array.data.icon", "PPtr<$Texture2D>", 8, 0x800},
        {"stats", "Stats", 16, 0x800},
        {"spot", "Spot", 5, 0x8800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeNode* node = TypeTreeFindChildByPath(tree, c.path);
        // Fatal, because the lines below dereference the node.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_Type, c.type);
        EXPECT_EQ(node->m_ByteSize, c.size);
        EXPECT_EQ(node->m_MetaFlags, c.flags);
    }
    // The loop has already found this path, or the test would have ended there, so the pointer is
    // not null.
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "area")->m_Version, 2);
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "hidden"), nullptr);
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "longKind"), nullptr);
}

TEST(ScriptFieldTypeTree, DescribingFillsANullNestedClassField)
{
    auto e = New<Everything>();
    // The returned tree is dropped: the call is made for its effect on e, whose nested object then
    // reads level 3 though the test sets nothing.
    DescribeScript(e);
    ASSERT_NE(e->stats.Get(), nullptr);
    EXPECT_EQ(e->stats->level, 3);
    EXPECT_EQ(e->beforeCount, 0) << "describing runs no callback";
}

TEST(ScriptFieldTypeTree, AReferenceToAClassOfAVeryLongNameNamesItWhole)
{
    // Holds the premise: from 129 characters on, the expected type has at least 136, so a name cut
    // at 128 would show.
    ASSERT_GT(std::strlen(kLongClassName), 128u);
    const TypeTreeNode tree = DescribeScript(New<LongNameHolder>());
    const TypeTreeNode* target = TypeTreeFindChildByPath(tree, "target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_Type, std::string("PPtr<$") + kLongClassName + ">");
}
}

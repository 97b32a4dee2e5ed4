/*
 * Describes sample objects as trees of type nodes and checks names, types, sizes, flags, indices
 * and offsets against expected values. GenerateTypeTree runs an object's Transfer method, and the
 * fields it passes become child nodes in that order, which is why the small structs below differ
 * mainly in what their Transfer does. Further tests look nodes up by path, compare trees, and
 * copy, assign and move them. Since nodes point back at their father, these last tests check
 * mainly that the links lead into the new tree and not the old one.
 */
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

using namespace samplecontent;

namespace
{
// Two one-byte fields after an int, closed by an alignment, make a tree in which the field sizes
// add up to 4 + 1 + 1 = 6 while the stored form is padded.
struct IntBoolBool
{
    static const char* GetTypeString() { return "IntBoolBool"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Int);
        TRANSFER(m_First);
        TRANSFER(m_Second);
        // The alignment is recorded on the field transferred just before it, here m_Second, so it
        // has to stay the last call.
        transfer.Align();
    }
    int32_t m_Int = 0;
    bool m_First = false;
    bool m_Second = false;
};

// Steps along the child list from its start. The index must be below the number of children, as
// nothing checks it. As a template it serves const and changeable trees alike.
template <class Node>
Node& Child(Node& node, size_t index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}

// A layer mask as the math module describes it: version 2 and one packed value.
struct BitField
{
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kMetaBitField | kMetaHidden);
    }
    uint32_t m_Bits = 0;
};

struct WithDebugField
{
    static const char* GetTypeString() { return "WithDebugField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_A);
        transfer.Transfer(m_Debug, "m_Debug", kMetaDebugOnly);
        TRANSFER(m_B);
        // A local variable lies outside the described object, so its node can have no offset. The
        // address recorded for it is stale once Transfer returns and must not be read through.
        int32_t temporary = 0;
        transfer.Transfer(temporary, "m_Temporary");
    }
    int32_t m_A = 0, m_Debug = 0, m_B = 0;
};

struct Bones
{
    static const char* GetTypeString() { return "Bones"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Bones);
        transfer.Align();
    }
    std::vector<TransformReference> m_Bones;
};
}

TEST(TypeTree, NarrowFieldsAndAlignMarkTheTree)
{
    IntBoolBool object;
    TypeTreeNode tree;
    GenerateTypeTree(object, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "IntBoolBool");
    ASSERT_EQ(tree.m_Children.size(), 3u);
    EXPECT_EQ(Child(tree, 0).m_ByteSize, 4);
    EXPECT_EQ(Child(tree, 1).m_ByteSize, 1);
    EXPECT_EQ(Child(tree, 2).m_ByteSize, 1);
    EXPECT_EQ(tree.m_ByteSize, 6) << "padding is not counted";
    // Only the field right before Align carries the mark. The father gets a different flag, which
    // says that something below it is aligned.
    EXPECT_EQ(Child(tree, 1).m_MetaFlags & kMetaAlignAfter, 0u);
    EXPECT_EQ(Child(tree, 2).m_MetaFlags & kMetaAlignAfter, uint32_t(kMetaAlignAfter));
    EXPECT_EQ(tree.m_MetaFlags & kMetaAnyChildAligned, uint32_t(kMetaAnyChildAligned));
    EXPECT_EQ(Child(tree, 0).m_Type, "int");
    EXPECT_EQ(Child(tree, 1).m_Type, "bool");
    // Offsets in the described object, from the field addresses.
    EXPECT_EQ(Child(tree, 0).m_BytePosition, int32_t(offsetof(IntBoolBool, m_Int)));
    // The int takes bytes 0 to 3 and m_First byte 4, so m_Second normally sits at offset 5. The
    // expected value comes from offsetof, so the test does not depend on that layout.
    EXPECT_EQ(Child(tree, 2).m_BytePosition, int32_t(offsetof(IntBoolBool, m_Second)));
    EXPECT_EQ(Child(tree, 2).m_FieldAddress, &object.m_Second);
    EXPECT_EQ(Child(tree, 2).m_Father, &tree);
}

TEST(TypeTree, IndicesNumberEveryNodeInTransferOrder)
{
    EveryKind object;
    TypeTreeNode tree;
    GenerateTypeTree(object, tree);
    int32_t expected = 0;
    // Walks the tree father first, then the children in order, and counts along. The root must
    // have index 0 and each following node one more than the node visited before it.
    std::function<void(const TypeTreeNode&)> walk = [&](const TypeTreeNode& node) {
        EXPECT_EQ(node.m_Index, expected++) << node.m_Name;
        for (const TypeTreeNode& child : node.m_Children)
            walk(child);
    };
    walk(tree);
    // After the walk the counter equals the number of nodes. The bound makes sure the walk really
    // went through a large tree and did not stop near the root.
    EXPECT_GT(expected, 40);
}

TEST(TypeTree, ShapesOfEveryFieldKind)
{
    EveryKind object;
    TypeTreeNode tree;
    GenerateTypeTree(object, tree);
    // Each level is indented by two spaces. Size -1 marks a node of variable length and passes up
    // to its ancestors: m_Pair is -1 because its second part is a string, while Vector3f is 3 * 4
    // = 12. In this dump a node has 0x8000 exactly when some node below it has 0x4000. A field
    // added to the middle of EveryKind shifts the indices of the nodes after it, so the text must
    // then be updated from there on.
    const std::string expected = R"(EveryKind Base // size -1 index 0 flags 0x8000
  bool m_Flag // size 1 index 1 flags 0x0
  UInt8 m_Small // size 1 index 2 flags 0x4000
  SInt16 m_Short // size 2 index 3 flags 0x4000
  int m_Int // size 4 index 4 flags 0x0
  unsigned int m_Unsigned // size 4 index 5 flags 0x0
  SInt64 m_Long // size 8 index 6 flags 0x0
  float m_Float // size 4 index 7 flags 0x0
  double m_Double // size 8 index 8 flags 0x0
  int m_Mode // size 4 index 9 flags 0x0
  string m_Name // size -1 index 10 flags 0xc000
    Array Array // size -1 index 11 flags 0x4001 array
      int size // size 4 index 12 flags 0x1
      char data // size 1 index 13 flags 0x1
  Vector3f m_Position // size 12 index 14 flags 0x0
    float x // size 4 index 15 flags 0x0
    float y // size 4 index 16 flags 0x0
    float z // size 4 index 17 flags 0x0
  vector m_Points // size -1 index 18 flags 0x4000
    Array Array // size -1 index 19 flags 0x0 array
      int size // size 4 index 20 flags 0x0
      Vector3f data // size 12 index 21 flags 0x0
        float x // size 4 index 22 flags 0x0
        float y // size 4 index 23 flags 0x0
        float z // size 4 index 24 flags 0x0
  vector m_Bytes // size -1 index 25 flags 0x4000
    Array Array // size -1 index 26 flags 0x0 array
      int size // size 4 index 27 flags 0x0
      UInt8 data // size 1 index 28 flags 0x0
  vector m_Tags // size -1 index 29 flags 0xc000
    Array Array // size -1 index 30 flags 0x8000 array
      int size // size 4 index 31 flags 0x0
      string data // size -1 index 32 flags 0xc000
        Array Array // size -1 index 33 flags 0x4001 array
          int size // size 4 index 34 flags 0x1
          char data // size 1 index 35 flags 0x1
  map m_Table // size -1 index 36 flags 0xc000
    Array Array // size -1 index 37 flags 0x8000 array
      int size // size 4 index 38 flags 0x0
      pair data // size -1 index 39 flags 0x8000
        string first // size -1 index 40 flags 0x8000
          Array Array // size -1 index 41 flags 0x4001 array
            int size // size 4 index 42 flags 0x1
            char data // size 1 index 43 flags 0x1
        int second // size 4 index 44 flags 0x0
  pair m_Pair // size -1 index 45 flags 0xc000
    SInt16 first // size 2 index 46 flags 0x0
    string second // size -1 index 47 flags 0x8000
      Array Array // size -1 index 48 flags 0x4001 array
        int size // size 4 index 49 flags 0x1
        char data // size 1 index 50 flags 0x1
  PPtr<Transform> m_Target // size 8 index 51 flags 0x0
    int m_FileID // size 4 index 52 flags 0x1
    int m_PathID // size 4 index 53 flags 0x1
  vector m_Children // size -1 index 54 flags 0x4000
    Array Array // size -1 index 55 flags 0x0 array
      int size // size 4 index 56 flags 0x0
      PPtr<Transform> data // size 8 index 57 flags 0x0
        int m_FileID // size 4 index 58 flags 0x1
        int m_PathID // size 4 index 59 flags 0x1
  TypelessData m_Blob // size -1 index 60 flags 0x4000 array
    int size // size 4 index 61 flags 0x0
    UInt8 data // size 1 index 62 flags 0x0
)";
    EXPECT_EQ(tree.Dump(), expected);
}

TEST(TypeTree, VersionsAndFlagsOfPackedValues)
{
    BitField mask;
    TypeTreeNode tree;
    GenerateTypeTree(mask, tree);
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(Child(tree, 0).m_Name, "m_Bits");
    EXPECT_EQ(Child(tree, 0).m_Type, "unsigned int");
    // Written as a number, this pins the combined value of kMetaBitField and kMetaHidden, so a
    // change to either constant's value shows up here.
    EXPECT_EQ(Child(tree, 0).m_MetaFlags, 0x400001u);
    EXPECT_EQ(tree.m_ByteSize, 4);

    ColorRGBA32 color(1, 2, 3, 4);
    // The same tree is filled a second time. One child named rgba shows that the m_Bits node of
    // the first run has been replaced and not added to.
    GenerateTypeTree(color, tree);
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(Child(tree, 0).m_Name, "rgba");
    EXPECT_EQ(Child(tree, 0).m_Type, "unsigned int");
    EXPECT_EQ(Child(tree, 0).m_MetaFlags, uint32_t(kMetaHidden));
    EXPECT_EQ(tree.m_ByteSize, 4);
}

TEST(TypeTree, DebugFieldsTakeNoIndexWhenAskedAndTemporariesHaveNoPosition)
{
    WithDebugField object;
    TypeTreeNode numbered;
    GenerateTypeTree(object, numbered);
    // Without the option the debug field is numbered like the others: root 0, m_A 1, m_Debug 2.
    EXPECT_EQ(Child(numbered, 1).m_Index, 2);

    TypeTreeNode skipped;
    GenerateTypeTree(object, skipped, kTransferSkipDebugIndex);
    EXPECT_EQ(Child(skipped, 0).m_Index, 1);
    // The debug node stays in the tree, but with index -1. Code that looks nodes up by index must
    // therefore not take an index for a child position: m_B is child 2 with index 2 here, but has
    // index 3 in the numbered tree.
    EXPECT_EQ(Child(skipped, 1).m_Index, -1);
    EXPECT_EQ(Child(skipped, 2).m_Index, 2) << "the next field takes the skipped index";

    const TypeTreeNode& temporary = Child(skipped, 3);
    EXPECT_EQ(temporary.m_BytePosition, -1);
    EXPECT_NE(temporary.m_FieldAddress, nullptr);
}

TEST(TypeTree, FindChildByPath)
{
    Bones bones;
    TypeTreeNode tree;
    GenerateTypeTree(bones, tree);
    struct Case
    {
        const char* path;
        const char* expectedName;
    };
    // A path starts below the root and is matched name by name, with dots between the names. A
    // mere beginning of a name, the root's own name, an empty last part after a trailing dot and
    // an empty path all find nothing.
    const Case cases[] = {
        {"m_Bones.Array.size", "size"},
        {"m_Bones.Array.data.m_PathID", "m_PathID"},
        {"m_Bones", "m_Bones"},
        {"m_Bones.Arr", nullptr},
        {"Base.m_Bones", nullptr},
        {"m_Bones.", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        const TypeTreeNode* found = TypeTreeFindChildByPath(tree, c.path);
        if (c.expectedName == nullptr)
            EXPECT_EQ(found, nullptr) << c.path;
        else
        {
            // The assertion ends the test on null, so the next line can read the node.
            ASSERT_NE(found, nullptr) << c.path;
            EXPECT_EQ(found->m_Name, c.expectedName) << c.path;
        }
    }
}

TEST(TypeTree, EqualityIgnoresIndexAndOtherFlagsButNotAlignment)
{
    IntBoolBool object;
    TypeTreeNode a;
    GenerateTypeTree(object, a);
    TypeTreeNode b(a);
    EXPECT_TRUE(IsTypeTreeEqual(a, b));

    // Three differences are made at once, and the trees must still count as equal: the index, a
    // flag other than the alignment, and the byte position.
    Child(b, 0).m_Index = 17;
    Child(b, 0).m_MetaFlags |= kMetaHidden;
    Child(b, 0).m_BytePosition = -1;
    EXPECT_TRUE(IsTypeTreeEqual(a, b));

    // b still carries the three changes from above, which were just shown not to matter, so the
    // unequal result can only come from the cleared alignment flag.
    Child(b, 2).m_MetaFlags &= ~uint32_t(kMetaAlignAfter);
    EXPECT_FALSE(IsTypeTreeEqual(a, b));

    // The next two cases start from fresh copies of a, so each differs in one respect: a child's
    // name, then the number of children.
    TypeTreeNode c(a);
    Child(c, 1).m_Name = "m_Other";
    EXPECT_FALSE(IsTypeTreeEqual(a, c));
    TypeTreeNode d(a);
    d.m_Children.pop_back();
    EXPECT_FALSE(IsTypeTreeEqual(a, d));
}

TEST(TypeTree, CopiesAreDeepAndAssignmentKeepsTheDestinationsPlace)
{
    EveryKind object;
    TypeTreeNode source;
    GenerateTypeTree(object, source);
    TypeTreeNode copy(source);
    EXPECT_EQ(copy.Dump(), source.Dump());
    // A father pointer copied as it stands would still point into source. Both the first level and
    // one level deeper are checked; child 10 is m_Position, whose first child is x.
    EXPECT_EQ(Child(copy, 0).m_Father, &copy);
    EXPECT_EQ(Child(Child(copy, 10), 0).m_Father, &Child(copy, 10));

    // Assigning onto a node inside another tree keeps that node's father, position and address.
    TypeTreeNode holder;
    TypeTreeNode& slot = holder.AddChild();
    int marker = 0;
    slot.m_BytePosition = 12;
    slot.m_FieldAddress = &marker;
    // Child 12 of the source is m_Bytes, a vector with children of its own. Type and children come
    // from there, while the three values that tie the slot to its place must stay as set above.
    slot = Child(source, 12);
    EXPECT_EQ(slot.m_Father, &holder);
    EXPECT_EQ(slot.m_BytePosition, 12);
    EXPECT_EQ(slot.m_FieldAddress, &marker);
    EXPECT_EQ(slot.m_Type, "vector");
    // The assigned children have to name the slot as their father, not the node they were copied
    // from.
    EXPECT_EQ(Child(slot, 0).m_Father, &slot);
    EXPECT_TRUE(IsTypeTreeEqual(slot, Child(source, 12)));
}

namespace
{
// Every node below node names its own father.
void ExpectFathersLinked(const TypeTreeNode& node)
{
    // Checks the link of each direct child before going deeper. The father of the node passed in
    // is not looked at, so callers check that themselves where it matters.
    for (const TypeTreeNode& child : node.m_Children)
    {
        EXPECT_EQ(child.m_Father, &node) << child.m_Name;
        ExpectFathersLinked(child);
    }
}
}

TEST(TypeTree, FatherLinksSurviveGrowingChildrenAndMoves)
{
    // Children are added one by one in depth-first order, as a stored tree is read: each new child
    // may move its elder siblings, whose own children must still find them.
    TypeTreeNode root;
    root.m_Name = "root";
    for (int i = 0; i < 20; ++i)
    {
        TypeTreeNode& child = root.AddChild();
        child.m_Name = "child" + std::to_string(i);
        // The children get one to four subtrees in turn: for i = 5, 5 % 4 = 1 gives j = 0 and 1
        // and the names child5.0 and child5.1. The reference to child stays valid here because
        // only its own list grows, not the root's.
        for (int j = 0; j <= i % 4; ++j)
            child.AddChild().AddChild().m_Name = child.m_Name + "." + std::to_string(j);
    }
    ExpectFathersLinked(root);
    // Taken before the move, because root's content is not to be relied on afterwards.
    const std::string dump = root.Dump();

    TypeTreeNode moved(std::move(root));
    EXPECT_EQ(moved.m_Father, nullptr);
    EXPECT_EQ(moved.Dump(), dump);
    // The node has a new address after the move, so its direct children must have been relinked to
    // it even if they did not move themselves.
    ExpectFathersLinked(moved);

    TypeTreeNode copy(moved);
    EXPECT_EQ(copy.Dump(), dump);
    ExpectFathersLinked(copy);
}

/*
 * Keeps a tree of field descriptions whose nodes own their children by value and point back at
 * their father. Copying, moving and assigning a node therefore each point its direct children at
 * the new address. Other code walks the tree to print it, find a node by path or compare two
 * trees.
 */
#include "Runtime/ObjectModel/Serialize/TypeTree.h"

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"

#include <cstdio>
#include <utility>

// m_Father is not in the list and stays null; copied children arrive the same way until the loop
// sets theirs.
TypeTreeNode::TypeTreeNode(const TypeTreeNode& other)
    : m_Children(other.m_Children), m_Type(other.m_Type), m_Name(other.m_Name), m_ByteSize(other.m_ByteSize),
      m_Index(other.m_Index), m_IsArray(other.m_IsArray), m_Version(other.m_Version), m_MetaFlags(other.m_MetaFlags),
      m_BytePosition(other.m_BytePosition), m_FieldAddress(other.m_FieldAddress)
{
    for (TypeTreeNode& child : m_Children)
        child.m_Father = this;
}

// Must stay noexcept: a growing vector would otherwise copy its nodes, and the siblings already
// there would lose their father.
TypeTreeNode::TypeTreeNode(TypeTreeNode&& other) noexcept
    : m_Children(std::move(other.m_Children)), m_Father(other.m_Father), m_Type(std::move(other.m_Type)),
      m_Name(std::move(other.m_Name)), m_ByteSize(other.m_ByteSize), m_Index(other.m_Index), m_IsArray(other.m_IsArray),
      m_Version(other.m_Version), m_MetaFlags(other.m_MetaFlags), m_BytePosition(other.m_BytePosition),
      m_FieldAddress(other.m_FieldAddress)
{
    // The moved vector keeps its heap block, so deeper nodes still point at valid fathers.
    for (TypeTreeNode& child : m_Children)
        child.m_Father = this;
}

TypeTreeNode& TypeTreeNode::operator=(const TypeTreeNode& other)
{
    if (this == &other)
        return *this;
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlags = other.m_MetaFlags;
    // Copy first: other may be one of our own descendants.
    std::vector<TypeTreeNode> children(other.m_Children);
    m_Children.swap(children);
    for (TypeTreeNode& child : m_Children)
        child.m_Father = this;
    return *this;
}

TypeTreeNode& TypeTreeNode::AddChild()
{
    TypeTreeNode& child = m_Children.emplace_back();
    child.m_Father = this;
    return child;
}

void TypeTreeNode::Reset()
{
    TypeTreeNode* father = m_Father;
    m_Children.clear();
    *this = TypeTreeNode();
    // The assignment above leaves position and address alone, so they are cleared separately.
    m_BytePosition = -1;
    m_FieldAddress = nullptr;
    m_Father = father;
}

static void DumpNode(const TypeTreeNode& node, int depth, std::string& out)
{
    // Holds only the numbers part, at most 62 characters plus the terminator; names go straight
    // into out.
    char line[64];
    out.append(size_t(depth) * 2, ' ');
    out += node.m_Type + " " + node.m_Name;
    std::snprintf(line, sizeof line, " // size %d index %d flags 0x%x%s\n", node.m_ByteSize, node.m_Index,
                  node.m_MetaFlags, node.m_IsArray ? " array" : "");
    out += line;
    for (const TypeTreeNode& child : node.m_Children)
        DumpNode(child, depth + 1, out);
}

std::string TypeTreeNode::Dump() const
{
    std::string out;
    DumpNode(*this, 0, out);
    return out;
}

const TypeTreeNode* TypeTreeFindChildByPath(const TypeTreeNode& node, std::string_view path)
{
    const TypeTreeNode* current = &node;
    while (true)
    {
        // For "Array.data" the first round looks for "Array" and leaves "data"; without a dot,
        // substr takes the whole rest and that match is the result. Among equally named siblings
        // the first wins.
        const size_t dot = path.find('.');
        const std::string_view component = path.substr(0, dot);
        const TypeTreeNode* found = nullptr;
        for (const TypeTreeNode& child : current->m_Children)
        {
            if (child.m_Name == component)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr || dot == std::string_view::npos)
            return found;
        current = found;
        path.remove_prefix(dot + 1);
    }
}

bool IsTypeTreeEqual(const TypeTreeNode& a, const TypeTreeNode& b)
{
    if (a.m_ByteSize != b.m_ByteSize || a.m_Name != b.m_Name || a.m_Type != b.m_Type || a.m_Version != b.m_Version ||
        ((a.m_MetaFlags ^ b.m_MetaFlags) & kMetaAlignAfter) != 0 || a.m_Children.size() != b.m_Children.size())
        return false;
    // The child counts are equal by now, so this iterator cannot run past the end.
    auto other = b.m_Children.begin();
    for (const TypeTreeNode& child : a.m_Children)
        if (!IsTypeTreeEqual(child, *other++))
            return false;
    return true;
}

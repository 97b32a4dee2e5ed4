#pragma once
// The run-time description of what a class serializes: one node per field in transfer order, with
// type name, field name, byte size and flags, nested as the class routine nests its fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TypeTreeNode
{
public:
    TypeTreeNode() = default;
    // Copies every node; the copy's root has no father.
    TypeTreeNode(const TypeTreeNode& other);
    // Everything, father included; the children now name this node as theirs. Growing a father's
    // children moves them so.
    TypeTreeNode(TypeTreeNode&& other) noexcept;
    // Takes names, size, index, array mark, version, flags and children from other; keeps this
    // node's own father, byte position and field address.
    TypeTreeNode& operator=(const TypeTreeNode& other);

    // Appends a fresh child whose father is this node. The children lie in one array: a reference
    // to an earlier child may not survive the call, its index does.
    TypeTreeNode& AddChild();
    // Back to a fresh node (its father kept).
    void Reset();

    // Pretty text of the whole tree, one node a line, for messages and tests.
    std::string Dump() const;

    // One array per father rather than a block per node: a stored tree is read for every file
    // that holds one, and most of its nodes are leaves.
    std::vector<TypeTreeNode> m_Children;
    TypeTreeNode* m_Father = nullptr;
    std::string m_Type;
    std::string m_Name;
    // Bytes in the stream; -1 when variable.
    int32_t m_ByteSize = -1;
    // Running number in transfer order; -1 when not numbered.
    int32_t m_Index = -1;
    int32_t m_IsArray = 0;
    int32_t m_Version = 1;
    uint32_t m_MetaFlags = 0;
    // Offset of the field in the described object; -1 when unknown.
    int32_t m_BytePosition = -1;
    void* m_FieldAddress = nullptr;
};

// Follows a dotted path of field names ("m_Materials.Array.data") from node's children down; null
// when a component matches no child exactly.
const TypeTreeNode* TypeTreeFindChildByPath(const TypeTreeNode& node, std::string_view path);

// Equal sizes, names, types, versions, the same 0x4000 flag and pairwise equal children; index,
// array mark, other flags, position and address are not compared.
bool IsTypeTreeEqual(const TypeTreeNode& a, const TypeTreeNode& b);

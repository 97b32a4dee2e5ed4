/*
 * Builds the tree while a class routine runs, with m_Current as the innermost open field.
 * BeginField opens a node below it and EndField closes it, passing size and alignment marks to the
 * father, so the calls must pair up. Arrays, leaves and raw data are composed from these two.
 */
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"

TypeTreeBuilder::TypeTreeBuilder(TypeTreeNode& root, uint32_t options, const void* objectBase, size_t objectSize)
    : m_Options(options), m_Root(&root), m_ObjectBase(static_cast<const char*>(objectBase)), m_ObjectSize(objectSize)
{
}

void TypeTreeBuilder::BeginField(const char* name, const std::string& type, const void* fieldAddress, uint32_t metaFlags)
{
    TypeTreeNode* node;
    if (m_Current == nullptr)
    {
        node = m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlags = metaFlags;
    }
    else
    {
        // Only the innermost open node gains children, so growth moves closed siblings while
        // m_Current and its ancestors keep their addresses.
        node = &m_Current->AddChild();
        // Flags pass down to nested fields, except the father's 0x8000, which may stem from an
        // earlier sibling.
        node->m_MetaFlags = (metaFlags | m_Current->m_MetaFlags) & ~uint32_t(kMetaAnyChildAligned);
    }
    node->m_Type = type;
    node->m_Name = name;
    node->m_ByteSize = 0;

    const bool skipsIndex = (node->m_MetaFlags & kMetaDebugOnly) != 0 && (m_Options & kTransferSkipDebugIndex) != 0;
    node->m_Index = skipsIndex ? -1 : m_NextIndex++;

    node->m_FieldAddress = const_cast<void*>(fieldAddress);
    node->m_BytePosition = -1;
    if (m_ObjectBase != nullptr && fieldAddress != nullptr)
    {
        // Compare as integers: a temporary's address is not inside the object at all.
        const uintptr_t base = reinterpret_cast<uintptr_t>(m_ObjectBase);
        const uintptr_t field = reinterpret_cast<uintptr_t>(fieldAddress);
        // The end is exclusive: in a 64-byte object at 0x1000, a field at 0x1010 gets 16 and one
        // at 0x1040 stays -1.
        if (field >= base && field - base < m_ObjectSize)
            node->m_BytePosition = int32_t(field - base);
    }
    m_Current = node;
}

void TypeTreeBuilder::EndField()
{
    TypeTreeNode* closed = m_Current;
    TypeTreeNode* father = closed->m_Father;
    m_Current = father;
    if (father == nullptr)
        return;
    // One variable part makes the father variable for good; otherwise a float and an int add up to
    // 8.
    if (closed->m_ByteSize == -1 || father->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += closed->m_ByteSize;
    if ((closed->m_MetaFlags & kMetaAnyChildAligned) != 0)
        father->m_MetaFlags |= kMetaAnyChildAligned;
}

void TypeTreeBuilder::BeginArray(const char* name, const char* type, const void* sizeFieldAddress, uint32_t metaFlags)
{
    BeginField(name, type, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    Leaf("size", "int", sizeFieldAddress, kMetaNone, 4);
}

void TypeTreeBuilder::EndArray()
{
    // The sum so far, 5 for a string's array, counts just one element.
    m_Current->m_ByteSize = -1;
    EndField();
}

void TypeTreeBuilder::Leaf(const char* name, const char* type, const void* fieldAddress, uint32_t metaFlags, int32_t byteSize)
{
    BeginField(name, type, fieldAddress, metaFlags);
    m_Current->m_ByteSize = byteSize;
    EndField();
}

void TypeTreeBuilder::Align()
{
    // Needs the father still open; once the root has closed there is nothing to mark.
    if (m_Current == nullptr || m_Current->m_Children.empty())
        return;
    m_Current->m_Children.back().m_MetaFlags |= kMetaAlignAfter;
    m_Current->m_MetaFlags |= kMetaAnyChildAligned;
}

void TypeTreeBuilder::TransferTypelessData(const char* name, uint32_t metaFlags)
{
    BeginArray(name, "TypelessData", nullptr, metaFlags);
    Leaf("data", "UInt8", nullptr, kMetaNone, 1);
    // Stays set after the return, until EndTypelessData.
    m_InTypelessData = true;
    EndArray();
    Align();
}

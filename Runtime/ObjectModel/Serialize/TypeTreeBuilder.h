#pragma once
// The type-tree transfer: runs a class routine and records one node per field it visits. Sizes
// add up bottom-up (-1 when any part is variable); Align marks the field just closed with 0x4000
// and its father with 0x8000, matching one to one the alignments of the binary transfers.

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TypeTreeBuilder
{
public:
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    static constexpr bool IsBuildingTypeTree() { return true; }

    // Fills root; fields whose address lies in [objectBase, objectBase + objectSize) get their offset.
    TypeTreeBuilder(TypeTreeNode& root, uint32_t options, const void* objectBase, size_t objectSize);

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone);
    void Align();
    void SetVersion(int32_t version) { m_Current->m_Version = version; }

    template <class Bytes>
    void TransferTypelessData(Bytes&, const char* name, uint32_t metaFlags = kMetaNone)
    {
        TransferTypelessData(name, metaFlags);
    }
    void TransferTypelessData(const char* name, uint32_t metaFlags);
    void EndTypelessData() { m_InTypelessData = false; }

    // The node operations class routines may also call directly.
    void BeginField(const char* name, const std::string& type, const void* fieldAddress, uint32_t metaFlags);
    void EndField();
    void BeginArray(const char* name, const char* type, const void* sizeFieldAddress, uint32_t metaFlags);
    void EndArray();
    // A leaf of the given width.
    void Leaf(const char* name, const char* type, const void* fieldAddress, uint32_t metaFlags, int32_t byteSize);

    TypeTreeNode* GetCurrentNode() const { return m_Current; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsInTypelessData() const { return m_InTypelessData; }

private:
    template <class T>
    void Describe(T& data, const char* name, uint32_t metaFlags);
    template <class Element>
    void DescribeElement(const char* name);

    uint32_t m_Options;
    TypeTreeNode* m_Root;
    TypeTreeNode* m_Current = nullptr;
    const char* m_ObjectBase;
    size_t m_ObjectSize;
    int32_t m_NextIndex = 0;
    bool m_InTypelessData = false;
};

// Describes a struct, with "Base" of its type name as root.
template <class T>
void GenerateTypeTree(T& object, TypeTreeNode& tree, uint32_t options = kTransferNoOptions)
{
    tree.Reset();
    TypeTreeBuilder builder(tree, options, &object, sizeof(T));
    builder.Transfer(object, "Base");
}

template <class T>
inline void TypeTreeBuilder::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    Describe(data, name, metaFlags);
}

// Array elements are described from a temporary: they have no place in the object.
template <class Element>
void TypeTreeBuilder::DescribeElement(const char* name)
{
    Element element{};
    Describe(element, name, kMetaNone);
    if constexpr (SerializeString<Element>)
        Align();
}

template <class T>
void TypeTreeBuilder::Describe(T& data, const char* name, uint32_t metaFlags)
{
    if constexpr (SerializeScalar<T>)
        Leaf(name, ScalarTypeName<T>(), &data, metaFlags, int32_t(sizeof(T)));
    else if constexpr (SerializeString<T>)
    {
        BeginField(name, "string", &data, metaFlags);
        BeginArray("Array", "Array", nullptr, kMetaHidden);
        Leaf("data", "char", nullptr, kMetaNone, 1);
        EndArray();
        Align();
        EndField();
    }
    else if constexpr (SerializeArray<T> || SerializeMap<T>)
    {
        BeginField(name, SerializeMap<T> ? "map" : "vector", &data, metaFlags);
        BeginArray("Array", "Array", nullptr, kMetaNone);
        if constexpr (SerializeMap<T>)
            DescribeElement<std::pair<typename T::key_type, typename T::mapped_type>>("data");
        else
            DescribeElement<typename T::value_type>("data");
        EndArray();
        EndField();
    }
    else if constexpr (SerializePair<T>)
    {
        BeginField(name, "pair", &data, metaFlags);
        Describe(data.first, "first", kMetaNone);
        Describe(data.second, "second", kMetaNone);
        EndField();
    }
    else if constexpr (SerializeReference<T>)
    {
        BeginField(name, std::string(T::GetTypeString()), &data, metaFlags);
        Leaf("m_FileID", "int", nullptr, kMetaHidden, 4);
        Leaf("m_PathID", "int", nullptr, kMetaHidden, 4);
        EndField();
    }
    else
    {
        static_assert(SerializeStruct<T>, "a field must be a scalar, string, array, map, pair, reference or struct");
        BeginField(name, std::string(T::GetTypeString()), &data, metaFlags);
        data.Transfer(*this);
        EndField();
    }
}

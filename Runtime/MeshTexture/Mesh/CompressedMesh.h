#pragma once
// The compressed stored form of a mesh: eleven packed bit vectors holding its positions, texture
// coordinates, normals, tangents, colours, skin and indices with a fixed number of bits per item.
// Lossy for floats; integers, signs, indices and colours are kept exactly.

#include <cstddef>
#include <cstdint>
#include <vector>

class Mesh;

// Items of up to 32 bits packed end to end, least significant bit first; the float form maps
// them onto [start, start + range]. Named apart from the animation clips' packed vectors, which are
// other types of the same stored name.
template <bool IsFloat>
struct MeshPackedBitVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        if constexpr (IsFloat)
        {
            transfer.Transfer(m_Range, "m_Range");
            transfer.Transfer(m_Start, "m_Start");
        }
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    bool IsEmpty() const { return m_NumItems == 0; }
    // The stored vector can be read: at most 32 bits an item, exactly the bytes its items take,
    // and, for floats, at least one bit an item.
    bool IsReadable() const;

    // chunkCount chunks of itemsPerChunk floats, chunk k at chunkStride × k bytes after values.
    // adjustBitSize fits the bits to the range; at least one bit is packed.
    void PackFloats(const float* values, int itemsPerChunk, size_t chunkStride, uint32_t chunkCount, int bitSize,
                    bool adjustBitSize);
    void UnpackFloats(float* out, int itemsPerChunk, size_t chunkStride, uint32_t startItem, uint32_t chunkCount) const;
    void PackInts(const uint32_t* values, uint32_t count);
    void PackInts16(const uint16_t* values, uint32_t count);
    void UnpackInts(uint32_t* out) const;
    void UnpackInts16(uint16_t* out) const;
};
using MeshPackedFloatVector = MeshPackedBitVector<true>;
using MeshPackedIntVector = MeshPackedBitVector<false>;

struct CompressedMesh
{
    MeshPackedFloatVector m_Vertices, m_UV, m_BindPoses, m_Normals, m_Tangents;
    MeshPackedIntVector m_Weights, m_NormalSigns, m_TangentSigns, m_BoneIndices, m_Triangles, m_Colors;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }

    // Fills this empty compressed mesh from the mesh at the level (1 to 3; others pack nothing).
    void Compress(Mesh& mesh, int level);
    // Rebuilds the mesh's indices, vertices, bind poses and skin. Null, or what makes the stored
    // form unreadable (item counts that disagree with the vertex count, unreadable vectors), in
    // which case the mesh is left as it was.
    const char* Decompress(Mesh& mesh) const;
};

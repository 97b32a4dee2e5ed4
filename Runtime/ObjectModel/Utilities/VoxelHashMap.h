#pragma once
// A cache of one entry per grid cell and dominant direction, as the particle collision module
// keeps it: points map to cells (the vertical cell four times as tall), cells and directions to
// 64-bit keys hashed with MurmurHash64A.

#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <sparsehash/dense_hash_map>

struct VoxelHashEntry
{
    float values[4];
    int32_t a;
    int32_t b;
};

// The cell key of a point and direction for a cell size. Coordinates beyond the integer range
// clamp to it and NaN counts as 0, so every point has a key.
uint64_t VoxelCellKey(const Vector3f& point, const Vector3f& direction, float cellSize);

class VoxelHashMap
{
public:
    VoxelHashMap();

    // Stores the entry under the point's cell key, replacing what was there. Answers 1; 0 for a
    // cell whose key is one of the table's two marker keys, which cannot be stored.
    int Insert(const Vector3f& point, const Vector3f& direction, const float values[4], int32_t a, int32_t b,
               float cellSize);
    // 1 and the entry when the cell key is present, else 0 and the outputs untouched.
    int Find(const Vector3f& point, const Vector3f& direction, float values[4], int32_t& a, int32_t& b,
             float cellSize) const;

    size_t Size() const { return m_Map.size(); }
    size_t BucketCount() const { return m_Map.bucket_count(); }
    static uint64_t EmptyKey();
    static uint64_t DeletedKey();

private:
    // Keys are already hashes.
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
    };

    google::dense_hash_map<uint64_t, VoxelHashEntry, KeyHash> m_Map;
};

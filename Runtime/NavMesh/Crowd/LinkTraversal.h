#pragma once
// The record of an agent crossing an off-mesh link, and the set of links agents are on: only one
// agent at a time uses a link.

#include <cstdint>

#include "Runtime/NavMesh/Core/NavMeshTiles.h"

struct dtLinkTraversal
{
    float entryPoint[3];  // where the agent stood when it started
    float linkStart[3];
    float linkEnd[3];
    dtPolyRef link;       // 0 when none
    float progress;       // runs from 0 past length
    float length;         // x,z distance from link start to link end
};

class dtLinkSet
{
public:
    dtLinkSet() = default;
    ~dtLinkSet();
    dtLinkSet(const dtLinkSet&) = delete;
    dtLinkSet& operator=(const dtLinkSet&) = delete;

    // Empties the set with room for n; when that cannot be allocated the old room stays.
    void clear(int n);
    // Only while there is room and the link is not in yet.
    void add(dtPolyRef link);
    bool contains(dtPolyRef link) const;
    void remove(dtPolyRef link);
    int getCount() const { return m_count; }

private:
    dtPolyRef* m_links = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};

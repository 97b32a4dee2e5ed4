#pragma once
// The cooked physics forms of a mesh. A change of positions or indices makes them stale; they are
// cooked again when next asked for.

class MeshCollisionData
{
public:
    void MarkDirty() { m_Dirty = true; }
    bool IsDirty() const { return m_Dirty; }
    void Release() {}

private:
    bool m_Dirty = true;
};

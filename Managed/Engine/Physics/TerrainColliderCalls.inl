// The internal calls of OvrinEngine.TerrainCollider (InternalCall.h).
struct Calls
{
    using set_terrainData = InternalCall<"OvrinEngine.TerrainCollider::set_terrainData(OvrinEngine.TerrainData)",
                                         void(TerrainCollider*, TerrainData*)>;
};

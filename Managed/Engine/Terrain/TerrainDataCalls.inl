// The internal call of OvrinEngine.TerrainData (InternalCall.h).
struct Calls
{
    using HasUser = InternalCall<"OvrinEngine.TerrainData::HasUser(OvrinEngine.GameObject)", bool(TerrainData*, GameObject*)>;
};

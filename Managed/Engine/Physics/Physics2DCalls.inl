// The internal calls of OvrinEngine.Physics2D (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_CALL_Internal_Raycast =
        InternalCall<"OvrinEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(OvrinEngine.Vector2&,OvrinEngine.Vector2&,"
                     "System.Single,System.Int32,System.Single,System.Single,OvrinEngine.RaycastHit2D&)",
                     int32_t(Vector2*, Vector2*, float, int32_t, float, float, RaycastHit2D*)>;
    using INTERNAL_CALL_RaycastAll =
        InternalCall<"OvrinEngine.Physics2D::INTERNAL_CALL_RaycastAll(OvrinEngine.Vector2&,OvrinEngine.Vector2&,"
                     "System.Single,System.Int32,System.Single,System.Single)",
                     ArrayOf<RaycastHit2D>*(Vector2*, Vector2*, float, int32_t, float, float)>;
    using INTERNAL_CALL_GetRayIntersectionNonAlloc =
        InternalCall<"OvrinEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc(OvrinEngine.Ray&,"
                     "OvrinEngine.RaycastHit2D[],System.Single,System.Int32)",
                     int32_t(Ray*, ArrayOf<RaycastHit2D>*, float, int32_t)>;
    using INTERNAL_CALL_OverlapPoint =
        InternalCall<"OvrinEngine.Physics2D::INTERNAL_CALL_OverlapPoint(OvrinEngine.Vector2&,System.Int32,System.Single,System.Single)",
                     Collider2D*(Vector2*, int32_t, float, float)>;
};

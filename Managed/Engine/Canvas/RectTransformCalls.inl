// The internal calls of OvrinEngine.RectTransform (InternalCall.h). Value types cross by pointer.
struct Calls
{
    using INTERNAL_get_rect =
        InternalCall<"OvrinEngine.RectTransform::INTERNAL_get_rect(OvrinEngine.Rect&)", void(RectTransform*, Rect*)>;
    using INTERNAL_get_anchorMin = InternalCall<"OvrinEngine.RectTransform::INTERNAL_get_anchorMin(OvrinEngine.Vector2&)",
                                                void(RectTransform*, Vector2*)>;
    using INTERNAL_set_anchorMin = InternalCall<"OvrinEngine.RectTransform::INTERNAL_set_anchorMin(OvrinEngine.Vector2&)",
                                                void(RectTransform*, Vector2*)>;
    using INTERNAL_get_anchorMax = InternalCall<"OvrinEngine.RectTransform::INTERNAL_get_anchorMax(OvrinEngine.Vector2&)",
                                                void(RectTransform*, Vector2*)>;
    using INTERNAL_set_anchorMax = InternalCall<"OvrinEngine.RectTransform::INTERNAL_set_anchorMax(OvrinEngine.Vector2&)",
                                                void(RectTransform*, Vector2*)>;
    using INTERNAL_get_anchoredPosition =
        InternalCall<"OvrinEngine.RectTransform::INTERNAL_get_anchoredPosition(OvrinEngine.Vector2&)",
                     void(RectTransform*, Vector2*)>;
    using INTERNAL_set_anchoredPosition =
        InternalCall<"OvrinEngine.RectTransform::INTERNAL_set_anchoredPosition(OvrinEngine.Vector2&)",
                     void(RectTransform*, Vector2*)>;
    using INTERNAL_get_sizeDelta = InternalCall<"OvrinEngine.RectTransform::INTERNAL_get_sizeDelta(OvrinEngine.Vector2&)",
                                                void(RectTransform*, Vector2*)>;
    using INTERNAL_set_sizeDelta = InternalCall<"OvrinEngine.RectTransform::INTERNAL_set_sizeDelta(OvrinEngine.Vector2&)",
                                                void(RectTransform*, Vector2*)>;
    using INTERNAL_get_pivot =
        InternalCall<"OvrinEngine.RectTransform::INTERNAL_get_pivot(OvrinEngine.Vector2&)", void(RectTransform*, Vector2*)>;
    using INTERNAL_set_pivot =
        InternalCall<"OvrinEngine.RectTransform::INTERNAL_set_pivot(OvrinEngine.Vector2&)", void(RectTransform*, Vector2*)>;
    using SetInsetAndSizeFromParentEdge_Internal =
        InternalCall<"OvrinEngine.RectTransform::SetInsetAndSizeFromParentEdge_Internal(System.Int32,System.Single,System.Single)",
                     void(RectTransform*, int32_t, float, float)>;
    using IsAnchoredAndSized =
        InternalCall<"OvrinEngine.RectTransform::IsAnchoredAndSized(OvrinEngine.Vector2&,OvrinEngine.Vector2&,OvrinEngine.Vector2&)",
                     bool(RectTransform*, Vector2*, Vector2*, Vector2*)>;
    using IsPlacedFromLeftAndTop =
        InternalCall<"OvrinEngine.RectTransform::IsPlacedFromLeftAndTop(System.Single,System.Single,System.Single,System.Single)",
                     bool(RectTransform*, float, float, float, float)>;
    using FindChildRect =
        InternalCall<"OvrinEngine.RectTransform::FindChildRect(System.Int32,System.Type,System.Boolean)",
                     int32_t(RectTransform*, int32_t, corlib::SystemType*, bool)>;
    using AddActiveRectChildren =
        InternalCall<"OvrinEngine.RectTransform::AddActiveRectChildren(System.Int32,System.Type,System.Object)",
                     int32_t(RectTransform*, int32_t, corlib::SystemType*, TavrecObjectHeader*)>;
};

// The internal calls of OvrinEngine.RectTransformUtility (InternalCall.h): all static, their object
// arguments passed on as null when null.
struct Calls
{
    using INTERNAL_CALL_RectangleContainsScreenPoint = InternalCall<
        "OvrinEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(OvrinEngine.RectTransform,"
        "OvrinEngine.Vector2&,OvrinEngine.Camera)",
        bool(RectTransform*, Vector2*, Camera*)>;
    using INTERNAL_CALL_PixelAdjustPoint = InternalCall<
        "OvrinEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(OvrinEngine.Vector2&,OvrinEngine.Transform,"
        "OvrinEngine.Canvas,OvrinEngine.Vector2&)",
        void(Vector2*, Transform*, Canvas*, Vector2*)>;
    using PixelAdjustRect = InternalCall<
        "OvrinEngine.RectTransformUtility::PixelAdjustRect(OvrinEngine.RectTransform,OvrinEngine.Canvas)",
        Rect(RectTransform*, Canvas*)>;
};

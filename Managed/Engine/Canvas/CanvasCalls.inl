// The internal calls of OvrinEngine.Canvas (InternalCall.h).
struct Calls
{
    using get_renderMode = InternalCall<"OvrinEngine.Canvas::get_renderMode()", RenderMode(Canvas*)>;
    using get_isRootCanvas = InternalCall<"OvrinEngine.Canvas::get_isRootCanvas()", bool(Canvas*)>;
    using get_worldCamera = InternalCall<"OvrinEngine.Canvas::get_worldCamera()", Camera*(Canvas*)>;
    using get_scaleFactor = InternalCall<"OvrinEngine.Canvas::get_scaleFactor()", float(Canvas*)>;
    using set_scaleFactor = InternalCall<"OvrinEngine.Canvas::set_scaleFactor(System.Single)", void(Canvas*, float)>;
    using get_referencePixelsPerUnit =
        InternalCall<"OvrinEngine.Canvas::get_referencePixelsPerUnit()", float(Canvas*)>;
    using set_referencePixelsPerUnit =
        InternalCall<"OvrinEngine.Canvas::set_referencePixelsPerUnit(System.Single)", void(Canvas*, float)>;
    using get_pixelPerfect = InternalCall<"OvrinEngine.Canvas::get_pixelPerfect()", bool(Canvas*)>;
    using get_renderOrder = InternalCall<"OvrinEngine.Canvas::get_renderOrder()", int32_t(Canvas*)>;
    using get_sortingOrder = InternalCall<"OvrinEngine.Canvas::get_sortingOrder()", int32_t(Canvas*)>;
    using get_sortingLayerID = InternalCall<"OvrinEngine.Canvas::get_sortingLayerID()", int32_t(Canvas*)>;
    using GetDefaultCanvasMaterial = InternalCall<"OvrinEngine.Canvas::GetDefaultCanvasMaterial()", Material*()>;
    using GetDefaultCanvasTextMaterial =
        InternalCall<"OvrinEngine.Canvas::GetDefaultCanvasTextMaterial()", Material*()>;
};

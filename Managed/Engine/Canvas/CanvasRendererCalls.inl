// The internal calls of OvrinEngine.CanvasRenderer (InternalCall.h). The colour crosses by pointer.
struct Calls
{
    using INTERNAL_CALL_SetColor =
        InternalCall<"OvrinEngine.CanvasRenderer::INTERNAL_CALL_SetColor(OvrinEngine.CanvasRenderer,OvrinEngine.Color&)",
                     void(CanvasRenderer*, Color*)>;
    using GetColor = InternalCall<"OvrinEngine.CanvasRenderer::GetColor()", Color(CanvasRenderer*)>;
    using set_isMask = InternalCall<"OvrinEngine.CanvasRenderer::set_isMask(System.Boolean)",
                                    void(CanvasRenderer*, bool)>;
    using SetMaterial =
        InternalCall<"OvrinEngine.CanvasRenderer::SetMaterial(OvrinEngine.Material,OvrinEngine.Texture)",
                     void(CanvasRenderer*, Material*, Texture*)>;
    using SetVerticesInternal = InternalCall<"OvrinEngine.CanvasRenderer::SetVerticesInternal(System.Object)",
                                             void(CanvasRenderer*, TavrecObjectHeader*)>;
    using SetVerticesInternalArray =
        InternalCall<"OvrinEngine.CanvasRenderer::SetVerticesInternalArray(OvrinEngine.UIVertex[],System.Int32)",
                     void(CanvasRenderer*, ArrayOf<UIVertex>*, int32_t)>;
    using Clear = InternalCall<"OvrinEngine.CanvasRenderer::Clear()", void(CanvasRenderer*)>;
    using get_absoluteDepth = InternalCall<"OvrinEngine.CanvasRenderer::get_absoluteDepth()", int32_t(CanvasRenderer*)>;
};

// The internal calls of OvrinEngine.Renderer (InternalCall.h).
struct Calls
{
    using get_enabled = InternalCall<"OvrinEngine.Renderer::get_enabled()", bool(Renderer*)>;
    using set_enabled = InternalCall<"OvrinEngine.Renderer::set_enabled(System.Boolean)", void(Renderer*, bool)>;
    using get_isVisible = InternalCall<"OvrinEngine.Renderer::get_isVisible()", bool(Renderer*)>;
    using set_castShadows =
        InternalCall<"OvrinEngine.Renderer::set_castShadows(System.Boolean)", void(Renderer*, bool)>;
    using set_receiveShadows =
        InternalCall<"OvrinEngine.Renderer::set_receiveShadows(System.Boolean)", void(Renderer*, bool)>;
    using get_material = InternalCall<"OvrinEngine.Renderer::get_material()", Material*(Renderer*)>;
    using set_material =
        InternalCall<"OvrinEngine.Renderer::set_material(OvrinEngine.Material)", void(Renderer*, Material*)>;
    using get_sharedMaterial = InternalCall<"OvrinEngine.Renderer::get_sharedMaterial()", Material*(Renderer*)>;
    using get_sharedMaterials =
        InternalCall<"OvrinEngine.Renderer::get_sharedMaterials()", ArrayOf<Ref<Material>>*(Renderer*)>;
    using set_sharedMaterials = InternalCall<"OvrinEngine.Renderer::set_sharedMaterials(OvrinEngine.Material[])",
                                             void(Renderer*, ArrayOf<Ref<Material>>*)>;
    using get_materials = InternalCall<"OvrinEngine.Renderer::get_materials()", ArrayOf<Ref<Material>>*(Renderer*)>;
    using set_materials = InternalCall<"OvrinEngine.Renderer::set_materials(OvrinEngine.Material[])",
                                       void(Renderer*, ArrayOf<Ref<Material>>*)>;
    using get_bounds = InternalCall<"OvrinEngine.Renderer::get_bounds()", Bounds(Renderer*)>;
    using get_lightmapIndex = InternalCall<"OvrinEngine.Renderer::get_lightmapIndex()", int32_t(Renderer*)>;
    using set_lightmapIndex =
        InternalCall<"OvrinEngine.Renderer::set_lightmapIndex(System.Int32)", void(Renderer*, int32_t)>;
    using get_lightmapTilingOffset =
        InternalCall<"OvrinEngine.Renderer::get_lightmapTilingOffset()", Vector4(Renderer*)>;
    using set_lightmapTilingOffset = InternalCall<"OvrinEngine.Renderer::set_lightmapTilingOffset(OvrinEngine.Vector4)",
                                                  void(Renderer*, Vector4)>;
    using get_sortingLayerID = InternalCall<"OvrinEngine.Renderer::get_sortingLayerID()", int32_t(Renderer*)>;
    using get_sortingOrder = InternalCall<"OvrinEngine.Renderer::get_sortingOrder()", int32_t(Renderer*)>;
    using set_sortingOrder =
        InternalCall<"OvrinEngine.Renderer::set_sortingOrder(System.Int32)", void(Renderer*, int32_t)>;
};

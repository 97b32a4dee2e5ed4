// The internal calls of OvrinEngine.Material (InternalCall.h).
struct Calls
{
    using Internal_CreateWithShader =
        InternalCall<"OvrinEngine.Material::Internal_CreateWithShader(OvrinEngine.Material,OvrinEngine.Shader)",
                     void(Material*, Shader*)>;
    using Internal_CreateWithMaterial =
        InternalCall<"OvrinEngine.Material::Internal_CreateWithMaterial(OvrinEngine.Material,OvrinEngine.Material)",
                     void(Material*, Material*)>;
    using get_shader = InternalCall<"OvrinEngine.Material::get_shader()", Shader*(Material*)>;
    using set_shader = InternalCall<"OvrinEngine.Material::set_shader(OvrinEngine.Shader)", void(Material*, Shader*)>;
    using GetColor = InternalCall<"OvrinEngine.Material::GetColor(System.Int32)", Color(Material*, int32_t)>;
    using INTERNAL_CALL_SetColor =
        InternalCall<"OvrinEngine.Material::INTERNAL_CALL_SetColor(OvrinEngine.Material,System.Int32,OvrinEngine.Color&)",
                     void(Material*, int32_t, Color*)>;
    using SetFloat =
        InternalCall<"OvrinEngine.Material::SetFloat(System.Int32,System.Single)", void(Material*, int32_t, float)>;
    using INTERNAL_CALL_SetMatrix = InternalCall<
        "OvrinEngine.Material::INTERNAL_CALL_SetMatrix(OvrinEngine.Material,System.Int32,OvrinEngine.Matrix4x4&)",
        void(Material*, int32_t, Matrix4x4*)>;
    using INTERNAL_CALL_GetMatrix = InternalCall<
        "OvrinEngine.Material::INTERNAL_CALL_GetMatrix(OvrinEngine.Material,System.Int32,OvrinEngine.Matrix4x4&)",
        void(Material*, int32_t, Matrix4x4*)>;
    using GetTexture = InternalCall<"OvrinEngine.Material::GetTexture(System.Int32)", Texture*(Material*, int32_t)>;
    using SetTexture = InternalCall<"OvrinEngine.Material::SetTexture(System.Int32,OvrinEngine.Texture)",
                                    void(Material*, int32_t, Texture*)>;
    using Internal_GetTextureOffset =
        InternalCall<"OvrinEngine.Material::Internal_GetTextureOffset(OvrinEngine.Material,System.String,OvrinEngine.Vector2&)",
                     void(Material*, TavrecString*, Vector2*)>;
    using INTERNAL_CALL_SetTextureOffset = InternalCall<
        "OvrinEngine.Material::INTERNAL_CALL_SetTextureOffset(OvrinEngine.Material,System.String,OvrinEngine.Vector2&)",
        void(Material*, TavrecString*, Vector2*)>;
    using INTERNAL_CALL_SetTextureScale = InternalCall<
        "OvrinEngine.Material::INTERNAL_CALL_SetTextureScale(OvrinEngine.Material,System.String,OvrinEngine.Vector2&)",
        void(Material*, TavrecString*, Vector2*)>;
    using HasProperty = InternalCall<"OvrinEngine.Material::HasProperty(System.Int32)", bool(Material*, int32_t)>;
    using get_renderQueue = InternalCall<"OvrinEngine.Material::get_renderQueue()", int32_t(Material*)>;
    using set_renderQueue = InternalCall<"OvrinEngine.Material::set_renderQueue(System.Int32)", void(Material*, int32_t)>;
    using CopyPropertiesFromMaterial =
        InternalCall<"OvrinEngine.Material::CopyPropertiesFromMaterial(OvrinEngine.Material)", void(Material*, Material*)>;
    using EnableKeyword =
        InternalCall<"OvrinEngine.Material::EnableKeyword(System.String)", void(Material*, TavrecString*)>;
    using DisableKeyword =
        InternalCall<"OvrinEngine.Material::DisableKeyword(System.String)", void(Material*, TavrecString*)>;
    using get_shaderKeywords =
        InternalCall<"OvrinEngine.Material::get_shaderKeywords()", ArrayOf<StringRef>*(Material*)>;
    using set_shaderKeywords = InternalCall<"OvrinEngine.Material::set_shaderKeywords(System.String[])",
                                            void(Material*, ArrayOf<StringRef>*)>;
    using get_passCount = InternalCall<"OvrinEngine.Material::get_passCount()", int32_t(Material*)>;
    using SetPass = InternalCall<"OvrinEngine.Material::SetPass(System.Int32)", bool(Material*, int32_t)>;
};

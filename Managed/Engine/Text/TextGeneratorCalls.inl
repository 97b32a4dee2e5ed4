// The internal calls of OvrinEngine.TextGenerator (InternalCall.h).
struct Calls
{
    using Init = InternalCall<"OvrinEngine.TextGenerator::Init()", void(TextGenerator*)>;
    using Dispose_cpp = InternalCall<"OvrinEngine.TextGenerator::Dispose_cpp()", void(TextGenerator*)>;
    using INTERNAL_CALL_Populate_Internal_cpp = InternalCall<
        "OvrinEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(OvrinEngine.TextGenerator,System."
        "String,"
        "OvrinEngine.Font,OvrinEngine.Color&,System.Int32,System.Single,OvrinEngine.FontStyle,System.Boolean,"
        "System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,OvrinEngine."
        "TextAnchor,"
        "System.Single,System.Single,System.Single,System.Single,System.Boolean)",
        bool(TextGenerator*, TavrecString*, Font*, Color*, int32_t, float, FontStyle, bool, bool, int32_t,
             int32_t, int32_t, int32_t, bool, TextAnchor, float, float, float, float, bool)>;
    using get_rectExtents =
        InternalCall<"OvrinEngine.TextGenerator::get_rectExtents()", Rect(TextGenerator*)>;
    using get_vertexCount =
        InternalCall<"OvrinEngine.TextGenerator::get_vertexCount()", int32_t(TextGenerator*)>;
    using get_characterCount =
        InternalCall<"OvrinEngine.TextGenerator::get_characterCount()", int32_t(TextGenerator*)>;
    using get_lineCount = InternalCall<"OvrinEngine.TextGenerator::get_lineCount()", int32_t(TextGenerator*)>;
    using get_fontSizeUsedForBestFit =
        InternalCall<"OvrinEngine.TextGenerator::get_fontSizeUsedForBestFit()", int32_t(TextGenerator*)>;
    using GetVerticesInternal = InternalCall<"OvrinEngine.TextGenerator::GetVerticesInternal(System.Object)",
                                             void(TextGenerator*, TavrecObjectHeader*)>;
    using SetVerticesOf = InternalCall<"OvrinEngine.TextGenerator::SetVerticesOf(OvrinEngine.CanvasRenderer)",
                                       void(TextGenerator*, CanvasRenderer*)>;
    using GetCharactersInternal =
        InternalCall<"OvrinEngine.TextGenerator::GetCharactersInternal(System.Object)",
                     void(TextGenerator*, TavrecObjectHeader*)>;
    using GetLinesInternal = InternalCall<"OvrinEngine.TextGenerator::GetLinesInternal(System.Object)",
                                          void(TextGenerator*, TavrecObjectHeader*)>;
    using GetVerticesArray =
        InternalCall<"OvrinEngine.TextGenerator::GetVerticesArray()", ArrayOf<UIVertex>*(TextGenerator*)>;
    using GetCharactersArray =
        InternalCall<"OvrinEngine.TextGenerator::GetCharactersArray()", ArrayOf<UICharInfo>*(TextGenerator*)>;
    using GetLinesArray =
        InternalCall<"OvrinEngine.TextGenerator::GetLinesArray()", ArrayOf<UILineInfo>*(TextGenerator*)>;
};

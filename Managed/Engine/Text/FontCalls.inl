// The internal calls of OvrinEngine.Font (InternalCall.h).
struct Calls
{
    using get_material = InternalCall<"OvrinEngine.Font::get_material()", Material*(Font*)>;
    using get_fontNames = InternalCall<"OvrinEngine.Font::get_fontNames()", ArrayOf<StringRef>*(Font*)>;
    using get_dynamic = InternalCall<"OvrinEngine.Font::get_dynamic()", bool(Font*)>;
    using get_fontSize = InternalCall<"OvrinEngine.Font::get_fontSize()", int32_t(Font*)>;
    using HasCharacter = InternalCall<"OvrinEngine.Font::HasCharacter(System.Char)", bool(Font*, char16_t)>;
    using RequestCharactersInTexture = InternalCall<
        "OvrinEngine.Font::RequestCharactersInTexture(System.String,System.Int32,OvrinEngine.FontStyle)",
        void(Font*, TavrecString*, int32_t, FontStyle)>;
    using GetCharacterInfo = InternalCall<"OvrinEngine.Font::GetCharacterInfo(System.Char,OvrinEngine."
                                          "CharacterInfo&,System.Int32,OvrinEngine.FontStyle)",
                                          bool(Font*, char16_t, CharacterInfo*, int32_t, FontStyle)>;
};

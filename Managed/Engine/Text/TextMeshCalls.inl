// The internal calls of OvrinEngine.TextMesh (InternalCall.h).
struct Calls
{
    using set_text =
        InternalCall<"OvrinEngine.TextMesh::set_text(System.String)", void(TextMesh*, TavrecString*)>;
    using INTERNAL_set_color =
        InternalCall<"OvrinEngine.TextMesh::INTERNAL_set_color(OvrinEngine.Color&)", void(TextMesh*, Color*)>;
};

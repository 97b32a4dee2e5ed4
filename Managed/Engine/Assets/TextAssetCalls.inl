// The internal calls of OvrinEngine.TextAsset (InternalCall.h).
struct Calls
{
    using get_text = InternalCall<"OvrinEngine.TextAsset::get_text()", TavrecString*(TextAsset*)>;
    using get_bytes = InternalCall<"OvrinEngine.TextAsset::get_bytes()", ArrayOf<uint8_t>*(TextAsset*)>;
};

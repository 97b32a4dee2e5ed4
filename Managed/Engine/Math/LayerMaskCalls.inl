// The internal calls of OvrinEngine.LayerMask (InternalCall.h).
struct Calls
{
    using LayerToName = InternalCall<"OvrinEngine.LayerMask::LayerToName(System.Int32)", TavrecString*(int32_t)>;
    using NameToLayer = InternalCall<"OvrinEngine.LayerMask::NameToLayer(System.String)", int32_t(TavrecString*)>;
};

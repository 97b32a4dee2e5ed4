// The internal calls of OvrinEngine.BitStream (InternalCall.h). A char travels as one byte, a
// short as an int; a player as its int ID.
struct Calls
{
    using Serializeb = InternalCall<"OvrinEngine.BitStream::Serializeb(System.Boolean&)", void(BitStream*, bool*)>;
    using Serializec = InternalCall<"OvrinEngine.BitStream::Serializec(System.Char&)", void(BitStream*, char16_t*)>;
    using Serializes = InternalCall<"OvrinEngine.BitStream::Serializes(System.Int16&)", void(BitStream*, int16_t*)>;
    using Serializei = InternalCall<"OvrinEngine.BitStream::Serializei(System.Int32&)", void(BitStream*, int32_t*)>;
    using Serializef =
        InternalCall<"OvrinEngine.BitStream::Serializef(System.Single&,System.Single)", void(BitStream*, float*, float)>;
    using Serializev = InternalCall<"OvrinEngine.BitStream::Serializev(OvrinEngine.Vector3&,System.Single)",
                                    void(BitStream*, Vector3*, float)>;
    using Serializeq = InternalCall<"OvrinEngine.BitStream::Serializeq(OvrinEngine.Quaternion&,System.Single)",
                                    void(BitStream*, Quaternion*, float)>;
    using Serializen = InternalCall<"OvrinEngine.BitStream::Serializen(OvrinEngine.NetworkViewID&)",
                                    void(BitStream*, NetworkViewID*)>;
    using get_isReading = InternalCall<"OvrinEngine.BitStream::get_isReading()", bool(BitStream*)>;
    using get_isWriting = InternalCall<"OvrinEngine.BitStream::get_isWriting()", bool(BitStream*)>;
};

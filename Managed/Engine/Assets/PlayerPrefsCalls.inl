// The internal calls of OvrinEngine.PlayerPrefs (InternalCall.h).
struct Calls
{
    using TrySetInt =
        InternalCall<"OvrinEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", bool(TavrecString*, int32_t)>;
    using TrySetFloat =
        InternalCall<"OvrinEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", bool(TavrecString*, float)>;
    using TrySetSetString = InternalCall<"OvrinEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",
                                         bool(TavrecString*, TavrecString*)>;
    using GetInt =
        InternalCall<"OvrinEngine.PlayerPrefs::GetInt(System.String,System.Int32)", int32_t(TavrecString*, int32_t)>;
    using GetFloat =
        InternalCall<"OvrinEngine.PlayerPrefs::GetFloat(System.String,System.Single)", float(TavrecString*, float)>;
    using GetString = InternalCall<"OvrinEngine.PlayerPrefs::GetString(System.String,System.String)",
                                   TavrecString*(TavrecString*, TavrecString*)>;
    using HasKey = InternalCall<"OvrinEngine.PlayerPrefs::HasKey(System.String)", bool(TavrecString*)>;
    using DeleteKey = InternalCall<"OvrinEngine.PlayerPrefs::DeleteKey(System.String)", void(TavrecString*)>;
};

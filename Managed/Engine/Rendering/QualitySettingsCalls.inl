// The internal calls of OvrinEngine.QualitySettings (InternalCall.h).
struct Calls
{
    using GetQualityLevel = InternalCall<"OvrinEngine.QualitySettings::GetQualityLevel()", int32_t()>;
};

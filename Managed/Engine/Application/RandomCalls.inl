// The internal calls of OvrinEngine.Random (InternalCall.h).
struct Calls
{
    using Range = InternalCall<"OvrinEngine.Random::Range(System.Single,System.Single)", float(float, float)>;
    using RandomRangeInt =
        InternalCall<"OvrinEngine.Random::RandomRangeInt(System.Int32,System.Int32)", int32_t(int32_t, int32_t)>;
};

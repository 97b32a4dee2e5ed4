// The internal calls of OvrinEngine.SocialPlatforms.GameCenter.GcLeaderboard (InternalCall.h):
// instance calls, the leaderboard first.
struct Calls
{
    using Internal_LoadScores =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,System.Int32,System.Int32,System.Int32)",
                     void(GcLeaderboard*, TavrecString*, int32_t, int32_t, int32_t, int32_t)>;
    using Internal_LoadScoresWithUsers =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,System.Int32,System.String[])",
                     void(GcLeaderboard*, TavrecString*, int32_t,
                          tavrec::vm::ArrayOf<tavrec::vm::StringRef>*)>;
    using Loading = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()",
                                 bool(GcLeaderboard*)>;
    using Dispose = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()",
                                 void(GcLeaderboard*)>;
};

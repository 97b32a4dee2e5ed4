// The internal calls of OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform (InternalCall.h).
struct Calls
{
    using Internal_Authenticate = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()",
                                               void()>;
    using Internal_Authenticated = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()",
                                                bool()>;
    using Internal_UserName = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()",
                                           TavrecString*()>;
    using Internal_UserID = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()",
                                         TavrecString*()>;
    using Internal_Underage = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()",
                                           bool()>;
    using Internal_UserImage = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
                                            ovrinengine::Texture2D*()>;
    using Internal_LoadFriends = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()",
                                              void()>;
    using Internal_LoadAchievementDescriptions =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()",
                     void()>;
    using Internal_LoadAchievements =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()",
                     void()>;
    using Internal_ReportProgress = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,System.Double)",
                                                 void(TavrecString*, double)>;
    using Internal_ReportScore = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)",
                                              void(int64_t, TavrecString*)>;
    using Internal_LoadScores = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)",
                                             void(TavrecString*)>;
    using Internal_ShowAchievementsUI =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()",
                     void()>;
    using Internal_ShowLeaderboardUI =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()",
                     void()>;
    using Internal_LoadUsers = InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[])",
                                            void(tavrec::vm::ArrayOf<tavrec::vm::StringRef>*)>;
    using Internal_ResetAllAchievements =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()",
                     void()>;
    using Internal_ShowDefaultAchievementBanner =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner(System.Boolean)",
                     void(bool)>;
    using Internal_ShowSpecificLeaderboardUI =
        InternalCall<"OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
                     "Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)",
                     void(TavrecString*, int32_t)>;
};

#pragma once
// The social platform's calls into scripts: each SocialScriptCall runs the managed method of its
// name, a static of OvrinEngine.SocialPlatforms.GameCenter.GameCenterPlatform or, with a
// leaderboard, a method of that GcLeaderboard object, with its argument. A thread other than the
// main one is attached to the script runtime for the call. A script exception is logged and the
// caller carries on.

#include "Runtime/IOSPlatform/SocialPlatform.h"

// SetSocialScriptInvoker's invoker for the player (installed at its start). The native records
// become the managed value records of the same names (GcUserProfileData and the others), filled
// field by field by name, and their lists arrays of them. Without a managed GameCenterPlatform (a
// player whose scripts have no social platform) calls are dropped; a receiver that lacks the
// method, or scripts that lack the record it takes, are logged as an error naming the method.
void InvokeSocialScriptMethod(const SocialScriptCall& call);

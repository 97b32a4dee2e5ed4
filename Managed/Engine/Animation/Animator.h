#pragma once
// OvrinEngine.Animator and its value types (Animator.tav); the value types' bodies are inline, so
// callers compile through them: the generated header includes this file last.

#include "Managed/Engine/Animation/Animator.tav.h"

#include <limits>

namespace ovrinengine
{
inline bool AnimatorStateInfo::IsName(StringRef name)
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_Path;
}
inline int32_t AnimatorStateInfo::get_nameHash() { return m_Path; }
inline float AnimatorStateInfo::get_normalizedTime() { return m_NormalizedTime; }
inline float AnimatorStateInfo::get_length() { return m_Length; }
inline int32_t AnimatorStateInfo::get_tagHash() { return m_Tag; }
inline bool AnimatorStateInfo::IsTag(StringRef tag) { return Animator::StringToHash(tag) == m_Tag; }
inline bool AnimatorStateInfo::get_loop() { return m_Loop != 0; }

inline bool AnimatorTransitionInfo::IsName(StringRef name) { return Animator::StringToHash(name) == m_Name; }
inline bool AnimatorTransitionInfo::IsUserName(StringRef name) { return Animator::StringToHash(name) == m_UserName; }
inline int32_t AnimatorTransitionInfo::get_nameHash() { return m_Name; }
inline int32_t AnimatorTransitionInfo::get_userNameHash() { return m_UserName; }
inline float AnimatorTransitionInfo::get_normalizedTime() { return m_NormalizedTime; }

inline StringRef HumanBone::get_boneName() { return m_BoneName; }
inline void HumanBone::set_boneName(StringRef value) { m_BoneName = value; }
inline StringRef HumanBone::get_humanName() { return m_HumanName; }
inline void HumanBone::set_humanName(StringRef value) { m_HumanName = value; }

inline Ref<AnimationClip> AnimationInfo::get_clip()
{
    return m_ClipInstanceID == 0 ? Ref<AnimationClip>() : ClipInstanceToScriptingObject(m_ClipInstanceID);
}
inline float AnimationInfo::get_weight() { return m_Weight; }
inline Ref<AnimationClip> AnimationInfo::ClipInstanceToScriptingObjectBody(int32_t instanceID)
{
    return Calls::ClipInstanceToScriptingObject::Call(instanceID);
}
}

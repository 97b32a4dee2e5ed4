// The bodies of OvrinEngine.Animation: the overloads fill in their defaults and forward to the
// internal call of the full parameter list.

#include "Managed/Engine/Animation/Animation.h"

namespace ovrinengine
{
namespace
{
constexpr float kDefaultFadeLength = 0.3f;
constexpr float kDefaultTargetWeight = 1.0f;
constexpr int32_t kWholeClipFirstFrame = INT32_MIN;
constexpr int32_t kWholeClipLastFrame = INT32_MAX;
}

Ref<AnimationClip> Animation::get_clip()
{
    return Calls::get_clip::Call(this);
}
void Animation::set_clip(Ref<AnimationClip> value)
{
    Calls::set_clip::Call(this, value);
}
bool Animation::get_playAutomatically()
{
    return Calls::get_playAutomatically::Call(this);
}
void Animation::set_playAutomatically(bool value)
{
    Calls::set_playAutomatically::Call(this, value);
}
WrapMode Animation::get_wrapMode()
{
    return Calls::get_wrapMode::Call(this);
}
void Animation::set_wrapMode(WrapMode value)
{
    Calls::set_wrapMode::Call(this, value);
}

void Animation::Stop()
{
    INTERNAL_CALL_Stop(this);
}
void Animation::Stop(StringRef name)
{
    Internal_StopByName(name);
}
void Animation::Internal_StopByName(StringRef name)
{
    Calls::Internal_StopByName::Call(this, name);
}
void Animation::Rewind(StringRef name)
{
    Internal_RewindByName(name);
}
void Animation::Internal_RewindByName(StringRef name)
{
    Calls::Internal_RewindByName::Call(this, name);
}
void Animation::Rewind()
{
    INTERNAL_CALL_Rewind(this);
}
void Animation::Sample()
{
    INTERNAL_CALL_Sample(this);
}
void Animation::INTERNAL_CALL_StopBody(Ref<Animation> self)
{
    Calls::INTERNAL_CALL_Stop::Call(self);
}
void Animation::INTERNAL_CALL_RewindBody(Ref<Animation> self)
{
    Calls::INTERNAL_CALL_Rewind::Call(self);
}
void Animation::INTERNAL_CALL_SampleBody(Ref<Animation> self)
{
    Calls::INTERNAL_CALL_Sample::Call(self);
}

bool Animation::get_isPlaying()
{
    return Calls::get_isPlaying::Call(this);
}
bool Animation::IsPlaying(StringRef name)
{
    return Calls::IsPlaying::Call(this, name);
}
Ref<AnimationState> Animation::get_Item(StringRef name)
{
    return GetState(name);
}
Ref<AnimationState> Animation::GetState(StringRef name)
{
    return Calls::GetState::Call(this, name);
}

bool Animation::Play()
{
    return PlayDefaultAnimation(PlayMode::StopSameLayer);
}
bool Animation::Play(PlayMode mode)
{
    return PlayDefaultAnimation(mode);
}
bool Animation::PlayDefaultAnimation(PlayMode mode)
{
    return Calls::PlayDefaultAnimation::Call(this, mode);
}
bool Animation::Play(StringRef animation)
{
    return Play(animation, PlayMode::StopSameLayer);
}
bool Animation::Play(StringRef animation, PlayMode mode)
{
    return Calls::Play::Call(this, animation, mode);
}

void Animation::CrossFade(StringRef animation)
{
    CrossFade(animation, kDefaultFadeLength, PlayMode::StopSameLayer);
}
void Animation::CrossFade(StringRef animation, float fadeLength)
{
    CrossFade(animation, fadeLength, PlayMode::StopSameLayer);
}
void Animation::CrossFade(StringRef animation, float fadeLength, PlayMode mode)
{
    Calls::CrossFade::Call(this, animation, fadeLength, mode);
}
void Animation::Blend(StringRef animation)
{
    Blend(animation, kDefaultTargetWeight, kDefaultFadeLength);
}
void Animation::Blend(StringRef animation, float targetWeight)
{
    Blend(animation, targetWeight, kDefaultFadeLength);
}
void Animation::Blend(StringRef animation, float targetWeight, float fadeLength)
{
    Calls::Blend::Call(this, animation, targetWeight, fadeLength);
}

Ref<AnimationState> Animation::CrossFadeQueued(StringRef animation)
{
    return CrossFadeQueued(animation, kDefaultFadeLength, QueueMode::CompleteOthers, PlayMode::StopSameLayer);
}
Ref<AnimationState> Animation::CrossFadeQueued(StringRef animation, float fadeLength)
{
    return CrossFadeQueued(animation, fadeLength, QueueMode::CompleteOthers, PlayMode::StopSameLayer);
}
Ref<AnimationState> Animation::CrossFadeQueued(StringRef animation, float fadeLength, QueueMode queue)
{
    return CrossFadeQueued(animation, fadeLength, queue, PlayMode::StopSameLayer);
}
Ref<AnimationState> Animation::CrossFadeQueued(StringRef animation, float fadeLength, QueueMode queue, PlayMode mode)
{
    return Calls::CrossFadeQueued::Call(this, animation, fadeLength, queue, mode);
}
Ref<AnimationState> Animation::PlayQueued(StringRef animation)
{
    return PlayQueued(animation, QueueMode::CompleteOthers, PlayMode::StopSameLayer);
}
Ref<AnimationState> Animation::PlayQueued(StringRef animation, QueueMode queue)
{
    return PlayQueued(animation, queue, PlayMode::StopSameLayer);
}
Ref<AnimationState> Animation::PlayQueued(StringRef animation, QueueMode queue, PlayMode mode)
{
    return Calls::PlayQueued::Call(this, animation, queue, mode);
}

void Animation::AddClip(Ref<AnimationClip> clip, StringRef newName)
{
    AddClip(clip, newName, kWholeClipFirstFrame, kWholeClipLastFrame, false);
}
void Animation::AddClip(Ref<AnimationClip> clip, StringRef newName, int32_t firstFrame, int32_t lastFrame)
{
    AddClip(clip, newName, firstFrame, lastFrame, false);
}
void Animation::AddClip(Ref<AnimationClip> clip, StringRef newName, int32_t firstFrame, int32_t lastFrame,
                        bool addLoopFrame)
{
    Calls::AddClip::Call(this, clip, newName, firstFrame, lastFrame, addLoopFrame);
}
void Animation::RemoveClip(Ref<AnimationClip> clip)
{
    Calls::RemoveClip::Call(this, clip);
}
int32_t Animation::GetClipCount()
{
    return Calls::GetClipCount::Call(this);
}
void Animation::SyncLayer(int32_t layer)
{
    INTERNAL_CALL_SyncLayer(this, layer);
}
void Animation::INTERNAL_CALL_SyncLayerBody(Ref<Animation> self, int32_t layer)
{
    Calls::INTERNAL_CALL_SyncLayer::Call(self, layer);
}

Ref<corlib::IEnumerator> Animation::GetEnumerator()
{
    return New<Enumerator>(this);
}
void Animation::Enumerator::CtorBody(Ref<Animation> outer)
{
    m_Outer = outer;
}
// The count first, then the step: states added or removed meanwhile move the end.
bool Animation::Enumerator::MoveNextBody()
{
    const int32_t count = m_Outer->GetStateCount();
    m_CurrentIndex = int32_t(uint32_t(m_CurrentIndex) + 1u); // wraps as managed arithmetic does
    return m_CurrentIndex < count;
}
ObjectRef Animation::Enumerator::get_CurrentBody()
{
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}
void Animation::Enumerator::ResetBody()
{
    Exception::Throw(Exception::CreateNotSupported("Animation.Enumerator cannot restart."));
}

bool Animation::get_animatePhysics()
{
    return Calls::get_animatePhysics::Call(this);
}
void Animation::set_animatePhysics(bool value)
{
    Calls::set_animatePhysics::Call(this, value);
}
AnimationCullingType Animation::get_cullingType()
{
    return Calls::get_cullingType::Call(this);
}
void Animation::set_cullingType(AnimationCullingType value)
{
    Calls::set_cullingType::Call(this, value);
}
Bounds Animation::get_localBounds()
{
    Bounds value{};
    INTERNAL_get_localBounds(value);
    return value;
}
void Animation::set_localBounds(Bounds value)
{
    INTERNAL_set_localBounds(value);
}
void Animation::INTERNAL_get_localBounds(Bounds& value)
{
    Calls::INTERNAL_get_localBounds::Call(this, &value);
}
void Animation::INTERNAL_set_localBounds(Bounds& value)
{
    Calls::INTERNAL_set_localBounds::Call(this, &value);
}
Ref<AnimationState> Animation::GetStateAtIndex(int32_t index)
{
    return Calls::GetStateAtIndex::Call(this, index);
}
int32_t Animation::GetStateCount()
{
    return Calls::GetStateCount::Call(this);
}
}

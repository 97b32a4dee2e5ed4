/*
 * Plays an Animation's clips forward or backward by moving each state's time itself while the
 * component is disabled. PlayBody finds or adds the player on the animation's object, and PlayClip
 * sets the speeds, the start times and mNotify. Update then steps the states until none has time
 * left, disables the player, runs onFinished and may deactivate the object. mLastDirection links
 * the steps: it decides the next toggle, the ends Finish and Reset go to, and whether the object
 * is switched off.
 */
#include "Managed/UIKit/ActiveAnimation.tav.h"

#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Animation/AnimationState.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/RealTime.tav.h"

namespace uikit
{
using ovrinengine::Object;

namespace
{
bool IsEmpty(StringRef text)
{
    return text.Get() == nullptr || text->length == 0;
}

// Each state of the animation in turn: the count is read again at every step, as the animation's
// own walk does, so a callback that removes clips ends the walk early rather than past the end.
template <class Visit> void ForEachState(Ref<ovrinengine::Animation> anim, Visit&& visit)
{
    for (int32_t i = 0; Object::op_Implicit(anim) && i < anim->GetStateCount(); ++i)
        if (Ref<ovrinengine::AnimationState> state = anim->GetStateAtIndex(i); state.Get() != nullptr)
            visit(state);
}

void PlayClip(Ref<ActiveAnimation> player, StringRef clipName, ActiveAnimation::Direction playDirection)
{
    Ref<ovrinengine::Animation> anim = player->mAnim;
    if (!Object::op_Implicit(anim))
        return;
    player->set_enabled(true);
    // Toggle is resolved to a real direction here, before its number is used as the sign of the
    // speeds. Any last direction other than Forward turns into Forward.
    if (playDirection == ActiveAnimation::Direction::Toggle)
        playDirection = player->mLastDirection != ActiveAnimation::Direction::Forward ? ActiveAnimation::Direction::Forward
                                                                                   : ActiveAnimation::Direction::Reverse;
    const bool everyClip = IsEmpty(clipName);
    if (everyClip)
    {
        if (!anim->get_isPlaying())
            anim->Play();
    }
    else if (!anim->IsPlaying(clipName))
        anim->Play(clipName);
    // The player steps the states on unscaled time; the component would step them again.
    anim->set_enabled(false);
    const float sign = float(int32_t(playDirection));
    ForEachState(anim, [&](Ref<ovrinengine::AnimationState> state) {
        if (!everyClip && !(state->get_name() == clipName))
            return;
        const float speed = state->get_speed();
        // Only the sign changes: a speed of -2 played with sign 1 becomes 2. A clip caught midway
        // keeps its time, so it turns round from where it stands.
        state->set_speed((speed < 0.0f ? -speed : speed) * sign);
        // A reverse play from the start runs from the end; a forward one from the end, from the start.
        if (playDirection == ActiveAnimation::Direction::Reverse && state->get_time() <= 0.0f)
            state->set_time(state->get_length());
        else if (playDirection == ActiveAnimation::Direction::Forward && state->get_time() >= state->get_length())
            state->set_time(0.0f);
    });
    player->mLastDirection = playDirection;
    // Tells Update that a finish is still owed; set during onFinished, it also shows that a
    // handler started a new play.
    player->mNotify = true;
    anim->Sample();
}
}

bool ActiveAnimation::get_isPlaying()
{
    bool playing = false;
    Ref<ovrinengine::Animation> anim = mAnim;
    ForEachState(anim, [&anim, &playing](Ref<ovrinengine::AnimationState> state) {
        if (!anim->IsPlaying(state->get_name()))
            return;
        const float speed = state->get_speed();
        // A state counts while it has time left in its own direction; one with speed 0 does not
        // count.
        if ((speed > 0.0f && state->get_time() < state->get_length()) || (speed < 0.0f && state->get_time() > 0.0f))
            playing = true;
    });
    return playing;
}

void ActiveAnimation::Finish()
{
    // Only moves the states and samples the pose; onFinished is left to Update.
    const bool toEnd = mLastDirection == Direction::Forward;
    ForEachState(mAnim, [toEnd](Ref<ovrinengine::AnimationState> state) { state->set_time(toEnd ? state->get_length() : 0.0f); });
    if (Object::op_Implicit(mAnim))
        mAnim->Sample();
}

void ActiveAnimation::Reset()
{
    // Goes to the end the play starts from, the opposite of Finish, and does not sample, so the
    // pose waits for the next Sample.
    const bool fromEnd = mLastDirection == Direction::Reverse;
    ForEachState(mAnim, [fromEnd](Ref<ovrinengine::AnimationState> state) { state->set_time(fromEnd ? state->get_length() : 0.0f); });
}

Ref<ActiveAnimation> ActiveAnimation::PlayBody(Ref<ovrinengine::Animation> anim, StringRef clipName, Direction playDirection,
                                               EnableCondition enableBeforePlay, DisableCondition disableCondition)
{
    if (!Object::op_Implicit(anim))
        return nullptr;
    Ref<ovrinengine::GameObject> go = anim->get_gameObject();
    // On an inactive object DoNothing gives up and EnableThenPlay activates it first; any other
    // condition goes on and plays while it is inactive.
    if (!go->get_activeInHierarchy())
    {
        if (enableBeforePlay == EnableCondition::DoNothing)
            return nullptr;
        if (enableBeforePlay == EnableCondition::EnableThenPlay)
        {
            // Switching it on runs its scripts' OnEnable, which may destroy it: looked up again.
            go->SetActive(true);
            if (!Object::op_Implicit(anim))
                return nullptr;
        }
    }
    Ref<ActiveAnimation> player = ComponentOrAdded<ActiveAnimation>(go);
    if (!Object::op_Implicit(player))
        return nullptr;
    player->mAnim = anim;
    // The cast relies on both enumerations using the same numbers for the same direction, with
    // Toggle's number meaning that nothing is disabled.
    player->mDisableDirection = static_cast<Direction>(static_cast<int32_t>(disableCondition));
    // Drops the handlers of an earlier play, so a caller adds its own after the play call returns.
    player->onFinished->Clear();
    PlayClip(player, clipName, playDirection);
    return player;
}

Ref<ActiveAnimation> ActiveAnimation::PlayBody(Ref<ovrinengine::Animation> anim, Direction playDirection)
{
    return Play(anim, nullptr, playDirection, EnableCondition::DoNothing, DisableCondition::DoNotDisable);
}

void ActiveAnimation::Update()
{
    const float deltaTime = RealTime::get_deltaTime();
    // With a zero step, a reverse play waiting at its full length would take the forward test
    // below and be counted as finished.
    if (deltaTime == 0.0f)
        return;
    Ref<ovrinengine::Animation> anim = mAnim;
    if (!Object::op_Implicit(anim))
    {
        set_enabled(false);
        return;
    }
    bool playing = false;
    ForEachState(anim, [&](Ref<ovrinengine::AnimationState> state) {
        if (!anim->IsPlaying(state->get_name()))
            return;
        const float step = state->get_speed() * deltaTime;
        const float time = state->get_time() + step;
        const float length = state->get_length();
        if (step < 0.0f ? time > 0.0f : time < length)
            playing = true;
        // Clamped to the clip: time 0.95 with a step of 0.1 and length 1 gives 1.05, stored as 1
        // and no longer playing.
        state->set_time(step < 0.0f ? (time > 0.0f ? time : 0.0f) : (time < length ? time : length));
    });
    anim->Sample();
    if (playing)
        return;
    // Disabled before the handlers run, so that a handler that plays again leaves the player
    // enabled.
    set_enabled(false);
    if (!mNotify)
        return;
    mNotify = false;
    // Saved and put back, so a finish nested inside a handler does not lose the outer player.
    Ref<ActiveAnimation> previous = current;
    current = this;
    EventDelegate::Execute(onFinished);
    current = previous;
    // A handler may have played it again (a new play to wait for) or destroyed it.
    if (!Object::op_Implicit(this) || mNotify)
        return;
    if (mDisableDirection != Direction::Toggle && mLastDirection == mDisableDirection)
        get_gameObject()->SetActive(false);
}
}

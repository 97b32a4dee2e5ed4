#include "Managed/UIKit/UITweener.tav.h"

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/KitTweener.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cmath>

namespace uikit
{
using ovrinengine::Object;

namespace
{
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
}

void SetRunStepOf(const TavrecMethod* update, BehaviourRunStep step)
{
    // A method without a direct entry is called through the runtime, member by member.
    if (update == nullptr)
        return;
    if (const tavrec::api::MethodEntry entry = tavrec::api::MethodDirectEntry(update); entry.function != nullptr)
        SetBehaviourRunStep(entry.function, step);
}

float UITweener::get_amountPerDelta()
{
    return TweenerPerSecond(duration) * mDirection;
}

float UITweener::get_tweenFactor()
{
    return mFactor;
}

void UITweener::set_tweenFactor(float value)
{
    mFactor = std::isnan(value) ? 0.0f : Clamp01(value);
}

float UITweener::get_direction()
{
    return mDirection;
}

void UITweener::PlayForward()
{
    Play(true);
}

void UITweener::PlayReverse()
{
    Play(false);
}

void UITweener::Play(bool forward)
{
    mDirection = forward ? 1.0f : -1.0f;
    mFinishedThisPass = false;
    set_enabled(true);
}

void UITweener::ResetToBeginning()
{
    mStarted = false;
    mDelayDone = false;
    mFinishedThisPass = false;
    mFactor = mDirection < 0.0f ? 1.0f : 0.0f;
    Sample(mFactor, false);
}

void UITweener::Toggle()
{
    Play(mDirection < 0.0f);
}

void UITweener::BeginOnce(float duration)
{
    this->duration = duration;
    style = Style::Once;
    mFactor = 0.0f;
    mStarted = false;
    mDelayDone = false;
    Play(true);
    if (duration > 0.0f)
        return;
    Sample(1.0f, true);
    set_enabled(false);
}

float UITweener::Ease(float factor)
{
    return TweenerEase(method, factor);
}

void UITweener::Sample(float factor, bool isFinished)
{
    OnUpdate(Ease(Clamp01(factor)), isFinished);
}

void UITweener::UpdateBody()
{
    const float deltaTime = ignoreTimeScale ? RealTime::get_deltaTime() : ovrinengine::Time::get_deltaTime();
    // A delay done implies a first update since the reset.
    if (!mDelayDone) [[unlikely]]
    {
        // The first update after a reset starts the wait; each later one adds its frame.
        if (!mStarted)
        {
            mStarted = true;
            mDelayWaited = 0.0f;
        }
        else
            mDelayWaited += deltaTime;
        if (mDelayWaited < delay)
            return;
        mDelayDone = true;
    }

    if (!(duration > 0.0f))
    {
        // No time to take: at its end, whatever the clock.
        mFactor = mDirection > 0.0f ? 1.0f : 0.0f;
    }
    else
    {
        mFactor += get_amountPerDelta() * deltaTime;
        // Strictly between the ends, every style samples where it is: the rest is for the ends.
        if (mFactor > 0.0f && mFactor < 1.0f) [[likely]]
        {
            OnUpdate(Ease(mFactor), false);
            return;
        }
        if (style == Style::Loop && (mFactor > 1.0f || mFactor < 0.0f))
            mFactor -= std::floor(mFactor);
        else if (style == Style::PingPong && (mFactor > 1.0f || mFactor < 0.0f))
        {
            // Past an end: folded back by what it overshot, and turned round.
            const float over = mFactor > 1.0f ? mFactor - 1.0f : -mFactor;
            const float folded = over - std::floor(over);
            mFactor = mFactor > 1.0f ? 1.0f - folded : folded;
            mDirection = -mDirection;
        }
    }

    const bool atEnd = mDirection > 0.0f ? mFactor >= 1.0f : mFactor <= 0.0f;
    if (style != Style::Once || !atEnd)
    {
        OnUpdate(Ease(mFactor), false);
        return;
    }
    mFactor = Clamp01(mFactor);
    Sample(mFactor, true);
    if (!Object::op_Implicit(this))
        return;
    set_enabled(false);
    if (mFinishedThisPass)
        return;
    mFinishedThisPass = true;
    // A handler may play it again (a new pass) or destroy it: the list is run as it was.
    Ref<UITweener> previous = current;
    current = this;
    EventDelegate::Execute(onFinished);
    current = previous;
}
}

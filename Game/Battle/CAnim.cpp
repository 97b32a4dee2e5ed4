/*
 * Plays a sprite's frames as a flipbook, the frame names collected by prefix from the sprite.
 * Awake collects them, then Update feeds the game's own frame time to OnUpdate, which advances at
 * most one frame a call. A looping animation wraps around; a one-shot destroys its object after
 * the last frame.
 */
#include "Game/Battle/CAnim.tav.h"

#include "Game/Battle/EffBase.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/ZemmoEff.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UISprite.tav.h"

namespace gamebattle
{
using ovrinengine::Object;

float CAnim::OnInit(bool loop, float duration)
{
    mLoop = loop;
    if (loop)
        return duration;
    // 12 frames at 10 a second last 1.2 seconds; with no frames or no frame rate the caller's
    // duration stands.
    return mSpriteNames->Count() >= 1 && mFPS >= 1 ? float(mSpriteNames->Count()) / float(mFPS) : duration;
}

void CAnim::RebuildSpriteList()
{
    if (!Object::op_Implicit(go) && Object::op_Implicit(get_transform()->get_parent()))
        go = uikit::ComponentOf<ZemmoEff>(get_transform()->get_parent());
    if (!Object::op_Implicit(mSprite))
        mSprite = uikit::ComponentOf<uikit::UISprite>(this);
    EffBase::CollectSpriteNames(mSprite, mPrefix, mSpriteNames);
}

void CAnim::Awake()
{
    RebuildSpriteList();
    mIndex = 0;
    if (mLoop && InitNum && mFPS > 0)
        mIndex = ovrinengine::Random::Range(0, mFPS);
}

void CAnim::Start()
{
}

void CAnim::Update()
{
    mRealDelta = GameTime::get_deltaTime();
    OnUpdate(mRealDelta);
}

void CAnim::OnUpdate(float frameTime)
{
    const int32_t count = mSpriteNames->Count();
    if (!mActive || count < 2 || !ovrinengine::Application::get_isPlaying() || mFPS <= 0)
        return;
    mDelta += frameTime;
    if (mDelta <= mRate)
        return;
    const float r = 1.0f / float(mFPS);
    mRate += r;
    if (IS_load)
    {
        // Starts each interval afresh: at 10 frames a second the next step waits for more than 0.1
        // seconds, and any overshoot is dropped.
        mDelta = 0.0f;
        mRate = r;
    }
    else
    {
        mDelta -= r;
    }
    ++mIndex;
    if (mIndex >= count)
    {
        mIndex = 0;
        mActive = mLoop;
        if (!mActive)
        {
            Object::Destroy(get_gameObject());
            // Leaves before ShowSprite, so the wrapped index does not flash the first frame again.
            return;
        }
    }
    EffBase::ShowSprite(mSprite, mSpriteNames->Get(mIndex));
}

int32_t CAnim::get_framesPerSecond()
{
    return mFPS;
}

void CAnim::set_framesPerSecond(int32_t value)
{
    mFPS = value;
}

bool CAnim::get_loop()
{
    return mLoop;
}

void CAnim::set_loop(bool value)
{
    mLoop = value;
}

bool CAnim::get_isPlaying()
{
    return mActive;
}

StringRef CAnim::get_namePrefix()
{
    return mPrefix;
}

void CAnim::set_namePrefix(StringRef value)
{
    if (mPrefix == value)
        return;
    mPrefix = value;
    RebuildSpriteList();
}
}

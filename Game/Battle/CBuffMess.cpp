/*
 * Plays a buff's sprite frames, collected by name prefix, on the game's own frame time. Awake
 * fills the name list that OnUpdate steps through and OnInitBody measures. It runs until a
 * one-shot pass ends or Onfanhui destroys the object.
 */
#include "Game/Battle/CBuffMess.tav.h"

#include "Game/Battle/EffBase.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UISprite.tav.h"

namespace gamebattle
{
using ovrinengine::Object;

int32_t CBuffMess::get_framesPerSecond()
{
    return mFPS;
}

void CBuffMess::set_framesPerSecond(int32_t value)
{
    mFPS = value;
}

bool CBuffMess::get_loop()
{
    return mLoop;
}

void CBuffMess::set_loop(bool value)
{
    mLoop = value;
}

bool CBuffMess::get_isPlaying()
{
    return mActive;
}

StringRef CBuffMess::get_namePrefix()
{
    return mPrefix;
}

void CBuffMess::set_namePrefix(StringRef value)
{
    if (mPrefix == value)
        return;
    mPrefix = value;
    RebuildSpriteList();
}

void CBuffMess::RebuildSpriteList()
{
    if (!Object::op_Implicit(mSprite))
        mSprite = uikit::ComponentOf<uikit::UISprite>(this);
    EffBase::CollectSpriteNames(mSprite, mPrefix, mSpriteNames);
}

void CBuffMess::Awake()
{
    RebuildSpriteList();
    mIndex = 0;
}

void CBuffMess::Update()
{
    OnUpdate(GameTime::get_deltaTime());
}

void CBuffMess::OnUpdate(float frameTime)
{
    const int32_t count = mSpriteNames->Count();
    if (!mActive || count < 2 || !ovrinengine::Application::get_isPlaying() || mFPS <= 0)
        return;
    mDelta += frameTime;
    if (mDelta <= mRate)
        return;
    // Both numbers run on through a cycle, mRate being the time of the next step on mDelta's
    // clock, so one late frame does not push back the later ones. The wrap below zeroes them
    // together.
    mRate += 1.0f / float(mFPS);
    ++mIndex;
    if (mIndex >= count)
    {
        mDelta = 0;
        mIndex = 0;
        mRate = 0;
        if (!mLoop)
        {
            mActive = false;
            Object::Destroy(get_gameObject());
        }
    }
    // A finished one-shot has just cleared mActive, so its first frame is not shown again.
    if (mActive)
        EffBase::ShowSprite(mSprite, mSpriteNames->Get(mIndex));
}

void CBuffMess::Onfanhui()
{
    Object::Destroy(get_gameObject());
}

float CBuffMess::OnInitBody(bool loop, float duration)
{
    mLoop = loop;
    if (loop)
        return duration;
    const int32_t count = mSpriteNames->Count();
    const float once = count > 0 && mFPS > 0 ? float(count) * (1.0f / float(mFPS)) : duration;
    // 8 frames at 10 a second with a Looop_Num of 3 give 2.4 seconds. The fallback duration is
    // multiplied too, while a looping buff returned it unchanged above.
    return once * float(Looop_Num);
}

void CBuffMess::OnInitBuffBody(int32_t n)
{
    // Zero or a negative count leaves the buff playing once.
    mLoop = n > 0;
}
}

/*
 * Animates sprites by changing their sprite names. UISpAnimation steps one sprite through
 * mSpriteNames at up to FPS steps a second, in the direction PlayForward or PlayReverse set, and
 * reports the end of a pass through onFinished. UIWaitAnimation shifts a ring of names along a row
 * of sprites on a repeating timer.
 */
#include "Game/UI/Common/UISpAnimation.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/Exception.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
void EndPass(UISpAnimation* self)
{
    if (Ref<finishedDelegate> handlers = self->onFinished; handlers.Get() != nullptr)
        handlers->Invoke();
    // A callback may have destroyed the animation.
    if (Object::op_Implicit(self) && self->hideAfterFinished)
        self->get_gameObject()->SetActive(false);
}
}

void UISpAnimation::UpdateBody()
{
    // (The player is always running here: no check of a stopped game is needed.)
    if (!playActive || mSpriteNames->Count() < 2 || FPS <= 0)
        return;
    // At 10 FPS a step takes 0.1 s: with 0.07 left over and a frame of 0.05, mDelta is 0.12, one
    // step is made and 0.02 remains.
    mDelta += uikit::RealTime::get_deltaTime();
    const float rate = 1.0f / float(FPS);
    if (mDelta <= rate)
        return;
    // One step a frame however long the frame was; the surplus stays for the next.
    mDelta -= rate;
    const int32_t count = mSpriteNames->Count();
    if (forward)
    {
        if (++mIndex >= count - 1)
        {
            mIndex = 0;
            EndPass(this);
            if (!Object::op_Implicit(this))
                return;
            playActive = mActive = loop;
            gamelogin::Debuger::Log(u"forward"_managed);
        }
    }
    else
    {
        // The old value is tested: from 1 the index goes to 0 and the first name is shown, from 0
        // it drops to -1 and the pass ends.
        const int32_t before = mIndex--;
        if (before <= 0)
        {
            EndPass(this);
            if (!Object::op_Implicit(this))
                return;
            if (loop)
            {
                playActive = true;
                mIndex = count - 1;
            }
            else
                playActive = mActive = false;
            gamelogin::Debuger::Log(u"reverse"_managed);
        }
    }
    if (mActive && Object::op_Implicit(mSprite) && mIndex >= 0 && mIndex < count)
    {
        mSprite->set_spriteName(mSpriteNames->Get(mIndex));
        mSprite->MakePixelPerfect();
    }
}

void UISpAnimation::PlayForward()
{
    forward = true;
    playActive = mActive = true;
}

void UISpAnimation::PlayReverse()
{
    forward = false;
    playActive = mActive = true;
}

void UIWaitAnimation::Awake()
{
    if (spriteList.Get() == nullptr)
        return;
    for (int32_t i = 0; i < spriteList->Count(); ++i)
    {
        Ref<uikit::UISprite> sprite = spriteList->Get(i);
        // A dead sprite still adds an entry, so names and sprites have equal counts and Change can
        // use one index for both.
        spriteNameList->Add(Object::op_Implicit(sprite) ? sprite->get_spriteName() : StringRef());
    }
}

void UIWaitAnimation::OnEnable()
{
    // Without the cancel, enabling again could leave two timers running and double the speed.
    CancelInvoke(u"Change"_managed);
    InvokeRepeating(u"Change"_managed, 0.0f, 0.1f);
}

void UIWaitAnimation::Change()
{
    try
    {
        if (spriteNameList->Count() == 0)
            return;
        // The first name moves to the end: A B C becomes B C A, so each sprite takes the name of
        // the one after it.
        StringRef first = spriteNameList->Get(0);
        spriteNameList->RemoveAt(0);
        spriteNameList->Add(first);
        for (int32_t i = 0; i < spriteList->Count(); ++i)
            spriteList->Get(i)->set_spriteName(spriteNameList->Get(i));
    }
    catch (const TavrecExceptionWrapper&)
    {
        gamelogin::Debuger::Log(u"UIWaitAnimation err!"_managed);
    }
}

void UIWaitAnimation::OnDestroy()
{
    spriteList = nullptr;
}
}

#include "Game/UI/Main/UIMainButtonAnim.tav.h"

#include "Managed/Engine/Application/Time.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gameui
{
using ovrinengine::Object;

namespace
{
// The pause between the forward play's end and the way back.
constexpr float kMainButtonCloseDelay = 0.6f;
}

void UIMainButtonAnim::Start()
{
    if (Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, uikit::EventDelegate::Callback::New<&UIMainButtonAnim::OnButton>(this));
}

void UIMainButtonAnim::Update()
{
    if (!mPlay)
        return;
    mTime += ovrinengine::Time::get_deltaTime();
    if (fps <= 0.0f || mTime < 1.0f / fps)
        return;
    const int32_t count = spName.Get() != nullptr ? spName->Count() : 0;
    if (mForwad)
    {
        ++mIndex;
        if (mIndex >= count - 1)
        {
            mPlay = false;
            Invoke(u"OnClose"_managed, kMainButtonCloseDelay);
        }
    }
    else
    {
        --mIndex;
        if (mIndex <= 0)
            mPlay = false;
    }
    // A list shorter than two frames stops at once; no index outside it is shown.
    if (mIndex >= 0 && mIndex < count && Object::op_Implicit(sp))
        sp->set_spriteName(spName->Get(mIndex));
}

void UIMainButtonAnim::OnButton()
{
    CancelInvoke(u"OnClose"_managed);
    mIndex = 0;
    mPlay = true;
    mForwad = true;
}

void UIMainButtonAnim::OnClose()
{
    mIndex = (spName.Get() != nullptr ? spName->Count() : 0) - 1;
    mPlay = true;
    mForwad = false;
}

void UIMainButtonAnim::OnDestroy()
{
    button = nullptr;
}
}

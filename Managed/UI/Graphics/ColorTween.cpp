#include "Managed/UI/Graphics/ColorTween.h"

#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Math/Mathf.h"

namespace ovrinengine::ui::coroutinetween
{
void ColorTweenCallback::CtorBody() {}

void TweenCoroutine::CtorBody(Ref<ITweenValue> tweenInfo)
{
    m_TweenInfo = tweenInfo;
}

bool TweenCoroutine::MoveNextBody()
{
    switch (m_State)
    {
    case 0:
        if (!m_TweenInfo->ValidTarget())
        {
            m_State = 2;
            return false;
        }
        m_ElapsedTime = 0;
        m_State = 1;
        [[fallthrough]];
    case 1:
        // The test comes before the frame's time is added: the step that passes the duration still
        // applies a clamped 1, and the next applies 1 again and ends.
        if (m_ElapsedTime < m_TweenInfo->get_duration())
        {
            m_ElapsedTime += m_TweenInfo->get_ignoreTimeScale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
            m_Percentage = Mathf::Clamp01(m_ElapsedTime / m_TweenInfo->get_duration());
            m_TweenInfo->TweenValue(m_Percentage);
            return true;
        }
        m_TweenInfo->TweenValue(1.0f);
        m_State = 2;
        return false;
    default:
        return false;
    }
}

ObjectRef TweenCoroutine::get_CurrentBody()
{
    return nullptr;
}

void TweenCoroutine::ResetBody() {}
}

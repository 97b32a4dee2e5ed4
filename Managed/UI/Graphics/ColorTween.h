/*
 * Blends between two colours and hands the result to listeners, one running tween per runner.
 * StartTween boxes the tween record and starts a TweenCoroutine, which calls back into TweenValue
 * with a fraction from 0 to 1 until the duration has passed. Init has to supply the container that
 * runs the coroutine first.
 */
#pragma once
// ColorTween's bodies (a value type's, inline) and TweenRunner<T>'s (templates), from ColorTween.tav.

#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/UI/Graphics/ColorTween.tav.h"

namespace ovrinengine::ui::coroutinetween
{
inline Color ColorTween::get_startColor() { return m_StartColor; }
inline void ColorTween::set_startColor(Color value) { m_StartColor = value; }
inline Color ColorTween::get_targetColor() { return m_TargetColor; }
inline void ColorTween::set_targetColor(Color value) { m_TargetColor = value; }
inline ColorTweenMode ColorTween::get_tweenMode() { return m_TweenMode; }
inline void ColorTween::set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
inline void ColorTween::set_duration(float value) { m_Duration = value; }
inline void ColorTween::set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
inline bool ColorTween::GetIgnoreTimescale() { return m_IgnoreTimeScale; }
inline float ColorTween::GetDuration() { return m_Duration; }
inline bool ColorTween::get_ignoreTimeScaleBody() { return m_IgnoreTimeScale; }
inline float ColorTween::get_durationBody() { return m_Duration; }
// True once AddOnChangedCallback has added a listener; without one the coroutine ends at its first
// step.
inline bool ColorTween::ValidTargetBody() { return m_Target.Get() != nullptr; }

inline void ColorTween::TweenValueBody(float floatPercentage)
{
    if (m_Target.Get() == nullptr)
        return;
    // Example at 0.5, from (1, 0, 0, 1) to (0, 0, 1, 0): the blend is (0.5, 0, 0.5, 0.5). RGB mode
    // restores the start alpha, 1; Alpha mode gives (1, 0, 0, 0.5).
    Color color = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    if (m_TweenMode == ColorTweenMode::RGB)
        color.a = m_StartColor.a;
    else if (m_TweenMode == ColorTweenMode::Alpha)
    {
        color.r = m_StartColor.r;
        color.g = m_StartColor.g;
        color.b = m_StartColor.b;
    }
    m_Target->Invoke(color);
}

inline void ColorTween::AddOnChangedCallback(tavrec::vm::Ref<ovrinengine::events::OvrinAction1<Color>> callback)
{
    // The event is created with the first listener; later ones join it.
    if (m_Target.Get() == nullptr)
        m_Target = tavrec::vm::New<ColorTweenCallback>();
    m_Target->AddListener(callback.Get());
}

template <class T>
void TweenRunner<T>::Init(tavrec::vm::Ref<MonoBehaviour> coroutineContainer)
{
    m_CoroutineContainer = coroutineContainer;
}

template <class T>
void TweenRunner<T>::StartTween(T info)
{
    if (!Object::op_Implicit(m_CoroutineContainer))
    {
        Debug::LogWarning(u"Coroutine container not configured... did you forget to call Init?"_managed);
        return;
    }
    if (m_Tween.Get() != nullptr)
    {
        // The earlier tween stops where it is, without jumping to its end colour.
        m_CoroutineContainer->StopCoroutine(m_Tween);
        m_Tween = nullptr;
    }
    // Coroutines do not run on an inactive object, so the end value is applied at once.
    if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
    {
        info.TweenValue(1.0f);
        return;
    }
    // The coroutine keeps its own copy of the record, boxed; the listeners' event is shared.
    tavrec::vm::Ref<ITweenValue> boxed(reinterpret_cast<ITweenValue*>(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<T>(), &info)));
    m_Tween = tavrec::vm::New<TweenCoroutine>(boxed);
    m_CoroutineContainer->StartCoroutine(m_Tween);
}
}

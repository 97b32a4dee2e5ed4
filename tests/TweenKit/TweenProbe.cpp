/*
 * Records the callbacks a probe receives into two process-wide lists, and carries out the
 * destruction, deactivation or throw that a test has set up through the probe's fields. Each
 * handler logs before it acts, so the entry stays even when the action destroys the probe's own
 * game object or ends in an exception.
 */
#include "tests/TweenKit/TweenProbe.h"

#include "Managed/TweenKit/iTween.tav.h"
#include "libtavrec/vm/Exception.h"

namespace tweenkittest
{
std::vector<std::string> g_ProbeLog;
std::vector<float> g_ProbeFloats;

void TweenProbe::OnComplete()
{
    g_ProbeLog.push_back("OnComplete");
    if (ovrinengine::Object::op_Implicit(destroyOnComplete))
        ovrinengine::Object::DestroyImmediate(destroyOnComplete);
    if (ovrinengine::Object::op_Implicit(deactivateOnComplete))
        deactivateOnComplete->SetActive(false);
}

void TweenProbe::OnCompleteEnd()
{
    g_ProbeLog.push_back("OnCompleteEnd");
}

void TweenProbe::OnUpdateFloat(float value)
{
    g_ProbeFloats.push_back(value);
    g_ProbeLog.push_back("OnUpdateFloat " + std::to_string(value));
}

void TweenProbe::OnUpdateInt(int32_t value)
{
    g_ProbeLog.push_back("OnUpdateInt " + std::to_string(value));
    if (ovrinengine::Object::op_Implicit(destroyOnNextUpdate))
        ovrinengine::Object::DestroyImmediate(destroyOnNextUpdate);
    // Comes last because it destroys the game object this probe sits on; no field is read after
    // it.
    if (destroyOnUpdate)
        ovrinengine::Object::DestroyImmediate(get_gameObject());
}

void TweenProbe::ActThenThrow()
{
    g_ProbeLog.push_back(std::string("ActThenThrow ") + char(act));
    switch (act)
    {
    case u'x': ovrinengine::Object::DestroyImmediate(get_gameObject()); break;
    case u'o': ovrinengine::Object::DestroyImmediate(other); break;
    case u'd':
    {
        auto tweens = GetComponents<tweenkit::iTween>();
        for (int32_t i = 0; i < tweens->Length(); ++i)
            tweens->Data()[i]->set_enabled(false);
        break;
    }
    default: break;
    }
    // Each case breaks out to here, so the throw follows whatever was done; an unknown act only
    // logs and throws.
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("a change handler threw"));
}
}

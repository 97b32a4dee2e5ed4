#pragma once
// OvrinEngine.Keyframe (Keyframe.tav).

#include "Managed/Engine/Animation/Keyframe.tav.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Keyframe::CtorBody(float time, float value)
{
    CtorBody(time, value, 0.0f, 0.0f);
}

inline void Keyframe::CtorBody(float time, float value, float inTangent, float outTangent)
{
    m_Time = time;
    m_Value = value;
    m_InTangent = inTangent;
    m_OutTangent = outTangent;
}

inline float Keyframe::get_value()
{
    return m_Value;
}
}

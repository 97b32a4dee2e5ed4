#pragma once
// A legacy clip for the tests that play one through an Animation component.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

namespace animationtest
{
// One second that lifts its object from the origin by one unit on y, named for the state.
inline AnimationClip* MakeRisingClip(const char* name)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName(name);
    Vector3CurveRecord position;
    position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
    position.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(0, 1, 0)));
    clip->m_PositionCurves.push_back(position);
    clip->ClipWasModified();
    return clip;
}
}

#pragma once
// OvrinEngine.AnimationCurve (AnimationCurve.tav): the managed face of an engine curve. The curve's
// data lives in the native object m_Ptr points at, which the wrapper owns from its constructor to
// its finalizer.

#include "Managed/Engine/Animation/AnimationCurve.tav.h"

#pragma once
// OvrinEngine.AnimationCurve: the managed face of an engine curve. The curve's data lives in the
// native object m_Ptr points at, which the wrapper owns from its constructor to its finalizer.

#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "libtavrec/vm/Managed.h"

namespace ovrinengine
{
struct AnimationCurve : tavrec::vm::ManagedObject
{
    TAVREC_FIELDS(AnimationCurve, (tavrec::vm::NativePtr<::AnimationCurve>) m_Ptr);
    TAVREC_CONSTRUCTOR();
    TAVREC_OVERRIDE(Finalize);
};
}

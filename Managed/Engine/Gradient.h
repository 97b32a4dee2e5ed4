#pragma once
// OvrinEngine.Gradient: the managed face of an engine gradient, whose keys live in the native
// object m_Ptr points at, owned by the wrapper from its constructor to its finalizer.

#include "Runtime/ObjectModel/Math/Gradient.h"
#include "libtavrec/vm/Managed.h"

namespace ovrinengine
{
struct Gradient : tavrec::vm::ManagedObject
{
    TAVREC_FIELDS(Gradient, (tavrec::vm::NativePtr<::Gradient>) m_Ptr);
    TAVREC_CONSTRUCTOR();
    TAVREC_OVERRIDE(Finalize);
};
}

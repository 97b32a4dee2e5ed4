#pragma once
// OvrinEngine.RectOffset: the managed face of the GUI's edge insets, which live in the native
// object m_Ptr points at, owned by the wrapper from its constructor to its finalizer.

#include "Runtime/IMGUI/GUIStyle.h"
#include "libtavrec/vm/Managed.h"

namespace ovrinengine
{
struct RectOffset : tavrec::vm::ManagedObject
{
    TAVREC_FIELDS(RectOffset, (tavrec::vm::NativePtr<::RectOffset>) m_Ptr);
    TAVREC_CONSTRUCTOR();
    TAVREC_OVERRIDE(Finalize);
};
}

#pragma once
// OvrinEngine.GUIStyle: the managed face of a GUI style, whose data lives in the native object
// m_Ptr points at, owned by the wrapper from its constructor to its finalizer. The font's instance
// ID is kept on the managed side too, refreshed whenever serialization changed the native style.

#include "Runtime/IMGUI/GUIStyle.h"
#include "libtavrec/vm/Managed.h"

namespace ovrinengine
{
struct GUIStyle : tavrec::vm::ManagedObject
{
    TAVREC_FIELDS(GUIStyle, (tavrec::vm::NativePtr<::GUIStyle>) m_Ptr, (int32_t) m_FontInstanceID);
    TAVREC_CONSTRUCTOR();
    TAVREC_OVERRIDE(Finalize);
    // Serialization calls it by name after it read or remapped the native style.
    TAVREC_METHOD(void, InternalOnAfterDeserialize);
};
}

#pragma once
// OvrinEngine.GUIStyle (GUIStyle.tav): the managed face of a GUI style, whose data lives in the
// native object m_Ptr points at, owned by the wrapper from its constructor to its finalizer. The
// font's instance ID is kept on the managed side too, refreshed whenever serialization changed the
// native style.

#include "Managed/Engine/GUIStyle.tav.h"

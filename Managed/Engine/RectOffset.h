#pragma once
// OvrinEngine.RectOffset (RectOffset.tav): the managed face of the GUI's edge insets, which live in
// the native object m_Ptr points at, owned by the wrapper from its constructor to its finalizer.

#include "Managed/Engine/RectOffset.tav.h"

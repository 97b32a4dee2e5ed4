#pragma once
// OvrinEngine.Gradient (Gradient.tav): the managed face of an engine gradient, whose keys live in
// the native object m_Ptr points at, owned by the wrapper from its constructor to its finalizer.

#include "Managed/Engine/Rendering/Gradient.tav.h"

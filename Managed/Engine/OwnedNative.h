#pragma once
// The native half of a managed wrapper that owns one (a style, an offset, a curve, a gradient):
// made by the wrapper's constructor, released by its finalizer or earlier by an explicit release.
// Both may run at once, one on the finalizer thread: the pointer is taken atomically, so the one
// that gets it deletes it and the other finds null.

#include "libtavrec/vm/Ref.h"

namespace ovrinengine
{
template <class Native> void CreateOwnedNative(tavrec::vm::NativePtr<Native>& pointer)
{
    pointer = new Native();
}

template <class Native> void ReleaseOwnedNative(tavrec::vm::NativePtr<Native>& pointer)
{
    delete pointer.Take();
}
}

#pragma once
// Collector handles: a 32-bit value, kind + 1 in the low three bits and a slot index above them;
// 0 is never valid. Normal and pinned handles keep their object alive; weak ones do not. They are
// for references by number (the managed GCHandle API, weak references); native code keeps a
// managed reference in a gc::Root.

#include <cstdint>

struct TavrecObjectHeader;

namespace tavrec::gc
{
enum GCHandleType : int32_t
{
    kHandleWeak = 0,
    kHandleWeakTrackResurrection = 1,
    kHandleNormal = 2,
    kHandlePinned = 3,
};

namespace GCHandle
{
// A slot in the pinned table when pinned is set, else in the normal table.
uint32_t New(TavrecObjectHeader* object, bool pinned);
uint32_t NewWeak(TavrecObjectHeader* object, bool trackResurrection);
GCHandleType GetHandleType(uint32_t handle);
// Null for invalid or freed handles and for weak handles whose object was collected.
TavrecObjectHeader* GetTarget(uint32_t handle);
// Harmless on invalid and freed handles.
void Free(uint32_t handle);
// Kind 0 to 3: a new handle of that kind; kind -1: retargets handle and returns it; else 0.
uint32_t GetTargetHandle(TavrecObjectHeader* object, uint32_t handle, int32_t kind);
}
}

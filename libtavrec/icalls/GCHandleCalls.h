#pragma once
// System.Runtime.InteropServices.GCHandle's native side over the collector's handle tables.

#include <cstdint>

struct TavrecObjectHeader;

namespace tavrec::icalls::GCHandleCalls
{
// Kind Pinned (3) refuses an object whose data cannot be used in place by native code.
int32_t GetTargetHandle(TavrecObjectHeader* object, int32_t handle, int32_t kind);
TavrecObjectHeader* GetTarget(int32_t handle);
void FreeHandle(int32_t handle);
// The address of the pinned object's data (array elements, string units, fields); -2 for a handle
// that is not pinned, 0 for one whose target is null.
intptr_t GetAddrOfPinnedObject(int32_t handle);
bool CheckCurrentDomain(int32_t handle);
}

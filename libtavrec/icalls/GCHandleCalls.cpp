/*
 * Serves the managed GCHandle calls by passing handle numbers, cast to unsigned, to the
 * collector's handle table, which keeps all the state. What this layer adds is the rule for
 * pinning: MayBePinned decides whether a pinned handle is granted, and GetAddrOfPinnedObject later
 * picks the data address by the same shapes, array, string or plain object. The static table at
 * the end ties the managed signatures to these functions.
 */
#include "libtavrec/icalls/GCHandleCalls.h"

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/String.h"

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

constexpr intptr_t kNotPinned = -2; // the managed caller turns it into its own error

// Native code may use the data in place: a blittable class, a string's units, or the elements of
// an array of values without references (the records this runtime makes mark neither as blittable).
bool MayBePinned(const TavrecObjectHeader* object)
{
    const TavrecClass* klass = object->klass;
    if (klass->blittable || klass == g_CoreClasses.stringClass)
        return true;
    // For example an int[] passes through its element class, while a string[] is refused because
    // its elements are references.
    const TavrecClass* element = klass->rank > 0 ? klass->elementClass : nullptr;
    return element != nullptr && element->isValueType && !element->hasReferences;
}
}

int32_t GCHandleCalls::GetTargetHandle(TavrecObjectHeader* object, int32_t handle, int32_t kind)
{
    // Checked before the handle table is touched, so a refusal changes no handle. A null object
    // skips the check, and its pinned handle then reads as address 0.
    if (kind == gc::kHandlePinned && object != nullptr && !MayBePinned(object))
        Exception::Throw(Exception::CreateArgument(nullptr, "Object contains non-primitive or non-blittable data."));
    return static_cast<int32_t>(gc::GCHandle::GetTargetHandle(object, static_cast<uint32_t>(handle), kind));
}

TavrecObjectHeader* GCHandleCalls::GetTarget(int32_t handle)
{
    return gc::GCHandle::GetTarget(static_cast<uint32_t>(handle));
}

void GCHandleCalls::FreeHandle(int32_t handle)
{
    gc::GCHandle::Free(static_cast<uint32_t>(handle));
}

intptr_t GCHandleCalls::GetAddrOfPinnedObject(int32_t handle)
{
    // The kind is tested before the target, so an unpinned handle gives -2 even when its target is
    // null.
    if (gc::GCHandle::GetHandleType(static_cast<uint32_t>(handle)) != gc::kHandlePinned)
        return kNotPinned;
    TavrecObjectHeader* target = gc::GCHandle::GetTarget(static_cast<uint32_t>(handle));
    if (target == nullptr)
        return 0;
    // Each shape keeps its data at a different place: arrays at element 0, strings at their units,
    // other objects at their fields.
    if (target->klass->rank > 0)
        return reinterpret_cast<intptr_t>(Array::GetElementAddress(static_cast<TavrecArray*>(target), target->klass->elementSize, 0));
    if (target->klass == g_CoreClasses.stringClass)
        return reinterpret_cast<intptr_t>(static_cast<TavrecString*>(target)->chars);
    return reinterpret_cast<intptr_t>(Object::UnboxedData(target));
}

bool GCHandleCalls::CheckCurrentDomain(int32_t)
{
    return true; // there is one domain
}

static const ImplementedCalls s_GCHandleCalls{
    {"System.Runtime.InteropServices.GCHandle::CheckCurrentDomain(System.Int32)", Call(&GCHandleCalls::CheckCurrentDomain)},
    {"System.Runtime.InteropServices.GCHandle::FreeHandle(System.Int32)", Call(&GCHandleCalls::FreeHandle)},
    {"System.Runtime.InteropServices.GCHandle::GetAddrOfPinnedObject(System.Int32)", Call(&GCHandleCalls::GetAddrOfPinnedObject)},
    {"System.Runtime.InteropServices.GCHandle::GetTarget(System.Int32)", Call(&GCHandleCalls::GetTarget)},
    {"System.Runtime.InteropServices.GCHandle::GetTargetHandle(System.Object,System.Int32,System.Runtime.InteropServices.GCHandleType)",
     Call(&GCHandleCalls::GetTargetHandle)},
};
}

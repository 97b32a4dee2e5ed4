#pragma once
// The generic binding cache: binds a stored GenericBinding (a transform path's and a dotted field
// path's CRC-32, a class ID and a custom type) to the property of a live object it drives, and
// reads and writes the value through the BoundCurve it fills. Per engine class it keeps a table
// of the class's animatable fields, sorted by hash and built once, from the type tree of the first
// object of that class it binds. Main thread only; binding never logs.

#include "Runtime/Animation/AnimationBindingCache.h"

#include <cstdint>
#include <string_view>
#include <vector>

class Object;
class Transform;

// What a bound curve writes (BoundCurve::kind); a custom binding's kind is its custom type.
enum GenericBoundKind : int32_t
{
    kGenericUnbound = 0,
    kGenericFloat = 5,         // a float field
    kGenericBool = 6,          // a bool byte (or a UInt8 that holds a bool)
    kGenericActive = 7,        // a game object's own active flag
    kGenericObjectReference = 9,
};
// A UInt8 field whose meta flags carry this holds a bool, which animation writes as 0 or 1.
inline constexpr uint32_t kMetaAnimatedAsBool = 0x100;
// The binding code of a value kept as an integer-like value (a bool byte, an active state).
inline constexpr int kBindIntegerValue = 100001;
// Class IDs with a class table: 0 to 235. A stored binding beyond them binds nothing.
inline constexpr int kClassTableSlotCount = 236;

// One animatable field of a class: the CRC-32 of its dotted path, its byte offset and its kind.
struct PropertyEntry
{
    uint32_t hash;
    int32_t offset;
    int32_t kind;
    int32_t classID; // of a referenced object's type, else -1
};

// The CRC-32 of a dotted field path ("m_Color.r"), as a stored binding names a property.
uint32_t PropertyPathHash(std::string_view dottedPath);
// The animatable fields of the object's class, sorted by hash: built from the first object of a
// class asked for and kept; null for a class ID beyond the tables.
const std::vector<PropertyEntry>* FindClassPropertyTable(Object& object);

// Bind a float curve or an object-reference curve of the binding on the game object of the
// transform its path resolved to: a binding code (kBindFloatValue, kBindIntegerValue, a referenced
// class ID) or -1, which leaves bound as it was (the caller zeroes it first).
int BindFloatCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
int BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

// Reads and writes of a bound curve; a set is true when it changed the value (custom bindings and
// active states never report a change).
float GetBoundFloatValue(const BoundCurve& bound);
bool SetBoundFloatValue(const BoundCurve& bound, float value);
int32_t GetBoundPPtrValue(const BoundCurve& bound);
bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID);
// Tells the target that animation wrote its values (its after-load with mode 16).
void NotifyObjectAnimated(Object& target);

// Frees the class tables (at shutdown, and between tests that change a class's fields).
void ClearClassPropertyTables();

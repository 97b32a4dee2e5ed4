#pragma once
// The class library's reflection members that managed code written in C++ calls: System.Type's
// GetType by name without throwing and GetMethod by name, binding flags and exact parameter types,
// System.Delegate's CreateDelegate with its signature check, and the method record behind a
// MethodInfo. Answers come from the compiled metadata through the runtime's member queries.

#include <cstdint>

struct TavrecMethod;
struct TavrecMulticastDelegate;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::vm
{
template <class E>
struct ArrayOf;
template <class T>
class Ref;
}

namespace tavrec::vm::corlib
{
struct SystemType;
struct MethodInfo;

// System.Type.GetType(name, false): null when the name does not parse or names no type.
SystemType* TypeGetType(TavrecString* name);
// System.Type.GetMethod(name, flags, null, types, null): of the methods the flags select (the class's
// own before its parents'), the first whose parameter types are exactly types, else the first whose
// parameters each take a value of its type (an object parameter takes an Int32). Null when none;
// ArgumentNullException for a null name, types array or element.
MethodInfo* TypeGetMethod(SystemType* type, TavrecString* name, int32_t flags, ArrayOf<Ref<SystemType>>* types);
// System.Type.IsPrimitive: the boolean, character and numeric types, IntPtr and UIntPtr.
bool TypeIsPrimitive(SystemType* type);
// The type object of an object's class.
SystemType* TypeOfObject(TavrecObjectHeader* object);
// System.Delegate.CreateDelegate(type, target, method): a delegate of the type over the method
// bound to target (null for a static method). ArgumentException when the method's parameters or
// result do not fit the delegate's, or target is not an instance of the method's class.
TavrecMulticastDelegate* DelegateCreateDelegate(SystemType* delegateType, TavrecObjectHeader* target,
                                                MethodInfo* method);
// The method record of a MethodInfo; null for null.
const TavrecMethod* MethodOfInfo(MethodInfo* method);
// The cached MethodInfo of a delegate's method (System.Delegate.Method), seen from its declaring class.
MethodInfo* DelegateMethod(TavrecMulticastDelegate* delegate);
}

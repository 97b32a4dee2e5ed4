// The core library's classes. This file is the one translation unit of the library (the core-class
// table below is what pulls it into every program), so every declaration lives here.

#include "libtavrec/vm/corlib/CoreLibrary.h"

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/vm/corlib/Collections.h"
#include "libtavrec/vm/corlib/Text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace tavrec::vm
{
CoreClassTable g_CoreClasses = {
    ClassOf<TavrecObjectHeader>(),
    ClassOf<corlib::ValueTypeObject>(),
    ClassOf<corlib::EnumObject>(),
    ClassOf<void>(),
    ClassOf<bool>(),
    ClassOf<char16_t>(),
    ClassOf<int8_t>(),
    ClassOf<uint8_t>(),
    ClassOf<int16_t>(),
    ClassOf<uint16_t>(),
    ClassOf<int32_t>(),
    ClassOf<uint32_t>(),
    ClassOf<int64_t>(),
    ClassOf<uint64_t>(),
    ClassOf<float>(),
    ClassOf<double>(),
    ClassOf<IntPtr>(),
    ClassOf<UIntPtr>(),
    ClassOf<TavrecString>(),
    ClassOf<corlib::TypedReference>(),
    ClassOf<TavrecArray>(),
    ClassOf<corlib::NullableDefinition>(),
    ClassOf<TavrecDelegate>(),
    ClassOf<TavrecMulticastDelegate>(),
    ClassOf<TavrecException>(),
};
}

namespace tavrec::vm
{
bool ManagedObject::EqualsBody(TavrecObjectHeader* other)
{
    return this == other;
}
void ManagedObject::FinalizeBody()
{
}
int32_t ManagedObject::GetHashCodeBody()
{
    return Object::GetHash(this);
}
TavrecString* ManagedObject::ToStringBody()
{
    return String::New(Type::GetName(&klass->byValueType, kTypeNameReflection).c_str());
}
}

namespace tavrec::vm::corlib
{
ManagedAssembly& CoreLibrary()
{
    static ManagedAssembly* assembly = [] {
        auto* created = new ManagedAssembly("mscorlib");
        created->GetAssembly()->name.major = 2;
        for (TavrecClass* element : {ClassOf<TavrecObjectHeader>(), ClassOf<TavrecString>(), ClassOf<int32_t>(), ClassOf<uint8_t>(),
                                     ClassOf<char16_t>(), ClassOf<IntPtr>()})
            created->AddArrayClass(element, 1);
        return created;
    }();
    return *assembly;
}

namespace
{
AssemblyRegistration<&CoreLibrary> s_Registration;

// System.Object
void Object_ctor(TavrecObjectHeader*, const TavrecMethod*)
{
}
ManagedClass<ManagedObject> s_Object(CoreLibrary(), "System", "Object", [](ClassBuilder<ManagedObject>& c) {
    c.ElementTypeCode(kTypeObject).Constructor(&Object_ctor);
});
ManagedClass<ValueTypeObject> s_ValueType(CoreLibrary(), "System", "ValueType", [](ClassBuilder<ValueTypeObject>& c) {
    c.Abstract();
});

// System.Enum: ToString is inherited from a reference type, so it receives the box.
TavrecString* Enum_ToString(EnumObject* self, const TavrecMethod*)
{
    const TavrecClass* underlying = self->klass->elementClass;
    const void* value = Object::UnboxedData(self);
    int64_t number = 0;
    switch (underlying->instanceSize - kObjectHeaderSize)
    {
    case 1:
        number = underlying == g_CoreClasses.sbyteClass ? *static_cast<const int8_t*>(value) : *static_cast<const uint8_t*>(value);
        break;
    case 2:
        number = underlying == g_CoreClasses.int16Class ? *static_cast<const int16_t*>(value) : *static_cast<const uint16_t*>(value);
        break;
    case 4:
        number = underlying == g_CoreClasses.int32Class ? *static_cast<const int32_t*>(value) : *static_cast<const uint32_t*>(value);
        break;
    default:
        number = *static_cast<const int64_t*>(value);
        break;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRId64, number);
    return String::New(text);
}
ManagedClass<EnumObject> s_Enum(CoreLibrary(), "System", "Enum", [](ClassBuilder<EnumObject>& c) {
    c.Parent(ClassOf<ValueTypeObject>()).Abstract().Override<&ManagedObject::ToStringBody>("ToString", &Enum_ToString);
});

// Primitive values: one field "m_value" each. Int32 overrides ToString as a struct method (it
// receives the address of the value inside a box).
template <class V, uint8_t Code>
void DescribePrimitive(ClassBuilder<V>& c)
{
    c.ElementTypeCode(Code).ValueField("m_value");
}

TavrecString* Int32_ToString(int32_t* self, const TavrecMethod*)
{
    return FormatInt32(*self);
}

ManagedClass<void> s_Void(CoreLibrary(), "System", "Void", [](ClassBuilder<void>& c) { c.ElementTypeCode(kTypeVoid); });
ManagedClass<bool> s_Boolean(CoreLibrary(), "System", "Boolean", &DescribePrimitive<bool, kTypeBoolean>);
ManagedClass<char16_t> s_Char(CoreLibrary(), "System", "Char", &DescribePrimitive<char16_t, kTypeChar>);
ManagedClass<int8_t> s_SByte(CoreLibrary(), "System", "SByte", &DescribePrimitive<int8_t, kTypeI1>);
ManagedClass<uint8_t> s_Byte(CoreLibrary(), "System", "Byte", &DescribePrimitive<uint8_t, kTypeU1>);
ManagedClass<int16_t> s_Int16(CoreLibrary(), "System", "Int16", &DescribePrimitive<int16_t, kTypeI2>);
ManagedClass<uint16_t> s_UInt16(CoreLibrary(), "System", "UInt16", &DescribePrimitive<uint16_t, kTypeU2>);
ManagedClass<int32_t> s_Int32(CoreLibrary(), "System", "Int32", [](ClassBuilder<int32_t>& c) {
    DescribePrimitive<int32_t, kTypeI4>(c);
    c.Override<&ManagedObject::ToStringBody>("ToString", &Int32_ToString);
});
ManagedClass<uint32_t> s_UInt32(CoreLibrary(), "System", "UInt32", &DescribePrimitive<uint32_t, kTypeU4>);
ManagedClass<int64_t> s_Int64(CoreLibrary(), "System", "Int64", &DescribePrimitive<int64_t, kTypeI8>);
ManagedClass<uint64_t> s_UInt64(CoreLibrary(), "System", "UInt64", &DescribePrimitive<uint64_t, kTypeU8>);
TavrecString* Single_ToString(float* self, const TavrecMethod*)
{
    return FormatSingle(*self);
}
TavrecString* Double_ToString(double* self, const TavrecMethod*)
{
    return FormatDouble(*self);
}
ManagedClass<float> s_Single(CoreLibrary(), "System", "Single", [](ClassBuilder<float>& c) {
    DescribePrimitive<float, kTypeR4>(c);
    c.Override<&ManagedObject::ToStringBody>("ToString", &Single_ToString);
});
ManagedClass<double> s_Double(CoreLibrary(), "System", "Double", [](ClassBuilder<double>& c) {
    DescribePrimitive<double, kTypeR8>(c);
    c.Override<&ManagedObject::ToStringBody>("ToString", &Double_ToString);
});
ManagedClass<IntPtr> s_IntPtr(CoreLibrary(), "System", "IntPtr", [](ClassBuilder<IntPtr>& c) {
    c.ElementTypeCode(kTypeI).Field("m_value", &IntPtr::m_value);
});
ManagedClass<UIntPtr> s_UIntPtr(CoreLibrary(), "System", "UIntPtr", [](ClassBuilder<UIntPtr>& c) {
    c.ElementTypeCode(kTypeU).Field("m_value", &UIntPtr::m_value);
});
ManagedClass<TypedReference> s_TypedReference(CoreLibrary(), "System", "TypedReference", [](ClassBuilder<TypedReference>& c) {
    c.ElementTypeCode(kTypeTypedByRef)
        .Field("type", &TypedReference::type)
        .Field("value", &TypedReference::value)
        .Field("klass", &TypedReference::klass);
});

// System.String
bool String_Equals(TavrecString* self, TavrecObjectHeader* other, const TavrecMethod*)
{
    auto* text = static_cast<TavrecString*>(Object::AsInstanceOf(other, g_CoreClasses.stringClass));
    return text != nullptr && text->length == self->length &&
           std::memcmp(text->chars, self->chars, sizeof(char16_t) * static_cast<size_t>(self->length)) == 0;
}
int32_t String_GetHashCode(TavrecString* self, const TavrecMethod*)
{
    return String::GetHash(self);
}
TavrecString* String_ToString(TavrecString* self, const TavrecMethod*)
{
    return self;
}
ManagedClass<TavrecString> s_String(CoreLibrary(), "System", "String", [](ClassBuilder<TavrecString>& c) {
    c.ElementTypeCode(kTypeString)
        .Sealed()
        .Field("length", &TavrecString::length)
        .Field("start_char", &TavrecString::chars)
        .Override<&ManagedObject::EqualsBody>("Equals", &String_Equals)
        .Override<&ManagedObject::GetHashCodeBody>("GetHashCode", &String_GetHashCode)
        .Override<&ManagedObject::ToStringBody>("ToString", &String_ToString);
});
ManagedClass<TavrecArray> s_Array(CoreLibrary(), "System", "Array", [](ClassBuilder<TavrecArray>& c) { c.Abstract(); });

// Delegates: the runtime fills method_ptr, invoke_impl, m_target and method.
ManagedClass<TavrecDelegate> s_Delegate(CoreLibrary(), "System", "Delegate", [](ClassBuilder<TavrecDelegate>& c) {
    c.Abstract()
        .Field("method_ptr", &TavrecDelegate::methodPtr)
        .Field("invoke_impl", &TavrecDelegate::invokeImpl)
        .Field("m_target", &TavrecDelegate::target)
        .Field("method", &TavrecDelegate::method)
        .Field("delegate_trampoline", &TavrecDelegate::delegateTrampoline)
        .Field("method_code", &TavrecDelegate::methodCode)
        .Field("method_info", &TavrecDelegate::methodInfo)
        .Field("original_method_info", &TavrecDelegate::originalMethodInfo)
        .Field("data", &TavrecDelegate::data);
});
ManagedClass<TavrecMulticastDelegate> s_MulticastDelegate(CoreLibrary(), "System", "MulticastDelegate",
                                                          [](ClassBuilder<TavrecMulticastDelegate>& c) {
                                                              c.Parent(ClassOf<TavrecDelegate>())
                                                                  .Abstract()
                                                                  .Field("prev", &TavrecMulticastDelegate::prev)
                                                                  .Field("kpm_next", &TavrecMulticastDelegate::kpmNext);
                                                          });

// System.Nullable`1 and its instance over System.Int32.
ManagedClass<NullableDefinition> s_Nullable(CoreLibrary(), "System", "Nullable`1", [](ClassBuilder<NullableDefinition>& c) {
    c.GenericParameters({"T"});
});
ManagedClass<Nullable<int32_t>> s_NullableInt32(CoreLibrary(), "System", "Nullable`1", [](ClassBuilder<Nullable<int32_t>>& c) {
    c.GenericInstanceOf(ClassOf<NullableDefinition>(), {TypeOf<int32_t>()})
        .Field("value", &Nullable<int32_t>::value)
        .Field("has_value", &Nullable<int32_t>::hasValue);
});

// System.Exception and the standard exceptions: every factory runs the parameterless constructor.
void Exception_ctor(TavrecException*, const TavrecMethod*)
{
}
ManagedClass<TavrecException> s_Exception(CoreLibrary(), "System", "Exception", [](ClassBuilder<TavrecException>& c) {
    c.Constructor(&Exception_ctor)
        .Field("trace_ips", &TavrecException::traceIps)
        .Field("inner_exception", &TavrecException::innerException)
        .Field("message", &TavrecException::message)
        .Field("help_link", &TavrecException::helpLink)
        .Field("class_name", &TavrecException::className)
        .Field("stack_trace", &TavrecException::stackTrace)
        .Field("_remoteStackTraceString", &TavrecException::remoteStackTraceString)
        .Field("remote_stack_index", &TavrecException::remoteStackIndex)
        .Field("hresult", &TavrecException::hresult)
        .Field("source", &TavrecException::source)
        .Field("_data", &TavrecException::data);
});

template <class T, class Parent>
void DescribeException(ClassBuilder<T>& c)
{
    c.Parent(ClassOf<Parent>()).Constructor(&Exception_ctor);
}

ManagedClass<SystemException> s_SystemException(CoreLibrary(), "System", "SystemException", &DescribeException<SystemException, TavrecException>);
ManagedClass<ArgumentException> s_ArgumentException(CoreLibrary(), "System", "ArgumentException", [](ClassBuilder<ArgumentException>& c) {
    DescribeException<ArgumentException, SystemException>(c);
    c.Field("param_name", &ArgumentException::paramName);
});
ManagedClass<ArgumentNullException> s_ArgumentNull(CoreLibrary(), "System", "ArgumentNullException", &DescribeException<ArgumentNullException, ArgumentException>);
ManagedClass<ArgumentOutOfRangeException> s_ArgumentOutOfRange(CoreLibrary(), "System", "ArgumentOutOfRangeException",
                                                                &DescribeException<ArgumentOutOfRangeException, ArgumentException>);
ManagedClass<ArithmeticException> s_Arithmetic(CoreLibrary(), "System", "ArithmeticException", &DescribeException<ArithmeticException, SystemException>);
ManagedClass<OverflowException> s_Overflow(CoreLibrary(), "System", "OverflowException", &DescribeException<OverflowException, ArithmeticException>);
ManagedClass<TypeInitializationException> s_TypeInitialization(CoreLibrary(), "System", "TypeInitializationException",
                                                               &DescribeException<TypeInitializationException, SystemException>);
ManagedClass<InvalidCastException> s_InvalidCast(CoreLibrary(), "System", "InvalidCastException", &DescribeException<InvalidCastException, SystemException>);
ManagedClass<IndexOutOfRangeException> s_IndexOutOfRange(CoreLibrary(), "System", "IndexOutOfRangeException",
                                                         &DescribeException<IndexOutOfRangeException, SystemException>);
ManagedClass<TypeLoadException> s_TypeLoad(CoreLibrary(), "System", "TypeLoadException", &DescribeException<TypeLoadException, SystemException>);
ManagedClass<EntryPointNotFoundException> s_EntryPointNotFound(CoreLibrary(), "System", "EntryPointNotFoundException",
                                                               &DescribeException<EntryPointNotFoundException, TypeLoadException>);
ManagedClass<DllNotFoundException> s_DllNotFound(CoreLibrary(), "System", "DllNotFoundException", &DescribeException<DllNotFoundException, TypeLoadException>);
ManagedClass<FormatException> s_Format(CoreLibrary(), "System", "FormatException", &DescribeException<FormatException, SystemException>);
ManagedClass<NotSupportedException> s_NotSupported(CoreLibrary(), "System", "NotSupportedException", &DescribeException<NotSupportedException, SystemException>);
ManagedClass<ArrayTypeMismatchException> s_ArrayTypeMismatch(CoreLibrary(), "System", "ArrayTypeMismatchException",
                                                             &DescribeException<ArrayTypeMismatchException, SystemException>);
ManagedClass<InvalidOperationException> s_InvalidOperation(CoreLibrary(), "System", "InvalidOperationException",
                                                           &DescribeException<InvalidOperationException, SystemException>);
ManagedClass<ThreadInterruptedException> s_ThreadInterrupted(CoreLibrary(), "System.Threading", "ThreadInterruptedException",
                                                             &DescribeException<ThreadInterruptedException, SystemException>);
ManagedClass<ThreadStateException> s_ThreadState(CoreLibrary(), "System.Threading", "ThreadStateException", &DescribeException<ThreadStateException, SystemException>);
ManagedClass<SynchronizationLockException> s_SynchronizationLock(CoreLibrary(), "System.Threading", "SynchronizationLockException",
                                                                 &DescribeException<SynchronizationLockException, SystemException>);
ManagedClass<MemberAccessException> s_MemberAccess(CoreLibrary(), "System", "MemberAccessException", &DescribeException<MemberAccessException, SystemException>);
ManagedClass<MissingMemberException> s_MissingMember(CoreLibrary(), "System", "MissingMemberException", &DescribeException<MissingMemberException, MemberAccessException>);
ManagedClass<MissingMethodException> s_MissingMethod(CoreLibrary(), "System", "MissingMethodException", &DescribeException<MissingMethodException, MissingMemberException>);
ManagedClass<TargetException> s_Target(CoreLibrary(), "System.Reflection", "TargetException", &DescribeException<TargetException, SystemException>);
ManagedClass<NullReferenceException> s_NullReference(CoreLibrary(), "System", "NullReferenceException", &DescribeException<NullReferenceException, SystemException>);
ManagedClass<KeyNotFoundException> s_KeyNotFound(CoreLibrary(), "System.Collections.Generic", "KeyNotFoundException",
                                                  &DescribeException<KeyNotFoundException, SystemException>);
ManagedClass<CryptographicException> s_Cryptographic(CoreLibrary(), "System.Security.Cryptography", "CryptographicException",
                                                     &DescribeException<CryptographicException, SystemException>);

// Text and collections: their code is in Text.cpp and Collections.h.
ManagedClass<StringBuilder> s_StringBuilder(CoreLibrary(), "System.Text", "StringBuilder", [](ClassBuilder<StringBuilder>& c) { c.Sealed(); });
ManagedClass<ListDefinition> s_List(CoreLibrary(), "System.Collections.Generic", "List`1", [](ClassBuilder<ListDefinition>& c) {
    c.GenericParameters({"T"});
});
ManagedClass<DictionaryDefinition> s_Dictionary(CoreLibrary(), "System.Collections.Generic", "Dictionary`2",
                                                [](ClassBuilder<DictionaryDefinition>& c) { c.GenericParameters({"TKey", "TValue"}); });

ManagedClass<OutOfMemoryException> s_OutOfMemory(CoreLibrary(), "System", "OutOfMemoryException", &DescribeException<OutOfMemoryException, SystemException>);
}
}

#pragma once
// The core library's reflection classes as the runtime fills them (System.MonoType, the member
// objects, ParameterInfo, System.Reflection.Assembly and Module, Pointer), the attribute base, and
// what unhandled-exception delivery uses: System.AppDomain's event and its argument class.

#include "libtavrec/vm/Managed.h"

namespace tavrec::vm::corlib
{
struct MemberInfo : ManagedObject
{
    TAVREC_FIELDS(MemberInfo);
};
// System.Type and System.MonoType: the type record in "_impl".
struct SystemType : MemberInfo
{
    TAVREC_FIELDS(SystemType, (NativePtr<const TavrecType>) _impl);
};
struct MonoType : SystemType
{
    TAVREC_FIELDS(MonoType);
};

struct MethodBase : MemberInfo
{
    TAVREC_FIELDS(MethodBase);
};
struct MethodInfo : MethodBase
{
    TAVREC_FIELDS(MethodInfo);
};
struct MonoMethod : MethodInfo
{
    TAVREC_FIELDS(MonoMethod, (NativePtr<const TavrecMethod>) mhandle, (Ref<TavrecString>) name, (Ref<MonoType>) reftype);
};
struct MonoGenericMethod : MonoMethod
{
    TAVREC_FIELDS(MonoGenericMethod);
};
struct ConstructorInfo : MethodBase
{
    TAVREC_FIELDS(ConstructorInfo);
};
struct MonoCMethod : ConstructorInfo
{
    TAVREC_FIELDS(MonoCMethod, (NativePtr<const TavrecMethod>) mhandle, (Ref<TavrecString>) name, (Ref<MonoType>) reftype);
};
struct MonoGenericCMethod : MonoCMethod
{
    TAVREC_FIELDS(MonoGenericCMethod);
};

struct FieldInfo : MemberInfo
{
    TAVREC_FIELDS(FieldInfo);
};
struct MonoField : FieldInfo
{
    TAVREC_FIELDS(MonoField, (NativePtr<TavrecClass>) klass, (NativePtr<const TavrecField>) fhandle, (Ref<TavrecString>) name,
                  (Ref<MonoType>) type, (int32_t) attrs);
};
struct PropertyInfo : MemberInfo
{
    TAVREC_FIELDS(PropertyInfo);
};
struct MonoProperty : PropertyInfo
{
    TAVREC_FIELDS(MonoProperty, (NativePtr<TavrecClass>) klass, (NativePtr<const TavrecProperty>) prop);
};
struct EventInfo : MemberInfo
{
    TAVREC_FIELDS(EventInfo);
};
struct MonoEvent : EventInfo
{
    TAVREC_FIELDS(MonoEvent, (Ref<MonoType>) klass, (NativePtr<const TavrecEvent>) handle);
};
struct ParameterInfo : ManagedObject
{
    TAVREC_FIELDS(ParameterInfo, (Ref<MonoType>) ClassImpl, (Ref<TavrecObjectHeader>) DefaultValueImpl,
                  (Ref<TavrecObjectHeader>) MemberImpl, (Ref<TavrecString>) NameImpl, (int32_t) PositionImpl, (int32_t) AttrsImpl);
};
struct ReflectionAssembly : ManagedObject
{
    TAVREC_FIELDS(ReflectionAssembly, (NativePtr<const TavrecAssembly>) _mono_assembly);
};
struct Module : ManagedObject
{
    TAVREC_FIELDS(Module, (NativePtr<const TavrecImage>) _impl, (Ref<ReflectionAssembly>) assembly, (Ref<TavrecString>) fqname,
                  (Ref<TavrecString>) name);
};
// An unmanaged pointer returned through reflection.
struct Pointer : ManagedObject
{
    TAVREC_FIELDS(Pointer, (NativePtr<void>) data, (Ref<MonoType>) type);
};

// System.Reflection.AssemblyName and System.Version, as the assembly calls fill them by field name.
struct Version : ManagedObject
{
    TAVREC_FIELDS(Version, (int32_t) _Major, (int32_t) _Minor, (int32_t) _Build, (int32_t) _Revision);
    TAVREC_CONSTRUCTOR(int32_t major, int32_t minor, int32_t build, int32_t revision);
};
struct AssemblyName : ManagedObject
{
    TAVREC_FIELDS(AssemblyName, (Ref<TavrecString>) name, (Ref<TavrecString>) codebase, (int32_t) major, (int32_t) minor, (int32_t) build,
                  (int32_t) revision, (Ref<TavrecObjectHeader>) cultureinfo, (int32_t) flags, (int32_t) hashalg,
                  (Ref<TavrecObjectHeader>) keypair, (Ref<ArrayOf<uint8_t>>) publicKey, (Ref<ArrayOf<uint8_t>>) keyToken,
                  (int32_t) versioncompat, (Ref<Version>) version, (int32_t) processor_architecture);
};

struct Attribute : ManagedObject
{
    TAVREC_FIELDS(Attribute);
};
// System.FlagsAttribute: an enum carrying it prints its values as the names of their bits ("A, B").
struct FlagsAttribute : Attribute
{
    TAVREC_FIELDS(FlagsAttribute);
};

struct EventArgs : ManagedObject
{
    TAVREC_FIELDS(EventArgs);
};
struct UnhandledExceptionEventArgs : EventArgs
{
    TAVREC_FIELDS(UnhandledExceptionEventArgs, (Ref<TavrecObjectHeader>) exception, (bool) m_isTerminating);
    TAVREC_CONSTRUCTOR(TavrecObjectHeader* exception, bool isTerminating);
};
TAVREC_DELEGATE(UnhandledExceptionEventHandler, void, TavrecObjectHeader* sender, UnhandledExceptionEventArgs* e);
struct AppDomain : ManagedObject
{
    TAVREC_FIELDS(AppDomain, (NativePtr<void>) _mono_app_domain, (Ref<UnhandledExceptionEventHandler>) UnhandledException);
};

// System.Diagnostics.StackFrame: one frame of a trace; only the method is filled here.
struct StackFrame : ManagedObject
{
    TAVREC_FIELDS(StackFrame, (int32_t) ilOffset, (int32_t) nativeOffset, (Ref<MethodBase>) methodBase, (Ref<TavrecString>) fileName,
                  (int32_t) lineNumber, (int32_t) columnNumber);
};
}

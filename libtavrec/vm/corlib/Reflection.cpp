// Registration of the reflection, attribute and application-domain classes in the core library.

#include "libtavrec/vm/corlib/Reflection.h"

#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace tavrec::vm::corlib
{
void UnhandledExceptionEventArgs::Ctor(TavrecObjectHeader* thrown, bool isTerminating)
{
    exception = thrown;
    m_isTerminating = isTerminating;
}

void Version::Ctor(int32_t major, int32_t minor, int32_t build, int32_t revision)
{
    _Major = major;
    _Minor = minor;
    _Build = build;
    _Revision = revision;
}

namespace
{
template <class T>
void Abstract(ClassBuilder<T>& c)
{
    c.Abstract();
}

ManagedClass<MemberInfo> s_MemberInfo(CoreLibrary(), "System.Reflection", "MemberInfo", &Abstract<MemberInfo>);
ManagedClass<SystemType> s_Type(CoreLibrary(), "System", "Type", &Abstract<SystemType>);
ManagedClass<MonoType> s_MonoType(CoreLibrary(), "System", "MonoType");
ManagedClass<MethodBase> s_MethodBase(CoreLibrary(), "System.Reflection", "MethodBase", &Abstract<MethodBase>);
ManagedClass<MethodInfo> s_MethodInfo(CoreLibrary(), "System.Reflection", "MethodInfo", &Abstract<MethodInfo>);
ManagedClass<MonoMethod> s_MonoMethod(CoreLibrary(), "System.Reflection", "MonoMethod");
ManagedClass<MonoGenericMethod> s_MonoGenericMethod(CoreLibrary(), "System.Reflection", "MonoGenericMethod");
ManagedClass<ConstructorInfo> s_ConstructorInfo(CoreLibrary(), "System.Reflection", "ConstructorInfo", &Abstract<ConstructorInfo>);
ManagedClass<MonoCMethod> s_MonoCMethod(CoreLibrary(), "System.Reflection", "MonoCMethod");
ManagedClass<MonoGenericCMethod> s_MonoGenericCMethod(CoreLibrary(), "System.Reflection", "MonoGenericCMethod");
ManagedClass<FieldInfo> s_FieldInfo(CoreLibrary(), "System.Reflection", "FieldInfo", &Abstract<FieldInfo>);
ManagedClass<MonoField> s_MonoField(CoreLibrary(), "System.Reflection", "MonoField");
ManagedClass<PropertyInfo> s_PropertyInfo(CoreLibrary(), "System.Reflection", "PropertyInfo", &Abstract<PropertyInfo>);
ManagedClass<MonoProperty> s_MonoProperty(CoreLibrary(), "System.Reflection", "MonoProperty");
ManagedClass<EventInfo> s_EventInfo(CoreLibrary(), "System.Reflection", "EventInfo", &Abstract<EventInfo>);
ManagedClass<MonoEvent> s_MonoEvent(CoreLibrary(), "System.Reflection", "MonoEvent");
ManagedClass<ParameterInfo> s_ParameterInfo(CoreLibrary(), "System.Reflection", "ParameterInfo");
ManagedClass<ReflectionAssembly> s_Assembly(CoreLibrary(), "System.Reflection", "Assembly");
ManagedClass<Module> s_Module(CoreLibrary(), "System.Reflection", "Module");
ManagedClass<Pointer> s_Pointer(CoreLibrary(), "System.Reflection", "Pointer");
ManagedClass<Version> s_Version(CoreLibrary(), "System", "Version", [](ClassBuilder<Version>& c) { c.Sealed(); });
ManagedClass<AssemblyName> s_AssemblyName(CoreLibrary(), "System.Reflection", "AssemblyName");
ManagedClass<Attribute> s_Attribute(CoreLibrary(), "System", "Attribute", &Abstract<Attribute>);
ManagedClass<FlagsAttribute> s_FlagsAttribute(CoreLibrary(), "System", "FlagsAttribute");
ManagedClass<EventArgs> s_EventArgs(CoreLibrary(), "System", "EventArgs");
ManagedClass<UnhandledExceptionEventArgs> s_UnhandledExceptionEventArgs(CoreLibrary(), "System", "UnhandledExceptionEventArgs");
ManagedClass<UnhandledExceptionEventHandler> s_UnhandledExceptionEventHandler(CoreLibrary(), "System", "UnhandledExceptionEventHandler");
ManagedClass<AppDomain> s_AppDomain(CoreLibrary(), "System", "AppDomain", [](ClassBuilder<AppDomain>& c) { c.Sealed(); });
ManagedClass<StackFrame> s_StackFrame(CoreLibrary(), "System.Diagnostics", "StackFrame");
}
}

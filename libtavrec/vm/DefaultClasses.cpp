/*
 * Resolves the core classes by namespace and name and keeps them in the global g_DefaultClasses,
 * driven by a constant table that pairs each name with the member it fills. Fill finds the core
 * assembly and hands its image to FillFrom, which empties the table, walks the entries and
 * collects the names of required classes that were not found. A missing class does not stop the
 * walk, so one call reports them all, and the caller learns of it only from a non-empty result. No
 * lock is taken here, so filling has to finish before other threads read the table.
 */
#include "libtavrec/vm/DefaultClasses.h"

#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"

namespace tavrec::vm
{
// Zero-initialised, so a slot read before the first fill is null.
DefaultClassTable g_DefaultClasses{};

namespace
{
struct Entry
{
    // A pointer to member: the row names a slot, and FillFrom applies it to g_DefaultClasses.
    TavrecClass* DefaultClassTable::*slot;
    const char* nameSpace;
    const char* name;
    // False lets a failed lookup pass unreported, so code that reads such a slot has to allow for
    // null.
    bool required;
};

using T = DefaultClassTable;
// The names must match the metadata exactly. A generic class carries its number of type parameters
// after a backquote, so IList<T> is listed as "IList`1". A slot's name need not follow the class
// name: enumInfoClass is filled from System.MonoEnumInfo.
constexpr Entry kEntries[] = {
    {&T::objectClass, "System", "Object", true},
    {&T::voidClass, "System", "Void", true},
    {&T::booleanClass, "System", "Boolean", true},
    {&T::byteClass, "System", "Byte", true},
    {&T::sbyteClass, "System", "SByte", true},
    {&T::int16Class, "System", "Int16", true},
    {&T::uint16Class, "System", "UInt16", true},
    {&T::int32Class, "System", "Int32", true},
    {&T::uint32Class, "System", "UInt32", true},
    {&T::uintPtrClass, "System", "UIntPtr", true},
    {&T::intPtrClass, "System", "IntPtr", true},
    {&T::int64Class, "System", "Int64", true},
    {&T::uint64Class, "System", "UInt64", true},
    {&T::singleClass, "System", "Single", true},
    {&T::doubleClass, "System", "Double", true},
    {&T::charClass, "System", "Char", true},
    {&T::stringClass, "System", "String", true},
    {&T::enumClass, "System", "Enum", true},
    {&T::arrayClass, "System", "Array", true},
    {&T::delegateClass, "System", "Delegate", true},
    {&T::multicastDelegateClass, "System", "MulticastDelegate", true},
    {&T::asyncResultClass, "System.Runtime.Remoting.Messaging", "AsyncResult", true},
    {&T::monoAsyncCallClass, "System", "MonoAsyncCall", true},
    {&T::manualResetEventClass, "System.Threading", "ManualResetEvent", true},
    {&T::typeClass, "System", "Type", false},
    {&T::monoTypeClass, "System", "MonoType", false},
    {&T::threadClass, "System.Threading", "Thread", true},
    {&T::appDomainClass, "System", "AppDomain", true},
    {&T::appDomainSetupClass, "System", "AppDomainSetup", true},
    {&T::fieldInfoClass, "System.Reflection", "FieldInfo", false},
    {&T::methodInfoClass, "System.Reflection", "MethodInfo", false},
    {&T::propertyInfoClass, "System.Reflection", "PropertyInfo", false},
    {&T::eventInfoClass, "System.Reflection", "EventInfo", false},
    {&T::monoEventInfoClass, "System.Reflection", "MonoEventInfo", false},
    {&T::stringBuilderClass, "System.Text", "StringBuilder", false},
    {&T::stackFrameClass, "System.Diagnostics", "StackFrame", false},
    {&T::stackTraceClass, "System.Diagnostics", "StackTrace", false},
    {&T::typedReferenceClass, "System", "TypedReference", true},
    {&T::genericIListClass, "System.Collections.Generic", "IList`1", false},
    {&T::genericICollectionClass, "System.Collections.Generic", "ICollection`1", false},
    {&T::genericIEnumerableClass, "System.Collections.Generic", "IEnumerable`1", false},
    {&T::genericNullableClass, "System", "Nullable`1", true},
    {&T::versionClass, "System", "Version", false},
    {&T::cultureInfoClass, "System.Globalization", "CultureInfo", false},
    {&T::assemblyClass, "System.Reflection", "Assembly", false},
    {&T::assemblyNameClass, "System.Reflection", "AssemblyName", false},
    {&T::enumInfoClass, "System", "MonoEnumInfo", false},
    {&T::monoFieldClass, "System.Reflection", "MonoField", false},
    {&T::monoMethodClass, "System.Reflection", "MonoMethod", false},
    {&T::monoMethodInfoClass, "System.Reflection", "MonoMethodInfo", false},
    {&T::monoPropertyInfoClass, "System.Reflection", "MonoPropertyInfo", false},
    {&T::parameterInfoClass, "System.Reflection", "ParameterInfo", false},
    {&T::moduleClass, "System.Reflection", "Module", false},
    {&T::unmanagedMarshalClass, "System.Reflection.Emit", "UnmanagedMarshal", false},
    {&T::pointerClass, "System.Reflection", "Pointer", false},
    {&T::exceptionClass, "System", "Exception", true},
    {&T::systemExceptionClass, "System", "SystemException", true},
    {&T::argumentExceptionClass, "System", "ArgumentException", true},
    {&T::marshalByRefObjectClass, "System", "MarshalByRefObject", false},
    {&T::waitHandleClass, "System.Threading", "WaitHandle", true},
    {&T::safeHandleClass, "System.Runtime.InteropServices", "SafeHandle", false},
    {&T::sortKeyClass, "System.Globalization", "SortKey", false},
};
// Adding or removing a row means changing this number too. It counts rows only, so it does not
// notice two rows that name the same slot.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == 62);
}

std::string DefaultClasses::Fill()
{
    TavrecAssembly* corlib = Assembly::FindByName("mscorlib.dll");
    if (corlib == nullptr)
    {
        // Cleared on this path as well, so no class pointer from an earlier fill outlives a failed
        // one.
        g_DefaultClasses = DefaultClassTable{};
        return "its assembly \"mscorlib.dll\"";
    }
    return FillFrom(corlib->image);
}

std::string DefaultClasses::FillFrom(const TavrecImage* corlib)
{
    g_DefaultClasses = DefaultClassTable{};
    g_DefaultClasses.corlib = corlib;
    std::string missing;
    for (const Entry& entry : kEntries)
    {
        TavrecClass* klass = Class::FromName(corlib, entry.nameSpace, entry.name);
        // Stored even when null: the slot then says that the lookup failed, whether or not the
        // class is required.
        g_DefaultClasses.*entry.slot = klass;
        if (klass == nullptr && entry.required)
            missing += std::string(missing.empty() ? "" : ", ") + entry.nameSpace + "." + entry.name;
    }
    // With only System.Void and System.Char missing this is "System.Void, System.Char", in table
    // order.
    return missing;
}
}

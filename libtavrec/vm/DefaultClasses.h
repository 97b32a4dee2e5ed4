#pragma once
// The table of core classes filled at start-up by namespace and name from the core library.

#include "libtavrec/vm/Metadata.h"

#include <string>

namespace tavrec::vm
{
struct DefaultClassTable
{
    const TavrecImage* corlib;
    TavrecClass* objectClass;
    TavrecClass* voidClass;
    TavrecClass* booleanClass;
    TavrecClass* byteClass;
    TavrecClass* sbyteClass;
    TavrecClass* int16Class;
    TavrecClass* uint16Class;
    TavrecClass* int32Class;
    TavrecClass* uint32Class;
    TavrecClass* uintPtrClass;
    TavrecClass* intPtrClass;
    TavrecClass* int64Class;
    TavrecClass* uint64Class;
    TavrecClass* singleClass;
    TavrecClass* doubleClass;
    TavrecClass* charClass;
    TavrecClass* stringClass;
    TavrecClass* enumClass;
    TavrecClass* arrayClass;
    TavrecClass* delegateClass;
    TavrecClass* multicastDelegateClass;
    TavrecClass* asyncResultClass;
    TavrecClass* monoAsyncCallClass;
    TavrecClass* manualResetEventClass;
    TavrecClass* typeClass;
    TavrecClass* monoTypeClass;
    TavrecClass* threadClass;
    TavrecClass* appDomainClass;
    TavrecClass* appDomainSetupClass;
    TavrecClass* fieldInfoClass;
    TavrecClass* methodInfoClass;
    TavrecClass* propertyInfoClass;
    TavrecClass* eventInfoClass;
    TavrecClass* monoEventInfoClass;
    TavrecClass* stringBuilderClass;
    TavrecClass* stackFrameClass;
    TavrecClass* stackTraceClass;
    TavrecClass* typedReferenceClass;
    TavrecClass* genericIListClass;
    TavrecClass* genericICollectionClass;
    TavrecClass* genericIEnumerableClass;
    TavrecClass* genericNullableClass;
    TavrecClass* versionClass;
    TavrecClass* cultureInfoClass;
    TavrecClass* assemblyClass;
    TavrecClass* assemblyNameClass;
    TavrecClass* enumInfoClass;
    TavrecClass* monoFieldClass;
    TavrecClass* monoMethodClass;
    TavrecClass* monoMethodInfoClass;
    TavrecClass* monoPropertyInfoClass;
    TavrecClass* parameterInfoClass;
    TavrecClass* moduleClass;
    TavrecClass* unmanagedMarshalClass;
    TavrecClass* pointerClass;
    TavrecClass* exceptionClass;
    TavrecClass* systemExceptionClass;
    TavrecClass* argumentExceptionClass;
    TavrecClass* marshalByRefObjectClass;
    TavrecClass* waitHandleClass;
    TavrecClass* safeHandleClass;
    TavrecClass* sortKeyClass;
};
extern DefaultClassTable g_DefaultClasses;

namespace DefaultClasses
{
// Clears the table, finds "mscorlib.dll" and looks every class up in the listed order. A class
// the runtime cannot do without that is missing is named in the result ("" when all are there);
// the others stay null until the class library has them.
std::string Fill();
// The same from the given image (the result names the missing required classes).
std::string FillFrom(const TavrecImage* corlib);
}
}

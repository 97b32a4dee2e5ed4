#pragma once
// The exported runtime interface: the engine's only door into the script runtime. Entries are
// plain functions over the runtime's records; none lets a managed exception through except where
// said (ExceptionThrow, the creators of arrays, strings and objects, DelegateEndInvokeWait, the
// direct entries of methods).

#include "libtavrec/vm/Domain.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/corlib/Reflection.h"
#include "libtavrec/vm/corlib/Threading.h"

#include <cstdint>

namespace tavrec::api
{
namespace corlib = tavrec::vm::corlib;
using ReachableObjectsCallback = void (*)(TavrecObjectHeader** objects, int32_t count, void* userData);
struct ReachableObjectsSearch;

// Start-up, settings and memory.
void RuntimeInitialize(const char* domainName);
void RuntimeShutdown();
void SetRuntimeStringSetting(const char* configDirectory);
void SetMainArguments(int32_t count, char** vector);
void SetRuntimePointerSetting(void* pointer);
void AddInternalCall(const char* name, const void* function);
// The function the call's stubs call directly (InternalCalls::AddCalledDirectly).
void AddInternalCallCalledDirectly(const char* name, const void* function);
void Free(void* memory);
const TavrecImage* CorlibImage();

// Domain, assemblies and images.
TavrecDomain* RootDomain();
TavrecAssembly* AssemblyOpen(TavrecDomain* domain, const char* name);
TavrecImage* AssemblyImage(TavrecAssembly* assembly);

// Classes.
TavrecClass* ClassFromName(const TavrecImage* image, const char* nameSpace, const char* name);
TavrecClass* ClassFromType(const TavrecType* type);
TavrecClass* ClassFromTypeRecord(const TavrecType* type);
TavrecClass* ClassFromSystemType(const corlib::SystemType* type);
TavrecClass* ArrayClassOf(TavrecClass* elementClass, uint32_t rank);
TavrecClass* ArrayClassOfBounded(TavrecClass* elementClass, uint32_t rank, bool bounded);
const char* ClassName(const TavrecClass* klass);
const char* ClassNamespace(const TavrecClass* klass);
TavrecClass* ClassParent(const TavrecClass* klass);
const TavrecImage* ClassImage(const TavrecClass* klass);
const char* ClassImageName(const TavrecClass* klass);
const TavrecType* ClassType(const TavrecClass* klass);
int32_t ClassInstanceSize(const TavrecClass* klass);
int32_t ClassValueSize(const TavrecClass* klass);
int32_t ClassElementSize(const TavrecClass* klass);
const TavrecType* ClassElementType(const TavrecClass* klass);
bool ClassIsValueType(const TavrecClass* klass);
bool ClassIsEnum(const TavrecClass* klass);
bool ClassIsInterface(const TavrecClass* klass);
bool ClassIsAbstract(const TavrecClass* klass);
int32_t ClassFlags(const TavrecClass* klass);
bool ClassFlagQuery(const TavrecClass* klass);
bool ClassIsSubclassOf(TavrecClass* klass, TavrecClass* candidate, bool checkInterfaces);
// Whether one of the class's attributes is of exactly that class (a derived one does not count);
// builds the attribute list on first use.
bool ClassHasAttribute(const TavrecClass* klass, const TavrecClass* attributeClass);
const TavrecField* ClassNextField(const TavrecClass* klass, void** cookie);
const TavrecMethod* ClassNextMethod(const TavrecClass* klass, void** cookie);
const TavrecField* ClassFieldByName(const TavrecClass* klass, const char* name);

// Fields, methods and types.
const char* FieldName(const TavrecField* field);
int32_t FieldFlags(const TavrecField* field);
TavrecClass* FieldParent(const TavrecField* field);
int32_t FieldOffset(const TavrecField* field);
const TavrecType* FieldType(const TavrecField* field);
bool FieldHasAttribute(const TavrecField* field, const TavrecClass* attributeClass);
const char* MethodName(const TavrecMethod* method);
TavrecClass* MethodClass(const TavrecMethod* method);
const TavrecType* MethodReturnType(const TavrecMethod* method);
int32_t MethodParameterCount(const TavrecMethod* method);
const TavrecType* MethodParameterType(const TavrecMethod* method, int32_t index);
bool MethodIsNonStatic(const TavrecMethod* method);
bool MethodSearchSkipFlag(const TavrecMethod* method);
bool MethodSearchKeepFlag(const TavrecMethod* method);
bool MethodHasAttribute(const TavrecMethod* method, const TavrecClass* attributeClass);
// The cached reflection object of the method as seen from the class (its declaring class for null).
TavrecObjectHeader* MethodGetObject(const TavrecMethod* method, TavrecClass* reflectedClass);
// The type's System.Type object: one per type record for the life of the process.
corlib::SystemType* TypeGetObject(const TavrecType* type);
int32_t TypeKind(const TavrecType* type);
TavrecClass* TypeClassOrElementClass(const TavrecType* type);
// A new malloc'd copy of the type's display name; release it with Free.
char* TypeName(const TavrecType* type);

// Objects, strings, arrays, exceptions and monitors.
TavrecObjectHeader* ObjectAllocate(TavrecClass* klass);
TavrecClass* ObjectClass(const TavrecObjectHeader* object);
void* ObjectUnbox(TavrecObjectHeader* object);
const TavrecMethod* ObjectVirtualMethod(TavrecObjectHeader* object, const TavrecMethod* method);
TavrecArray* ArrayNew(TavrecClass* elementClass, int32_t length);
TavrecArray* ArrayNewSpecific(TavrecClass* arrayClass, int32_t length);
uint32_t ArrayLength(const TavrecArray* array);
TavrecString* StringNew(const char* text);
TavrecString* StringNewUtf8(const char* text);
TavrecString* StringNewUtf8Length(const char* bytes, int32_t byteCount);
// Inline: bindings read every string argument through these.
inline int32_t StringLength(const TavrecString* string)
{
    return string->length;
}
inline const char16_t* StringChars(TavrecString* string)
{
    return string->chars;
}
TavrecString* StringIntern(TavrecString* string);
TavrecString* StringIsInterned(TavrecString* string);
[[noreturn]] void ExceptionThrow(TavrecException* exception);
TavrecException* ExceptionCreateByName(const TavrecImage* image, const char* nameSpace, const char* name, const char* message);
// Exception.Message: the class's get_Message, which an exception class may override.
TavrecString* ExceptionMessage(TavrecException* exception);
void MonitorEnter(TavrecObjectHeader* object);
void MonitorExit(TavrecObjectHeader* object);

// Invocation.
TavrecObjectHeader* MethodInvoke(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception);
// Every argument boxed (references themselves), checked against the parameters before the call;
// by-reference results are written back into the array, a pointer result is wrapped in a
// System.Reflection.Pointer.
TavrecObjectHeader* RuntimeInvokeBoxedArgs(const TavrecMethod* method, void* target, TavrecObjectHeader** arguments, int32_t count,
                                           TavrecException** exception);
void ObjectRunDefaultConstructor(TavrecObjectHeader* object, TavrecException** exception);
// The direct entry of a parameterless instance method returning void: function(target, context)
// runs it as MethodInvoke(method, target, nullptr, ...) does, through the method's own code (the
// frame stack traces find), but lets its managed exception out as a C++ exception: the caller's
// catch handler takes it with ExceptionCaught. A null function for any other method.
struct MethodEntry
{
    using Function = void (*)(void* target, const void* context);
    Function function = nullptr;
    const void* context = nullptr;
};
MethodEntry MethodDirectEntry(const TavrecMethod* method);
// Only inside a catch handler: the managed exception being handled; any other is thrown on.
TavrecException* ExceptionCaught();
corlib::AsyncResult* DelegateBeginInvokeAsync(TavrecMulticastDelegate* delegate, TavrecObjectHeader* const* arguments,
                                              TavrecMulticastDelegate* callback, TavrecObjectHeader* state);
TavrecObjectHeader* DelegateEndInvokeWait(corlib::AsyncResult* result, void* const* outValues);

// Threads, collector handles and the reachable-object walk.
corlib::ThreadObject* ThreadCurrent();
corlib::ThreadObject* ThreadAttach();
void ThreadDetach(corlib::ThreadObject* thread);
uint32_t GCHandleNew(TavrecObjectHeader* object, bool pinned);
TavrecObjectHeader* GCHandleTarget(uint32_t handle);
void GCHandleFree(uint32_t handle);
ReachableObjectsSearch* ReachableObjectsSearchBegin(TavrecClass* filter, int32_t capacityHint, ReachableObjectsCallback callback,
                                                    void* userData);
void ReachableObjectsFromRoot(TavrecObjectHeader* root, ReachableObjectsSearch* search);
void ReachableObjectsFromStatics(ReachableObjectsSearch* search);
void ReachableObjectsSearchEnd(ReachableObjectsSearch* search);
}

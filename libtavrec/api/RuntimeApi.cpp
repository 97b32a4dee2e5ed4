// The exported runtime interface: forwards to the runtime, plus the few entries that do more.

#include "libtavrec/api/RuntimeApi.h"

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/DefaultClasses.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Monitor.h"
#include "libtavrec/vm/ReachableObjects.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/ThreadPool.h"
#include "libtavrec/vm/Threads.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/vm/TypeTests.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace tavrec::api
{
using namespace tavrec::vm;

namespace
{
void* s_PointerSetting = nullptr;
}

// Call this before the rest of this interface: class lookup, allocation and invocation work on
// state the runtime sets up here.
void RuntimeInitialize(const char* domainName)
{
    // setlocale acts on the whole process, not on this thread alone, so C library formatting,
    // parsing and character classification can change for the host as well. It runs before
    // Runtime::Initialize so that startup code sees the same locale as the code that runs later.
    std::setlocale(LC_ALL, "");
    Runtime::Initialize(domainName, "v2.0.50727");
}

void RuntimeShutdown()
{
    Runtime::Shutdown();
}

void SetRuntimeStringSetting(const char* configDirectory)
{
    Runtime::SetConfigDir(configDirectory);
}

void SetMainArguments(int32_t count, char** vector)
{
    Runtime::SetCommandLineArguments(vector, count);
}

void SetRuntimePointerSetting(void* pointer)
{
    s_PointerSetting = pointer;
}

void AddInternalCall(const char* name, const void* function)
{
    InternalCalls::Add(name, function);
}

void AddInternalCallCalledDirectly(const char* name, const void* function)
{
    InternalCalls::AddCalledDirectly(name, function);
}

// Counterpart of the malloc in TypeName: it takes memory from the C heap only, and null is
// accepted. Managed objects and the strings that ClassName, FieldName or MethodName return belong
// to the runtime and must not be passed here.
void Free(void* memory)
{
    std::free(memory);
}

const TavrecImage* CorlibImage()
{
    return g_DefaultClasses.corlib;
}

TavrecDomain* RootDomain()
{
    return Domain::GetRoot();
}

// The domain argument is ignored; the name alone decides which assembly is found.
TavrecAssembly* AssemblyOpen(TavrecDomain*, const char* name)
{
    return Assembly::FindByName(name);
}

TavrecImage* AssemblyImage(TavrecAssembly* assembly)
{
    return assembly->image;
}

TavrecClass* ClassFromName(const TavrecImage* image, const char* nameSpace, const char* name)
{
    TavrecClass* klass = Class::FromName(image, nameSpace, name);
    // A nested class is answered with null, just like a name that does not exist, so callers get
    // top-level classes only and cannot tell the two cases apart.
    return klass != nullptr && klass->declaringClass == nullptr ? klass : nullptr;
}

TavrecClass* ClassFromType(const TavrecType* type)
{
    return Type::GetClass(type);
}

// Gives the same answer as ClassFromType; a change there changes both entries.
TavrecClass* ClassFromTypeRecord(const TavrecType* type)
{
    return ClassFromType(type);
}

TavrecClass* ClassFromSystemType(const corlib::SystemType* type)
{
    return Reflection::ClassFromSystemType(type);
}

// Same as ArrayClassOfBounded with bounded false; a caller that needs the bounded form has to use
// that entry.
TavrecClass* ArrayClassOf(TavrecClass* elementClass, uint32_t rank)
{
    return Array::GetArrayClass(elementClass, rank, false);
}

TavrecClass* ArrayClassOfBounded(TavrecClass* elementClass, uint32_t rank, bool bounded)
{
    return Array::GetArrayClass(elementClass, rank, bounded);
}

// The pointer is the class's own string, not a copy, so the caller must not free it. None of the
// accessors in this group checks for a null class.
const char* ClassName(const TavrecClass* klass) { return klass->name; }
const char* ClassNamespace(const TavrecClass* klass) { return klass->nameSpace; }
TavrecClass* ClassParent(const TavrecClass* klass) { return klass->parent; }
const TavrecImage* ClassImage(const TavrecClass* klass) { return klass->image; }
const char* ClassImageName(const TavrecClass* klass) { return Class::GetImageName(klass); }
// Points into the class record itself, so it stays valid exactly as long as the class does.
const TavrecType* ClassType(const TavrecClass* klass) { return &klass->byValueType; }
int32_t ClassInstanceSize(const TavrecClass* klass) { return static_cast<int32_t>(klass->instanceSize); }
int32_t ClassElementSize(const TavrecClass* klass) { return static_cast<int32_t>(klass->elementSize); }
const TavrecType* ClassElementType(const TavrecClass* klass) { return Class::GetElementType(klass); }
bool ClassIsValueType(const TavrecClass* klass) { return klass->isValueType != 0; }
bool ClassIsEnum(const TavrecClass* klass) { return klass->isEnum != 0; }
bool ClassIsInterface(const TavrecClass* klass) { return klass->isInterface != 0; }
bool ClassIsAbstract(const TavrecClass* klass) { return (klass->flags & kTypeAttrAbstract) != 0; }
int32_t ClassFlags(const TavrecClass* klass) { return static_cast<int32_t>(klass->flags); }
// Reports the class's isGeneric bit, which the name does not tell.
bool ClassFlagQuery(const TavrecClass* klass) { return klass->isGeneric != 0; }

// Bytes a value of this class takes, chosen by the kind of its type: 0 for void, -1 for kinds that
// have no size here. Callers must test for -1 before using the result in arithmetic.
int32_t ClassValueSize(const TavrecClass* klass)
{
    const TavrecClass* c = klass;
    uint8_t kind = static_cast<uint8_t>(c->byValueType.kind);
    // A generic instance has a kind that says nothing about its size, so the kind of its type
    // definition is used instead.
    if (kind == kTypeGenericInst && c->genericClass != nullptr)
    {
        c = c->genericClass->typeDefinition;
        kind = static_cast<uint8_t>(c->byValueType.kind);
        // This tests klass, not c: a generic struct's size depends on its type arguments, so it
        // has to come from the instance. A struct with one field of type T is larger over a 64-bit
        // integer than over a byte, and the definition cannot tell which. Generic reference types
        // go on to the switch with the definition's kind.
        if (klass->isValueType)
            return static_cast<int32_t>(Class::GetValueDataSize(klass));
    }
    switch (kind)
    {
    case kTypeVoid:
        return 0;
    case kTypeBoolean:
    case kTypeI1:
    case kTypeU1:
        return 1;
    case kTypeChar:
    case kTypeI2:
    case kTypeU2:
        return 2;
    case kTypeI8:
    case kTypeU8:
    case kTypeR8:
        return 8;
    case kTypeValueType:
        // An enum is as large as its elementClass, hence the recursion: if that class is of kind
        // U1, the second call returns 1. Other structs report their own data size.
        return c->isEnum ? ClassValueSize(c->elementClass) : static_cast<int32_t>(Class::GetValueDataSize(c));
    case kTypeEnd:
    case 0x10: // by-reference
    case kTypeTypedByRef:
    case 0x17:
    case 0x1a:
    case 0x1b: // function pointer
        return -1;
    default:
        // Kinds not listed above get 4 up to and including 0x1e, and -1 from 0x1f on.
        return kind > 0x1e ? -1 : 4;
    }
}

bool ClassIsSubclassOf(TavrecClass* klass, TavrecClass* candidate, bool checkInterfaces)
{
    // Answered before klass is looked at, so interfaces count as subclasses of object too,
    // although the last line would refuse them.
    if (candidate == g_CoreClasses.objectClass)
        return true;
    if (checkInterfaces && candidate->isInterface)
    {
        // A class is searched together with its parents, since an interface may be listed on a
        // base class only. An interface has just its own list searched, as the step sets c to null
        // after one round. Only the lists are compared, never klass itself with the candidate.
        for (const TavrecClass* c = klass; c != nullptr; c = klass->isInterface ? nullptr : c->parent)
            for (uint16_t i = 0; i < c->interfaceCount; ++i)
                if (c->interfaces[i] == candidate)
                    return true;
        return false;
    }
    // Reached for a class candidate, or for an interface candidate when checkInterfaces is false.
    // An interface has no class ancestry to search, so it is refused here.
    return !klass->isInterface && Class::HasParent(klass, candidate);
}

bool ClassHasAttribute(const TavrecClass* klass, const TavrecClass* attributeClass) { return Class::HasAttribute(klass, attributeClass); }

namespace
{
// The cookie holds the index of the next entry plus one, so null starts the walk.
template <class T>
const T* NextEntry(const T* const* entries, uint16_t count, void** cookie)
{
    // The value read is the number of entries already returned. With two entries, a null cookie
    // gives entry 0 and becomes 1, the next call gives entry 1 and makes it 2, and then 2 >= 2
    // ends the walk. The cookie is left alone at the end, so further calls keep returning null.
    // Nothing is allocated, so a walk can be dropped halfway.
    const uintptr_t next = reinterpret_cast<uintptr_t>(*cookie);
    if (next >= count)
        return nullptr;
    *cookie = reinterpret_cast<void*>(next + 1);
    return entries[next];
}
}

// Walks this class's own array and does not climb to the parent; to go on there, take ClassParent
// and start with a null cookie again. A cookie belongs to one class and one kind of member,
// because it is a bare index.
const TavrecField* ClassNextField(const TavrecClass* klass, void** cookie)
{
    return NextEntry(klass->fields, klass->fieldCount, cookie);
}

const TavrecMethod* ClassNextMethod(const TavrecClass* klass, void** cookie)
{
    return NextEntry(klass->methods, klass->methodCount, cookie);
}

const TavrecField* ClassFieldByName(const TavrecClass* klass, const char* name)
{
    return Class::GetFieldFromName(klass, name);
}

const char* FieldName(const TavrecField* field) { return field->name; }
// The attributes are stored in the field's type record, not in the field. Two fields of the same
// class but with different flags therefore have different type records, so comparing FieldType
// pointers does not tell whether their classes match.
int32_t FieldFlags(const TavrecField* field) { return static_cast<int32_t>(field->type->attributes); }
TavrecClass* FieldParent(const TavrecField* field) { return field->parent; }
int32_t FieldOffset(const TavrecField* field) { return field->offset; }
const TavrecType* FieldType(const TavrecField* field) { return field->type; }
bool FieldHasAttribute(const TavrecField* field, const TavrecClass* attributeClass) { return Field::HasAttribute(field, attributeClass); }
const char* MethodName(const TavrecMethod* method) { return method->name; }
TavrecClass* MethodClass(const TavrecMethod* method) { return method->declaringClass; }
const TavrecType* MethodReturnType(const TavrecMethod* method) { return method->returnType; }
int32_t MethodParameterCount(const TavrecMethod* method) { return method->parameterCount; }
bool MethodIsNonStatic(const TavrecMethod* method) { return (method->flags & kMethodAttrStatic) == 0; }
// This and the next entry expose the isGeneric and isInflated bits; what a method search does with
// them is up to the caller.
bool MethodSearchSkipFlag(const TavrecMethod* method) { return method->isGeneric != 0; }
bool MethodSearchKeepFlag(const TavrecMethod* method) { return method->isInflated != 0; }
bool MethodHasAttribute(const TavrecMethod* method, const TavrecClass* attributeClass) { return Method::HasAttribute(method, attributeClass); }
int32_t TypeKind(const TavrecType* type) { return Type::GetKind(type); }
TavrecClass* TypeClassOrElementClass(const TavrecType* type) { return Type::GetClassOrElementClass(type); }

const TavrecType* MethodParameterType(const TavrecMethod* method, int32_t index)
{
    // The index is signed, so both ends are checked: with two parameters, 0 and 1 are valid, while
    // -1 and 2 give null rather than a read outside the array.
    if (index < 0 || index >= method->parameterCount)
        return nullptr;
    return method->parameters[index].type;
}

TavrecObjectHeader* MethodGetObject(const TavrecMethod* method, TavrecClass* reflectedClass)
{
    return Reflection::MethodObject(method, reflectedClass);
}

corlib::SystemType* TypeGetObject(const TavrecType* type)
{
    return Reflection::TypeObjectForType(type);
}

// The caller owns the returned text and releases it with Free from this interface, which keeps
// allocation and release on the same C heap.
char* TypeName(const TavrecType* type)
{
    const std::string name = Type::GetName(type, kTypeNameDisplay);
    // The name is a local string that dies on return, hence the copy. The extra byte is for the
    // terminator: a five-character name takes six bytes.
    auto* copy = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

TavrecObjectHeader* ObjectAllocate(TavrecClass* klass) { return Object::Allocate(klass); }
TavrecClass* ObjectClass(const TavrecObjectHeader* object) { return object->klass; }
void* ObjectUnbox(TavrecObjectHeader* object) { return Object::UnboxedData(object); }

const TavrecMethod* ObjectVirtualMethod(TavrecObjectHeader* object, const TavrecMethod* method)
{
    return Object::GetVirtualMethod(object, method);
}

TavrecArray* ArrayNew(TavrecClass* elementClass, int32_t length) { return Array::AllocateOfElementClass(elementClass, length); }
// Takes the class of the array itself, as ArrayClassOf returns it, whereas ArrayNew takes the
// class of the elements.
TavrecArray* ArrayNewSpecific(TavrecClass* arrayClass, int32_t length) { return Array::AllocateOfArrayClass(arrayClass, length); }
uint32_t ArrayLength(const TavrecArray* array) { return static_cast<uint32_t>(array->maxLength); }
TavrecString* StringNew(const char* text) { return String::New(text); }
TavrecString* StringNewUtf8(const char* text) { return String::FromUtf8(text); }

TavrecString* StringNewUtf8Length(const char* bytes, int32_t byteCount)
{
    // A negative count becomes an empty length. Cast directly, -1 would turn into the largest
    // size_t and the read would run far past the bytes.
    return String::FromUtf8Length(bytes, byteCount < 0 ? 0 : static_cast<size_t>(byteCount));
}

TavrecString* StringIntern(TavrecString* string) { return String::Intern(string); }
TavrecString* StringIsInterned(TavrecString* string) { return String::IsInterned(string); }

void ExceptionThrow(TavrecException* exception)
{
    Exception::Throw(exception);
}

TavrecException* ExceptionCreateByName(const TavrecImage* image, const char* nameSpace, const char* name, const char* message)
{
    return Exception::CreateByName(image, nameSpace, name, message);
}
TavrecString* ExceptionMessage(TavrecException* exception)
{
    return vm::Exception::MessageOf(exception);
}

void MonitorEnter(TavrecObjectHeader* object) { Monitor::EnterInfinite(object); }
void MonitorExit(TavrecObjectHeader* object) { Monitor::Exit(object); }

TavrecObjectHeader* MethodInvoke(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception)
{
    return Runtime::Invoke(method, target, arguments, exception);
}

TavrecObjectHeader* RuntimeInvokeBoxedArgs(const TavrecMethod* method, void* target, TavrecObjectHeader** arguments, int32_t count,
                                           TavrecException** exception)
{
    return Runtime::InvokeWithBoxedArgs(method, target, arguments, count, exception);
}

void ObjectRunDefaultConstructor(TavrecObjectHeader* object, TavrecException** exception)
{
    Runtime::ObjectInitWithException(object, exception);
}

// An empty result means that the method does not qualify, and the caller has to go through
// MethodInvoke. A caller that uses the entry also gives up MethodInvoke's exception out parameter
// and must handle a throw itself.
MethodEntry MethodDirectEntry(const TavrecMethod* method)
{
    // Every invoker of such a method calls its code with (target, method) and nothing else, so
    // the code itself is the entry: one call instead of the invoke's three (a generated body's, as
    // a virtual call takes it, not the thunk around it).
    const TavrecType* returned = method->returnType;
    // Static methods have no target to pass, and parameters or a return value would need the
    // invoker to carry them. The byReference test matters because a by-reference type keeps the
    // kind of what it refers to, so kind alone does not prove that nothing is returned.
    const bool parameterlessVoid = Method::IsNonStatic(method) && method->parameterCount == 0 && returned != nullptr &&
                                   returned->kind == kTypeVoid && returned->byReference == 0;
    if (!parameterlessVoid || method->invoker == nullptr || method->methodPointer == nullptr)
        return {};
    // The method goes along with the code because it is the second argument of the call.
    return {reinterpret_cast<MethodEntry::Function>(Method::DirectCode(method)), method};
}

// Call this only from inside a catch handler. It turns the C++ exception being handled into the
// managed exception it carries.
TavrecException* ExceptionCaught()
{
    try
    {
        // Rethrows the current exception so that the handler below can pick it by type. Any other
        // type, such as std::bad_alloc, leaves this function and reaches the caller; with no
        // exception being handled, the bare throw ends the process through std::terminate.
        throw;
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return wrapper.GetException();
    }
}

// The returned result is what DelegateEndInvokeWait takes to wait for the call and collect its
// outcome.
corlib::AsyncResult* DelegateBeginInvokeAsync(TavrecMulticastDelegate* delegate, TavrecObjectHeader* const* arguments,
                                              TavrecMulticastDelegate* callback, TavrecObjectHeader* state)
{
    return ThreadPool::QueueAsyncCall(delegate, arguments, callback, state);
}

TavrecObjectHeader* DelegateEndInvokeWait(corlib::AsyncResult* result, void* const* outValues)
{
    return ThreadPool::WaitAsyncResult(result, outValues);
}

corlib::ThreadObject* ThreadCurrent() { return Thread::Current(); }
corlib::ThreadObject* ThreadAttach() { return Thread::AttachCurrent(); }
void ThreadDetach(corlib::ThreadObject* thread) { Thread::Detach(thread); }
// Each handle needs one GCHandleFree when its owner is done with it; after that the number must
// not be used, since handle numbers can be given out again.
uint32_t GCHandleNew(TavrecObjectHeader* object, bool pinned) { return gc::GCHandle::New(object, pinned); }
TavrecObjectHeader* GCHandleTarget(uint32_t handle) { return gc::GCHandle::GetTarget(handle); }
void GCHandleFree(uint32_t handle) { gc::GCHandle::Free(handle); }

// A search goes in order: begin, then any mix of roots and statics, then end. The returned pointer
// is the runtime's own search state under a public type name, so callers only pass it back and
// never look inside.
ReachableObjectsSearch* ReachableObjectsSearchBegin(TavrecClass* filter, int32_t capacityHint, ReachableObjectsCallback callback,
                                                    void* userData)
{
    return reinterpret_cast<ReachableObjectsSearch*>(ReachableObjects::Begin(filter, capacityHint, callback, userData));
}

void ReachableObjectsFromRoot(TavrecObjectHeader* root, ReachableObjectsSearch* search)
{
    ReachableObjects::FromRoot(root, reinterpret_cast<TavrecReachableSearch*>(search));
}

void ReachableObjectsFromStatics(ReachableObjectsSearch* search)
{
    ReachableObjects::FromStatics(reinterpret_cast<TavrecReachableSearch*>(search));
}

// Closes what ReachableObjectsSearchBegin opened; the pointer must not be used afterwards.
void ReachableObjectsSearchEnd(ReachableObjectsSearch* search)
{
    ReachableObjects::End(reinterpret_cast<TavrecReachableSearch*>(search));
}
}

// The runtime's own managed classes, declared in libtavrec's .tav files, keep the records the
// runtime reads and the class library expects: native addresses are System.IntPtr fields, the
// managed names stay where they differ from the C++ structs', the socket records sit inside
// Socket in assembly System, and AppDomain's handler is an event over the field the runtime reads.

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/corlib/Reflection.h"
#include "libtavrec/vm/corlib/Threading.h"
#include "libtavrec/vm/system/Sockets.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;

namespace
{
const TavrecField* RuntimeFieldNamed(TavrecClass* klass, const char* name)
{
    // The class is initialised before its fields are looked up, so callers can pass one that
    // nothing has used yet. An unknown name gives null, which they have to check.
    Class::EnsureInitialized(klass);
    return Class::GetFieldFromName(klass, name);
}

// The offset of a member in a managed object as the runtime counts it: from the object's start.
template <class T, class M>
int32_t ObjectOffset(M T::*member)
{
    // Zeroed, aligned bytes stand in for an object so that no constructor has to run. The offset
    // is the member's address minus the start of the storage: a member 12 bytes in gives 12.
    alignas(T) unsigned char storage[sizeof(T)] = {};
    auto* object = reinterpret_cast<T*>(storage);
    return static_cast<int32_t>(reinterpret_cast<unsigned char*>(&(object->*member)) - storage);
}
}

TEST(RuntimeClasses, NativeAddressesAreIntPtrFields)
{
    struct Case
    {
        TavrecClass* klass;
        const char* field;
    } cases[] = {
        {ClassOf<corlib::ThreadObject>(), "system_thread_handle"},
        {ClassOf<corlib::ThreadObject>(), "static_data"},
        {ClassOf<corlib::ThreadObject>(), "synch_cs"},
        {ClassOf<corlib::ThreadObject>(), "serialized_ui_culture_info"},
        {ClassOf<corlib::ThreadObject>(), "unused6"},
        {ClassOf<corlib::SafeWaitHandle>(), "handle"},
        {ClassOf<corlib::SystemType>(), "_impl"},
        {ClassOf<corlib::MonoField>(), "klass"},
        {ClassOf<corlib::MonoField>(), "fhandle"},
        {ClassOf<corlib::ReflectionAssembly>(), "_mono_assembly"},
        {ClassOf<corlib::Module>(), "_impl"},
        {ClassOf<corlib::Pointer>(), "data"},
        {ClassOf<system::Socket>(), "socket"},
        {ClassOf<system::SocketAsyncResult>(), "handle"},
    };
    for (const Case& c : cases)
    {
        // The label uses the managed class name, so the row for ThreadObject's static_data reads
        // "Thread.static_data" in a failure.
        const std::string what = std::string(c.klass->name) + "." + c.field;
        const TavrecField* field = RuntimeFieldNamed(c.klass, c.field);
        // A missing field stops the test here, because the next check reads through the pointer.
        ASSERT_NE(field, nullptr) << what;
        EXPECT_EQ(field->type->kind, kTypeI) << what;
    }
}

TEST(RuntimeClasses, ManagedNamesAndAssembliesStayWhereTheClassLibraryLooks)
{
    // The expected names are the managed ones, which can differ from the C++ type:
    // SocketBufferRecord must be called WSABUF. Nested classes have an empty namespace and name
    // Socket as their declaring class, while top-level classes have a namespace and no declaring
    // class.
    struct Case
    {
        TavrecClass* klass;
        const char* nameSpace;
        const char* name;
        TavrecClass* declaringClass;
        const char* assembly;
    } cases[] = {
        {ClassOf<corlib::ThreadObject>(), "System.Threading", "Thread", nullptr, "mscorlib"},
        {ClassOf<corlib::SystemType>(), "System", "Type", nullptr, "mscorlib"},
        {ClassOf<corlib::ReflectionAssembly>(), "System.Reflection", "Assembly", nullptr, "mscorlib"},
        {ClassOf<corlib::SafeWaitHandle>(), "Microsoft.Win32.SafeHandles", "SafeWaitHandle", nullptr, "mscorlib"},
        {ClassOf<corlib::AsyncResult>(), "System.Runtime.Remoting.Messaging", "AsyncResult", nullptr, "mscorlib"},
        {ClassOf<system::Socket>(), "System.Net.Sockets", "Socket", nullptr, "System"},
        {ClassOf<system::SocketBufferRecord>(), "", "WSABUF", ClassOf<system::Socket>(), "System"},
        {ClassOf<system::SocketAsyncResult>(), "", "SocketAsyncResult", ClassOf<system::Socket>(), "System"},
        {ClassOf<system::Socket::Worker>(), "", "Worker", ClassOf<system::Socket>(), "System"},
        {ClassOf<system::SocketAsyncCall>(), "", "SocketAsyncCall", ClassOf<system::Socket>(), "System"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.klass->nameSpace, c.nameSpace) << c.name;
        EXPECT_STREQ(c.klass->name, c.name);
        EXPECT_EQ(c.klass->declaringClass, c.declaringClass) << c.name;
        // The assembly is reached through the class's image, so this also checks that the class
        // was registered in the right image.
        EXPECT_STREQ(c.klass->image->assembly->name.name, c.assembly) << c.name;
    }
}

TEST(RuntimeClasses, TheUnhandledExceptionHandlerIsAnEventOverTheFieldTheRuntimeReads)
{
    TavrecClass* domain = ClassOf<corlib::AppDomain>();
    Class::EnsureInitialized(domain);
    // Has to hold before events[0] is read; with no event there would be no first element.
    ASSERT_EQ(domain->eventCount, 1);
    const TavrecEvent* event = domain->events[0];
    EXPECT_STREQ(event->name, "UnhandledException");
    // The accessors are compared by address: the event must point to the same method records that
    // a lookup by name finds, each taking one parameter, the handler.
    EXPECT_EQ(event->add, Class::GetMethodFromName(domain, "add_UnhandledException", 1));
    EXPECT_EQ(event->remove, Class::GetMethodFromName(domain, "remove_UnhandledException", 1));
    // The event and its field share one name but are looked up separately, the field through the
    // class's field records.
    const TavrecField* field = RuntimeFieldNamed(domain, "UnhandledException");
    ASSERT_NE(field, nullptr);
    // The recorded offset has to match the C++ struct's, so that managed code working from the
    // record and native code using the member reach the same place in the object.
    EXPECT_EQ(field->offset, ObjectOffset(&corlib::AppDomain::UnhandledException));
}

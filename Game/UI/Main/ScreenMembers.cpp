/*
 * Reads and writes fields and calls methods of a screen by name, through the runtime's class data,
 * so the caller needs no knowledge of the screen's type. Each access looks the member up on the
 * screen's class and its bases, checks that it fits, and only then touches the object. A miss is
 * logged with the class and member names and reported through the return value; a null screen
 * fails without a log.
 */
#include "Game/UI/Main/ScreenMembers.h"

#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/Invoker.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Runtime.h"

#include <string>
#include <vector>

namespace gameui
{
namespace
{
namespace vm = tavrec::vm;

TavrecObjectHeader* HeaderOfScreen(Ref<UIBase> screen)
{
    // The runtime calls take the object's header, and the cast treats the screen's address as that
    // header's address.
    return reinterpret_cast<TavrecObjectHeader*>(screen.Get());
}

void LogScreenMemberMiss(Ref<UIBase> screen, const char* member, const char* what)
{
    // Reads the screen's class for the message, so the screen must not be null; the callers return
    // before this for a null one.
    const std::string text = std::string("UIQuickEnter: ") + vm::Class::GetName(vm::Object::GetClass(HeaderOfScreen(screen))) +
                             " " + what + " " + member;
    gamelogin::Debuger::LogError(vm::String::New(text.c_str()));
}

// The instance field of that name on the screen's class or a base class.
const TavrecField* ScreenInstanceField(Ref<UIBase> screen, const char* name)
{
    // Goes from the screen's own class upwards, so a field there hides one of the same name in a
    // base. A static match is passed over and the search goes on in the parent.
    for (TavrecClass* klass = vm::Object::GetClass(HeaderOfScreen(screen)); klass != nullptr; klass = vm::Class::GetParent(klass))
        if (const TavrecField* field = vm::Class::GetFieldFromName(klass, name);
            field != nullptr && (vm::Field::GetFlags(field) & kFieldAttrStatic) == 0)
            return field;
    return nullptr;
}

// A value field of the value's size (an enum field takes the integer of its width).
bool SetScreenValueField(Ref<UIBase> screen, const char* name, const void* value, uint32_t size)
{
    if (screen.Get() == nullptr)
        return false;
    const TavrecField* field = ScreenInstanceField(screen, name);
    TavrecClass* type = field != nullptr ? vm::ClassOfType(vm::Field::GetType(field)) : nullptr;
    // Only the size is compared, not the exact type, so a 4-byte integer fits any 4-byte value
    // field. The caller has to pick the overload that suits the field. The check keeps the write
    // from running over neighbouring fields.
    if (type == nullptr || !vm::Class::IsValueType(type) || vm::Class::GetValueDataSize(type) != size)
    {
        LogScreenMemberMiss(screen, name, "has no field of this kind:");
        return false;
    }
    vm::Field::SetInstanceValue(HeaderOfScreen(screen), field, value);
    return true;
}
}

bool SetScreenField(Ref<UIBase> screen, const char* field, uint32_t value)
{
    return SetScreenValueField(screen, field, &value, sizeof value);
}

bool SetScreenField(Ref<UIBase> screen, const char* field, int32_t value)
{
    return SetScreenValueField(screen, field, &value, sizeof value);
}

bool SetScreenField(Ref<UIBase> screen, const char* field, bool value)
{
    // The width comes from the overload: a bool field needs this one, since the integer overloads
    // pass four bytes and would be refused.
    return SetScreenValueField(screen, field, &value, sizeof value);
}

bool SetScreenField(Ref<UIBase> screen, const char* name, ObjectRef value)
{
    if (screen.Get() == nullptr)
        return false;
    const TavrecField* field = ScreenInstanceField(screen, name);
    TavrecClass* type = field != nullptr ? vm::ClassOfType(vm::Field::GetType(field)) : nullptr;
    TavrecObjectHeader* object = value.Get();
    // Null may go into any reference field. An object has to be of the field's class or one
    // assignable to it, or the field would hold an object of the wrong type.
    if (type == nullptr || vm::Class::IsValueType(type) ||
        (object != nullptr && !vm::Class::CanAssignFrom(type, vm::Object::GetClass(object))))
    {
        LogScreenMemberMiss(screen, name, "has no field of this kind:");
        return false;
    }
    // A reference is passed as the object pointer itself, where a value field takes the address of
    // the value.
    vm::Field::SetInstanceValue(HeaderOfScreen(screen), field, object);
    return true;
}

ObjectRef ScreenField(Ref<UIBase> screen, const char* name)
{
    if (screen.Get() == nullptr)
        return nullptr;
    const TavrecField* field = ScreenInstanceField(screen, name);
    TavrecClass* type = field != nullptr ? vm::ClassOfType(vm::Field::GetType(field)) : nullptr;
    // Null comes back for a miss and also for a field that holds null; only the miss is logged.
    if (type == nullptr || vm::Class::IsValueType(type))
    {
        LogScreenMemberMiss(screen, name, "has no reference field");
        return nullptr;
    }
    TavrecObjectHeader* object = nullptr;
    vm::Field::GetInstanceValue(HeaderOfScreen(screen), field, &object);
    return ObjectRef(object);
}

bool CallScreen(Ref<UIBase> screen, const char* name, std::initializer_list<void*> arguments)
{
    if (screen.Get() == nullptr)
        return false;
    const int32_t count = int32_t(arguments.size());
    const TavrecMethod* method = nullptr;
    // Methods are matched by name and number of arguments, the most derived class first. The
    // argument types are not checked, so the caller has to pass pointers that suit the method's
    // parameters.
    for (TavrecClass* klass = vm::Object::GetClass(HeaderOfScreen(screen)); klass != nullptr && method == nullptr;
         klass = vm::Class::GetParent(klass))
        method = vm::Class::GetMethodFromName(klass, name, count);
    // The search stops at the first match, so a static method there counts as a miss even if a
    // base has an instance method of that name.
    if (method == nullptr || !vm::Method::IsNonStatic(method))
    {
        LogScreenMemberMiss(screen, name, "has no method");
        return false;
    }
    // Copied because an initializer list is read-only, while the call is given a plain array of
    // pointers.
    std::vector<void*> values(arguments);
    TavrecException* exception = nullptr;
    vm::Runtime::Invoke(method, HeaderOfScreen(screen), values.data(), &exception);
    // An exception from the screen ends here as a log line and false, so the caller carries on.
    // The method's return value is dropped, and true means only that it ran without throwing.
    if (exception != nullptr)
    {
        LogScreenMemberMiss(screen, name, "threw in");
        return false;
    }
    return true;
}
}

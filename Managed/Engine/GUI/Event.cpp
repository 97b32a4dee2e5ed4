#include "Managed/Engine/GUI/Event.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <bit>

namespace ovrinengine
{
namespace
{
template <class Value> StringRef NameOf(Value value)
{
    return FormatValues("{0}", value);
}
}

void Event::CtorBody()
{
    Init();
}
void Event::FinalizeBody()
{
    Cleanup();
}
void Event::Init()
{
    Calls::Init::Call(this);
}
void Event::Cleanup()
{
    Calls::Cleanup::Call(this);
}

Ref<Event> Event::get_current()
{
    return s_Current;
}
EventType Event::get_rawType()
{
    return Calls::get_rawType::Call(this);
}
EventType Event::get_type()
{
    return Calls::get_type::Call(this);
}
EventType Event::GetTypeForControl(int32_t controlID)
{
    return Calls::GetTypeForControl::Call(this, controlID);
}
Vector2 Event::get_mousePosition()
{
    Vector2 value;
    Internal_GetMousePosition(value);
    return value;
}
void Event::Internal_GetMousePosition(Vector2& value)
{
    Calls::Internal_GetMousePosition::Call(this, &value);
}
Vector2 Event::get_delta()
{
    Vector2 value;
    Internal_GetMouseDelta(value);
    return value;
}
void Event::Internal_GetMouseDelta(Vector2& value)
{
    Calls::Internal_GetMouseDelta::Call(this, &value);
}
EventModifiers Event::get_modifiers()
{
    return Calls::get_modifiers::Call(this);
}
char16_t Event::get_character()
{
    return Calls::get_character::Call(this);
}
StringRef Event::get_commandName()
{
    return Calls::get_commandName::Call(this);
}
KeyCode Event::get_keyCode()
{
    return Calls::get_keyCode::Call(this);
}
bool Event::get_isKey()
{
    EventType type = get_type();
    return type == EventType::KeyDown || type == EventType::KeyUp;
}
bool Event::get_isMouse()
{
    return static_cast<int32_t>(get_type()) < static_cast<int32_t>(EventType::KeyDown);
}
void Event::Use()
{
    Calls::Use::Call(this);
}
bool Event::PopEventBody(Ref<Event> outEvent)
{
    return Calls::PopEvent::Call(outEvent);
}
void Event::Internal_SetNativeEventBody(NativePtr<void> ptr)
{
    Calls::Internal_SetNativeEvent::Call(reinterpret_cast<intptr_t>(ptr.Get()));
}
void Event::Internal_MakeMasterEventCurrentBody()
{
    if (s_MasterEvent.Get() == nullptr)
        s_MasterEvent = New<Event>();
    s_Current = s_MasterEvent;
    Internal_SetNativeEvent(NativePtr<void>(s_MasterEvent->m_Ptr.Get()));
}

int32_t Event::GetHashCodeBody()
{
    int32_t hash = 1;
    if (get_isKey())
        hash = static_cast<int32_t>(static_cast<uint16_t>(get_keyCode()));
    if (get_isMouse())
    {
        Vector2 position = get_mousePosition();
        hash = static_cast<int32_t>(std::bit_cast<uint32_t>(position.x) ^ (std::bit_cast<uint32_t>(position.y) << 2));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 37u) | static_cast<int32_t>(get_modifiers());
}

bool Event::EqualsBody(TavrecObjectHeader* obj)
{
    if (obj == nullptr)
        return false;
    if (obj == this)
        return true;
    if (tavrec::api::ObjectClass(obj) != tavrec::api::ObjectClass(this))
        return false;
    Ref<Event> other = static_cast<Event*>(obj);
    if (get_type() != other->get_type() || get_modifiers() != other->get_modifiers())
        return false;
    if (get_isKey())
        return get_keyCode() == other->get_keyCode() && get_modifiers() == other->get_modifiers();
    if (get_isMouse())
    {
        Vector2 a = get_mousePosition();
        Vector2 b = other->get_mousePosition();
        float dx = a.x - b.x;
        float dy = a.y - b.y;
        // The single-precision square of 1e-5.
        return dx * dx + dy * dy < 9.99999944e-11f;
    }
    return false;
}

TavrecString* Event::ToStringBody()
{
    EventType type = get_type();
    if (get_isKey())
    {
        if (get_character() == 0)
            return FormatValues("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", type, get_modifiers(),
                                get_keyCode());
        StringRef text = tavrec::vm::corlib::Concat(
            {tavrec::vm::String::New("Event:"), NameOf(type), tavrec::vm::String::New("   Character:"),
             tavrec::vm::corlib::FormatInt32(static_cast<int32_t>(get_character())),
             tavrec::vm::String::New("   Modifiers:"), NameOf(get_modifiers()), tavrec::vm::String::New("   KeyCode:"),
             NameOf(get_keyCode())});
        return tavrec::vm::corlib::FormatItems(text, ArrayOf<ObjectRef>::New(0));
    }
    if (get_isMouse())
        return FormatValues("Event: {0}   Position: {1} Modifiers: {2}", type, get_mousePosition(), get_modifiers());
    if (type == EventType::ExecuteCommand || type == EventType::ValidateCommand)
        return FormatValues("Event: {0}  \"{1}\"", type, get_commandName().Get());
    return NameOf(type).Get();
}
}

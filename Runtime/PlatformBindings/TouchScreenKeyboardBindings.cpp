// The native halves of OvrinEngine.TouchScreenKeyboard: the managed object owns one keyboard
// record in m_Ptr from its constructor to Destroy (its finaliser at the latest). Without the
// object or the record every call answers the empty text or false and changes nothing.

#include "Managed/Engine/Application/Input.h"
#include "Runtime/IOSPlatform/TouchScreenKeyboard.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace TouchScreenKeyboardBindings
{
using Managed = ovrinengine::TouchScreenKeyboard;

::TouchScreenKeyboard* Record(Managed* self)
{
    return self != nullptr ? static_cast<::TouchScreenKeyboard*>(self->m_Ptr.Get()) : nullptr;
}

// Called by the constructor alone, on an object without a record; a record already there is
// closed first rather than lost.
void TouchScreenKeyboard_InternalConstructorHelper(Managed* self,
                                                   ovrinengine::TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                   TavrecString* text, TavrecString* placeholder)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    auto* record = new ::TouchScreenKeyboard();
    record->Open(Text(text).c_str(), static_cast<int>(arguments->keyboardType), arguments->autocorrection != 0,
                 arguments->multiline != 0, arguments->secure != 0, arguments->alert != 0, Text(placeholder).c_str());
    delete static_cast<::TouchScreenKeyboard*>(self->m_Ptr.Take());
    self->m_Ptr = record;
}

// The record is taken atomically: the finaliser thread and an explicit call free it once. The
// shell's keyboard is one for all records, so a later keyboard's stays as it is.
void Destroy(Managed* self)
{
    if (self != nullptr)
        delete static_cast<::TouchScreenKeyboard*>(self->m_Ptr.Take());
}

TavrecString* get_text(Managed* self)
{
    return ManagedText(Record(self) != nullptr ? ::TouchScreenKeyboard::GetText() : std::string());
}
void set_text(Managed* self, TavrecString* text)
{
    if (Record(self) != nullptr)
        ::TouchScreenKeyboard::SetText(Text(text).c_str());
}
void set_hideInput(ManagedBoolean hidden)
{
    ::TouchScreenKeyboard::SetInputHidden(hidden);
}
bool get_active(Managed* self)
{
    return Record(self) != nullptr && ::TouchScreenKeyboard::IsActive();
}
void set_active(Managed* self, ManagedBoolean active)
{
    if (::TouchScreenKeyboard* record = Record(self))
        record->SetActive(active);
}
bool get_done(Managed* self)
{
    return Record(self) != nullptr && ::TouchScreenKeyboard::IsDone();
}
bool get_wasCanceled(Managed* self)
{
    return Record(self) != nullptr && ::TouchScreenKeyboard::WasCanceled();
}

using Calls = Managed::Calls;
const ScriptBindingList s_Bindings{
    Bind<Calls::TouchScreenKeyboard_InternalConstructorHelper>(&TouchScreenKeyboard_InternalConstructorHelper),
    Bind<Calls::Destroy>(&Destroy),
    Bind<Calls::get_text>(&get_text),
    Bind<Calls::set_text>(&set_text),
    Bind<Calls::set_hideInput>(&set_hideInput),
    Bind<Calls::get_active>(&get_active),
    Bind<Calls::set_active>(&set_active),
    Bind<Calls::get_done>(&get_done),
    Bind<Calls::get_wasCanceled>(&get_wasCanceled),
};
}

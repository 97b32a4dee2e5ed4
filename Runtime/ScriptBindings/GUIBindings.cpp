// The native halves of OvrinEngine.GUI, GUIUtility, GUIClip, GUILayoutUtility and Event: forwards
// to the engine's GUI state, controls, clip stack, window list and event queue.

#include "Runtime/ScriptBindings/GUIBindings.h"

#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ObjectModel/BaseClasses/BuiltinResourceLookup.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "libtavrec/api/RuntimeApi.h"

namespace
{
// Marked noreturn because GUIStyleFromHandle and Record dereference their pointer straight after
// the test that leads here.
[[noreturn]] void ThrowGetRef()
{
    ScriptingThrowNullReferenceFormat("GetRef");
}

// Managed and native vectors are separate types, so the values are copied field by field here and
// in the two conversions below.
Vector2f ToVector2f(const ovrinengine::Vector2& v)
{
    return Vector2f(v.x, v.y);
}
ovrinengine::Vector2 FromVector2f(const Vector2f& v)
{
    ovrinengine::Vector2 managed;
    managed.x = v.x, managed.y = v.y;
    return managed;
}
ColorRGBAf ToColor(const ovrinengine::Color& c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}
// Structs passed by reference from managed code arrive as pointers. This turns a null one into
// NullReferenceException before it is read. The result refers to the caller's own storage, so
// assigning to it, as Internal_GetMousePosition does, fills an out argument.
template <class Value> Value& Checked(Value* value)
{
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    return *value;
}
}

const GUIContent& GUIContentFromManagedTemp(ovrinengine::GUIContent* content)
{
    // There is one temporary for all callers, so two contents cannot be held at once: a second
    // call overwrites what the first returned.
    GUIContent& temp = GetTempGUIContent();
    if (content == nullptr)
    {
        temp.FillFromNull();
        return temp;
    }
    ovrinengine::Texture* image = content->Image().Get();
    // The image is carried as an instance ID, with 0 for no image; text and tooltip go in as
    // managed strings.
    temp.FillBorrowed(content->Text().Get(), content->Tooltip().Get(), image != nullptr ? image->GetInstanceID() : 0);
    return temp;
}

// The handle is the address of the native style cast to an integer, so it is good only while the
// record it was taken from exists. Zero is the one value that can be recognised as unusable.
GUIStyle& GUIStyleFromHandle(intptr_t handle)
{
    if (handle == 0)
        ThrowGetRef();
    return *reinterpret_cast<GUIStyle*>(handle);
}

// The controls scripts draw every frame: their direct bindings (GUICalls.inl).
namespace ovrinengine
{
// The style is resolved in a statement of its own so that a zero handle raises before position or
// content is touched. Inside the call below, C++ leaves the order in which the arguments are
// evaluated open. The button binding does the same.
void GUI::Calls::INTERNAL_CALL_DoLabelBinding(Rect* position, GUIContent* content, intptr_t style)
{
    ::GUIStyle& native = GUIStyleFromHandle(style);
    DoGUILabel(GetGUIState(), ToRectf(Checked(position)), GUIContentFromManagedTemp(content), native);
}
bool GUI::Calls::INTERNAL_CALL_DoButtonBinding(Rect* position, GUIContent* content, intptr_t style)
{
    ::GUIStyle& native = GUIStyleFromHandle(style);
    return DoGUIButton(GetGUIState(), ToRectf(Checked(position)), GUIContentFromManagedTemp(content), native);
}
}

namespace GUIBindings
{
using Managed = ovrinengine::GUI;

void INTERNAL_set_color(ovrinengine::Color* color)
{
    // A null colour raises before the assignment, so the current colour stays as it was.
    GetGUIState().m_Color = ToColor(Checked(color));
}
void INTERNAL_set_backgroundColor(ovrinengine::Color* color)
{
    GetGUIState().m_BackgroundColor = ToColor(Checked(color));
}
void set_changed(ManagedBoolean value)
{
    // Stored as exactly 0 or 1, whatever nonzero value the managed boolean carries.
    GetGUIState().m_Changed = value ? 1 : 0;
}
// A fixed answer that depends on no GUI state.
bool get_usePageScrollbars()
{
    return true;
}
// Does nothing, but is bound so that the managed declaration has a native body.
void InternalRepaintEditorWindow() {}
ovrinengine::Rect INTERNAL_CALL_DoWindow(int32_t id, ovrinengine::Rect* clientRect, Managed::WindowFunction* func,
                                         ovrinengine::GUIContent* title, ovrinengine::GUIStyle* style,
                                         ovrinengine::GUISkin* skin, ManagedBoolean forceRectOnLayout)
{
    // Converted first, so a null rectangle raises before the shared content is filled and before
    // the window list is touched.
    const Rectf rect = ToRectf(Checked(clientRect));
    const GUIContent& content = GUIContentFromManagedTemp(title);
    // The function, style and skin are passed on as script references and are not resolved here.
    // The title lies in the shared temporary content, which the next control to convert a content
    // overwrites.
    return FromRectf(GUIWindows::DoWindow(GetGUIState(), id, rect, reinterpret_cast<GUIScriptReference>(func), content,
                                          reinterpret_cast<GUIScriptReference>(style),
                                          reinterpret_cast<GUIScriptReference>(skin), forceRectOnLayout));
}
void INTERNAL_CALL_DragWindow(ovrinengine::Rect* position)
{
    // No window ID comes from the script; the GUI state is the only thing that can say which
    // window is meant.
    GUIWindows::DragWindow(GetGUIState(), ToRectf(Checked(position)));
}

// Each entry ties a managed declaration to its native body. The list is a namespace-scope object
// built during static initialization, not by a registration call like the one in
// EngineBindings.cpp. The label and button bodies are the two Calls members defined above, the
// rest are functions of this namespace.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_set_color>(&INTERNAL_set_color),
    Bind<Managed::Calls::INTERNAL_set_backgroundColor>(&INTERNAL_set_backgroundColor),
    Bind<Managed::Calls::set_changed>(&set_changed),
    Bind<Managed::Calls::INTERNAL_CALL_DoLabel>(&Managed::Calls::INTERNAL_CALL_DoLabelBinding),
    Bind<Managed::Calls::INTERNAL_CALL_DoButton>(&Managed::Calls::INTERNAL_CALL_DoButtonBinding),
    Bind<Managed::Calls::get_usePageScrollbars>(&get_usePageScrollbars),
    Bind<Managed::Calls::InternalRepaintEditorWindow>(&InternalRepaintEditorWindow),
    Bind<Managed::Calls::INTERNAL_CALL_DoWindow>(&INTERNAL_CALL_DoWindow),
    Bind<Managed::Calls::INTERNAL_CALL_DragWindow>(&INTERNAL_CALL_DragWindow),
};
}

namespace GUILayoutUtilityBindings
{
using Managed = ovrinengine::GUILayoutUtility;

// Windows are addressed by the same integer ID that was given to DoWindow.
ovrinengine::Rect Internal_GetWindowRect(int32_t windowID)
{
    return FromRectf(GUIWindows::GetWindowRect(GetGUIState(), windowID));
}
void INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, ovrinengine::Rect* r)
{
    GUIWindows::MoveWindow(GetGUIState(), windowID, ToRectf(Checked(r)));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_GetWindowRect>(&Internal_GetWindowRect),
    Bind<Managed::Calls::INTERNAL_CALL_Internal_MoveWindow>(&INTERNAL_CALL_Internal_MoveWindow),
};
}

namespace GUIUtilityBindings
{
using Managed = ovrinengine::GUIUtility;

int32_t GetControlID(int32_t hint, ovrinengine::FocusType focus)
{
    return GetGUIState().GetControlID(hint, static_cast<int32_t>(focus));
}
int32_t INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, ovrinengine::FocusType focus, ovrinengine::Rect* rect)
{
    // Differs from GetControlID in also passing the control's rectangle, which must not be null.
    return GetGUIState().GetControlIDInRect(hint, static_cast<int32_t>(focus), ToRectf(Checked(rect)));
}
int32_t Internal_GetHotControl()
{
    // The hot control is kept behind m_Global, unlike the colours and the changed flag, which are
    // members of the state itself. The setter writes to the same place.
    return GetGUIState().m_Global->hotControl;
}
void Internal_SetHotControl(int32_t value)
{
    GetGUIState().m_Global->hotControl = value;
}
TavrecString* get_systemCopyBuffer()
{
    // Makes a new managed string from the copy buffer on each call.
    return ScriptingStringNew(GetSystemCopyBuffer().c_str());
}
void set_systemCopyBuffer(TavrecString* value)
{
    // Null is stored as empty text, so assigning null from a script empties the buffer.
    SetSystemCopyBuffer(value != nullptr ? Text(value) : std::string());
}
// The skin's script object as the built-in asset caches it; none is made here.
ovrinengine::GUISkin* Internal_GetDefaultSkin(int32_t)
{
    // The argument is ignored: whatever number the script passes, the same built-in resource is
    // looked up.
    Object* skin = FindBuiltinResource(kMonoBehaviourClassID, "GameSkin/GameSkin.guiskin");
    TavrecObjectHeader* managed = skin != nullptr ? ToManagedObject(skin->GetCachedScriptObject()) : nullptr;
    // The null test comes first because ObjectClass reads the object. The lookup asks only for a
    // MonoBehaviour, whose script class could be anything, and the static_cast below checks
    // nothing, so the class is compared with GUISkin here. Subclasses of GUISkin pass too.
    if (managed == nullptr || !tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(managed),
                                                              tavrec::vm::ManagedClassOf<ovrinengine::GUISkin>(), false))
        return nullptr;
    return static_cast<ovrinengine::GUISkin*>(managed);
}
// Has no native work to do and leaves the GUI state alone.
void Internal_ExitGUI() {}
int32_t Internal_GetGUIDepth()
{
    return GetGUIState().m_OnGUIDepth;
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::GetControlID>(&GetControlID),
    Bind<Managed::Calls::INTERNAL_CALL_Internal_GetNextControlID2>(&INTERNAL_CALL_Internal_GetNextControlID2),
    Bind<Managed::Calls::Internal_GetHotControl>(&Internal_GetHotControl),
    Bind<Managed::Calls::Internal_SetHotControl>(&Internal_SetHotControl),
    Bind<Managed::Calls::get_systemCopyBuffer>(&get_systemCopyBuffer),
    Bind<Managed::Calls::set_systemCopyBuffer>(&set_systemCopyBuffer),
    Bind<Managed::Calls::Internal_GetDefaultSkin>(&Internal_GetDefaultSkin),
    Bind<Managed::Calls::Internal_ExitGUI>(&Internal_ExitGUI),
    Bind<Managed::Calls::Internal_GetGUIDepth>(&Internal_GetGUIDepth),
};
}

namespace GUIClipBindings
{
using Managed = ovrinengine::GUIClip;

void INTERNAL_CALL_Push(ovrinengine::Rect* screenRect, ovrinengine::Vector2* scrollOffset,
                        ovrinengine::Vector2* renderOffset, ManagedBoolean resetOffset)
{
    GUIState& state = GetGUIState();
    // All three pointers are tested while the arguments are built, so a null one raises before
    // Push runs and leaves the clip stack unchanged.
    state.m_Clip.Push(state.GetEvent(), ToRectf(Checked(screenRect)), ToVector2f(Checked(scrollOffset)),
                      ToVector2f(Checked(renderOffset)), resetOffset);
}
void Pop()
{
    GUIState& state = GetGUIState();
    // Takes no clip to remove; like Push, it works on the state's own stack with the state's
    // current event.
    state.m_Clip.Pop(state.GetEvent());
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_CALL_Push>(&INTERNAL_CALL_Push),
    Bind<Managed::Calls::Pop>(&Pop),
};
}

namespace EventBindings
{
using Managed = ovrinengine::Event;

// The accessors below reach their native event through here. A null wrapper and one whose record
// was released raise the same exception.
InputEvent& Record(Managed* self)
{
    if (self == nullptr || self->m_Ptr.Get() == nullptr)
        ThrowGetRef();
    return *self->m_Ptr.Get();
}

// A record the event had already is freed first: a second Init would lose it.
void Init(Managed* self)
{
    // Checked is used and not Record, because an event without a record is the normal case here.
    Managed& event = Checked(self);
    // Take empties the field before the delete, so the field never points at a freed record, even
    // if the allocation below fails. Deleting null is harmless, which covers the first Init.
    delete event.m_Ptr.Take();
    event.m_Ptr = new InputEvent();
}
// Taken atomically: the finalizer thread and an earlier release free it once.
void Cleanup(Managed* self)
{
    if (self != nullptr)
        delete self->m_Ptr.Take();
}
ovrinengine::EventType get_rawType(Managed* self)
{
    // The type exactly as the record holds it. get_type passes the record through the GUI state's
    // filter, and GetTypeForControl asks on behalf of one control, so the three can differ for the
    // same event.
    return static_cast<ovrinengine::EventType>(Record(self).type);
}
ovrinengine::EventType get_type(Managed* self)
{
    return static_cast<ovrinengine::EventType>(GetGUIState().GetFilteredEventType(Record(self)));
}
ovrinengine::EventType GetTypeForControl(Managed* self, int32_t controlID)
{
    return static_cast<ovrinengine::EventType>(GetGUIState().GetEventTypeForControl(Record(self), controlID));
}
void Internal_GetMousePosition(Managed* self, ovrinengine::Vector2* value)
{
    // The record is read before the destination is checked, since the right side of an assignment
    // is evaluated first.
    Checked(value) = FromVector2f(Record(self).mousePosition);
}
void Internal_GetMouseDelta(Managed* self, ovrinengine::Vector2* value)
{
    Checked(value) = FromVector2f(Record(self).delta);
}
ovrinengine::EventModifiers get_modifiers(Managed* self)
{
    return static_cast<ovrinengine::EventModifiers>(Record(self).modifiers);
}
char16_t get_character(Managed* self)
{
    // A managed char is one UTF-16 unit, so 16 bits are all that can be returned.
    return static_cast<char16_t>(Record(self).character);
}
ovrinengine::KeyCode get_keyCode(Managed* self)
{
    return static_cast<ovrinengine::KeyCode>(Record(self).keyCode);
}
TavrecString* get_commandName(Managed* self)
{
    const char* name = Record(self).commandName;
    // An event without a command name gives the script an empty string and not null.
    return ScriptingStringNew(name != nullptr ? name : "");
}
void Use(Managed* self)
{
    // Overwrites the type in the record itself, so the former type is gone and get_rawType reports
    // the event as used from then on. The other fields keep their values.
    Record(self).type = kGUIEventUsed;
}
void Internal_SetNativeEvent(intptr_t ptr)
{
    // The integer is the address of a native event; 0 arrives in SetEvent as a null pointer.
    GetGUIState().SetEvent(reinterpret_cast<InputEvent*>(ptr));
}
bool PopEvent(Managed* outEvent)
{
    // The queue writes into the record the script's event already has, so that event must have
    // been through Init. The script learns from the return value whether an event was taken.
    return GetGUIEventQueue().PopEvent(Record(outEvent));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Init>(&Init),
    Bind<Managed::Calls::Cleanup>(&Cleanup),
    Bind<Managed::Calls::get_rawType>(&get_rawType),
    Bind<Managed::Calls::get_type>(&get_type),
    Bind<Managed::Calls::GetTypeForControl>(&GetTypeForControl),
    Bind<Managed::Calls::Internal_GetMousePosition>(&Internal_GetMousePosition),
    Bind<Managed::Calls::Internal_GetMouseDelta>(&Internal_GetMouseDelta),
    Bind<Managed::Calls::get_modifiers>(&get_modifiers),
    Bind<Managed::Calls::get_character>(&get_character),
    Bind<Managed::Calls::get_keyCode>(&get_keyCode),
    Bind<Managed::Calls::get_commandName>(&get_commandName),
    Bind<Managed::Calls::Use>(&Use),
    Bind<Managed::Calls::Internal_SetNativeEvent>(&Internal_SetNativeEvent),
    Bind<Managed::Calls::PopEvent>(&PopEvent),
};
}

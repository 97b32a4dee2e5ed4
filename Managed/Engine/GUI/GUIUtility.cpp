/*
 * Frames each OnGUI call and passes control IDs, the hot control, the clipboard and clip areas on
 * to the engine. BeginGUI stores the skin mode and instance ID in static fields and resets GUI
 * state; EndGUI runs the layout pass on Layout events, selects the layout list of that ID again
 * and leaves the GUI. For a raised exception, EndGUIFromException decides whether it was merely a
 * request to stop. Per-control state objects sit in one cache keyed by control ID.
 */
#include "Managed/Engine/GUI/GUIUtility.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine
{
// Carries no data of its own: EndGUIFromException recognises it by its class alone.
void ExitGUIException::CtorBody() {}

int32_t GUIUtility::GetControlIDBody(int32_t hint, FocusType focus)
{
    return Calls::GetControlID::Call(hint, focus);
}
int32_t GUIUtility::GetControlIDBody(int32_t hint, FocusType focus, Rect position)
{
    return Internal_GetNextControlID2(hint, focus, position);
}
int32_t GUIUtility::Internal_GetNextControlID2Body(int32_t hint, FocusType focusType, Rect rect)
{
    return INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, rect);
}
int32_t GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2Body(int32_t hint, FocusType focusType, Rect& rect)
{
    return Calls::INTERNAL_CALL_Internal_GetNextControlID2::Call(hint, focusType, &rect);
}

ObjectRef GUIUtility::GetStateObjectBody(Ref<tavrec::vm::corlib::SystemType> t, int32_t controlID)
{
    return GUIStateObjects::GetStateObject(t, controlID);
}

int32_t GUIUtility::get_hotControl()
{
    return Internal_GetHotControl();
}
void GUIUtility::set_hotControl(int32_t value)
{
    Internal_SetHotControl(value);
}
int32_t GUIUtility::Internal_GetHotControlBody()
{
    return Calls::Internal_GetHotControl::Call();
}
void GUIUtility::Internal_SetHotControlBody(int32_t value)
{
    Calls::Internal_SetHotControl::Call(value);
}

StringRef GUIUtility::get_systemCopyBuffer()
{
    return Calls::get_systemCopyBuffer::Call();
}
void GUIUtility::set_systemCopyBuffer(StringRef value)
{
    Calls::set_systemCopyBuffer::Call(value);
}

Ref<GUISkin> GUIUtility::GetDefaultSkinBody()
{
    // Uses the mode that the latest BeginGUI stored.
    return Internal_GetDefaultSkin(s_SkinMode);
}
Ref<GUISkin> GUIUtility::Internal_GetDefaultSkinBody(int32_t skinMode)
{
    return Calls::Internal_GetDefaultSkin::Call(skinMode);
}

void GUIUtility::BeginGUIBody(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    // Both values outlive this call: GetDefaultSkin reads the mode, and EndGUI uses the ID to
    // select the layout list again.
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    GUI::set_changed(false);
}

void GUIUtility::EndGUIBody(int32_t layoutType)
{
    // The exit runs even when the layout pass raises; the exception then goes on to the engine.
    struct ExitOnReturn
    {
        // The guard object is declared first, so on the normal path its destructor runs after the
        // layout list is selected and the static content cleared.
        ~ExitOnReturn() { Internal_ExitGUI(); }
    } exit;
    Ref<Event> current = Event::get_current();
    // The layout pass belongs to the Layout event; on other events, or with a layoutType other
    // than 1 or 2, it is skipped.
    if (current.Get() != nullptr && current->get_type() == EventType::Layout)
    {
        if (layoutType == 1)
            GUILayoutUtility::Layout();
        else if (layoutType == 2)
            GUILayoutUtility::LayoutFromEditorWindow();
    }
    GUILayoutUtility::SelectIDList(s_OriginalID, false);
    GUIContent::ClearStaticCache();
}

bool GUIUtility::EndGUIFromExceptionBody(Ref<TavrecException> exception)
{
    if (exception.Get() == nullptr)
        return false;
    TavrecClass* exitClass = tavrec::vm::ManagedClassOf<ExitGUIException>();
    auto isExit = [exitClass](TavrecException* candidate) {
        return candidate != nullptr && tavrec::api::ObjectClass(candidate) == exitClass;
    };
    // The signal may be the exception itself or its direct inner exception; one wrapped two levels
    // deep is not found. The class must match exactly, so a subclass does not count. True means
    // the GUI has been left here; false means nothing was done and the exception is still the
    // caller's to handle.
    if (!isExit(exception.Get()) && !isExit(exception->innerException))
        return false;
    Internal_ExitGUI();
    return true;
}

void GUIUtility::CheckOnGUIBody()
{
    // A depth below 1 counts as outside OnGUI; nested calls with a depth of 2 pass.
    if (Internal_GetGUIDepth() < 1)
        tavrec::vm::Exception::Throw(
            tavrec::vm::Exception::CreateArgument(nullptr, "You can only call GUI functions from inside OnGUI."));
}
int32_t GUIUtility::Internal_GetGUIDepthBody()
{
    return Calls::Internal_GetGUIDepth::Call();
}
void GUIUtility::Internal_ExitGUIBody()
{
    Calls::Internal_ExitGUI::Call();
}

void GUIClip::PushBody(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    INTERNAL_CALL_Push(screenRect, scrollOffset, renderOffset, resetOffset);
}
void GUIClip::INTERNAL_CALL_PushBody(Rect& screenRect, Vector2& scrollOffset, Vector2& renderOffset, bool resetOffset)
{
    Calls::INTERNAL_CALL_Push::Call(&screenRect, &scrollOffset, &renderOffset, resetOffset);
}
void GUIClip::PopBody()
{
    Calls::Pop::Call();
}

ObjectRef GUIStateObjects::GetStateObjectBody(Ref<tavrec::vm::corlib::SystemType> t, int32_t controlID)
{
    TavrecClass* klass = tavrec::api::ClassFromSystemType(t.Get());
    ObjectRef found = nullptr;
    // A cached object is reused only if its class is exactly the one asked for. If ID 7 holds one
    // class and another is requested, a new object takes its place and the earlier state is
    // dropped from the cache.
    if (s_StateCache->TryGetValue(controlID, &found) && found.Get() != nullptr &&
        tavrec::api::ObjectClass(found.Get()) == klass)
        return found;
    ObjectRef made = tavrec::api::ObjectAllocate(klass);
    TavrecException* exception = nullptr;
    tavrec::api::ObjectRunDefaultConstructor(made.Get(), &exception);
    // Thrown before the cache is written, so an object whose constructor failed is not handed out
    // later.
    if (exception != nullptr)
        tavrec::vm::Exception::Throw(exception);
    s_StateCache->Set(controlID, made);
    return made;
}

bool GUISettings::get_doubleClickSelectsWord()
{
    return m_DoubleClickSelectsWord;
}
bool GUISettings::get_tripleClickSelectsLine()
{
    return m_TripleClickSelectsLine;
}
Color GUISettings::get_cursorColor()
{
    return m_CursorColor;
}
float GUISettings::get_cursorFlashSpeed()
{
    return m_CursorFlashSpeed;
}
Color GUISettings::get_selectionColor()
{
    return m_SelectionColor;
}
}

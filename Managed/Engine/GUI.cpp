#include "Managed/Engine/GUI.h"

#include "Managed/Engine/Event.h"
#include "Managed/Engine/GUILayout.h"
#include "Managed/Engine/GUIStyle.h"
#include "Managed/Engine/GUIUtility.h"

namespace ovrinengine
{
Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin;
}
void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::CheckOnGUI();
    if (!Object::op_Implicit(value))
        value = GUIUtility::GetDefaultSkin();
    s_Skin = value;
    // No skin at all (none cached on the built-in asset) leaves nothing to make current.
    if (value.Get() != nullptr)
        value->MakeCurrent();
}
void GUI::set_color(Color value)
{
    INTERNAL_set_color(value);
}
void GUI::INTERNAL_set_colorBody(Color& value)
{
    Calls::INTERNAL_set_color::Call(&value);
}
void GUI::set_backgroundColor(Color value)
{
    INTERNAL_set_backgroundColor(value);
}
void GUI::INTERNAL_set_backgroundColorBody(Color& value)
{
    Calls::INTERNAL_set_backgroundColor::Call(&value);
}
void GUI::set_changed(bool value)
{
    Calls::set_changed::Call(value);
}
bool GUI::get_usePageScrollbars()
{
    return Calls::get_usePageScrollbars::Call();
}
void GUI::InternalRepaintEditorWindowBody()
{
    Calls::InternalRepaintEditorWindow::Call();
}

void GUI::LabelBody(Rect position, StringRef text)
{
    Label(position, GUIContent::Temp(text), s_Skin->get_label());
}
void GUI::LabelBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    DoLabel(position, content, style->m_Ptr.Get());
}
void GUI::DoLabelBody(Rect position, Ref<GUIContent> content, NativePtr<void> style)
{
    INTERNAL_CALL_DoLabel(position, content, style);
}
void GUI::INTERNAL_CALL_DoLabelBody(Rect& position, Ref<GUIContent> content, NativePtr<void> style)
{
    Calls::INTERNAL_CALL_DoLabel::Call(&position, content, reinterpret_cast<intptr_t>(style.Get()));
}

void GUI::BoxBody(Rect position, StringRef text)
{
    Box(position, GUIContent::Temp(text), s_Skin->get_box());
}
void GUI::BoxBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    int32_t id = GUIUtility::GetControlID(boxHash, FocusType::Passive);
    if (Event::get_current()->get_type() == EventType::Repaint)
        style->Draw(position, content, id);
}

bool GUI::ButtonBody(Rect position, StringRef text)
{
    return DoButton(position, GUIContent::Temp(text), s_Skin->get_button()->m_Ptr.Get());
}
bool GUI::ButtonBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    return DoButton(position, content, style->m_Ptr.Get());
}
bool GUI::DoButtonBody(Rect position, Ref<GUIContent> content, NativePtr<void> style)
{
    return INTERNAL_CALL_DoButton(position, content, style);
}
bool GUI::INTERNAL_CALL_DoButtonBody(Rect& position, Ref<GUIContent> content, NativePtr<void> style)
{
    return Calls::INTERNAL_CALL_DoButton::Call(&position, content, reinterpret_cast<intptr_t>(style.Get()));
}

bool GUI::RepeatButtonBody(Rect position, StringRef text)
{
    return DoRepeatButton(position, GUIContent::Temp(text), s_Skin->get_button(), FocusType::Passive);
}
bool GUI::RepeatButtonBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    return DoRepeatButton(position, content, style, FocusType::Passive);
}
bool GUI::DoRepeatButtonBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focusType)
{
    GUIUtility::CheckOnGUI();
    int32_t id = GUIUtility::GetControlID(repeatButtonHash, focusType, position);
    Ref<Event> current = Event::get_current();
    switch (current->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(current->get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            current->Use();
        }
        return false;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        GUIUtility::set_hotControl(0);
        current->Use();
        return position.Contains(current->get_mousePosition());
    case EventType::Repaint:
        style->Draw(position, content, id);
        return id == GUIUtility::get_hotControl() && position.Contains(current->get_mousePosition());
    default:
        return false;
    }
}

Rect GUI::WindowBody(int32_t id, Rect clientRect, Ref<WindowFunction> func, StringRef text)
{
    return DoWindow(id, clientRect, func, GUIContent::Temp(text), get_skin()->get_window(), get_skin(), true);
}
Rect GUI::DoWindowBody(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                       Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRectOnLayout)
{
    return INTERNAL_CALL_DoWindow(id, clientRect, func, title, style, skin, forceRectOnLayout);
}
Rect GUI::INTERNAL_CALL_DoWindowBody(int32_t id, Rect& clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                                     Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRectOnLayout)
{
    return Calls::INTERNAL_CALL_DoWindow::Call(id, &clientRect, func, title, style, skin, forceRectOnLayout);
}
void GUI::CallWindowDelegateBody(Ref<WindowFunction> func, int32_t id, Ref<GUISkin> _skin, int32_t forceRect,
                                 float width, float height, Ref<GUIStyle> style)
{
    GUILayoutUtility::SelectIDList(id, true);
    Ref<GUISkin> previous = get_skin();
    if (Event::get_current()->get_type() == EventType::Layout)
    {
        ArrayRef<Ref<GUILayoutOption>> options = nullptr;
        if (forceRect != 0)
        {
            options = ArrayOf<Ref<GUILayoutOption>>::New(2);
            options->Data()[0] = GUILayout::Width(width);
            options->Data()[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    set_skin(_skin);
    func->Invoke(id);
    if (Event::get_current()->get_type() == EventType::Layout)
        GUILayoutUtility::Layout();
    set_skin(previous);
}
void GUI::DragWindowBody(Rect position)
{
    INTERNAL_CALL_DragWindow(position);
}
void GUI::INTERNAL_CALL_DragWindowBody(Rect& position)
{
    Calls::INTERNAL_CALL_DragWindow::Call(&position);
}
}

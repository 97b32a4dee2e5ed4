#pragma once
// OvrinEngine.GUIStyle, GUIStyleState, GUIContent and GUISkin (GUIStyle.tav): the looks of the
// immediate-mode GUI over the native style records, what controls show, and the skins that find
// styles by name.

#include "Managed/Engine/GUI/GUIStyle.tav.h"

// The members declared inline (the generated header includes this file last): the temporary
// content every control given a string fills, and the skin's fixed styles every control reads.
namespace ovrinengine
{
inline Ref<GUIContent> GUIContent::TempBody(StringRef t)
{
    s_Text->m_Text = t;
    return s_Text;
}

#define OVRIN_GUI_SKIN_STYLE(property, field)                                                                          \
    inline Ref<GUIStyle> GUISkin::get_##property() { return field; }                                                   \
    inline void GUISkin::set_##property(Ref<GUIStyle> value) { SetFixedStyle(field, value); }
OVRIN_GUI_SKIN_STYLE(box, m_box)
OVRIN_GUI_SKIN_STYLE(label, m_label)
OVRIN_GUI_SKIN_STYLE(textField, m_textField)
OVRIN_GUI_SKIN_STYLE(textArea, m_textArea)
OVRIN_GUI_SKIN_STYLE(button, m_button)
OVRIN_GUI_SKIN_STYLE(toggle, m_toggle)
OVRIN_GUI_SKIN_STYLE(window, m_window)
OVRIN_GUI_SKIN_STYLE(horizontalSlider, m_horizontalSlider)
OVRIN_GUI_SKIN_STYLE(horizontalSliderThumb, m_horizontalSliderThumb)
OVRIN_GUI_SKIN_STYLE(verticalSlider, m_verticalSlider)
OVRIN_GUI_SKIN_STYLE(verticalSliderThumb, m_verticalSliderThumb)
OVRIN_GUI_SKIN_STYLE(horizontalScrollbar, m_horizontalScrollbar)
OVRIN_GUI_SKIN_STYLE(horizontalScrollbarThumb, m_horizontalScrollbarThumb)
OVRIN_GUI_SKIN_STYLE(horizontalScrollbarLeftButton, m_horizontalScrollbarLeftButton)
OVRIN_GUI_SKIN_STYLE(horizontalScrollbarRightButton, m_horizontalScrollbarRightButton)
OVRIN_GUI_SKIN_STYLE(verticalScrollbar, m_verticalScrollbar)
OVRIN_GUI_SKIN_STYLE(verticalScrollbarThumb, m_verticalScrollbarThumb)
OVRIN_GUI_SKIN_STYLE(verticalScrollbarUpButton, m_verticalScrollbarUpButton)
OVRIN_GUI_SKIN_STYLE(verticalScrollbarDownButton, m_verticalScrollbarDownButton)
OVRIN_GUI_SKIN_STYLE(scrollView, m_ScrollView)
#undef OVRIN_GUI_SKIN_STYLE
}

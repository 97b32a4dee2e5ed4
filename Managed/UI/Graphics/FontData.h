/*
 * Gives a set of text settings its default values, plain accessors and load-time repair. Setters
 * store what they are given without a range check; the size limits are applied in the hook that
 * runs after deserialization. Nothing here notifies an owner of a change, so code that edits a
 * setting must trigger any redraw itself.
 */
#pragma once
// FontData's bodies (a value type's, inline), from FontData.tav.

#include "Managed/UI/Graphics/FontData.tav.h"

#include <algorithm>

namespace ovrinengine::ui
{
inline FontData FontData::get_defaultFontData()
{
    // The font reference and the best-fit flag are not assigned below, so they keep what the empty
    // initialiser gives them.
    FontData data{};
    data.m_FontSize = 14;
    data.m_FontStyle = FontStyle::Normal;
    data.m_MinSize = 10;
    data.m_MaxSize = 40;
    data.m_Alignment = TextAnchor::UpperLeft;
    data.m_RichText = true;
    data.m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    data.m_VerticalOverflow = VerticalWrapMode::Truncate;
    data.m_LineSpacing = 1.0f;
    return data;
}

inline tavrec::vm::Ref<Font> FontData::get_font() { return m_Font; }
inline void FontData::set_font(tavrec::vm::Ref<Font> value) { m_Font = value; }
inline int32_t FontData::get_fontSize() { return m_FontSize; }
// Stored as given: 500 stays 500 here, until a later load cuts it to 300.
inline void FontData::set_fontSize(int32_t value) { m_FontSize = value; }
inline FontStyle FontData::get_fontStyle() { return m_FontStyle; }
inline void FontData::set_fontStyle(FontStyle value) { m_FontStyle = value; }
inline bool FontData::get_bestFit() { return m_BestFit; }
inline void FontData::set_bestFit(bool value) { m_BestFit = value; }
inline int32_t FontData::get_minSize() { return m_MinSize; }
inline void FontData::set_minSize(int32_t value) { m_MinSize = value; }
inline int32_t FontData::get_maxSize() { return m_MaxSize; }
inline void FontData::set_maxSize(int32_t value) { m_MaxSize = value; }
inline TextAnchor FontData::get_alignment() { return m_Alignment; }
inline void FontData::set_alignment(TextAnchor value) { m_Alignment = value; }
inline bool FontData::get_richText() { return m_RichText; }
inline void FontData::set_richText(bool value) { m_RichText = value; }
inline HorizontalWrapMode FontData::get_horizontalOverflow() { return m_HorizontalOverflow; }
inline void FontData::set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = value; }
inline VerticalWrapMode FontData::get_verticalOverflow() { return m_VerticalOverflow; }
inline void FontData::set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = value; }
inline float FontData::get_lineSpacing() { return m_LineSpacing; }
inline void FontData::set_lineSpacing(float value) { m_LineSpacing = value; }

// The fields need no preparation before they are written out.
inline void FontData::OnBeforeSerializeBody() {}

inline void FontData::OnAfterDeserializeBody()
{
    // Each size is limited on its own to the range 0 to 300, ends included: a loaded -5 becomes 0
    // and 500 becomes 300. The three are not compared with one another.
    m_FontSize = std::clamp(m_FontSize, 0, 300);
    m_MinSize = std::clamp(m_MinSize, 0, 300);
    m_MaxSize = std::clamp(m_MaxSize, 0, 300);
}
}

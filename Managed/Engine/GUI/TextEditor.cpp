#include "Managed/Engine/GUI/TextEditor.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Managed/ClassLibrary/CollectionErrors.h"

#include <algorithm>
#include <cstdlib>

namespace ovrinengine
{
namespace
{
int32_t LengthOf(StringRef text)
{
    return text.Get() != nullptr ? tavrec::vm::String::GetLength(text.Get()) : 0;
}

// The units [from, from + count) as a new string; outside the text raises ArgumentOutOfRangeException.
StringRef Part(StringRef text, int32_t from, int32_t count)
{
    const int32_t length = LengthOf(text);
    if (from < 0 || count < 0 || from > length - count)
        tavrec::vm::corlib::ThrowArgumentOutOfRange();
    if (count == 0)
        return u""_managed;
    return tavrec::vm::String::NewFromUtf16(tavrec::vm::String::GetChars(text.Get()) + from, count);
}
}

void TextEditor::CtorBody() {}

void TextEditor::ClearCursorPos()
{
    hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
}

void TextEditor::OnFocus()
{
    if (multiline)
        pos = selectPos = 0;
    else
        SelectAll();
    m_HasFocus = true;
}

void TextEditor::SelectAll()
{
    pos = 0;
    selectPos = LengthOf(content->get_text());
    ClearCursorPos();
}

bool TextEditor::DeleteSelection()
{
    StringRef text = content->get_text();
    const int32_t length = LengthOf(text);
    pos = std::min(pos, length);
    selectPos = std::min(selectPos, length);
    if (pos == selectPos)
        return false;
    const int32_t from = std::min(pos, selectPos), to = std::max(pos, selectPos);
    content->set_text(tavrec::vm::corlib::Concat(Part(text, 0, from).Get(), Part(text, to, length - to).Get()));
    pos = selectPos = from;
    ClearCursorPos();
    return true;
}

void TextEditor::ReplaceSelection(StringRef replace)
{
    DeleteSelection();
    StringRef text = content->get_text();
    const int32_t length = LengthOf(text);
    content->set_text(tavrec::vm::corlib::Concat(Part(text, 0, pos).Get(), replace.Get(),
                                                 Part(text, pos, length - pos).Get()));
    pos = selectPos = pos + LengthOf(replace);
    ClearCursorPos();
    UpdateScrollOffset();
    m_TextHeightPotentiallyChanged = true;
}

void TextEditor::UpdateScrollOffset()
{
    Ref<RectOffset> padding = style->get_padding();
    const float padLeft = static_cast<float>(padding->get_left());
    const float padTop = static_cast<float>(padding->get_top());
    const float padBottom = static_cast<float>(padding->get_bottom());
    const Rect inner = padding->Remove(position);
    Rect layout;
    layout.Set(0, 0, position.get_width(), position.get_height());
    graphicalCursorPos = style->GetCursorPixelPosition(layout, content, pos);
    const float contentWidth = style->CalcSize(content).x;
    const float contentHeight = style->CalcHeight(content, position.get_width());
    Rect r = inner;
    if (contentWidth < position.get_width())
        scrollOffset.x = 0;
    else
    {
        if (graphicalCursorPos.x + 1 > scrollOffset.x + r.get_width())
            scrollOffset.x = graphicalCursorPos.x - r.get_width();
        if (graphicalCursorPos.x < scrollOffset.x + padLeft)
            scrollOffset.x = graphicalCursorPos.x - padLeft;
    }
    if (contentHeight < r.get_height())
        scrollOffset.y = 0;
    else
    {
        const float lineHeight = style->get_lineHeight();
        if (graphicalCursorPos.y + lineHeight > scrollOffset.y + r.get_height() + padTop)
            scrollOffset.y = graphicalCursorPos.y - r.get_height() - padTop + lineHeight;
        if (graphicalCursorPos.y < scrollOffset.y + padTop)
            scrollOffset.y = graphicalCursorPos.y - padTop;
        if (scrollOffset.y > 0 && contentHeight - scrollOffset.y < r.get_height())
            scrollOffset.y = contentHeight - r.get_height() - padTop - padBottom;
    }
    if (scrollOffset.y < 0)
        scrollOffset.y = 0;
}

void TextEditor::Copy()
{
    if (pos == selectPos || isPasswordField)
        return;
    GUIUtility::set_systemCopyBuffer(Part(content->get_text(), std::min(pos, selectPos), std::abs(pos - selectPos)));
}

bool TextEditor::Paste()
{
    StringRef pasted = GUIUtility::get_systemCopyBuffer();
    if (LengthOf(pasted) == 0)
        return false;
    ReplaceSelection(pasted);
    return true;
}
}

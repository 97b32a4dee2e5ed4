// The input field's label: the value with the composition spliced in, masked for passwords, cut to
// the draw range that keeps the caret inside the text rectangle.

#include "Managed/UI/Controls/InputField/InputField.tav.h"

#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Controls/InputField/InputFieldText.h"
#include "Managed/UI/Graphics/Text.tav.h"

#include <algorithm>

namespace ovrinengine::ui
{
using namespace inputfield;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

void InputField::UpdateLabel()
{
    Ref<Text> label = m_TextComponent;
    if (!Object::op_Inequality(label, nullptr) || !Object::op_Inequality(label->get_font(), nullptr))
        return;
    const std::u16string value = Units(get_text().Get());
    const std::u16string composition = Units(Input::get_compositionString().Get());
    std::u16string full = value;
    if (!composition.empty())
    {
        const size_t at = static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int>(value.size())));
        full = value.substr(0, at) + composition + value.substr(at);
    }
    std::u16string shown = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    if (Ref<Graphic> placeholder = m_Placeholder; Object::op_Inequality(placeholder, nullptr))
        placeholder->set_enabled(full.empty());
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = tavrec::vm::String::GetLength(StringRef(m_Text).Get());
    }
    if (!full.empty())
    {
        const Vector2 extents = label->get_rectTransform()->get_rect().get_size();
        TextGenerationSettings settings = label->GetGenerationSettings(extents);
        settings.generateOutOfBounds = true;
        Ref<TextGenerator> layout = get_cachedInputTextGenerator();
        layout->Populate(Managed(shown), settings);
        int32_t drawStart = m_DrawStart, drawEnd = m_DrawEnd;
        SetDrawRangeToContainCaretPosition(layout, get_caretSelectPos(), drawStart, drawEnd);
        m_DrawStart = drawStart;
        m_DrawEnd = drawEnd;
        const int size = static_cast<int>(shown.size());
        const int from = std::clamp(m_DrawStart, 0, size);
        const int to = std::clamp(std::min(m_DrawEnd, size), from, size);
        shown = shown.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        SetCaretVisible();
    }
    label->set_text(Managed(shown));
    MarkGeometryAsDirty();
}

void InputField::SetDrawRangeToContainCaretPosition(Ref<TextGenerator> gen, int32_t caretPos, int32_t& drawStart, int32_t& drawEnd)
{
    const Vector2 available = gen->get_rectExtents().get_size();
    auto lines = gen->get_lines();
    const int32_t lineCount = lines->Count();
    if (get_multiLine())
    {
        float rest = static_cast<float>(static_cast<int32_t>(available.y));
        const int32_t caretLine = DetermineCharacterLine(caretPos, gen);
        if (caretPos >= drawEnd)
        {
            drawEnd = GetLineEndPosition(gen, caretLine);
            for (int32_t i = caretLine; i >= 0 && i < lineCount; --i)
            {
                rest -= static_cast<float>(lines->Get(i).height);
                if (rest < 0)
                    break;
                drawStart = GetLineStartPosition(gen, i);
            }
            return;
        }
        if (caretPos < drawStart)
            drawStart = GetLineStartPosition(gen, caretLine);
        int32_t startLine = DetermineCharacterLine(drawStart, gen);
        int32_t endLine = startLine;
        drawEnd = GetLineEndPosition(gen, endLine);
        if (endLine >= 0 && endLine < lineCount)
            rest -= static_cast<float>(lines->Get(endLine).height);
        for (;;)
        {
            if (endLine + 1 < lineCount)
            {
                const float height = static_cast<float>(lines->Get(endLine + 1).height);
                if (rest < height)
                    break;
                ++endLine;
                drawEnd = GetLineEndPosition(gen, endLine);
                rest -= height;
            }
            else
            {
                if (startLine <= 0)
                    break;
                const float height = static_cast<float>(lines->Get(startLine - 1).height);
                if (rest < height)
                    break;
                --startLine;
                drawStart = GetLineStartPosition(gen, startLine);
                rest -= height;
            }
        }
        return;
    }
    float rest = available.x;
    const int32_t visible = gen->get_characterCountVisible();
    auto characters = gen->get_characters();
    const int32_t known = characters->Count();
    if (caretPos >= drawEnd)
    {
        drawEnd = std::min(caretPos, visible);
        drawStart = 0;
        for (int32_t i = drawEnd; i > 0; --i)
        {
            if (i - 1 < known)
                rest -= characters->Get(i - 1).charWidth;
            if (rest < 0)
            {
                drawStart = i;
                break;
            }
        }
        return;
    }
    if (caretPos < drawStart)
        drawStart = caretPos;
    drawEnd = visible;
    for (int32_t i = drawStart; i < visible; ++i)
    {
        if (i >= 0 && i < known)
            rest -= characters->Get(i).charWidth;
        if (rest < 0)
        {
            drawEnd = i;
            break;
        }
    }
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    m_BlinkStartTime = Time::get_unscaledTime();
}
}

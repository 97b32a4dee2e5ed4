// The input field's label: the value with the composition spliced in, masked for passwords, cut to
// the draw range that keeps the caret inside the text rectangle.

#include "Managed/UI/Controls/InputField/InputField.tav.h"

#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Plane.h"
#include "Managed/Engine/Math/Ray.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Controls/InputField/InputFieldText.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "libtavrec/vm/Exception.h"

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

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Ref<Text> label = m_TextComponent;
    Ref<Canvas> canvas = label->get_canvas();
    if (!Object::op_Implicit(canvas))
        return screen;
    Vector3 local{0, 0, 0};
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        local = label->get_transform()->InverseTransformPoint(Vector3{screen.x, screen.y, 0});
    else if (Ref<Camera> camera = canvas->get_worldCamera(); Object::op_Implicit(camera))
    {
        Ref<Transform> own = label->get_transform();
        Ray ray = camera->ScreenPointToRay(Vector3{screen.x, screen.y, 0});
        Plane plane{};
        plane.Ctor(own->get_forward(), own->get_position());
        float distance = 0;
        plane.Raycast(ray, distance);
        local = own->InverseTransformPoint(ray.GetPoint(distance));
    }
    return Vector2{local.x, local.y};
}

int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, Ref<TextGenerator> generator)
{
    if (!get_multiLine())
        return 0;
    Ref<Text> label = m_TextComponent;
    float top = label->get_rectTransform()->get_rect().get_yMax();
    if (pos.y > top)
        return -1;
    auto lines = generator->get_lines();
    const float pixelsPerUnit = label->get_pixelsPerUnit();
    for (int32_t i = 0; i < lines->Count(); ++i)
    {
        const float height = static_cast<float>(lines->Get(i).height) / pixelsPerUnit;
        if (pos.y <= top && pos.y > top - height)
            return i;
        top -= height;
    }
    return lines->Count();
}

int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    Ref<Text> label = m_TextComponent;
    Ref<TextGenerator> gen = label->get_cachedTextGenerator();
    if (gen->get_lineCount() == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
        return 0;
    if (line >= gen->get_lineCount())
        return gen->get_characterCountVisible();
    auto characters = gen->get_characters();
    const float pixelsPerUnit = label->get_pixelsPerUnit();
    const int32_t start = gen->get_lines()->Get(line).startCharIdx;
    const int32_t end = GetLineEndPosition(gen, line);
    const int32_t visible = gen->get_characterCountVisible();
    for (int32_t i = start; i < end && i < visible && i < characters->Count(); ++i)
    {
        const UICharInfo info = characters->Get(i);
        const float x = info.cursorPos.x / pixelsPerUnit, width = info.charWidth / pixelsPerUnit;
        // The left half of a character, or before it.
        if (pos.x - x < x + width - pos.x)
            return i;
    }
    return end;
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0)
    {
        if (Ref<Coroutine>(m_BlickCoroutine).Get() == nullptr)
            m_BlickCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

Ref<tavrec::vm::corlib::IEnumerator> InputField::CaretBlink() { return tavrec::vm::New<Blink>(Ref<InputField>(this)); }

void InputField::Blink::CtorBody(Ref<InputField> field) { m_Field = field; }

bool InputField::Blink::MoveNextBody()
{
    m_Current = nullptr;
    Ref<InputField> field = m_Field;
    if (!Object::op_Implicit(field))
        return false;
    if (!m_Started)
    {
        m_Started = true;
        field->m_CaretVisible = true;
        return true; // one frame
    }
    if (!field->m_AllowInput || !(field->m_CaretBlinkRate > 0))
    {
        field->m_BlickCoroutine = nullptr;
        return false;
    }
    const float now = Time::get_unscaledTime();
    if (now > field->m_BlinkStartTime + 1 / field->m_CaretBlinkRate)
    {
        field->m_CaretVisible = !field->m_CaretVisible;
        field->m_BlinkStartTime = now;
        // The caret's geometry would be rebuilt here; it is not drawn yet.
        field->MarkGeometryAsDirty();
    }
    return true;
}

tavrec::vm::ObjectRef InputField::Blink::get_CurrentBody() { return m_Current; }

void InputField::Blink::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported(nullptr));
}
}

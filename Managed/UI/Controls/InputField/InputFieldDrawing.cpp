// The input field's label: the value with the composition spliced in, masked for passwords, cut to
// the draw range that keeps the caret inside the text rectangle; and the caret and selection, drawn
// on a child object of their own over the text rectangle.

#include "Managed/UI/Controls/InputField/InputField.tav.h"

#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Application/Screen.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Math/Plane.h"
#include "Managed/Engine/Math/Ray.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Controls/InputField/InputFieldText.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Managed/UI/Layout/LayoutGroups.tav.h"
#include "libtavrec/vm/Exception.h"

#include <algorithm>
#include <cmath>

namespace ovrinengine::ui
{
using namespace inputfield;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

// Lays out the whole shown text in the field's own generator first, then cuts it to [m_DrawStart,
// m_DrawEnd) and hands only that piece to the label. So two layouts exist:
// get_cachedInputTextGenerator() is indexed by the whole text, the label's own generator by the
// cut piece. Mixing their indices misplaces the caret.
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
        // The raw m_CaretPosition is used here, clamped because it may lie past the end of the
        // value. With value "abcd", caret 2 and composition "xy", full becomes "abxycd".
        const size_t at = static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int>(value.size())));
        full = value.substr(0, at) + composition + value.substr(at);
    }
    // One mask character per UTF-16 unit keeps the masked text as long as the real one, so caret
    // and draw range indices hold for both.
    std::u16string shown = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    // Tested on full rather than value, so the placeholder also goes while a composition is under
    // way in an empty field.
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
        // Without this the generator would stop at the rectangle's edge, and the range could not
        // be chosen from text that lies outside it.
        settings.generateOutOfBounds = true;
        Ref<TextGenerator> layout = get_cachedInputTextGenerator();
        layout->Populate(Managed(shown), settings);
        int32_t drawStart = m_DrawStart, drawEnd = m_DrawEnd;
        // The last range goes in as the starting point, so the view scrolls only as far as the
        // caret requires. It follows the select position, the end that moves when a selection is
        // extended.
        SetDrawRangeToContainCaretPosition(layout, get_caretSelectPos(), drawStart, drawEnd);
        m_DrawStart = drawStart;
        m_DrawEnd = drawEnd;
        const int size = static_cast<int>(shown.size());
        // Both ends are clamped so that substr cannot throw and its length cannot be negative.
        // With 10 units, a start of 12 and an end of 8 both become 10, which gives an empty
        // string.
        const int from = std::clamp(m_DrawStart, 0, size);
        const int to = std::clamp(std::min(m_DrawEnd, size), from, size);
        shown = shown.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        // Restarts the blink, so the caret stays lit while the text is being changed.
        SetCaretVisible();
    }
    label->set_text(Managed(shown));
    MarkGeometryAsDirty();
}

// Takes the previous range and returns one that fits the generator's rectangle. A caret at or past
// the end pins the end and fills backwards; a caret before the start moves the start to it;
// otherwise the start stays and the end is measured again. Sizes are compared in the generator's
// own pixels, so nothing is divided by pixelsPerUnit.
void InputField::SetDrawRangeToContainCaretPosition(Ref<TextGenerator> gen, int32_t caretPos, int32_t& drawStart, int32_t& drawEnd)
{
    const Vector2 available = gen->get_rectExtents().get_size();
    auto lines = gen->get_lines();
    const int32_t lineCount = lines->Count();
    if (get_multiLine())
    {
        // The fraction of the height is dropped: 50.7 leaves room for 50.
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
        // The start goes to the beginning of the caret's line, not to the caret, so a line is
        // never cut at its left.
        if (caretPos < drawStart)
            drawStart = GetLineStartPosition(gen, caretLine);
        int32_t startLine = DetermineCharacterLine(drawStart, gen);
        int32_t endLine = startLine;
        drawEnd = GetLineEndPosition(gen, endLine);
        // The first line is charged whether it fits or not; if it is too tall, rest goes negative
        // and the loop below adds nothing.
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
        // Steps back from the caret until the widths exceed the room. With characters 10 wide,
        // room for 35 and an end of 8, characters 7, 6 and 5 leave 5, character 4 overflows, and
        // drawStart is 5.
        for (int32_t i = drawEnd; i > 0; --i)
        {
            // A character the generator has no entry for takes no width instead of being read out
            // of bounds.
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
    // The same measure going forward: from start 2, with characters 10 wide and room for 35,
    // character 5 overflows, so the range is [2, 5).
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

// Creates the caret object on the first call that finds a text component, or again once its
// renderer has been destroyed; other calls just rebuild the mesh. The blink comes through here
// too, without laying out the text again.
void InputField::UpdateGeometry()
{
    // On a phone whose keyboard shows its own edit line, no caret is drawn.
    if (!get_shouldHideMobileInput())
        return;
    Ref<Text> label = m_TextComponent;
    if (!Object::op_Implicit(Ref<CanvasRenderer>(m_CachedInputRenderer)) && Object::op_Inequality(label, nullptr))
    {
        Ref<GameObject> caret = tavrec::vm::New<GameObject>(StringRef(Managed(Units(get_transform()->get_name().Get()) + u" Input Caret")));
        // Keeps this generated object out of saved scenes.
        caret->set_hideFlags(HideFlags::DontSave);
        // Being a sibling of the text, the caret shares its parent space, which lets
        // AssignPositioningIfNeeded copy local values unchanged.
        caret->get_transform()->SetParent(label->get_transform()->get_parent());
        // Siblings draw in order, so coming first puts the selection behind the glyphs. It must
        // follow SetParent, because the index counts within the new parent.
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        caretRectTrans = ComponentAs<RectTransform>(caret->AddComponent(TypeObjectOf<RectTransform>()).Get());
        Ref<CanvasRenderer> renderer = ComponentAs<CanvasRenderer>(caret->AddComponent(TypeObjectOf<CanvasRenderer>()).Get());
        m_CachedInputRenderer = renderer;
        // The white texture untextured graphics draw with: the canvas cannot bind no texture to the
        // default material's main texture.
        renderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), Texture2D::get_whiteTexture());
        // Layout groups over the text leave the caret where the text is.
        if (Ref<LayoutElement> element = ComponentAs<LayoutElement>(caret->AddComponent(TypeObjectOf<LayoutElement>()).Get()); element.Get() != nullptr)
            element->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    // A component's callbacks above may have destroyed the caret or the field's text.
    Ref<CanvasRenderer> renderer = m_CachedInputRenderer;
    if (!Object::op_Implicit(renderer))
        return;
    ListOf<UIVertex> vbo = m_Vbo;
    OnFillVBO(vbo);
    // An empty list has to be sent as well: this is how the old mesh disappears in the dark half
    // of a blink or after focus is lost.
    if (vbo->Count() == 0)
        renderer->SetVertices(Ref<tavrec::vm::ArrayOf<UIVertex>>(nullptr), 0);
    else
        renderer->SetVertices(vbo);
    // OnFillVBO appends, so the shared list must be left empty or the next call would draw these
    // quads again.
    vbo->Clear();
}

// Makes the caret's rectangle coincide with the text's, so that vertices computed in the text's
// local space land in the right place.
void InputField::AssignPositioningIfNeeded()
{
    Ref<Text> label = m_TextComponent;
    Ref<RectTransform> caret = caretRectTrans;
    if (!Object::op_Inequality(label, nullptr) || !Object::op_Inequality(caret, nullptr))
        return;
    Ref<RectTransform> text = label->get_rectTransform();
    // One difference is enough to copy all eight values; a caret already in place gets no writes.
    // A property added to the copy must be added to this test too, or a change in it alone goes
    // unnoticed.
    if (Vector3::op_Inequality(caret->get_localPosition(), text->get_localPosition()) ||
        Quaternion::op_Inequality(caret->get_localRotation(), text->get_localRotation()) ||
        Vector3::op_Inequality(caret->get_localScale(), text->get_localScale()) ||
        Vector2::op_Inequality(caret->get_anchorMin(), text->get_anchorMin()) ||
        Vector2::op_Inequality(caret->get_anchorMax(), text->get_anchorMax()) ||
        Vector2::op_Inequality(caret->get_anchoredPosition(), text->get_anchoredPosition()) ||
        Vector2::op_Inequality(caret->get_sizeDelta(), text->get_sizeDelta()) || Vector2::op_Inequality(caret->get_pivot(), text->get_pivot()))
    {
        caret->set_localPosition(text->get_localPosition());
        caret->set_localRotation(text->get_localRotation());
        caret->set_localScale(text->get_localScale());
        caret->set_anchorMin(text->get_anchorMin());
        caret->set_anchorMax(text->get_anchorMax());
        caret->set_anchoredPosition(text->get_anchoredPosition());
        caret->set_sizeDelta(text->get_sizeDelta());
        caret->set_pivot(text->get_pivot());
    }
}

// Appends one quad for the caret, or one per selected line, in the local space of the text.
// Without focus it adds nothing, which UpdateGeometry turns into a cleared mesh.
void InputField::OnFillVBO(ListOf<UIVertex> vbo)
{
    Ref<Text> label = m_TextComponent;
    // A text component destroyed after the caret was made leaves nothing to place it by.
    if (!get_isFocused() || !Object::op_Inequality(label, nullptr))
        return;
    Rect rect = label->get_rectTransform()->get_rect();
    const Vector2 size = rect.get_size();
    const Vector2 pivot = Text::GetTextAnchorPivot(label->get_alignment());
    // The point of the rectangle that the alignment holds fixed: its centre for a pivot of (0.5,
    // 0.5).
    const Vector2 reference{rect.get_xMin() + (rect.get_xMax() - rect.get_xMin()) * pivot.x,
                            rect.get_yMin() + (rect.get_yMax() - rect.get_yMin()) * pivot.y};
    // The fraction of a pixel by which the text's own mesh is shifted when it is snapped.
    const Vector2 snapped = label->PixelAdjustPoint(reference);
    Vector2 offset{snapped.x - reference.x + size.x * pivot.x, snapped.y - reference.y + size.y * pivot.y};
    // Takes off the nearest whole number, leaving a value from -0.5 up to but not including 0.5.
    // An offset of 50.25 gives 0.25, and 50.75 gives -0.25.
    offset.x -= std::floor(offset.x + 0.5f);
    offset.y -= std::floor(offset.y + 0.5f);
    if (!get_hasSelection())
        GenerateCursor(vbo, offset);
    else
        GenerateHightlight(vbo, offset);
}

// Prepares what the caret's corners have in common. Colour and texture coordinate are fixed here;
// GenerateCursor then rewrites positions alone. Any texture coordinate serves, since the caret's
// texture is plain white.
void InputField::CreateCursorVerts()
{
    auto verts = tavrec::vm::ArrayOf<UIVertex>::New(4);
    UIVertex vertex = UIVertex::simpleVert;
    vertex.color = Color32::op_Implicit(Ref<Text>(m_TextComponent)->get_color());
    vertex.uv0 = Vector2{0, 0};
    for (int32_t i = 0; i < 4; ++i)
        verts->Set(i, vertex);
    m_CursorVerts = verts;
}

float InputField::SumLineHeights(int32_t endLine, Ref<TextGenerator> generator)
{
    float sum = 0;
    auto lines = generator->get_lines();
    for (int32_t i = 0; i < endLine && i < lines->Count(); ++i)
        sum += static_cast<float>(lines->Get(i).height);
    return sum;
}

// Reads the label's own generator, which holds the cut text, so the caret has to be made relative
// to m_DrawStart before any lookup.
void InputField::GenerateCursor(ListOf<UIVertex> vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    if (Ref<tavrec::vm::ArrayOf<UIVertex>>(m_CursorVerts).Get() == nullptr)
        CreateCursorVerts();
    Ref<Text> label = m_TextComponent;
    Ref<TextGenerator> gen = label->get_cachedTextGenerator();
    if (gen.Get() == nullptr)
        return;
    const float pixelsPerUnit = label->get_pixelsPerUnit();
    const float width = 1;
    // The best-fit size comes from the generator in pixels and is converted; the font size set on
    // the label is already in local units.
    const float height = label->get_resizeTextForBestFit() ? static_cast<float>(gen->get_fontSizeUsedForBestFit()) / pixelsPerUnit
                                                           : static_cast<float>(label->get_fontSize());
    // With the caret at 12 and the range starting at 5, this is character 7 of the label.
    const int32_t index = std::max(0, get_caretPosition() - m_DrawStart);
    Rect rect = label->get_rectTransform()->get_rect();
    float x = 0;
    auto characters = gen->get_characters();
    // An index equal to the visible count is let through, since the caret may stand after the last
    // character. Where the list has no entry for the index, x stays 0.
    if ((index == 0 || index <= gen->get_characterCountVisible()) && index < characters->Count())
        x = characters->Get(index).cursorPos.x / pixelsPerUnit;
    // Trailing characters can be placed beyond the rectangle; the caret then stops at its right
    // edge.
    x = std::min(x, rect.get_xMax());
    const float top = rect.get_yMax() - SumLineHeights(DetermineCharacterLine(index, gen), gen) / pixelsPerUnit;
    const float bottom = top - height;
    const Vector3 corners[4] = {{x, bottom, 0}, {x + width, bottom, 0}, {x + width, top, 0}, {x, top, 0}};
    Ref<tavrec::vm::ArrayOf<UIVertex>> verts = m_CursorVerts;
    const bool shift = Vector2::op_Inequality(roundingOffset, Vector2{0, 0});
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = verts->Get(i);
        vertex.position = corners[i];
        if (shift)
        {
            vertex.position.x += roundingOffset.x;
            vertex.position.y += roundingOffset.y;
        }
        verts->Set(i, vertex);
        vbo->Add(vertex);
    }
    // The input method's candidate window opens at the caret.
    Input::set_compositionCursorPos(Vector2{x, static_cast<float>(Screen::get_height()) - top});
}

// Walks the selected characters and closes a quad at each line's last character and at the end of
// the selection. start, currentLine and lineEnd advance together after each quad, so start is
// always the left edge of the next one.
void InputField::GenerateHightlight(ListOf<UIVertex> vbo, Vector2 roundingOffset)
{
    int32_t start = std::max(0, get_caretPosition() - m_DrawStart);
    int32_t end = std::max(0, get_caretSelectPos() - m_DrawStart);
    // A selection made backwards has its caret after its select position.
    if (start > end)
        std::swap(start, end);
    // Positions 2 and 5 select characters 2 to 4. If both ends lie before the draw range, end
    // becomes -1 and the loop does not run.
    end -= 1; // the last selected character
    Ref<Text> label = m_TextComponent;
    Ref<TextGenerator> gen = label->get_cachedTextGenerator();
    int32_t currentLine = DetermineCharacterLine(start, gen);
    Ref<TextGenerator> layout = get_cachedInputTextGenerator();
    // One height serves all the lines: the best-fit size, else the first line's height in the full
    // layout, else the font size when there are no lines.
    float height = static_cast<float>(label->get_fontSize());
    if (label->get_resizeTextForBestFit())
        height = static_cast<float>(layout->get_fontSizeUsedForBestFit());
    else if (layout->get_lineCount() > 0)
        height = static_cast<float>(layout->get_lines()->Get(0).height);
    const float pixelsPerUnit = label->get_pixelsPerUnit();
    height /= pixelsPerUnit;
    UIVertex vertex = UIVertex::simpleVert;
    vertex.uv0 = Vector2{0, 0};
    vertex.color = Color32::op_Implicit(m_SelectionColor);
    Rect rect = label->get_rectTransform()->get_rect();
    auto characters = gen->get_characters();
    const int32_t known = characters->Count();
    const int32_t visible = gen->get_characterCountVisible();
    int32_t lineEnd = GetLineEndPosition(gen, currentLine);
    for (int32_t c = start; c <= end && c < visible; ++c)
    {
        // With lines starting at 0 and 6 and characters 2 to 8 selected, quads are closed at 5
        // (covering 2 to 5) and at 8 (covering 6 to 8).
        if (c + 1 != lineEnd && c != end)
            continue;
        // The rectangle from the line's first selected character to c.
        const float left = start < known ? characters->Get(start).cursorPos.x / pixelsPerUnit : rect.get_xMax();
        const float top = rect.get_yMax() - SumLineHeights(currentLine, gen) / pixelsPerUnit;
        float right = c < known ? (characters->Get(c).cursorPos.x + characters->Get(c).charWidth) / pixelsPerUnit : rect.get_xMax();
        // A character that was not placed.
        if (right > rect.get_xMax() || right < rect.get_xMin())
            right = rect.get_xMax();
        const float bottom = top - height;
        const float corners[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
        for (const auto& corner : corners)
        {
            vertex.position = Vector3{corner[0] + roundingOffset.x, corner[1] + roundingOffset.y, 0};
            vbo->Add(vertex);
        }
        start = c + 1;
        ++currentLine;
        lineEnd = GetLineEndPosition(gen, currentLine);
    }
}

// Turns a screen point into the text's local space, the space the hit tests below expect. Without
// a canvas the point comes back unchanged; a canvas in a camera mode but without a camera gives
// (0, 0).
Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Ref<Text> label = m_TextComponent;
    Ref<Canvas> canvas = label->get_canvas();
    if (!Object::op_Implicit(canvas))
        return screen;
    Vector3 local{0, 0, 0};
    // In an overlay canvas world units are screen pixels, so the point can be transformed
    // directly.
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        local = label->get_transform()->InverseTransformPoint(Vector3{screen.x, screen.y, 0});
    else if (Ref<Camera> camera = canvas->get_worldCamera(); Object::op_Implicit(camera))
    {
        Ref<Transform> own = label->get_transform();
        Ray ray = camera->ScreenPointToRay(Vector3{screen.x, screen.y, 0});
        Plane plane{};
        // The text may be tilted or at any depth, so the point is found where the camera's ray
        // meets the plane of the text.
        plane.Ctor(own->get_forward(), own->get_position());
        float distance = 0;
        plane.Raycast(ray, distance);
        local = own->InverseTransformPoint(ray.GetPoint(distance));
    }
    return Vector2{local.x, local.y};
}

// Gives -1 above the text and the line count below it, and leaves it to the caller to deal with
// both. A single-line field answers 0 at any height.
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

// The index returned counts within the label's cut text, so a caller working on the whole value
// has to add m_DrawStart. A point above the text gives 0, one below it the visible count.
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
    // The first character whose middle lies right of the point wins. For one at x 10 and 8 wide,
    // 13 gives its own index, while 15 moves on to the next.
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

// Lights the caret and restarts its period, so it stays on for a full interval after the latest
// call.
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
        // The stored handle keeps a second blink from running beside the first, which would toggle
        // the caret twice as often. Blink clears it on stopping, so a later call can start anew.
        if (Ref<Coroutine>(m_BlickCoroutine).Get() == nullptr)
            m_BlickCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

Ref<tavrec::vm::corlib::IEnumerator> InputField::CaretBlink() { return tavrec::vm::New<Blink>(Ref<InputField>(this)); }

void InputField::Blink::CtorBody(Ref<InputField> field) { m_Field = field; }

// One step of the blink per frame: returning true with a null current value waits for the next
// frame, returning false ends the coroutine.
bool InputField::Blink::MoveNextBody()
{
    m_Current = nullptr;
    Ref<InputField> field = m_Field;
    if (!Object::op_Implicit(field))
        return false;
    // The first step must not end the coroutine: StartCoroutine runs it before returning, so a
    // handle cleared here would be overwritten by SetCaretActive's assignment.
    if (!m_Started)
    {
        m_Started = true;
        field->m_CaretVisible = true;
        return true; // one frame
    }
    // Also keeps the division below away from a rate of zero. Written as a negated test, it stops
    // on NaN too.
    if (!field->m_AllowInput || !(field->m_CaretBlinkRate > 0))
    {
        field->m_BlickCoroutine = nullptr;
        return false;
    }
    const float now = Time::get_unscaledTime();
    // The rate counts toggles per second, not full cycles: at 2 the caret changes every 0.5
    // seconds. Unscaled time keeps it blinking while the game's time scale is zero.
    if (now > field->m_BlinkStartTime + 1 / field->m_CaretBlinkRate)
    {
        field->m_CaretVisible = !field->m_CaretVisible;
        // Counting from now rather than adding the interval avoids a burst of catch-up toggles
        // after a long frame.
        field->m_BlinkStartTime = now;
        field->UpdateGeometry();
    }
    return true;
}

tavrec::vm::ObjectRef InputField::Blink::get_CurrentBody() { return m_Current; }

void InputField::Blink::ResetBody()
{
    // The blink cannot be rewound; starting over takes a new iterator from CaretBlink.
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported(nullptr));
}
}

// The input field's editing: validation rules, insertion, deletion, selection and caret moves.
// A surrogate pair counts as one character wherever a step of one would split it: the limit cut,
// Backspace, Delete and one-step moves (a lone half cannot be carried to UTF-8).

#include "Managed/UI/Controls/InputField/InputField.tav.h"

#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Events/Events.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Controls/InputField/InputFieldText.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "libtavrec/utils/CharData.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace ovrinengine::ui
{
using namespace inputfield;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
// System.Char's categories: upper, lower, title, modifier and other letters come first.
uint8_t CategoryOf(char16_t c) { return tavrec::utils::CharData::Category(c); }
bool IsLetter(char16_t c) { return CategoryOf(c) <= 4; }
bool IsAsciiLetterOrDigit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }
constexpr char16_t kEmailSpecials[] = u"!#$%&'*+-/=?^_`{|}~";

// The character at pos clamped to the text; the empty text gives fallback.
char16_t ClampedAt(std::u16string_view text, int pos, char16_t fallback)
{
    if (text.empty())
        return fallback;
    return text[static_cast<size_t>(std::clamp(pos, 0, static_cast<int>(text.size()) - 1))];
}
}

namespace
{
// The character a rule lets in at pos of text (0 for none).
__attribute__((always_inline)) inline char16_t ValidateCharacter(InputField::CharacterValidation rule, std::u16string_view text, int32_t pos, char16_t ch)
{
    using CharacterValidation = InputField::CharacterValidation;
    switch (rule)
    {
    case CharacterValidation::None:
        return ch;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
        // Nothing in front of a leading minus.
        if (pos == 0 && !text.empty() && text[0] == u'-')
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        if (ch == u'-' && pos == 0)
            return ch;
        if (ch == u'.' && rule == CharacterValidation::Decimal && text.find(u'.') == std::u16string_view::npos)
            return ch;
        return 0;
    case CharacterValidation::Alphanumeric:
        return IsAsciiLetterOrDigit(ch) ? ch : 0;
    case CharacterValidation::Name:
    {
        const char16_t reference = ClampedAt(text, pos, u' ');
        const char16_t following = ClampedAt(text, pos + 1, u'\n');
        if (IsLetter(ch))
        {
            const uint8_t category = CategoryOf(ch);
            if (category == 1 && reference == u' ')
                return tavrec::utils::CharData::ToUpper(ch);
            if (category == 0 && reference != u' ' && reference != u'\'')
                return tavrec::utils::CharData::ToLower(ch);
            return ch;
        }
        if (ch == u'\'')
            return reference != u' ' && reference != u'\'' && following != u'\'' && text.find(u'\'') == std::u16string_view::npos ? ch : 0;
        if (ch == u' ')
            return reference != u' ' && reference != u'\'' && following != u' ' && following != u'\'' ? ch : 0;
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsAsciiLetterOrDigit(ch))
            return ch;
        if (ch == u'@')
            return text.find(u'@') == std::u16string_view::npos ? ch : 0;
        if (std::u16string_view(kEmailSpecials).find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.')
        {
            const char16_t reference = ClampedAt(text, pos, u' ');
            const char16_t following = ClampedAt(text, pos + 1, u'\n');
            return reference != u'.' && following != u'.' ? ch : 0;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// A paste's value in the first n units of a buffer with room for every pasted unit (each adds one
// at most), written in place, with the caret and its other end.
struct PasteEdit
{
    std::u16string value;
    int32_t n = 0, caret = 0, select = 0;
    bool changed = false, inserted = false;
};

// The paste's loop for one rule, a constant of the instance where it is a known one. Its own
// function, its state in locals: inside the caller, the state stayed on the stack and each character
// waited for the last one's stores.
template <class Rule>
__attribute__((noinline)) void AppendEach(PasteEdit& edit, std::u16string_view units, int32_t limit, Rule ruleOfLoop)
{
    char16_t* const value = edit.value.data();
    int32_t n = edit.n, caret = edit.caret, select = edit.select;
    bool changed = false, inserted = false;
    // Delete(): the selection goes, the caret and its other end meet, each clamped to the value.
    const auto deleteSelection = [&]() __attribute__((always_inline)) {
        if (caret == select)
            return;
        const int32_t from = std::clamp(std::min(caret, select), 0, n);
        const int32_t to = std::clamp(std::max(caret, select), from, n);
        std::copy(value + to, value + n, value + from);
        n -= to - from;
        changed = true;
        if (caret < select)
            select = std::clamp(caret, 0, n);
        else
            caret = std::clamp(select, 0, n);
    };
    // Append(char) then Insert.
    const auto append = [&](char16_t c) __attribute__((always_inline)) {
        c = ValidateCharacter(ruleOfLoop, std::u16string_view(value, static_cast<size_t>(n)), caret, c);
        if (c == 0)
            return;
        deleteSelection();
        if (limit > 0 && n >= limit)
            return;
        if (caret >= n)
        {
            value[n++] = c; // at the end, as a paste mostly is
            select = caret = n;
        }
        else
        {
            const int32_t at = std::max(caret, 0);
            std::copy_backward(value + at, value + n, value + n + 1);
            value[at] = c;
            ++n;
            select = caret = std::max(caret + 1, 0);
        }
        changed = inserted = true;
    };
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t c = units[i];
        if (c >= u' ' && !IsHighSurrogate(c) && !IsLowSurrogate(c))
            append(c);
        else if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
        {
            deleteSelection();
            if (limit > 0 && n + 2 > limit)
                break;
            append(c);
            append(units[++i]);
        }
    }
    edit.n = n;
    edit.caret = caret;
    edit.select = select;
    edit.changed = changed;
    edit.inserted = inserted;
}

// A paste no one can watch, as Append(char) would make it a character at a time (the same
// validation, selection, limit and caret), built as one value: the value of each step is a new
// string for its value-change event, which made a paste's cost grow with the square of its length.
// Nothing can watch when no listener takes the value changes, no callback validates, no script class
// overrides Append(char) and no composition shifts the caret. False, having done nothing, otherwise.
bool AppendUnwatched(InputField& field, const std::u16string& units)
{
    using CharacterValidation = InputField::CharacterValidation;
    if (field.klass != tavrec::vm::ClassOf<InputField>() || field.m_OnValidateInput.Get() != nullptr ||
        (field.m_OnValueChange.Get() != nullptr && events::HasCalls(*field.m_OnValueChange.Get())) ||
        tavrec::vm::String::GetLength(Input::get_compositionString().Get()) != 0)
        return false;
    const CharacterValidation rule = field.get_enabled() ? field.m_CharacterValidation : CharacterValidation::None;
    const int32_t limit = field.m_CharacterLimit;
    PasteEdit edit;
    edit.value = Units(field.get_text().Get());
    edit.n = static_cast<int32_t>(edit.value.size());
    edit.value.resize(edit.value.size() + units.size());
    edit.caret = field.m_CaretPosition;
    edit.select = field.m_CaretSelectPosition;
    // One loop for each common rule, its test inlined: choosing it at every character was a sixth
    // of a long paste's time.
    switch (rule)
    {
    case CharacterValidation::None: AppendEach(edit, units, limit, std::integral_constant<CharacterValidation, CharacterValidation::None>{}); break;
    case CharacterValidation::Integer: AppendEach(edit, units, limit, std::integral_constant<CharacterValidation, CharacterValidation::Integer>{}); break;
    case CharacterValidation::Decimal: AppendEach(edit, units, limit, std::integral_constant<CharacterValidation, CharacterValidation::Decimal>{}); break;
    default: AppendEach(edit, units, limit, rule); break; // the others, and a value no rule has, chosen at each character
    }
    if (edit.changed)
    {
        field.m_Text = tavrec::vm::String::FromUtf16(edit.value.data(), edit.n);
        field.m_CaretPosition = edit.caret;
        field.m_CaretSelectPosition = edit.select;
    }
    if (edit.inserted)
        field.SendOnValueChanged();
    return true;
}
}

char16_t InputField::Validate(StringRef textRef, int32_t pos, char16_t ch)
{
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    // Read in place: a paste validates every character against the whole value so far.
    const std::u16string_view text =
        textRef.Get() == nullptr ? std::u16string_view() : std::u16string_view(textRef->chars, static_cast<size_t>(textRef->length));
    return ValidateCharacter(m_CharacterValidation, text, pos, ch);
}

bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    Ref<Text> label = m_TextComponent;
    if (!Object::op_Implicit(label))
        return false;
    Ref<Font> font = label->get_font();
    return Object::op_Implicit(font) && font->HasCharacter(c);
}

bool InputField::InPlaceEditing() { return !TouchScreenKeyboard::get_isSupported(); }

void InputField::Append(StringRef input)
{
    if (!InPlaceEditing())
        return;
    const std::u16string units = Units(input.Get());
    if (AppendUnwatched(*this, units))
        return;
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t c = units[i];
        if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
        {
            // A pair goes in whole or not at all: a limit reached between its halves would keep
            // a lone half.
            Delete();
            const int32_t length = tavrec::vm::String::GetLength(get_text().Get());
            if (m_CharacterLimit > 0 && length + 2 > m_CharacterLimit)
                return;
            Append(c);
            Append(units[++i]);
        }
        else if (c >= u' ' && !IsHighSurrogate(c) && !IsLowSurrogate(c)) // a lone half cannot be shown or stored
            Append(c);
        // A listener may have destroyed or disabled the field.
        if (!get_isActiveAndEnabled())
            return;
    }
}

void InputField::AppendBody(char16_t input)
{
    if (!InPlaceEditing())
        return;
    if (Ref<OnValidateInput> callback = m_OnValidateInput; callback.Get() != nullptr)
        input = callback->Invoke(get_text(), get_caretPosition(), input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(get_text(), get_caretPosition(), input);
    if (input != 0)
        Insert(input);
}

void InputField::Insert(char16_t c)
{
    Delete();
    StringRef text = get_text();
    const int32_t length = text.Get() == nullptr ? 0 : tavrec::vm::String::GetLength(text.Get());
    if (m_CharacterLimit > 0 && length >= m_CharacterLimit)
        return;
    // The new value is written once, straight from the old: a paste inserts its characters one by one.
    const int32_t at = std::clamp(m_CaretPosition, 0, length);
    StringRef inserted = tavrec::vm::String::NewSize(length + 1);
    std::copy_n(text->chars, at, inserted->chars);
    inserted->chars[at] = c;
    std::copy_n(text->chars + at, length - at, inserted->chars + at + 1);
    m_Text = inserted;
    const int next = get_caretPosition() + 1;
    set_caretSelectPos(next);
    set_caretPosition(next);
    SendOnValueChanged();
}

void InputField::Delete()
{
    const int caret = get_caretPosition(), select = get_caretSelectPos();
    if (caret == select)
        return;
    std::u16string text = Units(get_text().Get());
    const int from = std::clamp(std::min(caret, select), 0, static_cast<int>(text.size()));
    const int to = std::clamp(std::max(caret, select), from, static_cast<int>(text.size()));
    text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    m_Text = Managed(text);
    if (caret < select)
        set_caretSelectPos(get_caretPosition());
    else
        set_caretPosition(get_caretSelectPos());
}

void InputField::Backspace()
{
    if (get_hasSelection())
        Delete();
    else
    {
        const int caret = get_caretPosition();
        if (caret <= 0)
            return;
        std::u16string text = Units(get_text().Get());
        const int at = std::min(caret, static_cast<int>(text.size()));
        if (at <= 0)
            return;
        const int width = UnitsBefore(text, at);
        text.erase(static_cast<size_t>(at - width), static_cast<size_t>(width));
        m_Text = Managed(text);
        set_caretSelectPos(at - width);
        set_caretPosition(at - width);
    }
    SendOnValueChangedAndUpdateLabel();
}

void InputField::ForwardSpace()
{
    if (get_hasSelection())
        Delete();
    else
    {
        std::u16string text = Units(get_text().Get());
        const int caret = get_caretPosition();
        if (caret >= static_cast<int>(text.size()))
            return;
        text.erase(static_cast<size_t>(caret), static_cast<size_t>(UnitsAt(text, caret)));
        m_Text = Managed(text);
    }
    SendOnValueChangedAndUpdateLabel();
}

StringRef InputField::GetSelectedString()
{
    if (!get_hasSelection())
        return u""_managed;
    const std::u16string text = Units(get_text().Get());
    const int from = std::clamp(std::min(get_caretPosition(), get_caretSelectPos()), 0, static_cast<int>(text.size()));
    const int to = std::clamp(std::max(get_caretPosition(), get_caretSelectPos()), from, static_cast<int>(text.size()));
    return Managed(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void InputField::SelectAll()
{
    set_caretPosition(tavrec::vm::String::GetLength(get_text().Get()));
    set_caretSelectPos(0);
}

void InputField::OnFocus() { SelectAll(); }

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        set_caretSelectPos(0);
    else
    {
        set_caretPosition(0);
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t end = tavrec::vm::String::GetLength(get_text().Get());
    if (shift)
        set_caretSelectPos(end);
    else
    {
        set_caretPosition(end);
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    if (get_hasSelection() && !shift)
    {
        const int to = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretSelectPos(to);
        set_caretPosition(to);
        return;
    }
    int position;
    if (ctrl)
        position = FindtPrevWordBegin();
    else
    {
        const std::u16string text = Units(get_text().Get());
        const int from = get_caretSelectPos();
        position = from > 0 && from <= static_cast<int>(text.size()) ? from - UnitsBefore(text, from) : from - 1;
    }
    if (shift)
        set_caretSelectPos(position);
    else
    {
        set_caretPosition(position);
        set_caretSelectPos(position);
    }
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    if (get_hasSelection() && !shift)
    {
        const int to = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretSelectPos(to);
        set_caretPosition(to);
        return;
    }
    int position;
    if (ctrl)
        position = FindtNextWordBegin();
    else
    {
        const std::u16string text = Units(get_text().Get());
        const int from = get_caretSelectPos();
        position = from >= 0 && from < static_cast<int>(text.size()) ? from + UnitsAt(text, from) : from + 1;
    }
    if (shift)
        set_caretSelectPos(position);
    else
    {
        set_caretPosition(position);
        set_caretSelectPos(position);
    }
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    if (get_hasSelection() && !shift)
    {
        const int to = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(to);
        set_caretSelectPos(to);
    }
    const int position = get_multiLine() ? LineUpCharacterPosition(get_caretSelectPos(), goToFirstChar) : 0;
    if (shift)
        set_caretSelectPos(position);
    else
    {
        set_caretPosition(position);
        set_caretSelectPos(position);
    }
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (get_hasSelection() && !shift)
    {
        const int to = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(to);
        set_caretSelectPos(to);
    }
    const int position = get_multiLine() ? LineDownCharacterPosition(get_caretSelectPos(), goToLastChar)
                                         : tavrec::vm::String::GetLength(get_text().Get());
    set_caretSelectPos(position);
    if (!shift)
        set_caretPosition(position);
}

int32_t InputField::FindtNextWordBegin()
{
    const std::u16string text = Units(get_text().Get());
    const int length = static_cast<int>(text.size());
    const int from = get_caretSelectPos() + 1;
    if (from >= length)
        return length;
    const size_t found = text.find_first_of(u" .,", static_cast<size_t>(std::max(from, 0)));
    return found == std::u16string::npos ? length : static_cast<int>(found) + 1;
}

int32_t InputField::FindtPrevWordBegin()
{
    const std::u16string text = Units(get_text().Get());
    const int from = get_caretSelectPos() - 2;
    if (from < 0)
        return 0;
    const size_t found = text.find_last_of(u" .,", static_cast<size_t>(std::min(from, static_cast<int>(text.size()) - 1)));
    return found == std::u16string::npos ? 0 : static_cast<int>(found) + 1;
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, Ref<TextGenerator> generator)
{
    if (!get_multiLine())
        return 0;
    const int32_t lines = generator->get_lineCount();
    for (int32_t i = 0; i < lines - 1; ++i)
    {
        if (generator->get_lines()->Get(i + 1).startCharIdx > charPos)
            return i;
    }
    return lines - 1;
}

int32_t InputField::GetLineStartPositionBody(Ref<TextGenerator> gen, int32_t line)
{
    line = std::clamp(line, 0, std::max(gen->get_lines()->Count() - 1, 0));
    if (gen->get_lines()->Count() == 0)
        return 0;
    return gen->get_lines()->Get(line).startCharIdx;
}

int32_t InputField::GetLineEndPositionBody(Ref<TextGenerator> gen, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < gen->get_lines()->Count())
        return gen->get_lines()->Get(line + 1).startCharIdx;
    return gen->get_characterCountVisible();
}

int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    Ref<TextGenerator> gen = get_cachedInputTextGenerator();
    if (originalPos < 0 || originalPos >= gen->get_characterCountVisible())
        return 0;
    auto characters = gen->get_characters();
    const float x = characters->Get(originalPos).cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    auto lines = gen->get_lines();
    const int32_t lineStart = lines->Get(line).startCharIdx;
    for (int32_t i = lines->Get(line - 1).startCharIdx; i < lineStart - 1; ++i)
    {
        if (characters->Get(i).cursorPos.x >= x)
            return i;
    }
    return lineStart - 1;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    Ref<TextGenerator> gen = get_cachedInputTextGenerator();
    const int32_t length = tavrec::vm::String::GetLength(get_text().Get());
    if (originalPos < 0 || originalPos >= gen->get_characterCountVisible())
        return length;
    auto characters = gen->get_characters();
    const float x = characters->Get(originalPos).cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    if (line + 1 >= gen->get_lineCount())
        return goToLastChar ? length : originalPos;
    const int32_t end = GetLineEndPosition(gen, line + 1);
    for (int32_t i = gen->get_lines()->Get(line + 1).startCharIdx; i < end; ++i)
    {
        if (characters->Get(i).cursorPos.x >= x)
            return i;
    }
    return end;
}
}

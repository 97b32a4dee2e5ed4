// OvrinEngine.GUISkin (declared in GUIStyle.tav): a skin asset's twenty fixed styles, its custom
// styles and the look-up cache over both.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/Math/ManagedFloat.h"

#include <cwctype>

namespace ovrinengine
{
namespace
{
// The cache's keys are kept upper-cased, so look-ups ignore letter case as an ordinal comparison
// that ignores case does.
StringRef FoldedKey(StringRef name)
{
    const int32_t length = tavrec::vm::String::GetLength(name.Get());
    TavrecString* folded = tavrec::vm::String::NewSize(length);
    const char16_t* from = tavrec::vm::String::GetChars(name.Get());
    char16_t* to = tavrec::vm::String::GetChars(folded);
    // Each UTF-16 unit gives exactly one unit, so the result keeps the length of the name:
    // "TextField" and "textfield" both end as "TEXTFIELD".
    for (int32_t i = 0; i < length; ++i)
        to[i] = static_cast<char16_t>(std::towupper(static_cast<wint_t>(from[i])));
    return folded;
}

// Sizes this key table and the field table in FixedStyle, which must keep the same order: entry 5
// is "textfield" here and m_textField there. Raising it without extending both leaves null
// pointers at their ends.
constexpr int32_t kFixedStyleCount = 20;
// In the order the cache is built, which is also the order of the fields made when null.
const char16_t* const kFixedStyleKeys[kFixedStyleCount] = {
    u"box",
    u"button",
    u"toggle",
    u"label",
    u"window",
    u"textfield",
    u"textarea",
    u"horizontalslider",
    u"horizontalsliderthumb",
    u"verticalslider",
    u"verticalsliderthumb",
    u"horizontalscrollbar",
    u"horizontalscrollbarthumb",
    u"horizontalscrollbarleftbutton",
    u"horizontalscrollbarrightbutton",
    u"verticalscrollbar",
    u"verticalscrollbarthumb",
    u"verticalscrollbarupbutton",
    u"verticalscrollbardownbutton",
    u"scrollview",
};

StringRef ManagedText(const char16_t* text)
{
    return tavrec::vm::String::NewFromUtf16(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
}
}

void GUISkin::CtorBody()
{
    // The one slot starts out null, and BuildStyleCache skips null entries, so a new skin adds no
    // custom styles to its cache.
    m_CustomStyles = ArrayOf<Ref<GUIStyle>>::New(1);
}

void GUISkin::OnEnable()
{
    // Apply has to come first because it creates the dictionary that the next line walks. The walk
    // then makes the cached styles fetch their font and background references again.
    Apply();
    styles->ForEach([](StringRef, Ref<GUIStyle> style) { style->CreateObjectReferences(); });
}

void GUISkin::Apply()
{
    if (m_CustomStyles.Get() == nullptr)
        Debug::Log(u"custom styles is null"_managed);
    BuildStyleCache();
}

// Hands back the field itself, not a copy, so BuildStyleCache can fill an empty one through it.
// The index must lie between 0 and 19.
Ref<GUIStyle>& GUISkin::FixedStyle(int32_t index)
{
    Ref<GUIStyle>* const fields[kFixedStyleCount] = {
        &m_box,
        &m_button,
        &m_toggle,
        &m_label,
        &m_window,
        &m_textField,
        &m_textArea,
        &m_horizontalSlider,
        &m_horizontalSliderThumb,
        &m_verticalSlider,
        &m_verticalSliderThumb,
        &m_horizontalScrollbar,
        &m_horizontalScrollbarThumb,
        &m_horizontalScrollbarLeftButton,
        &m_horizontalScrollbarRightButton,
        &m_verticalScrollbar,
        &m_verticalScrollbarThumb,
        &m_verticalScrollbarUpButton,
        &m_verticalScrollbarDownButton,
        &m_ScrollView,
    };
    return *fields[index];
}

void GUISkin::BuildStyleCache()
{
    // Null fields are filled first, so the loop below can store and rename the styles without a
    // null check.
    for (int32_t i = 0; i < kFixedStyleCount; ++i)
        if (FixedStyle(i).Get() == nullptr)
            FixedStyle(i) = New<GUIStyle>();
    styles = New<tavrec::vm::corlib::Dictionary<StringRef, Ref<GUIStyle>>>();
    for (int32_t i = 0; i < kFixedStyleCount; ++i)
    {
        StringRef key = ManagedText(kFixedStyleKeys[i]);
        Ref<GUIStyle> style = FixedStyle(i);
        styles->Set(FoldedKey(key), style);
        // The style takes the lower-case key as its name, whatever it was called before. One
        // object assigned to both box and button is cached under both keys and ends up named
        // "button", the later of the two.
        style->set_name(key);
    }
    if (m_CustomStyles.Get() != nullptr)
        for (int32_t i = 0; i < m_CustomStyles->Length(); ++i)
        {
            // Custom styles go in after the fixed ones, so one named "Button" takes over the key
            // "BUTTON": FindStyle then returns it, while get_button still returns m_button.
            Ref<GUIStyle> custom = m_CustomStyles->Data()[i];
            if (custom.Get() != nullptr)
                styles->Set(FoldedKey(custom->get_name()), custom);
        }
    // The error style is shared between skins, so each build sets the same stretching and red text
    // on the same object again.
    Ref<GUIStyle> errorStyle = get_error();
    errorStyle->set_stretchHeight(true);
    errorStyle->get_normal()->set_textColor(Color{1, 0, 0, 1});
}

Ref<tavrec::vm::corlib::IEnumerator> GUISkin::GetEnumerator()
{
    if (styles.Get() == nullptr)
        BuildStyleCache();
    // The enumerator walks a copy, so a rebuild of the cache during the walk neither disturbs it
    // nor shows up in it.
    auto snapshot = ArrayOf<Ref<GUIStyle>>::New(styles->Count());
    int32_t next = 0;
    styles->ForEach([&](StringRef, Ref<GUIStyle> style) { snapshot[next++] = style; });
    return New<StyleEnumerator>(snapshot);
}
void GUISkin::StyleEnumerator::CtorBody(Ref<ArrayOf<Ref<GUIStyle>>> styles)
{
    this->styles = styles;
}
bool GUISkin::StyleEnumerator::MoveNextBody()
{
    // Counting stops at the length: from -1 with two styles the index goes 0, 1, 2, and further
    // calls stay at 2 and return false.
    if (index < styles->Length())
        ++index;
    return index < styles->Length();
}
ObjectRef GUISkin::StyleEnumerator::get_CurrentBody()
{
    if (index < 0 || index >= styles->Length())
        Exception::Throw(Exception::CreateInvalidOperation("Enumeration has not started or has already finished."));
    return Ref<GUIStyle>(styles->Data()[index]);
}
void GUISkin::StyleEnumerator::ResetBody()
{
    index = -1;
}

Ref<GUIStyle> GUISkin::FindStyle(StringRef styleName)
{
    if (!Object::op_Implicit(this))
    {
        Debug::LogError(u"GUISkin is NULL"_managed);
        return nullptr;
    }
    if (styles.Get() == nullptr)
        BuildStyleCache();
    Ref<GUIStyle> found = nullptr;
    styles->TryGetValue(FoldedKey(styleName), &found);
    return found;
}

Ref<GUIStyle> GUISkin::GetStyle(StringRef styleName)
{
    Ref<GUIStyle> found = FindStyle(styleName);
    if (found.Get() != nullptr)
        return found;
    Ref<Event> current = Event::get_current();
    StringRef typeName = current.Get() != nullptr ? StringRef(FormatValues("{0}", current->get_type())) : nullptr;
    Debug::LogWarning(tavrec::vm::corlib::Concat(u"Unable to find style '"_managed, styleName.Get(),
                                                 u"' in skin '"_managed, get_name().Get(), u"' "_managed,
                                                 typeName.Get()));
    return get_error();
}

void GUISkin::MakeCurrent()
{
    current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (m_SkinChanged.Get() != nullptr)
        m_SkinChanged->Invoke();
}

Ref<GUIStyle> GUISkin::get_error()
{
    if (ms_Error.Get() == nullptr)
        ms_Error = New<GUIStyle>();
    return ms_Error;
}

Ref<Font> GUISkin::get_font()
{
    return m_Font;
}
void GUISkin::set_font(Ref<Font> value)
{
    m_Font = value;
    // The default font follows the current skin, so a new font on another skin leaves it alone.
    if (Object::op_Equality(current.Get(), this))
        GUIStyle::SetDefaultFont(value);
    Apply();
}

void GUISkin::SetFixedStyle(Ref<GUIStyle>& field, Ref<GUIStyle> value)
{
    // Assigning null resets the style: Apply finds the empty field and puts a new GUIStyle in it.
    field = value;
    Apply();
}

ArrayRef<Ref<GUIStyle>> GUISkin::get_customStyles()
{
    // Replacing an element of this array in place does not update the cache; assigning through
    // set_customStyles does, because it calls Apply.
    return m_CustomStyles;
}
void GUISkin::set_customStyles(ArrayRef<Ref<GUIStyle>> value)
{
    m_CustomStyles = value;
    Apply();
}
Ref<GUISettings> GUISkin::get_settings()
{
    return m_Settings;
}
}

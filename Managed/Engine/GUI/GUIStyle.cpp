/*
 * Wraps native style records in managed objects: methods hand the object itself, or its m_Ptr as
 * an integer, to internal calls, and structs such as rectangles and colours travel by address. A
 * style cleans up its record on finalization; its states and offsets are wrappers over parts of
 * that record, made on first use and kept. Textures and fonts are also held in managed fields,
 * which CreateObjectReferences refills from the native side. A string becomes a style through the
 * current GUISkin, and GUIContent carries the text, image and tooltip that the draw and measure
 * calls take.
 */
#include "Managed/Engine/GUI/GUIStyle.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine
{
void GUIStyleState::CtorBody()
{
    Init();
}
void GUIStyleState::CtorBody(Ref<GUIStyle> sourceStyle, NativePtr<void> source)
{
    // The pointer goes in before GetBackgroundInternal, whose internal call receives only this
    // object. Holding the source style keeps it, and so the shared record, alive as long as this
    // wrapper is, and tells the finalizer to leave the record alone.
    m_Ptr = static_cast<::GUIStyleState*>(source.Get());
    m_SourceStyle = sourceStyle;
    m_BackgroundInternal = GetBackgroundInternal();
}
// A record shared with a style is the style's to free.
void GUIStyleState::FinalizeBody()
{
    if (m_SourceStyle.Get() == nullptr)
        Cleanup();
}
void GUIStyleState::Init()
{
    Calls::Init::Call(this);
}
void GUIStyleState::Cleanup()
{
    Calls::Cleanup::Call(this);
}
Ref<Texture2D> GUIStyleState::get_background()
{
    return m_BackgroundInternal;
}
void GUIStyleState::set_background(Ref<Texture2D> value)
{
    // Both sides are written: the native record, and the managed field that get_background reads
    // without an internal call.
    SetBackgroundInternal(value);
    m_BackgroundInternal = value;
}
void GUIStyleState::SetBackgroundInternal(Ref<Texture2D> value)
{
    Calls::SetBackgroundInternal::Call(this, value);
}
Ref<Texture2D> GUIStyleState::GetBackgroundInternal()
{
    return Calls::GetBackgroundInternal::Call(this);
}
void GUIStyleState::set_textColor(Color value)
{
    INTERNAL_set_textColor(value);
}
void GUIStyleState::INTERNAL_set_textColor(Color& value)
{
    Calls::INTERNAL_set_textColor::Call(this, &value);
}
void GUIStyleState::RefreshAssetReference()
{
    // Needed when the native background changed by a way other than set_background; until this
    // runs, get_background returns the old texture.
    m_BackgroundInternal = GetBackgroundInternal();
}

void GUIStyle::CtorBody()
{
    Init();
}
void GUIStyle::FinalizeBody()
{
    Cleanup();
}
void GUIStyle::Init()
{
    Calls::Init::Call(this);
}
void GUIStyle::Cleanup()
{
    Calls::Cleanup::Call(this);
}
StringRef GUIStyle::get_name()
{
    return Calls::get_name::Call(this);
}
void GUIStyle::set_name(StringRef value)
{
    Calls::set_name::Call(this, value);
}

namespace
{
// A native pointer as an internal call takes an IntPtr.
intptr_t Handle(NativePtr<void> pointer)
{
    return reinterpret_cast<intptr_t>(pointer.Get());
}

// The wrapper of one of the style's own records, made once and kept in its field.
template <class Wrapper>
Ref<Wrapper> SharedPart(Ref<GUIStyle> style, Ref<Wrapper>& field, void* (*address)(GUIStyle*, int32_t), int32_t index)
{
    // The field parameter refers to the style's own member, so the new wrapper is stored there and
    // later calls return it without asking for the address. Writes through it, such as
    // get_normal()->set_textColor, therefore reach the style's record.
    if (field.Get() == nullptr)
        field = New<Wrapper>(style, NativePtr<void>(address(style.Get(), index)));
    return field;
}
void* StatePtr(GUIStyle* style, int32_t index)
{
    return style->GetStyleStatePtr(index).Get();
}
void* OffsetPtr(GUIStyle* style, int32_t index)
{
    return style->GetRectOffsetPtr(index).Get();
}
}

// States are numbered 0 to 3 for normal, hover, active and focused, and 4 to 7 for the same four
// in their "on" form, so onHover is 1 + 4 = 5. The wrapper is bound to whatever record the number
// selects, so a wrong one would edit another state.
Ref<GUIStyleState> GUIStyle::get_normal()
{
    return SharedPart(Ref<GUIStyle>(this), m_Normal, &StatePtr, 0);
}
Ref<GUIStyleState> GUIStyle::get_hover()
{
    return SharedPart(Ref<GUIStyle>(this), m_Hover, &StatePtr, 1);
}
Ref<GUIStyleState> GUIStyle::get_active()
{
    return SharedPart(Ref<GUIStyle>(this), m_Active, &StatePtr, 2);
}
Ref<GUIStyleState> GUIStyle::get_focused()
{
    return SharedPart(Ref<GUIStyle>(this), m_Focused, &StatePtr, 3);
}
Ref<GUIStyleState> GUIStyle::get_onNormal()
{
    return SharedPart(Ref<GUIStyle>(this), m_OnNormal, &StatePtr, 4);
}
Ref<GUIStyleState> GUIStyle::get_onHover()
{
    return SharedPart(Ref<GUIStyle>(this), m_OnHover, &StatePtr, 5);
}
Ref<GUIStyleState> GUIStyle::get_onActive()
{
    return SharedPart(Ref<GUIStyle>(this), m_OnActive, &StatePtr, 6);
}
Ref<GUIStyleState> GUIStyle::get_onFocused()
{
    return SharedPart(Ref<GUIStyle>(this), m_OnFocused, &StatePtr, 7);
}
// Offsets have their own numbering: 1 means margin here but hover for the states, so OffsetPtr and
// StatePtr must not be swapped.
Ref<RectOffset> GUIStyle::get_border()
{
    return SharedPart(Ref<GUIStyle>(this), m_Border, &OffsetPtr, 0);
}
Ref<RectOffset> GUIStyle::get_margin()
{
    return SharedPart(Ref<GUIStyle>(this), m_Margin, &OffsetPtr, 1);
}
Ref<RectOffset> GUIStyle::get_padding()
{
    return SharedPart(Ref<GUIStyle>(this), m_Padding, &OffsetPtr, 2);
}
NativePtr<void> GUIStyle::GetStyleStatePtr(int32_t idx)
{
    return NativePtr<void>(reinterpret_cast<void*>(Calls::GetStyleStatePtr::Call(this, idx)));
}
NativePtr<void> GUIStyle::GetRectOffsetPtr(int32_t idx)
{
    return NativePtr<void>(reinterpret_cast<void*>(Calls::GetRectOffsetPtr::Call(this, idx)));
}

ImagePosition GUIStyle::get_imagePosition()
{
    return Calls::get_imagePosition::Call(this);
}
void GUIStyle::set_alignment(TextAnchor value)
{
    Calls::set_alignment::Call(this, value);
}
bool GUIStyle::get_wordWrap()
{
    return Calls::get_wordWrap::Call(this);
}
void GUIStyle::set_contentOffset(Vector2 value)
{
    INTERNAL_set_contentOffset(value);
}
void GUIStyle::INTERNAL_set_contentOffset(Vector2& value)
{
    Calls::INTERNAL_set_contentOffset::Call(this, &value);
}
float GUIStyle::get_fixedWidth()
{
    return Calls::get_fixedWidth::Call(this);
}
float GUIStyle::get_fixedHeight()
{
    return Calls::get_fixedHeight::Call(this);
}
bool GUIStyle::get_stretchWidth()
{
    return Calls::get_stretchWidth::Call(this);
}
void GUIStyle::set_stretchWidth(bool value)
{
    Calls::set_stretchWidth::Call(this, value);
}
bool GUIStyle::get_stretchHeight()
{
    return Calls::get_stretchHeight::Call(this);
}
void GUIStyle::set_stretchHeight(bool value)
{
    Calls::set_stretchHeight::Call(this, value);
}
float GUIStyle::get_lineHeight()
{
    // The native height is rounded, so a line of 15.4 is reported as 15.
    return Mathf::Round(Internal_GetLineHeight(m_Ptr.Get()));
}
float GUIStyle::Internal_GetLineHeightBody(NativePtr<void> target)
{
    return Calls::Internal_GetLineHeight::Call(Handle(target));
}
// True only if the width can affect the height: the style has no fixed height, wraps its text and
// shows more than the image. With a fixed height of 20 the answer is false even when wrapping is
// on.
bool GUIStyle::get_isHeightDependantOnWidth()
{
    // The layout asks it of every control it measures: read from the record when there is one.
    if (const ::GUIStyle* record = m_Ptr.Get())
        return record->m_FixedHeight == 0 && record->m_WordWrap &&
               record->m_ImagePosition != static_cast<int32_t>(ImagePosition::ImageOnly);
    // Without a record the same three tests go through the property calls, so a change to the rule
    // has to be made in both places.
    return get_fixedHeight() == 0 && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // This overload has no content parameter and passes GUIContent::none in its place.
    Internal_Draw(m_Ptr.Get(), position, GUIContent::none, isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID)
{
    Draw(position, content, controlID, false);
}
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    // Null content is logged and nothing is drawn; the native call is not reached.
    if (content.Get() == nullptr)
    {
        Debug::LogError(u"Style.Draw may not be called with GUIContent that is null."_managed);
        return;
    }
    Internal_Draw2(m_Ptr.Get(), position, content, controlID, on);
}
void GUIStyle::Internal_DrawBody(NativePtr<void> target, Rect position, Ref<GUIContent> content, bool isHover,
                                 bool isActive, bool on, bool hasKeyboardFocus)
{
    // The four flags are stored as the integers 1 and 0, and the struct goes to the native side by
    // address, while the content travels as a separate argument.
    Internal_DrawArguments arguments;
    arguments.target = target;
    arguments.position = position;
    arguments.isHover = isHover ? 1 : 0;
    arguments.isActive = isActive ? 1 : 0;
    arguments.on = on ? 1 : 0;
    arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
    Internal_Draw(content, arguments);
}
void GUIStyle::Internal_DrawBody(Ref<GUIContent> content, Internal_DrawArguments& arguments)
{
    Calls::Internal_Draw::Call(content, &arguments);
}
void GUIStyle::Internal_Draw2Body(NativePtr<void> target, Rect position, Ref<GUIContent> content, int32_t controlID,
                                  bool on)
{
    INTERNAL_CALL_Internal_Draw2(target, position, content, controlID, on);
}
void GUIStyle::INTERNAL_CALL_Internal_Draw2Body(NativePtr<void> target, Rect& position, Ref<GUIContent> content,
                                                int32_t controlID, bool on)
{
    Calls::INTERNAL_CALL_Internal_Draw2::Call(Handle(target), &position, content, controlID, on);
}
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
{
    // The native side writes its answer into result through the reference; starting at zero gives
    // it a defined value beforehand.
    Vector2 result{0, 0};
    Internal_GetCursorPixelPosition(m_Ptr.Get(), position, content, cursorStringIndex, result);
    return result;
}
void GUIStyle::Internal_GetCursorPixelPositionBody(NativePtr<void> target, Rect position, Ref<GUIContent> content,
                                                   int32_t cursorStringIndex, Vector2& ret)
{
    INTERNAL_CALL_Internal_GetCursorPixelPosition(target, position, content, cursorStringIndex, ret);
}
void GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPositionBody(NativePtr<void> target, Rect& position,
                                                                 Ref<GUIContent> content, int32_t cursorStringIndex,
                                                                 Vector2& ret)
{
    Calls::INTERNAL_CALL_Internal_GetCursorPixelPosition::Call(Handle(target), &position, content, cursorStringIndex, &ret);
}
Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
{
    Vector2 result{0, 0};
    Internal_CalcSize(m_Ptr.Get(), content, result);
    return result;
}
void GUIStyle::Internal_CalcSizeBody(NativePtr<void> target, Ref<GUIContent> content, Vector2& ret)
{
    Calls::Internal_CalcSize::Call(Handle(target), content, &ret);
}
float GUIStyle::CalcHeight(Ref<GUIContent> content, float width)
{
    return Internal_CalcHeight(m_Ptr.Get(), content, width);
}
float GUIStyle::Internal_CalcHeightBody(NativePtr<void> target, Ref<GUIContent> content, float width)
{
    return Calls::Internal_CalcHeight::Call(Handle(target), content, width);
}
void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth)
{
    Internal_CalcMinMaxWidth(m_Ptr.Get(), content, minWidth, maxWidth);
}
void GUIStyle::Internal_CalcMinMaxWidthBody(NativePtr<void> target, Ref<GUIContent> content, float& minWidth,
                                            float& maxWidth)
{
    Calls::Internal_CalcMinMaxWidth::Call(Handle(target), content, &minWidth, &maxWidth);
}

void GUIStyle::CreateObjectReferences()
{
    // The getters make any state wrapper that does not exist yet, so all eight exist afterwards.
    // Those made earlier may hold old backgrounds, which the refresh replaces.
    m_FontInternal = GetFontInternal();
    get_normal()->RefreshAssetReference();
    get_hover()->RefreshAssetReference();
    get_active()->RefreshAssetReference();
    get_focused()->RefreshAssetReference();
    get_onNormal()->RefreshAssetReference();
    get_onHover()->RefreshAssetReference();
    get_onActive()->RefreshAssetReference();
    get_onFocused()->RefreshAssetReference();
}
Ref<Font> GUIStyle::GetFontInternal()
{
    return Calls::GetFontInternal::Call(this);
}
void GUIStyle::InternalOnAfterDeserialize()
{
    CreateObjectReferences();
}
void GUIStyle::SetDefaultFontBody(Ref<Font> font)
{
    Calls::SetDefaultFont::Call(font);
}
Ref<GUIStyle> GUIStyle::get_none()
{
    // One shared object, made on first use: a change to it is seen by everyone who holds it.
    if (s_None.Get() == nullptr)
        s_None = New<GUIStyle>();
    return s_None;
}
TavrecString* GUIStyle::ToStringBody()
{
    return FormatValues("GUIStyle '{0}'", get_name().Get());
}
Ref<GUIStyle> GUIStyle::op_ImplicitBody(StringRef str)
{
    // Lets a name stand where a style is expected. Without a current skin the result is the shared
    // error style, not null, so the caller still gets a style to work with; with one, GetStyle
    // answers an unknown name the same way.
    if (!Object::op_Implicit(GUISkin::current.Get()))
    {
        Debug::LogError(u"Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle "
                        u"initialization code to OnGUI"_managed);
        return GUISkin::get_error();
    }
    return GUISkin::current->GetStyle(str);
}

void GUIContent::CtorBody() {}
void GUIContent::CtorBody(StringRef text)
{
    m_Text = text;
}
void GUIContent::CtorBody(Ref<GUIContent> src)
{
    // Only references are copied, so both contents show the same image object, but setting a field
    // on one later does not affect the other.
    m_Text = src->m_Text;
    m_Image = src->m_Image;
    m_Tooltip = src->m_Tooltip;
}
StringRef GUIContent::get_text()
{
    return m_Text;
}
void GUIContent::set_text(StringRef value)
{
    m_Text = value;
}
Ref<Texture> GUIContent::get_image()
{
    return m_Image;
}
void GUIContent::set_image(Ref<Texture> value)
{
    m_Image = value;
}
StringRef GUIContent::get_tooltip()
{
    return m_Tooltip;
}
void GUIContent::set_tooltip(StringRef value)
{
    m_Tooltip = value;
}
Ref<GUIContent> GUIContent::TempBody(Ref<Texture> i)
{
    // The same object is filled again on each call: after two calls with different textures, both
    // results show the second. Use the content before asking for another.
    s_Image->m_Image = i;
    return s_Image;
}
void GUIContent::ClearStaticCacheBody()
{
    // Lets go of the last text and images, which these static objects would otherwise keep alive
    // after the OnGUI call.
    s_Text->m_Text = nullptr;
    s_Image->m_Image = nullptr;
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}
}

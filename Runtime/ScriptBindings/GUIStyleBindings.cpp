// The native halves of OvrinEngine.GUIStyle, GUIStyleState and RectOffset: the records the wrappers
// own or share, and the style's drawing and measuring.

#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/OwnedNative.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/GUIBindings.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/Text/Font.h"
#include "libtavrec/vm/Exception.h"

namespace
{
// The record behind a wrapper; a null wrapper or a released record raises NullReferenceException.
template <class Wrapper> auto& RecordOf(Wrapper* self)
{
    // The return type follows from m_Ptr, so this one template serves styles, style states and
    // offsets. The wrapper is tested first because the second test reads through it.
    if (self == nullptr || self->m_Ptr.Get() == nullptr)
        ScriptingThrowNullReferenceFormat("GetRef");
    return *self->m_Ptr.Get();
}

// A new record the wrapper owns. One it owned already is freed first (a second Init would lose
// it); one it shared with a style stays the style's.
template <class Wrapper> void InitOwned(Wrapper* self)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    bool shared = false;
    // Only wrapper types that have an m_SourceStyle field can share a record. For the others this
    // block is dropped at compile time, shared stays false and the old record is freed.
    if constexpr (requires { self->m_SourceStyle; })
    {
        // Read before it is cleared. If the field stayed set, a later Init would mistake the
        // wrapper's own new record for a shared one and drop it without freeing it.
        shared = self->m_SourceStyle.Get() != nullptr;
        self->m_SourceStyle = nullptr;
    }
    // A shared record is a member inside a GUIStyle, as GetStyleStatePtr shows, so it must not be
    // freed separately. Take only makes the wrapper let go of it.
    if (shared)
        self->m_Ptr.Take();
    else
        ovrinengine::ReleaseOwnedNative(self->m_Ptr);
    // Both branches have given up the previous pointer by now, so nothing is overwritten.
    ovrinengine::CreateOwnedNative(self->m_Ptr);
}

// Taken atomically: the finalizer thread and an earlier release free it once.
template <class Wrapper> void ReleaseOwned(Wrapper* self)
{
    // Frees whatever m_Ptr holds without InitOwned's look at m_SourceStyle, so it is meant for a
    // wrapper that owns its record. A null wrapper is ignored.
    if (self != nullptr)
        ovrinengine::ReleaseOwnedNative(self->m_Ptr);
}

// Accepts 0 to count - 1. With a count of 4, index 3 passes, while 4 and -1 raise the managed
// index exception. Callers index an array straight afterwards and rely on the throw not returning.
void CheckIndex(int32_t index, int32_t count)
{
    if (index < 0 || index >= count)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateIndexOutOfRange());
}
}

namespace GUIStyleBindings
{
using Managed = ovrinengine::GUIStyle;

void Init(Managed* self)
{
    // InitOwned may also be called on a wrapper that has a record already; the wrapper then gets a
    // fresh one and loses its former settings.
    InitOwned(self);
}
void Cleanup(Managed* self)
{
    ReleaseOwned(self);
}
TavrecString* get_name(Managed* self)
{
    return ScriptingStringNew(RecordOf(self).m_Name.c_str());
}
void set_name(Managed* self, TavrecString* value)
{
    GUIStyle& style = RecordOf(self);
    // Null is stored as an empty name, so the native string has a value either way and get_name
    // returns a string.
    style.m_Name = value != nullptr ? Text(value) : std::string();
}
// Returns the address of a state inside the style's own array, not a copy. Writes through it
// change the style, and it dies with the style's record.
intptr_t GetStyleStatePtr(Managed* self, int32_t index)
{
    GUIStyle& style = RecordOf(self);
    CheckIndex(index, GUIStyle::kStateCount);
    return reinterpret_cast<intptr_t>(&style.m_States[index]);
}
intptr_t GetRectOffsetPtr(Managed* self, int32_t index)
{
    GUIStyle& style = RecordOf(self);
    // The count has to match the array below; change the two together.
    CheckIndex(index, 4);
    // The order is a contract with the managed caller: 0 is border, 1 margin, 2 padding, 3
    // overflow. Index 2 thus returns the address of m_Padding. Like the states, the offsets lie
    // inside the style and live as long as it does.
    RectOffset* const offsets[4] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    return reinterpret_cast<intptr_t>(offsets[index]);
}
ovrinengine::ImagePosition get_imagePosition(Managed* self)
{
    return static_cast<ovrinengine::ImagePosition>(RecordOf(self).m_ImagePosition);
}
void set_alignment(Managed* self, ovrinengine::TextAnchor value)
{
    // The enum's number is stored unchanged, so the managed enum and the native meaning of
    // m_Alignment have to agree value by value.
    RecordOf(self).m_Alignment = static_cast<int32_t>(value);
}
bool get_wordWrap(Managed* self)
{
    return RecordOf(self).m_WordWrap;
}
void INTERNAL_set_contentOffset(Managed* self, ovrinengine::Vector2* value)
{
    // The style is resolved first, so a released style is reported before a null value, and in
    // either case the old offset is kept.
    GUIStyle& style = RecordOf(self);
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    style.m_ContentOffset = Vector2f(value->x, value->y);
}
float get_fixedWidth(Managed* self)
{
    return RecordOf(self).m_FixedWidth;
}
float get_fixedHeight(Managed* self)
{
    return RecordOf(self).m_FixedHeight;
}
bool get_stretchWidth(Managed* self)
{
    return RecordOf(self).m_StretchWidth;
}
void set_stretchWidth(Managed* self, ManagedBoolean value)
{
    RecordOf(self).m_StretchWidth = value;
}
bool get_stretchHeight(Managed* self)
{
    return RecordOf(self).m_StretchHeight;
}
void set_stretchHeight(Managed* self, ManagedBoolean value)
{
    RecordOf(self).m_StretchHeight = value;
}
float Internal_GetLineHeight(intptr_t target)
{
    // Takes a handle instead of a wrapper, so the test for a missing style is the zero check in
    // GUIStyleFromHandle and not RecordOf.
    return GetGUIStyleLineHeight(GUIStyleFromHandle(target));
}
ovrinengine::Font* GetFontInternal(Managed* self)
{
    // The style keeps a reference to the font that is resolved on each call, then converted to the
    // managed object scripts see.
    Font* font = RecordOf(self).m_Font.Resolve();
    return ManagedAs<ovrinengine::Font>(ObjectToScriptingWrapper(font));
}
void Internal_Draw(ovrinengine::GUIContent* content, ovrinengine::Internal_DrawArguments* arguments)
{
    if (arguments == nullptr)
        ScriptingThrowNullReference(nullptr);
    // The native pointer inside the argument struct is turned into an integer so that a missing
    // style goes through the same zero check as the handles below.
    GUIStyle& style = GUIStyleFromHandle(reinterpret_cast<intptr_t>(arguments->target.Get()));
    // The four flags come from the script as numbers and any nonzero value counts as true. The
    // shared content is filled as part of this call and is not kept afterwards.
    DrawGUIStyle(style, GetGUIState(), ToRectf(arguments->position), GUIContentFromManagedTemp(content),
                 arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
}
void INTERNAL_CALL_Internal_Draw2(intptr_t target, ovrinengine::Rect* position, ovrinengine::GUIContent* content,
                                  int32_t controlID, ManagedBoolean on)
{
    GUIStyle& style = GUIStyleFromHandle(target);
    if (position == nullptr)
        ScriptingThrowNullReference(nullptr);
    // Passes a control ID where Internal_Draw passes hover, active and focus flags, so the script
    // does not supply those states itself.
    DrawGUIStyleForControl(style, GetGUIState(), ToRectf(*position), GUIContentFromManagedTemp(content), controlID, on);
}
void SetDefaultFont(ovrinengine::Font* font)
{
    // Uses the conversion that does not throw, so a null font is handed on as null and raises
    // nothing here.
    SetDefaultGUIFont(ScriptingWrapperTo<Font>(Wrapper(font)));
}
void INTERNAL_CALL_Internal_GetCursorPixelPosition(intptr_t target, ovrinengine::Rect* position,
                                                   ovrinengine::GUIContent* content, int32_t cursorStringIndex,
                                                   ovrinengine::Vector2* ret)
{
    GUIStyle& style = GUIStyleFromHandle(target);
    // Both pointers are checked before anything is measured, so a failing call leaves the script's
    // vector untouched.
    if (position == nullptr || ret == nullptr)
        ScriptingThrowNullReference(nullptr);
    const Vector2f at = GetGUIStyleCursorPixelPosition(style, GetGUIState(), ToRectf(*position),
                                                       GUIContentFromManagedTemp(content), cursorStringIndex);
    ret->x = at.x, ret->y = at.y;
}
void Internal_CalcSize(intptr_t target, ovrinengine::GUIContent* content, ovrinengine::Vector2* ret)
{
    GUIStyle& style = GUIStyleFromHandle(target);
    if (ret == nullptr)
        ScriptingThrowNullReference(nullptr);
    // Measures with no width given; Internal_CalcHeight is the call for a width that is already
    // fixed.
    const Vector2f size = CalcGUIStyleSize(style, GetGUIState(), GUIContentFromManagedTemp(content));
    ret->x = size.x, ret->y = size.y;
}
float Internal_CalcHeight(intptr_t target, ovrinengine::GUIContent* content, float width)
{
    GUIStyle& style = GUIStyleFromHandle(target);
    // The width is an input: the result is the height the content takes at that width.
    return CalcGUIStyleHeight(style, GetGUIState(), GUIContentFromManagedTemp(content), width);
}
void Internal_CalcMinMaxWidth(intptr_t target, ovrinengine::GUIContent* content, float* minWidth, float* maxWidth)
{
    GUIStyle& style = GUIStyleFromHandle(target);
    if (minWidth == nullptr || maxWidth == nullptr)
        ScriptingThrowNullReference(nullptr);
    // The results are written straight into the caller's two floats through references, which is
    // why both pointers are tested first. Unlike the other measuring calls, this one does not
    // involve the GUI state.
    CalcGUIStyleMinMaxWidth(style, GUIContentFromManagedTemp(content), *minWidth, *maxWidth);
}

// A function that is missing from this list has no tie to its managed declaration, so a new
// binding needs an entry here as well as a body above.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Init>(&Init),
    Bind<Managed::Calls::Cleanup>(&Cleanup),
    Bind<Managed::Calls::get_name>(&get_name),
    Bind<Managed::Calls::set_name>(&set_name),
    Bind<Managed::Calls::GetStyleStatePtr>(&GetStyleStatePtr),
    Bind<Managed::Calls::GetRectOffsetPtr>(&GetRectOffsetPtr),
    Bind<Managed::Calls::get_imagePosition>(&get_imagePosition),
    Bind<Managed::Calls::set_alignment>(&set_alignment),
    Bind<Managed::Calls::get_wordWrap>(&get_wordWrap),
    Bind<Managed::Calls::INTERNAL_set_contentOffset>(&INTERNAL_set_contentOffset),
    Bind<Managed::Calls::get_fixedWidth>(&get_fixedWidth),
    Bind<Managed::Calls::get_fixedHeight>(&get_fixedHeight),
    Bind<Managed::Calls::get_stretchWidth>(&get_stretchWidth),
    Bind<Managed::Calls::set_stretchWidth>(&set_stretchWidth),
    Bind<Managed::Calls::get_stretchHeight>(&get_stretchHeight),
    Bind<Managed::Calls::set_stretchHeight>(&set_stretchHeight),
    Bind<Managed::Calls::Internal_GetLineHeight>(&Internal_GetLineHeight),
    Bind<Managed::Calls::GetFontInternal>(&GetFontInternal),
    Bind<Managed::Calls::Internal_Draw>(&Internal_Draw),
    Bind<Managed::Calls::INTERNAL_CALL_Internal_Draw2>(&INTERNAL_CALL_Internal_Draw2),
    Bind<Managed::Calls::SetDefaultFont>(&SetDefaultFont),
    Bind<Managed::Calls::INTERNAL_CALL_Internal_GetCursorPixelPosition>(&INTERNAL_CALL_Internal_GetCursorPixelPosition),
    Bind<Managed::Calls::Internal_CalcSize>(&Internal_CalcSize),
    Bind<Managed::Calls::Internal_CalcHeight>(&Internal_CalcHeight),
    Bind<Managed::Calls::Internal_CalcMinMaxWidth>(&Internal_CalcMinMaxWidth),
};
}

namespace GUIStyleStateBindings
{
using Managed = ovrinengine::GUIStyleState;

void Init(Managed* self)
{
    // A state wrapper can stand on a state inside a style; InitOwned then detaches it and gives it
    // a record of its own, leaving the style's state unchanged.
    InitOwned(self);
}
void Cleanup(Managed* self)
{
    ReleaseOwned(self);
}
void SetBackgroundInternal(Managed* self, ovrinengine::Texture2D* value)
{
    GUIStyleState& state = RecordOf(self);
    Texture2D* texture = ScriptingWrapperTo<Texture2D>(Wrapper(value));
    // The texture is stored by instance ID and not by pointer, with 0 for none, so assigning null
    // clears the background. A texture destroyed later leaves an ID behind, not a dangling
    // pointer.
    state.m_Background = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);
}
ovrinengine::Texture2D* GetBackgroundInternal(Managed* self)
{
    // Looks the stored ID up on each call, so the answer reflects whether the texture can be found
    // now, not when it was set.
    Texture2D* texture = RecordOf(self).m_Background.Resolve();
    return ManagedAs<ovrinengine::Texture2D>(ObjectToScriptingWrapper(texture));
}
void INTERNAL_set_textColor(Managed* self, ovrinengine::Color* value)
{
    GUIStyleState& state = RecordOf(self);
    // Checked before the assignment; a null colour leaves the former text colour in place.
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    state.m_TextColor = ColorRGBAf(value->r, value->g, value->b, value->a);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Init>(&Init),
    Bind<Managed::Calls::Cleanup>(&Cleanup),
    Bind<Managed::Calls::SetBackgroundInternal>(&SetBackgroundInternal),
    Bind<Managed::Calls::GetBackgroundInternal>(&GetBackgroundInternal),
    Bind<Managed::Calls::INTERNAL_set_textColor>(&INTERNAL_set_textColor),
};
}

namespace RectOffsetBindings
{
using Managed = ovrinengine::RectOffset;

void Init(Managed* self)
{
    InitOwned(self);
}
void Cleanup(Managed* self)
{
    // Frees the record and leaves the wrapper without one, after which the accessors below raise
    // through RecordOf.
    ReleaseOwned(self);
}
int32_t get_left(Managed* self)
{
    return RecordOf(self).m_Left;
}
void set_left(Managed* self, int32_t value)
{
    // Writes into the record itself. If the wrapper stands on one of a style's offsets, obtained
    // through GetRectOffsetPtr, the style changes at once. The same holds for the other three
    // setters, and none of them limits the value, so negative offsets are kept.
    RecordOf(self).m_Left = value;
}
int32_t get_right(Managed* self)
{
    return RecordOf(self).m_Right;
}
void set_right(Managed* self, int32_t value)
{
    RecordOf(self).m_Right = value;
}
int32_t get_top(Managed* self)
{
    return RecordOf(self).m_Top;
}
void set_top(Managed* self, int32_t value)
{
    RecordOf(self).m_Top = value;
}
int32_t get_bottom(Managed* self)
{
    return RecordOf(self).m_Bottom;
}
void set_bottom(Managed* self, int32_t value)
{
    RecordOf(self).m_Bottom = value;
}
int32_t get_horizontal(Managed* self)
{
    const RectOffset& offset = RecordOf(self);
    // The sum of both sides, worked out on each call and not stored: left 4 and right 6 give 10.
    return offset.m_Left + offset.m_Right;
}
int32_t get_vertical(Managed* self)
{
    const RectOffset& offset = RecordOf(self);
    return offset.m_Top + offset.m_Bottom;
}
// Negative sizes are kept.
ovrinengine::Rect INTERNAL_CALL_Remove(Managed* self, ovrinengine::Rect* rect)
{
    // Resolved before the rectangle is checked, so a released offset is reported first.
    const RectOffset& offset = RecordOf(self);
    if (rect == nullptr)
        ScriptingThrowNullReference(nullptr);
    const Rectf r = ToRectf(*rect);
    const float left = static_cast<float>(offset.m_Left), right = static_cast<float>(offset.m_Right);
    const float top = static_cast<float>(offset.m_Top), bottom = static_cast<float>(offset.m_Bottom);
    // Shrinks the rectangle by the offsets: (10, 20, 100, 50) with left 3, right 5, top 2 and
    // bottom 4 becomes (13, 22, 92, 44). A width of 6 with the same offsets gives -2. The sides
    // are subtracted one after the other in float, and summing them first could round differently
    // for fractional sizes.
    return FromRectf(Rectf(r.x + left, r.y + top, (r.width - left) - right, (r.height - top) - bottom));
}

// Remove is bound under its INTERNAL_CALL name, the form used in these lists for calls whose
// structs arrive by pointer.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Init>(&Init),
    Bind<Managed::Calls::Cleanup>(&Cleanup),
    Bind<Managed::Calls::get_left>(&get_left),
    Bind<Managed::Calls::set_left>(&set_left),
    Bind<Managed::Calls::get_right>(&get_right),
    Bind<Managed::Calls::set_right>(&set_right),
    Bind<Managed::Calls::get_top>(&get_top),
    Bind<Managed::Calls::set_top>(&set_top),
    Bind<Managed::Calls::get_bottom>(&get_bottom),
    Bind<Managed::Calls::set_bottom>(&set_bottom),
    Bind<Managed::Calls::get_horizontal>(&get_horizontal),
    Bind<Managed::Calls::get_vertical>(&get_vertical),
    Bind<Managed::Calls::INTERNAL_CALL_Remove>(&INTERNAL_CALL_Remove),
};
}

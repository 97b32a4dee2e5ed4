/*
 * Wraps a native record of four edge sizes, read and written through internal calls, so no edge
 * value is kept on the managed side. The record is either its own, made by Init and released by
 * Cleanup, or part of a GUIStyle, in which case m_SourceStyle is set and the finalizer leaves it
 * alone.
 */
#include "Managed/Engine/GUI/RectOffset.h"

#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/GUI/GUIStyle.h"

namespace ovrinengine
{
void RectOffset::CtorBody()
{
    Init();
}
void RectOffset::CtorBody(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // Init must come first, because the setters write to the native record it sets up.
    Init();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}
void RectOffset::CtorBody(Ref<GUIStyle> sourceStyle, NativePtr<void> source)
{
    // Init is not called here, since the record already exists inside the style; the reference
    // keeps that style alive while this wrapper is in use.
    m_SourceStyle = sourceStyle;
    m_Ptr = static_cast<::RectOffset*>(source.Get());
}
// A record shared with a style is the style's to free.
void RectOffset::FinalizeBody()
{
    if (m_SourceStyle.Get() == nullptr)
        Cleanup();
}
void RectOffset::Init()
{
    Calls::Init::Call(this);
}
void RectOffset::Cleanup()
{
    Calls::Cleanup::Call(this);
}

int32_t RectOffset::get_left()
{
    return Calls::get_left::Call(this);
}
void RectOffset::set_left(int32_t value)
{
    Calls::set_left::Call(this, value);
}
int32_t RectOffset::get_right()
{
    return Calls::get_right::Call(this);
}
void RectOffset::set_right(int32_t value)
{
    Calls::set_right::Call(this, value);
}
int32_t RectOffset::get_top()
{
    return Calls::get_top::Call(this);
}
void RectOffset::set_top(int32_t value)
{
    Calls::set_top::Call(this, value);
}
int32_t RectOffset::get_bottom()
{
    return Calls::get_bottom::Call(this);
}
void RectOffset::set_bottom(int32_t value)
{
    Calls::set_bottom::Call(this, value);
}
int32_t RectOffset::get_horizontal()
{
    return Calls::get_horizontal::Call(this);
}
int32_t RectOffset::get_vertical()
{
    return Calls::get_vertical::Call(this);
}
Rect RectOffset::Remove(Rect rect)
{
    return INTERNAL_CALL_Remove(this, rect);
}
Rect RectOffset::INTERNAL_CALL_RemoveBody(Ref<RectOffset> self, Rect& rect)
{
    return Calls::INTERNAL_CALL_Remove::Call(self, &rect);
}
TavrecString* RectOffset::ToStringBody()
{
    // Edges of 1, 2, 3 and 4 print as "RectOffset (l:1 r:2 t:3 b:4)", in the constructor's order.
    return FormatValues("RectOffset (l:{0} r:{1} t:{2} b:{3})", get_left(), get_right(), get_top(), get_bottom());
}
}

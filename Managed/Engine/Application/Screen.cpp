#include "Managed/Engine/Application/Screen.h"
#include "Managed/Engine/Application/Debug.h"

#include "libtavrec/vm/Exception.h"

namespace ovrinengine
{
int32_t Screen::get_width()
{
    return Calls::get_width::Call();
}
int32_t Screen::get_height()
{
    return Calls::get_height::Call();
}
float Screen::get_dpi()
{
    return Calls::get_dpi::Call();
}
void Screen::set_sleepTimeout(int32_t value)
{
    Calls::set_sleepTimeout::Call(value);
}

int32_t Resolution::get_width()
{
    return m_Width;
}
void Resolution::set_width(int32_t value)
{
    m_Width = value;
}
int32_t Resolution::get_height()
{
    return m_Height;
}
void Resolution::set_height(int32_t value)
{
    m_Height = value;
}
int32_t Resolution::get_refreshRate()
{
    return m_RefreshRate;
}
void Resolution::set_refreshRate(int32_t value)
{
    m_RefreshRate = value;
}

void Display::CtorBody()
{
    nativeDisplay = nullptr;
}
void Display::CtorBody(NativePtr<void> display)
{
    nativeDisplay = display;
}
void Display::StaticCtorBody()
{
    displays = ArrayOf<Ref<Display>>::New(1);
    displays[0] = New<Display>();
    _mainDisplay = displays[0];
}

namespace
{
intptr_t Address(NativePtr<void> display)
{
    return reinterpret_cast<intptr_t>(display.Get());
}
}

int32_t Display::get_renderingWidth()
{
    int32_t w = 0, h = 0;
    GetRenderingExtImpl(nativeDisplay, w, h);
    return w;
}
int32_t Display::get_renderingHeight()
{
    int32_t w = 0, h = 0;
    GetRenderingExtImpl(nativeDisplay, w, h);
    return h;
}
int32_t Display::get_systemWidth()
{
    int32_t w = 0, h = 0;
    GetSystemExtImpl(nativeDisplay, w, h);
    return w;
}
int32_t Display::get_systemHeight()
{
    int32_t w = 0, h = 0;
    GetSystemExtImpl(nativeDisplay, w, h);
    return h;
}
RenderBuffer Display::get_colorBuffer()
{
    RenderBuffer color{}, depth{};
    GetRenderingBuffersImpl(nativeDisplay, color, depth);
    return color;
}
RenderBuffer Display::get_depthBuffer()
{
    RenderBuffer color{}, depth{};
    GetRenderingBuffersImpl(nativeDisplay, color, depth);
    return depth;
}
void Display::Activate()
{
    ActivateDisplayImpl(nativeDisplay);
}
void Display::SetRenderingResolution(int32_t w, int32_t h)
{
    SetRenderingResolutionImpl(nativeDisplay, w, h);
}
Ref<Display> Display::get_main()
{
    return _mainDisplay.Get();
}

void Display::add_onDisplaysUpdatedBody(Ref<DisplaysUpdatedDelegate> value)
{
    onDisplaysUpdated =
        static_cast<DisplaysUpdatedDelegate*>(tavrec::vm::Delegates::Combine(onDisplaysUpdated.Get(), value));
}
void Display::remove_onDisplaysUpdatedBody(Ref<DisplaysUpdatedDelegate> value)
{
    onDisplaysUpdated =
        static_cast<DisplaysUpdatedDelegate*>(tavrec::vm::Delegates::Remove(onDisplaysUpdated.Get(), value));
}

void Display::RecreateDisplayListBody(Ref<ArrayOf<NativePtr<void>>> nativeDisplay)
{
    const int32_t count = nativeDisplay->Length();
    if (count == 0)
    {
        // A list without a main display would leave every reader of main stale or failing.
        Debug::LogError(u"The engine gave an empty display list; the displays stay as they were."_managed);
        return;
    }
    auto list = ArrayOf<Ref<Display>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        list[i] = New<Display>(NativePtr<void>(nativeDisplay[i]));
    displays = list;
    _mainDisplay = list[0];
}
void Display::FireDisplaysUpdatedBody()
{
    Ref<DisplaysUpdatedDelegate> handler = onDisplaysUpdated.Get();
    if (handler.Get() != nullptr)
        handler->Invoke();
}

void Display::GetSystemExtImplBody(NativePtr<void> display, int32_t& w, int32_t& h)
{
    Calls::GetSystemExtImpl::Call(Address(display), &w, &h);
}
void Display::GetRenderingExtImplBody(NativePtr<void> display, int32_t& w, int32_t& h)
{
    Calls::GetRenderingExtImpl::Call(Address(display), &w, &h);
}
void Display::GetRenderingBuffersImplBody(NativePtr<void> display, RenderBuffer& color, RenderBuffer& depth)
{
    Calls::GetRenderingBuffersImpl::Call(Address(display), &color, &depth);
}
void Display::SetRenderingResolutionImplBody(NativePtr<void> display, int32_t w, int32_t h)
{
    Calls::SetRenderingResolutionImpl::Call(Address(display), w, h);
}
void Display::ActivateDisplayImplBody(NativePtr<void> display)
{
    Calls::ActivateDisplayImpl::Call(Address(display));
}

int32_t SystemInfo::get_graphicsShaderLevel()
{
    return Calls::get_graphicsShaderLevel::Call();
}
StringRef SystemInfo::get_deviceUniqueIdentifier()
{
    return Calls::get_deviceUniqueIdentifier::Call();
}

StringRef WebCamDevice::get_name()
{
    return m_Name;
}
bool WebCamDevice::get_isFrontFacing()
{
    return (m_Flags & 1) != 0;
}
}

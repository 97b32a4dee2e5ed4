// The bodies of OvrinEngine.WebCamTexture: the constructors fill in the defaults (the first camera,
// the camera's own size and rate), every member forwards to its internal call.

#include "Managed/Engine/Audio/WebCamTexture.h"

namespace ovrinengine
{
// With no device named and three zeros, the choice of camera, size and rate is left to the
// binding.
void WebCamTexture::CtorBody()
{
    Internal_CreateWebCamTexture(this, StringRef(), 0, 0, 0);
}
void WebCamTexture::CtorBody(StringRef deviceName)
{
    Internal_CreateWebCamTexture(this, deviceName, 0, 0, 0);
}
// Two numbers mean width and height, and the rate stays 0: a request for 640 by 480 reaches the
// internal call as 640, 480, 0 with no device named.
void WebCamTexture::CtorBody(int32_t requestedWidth, int32_t requestedHeight)
{
    Internal_CreateWebCamTexture(this, StringRef(), requestedWidth, requestedHeight, 0);
}
void WebCamTexture::CtorBody(int32_t requestedWidth, int32_t requestedHeight, int32_t requestedFPS)
{
    Internal_CreateWebCamTexture(this, StringRef(), requestedWidth, requestedHeight, requestedFPS);
}
void WebCamTexture::CtorBody(StringRef deviceName, int32_t requestedWidth, int32_t requestedHeight)
{
    Internal_CreateWebCamTexture(this, deviceName, requestedWidth, requestedHeight, 0);
}
void WebCamTexture::CtorBody(StringRef deviceName, int32_t requestedWidth, int32_t requestedHeight, int32_t requestedFPS)
{
    Internal_CreateWebCamTexture(this, deviceName, requestedWidth, requestedHeight, requestedFPS);
}
// The six constructors meet here, with the object passed explicitly because the call is static.
// The rate is an integer on this path while the requestedFPS property is a float, so a rate such
// as 29.97 has to be set through set_requestedFPS.
void WebCamTexture::Internal_CreateWebCamTextureBody(Ref<WebCamTexture> self, StringRef device, int32_t requestedWidth,
                                                     int32_t requestedHeight, int32_t maxFramerate)
{
    Calls::Internal_CreateWebCamTexture::Call(self, device, requestedWidth, requestedHeight, maxFramerate);
}

ArrayRef<WebCamDevice> WebCamTexture::get_devices()
{
    return Calls::get_devices::Call();
}

void WebCamTexture::Play()
{
    Calls::Play::Call(this);
}
void WebCamTexture::Pause()
{
    Calls::Pause::Call(this);
}
void WebCamTexture::Stop()
{
    Calls::Stop::Call(this);
}
bool WebCamTexture::get_isPlaying()
{
    return Calls::get_isPlaying::Call(this);
}

StringRef WebCamTexture::get_deviceName()
{
    return Calls::get_deviceName::Call(this);
}
void WebCamTexture::set_deviceName(StringRef value)
{
    Calls::set_deviceName::Call(this, value);
}
float WebCamTexture::get_requestedFPS()
{
    return Calls::get_requestedFPS::Call(this);
}
void WebCamTexture::set_requestedFPS(float value)
{
    Calls::set_requestedFPS::Call(this, value);
}
int32_t WebCamTexture::get_requestedWidth()
{
    return Calls::get_requestedWidth::Call(this);
}
void WebCamTexture::set_requestedWidth(int32_t value)
{
    Calls::set_requestedWidth::Call(this, value);
}
int32_t WebCamTexture::get_requestedHeight()
{
    return Calls::get_requestedHeight::Call(this);
}
void WebCamTexture::set_requestedHeight(int32_t value)
{
    Calls::set_requestedHeight::Call(this, value);
}

// Coordinates go to the binding as they are; the range is the caller's to keep.
Color WebCamTexture::GetPixel(int32_t x, int32_t y)
{
    return Calls::GetPixel::Call(this, x, y);
}
// Reads the size on each call, so the block follows the texture's current size. For a 640 by 480
// texture the full overload is asked for a block at 0, 0 of 640 by 480, which is 307200 colours.
ArrayRef<Color> WebCamTexture::GetPixels()
{
    return GetPixels(0, 0, get_width(), get_height());
}
ArrayRef<Color> WebCamTexture::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    return Calls::GetPixels::Call(this, x, y, blockWidth, blockHeight);
}
// Has its own internal call and takes no block. For part of the picture, use GetPixels with a
// rectangle, which returns Color and not Color32.
ArrayRef<Color32> WebCamTexture::GetPixels32()
{
    return Calls::GetPixels32::Call(this);
}

int32_t WebCamTexture::get_videoRotationAngle()
{
    return Calls::get_videoRotationAngle::Call(this);
}
bool WebCamTexture::get_videoVerticallyMirrored()
{
    return Calls::get_videoVerticallyMirrored::Call(this);
}
}

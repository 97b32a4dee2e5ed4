#include "Runtime/IOSPlatform/ScreenShot.h"

#include "Platform/Graphics/GLESPlatform.h"
#include "Platform/Graphics/PNGFile.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <vector>

namespace
{
std::string s_RequestedPath;
}

void RequestScreenShot(const std::string& path)
{
    s_RequestedPath = path;
}

bool IsScreenShotRequested()
{
    return !s_RequestedPath.empty();
}

void CaptureScreenShotNow(int width, int height)
{
    const std::string path = std::move(s_RequestedPath);
    s_RequestedPath.clear();
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    std::vector<uint8_t> pixels;
    ReadGLESFramebufferPixels(static_cast<unsigned>(framebuffer), width, height, pixels);
    std::string error;
    if (!WritePNGFile(path, width, height, pixels, error))
        ErrorString(("Failed to capture screen shot: " + error).c_str());
}

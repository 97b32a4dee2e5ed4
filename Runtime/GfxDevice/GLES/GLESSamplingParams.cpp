/*
 * Translates the engine's filter, wrap and anisotropy numbers into parameters of the currently
 * bound texture.
 */
#include "Runtime/GfxDevice/GLES/GLESSamplingParams.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

void ApplyGLESSamplingParams(unsigned target, int filter, int wrap, int anisotropy, bool hasMipMaps)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The request is capped at the device limit: 16 on a device with a maximum of 8 sets 8.
    if (caps.hasAnisotropicFiltering)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(std::min(caps.maxAnisoLevel, anisotropy)));
    const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    if (filter == 2 && !hasMipMaps)
        filter = 1;
    const GLint magnification = filter == 0 ? GL_NEAREST : GL_LINEAR;
    // Without mip maps the minification filter must not be a mipmap one, or GL treats the texture
    // as incomplete.
    GLint minification = magnification;
    if (hasMipMaps)
        minification = filter == 0   ? GL_NEAREST_MIPMAP_NEAREST
                       : filter == 1 ? GL_LINEAR_MIPMAP_NEAREST
                                     : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minification);
}

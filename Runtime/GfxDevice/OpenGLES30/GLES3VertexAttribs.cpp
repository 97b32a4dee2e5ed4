#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES3/gl3.h>

namespace
{
uint32_t s_EnabledArrays = 0;

constexpr GLenum kComponentTypes[4] = {GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE};
}

void GLES3VertexAttribSetup::Set(int location, unsigned buffer, uintptr_t pointer, int format, int count, int stride)
{
    enabledMask |= 1u << location;
    buffers[location] = buffer;
    attributes[location] = {pointer, static_cast<uint8_t>(format), static_cast<uint8_t>(count),
                            static_cast<uint16_t>(stride)};
}

void GLES3ApplyVertexAttribSetup(const GLES3VertexAttribSetup& setup)
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    unsigned bound = 0;
    for (int location = 0; location < GLES3VertexAttribSetup::kLocations; ++location)
    {
        const uint32_t bit = 1u << location;
        if ((setup.enabledMask & bit) == 0)
        {
            if (s_EnabledArrays & bit)
                glDisableVertexAttribArray(static_cast<GLuint>(location));
            continue;
        }
        if ((s_EnabledArrays & bit) == 0)
            glEnableVertexAttribArray(static_cast<GLuint>(location));
        if (setup.buffers[location] != bound)
        {
            bound = setup.buffers[location];
            glBindBuffer(GL_ARRAY_BUFFER, bound);
        }
        const GLES3VertexAttribSetup::Attribute& attribute = setup.attributes[location];
        const bool normalized = (attribute.format == 2 || attribute.format == 3) && location != 0;
        glVertexAttribPointer(static_cast<GLuint>(location), attribute.count, kComponentTypes[attribute.format & 3],
                              normalized ? GL_TRUE : GL_FALSE, attribute.stride,
                              reinterpret_cast<const void*>(attribute.pointer));
    }
    s_EnabledArrays = setup.enabledMask;
}

void GLES3ResetVertexAttribArrays()
{
    s_EnabledArrays = 0;
    const int count = GetGraphicsCaps().glesMaxVertexAttribs;
    for (int location = 0; location < count; ++location)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
}

uint32_t GLES3EnabledVertexAttribArrays()
{
    return s_EnabledArrays;
}

/*
 * Builds the quad index pattern once at construction, empties the batch state on Reset, and
 * converts colour components to bytes.
 */
#include "Runtime/GfxDevice/OpenGLES20/ImmediateModeGLES20.h"

#include "Runtime/GfxDevice/OpenGLES20/GLES2VBO.h"

#include <GLES2/gl2.h>

ImmediateModeGLES20::ImmediateModeGLES20()
{
    quadIndices.reserve(kQuadCount * 6);
    for (int quad = 0; quad < kQuadCount; ++quad)
    {
        // Quad 1 starts at vertex 4 and gives 5, 6, 4, 6, 7, 4. The last quad ends at vertex 8191,
        // which fits 16 bits.
        const uint16_t v = static_cast<uint16_t>(quad * 4);
        for (uint16_t index : {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v})
            quadIndices.push_back(index);
    }
}

void ImmediateModeGLES20::Reset(bool contextAlive)
{
    if (contextAlive)
        GLES2DeleteBuffer(quadIndexBuffer);
    quadIndexBuffer = 0;
    vertices.clear();
    current = ImmediateVertexGLES20{};
}

uint8_t ImmediateColorByte(float component)
{
    if (component < 0.0f)
        return 0;
    if (component > 1.0f)
        return 255;
    // 0.5 gives 127.5, stored as 127.
    return static_cast<uint8_t>(component * 255.0f);
}

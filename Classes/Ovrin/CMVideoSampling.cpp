/*
 * Uploads decoded frames into a pair of GL textures used in turn. Each sample writes the texture
 * named by glTex[1], then swaps the pair so that glTex[0] names the newest frame, and holds on to
 * the frame's pixels for readers on the CPU side. Texture names exist between initialize and
 * uninitialize; a zero name means there is nothing to upload into.
 */
#include "Classes/Ovrin/CMVideoSampling.h"

#include "Classes/Ovrin/GLESHelper.h"
#include "Classes/OvrinAppController.h"
#include "Platform/Graphics/GLESPlatform.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <utility>
#include <vector>

// The do/while wrapper makes the macro a single statement, so it can stand unbraced between an if
// and its else, as in the BGRA upload below.
#define SAMPLING_GL_CHK(expr)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        expr;                                                                                                \
        CheckGLError("Classes/Ovrin/CMVideoSampling", __LINE__);                                             \
    } while (false)

// Overwrites the struct without deleting names it may already hold, so a sampler in use has to be
// uninitialized first.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    // No video texture cache here: the two GL textures serve every frame.
    GLuint names[2] = {0, 0};
    SAMPLING_GL_CHK(glGenTextures(2, names));
    sampling->glTex[0] = static_cast<int32_t>(names[0]);
    sampling->glTex[1] = static_cast<int32_t>(names[1]);
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = nullptr;
    // The names are set to 0 after deletion, so a second call finds nothing to delete.
    if (sampling->glTex[0] != 0)
    {
        const GLuint names[2] = {static_cast<GLuint>(sampling->glTex[0]), static_cast<GLuint>(sampling->glTex[1])};
        SAMPLING_GL_CHK(glDeleteTextures(2, names));
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}

intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, std::shared_ptr<const VideoFrame> buffer, int* width, int* height)
{
    // Dropped before the check, so after a null frame LastSampledTexture reports 0 rather than an
    // old picture. The early return leaves width and height untouched.
    sampling->cvImageBuffer.reset();
    if (buffer == nullptr || sampling->glTex[1] == 0)
        return 0;
    *width = buffer->width;
    *height = buffer->height;
    // The context is the engine device's: the active unit's texture is put back, not left unbound.
    const GLESSavedTextureBinding savedTexture;
    const GLuint target = static_cast<GLuint>(sampling->glTex[1]);
    SAMPLING_GL_CHK(glBindTexture(GL_TEXTURE_2D, target));
    if (GLESExtensionSupported("GL_EXT_texture_format_BGRA8888"))
        SAMPLING_GL_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, buffer->width, buffer->height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                                     buffer->bgra.data()));
    else
    {
        // Without BGRA uploads the channels are swapped here.
        std::vector<uint8_t> rgba(buffer->bgra);
        // Swaps bytes 0 and 2 of each pixel: 10, 20, 30, 255 becomes 30, 20, 10, 255. The i + 3
        // bound leaves an incomplete last pixel alone.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        SAMPLING_GL_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer->width, buffer->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()));
    }
    // With names {5, 6} the upload went to 6 and the pair becomes {6, 5}, so the next frame
    // overwrites 5 while 6 can still be drawn.
    std::swap(sampling->glTex[0], sampling->glTex[1]);
    sampling->cvImageBuffer = std::move(buffer);
    if (OvrinSelectedRenderingAPI() != apiMetal)
    {
        // These act on the texture still bound above. Only level 0 is uploaded, so the default
        // mipmapped minifying filter would leave the texture incomplete, and GLES 2 also requires
        // edge clamping for sizes that are not powers of two.
        SAMPLING_GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        SAMPLING_GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        SAMPLING_GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        SAMPLING_GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    }
    return static_cast<intptr_t>(target);
}

intptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCache != nullptr)
        return reinterpret_cast<intptr_t>(sampling->cvTextureCacheTexture);
    // Without a cache the front texture holds the last frame.
    return sampling->cvImageBuffer != nullptr ? static_cast<intptr_t>(sampling->glTex[0]) : 0;
}

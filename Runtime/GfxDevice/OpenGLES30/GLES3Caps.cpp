/*
 * Fills the graphics caps for an OpenGL ES 3.0 context in two stages. The common stage talks to
 * the driver directly: it loads the entry points, runs the step shared with other GLES devices and
 * adjusts its results. The second stage asks only through the queries object, but also reads caps
 * that must be set by then, such as the renderer string, the sample count and the Adreno flag, so
 * the stages cannot be swapped.
 */
#include "Runtime/GfxDevice/OpenGLES30/GLES3Caps.h"

#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/TextureFormat.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

namespace
{
// A template because each GL function has its own signature while the table holds plain void
// pointers; whoever calls an entry must cast it back to the exact type.
template <typename Function> void* Entry(Function function)
{
    return reinterpret_cast<void*>(function);
}
}

const GLESExtensionFunctions& LoadGLES3EntryPoints()
{
    // Static because gGLESExtensionFunctions keeps its address after the return. Each call clears
    // and refills the same table, so no pointer from an earlier load survives, and references
    // returned before see the new contents.
    static GLESExtensionFunctions table;
    table = GLESExtensionFunctions();
    LoadGLESCommonExtensionFunctions(table);
    // These functions are core in OpenGL ES 3.0 and are linked directly, so they need no extension
    // lookup. They come after the common load and replace anything it put in the same slots.
    table.genQueries = Entry(glGenQueries);
    table.deleteQueries = Entry(glDeleteQueries);
    table.beginQuery = Entry(glBeginQuery);
    table.endQuery = Entry(glEndQuery);
    table.getQueryObjectuiv = Entry(glGetQueryObjectuiv);
    table.getProgramBinary = Entry(glGetProgramBinary);
    table.programBinary = Entry(glProgramBinary);
    table.getActiveUniformBlockiv = Entry(glGetActiveUniformBlockiv);
    table.getActiveUniformBlockName = Entry(glGetActiveUniformBlockName);
    table.uniformBlockBinding = Entry(glUniformBlockBinding);
    table.getActiveUniformsiv = Entry(glGetActiveUniformsiv);
    table.flushMappedBufferRange = Entry(glFlushMappedBufferRange);
    table.bindBufferBase = Entry(glBindBufferBase);
    table.mapBufferRange = Entry(glMapBufferRange);
    table.unmapBuffer = Entry(glUnmapBuffer);
    table.renderbufferStorageMultisample = Entry(glRenderbufferStorageMultisample);
    gGLESExtensionFunctions = &table;
    return table;
}

GLES3CapabilityQueries GLES3DriverQueries()
{
    // GL is asked when the query is called, not when it is made, so the context must be current at
    // that time.
    return {[](unsigned pname, int preset) {
                GLint value = preset;
                glGetIntegerv(pname, &value);
                return static_cast<int>(value);
            },
            QueryGLExtension};
}

void InitGLES3CommonCapabilities(GraphicsCaps& caps)
{
    const GLESExtensionFunctions& functions = LoadGLES3EntryPoints();
    caps.glesHasMultisampling = true;
    InitGLESCapsCommon(caps, functions);
    // A driver that reports 16 is cut to 11, while one that reports 8 keeps 8.
    if (caps.glesMaxVertexAttribs >= 12)
        caps.glesMaxVertexAttribs = 11;
    // The core token has a different value from the OpenGL ES 2.0 extension's GL_HALF_FLOAT_OES,
    // so the type has to be taken from the caps and not hard-coded.
    caps.glesHalfFloatType = GL_HALF_FLOAT;
    caps.glesHasProgramBinaryCache = InitGLESProgramBinaryCache(caps.rendererString);
    caps.glesHasUniformBuffers = true;
    caps.glesHighpFragmentDefault = true;
}

void FillGLESDeviceLimits(GraphicsCaps& caps, const GLES3CapabilityQueries& queries)
{
    caps.shaderCapsLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisotropicFiltering = queries.extension("GL_EXT_texture_filter_anisotropic");
    // Without the extension this query is an invalid enum, so it is not asked, and 1 stands for no
    // anisotropy.
    caps.maxAnisoLevel = caps.hasAnisotropicFiltering ? queries.integer(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    // A report of 96 becomes 32 and one of 0 becomes 1. The same number then serves all four unit
    // and coordinate limits.
    caps.maxTexUnits = std::clamp(queries.integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32), 1, 32);
    caps.maxTexCoords = caps.maxTexUnits;
    caps.maxFixedFunctionTextureUnits = caps.maxTexUnits;
    caps.maxTextureImageUnits = caps.maxTexUnits;
    // The cap's present value is the preset, so a query that fails leaves these three sizes as
    // they were.
    caps.maxTextureSize = queries.integer(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
    caps.maxCubeMapSize = queries.integer(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
    caps.maxRenderTextureSize = queries.integer(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);
}

void FillGLES3Capabilities(GraphicsCaps& caps, const GLES3CapabilityQueries& queries)
{
    const auto& has = queries.extension;
    FillGLESDeviceLimits(caps, queries);
    // At most 4 targets even if the driver offers 8; a failed query gives 0.
    caps.maxMRTs = std::min(queries.integer(GL_MAX_COLOR_ATTACHMENTS, 0), 4);
    caps.hasMipLevelBias = caps.hasMipMaxLevel = true;
    caps.hasMultiSample = true;
    caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendReverseSubtract = caps.hasBlendMinMax = true;

    bool* textures = caps.supportsTextureFormat;
    FillGLESExtensionTextureFormats(caps, has);
    // ETC2 decoders also read ETC1 data, so no extension is needed for it on OpenGL ES 3.0.
    textures[kTexFormatETC_RGB4] = true;
    // EAC and ETC2 are core.
    std::fill(textures + kTexFormatEAC_R, textures + kTexFormatETC2_RGBA8 + 1, true);
    // One extension decides every ASTC entry between the two names, so those formats must stay
    // consecutive in the enum. The + 1 takes in the last one, as the end of std::fill is
    // exclusive.
    std::fill(textures + kTexFormatASTC_RGB_4x4, textures + kTexFormatASTC_RGBA_12x12 + 1,
              has("GL_KHR_texture_compression_astc_ldr"));

    bool* targets = caps.supportsRenderTextureFormat;
    std::fill(targets, targets + kGraphicsCapsRenderTextureFormatCount, false);
    for (int number : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        targets[number] = true;
    // The first extension wins when both are present, and its list contains the shorter one. With
    // neither, formats 2, 9 and 11 to 15 stay false; 10 is in no list and stays false in every
    // case.
    if (has("GL_EXT_color_buffer_float"))
        for (int number : {2, 9, 11, 12, 13, 14, 15})
            targets[number] = true;
    else if (has("GL_EXT_color_buffer_half_float"))
        for (int number : {2, 13, 15})
            targets[number] = true;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = caps.has3DTexture = true;
    // The device's surfaces are 2D and cube textures or render buffers, never volumes.
    caps.hasRenderTo3D = false;
    caps.hasNativeDepthTexture = caps.hasMipMappedRenderTextures = true;
    // Multisampled surfaces are render buffers, resolved into the texture.
    caps.hasMultisampledRenderTextures = caps.glesMaxSamples > 1;
    caps.hasMultisampleToTexture = false;
    caps.hasSampledDepthBuffer = true;
    caps.hasHalfFloatFiltering = true;
    caps.npotTextures = caps.npotRenderTextures = 2;
    caps.hasSRGBReadWrite = false;
    caps.glesHasPackedDepthStencil = caps.glesHasDepthStencilTexture = true;
    caps.glesHasDepth24 = caps.glesHasDepthTexture = caps.hasNativeShadowMap = true;
    caps.hasScreenSpaceShadows = true;
    caps.noSoftShadows = false;
    caps.hasTwoSidedStencil = true;
    caps.hasVertexHalfFloat = true;
    // A preset of 0 makes a failed query read as no uniform space at all instead of an invented
    // limit.
    caps.maxUniformBlockSize = queries.integer(GL_MAX_UNIFORM_BLOCK_SIZE, 0);
    caps.maxVertexUniformComponents = queries.integer(GL_MAX_VERTEX_UNIFORM_COMPONENTS, 0);

    caps.glesIsEmulator = caps.rendererString.find("Mali OpenGL ES Emulator") != std::string::npos;
    caps.glesHasProgramBinaryOrEmulator = caps.glesHasProgramBinaryCache || caps.glesIsEmulator;
    // Adreno keeps what the shared step decided.
    if (!caps.glesIsAdreno)
        caps.glesBuffersWrittenByMapping = true;
    caps.hasTransformFeedbackSkinning = true;
    // Adreno is kept off uniform buffer skinning, while transform feedback skinning is on for
    // every renderer.
    caps.allowUniformBufferSkinning = !caps.glesIsAdreno;
}

void InitGLES3Capabilities(GraphicsCaps& caps)
{
    // Must run first, since the second step reads caps set here, such as
    // glesHasProgramBinaryCache.
    InitGLES3CommonCapabilities(caps);
    FillGLES3Capabilities(caps, GLES3DriverQueries());
}

/*
 * Works out what an OpenGL ES 2.0 driver can do and records it in the caps structure.
 * InitGLES20Caps drives it in two steps: the first resolves extension functions into one static
 * table and picks a multisampling extension, the second turns extension names, resolved pointers
 * and trial framebuffers into flags. The second step depends on the first for the table and the
 * half-float type. Driver answers arrive through function objects, so the decisions themselves do
 * not call GL directly. With the driver's own queries, a GL context must be current throughout.
 */
#include "Runtime/GfxDevice/OpenGLES20/GLES2Caps.h"

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/TextureFormat.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <string>

namespace
{
// The first of name, nameKHR, nameOES, nameEXT, nameNV that resolves.
void* LookupWithSuffixes(const GLESEntryPointLookup& lookup, const char* name)
{
    // The empty suffix comes first, so an unsuffixed function wins over an extension variant. For
    // glMapBufferRange the next try is glMapBufferRangeKHR, and the search stops at the first hit.
    // Each name is a temporary string, so the lookup must not keep the pointer it is given.
    for (const char* suffix : {"", "KHR", "OES", "EXT", "NV"})
        if (void* entry = lookup((std::string(name) + suffix).c_str()))
            return entry;
    // Null means that no variant resolved; the capability code tests for it before it sets a flag
    // that relies on the function.
    return nullptr;
}

// Binds an 8x8 colour texture and a depth render buffer to a scratch framebuffer per format; the
// caller's bindings come back at the end.
class RenderFormatProbe
{
public:
    // The caller's bindings must be read before anything is bound here, or the destructor would
    // restore the probe's own objects.
    RenderFormatProbe()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_SavedFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_SavedRenderbuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_SavedTexture);
        glGenFramebuffers(1, &m_Framebuffer);
        glGenRenderbuffers(1, &m_Depth);
        glGenTextures(1, &m_Texture);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        // The depth storage is allocated once and serves every Supports call. A colour format
        // therefore counts as supported only if it works together with a 16-bit depth buffer.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kSize, kSize);
    }
    ~RenderFormatProbe()
    {
        // Detaching acts on the bound framebuffer, so it comes before the caller's binding is
        // restored. The deletes come last: deleting an object that is still bound would reset that
        // binding to zero.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_SavedFramebuffer));
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(m_SavedRenderbuffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_SavedTexture));
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Depth);
        glDeleteTextures(1, &m_Texture);
    }
    RenderFormatProbe(const RenderFormatProbe&) = delete;
    RenderFormatProbe& operator=(const RenderFormatProbe&) = delete;

    // Respecifies the one scratch texture in the given format, then asks whether a framebuffer
    // using it is complete. Pending GL errors are drained on the way, including any left from
    // before the call.
    bool Supports(GLenum format, GLenum type)
    {
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        // GL's default minification filter expects mipmaps, and this texture has only level 0;
        // nearest filtering makes it complete without them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // ES 2.0 requires the internal format to equal the format, so one value fills both
        // arguments. The null pointer allocates storage without uploading pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), kSize, kSize, 0, format, type, nullptr);
        // A format the driver refuses leaves an error; the framebuffer answers for it.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

private:
    // Shared by colour and depth, because ES 2.0 calls a framebuffer incomplete when its
    // attachments differ in size.
    static constexpr GLsizei kSize = 8;
    GLint m_SavedFramebuffer = 0;
    GLint m_SavedRenderbuffer = 0;
    GLint m_SavedTexture = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Depth = 0;
    GLuint m_Texture = 0;
};
}

GLESEntryPointLookup GLESProcessEntryPoints()
{
    return GLESGetProcAddress;
}

void LoadGLESExtensionEntryPoints(GLESExtensionFunctions& table, const GLESEntryPointLookup& lookup)
{
    // Starts from an empty table, so that no pointer from an earlier load survives.
    table = GLESExtensionFunctions();
    LoadGLESCommonExtensionFunctions(table);
    table.genQueries = LookupWithSuffixes(lookup, "glGenQueries");
    table.deleteQueries = LookupWithSuffixes(lookup, "glDeleteQueries");
    table.beginQuery = LookupWithSuffixes(lookup, "glBeginQuery");
    table.endQuery = LookupWithSuffixes(lookup, "glEndQuery");
    table.getQueryObjectuiv = LookupWithSuffixes(lookup, "glGetQueryObjectuiv");
    table.mapBufferRange = LookupWithSuffixes(lookup, "glMapBufferRange");
    table.flushMappedBufferRange = LookupWithSuffixes(lookup, "glFlushMappedBufferRange");
    table.unmapBuffer = LookupWithSuffixes(lookup, "glUnmapBuffer");
    // Only the OES names are asked for here, with no suffix fallback.
    table.getProgramBinary = lookup("glGetProgramBinaryOES");
    table.programBinary = lookup("glProgramBinaryOES");
    // These names carry their suffix already; the fallbacks append another one.
    table.discardFramebuffer = LookupWithSuffixes(lookup, "glDiscardFramebufferEXT");
    table.mapBuffer = LookupWithSuffixes(lookup, "glMapBufferOES");
    table.drawBuffers = LookupWithSuffixes(lookup, "glDrawBuffersNV");
    // The global keeps the address of the caller's table, so that table must outlive every use
    // made through the global.
    gGLESExtensionFunctions = &table;
    // These three stay null until SelectMultisampleExtension finds an advertised extension with
    // both of its functions.
    table.renderbufferStorageMultisample = nullptr;
    table.resolveMultisampleFramebuffer = nullptr;
    table.framebufferTexture2DMultisample = nullptr;
}

// Fills the multisample pointers and reports which paths work. Both families are examined, so
// resolve and renderToTexture can both be true. In that case the render-to-texture extension
// supplies the storage function and the sample-count query, while the APPLE resolve function stays
// in place.
GLESMultisampleSelection SelectMultisampleExtension(GLESExtensionFunctions& table,
                                                    const std::function<bool(const char*)>& extension,
                                                    const GLESEntryPointLookup& lookup)
{
    GLESMultisampleSelection selection;
    if (extension("GL_APPLE_framebuffer_multisample"))
    {
        table.renderbufferStorageMultisample = lookup("glRenderbufferStorageMultisampleAPPLE");
        table.resolveMultisampleFramebuffer = lookup("glResolveMultisampleFramebufferAPPLE");
        // Storage without resolve, or the reverse, is of no use, so a half-resolved pair is
        // cleared as a whole.
        if (table.renderbufferStorageMultisample != nullptr && table.resolveMultisampleFramebuffer != nullptr)
        {
            selection.resolve = true;
            selection.maxSamplesQuery = GL_MAX_SAMPLES_APPLE;
        }
        else
            table.renderbufferStorageMultisample = table.resolveMultisampleFramebuffer = nullptr;
    }
    // IMG takes precedence: when it is advertised, the EXT variant is not looked up, even if the
    // IMG functions turn out to be absent.
    const bool img = extension("GL_IMG_multisampled_render_to_texture");
    if (img || extension("GL_EXT_multisampled_render_to_texture"))
    {
        // Held in locals first, so that a failed lookup cannot overwrite the storage function the
        // resolve path already has.
        void* storage = lookup(img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        void* attach = lookup(img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        if (storage != nullptr && attach != nullptr)
        {
            table.renderbufferStorageMultisample = storage;
            table.framebufferTexture2DMultisample = attach;
            selection.renderToTexture = true;
            selection.maxSamplesQuery = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES_EXT;
        }
        else
        {
            // The resolve path keeps its own render-buffer entry.
            if (!selection.resolve)
                table.renderbufferStorageMultisample = nullptr;
            table.framebufferTexture2DMultisample = nullptr;
        }
    }
    return selection;
}

void InitGLES2MultisampleAndBinaryCaps(GraphicsCaps& caps)
{
    // Static because gGLESExtensionFunctions goes on pointing at it after this function returns.
    static GLESExtensionFunctions table;
    const GLESEntryPointLookup lookup = GLESProcessEntryPoints();
    LoadGLESExtensionEntryPoints(table, lookup);
    // Has to follow the load, which clears the multisample pointers this call fills.
    const GLESMultisampleSelection selection = SelectMultisampleExtension(table, QueryGLExtension, lookup);
    caps.glesHasMultisampleResolve = selection.resolve;
    caps.glesHasMultisampledRenderToTexture = selection.renderToTexture;
    caps.glesHasMultisampling = selection.resolve || selection.renderToTexture;
    caps.glesMaxSamplesQuery = selection.maxSamplesQuery;
    caps.glesMaxSamples = 0;
    InitGLESCapsCommon(caps, table);
    // The OES token has a different value from the GL_HALF_FLOAT of ES 3.0, so code that passes a
    // half-float type must take it from here.
    caps.glesHalfFloatType = GL_HALF_FLOAT_OES;
    // The cache is initialised only when the extension is present, and the flag needs both to
    // succeed.
    caps.glesHasProgramBinaryCache =
        QueryGLExtension("GL_OES_get_program_binary") && InitGLESProgramBinaryCache(caps.rendererString);
    caps.glesHasUniformBuffers = false;
    caps.glesHighpFragmentDefault = false;
}

// Takes over the ES 3.0 queries and adds the framebuffer test. Each test builds and destroys its
// own probe, so the caller's bindings are back after every single format.
GLES2CapabilityQueries GLES2DriverQueries()
{
    GLES2CapabilityQueries queries;
    static_cast<GLES3CapabilityQueries&>(queries) = GLES3DriverQueries();
    queries.renderTargetFormat = [](unsigned format, unsigned type) {
        RenderFormatProbe probe;
        return probe.Supports(format, type);
    };
    return queries;
}

// Derives the flags from the queries and the function table. It reads glesHalfFloatType from the
// caps, which InitGLES2MultisampleAndBinaryCaps sets beforehand.
void FillGLES20Capabilities(GraphicsCaps& caps, const GLES2CapabilityQueries& queries,
                            const GLESExtensionFunctions& functions)
{
    const auto& has = queries.extension;
    FillGLESDeviceLimits(caps, queries);
    caps.hasMipLevelBias = has("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = has("GL_APPLE_texture_max_level");
    caps.hasBlendMinMax = has("GL_EXT_blend_minmax");
    // The conditional covers the whole "or": either extension gives 2, neither gives 1, and both
    // fields receive the same value.
    caps.npotTextures = caps.npotRenderTextures =
        has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two") ? 2 : 1;

    bool* textures = caps.supportsTextureFormat;
    // Runs before the assignments below, so that they have the last word on the formats they name.
    FillGLESExtensionTextureFormats(caps, has);
    textures[kTexFormatETC_RGB4] = has("GL_OES_compressed_ETC1_RGB8_texture");
    // Core GL ES 2.0 takes these layouts as the engine stores them (RGBA4444 in GL's 4-4-4-4
    // order): they go up unconverted, at their own size and with GL's own widening.
    for (int format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatRGB565, kTexFormatRGBA4444})
        textures[format] = true;
    // ARGB4444 would reach GL with its channels rotated; the others have no GL layout.
    for (int format : {2, 5, 8, 9})
        textures[format] = false;

    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.glesHasPackedDepthStencil = caps.hasTwoSidedStencil = has("GL_OES_packed_depth_stencil");
    // Adreno needs one more extension than other GPUs: with packed depth-stencil but without
    // GL_OES_depth_texture_cube_map it gets false, where another GPU gets true.
    caps.glesHasDepthStencilTexture =
        caps.glesHasPackedDepthStencil && !(caps.glesIsAdreno && !has("GL_OES_depth_texture_cube_map"));
    caps.glesHasDepthTexture = has("GL_OES_depth_texture") || has("GL_GOOGLE_depth_texture");
    caps.hasNativeDepthTexture = caps.glesHasDepthTexture;
    caps.hasPackedDepthTexture = caps.glesHasDepthStencilTexture && caps.glesHasDepthTexture;
    caps.glesHasDepth24 = has("GL_OES_depth24");
    caps.hasNativeShadowMap = has("GL_EXT_shadow_samplers");
    // Neither screen-space collection nor its blur runs on this device's shaders.
    caps.hasScreenSpaceShadows = false;
    caps.noSoftShadows = true;
    caps.hasVertexHalfFloat = has("GL_OES_vertex_half_float");
    caps.hasSRGBReadWrite = has("GL_EXT_sRGB") && has("GL_NV_sRGB_formats");
    caps.glesHasDepthNonlinear = has("GL_NV_depth_nonlinear");
    // The extension and the pointers are both required, since EGL may return a non-null address
    // for a function the context does not support.
    caps.glesHasMapBuffer =
        has("GL_OES_mapbuffer") && functions.mapBuffer != nullptr && functions.unmapBuffer != nullptr;
    caps.glesHasMapBufferRange = has("GL_EXT_map_buffer_range") && functions.mapBufferRange != nullptr &&
                                 functions.flushMappedBufferRange != nullptr;
    caps.glesHasDrawBuffers =
        has("GL_NV_draw_buffers") && has("GL_NV_fbo_color_attachments") && functions.drawBuffers != nullptr;
    // A driver reporting 8 draw buffers yields 4, and one reporting 0 yields 1. Without draw
    // buffer support maxMRTs keeps the value it had.
    if (caps.glesHasDrawBuffers)
        caps.maxMRTs = std::clamp(queries.integer(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4);
    caps.glesHasDiscardFramebuffer = has("GL_EXT_discard_framebuffer") && functions.discardFramebuffer != nullptr;
    caps.glesHasHalfFloatLinearFilter = has("GL_OES_texture_half_float_linear");

    caps.glesIsPowerVROrAdreno = caps.glesIsPowerVR || caps.glesIsAdreno;
    caps.glesClientArraysForDynamicVertices = caps.glesIsPowerVROrAdreno || caps.glesIsMali;
    caps.glesClientArraysForDynamicIndices = true;
    // An Adreno whose version string names OpenGL ES 3 does not match, even though it runs this ES
    // 2.0 path.
    caps.glesAdrenoES2DriverWorkaround =
        caps.glesIsAdreno && caps.versionString.find("OpenGL ES 2") != std::string::npos;
    // Only one device generation on one system version range needed it; none here.
    caps.glesNeedsFullColorMaskWorkaround = false;

    bool* targets = caps.supportsRenderTextureFormat;
    // Everything is cleared first, so an entry without an assignment below, such as 7 to 10, reads
    // as unsupported.
    std::fill(targets, targets + kGraphicsCapsRenderTextureFormatCount, false);
    targets[0] = true;
    targets[1] = caps.glesHasDepthTexture;
    targets[3] = caps.hasNativeShadowMap;
    // This entry rests on the extension alone, while the other red and red-green formats below
    // must also pass a probe.
    targets[16] = has("GL_EXT_texture_rg");
    const auto probe = queries.renderTargetFormat;
    const bool rg = has("GL_EXT_texture_rg");
    const bool halfFloat = has("GL_OES_texture_half_float") && has("GL_EXT_color_buffer_half_float");
    const bool fullFloat = has("GL_OES_texture_float") && has("GL_EXT_color_buffer_float");
    const unsigned half = caps.glesHalfFloatType;
    // The probes run in this order.
    targets[4] = probe(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    targets[5] = probe(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    targets[6] = probe(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    // The extension flags stand before the probe, so a driver is never handed a format or type it
    // does not advertise, and no scratch objects are made for it.
    targets[11] = fullFloat && probe(GL_RGBA, GL_FLOAT);
    targets[14] = fullFloat && rg && probe(GL_RED_EXT, GL_FLOAT);
    targets[12] = fullFloat && rg && probe(GL_RG_EXT, GL_FLOAT);
    targets[2] = halfFloat && probe(GL_RGBA, half);
    targets[15] = halfFloat && rg && probe(GL_RED_EXT, half);
    targets[13] = halfFloat && rg && probe(GL_RG_EXT, half);
}

void InitGLES20Caps(GraphicsCaps& caps)
{
    InitGLES2MultisampleAndBinaryCaps(caps);
    // The dereference relies on the call above, which points the global at the loaded table.
    FillGLES20Capabilities(caps, GLES2DriverQueries(), *gGLESExtensionFunctions);
}

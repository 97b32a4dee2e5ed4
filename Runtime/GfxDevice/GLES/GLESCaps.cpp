/*
 * Gathers from the current GL context what the driver calls itself, its limits and its optional
 * features, and stores them in a GraphicsCaps. The entry points have to be loaded before
 * InitGLESCapsCommon runs, because it reports an optional feature only when the extension is
 * listed and its pointers are non-null. The driver version and the GPU family are derived from the
 * strings read there. Texture formats are a separate step that asks a predicate from the caller
 * and makes no GL call itself.
 */
#include "Runtime/GfxDevice/GLES/GLESCaps.h"

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace
{
std::string DriverString(GLenum name)
{
    // glGetString can return null on an error, and building a std::string from null is undefined,
    // so a placeholder text is returned instead.
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "<unknown>";
}

void* Lookup(const char* extension, const char* function)
{
    return GetGLESProcAddress(extension, function);
}
}

const GLESExtensionFunctions* gGLESExtensionFunctions = nullptr;

bool QueryGLExtension(const char* extension)
{
    return GLESExtensionSupported(extension);
}

void LoadGLESCommonExtensionFunctions(GLESExtensionFunctions& functions)
{
    functions.pushGroupMarker = Lookup("GL_EXT_debug_marker", "glPushGroupMarkerEXT");
    functions.popGroupMarker = Lookup("GL_EXT_debug_marker", "glPopGroupMarkerEXT");
    functions.alphaFuncQCOM = Lookup("GL_QCOM_alpha_test", "glAlphaFuncQCOM");
    functions.queryCounter = Lookup("GL_EXT_disjoint_timer_query", "glQueryCounterEXT");
    // Each timer entry point falls back to its NV name on its own, so one may come from EXT and
    // the other from NV.
    if (functions.queryCounter == nullptr)
        functions.queryCounter = Lookup("GL_NV_timer_query", "glQueryCounterNV");
    functions.getQueryObjectui64v = Lookup("GL_EXT_disjoint_timer_query", "glGetQueryObjectui64vEXT");
    if (functions.getQueryObjectui64v == nullptr)
        functions.getQueryObjectui64v = Lookup("GL_NV_timer_query", "glGetQueryObjectui64vNV");
    functions.debugMessageControl = Lookup("GL_KHR_debug", "glDebugMessageControlKHR");
    functions.debugMessageCallback = Lookup("GL_KHR_debug", "glDebugMessageCallbackKHR");
    // The unsuffixed names are tried only when both KHR names are absent, so the pair never mixes
    // two spellings.
    if (functions.debugMessageControl == nullptr && functions.debugMessageCallback == nullptr)
    {
        functions.debugMessageControl = Lookup("GL_KHR_debug", "glDebugMessageControl");
        functions.debugMessageCallback = Lookup("GL_KHR_debug", "glDebugMessageCallback");
    }
}

std::string ParseGLESDriverVersion(const std::string& versionString)
{
    // For "OpenGL ES 3.2 build 7" the spaces found are at 6, 9 and 13, and the result is "build
    // 7". A plain "OpenGL ES 3.2" has no third space and gives "n/a".
    size_t first = versionString.find(' ');
    if (first == std::string::npos || versionString.compare(0, 6, "OpenGL") != 0)
        return "n/a";
    size_t second = versionString.find(' ', first + 1);
    if (second == std::string::npos || versionString.compare(first + 1, 2, "ES") != 0)
        return "n/a";
    // The text may end right after the second space; the '\0' then fails the digit test below.
    char digit = second + 1 < versionString.size() ? versionString[second + 1] : '\0';
    if (digit < '0' || digit > '9')
        return "n/a";
    size_t third = versionString.find(' ', second + 1);
    if (third == std::string::npos)
        return "n/a";
    return versionString.substr(third + 1);
}

float VideoMemoryMBFromPhysical(int physicalMB)
{
    // Subtracting one keeps exact powers of two where they are: 4096 gives 4095, which has 12
    // bits, so power is 4096 and the result 1024. 3000 also rounds up to 4096 and gives 1024,
    // while 2 gives 2 >> 2, which is 0.
    uint32_t m = static_cast<uint32_t>(physicalMB - 1);
    // This return also keeps m from being 0 below, where __builtin_clz has no defined result.
    if (physicalMB <= 1)
        return 0.0f;
    int32_t power = static_cast<int32_t>(1u << (32 - __builtin_clz(m)));
    return static_cast<float>(power >> 2);
}

// Every flag is assigned on each call, so nothing stays from an earlier renderer text. The search
// is case-sensitive, and an unknown renderer leaves all five false.
void DetectGLESFamily(const std::string& rendererString, GraphicsCaps& caps)
{
    // Each family's workarounds follow the GPU that was detected, never another family's.
    caps.glesIsPowerVR = rendererString.find("PowerVR") != std::string::npos;
    caps.glesIsMali = rendererString.find("Mali") != std::string::npos;
    caps.glesIsAdreno = rendererString.find("Adreno") != std::string::npos;
    caps.glesIsTegra = rendererString.find("Tegra") != std::string::npos;
    caps.glesIsIntel = rendererString.find("Intel") != std::string::npos;
}

void InitGLESCapsCommon(GraphicsCaps& caps, const GLESExtensionFunctions& functions)
{
    caps.rendererString = DriverString(GL_RENDERER);
    caps.vendorString = DriverString(GL_VENDOR);
    caps.versionString = DriverString(GL_VERSION);
    caps.driverVersionString = ParseGLESDriverVersion(caps.versionString);
    caps.fixedVersionString = caps.versionString;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &caps.glesMaxVertexAttribs);
    glGetIntegerv(GL_MAX_VARYING_VECTORS, &caps.glesMaxVaryingVectors);
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &caps.glesMaxVertexTextureUnits);
    // A device with another enum for the sample limit stores it before this call; 0 selects the
    // core one. glesHasMultisampling must be set by then too, or glesMaxSamples is left as it was.
    if (caps.glesMaxSamplesQuery == 0)
        caps.glesMaxSamplesQuery = GL_MAX_SAMPLES;
    if (caps.glesHasMultisampling)
        glGetIntegerv(caps.glesMaxSamplesQuery, &caps.glesMaxSamples);
    // Needs rendererString, so it has to come after the driver strings are read.
    DetectGLESFamily(caps.rendererString, caps);
    // OpenGL ES cannot tell the video memory, and budgets taken from it (the shadow maps') halve a
    // texture of a budget of 0 down to a few texels: the typical memory of a device of its class.
    caps.videoMemoryMB = kGLESAssumedVideoMemoryMB;
    caps.clearSurfacesOnActivate = true;
    caps.glesHasDebugMarkers = QueryGLExtension("GL_EXT_debug_marker") && functions.pushGroupMarker != nullptr &&
                               functions.popGroupMarker != nullptr;
    caps.glesHasAlphaTestQCOM = QueryGLExtension("GL_QCOM_alpha_test") && functions.alphaFuncQCOM != nullptr;
    caps.glesHasDebugOutput = QueryGLExtension("GL_KHR_debug") && functions.debugMessageControl != nullptr &&
                              functions.debugMessageCallback != nullptr;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    LogPrintf("Renderer: %s\n", caps.rendererString.c_str());
    LogPrintf("Vendor:   %s\n", caps.vendorString.c_str());
    LogPrintf("Version:  %s\n", caps.versionString.c_str());
    if (extensions != nullptr)
        PrintLongMessageByLines(extensions, -1);
    else
        LogPrintf("glGetString(GL_EXTENSIONS) - failure");
}

void FillGLESExtensionTextureFormats(GraphicsCaps& caps, const std::function<bool(const char*)>& has)
{
    bool* textures = caps.supportsTextureFormat;
    // This extension alone turns on all three DXT formats; the alternatives below each add a
    // single one.
    const bool s3tc = has("GL_EXT_texture_compression_s3tc");
    textures[kTexFormatDXT1] = s3tc || has("GL_EXT_texture_compression_dxt1");
    textures[11] = s3tc || has("GL_CHROMIUM_texture_compression_dxt3") || has("GL_ANGLE_texture_compression_dxt3");
    textures[kTexFormatDXT5] =
        s3tc || has("GL_CHROMIUM_texture_compression_dxt5") || has("GL_ANGLE_texture_compression_dxt5");
    textures[kTexFormatBGRA32] = has("GL_APPLE_texture_format_BGRA8888") || has("GL_EXT_texture_format_BGRA8888") ||
                                 has("GL_IMG_texture_format_BGRA8888");
    // std::fill stops before its end pointer, hence the + 1. The range relies on the PVRTC values
    // being consecutive in the enum from RGB2 to RGBA4.
    std::fill(textures + kTexFormatPVRTC_RGB2, textures + kTexFormatPVRTC_RGBA4 + 1,
              has("GL_IMG_texture_compression_pvrtc"));
    textures[kTexFormatATC_RGB4] = textures[kTexFormatATC_RGBA8] =
        has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc");
}

#pragma once
// The global capability record, filled when a device is created.

#include <cstdint>
#include <string>

inline constexpr int kGraphicsCapsTextureFormatCount = 60;
inline constexpr int kGraphicsCapsRenderTextureFormatCount = 20;

struct GraphicsCaps
{
    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string fixedVersionString;
    std::string driverVersionString;
    float videoMemoryMB = 0.0f;
    int maxRenderTextureSize = 4096;
    int maxTextureSize = 4096;
    // Fragment texture units a program may use; the device's caps code sets the real count.
    int32_t maxTextureImageUnits = 8;

    // The OpenGL ES section.
    int32_t glesMaxVertexAttribs = 0;
    int32_t glesMaxVaryingVectors = 0;
    int32_t glesMaxVertexTextureUnits = 0;
    uint32_t glesMaxSamplesQuery = 0;
    int32_t glesMaxSamples = 0;
    bool glesIsPowerVR = false;
    bool glesIsMali = false;
    bool glesIsAdreno = false;
    bool glesIsTegra = false;
    bool glesIsIntel = false;
    bool clearSurfacesOnActivate = false;
    bool glesHasDebugMarkers = false;
    bool glesHasAlphaTestQCOM = false;
    bool glesHasDebugOutput = false;
    bool glesHasMultisampling = false;
    bool glesHasProgramBinaryCache = false;
    bool glesHasUniformBuffers = false;
    // Fragment texts without a precision line of their own get highp instead of mediump.
    bool glesHighpFragmentDefault = false;

    // What the OpenGL ES 3.0 device fills (GLES3Caps.h).
    int32_t shaderCapsLevel = 0;
    int32_t maxLights = 0;
    int32_t maxAnisoLevel = 1;
    int32_t maxTexUnits = 0;
    int32_t maxTexCoords = 0;
    int32_t maxFixedFunctionTextureUnits = 0;
    int32_t maxCubeMapSize = 0;
    int32_t maxMRTs = 1;
    bool hasAnisotropicFiltering = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasMultiSample = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendReverseSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendColorFactors = true; // source and destination colour as blend factors
    bool hasBlendLogicOps = false;    // logical operations in place of blending
    // Passes without programs can draw through a fixed-function path (every device here has one).
    bool hasFixedFunction = true;
    // The frame buffer can be copied into a texture (grab passes).
    bool hasFrameBufferCopy = true;
    // Per engine texture format code: its compressed format (or, for BGRA32, the BGRA8888
    // extension) is there. Only the formats that may lack hardware support read it.
    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount] = {};
    // Per render-texture format number.
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount] = {};
    bool hasRenderToTexture = false;
    // What render textures may be (the render-texture classes read these).
    bool hasRenderToCubemap = false;
    bool has3DTexture = false;
    bool hasRenderTo3D = false;
    bool hasNativeDepthTexture = false;
    bool hasMipMappedRenderTextures = false;
    bool noMipMappedCubeRenderTextures = false;
    bool noMipMapped3DRenderTextures = false;
    bool hasMultisampledRenderTextures = false;
    // Multisampled surfaces can be textures themselves; without it a resolve surface is sampled.
    bool hasMultisampleToTexture = false;
    bool hasSampledDepthBuffer = false;
    bool noSampledDepthBuffer = false;
    bool hasHalfFloatFiltering = false;
    int32_t npotTextures = 0;      // 2: full support
    int32_t npotRenderTextures = 0; // 2: full support
    bool hasSRGBReadWrite = false;
    bool glesHasPackedDepthStencil = false;
    bool glesHasDepthStencilTexture = false;
    bool glesHasDepth24 = false;
    bool glesHasDepthTexture = false;
    bool hasNativeShadowMap = false;
    // Directional shadows collected into a screen-space texture (cascades need it).
    bool hasScreenSpaceShadows = true;
    bool noSoftShadows = false;
    // Hardware compare filtering of native shadow maps gives wrong results.
    bool noShadowMapFiltering = false;
    // Spot lights take plain depth maps even where native shadow maps exist.
    bool noNativeSpotShadows = false;
    bool hasTwoSidedStencil = false;
    bool hasVertexHalfFloat = false;
    uint32_t glesHalfFloatType = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    bool glesHasProgramBinaryOrEmulator = false;
    // Buffer contents are written through glMapBufferRange instead of glBufferSubData.
    bool glesBuffersWrittenByMapping = false;
    bool hasTransformFeedbackSkinning = false;
    bool allowUniformBufferSkinning = false;
    bool glesIsEmulator = false;
    // Level 30 with depth render textures, shadow maps and enough memory (UpdateFeatureLevelFlag).
    bool hasHighFeatureLevel = false;

    // What the OpenGL ES 2.0 device fills besides the fields above (GLES2Caps.h).
    bool glesHasMultisampleResolve = false;
    bool glesHasMultisampledRenderToTexture = false;
    bool hasPackedDepthTexture = false;
    bool glesHasDepthNonlinear = false;
    bool glesHasMapBuffer = false;
    bool glesHasMapBufferRange = false;
    bool glesHasDrawBuffers = false;
    bool glesHasDiscardFramebuffer = false;
    bool glesHasHalfFloatLinearFilter = false;
    bool glesIsPowerVROrAdreno = false;
    bool glesClientArraysForDynamicVertices = false;
    bool glesClientArraysForDynamicIndices = false;
    bool glesAdrenoES2DriverWorkaround = false;
    bool glesNeedsFullColorMaskWorkaround = false;
};

GraphicsCaps& GetGraphicsCaps();

#pragma once
// The global capability record, filled when a device is created.

#include <cstdint>
#include <string>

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
};

GraphicsCaps& GetGraphicsCaps();

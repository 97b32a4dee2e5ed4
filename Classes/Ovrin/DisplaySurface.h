#pragma once
// The drawing surface of one display: what the engine renders into, what is presented, and the
// choices they were built with. Owned by the display's connection.

#include <cstdint>

class GLESContext;
class GLESDrawable;
struct RenderSurfaceGLES;

enum RenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct OvrinDisplaySurfaceBase
{
    RenderSurfaceGLES* engineColorBuffer;
    RenderSurfaceGLES* engineDepthBuffer;
    RenderSurfaceGLES* systemColorBuffer; // only when the engine renders into a separate target
    RenderSurfaceGLES* systemDepthBuffer;
    void* cvTextureCache; // no video texture cache on this machine: always null
    void* cvTexture;
    void* cvPixelBuffer;
    uint32_t targetW, targetH;
    uint32_t systemW, systemH;
    int32_t msaaSamples; // below 2: none
    int32_t useCVTextureCache;
    int32_t use32bitColor;
    int32_t use24bitDepth;
    int32_t capturesScreenshots;
    int32_t api;
};

struct OvrinDisplaySurfaceGLES : OvrinDisplaySurfaceBase
{
    GLESDrawable* layer;
    GLESContext* context;
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB;
    uint32_t targetColorRT;
    uint32_t msaaFB;
    uint32_t msaaColorRB;
    uint32_t depthRB;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// The parameters of a surface rebuild; width or height 0 or less means the system size.
struct RenderingSurfaceParams
{
    int32_t msaaSamples;
    int32_t renderW;
    int32_t renderH;
    bool use32bitColor;
    bool use24bitDepth;
    bool useCVTextureCache;
};

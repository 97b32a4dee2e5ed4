#pragma once
// What the OpenGL ES benchmarks share: the OpenGL ES 3.0 device on a headless software context,
// made and torn down around one benchmark, and a program linked from two sources.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <GLES3/gl3.h>

#include <cstdlib>
#include <initializer_list>

struct HeadlessGLESDevice
{
    GLESContext* context = nullptr;
    GfxDevice* device = nullptr;
    const char* failure = nullptr; // what is missing, for SkipWithError; null when ready

    HeadlessGLESDevice()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}) ||
            (context = GLESContext::Create(kGLESAPI3, nullptr)) == nullptr || !SetCurrentGLESContext(context))
        {
            failure = "no OpenGL ES 3.0 context";
            return;
        }
        SetGfxDevicePlatformHooks({AcceptAnySurface, nullptr, nullptr, nullptr, nullptr});
        if (!CreateGfxDeviceForPlayer(3))
        {
            failure = "no OpenGL ES 3.0 device";
            return;
        }
        device = CurrentGfxDevice();
    }
    ~HeadlessGLESDevice()
    {
        if (device != nullptr)
            DestroyGfxDevice();
        SetGfxDevicePlatformHooks({});
        SetCurrentGLESContext(nullptr);
        if (context != nullptr)
            GLESContext::Destroy(context);
    }
    HeadlessGLESDevice(const HeadlessGLESDevice&) = delete;
    HeadlessGLESDevice& operator=(const HeadlessGLESDevice&) = delete;

    static bool AcceptAnySurface(int) { return true; }
};

// Attributes bound to locations 0, 1, ... in the order given.
inline GLuint LinkBenchProgram(const char* vertex, const char* fragment, std::initializer_list<const char*> attributes)
{
    GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    glShaderSource(shaders[0], 1, &vertex, nullptr);
    glShaderSource(shaders[1], 1, &fragment, nullptr);
    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders)
    {
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    GLuint location = 0;
    for (const char* attribute : attributes)
        glBindAttribLocation(program, location++, attribute);
    glLinkProgram(program);
    return program;
}

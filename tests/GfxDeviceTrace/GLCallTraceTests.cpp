// Each test runs itself again under "apitrace trace --api egl" in a child mode that does the GL
// work, then counts the calls in "apitrace dump" of the trace.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ovrintest
{
namespace
{
const char* const kVertex = "#version 300 es\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
const char* const kFragment = "#version 300 es\nprecision mediump float;\nuniform vec4 u_Tint;\nout vec4 c;\n"
                              "void main() { c = u_Tint; }\n";

bool MakeContextCurrent()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}))
        return false;
    GLESContext* context = GLESContext::Create(kGLESAPI3, nullptr);
    return context != nullptr && SetCurrentGLESContext(context);
}

GLuint CompileAndLink()
{
    GLuint program = glCreateProgram();
    for (auto [stage, source] : {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}})
    {
        GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

int Count(const std::string& text, const std::string& call)
{
    int count = 0;
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + call.size()))
        ++count;
    return count;
}

// The calls the child made, as "apitrace dump" lists them.
std::string TraceChild(const TemporaryFolder& folder, const char* test, const char* mode, const char* name)
{
    std::string trace = folder.File(std::string(name) + ".trace");
    std::string command = "OVRIN_TRACE_CHILD=" + std::string(mode) + " OVRIN_USER_DATA_PATH=" + folder.Path() +
                          " apitrace trace --api egl -o " + trace + " /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_filter=" + test;
    std::string output = RunCommandOutput(command);
    std::string dump = RunCommandOutput("apitrace dump " + trace);
    EXPECT_NE(Count(dump, "eglMakeCurrent"), 0) << "nothing was traced:\n" << output << dump;
    return dump;
}

const char* ChildMode()
{
    return std::getenv("OVRIN_TRACE_CHILD");
}

TEST(GLCallTrace, UnchangedUniformValuesSendNoCall)
{
    if (ChildMode() != nullptr)
    {
        ASSERT_TRUE(MakeContextCurrent());
        GLuint program = CompileAndLink();
        glUseProgram(program);
        GpuProgramParameters parameters;
        parameters.AddVectorParam(glGetUniformLocation(program, "u_Tint"), kShaderParamFloat, 4, "u_Tint", -1, nullptr);
        UniformCacheGLES cache;
        cache.Create(parameters, -1, -1);
        const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        for (int frame = 0; frame < 3; ++frame)
            cache.Set4(false, parameters.GetValueParams()[0].index, tint);
        glFinish();
        return;
    }
    TemporaryFolder folder;
    std::string dump = TraceChild(folder, "GLCallTrace.UnchangedUniformValuesSendNoCall", "uniforms", "uniforms");
    EXPECT_EQ(Count(dump, "glUniform4fv("), 1) << dump;
}

// Under apitrace the driver reports no program binary format (a traced binary could not be
// replayed), so the binary cache is checked in the GL tests of the sanitized build instead.
}
}

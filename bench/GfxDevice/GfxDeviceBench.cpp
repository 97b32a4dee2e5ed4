// Side by side, to read as ratios: preparing 12 parameters against copying their bytes, and
// applying unchanged values through the uniform cache against sending them raw on llvmpipe
// (goal: the cache below 1 of the raw calls).

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/PropertySheet.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// 12 parameters: 8 vectors, 2 scalars, 2 matrices.
struct TwelveParameters
{
    GpuProgramParameters parameters;
    Fragmora::PropertySheet sheet;
    std::vector<uint8_t> prepared;

    TwelveParameters()
    {
        const float vector[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        float matrix[16] = {};
        for (int i = 0; i < 12; ++i)
        {
            std::string name = "_Bench" + std::to_string(i);
            if (i < 8)
            {
                parameters.AddVectorParam(i, 0, 4, name.c_str(), -1, nullptr);
                sheet.SetVector(Fragmora::PropertyID(name.c_str()), vector);
            }
            else if (i < 10)
            {
                parameters.AddVectorParam(i, 0, 1, name.c_str(), -1, nullptr);
                sheet.SetFloat(Fragmora::PropertyID(name.c_str()), 0.5f);
            }
            else
            {
                parameters.AddMatrixParam(i, 0, name.c_str(), 4, 4, -1, nullptr);
                sheet.SetFloatArray(Fragmora::PropertyID(name.c_str()), matrix, 16);
            }
        }
        prepared.resize(static_cast<size_t>(parameters.GetPreparedSize()));
        parameters.PrepareValues(sheet, prepared.data(), prepared.data() + prepared.size());
    }
};

void BM_PrepareValues12(benchmark::State& state)
{
    TwelveParameters twelve;
    std::vector<uint8_t> out(twelve.prepared.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(twelve.parameters.PrepareValues(twelve.sheet, out.data(), out.data() + out.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrepareValues12);

void BM_MemcpyOfPreparedBytes(benchmark::State& state)
{
    TwelveParameters twelve;
    std::vector<uint8_t> out(twelve.prepared.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), twelve.prepared.data(), out.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyOfPreparedBytes);

// A program with eight vec4 uniforms, current on a headless llvmpipe context.
struct UniformProgram
{
    GLESContext* context = nullptr;
    GLuint program = 0;
    GLint locations[8] = {};

    UniformProgram()
    {
        if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}))
            return;
        context = GLESContext::Create(kGLESAPI3, nullptr);
        if (context == nullptr || !SetCurrentGLESContext(context))
            return;
        const char* vertex = "#version 300 es\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
        const char* fragment = "#version 300 es\nprecision mediump float;\nuniform vec4 u[8];\nout vec4 c;\n"
                               "void main() { c = u[0]+u[1]+u[2]+u[3]+u[4]+u[5]+u[6]+u[7]; }\n";
        GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        glShaderSource(shaders[0], 1, &vertex, nullptr);
        glShaderSource(shaders[1], 1, &fragment, nullptr);
        program = glCreateProgram();
        for (GLuint shader : shaders)
        {
            glCompileShader(shader);
            glAttachShader(program, shader);
        }
        glLinkProgram(program);
        glUseProgram(program);
        for (int i = 0; i < 8; ++i)
        {
            std::string name = "u[";
            name += std::to_string(i);
            name += "]";
            locations[i] = glGetUniformLocation(program, name.c_str());
        }
    }
};

UniformProgram& Program()
{
    static UniformProgram program;
    return program;
}

void BM_RawUniform4fvOfEight(benchmark::State& state)
{
    UniformProgram& program = Program();
    if (program.program == 0)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (auto _ : state)
        for (GLint location : program.locations)
            glUniform4fv(location, 1, value);
}
BENCHMARK(BM_RawUniform4fvOfEight);

void BM_CachedUnchangedOfEight(benchmark::State& state)
{
    UniformProgram& program = Program();
    if (program.program == 0)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GpuProgramParameters parameters;
    for (int i = 0; i < 8; ++i)
    {
        std::string name = "u";
        name += std::to_string(i);
        parameters.AddVectorParam(program.locations[i], 0, 4, name.c_str(), -1, nullptr);
    }
    UniformCacheGLES cache;
    cache.Create(parameters, -1, -1);
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (auto _ : state)
        for (GLint location : program.locations)
            cache.Set4(false, location, value);
}
BENCHMARK(BM_CachedUnchangedOfEight);
}

// Side by side, to read as ratios: preparing 12 parameters against copying their bytes, and
// applying unchanged values through the uniform cache against sending them raw on llvmpipe
// (goal: the cache below 1 of the raw calls).

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "tests/Support/TestPropertySheet.h"
#include "bench/Support/BenchRatio.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// 12 parameters: 8 vectors, 2 scalars, 2 matrices.
struct TwelveParameters
{
    GpuProgramParameters parameters;
    TestPropertySheet sheet;
    std::vector<uint8_t> prepared;

    // Fills the parameter table and the sheet under the same twelve names, "_Bench0" to
    // "_Bench11", so that each parameter finds its value, then runs PrepareValues once. The bytes
    // kept in prepared are what the memcpy side of the benchmark copies.
    TwelveParameters()
    {
        const float vector[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        float matrix[16] = {};
        // The index picks the kind: 0 to 7 are four-component vectors, 8 and 9 are scalars stored
        // as one-component vectors, 10 and 11 are 4 x 4 matrices.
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
        // The size is asked for after the last parameter has been added, and the buffer gets it
        // before PrepareValues, which is handed the begin and end of the space it may fill.
        prepared.resize(static_cast<size_t>(parameters.GetPreparedSize()));
        parameters.PrepareValues(sheet, prepared.data(), prepared.data() + prepared.size());
    }
};

// Each iteration times both sides, so that a loaded machine slows them alike.
void BM_PrepareValues12_VsMemcpy(benchmark::State& state)
{
    TwelveParameters twelve;
    // As large as the prepared buffer, so that both sides fill the same number of bytes.
    std::vector<uint8_t> out(twelve.prepared.size());
    constexpr int kRepetitions = 64;
    double oursSeconds = 0, peerSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf([&] {
            for (int i = 0; i < kRepetitions; ++i)
            {
                // DoNotOptimize keeps the result in use and ClobberMemory makes the compiler
                // assume that out is read, so the 64 identical passes can't be merged into one.
                benchmark::DoNotOptimize(twelve.parameters.PrepareValues(twelve.sheet, out.data(), out.data() + out.size()));
                benchmark::ClobberMemory();
            }
        });
        peerSeconds += SecondsOf([&] {
            for (int i = 0; i < kRepetitions; ++i)
            {
                // The barrier after each copy matters here above all: without it the compiler
                // could drop every copy whose bytes the next one overwrites.
                std::memcpy(out.data(), twelve.prepared.data(), out.size());
                benchmark::ClobberMemory();
            }
        });
        ++iterations;
    }
    // Work is counted in whole preparations: 10 iterations make 640. The last argument is 0 here
    // and 1.0 in the uniform benchmark, the one the goal above speaks of.
    ReportRatio(state, oursSeconds, peerSeconds, double(iterations) * kRepetitions, 0);
}
BENCHMARK(BM_PrepareValues12_VsMemcpy);

// A program with eight vec4 uniforms, current on a headless llvmpipe context.
struct UniformProgram
{
    GLESContext* context = nullptr;
    GLuint program = 0;
    GLint locations[8] = {};

    UniformProgram()
    {
        // The final 0 keeps a value already set in the environment. The call comes before the
        // platform is initialized, so that Mesa finds the variable when it chooses its driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Leaving early, here or when the context fails, keeps program at 0, which the benchmark
        // takes as the sign to skip.
        if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}))
            return;
        context = GLESContext::Create(kGLESAPI3, nullptr);
        if (context == nullptr || !SetCurrentGLESContext(context))
            return;
        const char* vertex = "#version 300 es\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
        // The sum reads all eight elements, which keeps them active. A linker may remove an unread
        // uniform; its location would then be -1, and glUniform4fv ignores that location without
        // an error, so the raw side would time calls that do nothing.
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
        // glUniform4fv writes to the current program, so this one has to be in use before the raw
        // calls are timed.
        glUseProgram(program);
        for (int i = 0; i < 8; ++i)
        {
            std::string name = "u[";
            name += std::to_string(i);
            name += "]";
            // Locations exist only after linking. Each element is asked for by its own name,
            // "u[3]" for i = 3, rather than counted up from the first.
            locations[i] = glGetUniformLocation(program, name.c_str());
        }
    }
};

// The static is built on the first call, so the context is made when a benchmark first needs it,
// and later calls get the same object.
UniformProgram& Program()
{
    static UniformProgram program;
    return program;
}

// Applying a prepared buffer of eight unchanged vectors through the program's value cache, against
// sending the same eight vectors with glUniform4fv.
void BM_ApplyUnchangedValues_VsRawUniform4fv(benchmark::State& state)
{
    UniformProgram& program = Program();
    if (program.program == 0)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GpuProgramParameters parameters;
    TestPropertySheet sheet;
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 8; ++i)
    {
        std::string name = "u";
        name += std::to_string(i);
        // The name, "u3" for i = 3, ties the parameter to its value in the sheet. It need not
        // match the GLSL name "u[3]", because the uniform itself is given by its location.
        parameters.AddVectorParam(program.locations[i], 0, 4, name.c_str(), -1, nullptr);
        sheet.SetVector(Fragmora::PropertyID(name.c_str()), value);
    }
    std::vector<uint8_t> prepared(static_cast<size_t>(parameters.GetPreparedSize()));
    parameters.PrepareValues(sheet, prepared.data(), prepared.data() + prepared.size());
    UniformCacheGLES cache;
    cache.Create(parameters, -1, -1);
    // This untimed call puts the values into the cache, so that the timed calls below meet the
    // unchanged case from the first one on.
    cache.ApplyValues(parameters, nullptr, prepared.data());
    constexpr int kRepetitions = 64;
    double oursSeconds = 0, peerSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf([&] {
            for (int i = 0; i < kRepetitions; ++i)
                benchmark::DoNotOptimize(cache.ApplyValues(parameters, nullptr, prepared.data()));
        });
        peerSeconds += SecondsOf([&] {
            for (int i = 0; i < kRepetitions; ++i)
                for (GLint location : program.locations)
                    glUniform4fv(location, 1, value);
        });
        ++iterations;
    }
    // Counted per vector: 64 repetitions of 8 make 512 for each iteration.
    ReportRatio(state, oursSeconds, peerSeconds, double(iterations) * kRepetitions * 8, 1.0);
}
BENCHMARK(BM_ApplyUnchangedValues_VsRawUniform4fv);
}

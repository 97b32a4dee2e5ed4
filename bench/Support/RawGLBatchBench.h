#pragma once
// What the dynamic batches against raw GL share: the engine's areas started with two job threads
// and the OpenGL ES 3.0 device on a headless context around one benchmark, and the user's side of
// the comparison, which uploads one array of vertex bytes and one of indices with glBufferData and
// draws them at once. Both sides' frames end when the GPU is done.

#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/GLESBench.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

// Declared before the objects a benchmark makes, so that the device outlives them.
class HeadlessBatchBench
{
public:
    // Skips the benchmark with the reason when there is no device.
    HeadlessBatchBench(benchmark::State& state, std::initializer_list<void (*)()> registrations)
        : m_Started(Start(registrations))
    {
        if (m_GLES.failure != nullptr)
            state.SkipWithError(m_GLES.failure);
    }

    bool IsReady() const { return m_Started && m_GLES.failure == nullptr; }
    GfxDevice& Device() const { return *m_GLES.device; }
    // Ends a frame of ours as the peer's glFinish ends its own.
    void FinishFrame() const
    {
        m_GLES.device->FinishRendering();
        glFinish();
    }

private:
    static bool Start(std::initializer_list<void (*)()> registrations)
    {
        setenv("LP_NUM_THREADS", "2", 1);
        StartEngineAreasForBench(registrations);
        return true;
    }

    bool m_Started;
    HeadlessGLESDevice m_GLES;
};

// One attribute of the peer's interleaved vertices, bound to the location of its place in the list.
struct RawGLAttribute
{
    GLint size;
    GLenum type;
    GLboolean normalized;
    uintptr_t offset;
};

// The user's raw GL batch: a program of its own and one vertex and one index buffer, filled whole
// each frame.
class RawGLBatchUpload
{
public:
    RawGLBatchUpload(const char* vertexShader, const char* fragmentShader, std::initializer_list<const char*> names,
                     std::initializer_list<RawGLAttribute> attributes, GLsizei stride)
        : m_Attributes(attributes), m_Stride(stride)
    {
        m_Program = LinkBenchProgram(vertexShader, fragmentShader, names);
        glGenBuffers(1, &m_Vertices);
        glGenBuffers(1, &m_Indices);
    }
    RawGLBatchUpload(const RawGLBatchUpload&) = delete;
    RawGLBatchUpload& operator=(const RawGLBatchUpload&) = delete;

    // Both arrays uploaded with glBufferData, one indexed draw, finished.
    void UploadAndDraw(const void* vertices, size_t vertexBytes, const uint16_t* indices, size_t indexCount) const
    {
        glUseProgram(m_Program);
        glBindBuffer(GL_ARRAY_BUFFER, m_Vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), vertices, GL_STREAM_DRAW);
        for (GLuint location = 0; location < GLuint(m_Attributes.size()); ++location)
            glEnableVertexAttribArray(location);
        for (GLuint location = 0; location < GLuint(m_Attributes.size()); ++location)
        {
            const RawGLAttribute& a = m_Attributes[location];
            glVertexAttribPointer(location, a.size, a.type, a.normalized, m_Stride,
                                  reinterpret_cast<const void*>(a.offset));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * 2), indices, GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }

private:
    std::vector<RawGLAttribute> m_Attributes;
    GLsizei m_Stride;
    GLuint m_Program = 0, m_Vertices = 0, m_Indices = 0;
};

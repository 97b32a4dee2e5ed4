// Counts some of the process's GL calls: these definitions take the place of the driver's for
// every caller linked into the test executable and forward to the driver's own.

#include "tests/GfxDevice/GLCallCounters.h"

#include <GLES3/gl3.h>

#include <atomic>
#include <dlfcn.h>

namespace
{
// Atomic because GL may be called from a render thread while the test's thread reads the totals.
// Nothing here resets them, so a test reads a total before and after its work: 7 then 9 means two
// calls.
std::atomic<int> s_CompileCalls{0};
std::atomic<int> s_FinishCalls{0};
std::atomic<int> s_ClearCalls{0};
std::atomic<unsigned> s_LastClearMask{0};
// Indexed directly by GLBufferCall, so kGLBufferCallCount has to stay the enum's last entry.
// Static storage starts every element at zero.
std::atomic<int> s_BufferCalls[ovrintest::kGLBufferCallCount];
// The shader type whose next source is to be spoiled; 0 means nothing is armed.
std::atomic<GLenum> s_BrokenShaderType{0};

// RTLD_NEXT searches the libraries loaded after the object holding this code. A plain lookup by
// name could find the definitions below again, and each would then call itself without end. The
// cast is unchecked, so Function must match the GL prototype exactly, GL_APIENTRY included.
template <typename Function> Function Driver(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
}

extern "C" GL_APICALL void GL_APIENTRY glCompileShader(GLuint shader)
{
    // Looked up once, on the first call; the language makes the initialisation of a local static
    // safe between threads.
    static const auto driver = Driver<void(GL_APIENTRY*)(GLuint)>("glCompileShader");
    // Counted before the driver runs, so a shader that fails to compile counts as well.
    s_CompileCalls++;
    driver(shader);
}

extern "C" GL_APICALL void GL_APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                                      const GLint* length)
{
    static const auto driver =
        Driver<void(GL_APIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>("glShaderSource");
    // The call carries only a shader name, so the type has to be asked of the driver.
    static const auto shaderParameter = Driver<void(GL_APIENTRY*)(GLuint, GLenum, GLint*)>("glGetShaderiv");
    // GL leaves this at 0 when the name is not a shader. The test for 0 below matters because 0
    // also marks the disarmed state, and the two would otherwise match.
    GLint type = 0;
    shaderParameter(shader, GL_SHADER_TYPE, &type);
    // A copy, because a failed exchange overwrites the expected value.
    GLenum broken = static_cast<GLenum>(type);
    // Matching and disarming are one atomic step, so a single source is replaced even if two
    // threads arrive together. Armed with GL_FRAGMENT_SHADER, a vertex source passes untouched and
    // leaves it armed, the next fragment source is swapped, and the one after that passes.
    if (type != 0 && s_BrokenShaderType.compare_exchange_strong(broken, 0))
    {
        const GLchar* text = "#version 300 es\nnot a shader\n";
        // The null length array tells GL that the string ends at its terminator. The failure shows
        // only when the shader is compiled.
        driver(shader, 1, &text, nullptr);
        return;
    }
    driver(shader, count, string, length);
}

extern "C" GL_APICALL void GL_APIENTRY glFinish()
{
    static const auto driver = Driver<void(GL_APIENTRY*)()>("glFinish");
    s_FinishCalls++;
    driver();
}

extern "C" GL_APICALL void GL_APIENTRY glClear(GLbitfield mask)
{
    static const auto driver = Driver<void(GL_APIENTRY*)(GLbitfield)>("glClear");
    // The count and the mask are separate atomics, so they belong together only once the clearing
    // thread has finished its call.
    s_ClearCalls++;
    s_LastClearMask = mask;
    driver(mask);
}

extern "C" GL_APICALL void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers)
{
    static const auto driver = Driver<void(GL_APIENTRY*)(GLsizei, GLuint*)>("glGenBuffers");
    // Adds one for each call, not for each buffer: asking for 8 names at once counts 1.
    s_BufferCalls[ovrintest::kGLGenBuffers]++;
    driver(n, buffers);
}

extern "C" GL_APICALL void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers)
{
    static const auto driver = Driver<void(GL_APIENTRY*)(GLsizei, const GLuint*)>("glDeleteBuffers");
    s_BufferCalls[ovrintest::kGLDeleteBuffers]++;
    driver(n, buffers);
}

extern "C" GL_APICALL void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    static const auto driver = Driver<void(GL_APIENTRY*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    s_BufferCalls[ovrintest::kGLBufferData]++;
    driver(target, size, data, usage);
}

extern "C" GL_APICALL void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                                       const void* data)
{
    static const auto driver =
        Driver<void(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    s_BufferCalls[ovrintest::kGLBufferSubData]++;
    driver(target, offset, size, data);
}

extern "C" GL_APICALL void* GL_APIENTRY glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length,
                                                         GLbitfield access)
{
    static const auto driver =
        Driver<void*(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, GLbitfield)>("glMapBufferRange");
    s_BufferCalls[ovrintest::kGLMapBufferRange]++;
    return driver(target, offset, length, access);
}

extern "C" GL_APICALL GLboolean GL_APIENTRY glUnmapBuffer(GLenum target)
{
    static const auto driver = Driver<GLboolean(GL_APIENTRY*)(GLenum)>("glUnmapBuffer");
    s_BufferCalls[ovrintest::kGLUnmapBuffer]++;
    return driver(target);
}

extern "C" GL_APICALL void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer)
{
    static const auto driver = Driver<void(GL_APIENTRY*)(GLenum, GLuint)>("glBindBuffer");
    // Binds to other targets, such as GL_UNIFORM_BUFFER, are forwarded uncounted. Unbinding with
    // buffer 0 counts like any other bind.
    if (target == GL_ARRAY_BUFFER)
        s_BufferCalls[ovrintest::kGLBindArrayBuffer]++;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        s_BufferCalls[ovrintest::kGLBindElementArrayBuffer]++;
    driver(target, buffer);
}

extern "C" GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type,
                                                             GLboolean normalized, GLsizei stride,
                                                             const void* pointer)
{
    static const auto driver =
        Driver<void(GL_APIENTRY*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>("glVertexAttribPointer");
    s_BufferCalls[ovrintest::kGLVertexAttribPointer]++;
    driver(index, size, type, normalized, stride, pointer);
}

namespace ovrintest
{
int GLCompileShaderCalls()
{
    return s_CompileCalls.load();
}

void BreakNextGLShaderSource(unsigned shaderType)
{
    // Holds one type at a time: arming vertex and then fragment before any source arrives spoils
    // only the fragment one. Passing 0 disarms.
    s_BrokenShaderType = static_cast<GLenum>(shaderType);
}

int GLFinishCalls()
{
    return s_FinishCalls.load();
}

int GLClearCalls()
{
    return s_ClearCalls.load();
}

unsigned LastGLClearMask()
{
    return s_LastClearMask.load();
}

int GLBufferCalls(GLBufferCall call)
{
    return s_BufferCalls[call].load();
}
}

#pragma once
// GL calls of this process counted at the driver's entry point.

namespace ovrintest
{
// glCompileShader calls since the process started.
int GLCompileShaderCalls();
// glFinish calls since the process started.
int GLFinishCalls();
// glClear calls since the process started, and the mask of the last one.
int GLClearCalls();
unsigned LastGLClearMask();

// The buffer calls counted the same way; binds by target, and the attribute pointers set.
enum GLBufferCall
{
    kGLGenBuffers,
    kGLDeleteBuffers,
    kGLBufferData,
    kGLBufferSubData,
    kGLMapBufferRange,
    kGLUnmapBuffer,
    kGLBindArrayBuffer,
    kGLBindElementArrayBuffer,
    kGLVertexAttribPointer,
    kGLBufferCallCount,
};
int GLBufferCalls(GLBufferCall call);

// The next source handed to GL for a shader of the type (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER) is
// replaced by one that does not compile.
void BreakNextGLShaderSource(unsigned shaderType);
}

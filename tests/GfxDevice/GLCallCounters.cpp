// Counts the process's glCompileShader calls: this definition takes the place of the driver's for
// every caller linked into the test executable and forwards to the driver's own.

#include "tests/GfxDevice/GLCallCounters.h"

#include <GLES3/gl3.h>

#include <atomic>
#include <dlfcn.h>

namespace
{
std::atomic<int> s_CompileCalls{0};
}

extern "C" GL_APICALL void GL_APIENTRY glCompileShader(GLuint shader)
{
    using Compile = void(GL_APIENTRY*)(GLuint);
    static const Compile driver = reinterpret_cast<Compile>(dlsym(RTLD_NEXT, "glCompileShader"));
    s_CompileCalls++;
    driver(shader);
}

namespace ovrintest
{
int GLCompileShaderCalls()
{
    return s_CompileCalls.load();
}
}

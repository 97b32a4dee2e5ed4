#pragma once
// A current OpenGL ES context for the GL tests: the platform's headless EGL (llvmpipe). A test
// that cannot have one fails; it never skips.

#include "Platform/Graphics/GLESPlatform.h"

#include <string>

namespace ovrintest
{
class GLESTestContext
{
public:
    explicit GLESTestContext(GLESAPI api = kGLESAPI3);
    ~GLESTestContext();
    GLESTestContext(const GLESTestContext&) = delete;
    GLESTestContext& operator=(const GLESTestContext&) = delete;

    bool IsCurrent() const { return m_Context != nullptr; }
    const std::string& Error() const { return m_Error; }

private:
    GLESContext* m_Context = nullptr;
    std::string m_Error;
};

// A linked program of a vertex and fragment text, or 0 with the GL log in error.
unsigned LinkTestProgram(const char* vertex, const char* fragment, std::string& error);
}

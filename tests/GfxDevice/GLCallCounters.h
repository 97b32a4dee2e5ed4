#pragma once
// GL calls of this process counted at the driver's entry point.

namespace ovrintest
{
// glCompileShader calls since the process started.
int GLCompileShaderCalls();
}

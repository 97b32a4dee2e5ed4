#pragma once
// Stand-in of the shader system's loading state: the name of the shader whose programs are being
// made, which program creation names in its messages.

#include <string>

namespace Fragmora
{
inline std::string& ShaderNameBeingLoaded()
{
    static std::string name = "<unknown>";
    return name;
}
}

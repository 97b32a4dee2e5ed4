#pragma once
// Shader texts for the terrain tests: texture properties and subshader tags, passes that draw
// nothing (a device that makes texture combiners takes them).

#include <string>
#include <vector>

namespace terraintest
{
inline std::string ShaderText(const std::string& name, const std::vector<std::string>& textures,
                              const std::string& tags, const std::string& tail = "")
{
    std::string text = "Shader \"" + name + "\" { Properties {";
    for (const std::string& texture : textures)
        text += " " + texture + " (\"t\", 2D) = \"white\" {}";
    text += " } SubShader { Tags { " + tags + " } Pass { } } " + tail + " }";
    return text;
}

// Every texture a splat pass binds.
inline const std::vector<std::string> kSplatTextures = {"_Control", "_Splat0",  "_Splat1",  "_Splat2",
                                                        "_Splat3",  "_Normal0", "_Normal1", "_Normal2",
                                                        "_Normal3", "_MainTex"};
} // namespace terraintest

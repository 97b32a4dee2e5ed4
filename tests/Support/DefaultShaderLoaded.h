#pragma once
// The default shader ("Internal-ErrorShader.shader") loaded for a test's scope, as the player's
// default resources always hold it: a material without a shader of its own draws with it. Every
// other built-in shader stays absent.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>

namespace ovrintest
{
// A one-pass stand-in for the devices that draw no programs.
constexpr const char* kPlainErrorShader =
    "Shader \"Hidden/Internal-ErrorShader\" { SubShader { Pass { Color (1, 0, 1, 1) } } }";

class DefaultShaderLoaded
{
public:
    explicit DefaultShaderLoaded(const char* text)
    {
        s_Text = text;
        SetBuiltinShaderLoader(&Load);
    }
    ~DefaultShaderLoaded()
    {
        SetBuiltinShaderLoader(nullptr);
        Object::DeleteObject(Shader::GetDefault());
    }
    DefaultShaderLoaded(const DefaultShaderLoaded&) = delete;
    DefaultShaderLoaded& operator=(const DefaultShaderLoaded&) = delete;

private:
    static Shader* Load(const char* name)
    {
        if (std::strcmp(name, "Internal-ErrorShader.shader") != 0)
            return nullptr;
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetScript(s_Text);
        return shader;
    }
    static inline const char* s_Text = nullptr;
};
}

#pragma once
// Stand-in of the shader system's error set: the errors program creation reports.

#include <string>
#include <vector>

namespace Fragmora
{
struct ShaderError
{
    std::string message;
    int line;
    bool warning;
    int platform;
};

class ShaderErrors
{
public:
    void AddError(const std::string& message, int line, bool warning, int platform)
    {
        m_Errors.push_back({message, line, warning, platform});
    }
    const std::vector<ShaderError>& GetErrors() const { return m_Errors; }

private:
    std::vector<ShaderError> m_Errors;
};
}

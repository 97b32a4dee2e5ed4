// The parser's one seam to the shader names: property ids, errors and keyword indices.

#include "Runtime/Shaders/Fragmora/ParserServices.h"

#include <mutex>
#include <string>
#include <vector>

namespace Fragmora
{
int32_t PropertyIdOf(const char* name)
{
    FastPropertyName property;
    property.AssignFromString(name);
    return property.index;
}

void AddShaderError(ShaderErrors& errors, const std::string& message, int line, bool warning)
{
    errors.AddError(message, line, warning, 0);
}

int VertexChannelOfName(const char* name)
{
    return FindBuiltinNameIndex(name);
}

int ShaderKeywordIndex(const char* keyword)
{
    // Until the keyword map lands: first come, first numbered, at most 64.
    static std::mutex lock;
    static std::vector<std::string> keywords;
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < keywords.size(); ++i)
        if (keywords[i] == keyword)
            return static_cast<int>(i);
    if (keywords.size() < 64)
        keywords.emplace_back(keyword);
    else
        return static_cast<int>(keywords.size());
    return static_cast<int>(keywords.size() - 1);
}
}

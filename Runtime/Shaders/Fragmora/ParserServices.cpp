// The parser's one seam to the shader names: property ids, errors and keyword indices.

#include "Runtime/Shaders/Fragmora/ParserServices.h"

#include "Runtime/Shaders/ShaderKeywords.h"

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
    return ShaderKeywordMap::GetOrCreate(keyword);
}
}

#pragma once
// The one word each symbol of the grammar carries: a token's value, a value form, or a record
// the symbol's rule built (owned by the value stack until a rule takes it).

#include "Runtime/Shaders/Fragmora/ParseTree.h"
#include "Runtime/Shaders/Fragmora/Scanner.h"

#include <string>
#include <vector>

namespace Fragmora
{
struct Float4
{
    float v[4];
};

union ParserValue
{
    TokenValue token;
    int32_t integer; // combiner words, arguments and scales
    FloatOrProperty value;
    ColorOrProperty color;
    Float4 vector;
    bool flag;
    ParserPassState* state; // the enclosing block's, not owned
    ParserBasePass* pass;
    ParserGrabPass* grabPass;
    ParserPassList* passes;
    ParserSubShader* subShader;
    ParserTextureStage* stage;
    std::vector<ParserTextureStage>* stages;
    ParserPropertyList* properties;
    ParserTextureDefault* textureDefault;
    std::vector<std::string>* texts;
    ShaderTagMap* tags;
    ParserChannelBindings* bindings;
    ParserProgram* program;
    ParserSubProgram* subProgram; // null while a subprogram for another renderer is skipped
};
}

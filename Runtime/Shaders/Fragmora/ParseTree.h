#pragma once
// The parse tree of one shader text: a fully owned record tree of properties, subshaders, passes
// and programs, with property references interned as property ids and tags as tag ids.

#include "Runtime/Shaders/Fragmora/ParserPassState.h"
#include "Runtime/Shaders/Fragmora/ParserProgram.h"
#include "Runtime/Shaders/Fragmora/ParserProperty.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Fragmora
{
class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(std::string passName_) : ParserBasePass(kParserPassUse), passName(std::move(passName_)) {}

    std::string passName; // shader name, "/", pass name
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}

    std::string name; // upper-cased
    std::string textureName;
    ShaderTagMap tags;
};

using ParserPassList = std::vector<std::unique_ptr<ParserBasePass>>;

struct ParserSubShader
{
    ParserPassList passes;
    ShaderTagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    ParserPropertyList properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditor;
    std::string fallback;
    std::vector<std::pair<std::string, std::string>> dependencies; // dependency name, shader name
    bool fallbackOff = false;
};
}

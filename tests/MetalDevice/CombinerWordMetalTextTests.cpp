// Every combiner word the parser can make, through the Metal generator's programs and the Metal
// text check.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/MetalShaderGenerator.h"
#include "tests/MetalDevice/MetalShaderTextCheck.h"
#include "tests/ShaderNames/CombinerExpressions.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// Keys of four units (the fragment constants hold four stage colours), each word once as colour
// and alpha together and once as the colour beside the next word's alpha; every stride-th key.
std::vector<MetalFixedFunctionKey> MetalKeysOfWords(const std::vector<CombinerExpression>& expressions, size_t stride)
{
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    std::vector<MetalFixedFunctionKey> keys;
    for (bool together : {true, false})
        for (size_t first = 0; first < expressions.size(); first += 4 * stride)
        {
            MetalFixedFunctionState state;
            MetalTextureUnitState::ResetAll(state.units);
            state.vertexColor = true;
            state.unitCount = 4;
            for (size_t unit = 0; unit < 4; ++unit)
            {
                const size_t i = (first + unit) % expressions.size();
                const size_t alpha = together ? i : (i + 1) % expressions.size();
                state.units[unit].colorCombiner = static_cast<int32_t>(expressions[i].word);
                state.units[unit].alphaCombiner = static_cast<int32_t>(expressions[alpha].word);
                state.units[unit].dimension = 2;
            }
            MetalFixedFunctionKey key;
            MetalBuildFixedFunctionKey(state, 0, 0, channels, key);
            keys.push_back(key);
        }
    return keys;
}

// Every word's line in each part, written by the generator, in one function that declares what
// the generated fragment function declares around its combiner blocks: a program per word was
// minutes of the text check.
std::string EveryCombinerLineText(const std::vector<CombinerExpression>& expressions)
{
    std::string text = "#include <metal_stdlib>\nusing namespace metal;\n"
                       "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n};\n"
                       "struct ffpMtlFShaderUniform\n{\n\tfloat4\ttextureEnvColor0;\n\tfloat4\ttextureEnvColor1;\n"
                       "\tfloat4\ttextureEnvColor2;\n\tfloat4\ttextureEnvColor3;\n\tfloat4\talphaTestReference;\n};\n"
                       "void EveryCombinerLine(ffpMtlFShaderInput mtl_i, constant ffpMtlFShaderUniform& mtl_u)\n{\n"
                       "    float4 color = mtl_i.v_color;\n    float4 texture = color;\n    float4 prev = color;\n";
    // A line several words share (the alpha part reads .a of colour and alpha operands alike) is
    // checked once.
    std::set<std::string> lines;
    for (size_t i = 0; i < expressions.size(); ++i)
        for (int part = 0; part < 3; ++part)
        {
            std::string line;
            MetalShaderGenerator::WriteCombiner(line, static_cast<int>(i % 4), expressions[i].word, part);
            if (lines.insert(line).second)
                text += line;
        }
    return text + "}\n";
}

TEST(CombinerWordMetalText, EveryWordGivesLinesAndProgramsThatPassTheTextCheck)
{
    const std::vector<CombinerExpression> expressions = EveryCombinerExpression();
    LogCapture capture; // multiply-add-signed is refused with a message and a constant
    EXPECT_EQ(MetalTextSyntaxErrors(EveryCombinerLineText(expressions)).substr(0, 4000), "");
    // Whole programs around them, for one key in 128.
    std::vector<std::string> texts;
    for (const MetalFixedFunctionKey& key : MetalKeysOfWords(expressions, 128))
        texts.push_back(MetalShaderGenerator::Source(key));
    EXPECT_EQ(MetalTextsSyntaxErrors(texts).substr(0, 4000), "");
    EXPECT_EQ(capture.CountMessagesContaining("Error: Unknown combiner operation 10"), capture.EntryCount());
}
}
}

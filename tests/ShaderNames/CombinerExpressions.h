#pragma once
// Every combine expression the parser's rules can write, with the word it packs to and what that
// word must decode to: each operation with every argument byte (each source with its alpha and
// one-minus flags; a lerp factor is a source or its alpha, never one minus) and each scale.

#include "Runtime/ShaderNames/TextureCombinerState.h"

#include <cstdint>
#include <vector>

namespace ovrintest
{
struct CombinerExpression
{
    uint32_t word;
    TextureCombinerState decoded;
};

inline std::vector<CombinerExpression> EveryCombinerExpression()
{
    std::vector<uint8_t> arguments;
    for (int source = 0; source < 4; ++source)
        for (bool alpha : {false, true})
            for (bool oneMinus : {false, true})
                arguments.push_back(CombinerArgument(source, alpha, oneMinus));
    std::vector<CombinerExpression> expressions;
    for (int scale : {1, 2, 4})
        for (int operation = kCombinerReplace; operation <= kCombinerMultiplyAddSigned; ++operation)
        {
            const bool usesB = operation != kCombinerReplace;
            const bool usesC = operation >= kCombinerLerp && operation != kCombinerDot3 && operation != kCombinerDot3RGBA;
            for (uint8_t a : arguments)
                for (uint8_t b : arguments)
                    for (uint8_t c : arguments)
                    {
                        if ((!usesB && b != 0) || (!usesC && c != 0) ||
                            (operation == kCombinerLerp && (c & kCombinerArgumentOneMinus) != 0))
                            continue;
                        CombinerExpression expression;
                        expression.word = EncodeTextureCombinerState(operation, a, b, c, scale);
                        TextureCombinerState& decoded = expression.decoded;
                        decoded.operation = operation;
                        decoded.scale = scale;
                        decoded.sources[0] = a & 3;
                        decoded.operands[0] = a >> 2;
                        if (usesB)
                        {
                            decoded.sources[1] = b & 3;
                            decoded.operands[1] = b >> 2;
                        }
                        // C is always read as an alpha; its one-minus flag stays.
                        if (usesC)
                        {
                            decoded.sources[2] = c & 3;
                            decoded.operands[2] = (c >> 2) | kCombinerOperandAlpha;
                        }
                        expressions.push_back(expression);
                    }
        }
    return expressions;
}
}

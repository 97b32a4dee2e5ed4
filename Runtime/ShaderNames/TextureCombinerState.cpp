// Packing and unpacking of texture combiner words.

#include "Runtime/ShaderNames/TextureCombinerState.h"

uint32_t EncodeTextureCombinerState(int operation, uint8_t a, uint8_t b, uint8_t c, int scale)
{
    uint32_t middle = 0;
    switch (operation)
    {
    // Replace reads no B, so its byte is cleared: the same A and scale give the same word whatever
    // b was passed.
    case kCombinerReplace: b = 0; break;
    // Bit 15 marks the three-argument form, and bits 13-14 stay 0 for lerp as long as c is below
    // 0x20.
    case kCombinerLerp: middle = (c | 0x80u) << 8; break;
    // 0xA000 is bit 15 plus selector 1 in bits 13-14. With c = 0x0D (texture, alpha, one minus)
    // the middle is 0xAD00, which decodes to source 1 and operand 3.
    case kCombinerMultiplyAdd: middle = (uint32_t(c) << 8) + 0xA000u; break;
    case kCombinerMultiplyAddSigned: middle = (uint32_t(c) << 8) + 0xC000u; break;
    case kCombinerMultiplySubtract: middle = (uint32_t(c) << 8) + 0xE000u; break;
    default: middle = (static_cast<uint32_t>(operation) & 0xFFu) << 8; break;
    }
    return (static_cast<uint32_t>(scale) & 0xFFu) << 24 | uint32_t(a) << 16 | middle | b;
}

void DecodeTextureCombinerState(uint32_t word, int& operation, int sources[3], int operands[3], int& scale,
                                bool generatesMultiplyAddSigned)
{
    sources[0] = static_cast<int>((word >> 16) & 3);
    operands[0] = static_cast<int>((word >> 18) & 63);
    sources[1] = static_cast<int>(word & 3);
    operands[1] = static_cast<int>((word >> 2) & 63);
    scale = static_cast<int>(word >> 24);
    if (word & 0x8000u)
    {
        // Indexed by the selector in bits 13-14, whose order differs from the enum's: 2 is the
        // signed form (10) and 3 is subtract (9).
        static const int kThreeArgumentOperations[4] = {kCombinerLerp, kCombinerMultiplyAdd,
                                                        kCombinerMultiplyAddSigned, kCombinerMultiplySubtract};
        sources[2] = static_cast<int>((word >> 8) & 3);
        // Only the one-minus bit counts: 0 gives operand 1 (alpha), 1 gives 3 (one minus alpha).
        operands[2] = 2 * static_cast<int>((word >> 11) & 3) + 1;
        operation = kThreeArgumentOperations[(word >> 13) & 3];
        if (operation == kCombinerMultiplyAddSigned && !generatesMultiplyAddSigned)
            operation = kCombinerLerp;
    }
    else
    {
        sources[2] = 0;
        operands[2] = 0;
        operation = static_cast<int>((word >> 8) & 0xFF);
    }
}

TextureCombinerState DecodeTextureCombinerState(uint32_t word, bool generatesMultiplyAddSigned)
{
    TextureCombinerState state;
    DecodeTextureCombinerState(word, state.operation, state.sources, state.operands, state.scale,
                               generatesMultiplyAddSigned);
    return state;
}

#pragma once
// The texture combiner word: how a fixed-function texture stage computes its colour or its alpha
// from up to three arguments, packed by the parser and unpacked by the devices' program generators.
//
// An argument byte is a source in bits 0-1 and an operand in bits 2-7 (bit 2 alpha, bit 3 one
// minus). The word holds the scale in bits 24-31, argument A in 16-23 and argument B in 0-7. With
// bit 15 clear, bits 8-15 are the operation (0 to 7); with it set, bits 13-14 select lerp,
// multiply-add, multiply-add-signed or multiply-subtract, bits 8-9 are the source of argument C and
// bits 11-12 its operand over an alpha that is always there (C is always an alpha value).

#include <cstdint>

enum TextureCombinerSource
{
    kCombinerSourcePrevious = 0,
    kCombinerSourceTexture = 1,
    kCombinerSourceConstant = 2,
    kCombinerSourcePrimary = 3,
};

enum TextureCombinerOperand
{
    kCombinerOperandColor = 0,
    kCombinerOperandAlpha = 1,
    kCombinerOperandOneMinusColor = 2,
    kCombinerOperandOneMinusAlpha = 3,
};

// Flags of an argument byte over its source.
inline constexpr uint8_t kCombinerArgumentAlpha = 0x04;
inline constexpr uint8_t kCombinerArgumentOneMinus = 0x08;

enum TextureCombinerOperation
{
    kCombinerReplace = 0,           // A
    kCombinerModulate = 1,          // A * B
    kCombinerAdd = 2,               // A + B
    kCombinerAddSigned = 3,         // A + B - 0.5
    kCombinerSubtract = 4,          // A - B
    kCombinerLerp = 5,              // B * (1 - C) + A * C
    kCombinerDot3 = 6,              // 4 * dot(A.rgb - 0.5, B.rgb - 0.5), alpha from A
    kCombinerDot3RGBA = 7,          // the same in all four channels
    kCombinerMultiplyAdd = 8,       // A * C + B
    kCombinerMultiplySubtract = 9,  // A * C - B
    kCombinerMultiplyAddSigned = 10 // no device here generates it
};

// A fresh stage: replace with the texture's colour, and with the texture's alpha.
inline constexpr uint32_t kDefaultColorCombiner = 0x01010000u;
inline constexpr uint32_t kDefaultAlphaCombiner = 0x01050004u;
// OR-ed into the alpha word of a two-expression COMBINE: arguments A and B read alpha.
inline constexpr uint32_t kCombinerAlphaArguments = 0x00040004u;

// The argument byte of a source with its flags.
inline constexpr uint8_t CombinerArgument(int source, bool alpha = false, bool oneMinus = false)
{
    return static_cast<uint8_t>((source & 3) | (alpha ? kCombinerArgumentAlpha : 0) |
                                (oneMinus ? kCombinerArgumentOneMinus : 0));
}

// The word of one combine expression: a, b and c are argument bytes (c the lerp factor or the
// multiplier of operations 5 and 8 to 10, unused otherwise; b unused by replace); scale 1, 2 or 4.
uint32_t EncodeTextureCombinerState(int operation, uint8_t a, uint8_t b, uint8_t c, int scale);

// The word unpacked. Index 0 of sources and operands is A, 1 is B, 2 is C (0 and 0 in the
// two-argument form). A device that does not generate multiply-add-signed gets lerp in its place.
void DecodeTextureCombinerState(uint32_t word, int& operation, int sources[3], int operands[3], int& scale,
                                bool generatesMultiplyAddSigned);

struct TextureCombinerState
{
    int operation = 0;
    int sources[3] = {};
    int operands[3] = {};
    int scale = 1;
};
TextureCombinerState DecodeTextureCombinerState(uint32_t word, bool generatesMultiplyAddSigned);

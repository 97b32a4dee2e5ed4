/*
 * Checks the packing of texture combine settings into a 32-bit word and their decoding back into
 * operation, sources, operands and scale. Almost every check goes through Decode, which runs both
 * decoder overloads and requires them to agree. Hand-written words fix the bit layout, odd words
 * probe bits the encoder doesn't set, and the last test takes every expression the generator
 * header builds through the round trip.
 */
#include "Runtime/ShaderNames/TextureCombinerState.h"
#include "tests/ShaderNames/CombinerExpressions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kPrevious = kCombinerSourcePrevious, kTexture = kCombinerSourceTexture,
                  kConstant = kCombinerSourceConstant, kPrimary = kCombinerSourcePrimary;
// An argument byte has the source in its low two bits, the alpha flag as 4 and one minus as 8.
// Texture is source 1, so this is 5.
constexpr uint8_t kTextureAlpha = CombinerArgument(kCombinerSourceTexture, true);

struct Decoded
{
    int operation;
    std::vector<int> sources;
    std::vector<int> operands;
    int scale;

    // Compares the vectors by length as well, so expected values must list all three sources and
    // operands, unused ones as 0.
    bool operator==(const Decoded&) const = default;
};

// Lets a failed comparison print the fields in readable form.
std::ostream& operator<<(std::ostream& out, const Decoded& d)
{
    out << "op " << d.operation << " sources";
    for (int s : d.sources)
        out << ' ' << s;
    out << " operands";
    for (int o : d.operands)
        out << ' ' << o;
    return out << " scale " << d.scale;
}

Decoded Decode(uint32_t word, bool generatesMultiplyAddSigned = true)
{
    int operation = -1, scale = -1;
    // Filled with -1, which no expected result contains, so an output the decoder leaves unwritten
    // shows up.
    int sources[3] = {-1, -1, -1}, operands[3] = {-1, -1, -1};
    DecodeTextureCombinerState(word, operation, sources, operands, scale, generatesMultiplyAddSigned);
    const TextureCombinerState state = DecodeTextureCombinerState(word, generatesMultiplyAddSigned);
    const Decoded decoded{operation, {sources[0], sources[1], sources[2]}, {operands[0], operands[1], operands[2]}, scale};
    EXPECT_EQ(decoded, (Decoded{state.operation,
                                {state.sources[0], state.sources[1], state.sources[2]},
                                {state.operands[0], state.operands[1], state.operands[2]},
                                state.scale}));
    return decoded;
}

TEST(TextureCombinerStateTest, WorkedExamplesEncodeAndDecode)
{
    const struct
    {
        const char* expression;
        uint32_t word;
        Decoded decoded;
    } cases[] = {
        {"TEXTURE * PRIMARY DOUBLE", EncodeTextureCombinerState(kCombinerModulate, kTexture, kPrimary, 0, 2),
         {1, {1, 3, 0}, {0, 0, 0}, 2}},
        {"TEXTURE LERP (PREVIOUS) CONSTANT", EncodeTextureCombinerState(kCombinerLerp, kTexture, kConstant, kPrevious, 1),
         {5, {1, 2, 0}, {0, 0, 1}, 1}},
        {"PREVIOUS * TEXTURE ALPHA + CONSTANT",
         EncodeTextureCombinerState(kCombinerMultiplyAdd, kPrevious, kConstant, kTextureAlpha, 1),
         {8, {0, 2, 1}, {0, 0, 1}, 1}},
        {"ONE - TEXTURE",
         EncodeTextureCombinerState(kCombinerReplace, CombinerArgument(kTexture, false, true), kPrimary, 0, 1),
         {0, {1, 0, 0}, {2, 0, 0}, 1}},
        {"color default", kDefaultColorCombiner, {0, {1, 0, 0}, {0, 0, 0}, 1}},
        {"alpha default", kDefaultAlphaCombiner, {0, {1, 0, 0}, {1, 1, 0}, 1}},
        {"COMBINE ..., TEXTURE * PRIMARY",
         EncodeTextureCombinerState(kCombinerModulate, kTexture, kPrimary, 0, 1) | kCombinerAlphaArguments,
         {1, {1, 3, 0}, {1, 1, 0}, 1}},
    };
    // Matched to the cases by position, so a new case needs its word at the same place here.
    const uint32_t expectedWords[] = {0x02010103u, 0x01018002u, 0x0100A502u, 0x01090000u,
                                      0x01010000u, 0x01050004u, 0x01050107u};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(cases[i].word, expectedWords[i]) << cases[i].expression;
        EXPECT_EQ(Decode(cases[i].word), cases[i].decoded) << cases[i].expression;
    }
}

TEST(TextureCombinerStateTest, MultiplyAddSignedIsLerpForDevicesWithoutIt)
{
    const uint32_t word = EncodeTextureCombinerState(kCombinerMultiplyAddSigned, kTexture, kPrimary, kConstant, 4);
    // The operation of a three-argument word sits in bits 13 to 15. Without device support only
    // the decoded operation changes, from 10 to 5; arguments and scale stay.
    EXPECT_EQ(word & 0xE000u, 0xC000u);
    EXPECT_EQ(Decode(word, true), (Decoded{10, {1, 3, 2}, {0, 0, 1}, 4}));
    EXPECT_EQ(Decode(word, false), (Decoded{5, {1, 3, 2}, {0, 0, 1}, 4}));
    // Only operation 10 changes with the flag.
    const uint32_t subtract = EncodeTextureCombinerState(kCombinerMultiplySubtract, kTexture, kPrimary, kConstant, 1);
    EXPECT_EQ(Decode(subtract, false), Decode(subtract, true));
}

TEST(TextureCombinerStateTest, BitsTenAndTwelveOfAThreeArgumentWordOnlyReachOperandC)
{
    const uint32_t word = EncodeTextureCombinerState(kCombinerLerp, kTexture, kPrimary, kConstant, 1);
    const Decoded plain = Decode(word);
    // Bit 10 is C's alpha flag, which decoding sets anyway, so the result is the same.
    EXPECT_EQ(Decode(word | 0x0400u), plain);
    Decoded withBit12 = plain;
    // C's operand is its byte shifted right by two, with the alpha bit set. Bit 12 gives 0x10 >> 2
    // = 4, and so 5; adding bit 11 gives 6, and so 7.
    withBit12.operands[2] = 5;
    EXPECT_EQ(Decode(word | 0x1000u), withBit12);
    withBit12.operands[2] = 7;
    EXPECT_EQ(Decode(word | 0x1800u), withBit12);
}

TEST(TextureCombinerStateTest, TwoArgumentWordsHaveNoArgumentC)
{
    // Bit 15 is clear in each of these, which is what marks a two-argument word. The whole byte is
    // then the operation, returned even if it names none: 0xFFFF7FFF gives 127.
    for (uint32_t word : {0x01010000u, 0xFFFF7FFFu, 0x04FF07FFu, 0x00000000u})
    {
        const Decoded decoded = Decode(word);
        EXPECT_EQ(decoded.sources[2], 0) << std::hex << word;
        EXPECT_EQ(decoded.operands[2], 0) << std::hex << word;
        EXPECT_EQ(decoded.operation, static_cast<int>((word >> 8) & 0xFF)) << std::hex << word;
    }
}

TEST(TextureCombinerStateTest, EveryExpressionDecodesBackToItself)
{
    const std::vector<ovrintest::CombinerExpression> expressions = ovrintest::EveryCombinerExpression();
    for (const ovrintest::CombinerExpression& expression : expressions)
    {
        const TextureCombinerState& d = expression.decoded;
        ASSERT_EQ(Decode(expression.word), (Decoded{d.operation,
                                                    {d.sources[0], d.sources[1], d.sources[2]},
                                                    {d.operands[0], d.operands[1], d.operands[2]},
                                                    d.scale}))
            << std::hex << expression.word;
    }
    // Replace reads A; six two-argument operations; lerp by a source or its alpha; three of three.
    EXPECT_EQ(expressions.size(), 3u * (16 + 6 * 16 * 16 + 16 * 16 * 8 + 3 * 16 * 16 * 16));
}
}

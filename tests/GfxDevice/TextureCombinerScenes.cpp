/*
 * Draws quads through texture combiners and compares one pixel of each with a model of the same
 * arithmetic on the CPU. CombinerWord packs a stage's settings, the device draws from the packed
 * words, and Combine unpacks the same words to predict the result, so the packing and unpacking
 * must change together. The entry point makes its texture directly in GL and so needs a current
 * context. After the scenes it lowers the attribute limit for a while to check which stage counts
 * are refused.
 */
#include "tests/GfxDevice/TextureCombinerScenes.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "tests/Support/TestPropertySheet.h"
#include "tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ovrintest
{
// Packs argument B from bit 0, the operation from bit 8, argument A from bit 16 and the scale from
// bit 24, each source two bits wide with its modifier above it. Twice texture times vertex colour,
// (1, 1, 0, 3, 0, 2), gives 0x02010103. Nothing is masked, so a value too large for its field
// spills into the next one.
uint32_t CombinerWord(int operation, int sourceA, int modifierA, int sourceB, int modifierB, int scale)
{
    return static_cast<uint32_t>(sourceB) | static_cast<uint32_t>(modifierB) << 2 |
           static_cast<uint32_t>(operation) << 8 | static_cast<uint32_t>(sourceA) << 16 |
           static_cast<uint32_t>(modifierA) << 18 | static_cast<uint32_t>(scale) << 24;
}

namespace
{
using Color = std::array<float, 4>;

constexpr TextureID kTexture = 900001;
// Must equal the texel bytes that DrawTextureCombinerScenes uploads.
const Color kTexel = {1.0f, 128 / 255.0f, 64 / 255.0f, 1.0f};
// Must follow the colour set in DrawQuad: its red of 0.5 is 127.5 out of 255, cut to 127.
const Color kVertex = {127 / 255.0f, 1.0f, 1.0f, 1.0f}; // 0.5 packs as 127
const Color kConstant = {0.25f, 0.5f, 0.75f, 0.5f};

struct Stage
{
    // One word serves red, green and blue, the other alpha alone.
    uint32_t color, alpha;
};

struct Scene
{
    const char* name;
    std::vector<Stage> stages;
};

// What a combiner word computes for one channel, as the generated programs do.
float Argument(int source, int modifier, int channel, const Color& previous)
{
    const Color& value = source == 0 ? previous : source == 1 ? kTexel : source == 2 ? kConstant : kVertex;
    // Odd modifiers read alpha for whichever channel is asked, and those from 2 up invert.
    // Modifier 3 on the vertex colour gives 1 - 1 = 0 in each channel.
    const float v = modifier == 1 || modifier == 3 ? value[3] : value[static_cast<size_t>(channel)];
    return modifier >= 2 ? 1.0f - v : v;
}

// The clamp comes after the scale. For twice texture times vertex colour, green is 2 * 128 / 255,
// just over 1, and is cut to 1, while blue becomes 128 / 255.
float Combine(uint32_t word, int channel, const Color& previous)
{
    const float a = Argument((word >> 16) & 3, (word >> 18) & 63, channel, previous);
    const float b = Argument(word & 3, (word >> 2) & 63, channel, previous);
    const int operation = (word >> 8) & 0xFF;
    const float result = operation == 0 ? a : operation == 1 ? a * b : a + b;
    return std::clamp(result * static_cast<float>(word >> 24), 0.0f, 1.0f);
}

uint32_t Expected(const Scene& scene)
{
    // The first stage has no stage before it, so its previous colour is the vertex colour.
    Color color = kVertex;
    for (const Stage& stage : scene.stages)
    {
        const Color previous = color;
        for (int channel = 0; channel < 3; ++channel)
            color[static_cast<size_t>(channel)] = Combine(stage.color, channel, previous);
        color[3] = Combine(stage.alpha, 3, previous);
    }
    uint32_t pixel = 0;
    // Red goes into the lowest byte, the order in which readPixel returns its pixel.
    for (int channel = 0; channel < 4; ++channel)
        pixel |= static_cast<uint32_t>(std::lround(color[static_cast<size_t>(channel)] * 255.0f)) << (8 * channel);
    return pixel;
}

::testing::AssertionResult PixelNear(uint32_t actual, uint32_t expected)
{
    for (int channel = 0; channel < 4; ++channel)
    {
        const int a = static_cast<int>(actual >> (8 * channel) & 0xFF);
        const int e = static_cast<int>(expected >> (8 * channel) & 0xFF);
        // Channels are compared one by one, with a little room for rounding in the GPU: 129 passes
        // for 127, 130 does not.
        if (std::abs(a - e) > 2)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

void DrawQuad(GfxDevice& device)
{
    device.ImmediateBegin(kPrimitiveQuads);
    // Colour, normal and texture coordinate are set once, ahead of the corners, and hold for all
    // four. The corners span -1 to 1 and no matrix is set here, so they fill the target only if
    // the device's matrices leave them as they are.
    device.ImmediateColor(0.5f, 1.0f, 1.0f, 1.0f);
    device.ImmediateNormal(0.0f, 0.0f, 1.0f);
    device.ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    device.ImmediateEnd();
}
} // namespace

void MakeRGBATexture(GfxThreadableDevice& device, TextureID texture, int width, int height, const uint8_t* rgba)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Ties the ID to the GL name before the device is asked to set parameters by that ID.
    TextureIdMap::Update(texture, name);
    // GL's default minifying filter expects mip levels, and a texture with only level 0 would
    // count as incomplete, so the sampling has to be set before a draw.
    device.SetTextureParams(texture, 2, 0, 1, 1, false, 0);
}

void MakeOneTexelTexture(GfxThreadableDevice& device, TextureID texture, const uint8_t rgba[4])
{
    MakeRGBATexture(device, texture, 1, 1, rgba);
}

void DrawTextureCombinerScenes(GfxThreadableDevice& device, const std::function<uint32_t()>& readPixel)
{
    const uint8_t texel[4] = {255, 128, 64, 255};
    MakeOneTexelTexture(device, kTexture, texel);

    // Neither face culled: the devices' scenes wind their quads differently.
    const GfxRasterStateDescriptor noCulling = {0, 0, 0.0f};
    device.SetRasterState(device.CreateRasterState(&noCulling));

    TestPropertySheet sheet;
    TestTexEnv environment;
    environment.textureID = kTexture;
    environment.dimension = 2;
    const int32_t mainTexture = Fragmora::PropertyID("_CombinerTestTex");
    const int32_t tint = Fragmora::PropertyID("_CombinerTestTint");
    sheet.SetTexture(mainTexture, 2, environment);
    sheet.SetVector(tint, kConstant.data());

    // Operation 0 with scale 1 passes its first argument through unchanged, so these words serve
    // wherever a channel should just show its source.
    const uint32_t texture = CombinerWord(0, 1, 0);
    const uint32_t constant = CombinerWord(0, 2, 0);
    // Each scene varies one thing: source, product, inversion, scale, separate alpha or chaining.
    // In the one that adds the vertex colour's alpha, adding 1 saturates all three colour channels
    // and alpha is the constant's 0.5, so the pixel is 0x80FFFFFF.
    const Scene scenes[] = {
        {"the texture", {{texture, texture}}},
        {"texture times vertex colour", {{CombinerWord(1, 1, 0, 3, 0), CombinerWord(1, 1, 0, 3, 0)}}},
        {"the constant colour", {{constant, constant}}},
        {"one minus the texture", {{CombinerWord(0, 1, 2), texture}}},
        {"twice texture times vertex colour", {{CombinerWord(1, 1, 0, 3, 0, 2), texture}}},
        {"colour of the texture, alpha of the constant", {{texture, constant}}},
        {"the texture, then the previous plus the vertex colour's alpha",
         {{texture, texture}, {CombinerWord(2, 0, 0, 3, 3), constant}}},
        {"the texture, then the previous times the constant", {{texture, texture}, {CombinerWord(1, 0, 0, 2, 0), texture}}},
    };
    for (const Scene& scene : scenes)
    {
        std::vector<Fragmora::TexEnvDescription> stages;
        for (const Stage& stage : scene.stages)
        {
            Fragmora::TexEnvDescription description{};
            description.textureProperty = mainTexture;
            description.textureDimension = 2;
            description.colorCombiner = stage.color;
            description.alphaCombiner = stage.alpha;
            // The first stage's constant colour comes from a vector property, the others' inline.
            description.constantColor.id = stages.empty() ? tint : -1;
            // The inline values equal the vector property's, so the expected colour is the same
            // whichever way the constant arrives.
            for (int channel = 0; channel < 4; ++channel)
                description.constantColor.components[channel] = {kConstant[static_cast<size_t>(channel)], -1};
            stages.push_back(description);
        }
        TextureCombinersHandle* combiners =
            device.CreateTextureCombiners(static_cast<int>(stages.size()), stages.data(), &sheet, false, false);
        ASSERT_NE(combiners, nullptr) << scene.name;
        device.SetTextureCombiners(combiners, &sheet);
        DrawQuad(device);
        EXPECT_TRUE(PixelNear(readPixel(), Expected(scene))) << scene.name;
        device.DeleteTextureCombiners(combiners);
        // The delete also clears the caller's handle.
        EXPECT_EQ(combiners, nullptr);
    }

    // Position, colour and normal take three attributes, each stage one more.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process, so the limit is put back below. The checks in
    // between are EXPECTs, which don't return early and skip that.
    const int attributes = caps.glesMaxVertexAttribs;
    caps.glesMaxVertexAttribs = 8;
    std::vector<Fragmora::TexEnvDescription> five(5, Fragmora::TexEnvDescription{});
    {
        LogCapture log;
        // Five stages need 3 + 5 = 8 attributes and are refused at a limit of 8, while four need 7
        // and are accepted: the total has to stay below the limit.
        EXPECT_EQ(device.CreateTextureCombiners(5, five.data(), &sheet, false, false), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("Texture combiners with 5 stages refused"));
    }
    TextureCombinersHandle* four = device.CreateTextureCombiners(4, five.data(), &sheet, false, false);
    EXPECT_NE(four, nullptr);
    device.DeleteTextureCombiners(four);
    caps.glesMaxVertexAttribs = attributes;

    device.DeleteTexture(kTexture);
}
}
